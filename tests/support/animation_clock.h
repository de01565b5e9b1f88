#pragma once

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QCoreApplication>
#include <QPauseAnimation>

namespace sorvane::test {

// Drives every Qt and Qt Quick animation of the process by hand: while installed, animations move
// only when the test advances the clock, so a test compares them with its own time, never the wall
// clock's.
class AnimationClock : public QAnimationDriver {
public:
    // Qt's animation timer reads the wall clock whenever no driver is running, and an animation started
    // in that state is later advanced by the wall time until the driver starts (tens of milliseconds
    // on a loaded machine). An endless animation keeps this driver running, so only advanceBy() counts.
    AnimationClock() {
        install();
        m_keepRunning.setDuration(1000);
        m_keepRunning.setLoopCount(-1);
        m_keepRunning.start();
        QCoreApplication::processEvents();
    }
    ~AnimationClock() override {
        m_keepRunning.stop();
        uninstall();
    }

    // Moves the animations by `ms`, in frame-sized steps so that each frame is evaluated.
    void advanceBy(qint64 ms, qint64 frameMs = 16) {
        // A newly started animation starts the driver on a posted event: deliver it first.
        QCoreApplication::processEvents();
        while (ms > 0) {
            const qint64 step = qMin(ms, frameMs);
            m_elapsed += step;
            ms -= step;
            advance();
            QCoreApplication::processEvents();
        }
    }
    qint64 elapsed() const override { return m_elapsed; }

protected:
    void advance() override { advanceAnimation(); }

private:
    qint64 m_elapsed = 0;
    QPauseAnimation m_keepRunning;
};

}  // namespace sorvane::test
