#include "http_client.h"

#include <QCoroNetworkReply>
#include <QNetworkProxyFactory>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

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

QCoro::Task<HttpResponse> httpRequest(QNetworkAccessManager* client, QUrl url, HttpRequestOptions options) {
    QNetworkRequest request(url);
    for (const auto& [name, value] : options.headers) request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         options.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                 : QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(options.timeoutMs);

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        client->sendCustomRequest(request, options.method, options.body),
        [](QNetworkReply* r) { r->deleteLater(); });

    HttpResponse response;
    QTimer deadline;
    deadline.setSingleShot(true);
    QNetworkReply* raw = reply.get();
    QObject::connect(&deadline, &QTimer::timeout, raw, [raw, &response] {
        response.timedOut = true;
        raw->abort();
    });
    deadline.start(options.timeoutMs);
    if (!raw->isFinished()) co_await raw;
    deadline.stop();

    response.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.error = raw->error();
    if (raw->error() == QNetworkReply::OperationCanceledError && !response.timedOut)
        response.timedOut = true;  // the transfer time-out aborts the same way
    if (response.timedOut) response.error = QNetworkReply::TimeoutError;
    response.errorString = response.timedOut ? QStringLiteral("timed out") : raw->errorString();
    response.body = raw->readAll();
    response.headers = raw->rawHeaderPairs();
    response.url = raw->url();
    // A connection cut before the announced length is a failure, however the transport reported it.
    bool hasLength = false;
    const qint64 announced = response.header("Content-Length").toLongLong(&hasLength);
    if (response.error == QNetworkReply::NoError && hasLength && response.header("Content-Encoding").isEmpty() &&
        options.method != "HEAD" && response.body.size() < announced) {
        response.error = QNetworkReply::RemoteHostClosedError;
        response.errorString = QStringLiteral("connection closed after %1 of %2 bytes")
                                   .arg(response.body.size())
                                   .arg(announced);
    }
    co_return response;
}

}  // namespace sorvane
