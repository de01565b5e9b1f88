/*
 * Decides for each request whether it goes direct or through a proxy, and runs the engine or
 * helper processes behind that proxy. Settings and process state live in the m_ members; publish()
 * copies them under a mutex into one RoutingState, and the proxy choice works on such a copy.
 * start() always goes through stop() first, and both raise m_generation, so a start resumed after
 * a wait can tell that it has been overtaken. The process members are cleared before a deliberate
 * kill, which is how the watchers tell it from a crash.
 */
#include "core/network_routing/network_routing_service.h"

#include "core/service_http/service_http.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/stream_relay/audio_stream_relay.h"
#include "core/network_profile/private_files.h"
#include "core/network_profile/routing_errors.h"
#include "core/network_routing/sing_box_engine.h"
#include "core/platform/app_paths.h"
#include "core/platform/http_client.h"
#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QCoroProcess>
#include <QCoroSignal>
#include <QCoroAbstractSocket>
#include <QCoroTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>

namespace sorvane::network {

using namespace std::chrono_literals;

namespace {

// Owned by instance() and resetInstance(). The hooks and callbacks look it up at each call instead
// of keeping a pointer.
NetworkRoutingService* g_instance = nullptr;

const QString kModeKey = QStringLiteral("network_mode");
const QString kProxyKey = QStringLiteral("network_proxy");
const QString kConfigNameKey = QStringLiteral("network_config_name");
const QString kConfigPathKey = QStringLiteral("network_config_path");
const QString kTpwsKey = QStringLiteral("network_tpws");
const QString kTpwsArgsKey = QStringLiteral("network_tpws_args");
const QString kServicesKey = QStringLiteral("network_services");
const QString kProcessTunKey = QStringLiteral("network_process_tun");

const QString kSorvaneKey = QStringLiteral("sorvane");
const QString kHelperStopped = QStringLiteral("Сетевой шлюз остановлен");

// The lyric service whose API is never routed, and the hosts of the routed services.
const QString kSpicyLyricsApiHost = QStringLiteral("api.spicylyrics.org");

// In these modes proxyFor uses the local address found by start(), not the address the user typed.
bool isTunnelMode(const QString& mode) {
    return mode == QLatin1String("singbox") || mode == QLatin1String("vpn") || mode == QLatin1String("socks") ||
           mode == QLatin1String("zapret");
}

// Holds the configured domain and the built-in one, or a single entry when they are equal.
// proxyFor sends hosts under either of them direct.
QStringList ownDomains() {
    QStringList domains{SorvaneApiConfig::ownDomain()};
    const QString fallback = SorvaneApiConfig::defaultOwnDomain();
    if (!domains.contains(fallback)) domains << fallback;
    return domains;
}

// The helper ended before its line; carries its whole standard error.
struct HelperEnded {
    QString standardError;
};

// A helper's whole standard error, collected from its start; it outlives the process object.
using CollectedText = std::shared_ptr<QByteArray>;

CollectedText collectStandardError(QProcess* process) {
    auto text = std::make_shared<QByteArray>();
    // The process is also the context object, so the connection ends with it, while the shared
    // text stays readable for whoever holds a copy.
    QObject::connect(process, &QProcess::readyReadStandardError, process,
                     [process, text] { text->append(process->readAllStandardError()); });
    return text;
}

QString endedText(const QString& standardError) {
    const QString trimmed = standardError.trimmed();
    // Blank output would leave the user without a reason, so a fixed text stands in for it.
    return trimmed.isEmpty() ? kHelperStopped : trimmed;
}

// Wakes a waiting coroutine at the first of several signals.
class Waker : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void woke();
};

// The first line of the helper's standard output, at most `ms` away.
QCoro::Task<QByteArray> firstLine(QProcess* process, CollectedText standardError, int ms) {
    // The deadline is fixed once, so partial output does not extend it: with `ms` = 5000, a chunk
    // after 2 s leaves about 3 s for the rest.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    QByteArray buffer;
    QPointer<QProcess> guard(process);
    for (;;) {
        // Processes from newProcess() delete themselves when they finish, so the pointer can be
        // null after a wait. The collected text is then the remaining source for the error.
        if (!guard) throw HelperEnded{QString::fromUtf8(*standardError)};
        buffer += guard->readAllStandardOutput();
        // The buffer is searched before the state is checked, so a line from a helper that has
        // already exited is still returned. Text after the line break is dropped.
        if (const qsizetype end = buffer.indexOf('\n'); end >= 0) co_return buffer.left(end);
        if (guard->state() == QProcess::NotRunning)
            throw HelperEnded{QString::fromUtf8(*standardError + guard->readAllStandardError())};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) throw PlatformError(QStringLiteral("The network helper gave no answer within %1 s").arg(ms / 1000));
        // Each round has its own Waker, and its destruction removes the three connections. Output,
        // exit and deletion are all watched, since any of them may come first.
        Waker waker;
        QObject::connect(guard, &QProcess::readyReadStandardOutput, &waker, &Waker::woke);
        QObject::connect(guard, &QProcess::finished, &waker, &Waker::woke);
        QObject::connect(guard, &QProcess::destroyed, &waker, &Waker::woke);
        co_await qCoro(&waker, &Waker::woke, left);
    }
}

