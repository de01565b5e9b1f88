/*
 * Serves registered audio streams over HTTP on the loopback interface, fetching them with a client
 * set up by the current route. wrap() stores an upstream address and its headers under a random
 * token and returns a local URL. A request for that URL goes from onReadyRead() through
 * handleHead() to forward(), and pump() then moves the answer to the socket as both sides allow.
 * m_connections, keyed by socket, holds the state of running requests; callbacks look their entry
 * up there because it may already be gone. finish() takes a closed connection out of the map.
 */
#include "audio_stream_relay.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#include <array>

namespace sorvane {
namespace {

// wrap() writes the same path into the addresses it returns, so the two must change together.
const QByteArray kStreamPrefix = QByteArrayLiteral("/stream/");

// Headers that describe one hop, not the stream: never copied in either direction.
bool isHopByHop(const QByteArray& name) {
    // The names must be lower case, because the incoming name is lowered before it is compared.
    static const std::array<QByteArray, 9> names{"connection", "keep-alive", "proxy-connection", "proxy-authorization",
                                                 "te", "trailer", "transfer-encoding", "upgrade", "host"};
    const QByteArray lower = name.toLower();
    for (const QByteArray& n : names)
        if (lower == n) return true;
    return false;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 414: return "URI Too Long";
    case 416: return "Range Not Satisfiable";
    case 431: return "Request Header Fields Too Large";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// Accepts the characters HTTP allows in a method or header name; an empty text fails. "Range"
// passes, while "Ran ge" fails on its space.
bool isToken(const QByteArray& text) {
    if (text.isEmpty()) return false;
    for (const char ch : text) {
        const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                        QByteArrayView("!#$%&'*+-.^_`|~").contains(ch);
        if (!ok) return false;
    }
    return true;
}

// A line break inside a header or reason phrase would start a header of its own on the next hop.
bool hasLineBreak(const QByteArray& text) { return text.contains('\r') || text.contains('\n'); }

bool hasLineBreak(const HttpHeaders& headers) {
    for (const auto& [name, value] : headers)
        if (hasLineBreak(name) || hasLineBreak(value)) return true;
    return false;
}

// Eight 32-bit words make 32 random bytes, which become 43 characters once the padding is left
// off. The URL alphabet has no slash or plus, so the token fits in a path as it is.
QString newToken() {
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), static_cast<qsizetype>(sizeof(words)));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace

// State of one client socket, which carries one request. It moves from filling buffer to headDone,
// then headSent, then closing; handlers test these flags because signals can still arrive after a
// step is over.
struct AudioStreamRelay::Connection {
    QPointer<QTcpSocket> socket;
    // What is being forwarded, kept to follow a redirect.
    Stream stream;
    QByteArray method;
    HttpHeaders requestHeaders;
    int redirects = 0;
    QByteArray buffer;
    bool headDone = false;
    // Also set when an upstream answer is refused, so that a second head cannot follow.
    bool headSent = false;
    bool headRequest = false;
    // Once set, pump() does nothing more for this connection.
    bool closing = false;
    QPointer<QNetworkReply> reply;
    // Serves two waits in turn: first for the client's complete request head, later for data from
    // upstream.
    QTimer idle;
};

AudioStreamRelay::AudioStreamRelay(Options options, QObject* parent) : QObject(parent), m_options(options) {
    connect(&m_server, &QTcpServer::newConnection, this, &AudioStreamRelay::onNewConnection);
}

AudioStreamRelay::~AudioStreamRelay() { stop(); }

AudioStreamRelay& AudioStreamRelay::instance() {
    // Owned by the application object so that it goes before the event loop's machinery does.
    static QPointer<AudioStreamRelay> relay;
    // The application object must exist before the first call, since it becomes the relay's owner.
    if (!relay) relay = new AudioStreamRelay({}, QCoreApplication::instance());
    return *relay;
}

// Registered streams are kept, so addresses handed out earlier still work and go through the new
// route on their next request.
void AudioStreamRelay::setRoute(std::shared_ptr<StreamRoute> route) {
    m_route = std::move(route);
    // The next request builds a client configured for the new route.
    if (m_client) m_client->deleteLater();
    m_client = nullptr;
}

QNetworkAccessManager* AudioStreamRelay::upstreamClient() {
    if (!m_client) {
        m_client = HttpClientFactory::create(this);
        if (m_route) m_route->configureClient(m_client);
    }
    return m_client;
}

bool AudioStreamRelay::start() {
    if (m_server.isListening()) return true;
    // Port 0 lets the system pick a free port, so the number must be read from the server
    // afterwards. LocalHost keeps other machines from connecting.
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        qDebug().noquote() << "[AudioStreamRelay] Cannot listen on 127.0.0.1:" << m_server.errorString();
        return false;
    }
    qDebug().noquote() << "[AudioStreamRelay] Listening on 127.0.0.1:" + QString::number(m_server.serverPort());
    return true;
}

void AudioStreamRelay::stop() {
    m_server.close();
    // Iterates over a copy, because abort() can emit disconnected at once and finish() then erases
    // from m_connections during the loop. The copy also keeps the Connection objects alive until
    // the end.
    const auto connections = m_connections;
    for (auto it = connections.begin(); it != connections.end(); ++it) {
        if (it.value()->reply) it.value()->reply->abort();
        if (QTcpSocket* socket = it.key()) socket->abort();
    }
    m_connections.clear();
    m_streams.clear();
}

bool AudioStreamRelay::shouldRelay(const QUrl& url) const {
    if (!m_route || !m_route->ready()) return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// Returns an empty URL when the address is not http or https, has no host, has unusable headers,
// or the server cannot listen.
QUrl AudioStreamRelay::wrap(const QUrl& upstream, const HttpHeaders& headers) {
    const QString scheme = upstream.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || upstream.host().isEmpty()) return {};
    if (hasLineBreak(headers)) {
        qDebug().noquote() << "[AudioStreamRelay] Refused stream headers holding a line break";
        return {};
    }
    if (!start()) return {};
    // Headers are part of the match: the same address with other headers is a different stream and
    // gets its own token.
    for (auto it = m_streams.begin(); it != m_streams.end(); ++it) {
        if (it->upstream == upstream && it->headers == headers) {
            it->order = m_nextOrder++;  // the same stream again keeps its address
            return QUrl(QStringLiteral("http://127.0.0.1:%1/stream/%2").arg(m_server.serverPort()).arg(it.key()));
        }
    }
    // Drops the stream wrapped longest ago. With room for 2, A at order 5 and B at order 6,
    // wrapping A again gives it 7, so a new C pushes out B. Running requests hold their own copy
    // of the stream and are not cut. The isEmpty() test ends the loop when the limit is 0.
    while (m_streams.size() >= m_options.maxStreams && !m_streams.isEmpty()) {
        auto oldest = m_streams.begin();
        for (auto it = m_streams.begin(); it != m_streams.end(); ++it)
            if (it->order < oldest->order) oldest = it;
        m_streams.erase(oldest);
    }
    const QString token = newToken();
    m_streams.insert(token, Stream{upstream, headers, m_nextOrder++});
    return QUrl(QStringLiteral("http://127.0.0.1:%1/stream/%2").arg(m_server.serverPort()).arg(token));
}

// Falls back to the given address when relaying is not wanted or wrap() fails, so the caller gets
// a URL either way.
QUrl AudioStreamRelay::relayed(const QUrl& url, const HttpHeaders& headers) {
    if (!shouldRelay(url)) return url;
    const QUrl wrapped = wrap(url, headers);
    return wrapped.isValid() ? wrapped : url;
}

// Later requests for the token get 404, while one already being forwarded goes on with its copy. A
// URL with another path is ignored.
void AudioStreamRelay::release(const QUrl& relayUrl) {
    const QString path = relayUrl.path();
    if (path.startsWith(QLatin1String(kStreamPrefix))) m_streams.remove(path.mid(kStreamPrefix.size()));
}

void AudioStreamRelay::onNewConnection() {
    // One newConnection signal can stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Past the cap a connection gets its answer at once and costs nothing more.
        if (m_connections.size() >= m_options.maxConnections) {
            // This socket does not enter m_connections, so finish() would not free it; it has to
            // delete itself.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            reject(socket, 503);
            continue;
        }
        auto c = std::make_shared<Connection>();
        c->socket = socket;
        c->idle.setSingleShot(true);
        m_connections.insert(socket, c);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Sent bytes make room below the high-water mark, so this signal restarts a body that
        // paused because the engine read slowly.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            if (auto it = m_connections.find(socket); it != m_connections.end()) pump(**it);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { finish(socket); });
        connect(&c->idle, &QTimer::timeout, this, [this, socket] {
            const auto it = m_connections.find(socket);
            if (it == m_connections.end()) return;
            Connection& conn = **it;
            qDebug().noquote() << "[AudioStreamRelay] Upstream stalled, ending the response";
            if (conn.reply) {
                // Disconnected first, because abort() can emit finished at once and pump() would
                // then act on the reply before the right status is chosen below.
                conn.reply->disconnect(this);
                conn.reply->abort();
            }
            // The stage decides the answer: 408 while the request is incomplete, 504 while the
            // client has received nothing, and a cut connection once a head has gone out, since a
            // status can no longer be sent.
            if (!conn.headDone) {
                reject(socket, 408);
            } else if (!conn.headSent) {
                reject(socket, 504);
            } else {
                socket->abort();  // a cut body tells the media engine the stream broke
                // abort() may already have led here through disconnected; finish() then finds no
                // entry and returns.
                finish(socket);
            }
        });
        // A client that never completes its request head is dropped as well.
        c->idle.start(m_options.idleTimeoutMs);
    }
}

