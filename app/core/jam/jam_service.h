#pragma once

#include "core/jam/jam_player.h"
#include "core/jam/jam_room_state.h"
#include "core/platform/observable_service.h"
#include "core/player/player_hooks.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QWebSocket;

namespace sorvane {

class AudioPlayerService;
class Latch;

// The signed-in account as the room server sees it.
struct JamAccount {
    std::optional<QString> token;  // the bearer token, when signed in
    bool hasUser = false;
    QString userId;
    QString displayName;
    QString username;
};

struct JamServiceOptions {
    // The wall clock in whole milliseconds since the epoch.
    std::function<qint64()> nowMs;
    // The room server's WebSocket address without a query; the product's host by default.
    std::function<QUrl()> serverUrl;
    std::function<JamAccount()> account;
    // Runs `action` after `delayMs` on the UI thread, unless `context` is gone by then.
    std::function<void(qint64 delayMs, QObject* context, std::function<void()> action)> runAfter;
    int connectTimeoutMs = 10000;
    int pingIntervalMs = 3000;
    int driftIntervalMs = 2000;
    int inviteWaitMs = 8000;

    // The product's server, the account service and real timers.
    static JamServiceOptions standard();
};

struct JamCreateRoomOptions {
    bool isPublic = true;
    int maxMembers = 0;  // 0..500, 0: no limit
    std::optional<QString> name;
    std::optional<QString> password;
};

// The one client of the room server ("Jam", shared listening rooms): one WebSocket, the user's room
// requests, the server's room snapshots and public room list, and the room's playback commands carried
// out on the player with a clock estimated from the ping exchange. The connection opens when an
// operation needs it (never at start-up), stays open after leaving a room, and after a loss rejoins the
// known room for as long as it takes.
//
// Every frame is one JSON text {"type": NAME, "payload": {...}}. The account's token goes in the
// "Authorization: Bearer" header and, because the room server reads it from the address, in the
// address's "token" query too; that address is therefore never logged. A token is only sent over wss,
// or ws to this machine; elsewhere the user joins as a guest.
//
// Observable: changed() after every change the views show (a PONG changes latency without one).
class JamService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
    Q_PROPERTY(bool isInRoom READ isInRoom NOTIFY changed)
    Q_PROPERTY(bool isHost READ isHost NOTIFY changed)
    Q_PROPERTY(QString myUserId READ myUserIdText NOTIFY changed)
    Q_PROPERTY(sorvane::JamRoomState room READ roomValue NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool isLoadingPublicRooms READ isLoadingPublicRooms NOTIFY changed)
    Q_PROPERTY(QString publicRoomsFilter READ publicRoomsFilter WRITE setPublicRoomsFilter NOTIFY changed)
    Q_PROPERTY(int latencyMs READ latencyMsInt NOTIFY changed)
    Q_PROPERTY(QString roomPassword READ roomPasswordText NOTIFY changed)

public:
    static constexpr int kMaxMembers = 500;
    static constexpr int kPrepareLoadLimitMs = 15000;
    static constexpr int kPrepareSeekLimitMs = 4000;
    static constexpr int kPreRollMs = 200;
    static constexpr int kStallReportMs = 2500;
    static constexpr int kStallGraceMs = 4000;
    static constexpr int kPublicRoomsWaitMs = 500;

    // The most a room message (and each of its frames) may hold: a room state or a public list with
    // its tracks is a few hundred kilobytes at most.
    static constexpr quint64 kMaxMessageBytes = 4 * 1024 * 1024;

    // Server errors the views compare.
    static inline const QString kWrongPasswordError = QStringLiteral("Неверный пароль комнаты");

    explicit JamService(JamServiceOptions options = JamServiceOptions::standard(), QObject* parent = nullptr);
    ~JamService() override;

    // Whether the account's token and a room password may go to the room server at `url`: over wss,
    // or ws to this machine.
    static bool tokenMayTravel(const QUrl& url);
    static inline const QString kInsecurePasswordError =
        QStringLiteral("Пароль комнаты не передаётся по незащищённому соединению");

    // The process-wide service, made on first use.
    static JamService& instance();
    // Drops the process-wide instance (a restart in tests).
    static void resetInstance();

    // ---- state
    bool isConnected() const;
    bool isInRoom() const { return m_room.has_value() && !m_room->code.isEmpty(); }
    bool isHost() const;
    // The id the room server named in CONNECTED, else the signed-in account's.
    std::optional<QString> myUserId() const;
    const std::optional<JamRoomState>& room() const { return m_room; }
    const std::optional<QString>& error() const { return m_error; }
    bool isLoadingPublicRooms() const { return m_loadingPublicRooms; }
    qint64 latencyMs() const { return m_latencyMs; }
    qint64 clockOffsetMs() const { return m_clockOffsetMs; }
    const std::optional<QString>& roomPassword() const { return m_roomPassword; }
    QList<JamPublicRoom> publicRooms() const { return m_publicRooms; }
    // The public rooms whose name, host, track title, artist or code contain the trimmed filter
    // (case-insensitive), in the list's order.
    QList<JamPublicRoom> filteredPublicRooms() const;
    QString publicRoomsFilter() const { return m_publicRoomsFilter; }
    // Server now: the local clock plus the estimated offset.
    qint64 serverNowMs() const;
    qint64 anchorServerTimeMs() const { return m_anchorServerTimeMs; }
    qint64 anchorPositionMs() const { return m_anchorPositionMs; }
    bool isSyncing() const { return m_syncing; }
    bool isPreparingTrack() const { return m_preparingTrack; }
    int reconnectAttempts() const { return m_reconnectAttempts; }
    bool isDisposed() const { return m_disposed; }

