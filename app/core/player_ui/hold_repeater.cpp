/*
 * Runs a step at once on press and repeats it while held, with two timers that only wake tick().
 * The number of steps owed comes from the elapsed time, and a step may itself call release(), so
 * m_step is checked again after each one.
 */
#include "core/player_ui/hold_repeater.h"

#include <QElapsedTimer>

namespace sorvane {

namespace {
qint64 monotonicMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
}  // namespace

HoldRepeater::HoldRepeater(QObject* parent) : QObject(parent), m_now(monotonicMs) {
    m_delay.setSingleShot(true);
    m_delay.setInterval(kDelayMs);
    m_repeat.setInterval(kRepeatMs);
    connect(&m_delay, &QTimer::timeout, this, [this] {
        tick();
        if (m_step) m_repeat.start();
    });
    connect(&m_repeat, &QTimer::timeout, this, &HoldRepeater::tick);
}

void HoldRepeater::press(std::function<void()> step) {
    release();
    m_step = std::move(step);
    m_pressedAt = m_now();
    m_done = 1;
    // The step may release (a popover closing under the press): keep a copy to call.
    auto first = m_step;
    first();
    if (m_step) m_delay.start();
}

void HoldRepeater::release() {
    m_delay.stop();
    m_repeat.stop();
    m_step = nullptr;
}

void HoldRepeater::tick() {
    if (!m_step) return;
    const qint64 held = m_now() - m_pressedAt;
    // Counts the first step too: held for 425 ms gives 1 + 125 / 40 = 4, so with two done the loop
    // performs two more.
    const int due = held < kDelayMs + kRepeatMs ? 1 : 1 + static_cast<int>((held - kDelayMs) / kRepeatMs);
    while (m_done < due && m_step) {
        ++m_done;
        auto step = m_step;
        step();
    }
}

}  // namespace sorvane