// Waits until `process` runs; otherwise throws with the platform's reason.
QCoro::Task<> started(QProcess* process) {
    QPointer<QProcess> guard(process);
    QString reason;
    // The lambda writes to a local of this coroutine, so it is disconnected below before `reason`
    // goes out of scope.
    const QMetaObject::Connection noting = QObject::connect(
        process, &QProcess::errorOccurred, process, [process, &reason](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) reason = process->errorString();
        });
    // start() may already have succeeded or failed before this coroutine runs; there is then no
    // signal left to wait for.
    if (process->state() == QProcess::Starting) {
        Waker waker;
        QObject::connect(process, &QProcess::started, &waker, &Waker::woke);
        QObject::connect(process, &QProcess::errorOccurred, &waker, &Waker::woke);
        QObject::connect(process, &QObject::destroyed, &waker, &Waker::woke);
        co_await qCoro(&waker, &Waker::woke, 30s);
    }
    // The state is read again after the wait, because the wake-up may mean a start, an error, a
    // deletion or the end of the 30 s.
    const bool running = guard && guard->state() == QProcess::Running;
    if (guard) {
        QObject::disconnect(noting);
        // Covers a failure that came before the connection above was made, when the lambda had no
        // chance to note it.
        if (reason.isEmpty() && !running) reason = guard->errorString();
    }
    if (!running) throw PlatformError(reason.isEmpty() ? QStringLiteral("the program could not be started") : reason);
}

// Runs a task that nobody waits for; its failure is logged.
QCoro::Task<> runDetached(std::function<QCoro::Task<>()> work, QString what) {
    // `work` is a by-value parameter, so it lives in the coroutine frame together with its
    // captures, such as the shared pointer to the subscriptions, until the task ends.
    try {
        co_await work();
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("[NetworkRouting] %1 failed: %2").arg(what, errorText(error));
    }
}

// Removes a file however the operation that made it ends.
struct FileRemover {
    QString path;
    // After a successful rename nothing is left at this path, and the removal simply fails without
    // effect.
    ~FileRemover() { QFile::remove(path); }
};

}  // namespace

// ---- instance and settings

NetworkRoutingService::NetworkRoutingService() {
    // The hosts are read before publish(), so the first snapshot already contains them.
    readConfiguredHosts();
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString& key) {
        // Any setting whose key ends in "_host" triggers a new read of all configured hosts.
        if (key.endsWith(QLatin1String("_host"))) {
            readConfiguredHosts();
            publish();
        }
    });
    publish();
}

void NetworkRoutingService::readConfiguredHosts() {
    const auto hostOf = [](const char* key, const char* fallback) {
        return QUrl(servicehttp::configuredBaseUrl(QString::fromLatin1(key), QString::fromLatin1(fallback))).host().toLower();
    };
    m_configuredHosts.clear();
    m_configuredHosts[QStringLiteral("youtube")] = {
        hostOf(WebServiceHosts::kYouTubeKey, "https://www.youtube.com"),
        hostOf(WebServiceHosts::kYouTubeMusicKey, "https://music.youtube.com"),
        hostOf(WebServiceHosts::kYouTubePlayerKey, "https://youtubei.googleapis.com")};
    m_configuredHosts[QStringLiteral("soundCloud")] = {
        hostOf(WebServiceHosts::kSoundCloudApiKey, "https://api-v2.soundcloud.com"),
        hostOf(WebServiceHosts::kSoundCloudWebKey, "https://soundcloud.com")};
}

NetworkRoutingService::~NetworkRoutingService() {
    // Nothing this service started outlives it.
    for (QProcess* process : findChildren<QProcess*>()) {
        // Disconnecting first keeps the finished handlers from running on a service that is being
        // destroyed. Then each process is killed and given up to a second to end.
        process->disconnect(this);
        process->kill();
        process->waitForFinished(1000);
    }
}

NetworkRoutingService& NetworkRoutingService::instance() {
    // Creates the service on first use. The hooks are not set here; install() does that
    // separately.
    if (!g_instance) g_instance = new NetworkRoutingService;
    return *g_instance;
}

void NetworkRoutingService::resetInstance() {
    // The destructor kills the processes of the old service, and the next call to instance()
    // starts with a new one.
    delete g_instance;
    g_instance = nullptr;
}

namespace {

// The relay asks the process-wide service, whichever instance is current.
class ServiceStreamRoute final : public StreamRoute {
public:
    bool ready() const override { return NetworkRoutingService::instance().ready(); }
    void configureClient(QNetworkAccessManager* client) override {
        NetworkRoutingService::instance().configureClient(client);
    }
};

}  // namespace

void NetworkRoutingService::install() {
    // The flag lets the hooks be set once per program. They call instance() for each request, so
    // they keep working after resetInstance().
    static bool installed = false;
    if (installed) return;
    installed = true;
    HttpClientFactory::setProxyChoiceHook(
        [](const QUrl& url) -> std::optional<QNetworkProxy> { return instance().networkProxyFor(url); });
    HttpClientFactory::setClientHook([](QNetworkAccessManager* client) { instance().configureClient(client); });
    AudioStreamRelay::instance().setRoute(std::make_shared<ServiceStreamRoute>());
}

