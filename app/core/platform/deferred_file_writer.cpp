#include "deferred_file_writer.h"

#include "json_file.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThreadPool>
#include <QWaitCondition>

namespace sorvane {
namespace {

// One worker for every store: writes reach the disk in the order they were handed over.
QThreadPool& writerPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(5000);
        return p;
    }();
    return *pool;
}

// Never destroyed: stores that live in statics go after it at exit.
QSet<DeferredFileWriter*>& liveWriters() {
    static auto* writers = new QSet<DeferredFileWriter*>;
    return *writers;
}

}  // namespace

struct DeferredFileWriter::State {
    QMutex mutex;  // held for a whole write
    QWaitCondition idle;
    int queued = 0;
    quint64 written = 0;  // generation of the text on disk
};

DeferredFileWriter::DeferredFileWriter(QString path, QString component, bool ownerOnly, QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_component(std::move(component)), m_ownerOnly(ownerOnly),
      m_state(std::make_shared<State>()) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDefaultDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &DeferredFileWriter::startWrite);
    liveWriters().insert(this);
}

DeferredFileWriter::~DeferredFileWriter() {
    liveWriters().remove(this);
    flush();
    waitForIdle();
}

void DeferredFileWriter::schedule(Producer produce) {
    m_pending = std::move(produce);
    ++m_generation;
    // Without an event loop (a tool, a store used before the application exists) nothing would fire.
    if (!QCoreApplication::instance()) {
        flush();
        return;
    }
    if (!m_timer.isActive()) m_timer.start();
}

void DeferredFileWriter::startWrite() {
    if (!m_pending) return;
    Producer produce = std::move(m_pending);
    m_pending = nullptr;
    const quint64 generation = m_generation;
    std::shared_ptr<State> state = m_state;
    {
        QMutexLocker lock(&state->mutex);
        ++state->queued;
    }
    writerPool().start([state, produce = std::move(produce), generation, path = m_path, component = m_component,
                        ownerOnly = m_ownerOnly] {
        QMutexLocker lock(&state->mutex);
        if (generation > state->written) {
            if (!writeFileAtomically(path, produce(), ownerOnly))
                qWarning().noquote() << component << "Cannot write" << path;
            state->written = generation;
        }
        if (--state->queued == 0) state->idle.wakeAll();
    });
}

bool DeferredFileWriter::flush() {
    m_timer.stop();
    if (!m_pending) return true;
    Producer produce = std::move(m_pending);
    m_pending = nullptr;
    QMutexLocker lock(&m_state->mutex);
    const bool ok = writeFileAtomically(m_path, produce(), m_ownerOnly);
    if (!ok) qWarning().noquote() << m_component << "Cannot write" << m_path;
    // Writes still queued carry older text and are dropped.
    m_state->written = m_generation;
    return ok;
}

void DeferredFileWriter::waitForIdle() {
    QMutexLocker lock(&m_state->mutex);
    while (m_state->queued > 0) m_state->idle.wait(&m_state->mutex);
}

void DeferredFileWriter::flushAll() {
    const QSet<DeferredFileWriter*> writers = liveWriters();
    for (DeferredFileWriter* writer : writers) {
        writer->flush();
        writer->waitForIdle();
    }
}

}  // namespace sorvane
