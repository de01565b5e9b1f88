#include "sorvane_api_config.h"

#include "core/platform/http_client.h"
#include "core/platform/settings_store.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>

#include <mutex>

namespace sorvane {
namespace {

const QString kDirectHostKey = QStringLiteral("sorvane_api_direct_host");
const QString kGlobalHostKey = QStringLiteral("sorvane_api_global_host");
const QString kOwnDomainKey = QStringLiteral("sorvane_api_own_domain");
const QString kRoutingModeKey = QStringLiteral("sorvane_routing_mode");
const QString kCustomHostKey = QStringLiteral("sorvane_custom_host");
const QString kLastActiveHostKey = QStringLiteral("sorvane_last_active_host");

struct State {
    std::mutex mutex;
    QString directHost = SorvaneApiConfig::defaultDirectHost();
    QString globalHost = SorvaneApiConfig::defaultGlobalHost();
    QString ownDomain = SorvaneApiConfig::defaultOwnDomain();
    QString activeHost = directHost;
    QString customHost;
    QString routingMode = QStringLiteral("auto");
};

State& state() {
    static State instance;
    return instance;
}

SorvaneApiConfig* g_instance = nullptr;

struct Snapshot {
    QString direct, global, domain, active;
};

Snapshot snapshot() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return {s.directHost, s.globalHost, s.ownDomain, s.activeHost};
}

// "host" or "host:port" → (host, port or -1); IPv6 literals keep their brackets out of the host.
std::pair<QString, int> splitAuthority(const QString& authority) {
    const QUrl parsed(QStringLiteral("http://") + authority);
    if (!parsed.isValid() || parsed.host().isEmpty()) return {authority.toLower(), -1};
    return {parsed.host().toLower(), parsed.port(-1)};
}

bool isLocalOrCustomHost(const QString& host, const QString& ownDomain) {
    const QString h = host.toLower();
    for (const char* prefix : {"192.168.", "10.", "172.16.", "127.0.0.1", "localhost"})
        if (h.startsWith(QLatin1String(prefix))) return true;
    return h.contains(QLatin1Char(':')) && !(!ownDomain.isEmpty() && h.contains(ownDomain.toLower()));
}

bool ownHostName(const QString& host, const Snapshot& snap) {
    const QString h = host.toLower();
    if (h.isEmpty()) return false;
    if (h == splitAuthority(snap.direct).first || h == splitAuthority(snap.global).first) return true;
    return !snap.domain.isEmpty() && h.endsWith(snap.domain.toLower());
}

int defaultPort(const QUrl& url) {
    const QString s = url.scheme().toLower();
    if (s == QLatin1String("https") || s == QLatin1String("wss")) return 443;
    if (s == QLatin1String("http") || s == QLatin1String("ws")) return 80;
    return -1;
}

bool matchesConfigured(const QUrl& url, const QString& configured) {
    const auto [host, port] = splitAuthority(configured);
    if (url.host().toLower() != host) return false;
    return port < 0 || url.port(defaultPort(url)) == port;
}

bool ownHost(const QUrl& url, const Snapshot& snap) {
    const QString h = url.host().toLower();
    if (h.isEmpty()) return false;
    if (matchesConfigured(url, snap.direct) || matchesConfigured(url, snap.global)) return true;
    return !snap.domain.isEmpty() && h.endsWith(snap.domain.toLower());
}

QString schemeFor(const QString& host, const QString& ownDomain) {
    return isLocalOrCustomHost(host, ownDomain) ? QStringLiteral("http") : QStringLiteral("https");
}

QString onActive(const QString& suffix) {
    const Snapshot snap = snapshot();
    return schemeFor(snap.active, snap.domain) + QStringLiteral("://") + snap.active + suffix;
}

// On this platform an absolute file path also starts with "/". The server hands out paths on its own
// tree, never ones under the user's folders or the system's mount points, so those stay local.
bool isLocalFilePath(const QString& path) {
    static const QStringList roots = [] {
        QStringList list{QStringLiteral("/home/"), QStringLiteral("/root/"), QStringLiteral("/tmp/"),
                         QStringLiteral("/mnt/"),  QStringLiteral("/run/"),  QStringLiteral("/var/"),
                         QStringLiteral("/usr/"),  QStringLiteral("/opt/"),  QStringLiteral("/srv/"),
                         QStringLiteral("/etc/"),  QStringLiteral("/proc/"), QStringLiteral("/dev/")};
        return list;
    }();
    for (const QString& root : roots)
        if (path.startsWith(root)) return true;
    const QString home = QDir::homePath() + QLatin1Char('/');
    if (home.size() > 1 && path.startsWith(home)) return true;
    const QString temp = QDir::tempPath() + QLatin1Char('/');
    if (temp.size() > 1 && path.startsWith(temp)) return true;
    return QFileInfo::exists(path);
}

}  // namespace

QString SorvaneApiConfig::defaultDirectHost() { return QStringLiteral("api.sorvane.app"); }
QString SorvaneApiConfig::defaultGlobalHost() { return QStringLiteral("global.sorvane.app"); }
QString SorvaneApiConfig::defaultOwnDomain() { return QStringLiteral("sorvane.app"); }

