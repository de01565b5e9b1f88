// The overlay page in a real headless Chromium on the overlay server: what the card shows after a
// few polls of the feed (texts set as text, never as markup; the playing, paused and hidden states;
// the stored settings taking over from the query), and that a page on another origin, or one that
// reaches the port under a name of its own, cannot read what the user plays.

#include "core/overlay/obs_widget_service.h"
#include "core/platform/settings_store.h"

#include "headless_chromium.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Turns a text into a JavaScript string literal, so quotes inside it, as in the markup title
// below, cannot end the expression it is placed in.
QString js(const QString& text) { return HeadlessChromium::jsString(text); }

// An expression prefix: tests append calls such as .contains('paused') and join several of them
// into one condition, which the page evaluates in one go.
const QString kClasses = QStringLiteral("document.getElementById('widget').classList");

}  // namespace

// One service and one browser serve the whole class. A test changes m_state or a setting, and the
// open page learns of it at a later poll, so checks wait for a condition and do not read at once.
// init() puts the state and the settings that tests touch back before each function.
class ObsWidgetPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<HeadlessChromium> m_browser;
    // What the player is said to be doing. The callback given to the service returns a copy at
    // each read, so a change here shows in the next answer.
    ObsPlayback m_state;
    int m_reads = 0;  // feed and cover requests the server answered from the player

    ObsWidgetService& service() { return ObsWidgetService::instance(); }
    QString page(const QString& query = {}) const {
        // The port is filled in before the query. A percent sequence inside the query therefore
        // cannot be taken for a marker by a later arg() call.
        return QStringLiteral("http://localhost:%1/obs%2").arg(ObsWidgetService::instance().port()).arg(query);
    }
    // Waits until the expression holds in the page. On timeout it logs the expression and the
    // browser's error and returns false, so the caller has to wrap it in QVERIFY.
    bool until(const QString& expression, int timeoutMs = 20000) {
        const bool ok = QCoro::waitFor(m_browser->waitUntil(expression, timeoutMs));
        if (!ok) qWarning().noquote() << "not reached:" << expression << m_browser->error();
        return ok;
    }
    QJsonValue value(const QString& expression) { return QCoro::waitFor(m_browser->evaluate(expression)); }
    QString text(const char* id) { return value(QStringLiteral("document.getElementById('%1').textContent").arg(QLatin1String(id))).toString(); }
    // Lets the page poll a few more times (each poll and each cover load reads the player).
    void polls(int count) {
        // Two reads are counted per poll, one for the feed and one for a cover. With m_reads at
        // 10, polls(3) waits for 16. A page that loads no cover needs six polls to get there.
        const int target = m_reads + 2 * count;
        QTRY_VERIFY_WITH_TIMEOUT(m_reads >= target, 20000);
    }
    void playing(const QString& title, const QString& artist = QStringLiteral("Artist")) {
        // The track's length is in milliseconds while the playback state counts microseconds, and
        // both say 200 seconds. The position of 30 seconds is 15 percent of it.
        Track track(QStringLiteral("ym:7"), QStringLiteral("7"), TrackSource::yandex, title, artist, 200000);
        m_state.track = track;
        m_state.isPlaying = true;
        m_state.positionUs = 30'000'000;
        m_state.durationUs = 200'000'000;
    }

