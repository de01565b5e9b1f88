#include "mpv_engine.h"

#include "core/platform/log.h"

#include <QDebug>
#include <QMetaObject>
#include <QRegularExpression>

#include "mpv_library.h"

#include <mpv/client.h>

#include <clocale>
#include <cstring>
#include <utility>

namespace sorvane {
namespace {

// Only reached once an engine exists, and an engine exists only when the library loaded.
const MpvApi& libmpv() { return *MpvLibrary::api(); }

enum ObservedProperty : uint64_t {
    kTimePos = 1,
    kDuration,
    kPause,
    kPausedForCache,
    kSeeking,
};

// The reply to a seek command: the seek is queued in mpv from then on.
constexpr uint64_t kSeekCommand = 100;

void setOption(mpv_handle* mpv, const char* name, const QByteArray& value) {
    const int rc = libmpv().setOptionString(mpv, name, value.constData());
    if (rc < 0)
        qDebug().noquote() << "[AudioPlayer] mpv option" << name << "refused:" << libmpv().errorString(rc);
}

QString endFileError(const mpv_event_end_file& end) {
    return QString::fromUtf8(libmpv().errorString(end.error));
}

}  // namespace

MpvEngine::MpvEngine(Options options, QObject* parent) : QObject(parent), m_options(std::move(options)) {
    // libmpv refuses to start when the numeric locale is not "C" (it parses option numbers with it).
    std::setlocale(LC_NUMERIC, "C");
    // Made once the library is there (it loads after the first frame); a call that needs mpv before
    // that waits for it. Settings given before are kept and applied to the new handle.
    MpvLibrary::whenLoaded(this, [this] { ensureHandle(); });
}

bool MpvEngine::ensureHandle() {
    if (!m_handleTried) {
        m_handleTried = true;
        createHandle();
    }
    return m_mpv != nullptr;
}

void MpvEngine::createHandle() {
    const Options& options = m_options;
    std::setlocale(LC_NUMERIC, "C");
    // Without the library there is no engine (MpvLibrary logs why).
    if (!MpvLibrary::api()) return;
    m_mpv = libmpv().create();
    if (!m_mpv) {
        qDebug().noquote() << "[AudioPlayer] mpv_create failed";
        return;
    }
    setOption(m_mpv, "config", "no");
    setOption(m_mpv, "terminal", "no");
    setOption(m_mpv, "input-default-bindings", "no");
    setOption(m_mpv, "input-vo-keyboard", "no");
    setOption(m_mpv, "osc", "no");
    setOption(m_mpv, "video", "no");
    setOption(m_mpv, "audio-display", "no");
    setOption(m_mpv, "idle", "yes");
    setOption(m_mpv, "keep-open", "no");
    // Read-ahead sized for audio: a network stream keeps a whole ordinary track (a 320 kbit/s MP3 of
    // four minutes is under 10 MiB) and a little of what has played, for seeking back; a local file is
    // read as it plays. mpv's own sizes (150 MiB ahead, 50 MiB behind, local files too) are for video.
    setOption(m_mpv, "cache", "auto");
    setOption(m_mpv, "demuxer-max-bytes", "16MiB");
    setOption(m_mpv, "demuxer-max-back-bytes", "8MiB");
    setOption(m_mpv, "network-timeout", QByteArray::number(options.networkTimeoutSeconds));
    setOption(m_mpv, "ytdl", "no");
    setOption(m_mpv, "load-scripts", "no");
    // The built-in scripts need a window or a terminal; each would start a Lua thread for nothing.
    setOption(m_mpv, "load-stats-overlay", "no");
    setOption(m_mpv, "load-osd-console", "no");
    setOption(m_mpv, "load-auto-profiles", "no");
    setOption(m_mpv, "audio-client-name", "sorvane");
    // Offer only the protocols the player opens on purpose.
    setOption(m_mpv, "load-unsafe-playlists", "no");
    if (!options.audioOutput.isEmpty()) setOption(m_mpv, "ao", options.audioOutput.toUtf8());
    // Without a sound server (or device) playback still runs, silent, instead of failing.
    else setOption(m_mpv, "audio-fallback-to-null", "yes");
    if (options.audioOutput == QLatin1String("pcm") && !options.pcmFile.isEmpty()) {
        setOption(m_mpv, "ao-pcm-file", options.pcmFile.toUtf8());
        setOption(m_mpv, "ao-pcm-waveheader", "yes");
    }

    const int rc = libmpv().initialize(m_mpv);
    if (rc < 0) {
        qDebug().noquote() << "[AudioPlayer] mpv_initialize failed:" << libmpv().errorString(rc);
        libmpv().terminateDestroy(m_mpv);
        m_mpv = nullptr;
        return;
    }
    libmpv().requestLogMessages(m_mpv, options.logLevel.constData());
    applyPendingSettings();
    m_defaultUserAgent = property("user-agent").toUtf8();
    libmpv().observeProperty(m_mpv, kTimePos, "time-pos", MPV_FORMAT_DOUBLE);
    libmpv().observeProperty(m_mpv, kDuration, "duration", MPV_FORMAT_DOUBLE);
    libmpv().observeProperty(m_mpv, kPause, "pause", MPV_FORMAT_FLAG);
    libmpv().observeProperty(m_mpv, kPausedForCache, "paused-for-cache", MPV_FORMAT_FLAG);
    libmpv().observeProperty(m_mpv, kSeeking, "seeking", MPV_FORMAT_FLAG);
    libmpv().setWakeupCallback(m_mpv, &MpvEngine::wakeup, this);
}

MpvEngine::~MpvEngine() {
    if (!m_mpv) return;
    libmpv().setWakeupCallback(m_mpv, nullptr, nullptr);
    libmpv().terminateDestroy(m_mpv);
    m_mpv = nullptr;
}

void MpvEngine::wakeup(void* context) {
    // Runs on an mpv thread: never call mpv here, only ask the owner's thread to drain.
    auto* self = static_cast<MpvEngine*>(context);
    if (self->m_drainPosted.exchange(true)) return;
    QMetaObject::invokeMethod(self, &MpvEngine::drain, Qt::QueuedConnection);
}

void MpvEngine::drain() {
    m_drainPosted.store(false);
    while (m_mpv) {
        mpv_event* event = libmpv().waitEvent(m_mpv, 0);
        if (!event || event->event_id == MPV_EVENT_NONE) break;
        handleEvent(*event);
    }
}

quint64 MpvEngine::open(const QUrl& url, const StreamHeaders& headers, double startSeconds, bool paused) {
    const quint64 serial = ++m_openSerial;
    if (!ensureHandle()) {
        QMetaObject::invokeMethod(
            this, [this, serial] { Q_EMIT openFinished(serial, false, QStringLiteral("engine unavailable")); },
            Qt::QueuedConnection);
        return serial;
    }
    // Per-file values are set as global options right before the load; every open sets all of them.
    QList<QByteArray> fields;
    QByteArray userAgent = m_defaultUserAgent;
    for (const auto& [name, value] : headers) {
        // mpv sends a User-Agent of its own; a second one in the extra fields would make two.
        if (name.compare("User-Agent", Qt::CaseInsensitive) == 0)
            userAgent = value;
        else
            fields.append(name + ": " + value);
    }
    libmpv().setPropertyString(m_mpv, "user-agent", userAgent.constData());
    mpv_node_list list{};
    QList<QByteArray> storage = fields;
    std::vector<mpv_node> items(static_cast<size_t>(storage.size()));
    for (qsizetype i = 0; i < storage.size(); ++i) {
        items[static_cast<size_t>(i)].format = MPV_FORMAT_STRING;
        items[static_cast<size_t>(i)].u.string = storage[i].data();
    }
    list.num = static_cast<int>(items.size());
    list.values = items.data();
    mpv_node headerNode{};
    headerNode.format = MPV_FORMAT_NODE_ARRAY;
    headerNode.u.list = &list;
    libmpv().setProperty(m_mpv, "http-header-fields", MPV_FORMAT_NODE, &headerNode);

    const QByteArray start = startSeconds > 0 ? QByteArray::number(startSeconds, 'f', 3) : QByteArray("none");
    libmpv().setPropertyString(m_mpv, "start", start.constData());
    setPaused(paused);

    const QByteArray target = url.isLocalFile() ? url.toLocalFile().toUtf8() : url.toString(QUrl::FullyEncoded).toUtf8();
    QByteArray command = "loadfile";
    QByteArray mode = "replace";
    mpv_node words[3];
    char* texts[] = {command.data(), const_cast<char*>(target.constData()), mode.data()};
    for (int i = 0; i < 3; ++i) {
        words[i].format = MPV_FORMAT_STRING;
        words[i].u.string = texts[i];
    }
    mpv_node_list wordList{};
    wordList.num = 3;
    wordList.values = words;
    mpv_node commandNode{};
    commandNode.format = MPV_FORMAT_NODE_ARRAY;
    commandNode.u.list = &wordList;
    mpv_node result{};
    const int rc = libmpv().commandNode(m_mpv, &commandNode, &result);
    qint64 entry = -1;
    if (rc >= 0 && result.format == MPV_FORMAT_NODE_MAP && result.u.list) {
        for (int i = 0; i < result.u.list->num; ++i)
            if (qstrcmp(result.u.list->keys[i], "playlist_entry_id") == 0 &&
                result.u.list->values[i].format == MPV_FORMAT_INT64)
                entry = result.u.list->values[i].u.int64;
    }
    if (rc >= 0) libmpv().freeNodeContents(&result);
    if (rc < 0 || entry < 0) {
        const QString error = QString::fromUtf8(libmpv().errorString(rc < 0 ? rc : MPV_ERROR_GENERIC));
        QMetaObject::invokeMethod(
            this, [this, serial, error] { Q_EMIT openFinished(serial, false, error); }, Qt::QueuedConnection);
        return serial;
    }
    // Only the newest open counts; events of the entries it replaced are dropped by their id.
    for (auto it = m_entrySerials.begin(); it != m_entrySerials.end();) {
        if (it.key() != m_currentEntry)
            it = m_entrySerials.erase(it);
        else
            ++it;
    }
    m_entrySerials.insert(entry, serial);
    m_seekPending = false;
    m_seekAfterLoad = -1;
    m_latestEntry = entry;
    m_loading = true;
    m_position = startSeconds > 0 ? startSeconds : 0;
    m_duration = 0;
    setBuffering(true);
    return serial;
}

void MpvEngine::stop() {
    // Without a handle nothing is loaded.
    if (!m_mpv) return;
    const char* args[] = {"stop", nullptr};
    libmpv().command(m_mpv, args);
}

void MpvEngine::setPaused(bool paused) {
    if (m_mpv) {
        int flag = paused ? 1 : 0;
        libmpv().setProperty(m_mpv, "pause", MPV_FORMAT_FLAG, &flag);
    }
    // The property event confirms it later; callers read the new state at once.
    if (m_paused != paused) {
        m_paused = paused;
        Q_EMIT pausedChanged(paused);
    }
}

void MpvEngine::seek(double seconds) {
    if (!m_mpv) return;
    if (m_loading) {
        // mpv refuses a seek until the file is open: it is made once the file is.
        m_seekAfterLoad = qMax(0.0, seconds);
        m_position = m_seekAfterLoad;
        return;
    }
    if (!m_hasMedia) return;
    const QByteArray target = QByteArray::number(qMax(0.0, seconds), 'f', 3);
    const char* args[] = {"seek", target.constData(), "absolute", nullptr};
    libmpv().commandAsync(m_mpv, kSeekCommand, args);
    ++m_seeksQueued;
    m_position = qMax(0.0, seconds);
    // Reports still under way from before the seek would jump the position back.
    m_seekPending = true;
}

void MpvEngine::setVolume(double volume) {
    double v = qBound(0.0, volume, 100.0);
    m_pendingVolume = v;
    if (m_mpv) libmpv().setProperty(m_mpv, "volume", MPV_FORMAT_DOUBLE, &v);
}

void MpvEngine::setSpeed(double speed) {
    double v = speed;
    m_pendingSpeed = v;
    if (m_mpv) libmpv().setProperty(m_mpv, "speed", MPV_FORMAT_DOUBLE, &v);
}

bool MpvEngine::setAudioFilter(const QString& chain) {
    const QByteArray value = chain.toUtf8();
    if (!m_mpv) {
        // Applied (and checked) when the handle is made.
        m_pendingAudioFilter = value;
        return !m_handleTried;
    }
    const int rc = libmpv().setPropertyString(m_mpv, "af", value.constData());
    if (rc < 0) {
        qDebug().noquote() << "[AudioPlayer] Audio filter refused:" << libmpv().errorString(rc);
        return false;
    }
    return true;
}

QString MpvEngine::audioFilter() const { return property("af"); }

void MpvEngine::applyPendingSettings() {
    if (m_pendingVolume) libmpv().setProperty(m_mpv, "volume", MPV_FORMAT_DOUBLE, &*m_pendingVolume);
    if (m_pendingSpeed) libmpv().setProperty(m_mpv, "speed", MPV_FORMAT_DOUBLE, &*m_pendingSpeed);
    if (m_paused) {
        int flag = 1;
        libmpv().setProperty(m_mpv, "pause", MPV_FORMAT_FLAG, &flag);
    }
    if (m_pendingAudioFilter) {
        const QByteArray chain = *std::exchange(m_pendingAudioFilter, std::nullopt);
        if (const int rc = libmpv().setPropertyString(m_mpv, "af", chain.constData()); rc < 0)
            qDebug().noquote() << "[AudioPlayer] Audio filter refused:" << libmpv().errorString(rc);
    }
}

QString MpvEngine::property(const char* name) const {
    if (!isValid()) return {};
    char* value = libmpv().getPropertyString(m_mpv, name);
    if (!value) return {};
    QString result = QString::fromUtf8(value);
    libmpv().free(value);
    return result;
}

void MpvEngine::setBuffering(bool buffering) {
    if (m_buffering == buffering) return;
    m_buffering = buffering;
    Q_EMIT bufferingChanged(buffering);
}

void MpvEngine::setHasMedia(bool hasMedia) {
    if (m_hasMedia == hasMedia) return;
    m_hasMedia = hasMedia;
    Q_EMIT hasMediaChanged(hasMedia);
}

void MpvEngine::handleEvent(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_START_FILE: {
        const auto* start = static_cast<const mpv_event_start_file*>(event.data);
        if (start && start->playlist_entry_id == m_latestEntry) {
            m_currentEntry = start->playlist_entry_id;
            m_startedSerial = m_entrySerials.value(m_currentEntry);
        }
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        if (!isCurrent()) break;
        m_loading = false;
        setHasMedia(true);
        setBuffering(m_cacheWait);
        if (m_seekAfterLoad >= 0) {
            const double target = m_seekAfterLoad;
            m_seekAfterLoad = -1;
            seek(target);
        }
        Q_EMIT openFinished(m_startedSerial, true, {});
        break;
    case MPV_EVENT_COMMAND_REPLY:
        if (event.reply_userdata == kSeekCommand && m_seeksQueued > 0) {
            --m_seeksQueued;
            // A refused seek brings no restart.
            if (event.error < 0 && m_seeksQueued == 0) m_seekPending = false;
        }
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        // A restart before the seek command was taken (the file's own start, an earlier seek)
        // still reports the old place.
        if (m_seeksQueued == 0) m_seekPending = false;
        if (isCurrent()) setBuffering(m_cacheWait);
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (!end) break;
        const qint64 entry = end->playlist_entry_id;
        const quint64 serial = m_entrySerials.take(entry);
        EndReason reason = EndReason::Stopped;
        QString error;
        if (end->reason == MPV_END_FILE_REASON_EOF) {
            reason = EndReason::Eof;
        } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
            reason = EndReason::Error;
            error = endFileError(*end);
        }
        if (entry == m_currentEntry) {
            m_currentEntry = -1;
            setHasMedia(false);
        }
        if (entry == m_latestEntry) {
            // The newest file ended: at its end, by an error, or before it ever loaded.
            const bool wasLoading = m_loading;
            m_loading = false;
            m_cacheWait = false;
            setBuffering(false);
            if (wasLoading) Q_EMIT openFinished(serial, false, error.isEmpty() ? QStringLiteral("stopped") : error);
        }
        if (serial != 0) Q_EMIT ended(serial, reason, error);
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* prop = static_cast<const mpv_event_property*>(event.data);
        if (!prop) break;
        switch (event.reply_userdata) {
        case kTimePos:
            if (prop->format == MPV_FORMAT_DOUBLE && isCurrent() && m_hasMedia && !m_seekPending) {
                m_position = *static_cast<double*>(prop->data);
                Q_EMIT positionChanged(m_position);
            }
            break;
        case kDuration: {
            const double d = prop->format == MPV_FORMAT_DOUBLE ? *static_cast<double*>(prop->data) : 0.0;
            if (isCurrent() && d != m_duration) {
                m_duration = d;
                Q_EMIT durationChanged(d);
            }
            break;
        }
        case kPause:
            if (prop->format == MPV_FORMAT_FLAG) {
                const bool paused = *static_cast<int*>(prop->data) != 0;
                if (paused != m_paused) {
                    m_paused = paused;
                    Q_EMIT pausedChanged(paused);
                }
            }
            break;
        case kPausedForCache:
            if (prop->format == MPV_FORMAT_FLAG) {
                m_cacheWait = *static_cast<int*>(prop->data) != 0;
                if (!m_loading) setBuffering(m_cacheWait);
            }
            break;
        default:
            break;
        }
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* msg = static_cast<const mpv_event_log_message*>(event.data);
        if (!msg) break;
        // Beyond http(s), ffmpeg names tcp://, tls:// and other addresses of the stream.
        static const QRegularExpression anyAddress(QStringLiteral(R"([a-z][a-z0-9+.-]*://[^\s"'<>]+)"),
                                                   QRegularExpression::CaseInsensitiveOption);
        QString text = redactStreamUrls(QString::fromUtf8(msg->text).trimmed());
        text.replace(anyAddress, QString::fromLatin1(kRedactedStreamUrl));
        const QString level = QString::fromUtf8(msg->level);
        const QString prefix = QString::fromUtf8(msg->prefix);
        qDebug().noquote() << "[AudioPlayer] mpv" << level << prefix + QStringLiteral(":") << text;
        Q_EMIT logMessage(level, prefix, text);
        break;
    }
    case MPV_EVENT_SHUTDOWN:
        break;
    default:
        break;
    }
}

}  // namespace sorvane