// Loads the settings into the members and publishes them, then connects the subscriptions. It
// starts no tunnel, so a tunnel mode has no proxy until start() has run.
QCoro::Task<> NetworkRoutingService::init() {
    SettingsStore& settings = SettingsStore::instance();
    m_mode = settings.getString(kModeKey).value_or(QStringLiteral("system"));
    QString address = settings.getString(kProxyKey).value_or(QString());
    // The keychain is asked only when there is an address whose user information it may hold.
    if (!address.trimmed().isEmpty() && splitUserInfo(address).second.isEmpty()) {
        // The user information lives in the protected store, for the address it was saved with.
        if (const auto stored = co_await SecretStore::instance().read(QString::fromLatin1(kProxyUserInfoSecret))) {
            m_secretStored = true;
            const QJsonObject entry = QJsonDocument::fromJson(stored->toUtf8()).object();
            const QString info = entry.value(QStringLiteral("userInfo")).toString();
            if (!info.isEmpty() && entry.value(QStringLiteral("address")).toString() == address) {
                const qsizetype scheme = address.indexOf(QLatin1String("://"));
                const qsizetype at = scheme >= 0 ? scheme + 3 : 0;
                address.insert(at, info + QLatin1Char('@'));
            }
        }
    }
    m_proxyAddress = address;
    m_configName = settings.getString(kConfigNameKey).value_or(QString());
    m_configPath = settings.getString(kConfigPathKey);
    m_tpwsPath = settings.getString(kTpwsKey).value_or(QString());
    m_tpwsArgs = settings.getString(kTpwsArgsKey).value_or(QStringLiteral("--split-pos=1"));
    m_services.clear();
    // These two services are routed by default only when the list has never been stored; a stored
    // empty list stays empty.
    const QStringList stored =
        settings.getStringList(kServicesKey).value_or(QStringList{QStringLiteral("youtube"), QStringLiteral("soundCloud")});
    for (const QString& key : stored)
        if (!m_services.contains(key)) m_services << key;
    // Requests to the program's own servers go direct, so their key is kept out of the list
    // wherever it is filled.
    m_services.removeAll(kSorvaneKey);
    publish();

    const bool singbox = m_mode == QLatin1String("singbox");
    if (singbox && m_subscriptions) {
        bool failed = false;
        // Unreadable subscriptions are reported in the status text and do not stop the rest of the
        // start-up.
        try {
            co_await m_subscriptions->init();
        } catch (...) {
            failed = true;
        }
        if (failed) m_statusText = QStringLiteral("Не удалось прочитать сохранённые подписки");
    }
    if (m_subscriptions) {
        // Set before refreshDue() begins below, so the refresh can already ask for the tunnel's
        // proxy.
        m_subscriptions->setTunnelProxy([] { return instance().proxy(); });
        m_subscriptions->setOnSelectedChanged([] { return instance().onSelectedChanged(); });
        if (singbox) {
            std::shared_ptr<RoutingSubscriptions> subscriptions = m_subscriptions;
            runDetached([subscriptions] { return subscriptions->refreshDue(); }, QStringLiteral("Subscription refresh"));
        }
    }
}

// Stores the settings, with the proxy's user name and password split off into the secret store.
// The plain settings hold the address without them.
QCoro::Task<> NetworkRoutingService::save() {
    SettingsStore& settings = SettingsStore::instance();
    settings.setString(kModeKey, m_mode);
    settings.setBool(kProcessTunKey, false);
    const auto [address, info] = splitUserInfo(m_proxyAddress);
    settings.setString(kProxyKey, address);
    const QString secretKey = QString::fromLatin1(kProxyUserInfoSecret);
    if (info.isEmpty()) {
        // The secret store is asked to remove the entry only if init() or an earlier save found or
        // wrote one.
        if (m_secretStored) co_await SecretStore::instance().remove(secretKey);
        m_secretStored = false;
    } else {
        // The address is kept beside the credentials because init() compares it before using them.
        const QJsonObject entry{{QStringLiteral("address"), address}, {QStringLiteral("userInfo"), info}};
        co_await SecretStore::instance().write(secretKey, QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact)));
        m_secretStored = true;
    }
    settings.setString(kConfigNameKey, m_configName);
    settings.setString(kTpwsKey, m_tpwsPath);
    settings.setString(kTpwsArgsKey, m_tpwsArgs);
    QStringList services = m_services;
    services.removeAll(kSorvaneKey);
    settings.setStringList(kServicesKey, services);
    // Without a path the setting is not touched, so an earlier stored value remains.
    if (m_configPath) settings.setString(kConfigPathKey, *m_configPath);
    notify();
}

QCoro::Task<> NetworkRoutingService::onSelectedChanged() {
    // A new selection matters only while a sing-box tunnel is up; otherwise the next start() picks
    // it up. start() stops the old engine itself.
    if (m_mode != QLatin1String("singbox") || !ready() || !m_subscriptions) co_return;
    if (!m_subscriptions->selected()) co_await stop();
    else co_await start();
}

void NetworkRoutingService::setMode(const QString& mode) {
    // Changes the choice for new requests, but neither starts nor stops a process.
    m_mode = mode;
    publish();
    notify();
}

void NetworkRoutingService::setProxyAddress(const QString& address) {
    m_proxyAddress = address;
    publish();
    notify();
}

void NetworkRoutingService::setTpwsPath(const QString& path) {
    m_tpwsPath = path;
    notify();
}

