// The overlay server over real loopback sockets: its settings, the port it binds, the routes with
// their headers and Host checks, the feed's forms and the cover rules (local artwork confined to the
// application's own folders, web artwork direct or through the product's image proxy).

#include "core/appearance/theme_service.h"
#include "core/network_image/network_image_cache.h"
#include "core/overlay/obs_widget_service.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/storage/local_library_manager.h"

#include "audio_fixtures.h"
#include "http_probe.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>

#include <memory>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// A function-local static is created on first use, so the message handler can append at any time
// without depending on the order of static initialisation.
QStringList& logLines() {
    static QStringList lines;
    return lines;
}
// Stores Qt messages instead of printing them. Tests count the service's lines here, so the
// wording of those log lines is part of what they check.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) { logLines() << message; }
int linesWith(const QString& part) {
    int n = 0;
    // Adds the bool as 0 or 1, so a line counts once even if the text appears in it twice.
    for (const QString& line : logLines()) n += line.contains(part);
    return n;
}

// Encodes an 8 by 8 image of one colour in the named format. Different colours give different
// bytes, so tests can tell which picture was served.
QByteArray picture(const char* format, QColor color = Qt::red) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray header(const ProbeAnswer& answer, const QByteArray& name) {
    for (const QByteArray& line : answer.head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // The status line has no colon and is passed over. trimmed() also removes the carriage
        // return left by splitting at the line feed, and a later colon stays in the value.
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower()) return line.mid(colon + 1).trimmed();
    }
    // A missing header and an empty one both give an empty result. Use hasHeader() where the
    // difference matters.
    return {};
}

bool hasHeader(const ProbeAnswer& answer, const QByteArray& name) {
    // The line break before and the colon after make this match a whole header name, not part of a
    // longer name or of a value.
    return answer.head.toLower().contains("\r\n" + name.toLower() + ":");
}

Track track(QString artwork, TrackSource source = TrackSource::yandex) {
    // The fixed id "ym:42" matters to feedWithTrack(), which derives the expected cover key from
    // it.
    Track t(QStringLiteral("ym:42"), QStringLiteral("42"), source, QStringLiteral("Song"), QStringLiteral("Artist"), 180000);
    t.artworkUrl = std::move(artwork);
    return t;
}

// Marker text written into files that the cover route must not serve. localCovers() looks for it
// in each answer.
constexpr const char* kSecret = "PRIVATE-KEY-MATERIAL";

}  // namespace

// Each test gets a new service and home. The server is not started in init(), so a test can first
// set a theme, occupy ports or write settings, and then call startService().
class ObsWidgetServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    ObsPlayback m_state;

    ObsWidgetService& service() { return ObsWidgetService::instance(); }
    void startService() {
        // The callback reads m_state at each request, so a test may change the track after the
        // server has started.
        QCoro::waitFor(service().init([this] { return m_state; }));
        // On failure this returns from the helper only; the calling test still runs on to its own
        // checks.
        QVERIFY(service().isRunning());
    }
    ProbeAnswer get(const QByteArray& target, const QByteArray& host = {}) {
        // By default the request names localhost with the server's current port, the form the Host
        // check accepts. A status of 0 means that no answer came.
        return QCoro::waitFor(probe("GET", quint16(service().port()), target,
                                    host.isEmpty() ? "localhost:" + QByteArray::number(service().port()) : host));
    }
    QString coversFolder() {
        const QString folder = LocalLibraryManager::instance().coversPath();
        // Tests write files here before the library has imported anything, so the folder has to be
        // made first.
        QDir().mkpath(folder);
        return folder;
    }

