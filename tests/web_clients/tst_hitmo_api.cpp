/*
 * Checks how HitmoApi reads search pages, finds stream addresses and behaves when the site fails,
 * against a loopback server. Each test makes a TempHome first, then a HitmoFake that writes its
 * own address into the settings, and then the client that reads it. The session cookie is static
 * state of HitmoApi, shared by its instances, so it is reset before each test. Calls are
 * coroutines run to their end with QCoro::waitFor, and the requests recorded by the server show
 * what was really sent.
 */
#include "core/web_clients/hitmo_api.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/platform/settings_store.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <QCoroTask>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// No capture of the site exists: fixtures/hitmo holds a search page written after its markup. Its first
// entry carries the JSON the player script reads, the second only the elements, the third no address
// at all, the fourth repeats the first.

QByteArray ownFixture(const char* name) {
    // The fixture directory is a string macro from the build, joined to the slash at compile time.
    // A file that cannot be opened gives an empty array.
    QFile file(QStringLiteral(SORVANE_HITMO_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Read during static initialisation, before main; ownFixture needs no application object.
const QByteArray kSearchPage = ownFixture("search_page.html");
const QByteArray kSongPage = ownFixture("song_page.html");

// Serves the search page and one song page. It needs a TempHome before it, because the constructor
// writes the host setting.
struct HitmoFake {
    LoopbackHttpServer server;
    HitmoFake() {
        QVERIFY(server.listen());
        SettingsStore::instance().setString(WebServiceHosts::kHitmoKey, server.url(QString()).toString());
        FakeResponse page = FakeResponse::text(kSearchPage, "text/html; charset=utf-8");
        // Two separate Set-Cookie headers: the client has to pick the session value out of the
        // first and leave the language cookie and the attributes such as HttpOnly aside.
        page.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "sid=abc123XYZ; path=/; HttpOnly"));
        page.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "lang=ru; path=/"));
        server.route("GET", "/search", page);
        server.route("GET", "/song/555", FakeResponse::text(kSongPage, "text/html"));
    }
    QString base() const { return server.url(QString()).toString(); }
};

// An answer that never completes, so the client's own time limit has to end the call.
FakeResponse hung() {
    FakeResponse r;
    r.stall = true;
    return r;
}

}  // namespace

class HitmoApiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The cookie outlives a HitmoApi object. Without this reset the first check of
    // searchReadsTheCatalogue would depend on which tests ran earlier.
    void init() { HitmoApi::setCookieId({}); }

    void searchReadsTheCatalogue() {
        TempHome home;
        HitmoFake fake;
        HitmoApi api;
        QVERIFY(!HitmoApi::requestHeaders().contains("Cookie"));
        const auto tracks = QCoro::waitFor(api.searchTracks(QStringLiteral(" Кино "), 20));
        // Four entries on the page give two tracks: the one without an address and the repeated
        // one are dropped.
        QCOMPARE(tracks.size(), 2);

        const Track& first = tracks[0];
        QCOMPARE(first.id, QStringLiteral("hitmo:47828366"));
        QCOMPARE(first.sourceId, QStringLiteral("47828366"));
        QCOMPARE(first.source, TrackSource::hitmo);
        QCOMPARE(first.title, QStringLiteral("Группа крови"));
        QCOMPARE(first.artist, QStringLiteral("Кино"));
        // Milliseconds: 286000 is 4 min 46 s, and the 225000 of the second track is 3 min 45 s.
        QCOMPARE(first.duration, 286000);
        // The server's port is chosen at run time, so the page cannot contain this address; the
        // client must have resolved a relative one against the configured host.
        QCOMPARE(first.artworkUrl, fake.base() + "/uploads/picture/kino.jpg");
        QCOMPARE(first.extra.value("directUrl").toString(), fake.base() + "/get/music/20170830/Kino_-_Gruppa_krovi_47828366.mp3");

        const Track& second = tracks[1];
        QCOMPARE(second.id, QStringLiteral("hitmo:1002"));
        QCOMPARE(second.title, QStringLiteral("Звезда по имени «Солнце» & ещё"));
        QCOMPARE(second.duration, 225000);
        QCOMPARE(second.artworkUrl, QStringLiteral("https://cdn.example.test/cover/2.jpg"));
        // An address that is already absolute stays as it is, including its host and query.
        QCOMPARE(second.extra.value("directUrl").toString(), QStringLiteral("https://dl.example.test/get/music/zvezda_1002.mp3?x=1"));

        const auto request = fake.server.requestsTo("/search").value(0);
        // The spaces around the search text were trimmed before sending.
        QCOMPARE(request.query.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("Кино"));
        QVERIFY(request.header("User-Agent").startsWith("Mozilla/5.0"));

        // The session cookie the page set goes with media requests from now on, and with the next page.
        QCOMPARE(HitmoApi::cookieId(), QStringLiteral("abc123XYZ"));
        const auto headers = HitmoApi::requestHeaders(QUrl(first.extra.value("directUrl").toString()));
        QCOMPARE(headers.value("Cookie"), QStringLiteral("sid=abc123XYZ"));
        // The cookie is the site's: an address on another host (a record from outside) goes without it.
        QVERIFY(!HitmoApi::requestHeaders(QUrl(second.extra.value("directUrl").toString())).contains("Cookie"));
        // The same loopback host on another port counts as a different site, so comparing host
        // names alone would fail here.
        QVERIFY(!HitmoApi::requestHeaders(QUrl("http://127.0.0.1:1/x.mp3")).contains("Cookie"));
        QVERIFY(!HitmoApi::requestHeaders().contains("Cookie"));
        QCOMPARE(headers.value("Referer"), fake.base() + "/");
        QCOMPARE(headers.value("Accept"), QStringLiteral("audio/mpeg,audio/*;q=0.9,*/*;q=0.8"));
        QVERIFY(headers.value("User-Agent").startsWith("Mozilla/5.0"));
        // The page still offers two tracks, so the limit of 1 is applied by the client.
        QCOMPARE(QCoro::waitFor(api.searchTracks(QStringLiteral("кино"), 1)).size(), 1);
        QVERIFY(fake.server.requestsTo("/search").last().header("Cookie").contains("sid=abc123XYZ"));
        QVERIFY(QCoro::waitFor(api.searchTracks(QStringLiteral("   "), 5)).isEmpty());
        // The two requests are the first search and the one with limit 1. The blank text was
        // answered without asking the site.
        QCOMPARE(fake.server.requestsTo("/search").size(), 2);
    }

    void streamAddress() {
        TempHome home;
        HitmoFake fake;
        HitmoApi api;
        const auto tracks = QCoro::waitFor(api.searchTracks(QStringLiteral("кино")));
        // The address read from the search page is returned unchanged.
        QCOMPARE(QCoro::waitFor(api.getStreamUrl(tracks[1])),
                 std::optional<QString>("https://dl.example.test/get/music/zvezda_1002.mp3?x=1"));

        // A track kept without its address (a liked track read back) is looked up on its page.
        Track stored(QStringLiteral("hitmo:555"), QStringLiteral("555"), TrackSource::hitmo, QStringLiteral("Кукушка"),
                     QStringLiteral("Кино"), 0);
        QCOMPARE(QCoro::waitFor(api.getStreamUrl(stored)), std::optional<QString>(fake.base() + "/get/music/20180101/Kino_-_Kukushka_555.mp3"));

        stored.sourceId = QStringLiteral("404");
        stored.id = QStringLiteral("hitmo:404");
        // The expected log line is also a check: QTest fails the test when an ignored message does
        // not arrive.
        QTest::ignoreMessage(QtDebugMsg, "[HitmoApi] Track page error: HTTP 404");
        QVERIFY(!QCoro::waitFor(api.getStreamUrl(stored)).has_value());

        // Only the site's numeric ids become page addresses.
        const int before = fake.server.requestCount();
        stored.sourceId = QStringLiteral("../admin");
        QVERIFY(!QCoro::waitFor(api.getStreamUrl(stored)).has_value());
        // An address kept in the record is not taken blindly either: a local file address gives no
        // stream, and the unchanged request count shows that neither attempt reached the server.
        stored.extra.insert("directUrl", "file:///etc/passwd");
        QVERIFY(!QCoro::waitFor(api.getStreamUrl(stored)).has_value());
        QCOMPARE(fake.server.requestCount(), before);
    }

    void failuresGiveEmptyList_data() {
        QTest::addColumn<FakeResponse>("answer");
        // Start of the expected log line. An empty text means the page was received and simply
        // held no tracks, so no message is awaited.
        QTest::addColumn<QString>("log");
        QTest::newRow("500") << FakeResponse::withStatus(500) << "[HitmoApi] Search error: HTTP 500";
        QTest::newRow("429") << FakeResponse::withStatus(429) << "[HitmoApi] Search error: HTTP 429";
        QTest::newRow("hung") << hung() << "[HitmoApi] Search error: timed out";
        QTest::newRow("redirect loop") << FakeResponse::redirect("/search?q=again") << "[HitmoApi] Search error: ";
        FakeResponse truncated = FakeResponse::text(kSearchPage, "text/html");
        // The connection closes after 300 bytes of the page, so the client must report an error
        // and not return a part of the list.
        truncated.closeAfterBytes = 300;
        QTest::newRow("truncated") << truncated << "[HitmoApi] Search error: ";
        QTest::newRow("not a catalogue page") << FakeResponse::text("<html><body>Доступ ограничен <li class=\"tracks__item", "text/html") << "";
        // The length is given because the data begins with a zero byte, where a plain C string
        // would end at once.
        QTest::newRow("binary") << FakeResponse::text(QByteArray("\x00\xff\xfe<li", 5), "application/octet-stream") << "";
    }

    void failuresGiveEmptyList() {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, log);
        TempHome home;
        HitmoFake fake;
        // Takes the place of the search page that the HitmoFake constructor routed.
        fake.server.route("GET", "/search", answer);
        HitmoApi api;
        api.setRequestTimeoutMs(1500);
        // Escaped and anchored at the start only, so rows whose log text ends in "error: " accept
        // whatever reason the network layer gives.
        if (!log.isEmpty()) QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^" + QRegularExpression::escape(log)));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(QCoro::waitFor(api.searchTracks(QStringLiteral("кино"))).isEmpty());
        // The hung row needs its 1500 ms; the rest of the 4000 is slack for a slow machine, yet
        // too little for an endless redirect loop.
        QVERIFY(timer.elapsed() < 4000);
    }
};

// Runs with a core application and no GUI. The class is declared in a .cpp file, so its moc output
// has to be included below.
QTEST_GUILESS_MAIN(HitmoApiTest)
#include "tst_hitmo_api.moc"
