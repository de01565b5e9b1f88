// Each lyric provider against a loopback fake of its service; recorded answers and lyrics where
// they exist, small ones of our own where they don't.
#include "core/catalog_clients/spotify_api.h"
#include "core/catalog_clients/spotify_token_source.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/lyrics_service/providers/chinese_lyrics_providers.h"
#include "core/lyrics_service/providers/lrclib_provider.h"
#include "core/lyrics_service/providers/lyric_service_hosts.h"
#include "core/lyrics_service/providers/musixmatch_provider.h"
#include "core/lyrics_service/providers/spicy_lyrics_provider.h"
#include "core/lyrics_service/providers/text_lyrics_providers.h"
#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"

#include "fake_lyrics_clock.h"
#include "loopback_http_server.h"
#include "real_fixtures.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace sorvane;
using sorvane::test::FakeResponse;
using sorvane::test::LoopbackHttpServer;
using sorvane::test::RecordedRequest;

namespace {

// Handed to the provider by testKey() and written to the secret store in spicyClientKeyOrder(). It
// must be a key the provider takes as publishable, or the Spicy tests would send no request.
// cleanup() searches the log for it.
const QString kTestKey = QStringLiteral("qd_rk_TestKeyThatMustNeverReachTheLog0123456789abc");
const char* const kRecordedLrc = "lyrics/amll_1778661245_en.lrc";
// The number of lines the parser gives for the recorded file. It has to change together with that
// file, as the Musixmatch, LRCLIB, NetEase and QQ tests all compare against it.
constexpr int kRecordedLrcLines = 13;

// A Qt message handler is a plain function without user data, so the log list is reached through
// this global. It points at the test object's m_log between initTestCase() and cleanupTestCase()
// and is null otherwise.
QStringList* g_log = nullptr;
// Messages are only collected, not passed on to the previous handler, so what the providers log
// during the run is not printed.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (g_log) g_log->append(message);
}

// What one lookup came to. At most one flag is set, and lyrics stays empty when one is. Empty
// lyrics with both flags false mean that the provider ended normally and found nothing.
struct FetchResult {
    ParsedLyrics lyrics;
    bool rateLimited = false;
    bool failed = false;
};

// Turns exceptions into flags so that a test can compare them. The query is taken by value because
// the coroutine frame has to own it across suspensions. The provider is only referenced and must
// outlive the task, which run() ensures by waiting for it.
QCoro::Task<FetchResult> capture(LyricsProvider& provider, TrackQuery query) {
    FetchResult result;
    try {
        result.lyrics = co_await provider.fetch(std::move(query));
    } catch (const LyricsRateLimitException&) {
        // This handler has to stand before the catch-all, or a rate limit would be counted as an
        // ordinary failure.
        result.rateLimited = true;
    } catch (...) {
        result.failed = true;
    }
    co_return result;
}

// QCoro::waitFor() runs a nested event loop until the task ends, so network events are still
// handled while the test function waits here.
FetchResult run(LyricsProvider& provider, const TrackQuery& query) { return QCoro::waitFor(capture(provider, query)); }

// Reads the file anew on each call. Callers name the same file in SORVANE_REQUIRE_REAL_FIXTURE
// first.
QString recordedLrc() { return QString::fromUtf8(test::readRealFixture(QLatin1String(kRecordedLrc))); }

// QJsonDocument has separate constructors for arrays and objects, hence the choice. A value that
// is neither becomes an empty object through toObject(), so only arrays and objects make sense
// here.
FakeResponse json(const QJsonValue& value) {
    return FakeResponse::json(value.isArray() ? QJsonDocument(value.toArray()).toJson() : QJsonDocument(value.toObject()).toJson());
}

// Malformed text gives an empty object and no error, so a typo in a test's JSON shows up later as
// missing lyrics.
QJsonObject parse(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Gives SpotifyApi a token without any sign-in. A refresh reports failure, so no second token is
// ever on offer.
class FixedSpotifyToken : public SpotifyTokenSource {
public:
    std::optional<QString> accessToken() const override { return QStringLiteral("sp-token"); }
    QCoro::Task<bool> refreshAccessToken() override { co_return false; }
};

QString mxmAnswer(int status, const QJsonObject& body = {}) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"message", QJsonObject{{"header", QJsonObject{{"status_code", status}}},
                                                                               {"body", body}}}})
                                 .toJson());
}

}  // namespace

// QtTest runs the private slots, with init() and cleanup() around each test function and each data
// row. A test sets routes on the loopback server, runs a provider through run(), then checks both
// the lyrics and the requests the server recorded. A slot ending in _data supplies the rows for
// the slot of the same name.
class TestLyricProviders : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    // New for each test and data row, so routes and request counts never carry over from one to
    // the next.
    std::unique_ptr<LoopbackHttpServer> m_server;
    QStringList m_log;
    QtMessageHandler m_previousHandler = nullptr;

    // Carries the address of the running server, so init() calls it only after listen() has
    // succeeded.
    QString base() const { return m_server->url(QStringLiteral("/")).toString(); }
    // The path is given without its query string. Parameters are checked through the query member
    // of the recorded request.
    QList<RecordedRequest> to(const QString& path) const { return m_server->requestsTo(path); }

    // Passing a loader keeps the provider tests independent of the stored key. The lambda is a
    // coroutine and captures nothing, so it doesn't matter how long the closure itself lives.
    SpicyLyricsProvider::KeyLoader testKey() const {
        return []() -> QCoro::Task<QString> { co_return kTestKey; };
    }

