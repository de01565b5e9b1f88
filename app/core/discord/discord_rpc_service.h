#pragma once

#include "core/discord/discord_frames.h"
#include "core/models/track.h"
#include "core/platform/clock.h"
#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace sorvane {

class AudioPlayerService;

namespace discord {
class IpcConnection;
}

// The player as the presence reads it.
class PresencePlayer {
public:
    virtual ~PresencePlayer() = default;
    virtual std::optional<Track> currentTrack() const = 0;
    virtual bool isPlaying() const = 0;
    virtual bool isBuffering() const = 0;
    virtual qint64 positionMs() const = 0;
    virtual qint64 durationMs() const = 0;
    // Runs `callback` after every change notification of the player; the id removes it.
    virtual int addListener(std::function<void()> callback) = 0;
    virtual void removeListener(int id) = 0;
};

struct DiscordRpcOptions {
    Clock* clock = &Clock::system();
    // The sockets tried at each attempt; the standard places by default.
    std::function<QStringList()> socketPaths;
    // The product's Discord application id: the "sorvane_discord_client_id" setting, else the build's.
    std::function<QString()> clientId;
    // The product's web site, which the buttons lead to.
    std::function<QString()> siteUrl;
    // The listening room's code, empty outside a room.
    std::function<QString()> roomCode;
    int readyTimeoutMs = 10000;

    static DiscordRpcOptions standard();
};

// Shows the playing track as a "listening" activity in the Discord desktop client: follows the
// player's notifications, sends after a short debounce, shows a pause and clears the activity after a
// long one, and keeps trying to reach the client while it is not running. No failure reaches the user:
// each is one "[DiscordRPC] " log line. Switched by the "sorvane_discord_rpc_enabled" setting (on by
// default); `enabled` is for the settings window.
class DiscordRpcService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY changed)

public:
    static constexpr const char* kEnabledKey = "sorvane_discord_rpc_enabled";
    static constexpr const char* kClientIdKey = "sorvane_discord_client_id";
    static constexpr int kDebounceMs = 250;
    static constexpr int kBufferingDebounceMs = 600;
    static constexpr int kResyncMs = 200;
    static constexpr int kDriftMs = 2000;
    static constexpr int kResyncQuietMs = 4000;
    static constexpr int kClearAfterPauseMs = 30000;
    static constexpr int kReconnectMs = 15000;

    explicit DiscordRpcService(DiscordRpcOptions options = DiscordRpcOptions::standard(), QObject* parent = nullptr);
    ~DiscordRpcService() override;

    static DiscordRpcService& instance();

    // Follows the player and starts the first attempt without waiting for it.
    void init(AudioPlayerService* player);
    void init(std::shared_ptr<PresencePlayer> player);
    // At window close: stops every timer and the listening, and closes the connection without a clear.
    void dispose();

    bool isEnabled() const { return m_enabled; }
    // Off: clears the activity and closes the connection; on: connects. Stored.
    Q_INVOKABLE void setEnabled(bool enabled);
    // Connected and READY answered.
    bool isReady() const { return m_ready; }

    // The image key registered for a source's tracks, empty for none.
    static QString imageKey(TrackSource source);
    // The activity for the player's state now (`activityStartMs` for a playing one).
    discord::Activity buildActivity(const Track& track, bool playing, qint64 activityStartMs, qint64 durationMs) const;

private:
    QCoro::Task<> connectToDiscord();
    void scheduleReconnect();
    void onPlayerStateChanged();
    QCoro::Task<> updatePresence();
    QCoro::Task<> sendPresence();
    QCoro::Task<> clearAfterPause();
    void restartDebounce(int delayMs);
    void cancelTimers();
    void setReady(bool ready);
    void closeConnection();

    DiscordRpcOptions m_options;
    bool m_enabled = true;
    bool m_ready = false;
    bool m_connecting = false;
    bool m_updating = false;
    // An update asked for while one was being sent: sent next, with the state of then.
    bool m_updateWanted = false;
    QPointer<discord::IpcConnection> m_connection;
    std::shared_ptr<PresencePlayer> m_player;
    int m_listenerId = -1;
    Clock::Cancel m_reconnectTimer;
    Clock::Cancel m_clearTimer;
    Clock::Cancel m_debounceTimer;
    QString m_lastTrackId;
    std::optional<bool> m_lastPlaying;
    std::optional<qint64> m_activityStartMs;
    std::optional<qint64> m_lastUpdateMs;
};

}  // namespace sorvane