void AudioStreamRelay::onReadyRead(QTcpSocket* socket) {
    const auto it = m_connections.find(socket);
    if (it == m_connections.end()) return;
    Connection& c = **it;
    if (c.headDone) {
        socket->readAll();  // one request per connection; anything after the head is ignored
        return;
    }
    c.buffer += socket->readAll();
    const qsizetype lineEnd = c.buffer.indexOf("\r\n");
    // Checked with and without a line end, so an endless line is refused before it completes. With
    // a limit of 8192, 9000 bytes without CRLF get 414 at once.
    if ((lineEnd < 0 && c.buffer.size() > m_options.maxRequestLineBytes) || lineEnd > m_options.maxRequestLineBytes) {
        reject(socket, 414);
        return;
    }
    const qsizetype headEnd = c.buffer.indexOf("\r\n\r\n");
    // The 4 counts the closing blank line: with a limit of 16384, a blank line found at 16381
    // gives 16385 and is refused.
    if ((headEnd < 0 && c.buffer.size() > m_options.maxHeadBytes) || headEnd + 4 > m_options.maxHeadBytes) {
        reject(socket, 431);
        return;
    }
    if (headEnd < 0) return;
    // Set before the head is handled, so bytes arriving later are drained and not parsed as
    // another request.
    c.headDone = true;
    // The wait for the request is over; touch() starts the same timer again for upstream.
    c.idle.stop();
    const QByteArray head = c.buffer.left(headEnd + 2);  // every line with its CRLF
    c.buffer.clear();
    handleHead(c, head);
}

