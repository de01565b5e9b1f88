/*
 * Serves scripted HTTP answers over loopback sockets and keeps a record of the parsed requests.
 * Bytes from a socket collect in its entry in m_buffers until a full request is there; the request
 * is then recorded, announced by signal and matched against the routes. The chosen FakeResponse
 * decides whether the reply goes out at once, late, in pieces, cut short or not at all. Everything
 * runs on Qt's event loop, so a server has to be listening, and that loop running, before a client
 * gets an answer. Delays are timers rather than sleeps, which lets other connections proceed
 * meanwhile.
 */
#include "loopback_http_server.h"

#include <QFile>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace sorvane::test {
namespace {

// A status outside the table still gets a phrase, so 418 goes out as "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

bool matches(const QString& pattern, const QString& path) {
    if (pattern.endsWith(QLatin1Char('*'))) return path.startsWith(pattern.chopped(1));
    return pattern == path;
}

}  // namespace

// Names compare without regard to case and the first match wins. An absent header and one sent
// with an empty value both come back empty.
QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

FakeResponse FakeResponse::json(QByteArray body, int status) {
    FakeResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

FakeResponse FakeResponse::text(QByteArray body, QByteArray contentType) {
    FakeResponse r;
    r.contentType = std::move(contentType);
    r.body = std::move(body);
    return r;
}

FakeResponse FakeResponse::withStatus(int status, QByteArray body) {
    FakeResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// The body stays empty, so the reply carries Content-Length: 0 along with the default content
// type.
FakeResponse FakeResponse::redirect(const QByteArray& location, int status) {
    FakeResponse r;
    r.status = status;
    r.headers.append({"Location", location});
    return r;
}

// The file is read when the response is built, not per request. One that can't be opened turns
// into a 404 with an empty body.
FakeResponse FakeResponse::fromFile(const QString& path, QByteArray contentType) {
    FakeResponse r;
    r.contentType = std::move(contentType);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        r.body = file.readAll();
    else
        r.status = 404;
    return r;
}

LoopbackHttpServer::LoopbackHttpServer(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    for (QTcpSocket* socket : m_buffers.keys()) {
        // Must come before abort(), which emits disconnected; the handler for that signal would
        // otherwise change m_buffers during teardown.
        socket->disconnect(this);
        socket->abort();
    }
}

bool LoopbackHttpServer::listen(quint16 port) { return m_server.listen(QHostAddress::LocalHost, port); }

bool LoopbackHttpServer::listen(const QHostAddress& address, quint16 port) {
    // Loopback only: a fake never listens where another machine could reach it.
    if (!address.isLoopback()) return false;
    return m_server.listen(address, port);
}

quint16 LoopbackHttpServer::port() const { return m_server.serverPort(); }

QString LoopbackHttpServer::host() const { return QStringLiteral("%1:%2").arg(address(), QString::number(port())); }

QString LoopbackHttpServer::address() const {
    const QHostAddress bound = m_server.serverAddress();
    return bound.isNull() ? QStringLiteral("127.0.0.1") : bound.toString();
}

QUrl LoopbackHttpServer::url(const QString& pathAndQuery) const {
    return QUrl(QStringLiteral("http://%1:%2%3").arg(address(), QString::number(port()), pathAndQuery));
}

void LoopbackHttpServer::route(const QByteArray& method, const QString& path, Handler handler) {
    m_routes.prepend(Route{method, path, std::move(handler)});  // later routes win
}

// The lambda keeps its own copy of the response and hands out a fresh copy for each matching
// request.
void LoopbackHttpServer::route(const QByteArray& method, const QString& path, FakeResponse response) {
    route(method, path, [response](const RecordedRequest&) { return response; });
}

// Used only when no route matched. An empty function brings back the plain 404.
void LoopbackHttpServer::setFallback(Handler handler) { m_fallback = std::move(handler); }

QList<RecordedRequest> LoopbackHttpServer::requestsTo(const QString& path) const {
    QList<RecordedRequest> found;
    for (const auto& request : m_requests)
        if (matches(path, request.path)) found.append(request);
    return found;
}

int LoopbackHttpServer::openConnections() const { return static_cast<int>(m_buffers.size()); }

void LoopbackHttpServer::onNewConnection() {
    // One newConnection signal may stand for several waiting sockets, so the queue is drained.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

// Nothing leaves the buffer until a request is complete, so a partial one is parsed again from its
// start when more bytes arrive. The loop also handles several requests that came in one read.
void LoopbackHttpServer::onReadyRead(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() < 2) {
            socket->abort();
            return;
        }
        RecordedRequest request;
        request.method = requestLine[0];
        request.target = requestLine[1];
        qint64 contentLength = 0;
        // HTTP/1.0 closes by default and other versions stay open; a Connection header further
        // down overrides either.
        bool keepAlive = !lines.value(0).trimmed().endsWith("HTTP/1.0");
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0) contentLength = value.toLongLong();
            if (name.compare("connection", Qt::CaseInsensitive) == 0)
                keepAlive = value.compare("close", Qt::CaseInsensitive) != 0;
        }
        // With the blank line found at offset 50 and a Content-Length of 5, 59 bytes are needed
        // and the body starts at 54.
        if (buffer.size() < headerEnd + 4 + contentLength) return;  // the body is still coming
        request.body = buffer.mid(headerEnd + 4, contentLength);
        buffer.remove(0, headerEnd + 4 + contentLength);

        const QUrl parsed(QString::fromUtf8(request.target));
        request.path = parsed.path();
        request.query = QUrlQuery(parsed);
        // Recorded before the signal and the handler run, so both already find this request in
        // requests().
        m_requests.append(request);
        Q_EMIT requestReceived(request);
        answer(socket, request, keepAlive);
    }
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const RecordedRequest& request, bool keepAlive) {
    FakeResponse response = FakeResponse::withStatus(404, "not found");
    bool found = false;
    // The newest route stands first in the list, so stopping at the first match lets a test
    // override an earlier route.
    for (const Route& route : m_routes) {
        if ((route.method == "*" || route.method == request.method) && matches(route.path, request.path)) {
            response = route.handler(request);
            found = true;
            break;
        }
    }
    if (!found && m_fallback) response = m_fallback(request);

    // The socket stays open and silent, leaving the client to run into its own timeout.
    if (response.stall) return;
    if (response.closeConnection) {
        socket->abort();
        return;
    }
    const bool head = request.method == "HEAD";
    if (response.delayMs > 0) {
        // The client may hang up during the wait and the socket be deleted; the guard then reads
        // null and the reply is dropped.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(response.delayMs, this, [this, guard, response, keepAlive, head] {
            if (guard) sendResponse(guard, response, keepAlive, head);
        });
        return;
    }
    sendResponse(socket, response, keepAlive, head);
}

