#include "web_sign_in_rules.h"

#include "core/web_clients/web_service_hosts.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/service_http/service_http.h"
#include "core/auth/yandex_auth_service.h"

#include <QHostAddress>
#include <QUrl>
#include <QUrlQuery>

namespace sorvane::websignin {
namespace {

QString hostOf(const QString& address) { return QUrl(address).host().toLower(); }

}  // namespace

QString yandexAuthorizeAddress(const YandexReturn& back) {
    return servicehttp::joinUrl(YandexAuthService::oauthHost(), QStringLiteral("/authorize"),
                                servicehttp::QueryItems{{QStringLiteral("response_type"), QStringLiteral("token")},
                                                        {QStringLiteral("client_id"), YandexAuthService::clientId()},
                                                        {QStringLiteral("redirect_uri"), back.redirect.toString()},
                                                        {QStringLiteral("state"), back.state}})
        .toString(QUrl::FullyEncoded);
}

AddressOutcome checkYandexAddress(const QString& address, const YandexReturn& back) {
    AddressOutcome outcome;
    const QUrl url(address);
    const auto pathOf = [](const QUrl& u) { return u.path().isEmpty() ? QStringLiteral("/") : u.path(); };
    if (!url.isValid() || url.scheme().toLower() != back.redirect.scheme().toLower() ||
        url.host().toLower() != back.redirect.host().toLower() ||
        url.port(url.scheme() == QLatin1String("https") ? 443 : 80) !=
            back.redirect.port(back.redirect.scheme() == QLatin1String("https") ? 443 : 80) ||
        pathOf(url) != pathOf(back.redirect))
        return outcome;
    // The implicit grant answers in the fragment; an error may come in the query.
    QList<QPair<QString, QString>> parameters = QUrlQuery(url.fragment(QUrl::FullyEncoded)).queryItems(QUrl::FullyEncoded);
    parameters += QUrlQuery(url.query(QUrl::FullyEncoded)).queryItems(QUrl::FullyEncoded);
    QStringList tokens;
    QStringList states;
    std::optional<QString> error;
    // The token and the state as they stand (both URL-safe); the error code decoded for the user.
    for (const auto& [name, value] : parameters) {
        if (name == QLatin1String("access_token")) {
            tokens << value.trimmed();
        } else if (name == QLatin1String("state")) {
            states << value;
        } else if (name == QLatin1String("error") && !error) {
            QString code = value;
            code.replace(QLatin1Char('+'), QLatin1Char(' '));
            error = QUrl::fromPercentEncoding(code.toUtf8());
        }
    }
    if (back.state.isEmpty() || states != QStringList{back.state}) return outcome;
    if (tokens.size() == 1) {
        if (!tokens.first().isEmpty()) outcome.token = tokens.first();
        return outcome;
    }
    if (tokens.isEmpty() && error) outcome.error = *error;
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
