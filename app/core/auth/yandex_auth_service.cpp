#include "yandex_auth_service.h"

#include "core/service_http/service_http.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/auth/browser_launcher.h"
#include "core/auth/credential_store.h"
#include "core/auth/oauth_loopback_server.h"
#include "core/platform/http_client.h"
#include "core/platform/settings_store.h"

#include <QCoroTimer>
#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <stdexcept>

namespace sorvane {
namespace {

constexpr const char* kLog = "[YandexAuthService] ";
// A token check that nothing else bounds still ends some time.
constexpr int kVerifyLimitMs = 60000;
constexpr int kOAuthRequestMs = 15000;

void log(const QString& line) { qDebug().noquote() << QString::fromLatin1(kLog) + line; }

QString valueText(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    if (value.isDouble()) return QString::number(value.toDouble(), 'f', 0);
    if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

bool present(const QJsonValue& value) { return !value.isUndefined() && !value.isNull(); }

int integerField(const QJsonObject& json, const char* key, int fallback) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (!present(value)) return fallback;
    if (!value.isDouble() || value.toDouble() != double(qint64(value.toDouble())))
        throw std::invalid_argument(std::string("\"") + key + "\" is not an integer");
    return int(value.toDouble());
}

// The value after the last "<marker>", up to the first "&" after it.
QString afterLast(const QString& text, const QString& marker) {
    const int at = text.lastIndexOf(marker);
    QString rest = text.mid(at + marker.size());
    const int amp = rest.indexOf(QLatin1Char('&'));
    return amp < 0 ? rest : rest.left(amp);
}

QString oauthFailure(const HttpResponse& response) {
    return response.body.isEmpty() ? servicehttp::describeFailure(response) : QString::fromUtf8(response.body);
}

QCoro::Task<> pause(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

}  // namespace

// ---- records

YandexUser YandexUser::fromJson(const QJsonObject& result) {
    YandexUser user;
    const QJsonObject account = result.value(QLatin1String("account")).toObject();
    const QJsonObject plus = result.value(QLatin1String("plus")).toObject();
    QJsonValue uid = account.value(QLatin1String("uid"));
    if (!present(uid)) uid = result.value(QLatin1String("default_user_id"));
    if (!present(uid)) uid = result.value(QLatin1String("uid"));
    bool ok = false;
    const qint64 parsed = valueText(uid).toLongLong(&ok);
    user.uid = ok ? parsed : 0;
    const QJsonValue login = account.value(QLatin1String("login"));
    if (present(login)) user.login = valueText(login);
    QJsonValue display = account.value(QLatin1String("displayName"));
    if (!present(display)) display = account.value(QLatin1String("fullName"));
    if (present(display)) user.displayName = valueText(display);
    QJsonValue avatar = result.value(QLatin1String("default_avatar_id"));
    if (!present(avatar)) avatar = account.value(QLatin1String("default_avatar_id"));
    if (avatar.isString() && !avatar.toString().isEmpty())
        user.avatarUrl = servicehttp::configuredBaseUrl(QString::fromLatin1(YandexAuthService::kAvatarHostKey),
                                                        QString::fromLatin1(YandexAuthService::kDefaultAvatarHost)) +
                         QStringLiteral("/get-yapic/") + avatar.toString() + QStringLiteral("/islands-200");
    user.hasPlus = plus.value(QLatin1String("hasPlus")).toBool(false);
    return user;
}

YandexDeviceCode YandexDeviceCode::fromJson(const QJsonObject& json) {
    YandexDeviceCode code;
    code.deviceCode = valueText(json.value(QLatin1String("device_code")));
    code.userCode = valueText(json.value(QLatin1String("user_code")));
    const QJsonValue url = json.value(QLatin1String("verification_url"));
    code.verificationUrl = present(url) ? valueText(url) : QString::fromLatin1(YandexAuthService::kDefaultVerificationUrl);
    code.expiresIn = integerField(json, "expires_in", 300);
    code.interval = integerField(json, "interval", 5);
    return code;
}

// ---- the service

YandexAuthService::YandexAuthService(QNetworkAccessManager* network, QObject* parent)
    : ObservableService(parent), m_network(network ? network : HttpClientFactory::create(this)), m_sleeper(pause) {}

YandexAuthService::~YandexAuthService() = default;

QString YandexAuthService::oauthHost() {
    return servicehttp::configuredBaseUrl(QString::fromLatin1(kOAuthHostKey), QString::fromLatin1(kDefaultOAuthHost));
}

QString YandexAuthService::apiHost() {
    return servicehttp::configuredBaseUrl(QString::fromLatin1(YandexMusicApi::kApiHostKey),
                                          QString::fromLatin1(YandexMusicApi::kDefaultApiHost));
}

QString YandexAuthService::clientId() {
    const std::optional<QString> stored = SettingsStore::instance().getString(QString::fromLatin1(kClientIdKey));
    return stored && !stored->trimmed().isEmpty() ? stored->trimmed() : QString::fromLatin1(kDefaultClientId);
}

QCoro::Task<QString> YandexAuthService::clientSecret() {
    const std::optional<QString> stored = co_await credentials::read(QString::fromLatin1(kClientSecretKey));
    co_return stored && !stored->trimmed().isEmpty() ? stored->trimmed() : QString::fromLatin1(kDefaultClientSecret);
}

QString YandexAuthService::normalizeToken(const QString& text) {
    QString value = text.trimmed();
    const QString marker = QStringLiteral("access_token=");
    if (value.contains(marker)) value = afterLast(value, marker);
    value.remove(QLatin1Char('#'));
    value.remove(QStringLiteral("Bearer "));
    value.remove(QLatin1Char('"'));
    return value.trimmed();
}

bool YandexAuthService::looksLikeToken(const QString& clipboardText) {
    const QString text = clipboardText.trimmed();
    return text.contains(QLatin1String("access_token=")) || text.startsWith(QLatin1String(kOldTokenPrefix)) ||
           text.startsWith(QLatin1String(kTokenPrefix));
}

QString YandexAuthService::shortDeviceAddress(const QString& verificationUrl) {
    const QUrl url(verificationUrl);
    if (!url.isValid() || url.host().isEmpty()) return verificationUrl;
    QString path = url.path();
    if (path.endsWith(QLatin1Char('/'))) path.chop(1);
    return url.host() + path;
}

void YandexAuthService::setLoading(bool loading) {
    m_loading = loading;
    Q_EMIT changed();
}

void YandexAuthService::clearResolverCaches() {
    if (!m_clearCaches) return;
    try {
        m_clearCaches();
    } catch (...) {
        // Caches that stay are only stale results; the sign-in itself is done.
    }
}

std::optional<qint64> YandexAuthService::userId() const {
    if (m_user && m_user->uid > 0) return m_user->uid;
    return std::nullopt;
}

QCoro::Task<std::optional<qint64>> YandexAuthService::refreshUserId() {
    const std::optional<YandexUser> user = co_await refreshProfile();
    if (user && user->uid > 0) co_return user->uid;
    co_return std::nullopt;
}

void YandexAuthService::reportRejectedToken() {
    // One refused call does not end the sign-in; the next validating start-up decides.
    log(QStringLiteral("The music service refused the current token"));
}

QCoro::Task<YandexAuthService::ProfileResult> YandexAuthService::fetchProfile(QString token, int timeoutMs) {
    ProfileResult result;
    HttpRequestOptions options;
    options.timeoutMs = timeoutMs;
    options.headers = {{"Authorization", "OAuth " + token.toUtf8()},
                       {"User-Agent", kUserAgent},
                       {"Accept", "application/json"}};
    const HttpResponse response =
        co_await httpRequest(m_network, servicehttp::joinUrl(apiHost(), QStringLiteral("/account/status")), options);
    if (response.status == 401 || response.status == 403) co_return result;
    if (response.status == 200) {
        QString error;
        const std::optional<QJsonObject> json = parseJsonObject(response.body, &error);
        if (json) {
            result.user = YandexUser::fromJson(json->value(QLatin1String("result")).toObject());
            co_return result;
        }
        result.error = error;
    } else if (response.status != 0) {
        result.error = QStringLiteral("Yandex profile HTTP %1").arg(response.status);
    } else {
        result.error = servicehttp::describeFailure(response);
    }
    result.failed = true;
    log(QStringLiteral("Fetch profile error: ") + result.error);
    co_return result;
}

QCoro::Task<> YandexAuthService::init(bool validate) {
    QPointer<YandexAuthService> self(this);
    setLoading(true);
    SettingsStore::instance().remove(QString::fromLatin1(kObsoleteServerPlusKey));
    const std::optional<QString> stored = co_await credentials::read(QString::fromLatin1(kTokenKey));
    if (!self) co_return;
    if (stored && !stored->trimmed().isEmpty()) {
        const QString token = stored->trimmed();
        m_token = token;
        if (validate) {
            const ProfileResult result = co_await fetchProfile(token, kInitLimitMs);
            if (!self) co_return;
            // A sign-in or sign-out that finished meanwhile is newer than this check.
            if (m_token == token) {
                if (result.user) {
                    m_user = result.user;
                } else if (!result.failed) {
                    co_await logout();
                    if (!self) co_return;
                } else {
                    log(QStringLiteral("Init error: ") + result.error);
                }
            }
        }
    }
    setLoading(false);
}

QCoro::Task<std::optional<YandexUser>> YandexAuthService::refreshProfile() {
    if (!isAuthenticated()) co_return std::nullopt;
    QPointer<YandexAuthService> self(this);
    const QString token = *m_token;
    const ProfileResult result = co_await fetchProfile(token, kRefreshLimitMs);
    if (!self) co_return std::nullopt;
    if (result.user && m_token == token) {
        m_user = result.user;
        Q_EMIT changed();
        co_return m_user;
    }
    if (result.failed) log(QStringLiteral("refreshProfile error: ") + result.error);
    co_return m_user;
}

QCoro::Task<bool> YandexAuthService::setToken(QString text) {
    const QString token = normalizeToken(text);
    if (token.isEmpty()) co_return false;
    QPointer<YandexAuthService> self(this);
    setLoading(true);
    const ProfileResult result = co_await fetchProfile(token, kVerifyLimitMs);
    if (!self) co_return false;
    bool accepted = false;
    if (result.user) {
        m_token = token;
        m_user = result.user;
        if (!co_await credentials::write(QString::fromLatin1(kTokenKey), token))
            log(QStringLiteral("The secret store did not keep the token; the sign-in lasts until the app closes"));
        if (!self) co_return false;
        clearResolverCaches();
        Q_EMIT changed();
        accepted = true;
    } else if (result.failed) {
        log(QStringLiteral("Verification error: ") + result.error);
    }
    setLoading(false);
    co_return accepted;
}

QCoro::Task<> YandexAuthService::logout() {
    QPointer<YandexAuthService> self(this);
    m_token.reset();
    m_user.reset();
    co_await credentials::remove(QString::fromLatin1(kTokenKey));
    if (!self) co_return;
    clearResolverCaches();
    Q_EMIT changed();
}

QCoro::Task<std::optional<YandexDeviceCode>> YandexAuthService::requestDeviceCode() {
    QPointer<YandexAuthService> self(this);
    const QString secret = co_await clientSecret();
    if (!self) co_return std::nullopt;
    HttpRequestOptions options;
    options.method = "POST";
    options.timeoutMs = kOAuthRequestMs;
    options.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    options.body = servicehttp::encodeForm({
        {QStringLiteral("client_id"), clientId()},
        {QStringLiteral("client_secret"), secret},
        {QStringLiteral("device_name"), QStringLiteral("Sorvane")},
        {QStringLiteral("device_id"), QStringLiteral("sorvane_") + QString::number(servicehttp::nowMs())},
    });
    const HttpResponse response =
        co_await httpRequest(m_network, servicehttp::joinUrl(oauthHost(), QStringLiteral("/device/code")), options);
    if (!self) co_return std::nullopt;
    if (response.status == 0) {
        log(QStringLiteral("requestDeviceCode exception: ") + servicehttp::describeFailure(response));
        co_return std::nullopt;
    }
    if (response.status != 200) {
        log(QStringLiteral("requestDeviceCode failed (%1): %2").arg(response.status).arg(QString::fromUtf8(response.body)));
        co_return std::nullopt;
    }
    QString error;
    const std::optional<QJsonObject> json = parseJsonObject(response.body, &error);
    if (!json) {
        log(QStringLiteral("requestDeviceCode exception: ") + error);
        co_return std::nullopt;
    }
    try {
        co_return YandexDeviceCode::fromJson(*json);
    } catch (const std::exception& failure) {
        log(QStringLiteral("requestDeviceCode exception: ") + QString::fromUtf8(failure.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> YandexAuthService::pollDeviceToken(YandexDeviceCode code, std::function<bool()> stop) {
    QPointer<YandexAuthService> self(this);
    const qint64 deadline = servicehttp::nowMs() + qint64(code.expiresIn) * 1000;
    const std::chrono::milliseconds pauseMs(code.interval > 0 ? qint64(code.interval) * 1000 : 2000);
    const QString secret = co_await clientSecret();
    if (!self) co_return false;
    const Sleeper sleeper = m_sleeper;
    while (true) {
        if (servicehttp::nowMs() >= deadline) co_return false;
        if (stop && stop()) co_return false;
        co_await sleeper(pauseMs);
        if (!self) co_return false;
        if (stop && stop()) co_return false;
        HttpRequestOptions options;
        options.method = "POST";
        options.timeoutMs = kOAuthRequestMs;
        options.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        options.body = servicehttp::encodeForm({
            {QStringLiteral("grant_type"), QStringLiteral("device_code")},
            {QStringLiteral("code"), code.deviceCode},
            {QStringLiteral("client_id"), clientId()},
            {QStringLiteral("client_secret"), secret},
        });
        const HttpResponse response =
            co_await httpRequest(m_network, servicehttp::joinUrl(oauthHost(), QStringLiteral("/token")), options);
        if (!self) co_return false;
        if (response.status == 0) {
            log(QStringLiteral("Polling exception: ") + servicehttp::describeFailure(response));
            continue;
        }
        if (response.status == 200) {
            QString error;
            const std::optional<QJsonObject> json = parseJsonObject(response.body, &error);
            if (!json) {
                log(QStringLiteral("Polling exception: ") + error);
                continue;
            }
            const QJsonValue token = json->value(QLatin1String("access_token"));
            if (token.isString() && !token.toString().isEmpty()) {
                log(QStringLiteral("Device code confirmed! Saving token."));
                co_return co_await setToken(token.toString());
            }
            continue;
        }
        const QString body = QString::fromUtf8(response.body);
        if (body.contains(QLatin1String("authorization_pending"))) continue;
        if (body.contains(QLatin1String("bad_verification_code")) || body.contains(QLatin1String("expired_token"))) {
            log(QStringLiteral("Device code expired or rejected: ") + body);
            co_return false;
        }
        // Any other refusal (a request to slow down among them) keeps the pace.
    }
}

QCoro::Task<bool> YandexAuthService::loginWithBrowser() {
    QPointer<YandexAuthService> self(this);
    setLoading(true);
    OAuthLoopbackServer receiver;
    bool signedIn = false;
    try {
        quint16 port = 0;
        try {
            port = receiver.start(8996, true);
        } catch (const OAuthBindError&) {
            port = receiver.start(8998, false);
        }
        const QString redirectUri = QStringLiteral("http://127.0.0.1:%1/callback").arg(port);
        const QUrl authorize = servicehttp::joinUrl(oauthHost(), QStringLiteral("/authorize"),
                                                    servicehttp::QueryItems{
                                                        {QStringLiteral("response_type"), QStringLiteral("code")},
                                                        {QStringLiteral("client_id"), clientId()},
                                                        {QStringLiteral("redirect_uri"), redirectUri},
                                                        {QStringLiteral("state"), receiver.state()},
                                                    });
        // The address carries only public values (the state is good for this one attempt).
        log(QStringLiteral("Opening Yandex OAuth URL: ") + authorize.toString(QUrl::RemoveQuery) + QStringLiteral("?…"));
        if (!BrowserLauncher::instance().open(authorize)) {
            log(QStringLiteral("Failed to launch system browser"));
        } else {
            const OAuthCallbackResult result = co_await receiver.waitForCallback(kBrowserWait);
            if (!self) co_return false;
            const bool hasToken = result.accessToken && !result.accessToken->isEmpty();
            const bool hasCode = result.code && !result.code->isEmpty();
            if (result.error || (!hasToken && !hasCode)) {
                log(QStringLiteral("Authorization failed: ") + result.error.value_or(QStringLiteral("no code or token")));
            } else if (hasToken) {
                signedIn = co_await setToken(*result.accessToken);
            } else {
                signedIn = co_await exchangeCodeForToken(*result.code, redirectUri);
            }
            if (!self) co_return false;
        }
    } catch (const std::exception& error) {
        log(QStringLiteral("Login error: ") + QString::fromUtf8(error.what()));
    }
    receiver.stop();
    setLoading(false);
    co_return signedIn;
}

QCoro::Task<bool> YandexAuthService::exchangeCodeForToken(QString code, QString redirectUri) {
    QPointer<YandexAuthService> self(this);
    const QString secret = co_await clientSecret();
    if (!self) co_return false;
    HttpRequestOptions options;
    options.method = "POST";
    options.timeoutMs = kOAuthRequestMs;
    options.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    options.body = servicehttp::encodeForm({
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), code},
        {QStringLiteral("client_id"), clientId()},
        {QStringLiteral("client_secret"), secret},
        {QStringLiteral("redirect_uri"), redirectUri},
    });
    const HttpResponse response =
        co_await httpRequest(m_network, servicehttp::joinUrl(oauthHost(), QStringLiteral("/token")), options);
    if (!self) co_return false;
    if (response.status == 0) {
        log(QStringLiteral("Token exchange exception: ") + servicehttp::describeFailure(response));
        co_return false;
    }
    if (response.status != 200) {
        log(QStringLiteral("Token exchange failed (%1): %2").arg(response.status).arg(oauthFailure(response)));
        co_return false;
    }
    QString error;
    const std::optional<QJsonObject> json = parseJsonObject(response.body, &error);
    if (!json) {
        log(QStringLiteral("Token exchange exception: ") + error);
        co_return false;
    }
    const QString token = json->value(QLatin1String("access_token")).toString();
    if (token.isEmpty()) co_return false;
    co_return co_await setToken(token);
}

}  // namespace sorvane
