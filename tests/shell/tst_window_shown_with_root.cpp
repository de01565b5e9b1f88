// The main window appears only once the root view is built, so its first frame is the application's
// and not an empty window that waits for the rest of the start-up.
#include "app_entry.h"
#include "temp_home.h"

#include "core/platform/app_paths.h"
#include "core/platform/window_manager.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

QStringList g_log;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) { g_log << message; }

}  // namespace

class WindowShownWithRootTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shownOnceTheRootViewExists() {
        sorvane::test::TempHome home;
        QFile settings(sorvane::AppPaths::roamingAppData() + "/settings.json");
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(R"({"sorvane_routing_mode":"direct"})");
        settings.close();
        sorvane::test::TempHome::restart();

        QtMessageHandler previous = qInstallMessageHandler(capture);
        QQuickView view;
        sorvane::WindowManager::instance().attach(&view);
        bool rootWhenShown = false;
        int shows = 0;
        QObject::connect(&view, &QWindow::visibleChanged, &view, [&](bool visible) {
            if (!visible) return;
            ++shows;
            rootWhenShown = view.rootObject() != nullptr;
        });
        QVERIFY(sorvane::appMain(view, {}));
        QVERIFY(view.isVisible());
        QCOMPARE(shows, 1);
        QVERIFY(rootWhenShown);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Let the work after the first frame settle (its channel calls time out on their own).
        QTRY_VERIFY_WITH_TIMEOUT(g_log.filter("[Startup] First frame:").size() == 1, 10000);
        QTest::qWait(300);
        qInstallMessageHandler(previous);
        sorvane::WindowManager::instance().attach(nullptr);
    }
};

QTEST_MAIN(WindowShownWithRootTest)
#include "tst_window_shown_with_root.moc"
