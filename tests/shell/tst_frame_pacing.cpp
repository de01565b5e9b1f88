// Under the software scene graph a paced window draws a change that comes between two animation ticks
// with the next tick's frame while a ticker runs, and at once when none runs; a held change is never
// lost, also when the last ticker stops before its tick.
#include "animation_clock.h"
#include "ui/widgets/frame_ticker/frame_pacer.h"
#include "ui/widgets/frame_ticker/frame_ticker.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QtTest>

using namespace sorvane;

class TestFramePacing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void changeBetweenTicksWaitsForTheTick() {
        QQuickWindow window;
        window.resize(120, 80);
        frame_pacing::hold(window);
        frame_pacing::hold(window);  // a second call adds no second hold
        int frames = 0;
        connect(&window, &QQuickWindow::frameSwapped, this, [&] { ++frames; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(frames > 0);

        test::AnimationClock clock;
        FrameTicker ticker([] {});
        ticker.setRunning(true);
        clock.advanceBy(16);
        QTest::qWait(50);

        frames = 0;
        window.update();
        QTest::qWait(100);
        QCOMPARE(frames, 0);  // held: no tick yet
        clock.advanceBy(16);
        QTRY_COMPARE(frames, 1);

        // Held, then the last ticker stops: drawn without a tick.
        frames = 0;
        window.update();
        QTest::qWait(50);
        QCOMPARE(frames, 0);
        ticker.setRunning(false);
        QTRY_COMPARE(frames, 1);

        // Nothing ticking: drawn as it comes.
        frames = 0;
        window.update();
        QTRY_COMPARE_WITH_TIMEOUT(frames, 1, 1000);
    }
};

QTEST_MAIN(TestFramePacing)
#include "tst_frame_pacing.moc"
