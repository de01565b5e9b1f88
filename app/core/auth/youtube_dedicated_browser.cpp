// The cookie sign-in in a dedicated window of a Chromium-family browser: started in app mode on the
// music site with a private profile and its DevTools endpoint on a random loopback port, polled for
// the site's cookies until a sign-in cookie shows up, then closed. yt-dlp reads the profile from disk
// when DevTools gives nothing.
//
// The DevTools endpoint lets whoever reaches it drive the browser, so it lives only as long as the
// capture: bound to 127.0.0.1, on a port picked at random, and the browser (its whole process group)
// is ended as soon as the cookies are read.

#include "youtube_auth_service.h"

#include "core/service_http/service_http.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/platform/http_client.h"
#include "core/platform/latch.h"
#include "core/platform/settings_store.h"

#include <QCoroProcess>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocket>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace sorvane {
namespace {

void log(const QString& line) { qDebug().noquote() << QStringLiteral("[YouTubeAuthService] ") + line; }

// Chromium-family browsers as their Linux packages name the program, in the order tried.
const char* const kBrowserNames[] = {
    "chromium",      "chromium-browser", "google-chrome", "google-chrome-stable", "brave-browser", "brave",
    "vivaldi",       "vivaldi-stable",   "microsoft-edge", "microsoft-edge-stable", "opera",
};

QString hostOf(const QString& base) { return QUrl(base).host(); }

// The video site's domains and Google's: youtube.com and google.com, and the sites of the music, video
// and sign-in hosts where those are set elsewhere.
QStringList videoSites() {
    return websignin::siteDomains(
        {QStringLiteral("youtube.com"), hostOf(WebServiceHosts::youTubeMusic()), hostOf(WebServiceHosts::youTube())});
}
QStringList cookieSites() {
    return videoSites() + websignin::siteDomains({QStringLiteral("google.com"), hostOf(YouTubeAuthService::authHost())});
}

QCoro::Task<> sleepFor(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// DevTools lives on loopback: no proxy, whatever the routing says.
std::unique_ptr<QNetworkAccessManager> loopbackClient() {
    auto client = std::make_unique<QNetworkAccessManager>();
    client->setProxy(QNetworkProxy::NoProxy);
    return client;
}

// The browser's own WebSocket, on the port we gave it; anything else named there is not followed.
bool isOwnDevToolsSocket(const QUrl& url, quint16 port) {
    return url.scheme() == QLatin1String("ws") && (url.host() == QLatin1String("127.0.0.1") || url.host() == QLatin1String("localhost")) &&
           url.port() == port;
}

// The group the browser leads (it is started in a session of its own).
void signalGroup(qint64 pid, int sig) {
    if (pid > 0) ::kill(-pid_t(pid), sig);
}

int g_exchangesInFlight = 0;

struct InFlight {
    InFlight() { ++g_exchangesInFlight; }
    ~InFlight() { --g_exchangesInFlight; }
};

struct SocketExchange {
    Latch latch;
    std::optional<QJsonObject> answer;  // the message with the awaited id
    QString error;
};

QStringList ytDlpSpecs(const QString& profile) {
    // yt-dlp names Chromium-family profiles by the keyring they use; the dedicated window is one of these.
    return {QStringLiteral("chrome:") + profile, QStringLiteral("chromium:") + profile};
}

QStringList ytDlpArguments(const QString& spec, const QString& cookieFile) {
    return {QStringLiteral("--cookies-from-browser"), spec, QStringLiteral("--cookies"), cookieFile, QStringLiteral("--skip-download"),
            WebServiceHosts::youTubeMusic()};
}

}  // namespace

int YouTubeAuthService::devToolsCallsInFlight() { return g_exchangesInFlight; }

CookieList YouTubeAuthService::siteCookies(const QList<websignin::Cookie>& cookies) {
    // Keyed by domain, path and name: the same name on two sites are two cookies.
    const QStringList sites = cookieSites();
    const QStringList video = videoSites();
    CookieList kept;
    for (const websignin::Cookie& cookie : cookies) {
        if (cookie.name.isEmpty() || !websignin::onSite(cookie.domain, sites)) continue;
        const JarCookie taken(cookie.name, cookie.value, cookie.domain, cookie.path);
        auto same = std::find_if(kept.begin(), kept.end(), [&](const JarCookie& c) { return c.sameCookie(taken); });
        if (same != kept.end()) same->value = taken.value;
        else kept.append(taken);
    }
    // Google's first, then the video site's.
    CookieList jar;
    for (bool videoSite : {false, true})
        for (const JarCookie& cookie : kept)
            if (websignin::onSite(cookie.domain, video) == videoSite) jar.append(cookie);
    return jar;
}

bool YouTubeAuthService::hasAuthTokens(const CookieList& cookies) {
    static const QStringList names{QStringLiteral("SAPISID"), QStringLiteral("__Secure-3PAPISID"), QStringLiteral("__Secure-1PAPISID"),
                                   QStringLiteral("LOGIN_INFO"), QStringLiteral("SID")};
    for (const JarCookie& cookie : cookies)
        if (names.contains(cookie.name)) return true;
    return false;
}

std::optional<QString> YouTubeAuthService::findDedicatedBrowserPath() {
    const QString configured = SettingsStore::instance().getString(QString::fromLatin1(kBrowserPathKey)).value_or(QString()).trimmed();
    if (!configured.isEmpty()) {
        if (QFileInfo(configured).isExecutable()) return configured;
        return std::nullopt;
    }
    for (const char* name : kBrowserNames) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) return path;
    }
    return std::nullopt;
}

