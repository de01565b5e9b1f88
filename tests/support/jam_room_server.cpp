/*
 * Plays the server side of a shared listening room over WebSocket, with accounts, rooms, clock
 * offset and delays under the test's control. A new connection gets an identity and a CONNECTED
 * frame; its later frames go through handle(), which records them, changes the room and answers
 * through deliver() or broadcast(). Playback is kept as an anchor, a position at a server time,
 * from which the current position is computed. Starting a track takes a round of messages:
 * prepareAll() marks the members as awaited, and readyFrom() names a common start time once the
 * last has reported. Connections and room places are separate, so a member can drop out and
 * rejoin.
 */
#include "jam_room_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

namespace sorvane::test {

JamRoomServer::JamRoomServer(QObject* parent)
    : QObject(parent), m_server(QStringLiteral("jam-room-fake"), QWebSocketServer::NonSecureMode) {
    connect(&m_server, &QWebSocketServer::newConnection, this, &JamRoomServer::onNewConnection);
}

JamRoomServer::~JamRoomServer() {
    for (Client* client : m_clients) {
        // Disconnected first, so that abort() does not run the handler that removes clients from
        // the list being walked.
        client->socket->disconnect(this);
        client->socket->abort();
        delete client->socket;
        delete client;
    }
}

bool JamRoomServer::listen(const QHostAddress& address) {
    m_address = address;
    // Port 0 lets the system pick a free one; url() then reports it.
    return m_server.listen(address, 0);
}

QUrl JamRoomServer::url() const {
    // A closed server has no port, so while connections are refused the address is built from the
    // remembered one.
    return QUrl(QStringLiteral("ws://%1:%2/api/v1/jam/ws").arg(m_address.toString()).arg(m_refusing ? m_port : m_server.serverPort()));
}

void JamRoomServer::addAccount(const QString& token, const QString& userId, const QString& username) {
    m_accounts.insert(token, {userId, username});
}

// The room's clock is the local one plus an offset: with 5000 the server seems five seconds ahead,
// which a client has to work out from PONG.
qint64 JamRoomServer::serverNowMs() const { return QDateTime::currentMSecsSinceEpoch() + m_clockOffsetMs; }

void JamRoomServer::setRefusing(bool refusing) {
    // Needed for more than speed: a second call with true would read the port of a closed server
    // and overwrite the remembered one.
    if (refusing == m_refusing) return;
    m_refusing = refusing;
    // Not listening: a connection attempt is refused. The same port comes back afterwards.
    if (refusing) {
        // Read before close(), after which the server no longer knows it. Connections already open
        // are not touched here.
        m_port = m_server.serverPort();
        m_server.close();
    } else {
        m_server.listen(m_address, m_port);
    }
}

void JamRoomServer::onNewConnection() {
    // One signal may find several connections waiting, so the queue is emptied.
    while (QWebSocket* socket = m_server.nextPendingConnection()) {
        auto* client = new Client;
        client->socket = socket;
        const QUrl requested = socket->requestUrl();
        const QUrlQuery query(requested);
        QByteArray authorization = socket->request().rawHeader("Authorization");
        QString token = query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        // The query's token wins over the header; 7 is the length of "Bearer " with its space.
        if (token.isEmpty() && authorization.startsWith("Bearer ")) token = QString::fromUtf8(authorization.mid(7));
        if (!token.isEmpty() && m_accounts.contains(token)) {
            client->userId = m_accounts.value(token).first;
            client->username = m_accounts.value(token).second;
        } else {
            // A missing or unknown token is not refused: the connection becomes guest-1, guest-2
            // and so on, under the name it asked for or a default one.
            client->userId = QStringLiteral("guest-%1").arg(++m_guests);
            client->username = query.queryItemValue(QStringLiteral("guestName"), QUrl::FullyDecoded);
            if (client->username.isEmpty()) client->username = QStringLiteral("Гость");
        }
        // Kept for the test, which can see from it how the client presented itself.
        m_connections.append({requested, authorization, client->userId});
        m_clients.append(client);
        connect(socket, &QWebSocket::textMessageReceived, this, [this, client](const QString& text) {
            // Looked up for each frame, so a changed delay applies from the next one on. A delayed
            // frame is recorded when it is handled, not when it arrives.
            const int delay = delayOf(client->userId);
            if (delay <= 0) {
                handle(client, text);
                return;
            }
            QTimer::singleShot(delay, Qt::PreciseTimer, this, [this, client, text] {
                // The client may have been deleted during the delay. The pointer is looked up in
                // the list before it is used.
                if (m_clients.contains(client)) handle(client, text);
            });
        });
        connect(socket, &QWebSocket::disconnected, this, [this, client] {
            if (!m_clients.contains(client)) return;
            m_clients.removeAll(client);
            // A dropped connection keeps its place in the room: the member may come back and rejoin.
            client->socket->deleteLater();
            // The socket waits for deleteLater() because this runs inside its own signal; the
            // record can go at once, having left m_clients above.
            delete client;
            Q_EMIT clientDisconnected();
        });
        // Sent after the handlers are connected. The client learns its user id from this, and it
        // is delayed like other frames.
        deliver(client, QStringLiteral("CONNECTED"), {{QStringLiteral("userId"), client->userId}});
        Q_EMIT clientConnected();
    }
}

void JamRoomServer::dropAll() {
    // Walks a copy, because abort() can run the disconnected handler, which takes the client out
    // of m_clients and deletes it.
    for (Client* client : QList<Client*>(m_clients)) client->socket->abort();
}

void JamRoomServer::sendRaw(const QString& userId, const QString& frame) {
    // Skips both the JSON building and the delay, so a test can send a malformed frame. Without a
    // connection for the user nothing happens.
    if (Client* client = clientOf(userId)) client->socket->sendTextMessage(frame);
}

QList<QJsonObject> JamRoomServer::receivedFrom(const QString& userId, const QString& type) const {
    QList<QJsonObject> found;
    for (const Received& message : m_received) {
        // The payloads come in the order in which the frames were handled.
        if (message.userId == userId && message.type == type) found.append(message.payload);
    }
    return found;
}

int JamRoomServer::countOf(const QString& type) const {
    int count = 0;
    // Counts over all users, unlike receivedFrom().
    for (const Received& message : m_received) count += message.type == type ? 1 : 0;
    return count;
}

QJsonObject JamRoomServer::roomState(const QString& code) const {
    return m_rooms.contains(code) ? stateOf(m_rooms.value(code)) : QJsonObject{};
}

JamRoomServer::Client* JamRoomServer::clientOf(const QString& userId) const {
    for (Client* client : m_clients) {
        // With two connections under one user id, the earlier one is found.
        if (client->userId == userId) return client;
    }
    return nullptr;
}

void JamRoomServer::deliver(Client* client, const QString& type, const QJsonObject& payload) {
    // The text is fixed before the delay, so a time inside it is the time of sending. The same
    // delay holds in both directions: at 100 ms a PING and its PONG take about 200 ms together.
    const QString text = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("payload"), payload}}).toJson(QJsonDocument::Compact));
    const int delay = delayOf(client->userId);
    if (delay <= 0) {
        client->socket->sendTextMessage(text);
        return;
    }
    QTimer::singleShot(delay, Qt::PreciseTimer, this, [this, client, text] {
        if (m_clients.contains(client)) client->socket->sendTextMessage(text);
    });
}

