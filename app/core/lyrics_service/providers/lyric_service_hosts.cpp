/*
 * Supplies the lyrics providers with service addresses and with a thin layer over the app's HTTP
 * code. Each address is looked up by key on every call, with a built-in default handed along. A
 * provider creates its client once with makeClient(), passes it to get() for each request, checks
 * the response flags itself and then gives the body to decodeJson().
 */
#include "core/lyrics_service/providers/lyric_service_hosts.h"

#include "core/service_http/service_http.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace sorvane {
namespace {
QString read(const char* key, const char* fallback) {
    return servicehttp::configuredBaseUrl(QString::fromLatin1(key), QString::fromLatin1(fallback));
}
}  // namespace

QString LyricServiceHosts::spicy() { return read(kSpicyKey, "https://api.spicylyrics.org"); }
QString LyricServiceHosts::musicBrainz() { return read(kMusicBrainzKey, "https://musicbrainz.org"); }
QString LyricServiceHosts::musixmatch() { return read(kMusixmatchKey, "https://apic-desktop.musixmatch.com"); }
QString LyricServiceHosts::lrcLib() { return read(kLrcLibKey, "https://lrclib.net"); }
QString LyricServiceHosts::netEase() { return read(kNetEaseKey, "https://music.163.com"); }
QString LyricServiceHosts::qqMusic() { return read(kQQMusicKey, "https://c.y.qq.com"); }

namespace lyricshttp {

// The caller becomes the sole owner of the client.
std::unique_ptr<QNetworkAccessManager> makeClient() {
    return std::unique_ptr<QNetworkAccessManager>(HttpClientFactory::create());
}

// Only borrows the client, which must outlive the awaited request. The status is not judged here:
// callers look at status, tooLarge and timedOut before using the body.
QCoro::Task<HttpResponse> get(QNetworkAccessManager* client, QUrl url, HttpHeaders headers, int timeoutMs,
                              qint64 maxBodyBytes) {
    HttpRequestOptions options;
    options.headers = std::move(headers);
    options.timeoutMs = timeoutMs;
    options.maxBodyBytes = maxBodyBytes;
    co_return co_await httpRequest(client, std::move(url), std::move(options));
}

QJsonValue decodeJson(const QByteArray& body) {
    QString error;
    const std::optional<QJsonDocument> document = parseJsonBody(body, &error);
    // Broken JSON throws instead of returning null, so callers decode inside a try block.
    if (!document) throw LyricsRequestError("FormatException", error);
    if (document->isArray()) return document->array();
    if (document->isObject()) return document->object();
    // A document that is neither array nor object becomes a null value, on which toArray() and
    // toObject() give empty results.
    return QJsonValue();
}

// The timeout is tested first so that it gets its own error kind; every other failure shares the
// second one.
LyricsRequestError failureOf(const HttpResponse& response) {
    if (response.timedOut) return LyricsRequestError("TimeoutException", servicehttp::describeFailure(response));
    return LyricsRequestError("ClientException", servicehttp::describeFailure(response));
}

}  // namespace lyricshttp
}  // namespace sorvane