QStringList YouTubeAuthService::browserArguments(const QString& profileDir, quint16 port) {
    const QString devtoolsOrigin = QStringLiteral("http://127.0.0.1:%1").arg(port);
    return {QStringLiteral("--app=") + WebServiceHosts::youTubeMusic(),
            QStringLiteral("--user-data-dir=") + profileDir,
            QStringLiteral("--remote-debugging-port=%1").arg(port),
            QStringLiteral("--remote-debugging-address=127.0.0.1"),
            QStringLiteral("--remote-allow-origins=") + devtoolsOrigin,
            QStringLiteral("--no-first-run"),
            QStringLiteral("--no-default-browser-check"),
            // Cookies on disk readable without a desktop keyring, for the yt-dlp fallback.
            QStringLiteral("--password-store=basic")};
}

quint16 YouTubeAuthService::findFreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return kFallbackCdpPort;
    const quint16 port = probe.serverPort();
    probe.close();
    return port ? port : kFallbackCdpPort;
}

QCoro::Task<bool> YouTubeAuthService::launchDedicatedBrowser() {
    QPointer<YouTubeAuthService> self(this);
    const std::optional<QString> path = findDedicatedBrowserPath();
    if (!path) {
        log(QStringLiteral("No compatible Chromium-based browser found"));
        co_return false;
    }
    const QString profile = YoutubeCookieService::getDedicatedProfileDir();
    QDir().mkpath(profile);
    QFile::setPermissions(profile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_cdpPort = findFreePort();
    log(QStringLiteral("Launching dedicated window (%1) on CDP port %2").arg(*path).arg(*m_cdpPort));

    // A second launch replaces the first window.
    killBrowserProcess();
    auto* process = new QProcess(this);
    process->setProgram(*path);
    process->setArguments(browserArguments(profile, *m_cdpPort));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Its own session and process group, so that ending it ends every helper process it started.
    process->setChildProcessModifier([] { ::setsid(); });
    connect(process, &QProcess::finished, this, [this, process](int exitCode) { onBrowserExited(process, exitCode); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) onBrowserExited(process, -1);
    });
    process->start();
    const bool started = co_await qCoro(process).waitForStarted(std::chrono::milliseconds(10000));
    if (!self) co_return false;
    if (!started) {
        log(QStringLiteral("Failed to launch dedicated browser: ") + process->errorString());
        process->deleteLater();
        m_browserProcess = nullptr;
        stopCdpPoller();
        Q_EMIT changed();
        co_return false;
    }
    process->setProperty("sorvane_group", process->processId());
    m_browserProcess = process;
    Q_EMIT changed();
    startCdpPoller();
    co_return true;
}