// Request head grammar accepted here (RFC 9112, narrowed to what a media engine sends):
//   request-line = method SP "/" path [ "?" query ] SP "HTTP/1." ("0" | "1")
//   header-line  = token ":" OWS value OWS        (no folding, no CR or LF inside, one Host)
void AudioStreamRelay::handleHead(Connection& c, const QByteArray& head) {
    QTcpSocket* socket = c.socket;
    QList<QByteArray> lines = head.split('\n');
    // The head ends with a line feed, so the split leaves one empty piece, which the CR check
    // below would reject.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (const QByteArray& line : std::as_const(lines)) {
        if (!line.endsWith('\r')) {
            reject(socket, 400);  // bare line feeds
            return;
        }
    }
    QByteArray requestLine = lines.value(0);
    requestLine.chop(1);
    // Two spaces in a row give an empty extra part, so "GET  /x HTTP/1.1" has four parts and is
    // refused.
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || !parts[1].startsWith('/') ||
        (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0")) {
        reject(socket, 400);
        return;
    }
    HttpHeaders headers;
    QByteArray host;
    int hosts = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The line's own CR is removed here, so a CR found by the check below lies inside the
        // line.
        const QByteArray line = lines[i].chopped(1);
        const qsizetype colon = line.indexOf(':');
        // A CR left inside a line would go on to the origin as a header break of the client's making.
        if (colon <= 0 || !isToken(line.left(colon)) || hasLineBreak(line)) {
            reject(socket, 400);
            return;
        }
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name.compare("host", Qt::CaseInsensitive) == 0) {
            host = value.toLower();
            ++hosts;
        }
        headers.append({name, value});
    }
    if (hosts != 1) {
        reject(socket, 400);
        return;
    }
    // Only our own name: a page that rebinds some domain to 127.0.0.1 sends its own Host.
    const QByteArray port = QByteArray::number(m_server.serverPort());
    // The port must match too. With port 50123, "localhost:50123" passes, while
    // "example.com:50123" and a bare "localhost" get 403.
    if (host != "127.0.0.1:" + port && host != "localhost:" + port) {
        reject(socket, 403);
        return;
    }
    const QByteArray method = parts[0];
    if (method != "GET" && method != "HEAD") {
        reject(socket, 405);
        return;
    }
    QByteArray path = parts[1];
    // The query is dropped because streams are found by token alone.
    if (const qsizetype q = path.indexOf('?'); q >= 0) path.truncate(q);
    if (!path.startsWith(kStreamPrefix)) {
        reject(socket, 404);
        return;
    }
    // Unknown, released and displaced tokens all end in 404.
    const auto stream = m_streams.constFind(QString::fromLatin1(path.mid(kStreamPrefix.size())));
    if (stream == m_streams.constEnd()) {
        reject(socket, 404);
        return;
    }
    c.headRequest = method == "HEAD";
    forward(c, *stream, method, headers);
}

