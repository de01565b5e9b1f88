#include "core/api/web_client_util.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

namespace sorvane::webclient {

QCoro::Task<HttpResponse> fetch(QNetworkAccessManager* client, QUrl url, HttpRequestOptions options) {
    const bool head = options.method == "HEAD";
    HttpResponse response = co_await httpRequest(client, std::move(url), std::move(options));
    bool hasLength = false;
    const qint64 length = response.header("Content-Length").toLongLong(&hasLength);
    // A compressed answer is longer once unpacked, never shorter.
    if (!head && hasLength && response.error == QNetworkReply::NoError && response.body.size() < length &&
        response.header("Content-Encoding").isEmpty()) {
        response.error = QNetworkReply::RemoteHostClosedError;
        response.errorString = QStringLiteral("truncated answer (%1 of %2 bytes)").arg(response.body.size()).arg(length);
    }
    co_return response;
}

QUrl joinUrl(const QString& base, const QString& path, const QUrlQuery& query) {
    QString text = base;
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    QUrl url(text + path, QUrl::StrictMode);
    if (!query.isEmpty()) url.setQuery(query);
    return url;
}

QString pathSegment(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

std::optional<QJsonObject> parseObject(const QByteArray& body, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error) *error = QStringLiteral("invalid JSON: ") + parseError.errorString();
        return std::nullopt;
    }
    if (!doc.isObject()) {
        if (error) *error = QStringLiteral("unexpected JSON: not an object");
        return std::nullopt;
    }
    return doc.object();
}

std::optional<QJsonArray> parseArray(const QByteArray& body, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error) *error = QStringLiteral("invalid JSON: ") + parseError.errorString();
        return std::nullopt;
    }
    if (!doc.isArray()) {
        if (error) *error = QStringLiteral("unexpected JSON: not an array");
        return std::nullopt;
    }
    return doc.array();
}

QString describeFailure(const HttpResponse& response) {
    if (response.timedOut) return QStringLiteral("timed out");
    if (response.error == QNetworkReply::RemoteHostClosedError && response.status >= 200 && response.status < 300)
        return response.errorString;
    if (response.status != 0 && (response.status < 200 || response.status >= 300))
        return QStringLiteral("HTTP %1").arg(response.status);
    if (response.error != QNetworkReply::NoError) return response.errorString;
    if (response.status == 0) return QStringLiteral("no answer");
    return QStringLiteral("HTTP %1").arg(response.status);
}

bool isWebAddress(const QUrl& url) {
    return url.isValid() && !url.isRelative() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"));
}

qint64 parseClockDuration(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3) return 0;
    qint64 seconds = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0) return 0;
        seconds = seconds * 60 + value;
    }
    return seconds * 1000;
}

}  // namespace sorvane::webclient
