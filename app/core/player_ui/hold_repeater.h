#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace sorvane {

// Press-and-hold on a step button: one step on the press, then after 300 ms one more every 40 ms
// until release. Steps are counted from the press time, so a late timer catches up instead of
// slowing the climb; each step reads the value afresh, and a step outside the range does nothing.
class HoldRepeater : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 300;
    static constexpr int kRepeatMs = 40;
    using TimeSource = std::function<qint64()>;

    explicit HoldRepeater(QObject* parent = nullptr);

    // Stops any running repeat and performs `step` once at once.
    void press(std::function<void()> step);
    // Release, cancel or close: no further steps.
    void release();
    bool holding() const { return static_cast<bool>(m_step); }
    int stepsDone() const { return m_done; }

    // Milliseconds of a monotonic clock; tests drive it and call tick() themselves.
    void setTimeSource(TimeSource source) { m_now = std::move(source); }
    // Performs the steps that are due by now.
    void tick();

private:
    TimeSource m_now;
    std::function<void()> m_step;
    qint64 m_pressedAt = 0;
    int m_done = 0;
    QTimer m_delay;
    QTimer m_repeat;
};

}  // namespace sorvane
