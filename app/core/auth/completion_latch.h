#pragma once

#include <QObject>

namespace sorvane {

// Something awaitable that several coroutines wait on until one side reports that a result is in.
class CompletionLatch : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return m_done; }
    void release() {
        if (m_done) return;
        m_done = true;
        Q_EMIT done();
    }

Q_SIGNALS:
    void done();

private:
    bool m_done = false;
};

}  // namespace sorvane
