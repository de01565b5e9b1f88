/*
 * Signs a user in and out of the web service, keeps the token and user in memory and in local
 * storage, and carries profile, avatar and preference requests. The user-facing operations raise
 * the loading flag, clear the last error, await one request, then store the outcome, lower the
 * flag and emit changed(). JSON requests pass through send() and the avatar through sendAvatar(),
 * and both refuse to carry credentials over plain http to another host. Replies are read by the
 * small helpers at the top. The members are shared by all coroutines and may change during any
 * co_await, so values needed afterwards are copied first.
 */
#include "core/account/sorvane_account_service.h"

#include "core/account/ordered_json.h"
#include "core/service_http/service_http.h"
#include "core/platform/multipart_upload.h"
#include "core/platform/secret_store.h"
#include "core/platform/service_instance.h"
#include "core/platform/settings_store.h"
#include "core/server_api/device_id_service.h"
#include "core/server_api/sorvane_api_config.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <exception>
#include <memory>

namespace sorvane {

namespace {

const QString kLog = QStringLiteral("[SorvaneAccountService] ");

QString key(const char* name) { return QString::fromLatin1(name); }

// An absent text becomes JSON null, so the member is still written.
QJsonValue optionalText(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }

// The reply as an object, whatever its status; std::nullopt with `why` when it is not one.
std::optional<QJsonObject> replyObject(const HttpResponse& response, QString* why) {
    // Status 0 stands for a request that got no HTTP answer, so there is no body to parse and the
    // transport's text is the reason. Any other status is parsed, because an error reply can carry
    // a message for the user.
    if (response.status == 0) {
        *why = response.errorString.isEmpty() ? servicehttp::describeFailure(response) : response.errorString;
        return std::nullopt;
    }
    return parseJsonObject(response.body, why);
}

// A missing "success", or one that is not a boolean, counts as failure.
bool succeeded(const QJsonObject& reply) { return reply.value(QStringLiteral("success")).toBool(false); }

std::optional<SorvaneUser> replyUser(const QJsonObject& reply) {
    const QJsonValue user = reply.value(QStringLiteral("user"));
    if (!user.isObject()) return std::nullopt;
    return SorvaneUser::fromJson(user.toObject());
}

// An "error" that is not a string gives std::nullopt, which lets the callers fall back to their
// own message through value_or.
std::optional<QString> replyError(const QJsonObject& reply) {
    const QJsonValue error = reply.value(QStringLiteral("error"));
    if (!error.isString()) return std::nullopt;
    return error.toString();
}

}  // namespace

SorvaneAccountService& SorvaneAccountService::instance() {
    // The lambda creates the object here because the constructor is private and out of reach for
    // the ServiceInstance template.
    return ServiceInstance<SorvaneAccountService>::get([] { return new SorvaneAccountService; });
}

void SorvaneAccountService::resetInstance() { ServiceInstance<SorvaneAccountService>::reset(); }

SorvaneAccountService::SorvaneAccountService() : m_client(HttpClientFactory::create(this)) {}

// Scheme and host are compared in lower case, and only exact host names pass for plain http:
// "localhost" does, "localhost.example" does not. QUrl::host() gives an IPv6 address without its
// brackets, hence the bare "::1". An empty or different scheme is refused.
bool SorvaneAccountService::mayCarryCredentials(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

QVariantMap SorvaneAccountService::userMap() const {
    if (!m_user) return {};
    return {{QStringLiteral("id"), m_user->id},
            {QStringLiteral("username"), m_user->username},
            {QStringLiteral("displayName"), m_user->displayName},
            {QStringLiteral("avatarUrl"), m_user->avatarUrl()},
            {QStringLiteral("bio"), m_user->bio}};
}

void SorvaneAccountService::setError(std::optional<QString> text) { m_error = std::move(text); }

// Brings the stored user in line with m_user: writes it as compact JSON, or removes the entry when
// there is none. Call it after m_user has changed, or the next init() shows the old user.
void SorvaneAccountService::storeUser() {
    auto& settings = SettingsStore::instance();
    if (m_user)
        settings.setString(key(kUserKey),
                           QString::fromUtf8(QJsonDocument(m_user->toJson()).toJson(QJsonDocument::Compact)));
    else
        settings.remove(key(kUserKey));
}

// A value kept in the clear under the same key is still accepted, and moved to the secret store.
QCoro::Task<std::optional<QString>> SorvaneAccountService::readSecret(const QString& name) {
    return readSecretMovingFromSettings(name);
}

QCoro::Task<HttpResponse> SorvaneAccountService::send(QByteArray method, QString path, HttpHeaders headers,
                                                      QByteArray body, int timeoutMs, bool carriesCredentials) {
    const QUrl url(SorvaneApiConfig::baseUrl() + path);
    // The check looks at the rewritten address, since a rewrite can change scheme or host, while
    // the request below is given the original one. The refusal is shaped like a failed request,
    // with an error code and a text, so callers need no separate path for it.
    if (carriesCredentials && !mayCarryCredentials(HttpClientFactory::rewrite(url))) {
        HttpResponse refused;
        refused.error = QNetworkReply::ProtocolUnknownError;
        refused.errorString = QStringLiteral("credentials are not sent over plain http to ") + url.host();
        co_return refused;
    }
    HttpRequestOptions options;
    options.method = std::move(method);
    options.headers = std::move(headers);
    options.body = std::move(body);
    options.timeoutMs = timeoutMs;
    co_return co_await httpRequest(m_client, url, std::move(options));
}

QCoro::Task<> SorvaneAccountService::init() {
    try {
        m_token = co_await readSecret(key(kTokenKey));
        const std::optional<QString> stored = SettingsStore::instance().getString(key(kUserKey));
        // Both parts are needed before anything is shown or refreshed. If the stored user cannot
        // be read, m_user keeps its value and the refresh can still fetch the user from the
        // server.
        if (m_token && stored) {
            const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
            if (document.isObject()) {
                if (auto user = SorvaneUser::fromJson(document.object())) m_user = std::move(user);
            }
            Q_EMIT changed();
            // The task is dropped, not awaited, so an exception inside it does not reach the catch
            // below.
            refreshMe();  // runs on while start-up continues
        }
    } catch (const std::exception& error) {
        qDebug().noquote() << kLog + QStringLiteral("Init error: ") + QString::fromUtf8(error.what());
    }
}

QCoro::Task<> SorvaneAccountService::refreshMe() {
    if (!m_token) co_return;
    // The service can be destroyed while a request is pending. The pointer is tested after each
    // wait, before any member is touched again.
    QPointer<SorvaneAccountService> self(this);
    // A copy, because a sign-out during the wait for the device id would empty m_token.
    const QString token = *m_token;
    const QString hwid = co_await DeviceIdService::getHWID();
    if (!self) co_return;
    HttpHeaders headers{{"Authorization", "Bearer " + token.toUtf8()}, {"Accept", "application/json"},
                        {kDeviceHeader, hwid.toUtf8()}};
    const HttpResponse response =
        co_await send("GET", QStringLiteral("/auth/me"), std::move(headers), {}, kRefreshTimeoutMs, true);
    if (!self) co_return;
    QString why;
    const std::optional<QJsonObject> reply = replyObject(response, &why);
    if (!reply) {
        qDebug().noquote() << kLog + QStringLiteral("Refresh me warning: ") + why;
        co_return;
    }
    if (response.status == 200) {
        // A 200 reply without success or without a user changes nothing: neither the shown user
        // nor the stored one is replaced by an empty value.
        if (!succeeded(*reply)) co_return;
        std::optional<SorvaneUser> user = replyUser(*reply);
        if (!user) co_return;
        m_user = std::move(user);
        storeUser();
        Q_EMIT changed();
    } else if (response.status == 401 || response.status == 403) {
        if (reply->value(QStringLiteral("banned")).toBool(false))
            qDebug().noquote() << kLog + QStringLiteral("The server refused the account (banned), signing out");
        co_await logout();
    }
}

// Shared second half of registerAccount() and login(). Both have already set m_loading and cleared
// the error, so each way out of here must lower the flag and emit changed(), or the views would go
// on showing a running request.
QCoro::Task<bool> SorvaneAccountService::signIn(bool registration, QByteArray path, QByteArray body, QString hwid) {
    HttpHeaders headers{{"Content-Type", "application/json"}, {"Accept", "application/json"}, {kDeviceHeader, hwid.toUtf8()}};
    const HttpResponse response =
        co_await send("POST", QString::fromLatin1(path), std::move(headers), std::move(body), kSignInTimeoutMs, true);
    QString why;
    const std::optional<QJsonObject> reply = replyObject(response, &why);
    if (!reply) {
        setError(QStringLiteral("Не удалось подключиться к серверу Sorvane (") + why + QLatin1Char(')'));
        m_loading = false;
        Q_EMIT changed();
        co_return false;
    }
    // Registration is accepted with 201 and login with 200. A 200 answer to a registration
    // therefore takes the error path below.
    if (response.status == (registration ? 201 : 200) && succeeded(*reply)) {
        const QJsonValue token = reply->value(QStringLiteral("token"));
        m_token = token.isString() ? std::optional(token.toString()) : std::nullopt;
        m_user = replyUser(*reply);
        // A failed write is only logged: the token in memory keeps this session signed in, but the
        // next start will not find the new token in the store.
        if (m_token && !co_await SecretStore::instance().write(key(kTokenKey), *m_token))
            qDebug().noquote() << kLog + QStringLiteral("Could not store the account token");
        storeUser();
        m_loading = false;
        Q_EMIT changed();
        co_return true;
    }
    // The server's own text is preferred, and the fixed message fills in when the reply has none.
    setError(replyError(*reply).value_or(registration ? QStringLiteral("Ошибка при регистрации")
                                                      : QStringLiteral("Неверный логин или пароль")));
    m_loading = false;
    Q_EMIT changed();
    co_return false;
}

QCoro::Task<bool> SorvaneAccountService::registerAccount(QString username, QString password,
                                                         std::optional<QString> email,
                                                         std::optional<QString> displayName) {
    // Set and announced before the first wait, so the views can show progress while the device id
    // is still being read.
    m_loading = true;
    setError(std::nullopt);
    Q_EMIT changed();
    const QString hwid = co_await DeviceIdService::getHWID();
    account::OrderedMembers members;
    members.append({QStringLiteral("username"), username});
    // An absent email or display name is left out of the body, not sent as null. The members go
    // out in the order they are appended.
    if (email) members.append({QStringLiteral("email"), *email});
    members.append({QStringLiteral("password"), password});
    if (displayName) members.append({QStringLiteral("displayName"), *displayName});
    members.append({QStringLiteral("hwid"), hwid});
    // The device id travels twice, in the body here and in the header that signIn() adds.
    co_return co_await signIn(true, "/auth/register", account::orderedJson(members), hwid);
}

QCoro::Task<bool> SorvaneAccountService::login(QString loginName, QString password) {
    m_loading = true;
    setError(std::nullopt);
    Q_EMIT changed();
    const QString hwid = co_await DeviceIdService::getHWID();
    // Only the login name is trimmed. Spaces in a password may be part of it, so it is sent as
    // typed.
    QByteArray body = account::orderedJson({{QStringLiteral("login"), loginName.trimmed()},
                                            {QStringLiteral("password"), password},
                                            {QStringLiteral("hwid"), hwid}});
    co_return co_await signIn(false, "/auth/login", std::move(body), hwid);
}

QCoro::Task<> SorvaneAccountService::logout() {
    // Without a token there is no session to end on the server, and only the local clean-up runs.
    if (m_token) {
        QPointer<SorvaneAccountService> self(this);
        HttpHeaders headers{{"Authorization", "Bearer " + m_token->toUtf8()}, {"Accept", "application/json"}};
        // The result is ignored on purpose of the flow: whether the server answers, refuses or
        // times out, the local sign-out below follows. The token must still be set at this point,
        // since the header is built from it.
        co_await send("POST", QStringLiteral("/auth/logout"), std::move(headers), {}, kLogoutTimeoutMs, true);
        if (!self) co_return;
    }
    m_token.reset();
    m_user.reset();
    m_error.reset();
    co_await SecretStore::instance().remove(key(kTokenKey));
    auto& settings = SettingsStore::instance();
    // The token's key is removed from the settings as well. A value left there in the clear would
    // be picked up by readSecret() on the next init() and bring the sign-in back.
    settings.remove(key(kTokenKey));
    settings.remove(key(kUserKey));
    Q_EMIT changed();
}

QCoro::Task<bool> SorvaneAccountService::updateProfile(QString displayName, QString username, QString bio) {
    // Leaves before the flag and the error are touched, so a call without a token emits no signal.
    if (!m_token) co_return false;
    m_loading = true;
    setError(std::nullopt);
    Q_EMIT changed();
    HttpHeaders headers{{"Authorization", "Bearer " + m_token->toUtf8()}, {"Content-Type", "application/json"},
                        {"Accept", "application/json"}};
    // All three members are always written, even when empty, so an emptied bio reaches the server
    // as an empty text.
    QByteArray body = account::orderedJson({{QStringLiteral("displayName"), displayName},
                                            {QStringLiteral("username"), username},
                                            {QStringLiteral("bio"), bio}});
    const HttpResponse response = co_await send("PUT", QStringLiteral("/auth/profile"), std::move(headers),
                                                std::move(body), kProfileTimeoutMs, true);
    QString why;
    const std::optional<QJsonObject> reply = replyObject(response, &why);
    bool ok = false;
    if (!reply) {
        setError(QStringLiteral("Сетевая ошибка: ") + why);
    } else if (response.status == 200 && succeeded(*reply)) {
        // A success reply without a user still counts as success. m_user then keeps its earlier
        // values until a later reply brings a record.
        if (auto user = replyUser(*reply)) m_user = std::move(user);
        storeUser();
        ok = true;
    } else {
        setError(replyError(*reply).value_or(QStringLiteral("Ошибка при обновлении профиля")));
    }
    m_loading = false;
    Q_EMIT changed();
    co_return ok;
}

QCoro::Task<HttpResponse> SorvaneAccountService::sendAvatar(QString path, QString filePath) {
    HttpResponse response;
    const QUrl url(SorvaneApiConfig::baseUrl() + path);
    // The upload goes through postMultipart() and not through send(), so the credentials rule has
    // to be applied here too. A change to the rule's use in send() needs the same change here.
    if (!mayCarryCredentials(HttpClientFactory::rewrite(url))) {
        response.error = QNetworkReply::ProtocolUnknownError;
        response.errorString = QStringLiteral("credentials are not sent over plain http to ") + url.host();
        co_return response;
    }
    MultipartUpload upload;
    upload.fileField = QByteArrayLiteral("avatar");
    upload.filePath = filePath;
    upload.headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + m_token.value_or(QString()).toUtf8()});
    upload.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    // The limit covers sending the file and the arrival of the status; the body has the upload's own.
    upload.headTimeoutMs = kAvatarTimeoutMs;
    response = co_await postMultipart(m_client, url, std::move(upload));
    co_return response;
}