private Q_SLOTS:
    void initTestCase() {
        // Set before the handler is installed, so that the first captured message already has a
        // list to go to. cleanupTestCase() undoes the two steps in reverse order.
        g_log = &m_log;
        m_previousHandler = qInstallMessageHandler(captureLog);
    }
    void cleanupTestCase() {
        qInstallMessageHandler(m_previousHandler);
        g_log = nullptr;
    }
    void init() {
        // The temporary home is made before the test first touches the settings, and cleanup()
        // removes it last.
        m_home = std::make_unique<test::TempHome>();
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->listen());
        SettingsStore& settings = SettingsStore::instance();
        // One server plays all the services, so these settings share one address and routes are
        // told apart by path alone: /api/search is LRCLIB, /api/search/get is NetEase.
        for (const char* key : {LyricServiceHosts::kSpicyKey, LyricServiceHosts::kMusicBrainzKey, LyricServiceHosts::kMusixmatchKey,
                                LyricServiceHosts::kLrcLibKey, LyricServiceHosts::kNetEaseKey, LyricServiceHosts::kQQMusicKey,
                                SpotifyApi::kApiHostKey, YandexMusicApi::kApiHostKey})
            settings.setString(QLatin1String(key), base());
        // The user token is kept for the whole process, beyond a single provider object. Without
        // the reset a test could run on a token from an earlier one, and the counts of token
        // requests would depend on test order.
        MusixmatchProvider::resetTokenForTests();
        // Cleared last, so that the check in cleanup() sees only what was logged after the setup.
        m_log.clear();
    }
    // Because QtTest calls this after each test and data row, the log check covers all the
    // providers without a line in the tests themselves.
    void cleanup() {
        // Credentials never reach the log: not the client key in a Bearer header, not a user token
        // carried in an address.
        for (const QString& line : std::as_const(m_log)) {
            QVERIFY2(!line.contains(kTestKey), qPrintable(line));
            // The user tokens handed out by the Musixmatch tests all begin with this text. A new
            // test has to keep to that prefix, or its token escapes the check.
            QVERIFY2(!line.contains(QLatin1String("mxm-token")), qPrintable(line));
        }
        m_server.reset();
        m_home.reset();
    }

    // ---- Spicy Lyrics

    void spicyBySpotifyIdReadsSyllables() {
        // The answer mixes the forms the parser must accept: times in seconds as numbers or as
        // text ("3"), flags as booleans or as text ("true", "TRUE"), and a second entry without a
        // Type.
        m_server->route("GET", "/v1/lyrics/*", json(parse(R"({"Body":{"Type":"Syllable","id":"x1","source":"spt","Content":[
            {"Type":"Vocal","Lead":{"StartTime":1.0,"EndTime":2.5,"Syllables":[
                {"Text":"Hel","StartTime":1.0,"EndTime":1.4,"IsPartOfWord":true},{"Text":"lo","StartTime":1.4,"EndTime":1.4}]},
             "Background":[{"StartTime":1.2,"EndTime":2.0,"Syllables":[{"Text":"oh","StartTime":1.2,"EndTime":2.0}]}]},
            {"OppositeAligned":"true","Lead":{"Syllables":[{"Text":"world","StartTime":"3","EndTime":"4","IsEmphasized":"TRUE"}]}}]}})")));
        // No Spotify client is needed, since the query below brings its own Spotify track id and
        // nothing has to be searched.
        SpicyLyricsProvider spicy(nullptr, LyricsClock::system(), {}, testKey());
        // The arguments of TrackQuery are title, artist, duration in milliseconds, description,
        // Spotify id and ISRC. The last three are optional.
        const FetchResult result =
            run(spicy, TrackQuery(QStringLiteral("Song"), QStringLiteral("Band"), 200000, std::nullopt, QStringLiteral("sp1d")));
        // A single request shows that a known id leads straight to the lyrics, with no look-up of
        // the track before it.
        QCOMPARE(m_server->requestCount(), 1);
        const RecordedRequest request = m_server->requests().first();
        QCOMPARE(request.path, QStringLiteral("/v1/lyrics/sp1d"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer ") + kTestKey.toUtf8());
        QCOMPARE(request.header("User-Agent"), QByteArray("Sorvane/1.0 (native desktop)"));
        const ParsedLyrics& doc = result.lyrics;
        QVERIFY(doc.wordLevel && doc.isSynced);
        // Two lead vocals and one background vocal make three lines, ordered by start: 1000, 1200
        // and 3000 ms.
        QCOMPARE(doc.lines.size(), 3);
        QCOMPARE(doc.lines[1].backing, true);  // the background vocal, sorted among the lead lines
        QCOMPARE(doc.lines[1].start, 1200);
        // IsPartOfWord on "Hel" ties it to the syllable after it, so "Hel" and "lo" read as one
        // word.
        QCOMPARE(doc.lines[0].words[0].joinsNext, true);
        // "lo" starts and ends at 1.4 s, so its end becomes 1400 + 400 = 1800. The lead's own
        // EndTime of 2.5 s does not stretch it.
        QCOMPARE(doc.lines[0].words[1].end, 1800);  // a last syllable without length lasts 400 ms
        // OppositeAligned puts the line with the second voice, here given as the text "true".
        QCOMPARE(doc.lines[2].voice.value_or(QString()), QStringLiteral("v2"));
        QCOMPARE(doc.lines[2].words[0].emphasis, true);
        QCOMPARE(doc.metadata.value(QLatin1String("id")).toString(), QStringLiteral("x1"));
    }

    void spicyParsesLineAndStaticBodies() {
        // parseLyrics() is static and takes the inner body, so the shapes of a document can be
        // tested without a server.
        const ParsedLyrics lines = SpicyLyricsProvider::parseLyrics(parse(R"({"Type":"Line","Content":[
            {"Type":"Vocal","Text":"a","StartTime":12.5,"EndTime":0},{"Text":"b","StartTime":15,"EndTime":0},
            {"Type":"Instrumental","Text":"x","StartTime":16}]})"));
        // The Instrumental entry carries a text but is no sung line, so it is dropped.
        QCOMPARE(lines.lines.size(), 2);
        QCOMPARE(lines.lines[0].start, 12500);
        // An EndTime of 0 means no end was given. The line then lasts until the next one starts,
        // at 15 s.
        QCOMPARE(lines.lines[0].end, 15000);
        // The last line has no following line and lasts 4 s: 15000 + 4000 = 19000. The dropped
        // Instrumental entry at 16 s does not cut it short.
        QCOMPARE(lines.lines[1].end, 19000);
        // Static lines may be objects with a Text or bare strings. The third one holds only spaces
        // and is left out, which leaves two.
        const ParsedLyrics plain = SpicyLyricsProvider::parseLyrics(parse(R"({"Type":"Static","Lines":[{"Text":"a"},"b","  "]})"));
        QCOMPARE(plain.lines.size(), 2);
        QVERIFY(!plain.isSynced);
        // Without a Type the body is recognised by its shape: a Lead with Syllables is enough to
        // make it word-level.
        const ParsedLyrics untyped = SpicyLyricsProvider::parseLyrics(
            parse(R"({"Content":[{"Lead":{"Syllables":[{"Text":"w","StartTime":1,"EndTime":2}]}}]})"));
        QVERIFY(untyped.wordLevel);
    }

    void spicyAnswersByStatus_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("rateLimited");
        QTest::addColumn<QString>("logLine");
        // A rate limit has to come out as LyricsRateLimitException, so that a caller can tell it
        // from a song without lyrics. A server error gives empty lyrics and a log line instead. An
        // empty logLine means that the log is not checked.
        QTest::newRow("rate limit") << 429 << true << "";
        QTest::newRow("server error") << 500 << false << "[SpicyLyrics] Lyrics API returned HTTP 500";
    }
    void spicyAnswersByStatus() {
        QFETCH(int, status);
        QFETCH(bool, rateLimited);
        QFETCH(QString, logLine);
        m_server->route("GET", "/v1/lyrics/*", FakeResponse::withStatus(status, "{}"));
        SpicyLyricsProvider spicy(nullptr, LyricsClock::system(), {}, testKey());
        const FetchResult result = run(spicy, TrackQuery("Song", "Band", 1, std::nullopt, QStringLiteral("id")));
        QCOMPARE(result.rateLimited, rateLimited);
        QVERIFY(result.lyrics.isEmpty());
        if (!logLine.isEmpty()) QVERIFY(m_log.contains(logLine));
    }

    void spicyWithoutPublishableKeySendsNothing() {
        SpicyLyricsProvider spicy(nullptr, LyricsClock::system(), {}, []() -> QCoro::Task<QString> { co_return QStringLiteral("sk_live_x"); });
        // The query has a Spotify id, so the unsuitable key is the only thing that can stop the
        // request.
        QVERIFY(run(spicy, TrackQuery("Song", "Band", 1, std::nullopt, QStringLiteral("id"))).lyrics.isEmpty());
        QCOMPARE(m_server->requestCount(), 0);
        QVERIFY(m_log.contains(QStringLiteral("[SpicyLyrics] Missing publishable client key")));
    }

    // The client key: the user's own one from the secret store, else the setting, else the built-in one.
    void spicyClientKeyOrder() {
        // Neither the secret nor the setting has been written yet, so the built-in key is the
        // answer.
        QCOMPARE(QCoro::waitFor(SpicyLyricsProvider::loadStoredKey()), SpicyLyricsProvider::defaultClientKey());
        QVERIFY(SpicyLyricsProvider::defaultClientKey().startsWith(SpicyLyricsProvider::keyPrefix()));
        // A setting of nothing but spaces counts as not set, and the built-in key still applies.
        SettingsStore::instance().setString(QLatin1String(SpicyLyricsProvider::kClientKeySetting), QStringLiteral("  "));
        QCOMPARE(QCoro::waitFor(SpicyLyricsProvider::loadStoredKey()), SpicyLyricsProvider::defaultClientKey());
        // The spaces around the key must go, since it is later sent in a Bearer header.
        SettingsStore::instance().setString(QLatin1String(SpicyLyricsProvider::kClientKeySetting), QStringLiteral(" qd_rk_fromSetting "));
        QCOMPARE(QCoro::waitFor(SpicyLyricsProvider::loadStoredKey()), QStringLiteral("qd_rk_fromSetting"));
        QVERIFY(QCoro::waitFor(SecretStore::instance().write(QLatin1String(SpicyLyricsProvider::kClientKeySecret), kTestKey)));
        // The setting still holds its own key at this point, so this shows that the secret store
        // comes first.
        QCOMPARE(QCoro::waitFor(SpicyLyricsProvider::loadStoredKey()), kTestKey);
        // Storing the secret must not leave a copy of it in the settings. The value can be
        // dereferenced because the setting was written above.
        QVERIFY(!SettingsStore::instance().getString(QLatin1String(SpicyLyricsProvider::kClientKeySetting))->contains(kTestKey));
    }

    // The track id through the ISRC on MusicBrainz, or through the scored Spotify search (recorded).
    void spicyFindsTrackId_data() {
        QTest::addColumn<QString>("isrc");
        QTest::addColumn<int>("musicBrainzRequests");
        QTest::addColumn<QString>("searchText");
        QTest::newRow("ISRC on MusicBrainz") << "GBCVT0300083" << 1 << "";
        QTest::newRow("no ISRC: scored search") << "" << 0 << "Hysteria Muse";
        // The dashes keep this ISRC away from MusicBrainz, so no request is expected there. It
        // goes to the Spotify search behind the "isrc:" filter, dashes included.
        QTest::newRow("malformed ISRC searched as such") << "US-RC1-76-07839" << 0 << "isrc:US-RC1-76-07839";
    }
    void spicyFindsTrackId() {
        SORVANE_REQUIRE_REAL_FIXTURE("spotify/search_tracks.json");
        QFETCH(QString, isrc);
        QFETCH(int, musicBrainzRequests);
        QFETCH(QString, searchText);
        // (No raw string here: moc reads the "//" of an address in one as a comment.)
        m_server->route("GET", "/ws/2/isrc/*",
                        json(parse("{\"recordings\":[{\"title\":\"Hysteria\",\"length\":227440,"
                                   "\"artist-credit\":[{\"name\":\"Muse\",\"joinphrase\":\"\"}],"
                                   "\"relations\":[{\"url\":{\"resource\":\"https:\\/\\/www.muse.mu/\"}},"
                                   "{\"url\":{\"resource\":\"https:\\/\\/open.spotify.com/track/7xyYsOvq5Ec3P4fr6mM9fD\"}}]}]}")));
        // Routed in each row, also where the ISRC should make the search needless. The check
        // further down that it was not asked then means something.
        m_server->route("GET", "/v1/search", FakeResponse::fromFile(test::realFixture(QStringLiteral("spotify/search_tracks.json"))));
        // A Static body may also carry a single Text in place of Lines, which gives one line.
        m_server->route("GET", "/v1/lyrics/*", json(parse(R"({"Body":{"Type":"Static","Text":"one line"}})")));
        // The token source goes to the client and the client to the provider by pointer, so they
        // are declared in this order and destroyed in the opposite one.
        FixedSpotifyToken token;
        SpotifyApi spotify(&token);
        SpicyLyricsProvider spicy(&spotify, LyricsClock::system(), {}, testKey());
        // The rows write a missing ISRC as an empty string, while the query expects no value at
        // all.
        const std::optional<QString> isrcValue = isrc.isEmpty() ? std::nullopt : std::optional<QString>(isrc);
        const FetchResult result = run(spicy, TrackQuery("Hysteria", "Muse", 227440, std::nullopt, std::nullopt, isrcValue));
        QCOMPARE(result.lyrics.lines.size(), 1);
        // The three rows differ only in how the track is found. They must all end at the same
        // Spotify id.
        QCOMPARE(to(QStringLiteral("/v1/lyrics/7xyYsOvq5Ec3P4fr6mM9fD")).size(), 1);
        const QList<RecordedRequest> musicBrainz = to(QStringLiteral("/ws/2/isrc/") + isrc);
        QCOMPARE(musicBrainz.size(), musicBrainzRequests);
        if (musicBrainzRequests) {
            QCOMPARE(musicBrainz.first().query.queryItemValue("fmt"), QStringLiteral("json"));
            QCOMPARE(musicBrainz.first().query.queryItemValue("inc"), QStringLiteral("url-rels"));
            // MusicBrainz asks clients to identify themselves with a contact address in the
            // User-Agent.
            QVERIFY(musicBrainz.first().header("User-Agent").startsWith("Sorvane/1.0 (https://"));
            QVERIFY(to(QStringLiteral("/v1/search")).isEmpty());
        } else {
            // The recorded query is percent-encoded, so it is decoded in full before the
            // comparison. Both sides are lowered, as the case of the search text does not matter
            // here.
            QCOMPARE(to(QStringLiteral("/v1/search")).first().query.queryItemValue("q", QUrl::FullyDecoded).toLower(),
                     searchText.toLower());
        }
    }

    // MusicBrainz takes one request a second: look-ups that ask together queue up.
    void musicBrainzLookupsQueue() {
        // Time stands still until advanceBy() is called, so the test takes no real seconds and the
        // moments below are exact.
        test::FakeLyricsClock clock;
        RequestSpacer spacer(clock, 1000);
        const qint64 start = clock.nowMs();
        QList<qint64> passed;
        // A QCoro task starts at once, so calling this without awaiting it runs up to waitTurn().
        // A suspended look-up still reads the captured variables, so the lambda and its captures
        // must outlive the last turn.
        const auto lookup = [&]() -> QCoro::Task<> {
            co_await spacer.waitTurn();
            passed.append(clock.nowMs() - start);
        };
        lookup();
        clock.advanceBy(300);
        lookup();
        lookup();
        clock.advanceBy(5000);
        lookup();
        // The first passes at once. The two that ask at 300 ms get the turns at 1000 and 2000, and
        // advancing to 5300 lets each through at its own time. The last asks at 5300, more than a
        // second after the turn at 2000, and does not wait.
        QCOMPARE(passed, (QList<qint64>{0, 1000, 2000, 5300}));
    }

    // ---- Musixmatch

    void musixmatchWordTimedLyrics() {
        m_server->route("GET", "/ws/1.1/token.get", FakeResponse::json(mxmAnswer(200, {{"user_token", "mxm-token-1"}}).toUtf8()));
        m_server->route("GET", "/ws/1.1/matcher.track.get",
                        FakeResponse::json(mxmAnswer(200, parse(R"({"track":{"track_id":123,"track_name":"Hysteria","artist_name":"Muse",
                            "track_length":216,"has_richsync":1,"has_subtitles":1}})")).toUtf8()));
        // The service sends the word timing as JSON text inside a JSON string, so it has to be
        // parsed a second time. "ts" and "te" are the line's start and end in seconds, "o" is an
        // offset from "ts".
        const QString richsync = QStringLiteral(R"([{"ts":10,"te":12,"l":[{"c":"Hello","o":0},{"c":" ","o":0.4},{"c":"world","o":0.5}]}])");
        m_server->route("GET", "/ws/1.1/track.richsync.get",
                        FakeResponse::json(mxmAnswer(200, {{"richsync", QJsonObject{{"richsync_body", richsync}}}}).toUtf8()));
        MusixmatchProvider mxm;
        const ParsedLyrics doc = run(mxm, TrackQuery("Hysteria", "Muse", 215500)).lyrics;
        QVERIFY(doc.wordLevel);
        QCOMPARE(doc.lines.size(), 1);
        const QList<Syllable>& words = doc.lines[0].words;
        // The space between the words counts as a syllable of its own. From 10 s, the offsets 0,
        // 0.4 and 0.5 give 10000-10400, 10400-10500 and 10500-12000, the last ending with the
        // line.
        QCOMPARE(words.size(), 3);
        QCOMPARE(words[0].end, 10400);
        QCOMPARE(words[1].start, 10400);
        QCOMPARE(words[1].end, 10500);
        QCOMPARE(words[2].end, 12000);
        const RecordedRequest match = to(QStringLiteral("/ws/1.1/matcher.track.get")).first();
        // 215500 ms are sent as whole seconds, rounded and not cut off: 216.
        QCOMPARE(match.query.queryItemValue("q_duration"), QStringLiteral("216"));
        QCOMPARE(match.query.queryItemValue("usertoken"), QStringLiteral("mxm-token-1"));
        QCOMPARE(match.query.queryItemValue("app_id"), MusixmatchProvider::defaultAppId());
        QCOMPARE(match.header("Cookie"), QByteArray("x-mxm-token-guid="));
        // Line-timed subtitles are a fallback. Once the word timing has given lyrics they are not
        // asked for, although the match offers them.
        QVERIFY(to(QStringLiteral("/ws/1.1/track.subtitle.get")).isEmpty());
    }

    void musixmatchFallsBackToSubtitles() {
        SORVANE_REQUIRE_REAL_FIXTURE(kRecordedLrc);
        m_server->route("GET", "/ws/1.1/token.get", FakeResponse::json(mxmAnswer(200, {{"user_token", "mxm-token-2"}}).toUtf8()));
        // The track id comes as text here and as a number in the test above, and both must work.
        m_server->route("GET", "/ws/1.1/matcher.track.get",
                        FakeResponse::json(mxmAnswer(200, parse(R"({"track":{"track_id":"9","track_name":"Song","artist_name":"Band",
                            "track_length":0,"has_richsync":1,"has_subtitles":1}})")).toUtf8()));
        // The match promises word timing but the body is an empty list. The provider must go by
        // what it received and move on to the subtitles.
        m_server->route("GET", "/ws/1.1/track.richsync.get",
                        FakeResponse::json(mxmAnswer(200, {{"richsync", QJsonObject{{"richsync_body", "[]"}}}}).toUtf8()));
        m_server->route("GET", "/ws/1.1/track.subtitle.get",
                        FakeResponse::json(mxmAnswer(200, {{"subtitle", QJsonObject{{"subtitle_body", recordedLrc()}}}}).toUtf8()));
        MusixmatchProvider mxm;
        const ParsedLyrics doc = run(mxm, TrackQuery("Song", "Band", 0)).lyrics;
        QCOMPARE(doc.lines.size(), kRecordedLrcLines);
        QVERIFY(!doc.wordLevel);
        // A track length of 0 means unknown and must not be sent as a length. queryItemValue()
        // gives an empty string for a parameter that is absent.
        QCOMPARE(to(QStringLiteral("/ws/1.1/matcher.track.get")).first().query.queryItemValue("q_duration"), QString());
    }

    // Word ends: the next word's offset, the line's end for the last word, never more than 5 s past
    // the line's end and never shorter than 1 ms.
    void musixmatchRichsyncWordEnds_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("spans");
        // "b" starts at 1 + 1.5 = 2.5 s, so "a" ends at 2500, past the line's end at 2000 but
        // within the 5 s allowed. "b" itself starts after the line has ended and gets the least
        // length, 2500-2501.
        QTest::newRow("offset past the line's end") << R"([{"ts":1,"te":2,"l":[{"c":"a","o":0},{"c":"b","o":1.5}]}])"
                                                    << "1000-2500 2500-2501";
        // "b" starts at 10 s, but "a" may last only until 2000 + 5000 = 7000.
        QTest::newRow("cut 5 s after the line's end") << R"([{"ts":1,"te":2,"l":[{"c":"a","o":0},{"c":"b","o":9}]}])"
                                                      << "1000-7000 10000-10001";
        QTest::newRow("empty text skipped, its offset still ends the word before")
            << R"([{"ts":0,"te":3,"l":[{"c":"a","o":0},{"c":"","o":1},{"c":"b","o":2}]}])" << "0-1000 2000-3000";
    }
    void musixmatchRichsyncWordEnds() {
        QFETCH(QString, body);
        QFETCH(QString, spans);
        QStringList got;
        for (const LyricLine& line : MusixmatchProvider::parseRichsync(body).lines)
            for (const Syllable& word : line.words) got.append(QStringLiteral("%1-%2").arg(word.start).arg(word.end));
        QCOMPARE(got.join(QLatin1Char(' ')), spans);
        // A line without its numbers drops the whole document.
        QVERIFY_THROWS_EXCEPTION(std::exception, MusixmatchProvider::parseRichsync(QStringLiteral(R"([{"ts":1,"te":2,"l":[]},{"te":3}])")));
    }

    // A token the service stops taking is replaced once; a token answer without a token is asked
    // again at the next lookup; a poor match asks for no lyrics.
    void musixmatchToken() {
        // The tokens are given out in this order. Once the list is empty the route answers 401, so
        // a third request for a token would get none.
        QStringList tokens{QStringLiteral("mxm-token-old"), QStringLiteral("mxm-token-new")};
        m_server->route("GET", "/ws/1.1/token.get", [&tokens](const RecordedRequest&) {
            if (tokens.isEmpty()) return FakeResponse::json(mxmAnswer(401).toUtf8());
            return FakeResponse::json(mxmAnswer(200, {{"user_token", tokens.takeFirst()}}).toUtf8());
        });
        // Any token but the new one is refused. The first lookup therefore runs: old token, 401
        // from the matcher, new token, match, subtitles.
        m_server->route("GET", "/ws/1.1/matcher.track.get", [](const RecordedRequest& request) {
            if (request.query.queryItemValue("usertoken") != QLatin1String("mxm-token-new")) return FakeResponse::json(mxmAnswer(401).toUtf8());
            return FakeResponse::json(mxmAnswer(200, parse(R"({"track":{"track_id":5,"track_name":"Song","artist_name":"Band",
                "track_length":200,"has_richsync":0,"has_subtitles":1}})")).toUtf8());
        });
        m_server->route("GET", "/ws/1.1/track.subtitle.get",
                        FakeResponse::json(mxmAnswer(200, {{"subtitle", QJsonObject{{"subtitle_body", "[00:01.00]one\n[00:02.00]two"}}}}).toUtf8()));
        MusixmatchProvider mxm;
        QCOMPARE(run(mxm, TrackQuery("Song", "Band", 200000)).lyrics.lines.size(), 2);
        // One request for the old token and one for its replacement.
        QCOMPARE(to(QStringLiteral("/ws/1.1/token.get")).size(), 2);
        QCOMPARE(to(QStringLiteral("/ws/1.1/track.subtitle.get")).first().query.queryItemValue("usertoken"),
                 QStringLiteral("mxm-token-new"));
        // The new token is kept for the process.
        QCOMPARE(run(mxm, TrackQuery("Song", "Band", 200000)).lyrics.lines.size(), 2);
        QCOMPARE(to(QStringLiteral("/ws/1.1/token.get")).size(), 2);

        // Forgets the working token, so that the next lookups have to ask for one again.
        MusixmatchProvider::resetTokenForTests();
        m_server->route("GET", "/ws/1.1/token.get", FakeResponse::json(mxmAnswer(200, {}).toUtf8()));
        QVERIFY(run(mxm, TrackQuery("Song", "Band", 200000)).lyrics.isEmpty());
        QVERIFY(run(mxm, TrackQuery("Song", "Band", 200000)).lyrics.isEmpty());
        // Two more requests, one for each lookup, on top of the two before. A remembered "no
        // token" would give 3.
        QCOMPARE(to(QStringLiteral("/ws/1.1/token.get")).size(), 4);

        // A valid token again, so that only the poor match can keep the next lookup from getting
        // lyrics.
        m_server->route("GET", "/ws/1.1/token.get", FakeResponse::json(mxmAnswer(200, {{"user_token", "mxm-token-new"}}).toUtf8()));
        const int lyricRequests = to(QStringLiteral("/ws/1.1/track.subtitle.get")).size();
        // The matcher still answers with "Song" by "Band" at 200 s, which fits neither the title,
        // the artist nor the 90 s asked for. Empty lyrics alone would not show where the lookup
        // stopped, hence the count of subtitle requests.
        QVERIFY(run(mxm, TrackQuery("A Different Title Entirely", "Nobody Else", 90000)).lyrics.isEmpty());
        QCOMPARE(to(QStringLiteral("/ws/1.1/track.subtitle.get")).size(), lyricRequests);
    }

    // ---- LRCLIB

    void lrcLibTriesVariantsInTurn() {
        SORVANE_REQUIRE_REAL_FIXTURE(kRecordedLrc);
        const QJsonArray found{QJsonObject{{"trackName", "Hysteria"}, {"artistName", "Muse"}, {"duration", 227}, {"syncedLyrics", recordedLrc()}}};
        int asked = 0;
        // The first search finds nothing and later ones find the song, so lyrics can only come
        // from a second variant of the query.
        m_server->route("GET", "/api/search", [found, &asked](const RecordedRequest&) { return json(++asked == 1 ? QJsonArray{} : found); });
        LrcLibProvider lrclib;
        const ParsedLyrics doc = run(lrclib, TrackQuery("Hysteria & Co", "Muse", 227000)).lyrics;
        QCOMPARE(doc.lines.size(), kRecordedLrcLines);
        const QList<RecordedRequest> requests = to(QStringLiteral("/api/search"));
        // The search ends with the first variant that gives lyrics.
        QCOMPARE(requests.size(), 2);
        // The raw target is compared because a parsed query would hide the encoding. An unescaped
        // "&" in the title would end the track_name parameter early.
        QCOMPARE(requests[0].target, QByteArray("/api/search?track_name=Hysteria%20%26%20Co&artist_name=Muse"));
        QVERIFY(requests[0].header("User-Agent").startsWith("Sorvane/1.0 (https://"));
    }

    // Entries are scored with the matcher: the first that fits is given; another song's entry never.
    void lrcLibGivesOnlyFittingEntries_data() {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("requests");
        // The entry of 230 s is 30 s off the query and still fits, so it wins over the exact one
        // after it. The service's order counts among entries that fit, not the closest duration.
        QTest::newRow("first fitting entry in order")
            << R"([{"trackName":"Other Song","artistName":"Someone","duration":100,"syncedLyrics":"[00:01.00]wrong song"},
                   {"trackName":"Song","artistName":"Band","duration":230,"syncedLyrics":"[00:01.00]close enough"},
                   {"trackName":"Song","artistName":"Band","duration":200,"syncedLyrics":"[00:01.00]exact"}])"
            << "close enough" << 1;
        // The server gives the same answer each time, so the provider goes through all its 6
        // variants before it gives up.
        QTest::newRow("another song only: nothing, every variant asked")
            << R"([{"trackName":"Other Song","artistName":"Someone","duration":100,"syncedLyrics":"[00:01.00]wrong song"}])" << "" << 6;
        // Title, artist and duration fit, yet without synced text the entry counts as no result
        // and the search goes on.
        QTest::newRow("plain lyrics only are skipped")
            << R"([{"trackName":"Song","artistName":"Band","duration":200,"syncedLyrics":null,"plainLyrics":"words"}])" << "" << 6;
    }
    void lrcLibGivesOnlyFittingEntries() {
        QFETCH(QString, entries);
        QFETCH(QString, expected);
        QFETCH(int, requests);
        m_server->route("GET", "/api/search", FakeResponse::json(entries.toUtf8()));
        LrcLibProvider lrclib;
        const ParsedLyrics doc = run(lrclib, TrackQuery("Song", "Band", 200000)).lyrics;
        QCOMPARE(doc.isEmpty() ? QString() : doc.lines.first().lineText(), expected);
        QCOMPARE(to(QStringLiteral("/api/search")).size(), requests);
    }

    void lrcLibMergesTranslation_data() {
        QTest::addColumn<bool>("sameCount");
        QTest::newRow("as many lines") << true;
        QTest::newRow("one line fewer") << false;
    }
    void lrcLibMergesTranslation() {
        SORVANE_REQUIRE_REAL_FIXTURE(kRecordedLrc);
        QFETCH(bool, sameCount);
        // The trailing line break is trimmed first. Cutting at the last break below then takes
        // away exactly one lyric line, not an empty one.
        QString translation = recordedLrc().trimmed();
        if (!sameCount) translation = translation.left(translation.lastIndexOf(QLatin1Char('\n')));
        m_server->route("GET", "/api/search",
                        json(QJsonArray{QJsonObject{{"trackName", "Song"}, {"artistName", "Band"}, {"duration", 200},
                                                    {"syncedLyrics", recordedLrc()}, {"translatedSyncedLyrics", translation}}}));
        LrcLibProvider lrclib;
        const ParsedLyrics doc = run(lrclib, TrackQuery("Song", "Band", 200000)).lyrics;
        QCOMPARE(doc.lines.size(), kRecordedLrcLines);
        // A translation is matched to the lyrics line by line, so it is merged only if both have
        // the same number of lines. With 12 against 13 the lyrics come without it.
        QCOMPARE(doc.lines[1].translation.has_value(), sameCount);
        // The translation is the same text as the lyrics, so a shift by one line would show here.
        if (sameCount) QCOMPARE(*doc.lines[1].translation, doc.lines[1].lineText());
    }

    // ---- NetEase and QQ Music

    void netEaseFetchesBestCandidatesAndStripsCredits() {
        SORVANE_REQUIRE_REAL_FIXTURE(kRecordedLrc);
        // The service lists the songs as 1, 3, 2. Against the 200 s asked for, 2 is exact, 3 is 15
        // s off and 1 is another song, so the expected order of fetching is 2, then 3.
        m_server->route("GET", "/api/search/get", json(parse(R"({"result":{"songs":[
            {"id":1,"name":"Unrelated","duration":100000,"artists":[{"name":"Nobody"}]},
            {"id":3,"name":"My Song","duration":215000,"artists":[{"name":"The Band"}]},
            {"id":2,"name":"My Song","duration":200000,"artists":[{"name":"The Band"}]}]}})")));
        // Of these five opening lines three are credits to remove: the one with the full-width
        // colon, the title with the artist, and "Music by: X". The one with a space before its
        // colon and "Music by night", which has no colon, stay.
        const QString lrc = QString::fromUtf8("[00:00.00] 作词：Somebody\n[00:00.01] My Song - The Band\n[00:00.02] 作词 : Somebody\n"
                                              "[00:00.03] Music by night\n[00:00.04] Music by: X\n") +
                            recordedLrc();
        m_server->route("GET", "/api/song/lyric", [lrc](const RecordedRequest& request) {
            // The best candidate has no text, which must lead to the next one and not end the
            // lookup.
            if (request.query.queryItemValue("id") == QLatin1String("2")) return json(parse(R"({"lrc":{"lyric":""}})"));
            return json(QJsonObject{{"lrc", QJsonObject{{"lyric", lrc}}}, {"tlyric", QJsonObject{{"lyric", recordedLrc()}}}});
        });
        NetEaseProvider netease;
        const ParsedLyrics doc = run(netease, TrackQuery("My Song", "The Band", 200000)).lyrics;
        QStringList fetched;
        for (const RecordedRequest& request : to(QStringLiteral("/api/song/lyric"))) fetched.append(request.query.queryItemValue("id"));
        QCOMPARE(fetched, QStringList({"2", "3"}));
        // 13 recorded lines and the two opening lines that are kept.
        QCOMPARE(doc.lines.size(), kRecordedLrcLines + 2);
        QCOMPARE(doc.lines[0].lineText(), QString::fromUtf8("作词 : Somebody"));
        QCOMPARE(doc.lines[1].lineText(), QStringLiteral("Music by night"));
        QVERIFY(!doc.lines[2].translation.has_value());  // the translation has other lines: not merged
        QCOMPARE(to(QStringLiteral("/api/search/get")).first().header("Referer"), QByteArray("https://music.163.com/"));
    }

    void qqReadsBase64Lyrics_data() {
        QTest::addColumn<bool>("wrapped");
        QTest::newRow("JSONP") << true;
        QTest::newRow("plain JSON") << false;
    }
    void qqReadsBase64Lyrics() {
        SORVANE_REQUIRE_REAL_FIXTURE(kRecordedLrc);
        QFETCH(bool, wrapped);
        m_server->route("GET", "/soso/fcgi-bin/client_search_cp", json(parse(R"({"data":{"song":{"list":[
            {"mid":"m1","songname":"My Song","interval":200,"singer":[{"name":"The Band"}]}]}}})")));
        // Base64 is plain ASCII, so Latin-1 loses nothing. The UTF-8 bytes are encoded, and the
        // provider has to decode them in the same order.
        const QByteArray body = QJsonDocument(QJsonObject{{"lyric", QString::fromLatin1(recordedLrc().toUtf8().toBase64())}}).toJson();
        // toJson() ends its text with a line break, so in the wrapped form there is one between
        // the JSON and the closing bracket.
        m_server->route("GET", "/lyric/fcgi-bin/fcg_query_lyric_new.fcg",
                        FakeResponse::text(wrapped ? "MusicJsonCallback(" + body + ")" : body));
        QQMusicProvider qq;
        QCOMPARE(run(qq, TrackQuery("My Song", "The Band", 200000)).lyrics.lines.size(), kRecordedLrcLines);
        const RecordedRequest lyric = to(QStringLiteral("/lyric/fcgi-bin/fcg_query_lyric_new.fcg")).first();
        // The id found by the search is what the lyrics are asked for with.
        QCOMPARE(lyric.query.queryItemValue("songmid"), QStringLiteral("m1"));
        QCOMPARE(lyric.header("Referer"), QByteArray("https://y.qq.com/"));
    }

    // ---- Yandex Music and the SoundCloud description

    void yandexTakesFittingHitOnly_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("synced");
        QTest::newRow("LRC text") << "Angel" << "[00:01.00]one\n[00:02.00]two\n[00:03.00]three" << 3 << true;
        QTest::newRow("plain text") << "Angel" << "one\ntwo" << 2 << false;
        // The recorded answer is the same in each row and its first hit is "Angel", so asking for
        // "Teardrop" must give nothing.
        QTest::newRow("first hit is another song") << "Teardrop" << "[00:01.00]one" << 0 << false;
    }
    void yandexTakesFittingHitOnly() {
        SORVANE_REQUIRE_REAL_FIXTURE("yandex/search_track_massive_attack_angel.json");
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(bool, synced);
        m_server->route("GET", "/search",
                        FakeResponse::fromFile(test::realFixture(QStringLiteral("yandex/search_track_massive_attack_angel.json"))));
        m_server->route("GET", "/tracks/354093/supplement", json(QJsonObject{{"result", QJsonObject{{"lyrics", QJsonObject{{"fullLyrics", text}}}}}}));
        YandexMusicApi api(nullptr);
        YandexLyricsProvider yandex(&api);
        const ParsedLyrics doc = run(yandex, TrackQuery(title, "Massive Attack", 379500)).lyrics;
        QCOMPARE(doc.lines.size(), lines);
        // An empty result has no timing worth comparing, so the flag is checked only when lines
        // are expected.
        if (lines) QCOMPARE(doc.isSynced, synced);
        // The hit is judged before its lyrics are fetched, so a hit that does not fit costs no
        // second request.
        QCOMPARE(to(QStringLiteral("/tracks/354093/supplement")).size(), lines ? 1 : 0);
        QCOMPARE(to(QStringLiteral("/search")).first().query.queryItemValue("page-size"), QStringLiteral("3"));
    }

    void soundCloudDescription_data() {
        QTest::addColumn<QString>("description");
        // QtTest checks the type of each value against its column. qint64 is long long, which is
        // why the rows write the durations with LL.
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<qint64>>("starts");
        // Text without time tags is spread evenly: 200000 / 4 lines = 50000 ms each.
        QTest::newRow("spread over the track") << "Lyrics:\none\ntwo\nthree\nfour" << 200000LL
                                               << QStringList{"one", "two", "three", "four"}
                                               << QList<qint64>{0, 50000, 100000, 150000};
        QTest::newRow("no duration: 4 s a line") << "Lyrics:\none\ntwo\nthree\nfour" << 0LL
                                                 << QStringList{"one", "two", "three", "four"}
                                                 << QList<qint64>{0, 4000, 8000, 12000};
        // Untagged text needs at least four lines to pass as lyrics.
        QTest::newRow("three lines are no lyrics") << "Lyrics:\none\ntwo\nthree" << 200000LL << QStringList{} << QList<qint64>{};
        // What stands before the marker is dropped, and so is the link among the lines. It takes
        // no share of the time either: 50000 / 5 lines = 10000 ms each.
        QTest::newRow("text after the Russian marker, links left out")
            << QString::fromUtf8("New single out now!\nhttps://soundcloud.com/label\nТекст песни:\na\nb\nsoundcloud.com/x\nc\nd\ne")
            << 50000LL << QStringList{"a", "b", "c", "d", "e"} << QList<qint64>{0, 10000, 20000, 30000, 40000};
        // Two lines are enough here, as the minimum holds only for untagged text. The tags set the
        // starts and the track's duration plays no part.
        QTest::newRow("time tags: LRC, markers ignored") << "Lyrics:\n[00:01.00]x\n[00:02.50]y" << 200000LL << QStringList{"x", "y"}
                                                         << QList<qint64>{1000, 2500};
    }
    void soundCloudDescription() {
        QFETCH(QString, description);
        QFETCH(qint64, duration);
        QFETCH(QStringList, lines);
        QFETCH(QList<qint64>, starts);
        SoundCloudDescProvider provider;
        // The description travels in the query itself, so this provider needs no route on the
        // server.
        const ParsedLyrics doc = run(provider, TrackQuery("Song", "Band", duration, description)).lyrics;
        QStringList texts;
        QList<qint64> begins;
        for (const LyricLine& line : doc.lines) {
            texts.append(line.lineText());
            begins.append(line.start);
        }
        QCOMPARE(texts, lines);
        QCOMPARE(begins, starts);
        // Spread and tagged lyrics alike must count as synced and have timings in order. An empty
        // document has none to check.
        if (!lines.isEmpty()) QVERIFY(doc.isSynced && doc.hasValidTimings());
    }
};

// Creates a QCoreApplication, whose event loop the network and QCoro::waitFor() need, without
// requiring a display.
QTEST_GUILESS_MAIN(TestLyricProviders)
#include "tst_lyric_providers.moc"
