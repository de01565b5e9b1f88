/*
 * Runs the application's start-up in-process against a settings file written beforehand, and
 * judges it by the log lines it emits and the properties of its root QML item. The single test
 * goes in a fixed order: write settings, build the view, wait for the first frame, complete the
 * onboarding, switch the language, then read both results back from the settings store. Each stage
 * builds on the state the one before it left.
 */
#include "app_entry.h"

#include "core/onboarding/onboarding_service.h"
#include "core/localization/locale_service.h"
#include "core/platform/app_paths.h"
#include "temp_home.h"

#include "core/platform/settings_store.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

// Never cleared, so every count below covers all messages captured since the start of the test.
QStringList g_log;

// Stores messages without passing them on, so nothing logged while it is installed reaches the
// test output.
void capture(QtMsgType, const QMessageLogContext&, const QString& message) { g_log << message; }

}  // namespace

class AppEntryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without a main window attached the window block fails: one warning, and the start goes on to
    // the root view and its first frame.
    void startsWithoutTheWindowManager() {
        sorvane::test::TempHome home;
        const QString settings = sorvane::AppPaths::roamingAppData() + "/settings.json";
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // No onboarding key is written, so the main screen must not show until complete() is
        // called.
        file.write(R"({"sorvane_routing_mode":"direct","sorvane_app_language_v1":"en"})");
        file.close();
        sorvane::test::TempHome::restart();

        QtMessageHandler previous = qInstallMessageHandler(capture);
        QQuickView view;
        const bool built = sorvane::appMain(view, {"--ignored", "arguments"});
        view.resize(900, 640);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(g_log.filter("[Startup] First frame:").size() == 1, 10000);
        // The wait above ends at the first match; this pause lets a repeated first-frame line or a
        // late framework error arrive and fail the checks.
        QTest::qWait(200);
        qInstallMessageHandler(previous);

        QVERIFY(built);
        QCOMPARE(g_log.filter("WindowManager init warning: ").size(), 1);
        QCOMPARE(g_log.filter("[Startup] First frame:").size(), 1);
        QQuickItem* root = view.rootObject();
        QVERIFY(root);
        QCOMPARE(root->property("title").toString(), QString("Sorvane"));
        QCOMPARE(root->property("localeName").toString(), QString("en-US"));
        QVERIFY(!root->property("showsMainScreen").toBool());
        const QString homeView = root->property("homeView").toString();
        QVERIFY2(homeView == "onboarding" || homeView == "pending", qPrintable(homeView));
        QVERIFY2(g_log.filter("[Sorvane FrameworkError]").isEmpty(), qPrintable(g_log.join('\n')));

        // Completing the first-run setup switches the home view to the main screen at once.
        qInstallMessageHandler(capture);
        sorvane::OnboardingService::instance().complete();
        QTRY_VERIFY(g_log.filter("[SorvaneApp] Home view: main screen").size() == 1);
        qInstallMessageHandler(previous);
        QVERIFY(root->property("showsMainScreen").toBool());
        QVERIFY(root->property("homeView").toString() != "onboarding");
        // A language switch reaches the frame's locale.
        QCoro::waitFor(sorvane::LocaleService::instance().toggleLanguage());
        QCOMPARE(root->property("localeName").toString(), QString("ru-RU"));
        sorvane::test::TempHome::restart();
        // Comparing optionals tells a stored value from a missing key.
        QCOMPARE(sorvane::SettingsStore::instance().getBool("sorvane_onboarding_completed"), std::optional<bool>(true));
        QCOMPARE(sorvane::SettingsStore::instance().getString("sorvane_app_language_v1"), std::optional<QString>("ru"));
    }
};

QTEST_MAIN(AppEntryTest)
#include "tst_app_entry.moc"
