#include "http_client.h"

#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QNetworkProxyFactory>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace sorvane {
namespace {

struct FailureLog {
    std::atomic<quint64> count{0};
    std::mutex mutex;
    QList<QPair<quint64, QString>> recent;  // the last few failures with their number
};

FailureLog& failureLog() {
    static FailureLog log;
    return log;
}

bool isNetworkFailure(const QNetworkReply& reply) {
    switch (reply.error()) {
    case QNetworkReply::NoError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentReSendError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return false;
    default:
        return true;  // no answer at all, or a server error (5xx)
    }
}

struct Hooks {
    std::mutex mutex;
    HttpClientFactory::HostRewriteHook rewrite;
    HttpClientFactory::ProxyChoiceHook proxy;
    HttpClientFactory::ClientHook client;
};

Hooks& hooks() {
    static Hooks instance;
    return instance;
}

class HookedProxyFactory final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        return HttpClientFactory::proxiesFor(query.url());
    }
};

class HookedAccessManager final : public QNetworkAccessManager {
public:
    explicit HookedAccessManager(QObject* parent) : QNetworkAccessManager(parent) {
        setProxyFactory(new HookedProxyFactory);
        setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }

    std::atomic_int connectTimeoutMs{0};

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* data) override {
        QNetworkRequest request(original);
        request.setUrl(HttpClientFactory::rewrite(original.url()));
        QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, data);
        const QString scheme = request.url().scheme().toLower();
        if (const int limit = connectTimeoutMs.load();
            limit > 0 && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            limitConnect(reply, limit);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply] { NetworkFailureWatch::note(*reply); });
        return reply;
    }

private:
    // The transfer time-out counts silence only once bytes flow; until the request is out (the
    // connection, a proxy's tunnel and the TLS handshake) this limit holds instead.
    static void limitConnect(QNetworkReply* reply, int ms) {
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, [reply] {
            if (reply->isRunning()) reply->abort();
        });
        const auto connected = [timer] { timer->stop(); };
        QObject::connect(reply, &QNetworkReply::requestSent, timer, connected);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, timer, connected);
        QObject::connect(reply, &QNetworkReply::finished, timer, connected);
        QObject::connect(reply, &QNetworkReply::uploadProgress, timer, [timer](qint64 sent, qint64) {
            if (sent > 0) timer->stop();
        });
        timer->start(ms);
    }
};

}  // namespace

NetworkFailureWatch::NetworkFailureWatch() : m_start(failureLog().count.load()) {}

bool NetworkFailureWatch::failed() const { return failureLog().count.load() != m_start; }

QString NetworkFailureWatch::failure() const {
    FailureLog& log = failureLog();
    std::lock_guard lock(log.mutex);
    for (const auto& [number, text] : std::as_const(log.recent))
        if (number > m_start) return text;
    return log.count.load() != m_start ? QStringLiteral("network failure") : QString();
}

void NetworkFailureWatch::note(const QNetworkReply& reply) {
    if (!isNetworkFailure(reply)) return;
    FailureLog& log = failureLog();
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    std::lock_guard lock(log.mutex);
    const quint64 number = ++log.count;
    log.recent.append({number, status >= 500 ? QStringLiteral("HTTP %1").arg(status) : reply.errorString()});
    if (log.recent.size() > 16) log.recent.removeFirst();
}

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

QNetworkAccessManager* HttpClientFactory::create(QObject* parent) {
    auto* client = new HookedAccessManager(parent);
    ClientHook hook;
    {
        std::lock_guard lock(hooks().mutex);
        hook = hooks().client;
    }
    if (hook) hook(client);
    return client;
}

void HttpClientFactory::setClientHook(ClientHook hook) {
    std::lock_guard lock(hooks().mutex);
    hooks().client = std::move(hook);
}

void HttpClientFactory::setConnectTimeout(QNetworkAccessManager* client, int ms) {
    if (auto* hooked = dynamic_cast<HookedAccessManager*>(client)) hooked->connectTimeoutMs = ms;
}