void YouTubeAuthService::onBrowserExited(QProcess* process, int exitCode) {
    if (!process || process->property("sorvane_exit_seen").toBool()) return;
    process->setProperty("sorvane_exit_seen", true);
    const qint64 group = process->property("sorvane_group").toLongLong();
    signalGroup(group, SIGKILL);  // helpers left behind by the browser
    process->deleteLater();
    if (m_browserProcess != process && m_browserProcess) return;  // an older window than the one running
    log(QStringLiteral("Dedicated browser exited with code %1").arg(exitCode));
    m_browserProcess = nullptr;
    stopCdpPoller();
    Q_EMIT changed();
    if (isInnerTubeAuthenticated()) return;
    // The user closed the window before the poll saw a sign-in: try once more, then the disk.
    QTimer::singleShot(500, this, [this] { extractCookiesFromDedicatedBrowser(false); });
}

void YouTubeAuthService::startCdpPoller() {
    stopCdpPoller();
    m_cdpPoller = new QTimer(this);
    m_cdpPoller->setInterval(kPollMs);
    connect(m_cdpPoller, &QTimer::timeout, this, [this] { pollTick(); });
    m_cdpPoller->start();
}

void YouTubeAuthService::stopCdpPoller() {
    if (!m_cdpPoller) return;
    m_cdpPoller->stop();
    m_cdpPoller->deleteLater();
    m_cdpPoller = nullptr;
}

QCoro::Task<> YouTubeAuthService::pollTick() {
    QPointer<YouTubeAuthService> self(this);
    if (!m_cdpPort || !m_browserProcess) {
        stopCdpPoller();
        co_return;
    }
    const quint16 port = *m_cdpPort;
    const std::optional<CookieList> cookies = co_await extractCookiesViaCdp(port);
    if (!self || !cookies || !hasAuthTokens(*cookies)) co_return;
    // Another tick may have got here first.
    if (!m_cdpPort || !m_browserProcess) co_return;
    stopCdpPoller();
    log(QStringLiteral("Poller captured auth tokens from CDP"));
    co_await YoutubeCookieService::instance().importCookieMap(*cookies);
    if (!self) co_return;
    saveInnerTubeAuthState();
    co_await closeBrowserViaCdp(port);
    if (!self) co_return;
    killBrowserProcess();
    m_cdpPort.reset();
    Q_EMIT changed();
    fetchChannelProfileViaInnerTube();
    fetchUserPlaylistsViaInnerTube();
}

QCoro::Task<std::optional<QString>> YouTubeAuthService::devToolsAddress(quint16 port, int attempts) {
    auto client = loopbackClient();
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/json/version").arg(port));
    for (int attempt = 0; attempt < attempts; ++attempt) {
        HttpRequestOptions options;
        options.timeoutMs = 2000;
        options.followRedirects = false;
        const HttpResponse response = co_await httpRequest(client.get(), url, options);
        if (response.status == 0) {
            if (attempt + 1 < attempts) co_await sleepFor(300);
            continue;
        }
        if (response.status != 200) continue;
        QString ignored;
        const auto json = parseJsonObject(response.body, &ignored);
        const QString address = json ? json->value(QLatin1String("webSocketDebuggerUrl")).toString() : QString();
        if (address.isEmpty()) continue;
        if (!isOwnDevToolsSocket(QUrl(address), port)) {
            log(QStringLiteral("CDP extract error: the DevTools answer names a socket elsewhere"));
            co_return std::nullopt;
        }
        co_return address;
    }
    co_return std::nullopt;
}

