#include "youtube_auth_service.h"

#include "core/service_http/service_http.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/auth/browser_launcher.h"
#include "core/auth/credential_store.h"
#include "core/auth/oauth_loopback_server.h"
#include "core/auth/pkce.h"
#include "core/platform/http_client.h"
#include "core/platform/service_instance.h"
#include "core/platform/settings_store.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTimer>

namespace sorvane {
namespace {

void log(const QString& line) { qDebug().noquote() << QStringLiteral("[YouTubeAuthService] ") + line; }

std::optional<QString> trimmedOrNone(const std::optional<QString>& value) {
    if (!value) return std::nullopt;
    return value->trimmed();
}

std::optional<QString> nonEmpty(const std::optional<QString>& value) {
    if (!value || value->trimmed().isEmpty()) return std::nullopt;
    return value->trimmed();
}

QString key(const char* name) { return QString::fromLatin1(name); }

QDateTime nowTime() { return QDateTime::fromMSecsSinceEpoch(servicehttp::nowMs()); }

// A token endpoint answer's text for the log (Google's error object); never a token.
QString failureBody(const HttpResponse& response) {
    if (!response.body.isEmpty()) return QString::fromUtf8(response.body);
    return servicehttp::describeFailure(response);
}

HttpRequestOptions formPost(const servicehttp::QueryItems& form, int timeoutMs) {
    HttpRequestOptions options;
    options.method = "POST";
    options.timeoutMs = timeoutMs;
    options.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")}};
    options.body = servicehttp::encodeForm(form);
    return options;
}

HttpRequestOptions bearerGet(const QString& token, int timeoutMs) {
    HttpRequestOptions options;
    options.timeoutMs = timeoutMs;
    options.headers = {{QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()}};
    return options;
}

QUrl channelsUrl(const QString& apiHost) {
    return servicehttp::joinUrl(apiHost, QStringLiteral("/youtube/v3/channels"),
                                servicehttp::QueryItems{{QStringLiteral("part"), QStringLiteral("snippet")},
                                                        {QStringLiteral("mine"), QStringLiteral("true")}});
}

struct ChannelFields {
    std::optional<QString> title, id, avatar;
};

ChannelFields channelFields(const QJsonValue& item) {
    ChannelFields fields;
    if (const QJsonValue title = servicehttp::jsonAt(item, {"snippet", "title"}); title.isString()) fields.title = title.toString();
    if (const QJsonValue id = servicehttp::jsonAt(item, {"id"}); id.isString()) fields.id = id.toString();
    const QJsonValue thumbs = servicehttp::jsonAt(item, {"snippet", "thumbnails"});
    for (const char* size : {"high", "medium", "default"}) {
        const QJsonValue url = servicehttp::jsonAt(thumbs, {size, "url"});
        if (url.isString()) {
            fields.avatar = url.toString();
            break;
        }
    }
    return fields;
}

ChannelFields accountHeaderFields(const QJsonObject& header) {
    ChannelFields fields;
    const QJsonArray runs = servicehttp::jsonAt(header, {"accountName", "runs"}).toArray();
    if (!runs.isEmpty())
        if (const QJsonValue text = runs.first().toObject().value(QLatin1String("text")); text.isString()) fields.title = text.toString();
    const QJsonArray thumbs = servicehttp::jsonAt(header, {"accountPhoto", "thumbnails"}).toArray();
    if (!thumbs.isEmpty())
        if (const QJsonValue url = thumbs.last().toObject().value(QLatin1String("url")); url.isString()) fields.avatar = url.toString();
    return fields;
}

// What a token answer holds; a missing "expires_in" counts as an hour.
struct TokenAnswer {
    std::optional<QString> access;
    std::optional<QString> refresh;  // only a non-empty text
    qint64 lifetimeS = 3600;
};

std::optional<TokenAnswer> readTokenAnswer(const QByteArray& body, QString* error) {
    const auto json = parseJsonObject(body, error);
    if (!json) return std::nullopt;
    TokenAnswer answer;
    if (const QJsonValue v = json->value(QLatin1String("access_token")); v.isString()) answer.access = v.toString();
    if (const QJsonValue v = json->value(QLatin1String("refresh_token")); v.isString() && !v.toString().isEmpty())
        answer.refresh = v.toString();
    if (const QJsonValue v = json->value(QLatin1String("expires_in")); v.isDouble()) answer.lifetimeS = qint64(v.toDouble());
    return answer;
}

void removeSignInKeys() {
    SettingsStore& settings = SettingsStore::instance();
    const char* const names[] = {YouTubeAuthService::kExpiresAtKey,      YouTubeAuthService::kChannelTitleKey,
                                 YouTubeAuthService::kChannelAvatarKey,  YouTubeAuthService::kChannelIdKey,
                                 YouTubeAuthService::kInnerTubeLoggedInKey, YouTubeAuthService::kUserPlaylistsKey};
    for (const char* name : names) settings.remove(key(name));
    settings.remove(SettingsStore::legacyKey(key(YouTubeAuthService::kUserPlaylistsKey)));
}

}  // namespace

YouTubeAuthService::YouTubeAuthService() = default;

YouTubeAuthService::~YouTubeAuthService() { endBrowserNow(); }

YouTubeAuthService& YouTubeAuthService::instance() {
    return ServiceInstance<YouTubeAuthService>::get([] { return new YouTubeAuthService; });
}

void YouTubeAuthService::resetInstance() { ServiceInstance<YouTubeAuthService>::reset(); }

void YouTubeAuthService::setNetworkForTesting(QNetworkAccessManager* network) { m_network = network; }

QNetworkAccessManager* YouTubeAuthService::network() {
    if (!m_network) m_network = HttpClientFactory::create(this);
    return m_network;
}

QString YouTubeAuthService::authHost() { return servicehttp::configuredBaseUrl(key(kAuthHostKey), key(kDefaultAuthHost)); }
QString YouTubeAuthService::tokenHost() { return servicehttp::configuredBaseUrl(key(kTokenHostKey), key(kDefaultTokenHost)); }
QString YouTubeAuthService::apiHost() { return servicehttp::configuredBaseUrl(key(kApiHostKey), key(kDefaultApiHost)); }
QString YouTubeAuthService::imageHost() { return servicehttp::configuredBaseUrl(key(kImageHostKey), key(kDefaultImageHost)); }

bool YouTubeAuthService::isInnerTubeAuthenticated() const {
    return m_innerTubeLoggedIn && YoutubeCookieService::instance().hasAuthCookies();
}

void YouTubeAuthService::setLoading(bool loading) {
    m_loading = loading;
    Q_EMIT changed();
}

QString YouTubeAuthService::activeClientId() const {
    if (const auto custom = nonEmpty(m_customClientId)) return *custom;
    if (const auto configured = nonEmpty(SettingsStore::instance().getString(key(kClientIdKey)))) return *configured;
    return key(kDefaultClientId);
}

QCoro::Task<QString> YouTubeAuthService::activeClientSecret() {
    if (const auto custom = nonEmpty(m_customClientSecret)) co_return *custom;
    if (const auto configured = nonEmpty(co_await credentials::read(key(kClientSecretKey)))) co_return *configured;
    co_return key(kDefaultClientSecret);
}

QCoro::Task<> YouTubeAuthService::storeToken(QString name, QString value) {
    const bool kept = co_await credentials::write(name, value);
    if (!kept) log(QStringLiteral("The secret store did not keep ") + name + QStringLiteral("; the sign-in lasts until the app closes"));
}

void YouTubeAuthService::storeExpiry() {
    if (m_expiresAt) SettingsStore::instance().setInt(key(kExpiresAtKey), m_expiresAt->toMSecsSinceEpoch());
}

// ---- start-up

QCoro::Task<> YouTubeAuthService::init() {
    QPointer<YouTubeAuthService> self(this);
    try {
        SettingsStore& settings = SettingsStore::instance();
        const auto access = co_await credentials::read(key(kAccessTokenKey));
        if (!self) co_return;
        const auto refresh = co_await credentials::read(key(kRefreshTokenKey));
        if (!self) co_return;
        const auto secret = co_await credentials::read(key(kCustomClientSecretKey));
        if (!self) co_return;
        m_accessToken = access;
        m_refreshToken = refresh;
        m_customClientSecret = secret;
        const auto expires = settings.getInt(key(kExpiresAtKey));
        m_expiresAt = expires ? std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(*expires)) : std::nullopt;
        m_channelTitle = settings.getString(key(kChannelTitleKey));
        m_channelAvatar = settings.getString(key(kChannelAvatarKey));
        m_channelId = settings.getString(key(kChannelIdKey));
        m_innerTubeLoggedIn = settings.getBool(key(kInnerTubeLoggedInKey)).value_or(false);
        m_customClientId = settings.getString(key(kCustomClientIdKey));

        // Cookies captured or imported by an older release sign in without the flag.
        if (YoutubeCookieService::instance().hasAuthCookies()) m_innerTubeLoggedIn = true;

        const auto readList = [&settings](const char* name, QList<YouTubePlaylistItem>& into, const char* what) {
            const auto text = settings.getString(settings.keyWithLegacyFallback(key(name)));
            if (!text || text->isEmpty()) return;
            try {
                QJsonParseError error;
                const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
                if (error.error != QJsonParseError::NoError) throw std::invalid_argument(error.errorString().toStdString());
                if (!doc.isArray()) throw std::invalid_argument("not a JSON list");
                into = YouTubePlaylistItem::listFromJson(doc.array());
            } catch (const std::exception& e) {
                log(QString::fromLatin1(what) + QString::fromUtf8(e.what()));
            }
        };
        readList(kImportedPlaylistsKey, m_importedPlaylists, "Error parsing imported playlists: ");
        readList(kUserPlaylistsKey, m_userPlaylists, "Error parsing cached user playlists: ");

        if (isInnerTubeAuthenticated()) {
            fetchUserPlaylistsViaInnerTube();
            if (!m_channelTitle) fetchChannelProfileViaInnerTube();
        } else if (isOAuthAuthenticated()) {
            const bool fresh = m_accessToken && m_expiresAt && *m_expiresAt >= nowTime().addSecs(300);
            if (fresh) {
                fetchUserPlaylists();
            } else {
                [](QPointer<YouTubeAuthService> service) -> QCoro::Task<> {
                    if (service) co_await service->refreshAccessToken();
                    if (service) co_await service->fetchUserPlaylists();
                }(self);
            }
        }
    } catch (const std::exception& e) {
        log(QStringLiteral("init error: ") + QString::fromUtf8(e.what()));
    }
    if (self) Q_EMIT changed();
}

