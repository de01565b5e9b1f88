/*
 * Plays the far end of a QLocalSocket connection for tests. It is driven by the Qt event loop, so
 * its state moves only while that loop runs. Bytes arrive in read(), pass through the frame reader
 * and end up in frames, from which commands() and activities() are worked out anew at each call.
 * frames and connections keep adding up over reconnects, so the waitFor methods that take a count
 * expect totals, not increments. listen() comes first, and sending needs a program that has
 * connected.
 */
#pragma once

#include "core/discord/discord_frames.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QtTest>

namespace sorvane::test {

// The Discord client's side of its local socket: listens at a path, answers the handshake with READY
// (unless told otherwise), answers nothing else, and records every frame it receives. It can stop
// reading, so that what the program writes stays in the socket.
class FakeDiscordClient : public QObject {
    Q_OBJECT
public:
    bool answerReady = true;
    QList<discord::Frame> frames;
    int connections = 0;

    bool listen(const QString& path) {
        // On Unix a socket file left behind by an earlier run would make listen() fail, so it is
        // removed first.
        QLocalServer::removeServer(path);
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                // Only the newest connection is served. The old socket lives until the loop
                // deletes it and may still signal, hence the socket == m_socket test below.
                if (m_socket) m_socket->deleteLater();
                m_socket = socket;
                // A frame cut short on the old connection must not be joined to the first bytes of
                // the new one.
                m_reader = {};
                if (m_paused) socket->setReadBufferSize(1);
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    if (socket == m_socket && !m_paused) read();
                });
            }
        });
        return m_server.listen(path);
    }
    void stopListening() { m_server.close(); }

    // What this side wrote that the program has not taken yet.
    qint64 unsentBytes() const { return m_socket ? m_socket->bytesToWrite() : 0; }
    bool hasClient() const { return m_socket && m_socket->state() == QLocalSocket::ConnectedState; }
    void dropClient() {
        if (m_socket) m_socket->disconnectFromServer();
    }
    void send(qint32 opcode, const QByteArray& payload) { sendRaw(discord::encodeFrame(opcode, payload)); }
    void sendRaw(const QByteArray& bytes) {
        // A failed QVERIFY returns from this method only: the failure is recorded, but the calling
        // test runs on.
        QVERIFY(m_socket);
        m_socket->write(bytes);
        m_socket->flush();
    }
    // The name goes into the JSON text unescaped, so it must hold no quote or backslash.
    void sendReady(const QString& username = QStringLiteral("ann")) {
        send(discord::kFrame, QStringLiteral("{\"cmd\":\"DISPATCH\",\"data\":{\"v\":1,\"user\":{\"id\":\"1\",\"username\":\"%1\",\"discriminator\":\"0\"}},\"evt\":\"READY\",\"nonce\":null}")
                                  .arg(username)
                                  .toUtf8());
    }

    void pauseReading() {
        m_paused = true;
        if (m_socket) m_socket->setReadBufferSize(1);
    }
    void resumeReading() {
        m_paused = false;
        if (m_socket) {
            m_socket->setReadBufferSize(0);
            // readyRead is not repeated for bytes that were buffered during the pause; without
            // this call they would wait until more data came.
            read();
        }
    }

    // The command frames (opcode 1) received, as objects.
    QList<QJsonObject> commands() const {
        QList<QJsonObject> out;
        for (const discord::Frame& frame : frames)
            if (frame.opcode == discord::kFrame) out << QJsonDocument::fromJson(frame.payload).object();
        return out;
    }
    // The SET_ACTIVITY commands' "activity" members; an empty object for a clear.
    QList<QJsonObject> activities() const {
        QList<QJsonObject> out;
        for (const QJsonObject& command : commands())
            if (command.value("cmd").toString() == QLatin1String("SET_ACTIVITY"))
                out << command.value("args").toObject().value("activity").toObject();
        return out;
    }
    bool waitForFrames(qsizetype count, int timeoutMs = 10000) {
        return QTest::qWaitFor([&] { return frames.size() >= count; }, timeoutMs);
    }
    bool waitForActivities(qsizetype count, int timeoutMs = 10000) {
        return QTest::qWaitFor([&] { return activities().size() >= count; }, timeoutMs);
    }
    bool waitForConnections(int count, int timeoutMs = 10000) {
        return QTest::qWaitFor([&] { return connections >= count; }, timeoutMs);
    }
    bool waitForDisconnect(int timeoutMs = 10000) {
        return QTest::qWaitFor([&] { return !hasClient(); }, timeoutMs);
    }

private:
    void read() {
        m_reader.append(m_socket->readAll());
        // One read may hold several frames or only part of one; a partial frame stays in the
        // reader for the next call.
        while (std::optional<discord::Frame> frame = m_reader.next()) {
            frames << *frame;
            if (frame->opcode == discord::kHandshake && answerReady) sendReady();
        }
    }

    QLocalServer m_server;
    QPointer<QLocalSocket> m_socket;
    discord::FrameReader m_reader;
    bool m_paused = false;
};

}  // namespace sorvane::test