namespace {

// Connects, sends `message` and waits for the answer carrying `id` (none for id 0: sends only).
QCoro::Task<std::shared_ptr<SocketExchange>> exchange(QUrl address, QByteArray message, int id, int connectMs, int answerMs) {
    const InFlight counted;
    auto state = std::make_shared<SocketExchange>();
    QWebSocket socket;  // no Origin header: the browser lets a client without one in
    socket.setProxy(QNetworkProxy::NoProxy);
    bool connected = false;
    QObject::connect(&socket, &QWebSocket::connected, &socket, [&connected, state] {
        connected = true;
        state->latch.release();
    });
    QObject::connect(&socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), &socket, [&socket, state](QAbstractSocket::SocketError) {
        state->error = socket.errorString();
        state->latch.release();
    });
    QObject::connect(&socket, &QWebSocket::disconnected, &socket, [state] {
        if (state->error.isEmpty()) state->error = QStringLiteral("the DevTools socket closed");
        state->latch.release();
    });
    socket.open(address);
    if (!state->latch.isDone()) co_await qCoro(&state->latch, &Latch::done, std::chrono::milliseconds(connectMs));
    if (!connected) {
        if (state->error.isEmpty()) state->error = QStringLiteral("connecting to DevTools timed out");
        socket.abort();
        co_return state;
    }
    auto answered = std::make_shared<Latch>();
    QObject::disconnect(&socket, &QWebSocket::disconnected, nullptr, nullptr);
    QObject::connect(&socket, &QWebSocket::disconnected, &socket, [state, answered] {
        if (state->error.isEmpty() && !state->answer) state->error = QStringLiteral("the DevTools socket closed");
        answered->release();
    });
    QObject::connect(&socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), &socket, [&socket, state, answered](QAbstractSocket::SocketError) {
        if (!state->answer) state->error = socket.errorString();
        answered->release();
    });
    QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [state, answered, id](const QString& text) {
        if (answered->isDone()) return;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            state->error = QStringLiteral("a DevTools message that does not parse");
            answered->release();
            return;
        }
        if (doc.object().value(QLatin1String("id")).toInt(-1) != id) return;
        state->answer = doc.object();
        answered->release();
    });
    socket.sendTextMessage(QString::fromUtf8(message));
    if (id == 0) {
        co_await sleepFor(answerMs);
    } else if (!answered->isDone()) {
        co_await qCoro(answered.get(), &Latch::done, std::chrono::milliseconds(answerMs));
        if (!answered->isDone() && state->error.isEmpty()) state->error = QStringLiteral("no DevTools answer within 4 s");
    }
    QObject::disconnect(&socket, nullptr, nullptr, nullptr);
    socket.abort();
    co_return state;
}

}  // namespace

QCoro::Task<std::optional<CookieList>> YouTubeAuthService::extractCookiesViaCdp(quint16 port, int* total) {
    QPointer<YouTubeAuthService> self(this);
    const std::optional<QString> address = co_await devToolsAddress(port, 4);
    if (!self || !address) co_return std::nullopt;
    const auto result = co_await exchange(QUrl(*address), R"({"id":1,"method":"Storage.getCookies"})", 1, 3000, 4000);
    if (!self) co_return std::nullopt;
    if (!result->answer) {
        log(QStringLiteral("CDP extract error: ") + result->error);
        co_return std::nullopt;
    }
    const QJsonValue list = servicehttp::jsonAt(*result->answer, {"result", "cookies"});
    if (!list.isArray()) {
        log(QStringLiteral("CDP extract error: the answer holds no cookie list"));
        co_return std::nullopt;
    }
    QList<websignin::Cookie> cookies;
    for (const QJsonValue& value : list.toArray()) {
        if (!value.isObject()) continue;
        const QJsonObject object = value.toObject();
        cookies.append({object.value(QLatin1String("name")).toVariant().toString(), object.value(QLatin1String("value")).toVariant().toString(),
                        object.value(QLatin1String("domain")).toVariant().toString(),
                        object.value(QLatin1String("path")).toVariant().toString()});
    }
    if (total) *total = int(cookies.size());
    co_return siteCookies(cookies);
}

QCoro::Task<> YouTubeAuthService::closeBrowserViaCdp(quint16 port) {
    const std::optional<QString> address = co_await devToolsAddress(port, 1);
    if (!address) co_return;
    co_await exchange(QUrl(*address), R"({"id":999,"method":"Browser.close"})", 0, 2000, 250);
}

void YouTubeAuthService::killBrowserProcess() {
    QProcess* process = m_browserProcess;
    m_browserProcess = nullptr;
    if (!process) return;
    const qint64 pid = process->property("sorvane_group").toLongLong();
    if (process->state() == QProcess::NotRunning) return;
    // Asked to end first (it writes its profile out); the whole group is killed if it has not ended in time.
    signalGroup(pid, SIGTERM);
    QPointer<QProcess> guard(process);
    QTimer::singleShot(kBrowserExitGraceMs, process, [guard, pid] {
        if (!guard || guard->state() == QProcess::NotRunning) return;
        signalGroup(pid, SIGKILL);
        guard->kill();
    });
}

void YouTubeAuthService::endBrowserNow() {
    stopCdpPoller();
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        process->disconnect(this);
        const qint64 group = process->property("sorvane_group").toLongLong();
        if (process->state() != QProcess::NotRunning) {
            signalGroup(group, SIGKILL);
            process->kill();
            process->waitForFinished(2000);
        }
        signalGroup(group, SIGKILL);
    }
    m_browserProcess = nullptr;
}

