#include "http_client.h"

#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QNetworkProxyFactory>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <mutex>

namespace sorvane {
namespace {

struct Hooks {
    std::mutex mutex;
    HttpClientFactory::HostRewriteHook rewrite;
    HttpClientFactory::ProxyChoiceHook proxy;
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

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* data) override {
        QNetworkRequest request(original);
        request.setUrl(HttpClientFactory::rewrite(original.url()));
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

}  // namespace

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

QNetworkAccessManager* HttpClientFactory::create(QObject* parent) { return new HookedAccessManager(parent); }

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

    HttpResponse response;
    QTimer deadline;
    deadline.setSingleShot(true);
    QNetworkReply* raw = reply.get();
    QObject::connect(&deadline, &QTimer::timeout, raw, [raw, &response] {
        response.timedOut = true;
        raw->abort();
    });
    // Read as it arrives, so an endless body ends at the limit instead of filling memory.
    const qint64 limit = exchange.maxBodyBytes;
    const auto overLimit = [raw, &response, limit] {
        response.tooLarge = true;
        raw->abort();
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, &response, limit, overLimit] {
        bool known = false;
        const qint64 announced = raw->rawHeader("Content-Length").toLongLong(&known);
        if (known && announced > limit && !response.tooLarge) overLimit();
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, &response, limit, overLimit] {
        if (response.tooLarge) return;
        response.body += raw->readAll();
        if (response.body.size() > limit) overLimit();
    });
    deadline.start(exchange.timeoutMs);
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
        exchange.method != "HEAD" && response.body.size() < announced) {
        response.error = QNetworkReply::RemoteHostClosedError;
        response.errorString = QStringLiteral("connection closed after %1 of %2 bytes")
                                   .arg(response.body.size())
                                   .arg(announced);
    }
    co_return response;
}

}  // namespace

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
