#pragma once

#include "core/platform/http_client.h"
#include "core/platform/json_body.h"
#include "core/platform/web_address.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <initializer_list>
#include <optional>

// The pieces every music service client shares: configured hosts, address building, JSON bodies
// and failure texts for the log.
namespace sorvane::servicehttp {

// A desktop browser as the web sites expect to see it.
inline constexpr const char* kDesktopUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Safari/537.36";

// The base address stored under `settingsKey` (without trailing "/"), else `fallback`. A stored value
// that is not an absolute http(s) address is ignored, so a broken setting cannot send requests elsewhere.
QString configuredBaseUrl(const QString& settingsKey, const QString& fallback);

using QueryItems = QList<QPair<QString, QString>>;

// `base` (with or without a trailing "/") followed by `path` (starting with "/") and the query, every
// name and value fully percent-encoded ("+", "&", "#" included, which QUrlQuery would leave as is).
QUrl joinUrl(const QString& base, const QString& path, const QueryItems& query = {});
QUrl joinUrl(const QString& base, const QString& path, const QUrlQuery& query);
// The same encoding for an "application/x-www-form-urlencoded" body.
QByteArray encodeForm(const QueryItems& items);

// One path segment from outside input, percent-encoded so that it cannot add segments or a query.
QString pathSegment(const QString& value);

// A JSON body: parseJsonObject / parseJsonArray (platform).

// Why an answer failed, for the log: the status, the time-out or the transport error. Never the address.
QString describeFailure(const HttpResponse& response);

// Seconds of a "Retry-After" header; `fallbackSeconds` when it is missing or not a number.
int retryAfterSeconds(const HttpResponse& response, int fallbackSeconds);

// Only absolute http(s) addresses from a service are fetched or handed on: isWebAddress (platform).

// Credentials (tokens, cookies) go only to the hosts they belong to. True when `url` has the scheme,
// host and port of the configured base address `base`.
bool isSameOrigin(const QUrl& url, const QString& base);
// As isSameOrigin, or an https address on a subdomain of the site `base` belongs to ("media.example.com"
// for "https://www.example.com": the last two labels of a named host). Never for a numeric host.
bool isOnSite(const QUrl& url, const QString& base);

// "3:26", "1:02:03" → milliseconds; 0 when the text is not a duration.
qint64 parseClockDuration(const QString& text);

// The value under a path of object keys, e.g. jsonAt(run, {"navigationEndpoint", "browseEndpoint", "browseId"});
// undefined when a step is missing or not an object.
inline QJsonValue jsonAt(const QJsonValue& root, std::initializer_list<const char*> keys) {
    QJsonValue value = root;
    for (const char* key : keys) value = value.toObject().value(QLatin1String(key));
    return value;
}

// Milliseconds since the epoch; tests may replace the clock.
qint64 nowMs();
void setClockForTesting(std::function<qint64()> clock);

}  // namespace sorvane::servicehttp
