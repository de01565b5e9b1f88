/*
 * Keeps one WebSocket open to the room server, turns its JSON frames into room state and player
 * commands, and sends the user's wishes back as messages. A frame goes through receiveFrame and
 * dispatch to a handler, which changes the shared state and calls notify. A play, pause or seek
 * request does not touch the player itself: the player moves when the server's command comes back.
 * The clock offset and the anchor (a position at a server time) feed the drift check, which
 * m_syncing silences during commands. Coroutines copy m_alive and test it after a wait, since the
 * service may be gone by then.
 */
#include "jam_service.h"

#include "core/account/sorvane_account_service.h"
#include "core/jam/jam_sync.h"
#include "core/platform/latch.h"
#include "core/platform/outside_number.h"
#include "core/player/audio_player_service.h"
#include "core/player/stream_resolver.h"
#include "core/server_api/sorvane_api_config.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QWebSocket>

#include <chrono>
#include <stdexcept>

namespace sorvane {
namespace {

// Set by instance() and cleared by the destructor of the object it points to, so a service deleted
// along with the application leaves no dangling pointer here.
JamService* s_instance = nullptr;

// A frame that cannot be handled; it is logged and dropped.
struct FrameError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text goes in as UTF-8 and receiveFrame reads it back as UTF-8. Throwing drops the current
// frame and leaves the connection open.
[[noreturn]] void failFrame(const QString& what) { throw FrameError(what.toStdString()); }

// A payload number: any JSON number truncated and held to the range the clock maths can take, 0 when
// missing or null.
qint64 number(const QJsonObject& payload, const char* key) {
    const QJsonValue value = payload.value(QLatin1String(key));
    // A missing key and a null both read as 0, so "positionMs": null means the start of the track,
    // while "positionMs": "12" drops the frame.
    if (value.isUndefined() || value.isNull()) return 0;
    if (!value.isDouble()) failFrame(QStringLiteral("\"%1\" is not a number").arg(QLatin1String(key)));
    return boundedInteger(value.toDouble());
}

// An empty text comes back as a value, not as nullopt; callers for whom blank means absent use
// nonBlank.
std::optional<QString> textOrNone(const QJsonObject& payload, const char* key) {
    const QJsonValue value = payload.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isString()) failFrame(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(key)));
    return value.toString();
}

// "  abc " becomes "abc" and "   " becomes nullopt. Creating and joining both pass the room
// password through here, so outer spaces are cut the same way on both sides.
std::optional<QString> nonBlank(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

// Runs `task` and waits at most `limitMs` for it; true when it finished in time. A task that runs over
// goes on by itself.
QCoro::Task<bool> finishWithin(QCoro::Task<> task, int limitMs) {
    // Shared with the inner coroutine, because after a timeout this function returns while the
    // task still runs and releases the latch later.
    auto latch = std::make_shared<Latch>();
    // The lambda captures nothing and takes its state as parameters: parameters are kept in the
    // coroutine's frame, while captures would go with the temporary lambda at the end of this
    // statement.
    [](QCoro::Task<> running, std::shared_ptr<Latch> done) -> QCoro::Task<> {
        co_await std::move(running);
        done->release(true);
    }(std::move(task), latch);
    // The task may already have finished without suspending. Waiting then for a signal that has
    // been emitted would use up the whole limit.
    if (!latch->isDone()) co_await qCoro(latch.get(), &Latch::done, std::chrono::milliseconds(limitMs));
    co_return latch->isDone();
}

}  // namespace

// Asks the account service's rule for web addresses about a socket address: wss is judged as https
// and ws as http, with host, port and path unchanged. Another scheme, https itself included, gives
// false.
bool JamService::tokenMayTravel(const QUrl& url) {
    QUrl asHttp(url);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("wss"))
        asHttp.setScheme(QStringLiteral("https"));
    else if (scheme == QLatin1String("ws"))
        asHttp.setScheme(QStringLiteral("http"));
    else
        return false;
    return SorvaneAccountService::mayCarryCredentials(asHttp);
}

namespace {

// The player's side of the room.
class ServiceBridge : public JamBridge {
public:
    explicit ServiceBridge(JamService* service) : m_service(service) {}
    bool isInRoom() const override { return m_service && m_service->isInRoom(); }
    bool isHost() const override { return m_service && m_service->isHost(); }
    void requestPlayTrack(const Track& track, qint64 positionMs) override {
        if (m_service) m_service->requestPlayTrack(track, positionMs);
    }
    void requestPause() override {
        if (m_service) m_service->requestPause();
    }
    void requestResume() override {
        if (m_service) m_service->requestResume();
    }
    void requestSeek(qint64 positionMs) override {
        if (m_service) m_service->requestSeek(positionMs);
    }

private:
    // The player holds the bridge through a shared pointer that can outlive the service. QPointer
    // turns null when the service is destroyed; the bridge then answers false and ignores
    // requests.
    QPointer<JamService> m_service;
};

}  // namespace

// The options are functions, not values, so clock, address and account are read at the moment of
// use: a login between two connection attempts shows up in the next one.
JamServiceOptions JamServiceOptions::standard() {
    JamServiceOptions options;
    options.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    options.serverUrl = [] { return QUrl(SorvaneApiConfig::wsBaseUrl()); };
    options.account = [] {
        const SorvaneAccountService& service = SorvaneAccountService::instance();
        JamAccount account;
        account.token = service.token();
        if (const auto& user = service.currentUser()) {
            account.hasUser = true;
            account.userId = user->id;
            account.displayName = user->displayName;
            account.username = user->username;
        }
        return account;
    };
    options.runAfter = [](qint64 delayMs, QObject* context, std::function<void()> action) {
        // The context object ties the action to the service: a timer still pending when the
        // service is destroyed does not fire, so the action may capture `this`. The precise type
        // matters because members start playing together at the named moment.
        QTimer::singleShot(std::chrono::milliseconds(delayMs), Qt::PreciseTimer, context, std::move(action));
    };
    return options;
}

