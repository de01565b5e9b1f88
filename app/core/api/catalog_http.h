#pragma once

#include "core/platform/http_client.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QList>
#include <QPair>

#include <functional>
#include <optional>

// Small shared pieces of the Spotify and Yandex Music clients.
namespace sorvane::catalog {

// The base address stored under `settingsKey`, else `fallback`. A stored value that is not an
// absolute http(s) address is ignored, so a broken setting cannot send requests elsewhere.
QString configuredBaseUrl(const QString& settingsKey, const QString& fallback);

using QueryItems = QList<QPair<QString, QString>>;

// `base` (with or without a trailing "/") followed by `path` (starting with "/") and the query, every
// name and value fully percent-encoded ("+", "&", "#" included, which QUrlQuery would leave as is).
QUrl joinUrl(const QString& base, const QString& path, const QueryItems& query = {});
// The same encoding for an "application/x-www-form-urlencoded" body.
QByteArray encodeForm(const QueryItems& items);

// One path segment taken from outside input, percent-encoded so it cannot add segments or a query.
QString pathSegment(const QString& value);

// The body as one JSON object; std::nullopt (and `error` set) for anything else.
std::optional<QJsonObject> parseObject(const QByteArray& body, QString* error);

// Why an answer counts as failed, for the log: the status, the time-out or the transport error.
QString describeFailure(const HttpResponse& response);

// Seconds of a "Retry-After" header; `fallbackSeconds` when it is missing or not a number.
int retryAfterSeconds(const HttpResponse& response, int fallbackSeconds);

// Milliseconds since the epoch; tests may replace the clock.
qint64 nowMs();
void setClockForTesting(std::function<qint64()> clock);

}  // namespace sorvane::catalog
