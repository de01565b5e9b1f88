// The journey through the appearance settings: the interface and font scales change the size of the
// main screen's text, and the theme mode the colours of the window.
#include "core/appearance/font_service.h"
#include "core/appearance/theme_service.h"
#include "core/appearance/ui_scale_service.h"
#include "core/onboarding/onboarding_service.h"
#include "journey_harness.h"
#include "ui/theme/shell_language.h"

#include <QCoroTask>

using namespace sorvane;
using namespace sorvane::test;


class TestJourneyAppearance : public QObject {
    Q_OBJECT

    std::unique_ptr<JourneyApp> m_app;

    QQuickItem* title() const { return m_app->find(QStringLiteral("titleBarTitle")); }
    int titlePixels() const { return title() ? title()->property("font").value<QFont>().pixelSize() : -1; }

private Q_SLOTS:
    void initTestCase() {
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        m_app = std::make_unique<JourneyApp>();
        QVERIFY(m_app->world.server.port() != 0);
        // A user past the first-run setup, on the default look.
        QVERIFY(m_app->startOnMainScreen());
        QVERIFY(m_app->waitFor(QStringLiteral("titleBarTitle")));
    }
    void cleanupTestCase() { m_app.reset(); }

    void scalesChangeTheTextOfTheMainScreen() {
        QCOMPARE(titlePixels(), 12);
        const double before = title()->implicitHeight();
        UiScaleService::instance().setUiScale(1.25);
        QTRY_COMPARE(titlePixels(), 15);
        QTRY_VERIFY(title()->implicitHeight() > before * 1.15);
        FontService::instance().setFontScale(1.2);
        QTRY_COMPARE(titlePixels(), 18);  // 12 × 1.25 × 1.2
        // Back at the defaults the text is as the view draws it.
        UiScaleService::instance().reset();
        FontService::instance().setFontScale(1.0);
        QTRY_COMPARE(titlePixels(), 12);
        QTRY_COMPARE(title()->implicitHeight(), before);
    }

    void themeModeChangesTheWindowColours() {
        QCoro::waitFor(ThemeService::instance().setTheme(QStringLiteral("oled")));
        QTest::qWait(400);  // the theme's colour change runs its animation
        const int oled = redPixels(m_app->view.grabWindow());
        QCoro::waitFor(ThemeService::instance().setTheme(QStringLiteral("dopamine_red")));
        QTRY_VERIFY_WITH_TIMEOUT(redPixels(m_app->view.grabWindow()) > oled + 20, 5000);
        QCoro::waitFor(ThemeService::instance().setTheme(QStringLiteral("oled")));
        QTRY_VERIFY_WITH_TIMEOUT(redPixels(m_app->view.grabWindow()) <= oled + 5, 5000);
    }
};

QTEST_MAIN(TestJourneyAppearance)
#include "tst_journey_appearance.moc"
