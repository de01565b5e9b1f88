#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>

class QTcpSocket;

namespace sorvane::test {

struct RecordedRequest {
    QByteArray method;
    QByteArray target;  // path and query as sent
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
};

// What the fake answers to one request, and how: at once, late, in slow pieces, never, or by cutting
// the connection.
struct FakeResponse {
    int status = 200;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;               // wait before the status line
    bool stall = false;            // accept the request and never answer
    bool closeConnection = false;  // drop the connection without an answer
    int chunkSize = 0;             // send the body in pieces of this size ...
    int chunkDelayMs = 0;          // ... with this pause between them
    qint64 closeAfterBytes = -1;   // drop the connection after this much of the body

    static FakeResponse json(QByteArray body, int status = 200);
    static FakeResponse text(QByteArray body, QByteArray contentType = "text/plain; charset=utf-8");
    static FakeResponse withStatus(int status, QByteArray body = {});
    static FakeResponse redirect(const QByteArray& location, int status = 302);
    static FakeResponse fromFile(const QString& path, QByteArray contentType = "application/json");
};

// An HTTP/1.1 server on 127.0.0.1 standing in for an outside service. Routes match the method and the
// path; every request is recorded, matched or not. Unmatched requests get 404.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeResponse(const RecordedRequest&)>;

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    bool listen(quint16 port = 0);
    // Another loopback address (127.0.0.0/8): a host the routing rules do not treat as local.
    bool listen(const QHostAddress& address, quint16 port = 0);
    quint16 port() const;
    QString address() const;  // "127.0.0.1" unless listening elsewhere
    QString host() const;  // "<address>:<port>"
    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;

    // `method` "*" matches any method; a `path` ending in "*" matches by prefix.
    void route(const QByteArray& method, const QString& path, Handler handler);
    void route(const QByteArray& method, const QString& path, FakeResponse response);
    void setFallback(Handler handler);

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    int requestCount() const { return static_cast<int>(m_requests.size()); }
    void clearRequests() { m_requests.clear(); }
    int openConnections() const;

Q_SIGNALS:
    void requestReceived(const sorvane::test::RecordedRequest& request);

private:
    struct Route {
        QByteArray method;
        QString path;
        Handler handler;
    };
    struct Connection;

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const RecordedRequest& request, bool keepAlive);
    void sendResponse(QTcpSocket* socket, const FakeResponse& response, bool keepAlive, bool headRequest);
    void sendBody(QTcpSocket* socket, QByteArray body, int chunkSize, int delayMs, qint64 closeAfter, bool keepAlive);

    QTcpServer m_server;
    QList<Route> m_routes;
    Handler m_fallback;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

}  // namespace sorvane::test