private Q_SLOTS:
    void initTestCase() {
        // A skip in initTestCase() skips the test functions of the whole class.
        if (HeadlessChromium::executable().isEmpty()) QSKIP("Debian's chromium is not installed (scripts/install-deps.sh)");
        m_home = std::make_unique<TempHome>();
        QCoro::waitFor(service().init([this] {
            // This count is what polls() waits on, so each read of the player has to pass through
            // here.
            ++m_reads;
            return m_state;
        }));
        QVERIFY(service().isRunning());
        m_browser = std::make_unique<HeadlessChromium>();
        // These are the two host names that otherOriginsCannotRead() visits later, each with the
        // port of a loopback server.
        QVERIFY2(QCoro::waitFor(m_browser->start(QSize(900, 600), {QStringLiteral("rebind.test"), QStringLiteral("other.test")})),
                 qPrintable(m_browser->error()));
    }

    void cleanupTestCase() {
        // The browser stops first, so no page is still polling while the service and then its home
        // are taken down.
        m_browser.reset();
        ObsWidgetService::resetInstance();
        m_home.reset();
    }

    void init() {
        m_state = {};
        // The service outlives the single test, so a value such as the paused opacity of 0.0 set
        // in pausedThenHiddenThenBack() would otherwise carry over.
        QCoro::waitFor(service().setPausedOpacity(0.7));
        QCoro::waitFor(service().setAutoHideSeconds(0));
        QCoro::waitFor(service().setStyle(QStringLiteral("glass")));
        QCoro::waitFor(service().setShowEqualizer(true));
        QCoro::waitFor(service().setScale(1.0));
    }

    void titleWithMarkupShowsAsText() {
        // Parsed as markup, the image would fail to load and its onerror would set a global. The
        // typeof check below would then no longer give undefined.
        const QString title = QStringLiteral("<img src=x onerror=\"window.__pwned = 1\">Hostile");
        const QString artist = QStringLiteral("Группа & <b>Кино</b>");
        playing(title, artist);
        QVERIFY2(QCoro::waitFor(m_browser->navigate(QUrl(page()))), qPrintable(m_browser->error()));
        // Shown as it stands (scrolling: twice, with a dot between).
        QVERIFY(until(QStringLiteral("document.getElementById('title').textContent.indexOf(") + js(title) + QStringLiteral(") === 0")));
        // Further polls write the texts again and leave time for an image error to fire before the
        // page is inspected.
        polls(3);
        QVERIFY2(text("title") == title || text("title") == title + QStringLiteral("    •    ") + title, qPrintable(text("title")));
        QCOMPARE(text("artist"), artist);
        QCOMPARE(text("badge"), QStringLiteral("Яндекс Музыка"));
        // Only the cover is an image; no markup of the feed became an element or ran.
        QCOMPARE(value(QStringLiteral("document.querySelectorAll('img').length")).toInt(), 1);
        QCOMPARE(value(QStringLiteral("document.querySelectorAll('b').length")).toInt(), 0);
        QCOMPARE(value(QStringLiteral("typeof window.__pwned")).toString(), QStringLiteral("undefined"));
        QVERIFY(value(kClasses + QStringLiteral(".contains('playing') && !") + kClasses + QStringLiteral(".contains('hidden')")).toBool());
        // The frame loop runs the progress on from the reported position.
        QVERIFY(until(QStringLiteral("/^0:3\\d$/.test(document.getElementById('time').textContent)")));
        // The reported position alone gives 30 / 200 = 15 percent, and running on can only raise
        // it.
        QVERIFY(until(QStringLiteral("parseFloat(document.getElementById('progressFill').style.width) >= 15")));
        // The cover address of the feed, loaded from the server.
        QVERIFY(until(QStringLiteral("(document.getElementById('cover').getAttribute('data-src') || '').indexOf('http://localhost:%1/obs/cover?id=') === 0")
                          .arg(service().port())));
    }

    void longTitleScrolls() {
        playing(QStringLiteral("A title far too long for the card, going on and on about the night the record played until the morning"));
        QVERIFY(QCoro::waitFor(m_browser->navigate(QUrl(page()))));
        QVERIFY(until(QStringLiteral("document.getElementById('title').classList.contains('marquee')")));
        QVERIFY(text("title").contains(QStringLiteral("    •    ")));
        // Changes the title without loading the page again, so the open page has to drop both the
        // doubled text and the marquee class by itself.
        playing(QStringLiteral("Short"));
        QVERIFY(until(QStringLiteral("document.getElementById('title').textContent === 'Short'")));
        QVERIFY(!value(QStringLiteral("document.getElementById('title').classList.contains('marquee')")).toBool());
    }

    void pausedThenHiddenThenBack() {
        playing(QStringLiteral("Song"));
        QVERIFY(QCoro::waitFor(m_browser->navigate(QUrl(page()))));
        QVERIFY(until(kClasses + QStringLiteral(".contains('playing')")));
        m_state.isPlaying = false;
        QVERIFY(until(kClasses + QStringLiteral(".contains('paused') && !") + kClasses + QStringLiteral(".contains('playing')")));
        polls(3);
        // With an auto-hide delay of 0, a card that was seen playing stays visible when paused,
        // however many polls follow.
        QVERIFY(!value(kClasses + QStringLiteral(".contains('hidden')")).toBool());
        QVERIFY(until(QStringLiteral("getComputedStyle(document.getElementById('widget')).opacity === '0.7'")));
        // Dimmed to nothing: hidden as soon as a poll brings the setting.
        QCoro::waitFor(service().setPausedOpacity(0.0));
        QVERIFY(until(kClasses + QStringLiteral(".contains('hidden')")));
        m_state.isPlaying = true;
        QVERIFY(until(QStringLiteral("!") + kClasses + QStringLiteral(".contains('hidden') && ") + kClasses + QStringLiteral(".contains('playing')")));
        // An auto-hide delay hides a paused card once it has run out.
        QCoro::waitFor(service().setPausedOpacity(0.7));
        QCoro::waitFor(service().setAutoHideSeconds(1));
        // The page must have fetched the one-second delay before playback stops, or the pause
        // would begin under the old setting of 0.
        polls(2);
        m_state.isPlaying = false;
        QVERIFY(until(kClasses + QStringLiteral(".contains('paused')")));
        // The delay is one second. The 15 seconds are only the limit for polling and fading to get
        // there.
        QVERIFY(until(kClasses + QStringLiteral(".contains('hidden')"), 15000));
        m_state.isPlaying = true;
        QVERIFY(until(QStringLiteral("!") + kClasses + QStringLiteral(".contains('hidden')")));
    }

    void loadedWhilePausedStaysHidden() {
        playing(QStringLiteral("Paused song"));
        // Paused before the page loads, so this page has never seen the song playing. Unlike a
        // card paused while open, it has to stay hidden until playback starts.
        m_state.isPlaying = false;
        QVERIFY(QCoro::waitFor(m_browser->navigate(QUrl(page()))));
        QVERIFY(until(kClasses + QStringLiteral(".contains('paused')")));
        polls(4);
        QVERIFY(value(kClasses + QStringLiteral(".contains('hidden')")).toBool());
        m_state.isPlaying = true;
        QVERIFY(until(QStringLiteral("!") + kClasses + QStringLiteral(".contains('hidden')")));
    }

    void nothingLoadedIsHidden() {
        QVERIFY(QCoro::waitFor(m_browser->navigate(QUrl(page()))));
        polls(4);
        QVERIFY(value(kClasses + QStringLiteral(".contains('hidden')")).toBool());
        // With no track in the feed, the texts keep the page's own initial words and are not
        // blanked.
        QCOMPARE(text("title"), QStringLiteral("Трек"));
        QCOMPARE(text("artist"), QStringLiteral("Исполнитель"));
    }

    void storedSettingsTakeOverFromTheQuery() {
        playing(QStringLiteral("Song"));
        QVERIFY(QCoro::waitFor(m_browser->navigate(QUrl(page(QStringLiteral("?style=neon&eq=0&scale=2"))))));
        // The query asks for neon, no equalizer and scale 2, while the store says glass, equalizer
        // on and 1.0. Waiting for both style classes at once covers the moment before the first
        // poll is applied.
        QVERIFY(until(kClasses + QStringLiteral(".contains('style-glass') && !") + kClasses + QStringLiteral(".contains('style-neon')")));
        QVERIFY(!value(kClasses + QStringLiteral(".contains('hide-equalizer')")).toBool());
        QCOMPARE(value(QStringLiteral("document.documentElement.style.getPropertyValue('--scale').trim()")).toString(), QStringLiteral("1"));
        // A change in the settings reaches an open page at its next poll.
        QCoro::waitFor(service().setStyle(QStringLiteral("vinyl")));
        QCoro::waitFor(service().setShowEqualizer(false));
        QVERIFY(until(kClasses + QStringLiteral(".contains('style-vinyl') && ") + kClasses + QStringLiteral(".contains('hide-equalizer')")));
    }

    void otherOriginsCannotRead() {
        playing(QStringLiteral("Secret song"));
        // A second server on its own port, visited under another name, gives the page an origin
        // different from the overlay's.
        LoopbackHttpServer elsewhere;
        QVERIFY(elsewhere.listen());
        elsewhere.route("GET", "/page.html", FakeResponse::text("<html><body>a page elsewhere</body></html>", "text/html"));
        QVERIFY2(QCoro::waitFor(m_browser->navigate(QUrl(QStringLiteral("http://other.test:%1/page.html").arg(elsewhere.port())))),
                 qPrintable(m_browser->error()));
        const QString feed = QStringLiteral("http://localhost:%1/obs/api").arg(service().port());
        // Both outcomes end in a string, "read:" with the text or "blocked:" with the error's
        // name, so the test can tell a refusal from an answer. A fetch that CORS refuses rejects
        // with TypeError.
        const QString read = value(QStringLiteral("fetch(%1).then(r => r.text()).then(t => 'read:' + t, e => 'blocked:' + e.name)").arg(js(feed))).toString();
        QCOMPARE(read, QStringLiteral("blocked:TypeError"));
        const QString opaque =
            value(QStringLiteral("fetch(%1, {mode: 'no-cors'}).then(r => r.text().then(t => r.type + ':' + t), e => 'blocked:' + e.name)").arg(js(feed)))
                .toString();
        // In no-cors mode the request may go through, but the response is opaque and its text
        // empty. Nothing may follow the colon.
        QVERIFY2(opaque == QStringLiteral("opaque:") || opaque.startsWith(QStringLiteral("blocked:")), qPrintable(opaque));
        const QString byLoopbackAddress = value(QStringLiteral("fetch('http://127.0.0.1:%1/obs/api').then(r => r.text()).then(t => 'read:' + t, "
                                                               "e => 'blocked:' + e.name)")
                                                    .arg(service().port()))
                                              .toString();
        QCOMPARE(byLoopbackAddress, QStringLiteral("blocked:TypeError"));

        // A name of the attacker's, pointed at 127.0.0.1: the page is then same-origin with the port,
        // and the server does not answer that name.
        QVERIFY(QCoro::waitFor(m_browser->navigate(QUrl(QStringLiteral("http://rebind.test:%1/obs").arg(service().port())))));
        // CORS does not apply within one origin, so here the server's answer to the Host name is
        // what keeps the page from being served.
        QCOMPARE(value(QStringLiteral("document.body.innerText.trim()")).toString(), QStringLiteral("Misdirected Request"));
        const QString rebound = value(QStringLiteral("fetch('/obs/api').then(r => r.status + ':' + r.headers.get('content-type'))")).toString();
        // The script can read status and type because the request is same-origin. That shows the
        // 421 comes from the server and not from the browser.
        QCOMPARE(rebound, QStringLiteral("421:text/plain; charset=utf-8"));
    }
};

QTEST_GUILESS_MAIN(ObsWidgetPageTest)
#include "tst_obs_widget_page.moc"
