#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

// What the embedded sign-in pages take from the page they host: the Yandex token from the page's
// address, and the session cookies, only ever from the service's own domains.
namespace sorvane::websignin {

struct Cookie {
    QString name;
    QString value;
    QString domain;
    QString path;  // empty: "/"
};

// What one address of the Yandex page says: a token, an error code (decoded), or nothing yet.
struct AddressOutcome {
    std::optional<QString> token;
    std::optional<QString> error;
};
// Where the Yandex page must come back to: the redirect address the sign-in was started with and the
// random state it sent along.
struct YandexReturn {
    QUrl redirect;
    QString state;
};
// The implicit-grant address that starts a sign-in coming back to `back`.
QString yandexAuthorizeAddress(const YandexReturn& back);
// Only the redirect address itself (scheme, host, port and path), carrying the sign-in's state and
// exactly one "access_token", gives a token; only it gives an error. Any other address, however it
// names a token, gives nothing.
AddressOutcome checkYandexAddress(const QString& address, const YandexReturn& back);

// The site domains whose cookies count: the hosts' registrable parts ("oauth.yandex.ru" gives
// "yandex.ru"; an address or a two-label host stays as it is).
QStringList siteDomains(const QStringList& hosts);
// True when `domain` (a cookie's, with or without its leading dot) is one of `sites` or below one.
bool onSite(const QString& domain, const QStringList& sites);

// The first non-empty "access_token" cookie on the Yandex sites.
std::optional<QString> yandexToken(const QList<Cookie>& cookies);
// {"oauth_token": …, "datadome": … when present} from the SoundCloud site's cookies (the later of
// several wins); none without a token.
std::optional<QVariantMap> soundCloudSession(const QList<Cookie>& cookies);

// The hosts whose cookies each page reads (from the service host settings).
QStringList yandexHosts();
QStringList soundCloudHosts();

}  // namespace sorvane::websignin