SorvaneApiConfig& SorvaneApiConfig::instance() {
    if (!g_instance) g_instance = new SorvaneApiConfig;
    return *g_instance;
}

void SorvaneApiConfig::resetInstance() {
    delete g_instance;
    g_instance = nullptr;
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.directHost = defaultDirectHost();
    s.globalHost = defaultGlobalHost();
    s.ownDomain = defaultOwnDomain();
    s.activeHost = s.directHost;
    s.customHost.clear();
    s.routingMode = QStringLiteral("auto");
}

SorvaneApiConfig::SorvaneApiConfig() {
    readHostSettings();
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.activeHost = s.directHost;
    s.customHost.clear();
    s.routingMode = QStringLiteral("auto");
}

void SorvaneApiConfig::readHostSettings() {
    const SettingsStore& settings = SettingsStore::instance();
    auto read = [&](const QString& key, const QString& fallback) {
        const QString value = settings.getString(key).value_or(QString()).trimmed();
        if (value.isEmpty()) return fallback;
        if (const QString problem = customHostProblem(value); !problem.isEmpty()) {
            qWarning().noquote() << "[SorvaneApiConfig] Ignoring" << key << "(" + problem + "), using" << fallback;
            return fallback;
        }
        return value.toLower();
    };
    const QString direct = read(kDirectHostKey, defaultDirectHost());
    const QString global = read(kGlobalHostKey, defaultGlobalHost());
    QString domain = settings.getString(kOwnDomainKey).value_or(QString()).trimmed().toLower();
    if (domain.isEmpty() || !customHostProblem(domain).isEmpty() || domain.contains(QLatin1Char(':')))
        domain = defaultOwnDomain();

    State& s = state();
    std::lock_guard lock(s.mutex);
    const bool wasDirect = s.activeHost == s.directHost;
    s.directHost = direct;
    s.globalHost = global;
    s.ownDomain = domain;
    if (wasDirect) s.activeHost = direct;
}

QString SorvaneApiConfig::directHost() { return snapshot().direct; }
QString SorvaneApiConfig::globalHost() { return snapshot().global; }
QString SorvaneApiConfig::ownDomain() { return snapshot().domain; }
QString SorvaneApiConfig::activeHostNow() { return snapshot().active; }

QString SorvaneApiConfig::customHost() const {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.customHost;
}

QString SorvaneApiConfig::routingMode() const {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.routingMode;
}

bool SorvaneApiConfig::isUsingGlobal() const {
    const Snapshot snap = snapshot();
    return snap.active == snap.global;
}

bool SorvaneApiConfig::isLocalOrCustom() {
    const Snapshot snap = snapshot();
    return isLocalOrCustomHost(snap.active, snap.domain);
}

QString SorvaneApiConfig::scheme() { return isLocalOrCustom() ? QStringLiteral("http") : QStringLiteral("https"); }
QString SorvaneApiConfig::wsScheme() { return isLocalOrCustom() ? QStringLiteral("ws") : QStringLiteral("wss"); }

QString SorvaneApiConfig::baseUrl() { return onActive(QStringLiteral("/api/v1")); }
QString SorvaneApiConfig::playlistsUrl() { return onActive(QStringLiteral("/api/v1/playlists")); }
QString SorvaneApiConfig::storageUrl() { return onActive(QStringLiteral("/api/v1/tracks/storage")); }
QString SorvaneApiConfig::audioBaseUrl() { return onActive(QStringLiteral("/api/v1/tracks/audio")); }
QString SorvaneApiConfig::workshopUrl() { return onActive(QStringLiteral("/api/v1/workshop")); }

QString SorvaneApiConfig::wsBaseUrl() {
    const Snapshot snap = snapshot();
    const QString ws = isLocalOrCustomHost(snap.active, snap.domain) ? QStringLiteral("ws") : QStringLiteral("wss");
    return ws + QStringLiteral("://") + snap.active + QStringLiteral("/api/v1/jam/ws");
}

QString SorvaneApiConfig::healthUrl() {
    // The real direct host is on the own domain and so gets https; a loopback stand-in gets http.
    const Snapshot snap = snapshot();
    return schemeFor(snap.direct, snap.domain) + QStringLiteral("://") + snap.direct + QStringLiteral("/api/v1/health");
}