void NetworkRoutingService::setTpwsArgs(const QString& args) {
    m_tpwsArgs = args;
    notify();
}

void NetworkRoutingService::setServiceRouted(const QString& key, bool routed) {
    // Edits a copy and hands it to setServices, which drops duplicates and the program's own key.
    QStringList services = m_services;
    if (routed && !services.contains(key)) services << key;
    if (!routed) services.removeAll(key);
    setServices(services);
}

void NetworkRoutingService::setServices(const QStringList& keys) {
    // Keeps the first occurrence of each key, so {"youtube", "youtube"} is stored as one entry.
    m_services.clear();
    for (const QString& key : keys)
        if (!m_services.contains(key) && key != kSorvaneKey) m_services << key;
    publish();
    notify();
}

void NetworkRoutingService::setSubscriptions(std::shared_ptr<RoutingSubscriptions> subscriptions) {
    // init() sets the callbacks on this object, so it has to be given before init() runs.
    m_subscriptions = std::move(subscriptions);
}

void NetworkRoutingService::publish() {
    // All fields are copied under one lock, so a reader in another thread sees a mode, service
    // list and proxy that belong together. Any change to the members has to be followed by this
    // call before the proxy choice sees it.
    std::lock_guard lock(m_stateMutex);
    m_published.mode = m_mode;
    m_published.services = m_services;
    m_published.proxyAddress = m_proxyAddress;
    m_published.proxy = m_proxy;
    m_published.engineRunning = m_engineRunning;
    m_published.helperRunning = !m_helper.isNull();
    m_published.configuredHosts = m_configuredHosts;
}

void NetworkRoutingService::notify() {
    // Publishes before the signal, so a slot that asks for the state gets the new one.
    publish();
    emit changed();
}

RoutingState NetworkRoutingService::snapshot() const {
    std::lock_guard lock(m_stateMutex);
    return m_published;
}

// ---- the proxy choice

