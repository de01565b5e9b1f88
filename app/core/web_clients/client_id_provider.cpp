#include "core/web_clients/client_id_provider.h"

#include "core/service_http/service_http.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/platform/http_client.h"
#include "core/platform/settings_store.h"

#include <QCoroSignal>
#include <QDebug>
#include <QRegularExpression>
#include <QSet>

namespace sorvane {

ClientIdProvider::ClientIdProvider(QObject* parent) : ClientIdProvider(nullptr, parent) {}

ClientIdProvider::ClientIdProvider(QNetworkAccessManager* client, QObject* parent)
    : QObject(parent), m_client(client ? client : HttpClientFactory::create(this)) {
    m_clientId = SettingsStore::instance().getString(QString::fromLatin1(kSettingsKey)).value_or(QString());
}

QCoro::Task<QString> ClientIdProvider::clientId() {
    if (!m_clientId.isEmpty()) co_return QString(m_clientId);  // a copy: QCoro moves from an lvalue it is given
    co_return co_await discover();
}

QCoro::Task<QString> ClientIdProvider::refresh(const QString& rejected) {
    if (!m_clientId.isEmpty() && m_clientId != rejected) co_return QString(m_clientId);
    // The refused id stays in use until a new one is found: a 401 may come from the user's token, and a
    // page that cannot be read right now must not leave every request without an id.
    co_return co_await discover();
}

void ClientIdProvider::invalidate() {
    m_clientId.clear();
    SettingsStore::instance().remove(QString::fromLatin1(kSettingsKey));
}

QCoro::Task<QString> ClientIdProvider::discover() {
    if (m_discovering) co_return co_await qCoro(this, &ClientIdProvider::discoveryFinished);
    m_discovering = true;
    const QString found = co_await runDiscovery();
    m_discovering = false;
    if (!found.isEmpty()) {
        m_clientId = found;
        SettingsStore::instance().setString(QString::fromLatin1(kSettingsKey), found);
    }
    Q_EMIT discoveryFinished(found);
    co_return found;
}

QCoro::Task<QString> ClientIdProvider::runDiscovery() {
    const QUrl page(WebServiceHosts::soundCloudWeb() + QLatin1Char('/'));
    HttpRequestOptions options;
    options.timeoutMs = m_timeoutMs;
    options.maxBodyBytes = httplimits::kWebPage;
    options.headers = {{"User-Agent", servicehttp::kDesktopUserAgent}, {"Accept", "text/html,*/*;q=0.8"}};
    const HttpResponse response = co_await httpRequest(m_client, page, options);
    if (!response.ok()) {
        qDebug().noquote() << "[ClientIdProvider] Web page error: " + servicehttp::describeFailure(response);
        co_return QString();
    }
    const QString html = QString::fromUtf8(response.body);
    if (const QString inPage = findClientId(html); !inPage.isEmpty()) co_return inPage;

    QStringList scripts = scriptAddresses(html, response.url.isValid() ? response.url : page);
    // The id lives in one of the application bundles, which come last.
    std::reverse(scripts.begin(), scripts.end());
    if (scripts.size() > kMaxScripts) scripts = scripts.mid(0, kMaxScripts);
    for (const QString& script : scripts) {
        const HttpResponse js = co_await httpRequest(m_client, QUrl(script), options);
        if (!js.ok()) continue;
        if (const QString id = findClientId(QString::fromUtf8(js.body)); !id.isEmpty()) {
            qDebug().noquote() << "[ClientIdProvider] Client id discovered";
            co_return id;
        }
    }
    qDebug().noquote() << QStringLiteral("[ClientIdProvider] No client id in %1 scripts").arg(scripts.size());
    co_return QString();
}

QStringList ClientIdProvider::scriptAddresses(const QString& html, const QUrl& page) {
    static const QRegularExpression scriptTag(QStringLiteral(R"(<script\b[^>]*\bsrc\s*=\s*["']([^"']+)["'])"),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList result;
    QSet<QString> seen;
    auto it = scriptTag.globalMatch(html);
    while (it.hasNext()) {
        const QUrl url = page.resolved(QUrl(it.next().captured(1).trimmed()));
        if (!isWebAddress(url)) continue;
        const QString text = url.toString();
        if (seen.contains(text)) continue;
        seen.insert(text);
        result.append(text);
    }
    return result;
}

QString ClientIdProvider::findClientId(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"((?:client_id\s*[:=]\s*["']|[?&]client_id=)([A-Za-z0-9]{20,40})\b)"));
    const auto match = pattern.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace sorvane
