/*
 * Keeps the activity shown in Discord in step with the player. Player notifications are compared
 * with the last seen state and start a debounce timer; when it fires, one update at a time reads
 * the player afresh, builds an activity and sends it through the current connection. Connection
 * events set the ready flag, without which no update is sent, and a lost or failed connection
 * starts the reconnect timer. Coroutines can outlive the service or its connection, so they hold
 * guarded pointers and check them after a wait before using members again.
 */
#include "core/discord/discord_rpc_service.h"

#include "core/discord/discord_ipc_connection.h"
#include "core/jam/jam_service.h"
#include "core/platform/log.h"
#include "core/platform/settings_store.h"
#include "core/player/audio_player_service.h"
#include "core/server_api/sorvane_api_config.h"

#include <QCoreApplication>
#include <QDebug>
#include <QUrl>

namespace sorvane {

namespace {

void log(const QString& line) { qDebug().noquote() << QStringLiteral("[DiscordRPC] ") + line; }

// The application's player service behind PresencePlayer.
class AudioPlayerPresence final : public PresencePlayer {
public:
    explicit AudioPlayerPresence(AudioPlayerService* player) : m_player(player) {}
    std::optional<Track> currentTrack() const override { return m_player ? m_player->currentTrack() : std::nullopt; }
    bool isPlaying() const override { return m_player && m_player->isPlaying(); }
    bool isBuffering() const override { return m_player && m_player->isBuffering(); }
    qint64 positionMs() const override { return m_player ? m_player->positionMs() : 0; }
    qint64 durationMs() const override { return m_player ? m_player->durationMs() : 0; }
    int addListener(std::function<void()> callback) override {
        // The answer -1 means no registration; the service removes a listener only for ids from 0
        // up.
        return m_player ? m_player->addListener(std::move(callback)) : -1;
    }
    void removeListener(int id) override {
        if (m_player) m_player->removeListener(id);
    }

private:
    // Held weakly: once the player is destroyed the adapter answers no track, not playing and zero
    // times instead of reaching into it.
    QPointer<AudioPlayerService> m_player;
};

// Only a web address may travel to Discord as an image: a local cover's path would show the user's
// folders to everyone who sees the profile, and no image would come of it.
bool isWebImage(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
           !parsed.host().isEmpty();
}

void cancel(Clock::Cancel& timer) {
    // The handle is emptied before it is called, so a timer is cancelled at most once; an empty
    // handle is left alone.
    if (timer) std::exchange(timer, {})();
}

}  // namespace

DiscordRpcOptions DiscordRpcOptions::standard() {
    DiscordRpcOptions options;
    // These functions are called at each use, not once here, so a changed setting or room counts
    // from the next attempt or activity.
    options.socketPaths = [] { return discord::IpcConnection::standardSocketPaths(); };
    options.clientId = [] {
        const std::optional<QString> stored = SettingsStore::instance().getString(QLatin1String(DiscordRpcService::kClientIdKey));
        // A stored " 42 " is used as "42"; a blank one counts as not set.
        return stored && !stored->trimmed().isEmpty() ? stored->trimmed() : QStringLiteral(SORVANE_DISCORD_CLIENT_ID);
    };
    options.siteUrl = [] { return QStringLiteral("https://") + SorvaneApiConfig::ownDomain(); };
    options.roomCode = [] {
        const std::optional<JamRoomState>& room = JamService::instance().room();
        return room ? room->code : QString();
    };
    return options;
}

DiscordRpcService::DiscordRpcService(DiscordRpcOptions options, QObject* parent)
    : ObservableService(parent), m_options(std::move(options)) {}

DiscordRpcService::~DiscordRpcService() {
    cancelTimers();
    // The listener captures this service, so it must be gone from the player before the service
    // is. After dispose() there is no player left and this does nothing.
    if (m_player && m_listenerId >= 0) m_player->removeListener(m_listenerId);
    closeConnection();
}

DiscordRpcService& DiscordRpcService::instance() {
    // The application object becomes the owner, so it must exist before the first call, and the
    // reference must not be used after it is destroyed.
    static auto* service = new DiscordRpcService(DiscordRpcOptions::standard(), QCoreApplication::instance());
    return *service;
}

void DiscordRpcService::init(AudioPlayerService* player) {
    init(player ? std::make_shared<AudioPlayerPresence>(player) : nullptr);
}

void DiscordRpcService::init(std::shared_ptr<PresencePlayer> player) {
    // A repeated init must take the listener off the old player before m_player is replaced, since
    // the id belongs to that player.
    if (m_player && m_listenerId >= 0) m_player->removeListener(m_listenerId);
    m_listenerId = -1;
    m_player = std::move(player);
    m_enabled = SettingsStore::instance().getBool(QLatin1String(kEnabledKey)).value_or(true);
    if (m_player) m_listenerId = m_player->addListener([this] { onPlayerStateChanged(); });
    // The task is not awaited: the attempt goes on by itself, and a failed start is caught inside
    // it.
    if (m_enabled) connectToDiscord();
}

void DiscordRpcService::dispose() {
    cancelTimers();
    m_activityStartMs.reset();
    if (m_player && m_listenerId >= 0) m_player->removeListener(m_listenerId);
    m_listenerId = -1;
    m_player.reset();
    closeConnection();
    setReady(false);
}

void DiscordRpcService::setEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    Q_EMIT changed();
    SettingsStore::instance().setBool(QLatin1String(kEnabledKey), enabled);
    if (enabled) {
        connectToDiscord();
        return;
    }
    cancelTimers();
    m_activityStartMs.reset();
    // The activity goes from the profile now, then the connection: a clear that fails changes nothing.
    QPointer<discord::IpcConnection> connection = std::exchange(m_connection, nullptr);
    // m_connection is already empty, so whatever the old connection still signals fails the
    // current() check and starts no reconnect.
    setReady(false);
    if (!connection) return;
    // The connection is a parameter and not a capture: parameters live in the coroutine's frame,
    // while captures would die with this temporary lambda at the first wait.
    [](QPointer<discord::IpcConnection> connection) -> QCoro::Task<> {
        try {
            if (connection && connection->state() == discord::IpcConnection::State::connected)
                co_await connection->clearActivity();
        } catch (const std::exception&) {
        }
        // Checked again because the connection may have been destroyed during the clear. One still
        // connecting skips the clear, and the close makes its start fail.
        if (connection) {
            connection->close();
            connection->deleteLater();
        }
    }(connection);
}

