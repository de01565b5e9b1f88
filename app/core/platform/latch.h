#pragma once

#include <QObject>

namespace sorvane {

// One result that coroutines wait on (with a limit, through qCoro(&latch, &Latch::done, limit), or
// without) until one side releases it; a later release changes nothing.
class Latch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool isDone() const { return m_done; }
    bool result() const { return m_result; }
    void release(bool result = true) {
        if (m_done) return;
        m_done = true;
        m_result = result;
        Q_EMIT done();
    }

Q_SIGNALS:
    void done();

private:
    bool m_done = false;
    bool m_result = false;
};

// Wakes the coroutines waiting on it each time it is rung (a race that looks again at every answer).
class WakeSignal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void ring() { Q_EMIT rung(); }

Q_SIGNALS:
    void rung();
};

}  // namespace sorvane
