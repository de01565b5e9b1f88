// Without a desktop portal (no session bus here) the pickers fall back to the application's own
// dialogs (the journey test chooses a folder through one); a pick that cannot show any picker says
// why, and the setup's button shows it.
#include "core/file_picker/file_picker.h"
#include "core/onboarding/onboarding_actions.h"
#include "core/theme/color_scheme.h"
#include "core/appearance/shell_appearance.h"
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

#include <functional>

using namespace sorvane;

// The cases drive the process-wide FilePicker through small coroutines and reach the dialog it
// opens through QuickDialogFilePicker::openDialog(). Since the picker is shared, a case waits for
// its own pick to end before it returns.
class TestFilePickerFallback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure in initTestCase makes Qt Test skip every case, so a missing fallback shows up here
    // once and not as a row of timeouts further down.
    void initTestCase() { QVERIFY(FilePicker::fallback() != nullptr); }

    // Qt Test runs the slots in the order of declaration, so no earlier case has shown a window
    // when this one runs, and it shows none itself. The same failure is checked twice: as the text
    // in lastFailure() and as the message OnboardingActions sends.
    void noWindowIsAFailureTheSetupShows() {
        test::TempHome home;
        // The list starts with a dummy entry, so finding it empty proves that the pick returned
        // and assigned its result.
        QStringList paths{QStringLiteral("x")};
        const QString title = QStringLiteral("t");
        // The captures live in the closure object and not in the coroutine frame. The lambda
        // therefore has a name and outlives the wait; a temporary one would leave the resumed
        // coroutine reading destroyed captures.
        auto pick = [&paths, title]() -> QCoro::Task<> { paths = co_await FilePicker::instance().pickFolder(title); };
        QCoro::waitFor(pick());
        QVERIFY(paths.isEmpty());
        QVERIFY2(FilePicker::lastFailure().contains(QLatin1String("window")), qPrintable(FilePicker::lastFailure()));

        OnboardingActions actions;
        // The spy has to be connected before importFolder() runs, because a signal sent earlier
        // would not be counted.
        QSignalSpy snack(&actions, &OnboardingActions::snackBar);
        QCoro::waitFor(actions.importFolder());
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.first().first().toString(), QStringLiteral("Не удалось открыть окно выбора файлов"));
    }

    // However the dialog closes, the pick ends, with the chosen file only when it was accepted.
    void closingTheDialogEndsThePick_data() {
        QTest::addColumn<bool>("choose");
        // The name of the method invoked on the dialog. It is a QByteArray because invokeMethod
        // takes a plain C string, which constData() supplies.
        QTest::addColumn<QByteArray>("close");
        QTest::newRow("chosen and accepted") << true << QByteArray("accept");
        QTest::newRow("closed without a choice") << false << QByteArray("close");
        // A file is already selected when the dialog is rejected, so this row shows that the
        // selection alone does not become the result.
        QTest::newRow("chosen then rejected") << true << QByteArray("reject");
    }
    void closingTheDialogEndsThePick() {
        QFETCH(bool, choose);
        QFETCH(QByteArray, close);
        test::TempHome home;
        const QString file = QDir(home.path()).filePath(QStringLiteral("cover.png"));
        {
            // The inner scope closes the file, so its three bytes are written out before a dialog
            // lists the folder.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("png");
        }
        // The fallback dialog needs a window to appear in, as the first case shows by having none.
        // Waiting for exposure makes sure that the window is really up before the pick starts.
        QQuickView view;
        view.resize(640, 480);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        bool finished = false;
        // Two of the three rows expect an empty list, so the start value must differ from it to
        // show that the pick assigned something.
        QStringList paths{QStringLiteral("unset")};
        const QString title = QStringLiteral("t");
        const QList<FilePicker::Filter> filters{{QStringLiteral("Images"), {QStringLiteral("*.png")}}};
        auto pick = [&]() -> QCoro::Task<> {
            paths = co_await FilePicker::instance().pickFiles(title, filters, false);
            finished = true;
        };
        // The call runs the coroutine up to its first suspension and comes back, which leaves the
        // test free to operate the dialog. Waiting on the task here would block before anything
        // could close the dialog.
        auto task = pick();
        QTRY_VERIFY_WITH_TIMEOUT(QuickDialogFilePicker::openDialog() != nullptr, 5000);
        QObject* dialog = QuickDialogFilePicker::openDialog();
        QCOMPARE(dialog->objectName(), QStringLiteral("fallbackFileDialog"));
        if (choose) {
            dialog->setProperty("currentFolder", QUrl::fromLocalFile(home.path()));
            dialog->setProperty("selectedFile", QUrl::fromLocalFile(file));
        }
        QVERIFY(QMetaObject::invokeMethod(dialog, close.constData()));
        // The coroutine sets finished after it has assigned paths, so once the flag is true the
        // list below is final.
        QTRY_VERIFY_WITH_TIMEOUT(finished, 5000);
        QCOMPARE(paths, close == "accept" ? QStringList{file} : QStringList{});
    }
    // Each pick shows the dialog of its kind (a pick of several files is no save dialog); a save takes
    // the folder the user chose and keeps the suggested name (the toolkit's dialog takes no new name).
    void eachPickShowsItsKindOfDialog_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("object");
        // The value also steers the rest of the test: -1 skips the fileMode check and makes the
        // test set selectedFolder in place of selectedFile.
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
        // This is only a path, and the file is never created. The save row compares it with the
        // result, while the two opening rows check the kind of dialog and that the pick ends.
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
            if (kind == u"save") {
                const QString path = co_await FilePicker::instance().saveFile(title, filters, QStringLiteral("theme.sorvth"));
                // An empty answer adds nothing, so a failed save leaves an empty list and not a
                // list holding one empty string.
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
        dialog->setProperty(mode >= 0 ? "selectedFile" : "selectedFolder", QUrl::fromLocalFile(mode >= 0 ? file : home.path()));
        QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
        QTRY_VERIFY_WITH_TIMEOUT(finished, 5000);
        // The user's part is the folder and the pick's part is the name: the home folder plus the
        // suggested theme.sorvth must give exactly this path.
        if (kind == u"save") QCOMPARE(paths, QStringList{file});
    }

    // The selected row reads in every theme: its name and details stand apart from its fill.
    void selectedRowIsReadable_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("surface");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("accent");
        // Invalid colours mean that the default palette is used unchanged, and the dark column is
        // not read for this row.
        QTest::newRow("the default dark") << true << QColor() << QColor() << QColor();
        QTest::newRow("light, pale accent") << false << QColor("#fafafa") << QColor("#111111") << QColor("#ffd54f");
        QTest::newRow("dark, deep accent") << true << QColor("#101010") << QColor("#eeeeee") << QColor("#1a237e");
    }
    void selectedRowIsReadable() {
        QFETCH(bool, dark);
        QFETCH(QColor, surface);
        QFETCH(QColor, text);
        QFETCH(QColor, accent);
        ColorScheme scheme = ColorScheme::defaultPalette();
        if (surface.isValid()) {
            scheme.dark = dark;
            scheme.surface = surface;
            // darker(104) divides the brightness by 1.04 and darker(108) by 1.08, so a surface of
            // #fafafa (250) gives containers of about 240 and 231, close to the surface but
            // distinct from it.
            scheme.surfaceContainer = surface.darker(104);
            scheme.surfaceContainerHigh = surface.darker(108);
            scheme.onSurface = text;
            scheme.onSurfaceVariant = text;
            scheme.primary = accent;
        }
        // The appearance is shared by the whole process, which is why the last line of this case
        // puts the default palette back.
        ShellAppearance::instance().setTheme(std::nullopt, scheme);

        test::TempHome home;
        for (const char* name : {"a.png", "b.png"}) {
            QFile f(QDir(home.path()).filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QQuickView view;
        view.resize(900, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        bool finished = false;
        const QString title = QStringLiteral("t");
        const QList<FilePicker::Filter> filters{{QStringLiteral("Images"), {QStringLiteral("*.png")}}};
        auto pick = [&]() -> QCoro::Task<> {
            co_await FilePicker::instance().pickFiles(title, filters, false);
            finished = true;
        };
        auto task = pick();
        QTRY_VERIFY_WITH_TIMEOUT(QuickDialogFilePicker::openDialog() != nullptr, 5000);
        QObject* dialog = QuickDialogFilePicker::openDialog();
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(home.path()));

        // The user clicks the first file's row.
        // The dialog's rows, walked through the item tree (the popup layer owns them, not the view).
        std::function<void(QQuickItem*, QList<QQuickItem*>&)> collect = [&collect](QQuickItem* item, QList<QQuickItem*>& out) {
            // A hidden item ends the walk for its whole subtree, so rows in a part of the dialog
            // that is not shown are not counted.
            if (!item->isVisible()) return;
            if (item->property("fileName").toString().endsWith(QLatin1String(".png"))) out << item;
            for (QQuickItem* child : item->childItems()) collect(child, out);
        };
        auto rows = [&] {
            QList<QQuickItem*> out;
            collect(view.contentItem(), out);
            return out;
        };
        // The folder is listed asynchronously after currentFolder changes; two rows mean that both
        // files created above have arrived.
        QTRY_VERIFY_WITH_TIMEOUT(rows().size() == 2, 5000);
        QQuickItem* row = rows().first();
        QTest::qWait(300);  // the dialog's opening transition
        QTest::mouseClick(&view, Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        QTRY_VERIFY(row->property("highlighted").toBool());

        // The ratio runs from 1 for equal colours to 21 for white on black, (1 + 0.05) / (0 +
        // 0.05). Taking the larger luminance first makes the order of the arguments irrelevant.
        auto contrast = [](const QColor& a, const QColor& b) {
            const double la = relativeLuminance(a), lb = relativeLuminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        const auto* background = row->property("background").value<QQuickItem*>();
        auto* content = row->property("contentItem").value<QQuickItem*>();
        QVERIFY(background && content);
        const QColor fill = background->property("color").value<QColor>();
        QList<QColor> texts{content->property("fileDetailRowTextColor").value<QColor>()};
        std::function<void(QQuickItem*)> labels = [&](QQuickItem* item) {
            // QQuickText is a private Qt class, so the labels are recognised by class name and
            // their colour is read as a property.
            if (item->inherits("QQuickText") && item->isVisible()) texts << item->property("color").value<QColor>();
            for (QQuickItem* child : item->childItems()) labels(child);
        };
        labels(content);
        // The list already holds the detail colour, so more than one entry proves that the walk
        // found at least one visible label.
        QVERIFY(texts.size() > 1);
        for (const QColor& c : texts)
            QVERIFY2(contrast(c, fill) >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3").arg(c.name(), fill.name()).arg(contrast(c, fill))));

        // The coroutine holds references to locals of this function, so the pick is ended and
        // awaited before they go out of scope.
        QVERIFY(QMetaObject::invokeMethod(dialog, "reject"));
        QTRY_VERIFY_WITH_TIMEOUT(finished, 5000);
        ShellAppearance::instance().setTheme(std::nullopt, ColorScheme::defaultPalette());
    }
};

QTEST_MAIN(TestFilePickerFallback)
#include "tst_file_picker_fallback.moc"