void DiscordRpcService::closeConnection() {
    // m_connection is emptied before the close. The close resumes a pending start with a failure,
    // and connectToDiscord() then sees that the connection is no longer current and plans no new
    // attempt.
    if (discord::IpcConnection* connection = std::exchange(m_connection, nullptr)) {
        connection->close();
        connection->deleteLater();
    }
}

void DiscordRpcService::setReady(bool ready) {
    if (m_ready == ready) return;
    m_ready = ready;
    Q_EMIT changed();
}

void DiscordRpcService::cancelTimers() {
    cancel(m_debounceTimer);
    cancel(m_clearTimer);
    cancel(m_reconnectTimer);
}

QCoro::Task<> DiscordRpcService::connectToDiscord() {
    // One attempt at a time: m_connecting covers the span from here until the start has completed
    // or failed, when m_ready may still be false.
    if (m_ready || m_connecting || !m_enabled) co_return;
    m_connecting = true;
    // A connection that ended or reported an error is kept until this point; the new attempt
    // replaces it.
    closeConnection();
    discord::IpcOptions ipc;
    ipc.clientId = m_options.clientId ? m_options.clientId() : QString();
    ipc.socketPaths = m_options.socketPaths ? m_options.socketPaths() : discord::IpcConnection::standardSocketPaths();
    ipc.clock = m_options.clock;
    ipc.readyTimeoutMs = m_options.readyTimeoutMs;
    ipc.pid = QCoreApplication::applicationPid();
    auto* connection = new discord::IpcConnection(std::move(ipc), this);
    m_connection = connection;
    QPointer<DiscordRpcService> self(this);
    QPointer<discord::IpcConnection> guard(connection);
    // Events of a connection that is no longer the service's are not its concern.
    const auto current = [this, connection] { return m_connection == connection; };
    connect(connection, &discord::IpcConnection::ready, this, [this, current](const QString& username) {
        if (!current()) return;
        log(QStringLiteral("Connected as ") + escapeForLog(username));
        setReady(true);
        // Forgetting the last seen state makes the next call treat the player's state as a change,
        // since an empty m_lastPlaying equals neither true nor false. The activity is thus sent
        // again even when track and playback are as before.
        m_lastTrackId.clear();
        m_lastPlaying.reset();
        onPlayerStateChanged();
    });
    // Comes only for a connection that was ready; a start that fails arrives as the exception
    // below.
    connect(connection, &discord::IpcConnection::disconnected, this, [this, current](const QString& reason) {
        if (!current()) return;
        log(QStringLiteral("Disconnected: ") + escapeForLog(reason));
        setReady(false);
        scheduleReconnect();
    });
    connect(connection, &discord::IpcConnection::errorReported, this,
            [this, current](int code, const QString& message) {
                if (!current()) return;
                log(QStringLiteral("Error: %1 %2").arg(code).arg(escapeForLog(message)));
                // The socket is still open, but updates stop until the next attempt has made a new
                // connection.
                setReady(false);
                scheduleReconnect();
            });
    connect(connection, &discord::IpcConnection::problem, this, [current](const QString& text) {
        if (current()) log(escapeForLog(text));
    });
    try {
        co_await connection->start();
    } catch (const std::exception& error) {
        // `self` is tested first, as m_connection may be read only while the service exists. A
        // connection replaced or closed on purpose is not retried.
        if (self && m_connection == connection) {
            log(QStringLiteral("Could not connect to Discord: ") + escapeForLog(QString::fromUtf8(error.what())));
            setReady(false);
            scheduleReconnect();
        }
    }
    if (self) m_connecting = false;
}