void JamRoomServer::sendTo(const QString& userId, const QString& type, const QJsonObject& payload) {
    if (Client* client = clientOf(userId)) deliver(client, type, payload);
}

void JamRoomServer::broadcast(const Room& room, const QString& type, const QJsonObject& payload) {
    // Goes by user id, so members whose connection has dropped are passed over and keep their
    // place.
    for (const Member& member : room.members) sendTo(member.userId, type, payload);
}

void JamRoomServer::broadcastState(const Room& room) { broadcast(room, QStringLiteral("ROOM_STATE"), stateOf(room)); }

qint64 JamRoomServer::positionAt(const Room& room, qint64 serverTime) const {
    // Outside playback the anchor position is the position, and its time does not count.
    if (room.playbackState != QLatin1String("playing")) return room.anchorPositionMs;
    // Anchored at 30000 for server time T, the room is at 34500 at T + 4500. Before T it stays at
    // 30000, since a start may be set in the future.
    return room.anchorPositionMs + qMax<qint64>(0, serverTime - room.anchorServerTimeMs);
}

QJsonObject JamRoomServer::stateOf(const Room& room) const {
    QJsonArray members;
    QJsonArray buffering;
    QString hostName;
    for (const Member& member : room.members) {
        const bool host = member.userId == room.hostUserId;
        if (host) hostName = member.username;
        members.append(QJsonObject{{QStringLiteral("userId"), member.userId},
                                   {QStringLiteral("username"), member.username},
                                   {QStringLiteral("avatarUrl"), QJsonValue()},
                                   {QStringLiteral("isHost"), host},
                                   {QStringLiteral("state"), member.state}});
        // Names rather than ids, for those whose ready report is still due.
        if (room.waitingFor.contains(member.userId)) buffering.append(member.username);
    }
    // The anchor as the room's clock has it: the position at the named server time.
    const bool playing = room.playbackState == QLatin1String("playing");
    // While the room plays, serverTimeMs is the anchor's own time, which may lie slightly ahead,
    // so that it belongs to currentPositionMs. Otherwise the position stands still and the current
    // time is given. Of the password, the frame tells only whether there is one.
    return QJsonObject{{QStringLiteral("code"), room.code},
                       {QStringLiteral("name"), room.name},
                       {QStringLiteral("hostUserId"), room.hostUserId},
                       {QStringLiteral("hostUsername"), hostName},
                       {QStringLiteral("playbackState"), room.playbackState},
                       {QStringLiteral("currentTrack"), room.track.isEmpty() ? QJsonValue() : QJsonValue(room.track)},
                       {QStringLiteral("currentPositionMs"), room.anchorPositionMs},
                       {QStringLiteral("serverTimeMs"), playing ? room.anchorServerTimeMs : serverNowMs()},
                       {QStringLiteral("allowGuestControl"), room.allowGuestControl},
                       {QStringLiteral("stalledBy"), room.stalledBy.isEmpty() ? QJsonValue() : QJsonValue(room.stalledBy)},
                       {QStringLiteral("bufferingUsernames"), buffering},
                       {QStringLiteral("members"), members},
                       {QStringLiteral("isPublic"), room.isPublic},
                       {QStringLiteral("hasPassword"), !room.password.isEmpty()},
                       {QStringLiteral("maxMembers"), room.maxMembers}};
}

