#include "core/platform/window_manager.h"
#include "engine_window.h"
#include "temp_home.h"

#include <QGuiApplication>
#include <QImage>
#include <QQuickView>
#include <QTest>

#include <set>

using namespace sorvane;
using namespace sorvane::runner;

// The window with the real application inside. Its own program: the application's services and
// shut-down listeners stay for the life of the process.
class AppWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheRootViewWithContent() {
        sorvane::test::TempHome home;
        EngineProject project;
        project.entryArguments = {"ignored"};
        EngineWindow window(project);
        QVERIFY(window.create("Sorvane", QPoint(10, 10), QSize(1280, 720)));
        QQuickView* view = window.view();
        QVERIFY(view->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QCOMPARE(WindowManager::instance().window(), static_cast<QWindow*>(view));

        const QImage frame = view->grabWindow();
        QVERIFY(!frame.isNull());
        std::set<QRgb> colours;
        for (int y = 0; y < frame.height(); y += 7)
            for (int x = 0; x < frame.width(); x += 7) colours.insert(frame.pixel(x, y));
        QVERIFY2(colours.size() > 2, "the root view drew nothing");

        // Let calls still on their way between the two sides end before the process does.
        window.destroy();
        QTest::qWait(300);
    }
};

int main(int argc, char** argv) {
    // Real pixels where a display exists (the test command runs under Xvfb), software otherwise.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    AppWindowTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_app_window.moc"