QString SorvaneApiConfig::url(const QString& path) {
    return onActive(path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
}

QString SorvaneApiConfig::resolveUrl(const QString& text) {
    if (text.isNull()) return text;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return text;

    const Snapshot snap = snapshot();
    // "//host/path" names a host of its own; it is no path on ours.
    if (trimmed.startsWith(QLatin1Char('/')) && !trimmed.startsWith(QLatin1String("//"))) {
        if (isLocalFilePath(trimmed)) return trimmed;
        return QStringLiteral("https://") + snap.active + trimmed;
    }

    QUrl parsed(trimmed, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty() || !ownHost(parsed, snap)) return trimmed;
    // An active host with a port cannot stand in for a host name; the HTTP override moves such
    // addresses when they are opened.
    if (snap.active.contains(QLatin1Char(':'))) return trimmed;
    parsed.setHost(snap.active);
    if (!parsed.isValid() || parsed.host().isEmpty()) return trimmed;
    return parsed.toString(QUrl::FullyEncoded);
}

bool SorvaneApiConfig::isOwnHostName(const QString& host) { return ownHostName(host, snapshot()); }
bool SorvaneApiConfig::isOwnHost(const QUrl& url) { return ownHost(url, snapshot()); }

QString SorvaneApiConfig::customHostProblem(const QString& host) {
    if (host.trimmed().isEmpty()) return QStringLiteral("the host is empty");
    static const QRegularExpression space(QStringLiteral("\\s"));
    if (host.contains(space)) return QStringLiteral("the host contains spaces");
    static const QRegularExpression schemePrefix(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (host.contains(schemePrefix)) return QStringLiteral("the host must not carry a scheme");
    if (host.contains(QLatin1Char('/')) || host.contains(QLatin1Char('?')) || host.contains(QLatin1Char('#')))
        return QStringLiteral("the host must not carry a path");
    if (host.contains(QLatin1Char('@'))) return QStringLiteral("the host must not carry user information");
    const QUrl parsed(QStringLiteral("http://") + host, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return QStringLiteral("the host is not a valid host name");
    const bool hasPort = host.lastIndexOf(QLatin1Char(':')) > host.lastIndexOf(QLatin1Char(']'));
    if (hasPort && parsed.port(-1) <= 0) return QStringLiteral("the port is not valid");
    return {};
}

void SorvaneApiConfig::setActiveHost(const QString& host) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.activeHost = host;
}

QCoro::Task<> SorvaneApiConfig::init() {
    try {
        initFromSettings();
    } catch (const std::exception& e) {
        qWarning().noquote() << "[SorvaneApiConfig] Init error: " + QString::fromUtf8(e.what());
    }
    co_return;
}

void SorvaneApiConfig::initFromSettings() {
    readHostSettings();
    const SettingsStore& settings = SettingsStore::instance();
    const QString mode = settings.getString(kRoutingModeKey).value_or(QStringLiteral("auto"));
    const QString custom = settings.getString(kCustomHostKey).value_or(QString());
    const std::optional<QString> last = settings.getString(kLastActiveHostKey);
    QString direct, global;
    {
        State& s = state();
        std::lock_guard lock(s.mutex);
        s.routingMode = mode;
        s.customHost = custom;
        direct = s.directHost;
        global = s.globalHost;
    }

    if (last && (*last == direct || *last == global ||
                 (mode == QLatin1String("custom") && customHostProblem(*last).isEmpty())))
        setActiveHost(*last);

    if (mode == QLatin1String("direct")) {
        setActiveHost(direct);
        Q_EMIT changed();
    } else if (mode == QLatin1String("global")) {
        setActiveHost(global);
        Q_EMIT changed();
    } else if (mode == QLatin1String("custom")) {
        if (const QString problem = customHostProblem(custom); problem.isEmpty()) {
            setActiveHost(custom);
        } else {
            qWarning().noquote() << "[SorvaneApiConfig] Custom host refused (" + problem + "): \"" + custom
                                        + "\"; staying on" << activeHostNow();
        }
        Q_EMIT changed();
    } else {
        detectOptimalEndpoint();  // runs on while start-up continues
    }
}

QCoro::Task<> SorvaneApiConfig::detectOptimalEndpoint() {
    if (routingMode() != QLatin1String("auto")) co_return;
    Q_EMIT changed();

    QPointer<SorvaneApiConfig> self(this);
    HttpRequestOptions options;
    options.timeoutMs = kProbeTimeoutMs;
    const HttpResponse response = co_await httpRequest(HttpClientFactory::shared(), QUrl(healthUrl()), options);
    if (!self) co_return;

    if (response.timedOut || response.status == 0) {
        qDebug().noquote() << "[SorvaneApiConfig] Direct endpoint check failed (" + response.errorString
                                  + "), falling back to " + globalHost();
        fallbackToGlobal();
    } else if (response.status == 200) {
        const QString direct = directHost();
        if (activeHostNow() != direct) {
            qDebug().noquote() << "[SorvaneApiConfig] Direct endpoint accessible, using " + direct;
            setActiveHost(direct);
            saveActiveHost(direct);
            Q_EMIT changed();
        }
    } else {
        fallbackToGlobal();
    }
    Q_EMIT changed();
    Q_EMIT endpointChecked();
}

void SorvaneApiConfig::fallbackToGlobal() {
    const QString global = globalHost();
    if (activeHostNow() == global) return;
    setActiveHost(global);
    saveActiveHost(global);
    Q_EMIT changed();
}

void SorvaneApiConfig::saveActiveHost(const QString& host) {
    SettingsStore::instance().setString(kLastActiveHostKey, host);  // a failed write only costs the next start a probe
}

}  // namespace sorvane
