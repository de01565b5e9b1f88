/*
 * Accepts WebSocket clients on loopback and logs their paths and messages, which stay readable
 * after a client has gone. Each client's signals are wired as it is accepted, so replies and
 * cleanup run from the event loop. listen() has to succeed before url() can name a real port.
 */
#include "loopback_websocket_server.h"

#include <QWebSocket>

namespace sorvane::test {

LoopbackWebSocketServer::LoopbackWebSocketServer(QObject* parent)
    : QObject(parent), m_server(QStringLiteral("loopback-fake"), QWebSocketServer::NonSecureMode) {
    connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
        // One signal may stand for several waiting sockets, so this drains the queue until it
        // gives null.
        while (QWebSocket* client = m_server.nextPendingConnection()) {
            m_clients.append(client);
            m_paths.append(client->requestUrl());
            connect(client, &QWebSocket::textMessageReceived, this, [this, client](const QString& message) {
                m_messages.append(message);
                Q_EMIT messageReceived(message);
                if (!m_handler) return;
                for (const QString& reply : m_handler(message, client)) client->sendTextMessage(reply);
            });
            connect(client, &QWebSocket::disconnected, this, [this, client] {
                m_clients.removeAll(client);
                // The socket is still emitting this signal, so it can't be deleted at once.
                client->deleteLater();
                Q_EMIT clientDisconnected();
            });
            Q_EMIT clientConnected();
        }
    });
}

LoopbackWebSocketServer::~LoopbackWebSocketServer() {
    for (QWebSocket* client : m_clients) {
        // Otherwise abort() could run the disconnected handler, which edits m_clients during this
        // loop.
        client->disconnect(this);
        client->abort();
        delete client;
    }
}

bool LoopbackWebSocketServer::listen(quint16 port) { return m_server.listen(QHostAddress::LocalHost, port); }

QUrl LoopbackWebSocketServer::url(const QString& path) const {
    return QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LoopbackWebSocketServer::broadcast(const QString& message) {
    for (QWebSocket* client : m_clients) client->sendTextMessage(message);
}

void LoopbackWebSocketServer::closeAll() {
    // Loops over a copy, since a disconnect removes its client from m_clients.
    for (QWebSocket* client : QList<QWebSocket*>(m_clients)) client->close();
}

}  // namespace sorvane::test