QCoro::Task<bool> SorvaneAccountService::uploadAvatar(QString filePath) {
    if (!m_token) co_return false;
    m_loading = true;
    setError(std::nullopt);
    Q_EMIT changed();
    // An upload can take long, so the service may be gone when it ends. In that case the result is
    // false and no member is touched.
    QPointer<SorvaneAccountService> self(this);
    const HttpResponse response = co_await sendAvatar(QStringLiteral("/auth/avatar"), filePath);
    if (!self) co_return false;
    QString why;
    const std::optional<QJsonObject> reply = replyObject(response, &why);
    bool ok = false;
    if (!reply) {
        setError(QStringLiteral("Ошибка загрузки аватара: ") + why);
    } else if (response.status == 200 && succeeded(*reply)) {
        // Only a user record from the server changes the avatar shown. A success reply without one
        // still returns true and leaves m_user and its stored copy alone.
        if (auto user = replyUser(*reply)) {
            m_user = std::move(user);
            storeUser();
        }
        ok = true;
    } else {
        setError(replyError(*reply).value_or(QStringLiteral("Ошибка при загрузке аватара")));
    }
    // A failed upload keeps the avatar the server has: the local picture is never taken for it.
    m_loading = false;
    Q_EMIT changed();
    co_return ok;
}

