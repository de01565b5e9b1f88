// The stream overlay in the whole application: a returning user's program starts its overlay server
// with the player, a track played from the search shows in the overlay's feed and, in a real headless
// Chromium, on the overlay page; a pause from the player bar reaches the page at its next polls.

#include "journey_harness.h"

#include "core/overlay/obs_widget_service.h"
#include "core/player/audio_player_service.h"
#include "core/onboarding/onboarding_service.h"
#include "headless_chromium.h"
#include "http_probe.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/player_bar/player_bar_services.h"

#include <QJsonArray>
#include <QtTest>

using namespace sorvane;
using namespace sorvane::test;

// The tests run in declaration order on one application: the first waits for the overlay server,
// the second leaves a track playing and the page open, and the third pauses that track and watches
// the same page.
class TestJourneyOverlay : public QObject {
    Q_OBJECT

    std::unique_ptr<JourneyApp> m_app;
    std::unique_ptr<HeadlessChromium> m_browser;

    // Asks for the port on every call and blocks until the answer is in. The status is not
    // checked: a body that is not a JSON object gives an empty object, so callers see missing keys
    // rather than an error.
    QJsonObject feed() {
        const ObsWidgetService& overlay = ObsWidgetService::instance();
        const ProbeAnswer answer = QCoro::waitFor(probeGet(quint16(overlay.port()), "/obs/api",
                                                           "localhost:" + QByteArray::number(overlay.port())));
        return QJsonDocument::fromJson(answer.body).object();
    }
    static QString js(const QString& text) { return HeadlessChromium::jsString(text); }

private Q_SLOTS:
    void initTestCase() {
        if (readRealFixture(QStringLiteral("soundcloud/search_tracks.json")).isEmpty())
            QSKIP("the recorded SoundCloud answers are absent");
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        m_app = std::make_unique<JourneyApp>();
        QVERIFY(m_app->world.server.port() != 0);
        m_app->extraSettings.insert(QString::fromLatin1(OnboardingService::kCompletedKey), true);
        QVERIFY(m_app->start());
    }
    void cleanupTestCase() {
        // The browser goes first, while the server its page polls is still up.
        m_browser.reset();
        m_app.reset();
    }

    // The main screen builds the player, and with it the overlay starts (switched on by default).
    void overlayStartsWithThePlayer() {
        QVERIFY(m_app->waitFor(QStringLiteral("mainScreen"), 15000));
        QTRY_VERIFY_WITH_TIMEOUT(ObsWidgetService::instance().isRunning(), 15000);
        const QJsonObject idle = feed();
        // The default is true on purpose: an empty or malformed feed would read as playing and
        // fail here, instead of passing as idle.
        QCOMPARE(idle.value(QStringLiteral("isPlaying")).toBool(true), false);
        QCOMPARE(idle.value(QStringLiteral("source")).toString(), QStringLiteral("Sorvane"));
    }

    void searchPlayAndTheOverlayShowsIt() {
        QVERIFY(m_app->playFirstSoundCloudResult(QStringLiteral("lofi")));
        AudioPlayerService* player = PlayerBarServices::instance().player();
        // A copy, so the expected title and artist stay fixed while the feed is polled.
        const Track playing = *player->currentTrack();
        QJsonObject now;
        // The condition is evaluated repeatedly and assigns as it goes, so the fields compared
        // below come from the last feed fetched, not from a further request.
        QTRY_VERIFY_WITH_TIMEOUT((now = feed()).value(QStringLiteral("isPlaying")).toBool(), 10000);
        QCOMPARE(now.value(QStringLiteral("title")).toString(), playing.title);
        QCOMPARE(now.value(QStringLiteral("artist")).toString(), playing.artist);
        QCOMPARE(now.value(QStringLiteral("source")).toString(), QStringLiteral("SoundCloud"));

        // Placed after the feed checks, so those still count without a browser; m_browser then
        // stays null, which the next test looks for.
        if (HeadlessChromium::executable().isEmpty()) QSKIP("Debian's chromium is not installed: the page is not opened");
        m_browser = std::make_unique<HeadlessChromium>();
        QVERIFY2(QCoro::waitFor(m_browser->start()), qPrintable(m_browser->error()));
        QVERIFY(QCoro::waitFor(m_browser->navigate(QUrl(ObsWidgetService::instance().overlayAddress()))));
        // Both conditions must hold in one evaluation. The title only has to come first: for
        // "Rain", an element text of "Rain Rain" also passes.
        QVERIFY(QCoro::waitFor(m_browser->waitUntil(
            QStringLiteral("document.getElementById('title').textContent.indexOf(%1) === 0 && "
                           "document.getElementById('widget').classList.contains('playing')")
                .arg(js(playing.title)))));
    }

    void pauseFromTheBarReachesThePage() {
        if (!m_browser) QSKIP("no page open");
        QVERIFY(m_app->click(QStringLiteral("playPauseButton")));
        AudioPlayerService* player = PlayerBarServices::instance().player();
        // Waiting for the player first tells a click that did nothing from a page that did not
        // follow.
        QTRY_VERIFY_WITH_TIMEOUT(!player->isPlaying(), 10000);
        QVERIFY(QCoro::waitFor(m_browser->waitUntil(
            QStringLiteral("document.getElementById('widget').classList.contains('paused')"))));
    }
};

QTEST_MAIN(TestJourneyOverlay)
#include "tst_journey_overlay.moc"
