#include "oauth_loopback_server.h"

#include "core/auth/pkce.h"
#include "core/platform/loopback_http.h"

#include <QCoroSignal>
#include <QDebug>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace sorvane {
namespace {

constexpr const char* kLog = "[OAuthLoopbackServer] ";

QString successMessage() {
    return QString::fromUtf8(
        "Авторизация прошла успешно! Вы можете закрыть эту вкладку и вернуться в приложение Sorvane.");
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 421: return "Misdirected Request";
    default: return "Error";
    }
}

// One query parameter, fully decoded ("+" as a blank, as forms send it); absent when not given.
std::optional<QString> queryValue(const QUrlQuery& query, const QString& name) {
    if (!query.hasQueryItem(name)) return std::nullopt;
    QString value = query.queryItemValue(name, QUrl::FullyDecoded);
    return value;
}

QUrlQuery parseQuery(const QByteArray& raw) {
    QByteArray spaced = raw;
    spaced.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(spaced));
}

}  // namespace

OAuthLoopbackServer::OAuthLoopbackServer(QObject* parent) : QObject(parent) {}

OAuthLoopbackServer::~OAuthLoopbackServer() { stop(); }

QString OAuthLoopbackServer::timeoutMessage() { return QString::fromUtf8("Время ожидания авторизации истекло"); }

quint16 OAuthLoopbackServer::start(quint16 preferredPort, bool strictPort) {
    stop();
    auto* server = new QTcpServer(this);
    // Exclusive: another listener on the same port makes the bind fail rather than share it.
    if (!server->listen(QHostAddress::LocalHost, preferredPort)) {
        const QString reason = server->errorString();
        if (strictPort) {
            delete server;
            throw OAuthBindError(QStringLiteral("Failed to bind 127.0.0.1:%1: %2").arg(preferredPort).arg(reason).toStdString());
        }
        if (!server->listen(QHostAddress::LocalHost, 0)) {
            const QString fallbackReason = server->errorString();
            delete server;
            throw OAuthBindError(QStringLiteral("Failed to bind 127.0.0.1: %1").arg(fallbackReason).toStdString());
        }
    }
    m_server = server;
    m_port = server->serverPort();
    m_state = pkce::randomUrlSafeString(43);
    m_result.reset();
    connect(server, &QTcpServer::newConnection, this, &OAuthLoopbackServer::onNewConnection);
    qDebug().noquote() << QString::fromLatin1(kLog) + QStringLiteral("Listening on http://127.0.0.1:%1").arg(m_port);
    return m_port;
}

void OAuthLoopbackServer::stop() {
    if (!m_server) return;
    QTcpServer* server = m_server;
    m_server = nullptr;
    server->close();
    const QList<QTcpSocket*> sockets = m_buffers.keys();
    m_buffers.clear();
    m_pendingOrder.clear();
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    server->deleteLater();
    qDebug().noquote() << QString::fromLatin1(kLog) + QStringLiteral("Stopped");
}

QCoro::Task<OAuthCallbackResult> OAuthLoopbackServer::waitForCallback(std::chrono::milliseconds timeout) {
    if (!m_server) start();
    QPointer<OAuthLoopbackServer> self(this);
    if (!m_result) {
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, this, [this] {
            if (!m_result) complete(OAuthCallbackResult{std::nullopt, std::nullopt, timeoutMessage()});
        });
        timer.start(timeout);
        m_waiting = true;
        co_await qCoro(this, &OAuthLoopbackServer::completed);
        if (!self) co_return OAuthCallbackResult{std::nullopt, std::nullopt, timeoutMessage()};
        m_waiting = false;
        timer.stop();
    }
    OAuthCallbackResult result = m_result.value_or(OAuthCallbackResult{});
    stop();
    co_return result;
}

void OAuthLoopbackServer::complete(OAuthCallbackResult result) {
    if (m_result) return;  // the first one wins
    m_result = std::move(result);
    Q_EMIT completed();
}

void OAuthLoopbackServer::onNewConnection() {
    if (!m_server) return;
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        if (m_pendingOrder.size() >= kMaxPendingConnections) {
            QTcpSocket* oldest = m_pendingOrder.takeFirst();
            qDebug().noquote() << QString::fromLatin1(kLog) + QStringLiteral("Too many open connections; dropping the oldest");
            forget(oldest);
            oldest->disconnect(this);
            oldest->abort();
            oldest->deleteLater();
        }
        m_buffers.insert(socket, {});
        m_pendingOrder.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            forget(socket);
            socket->deleteLater();
        });
        // The whole head in time, however slowly it trickles in.
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, socket] {
            if (!m_buffers.contains(socket)) return;
            forget(socket);
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
        });
        deadline->start(m_headTimeout);
    }
}