JamService::JamService(JamServiceOptions options, QObject* parent)
    : ObservableService(parent), m_options(std::move(options)) {
    // A caller may leave functions empty, for instance to replace just the clock. The gaps are
    // filled here, so later code calls them without a check; calling an empty std::function would
    // throw.
    const JamServiceOptions defaults = JamServiceOptions::standard();
    if (!m_options.nowMs) m_options.nowMs = defaults.nowMs;
    if (!m_options.serverUrl) m_options.serverUrl = defaults.serverUrl;
    if (!m_options.account) m_options.account = defaults.account;
    if (!m_options.runAfter) m_options.runAfter = defaults.runAfter;

    m_pingTimer.setInterval(m_options.pingIntervalMs);
    // The PONG that answers this carries clientTimeMs, from which handlePong refreshes the clock
    // offset. The timer is set up here but runs only between startLoops and stopLoops.
    connect(&m_pingTimer, &QTimer::timeout, this, [this] {
        if (isConnected()) send(QStringLiteral("PING"), {{QStringLiteral("clientTimeMs"), now()}});
    });
    m_driftTimer.setInterval(m_options.driftIntervalMs);
    connect(&m_driftTimer, &QTimer::timeout, this, &JamService::checkDrift);
    m_reconnectTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, which brought the 3 s retry in under its spacing.
    m_reconnectTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_reconnectTimer, &QTimer::timeout, this, [this] { reconnectNow(); });
    // onBuffering starts this timer when the host's player runs dry and stops it when the buffer
    // fills, so a hiccup shorter than kStallReportMs is not reported.
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(kStallReportMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &JamService::onStallTimer);
}

// The alive flag drops before the latches are released, because a release may resume a waiting
// coroutine right here. It holds its own copy of the flag and ends without touching members.
JamService::~JamService() {
    *m_alive = false;
    m_disposed = true;
    // Waiters see the service gone and end.
    if (auto latch = std::exchange(m_connectLatch, {})) latch->release(false);
    if (auto latch = std::exchange(m_pendingJoin, {})) latch->release(false);
    if (m_socket) {
        // Disconnected before the abort: abort can emit disconnected, which would otherwise run
        // onSocketEnded on an object being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
    }
    if (s_instance == this) s_instance = nullptr;
}

JamService& JamService::instance() {
    // Goes with the application object, before the process-wide stores it reads.
    if (!s_instance) s_instance = new JamService(JamServiceOptions::standard(), QCoreApplication::instance());
    return *s_instance;
}

// References obtained earlier from instance() dangle after this. The next call of instance()
// creates a fresh service; with none created yet, the delete does nothing.
void JamService::resetInstance() {
    delete s_instance;
    s_instance = nullptr;
}

// ---------------------------------------------------------------- state

bool JamService::isConnected() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }

bool JamService::isHost() const {
    if (!m_room) return false;
    const std::optional<QString> me = myUserId();
    // The check for an empty id keeps a user without an id from counting as host of a room whose
    // hostUserId is empty too.
    return me && !me->isEmpty() && *me == m_room->hostUserId;
}

std::optional<QString> JamService::myUserId() const {
    // The id the server gave in CONNECTED wins over the account's. A guest has no account user, so
    // this is where a guest's id comes from.
    if (m_connectedUserId) return m_connectedUserId;
    const JamAccount account = m_options.account();
    if (account.hasUser) return account.userId;
    return std::nullopt;
}

qint64 JamService::now() const { return m_options.nowMs(); }

// This device's clock moved onto the server's scale: a local 10 000 with an offset of 250 gives 10
// 250. Server times in messages must be compared with this, not with now().
qint64 JamService::serverNowMs() const { return now() + m_clockOffsetMs; }

QList<JamPublicRoom> JamService::filteredPublicRooms() const {
    // Case and outer spaces do not count, and a match anywhere inside a field is enough. A blank
    // filter returns the whole list; otherwise the list's order is kept.
    const QString filter = m_publicRoomsFilter.trimmed().toLower();
    if (filter.isEmpty()) return m_publicRooms;
    QList<JamPublicRoom> matching;
    for (const JamPublicRoom& room : m_publicRooms) {
        const QStringList fields{room.name, room.hostUsername,
                                 room.currentTrack ? room.currentTrack->title : QString(),
                                 room.currentTrack ? room.currentTrack->artist : QString(), room.code};
        for (const QString& field : fields) {
            if (field.toLower().contains(filter)) {
                matching.append(room);
                // One matching field is enough; going on would add the room again for a second
                // match, such as a name and a title with the same word.
                break;
            }
        }
    }
    return matching;
}

void JamService::setError(std::optional<QString> text) { m_error = std::move(text); }

void JamService::notify() {
    // After dispose() the state may still change, but listeners hear nothing more.
    if (!m_disposed) Q_EMIT changed();
}

// Without a player the position is 0, so pause and resume requests still carry a number.
qint64 JamService::playerPositionMs() const { return m_player ? m_player->positionMs() : 0; }

// ---------------------------------------------------------------- connection