    QString myUserIdText() const { return myUserId().value_or(QString()); }
    JamRoomState roomValue() const { return m_room.value_or(JamRoomState{}); }
    QString errorText() const { return m_error.value_or(QString()); }
    int latencyMsInt() const { return static_cast<int>(m_latencyMs); }
    QString roomPasswordText() const { return m_roomPassword.value_or(QString()); }

    // ---- room operations
    // False when the connection fails; the room arrives later as a room state, a refusal as an error.
    QCoro::Task<bool> createRoom(JamCreateRoomOptions options);
    // False for a blank code or a failed connection; true once the request is sent.
    QCoro::Task<bool> joinRoom(QString code, std::optional<QString> password = std::nullopt);
    // True once the server's room state for that code arrived; false after an error or 8 s.
    QCoro::Task<bool> joinFromInvite(QString code, std::optional<QString> password);
    Q_INVOKABLE void leaveRoom();
    // Host only.
    Q_INVOKABLE void kickMember(const QString& userId);
    Q_INVOKABLE void toggleGuestControl(bool allow);
    QCoro::Task<> fetchPublicRooms();
    void setPublicRoomsFilter(const QString& text);

    // ---- playback
    // Follows the player's buffering for the ready and stall reports; may run again.
    QCoro::Task<> init();
    // The player's requests; only in a room, dropped while no connection is open. The server decides
    // whether the user may.
    void requestPlayTrack(const Track& track, qint64 positionMs);
    void requestPause();
    void requestResume();
    void requestSeek(qint64 positionMs);

    // The player the room drives (not owned); replaces an earlier one.
    void setPlayer(JamPlayer* player);
    JamPlayer* player() const { return m_player; }
    // The application's player: the room drives it, and it hands its transport actions to the room.
    void attachPlayer(AudioPlayerService* player);
    // The player's view of this service (isInRoom, isHost and the requests).
    std::shared_ptr<JamBridge> playerBridge();

    // One drift check of the guest's player against the room (run every 2 s while connected).
    void checkDrift();
    // Handles one frame from the room server (the socket hands each one here).
    void receiveFrame(const QString& frame);

    // Cancels every timer and subscription and closes the socket; nothing is notified afterwards.
    void dispose();

private:
    QCoro::Task<bool> ensureConnected();
    QCoro::Task<bool> openSocket();
    void send(const QString& type, const QJsonObject& payload = {});
    void dispatch(const QString& type, const QJsonObject& payload);
    void handleConnected(const QJsonObject& payload);
    void handleRoomState(const QJsonObject& payload);
    void handlePublicRooms(const QJsonObject& payload);
    void handleError(const QJsonObject& payload);
    void handlePong(const QJsonObject& payload);
    QCoro::Task<> handlePrepareTrack(Track track, qint64 positionMs);
    void handleCommencePlay(qint64 startAtServerMs, qint64 positionMs);
    void handleForcePause();
    QCoro::Task<> handleForceSeek(qint64 positionMs);
    void scheduleSynchronizedPlay(qint64 startAtServerMs, qint64 positionMs);
    void executePlay();
    void onBuffering(bool buffering);
    void onStallTimer();
    void onSocketEnded(QWebSocket* socket, const QString& logLine);
    void onDisconnected();
    void restoreRate();
    void scheduleReconnect();
    QCoro::Task<> reconnectNow();
    void startLoops();
    void stopLoops();
    void dropSocket();
    void setError(std::optional<QString> text);
    void notify();
    qint64 now() const;
    QUrl serverAddress(const JamAccount& account, bool* withToken) const;
    void subscribeBuffering();
    qint64 playerPositionMs() const;
    // A password may be sent to the room server now; otherwise the error is set and listeners told.
    bool passwordMayTravel(const std::optional<QString>& password);
    // The track of a room command: our own record of it when this member asked for it, else the
    // room's, marked as a peer's.
    Track roomTrack(Track track) const;

    JamServiceOptions m_options;
    QWebSocket* m_socket = nullptr;
    bool m_connecting = false;
    std::shared_ptr<Latch> m_connectLatch;

    QTimer m_pingTimer;
    QTimer m_driftTimer;
    QTimer m_reconnectTimer;
    QTimer m_stallTimer;

    std::optional<QString> m_rejoinCode;
    std::optional<QString> m_rejoinPassword;
    int m_reconnectAttempts = 0;
    std::optional<JamRoomState> m_room;
    std::optional<QString> m_error;
    qint64 m_clockOffsetMs = 0;
    qint64 m_latencyMs = 0;
    bool m_disposed = false;
    QList<JamPublicRoom> m_publicRooms;
    bool m_loadingPublicRooms = false;
    QString m_publicRoomsFilter;
    qint64 m_anchorServerTimeMs = 0;
    qint64 m_anchorPositionMs = 0;
    bool m_syncing = false;
    std::optional<QString> m_roomPassword;
    std::shared_ptr<Latch> m_pendingJoin;
    std::optional<QString> m_pendingJoinCode;
    std::optional<qint64> m_lastPlayCommandAt;
    std::optional<QString> m_connectedUserId;
    bool m_preparingTrack = false;
    // A COMMENCE_PLAY (start at server time, position) that came during a preparation.
    std::optional<std::pair<qint64, qint64>> m_deferredCommence;
    // The drift correction left the player at another speed than 1.0.
    bool m_rateAdjusted = false;
    // The track this member last asked the room to play, as it holds it.
    std::optional<Track> m_requestedTrack;

    QPointer<JamPlayer> m_player;
    QPointer<JamPlayer> m_ownedPlayer;
    QMetaObject::Connection m_bufferingConnection;
    bool m_followBuffering = false;
    std::shared_ptr<JamBridge> m_bridge;
    // Shared with suspended operations so they can tell that the service is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace sorvane
