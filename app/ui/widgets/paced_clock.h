#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QTimer>

#include <functional>

namespace sorvane {

// The clock of a continuous motion (a wave, a breathing logo): `value` goes round from 0 to 1 once
// per `period` ms in `steps` equal steps, and moves only while `running`. The owner binds `running`
// to being on screen and picks `steps` from how far the motion travels on screen, so the window
// redraws as often as something visibly moves instead of at the display's rate. A stopped clock
// keeps its value and goes on from there.
class PacedClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(int period READ period WRITE setPeriod NOTIFY periodChanged)
    Q_PROPERTY(int steps READ steps WRITE setSteps NOTIFY stepsChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(int changes READ changes NOTIFY valueChanged)

public:
    using TimeSource = std::function<qint64()>;

    explicit PacedClock(QObject* parent = nullptr);

    bool running() const { return m_running; }
    void setRunning(bool running);
    int period() const { return m_periodMs; }
    void setPeriod(int ms);
    int steps() const { return m_steps; }
    void setSteps(int steps);
    double value() const { return static_cast<double>(m_step) / m_steps; }
    // How often the value has moved (what the views redrew for it).
    int changes() const { return m_changes; }

    // Milliseconds of a monotonic clock; tests drive it and call tick() themselves.
    static void setTimeSource(TimeSource source);
    // Reads the time and moves the value to its step (the timer calls it).
    Q_INVOKABLE void tick();
    int timerInterval() const { return m_timer.interval(); }

Q_SIGNALS:
    void runningChanged();
    void periodChanged();
    void stepsChanged();
    void valueChanged();

private:
    void restartTimer();
    qint64 stepOrigin() const;

    QTimer m_timer;
    bool m_running = false;
    int m_periodMs = 1000;
    int m_steps = 60;
    int m_step = 0;
    qint64 m_originMs = 0;  // when step 0 of the current turn began
    int m_changes = 0;
};

}  // namespace sorvane