private Q_SLOTS:
    void initTestCase() { qInstallMessageHandler(captureLog); }

    void init() {
        // The service goes before a new home takes the old one's place. The other singletons are
        // dropped once the new home exists, so that they are created again within it.
        ObsWidgetService::resetInstance();
        m_home = std::make_unique<TempHome>();
        ThemeService::resetInstance();
        SorvaneApiConfig::resetInstance();
        LocalLibraryManager::resetInstance();
        m_state = {};
        // Cleared last, so that messages logged during the resets do not count in the test.
        logLines().clear();
    }

    void cleanup() {
        // Stops the server and drops its state while the home is still there.
        ObsWidgetService::resetInstance();
        m_home.reset();
    }

    // ---- settings

    void settersKeepAndStoreTheirForm() {
        ObsWidgetService& s = service();
        QSignalSpy changed(&s, &ObsWidgetService::changed);
        // Scale and the opacities are kept to two decimals with halves rounded away from zero:
        // 0.125 becomes 0.13 and -0.005 becomes -0.01. Radius and blur go to whole numbers the
        // same way, so 12.5 gives 13 and -2.5 gives -3.
        QCoro::waitFor(s.setScale(0.876));
        QCoro::waitFor(s.setOpacity(0.125));
        QCoro::waitFor(s.setPausedOpacity(-0.005));
        QCoro::waitFor(s.setBorderRadius(12.5));
        QCoro::waitFor(s.setBlurAmount(-2.5));
        QCoro::waitFor(s.setAutoHideSeconds(7));
        QCoro::waitFor(s.setStyle(QStringLiteral("vinyl")));
        QCoro::waitFor(s.setShowBadge(false));
        // Eight setters, eight signals: each call announces its change once.
        QCOMPARE(changed.count(), 8);
        QCOMPARE(s.scale(), 0.88);
        QCOMPARE(s.opacity(), 0.13);
        QCOMPARE(s.pausedOpacity(), -0.01);
        QCOMPARE(s.borderRadius(), 13.0);
        QCOMPARE(s.blurAmount(), -3.0);
        QCOMPARE(s.autoHideSeconds(), 7);
        SettingsStore& store = SettingsStore::instance();
        // The store must hold the rounded value, not the one passed in, or the setting would
        // differ after a restart.
        QCOMPARE(store.getDouble(QString::fromLatin1(ObsWidgetService::kScaleKey)), std::optional<double>(0.88));
        QCOMPARE(store.getDouble(QString::fromLatin1(ObsWidgetService::kBorderRadiusKey)), std::optional<double>(13.0));
        QCOMPARE(store.getInt(QString::fromLatin1(ObsWidgetService::kAutoHideKey)), std::optional<qint64>(7));
        QCOMPARE(store.getString(QString::fromLatin1(ObsWidgetService::kStyleKey)), std::optional<QString>("vinyl"));
        QCOMPARE(store.getBool(QString::fromLatin1(ObsWidgetService::kShowBadgeKey)), std::optional<bool>(false));

        // A restarted program reads them back; a stored "off" starts no server.
        QCoro::waitFor(s.setEnabled(false));
        // Written out before the restart, so that what the new instance reads comes from the
        // stored settings.
        QVERIFY(store.flush());
        ObsWidgetService::resetInstance();
        TempHome::restart();
        logLines().clear();
        QCoro::waitFor(service().init([this] { return m_state; }));
        QVERIFY(!service().isRunning());
        QCOMPARE(service().scale(), 0.88);
        QCOMPARE(service().style(), QStringLiteral("vinyl"));
        QCOMPARE(service().showBadge(), false);
        // Starting up switched off is silent: neither a port nor a start or stop is logged.
        QCOMPARE(linesWith(QStringLiteral("[ObsWidgetService]")), 0);
    }

    // ---- ports

    // Other programs of the suite (whole applications) may hold ports of the range meanwhile: the
    // ports are taken here as they are found, and what another program holds counts as taken too.
    void takesTheFirstFreePort() {
        QTcpServer squatter;
        quint16 squatted = 0;
        // Stops at the first port it can take and leaves out the last one, so that there is still
        // a higher port for the service to move to.
        for (quint16 port = ObsWidgetService::kFirstPort; port < ObsWidgetService::kLastPort && !squatted; ++port)
            if (squatter.listen(QHostAddress::LocalHost, port)) squatted = port;
        QVERIFY2(squatted, "the test needs two ports of the range free");
        startService();
        const int port = service().port();
        // The service tries the ports in rising order. The ports below the squatted one were found
        // taken, so it has to land above it.
        QVERIFY(port > squatted);
        QCOMPARE(service().overlayAddress(), QStringLiteral("http://localhost:%1/obs").arg(port));
        QCOMPARE(linesWith(QStringLiteral("[ObsWidgetService] Port %1 busy, trying next...").arg(squatted)), 1);
        // One line for each port passed over. If the service lands two above the first port, there
        // are two such lines, whoever held those ports.
        QCOMPARE(linesWith(QStringLiteral("busy, trying next...")), port - ObsWidgetService::kFirstPort);
        QCOMPARE(linesWith(QStringLiteral("[ObsWidgetService] Started OBS widget server on port %1 (http://localhost:%1/obs)").arg(port)), 1);
        QCOMPARE(get("/obs/api").status, 200);
    }

    void allPortsTakenLeavesItStopped() {
        // QTcpServer cannot be copied, so the servers are held by pointer. Removing one from the
        // vector destroys it and frees its port.
        std::vector<std::unique_ptr<QTcpServer>> squatters;
        for (quint16 port = ObsWidgetService::kFirstPort; port <= ObsWidgetService::kLastPort; ++port) {
            auto squatter = std::make_unique<QTcpServer>();
            // A failed listen() means that another program holds the port, which serves the test
            // just as well.
            if (squatter->listen(QHostAddress::LocalHost, port)) squatters.push_back(std::move(squatter));
        }
        QVERIFY2(!squatters.empty(), "the test needs a port of the range free");
        QSignalSpy changed(&service(), &ObsWidgetService::changed);
        QCoro::waitFor(service().init([this] { return m_state; }));
        QVERIFY(!service().isRunning());
        // A stopped service still reports a port number, so isRunning() and not port() tells
        // whether it serves.
        QCOMPARE(service().port(), 19847);
        // One line per port of the range, so the range is ten ports long.
        QCOMPARE(linesWith(QStringLiteral("busy, trying next...")), 10);
        QCOMPARE(linesWith(QStringLiteral("[ObsWidgetService] Failed to bind any port for OBS widget server")), 1);
        // A start that fails changes nothing a listener could show, so no signal is sent. The spy
        // was attached before init() to catch one.
        QCOMPARE(changed.count(), 0);
        // A later switch on binds once a port is free again.
        const quint16 freed = squatters.back()->serverPort();
        squatters.pop_back();
        QCoro::waitFor(service().setEnabled(true));
        QVERIFY(service().isRunning());
        // The other ports are still held, so the freed one is the only one the service can bind.
        QCOMPARE(service().port(), int(freed));
    }

    void lastSetEnabledDecides() {
        startService();
        QCoro::waitFor(service().setEnabled(false));
        QVERIFY(!service().isRunning());
        logLines().clear();
        QCoro::waitFor(service().setEnabled(false));  // while stopped: only stored
        QCOMPARE(linesWith(QStringLiteral("[ObsWidgetService]")), 0);
        QCoro::waitFor(service().setEnabled(true));
        QVERIFY(service().isRunning());
        // A page's poll left half-sent is closed with the server.
        QTcpSocket pending;
        pending.connectToHost(QHostAddress::LocalHost, quint16(service().port()));
        QVERIFY(pending.waitForConnected(3000));
        // The blank line that ends a request head is left out, so the server goes on waiting and
        // the connection stays open.
        pending.write("GET /obs/api HTTP/1.1\r\nHost: localhost\r\n");
        // Waits until the server has taken the connection as a child socket. Otherwise the stop
        // below might have nothing to close.
        QTRY_VERIFY(!service().findChildren<QTcpSocket*>().isEmpty());
        // Started without waiting: the last call wins.
        auto first = service().setEnabled(false);
        auto second = service().setEnabled(true);
        auto third = service().setEnabled(false);
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QCoro::waitFor(std::move(third));
        QVERIFY(!service().isRunning());
        QTRY_COMPARE(pending.state(), QAbstractSocket::UnconnectedState);
        // The first and the third call each stop a running server. The stop at the top of the test
        // was removed by clear() and is not counted.
        QCOMPARE(linesWith(QStringLiteral("[ObsWidgetService] Stopped OBS widget server")), 2);
        QCOMPARE(get("/obs/api").status, 0);
        // The stored flag has to agree with the last call too, or the next start would bring the
        // server up again.
        QCOMPARE(SettingsStore::instance().getBool(QString::fromLatin1(ObsWidgetService::kEnabledKey)), std::optional<bool>(false));
        // After the overlapping calls the service must still be able to bind and serve.
        QCoro::waitFor(service().setEnabled(true));
        QVERIFY(service().isRunning());
        QCOMPARE(get("/obs/api").status, 200);
    }

    // ---- routes, headers and Host checks

    void routes_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("host");  // "{port}" stands for the server's port
        QTest::addColumn<int>("status");
        // An empty type means that the answer carries no Content-Type, and an empty body column
        // means that the body must be exactly empty.
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");  // a part of it
        QTest::newRow("page") << QByteArray("GET") << QByteArray("/obs") << QByteArray("localhost:{port}") << 200
                              << QByteArray("text/html; charset=utf-8") << QByteArray("<title>Sorvane OBS Stream Overlay</title>");
        QTest::newRow("page, trailing slash") << QByteArray("GET") << QByteArray("/obs/") << QByteArray("localhost:{port}") << 200
                                              << QByteArray("text/html; charset=utf-8") << QByteArray("id=\"widgetScaleWrapper\"");
        QTest::newRow("page at the root") << QByteArray("GET") << QByteArray("/") << QByteArray("127.0.0.1:{port}") << 200
                                          << QByteArray("text/html; charset=utf-8") << QByteArray("style-glass");
        // The server already puts the query into the class list, so the page has its style before
        // the first poll. It starts out hidden.
        QTest::newRow("page with a query") << QByteArray("GET") << QByteArray("/obs?style=neon&eq=0") << QByteArray("localhost:{port}")
                                           << 200 << QByteArray("text/html; charset=utf-8")
                                           << QByteArray("class=\"widget-container hidden style-neon hide-equalizer\"");
        // The host name is compared without regard to case. Paths are not, as "/OBS" below shows
        // with its 404.
        QTest::newRow("host in capitals") << QByteArray("GET") << QByteArray("/obs") << QByteArray("LocalHost:{port}") << 200
                                          << QByteArray("text/html; charset=utf-8") << QByteArray("<!DOCTYPE html>");
        QTest::newRow("feed") << QByteArray("GET") << QByteArray("/obs/api") << QByteArray("localhost:{port}") << 200
                              << QByteArray("application/json; charset=utf-8") << QByteArray("{\"isPlaying\":false");
        QTest::newRow("feed, short path") << QByteArray("GET") << QByteArray("/api?x=1") << QByteArray("127.0.0.1:{port}") << 200
                                          << QByteArray("application/json; charset=utf-8") << QByteArray("\"config\":{");
        // The path decides here, not the method: a POST gets the same feed as a GET.
        QTest::newRow("feed by another method") << QByteArray("POST") << QByteArray("/obs/api") << QByteArray("localhost:{port}") << 200
                                                << QByteArray("application/json; charset=utf-8") << QByteArray("\"source\":\"Sorvane\"");
        // No track is set in these rows, so the cover routes answer with the built-in drawing.
        QTest::newRow("cover") << QByteArray("GET") << QByteArray("/obs/cover?id=1&t=2") << QByteArray("localhost:{port}") << 200
                               << QByteArray("image/svg+xml") << QByteArray("<svg");
        QTest::newRow("cover, short path") << QByteArray("GET") << QByteArray("/cover") << QByteArray("localhost:{port}") << 200
                                           << QByteArray("image/svg+xml") << QByteArray("#1DB954");
        // Only the page accepts a trailing slash. On the feed it makes a different, unknown path.
        QTest::newRow("feed with a trailing slash") << QByteArray("GET") << QByteArray("/obs/api/") << QByteArray("localhost:{port}")
                                                    << 404 << QByteArray("text/plain; charset=utf-8") << QByteArray("Not found");
        QTest::newRow("page in capitals") << QByteArray("GET") << QByteArray("/OBS") << QByteArray("localhost:{port}") << 404
                                          << QByteArray("text/plain; charset=utf-8") << QByteArray("Not found");
        // Paths are compared with the known routes and not looked up as files, so dots in them
        // lead nowhere.
        QTest::newRow("a file path") << QByteArray("GET") << QByteArray("/../../etc/passwd") << QByteArray("localhost:{port}") << 404
                                     << QByteArray("text/plain; charset=utf-8") << QByteArray("Not found");
        // OPTIONS is answered before the path is looked at, hence 200 even for a path that does
        // not exist.
        QTest::newRow("options on any path") << QByteArray("OPTIONS") << QByteArray("/nowhere") << QByteArray("localhost:{port}")
                                             << 200 << QByteArray() << QByteArray();
        // This value ends in a 500 and one log line, unlike radius=x in pageQuery_data(), where
        // the stored radius is kept.
        QTest::newRow("radius that is no number") << QByteArray("GET") << QByteArray("/obs?radius=inf")
                                                  << QByteArray("localhost:{port}") << 500 << QByteArray() << QByteArray();
        // DNS rebinding: a page elsewhere reaches the port under a name of its own.
        QTest::newRow("rebinding name") << QByteArray("GET") << QByteArray("/obs/api") << QByteArray("evil.example:{port}") << 421
                                        << QByteArray("text/plain; charset=utf-8") << QByteArray("Misdirected Request");
        // The Host check comes before the OPTIONS answer, so a wrong name gets 421 with this
        // method too.
        QTest::newRow("rebinding name, options") << QByteArray("OPTIONS") << QByteArray("/obs/api")
                                                 << QByteArray("evil.example:{port}") << 421 << QByteArray("text/plain; charset=utf-8")
                                                 << QByteArray("Misdirected Request");
        // The port belongs to the check: the right name with another port, or with none as in the
        // next row, is refused.
        QTest::newRow("another port") << QByteArray("GET") << QByteArray("/obs/api") << QByteArray("localhost:80") << 421
                                      << QByteArray("text/plain; charset=utf-8") << QByteArray("Misdirected");
        QTest::newRow("no port") << QByteArray("GET") << QByteArray("/obs/api") << QByteArray("localhost") << 421
                                 << QByteArray("text/plain; charset=utf-8") << QByteArray("Misdirected");
        QTest::newRow("no host") << QByteArray("GET") << QByteArray("/obs/api") << QByteArray("-") << 421
                                 << QByteArray("text/plain; charset=utf-8") << QByteArray("Misdirected");
    }
    void routes() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, host);
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        startService();
        // The port is known only once the server runs, so the rows carry a marker that is filled
        // in here.
        host.replace("{port}", QByteArray::number(service().port()));
        const ProbeAnswer answer = QCoro::waitFor(probe(method, quint16(service().port()), target, host));
        QCOMPARE(answer.status, status);
        QCOMPARE(header(answer, "Content-Type"), type);
        if (body.isEmpty())
            QCOMPARE(answer.body, QByteArray());
        else
            QVERIFY2(answer.body.contains(body), answer.body.left(300).constData());
        // Checked for each row, so error answers and refusals must carry these headers as well as
        // the pages do.
        QCOMPARE(header(answer, "Cache-Control"), QByteArray("no-cache, no-store, must-revalidate"));
        QCOMPARE(header(answer, "Access-Control-Allow-Methods"), QByteArray("GET, OPTIONS"));
        // The page reads its feed from its own origin: no other origin is let in.
        QVERIFY(!hasHeader(answer, "Access-Control-Allow-Origin"));
        // The log names the path without its query: the request was /obs?radius=inf.
        if (status == 500) QCOMPARE(linesWith(QStringLiteral("[ObsWidgetService] Request error for /obs: ")), 1);
    }

    void malformedRequests() {
        startService();
        const quint16 port = quint16(service().port());
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(socket.waitForConnected(3000));
        // A complete head, ended by its blank line, but with no valid request line in it.
        socket.write("NONSENSE\r\n\r\n");
        QByteArray reply;
        // The answer may come in pieces. Each retry appends what has arrived, so the start is
        // compared on the whole text so far.
        QTRY_VERIFY((reply += socket.readAll()).startsWith("HTTP/1.1 400"));
        QTcpSocket big;
        big.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(big.waitForConnected(3000));
        // The head never ends, so the server has to refuse it by size while it is still receiving
        // and cannot wait for the blank line.
        big.write("GET /obs HTTP/1.1\r\nX-Fill: " + QByteArray(ObsWidgetService::kMaxHeadBytes + 10, 'a'));
        QByteArray answer;
        QTRY_VERIFY((answer += big.readAll()).startsWith("HTTP/1.1 431"));
        QCOMPARE(get("/obs/api").status, 200);  // and the server serves on
    }

    // ---- the page's query

    void pageQuery_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArrayList>("expected");
        // An empty query shows the defaults of ObsWidgetSettings. These rows call the page builder
        // directly and need neither server nor store.
        QTest::newRow("stored settings") << QByteArray()
                                         << QByteArrayList{"--scale: 1;", "--bg-color: rgba(14, 14, 18, 0.85);", "--widget-opacity: 0.9;",
                                                           "--paused-opacity: 0.7;", "--border-radius: 18px;", "--blur-amount: 18px;",
                                                           "class=\"widget-container hidden style-glass\"", "var NO_ANIM = false;"};
        // Fractions are cut off here, not rounded as in the setters: 7.9 gives 7 and -3.2 gives
        // -3. "no" switches the badge off just as 0 does for the others, and %23 is decoded to
        // "#".
        QTest::newRow("every key") << QByteArray("style=compact&scale=2&opacity=0.5&bg=%23112233&paused_dim=0&paused_opacity=0.25"
                                                 "&progress=0&eq=0&badge=no&radius=7.9&blur=-3.2&no_anim=1")
                                   << QByteArrayList{"--scale: 2;", "--bg-color: #112233;", "--widget-opacity: 0.5;", "--paused-opacity: 0.25;",
                                                     "--border-radius: 7px;", "--blur-amount: -3px;",
                                                     "class=\"widget-container hidden style-compact no-anim no-paused-dim hide-progress "
                                                     "hide-equalizer hide-badge\"",
                                                     "var NO_ANIM = true;"};
        // An empty number counts as unreadable too, so opacity stays at 0.9.
        QTest::newRow("unreadable numbers keep the stored ones") << QByteArray("scale=big&opacity=&radius=x")
                                                                 << QByteArrayList{"--scale: 1;", "--widget-opacity: 0.9;", "--border-radius: 18px;"};
        // The values are percent-decoded first and HTML-escaped afterwards: %22%3E becomes a quote
        // and a bracket, and then &quot;&gt;.
        QTest::newRow("markup in the texts") << QByteArray("style=%22%3E%3Cscript%3Ealert(1)%3C/script%3E&bg=red%22%3E%3Cimg%20src=x%3E")
                                             << QByteArrayList{"style-&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;",
                                                               "--bg-color: red&quot;&gt;&lt;img src=x&gt;;"};
        // A value put into the page must not be searched for placeholders again, or this
        // background would be replaced by the class list.
        QTest::newRow("a placeholder's name stays text") << QByteArray("bg=@CLASSES@") << QByteArrayList{"--bg-color: @CLASSES@;"};
    }
    void pageQuery() {
        QFETCH(QByteArray, query);
        QFETCH(QByteArrayList, expected);
        const QByteArray page = buildObsWidgetPage(ObsWidgetSettings{}, query);
        for (const QByteArray& part : expected) QVERIFY2(page.contains(part), part.constData());
        // These two hold for all rows: whatever the query says, its markup must not appear
        // unescaped in the page.
        QVERIFY(!page.contains("<script>alert"));
        QVERIFY(!page.contains("<img src=x"));
    }

    // ---- the feed

    void feedWithoutTrack() {
        // The colour is half transparent, but the feed gives six hex digits, so the alpha of 128
        // is dropped and #ff0000 remains.
        QCoro::waitFor(ThemeService::instance().setTheme(QStringLiteral("custom"), QColor(255, 0, 0, 128)));
        startService();
        const ProbeAnswer answer = get("/obs/api");
        QCOMPARE(answer.status, 200);
        // Comparing the whole body fixes the order of the keys and the form of the numbers as
        // well: 1.0 and 18.0 keep their decimal, while autoHideSeconds is a plain integer.
        QCOMPARE(answer.body,
                 QByteArray("{\"isPlaying\":false,\"title\":\"\",\"artist\":\"\",\"source\":\"Sorvane\",\"positionMs\":0,\"durationMs\":0,"
                            "\"artworkUrl\":\"\",\"accentColor\":\"#ff0000\",\"config\":{\"style\":\"glass\",\"scale\":1.0,\"opacity\":0.9,"
                            "\"bgColor\":\"rgba(14, 14, 18, 0.85)\",\"pausedOpacityEnabled\":true,\"pausedOpacity\":0.7,"
                            "\"showProgress\":true,\"showEqualizer\":true,\"showBadge\":true,\"borderRadius\":18.0,\"blurAmount\":18.0,"
                            "\"autoHideSeconds\":0}}"));
    }

    void feedWithTrack() {
        Track t = track(QString());
        t.title = QStringLiteral("Кино \"Группа крови\" <img src=x onerror=alert(1)>");
        m_state.track = t;
        m_state.isPlaying = true;
        // Microseconds are cut down to whole milliseconds, never rounded up: 1900 gives 1 and
        // 215300999 gives 215300.
        m_state.positionUs = 1900;  // 1.9 ms
        m_state.durationUs = 215'300'999;
        startService();
        // Changed while the server is running, so the next feed must already carry it, rounded to
        // 1.26.
        QCoro::waitFor(service().setScale(1.256));
        const ProbeAnswer answer = get("/api");
        const QJsonObject feed = QJsonDocument::fromJson(answer.body).object();
        QCOMPARE(QJsonDocument::fromJson(answer.body).object().keys().size(), 9);
        QCOMPARE(feed["isPlaying"].toBool(), true);
        QCOMPARE(feed["title"].toString(), t.title);
        QCOMPARE(feed["artist"].toString(), QStringLiteral("Artist"));
        QCOMPARE(feed["source"].toString(), QStringLiteral("Яндекс Музыка"));
        // Looks at the raw bytes, because parsed JSON would no longer show how the numbers were
        // written.
        QVERIFY(answer.body.contains("\"positionMs\":1,\"durationMs\":215300,"));
        QVERIFY(answer.body.contains("\"scale\":1.26,"));
        // Also without artwork the cover address is given; it changes with the track and each second.
        const QRegularExpression address(QStringLiteral("^http://localhost:%1/obs/cover\\?id=(\\d+)&t=(\\d+)$").arg(service().port()));
        const QRegularExpressionMatch match = address.match(feed["artworkUrl"].toString());
        QVERIFY2(match.hasMatch(), qPrintable(feed["artworkUrl"].toString()));
        // The id in the address is the key derived from the track's id, so another track gives
        // another address and the page loads a new cover.
        QCOMPARE(match.captured(1).toUInt(), ObsWidgetService::coverKey(t.id));
        // The t value is the time in seconds since the epoch. Two seconds are allowed between the
        // server writing it and this line reading the clock.
        QVERIFY(qAbs(match.captured(2).toLongLong() - QDateTime::currentSecsSinceEpoch()) <= 2);
        QVERIFY(ObsWidgetService::coverKey(QStringLiteral("ym:43")) != ObsWidgetService::coverKey(t.id));
        QVERIFY(QRegularExpression(QStringLiteral("^#[0-9a-f]{6}$")).match(feed["accentColor"].toString()).hasMatch());
    }

    // ---- the cover: local artwork

    void localCovers_data() {
        QTest::addColumn<QString>("artwork");  // {covers} and {home} stand for those folders
        QTest::addColumn<QByteArray>("type");
        // Kept apart from the type, since a refused file and a missing one both end in the
        // built-in drawing and only the log tells them apart.
        QTest::addColumn<bool>("refusalLogged");
        QTest::newRow("no artwork") << QString() << QByteArray("image/svg+xml") << false;
        QTest::newRow("blank artwork") << QStringLiteral("   ") << QByteArray("image/svg+xml") << false;
        QTest::newRow("jpeg in the library covers") << QStringLiteral("{covers}/a.jpg") << QByteArray("image/jpeg") << false;
        // The path has to be percent-decoded to find the file: %20 is a space and %23 a "#", which
        // gives "my cover #1.png".
        QTest::newRow("file uri, percent-encoded") << QStringLiteral("file://{covers}/my%20cover%20%231.png") << QByteArray("image/png")
                                                   << false;
        QTest::newRow("webp in the image cache") << QStringLiteral("{cache}/c.webp") << QByteArray("image/webp") << false;
        QTest::newRow("missing file") << QStringLiteral("{covers}/gone.jpg") << QByteArray("image/svg+xml") << false;
        QTest::newRow("system file") << QStringLiteral("/etc/passwd") << QByteArray("image/svg+xml") << true;
        QTest::newRow("file uri to a key") << QStringLiteral("file://{home}/.ssh/id_rsa") << QByteArray("image/svg+xml") << true;
        // The path starts inside the covers folder, but {up} is the relative way back to the home,
        // so it ends outside. It has to be resolved before it is compared.
        QTest::newRow("climbing out of the covers") << QStringLiteral("{covers}/{up}/.ssh/id_rsa") << QByteArray("image/svg+xml")
                                                    << true;
        // The link lies in the covers folder and points outside it, so the target counts and not
        // the place of the link.
        QTest::newRow("link out of the covers") << QStringLiteral("{covers}/link.jpg") << QByteArray("image/svg+xml") << true;
        // This folder's name merely begins with that of the covers folder. A comparison of text
        // prefixes without the separator would let it through.
        QTest::newRow("a folder name's prefix") << QStringLiteral("{covers}-evil/a.jpg") << QByteArray("image/svg+xml") << true;
        // The place is allowed and the name ends in .jpg, but the content is plain words. The
        // content decides, and the refusal is logged.
        QTest::newRow("no picture in the covers") << QStringLiteral("{covers}/notes.jpg") << QByteArray("image/svg+xml") << true;
        QTest::newRow("another scheme") << QStringLiteral("ftp://127.0.0.1/a.jpg") << QByteArray("image/svg+xml") << false;
    }
    void localCovers() {
        QFETCH(QString, artwork);
        QFETCH(QByteArray, type);
        QFETCH(bool, refusalLogged);
        // canonicalPath() is empty for a folder that does not exist, so coversFolder() has to
        // create it first.
        const QString covers = QDir(coversFolder()).canonicalPath();
        const QString cache = NetworkImageCache::instance().directory();
        QDir().mkpath(cache);
        const QByteArray jpeg = picture("JPEG");
        const QByteArray png = picture("PNG", Qt::blue);
        QVERIFY(writeBytes(covers + "/a.jpg", jpeg));
        QVERIFY(writeBytes(covers + "/my cover #1.png", png));
        QVERIFY(writeBytes(covers + "/notes.jpg", "just words, " + QByteArray(kSecret)));
        QVERIFY(writeBytes(covers + "-evil/a.jpg", jpeg));
        // The length is passed explicitly because the text contains zero bytes, at which a plain C
        // string would end. The 16 bytes carry the RIFF and WEBP marks by which the type is
        // recognised.
        QVERIFY(writeBytes(cache + "/c.webp", QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16) + QByteArray(8, '\0')));
        QVERIFY(writeBytes(m_home->path() + "/.ssh/id_rsa", QByteArray("-----BEGIN ") + kSecret));
        QVERIFY(QFile::link(m_home->path() + "/.ssh/id_rsa", covers + "/link.jpg"));
        // The real folders are known only now, so the markers in the row are filled in here. {up}
        // leads from the covers folder to the home.
        artwork.replace(QStringLiteral("{covers}"), covers).replace(QStringLiteral("{home}"), m_home->path()).replace(QStringLiteral("{cache}"), cache)
            .replace(QStringLiteral("{up}"), QDir(covers).relativeFilePath(m_home->path()));

        m_state.track = track(artwork);
        startService();
        for (int round = 0; round < 2; ++round) {  // the second from the cache, or tried again
            const ProbeAnswer answer = get("/obs/cover?id=1&t=" + QByteArray::number(round));
            QCOMPARE(answer.status, 200);
            QCOMPARE(header(answer, "Content-Type"), type);
            QCOMPARE(header(answer, "X-Content-Type-Options"), QByteArray("nosniff"));
            QVERIFY(!answer.body.contains(kSecret));
            // A picture is passed on byte for byte, not encoded again.
            if (type == "image/jpeg") QCOMPARE(answer.body, jpeg);
            if (type == "image/png") QCOMPARE(answer.body, png);
            if (type == "image/svg+xml") QCOMPARE(answer.body, ObsWidgetService::fallbackCoverSvg());
        }
        // Refused once, however often the page asks; a missing file is no refusal.
        QCOMPARE(linesWith(QStringLiteral("[ObsWidgetService] Refused")), refusalLogged ? 1 : 0);
    }

    void localTrackEmbeddedPicture() {
        const QString audio = m_home->file(QStringLiteral("Music/song.flac"));
        QVERIFY(writeFlac(audio, ToneSpec{44100, 2, 0.5, 440.0}, AudioTags{QStringLiteral("Song"), QStringLiteral("Band")}));
        const QByteArray png = picture("PNG", Qt::green);
        {
            // The block closes the TagLib file before the library opens the same path below.
            TagLib::FLAC::File file(QFile::encodeName(audio).constData());
            QVERIFY(file.isValid());
            // addPicture() hands the picture over to the file, which deletes it, so there is no
            // delete here.
            auto* cover = new TagLib::FLAC::Picture;
            cover->setType(TagLib::FLAC::Picture::FrontCover);
            cover->setMimeType("image/png");
            cover->setData(TagLib::ByteVector(png.constData(), static_cast<unsigned int>(png.size())));
            file.addPicture(cover);
            QVERIFY(file.save());
        }
        // Makes sure that the picture was really embedded before the answers of the service are
        // judged by it.
        QCOMPARE(LocalLibraryManager::embeddedCover(audio), png);
        QCoro::waitFor(LocalLibraryManager::instance().init());
        QCoro::waitFor(LocalLibraryManager::instance().addFiles({audio}));
        QCOMPARE(LocalLibraryManager::instance().count(), 1);
        // A copy, so changing its artwork below does not alter the library's own entry.
        Track local = LocalLibraryManager::instance().tracks().first();

        // The library's copy of the picture, as the import left it.
        m_state.track = local;
        startService();
        QCOMPARE(header(get("/obs/cover"), "Content-Type"), QByteArray("image/png"));
        // Artwork that names something else is not read; the library's own file gives its picture.
        local.artworkUrl = QStringLiteral("/etc/passwd");
        m_state.track = local;
        ProbeAnswer answer = get("/obs/cover");
        QCOMPARE(header(answer, "Content-Type"), QByteArray("image/png"));
        QCOMPARE(answer.body, png);
        // A "local" track whose file the library does not hold gets nothing of that file.
        Track stranger = local;
        // For a local track the sourceId is the path of its file, which is what the library is
        // asked about.
        stranger.sourceId = m_home->file(QStringLiteral("Music/other.flac"));
        // The copy holds the same embedded picture, so getting the built-in drawing can only mean
        // that the file was not used. Membership in the library decides, not content.
        QVERIFY(QFile::copy(audio, stranger.sourceId));
        // With no artwork address left, sourceId would be the only way to a picture.
        stranger.artworkUrl = QString();
        m_state.track = stranger;
        answer = get("/obs/cover");
        QCOMPARE(header(answer, "Content-Type"), QByteArray("image/svg+xml"));
    }

    // ---- the cover: web artwork

    void webCovers_data() {
        QTest::addColumn<QString>("path");         // the artwork's path on the fake image host
        QTest::addColumn<int>("directStatus");     // 0: the host is down
        QTest::addColumn<QByteArray>("directBody");
        QTest::addColumn<int>("proxyStatus");
        QTest::addColumn<QByteArray>("proxyBody");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("directAsked");
        QTest::addColumn<bool>("proxyAsked");
        const QByteArray png = picture("PNG");
        // Qt writes no GIF: the smallest one there is.
        const QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
        // Sent with status 200 by both hosts in one row, to show that the status alone does not
        // make a body a picture.
        const QByteArray page = "<html><script>fetch('/obs/api')</script></html>";
        // Once the direct request has given a picture the proxy must not be asked, so its 404
        // plays no part.
        QTest::newRow("direct") << "/art/a.png" << 200 << png << 404 << QByteArray() << QByteArray("image/png") << true << false;
        QTest::newRow("direct 404, proxy") << "/art/b.png" << 404 << QByteArray() << 200 << gif << QByteArray("image/gif") << true << true;
        QTest::newRow("direct and proxy 404") << "/art/c.png" << 404 << QByteArray() << 404 << QByteArray() << QByteArray("image/svg+xml")
                                              << true << true;
        // directAsked is false because the artwork then names a closed port and not the fake host,
        // which therefore records nothing.
        QTest::newRow("direct host down, proxy") << "/art/d.png" << 0 << QByteArray() << 200 << png << QByteArray("image/png") << false
                                                 << true;
        QTest::newRow("a page posing as a picture") << "/art/e.png" << 200 << page << 200 << page << QByteArray("image/svg+xml") << true
                                                    << true;
        // The two hosts hold different formats, so the GIF type proves which one was used. The
        // artwork is on the loopback address with i.scdn.co only in its path, and that is enough
        // for the proxy rule.
        QTest::newRow("spotify only through the proxy") << "/i.scdn.co/image/ab67" << 200 << png << 200 << gif
                                                        << QByteArray("image/gif") << false << true;
    }
    void webCovers() {
        QFETCH(QString, path);
        QFETCH(int, directStatus);
        QFETCH(QByteArray, directBody);
        QFETCH(int, proxyStatus);
        QFETCH(QByteArray, proxyBody);
        QFETCH(QByteArray, type);
        QFETCH(bool, directAsked);
        QFETCH(bool, proxyAsked);
        LoopbackHttpServer images;
        QVERIFY(images.listen());
        LoopbackHttpServer api;
        QVERIFY(api.listen());
        images.route("GET", path, [&](const RecordedRequest&) {
            // The handlers capture the row's values by reference. That works because the servers
            // are locals of this same call and are gone before it returns.
            FakeResponse r = FakeResponse::withStatus(directStatus, directBody);
            r.contentType = "text/html";  // the bytes tell what it is
            return r;
        });
        api.route("GET", "/api/v1/proxy/image", [&](const RecordedRequest&) {
            FakeResponse r = FakeResponse::withStatus(proxyStatus, proxyBody);
            r.contentType = "application/octet-stream";
            return r;
        });
        // Points the API configuration at the local fake. Both settings have to be stored before
        // init() reads them.
        SettingsStore::instance().setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
        SettingsStore::instance().setString(QStringLiteral("sorvane_custom_host"), api.host());
        QCoro::waitFor(SorvaneApiConfig::instance().init());
        QString artwork = images.url(path).toString();
        if (directStatus == 0) {
            // Listens only to be given a free port. When the block ends the port is closed again,
            // so a connection to it is refused, which is the "host is down" case.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            artwork = QStringLiteral("http://127.0.0.1:%1%2").arg(closed.serverPort()).arg(path);
        }
        m_state.track = track(artwork);
        startService();

        ProbeAnswer answer = get("/obs/cover");
        QCOMPARE(answer.status, 200);
        QCOMPARE(header(answer, "Content-Type"), type);
        QVERIFY(!answer.body.contains("<script>"));
        QCOMPARE(!images.requestsTo(path).isEmpty(), directAsked);
        const QList<RecordedRequest> proxied = api.requestsTo(QStringLiteral("/api/v1/proxy/image"));
        QCOMPARE(!proxied.isEmpty(), proxyAsked);
        // The proxy gets the complete artwork address in its url parameter. It is decoded before
        // comparing, since it travels percent-encoded.
        if (proxyAsked) QCOMPARE(proxied.first().query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded), artwork);
        // A host that cannot be reached is logged once before the proxy is tried.
        if (directStatus == 0) QCOMPARE(linesWith(QStringLiteral("[ObsWidgetService] Direct cover fetch failed (")), 1);
        // A picture is asked for once, then answered from memory; a failure is tried again.
        const int before = images.requestCount() + api.requestCount();
        answer = get("/obs/cover");
        QCOMPARE(header(answer, "Content-Type"), type);
        // Both sides are booleans. After two 404 answers the type is SVG, so the right side is
        // false and the count must have grown; after a picture it must be unchanged.
        QCOMPARE(images.requestCount() + api.requestCount() == before, type != "image/svg+xml");
    }

};

QTEST_GUILESS_MAIN(ObsWidgetServiceTest)
#include "tst_obs_widget_service.moc"
