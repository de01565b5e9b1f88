#pragma once

#include <QObject>

namespace sorvane {

// One result that coroutines wait on (with a limit) until one side releases it.
class JamLatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool isDone() const { return m_done; }
    bool result() const { return m_result; }
    void release(bool result) {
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

}  // namespace sorvane
