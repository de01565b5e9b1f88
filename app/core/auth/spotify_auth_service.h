#pragma once

#include "core/catalog_clients/spotify_token_source.h"
#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace sorvane {

// Which Spotify client id signs in; stored by member name.
enum class SpotifyClientPreset { sorvaneServer, ncspot };

namespace spotify_presets {
QString name(SpotifyClientPreset preset);
std::optional<SpotifyClientPreset> fromName(const QString& name);
// The preset's built-in client id (for the server preset the default, whatever the server announces).
QString builtInClientId(SpotifyClientPreset preset);
// "ncspot (Web API)", or "Сервер Sorvane (" / "Sorvane Server (" with the first eight characters of the
// built-in id and "...)".
QString title(SpotifyClientPreset preset, bool english);
}  // namespace spotify_presets

struct SpotifyUser {
    QString displayName = QStringLiteral("Spotify User");
    std::optional<QString> imageUrl;
    QString product = QStringLiteral("free");

    bool isPremium() const { return product.toLower() == QLatin1String("premium"); }
    // The user shown while only a token is known.
    static SpotifyUser placeholder() { return {}; }
    // A "/v1/me" answer.
    static SpotifyUser fromJson(const QJsonObject& json);
};

// Signs the user in to Spotify with the authorization-code flow and PKCE in the system browser, keeps
// the tokens (in the SecretStore only), refreshes the access token when asked and holds the profile.
// The Spotify client takes tokenSource(). No operation throws: failures are logged and give false.
class SpotifyAuthService : public sorvane::ObservableService {
    Q_OBJECT
public:
    // Settings key of the accounts host: scheme and host, optionally a port.
    static constexpr const char* kAccountsHostKey = "sorvane_spotify_accounts_host";
    static constexpr const char* kDefaultAccountsHost = "https://accounts.spotify.com";

    static constexpr const char* kCustomClientIdKey = "sp_custom_client_id";
    static constexpr const char* kClientPresetKey = "sp_client_preset";
    static constexpr const char* kActiveClientIdKey = "sp_active_client_id";
    static constexpr const char* kAccessTokenKey = "sp_access_token";
    static constexpr const char* kRefreshTokenKey = "sp_refresh_token";
    static constexpr const char* kExpiresAtKey = "sp_expires_at";

    static constexpr const char* kServerClientId = "b1f0c9e2a7d34f58b06c1e9a2f7d4c30";
    static constexpr const char* kNcspotClientId = "e6a29d0c4b7f41e3a85d2c60f9b1e7a4";
    static constexpr const char* kLegacyClientId = "c07e4a1f9d2b46e8b3a50f7c1d9e2b68";

    static constexpr int kValidationLimitMs = 8000;
    static constexpr int kServerConfigLimitMs = 4000;

    // Without `network` the service makes its own through the application's HTTP client set-up.
    explicit SpotifyAuthService(QNetworkAccessManager* network = nullptr, QObject* parent = nullptr);
    ~SpotifyAuthService() override;

    // Loads the stored choice and tokens; with `validate` also asks the server's client id and checks
    // the sign-in (a refresh when the token has expired, else the profile), 8 s each.
    QCoro::Task<> init(bool validate = true);
    // True when signed in afterwards.
    QCoro::Task<bool> loginWithBrowser();
    // True when a new access token came; calls made while one runs share it.
    QCoro::Task<bool> refreshAccessToken();
    QCoro::Task<> logout();
    QCoro::Task<> setClientPreset(SpotifyClientPreset preset);
    void setCustomClientId(const QString& id);
    // Takes the token only when Spotify accepts it: a refused one leaves the current sign-in, in
    // memory and in storage, as it was.
    QCoro::Task<bool> setRefreshToken(QString token);

    // The profile, else the placeholder while a token is known, else none.
    std::optional<SpotifyUser> user() const;
    bool isPremium() const { return user() && user()->isPremium(); }
    bool isAuthenticated() const { return m_accessToken.has_value(); }
    std::optional<QString> accessToken() const { return m_accessToken; }
    std::optional<QString> refreshToken() const { return m_refreshToken; }
    // When the access token counts as expired (ms since the epoch): 60 s before its announced end.
    std::optional<qint64> expiresAtMs() const { return m_expiresAtMs; }
    std::optional<QString> customClientId() const { return m_customClientId; }
    QString serverClientId() const { return m_serverClientId; }
    SpotifyClientPreset preset() const { return m_preset; }
    bool isLoading() const { return m_loading; }
    // The last browser sign-in ended because the token host could not be reached or failed (not the user's doing).
    bool signInFailedOnNetwork() const { return m_signInNetworkFailure; }
    // The server's client id is being asked for (started by a validating init).
    bool isFetchingServerConfig() const { return m_fetchingServerConfig; }

    // What the Spotify client reads: the access token while it has not expired (so the client asks
    // for a refresh before the server refuses it), and the shared refresh.
    SpotifyTokenSource& tokenSource();

    static QString accountsHost();
    static QString apiHost();

private:
    struct PendingRefresh;
    class Tokens;

    QString clientId(bool includeActive = true);
    QCoro::Task<> fetchServerSpotifyConfig();
    QCoro::Task<bool> exchangeCodeForTokens(QString clientId, QString code, QString verifier, QString redirectUri);
    QCoro::Task<bool> refreshAccessTokenInternal();
    QCoro::Task<std::optional<SpotifyUser>> fetchProfile(QString token, int timeoutMs);
    QCoro::Task<> forgetTokens();
    void setLoading(bool loading);

    QNetworkAccessManager* m_network;
    std::unique_ptr<Tokens> m_tokens;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_refreshToken;
    std::optional<qint64> m_expiresAtMs;
    std::shared_ptr<PendingRefresh> m_pendingRefresh;
    std::optional<SpotifyUser> m_profile;
    std::optional<QString> m_customClientId;
    QString m_serverClientId = QString::fromLatin1(kServerClientId);
    SpotifyClientPreset m_preset = SpotifyClientPreset::ncspot;
    bool m_loading = false;
    bool m_signInNetworkFailure = false;
    bool m_trialRefresh = false;  // a candidate token is being tried: a refusal does not sign out
    bool m_fetchingServerConfig = false;
    // Bumped whenever the tokens are replaced or forgotten: a refresh started before applies nothing.
    quint64 m_session = 0;
};

}  // namespace sorvane