bool NetworkRoutingService::matchesDomain(const QString& host, const QString& domain) {
    // The added dot keeps the match on label borders: "m.youtube.com" belongs to "youtube.com",
    // but "notyoutube.com" does not.
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

// Names the service an address belongs to, or nothing for an address that is not routed. The order
// matters: pictures are ruled out first, fixed domains come next, and hosts from the settings are
// tried last.
std::optional<QString> NetworkRoutingService::serviceFor(const QUrl& uri,
                                                        const QHash<QString, QStringList>& configuredHosts) {
    const QString host = uri.host().toLower();
    const QString path = uri.path().toLower();
    // Artwork and avatars always load direct.
    if (path.contains(QLatin1String("/proxy/image")) || path.contains(QLatin1String("/avatar"))) return std::nullopt;
    for (const char* extension : {".jpg", ".jpeg", ".png", ".webp", ".gif"})
        if (path.endsWith(QLatin1String(extension))) return std::nullopt;

    const auto any = [&host](std::initializer_list<const char*> domains) {
        for (const char* domain : domains)
            if (matchesDomain(host, QLatin1String(domain))) return true;
        return false;
    };
    if (any({"youtube.com", "youtu.be", "googlevideo.com"}) || host == QLatin1String("youtubei.googleapis.com") ||
        (host == QLatin1String("www.googleapis.com") && path.startsWith(QLatin1String("/youtube/"))))
        return QStringLiteral("youtube");
    // Of the sndcdn.com hosts, only those beginning with a media prefix match, for example
    // "cf-hls-media.sndcdn.com".
    if (any({"soundcloud.com"}) ||
        (matchesDomain(host, QStringLiteral("sndcdn.com")) &&
         (host.startsWith(QLatin1String("cf-media")) || host.startsWith(QLatin1String("cf-hls")) ||
          host.startsWith(QLatin1String("cf-preview")))))
        return QStringLiteral("soundCloud");
    if (any({"api.music.yandex.net", "music.yandex.ru", "storage.mds.yandex.net", "strm.yandex.ru"}))
        return QStringLiteral("yandex");
    if (any({"spotify.com", "scdn.co"})) return QStringLiteral("spotify");
    for (const QString& domain : ownDomains())
        if (matchesDomain(host, domain)) return kSorvaneKey;
    // Configured hosts must match exactly, without subdomains. They cannot take an address away
    // from the fixed domains above.
    for (auto it = configuredHosts.begin(); it != configuredHosts.end(); ++it)
        if (it.value().contains(host)) return it.key();
    return std::nullopt;
}

std::optional<QUrl> NetworkRoutingService::httpProxy(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const QString full = trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("http://") + trimmed;
    const QUrl url(full, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty() || url.port(80) <= 0)
        return std::nullopt;
    return url;
}

// The exclusions come before the mode and the service list, so no setting can route these hosts
// through a proxy.
std::optional<QUrl> NetworkRoutingService::proxyFor(const RoutingState& state, const QUrl& uri) {
    const QString host = uri.host().toLower();
    if (matchesDomain(host, kSpicyLyricsApiHost) || SorvaneApiConfig::isOwnHostName(host)) return std::nullopt;
    for (const QString& domain : ownDomains())
        if (matchesDomain(host, domain)) return std::nullopt;
    if (host.startsWith(QLatin1String("192.168.")) || host.startsWith(QLatin1String("10.")) ||
        host.startsWith(QLatin1String("127.0.0.1")) || host == QLatin1String("localhost"))
        return std::nullopt;

    const std::optional<QString> key = serviceFor(uri, state.configuredHosts);
    // An address that belongs to no known service goes direct, as does one whose service the user
    // has not chosen.
    if (state.mode == QLatin1String("direct") || !key || !state.services.contains(*key)) return std::nullopt;
    if (isTunnelMode(state.mode)) {
        if (!state.engineRunning && !state.helperRunning) return std::nullopt;
        return state.proxy;
    }
    // An address that httpProxy refuses gives nothing here, so the request goes direct; start()
    // reports such an address to the user.
    if (state.mode == QLatin1String("http")) return httpProxy(state.proxyAddress);
    // Mode "system": the first variable that is set decides, usable or not.
    for (const char* name : {"HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"})
        if (qEnvironmentVariableIsSet(name)) return httpProxy(qEnvironmentVariable(name));
    return httpProxy(QString());
}

// Writes the choice as text: "DIRECT" or, for example, "PROXY u:p@host:8080". networkProxy() reads
// this form back, so the two must change together.
QString NetworkRoutingService::findProxy(const RoutingState& state, const QUrl& uri) {
    const std::optional<QUrl> proxy = proxyFor(state, uri);
    if (!proxy) return QStringLiteral("DIRECT");
    QString host = proxy->host();
    // QUrl gives an IPv6 host without its brackets. They are put back so that the port stays
    // separable: "::1" with port 8080 becomes "[::1]:8080".
    if (host.contains(QLatin1Char(':'))) host = QLatin1Char('[') + host + QLatin1Char(']');
    // The text carries the decoded form, so a password stored as "p%40ss" appears as "p@ss".
    const QString info = QUrl::fromPercentEncoding(proxy->userInfo(QUrl::FullyEncoded).toUtf8());
    // Such user information would break the text; the request fails instead of going direct.
    if (info.contains(QLatin1Char(';')) || info.contains(QLatin1Char('\n')) || info.contains(QLatin1Char('\r')))
        return QStringLiteral("PROXY 127.0.0.1:9");
    return QStringLiteral("PROXY ") + (info.isEmpty() ? QString() : info + QLatin1Char('@')) + host +
           QLatin1Char(':') + QString::number(proxy->port(80));
}

std::optional<QUrl> NetworkRoutingService::proxyFor(const QUrl& uri) const { return proxyFor(snapshot(), uri); }

QString NetworkRoutingService::findProxy(const QUrl& uri) const { return findProxy(snapshot(), uri); }

// Reads the text made by findProxy(). Anything that does not begin with "PROXY " means no proxy.
QNetworkProxy NetworkRoutingService::networkProxy(const QString& choice) {
    if (!choice.startsWith(QLatin1String("PROXY "))) return QNetworkProxy(QNetworkProxy::NoProxy);
    const QString rest = choice.mid(6);
    // The last "@" separates the host, because a decoded password may contain one itself. Without
    // any, `at` is -1 and mid(0) below takes the whole text.
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    const QString info = at >= 0 ? rest.left(at) : QString();
    const QString hostPort = rest.mid(at + 1);
    const qsizetype colon = hostPort.lastIndexOf(QLatin1Char(':'));
    QString host = hostPort.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
    const quint16 port = hostPort.mid(colon + 1).toUShort();
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, host, port);
    if (!info.isEmpty()) {
        // The first colon ends the user name, so "u:a:b" gives user "u" and password "a:b".
        const qsizetype split = info.indexOf(QLatin1Char(':'));
        proxy.setUser(split >= 0 ? info.left(split) : info);
        if (split >= 0) proxy.setPassword(info.mid(split + 1));
    }
    return proxy;
}

std::pair<QString, QString> NetworkRoutingService::splitUserInfo(const QString& text) {
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    const qsizetype start = scheme >= 0 ? scheme + 3 : 0;
    qsizetype end = text.size();
    // The search for "@" ends at the first of these characters, so one in the path or query is not
    // taken for the end of the user information.
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype found = text.indexOf(stop, start);
        if (found >= 0 && found < end) end = found;
    }
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'), end - 1);
    // Also covers the case without "@", where `at` is -1.
    if (at < start) return {text, QString()};
    return {text.left(start) + text.mid(at + 1), text.mid(start, at - start)};
}