bool JamRoomServer::mayControl(const Room& room, const QString& userId) const {
    return userId == room.hostUserId || room.allowGuestControl;
}

void JamRoomServer::leave(Client* client) {
    // Also covers a client whose room is gone; it just forgets the code.
    if (client->roomCode.isEmpty() || !m_rooms.contains(client->roomCode)) {
        client->roomCode.clear();
        return;
    }
    Room& room = m_rooms[client->roomCode];
    client->roomCode.clear();
    room.members.erase(std::remove_if(room.members.begin(), room.members.end(),
                                      [&](const Member& member) { return member.userId == client->userId; }),
                       room.members.end());
    room.waitingFor.remove(client->userId);
    if (room.members.isEmpty()) {
        // The last member takes the room along. The return matters, because room refers to the
        // removed entry from here on.
        m_rooms.remove(room.code);
        return;
    }
    // The place of host passes to the member who has been in the list longest.
    if (room.hostUserId == client->userId) room.hostUserId = room.members.first().userId;
    broadcastState(room);
}

// Changes the room without sending anything; the caller picks the frames that go out. The anchor's
// time is left alone, as positionAt() ignores it until playback starts.
void JamRoomServer::prepareAll(Room& room, qint64 positionMs) {
    room.playbackState = QStringLiteral("buffering");
    room.anchorPositionMs = positionMs;
    room.waitingFor.clear();
    for (Member& member : room.members) {
        member.state = QStringLiteral("buffering");
        room.waitingFor.insert(member.userId);
    }
}