QByteArray SorvaneAccountService::snapshotJson(const std::optional<QString>& activeThemeId,
                                               const QJsonArray& favoriteArtists, const QJsonArray& favorites,
                                               const std::optional<QString>& soundCloudToken,
                                               const std::optional<QString>& spotifyRefreshToken,
                                               const std::optional<QString>& yandexToken, const QDateTime& at,
                                               bool withTokens) {
    // Without tokens the three members are still present as null, so both forms of the snapshot
    // have the same keys in the same order.
    const auto token = [withTokens](const std::optional<QString>& value) {
        return withTokens ? optionalText(value) : QJsonValue();
    };
    // The time has milliseconds from the clock followed by three literal zeros, giving six
    // fractional digits: 14:03:05.120 is written as 14:03:05.120000.
    return account::orderedJson({
        {QStringLiteral("soundcloud_token"), token(soundCloudToken)},
        {QStringLiteral("yandex_token"), token(yandexToken)},
        {QStringLiteral("spotify_refresh_token"), token(spotifyRefreshToken)},
        {QStringLiteral("active_theme_id"), optionalText(activeThemeId)},
        {QStringLiteral("favorites"), favorites},
        {QStringLiteral("favorite_artists"), favoriteArtists},
        {QStringLiteral("updated_at"), at.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000"))},
    });
}

QCoro::Task<bool> SorvaneAccountService::backupToCloud(std::optional<QString> activeThemeId,
                                                       QJsonArray favoriteArtists, QJsonArray favorites,
                                                       std::optional<QString> soundCloudToken,
                                                       std::optional<QString> spotifyRefreshToken,
                                                       std::optional<QString> yandexToken) {
    if (!m_user || !m_token) co_return false;
    // Copied before the secret store is awaited. A sign-out during that wait empties m_token, and
    // reading it afterwards would be undefined behaviour.
    const QString bearer = *m_token;
    // One time for both snapshots, so the local and the remote copy carry the same "updated_at".
    const QDateTime now = QDateTime::currentDateTime();
    // This computer keeps the whole snapshot in its secret store; the server never sees a service token.
    const QByteArray local = snapshotJson(activeThemeId, favoriteArtists, favorites, soundCloudToken,
                                          spotifyRefreshToken, yandexToken, now, true);
    const QByteArray remote = snapshotJson(activeThemeId, favoriteArtists, favorites, soundCloudToken,
                                           spotifyRefreshToken, yandexToken, now, false);
    // Stored before the request, so the local copy exists even when the server cannot be reached.
    // A failed write is logged and the upload goes ahead, as the return value speaks for the
    // server alone.
    if (!co_await SecretStore::instance().write(key(kBackupKey), QString::fromUtf8(local)))
        qDebug().noquote() << kLog + QStringLiteral("Backup warning: the local copy could not be stored");
    HttpHeaders headers{{"Authorization", "Bearer " + bearer.toUtf8()}, {"Content-Type", "application/json"},
                        {"Accept", "application/json"}};
    const HttpResponse response = co_await send("POST", QStringLiteral("/users/preferences"), std::move(headers),
                                                remote, kPreferencesTimeoutMs, true);
    if (response.status == 200 || response.status == 201) {
        // A body that says the snapshot was not stored outweighs the status.
        const QJsonObject reply = QJsonDocument::fromJson(response.body).object();
        const QJsonValue success = reply.value(QStringLiteral("success"));
        // Only an explicit false means the snapshot was not stored. An empty body, one that is not
        // JSON, or an object without a boolean "success" leaves the decision to the status, so 201
        // with no body returns true.
        if (!success.isBool() || success.toBool()) co_return true;
        qDebug().noquote() << kLog + QStringLiteral("Backup warning: the server did not store it: ") +
                                  replyError(reply).value_or(QStringLiteral("no reason given"));
        co_return false;
    }
    // Not reaching the server is a failed backup too; the local copy above stays.
    if (response.status == 0) qDebug().noquote() << kLog + QStringLiteral("Backup warning: ") + response.errorString;
    co_return false;
}

QCoro::Task<std::optional<QJsonObject>> SorvaneAccountService::restoreFromCloud() {
    // A signed-in user is required even for the local copy, so a signed-out call returns none
    // without looking in the secret store.
    if (!m_user || !m_token) co_return std::nullopt;
    HttpHeaders headers{{"Authorization", "Bearer " + m_token->toUtf8()}, {"Accept", "application/json"}};
    const HttpResponse response =
        co_await send("GET", QStringLiteral("/users/preferences"), std::move(headers), {}, kPreferencesTimeoutMs, true);
    if (response.status == 200) {
        QString why;
        if (const auto object = parseJsonObject(response.body, &why)) {
            const QJsonValue inner = object->value(QStringLiteral("preferences"));
            // Three shapes are told apart. An object under "preferences" is unwrapped, a reply
            // where it is missing or null is taken as the snapshot itself, and any other type,
            // such as a text, is logged and leads to the local copy.
            if (inner.isObject()) co_return inner.toObject();
            if (inner.isUndefined() || inner.isNull()) co_return *object;
            qDebug().noquote() << kLog + QStringLiteral("Restore warning: \"preferences\" is not an object");
        } else {
            qDebug().noquote() << kLog + QStringLiteral("Restore warning: ") + why;
        }
    } else if (response.status == 0) {
        qDebug().noquote() << kLog + QStringLiteral("Restore warning: ") + response.errorString;
    }
    // Reached after every outcome that gave no usable server snapshot, including a refusal such as
    // 401. The local copy can hold the service tokens, which backupToCloud() sends to the server
    // as null, so callers may get tokens from this path.
    const std::optional<QString> local = co_await readSecret(key(kBackupKey));
    if (!local) co_return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(local->toUtf8());
    // A stored text that does not parse as an object counts as no backup.
    if (!document.isObject()) co_return std::nullopt;
    co_return document.object();
}

}  // namespace sorvane
