// Without a desktop portal (no session bus here) the pickers fall back to the application's own
// dialogs (the journey test chooses a folder through one); a pick that cannot show any picker says
// why, and the setup's button shows it.
#include "core/file_picker/file_picker.h"
#include "core/onboarding/onboarding_actions.h"
#include "temp_home.h"
#include "ui/shell/quick_file_picker.h"
#include "ui/theme/shell_language.h"

#include <QCoroTask>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

using namespace sorvane;

class TestFilePickerFallback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(FilePicker::fallback() != nullptr); }

    void noWindowIsAFailureTheSetupShows() {
        test::TempHome home;
        QStringList paths{QStringLiteral("x")};
        const QString title = QStringLiteral("t");
        auto pick = [&paths, title]() -> QCoro::Task<> { paths = co_await FilePicker::instance().pickFolder(title); };
        QCoro::waitFor(pick());
        QVERIFY(paths.isEmpty());
        QVERIFY2(FilePicker::lastFailure().contains(QLatin1String("window")), qPrintable(FilePicker::lastFailure()));

        OnboardingActions actions;
        QSignalSpy snack(&actions, &OnboardingActions::snackBar);
        QCoro::waitFor(actions.importFolder());
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.first().first().toString(), QStringLiteral("Не удалось открыть окно выбора файлов"));
    }
};

QTEST_MAIN(TestFilePickerFallback)
#include "tst_file_picker_fallback.moc"