void JamRoomServer::readyFrom(Room& room, const QString& userId) {
    for (Member& member : room.members) {
        if (member.userId == userId) member.state = QStringLiteral("ready");
    }
    // Goes on only for the last awaited report. With A and B awaited, A's report leaves B and
    // returns, and B's empties the set. A repeated report, or one from a member not awaited, finds
    // nothing to remove and starts nothing.
    if (!room.waitingFor.remove(userId) || !room.waitingFor.isEmpty()) return;
    // A resume during buffering sets the room playing while reports are still due; the last of
    // them must not name a second start.
    if (room.playbackState != QLatin1String("buffering")) return;
    // Everyone is ready: name one start for all, a little ahead so the slowest hears it in time.
    const qint64 startAt = serverNowMs() + m_startLeadMs;
    room.playbackState = QStringLiteral("playing");
    room.stalledBy.clear();
    room.anchorServerTimeMs = startAt;
    for (Member& member : room.members) member.state = QStringLiteral("playing");
    const QJsonObject start{{QStringLiteral("startAtServerTimeMs"), startAt},
                            {QStringLiteral("positionMs"), room.anchorPositionMs}};
    // The anchor position has not moved since prepareAll(), so it is what plays at startAt. After
    // a stall the members get FORCE_RESUME, after a newly requested track COMMENCE_PLAY.
    broadcast(room, room.resumeWhenReady ? QStringLiteral("FORCE_RESUME") : QStringLiteral("COMMENCE_PLAY"), start);
    room.resumeWhenReady = false;
    broadcastState(room);
}

