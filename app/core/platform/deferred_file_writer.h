#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace sorvane {

// Writes one file a short moment after the last change, on a worker thread, so that a burst of
// changes (volume steps, a like after a like) costs the UI thread only the hand-over. The text is
// produced on the worker too: `produce` must capture copies of what it writes (Qt's implicitly shared
// values are cheap to copy and safe to read there). The latest change always wins: an older write that
// is still queued when a newer one has landed is dropped. Writes are atomic (see json_file.h).
class DeferredFileWriter : public QObject {
    Q_OBJECT
public:
    using Producer = std::function<QByteArray()>;
    static constexpr int kDefaultDelayMs = 250;

    // `component` prefixes the log line of a failed write, e.g. "[SettingsStore]".
    DeferredFileWriter(QString path, QString component, bool ownerOnly = false, QObject* parent = nullptr);
    // Writes what is still pending, on the calling thread.
    ~DeferredFileWriter() override;

    QString path() const { return m_path; }
    void setDelayMs(int ms) { m_timer.setInterval(ms); }

    // Replaces the pending text; the write starts after the delay.
    void schedule(Producer produce);
    bool hasPending() const { return static_cast<bool>(m_pending); }
    // Writes the pending text now, on the calling thread, after any write in progress. True when
    // nothing was pending or the file was written.
    bool flush();
    // Waits for a write in progress on the worker (for tests and the shut-down).
    void waitForIdle();

    // Every writer alive in the process writes what it holds (the shut-down calls this).
    static void flushAll();

private:
    struct State;
    void startWrite();

    QString m_path;
    QString m_component;
    bool m_ownerOnly;
    QTimer m_timer;
    Producer m_pending;
    quint64 m_generation = 0;
    std::shared_ptr<State> m_state;
};

}  // namespace sorvane