// Used for the first request and again for each redirect hop. The copies stored here are what
// sendHead() needs for the next hop, and they make the connection independent of later changes to
// m_streams.
void AudioStreamRelay::forward(Connection& c, const Stream& stream, const QByteArray& method, const HttpHeaders& requestHeaders) {
    c.stream = stream;
    c.method = method;
    c.requestHeaders = requestHeaders;
    if (hasLineBreak(stream.headers)) {
        reject(c.socket, 502);
        return;
    }
    QNetworkRequest request(stream.upstream);
    // Redirects are followed below, where credentials can be kept from another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    bool hasAgent = false;
    for (const auto& [name, value] : stream.headers) {
        if (isHopByHop(name)) continue;
        request.setRawHeader(name, value);
        hasAgent = hasAgent || name.compare("user-agent", Qt::CaseInsensitive) == 0;
    }
    // Ranges are the engine's to choose, and so is its agent unless the stream names one; everything
    // else is the stream's own.
    for (const auto& [name, value] : requestHeaders) {
        const QByteArray lower = name.toLower();
        if (lower == "range" || lower == "if-range" || (lower == "user-agent" && !hasAgent)) request.setRawHeader(name, value);
    }
    // Bytes as the server sent them, so lengths and ranges stay true.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkAccessManager* client = upstreamClient();
    QNetworkReply* reply = method == "HEAD" ? client->head(request) : client->get(request);
    // As a child of the socket, the reply is freed together with it.
    reply->setParent(c.socket);
    // Limits how much is held from upstream, so a slow engine slows the download instead of
    // filling memory.
    reply->setReadBufferSize(m_options.highWaterBytes);
    c.reply = reply;
    QTcpSocket* socket = c.socket;
    // The clock is stopped before pump() because touch() does not restart a running timer. Without
    // this the wait would be counted from its first start, even though data keeps coming.
    connect(reply, &QNetworkReply::readyRead, this, [this, socket] {
        if (auto it = m_connections.find(socket); it != m_connections.end()) {
            (*it)->idle.stop();
            pump(**it);
        }
    });
    // Needed besides readyRead, as a reply can end without further data: an empty body, a HEAD
    // answer or a failed request.
    connect(reply, &QNetworkReply::finished, this, [this, socket] {
        if (auto it = m_connections.find(socket); it != m_connections.end()) pump(**it);
    });
    // Starts the clock for the first answer; without it a silent upstream would hold the
    // connection open.
    touch(c);
}

