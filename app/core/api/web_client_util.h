#pragma once

#include "core/platform/http_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

// Small pieces shared by the SoundCloud, YouTube and Hitmo clients.
namespace sorvane::webclient {

// A desktop browser as the web sites expect to see it.
inline constexpr const char* kDesktopUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Safari/537.36";

// httpRequest, with an answer cut short counted as failed: the network layer hands over a body
// shorter than its Content-Length as if it were whole.
QCoro::Task<HttpResponse> fetch(QNetworkAccessManager* client, QUrl url, HttpRequestOptions options = {});

// `base` followed by `path` (starting with "/") and the query.
QUrl joinUrl(const QString& base, const QString& path, const QUrlQuery& query = {});

// One path segment from outside input, percent-encoded so that it cannot add segments or a query.
QString pathSegment(const QString& value);

// The body as one JSON object, or std::nullopt with `error` saying why.
std::optional<QJsonObject> parseObject(const QByteArray& body, QString* error);
// The body as a JSON array, or std::nullopt with `error` saying why.
std::optional<QJsonArray> parseArray(const QByteArray& body, QString* error);

// Why an answer failed, for the log: the status, the time-out or the transport error. Never the address.
QString describeFailure(const HttpResponse& response);

// Only absolute http(s) addresses from a service are fetched or handed on.
bool isWebAddress(const QUrl& url);

// "3:26", "1:02:03" → milliseconds; 0 when the text is not a duration.
qint64 parseClockDuration(const QString& text);

}  // namespace sorvane::webclient