void DiscordRpcService::scheduleReconnect() {
    // At most one attempt is pending; a new request starts the 15 seconds again.
    cancel(m_reconnectTimer);
    if (!m_enabled) return;
    m_reconnectTimer = m_options.clock->callAfter(kReconnectMs, [this] {
        m_reconnectTimer = {};
        if (!m_ready) connectToDiscord();
    });
}

// Each call pushes the update back. Changes at 0, 100 and 200 ms with a delay of 250 ms give one
// update, at 450 ms.
void DiscordRpcService::restartDebounce(int delayMs) {
    cancel(m_debounceTimer);
    m_debounceTimer = m_options.clock->callAfter(delayMs, [this] {
        m_debounceTimer = {};
        updatePresence();
    });
}

void DiscordRpcService::onPlayerStateChanged() {
    const std::optional<Track> track = m_player ? m_player->currentTrack() : std::nullopt;
    const bool playing = m_player && m_player->isPlaying();
    const bool buffering = m_player && m_player->isBuffering();
    const qint64 positionMs = m_player ? m_player->positionMs() : 0;
    const QString trackId = track ? track->id : QString();

    // A new track or a switch between playing and paused goes out after 250 ms, or 600 ms while
    // playback is buffering or still at 0. The position is read only when the update is sent, so
    // the longer delay lets it move on first.
    if (trackId != m_lastTrackId || m_lastPlaying != playing) {
        m_lastTrackId = trackId;
        m_lastPlaying = playing;
        restartDebounce(playing && (buffering || positionMs == 0) ? kBufferingDebounceMs : kDebounceMs);
        return;
    }
    // From here on only a jump in position matters, such as a seek. m_activityStartMs is set only
    // after an update for a playing track, so without one there is nothing to compare with.
    if (!playing || buffering || !m_activityStartMs || positionMs <= 0) return;
    const qint64 now = m_options.clock->nowMs();
    const qint64 expectedMs = now - *m_activityStartMs;
    // With a start at 100000 and now at 130000 the expected position is 30000. A position of 31000
    // is within 2000 and ignored; 60000 asks for a new update.
    if (qAbs(positionMs - expectedMs) <= kDriftMs) return;
    // Within 4 seconds of the last update the drift is left alone. No timer is set for it, so a
    // later notification has to find it again.
    if (m_lastUpdateMs && now - *m_lastUpdateMs <= kResyncQuietMs) return;
    restartDebounce(kResyncMs);
}

QCoro::Task<> DiscordRpcService::updatePresence() {
    if (!m_connection || !m_ready || !m_player) co_return;
    if (m_updating) {
        // However many requests come during a send, they lead to one more pass, which reads the
        // player as it is then.
        m_updateWanted = true;
        co_return;
    }
    m_updating = true;
    QPointer<DiscordRpcService> self(this);
    do {
        m_updateWanted = false;
        try {
            co_await sendPresence();
        } catch (const std::exception& error) {
            if (self) log(QStringLiteral("Error updating presence: ") + escapeForLog(QString::fromUtf8(error.what())));
        }
        // The service may have been destroyed during the send, and then not even the loop
        // condition may be read.
        if (!self) co_return;
    } while (m_updateWanted && m_connection && m_ready && m_player);
    m_updateWanted = false;
    m_updating = false;
}

