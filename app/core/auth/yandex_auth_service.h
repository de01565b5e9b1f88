#pragma once

#include "core/catalog_clients/yandex_token_source.h"
#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace sorvane {

// The account that a Yandex Music token belongs to ("result" of the account-status answer).
struct YandexUser {
    qint64 uid = 0;
    QString login = QStringLiteral("Yandex User");
    std::optional<QString> displayName;
    std::optional<QString> avatarUrl;
    bool hasPlus = false;

    QString name() const { return displayName && !displayName->isEmpty() ? *displayName : login; }
    static YandexUser fromJson(const QJsonObject& result);
};

// The device-code answer of the OAuth service.
struct YandexDeviceCode {
    QString deviceCode;
    QString userCode;
    QString verificationUrl;
    int expiresIn = 300;
    int interval = 5;

    // The verification page with the code filled in.
    QString directConfirmUrl() const { return verificationUrl + QStringLiteral("?user_code=") + userCode; }
    // Throws std::invalid_argument when "expires_in" or "interval" is present and not an integer.
    static YandexDeviceCode fromJson(const QJsonObject& json);
};

// Holds the Yandex Music OAuth token and its account. Signs in by the device code, by the browser and
// the loopback receiver, or by a token from elsewhere (pasted, from the embedded page, from a backup);
// every token is checked against the account status before it is kept. The token lives in the
// SecretStore under "ym_oauth_token". No operation throws: failures are logged and give none or false.
class YandexAuthService : public sorvane::ObservableService, public YandexTokenSource {
    Q_OBJECT
public:
    static constexpr const char* kTokenKey = "ym_oauth_token";
    static constexpr const char* kObsoleteServerPlusKey = "ym_use_server_plus";
    // The application's registration with the OAuth service: the id is a setting, the secret lives in
    // the secret store; both default to the application's own.
    static constexpr const char* kClientIdKey = "sorvane_yandex_client_id";
    static constexpr const char* kClientSecretKey = "sorvane_yandex_client_secret";
    static constexpr const char* kDefaultClientId = "f3d81a6c0e2947b5a1c8e0d47b2f9a13";
    static constexpr const char* kDefaultClientSecret = "a9e40c7d2f1b48e6b0d93c5a7e1f04b2";
    // Scheme and host (optionally a port) of the OAuth service and of the avatar service.
    static constexpr const char* kOAuthHostKey = "sorvane_yandex_oauth_host";
    static constexpr const char* kDefaultOAuthHost = "https://oauth.yandex.ru";
    static constexpr const char* kAvatarHostKey = "sorvane_yandex_avatar_host";
    static constexpr const char* kDefaultAvatarHost = "https://avatars.yandex.net";
    static constexpr const char* kDefaultVerificationUrl = "https://ya.ru/device";
    static constexpr const char* kUserAgent = "YandexMusic/2024.1 (Android)";
    // The two ways OAuth tokens of the service begin: the older form and the current one.
    static constexpr const char* kOldTokenPrefix = "AQAAAA";
    static constexpr const char* kTokenPrefix = "y0_";

    static constexpr int kInitLimitMs = 8000;
    static constexpr int kRefreshLimitMs = 10000;
    static constexpr std::chrono::milliseconds kBrowserWait{300'000};

    // The pause between two polls; tests replace it to drive the clock instead of waiting.
    using Sleeper = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    explicit YandexAuthService(QNetworkAccessManager* network = nullptr, QObject* parent = nullptr);
    ~YandexAuthService() override;

    QCoro::Task<> init(bool validate = true);
    QCoro::Task<std::optional<YandexUser>> refreshProfile();
    // Accepts a bare token, one in quotes or after "Bearer ", or a whole address holding "access_token=".
    QCoro::Task<bool> setToken(QString text);
    QCoro::Task<> logout();
    QCoro::Task<std::optional<YandexDeviceCode>> requestDeviceCode();
    // Polls until confirmed (then setToken), rejected, expired, or `stop` answers true (asked between
    // requests only).
    QCoro::Task<bool> pollDeviceToken(YandexDeviceCode code, std::function<bool()> stop);
    QCoro::Task<bool> loginWithBrowser();

    std::optional<QString> currentToken() const { return m_token; }
    const std::optional<YandexUser>& user() const { return m_user; }
    bool isLoading() const { return m_loading; }
    bool isAuthenticated() const { return m_token && !m_token->trimmed().isEmpty(); }
    bool hasPlus() const { return m_user && m_user->hasPlus; }

    // What setToken keeps of a pasted text (empty when nothing is left).
    static QString normalizeToken(const QString& text);
    // What the manual-entry dialog takes from the clipboard: an address with a token, or a token.
    static bool looksLikeToken(const QString& clipboardText);
    // The device-verification page without its scheme, as a user types it.
    static QString shortDeviceAddress(const QString& verificationUrl = QString::fromLatin1(kDefaultVerificationUrl));

    static QString oauthHost();
    static QString apiHost();
    static QString clientId();

    // Empties the fallback resolver's caches; installed by the application (failures are its own).
    void setCacheClearer(std::function<void()> clearer) { m_clearCaches = std::move(clearer); }
    void setSleeperForTesting(Sleeper sleeper) { m_sleeper = std::move(sleeper); }

    // YandexTokenSource, for the Yandex Music client.
    std::optional<QString> token() const override { return m_token; }
    std::optional<qint64> userId() const override;
    QCoro::Task<std::optional<qint64>> refreshUserId() override;
    void reportRejectedToken() override;

private:
    // The account status of `token`: a user, none when the service rejects the token (401/403), or
    // an error text (network, decoding, another status) in `error`.
    struct ProfileResult {
        std::optional<YandexUser> user;
        bool failed = false;
        QString error;
    };
    QCoro::Task<ProfileResult> fetchProfile(QString token, int timeoutMs);
    QCoro::Task<bool> exchangeCodeForToken(QString code, QString redirectUri);
    QCoro::Task<QString> clientSecret();
    void setLoading(bool loading);
    void clearResolverCaches();

    QNetworkAccessManager* m_network;
    std::optional<QString> m_token;
    std::optional<YandexUser> m_user;
    bool m_loading = false;
    std::function<void()> m_clearCaches;
    Sleeper m_sleeper;
};

}  // namespace sorvane