void NetworkRoutingService::configureClient(QNetworkAccessManager* client) {
    // The property marks a client that is already set up; a second call would connect the
    // authentication handler twice.
    if (!client || client->property("sorvaneRouted").toBool()) return;
    client->setProperty("sorvaneRouted", true);
    HttpClientFactory::setConnectTimeout(client, kConnectTimeoutMs);
    // The per-request choice is the factory's proxy hook (install), which every client asks.
    QObject::connect(client, &QNetworkAccessManager::proxyAuthenticationRequired, client,
                     [](const QNetworkProxy& asking, QAuthenticator* authenticator) {
                         const RoutingState state = instance().snapshot();
                         // The credentials are offered only when host and port match the proxy
                         // that asks. The running tunnel's address is tried before the typed one.
                         for (const std::optional<QUrl>& candidate : {state.proxy, httpProxy(state.proxyAddress)}) {
                             if (!candidate || candidate->host().compare(asking.hostName(), Qt::CaseInsensitive) != 0 ||
                                 candidate->port(80) != asking.port())
                                 continue;
                             const QString info = candidate->userInfo(QUrl::FullyEncoded);
                             if (info.isEmpty()) return;
                             // The text is split while still encoded, so an encoded colon stays
                             // part of the name: "a%3Ab:c" gives user "a:b" and password "c".
                             QStringList pieces = info.split(QLatin1Char(':'));
                             const QString user = QUrl::fromPercentEncoding(pieces.takeFirst().toUtf8());
                             const QString password = QUrl::fromPercentEncoding(pieces.join(QLatin1Char(':')).toUtf8());
                             // Credentials the proxy has just refused are not offered again.
                             if (authenticator->user() == user && authenticator->password() == password) return;
                             authenticator->setUser(user);
                             authenticator->setPassword(password);
                             return;
                         }
                     });
}

// ---- processes

QString NetworkRoutingService::networkFolder() {
    const QString folder = QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("network"));
    // Called on every use, so the folder is created or its mode set again before a file goes into
    // it.
    ensurePrivateFolder(folder);
    return folder;
}

QString NetworkRoutingService::helperPath() const {
    // A path set as override is used as it is, without the check for an executable file below.
    if (!m_helperOverride.isEmpty()) return m_helperOverride;
    // Only beside this program: never the working directory, which anyone may have chosen.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kHelperProgram));
    const QFileInfo info(beside);
    if (info.isFile() && info.isExecutable()) return beside;
    throw StateError(QStringLiteral("Движок VPN отсутствует в сборке: ") + QString::fromLatin1(kHelperProgram));
}

QProcess* NetworkRoutingService::newProcess() {
    // The service is the parent, which is how the destructor finds processes that still run.
    auto* process = new QProcess(this);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        // QProcess does not emit finished when it could not start, so this case needs its own
        // deletion.
        if (error == QProcess::FailedToStart) process->deleteLater();
    });
    return process;
}

quint16 freeLoopbackPort() {
    QTcpServer server;
    // Port 0 lets the system choose a free one. The server is closed again so that the engine or
    // tpws can bind that port.
    if (!server.listen(QHostAddress::LocalHost, 0)) throw PlatformError(server.errorString());
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

QCoro::Task<> waitForPort(quint16 port, int attempts) {
    // Each round takes at most about 200 ms, 100 for the connection and 100 of pause, so 20
    // attempts last up to about 4 s.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (co_await qCoro(socket).waitForConnected(100ms)) {
            // The connection only proves that something listens; nothing is sent over it.
            socket.abort();
            co_return;
        }
        socket.abort();
        co_await QCoro::sleepFor(100ms);
    }
    throw StateError(QStringLiteral("tpws не открыл локальный SOCKS-порт"));
}

QStringList tpwsArguments(const QString& args) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Splits at white space without any quoting. "--split-pos=1" passes, but "--split-pos 1" is
    // refused because the piece "1" does not begin with "--".
    const QStringList pieces = args.trimmed().split(space, Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        if (!piece.startsWith(QLatin1String("--")) || piece.startsWith(QLatin1String("--bind")) ||
            piece.startsWith(QLatin1String("--port")) || piece == QLatin1String("--daemon"))
            throw FormatError(QStringLiteral("Только параметры tpws; bind, port и daemon задаёт приложение"));
    }
    return pieces;
}

// Handles a helper that ends by itself: it clears the proxy, shows the helper's error text and
// takes tpws down too.
void NetworkRoutingService::watchHelper(QProcess* process, std::shared_ptr<QByteArray> standardError) {
    QPointer<QProcess> ended(process);
    QObject::connect(process, &QProcess::finished, this, [this, ended, standardError] {
        // stop() clears m_helper before it kills, so a deliberate end, or the end of an older
        // helper, returns here.
        if (!ended || ended != m_helper) return;
        standardError->append(ended->readAllStandardError());
        m_helper = nullptr;
        m_proxy.reset();
        m_statusText = endedText(QString::fromUtf8(*standardError));
        if (m_tpws) {
            QProcess* tpws = m_tpws;
            // Cleared before the kill, so watchTpws treats this end as intended and leaves the
            // status text alone.
            m_tpws = nullptr;
            tpws->kill();
        }
        notify();
    });
}

void NetworkRoutingService::watchTpws(QProcess* process) {
    QPointer<QProcess> ended(process);
    const auto onEnd = [this, ended] {
        // Continues only when tpws ended while still in use; stop() and watchHelper() clear the
        // member first.
        if (!ended || ended != m_tpws) return;
        m_tpws = nullptr;
        if (m_helper) m_helper->kill();
        m_proxy.reset();
        m_statusText = QStringLiteral("Zapret остановлен");
        notify();
    };
    QObject::connect(process, &QProcess::finished, this, onEnd);
}

