#include "core/platform/method_channel.h"
#include "core/platform/window_manager.h"
#include "engine_window.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QImage>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <set>

using namespace sorvane;
using namespace sorvane::runner;

class EngineWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheRootViewWithContent() {
        EngineProject project;
        project.entryArguments = {"ignored"};
        EngineWindow window(project);
        QVERIFY(window.create("Sorvane", QPoint(10, 10), QSize(1280, 720)));
        QQuickView* view = window.view();
        QCOMPARE(view->title(), QStringLiteral("Sorvane"));
        QCOMPARE(view->size(), QSize(1280, 720));
        QVERIFY(view->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QCOMPARE(WindowManager::instance().window(), static_cast<QWindow*>(view));

        const QImage frame = view->grabWindow();
        QVERIFY(!frame.isNull());
        std::set<QRgb> colours;
        for (int y = 0; y < frame.height(); y += 7)
            for (int x = 0; x < frame.width(); x += 7) colours.insert(frame.pixel(x, y));
        QVERIFY2(colours.size() > 2, "the root view drew nothing");
    }

    void failingEntryMeansNoWindow() {
        EngineProject project;
        project.entryPoint = [](QQuickView&, const QStringList&) { return false; };
        EngineWindow window(project);
        QVERIFY(!window.create("Sorvane", QPoint(10, 10), QSize(640, 480)));
        QVERIFY(!window.isCreated());
        QVERIFY(WindowManager::instance().window() == nullptr);
    }

    void argumentsReachTheEntryUnchanged() {
        QStringList seen;
        EngineProject project;
        project.entryArguments = {"a", "", "Кино"};
        project.entryPoint = [&seen](QQuickView& view, const QStringList& args) {
            seen = args;
            view.setSource(QUrl("data:text/plain,"));  // nothing to show; the window still exists
            return true;
        };
        EngineWindow window(project);
        QVERIFY(window.create("Sorvane", QPoint(0, 0), QSize(320, 200)));
        QCOMPARE(seen, (QStringList{"a", "", "Кино"}));
    }

    void channelsLiveWithTheWindow() {
        MethodChannel app(QString::fromLatin1(kNowPlayingChannel), ChannelSide::Application);
        {
            EngineWindow window(EngineProject{});
            QVERIFY(window.create("Sorvane", QPoint(0, 0), QSize(320, 200)));
            // The runner side answers while the window lives ...
            QVERIFY(QCoro::waitFor(app.invoke("ping")).kind != MethodResult::Kind::NotImplemented);
        }
        // ... and nobody does once it is gone.
        QCOMPARE(QCoro::waitFor(app.invoke("ping")).kind, MethodResult::Kind::NotImplemented);
    }

    void closeInterceptionHandsTheRequestToTheApplication() {
        EngineWindow window(EngineProject{});
        QVERIFY(window.create("Sorvane", QPoint(0, 0), QSize(320, 200)));
        auto& manager = WindowManager::instance();
        QSignalSpy requests(&manager, &WindowManager::closeRequested);
        manager.setPreventClose(true);
        manager.close();
        QCOMPARE(requests.count(), 1);
        QVERIFY(window.view()->isVisible());
        manager.destroy();  // the application's own end, after its clean-up
        QVERIFY(!window.view()->isVisible());
        manager.setPreventClose(false);
    }
};

int main(int argc, char** argv) {
    // Real pixels where a display exists (the test command runs under Xvfb), software otherwise.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    EngineWindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_engine_window.moc"
