/*
 * Runs the engine window with small entry callbacks in place of the real application. The tests
 * follow its life: creation that fails or succeeds, what the entry is given, the method channel
 * that answers while the window exists, and a close request passed on through the window manager.
 * That manager is one instance for the whole process, so state left in it would reach later tests.
 */
#include "core/platform/method_channel.h"
#include "core/platform/window_manager.h"
#include "engine_window.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QImage>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>


using namespace sorvane;
using namespace sorvane::runner;

class EngineWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failingEntryMeansNoWindow() {
        EngineProject project;
        // An entry that returns false makes create() fail, and the manager must then hold no
        // pointer to the abandoned view.
        project.entryPoint = [](QQuickView&, const QStringList&) { return false; };
        EngineWindow window(project);
        QVERIFY(!window.create("Sorvane", QPoint(10, 10), QSize(640, 480)));
        QVERIFY(!window.isCreated());
        QVERIFY(WindowManager::instance().window() == nullptr);
    }

    void argumentsAndGeometryReachTheEntryUnchanged() {
        QStringList seen;
        QString title;
        QSize size;
        EngineProject project;
        project.entryArguments = {"a", "", "Кино"};
        // The callback runs inside create(), so the captured locals are filled when it returns.
        // Title and size are already set on the view by then, and the empty middle argument keeps
        // its place.
        project.entryPoint = [&](QQuickView& view, const QStringList& args) {
            seen = args;
            title = view.title();
            size = view.size();
            return true;
        };
        EngineWindow window(project);
        QVERIFY(window.create("Sorvane", QPoint(10, 10), QSize(1280, 720)));
        QCOMPARE(seen, (QStringList{"a", "", "Кино"}));
        QCOMPARE(title, QStringLiteral("Sorvane"));
        QCOMPARE(size, QSize(1280, 720));  // logical pixels; Qt scales them to the screen
    }

    void channelsLiveWithTheWindow() {
        // The application's end is declared outside the block to outlive the window, so the last
        // call shows that the runner's end is what went away.
        MethodChannel app(QString::fromLatin1(kNowPlayingChannel), ChannelSide::Application);
        {
            EngineProject project;
            project.entryPoint = [](QQuickView&, const QStringList&) { return true; };
            EngineWindow window(project);
            QVERIFY(window.create("Sorvane", QPoint(0, 0), QSize(320, 200)));
            // The runner side answers while the window lives ...
            QVERIFY(QCoro::waitFor(app.invoke("ping")).kind != MethodResult::Kind::NotImplemented);
        }
        // ... and nobody does once it is gone.
        QCOMPARE(QCoro::waitFor(app.invoke("ping")).kind, MethodResult::Kind::NotImplemented);
    }

    void closeInterceptionHandsTheRequestToTheApplication() {
        // A bare entry: the application's own shut-down must not run inside the test.
        EngineProject project;
        project.entryPoint = [](QQuickView&, const QStringList&) { return true; };
        EngineWindow window(project);
        QVERIFY(window.create("Sorvane", QPoint(0, 0), QSize(320, 200)));
        auto& manager = WindowManager::instance();
        // The spy counts only signals emitted after it is connected, so it has to exist before
        // close().
        QSignalSpy requests(&manager, &WindowManager::closeRequested);
        manager.setPreventClose(true);
        manager.close();
        QCOMPARE(requests.count(), 1);
        QVERIFY(window.view()->isVisible());
        // Prevention is still on here: it turns close() into a signal and leaves the view visible,
        // but does not hold back destroy().
        manager.destroy();  // the application's own end, after its clean-up
        QVERIFY(!window.view()->isVisible());
        manager.setPreventClose(false);
    }
};

int main(int argc, char** argv) {
    // Real pixels where a display exists (the test command runs under Xvfb), software otherwise.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
    // Qt picks its platform plugin while this object is constructed, so the variable has to be set
    // before it.
    QGuiApplication app(argc, argv);
    EngineWindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_engine_window.moc"