QUrl JamService::serverAddress(const JamAccount& account, bool* withToken) const {
    QUrl url = m_options.serverUrl();
    // The token goes along only if there is one and the address may carry it. Otherwise the user
    // connects as a guest, even when signed in.
    const bool token = account.token && !account.token->isEmpty() && tokenMayTravel(url);
    if (withToken) *withToken = token;
    QByteArray query;
    if (token) {
        query = "token=" + QUrl::toPercentEncoding(*account.token);
    } else {
        // The guest name is the display name, else the username, else a fixed text. The fixed text
        // is also used when there is no user, whatever the name fields hold.
        QString guest = account.displayName;
        if (guest.isEmpty()) guest = account.username;
        if (!account.hasUser || guest.isEmpty()) guest = QStringLiteral("Sorvane Слушатель");
        query = "guestName=" + QUrl::toPercentEncoding(guest);
    }
    // The value is already percent-encoded, so a name containing "&" or "=" cannot begin another
    // parameter. Any query in the configured address is replaced.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QCoro::Task<bool> JamService::ensureConnected() {
    if (isConnected()) co_return true;
    if (m_disposed) co_return false;
    // A copy of the shared flag, kept in the coroutine's frame. It can be read after the service
    // is destroyed, when no member may be touched.
    const auto alive = m_alive;
    if (auto attempt = m_connectLatch) {
        // One connection at a time: a second caller shares the attempt under way.
        if (!attempt->isDone()) co_await qCoro(attempt.get(), &Latch::done);
        // Asks for the present state instead of the attempt's result, since the connection may
        // have ended again before this caller resumed.
        co_return *alive && isConnected();
    }
    auto attempt = std::make_shared<Latch>();
    m_connectLatch = attempt;
    const bool ok = co_await openSocket();
    if (!*alive) co_return false;
    // Cleared before the release, so a waiter resumed by it that wants to try again starts a new
    // attempt instead of finding this finished one.
    if (m_connectLatch == attempt) m_connectLatch.reset();
    attempt->release(ok);
    co_return ok;
}

// Opens a new socket, waits for its handshake within a limit, and makes it m_socket only on
// success. Until then, failure paths here must end the socket themselves, since dropSocket and
// dispose do not know it.
QCoro::Task<bool> JamService::openSocket() {
    const auto alive = m_alive;
    setError(std::nullopt);
    notify();

    const JamAccount account = m_options.account();
    bool withToken = false;
    QNetworkRequest request(serverAddress(account, &withToken));
    // The address carries the token too, so neither it nor the request is ever logged.
    if (withToken) request.setRawHeader("Authorization", "Bearer " + account.token->toUtf8());
    // Kept by the socket's error handler for as long as the socket lives.
    const auto redact = [token = account.token.value_or(QString())](QString text) {
        // Replacing an empty text would insert the marker between all characters of the message,
        // hence the check. The encoded form is replaced too, because the token stands
        // percent-encoded in the address that an error may quote.
        if (!token.isEmpty()) {
            text.replace(token, QStringLiteral("<token>"));
            text.replace(QString::fromLatin1(QUrl::toPercentEncoding(token)), QStringLiteral("<token>"));
        }
        return text;
    };

    // As a child of the service, the socket goes with it even while this coroutine is waiting.
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // A larger frame or message ends the connection before it is held in memory.
    socket->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    struct Outcome {
        Latch latch;
        QString failure;
        QStringList early;
    };
    // The latch inside is also the receiver of the handshake connections: one disconnect call
    // removes them together, and destroying it would cut them as well.
    auto outcome = std::make_shared<Outcome>();
    Latch* latch = &outcome->latch;
    // The server greets at once: its first frames can come with the handshake's answer, before the
    // socket is taken on; they are handled once it is.
    connect(socket, &QWebSocket::textMessageReceived, latch,
            [outcome = outcome.get()](const QString& text) { outcome->early.append(text); });
    connect(socket, &QWebSocket::connected, latch, [latch] { latch->release(true); });
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), latch, [latch, socket, outcome = outcome.get()](QAbstractSocket::SocketError) {
        // The first reason is kept. A disconnected signal often follows an error, and its general
        // text would replace the specific one.
        if (outcome->failure.isEmpty()) outcome->failure = socket->errorString();
        latch->release(false);
    });
    connect(socket, &QWebSocket::disconnected, latch, [latch, outcome = outcome.get()] {
        if (outcome->failure.isEmpty()) outcome->failure = QStringLiteral("closed during the handshake");
        latch->release(false);
    });
    socket->open(request);
    if (!latch->isDone()) co_await qCoro(latch, &Latch::done, std::chrono::milliseconds(m_options.connectTimeoutMs));
    // If the service is gone, its child socket went with it, so the pointer must not be used here.
    if (!*alive) co_return false;
    socket->disconnect(latch);
    // The handshake may have succeeded and the connection closed again before this coroutine
    // resumed, so the socket's present state is checked as well.
    const bool ok = latch->isDone() && latch->result() && socket->state() == QAbstractSocket::ConnectedState;
    if (!ok) {
        QString failure = outcome->failure;
        // A latch still open means that the time ran out and neither success nor an error was
        // seen; the limit is then the reason logged.
        if (!latch->isDone()) failure = QStringLiteral("no answer within %1 ms").arg(m_options.connectTimeoutMs);
        if (failure.isEmpty()) failure = QStringLiteral("the connection ended");
        qDebug().noquote() << "[JamService] Connection failed: " + redact(failure);
        socket->abort();
        socket->deleteLater();
        setError(QStringLiteral("Не удалось подключиться к серверу комнат"));
        notify();
        co_return false;
    }
    // dispose() may have run during the wait. It could not close this socket, which was not
    // m_socket yet, so it is ended here.
    if (m_disposed) {
        socket->abort();
        socket->deleteLater();
        co_return false;
    }

    m_socket = socket;
    connect(socket, &QWebSocket::textMessageReceived, this, &JamService::receiveFrame);
    connect(socket, &QWebSocket::binaryMessageReceived, this, [](const QByteArray&) {
        qDebug().noquote() << "[JamService] Message parse error: a binary frame";
    });
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this, socket, redact](QAbstractSocket::SocketError) {
        onSocketEnded(socket, QStringLiteral("[JamService] WS Error: ") + redact(socket->errorString()));
    });
    connect(socket, &QWebSocket::disconnected, this,
            [this, socket] { onSocketEnded(socket, QStringLiteral("[JamService] WS Connection closed")); });
    startLoops();
    notify();
    // Handled in order of arrival and only after m_socket is set, because handlers answer:
    // CONNECTED sends a PING, which would be dropped without an open m_socket.
    for (const QString& text : std::as_const(outcome->early)) {
        // Handling a frame, or a listener told of it, can end the connection or the service. The
        // remaining greetings then belong to a dead connection.
        if (!*alive || m_socket != socket) break;
        receiveFrame(text);
    }
    co_return true;
}

