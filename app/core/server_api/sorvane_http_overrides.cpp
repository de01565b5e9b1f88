#include "sorvane_http_overrides.h"

#include "core/platform/http_client.h"
#include "core/server_api/sorvane_api_config.h"

#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>

#include <atomic>

namespace sorvane {
namespace {

std::atomic_bool g_installed{false};

class OverrideNetworkFactory final : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override { return HttpClientFactory::create(parent); }
};

std::pair<QString, int> splitAuthority(const QString& authority) {
    const QUrl parsed(QStringLiteral("http://") + authority);
    if (!parsed.isValid() || parsed.host().isEmpty()) return {authority.toLower(), -1};
    return {parsed.host().toLower(), parsed.port(-1)};
}

int defaultPort(const QUrl& url) {
    const QString s = url.scheme().toLower();
    if (s == QLatin1String("https") || s == QLatin1String("wss")) return 443;
    if (s == QLatin1String("http") || s == QLatin1String("ws")) return 80;
    return -1;
}

bool sameAuthority(const QUrl& url, const QString& authority) {
    const auto [host, port] = splitAuthority(authority);
    return url.host().toLower() == host && (port < 0 || url.port(defaultPort(url)) == port);
}

}  // namespace

void SorvaneHttpOverrides::install() {
    if (g_installed.exchange(true)) return;
    SorvaneApiConfig::instance();  // reads the configured hosts before the first client sends
    HttpClientFactory::setHostRewriteHook([](const QUrl& url) { return mapUri(url); });
}

void SorvaneHttpOverrides::install(QQmlEngine& engine) {
    static OverrideNetworkFactory factory;  // the engine does not own its factory
    install();
    engine.setNetworkAccessManagerFactory(&factory);
}

bool SorvaneHttpOverrides::isInstalled() { return g_installed.load(); }

QNetworkAccessManager* SorvaneHttpOverrides::createHttpClient(QObject* parent) {
    return HttpClientFactory::create(parent);
}

QUrl SorvaneHttpOverrides::mapUri(const QUrl& url) {
    if (!url.isValid() || !SorvaneApiConfig::isOwnHost(url)) return url;
    // The probe asks whether the direct host itself answers; moving it would ask the active host.
    if (sameAuthority(url, SorvaneApiConfig::directHost()) && url.path() == QLatin1String("/api/v1/health"))
        return url;
    const QString active = SorvaneApiConfig::activeHostNow();
    if (sameAuthority(url, active)) return url;

    const auto [host, port] = splitAuthority(active);
    QUrl mapped(url);
    mapped.setHost(host);
    if (port >= 0) {
        mapped.setPort(port);
        if (SorvaneApiConfig::isLocalOrCustom()) {
            const QString s = mapped.scheme().toLower();
            if (s == QLatin1String("https")) mapped.setScheme(QStringLiteral("http"));
            else if (s == QLatin1String("wss")) mapped.setScheme(QStringLiteral("ws"));
        }
    }
    return mapped.isValid() ? mapped : url;
}

QString SorvaneHttpOverrides::mapHost(const QString& host) {
    if (!SorvaneApiConfig::isOwnHostName(host)) return host;
    return splitAuthority(SorvaneApiConfig::activeHostNow()).first;
}

}  // namespace sorvane