void OAuthLoopbackServer::forget(QTcpSocket* socket) {
    m_buffers.remove(socket);
    m_pendingOrder.removeOne(socket);
}

// Every answer closes the connection.
void OAuthLoopbackServer::onReadyRead(QTcpSocket* socket) {
    auto buffer = m_buffers.find(socket);
    if (buffer == m_buffers.end()) return;
    buffer->append(socket->readAll());
    const qsizetype end = buffer->indexOf("\r\n\r\n");
    if (end < 0) {
        if (buffer->size() > kMaxHeadBytes) socket->abort();
        return;
    }
    const QByteArray head = buffer->left(end);
    forget(socket);
    socket->disconnect(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (head.size() > kMaxHeadBytes) {
        socket->abort();
        return;
    }
    const std::optional<loopbackhttp::RequestHead> parsed = loopbackhttp::parseHead(head);
    if (!parsed) {
        respond(socket, 400, "text/plain; charset=utf-8", "Bad Request");
        return;
    }
    Request request;
    request.method = parsed->method;
    request.path = QUrl::fromPercentEncoding(parsed->rawPath);
    request.rawPath = parsed->rawPath;
    request.query = parsed->query;
    request.headers = parsed->headers;
    handle(socket, request);
}

bool OAuthLoopbackServer::hostIsOurs(const Request& request) const {
    return loopbackhttp::hostIsLoopback(request.headers, m_port);
}

bool OAuthLoopbackServer::crossOrigin(const Request& request) const {
    // Only our own confirmation page may forward a token; browsers mark what other pages send.
    const QByteArray origin = request.headers.value("origin").toLower();
    const QByteArray port = QByteArray::number(m_port);
    if (!origin.isEmpty() && origin != "http://127.0.0.1:" + port && origin != "http://localhost:" + port) return true;
    const QByteArray site = request.headers.value("sec-fetch-site").toLower();
    return !site.isEmpty() && site != "same-origin";
}

bool OAuthLoopbackServer::stateMatches(const QString& given) const {
    if (m_state.isEmpty() || given.size() != m_state.size()) return false;
    // Compared in full whatever the first difference, so the time taken tells nothing.
    ushort difference = 0;
    for (qsizetype i = 0; i < given.size(); ++i) difference |= given[i].unicode() ^ m_state[i].unicode();
    return difference == 0;
}

void OAuthLoopbackServer::handle(QTcpSocket* socket, const Request& request) {
    qDebug().noquote() << QString::fromLatin1(kLog) + QStringLiteral("Received request: ") +
                              QString::fromLatin1(request.method) + QLatin1Char(' ') + QString::fromLatin1(request.rawPath);
    if (!hostIsOurs(request)) {
        // A page elsewhere that points its own name at 127.0.0.1 sends that name here.
        respond(socket, 421, "text/plain; charset=utf-8", "Misdirected Request");
        return;
    }
    if (request.path == QLatin1String("/favicon.ico")) {
        respond(socket, 404, "text/plain; charset=utf-8", {});
        return;
    }
    const QUrlQuery query = parseQuery(request.query);
    const std::optional<QString> state = queryValue(query, QStringLiteral("state"));
    const bool ourState = state && stateMatches(*state);

    if (request.path == QLatin1String("/token_received")) {
        if (crossOrigin(request) || !ourState) {
            qDebug().noquote() << QString::fromLatin1(kLog) + QStringLiteral("Refused a token hand-over without this sign-in's state");
            respond(socket, 403, "text/plain; charset=utf-8", "Forbidden");
            return;
        }
        respond(socket, 200, "text/html; charset=utf-8", "OK");
        complete(OAuthCallbackResult{std::nullopt, queryValue(query, QStringLiteral("access_token")),
                                     queryValue(query, QStringLiteral("error"))});
        return;
    }

    OAuthCallbackResult result{queryValue(query, QStringLiteral("code")), queryValue(query, QStringLiteral("access_token")),
                               queryValue(query, QStringLiteral("error"))};
    const bool carriesResult = result.code || result.accessToken || result.error;
    if (carriesResult && !ourState) {
        qDebug().noquote() << QString::fromLatin1(kLog) + QStringLiteral("Refused a callback without this sign-in's state");
        respond(socket, 400, "text/html; charset=utf-8",
                buildConfirmationHtml(false, QString::fromUtf8("Ошибка авторизации: ") +
                                                 QString::fromUtf8("ответ не относится к текущему входу").toHtmlEscaped()));
        return;
    }
    const bool success = !result.error;
    const QString message = success ? successMessage()
                                    : QString::fromUtf8("Ошибка авторизации: ") + result.error->toHtmlEscaped();
    respond(socket, 200, "text/html; charset=utf-8", buildConfirmationHtml(success, message));
    if (carriesResult) complete(std::move(result));
}

void OAuthLoopbackServer::respond(QTcpSocket* socket, int status, const QByteArray& contentType, const QByteArray& body) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!contentType.isEmpty()) out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nConnection: close\r\n\r\n";
    out += body;
    socket->write(out);
    // Into the system's buffer now: the flow may drop the receiver right after the result is in.
    socket->flush();
    socket->disconnectFromHost();  // after the queued bytes are out
}

