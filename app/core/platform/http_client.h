#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPair>
#include <QUrl>

#include <functional>

namespace sorvane {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequestOptions {
    QByteArray method = "GET";
    QByteArray body;
    HttpHeaders headers;
    int timeoutMs = 10000;  // the whole exchange, connection to last byte
    bool followRedirects = true;
};

// An answer as a value: network calls report failures here and never throw.
struct HttpResponse {
    int status = 0;                       // HTTP status, 0 when no answer arrived
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    bool timedOut = false;
    QByteArray body;
    HttpHeaders headers;
    QUrl url;                             // after redirects

    bool ok() const { return error == QNetworkReply::NoError && status >= 200 && status < 300; }
    QByteArray header(const QByteArray& name) const;
};

// The one place that makes HTTP clients. Every client it makes applies the host-rewrite hook to each
// request it sends and asks the proxy-choice hook which proxy a request's address gets.
class HttpClientFactory {
public:
    using HostRewriteHook = std::function<QUrl(const QUrl&)>;
    // Answers the proxy for an address; std::nullopt leaves the choice to the system settings.
    using ProxyChoiceHook = std::function<std::optional<QNetworkProxy>(const QUrl&)>;

    static QNetworkAccessManager* create(QObject* parent = nullptr);
    // A client shared by the services that keep no state of their own in it (cookies, proxies).
    static QNetworkAccessManager* shared();

    static void setHostRewriteHook(HostRewriteHook hook);
    static void setProxyChoiceHook(ProxyChoiceHook hook);
    static QUrl rewrite(const QUrl& url);
    static QList<QNetworkProxy> proxiesFor(const QUrl& url);
};

// Sends one request and waits for the whole answer, at most `options.timeoutMs`.
QCoro::Task<HttpResponse> httpRequest(QNetworkAccessManager* client, QUrl url, HttpRequestOptions options = {});

}  // namespace sorvane