QNetworkAccessManager* HttpClientFactory::shared() {
    static QPointer<QNetworkAccessManager> client;
    if (!client) client = create(nullptr);
    return client;
}

void HttpClientFactory::setHostRewriteHook(HostRewriteHook hook) {
    std::lock_guard lock(hooks().mutex);
    hooks().rewrite = std::move(hook);
}

void HttpClientFactory::setProxyChoiceHook(ProxyChoiceHook hook) {
    std::lock_guard lock(hooks().mutex);
    hooks().proxy = std::move(hook);
}

QUrl HttpClientFactory::rewrite(const QUrl& url) {
    HostRewriteHook hook;
    {
        std::lock_guard lock(hooks().mutex);
        hook = hooks().rewrite;
    }
    return hook ? hook(url) : url;
}

QList<QNetworkProxy> HttpClientFactory::proxiesFor(const QUrl& url) {
    ProxyChoiceHook hook;
    {
        std::lock_guard lock(hooks().mutex);
        hook = hooks().proxy;
    }
    if (hook) {
        if (auto proxy = hook(url)) return {*proxy};
    }
    // Loopback never goes through a proxy (the local servers, the tests' fakes).
    const QString host = url.host();
    if (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"))
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    return QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
}

bool isCredentialHeader(const QByteArray& name) {
    const QByteArray lower = name.toLower();
    return lower == "authorization" || lower == "cookie" || lower == "proxy-authorization";
}

bool isSameOrigin(const QUrl& a, const QUrl& b) {
    const QString scheme = a.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return scheme == b.scheme().toLower() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort) == b.port(defaultPort);
}

QUrl redirectTarget(const QUrl& from, int status, const QByteArray& location) {
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return {};
    if (location.isEmpty()) return {};
    const QUrl target = from.resolved(QUrl::fromEncoded(location.trimmed()));
    const QString scheme = target.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || target.host().isEmpty()) return {};
    if (from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && scheme == QLatin1String("http"))
        return {};
    return target;
}

HttpHeaders headersForRedirect(const QUrl& from, const QUrl& to, HttpHeaders headers) {
    if (isSameOrigin(from, to)) return headers;
    headers.removeIf([](const auto& header) { return isCredentialHeader(header.first); });
    return headers;
}

namespace {

struct Exchange {
    QByteArray method;
    QByteArray body;
    HttpHeaders headers;
    int timeoutMs = 0;
    qint64 maxBodyBytes = 0;
};

// One request, no redirects followed.
QCoro::Task<HttpResponse> sendOnce(QNetworkAccessManager* client, QUrl url, Exchange exchange) {
    QNetworkRequest request(url);
    for (const auto& [name, value] : exchange.headers) request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(exchange.timeoutMs);

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        client->sendCustomRequest(request, exchange.method, exchange.body),
        [](QNetworkReply* r) { r->deleteLater(); });
    ReplyLimits limits;
    limits.timeoutMs = exchange.timeoutMs;
    limits.maxBodyBytes = exchange.maxBodyBytes;
    co_return co_await collectReply(reply.get(), limits, exchange.method);
}

}  // namespace

