#include "paced_clock.h"

#include <QElapsedTimer>

#include <algorithm>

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

PacedClock::TimeSource& timeSource() {
    static PacedClock::TimeSource source = &monotonicMs;
    return source;
}

}  // namespace

PacedClock::PacedClock(QObject* parent) : QObject(parent) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PacedClock::tick);
    restartTimer();
}

void PacedClock::setTimeSource(TimeSource source) { timeSource() = source ? std::move(source) : TimeSource(&monotonicMs); }

qint64 PacedClock::stepOrigin() const {
    // The time at which the current step would have begun: a restarted clock continues from it.
    return timeSource()() - static_cast<qint64>(m_step) * m_periodMs / m_steps;
}

void PacedClock::setRunning(bool running) {
    if (running == m_running) return;
    m_running = running;
    if (running) {
        m_originMs = stepOrigin();
        m_timer.start();
    } else {
        m_timer.stop();
    }
    Q_EMIT runningChanged();
}

void PacedClock::setPeriod(int ms) {
    ms = std::max(1, ms);
    if (ms == m_periodMs) return;
    m_periodMs = ms;
    m_originMs = stepOrigin();
    restartTimer();
    Q_EMIT periodChanged();
}

void PacedClock::setSteps(int steps) {
    steps = std::max(1, steps);
    if (steps == m_steps) return;
    // Keep the motion where it is: the same point of the turn in the new step count.
    const int step = static_cast<int>(static_cast<qint64>(m_step) * steps / m_steps);
    m_steps = steps;
    const bool moved = step != m_step;
    m_step = step;
    m_originMs = stepOrigin();
    restartTimer();
    Q_EMIT stepsChanged();
    if (moved) {
        ++m_changes;
        Q_EMIT valueChanged();
    }
}

void PacedClock::restartTimer() {
    // One wake-up per step; the step itself comes from the time, so a late timer never drifts.
    m_timer.setInterval(std::max(1, m_periodMs / m_steps));
    if (m_running) m_timer.start();
}

void PacedClock::tick() {
    if (!m_running) return;
    const qint64 elapsed = std::max<qint64>(0, timeSource()() - m_originMs);
    const int step = static_cast<int>((elapsed * m_steps / m_periodMs) % m_steps);
    if (step == m_step) return;
    m_step = step;
    ++m_changes;
    Q_EMIT valueChanged();
}

}  // namespace sorvane
