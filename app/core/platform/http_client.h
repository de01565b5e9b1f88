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

// The most a body may hold for what it carries; a longer body is an error, found while reading.
namespace httplimits {
inline constexpr qint64 kApiAnswer = 16LL << 20;   // JSON answers of the services
inline constexpr qint64 kWebPage = 32LL << 20;     // HTML pages and scripts read for their data
inline constexpr qint64 kPlaylist = 32LL << 20;    // playlist pages and files being imported
inline constexpr qint64 kImage = 20LL << 20;       // covers, avatars
inline constexpr qint64 kLyrics = 2LL << 20;       // lyric texts
inline constexpr qint64 kMediaFile = 1LL << 30;    // a whole audio file held in memory
}  // namespace httplimits

// Not an aggregate on purpose: g++ 12 destroys an aggregate temporary made inside a co_await expression
// (a braced `{}` or a defaulted argument) twice, which frees the method's bytes while a request still
// holds them. A user-provided constructor makes the temporary an ordinary object.
struct HttpRequestOptions {
    HttpRequestOptions() {}
    QByteArray method = "GET";
    QByteArray body;
    HttpHeaders headers;
    int timeoutMs = 10000;  // the whole exchange, connection to last byte, every redirect included
    bool followRedirects = true;
    qint64 maxBodyBytes = httplimits::kApiAnswer;
};

// An answer as a value: network calls report failures here and never throw.
struct HttpResponse {
    int status = 0;                       // HTTP status, 0 when no answer arrived
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    bool timedOut = false;
    bool tooLarge = false;                // the body passed the request's size limit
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
    // Runs once for every client made, right after it is made (on the thread that makes it).
    using ClientHook = std::function<void(QNetworkAccessManager*)>;

    static QNetworkAccessManager* create(QObject* parent = nullptr);
    // A client shared by the services that keep no state of their own in it (cookies, proxies).
    static QNetworkAccessManager* shared();

    static void setHostRewriteHook(HostRewriteHook hook);
    static void setProxyChoiceHook(ProxyChoiceHook hook);
    static void setClientHook(ClientHook hook);
    // The most a request of `client` (one made here) may wait to be connected and sent, proxy
    // tunnels and TLS included, before it is aborted; 0 (the default) for no limit of its own.
    static void setConnectTimeout(QNetworkAccessManager* client, int ms);
    static QUrl rewrite(const QUrl& url);
    static QList<QNetworkProxy> proxiesFor(const QUrl& url);
};

// Whether the network failed while an operation ran: a client that answers a failed request with an
// empty list cannot tell "nothing found" from "no answer", so a caller that must tell them apart
// starts a watch, awaits its operation and asks the watch. Counted are the replies of every client the
// factory made that got no answer (no connection, no host, a time-out, a broken transfer) or a
// server error (5xx); an answer the service gave, such as 404, is no network failure.
class NetworkFailureWatch {
public:
    NetworkFailureWatch();
    bool failed() const;
    // The first failure seen since the watch started, as the reply worded it (empty when none).
    QString failure() const;

    // Every client's replies report here.
    static void note(const QNetworkReply& reply);

private:
    quint64 m_start;
};

// Sends one request and waits for the whole answer, at most `options.timeoutMs`. Redirects are followed
// here, at most kMaxRedirects, never from https to http; one to another origin (scheme, host, port)
// goes on without the credential headers.
QCoro::Task<HttpResponse> httpRequest(QNetworkAccessManager* client, QUrl url, HttpRequestOptions options = {});

inline constexpr int kMaxRedirects = 10;

struct ReplyLimits {
    ReplyLimits() {}
    int timeoutMs = 10000;  // from the start to the last byte, or (with bodyTimeoutMs) to the status
    qint64 maxBodyBytes = httplimits::kApiAnswer;
    // When above 0: the body, once the status came, must be in within this.
    int bodyTimeoutMs = 0;
};

// Waits for a reply the caller sent (one httpRequest cannot make, such as a multipart upload) under
// the same limits: the body is read as it arrives and cut at maxBodyBytes, the exchange aborted at
// its time limits. Completes with the answer as a value; the caller still owns the reply.
QCoro::Task<HttpResponse> collectReply(QNetworkReply* reply, ReplyLimits limits, QByteArray method);

// Authorization, Cookie and the like: what only the origin they were set for may see.
bool isCredentialHeader(const QByteArray& name);
bool isSameOrigin(const QUrl& a, const QUrl& b);
// Where a redirect from `from` (status and Location) leads; invalid when it is not a redirect one may
// follow (not http(s), or from https down to http).
QUrl redirectTarget(const QUrl& from, int status, const QByteArray& location);
// The headers to send on to `to` after a redirect from `from`.
HttpHeaders headersForRedirect(const QUrl& from, const QUrl& to, HttpHeaders headers);

}  // namespace sorvane