void JamRoomServer::handle(Client* client, const QString& text) {
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = frame.value(QStringLiteral("type")).toString();
    const QJsonObject payload = frame.value(QStringLiteral("payload")).toObject();
    // Recorded before anything is decided, so refused and unknown frames show up as well. Text
    // that is not a JSON object is recorded with an empty type.
    m_received.append({client->userId, type, payload});
    Q_EMIT frameReceived(client->userId, type);

    // Answers just the sender. The branches below return through it before they change the room.
    const auto error = [&](const QString& message) {
        deliver(client, QStringLiteral("ERROR"), {{QStringLiteral("message"), message}});
    };
    Room* room = client->roomCode.isEmpty() ? nullptr : &m_rooms[client->roomCode];
    if (room && !m_rooms.contains(client->roomCode)) room = nullptr;

    if (type == QLatin1String("PING")) {
        // With answers switched off the ping is still recorded, but the client hears nothing. Its
        // own time goes back unchanged, so it can work out the round trip.
        if (m_answerPings)
            deliver(client, QStringLiteral("PONG"),
                    {{QStringLiteral("clientTimeMs"), payload.value(QStringLiteral("clientTimeMs"))},
                     {QStringLiteral("serverTimeMs"), serverNowMs()}});
    } else if (type == QLatin1String("CREATE_ROOM")) {
        // A connection is in one room at a time, so the former one is left first.
        leave(client);
        Room made;
        // Padded to four digits: the first room is JM0001, the twelfth JM0012.
        made.code = QStringLiteral("JM%1").arg(++m_roomCounter, 4, 10, QLatin1Char('0'));
        made.name = payload.value(QStringLiteral("name")).toString();
        made.password = payload.value(QStringLiteral("password")).toString();
        // 0 when absent, which the join check below takes as no limit.
        made.maxMembers = payload.value(QStringLiteral("maxMembers")).toInt();
        made.isPublic = payload.value(QStringLiteral("isPublic")).toBool(true);
        made.hostUserId = client->userId;
        made.members.append({client->userId, client->username});
        m_rooms.insert(made.code, made);
        m_lastCode = made.code;
        client->roomCode = made.code;
        // Sends from the stored room, since made was copied into the table.
        broadcastState(m_rooms[made.code]);
    } else if (type == QLatin1String("JOIN_ROOM")) {
        const QString code = payload.value(QStringLiteral("code")).toString();
        if (!m_rooms.contains(code)) return error(QStringLiteral("Комната не найдена"));
        Room& target = m_rooms[code];
        // Comes before the membership check, so a returning member has to give the password again.
        if (!target.password.isEmpty() && payload.value(QStringLiteral("password")).toString() != target.password)
            return error(QStringLiteral("Неверный пароль комнаты"));
        // Someone whose connection dropped is still listed. Rejoining then adds no second entry
        // and works even in a full room: with a limit of 2 and both places taken, one of the two
        // may return, a third may not.
        const bool member = std::any_of(target.members.begin(), target.members.end(),
                                        [&](const Member& m) { return m.userId == client->userId; });
        if (!member) {
            if (target.maxMembers > 0 && target.members.size() >= target.maxMembers)
                return error(QStringLiteral("Комната заполнена"));
            // Done after the checks, so a refused join leaves the client in its present room.
            if (client->roomCode != code) leave(client);
            target.members.append({client->userId, client->username});
        }
        client->roomCode = code;
        broadcastState(target);
        if (target.playbackState == QLatin1String("playing") && !target.track.isEmpty()) {
            // A late or returning member is brought to where the room will be once it is ready.
            const qint64 at = positionAt(target, serverNowMs()) + m_startLeadMs;
            deliver(client, QStringLiteral("PREPARE_TRACK"),
                    {{QStringLiteral("track"), target.track}, {QStringLiteral("positionMs"), at}});
        }
    } else if (type == QLatin1String("LEAVE_ROOM")) {
        leave(client);
    } else if (type == QLatin1String("KICK_MEMBER")) {
        if (!room || room->hostUserId != client->userId) return error(QStringLiteral("Только хост может исключать"));
        const QString target = payload.value(QStringLiteral("userId")).toString();
        // A target without a connection, or one in another room, is passed over without an error.
        if (Client* kicked = clientOf(target); kicked && kicked->roomCode == room->code) {
            leave(kicked);
            // leave() has told those who remain. The one removed is no longer among them and
            // learns of it from a state with an empty code.
            deliver(kicked, QStringLiteral("ROOM_STATE"), QJsonObject{{QStringLiteral("code"), QString()}});
        }
    } else if (type == QLatin1String("UPDATE_SETTINGS")) {
        if (!room || room->hostUserId != client->userId) return error(QStringLiteral("Только хост может менять настройки"));
        // A frame without this setting turns guest control on.
        room->allowGuestControl = payload.value(QStringLiteral("allowGuestControl")).toBool(true);
        broadcastState(*room);
    } else if (type == QLatin1String("GET_PUBLIC_ROOMS")) {
        // Matched without regard to case against any part of the name or code: jm00 finds JM0001.
        // An empty query lists the public rooms in full.
        const QString query = payload.value(QStringLiteral("query")).toString().trimmed().toLower();
        QJsonArray rooms;
        for (const Room& listed : std::as_const(m_rooms)) {
            // A private room stays out of the list even when its exact code is asked for.
            if (!listed.isPublic) continue;
            if (!query.isEmpty() && !listed.name.toLower().contains(query) && !listed.code.toLower().contains(query)) continue;
            // Supplies the host's name and the track, null when there is none, in the same form as
            // ROOM_STATE.
            const QJsonObject state = stateOf(listed);
            rooms.append(QJsonObject{{QStringLiteral("code"), listed.code},
                                     {QStringLiteral("name"), listed.name},
                                     {QStringLiteral("hostUserId"), listed.hostUserId},
                                     {QStringLiteral("hostUsername"), state.value(QStringLiteral("hostUsername"))},
                                     {QStringLiteral("isPublic"), true},
                                     {QStringLiteral("hasPassword"), !listed.password.isEmpty()},
                                     {QStringLiteral("memberCount"), listed.members.size()},
                                     {QStringLiteral("maxMembers"), listed.maxMembers},
                                     {QStringLiteral("currentTrack"), state.value(QStringLiteral("currentTrack"))},
                                     {QStringLiteral("playbackState"), listed.playbackState},
                                     {QStringLiteral("createdAt"), QStringLiteral("2026-12-01T10:00:00Z")}});
        }
        deliver(client, QStringLiteral("PUBLIC_ROOMS"), {{QStringLiteral("rooms"), rooms}});
    } else if (type == QLatin1String("REQUEST_PLAY")) {
        if (!room) return error(QStringLiteral("Вы не в комнате"));
        if (!mayControl(*room, client->userId)) return error(QStringLiteral("Управление только у хоста"));
        room->track = payload.value(QStringLiteral("track")).toObject();
        const qint64 position = payload.value(QStringLiteral("positionMs")).toInteger();
        // Playback does not begin here. The members load the track, send REPORT_READY, and
        // readyFrom() starts them together.
        prepareAll(*room, position);
        // Clears what an unfinished stall may have left, so this round ends with COMMENCE_PLAY.
        room->resumeWhenReady = false;
        broadcast(*room, QStringLiteral("PREPARE_TRACK"),
                  {{QStringLiteral("track"), room->track}, {QStringLiteral("positionMs"), position}});
        broadcastState(*room);
    } else if (type == QLatin1String("REQUEST_PAUSE")) {
        if (!room) return error(QStringLiteral("Вы не в комнате"));
        if (!mayControl(*room, client->userId)) return error(QStringLiteral("Управление только у хоста"));
        // Must come before the state changes, because positionAt() adds the elapsed time only
        // while the room plays. Anchored at 30000 and paused 4500 ms later, the room keeps 34500.
        room->anchorPositionMs = positionAt(*room, serverNowMs());
        room->playbackState = QStringLiteral("paused");
        // Ready reports that are still on their way then cannot start the paused room.
        room->waitingFor.clear();
        broadcast(*room, QStringLiteral("FORCE_PAUSE"), {});
        broadcastState(*room);
    } else if (type == QLatin1String("REQUEST_RESUME")) {
        if (!room) return error(QStringLiteral("Вы не в комнате"));
        if (!mayControl(*room, client->userId)) return error(QStringLiteral("Управление только у хоста"));
        // A second resume would set a new start time while keeping the old position, throwing the
        // room back.
        if (room->playbackState == QLatin1String("playing")) return;
        // No ready round here: the members get a start time slightly ahead and continue from the
        // anchor.
        const qint64 startAt = serverNowMs() + m_startLeadMs;
        room->playbackState = QStringLiteral("playing");
        room->anchorServerTimeMs = startAt;
        broadcast(*room, QStringLiteral("FORCE_RESUME"),
                  {{QStringLiteral("startAtServerTimeMs"), startAt}, {QStringLiteral("positionMs"), room->anchorPositionMs}});
        broadcastState(*room);
    } else if (type == QLatin1String("REQUEST_SEEK")) {
        if (!room) return error(QStringLiteral("Вы не в комнате"));
        if (!mayControl(*room, client->userId)) return error(QStringLiteral("Управление только у хоста"));
        room->anchorPositionMs = payload.value(QStringLiteral("positionMs")).toInteger();
        // Position and time move together, so a playing room counts on from the new place. The
        // playback state stays as it is.
        room->anchorServerTimeMs = serverNowMs();
        broadcast(*room, QStringLiteral("FORCE_SEEK"), {{QStringLiteral("positionMs"), room->anchorPositionMs}});
        broadcastState(*room);
    } else if (type == QLatin1String("REPORT_READY")) {
        if (room) readyFrom(*room, client->userId);
    } else if (type == QLatin1String("REPORT_STALL")) {
        // A stall counts when it comes from the host during playback; other reports are dropped
        // without an error.
        if (!room || room->hostUserId != client->userId || room->playbackState != QLatin1String("playing")) return;
        // The host's own position becomes the one from which everybody continues, not the one
        // computed from the clock.
        room->anchorPositionMs = payload.value(QStringLiteral("positionMs")).toInteger();
        room->stalledBy = client->username;
        prepareAll(*room, room->anchorPositionMs);
        // Lets readyFrom() end this round with FORCE_RESUME. The track is unchanged, so the
        // members get a pause and no PREPARE_TRACK.
        room->resumeWhenReady = true;
        broadcast(*room, QStringLiteral("FORCE_PAUSE"), {});
        broadcastState(*room);
    }
}

}  // namespace sorvane::test