QByteArray OAuthLoopbackServer::buildConfirmationHtml(bool success, const QString& message) {
    const QString title = success ? QString::fromUtf8("Успешная авторизация") : QString::fromUtf8("Ошибка авторизации");
    const QString icon = success ? QString::fromUtf8("✓") : QString::fromUtf8("✕");
    const QString iconColor = success ? QStringLiteral("#22c55e") : QStringLiteral("#ef4444");
    // `message` arrives escaped. The script forwards a token from the fragment (never sent to a
    // server) together with the fragment's state, which the hand-over needs.
    QString html = QString::fromUtf8(R"html(<!DOCTYPE html>
<html lang="ru">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>%1 — Sorvane</title>
<style>
  html, body { margin: 0; height: 100%; }
  body { background: #0c0c0f; color: #ffffff; font-family: system-ui, -apple-system, "Segoe UI", Roboto, sans-serif;
         display: flex; align-items: center; justify-content: center; }
  #box { max-width: 420px; margin: 24px; padding: 32px 28px; border-radius: 20px; text-align: center;
         background: #16161b; border: 1px solid rgba(255,255,255,0.08); }
  #icon { width: 64px; height: 64px; margin: 0 auto 18px; border-radius: 50%; display: flex; align-items: center;
          justify-content: center; font-size: 32px; font-weight: 700; color: %3; border: 2px solid %3; }
  #title { font-size: 22px; margin: 0 0 10px; }
  #msg { font-size: 15px; line-height: 1.5; color: rgba(255,255,255,0.75); margin: 0 0 22px; }
  .brand { font-size: 11px; letter-spacing: 0.2em; text-transform: uppercase; color: rgba(255,255,255,0.4); }
</style>
</head>
<body>
<div id="box">
  <div id="icon">%2</div>
  <h1 id="title">%1</h1>
  <p id="msg">%4</p>
  <div class="brand">Sorvane Music</div>
</div>
<script>
(function () {
  if (!location.hash || location.hash.length <= 1) return;
  var params = new URLSearchParams(location.hash.substring(1));
  var token = params.get('access_token');
  var error = params.get('error');
  var state = params.get('state') || '';
  var icon = document.getElementById('icon');
  var title = document.getElementById('title');
  var msg = document.getElementById('msg');
  function badge(ok) {
    icon.textContent = ok ? '\u2713' : '\u2715';
    icon.style.color = ok ? '#22c55e' : '#ef4444';
    icon.style.borderColor = ok ? '#22c55e' : '#ef4444';
  }
  if (token) {
    title.textContent = 'Завершение входа...';
    msg.textContent = 'Передаем учетные данные в Sorvane...';
    fetch('/token_received?access_token=' + encodeURIComponent(token) + '&state=' + encodeURIComponent(state))
      .then(function (response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        badge(true);
        title.textContent = 'Авторизация успешна!';
        msg.textContent = 'Вы вошли в аккаунт. Можно закрыть эту страницу и вернуться в Sorvane.';
      })
      .catch(function (e) {
        badge(false);
        title.textContent = 'Ошибка';
        msg.textContent = 'Не удалось передать токен: ' + e;
      });
  } else if (error) {
    fetch('/token_received?error=' + encodeURIComponent(error) + '&state=' + encodeURIComponent(state));
    badge(false);
    title.textContent = 'Ошибка авторизации';
    msg.textContent = error;
  }
})();
</script>
</body>
</html>
)html");
    return html.arg(title, icon, iconColor, message).toUtf8();
}

}  // namespace sorvane
