#include "web_sign_in_rules.h"

#include "core/api/web_service_hosts.h"
#include "core/api/yandex_music_api.h"
#include "core/api/service_http.h"
#include "core/auth/yandex_auth_service.h"

#include <QHostAddress>
#include <QUrl>

namespace sorvane::websignin {
namespace {

QString afterLast(const QString& text, const QString& marker) {
    QString rest = text.mid(text.lastIndexOf(marker) + marker.size());
    const int amp = rest.indexOf(QLatin1Char('&'));
    return amp < 0 ? rest : rest.left(amp);
}

QString hostOf(const QString& address) { return QUrl(address).host().toLower(); }

}  // namespace

AddressOutcome checkYandexAddress(const QString& address) {
    AddressOutcome outcome;
    if (address.contains(QLatin1String("access_token="))) {
        const QString token = afterLast(address, QStringLiteral("access_token=")).trimmed();
        if (!token.isEmpty()) outcome.token = token;
        return outcome;
    }
    if (address.contains(QLatin1String("error="))) {
        QString code = afterLast(address, QStringLiteral("error="));
        code.replace(QLatin1Char('+'), QLatin1Char(' '));
        outcome.error = QUrl::fromPercentEncoding(code.toUtf8());
    }
    return outcome;
}

QStringList siteDomains(const QStringList& hosts) {
    QStringList sites;
    for (const QString& raw : hosts) {
        QString host = raw.toLower();
        if (host.isEmpty()) continue;
        const QStringList labels = host.split(QLatin1Char('.'));
        if (QHostAddress(host).isNull() && labels.size() > 2) host = labels.mid(labels.size() - 2).join(QLatin1Char('.'));
        if (!sites.contains(host)) sites << host;
    }
    return sites;
}

bool onSite(const QString& domain, const QStringList& sites) {
    QString value = domain.toLower();
    if (value.startsWith(QLatin1Char('.'))) value = value.mid(1);
    if (value.isEmpty()) return false;
    for (const QString& site : sites)
        if (value == site || value.endsWith(QLatin1Char('.') + site)) return true;
    return false;
}

std::optional<QString> yandexToken(const QList<Cookie>& cookies) {
    const QStringList sites = siteDomains(yandexHosts());
    for (const Cookie& cookie : cookies)
        if (cookie.name == QLatin1String("access_token") && !cookie.value.isEmpty() && onSite(cookie.domain, sites))
            return cookie.value;
    return std::nullopt;
}

std::optional<QVariantMap> soundCloudSession(const QList<Cookie>& cookies) {
    const QStringList sites = siteDomains(soundCloudHosts());
    QString token;
    QString datadome;
    for (const Cookie& cookie : cookies) {
        if (cookie.value.isEmpty() || !onSite(cookie.domain, sites)) continue;
        if (cookie.name == QLatin1String("oauth_token")) token = cookie.value;
        if (cookie.name == QLatin1String("datadome")) datadome = cookie.value;
    }
    if (token.isEmpty()) return std::nullopt;
    QVariantMap session{{QStringLiteral("oauth_token"), token}};
    if (!datadome.isEmpty()) session.insert(QStringLiteral("datadome"), datadome);
    return session;
}

QStringList yandexHosts() {
    return {hostOf(YandexAuthService::oauthHost()),
            hostOf(servicehttp::configuredBaseUrl(QString::fromLatin1(YandexMusicApi::kWebHostKey),
                                                  QString::fromLatin1(YandexMusicApi::kDefaultWebHost)))};
}

QStringList soundCloudHosts() { return {hostOf(WebServiceHosts::soundCloudWeb())}; }

}  // namespace sorvane::websignin
