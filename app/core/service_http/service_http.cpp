#include "core/service_http/service_http.h"

#include "core/platform/settings_store.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

namespace sorvane::servicehttp {
namespace {

std::function<qint64()>& clock() {
    static std::function<qint64()> instance;
    return instance;
}

}  // namespace

QString configuredBaseUrl(const QString& settingsKey, const QString& fallback) {
    QString value = SettingsStore::instance().getString(settingsKey).value_or(QString()).trimmed();
    while (value.endsWith(QLatin1Char('/'))) value.chop(1);
    const QUrl url(value, QUrl::StrictMode);
    return !value.isEmpty() && isWebAddress(url) ? value : fallback;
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

QUrl joinUrl(const QString& base, const QString& path, const QUrlQuery& query) {
    return joinUrl(base, path, QueryItems(query.queryItems(QUrl::FullyDecoded)));
}

QString pathSegment(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

QString describeFailure(const HttpResponse& response) {
    if (response.timedOut) return QStringLiteral("timed out");
    // A body cut short after a good status: the transport's text says how much arrived.
    if (response.error == QNetworkReply::RemoteHostClosedError && response.status >= 200 && response.status < 300)
        return response.errorString;
    if (response.status != 0 && (response.status < 200 || response.status >= 300))
        return QStringLiteral("HTTP %1").arg(response.status);
    if (response.error != QNetworkReply::NoError) return response.errorString;
    if (response.status == 0) return QStringLiteral("no answer");
    return QStringLiteral("HTTP %1").arg(response.status);
}

int retryAfterSeconds(const HttpResponse& response, int fallbackSeconds) {
    bool ok = false;
    const int seconds = response.header("Retry-After").trimmed().toInt(&ok);
    return ok && seconds >= 0 ? seconds : fallbackSeconds;
}

namespace {
int effectivePort(const QUrl& url) { return url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80); }
}  // namespace

bool isSameOrigin(const QUrl& url, const QString& base) {
    const QUrl configured(base);
    return isWebAddress(url) && isWebAddress(configured) &&
           url.scheme().compare(configured.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(configured.host(), Qt::CaseInsensitive) == 0 && effectivePort(url) == effectivePort(configured);
}

bool isOnSite(const QUrl& url, const QString& base) {
    if (isSameOrigin(url, base)) return true;
    const QUrl configured(base);
    const QString host = configured.host().toLower();
    QHostAddress numeric;
    if (!isWebAddress(url) || url.scheme().toLower() != QLatin1String("https") || numeric.setAddress(host)) return false;
    const QStringList labels = host.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (labels.size() < 2) return false;
    const QString site = labels.mid(labels.size() - 2).join(QLatin1Char('.'));
    const QString target = url.host().toLower();
    return target == site || target.endsWith(QLatin1Char('.') + site);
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

qint64 nowMs() {
    const auto& replaced = clock();
    return replaced ? replaced() : QDateTime::currentMSecsSinceEpoch();
}

void setClockForTesting(std::function<qint64()> replacement) { clock() = std::move(replacement); }

}  // namespace sorvane::servicehttp