QCoro::Task<HttpResponse> collectReply(QNetworkReply* raw, ReplyLimits limits, QByteArray method) {
    HttpResponse response;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, raw, [raw, &response] {
        response.timedOut = true;
        raw->abort();
    });
    // Read as it arrives, so an endless body ends at the limit instead of filling memory.
    const qint64 limit = limits.maxBodyBytes;
    const auto overLimit = [raw, &response, limit] {
        response.tooLarge = true;
        raw->abort();
    };
    bool bodyClock = limits.bodyTimeoutMs > 0;
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, &response, &deadline, &bodyClock, limit, overLimit, limits] {
        bool known = false;
        const qint64 announced = raw->rawHeader("Content-Length").toLongLong(&known);
        if (known && announced > limit && !response.tooLarge) {
            overLimit();  // may end this frame at once: nothing of it is touched after
            return;
        }
        // The status is in: from here the body has a limit of its own, started once.
        if (bodyClock && !response.tooLarge && raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            bodyClock = false;
            deadline.start(limits.bodyTimeoutMs);
        }
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, &response, limit, overLimit] {
        if (response.tooLarge) return;
        response.body += raw->readAll();
        if (response.body.size() > limit) overLimit();
    });
    deadline.start(limits.timeoutMs);
    if (!raw->isFinished()) co_await raw;
    deadline.stop();
    // The handlers above point into this frame, which may end before the reply is deleted.
    QObject::disconnect(raw, nullptr, nullptr, nullptr);

    response.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.error = raw->error();
    if (response.tooLarge) {
        response.body.clear();
        response.error = QNetworkReply::UnknownContentError;
        response.errorString = QStringLiteral("answer larger than %1 bytes").arg(limit);
        response.headers = raw->rawHeaderPairs();
        response.url = raw->url();
        co_return response;
    }
    if (raw->error() == QNetworkReply::OperationCanceledError && !response.timedOut)
        response.timedOut = true;  // the transfer time-out aborts the same way
    if (response.timedOut) response.error = QNetworkReply::TimeoutError;
    response.errorString = response.timedOut ? QStringLiteral("timed out") : raw->errorString();
    response.body += raw->readAll();
    if (response.body.size() > limit) {
        response.body.clear();
        response.tooLarge = true;
        response.error = QNetworkReply::UnknownContentError;
        response.errorString = QStringLiteral("answer larger than %1 bytes").arg(limit);
    }
    response.headers = raw->rawHeaderPairs();
    response.url = raw->url();
    // A connection cut before the announced length is a failure, however the transport reported it.
    bool hasLength = false;
    const qint64 announced = response.header("Content-Length").toLongLong(&hasLength);
    if (response.error == QNetworkReply::NoError && hasLength && response.header("Content-Encoding").isEmpty() &&
        method != "HEAD" && response.body.size() < announced) {
        response.error = QNetworkReply::RemoteHostClosedError;
        response.errorString = QStringLiteral("connection closed after %1 of %2 bytes")
                                   .arg(response.body.size())
                                   .arg(announced);
    }
    co_return response;
}

QCoro::Task<HttpResponse> httpRequest(QNetworkAccessManager* client, QUrl url, HttpRequestOptions options) {
    Exchange exchange{options.method, options.body, options.headers, options.timeoutMs, options.maxBodyBytes};
    QElapsedTimer clock;
    clock.start();
    for (int redirects = 0;; ++redirects) {
        exchange.timeoutMs = static_cast<int>(std::max<qint64>(1, options.timeoutMs - clock.elapsed()));
        HttpResponse response = co_await sendOnce(client, url, exchange);
        if (!options.followRedirects || response.error != QNetworkReply::NoError) co_return response;
        // The address asked for after the host rewrite, which relative locations resolve against.
        const QUrl from = response.url.isValid() ? response.url : url;
        const QByteArray location = response.header("Location");
        const int s = response.status;
        const bool isRedirect = (s == 301 || s == 302 || s == 303 || s == 307 || s == 308) && !location.isEmpty();
        if (!isRedirect) co_return response;
        const QUrl target = redirectTarget(from, response.status, location);
        if (!target.isValid()) {
            response.error = QNetworkReply::InsecureRedirectError;
            response.errorString = QStringLiteral("redirect refused");
            co_return response;
        }
        if (redirects >= kMaxRedirects) {
            response.error = QNetworkReply::TooManyRedirectsError;
            response.errorString = QStringLiteral("too many redirects");
            co_return response;
        }
        exchange.headers = headersForRedirect(from, target, std::move(exchange.headers));
        // As browsers do: 303 always, and 301/302 after a POST, go on as a GET without the body.
        if ((response.status == 303 && exchange.method != "HEAD") ||
            ((response.status == 301 || response.status == 302) && exchange.method == "POST")) {
            exchange.method = "GET";
            exchange.body.clear();
            exchange.headers.removeIf([](const auto& header) {
                const QByteArray lower = header.first.toLower();
                return lower == "content-type" || lower == "content-length";
            });
        }
        url = target;
    }
}

}  // namespace sorvane