// Starts tpws as a local SOCKS server and returns its address, which startTunnel passes to the
// helper as its upstream.
QCoro::Task<QString> NetworkRoutingService::startTpws() {
    if (m_tpwsPath.isEmpty()) throw StateError(QStringLiteral("Выберите исполняемый файл tpws из zapret"));
    const quint16 port = freeLoopbackPort();
    const QStringList pieces = tpwsArguments(m_tpwsArgs);
    QProcess* process = newProcess();
    // Nobody reads the output of tpws, so it is discarded instead of piling up in pipes.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Stored before the waits below, so a stop() during them can kill the process.
    m_tpws = process;
    process->start(m_tpwsPath, QStringList{QStringLiteral("--socks"), QStringLiteral("--bind-addr=127.0.0.1"),
                                           QStringLiteral("--port=%1").arg(port)} +
                                   pieces);
    co_await started(process);
    co_await waitForPort(port);
    // If stop() ran during the waits, the member no longer points here and there is nothing to
    // watch.
    if (m_tpws == process) watchTpws(process);
    co_return QStringLiteral("socks5://127.0.0.1:%1").arg(port);
}

// Returns with `proxy` set, or when the start was overtaken.
QCoro::Task<> NetworkRoutingService::startTunnel(int generation) {
    QString upstream = m_proxyAddress;
    // In this mode tpws must be listening before the helper starts, because its address replaces
    // the typed one.
    if (m_mode == QLatin1String("zapret")) upstream = co_await startTpws();
    if (m_mode == QLatin1String("vpn") && !m_configPath) throw StateError(QStringLiteral("Сначала импортируйте .conf"));
    const QString program = helperPath();

    QStringList arguments;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A value inherited from this program's own environment must not reach the helper; it is set
    // below only from the current address.
    environment.remove(QString::fromLatin1(kSocksUserInfoVariable));
    if (m_mode == QLatin1String("vpn")) {
        arguments = {QStringLiteral("--config"), *m_configPath};
    } else {
        // The password must not stand on the command line: the helper takes it from its environment.
        const auto [address, info] = splitUserInfo(upstream);
        if (!info.isEmpty()) environment.insert(QString::fromLatin1(kSocksUserInfoVariable), info);
        arguments = {QStringLiteral("--socks"), address};
    }
    QProcess* process = newProcess();
    process->setProcessEnvironment(environment);
    // The member, the error collection and the watcher are all in place before start(), so an
    // early exit is not missed.
    m_helper = process;
    publish();
    const CollectedText standardError = collectStandardError(process);
    watchHelper(process, standardError);
    process->start(program, arguments);
    co_await started(process);

    QByteArray line;
    try {
        line = co_await firstLine(process, standardError, kHelperLineTimeoutMs);
    } catch (const HelperEnded&) {
        // A stop ended the helper: the start just ends.
        if (generation != m_generation) co_return;
        throw;
    }
    // A stop() or newer start() may have run while the line was awaited. Its address would then
    // overwrite the newer state.
    if (generation != m_generation) co_return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError) throw FormatError(error.errorString());
    const QJsonValue proxy = document.object().value(QStringLiteral("proxy"));
    if (!document.isObject() || !proxy.isString())
        throw FormatError(QStringLiteral("the network helper's line holds no proxy address"));
    m_proxy = QUrl(proxy.toString());
    publish();
}

// Brings up what the current mode needs, and ends with m_busy cleared and changes announced on
// success and on failure. Failures of the start itself go to the status text and are not thrown;
// only a failing stop() reaches the caller.
QCoro::Task<> NetworkRoutingService::start() {
    if (m_busy) co_return;
    co_await stop();
    // The number is taken after stop() has raised it. If it was 4, stop() makes it 5 and this
    // start owns 6; a later stop() makes it 7, and the comparisons below fail.
    const int generation = ++m_generation;
    m_busy = true;
    m_statusText.reset();
    notify();

    // A copy, because setMode() can change the member while this coroutine waits.
    const QString mode = m_mode;
    // co_await is not allowed inside a catch handler, so the handlers only note the failure and
    // the clean-up follows after them.
    std::optional<QString> failure;
    std::optional<QString> helperError;
    QString failureType;
    try {
        if (mode == QLatin1String("singbox")) {
            if (m_subscriptions) co_await m_subscriptions->init();
            const std::optional<NetworkProfile> profile =
                m_subscriptions ? m_subscriptions->selected() : std::optional<NetworkProfile>();
            if (!profile) throw StateError(QStringLiteral("Добавьте подписку и выберите сервер"));
            const quint16 port = freeLoopbackPort();
            const QJsonObject config = profile->engineConfig(port);
            // The engine checks the same document, with the same port, before it is told to start.
            co_await SingBoxEngine::command(QStringLiteral("check"), config, profile->engine);
            if (generation == m_generation) {
                co_await SingBoxEngine::command(QStringLiteral("start"), config, profile->engine);
                // A stop() that came during the start saw m_engineRunning still false and sent the
                // engine nothing, so the stop command has to be sent here.
                if (generation != m_generation) {
                    co_await SingBoxEngine::command(QStringLiteral("stop"));
                } else {
                    m_engineRunning = true;
                    m_proxy = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
                    publish();
                }
            }
        } else if (mode == QLatin1String("http")) {
            // This mode needs no process; the address is only checked, so the user learns of a
            // wrong one now.
            if (!httpProxy(m_proxyAddress)) throw FormatError(QStringLiteral("Укажите HTTP-прокси: http://host:port"));
        } else if (mode == QLatin1String("vpn") || mode == QLatin1String("socks") || mode == QLatin1String("zapret")) {
            co_await startTunnel(generation);
        }
        // The modes "system" and "direct" come straight here. Settings are stored only by a start
        // that has not been overtaken.
        if (generation == m_generation) {
            co_await save();
            qDebug().noquote() << QStringLiteral("[NetworkRouting] Started mode=%1 processTun=false ready=%2 directPort=null")
                                      .arg(mode, ready() ? QStringLiteral("true") : QStringLiteral("false"));
        }
    } catch (const HelperEnded& ended) {
        // HelperEnded does not derive from std::exception, so it needs its own handler.
        helperError = endedText(ended.standardError);
        failureType = QStringLiteral("HelperEnded");
    } catch (const std::exception& error) {
        failure = errorText(error);
        failureType = errorTypeName(error);
    }

    if (failure || helperError) {
        std::exception_ptr stopFailure;
        try {
            // Clears whatever the failed start left behind, such as a running tpws or a
            // half-started helper.
            co_await stop();
        } catch (...) {
            stopFailure = std::current_exception();
        }
        if (stopFailure) {
            // Without this, later calls to start() would return at once and importConfig() would
            // keep refusing.
            m_busy = false;
            notify();
            std::rethrow_exception(stopFailure);
        }
        m_statusText = helperError ? helperError : failure;
        qDebug().noquote() << QStringLiteral("[NetworkRouting] Start failed mode=%1 processTun=false error=%2").arg(mode, failureType);
    }

    m_busy = false;
    notify();
    if (m_mode == QLatin1String("singbox") && ready() && m_subscriptions) {
        std::shared_ptr<RoutingSubscriptions> subscriptions = m_subscriptions;
        // Runs on its own, so the caller of start() does not wait for the subscriptions.
        runDetached([subscriptions] { return subscriptions->refreshDue(); }, QStringLiteral("Subscription refresh"));
    }
}