// ---- Google sign-in

QCoro::Task<bool> YouTubeAuthService::loginWithBrowser() {
    QPointer<YouTubeAuthService> self(this);
    setLoading(true);
    m_signInNetworkFailure = false;
    auto receiver = std::make_unique<OAuthLoopbackServer>();
    bool signedIn = false;
    try {
        const quint16 port = receiver->start(kOAuthPort, false);
        const QString redirectUri = QStringLiteral("http://127.0.0.1:%1/callback").arg(port);
        const QString clientId = activeClientId();
        const QString verifier = pkce::generateCodeVerifier();
        const QUrl authorize = servicehttp::joinUrl(
            authHost(), QStringLiteral("/o/oauth2/v2/auth"),
            servicehttp::QueryItems{
                {QStringLiteral("client_id"), clientId},
                {QStringLiteral("redirect_uri"), redirectUri},
                {QStringLiteral("response_type"), QStringLiteral("code")},
                {QStringLiteral("scope"), apiHost() + QStringLiteral("/auth/youtube.readonly")},
                {QStringLiteral("code_challenge"), pkce::generateCodeChallenge(verifier)},
                {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
                {QStringLiteral("access_type"), QStringLiteral("offline")},
                {QStringLiteral("prompt"), QStringLiteral("consent")},
                // The receiver completes only a callback that carries this attempt's own value.
                {QStringLiteral("state"), receiver->state()},
            });
        log(QStringLiteral("Opening OAuth URL: ") + authorize.toString(QUrl::RemoveQuery));
        // Without a browser nobody can answer: fail now instead of holding the port for five minutes.
        OAuthCallbackResult result;
        if (BrowserLauncher::instance().open(authorize))
            result = co_await receiver->waitForCallback(std::chrono::milliseconds(kOAuthWaitMs));
        else
            result.error = QStringLiteral("the system browser could not be started");
        if (!self) co_return false;
        if (result.error || !result.code || result.code->isEmpty()) {
            log(QStringLiteral("Authorization failed: ") + result.error.value_or(QStringLiteral("no authorization code")));
        } else {
            const QString secret = co_await activeClientSecret();
            if (!self) co_return false;
            servicehttp::QueryItems form{{QStringLiteral("client_id"), clientId}};
            if (!secret.isEmpty()) form.append({QStringLiteral("client_secret"), secret});
            form.append({QStringLiteral("code"), *result.code});
            form.append({QStringLiteral("code_verifier"), verifier});
            form.append({QStringLiteral("grant_type"), QStringLiteral("authorization_code")});
            form.append({QStringLiteral("redirect_uri"), redirectUri});
            const HttpRequestOptions options = formPost(form, kTokenRequestMs);
            const HttpResponse response =
                co_await httpRequest(network(), servicehttp::joinUrl(tokenHost(), QStringLiteral("/token")), options);
            if (!self) co_return false;
            if (response.status != 200) {
                m_signInNetworkFailure = response.status == 0 || response.status >= 500;
                log(QStringLiteral("Token exchange failed: ") + failureBody(response));
            } else {
                QString parseError;
                const std::optional<TokenAnswer> answer = readTokenAnswer(response.body, &parseError);
                if (!answer) throw std::runtime_error(parseError.toStdString());
                m_accessToken = answer->access;
                if (answer->refresh) m_refreshToken = answer->refresh;
                m_expiresAt = nowTime().addSecs(answer->lifetimeS);
                if (m_refreshToken) co_await storeToken(key(kRefreshTokenKey), QString(*m_refreshToken));
                if (!self) co_return false;
                if (m_accessToken) co_await storeToken(key(kAccessTokenKey), QString(*m_accessToken));
                if (!self) co_return false;
                storeExpiry();
                co_await fetchChannelProfile();
                if (!self) co_return false;
                co_await fetchUserPlaylists();
                if (!self) co_return false;
                signedIn = true;
            }
        }
    } catch (const std::exception& e) {
        log(QStringLiteral("Login error: ") + QString::fromUtf8(e.what()));
    }
    if (!self) co_return false;
    receiver->stop();
    setLoading(false);
    co_return signedIn;
}

QCoro::Task<bool> YouTubeAuthService::refreshAccessToken() {
    QPointer<YouTubeAuthService> self(this);
    if (!m_refreshToken || m_refreshToken->isEmpty()) co_return false;
    try {
        const QString refresh = *m_refreshToken;
        const QString clientId = activeClientId();
        const QString secret = co_await activeClientSecret();
        if (!self) co_return false;
        servicehttp::QueryItems form{{QStringLiteral("client_id"), clientId}};
        if (!secret.isEmpty()) form.append({QStringLiteral("client_secret"), secret});
        form.append({QStringLiteral("refresh_token"), refresh});
        form.append({QStringLiteral("grant_type"), QStringLiteral("refresh_token")});
        const HttpRequestOptions options = formPost(form, kTokenRequestMs);
        const HttpResponse response =
            co_await httpRequest(network(), servicehttp::joinUrl(tokenHost(), QStringLiteral("/token")), options);
        if (!self) co_return false;
        if (response.status != 200) {
            log(QStringLiteral("Refresh failed (%1): %2").arg(response.status).arg(failureBody(response)));
            co_return false;
        }
        QString parseError;
        const std::optional<TokenAnswer> answer = readTokenAnswer(response.body, &parseError);
        if (!answer) throw std::runtime_error(parseError.toStdString());
        m_accessToken = answer->access;
        m_expiresAt = nowTime().addSecs(answer->lifetimeS);
        if (m_accessToken) co_await storeToken(key(kAccessTokenKey), QString(*m_accessToken));
        if (!self) co_return false;
        storeExpiry();
        Q_EMIT changed();
        co_return true;
    } catch (const std::exception& e) {
        log(QStringLiteral("Refresh error: ") + QString::fromUtf8(e.what()));
    }
    co_return false;
}

QCoro::Task<std::optional<QString>> YouTubeAuthService::getValidAccessToken() {
    QPointer<YouTubeAuthService> self(this);
    // Copies: co_return of a member would move it out of the service.
    if (m_accessToken && m_expiresAt && *m_expiresAt >= nowTime().addSecs(120)) co_return std::optional<QString>(m_accessToken);
    co_await refreshAccessToken();
    if (!self) co_return std::nullopt;
    co_return std::optional<QString>(m_accessToken);
}

QCoro::Task<bool> YouTubeAuthService::fetchChannelProfile() {
    QPointer<YouTubeAuthService> self(this);
    try {
        const auto token = co_await getValidAccessToken();
        if (!self || !token) co_return false;
        const HttpResponse response = co_await httpRequest(network(), channelsUrl(apiHost()), bearerGet(*token, kDataApiMs));
        if (!self || response.status != 200) co_return false;
        QString parseError;
        const auto json = parseJsonObject(response.body, &parseError);
        if (!json) throw std::runtime_error(parseError.toStdString());
        const QJsonArray items = json->value(QLatin1String("items")).toArray();
        if (items.isEmpty()) co_return false;
        const ChannelFields fields = channelFields(items.first());
        SettingsStore& settings = SettingsStore::instance();
        if (fields.title) settings.setString(key(kChannelTitleKey), *(m_channelTitle = fields.title));
        if (fields.id) settings.setString(key(kChannelIdKey), *(m_channelId = fields.id));
        if (fields.avatar) settings.setString(key(kChannelAvatarKey), *(m_channelAvatar = fields.avatar));
        co_return true;
    } catch (const std::exception& e) {
        log(QStringLiteral("Fetch channel profile error: ") + QString::fromUtf8(e.what()));
    }
    co_return false;
}

QCoro::Task<> YouTubeAuthService::fetchChannelProfileViaInnerTube() {
    QPointer<YouTubeAuthService> self(this);
    if (!YoutubeCookieService::instance().cookieHeader()) co_return;
    const InnerTubeAnswer answer = co_await innerTubePost(QStringLiteral("account/account_menu"), {}, kAccountMenuMs, true);
    if (!self) co_return;
    if (!answer.error.isEmpty()) {
        log(QStringLiteral("_fetchChannelProfileViaInnerTube error: ") + answer.error);
        co_return;
    }
    if (answer.status != 200) co_return;
    const auto header = findActiveAccountHeader(answer.json);
    if (!header) co_return;
    const ChannelFields fields = accountHeaderFields(*header);
    SettingsStore& settings = SettingsStore::instance();
    if (fields.title) settings.setString(key(kChannelTitleKey), *(m_channelTitle = fields.title));
    if (fields.avatar) settings.setString(key(kChannelAvatarKey), *(m_channelAvatar = fields.avatar));
    Q_EMIT changed();
}

void YouTubeAuthService::saveInnerTubeAuthState() {
    m_innerTubeLoggedIn = true;
    SettingsStore::instance().setBool(key(kInnerTubeLoggedInKey), true);
    Q_EMIT changed();
}

QCoro::Task<> YouTubeAuthService::setCustomCredentials(std::optional<QString> clientId, std::optional<QString> clientSecret) {
    QPointer<YouTubeAuthService> self(this);
    m_customClientId = trimmedOrNone(clientId);
    m_customClientSecret = trimmedOrNone(clientSecret);
    SettingsStore& settings = SettingsStore::instance();
    if (m_customClientId && !m_customClientId->isEmpty())
        settings.setString(key(kCustomClientIdKey), *m_customClientId);
    else
        settings.remove(key(kCustomClientIdKey));
    if (m_customClientSecret && !m_customClientSecret->isEmpty())
        co_await credentials::write(key(kCustomClientSecretKey), *m_customClientSecret);
    else
        co_await credentials::remove(key(kCustomClientSecretKey));
    if (self) Q_EMIT changed();
}

QCoro::Task<> YouTubeAuthService::logout() {
    QPointer<YouTubeAuthService> self(this);
    m_accessToken.reset();
    m_refreshToken.reset();
    m_expiresAt.reset();
    m_channelTitle.reset();
    m_channelAvatar.reset();
    m_channelId.reset();
    m_innerTubeLoggedIn = false;
    m_userPlaylists.clear();
    co_await YoutubeCookieService::instance().clear();
    if (!self) co_return;
    killBrowserProcess();
    co_await credentials::remove(key(kRefreshTokenKey));
    if (!self) co_return;
    co_await credentials::remove(key(kAccessTokenKey));
    if (!self) co_return;
    removeSignInKeys();
    Q_EMIT changed();
}

}  // namespace sorvane
