// The appearance pages of the settings window as a user meets them, in the real application: a
// theme tile, a font and a backdrop mode chosen on their pages, each seen on the main screen
// behind the window (its colours, its title's font, its backdrop).
#include "core/appearance/background_service.h"
#include "core/appearance/font_service.h"
#include "core/appearance/theme_service.h"
#include "core/onboarding/onboarding_service.h"
#include "journey_harness.h"
#include "ui/theme/shell_language.h"


using namespace sorvane;
using namespace sorvane::test;


class TestJourneyAppearancePages : public QObject {
    Q_OBJECT

    std::unique_ptr<JourneyApp> m_app;

    void openPage(const QString& section) {
        if (!m_app->find(QStringLiteral("settingsDialog"))) {
            QTest::qWait(200);
            QVERIFY(m_app->click(QStringLiteral("railSettings")));
            QVERIFY(m_app->waitFor(QStringLiteral("settingsDialog")));
            QTest::qWait(250);  // the window fades in
        }
        QVERIFY(m_app->waitFor(QStringLiteral("railSection_") + section));
        QVERIFY(m_app->click(QStringLiteral("railSection_") + section));
    }
    void closeWithEscape() {
        QTest::keyClick(&m_app->view, Qt::Key_Escape);
        QTRY_VERIFY(!m_app->find(QStringLiteral("settingsDialog")));
    }
    QString titleFamily() const {
        QQuickItem* title = m_app->find(QStringLiteral("titleBarTitle"));
        return title ? title->property("font").value<QFont>().family() : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        m_app = std::make_unique<JourneyApp>();
        QVERIFY(m_app->world.server.port() != 0);
        QVERIFY(m_app->startOnMainScreen());
        QVERIFY(m_app->waitFor(QStringLiteral("titleBarTitle")));
    }
    void cleanupTestCase() { m_app.reset(); }

    // The "Blood Sky" tile turns the window red; the OLED tile brings its greys back.
    void themeTileColoursTheMainScreen() {
        QTest::qWait(400);
        const int oled = redPixels(m_app->view.grabWindow());
        openPage(QStringLiteral("appearance"));
        QVERIFY(m_app->waitFor(QStringLiteral("themeTile_dopamine_red")));
        QVERIFY(m_app->click(QStringLiteral("themeTile_dopamine_red")));
        QTRY_COMPARE(ThemeService::instance().themeMode(), QStringLiteral("dopamine_red"));
        closeWithEscape();
        QTRY_VERIFY_WITH_TIMEOUT(redPixels(m_app->view.grabWindow()) > oled + 20, 5000);
        openPage(QStringLiteral("appearance"));
        QVERIFY(m_app->waitFor(QStringLiteral("themeTile_oled")));
        QVERIFY(m_app->click(QStringLiteral("themeTile_oled")));
        QTRY_COMPARE(ThemeService::instance().themeMode(), QStringLiteral("oled"));
        closeWithEscape();
        QTRY_VERIFY_WITH_TIMEOUT(redPixels(m_app->view.grabWindow()) <= oled + 5, 5000);
    }

    // A font chosen from the mono category draws the main screen's title.
    void fontTileChangesTheMainScreensFont() {
        QCOMPARE(titleFamily(), QStringLiteral("Adwaita Sans"));
        openPage(QStringLiteral("font"));
        QVERIFY(m_app->waitFor(QStringLiteral("fontCategory_mono")));
        QVERIFY(m_app->click(QStringLiteral("fontCategory_mono")));
        QVERIFY(m_app->waitFor(QStringLiteral("fontTile_jetbrains_mono")));
        QVERIFY(m_app->click(QStringLiteral("fontTile_jetbrains_mono")));
        QTRY_COMPARE(FontService::instance().fontId(), QStringLiteral("jetbrains_mono"));
        closeWithEscape();
        QTRY_COMPARE(titleFamily(), QStringLiteral("JetBrains Mono"));
    }

    // The gradient tile puts the accent gradient behind the main screen.
    void backdropModeShowsBehindTheMainScreen() {
        QQuickItem* aura = m_app->find(QStringLiteral("ambientAura"));
        QVERIFY(aura);
        QCOMPARE(aura->property("mode").toString(), QStringLiteral("solid"));
        const QImage before = m_app->view.grabWindow();
        openPage(QStringLiteral("background"));
        QVERIFY(m_app->waitFor(QStringLiteral("backdropTile_gradient")));
        QVERIFY(m_app->click(QStringLiteral("backdropTile_gradient")));
        QTRY_COMPARE(BackgroundService::instance().modeName(), QStringLiteral("gradient"));
        closeWithEscape();
        QTRY_COMPARE(aura->property("mode").toString(), QStringLiteral("gradient"));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->view.grabWindow() != before, 5000);
    }
};

QTEST_MAIN(TestJourneyAppearancePages)
#include "tst_journey_appearance_pages.moc"
