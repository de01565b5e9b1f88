// Without a desktop portal (no session bus here) the pickers fall back to the application's own
// dialogs (the journey test chooses a folder through one); a pick that cannot show any picker says
// why, and the setup's button shows it.
#include "core/file_picker/file_picker.h"
#include "core/onboarding/onboarding_actions.h"
#include "temp_home.h"
#include "ui/shell/quick_file_picker.h"
#include "ui/theme/shell_language.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

using namespace sorvane;

// Plays the user against the picker singleton: one test picks with no window at all, the others
// show a QQuickView, start a pick, reach the open dialog through
// QuickDialogFilePicker::openDialog() and close it by invoking one of its methods by name. A pick
// with a window cannot simply be awaited, since it ends only after the test has closed the dialog.
// So the coroutine runs alongside the test body, writes its result into captured locals and raises
// a flag that the test polls.
class TestFilePickerFallback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // When this check fails QtTest runs none of the other functions, so they may assume that a
    // fallback is installed.
    void initTestCase() { QVERIFY(FilePicker::fallback() != nullptr); }

    void noWindowIsAFailureTheSetupShows() {
        test::TempHome home;
        // Starts non-empty, so the empty list below proves that the pick returned and assigned its
        // result.
        QStringList paths{QStringLiteral("x")};
        const QString title = QStringLiteral("t");
        auto pick = [&paths, title]() -> QCoro::Task<> { paths = co_await FilePicker::instance().pickFolder(title); };
        // Waiting outright works here because no dialog opens that would need the test to act.
        QCoro::waitFor(pick());
        QVERIFY(paths.isEmpty());
        QVERIFY2(FilePicker::lastFailure().contains(QLatin1String("window")), qPrintable(FilePicker::lastFailure()));

        OnboardingActions actions;
        QSignalSpy snack(&actions, &OnboardingActions::snackBar);
        QCoro::waitFor(actions.importFolder());
        // One failed import must give exactly one message; the text itself is the signal's first
        // argument.
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.first().first().toString(), QStringLiteral("Не удалось открыть окно выбора файлов"));
    }

    // However the dialog closes, the pick ends, with the chosen file only when it was accepted.
    void closingTheDialogEndsThePick_data() {
        QTest::addColumn<bool>("choose");
        QTest::addColumn<QByteArray>("close");
        QTest::newRow("chosen and accepted") << true << QByteArray("accept");
        QTest::newRow("closed without a choice") << false << QByteArray("close");
        // Separates choosing from accepting: a file is selected, yet the expected result is an
        // empty list because the closing method is not "accept".
        QTest::newRow("chosen then rejected") << true << QByteArray("reject");
    }
    void closingTheDialogEndsThePick() {
        QFETCH(bool, choose);
        QFETCH(QByteArray, close);
        test::TempHome home;
        const QString file = QDir(home.path()).filePath(QStringLiteral("cover.png"));
        {
            // The inner scope closes the file, so its bytes are written out before the dialog gets
            // to see the folder.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("png");
        }
        QQuickView view;
        view.resize(640, 480);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        bool finished = false;
        // The placeholder differs from both expected results, the one file and the empty list, so
        // a pick that never assigned cannot pass.
        QStringList paths{QStringLiteral("unset")};
        const QString title = QStringLiteral("t");
        const QList<FilePicker::Filter> filters{{QStringLiteral("Images"), {QStringLiteral("*.png")}}};
        // The coroutine reads its captures through the lambda object. Keep the lambda a named
        // local: a temporary would be gone after the first suspension and leave the references
        // dangling.
        auto pick = [&]() -> QCoro::Task<> {
            paths = co_await FilePicker::instance().pickFiles(title, filters, false);
            finished = true;
        };
        auto task = pick();
        // The retry macro runs the event loop between checks, which lets the dialog open while the
        // pick is suspended.
        QTRY_VERIFY_WITH_TIMEOUT(QuickDialogFilePicker::openDialog() != nullptr, 5000);
        QObject* dialog = QuickDialogFilePicker::openDialog();
        QCOMPARE(dialog->objectName(), QStringLiteral("fallbackFileDialog"));
        if (choose) {
            dialog->setProperty("currentFolder", QUrl::fromLocalFile(home.path()));
            dialog->setProperty("selectedFile", QUrl::fromLocalFile(file));
        }
        // invokeMethod returns false for an unknown name, so a misspelt method in a data row fails
        // here and not as a timeout later.
        QVERIFY(QMetaObject::invokeMethod(dialog, close.constData()));
        QTRY_VERIFY_WITH_TIMEOUT(finished, 5000);
        QCOMPARE(paths, close == "accept" ? QStringList{file} : QStringList{});
    }
    // Each pick shows the dialog of its kind (a pick of several files is no save dialog); a save takes
    // the folder the user chose and keeps the suggested name (the toolkit's dialog takes no new name).
    void eachPickShowsItsKindOfDialog_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("object");
        QTest::addColumn<int>("mode");  // FileDialog.OpenFile, OpenFiles; -1 for the folder of a save
        QTest::newRow("one file") << "one" << "fallbackFileDialog" << 0;
        QTest::newRow("several files") << "several" << "fallbackFileDialog" << 1;
        QTest::newRow("save") << "save" << "fallbackSaveFolderDialog" << -1;
    }
    void eachPickShowsItsKindOfDialog() {
        QFETCH(QString, kind);
        QFETCH(QString, object);
        QFETCH(int, mode);
        test::TempHome home;
        const QString file = QDir(home.path()).filePath(QStringLiteral("theme.sorvth"));
        QQuickView view;
        view.resize(640, 480);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        bool finished = false;
        QStringList paths;
        const QString title = QStringLiteral("t");
        const QList<FilePicker::Filter> filters{{QStringLiteral("Themes"), {QStringLiteral("*.sorvth")}}};
        auto pick = [&]() -> QCoro::Task<> {
            // The save yields a single path, and an empty one is left out, so every kind ends with
            // a list in which no result means no entries.
            if (kind == u"save") {
                const QString path = co_await FilePicker::instance().saveFile(title, filters, QStringLiteral("theme.sorvth"));
                if (!path.isEmpty()) paths << path;
            } else {
                paths = co_await FilePicker::instance().pickFiles(title, filters, kind == u"several");
            }
            finished = true;
        };
        auto task = pick();
        QTRY_VERIFY_WITH_TIMEOUT(QuickDialogFilePicker::openDialog() != nullptr, 5000);
        QObject* dialog = QuickDialogFilePicker::openDialog();
        QCOMPARE(dialog->objectName(), object);
        if (mode >= 0) QCOMPARE(dialog->property("fileMode").toInt(), mode);
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(home.path()));
        // The mode picks the property as well: 0 and 1 select a file, while -1 means a folder
        // dialog, which is given the home folder.
        dialog->setProperty(mode >= 0 ? "selectedFile" : "selectedFolder", QUrl::fromLocalFile(mode >= 0 ? file : home.path()));
        QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
        QTRY_VERIFY_WITH_TIMEOUT(finished, 5000);
        // The expected path is the chosen folder joined with the suggested name, home +
        // "theme.sorvth". The test never creates that file, so the save must return the path
        // without needing it to exist.
        if (kind == u"save") QCOMPARE(paths, QStringList{file});
    }
};

QTEST_MAIN(TestFilePickerFallback)
#include "tst_file_picker_fallback.moc"
