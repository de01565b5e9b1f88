#include "core/api/catalog_http.h"

#include "core/platform/settings_store.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonParseError>

namespace sorvane::catalog {
namespace {

std::function<qint64()>& clock() {
    static std::function<qint64()> instance;
    return instance;
}

}  // namespace

QString configuredBaseUrl(const QString& settingsKey, const QString& fallback) {
    const auto stored = SettingsStore::instance().getString(settingsKey);
    if (stored) {
        const QString value = stored->trimmed();
        const QUrl url(value, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            return value;
    }
    return fallback;
}

QByteArray encodeForm(const QueryItems& items) {
    QByteArray out;
    for (const auto& [name, value] : items) {
        if (!out.isEmpty()) out += '&';
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

QUrl joinUrl(const QString& base, const QString& path, const QueryItems& query) {
    QString text = base;
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    QUrl url(text + path, QUrl::StrictMode);
    if (!query.isEmpty()) url.setQuery(QString::fromLatin1(encodeForm(query)), QUrl::StrictMode);
    return url;
}

QString pathSegment(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

std::optional<QJsonObject> parseObject(const QByteArray& body, QString* error) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error) *error = QStringLiteral("malformed JSON: ") + parseError.errorString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        if (error) *error = QStringLiteral("unexpected JSON: not an object");
        return std::nullopt;
    }
    return document.object();
}

QString describeFailure(const HttpResponse& response) {
    if (response.timedOut) return QStringLiteral("timed out");
    const QString transport = response.errorString.isEmpty() ? QStringLiteral("no answer") : response.errorString;
    if (response.status == 0) return transport;
    // Codes below 100 are transport failures (a body cut short); the others only restate the status,
    // with the address in the text.
    const int code = static_cast<int>(response.error);
    if (code > 0 && code < 100) return QStringLiteral("HTTP %1, then %2").arg(response.status).arg(transport);
    return QStringLiteral("HTTP %1").arg(response.status);
}

int retryAfterSeconds(const HttpResponse& response, int fallbackSeconds) {
    bool ok = false;
    const int seconds = response.header("Retry-After").trimmed().toInt(&ok);
    return ok && seconds >= 0 ? seconds : fallbackSeconds;
}

qint64 nowMs() {
    const auto& replaced = clock();
    return replaced ? replaced() : QDateTime::currentMSecsSinceEpoch();
}

void setClockForTesting(std::function<qint64()> replacement) { clock() = std::move(replacement); }

}  // namespace sorvane::catalog