// Runs on each pump() until a head has gone out. It may also find that no status has arrived yet,
// follow a redirect or refuse the answer, so the caller checks the state again afterwards.
void AudioStreamRelay::sendHead(Connection& c) {
    if (c.headSent || !c.reply) return;
    const QVariant statusAttribute = c.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid()) {
        if (!c.reply->isFinished()) return;
        // No answer from upstream at all.
        qDebug().noquote() << "[AudioStreamRelay] Upstream failed:" << c.reply->error();
        c.headSent = true;
        c.closing = true;
        reject(c.socket, 502);
        return;
    }
    const int status = statusAttribute.toInt();
    const QUrl from = c.reply->url();
    const QByteArray location = c.reply->rawHeader("Location");
    // Other statuses, such as 206, 304 or 404, are passed on to the client as they are.
    if (!location.isEmpty() && (status == 301 || status == 302 || status == 303 || status == 307 || status == 308)) {
        const QUrl target = redirectTarget(from, status, location);
        if (!target.isValid() || c.redirects >= kMaxRedirects) {
            qDebug().noquote() << "[AudioStreamRelay] Upstream redirect refused";
            refuseUpstream(c);
            return;
        }
        ++c.redirects;
        // A copy, changed for this connection alone. The entry in m_streams keeps its first
        // address, so the next request starts from there and follows the redirect anew.
        Stream next = c.stream;
        next.upstream = target;
        next.headers = headersForRedirect(from, target, next.headers);
        QNetworkReply* previous = c.reply;
        // The old reply must fall silent before it is aborted, or its finished signal would run
        // pump() in the middle of the switch.
        previous->disconnect(this);
        previous->abort();
        previous->deleteLater();
        c.reply = nullptr;
        forward(c, next, c.method, c.requestHeaders);
        return;
    }
    const QByteArray reason = c.reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    bool broken = hasLineBreak(reason);
    // Only these headers reach the client. Length and range can be copied unchanged because the
    // request asked for an unencoded body.
    for (const char* name : {"Content-Type", "Content-Length", "Content-Range", "Accept-Ranges", "Last-Modified", "ETag"}) {
        const QByteArray value = c.reply->rawHeader(name);
        broken = broken || hasLineBreak(value);
        if (!value.isEmpty()) head += QByteArray(name) + ": " + value + "\r\n";
    }
    if (broken) {
        qDebug().noquote() << "[AudioStreamRelay] Upstream head holds a line break, refused";
        refuseUpstream(c);
        return;
    }
    // Closing the connection marks the end of the body when upstream gave no length.
    head += "Connection: close\r\n\r\n";
    c.headSent = true;
    c.socket->write(head);
}