void LoopbackHttpServer::sendResponse(QTcpSocket* socket, const FakeResponse& response, bool keepAlive,
                                      bool headRequest) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    bool hasLength = false;
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) hasLength = true;
    }
    if (!response.contentType.isEmpty()) head += "Content-Type: " + response.contentType + "\r\n";
    // Counts the whole body even when closeAfterBytes will cut it, so the client can tell that
    // bytes are missing. A Content-Length among the response's own headers takes precedence.
    if (!hasLength) head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    socket->write(head);
    // A HEAD reply announces the length of the body but never sends it.
    if (headRequest) {
        if (!keepAlive) socket->disconnectFromHost();
        return;
    }
    sendBody(socket, response.body, response.chunkSize, response.chunkDelayMs, response.closeAfterBytes, keepAlive);
}

// Sends one piece and schedules itself for the rest. A closeAfter of -1 means no cut; otherwise
// the connection is aborted after the last allowed byte. With 10 bytes, chunks of 4 and closeAfter
// 6, the body shrinks to 6, then 4 and 2 bytes go out before the abort.
void LoopbackHttpServer::sendBody(QTcpSocket* socket, QByteArray body, int chunkSize, int delayMs, qint64 closeAfter,
                                  bool keepAlive) {
    if (closeAfter >= 0 && closeAfter < body.size()) {
        if (closeAfter == 0) {
            // Pushes out the headers already written, since abort() discards whatever is still
            // queued.
            socket->flush();
            socket->abort();
            return;
        }
        // Send what is allowed, then cut the connection once it has left.
        QByteArray part = body.left(closeAfter);
        if (chunkSize <= 0) {
            socket->write(part);
            QPointer<QTcpSocket> guard(socket);
            // write() only queues the data, so the abort waits 50 ms to let the event loop send
            // it.
            QTimer::singleShot(50, this, [guard] {
                if (guard) guard->abort();
            });
            return;
        }
        body = part;
        // Equal to the size now, so the cutting branch isn't entered again, yet still not
        // negative, which marks the abort as due after the last piece.
        closeAfter = body.size();
    }
    if (chunkSize <= 0 || body.size() <= chunkSize) {
        socket->write(body);
        if (closeAfter >= 0) {
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(50, this, [guard] {
                if (guard) guard->abort();
            });
        } else if (!keepAlive) {
            socket->disconnectFromHost();
        }
        return;
    }
    socket->write(body.left(chunkSize));
    QPointer<QTcpSocket> guard(socket);
    // The remaining size is passed on as the new closeAfter to keep that mark through each round.
    // A socket no longer connected ends the chain.
    QTimer::singleShot(delayMs, this, [this, guard, rest = body.mid(chunkSize), chunkSize, delayMs, closeAfter,
                                       keepAlive] {
        if (guard && guard->state() == QAbstractSocket::ConnectedState)
            sendBody(guard, rest, chunkSize, delayMs, closeAfter >= 0 ? rest.size() : -1, keepAlive);
    });
}

}  // namespace sorvane::test
