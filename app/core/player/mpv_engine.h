#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <atomic>
#include <optional>

struct mpv_handle;
struct mpv_event;

namespace sorvane {

using StreamHeaders = QList<QPair<QByteArray, QByteArray>>;

struct MpvEngineOptions {
    // "null" (timed, silent), "pcm" (untimed, written to `pcmFile`) or empty for the system default.
    QString audioOutput;
    QString pcmFile;
    int networkTimeoutSeconds = 15;
    // The level of mpv log messages that become log lines.
    QByteArray logLevel = "warn";
};

// One libmpv handle driven from the Qt event loop. libmpv wakes us from its own threads; the wakeup
// only posts a queued drain, and every mpv call happens on the thread that owns this object.
class MpvEngine : public QObject {
    Q_OBJECT
public:
    using Options = MpvEngineOptions;

    enum class EndReason { Eof, Error, Stopped };
    Q_ENUM(EndReason)

    explicit MpvEngine(Options options = {}, QObject* parent = nullptr);
    ~MpvEngine() override;

    // Whether the engine works (waits for libmpv when it is still loading).
    bool isValid() const { return const_cast<MpvEngine*>(this)->ensureHandle(); }

    // Opens `url` in place of the current media. `startSeconds` <= 0 starts at the beginning.
    // Returns the open's serial, which the openFinished() and ended() signals carry.
    quint64 open(const QUrl& url, const StreamHeaders& headers, double startSeconds, bool paused);
    // Unloads the media.
    void stop();
    void setPaused(bool paused);
    void seek(double seconds);
    void setVolume(double volume);  // 0..100
    void setSpeed(double speed);
    // An mpv audio filter chain ("" clears it).
    bool setAudioFilter(const QString& chain);
    QString audioFilter() const;

    bool hasMedia() const { return m_hasMedia; }
    bool isPaused() const { return m_paused; }
    bool isBuffering() const { return m_buffering; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    quint64 currentSerial() const { return m_openSerial; }

    // A string property of the engine (for diagnostics and tests).
    QString property(const char* name) const;

Q_SIGNALS:
    void positionChanged(double seconds);
    void durationChanged(double seconds);
    void pausedChanged(bool paused);
    void bufferingChanged(bool buffering);
    void hasMediaChanged(bool hasMedia);
    // The file of `serial` was opened (ok) or failed before playing (error text).
    void openFinished(quint64 serial, bool ok, const QString& error);
    // The file of `serial` ended: at its end, by an error or because it was stopped or replaced.
    void ended(quint64 serial, sorvane::MpvEngine::EndReason reason, const QString& error);
    void logMessage(const QString& level, const QString& prefix, const QString& text);

private:
    static void wakeup(void* context);
    void drain();
    void handleEvent(const mpv_event& event);
    void setBuffering(bool buffering);
    void setHasMedia(bool hasMedia);
    bool isCurrent() const { return m_currentEntry >= 0 && m_currentEntry == m_latestEntry; }

    // The handle is made once libmpv has loaded (MpvLibrary), or at the first call that needs it.
    bool ensureHandle();
    void createHandle();
    void applyPendingSettings();

    Options m_options;
    bool m_handleTried = false;
    // Given before the handle existed.
    std::optional<double> m_pendingVolume;
    std::optional<double> m_pendingSpeed;
    std::optional<QByteArray> m_pendingAudioFilter;
    mpv_handle* m_mpv = nullptr;
    std::atomic_bool m_drainPosted{false};
    quint64 m_openSerial = 0;       // serial of the last open()
    quint64 m_startedSerial = 0;    // serial whose file mpv is playing now
    qint64 m_latestEntry = -1;      // mpv playlist entry of the newest open
    qint64 m_currentEntry = -1;     // mpv playlist entry that started and is loaded or loading
    QHash<qint64, quint64> m_entrySerials;
    QByteArray m_defaultUserAgent;
    bool m_hasMedia = false;
    bool m_paused = false;
    bool m_buffering = false;
    bool m_loading = false;
    bool m_cacheWait = false;
    bool m_seekPending = false;
    double m_seekAfterLoad = -1;  // a seek asked for while the file was still opening
    int m_seeksQueued = 0;        // seek commands mpv has not answered yet
    double m_position = 0;
    double m_duration = 0;
};

}  // namespace sorvane