// Must be called before a head is written, since it answers with a 502 of its own.
void AudioStreamRelay::refuseUpstream(Connection& c) {
    c.headSent = true;
    if (c.reply) {
        c.reply->disconnect(this);
        c.reply->abort();
    }
    reject(c.socket, 502);
}

// Moves as much as possible now and returns; readyRead, finished and bytesWritten call it again.
// The high-water mark keeps the socket's queue from growing without limit.
void AudioStreamRelay::pump(Connection& c) {
    if (!c.socket || !c.reply || c.closing) return;
    sendHead(c);
    // sendHead() may have refused the answer, or replaced the reply after a redirect.
    if (c.closing || !c.reply) return;
    // A HEAD answer has no body, so the connection closes once the reply is finished.
    if (c.headRequest) {
        if (c.reply->isFinished()) {
            c.closing = true;
            c.socket->disconnectFromHost();
        }
        return;
    }
    // The reply's block as it came: read(n) hands over a held block without copying when n is its whole
    // size, as it is when the reply holds one (readAll() copies every byte into a new array), and the
    // socket queues that block itself. A loopback stream is bound by this thread's sending, so a copy
    // here costs throughput.
    while (c.socket->bytesToWrite() < m_options.highWaterBytes && c.reply->bytesAvailable() > 0)
        c.socket->write(c.reply->read(c.reply->bytesAvailable()));
    // Both tests are needed: a reply can finish while it still holds bytes the full socket could
    // not take, and these go out on later bytesWritten signals.
    if (c.reply->isFinished() && c.reply->bytesAvailable() == 0) {
        // Qt reports an error for 4xx and 5xx answers too, but the client has received those
        // statuses; what is logged is a body that broke off.
        if (c.reply->error() != QNetworkReply::NoError && c.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() < 400)
            qDebug().noquote() << "[AudioStreamRelay] Upstream ended early:" << c.reply->error();
        c.closing = true;
        c.idle.stop();
        c.socket->disconnectFromHost();  // after the queued bytes are out
        return;
    }
    touch(c);
}

void AudioStreamRelay::touch(Connection& c) {
    // The stall clock runs only while we wait on upstream, not while the engine is slow to read.
    const bool waitingOnUpstream = c.reply && !c.reply->isFinished() && c.reply->bytesAvailable() == 0 &&
                                   c.socket && c.socket->bytesToWrite() < m_options.highWaterBytes;
    if (waitingOnUpstream) {
        // A running timer is left alone, because pump() also comes here after bytes were sent to
        // the engine, and those must not extend the wait for a silent upstream.
        if (!c.idle.isActive()) c.idle.start(m_options.idleTimeoutMs);
    } else {
        c.idle.stop();
    }
}

// Sends a complete answer without a body and closes. It also serves sockets past the connection
// cap, which have no entry, so the lookup may find nothing. It must run before any other head is
// written.
void AudioStreamRelay::reject(QTcpSocket* socket, int status) {
    if (!socket) return;
    if (auto it = m_connections.find(socket); it != m_connections.end()) {
        (*it)->closing = true;
        (*it)->headDone = true;
        (*it)->idle.stop();
    }
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // Waits for the written bytes to go out; disconnected follows and leads to the clean-up.
    socket->disconnectFromHost();
}

// Can be called twice for one socket, since the second call finds no entry and returns.
void AudioStreamRelay::finish(QTcpSocket* socket) {
    const auto it = m_connections.find(socket);
    if (it == m_connections.end()) return;
    // Holds the Connection past the erase, which may drop the map's last reference to it.
    const std::shared_ptr<Connection> c = *it;
    m_connections.erase(it);
    c->idle.stop();
    if (c->reply) {
        c->reply->disconnect(this);
        if (!c->reply->isFinished()) c->reply->abort();
    }
    socket->disconnect(this);
    // Deferred, because this can run inside one of the socket's own signals. The reply, its child,
    // is deleted with it.
    socket->deleteLater();
}

}  // namespace sorvane
