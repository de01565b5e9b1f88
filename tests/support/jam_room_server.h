#pragma once

#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QWebSocketServer>

class QWebSocket;

namespace sorvane::test {

// A room server on 127.0.0.1 speaking the listening-room protocol: one JSON text frame
// {"type", "payload"} each way. Members sign in by the "token" query (or an "Authorization: Bearer"
// header) of a known account, or join as guests by "guestName". It keeps rooms with passwords, limits,
// a host, guest control and a public list, and runs playback as a room server does: a play request
// prepares every member, the start is named once all are ready, pause, resume and seek are commanded
// to everyone, and a host's stall holds the room until all are ready again.
//
// Its clock can run ahead of the machine's, and a member's traffic can be delayed both ways, so that
// the client's clock estimate and synchronised start are tested for real.
class JamRoomServer : public QObject {
    Q_OBJECT
public:
    struct Received {
        QString userId;
        QString type;
        QJsonObject payload;
    };
    struct Connection {
        QUrl url;                 // as requested, query included
        QByteArray authorization; // the Authorization header, if any
        QString userId;
    };

    explicit JamRoomServer(QObject* parent = nullptr);
    ~JamRoomServer() override;

    // On a loopback address of the test's choice (another than 127.0.0.1 counts as a remote server).
    bool listen(const QHostAddress& address = QHostAddress::LocalHost);
    // ws://<address>:<port>/api/v1/jam/ws
    QUrl url() const;

    void addAccount(const QString& token, const QString& userId, const QString& username);
    // The server's clock runs this far ahead of the machine's.
    void setClockOffsetMs(qint64 offset) { m_clockOffsetMs = offset; }
    qint64 serverNowMs() const;
    // Traffic to and from this member waits this long each way.
    void setDelayMs(const QString& userId, int delayMs) { m_delays.insert(userId, delayMs); }
    void setAnswerPings(bool answer) { m_answerPings = answer; }
    // How far ahead of the last ready report a start is named.
    void setStartLeadMs(qint64 lead) { m_startLeadMs = lead; }
    // Connections are refused while set (the handshake fails).
    void setRefusing(bool refusing);

    // Ends every connection from the server's side (a network loss as the client sees it).
    void dropAll();
    // Sends a frame of the server's own making to one member.
    void sendRaw(const QString& userId, const QString& frame);

    QList<Received> received() const { return m_received; }
    // What that member sent, of that type, in order.
    QList<QJsonObject> receivedFrom(const QString& userId, const QString& type) const;
    int countOf(const QString& type) const;
    QList<Connection> connections() const { return m_connections; }
    int openConnections() const { return static_cast<int>(m_clients.size()); }
    // The code of the last room made.
    QString lastRoomCode() const { return m_lastCode; }
    QJsonObject roomState(const QString& code) const;
    bool hasRoom(const QString& code) const { return m_rooms.contains(code); }

Q_SIGNALS:
    void frameReceived(const QString& userId, const QString& type);
    void clientConnected();
    void clientDisconnected();

private:
    struct Member {
        QString userId;
        QString username;
        QString state = QStringLiteral("ready");
    };
    struct Room {
        QString code;
        QString name;
        QString password;
        QString hostUserId;
        QList<Member> members;
        bool isPublic = true;
        int maxMembers = 0;
        bool allowGuestControl = true;
        QString playbackState = QStringLiteral("idle");
        QJsonObject track;
        qint64 anchorPositionMs = 0;
        qint64 anchorServerTimeMs = 0;
        QString stalledBy;
        QSet<QString> waitingFor;
        bool resumeWhenReady = false;  // after a stall the start is a FORCE_RESUME
    };
    struct Client {
        QWebSocket* socket = nullptr;
        QString userId;
        QString username;
        QString roomCode;
    };

    void onNewConnection();
    void handle(Client* client, const QString& text);
    void deliver(Client* client, const QString& type, const QJsonObject& payload);
    void sendTo(const QString& userId, const QString& type, const QJsonObject& payload);
    void broadcast(const Room& room, const QString& type, const QJsonObject& payload);
    void broadcastState(const Room& room);
    QJsonObject stateOf(const Room& room) const;
    void leave(Client* client);
    bool mayControl(const Room& room, const QString& userId) const;
    void prepareAll(Room& room, qint64 positionMs);
    void readyFrom(Room& room, const QString& userId);
    qint64 positionAt(const Room& room, qint64 serverTime) const;
    Client* clientOf(const QString& userId) const;
    int delayOf(const QString& userId) const { return m_delays.value(userId, 0); }

    QWebSocketServer m_server;
    QList<Client*> m_clients;
    QHash<QString, QPair<QString, QString>> m_accounts;  // token → user id, name
    QHash<QString, Room> m_rooms;
    QHash<QString, int> m_delays;
    QList<Received> m_received;
    QList<Connection> m_connections;
    qint64 m_clockOffsetMs = 0;
    qint64 m_startLeadMs = 600;
    bool m_answerPings = true;
    bool m_refusing = false;
    quint16 m_port = 0;
    QHostAddress m_address = QHostAddress(QHostAddress::LocalHost);
    int m_guests = 0;
    int m_roomCounter = 0;
    QString m_lastCode;
};

}  // namespace sorvane::test
