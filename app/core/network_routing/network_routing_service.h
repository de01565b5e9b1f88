#pragma once

#include "core/network_profile/network_profile.h"
#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QHash>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QNetworkAccessManager;

namespace sorvane::network {

// What routing needs of the subscription store, and the two callbacks it hands the store.
class RoutingSubscriptions {
public:
    virtual ~RoutingSubscriptions() = default;
    // Loads the stored subscriptions (once); may fail.
    virtual QCoro::Task<> init() = 0;
    virtual std::optional<NetworkProfile> selected() const = 0;
    // Refreshes the subscriptions whose time has come.
    virtual QCoro::Task<> refreshDue() = 0;
    // The store asks for routing's local proxy through the first, and calls the second after the
    // selected profile (or its document) changed.
    virtual void setTunnelProxy(std::function<std::optional<QUrl>()> tunnelProxy) = 0;
    virtual void setOnSelectedChanged(std::function<QCoro::Task<>()> onSelectedChanged) = 0;
};

// The inputs of the per-request proxy choice, copied under a lock so that clients on any thread can
// ask while the UI thread changes the routing.
struct RoutingState {
    QString mode = QStringLiteral("system");
    QStringList services{QStringLiteral("youtube"), QStringLiteral("soundCloud")};
    QString proxyAddress;
    std::optional<QUrl> proxy;
    bool engineRunning = false;
    bool helperRunning = false;
    // Service hosts moved by their settings (a mirror, a test's fake): routed like the real ones.
    QHash<QString, QStringList> configuredHosts;
};

// Network routing: the connection mode, the routed services, the user's proxy and DPI-tool settings,
// and whatever provides the local proxy now (the network helper, tpws, or the proxy engine library).
// It decides for every HTTP request of the application whether it goes direct or through a proxy.
class NetworkRoutingService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(QString proxyAddress READ proxyAddress NOTIFY changed)
    Q_PROPERTY(QString configName READ configName NOTIFY changed)
    Q_PROPERTY(QString tpwsPath READ tpwsPath NOTIFY changed)
    Q_PROPERTY(QString tpwsArgs READ tpwsArgs NOTIFY changed)
    Q_PROPERTY(QStringList services READ services NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
public:
    static constexpr int kConnectTimeoutMs = 8000;
    static constexpr int kHelperLineTimeoutMs = 15000;
    static constexpr int kCheckTimeoutMs = 15000;
    static constexpr const char* kHelperProgram = "sorvane-network";
    // The helper reads the SOCKS upstream's user information from here, so that it never stands on a
    // command line other users can read.
    static constexpr const char* kSocksUserInfoVariable = "SORVANE_SOCKS_USERINFO";
    static constexpr const char* kProxyUserInfoSecret = "network_proxy_userinfo";

    ~NetworkRoutingService() override;
    static NetworkRoutingService& instance();
    // Drops the process-wide instance (a restart in tests); whatever it runs is stopped first by the caller.
    static void resetInstance();

    // Makes every HTTP client of the process and the stream relay use this service. Once per process.
    void install();

    QCoro::Task<> init();
    QCoro::Task<> save();

    // Connection time-out, per-request proxy choice and proxy credentials for one client.
    void configureClient(QNetworkAccessManager* client);

    QString findProxy(const QUrl& uri) const;
    std::optional<QUrl> proxyFor(const QUrl& uri) const;
    QNetworkProxy networkProxyFor(const QUrl& uri) const { return networkProxy(findProxy(uri)); }

    // The pure rules behind the above.
    static std::optional<QString> serviceFor(const QUrl& uri, const QHash<QString, QStringList>& configuredHosts = {});
    static bool matchesDomain(const QString& host, const QString& domain);
    static std::optional<QUrl> httpProxy(const QString& text);
    static std::optional<QUrl> proxyFor(const RoutingState& state, const QUrl& uri);
    static QString findProxy(const RoutingState& state, const QUrl& uri);
    // A proxy choice text as the client's proxy.
    static QNetworkProxy networkProxy(const QString& choice);
    // `text` split into the address without user information and that information as it stands.
    static std::pair<QString, QString> splitUserInfo(const QString& text);

    QCoro::Task<> start();
    QCoro::Task<> stop();
    QCoro::Task<> importConfig(QString path);

    // The folder of the tunnel configuration files (created when missing).
    static QString networkFolder();

    QString mode() const { return m_mode; }
    QString proxyAddress() const { return m_proxyAddress; }
    QString configName() const { return m_configName; }
    std::optional<QString> configPath() const { return m_configPath; }
    QString tpwsPath() const { return m_tpwsPath; }
    QString tpwsArgs() const { return m_tpwsArgs; }
    QStringList services() const { return m_services; }
    QString statusText() const { return m_statusText.value_or(QString()); }
    std::optional<QString> status() const { return m_statusText; }
    bool busy() const { return m_busy; }
    bool engineRunning() const { return m_engineRunning; }
    bool ready() const { return (m_engineRunning || m_helper) && m_proxy.has_value(); }
    std::optional<QUrl> proxy() const { return m_proxy; }
    int generation() const { return m_generation; }
    QProcess* helperProcess() const { return m_helper; }
    QProcess* tpwsProcess() const { return m_tpws; }

    // The page's edits; each notifies, and `save` stores them.
    Q_INVOKABLE void setMode(const QString& mode);
    Q_INVOKABLE void setProxyAddress(const QString& address);
    Q_INVOKABLE void setTpwsPath(const QString& path);
    Q_INVOKABLE void setTpwsArgs(const QString& args);
    Q_INVOKABLE void setServiceRouted(const QString& key, bool routed);
    void setServices(const QStringList& keys);

    void setSubscriptions(std::shared_ptr<RoutingSubscriptions> subscriptions);
    RoutingSubscriptions* subscriptions() const { return m_subscriptions.get(); }
    // The helper program to run instead of the one beside this program.
    void setHelperProgram(const QString& path) { m_helperOverride = path; }
    QString helperPath() const;

private:
    NetworkRoutingService();
    void publish();  // copies the choice inputs for the clients' threads
    void readConfiguredHosts();
    void notify();
    RoutingState snapshot() const;
    QCoro::Task<> onSelectedChanged();
    QCoro::Task<> startTunnel(int generation);
    QCoro::Task<QString> startTpws();
    void watchHelper(QProcess* process, std::shared_ptr<QByteArray> standardError);
    void watchTpws(QProcess* process);
    QProcess* newProcess();

    QString m_mode = QStringLiteral("system");
    QString m_proxyAddress;
    QString m_configName;
    std::optional<QString> m_configPath;
    QString m_tpwsPath;
    QString m_tpwsArgs = QStringLiteral("--split-pos=1");
    QStringList m_services{QStringLiteral("youtube"), QStringLiteral("soundCloud")};
    std::optional<QString> m_statusText;
    bool m_busy = false;
    bool m_engineRunning = false;
    QPointer<QProcess> m_helper;
    QPointer<QProcess> m_tpws;
    std::optional<QUrl> m_proxy;
    int m_generation = 0;

    std::shared_ptr<RoutingSubscriptions> m_subscriptions;
    QString m_helperOverride;
    bool m_secretStored = false;  // the protected store may hold user information of ours

    QHash<QString, QStringList> m_configuredHosts;
    mutable std::mutex m_stateMutex;
    RoutingState m_published;
};

// Waits at most `attempts` × 100 ms for something to accept TCP connections on 127.0.0.1:`port`.
QCoro::Task<> waitForPort(quint16 port, int attempts = 30);
// A port on 127.0.0.1 that was free a moment ago.
quint16 freeLoopbackPort();
// `args` split at white space, refused (FormatError) when a piece is no long option or is one the
// application sets itself.
QStringList tpwsArguments(const QString& args);

}  // namespace sorvane::network