QCoro::Task<bool> YouTubeAuthService::extractCookiesFromDedicatedBrowser(bool closeBrowser) {
    QPointer<YouTubeAuthService> self(this);
    setLoading(true);
    bool done = isInnerTubeAuthenticated();
    if (!done && m_cdpPort) {
        int total = 0;
        const std::optional<CookieList> cookies = co_await extractCookiesViaCdp(*m_cdpPort, &total);
        if (!self) co_return false;
        if (cookies && !cookies->isEmpty()) {
            if (hasAuthTokens(*cookies)) {
                log(QStringLiteral("CDP extracted auth cookies on demand (%1 total)").arg(cookies->size()));
                co_await YoutubeCookieService::instance().importCookieMap(*cookies);
                if (!self) co_return false;
                done = true;
            } else {
                log(QStringLiteral("CDP cookies found, but no auth tokens present yet"));
            }
        }
    }
    if (done || closeBrowser) {
        if (m_cdpPort) {
            co_await closeBrowserViaCdp(*m_cdpPort);
            if (!self) co_return false;
        }
        killBrowserProcess();
        stopCdpPoller();
        m_cdpPort.reset();
        if (!done) {
            co_await sleepFor(600);
            if (!self) co_return false;
        }
    }
    if (!done) {
        done = YoutubeCookieService::instance().hasAuthCookies();
        if (!done) {
            done = co_await extractCookiesFromDiskFallback();
            if (!self) co_return false;
        }
    }
    if (done) {
        saveInnerTubeAuthState();
        co_await fetchChannelProfileViaInnerTube();
        if (!self) co_return false;
        co_await fetchUserPlaylistsViaInnerTube();
        if (!self) co_return false;
    }
    setLoading(false);
    co_return done;
}

QCoro::Task<bool> YouTubeAuthService::extractCookiesFromDiskFallback() {
    QPointer<YouTubeAuthService> self(this);
    const QString profile = YoutubeCookieService::getDedicatedProfileDir();
    const QString cookieFile = YoutubeCookieService::getDefaultCookieFilePath();
    const QStringList specs = ytDlpSpecs(profile);
    for (const QString& spec : specs) {
        if (YoutubeCookieService::ytDlpProgram().isEmpty()) {
            log(QStringLiteral("Fallback extraction error with ") + spec + QStringLiteral(": yt-dlp not found"));
            continue;
        }
        const YoutubeCookieService::YtDlpRun run = co_await YoutubeCookieService::runYtDlp(ytDlpArguments(spec, cookieFile), kYtDlpMs);
        if (!self) co_return false;
        if (!run.started) {
            log(QStringLiteral("Fallback extraction error with ") + spec + QStringLiteral(": ") + run.error);
            continue;
        }
        log(QStringLiteral("yt-dlp (%1) exitCode: %2").arg(spec).arg(run.exitCode));
        if (run.timedOut) {
            log(QStringLiteral("Fallback extraction error with ") + spec + QStringLiteral(": timed out after 10 s"));
            continue;
        }
        const QFileInfo info(cookieFile);
        if (!info.exists() || info.size() < 51) continue;
        const CookieImportResult imported = co_await YoutubeCookieService::instance().importFromNetscapeFile(cookieFile);
        if (!self) co_return false;
        if (!imported.ok()) {
            log(QStringLiteral("Fallback extraction error with ") + spec + QStringLiteral(": ") + imported.message);
            continue;
        }
        if (imported.count >= 1 && YoutubeCookieService::instance().hasAuthCookies()) {
            log(QStringLiteral("Fallback extracted %1 cookies with auth tokens").arg(imported.count));
            co_return true;
        }
    }
    co_return false;
}

QCoro::Task<> YouTubeAuthService::closeDedicatedBrowser() {
    QPointer<YouTubeAuthService> self(this);
    stopCdpPoller();
    if (m_cdpPort) {
        const quint16 port = *m_cdpPort;
        m_cdpPort.reset();
        co_await closeBrowserViaCdp(port);
        if (!self) co_return;
    }
    killBrowserProcess();
    setLoading(false);
}

}  // namespace sorvane