void JamService::startLoops() {
    m_pingTimer.start();
    m_driftTimer.start();
}

void JamService::stopLoops() {
    m_pingTimer.stop();
    m_driftTimer.stop();
    // onBuffering starts this one, not startLoops, but a stall cannot be reported without a
    // connection either.
    m_stallTimer.stop();
}

void JamService::dropSocket() {
    if (!m_socket) return;
    // The member is emptied first, so isConnected() is false at once. The handlers go before the
    // abort, which could otherwise call onSocketEnded again, and deletion waits because this may
    // run inside one of the socket's own signals.
    QWebSocket* socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void JamService::send(const QString& type, const QJsonObject& payload) {
    // Nothing is queued: a message without an open connection is dropped.
    if (!isConnected()) return;
    // A ping at local time 5000 goes out as {"type":"PING","payload":{"clientTimeMs":5000}}.
    const QJsonObject frame{{QStringLiteral("type"), type}, {QStringLiteral("payload"), payload}};
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void JamService::onSocketEnded(QWebSocket* socket, const QString& logLine) {
    // A late signal from a socket already dropped or replaced must not tear down the current
    // connection.
    if (socket != m_socket) return;
    qDebug().noquote() << logLine;
    onDisconnected();
}

void JamService::onDisconnected() {
    dropSocket();
    stopLoops();
    // The code of a join just requested goes before that of the room on display, so a join that
    // was sent but not yet answered is tried again after a loss.
    const QString code = m_rejoinCode ? *m_rejoinCode : (m_room ? m_room->code : QString());
    const std::optional<QString> password = m_rejoinPassword ? m_rejoinPassword : m_roomPassword;
    if (!code.isEmpty() && !m_disposed) {
        // Code and password are stored for reconnectNow. m_room stays, so the last known room
        // remains on display during the attempts.
        m_rejoinCode = code;
        m_rejoinPassword = password;
        setError(QStringLiteral("Переподключение к комнате ") + code + QStringLiteral("..."));
        qDebug().noquote() << "[JamService] Connection lost. Scheduling auto-reconnect for room " + code + "...";
        scheduleReconnect();
    } else {
        // With no room to return to, or after dispose(), the room is given up and the player gets
        // its normal speed back.
        m_room.reset();
        restoreRate();
        setError(QStringLiteral("Связь с комнатой прервана"));
    }
    notify();
}

void JamService::scheduleReconnect() {
    m_reconnectTimer.stop();
    // The old timer is stopped first, so at most one retry is pending. After leaveRoom or dispose
    // nothing is scheduled, which is how the chain of retries ends.
    if (m_disposed || !m_rejoinCode) return;
    m_reconnectTimer.start(jam::reconnectDelayMs(m_reconnectAttempts));
}

QCoro::Task<> JamService::reconnectNow() {
    if (m_disposed || !m_rejoinCode) co_return;
    const auto alive = m_alive;
    // Counted before the attempt, so when it fails scheduleReconnect already computes the delay
    // from the higher count.
    ++m_reconnectAttempts;
    const bool ok = co_await ensureConnected();
    if (!*alive || m_disposed) co_return;
    // leaveRoom may have cleared the code during the wait. scheduleReconnect then does nothing,
    // and the user is not brought back into a room they left.
    if (!ok || !m_rejoinCode) {
        scheduleReconnect();
        co_return;
    }
    qDebug().noquote() << "[JamService] Reconnected! Rejoining room " + *m_rejoinCode + "...";
    QJsonObject payload{{QStringLiteral("code"), *m_rejoinCode}};
    // The address is checked anew, since the option function may return another one by now.
    // Without permission the join goes out with no password.
    if (m_rejoinPassword && !m_rejoinPassword->isEmpty() && tokenMayTravel(m_options.serverUrl()))
        payload.insert(QStringLiteral("password"), *m_rejoinPassword);
    send(QStringLiteral("JOIN_ROOM"), payload);
    m_reconnectAttempts = 0;
}

// ---------------------------------------------------------------- receiving

void JamService::receiveFrame(const QString& frame) {
    // The handlers run inside this block, so a malformed frame ends in a log line and no exception
    // escapes into Qt's event loop.
    try {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(frame.toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError) failFrame(parseError.errorString());
        if (!document.isObject()) failFrame(QStringLiteral("not a JSON object"));
        const QJsonObject object = document.object();
        const QJsonValue type = object.value(QStringLiteral("type"));
        // A missing type reads as an empty text, which matches no branch in dispatch. A missing or
        // null payload becomes an empty object, so {"type":"FORCE_PAUSE"} is complete.
        if (!type.isUndefined() && !type.isString()) failFrame(QStringLiteral("\"type\" is not a text"));
        const QJsonValue payload = object.value(QStringLiteral("payload"));
        if (!payload.isUndefined() && !payload.isNull() && !payload.isObject())
            failFrame(QStringLiteral("\"payload\" is not an object"));
        dispatch(type.toString(), payload.toObject());
    } catch (const std::exception& failure) {
        qDebug().noquote() << "[JamService] Message parse error: " + QString::fromUtf8(failure.what());
    }
}

// Unknown types are ignored without a log line. Payload values for the playback commands are read
// here, before their handlers start.
void JamService::dispatch(const QString& type, const QJsonObject& payload) {
    if (type == QLatin1String("CONNECTED")) {
        handleConnected(payload);
    } else if (type == QLatin1String("ROOM_STATE")) {
        handleRoomState(payload);
    } else if (type == QLatin1String("PREPARE_TRACK")) {
        const QJsonValue track = payload.value(QStringLiteral("track"));
        if (!track.isObject()) return;
        // Read before handlePrepareTrack is called: that is a coroutine, and an exception inside
        // it would be kept in its task instead of reaching receiveFrame.
        const qint64 position = number(payload, "positionMs");
        std::optional<Track> parsed = Track::fromJson(track.toObject());
        if (!parsed) failFrame(QStringLiteral("unreadable track"));
        handlePrepareTrack(roomTrack(std::move(*parsed)), position);
    } else if (type == QLatin1String("COMMENCE_PLAY")) {
        handleCommencePlay(number(payload, "startAtServerTimeMs"), number(payload, "positionMs"));
    } else if (type == QLatin1String("FORCE_PAUSE")) {
        handleForcePause();
    } else if (type == QLatin1String("FORCE_RESUME")) {
        scheduleSynchronizedPlay(number(payload, "startAtServerTimeMs"), number(payload, "positionMs"));
    } else if (type == QLatin1String("FORCE_SEEK")) {
        handleForceSeek(number(payload, "positionMs"));
    } else if (type == QLatin1String("PONG")) {
        handlePong(payload);
    } else if (type == QLatin1String("PUBLIC_ROOMS")) {
        handlePublicRooms(payload);
    } else if (type == QLatin1String("ERROR")) {
        handleError(payload);
    }
}

void JamService::handleConnected(const QJsonObject& payload) {
    m_connectedUserId = textOrNone(payload, "userId");
    qDebug().noquote() << "[JamService] Connected as: " + m_connectedUserId.value_or(QStringLiteral("null"));
    // Asked at once, not at the first tick of the ping timer, so that a clock offset is available
    // early for the first scheduled start.
    send(QStringLiteral("PING"), {{QStringLiteral("clientTimeMs"), now()}});
    notify();
}

void JamService::handleRoomState(const QJsonObject& payload) {
    QString error;
    std::optional<JamRoomState> room = JamRoomState::fromJson(payload, &error);
    // An unreadable snapshot leaves the previous room, anchor and list as they were.
    if (!room) failFrame(error);
    m_room = std::move(room);
    const QString code = m_room->code;
    if (!code.isEmpty()) {
        // Whatever way the user came in, a confirmed room becomes the one to rejoin. For
        // createRoom this is where the new code is first learned.
        m_rejoinCode = code;
        m_reconnectAttempts = 0;
    } else {
        restoreRate();
    }
    // The code must match, so a snapshot of another room does not complete the invite.
    // joinFromInvite upper-cased its code, and the comparison is exact.
    if (m_pendingJoin && !m_pendingJoin->isDone() && m_pendingJoinCode && code == *m_pendingJoinCode)
        m_pendingJoin->release(true);
    // The two anchor values belong together and are replaced together; checkDrift reckons the
    // expected position from the pair.
    m_anchorServerTimeMs = m_room->serverTimeMs;
    m_anchorPositionMs = m_room->currentPositionMs;
    // A snapshot without a code is no room anyone can join.
    if (m_room->isPublic && !code.isEmpty()) {
        // Keeps the public list in step without a new fetch: a listed room is replaced in place
        // and keeps its position, an unknown one goes to the top.
        const JamPublicRoom entry = JamPublicRoom::fromRoomState(*m_room);
        auto it = std::find_if(m_publicRooms.begin(), m_publicRooms.end(),
                               [&code](const JamPublicRoom& listed) { return listed.code == code; });
        if (it != m_publicRooms.end())
            *it = entry;
        else
            m_publicRooms.prepend(entry);
    }
    notify();
}

void JamService::handlePublicRooms(const QJsonObject& payload) {
    const QJsonValue rooms = payload.value(QStringLiteral("rooms"));
    if (!rooms.isUndefined() && !rooms.isNull() && !rooms.isArray()) failFrame(QStringLiteral("\"rooms\" is not a list"));
    // Filled aside and swapped in at the end. One bad entry throws before that, so the old list
    // stays whole instead of being half replaced.
    QList<JamPublicRoom> listed;
    for (const QJsonValue& element : rooms.toArray()) {
        if (!element.isObject()) failFrame(QStringLiteral("a public room is not an object"));
        QString error;
        std::optional<JamPublicRoom> room = JamPublicRoom::fromJson(element.toObject(), &error);
        if (!room) failFrame(error);
        if (room->isPublic) listed.append(std::move(*room));
    }
    m_publicRooms = std::move(listed);
    m_loadingPublicRooms = false;
    notify();
}

void JamService::handleError(const QJsonObject& payload) {
    setError(textOrNone(payload, "message").value_or(QStringLiteral("Ошибка")));
    // The error is not matched to a request: whichever arrives while an invite waits ends that
    // wait with false.
    if (m_pendingJoin && !m_pendingJoin->isDone()) m_pendingJoin->release(false);
    notify();
}

// ---------------------------------------------------------------- room operations

bool JamService::passwordMayTravel(const std::optional<QString>& password) {
    // No password means nothing to protect, so a room without one can be entered over an insecure
    // connection too.
    if (!password || tokenMayTravel(m_options.serverUrl())) return true;
    // Like the token, a password is never sent where anyone on the way could read it.
    qDebug().noquote() << "[JamService] Room password withheld: the room server's connection is not secure";
    setError(kInsecurePasswordError);
    notify();
    return false;
}

Track JamService::roomTrack(Track track) const {
    // When the room sends back the track this user asked for, the user's own copy is played, not
    // the one from the message. Another member's track goes through fromPeer first.
    if (m_requestedTrack && m_requestedTrack->id == track.id) return *m_requestedTrack;
    return DefaultStreamResolver::fromPeer(std::move(track));
}

// True means that the request was handed to send(), not that the room exists; ROOM_STATE confirms
// that. The password is checked before connecting, so a refusal opens no connection.
QCoro::Task<bool> JamService::createRoom(JamCreateRoomOptions options) {
    const auto alive = m_alive;
    if (!passwordMayTravel(nonBlank(options.password))) co_return false;
    if (!co_await ensureConnected() || !*alive) co_return false;
    m_roomPassword = nonBlank(options.password);
    QString name = nonBlank(options.name).value_or(QString());
    if (name.isEmpty()) {
        const JamAccount account = m_options.account();
        name = account.hasUser && !account.displayName.isEmpty() ? QStringLiteral("Комната ") + account.displayName
                                                                  : QStringLiteral("Sorvane Jam");
    }
    m_rejoinCode.reset();
    m_rejoinPassword = m_roomPassword;
    // The limit is held to its range: -5 becomes 0, which means no limit, and a value above
    // kMaxMembers becomes kMaxMembers.
    QJsonObject payload{{QStringLiteral("name"), name},
                        {QStringLiteral("maxMembers"), qBound(0, options.maxMembers, kMaxMembers)},
                        {QStringLiteral("isPublic"), options.isPublic}};
    if (m_roomPassword) payload.insert(QStringLiteral("password"), *m_roomPassword);
    send(QStringLiteral("CREATE_ROOM"), payload);
    co_return true;
}

QCoro::Task<bool> JamService::joinRoom(QString code, std::optional<QString> password) {
    // Typed codes are brought to one form: " ab12 " becomes "AB12". A blank code ends here without
    // connecting.
    code = code.trimmed().toUpper();
    if (code.isEmpty()) co_return false;
    const auto alive = m_alive;
    if (!passwordMayTravel(nonBlank(password))) co_return false;
    if (!co_await ensureConnected() || !*alive) co_return false;
    const std::optional<QString> secret = nonBlank(password);
    // The rejoin values are set before the server has answered, so a connection lost in between
    // leads to a retry of this join. As in createRoom, true means sent.
    m_roomPassword = secret;
    m_rejoinPassword = secret;
    m_rejoinCode = code;
    QJsonObject payload{{QStringLiteral("code"), code}};
    if (secret) payload.insert(QStringLiteral("password"), *secret);
    send(QStringLiteral("JOIN_ROOM"), payload);
    co_return true;
}

// Unlike joinRoom, this waits for the server's verdict. It leaves the rejoin code alone;
// handleRoomState sets it once the room has let the user in.
QCoro::Task<bool> JamService::joinFromInvite(QString code, std::optional<QString> password) {
    code = code.trimmed().toUpper();
    if (code.isEmpty()) co_return false;
    const auto alive = m_alive;
    if (!passwordMayTravel(nonBlank(password))) co_return false;
    if (!co_await ensureConnected() || !*alive) co_return false;
    setError(std::nullopt);
    const std::optional<QString> secret = nonBlank(password);
    m_roomPassword = secret;
    // Kept in a local as well, since a later invite can replace m_pendingJoin while this call
    // still waits on its own latch.
    auto pending = std::make_shared<Latch>();
    m_pendingJoin = pending;
    m_pendingJoinCode = code;
    QJsonObject payload{{QStringLiteral("code"), code}};
    if (secret) payload.insert(QStringLiteral("password"), *secret);
    send(QStringLiteral("JOIN_ROOM"), payload);
    if (!pending->isDone())
        co_await qCoro(pending.get(), &Latch::done, std::chrono::milliseconds(m_options.inviteWaitMs));
    if (!*alive) co_return false;
    // Cleared only if it is still this call's latch, so a newer invite keeps its own.
    if (m_pendingJoin == pending) m_pendingJoin.reset();
    if (m_pendingJoinCode == code) m_pendingJoinCode.reset();
    // A refusal and a timeout both give false; after a refusal the server's text is in the error.
    co_return pending->isDone() && pending->result();
}

void JamService::leaveRoom() {
    // Done before the room check, so leaving also cancels a reconnect or join that has no room
    // yet.
    m_rejoinCode.reset();
    m_rejoinPassword.reset();
    m_reconnectTimer.stop();
    m_reconnectAttempts = 0;
    if (!isInRoom()) return;
    // Dropped if the connection is down; the room is cleared on this side either way.
    send(QStringLiteral("LEAVE_ROOM"));
    m_room.reset();
    m_roomPassword.reset();
    restoreRate();
    notify();
}

void JamService::kickMember(const QString& userId) {
    // Other members' calls are ignored here. The member list does not change yet: that comes with
    // the server's next snapshot.
    if (!isInRoom() || !isHost()) return;
    send(QStringLiteral("KICK_MEMBER"), {{QStringLiteral("userId"), userId}});
}

void JamService::toggleGuestControl(bool allow) {
    if (!isInRoom() || !isHost()) return;
    // m_room keeps its old setting until a snapshot brings the new one.
    send(QStringLiteral("UPDATE_SETTINGS"), {{QStringLiteral("allowGuestControl"), allow}});
}

QCoro::Task<> JamService::fetchPublicRooms() {
    const auto alive = m_alive;
    m_loadingPublicRooms = true;
    setError(std::nullopt);
    notify();
    const bool connected = co_await ensureConnected();
    if (!*alive) co_return;
    if (connected) send(QStringLiteral("GET_PUBLIC_ROOMS"), {{QStringLiteral("query"), m_publicRoomsFilter}});
    // Bounds how long the loading mark stays if no answer comes or the connection failed.
    // handlePublicRooms clears the mark sooner when the list arrives.
    co_await QCoro::sleepFor(std::chrono::milliseconds(kPublicRoomsWaitMs));
    if (!*alive) co_return;
    m_loadingPublicRooms = false;
    notify();
}

void JamService::setPublicRoomsFilter(const QString& text) {
    // Takes effect at once in filteredPublicRooms; the server gets the text with the next
    // fetchPublicRooms.
    m_publicRoomsFilter = text;
    notify();
}

void JamService::dispose() {
    // Set first: from here on notify() is silent and neither a connection nor a retry is started.
    m_disposed = true;
    m_reconnectTimer.stop();
    QObject::disconnect(m_bufferingConnection);
    stopLoops();
    if (m_socket) {
        QWebSocket* socket = std::exchange(m_socket, nullptr);
        socket->disconnect(this);
        // A close instead of an abort lets the WebSocket closing handshake run. The service's
        // handlers are already detached, so the end is not taken for a lost connection.
        socket->close();
        socket->deleteLater();
    }
}

// ---------------------------------------------------------------- playback

QCoro::Task<> JamService::init() {
    m_followBuffering = true;
    m_stallTimer.stop();
    subscribeBuffering();
    co_return;
}

void JamService::subscribeBuffering() {
    // Removing the old connection first leaves at most one, whether init() or setPlayer() comes
    // first. With two, onBuffering would run twice for one change.
    QObject::disconnect(m_bufferingConnection);
    if (!m_followBuffering || !m_player || m_disposed) return;
    m_bufferingConnection = connect(m_player.data(), &JamPlayer::bufferingStreamChanged, this, &JamService::onBuffering);
}

void JamService::setPlayer(JamPlayer* player) {
    if (m_player == player) return;
    m_player = player;
    subscribeBuffering();
}

void JamService::attachPlayer(AudioPlayerService* player) {
    // Deletion is deferred, and setPlayer below has moved m_player to the new adapter by then. A
    // null player detaches the service.
    if (m_ownedPlayer) m_ownedPlayer->deleteLater();
    m_ownedPlayer = player ? new AudioPlayerJamPlayer(player, this) : nullptr;
    setPlayer(m_ownedPlayer);
    if (player) player->setJamBridge(playerBridge());
}

std::shared_ptr<JamBridge> JamService::playerBridge() {
    // Made on first use and then shared by later players.
    if (!m_bridge) m_bridge = std::make_shared<ServiceBridge>(this);
    return m_bridge;
}

void JamService::requestPlayTrack(const Track& track, qint64 positionMs) {
    if (!isInRoom()) return;
    // Remembered for roomTrack, which recognises it by id when the server answers with
    // PREPARE_TRACK.
    m_requestedTrack = track;
    send(QStringLiteral("REQUEST_PLAY"), {{QStringLiteral("track"), track.toJson()}, {QStringLiteral("positionMs"), positionMs}});
}

void JamService::requestPause() {
    if (!isInRoom()) return;
    send(QStringLiteral("REQUEST_PAUSE"), {{QStringLiteral("positionMs"), playerPositionMs()}});
}

void JamService::requestResume() {
    if (!isInRoom()) return;
    send(QStringLiteral("REQUEST_RESUME"), {{QStringLiteral("positionMs"), playerPositionMs()}});
}

void JamService::requestSeek(qint64 positionMs) {
    if (!isInRoom()) return;
    send(QStringLiteral("REQUEST_SEEK"), {{QStringLiteral("positionMs"), positionMs}});
}

void JamService::handlePong(const QJsonObject& payload) {
    const auto estimate = jam::estimateClock(number(payload, "clientTimeMs"), number(payload, "serverTimeMs"), now());
    // A PONG that yields no estimate leaves the previous offset and latency in force.
    if (!estimate) return;
    m_latencyMs = estimate->latencyMs;
    m_clockOffsetMs = estimate->offsetMs;
}

QCoro::Task<> JamService::handlePrepareTrack(Track track, qint64 positionMs) {
    const auto alive = m_alive;
    qDebug().noquote() << QStringLiteral("[JamService] PREPARE_TRACK: %1 at %2ms").arg(track.title).arg(positionMs);
    // While this is set, checkDrift and onBuffering do not react to the jumps and pauses that the
    // preparation itself causes.
    m_syncing = true;
    m_preparingTrack = true;
    // A start still held back belongs to the track before this one and must not start the new one.
    m_deferredCommence.reset();
    m_lastPlayCommandAt.reset();
    m_stallTimer.stop();

    QString failure;
    if (QPointer<JamPlayer> player = m_player) {
        const std::optional<Track> current = player->currentTrack();
        // With the same track already loaded, a seek and a pause are enough and the media is not
        // loaded again.
        if (current && current->isSameTrack(track) && player->hasMedia()) {
            // The player is passed as a QPointer and tested before both steps, because it can
            // disappear while the seek is awaited.
            auto seekThenPause = [](QPointer<JamPlayer> target, qint64 position) -> QCoro::Task<> {
                if (target) co_await target->seek(position);
                if (target) co_await target->pause();
            };
            if (!co_await finishWithin(seekThenPause(player, positionMs), kPrepareSeekLimitMs))
                failure = QStringLiteral("the seek took longer than %1 ms").arg(kPrepareSeekLimitMs);
        } else {
            if (!co_await finishWithin(player->loadPaused(track, positionMs), kPrepareLoadLimitMs))
                failure = QStringLiteral("loading took longer than %1 ms").arg(kPrepareLoadLimitMs);
        }
        if (!*alive) co_return;
    }
    if (failure.isEmpty()) {
        // Gives the paused player time to fill its buffer before it is called ready; skipped after
        // a failure.
        co_await QCoro::sleepFor(std::chrono::milliseconds(kPreRollMs));
        if (!*alive) co_return;
        qDebug().noquote() << "[JamService] Pre-roll buffer ready, reporting READY";
    } else {
        qDebug().noquote() << "[JamService] Pre-roll buffer error or timeout: " + failure;
    }
    // Sent after a failure too, and with no player attached. The failure itself is logged here and
    // not told to the server.
    send(QStringLiteral("REPORT_READY"), {{QStringLiteral("positionMs"), positionMs}});
    m_preparingTrack = false;
    m_syncing = false;
    // Taken after both flags are cleared, since scheduleSynchronizedPlay sets m_syncing again for
    // its own wait. The exchange empties the slot, so a deferred start runs once.
    if (auto deferred = std::exchange(m_deferredCommence, std::nullopt)) {
        qDebug().noquote() << "[JamService] Executing deferred COMMENCE_PLAY after preparation finished";
        scheduleSynchronizedPlay(deferred->first, deferred->second);
    }
}

void JamService::handleCommencePlay(qint64 startAtServerMs, qint64 positionMs) {
    if (m_preparingTrack) {
        qDebug().noquote() << "[JamService] COMMENCE_PLAY arrived while still preparing track; deferring until ready";
        // Only the latest command is kept; a second one arriving during the preparation replaces
        // the first.
        m_deferredCommence = std::make_pair(startAtServerMs, positionMs);
        return;
    }
    scheduleSynchronizedPlay(startAtServerMs, positionMs);
}

void JamService::scheduleSynchronizedPlay(qint64 startAtServerMs, qint64 positionMs) {
    // Stays set until executePlay, so the drift check does not correct a player that is still
    // waiting for the start.
    m_syncing = true;
    m_anchorServerTimeMs = startAtServerMs;
    m_anchorPositionMs = positionMs;
    // Every member waits for the named moment, also one further ahead than a second (within a bound).
    const qint64 delay = jam::startDelayMs(startAtServerMs, serverNowMs());
    if (delay >= 1)
        m_options.runAfter(delay, this, [this] { executePlay(); });
    else
        executePlay();
}

void JamService::executePlay() {
    // Opens the grace time in which onBuffering ignores a dry buffer. There is no seek here: the
    // player resumes where preparation, pause or seek left it.
    m_lastPlayCommandAt = now();
    if (m_player) m_player->resume();
    m_syncing = false;
    notify();
}

void JamService::handleForcePause() {
    m_syncing = true;
    // A paused room cannot stall, so a stall being timed is dropped.
    m_stallTimer.stop();
    if (m_player) m_player->pause();
    m_syncing = false;
    notify();
}

QCoro::Task<> JamService::handleForceSeek(qint64 positionMs) {
    const auto alive = m_alive;
    m_syncing = true;
    // A seek often makes the player buffer, so it opens the same grace time as a start does.
    m_lastPlayCommandAt = now();
    m_stallTimer.stop();
    if (QPointer<JamPlayer> player = m_player) {
        // Awaited, so READY goes out after the seek has ended and not while the player is still
        // moving.
        co_await player->seek(positionMs);
        if (!*alive) co_return;
    }
    m_syncing = false;
    send(QStringLiteral("REPORT_READY"), {{QStringLiteral("positionMs"), positionMs}});
}

void JamService::checkDrift() {
    // The host is not corrected, and neither is a player that is paused or in the middle of a
    // command.
    if (!isInRoom() || !m_room->isPlaying() || m_syncing || !m_player || !m_player->isPlaying() || isHost()) return;
    // An anchor of 30 000 ms at server time 10 000 means that a playing track belongs at 32 000 ms
    // when the server's clock shows 12 000.
    const std::optional<qint64> expected = jam::expectedPosition(m_anchorServerTimeMs, m_anchorPositionMs, serverNowMs());
    if (!expected) return;
    const jam::DriftDecision decision = jam::decideDrift(m_player->positionMs(), *expected, m_player->playbackRate());
    switch (decision.action) {
    case jam::DriftDecision::Action::none:
        break;
    case jam::DriftDecision::Action::setRate:
        // Records whether the speed differs from normal because of the room, so restoreRate knows
        // if there is something to undo.
        m_rateAdjusted = decision.rate != 1.0;
        m_player->setPlaybackRate(decision.rate);
        break;
    case jam::DriftDecision::Action::seek:
        m_player->seek(decision.seekToMs);
        // The jump makes up the whole difference, so an earlier speed correction ends with it;
        // left on, it would push the player out of step again.
        m_rateAdjusted = false;
        m_player->setPlaybackRate(1.0);
        break;
    }
}

// Acts only if the drift check changed the speed. A speed the room did not set is left as it is.
void JamService::restoreRate() {
    // Outside a room the player plays at its normal speed again.
    if (!m_rateAdjusted) return;
    m_rateAdjusted = false;
    if (m_player) m_player->setPlaybackRate(1.0);
}

void JamService::onBuffering(bool buffering) {
    if (!isInRoom() || !m_player || !m_player->currentTrack()) return;
    const qint64 noted = m_player->positionMs();
    if (!buffering) {
        m_stallTimer.stop();
        // Reported only when the room is waiting. During a command the handler sends its own
        // READY, and a second one from here would double it.
        if (m_room->isBuffering() && !m_syncing) {
            qDebug().noquote() << "[JamService] Buffer filled, reporting READY.";
            send(QStringLiteral("REPORT_READY"), {{QStringLiteral("positionMs"), noted}});
        }
        return;
    }
    if (m_syncing || !m_room->isPlaying()) return;
    // Buffering right after a start or a seek is expected. With no play command noted there is no
    // grace time.
    if (m_lastPlayCommandAt && now() - *m_lastPlayCommandAt < kStallGraceMs) return;
    // Starts the countdown rather than reporting at once. A guest's dry buffer is not reported.
    if (isHost()) m_stallTimer.start();
}

void JamService::onStallTimer() {
    // Room, host and player may have changed since the timer was started, so the conditions are
    // checked again before the room is told.
    if (!isInRoom() || !m_room->isPlaying() || !isHost() || !m_player || !m_player->isPlaying()) return;
    qDebug().noquote() << "[JamService] Genuine host buffer stall (>2500ms). Reporting STALL to room.";
    send(QStringLiteral("REPORT_STALL"), {{QStringLiteral("positionMs"), m_player->positionMs()}});
}

}  // namespace sorvane
