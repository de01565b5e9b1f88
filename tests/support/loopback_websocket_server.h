#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebSocketServer>

#include <functional>

class QWebSocket;

namespace sorvane::test {

// A WebSocket server on 127.0.0.1 standing in for a service's socket. It records every text message
// and can answer each through a handler; the answer goes back to the sender.
class LoopbackWebSocketServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QList<QString>(const QString& message, QWebSocket* client)>;

    explicit LoopbackWebSocketServer(QObject* parent = nullptr);
    ~LoopbackWebSocketServer() override;

    bool listen(quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString& path = QStringLiteral("/")) const;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void broadcast(const QString& message);
    void closeAll();

    QList<QString> messages() const { return m_messages; }
    QList<QUrl> connectedPaths() const { return m_paths; }
    int clientCount() const { return static_cast<int>(m_clients.size()); }

Q_SIGNALS:
    void messageReceived(const QString& message);
    void clientConnected();
    void clientDisconnected();

private:
    QWebSocketServer m_server;
    QList<QWebSocket*> m_clients;
    QList<QString> m_messages;
    QList<QUrl> m_paths;
    Handler m_handler;
};

}  // namespace sorvane::test