// m_player must be set, which updatePresence() checks. A failure is thrown to it and logged there.
QCoro::Task<> DiscordRpcService::sendPresence() {
    QPointer<discord::IpcConnection> connection = m_connection;
    if (!connection) throw discord::IpcError(QStringLiteral("Not connected to Discord"));
    const std::optional<Track> track = m_player->currentTrack();
    if (!track) {
        m_activityStartMs.reset();
        co_await connection->clearActivity();
        co_return;
    }
    if (m_player->isPlaying()) {
        // Playback is on again, so the clear planned by an earlier pause must not remove the new
        // activity.
        cancel(m_clearTimer);
        const qint64 now = m_options.clock->nowMs();
        m_activityStartMs = now - m_player->positionMs();
        m_lastUpdateMs = now;
        const discord::Activity activity = buildActivity(*track, true, *m_activityStartMs, m_player->durationMs());
        co_await connection->setActivity(activity);
        co_return;
    }
    m_activityStartMs.reset();
    m_lastUpdateMs = m_options.clock->nowMs();
    const discord::Activity activity = buildActivity(*track, false, 0, 0);
    QPointer<DiscordRpcService> self(this);
    co_await connection->setActivity(activity);
    // The timer's callback captures the service, so it is set only if the service survived the
    // wait. A failed send throws before this point and plans no clear.
    if (!self) co_return;
    cancel(m_clearTimer);
    m_clearTimer = m_options.clock->callAfter(kClearAfterPauseMs, [this] {
        m_clearTimer = {};
        clearAfterPause();
    });
}

QCoro::Task<> DiscordRpcService::clearAfterPause() {
    // Playback may have resumed while its update still waits in the debounce, before
    // sendPresence() could cancel this timer.
    if (m_player && m_player->isPlaying()) co_return;
    QPointer<discord::IpcConnection> connection = m_connection;
    if (!connection) co_return;
    try {
        co_await connection->clearActivity();
    } catch (const std::exception&) {
        // Not connected any more: the activity went with the connection.
    }
}

QString DiscordRpcService::imageKey(TrackSource source) {
    switch (source) {
    case TrackSource::soundCloud: return QStringLiteral("soundcloud");
    case TrackSource::yandex: return QStringLiteral("yandex-music");
    case TrackSource::spotify: return QStringLiteral("spotify");
    case TrackSource::hitmo: return QStringLiteral("hitmo");
    case TrackSource::youtube: return QStringLiteral("youtube");
    case TrackSource::sorvane: return QStringLiteral("sorvane");
    case TrackSource::vk: return QStringLiteral("vk");
    // Without a key buildActivity() leaves the small image out, and the large one too unless the
    // track has a web cover.
    case TrackSource::radio:
    case TrackSource::local:
    case TrackSource::sorvySound: return {};
    }
    return {};
}

discord::Activity DiscordRpcService::buildActivity(const Track& track, bool playing, qint64 activityStartMs,
                                                   qint64 durationMs) const {
    discord::Activity activity;
    // A track without an artist shows the name of its user instead.
    const QString artist = track.artist.isEmpty() ? track.user().username : track.artist;
    const QString key = imageKey(track.source);
    activity.details = track.title;
    activity.state = playing ? artist : artist + QStringLiteral(" (Пауза)");
    const QString artwork = track.highResArtworkUrl();
    if (!artwork.isEmpty() && isWebImage(artwork))
        activity.large.url = artwork;
    else
        activity.large.key = key;
    if (!key.isEmpty()) {
        const QString name = TrackSourceExtension::displayName(track.source);
        activity.small = {key, {}, playing ? name : name + QStringLiteral(" — Пауза")};
    }
    // A paused activity carries neither times nor buttons, so the client has no running clock to
    // show.
    if (!playing) return activity;
    activity.startSeconds = activityStartMs / 1000;
    // Milliseconds are cut to whole seconds after the sum: a start of 1700000000500 and a duration
    // of 180000 give 1700000000 and 1700000180. An unknown duration of 0 leaves the end out.
    if (durationMs > 0) activity.endSeconds = (activityStartMs + durationMs) / 1000;
    const QString site = m_options.siteUrl ? m_options.siteUrl() : QString();
    activity.buttons.append({QStringLiteral("Слушать в Sorvane"), site});
    const QString room = m_options.roomCode ? m_options.roomCode() : QString();
    // The room code is encoded as one path segment, so "a/b" becomes "a%2Fb" and adds no level to
    // the address.
    if (!room.isEmpty())
        activity.buttons.append({QStringLiteral("Присоединиться к Jam"),
                                 site + QStringLiteral("/jam/") + QString::fromLatin1(QUrl::toPercentEncoding(room))});
    return activity;
}

}  // namespace sorvane