QCoro::Task<> NetworkRoutingService::stop() {
    // Raised first, so a start that is waiting sees itself overtaken when it resumes.
    ++m_generation;
    const bool engineWasRunning = m_engineRunning;
    m_engineRunning = false;
    // QPointers, because the processes can delete themselves while the engine's stop command is
    // awaited.
    QPointer<QProcess> helper = m_helper;
    QPointer<QProcess> tpws = m_tpws;
    // Cleared before the kills, so the watchers ignore these ends. Publishing before the wait
    // below stops new requests from using the old proxy.
    m_helper = nullptr;
    m_tpws = nullptr;
    m_proxy.reset();
    publish();
    if (engineWasRunning) co_await SingBoxEngine::command(QStringLiteral("stop"));
    if (helper) helper->kill();
    if (tpws) tpws->kill();
    // The helper also ends at the end of its input.
    if (helper) helper->closeWriteChannel();
    notify();
}

// Copies the chosen file to a candidate, lets the helper check it, and only then replaces the
// stored tunnel. `path` is a value because the coroutine still needs it after its waits.
QCoro::Task<> NetworkRoutingService::importConfig(QString path) {
    if (m_busy) throw StateError(QStringLiteral("Дождитесь завершения подключения"));
    const QDir folder(networkFolder());
    const QString candidate = folder.filePath(QStringLiteral("candidate.conf"));
    FileRemover remover{candidate};

    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) throw PlatformError(source.errorString());
    // The configuration holds the tunnel's private key: created 0600.
    if (const QString error = writePrivateFile(candidate, source.readAll()); !error.isEmpty()) throw PlatformError(error);
    source.close();

    const QString program = helperPath();
    // A local object and not one from newProcess(), whose deleteLater must not be applied to an
    // object on the stack.
    QProcess check;
    check.setStandardOutputFile(QProcess::nullDevice());
    check.start(program, {QStringLiteral("--config"), candidate, QStringLiteral("--check")});
    co_await started(&check);
    const bool ended = co_await qCoro(check).waitForFinished(std::chrono::milliseconds(kCheckTimeoutMs));
    // Read before the kill below; it is the error text when the check fails.
    const QString standardError = QString::fromUtf8(check.readAllStandardError());
    const bool valid = ended && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
    check.kill();
    check.closeWriteChannel();
    if (!ended) throw PlatformError(QStringLiteral("The network helper gave no answer within %1 s").arg(kCheckTimeoutMs / 1000));
    if (!valid) throw FormatError(standardError.trimmed());
    // Gives a killed process up to a second to end before `check` is destroyed.
    if (check.state() != QProcess::NotRunning) co_await qCoro(check).waitForFinished(1s);

    // The running tunnel is stopped only now, so a file that fails the check leaves it untouched.
    co_await stop();
    const QString tunnel = folder.filePath(QStringLiteral("tunnel.conf"));
    // QFile::rename does not overwrite an existing file, so the old configuration has to go first.
    QFile::remove(tunnel);
    if (!QFile::rename(candidate, tunnel)) throw PlatformError(QStringLiteral("Cannot store the tunnel configuration"));
    m_configPath = tunnel;
    m_configName = QFileInfo(path).fileName();
    // Switches the mode and saves it with the path and name, but does not connect; that takes a
    // call to start().
    m_mode = QStringLiteral("vpn");
    publish();
    co_await save();
}

}  // namespace sorvane::network

#include "network_routing_service.moc"
