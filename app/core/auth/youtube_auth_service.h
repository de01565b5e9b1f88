#pragma once

#include "core/web_clients/youtube_cookie_service.h"
#include "core/auth/web_sign_in_rules.h"
#include "core/auth/youtube_playlist_item.h"
#include "core/models/track.h"
#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QTimer;

namespace sorvane {

// The user's YouTube sign-in: Google OAuth (authorization code with PKCE, in the system browser) for
// the Data API, and the cookie sign-in of the music site's internal API ("InnerTube"), captured from
// a dedicated browser window over its DevTools endpoint (or read from its profile by yt-dlp). It keeps
// the channel's title, avatar and id and the user's playlists, and reads the account library.
//
// Tokens and the custom client secret live in the secret store; the built-in client id and secret are
// settings with the application's own as defaults. No operation throws: failures are logged and give
// false, none or the state as it was.
class YouTubeAuthService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString channelTitle READ channelTitleText NOTIFY changed)
    Q_PROPERTY(QString channelAvatar READ channelAvatarText NOTIFY changed)

public:
    static constexpr const char* kAccessTokenKey = "yt_oauth_access_token";
    static constexpr const char* kRefreshTokenKey = "yt_oauth_refresh_token";
    static constexpr const char* kExpiresAtKey = "yt_oauth_expires_at";
    static constexpr const char* kChannelTitleKey = "yt_channel_title";
    static constexpr const char* kChannelAvatarKey = "yt_channel_avatar";
    static constexpr const char* kChannelIdKey = "yt_channel_id";
    static constexpr const char* kInnerTubeLoggedInKey = "yt_innertube_logged_in";
    static constexpr const char* kCustomClientIdKey = "yt_custom_client_id";
    static constexpr const char* kCustomClientSecretKey = "yt_custom_client_secret";
    static constexpr const char* kUserPlaylistsKey = "sorvane_cached_yt_user_playlists";
    static constexpr const char* kImportedPlaylistsKey = "sorvane_imported_yt_playlists";

    // The application's Google registration: the id is a setting, the secret lives in the secret store.
    static constexpr const char* kClientIdKey = "sorvane_youtube_client_id";
    static constexpr const char* kClientSecretKey = "sorvane_youtube_client_secret";
    static constexpr const char* kDefaultClientId = "517203948661-k2vq8zn0w4hty6rj1cmxp9fel3usdb7a.apps.googleusercontent.com";
    static constexpr const char* kDefaultClientSecret = "QWTLMZ-Rk4pVt9_Xb2nHs7LqW3eCz8uJf6a";

    // Hosts (scheme and host, optionally a port).
    static constexpr const char* kAuthHostKey = "sorvane_google_oauth_host";
    static constexpr const char* kDefaultAuthHost = "https://accounts.google.com";
    static constexpr const char* kTokenHostKey = "sorvane_google_token_host";
    static constexpr const char* kDefaultTokenHost = "https://oauth2.googleapis.com";
    static constexpr const char* kApiHostKey = "sorvane_google_api_host";
    static constexpr const char* kDefaultApiHost = "https://www.googleapis.com";
    static constexpr const char* kImageHostKey = "sorvane_youtube_image_host";
    static constexpr const char* kDefaultImageHost = "https://i.ytimg.com";
    // The dedicated browser by path; found on PATH when empty.
    static constexpr const char* kBrowserPathKey = "sorvane_youtube_browser_path";

    static constexpr quint16 kOAuthPort = 8998;
    static constexpr int kOAuthWaitMs = 300'000;
    static constexpr int kTokenRequestMs = 15000;
    static constexpr int kDataApiMs = 15000;
    static constexpr int kAccountMenuMs = 8000;
    static constexpr int kBrowseMs = 10000;
    static constexpr int kReaderMs = 10000;
    static constexpr int kPollMs = 1500;
    static constexpr quint16 kFallbackCdpPort = 9889;
    static constexpr int kYtDlpMs = 10000;
    // How long the browser may take to end after being asked to close before its group is killed.
    static constexpr int kBrowserExitGraceMs = 2000;

    static YouTubeAuthService& instance();
    // Drops the process-wide service (a restart in tests); a running browser is killed.
    static void resetInstance();
    // Without `network` the service makes its own through the application's HTTP client set-up.
    void setNetworkForTesting(QNetworkAccessManager* network);

    ~YouTubeAuthService() override;

    QCoro::Task<> init();
    QCoro::Task<bool> loginWithBrowser();
    QCoro::Task<bool> refreshAccessToken();
    QCoro::Task<std::optional<QString>> getValidAccessToken();
    QCoro::Task<> setCustomCredentials(std::optional<QString> clientId, std::optional<QString> clientSecret);
    QCoro::Task<> logout();

    // ---- the dedicated browser
    static std::optional<QString> findDedicatedBrowserPath();
    QCoro::Task<bool> launchDedicatedBrowser();
    QCoro::Task<bool> extractCookiesFromDedicatedBrowser(bool closeBrowser);
    QCoro::Task<> closeDedicatedBrowser();

    // ---- the account library
    QCoro::Task<QList<YouTubePlaylistItem>> fetchUserPlaylists();
    QCoro::Task<QList<YouTubePlaylistItem>> fetchUserPlaylistsViaInnerTube();
    QCoro::Task<TrackList> fetchLikedTracks();
    QCoro::Task<TrackList> fetchLikedTracksViaInnerTube();
    QCoro::Task<TrackList> fetchPlaylistTracks(QString playlistId);
    QCoro::Task<TrackList> fetchTracksViaInnerTube(QString browseId, int limit = 100);
    QList<YouTubePlaylistItem> allPlaylists() const { return m_importedPlaylists + m_userPlaylists; }

    // ---- state
    bool isOAuthAuthenticated() const { return m_refreshToken && !m_refreshToken->trimmed().isEmpty(); }
    bool isInnerTubeAuthenticated() const;
    bool isAuthenticated() const { return isOAuthAuthenticated() || isInnerTubeAuthenticated(); }
    bool isLoading() const { return m_loading; }
    // The last browser sign-in ended because the token host could not be reached or failed (not the user's doing).
    bool signInFailedOnNetwork() const { return m_signInNetworkFailure; }
    bool innerTubeLoggedIn() const { return m_innerTubeLoggedIn; }
    std::optional<QString> accessToken() const { return m_accessToken; }
    std::optional<QString> refreshToken() const { return m_refreshToken; }
    std::optional<QDateTime> expiresAt() const { return m_expiresAt; }
    std::optional<QString> channelTitle() const { return m_channelTitle; }
    std::optional<QString> channelAvatar() const { return m_channelAvatar; }
    std::optional<QString> channelId() const { return m_channelId; }
    std::optional<QString> customClientId() const { return m_customClientId; }
    std::optional<QString> customClientSecret() const { return m_customClientSecret; }
    const QList<YouTubePlaylistItem>& userPlaylists() const { return m_userPlaylists; }
    const QList<YouTubePlaylistItem>& importedPlaylists() const { return m_importedPlaylists; }
    bool browserRunning() const { return m_browserProcess != nullptr; }
    std::optional<quint16> cdpPort() const { return m_cdpPort; }
    QString channelTitleText() const { return m_channelTitle.value_or(QString()); }
    QString channelAvatarText() const { return m_channelAvatar.value_or(QString()); }

    static QString authHost();
    static QString tokenHost();
    static QString apiHost();
    static QString imageHost();
    // The browser's arguments for a profile folder and DevTools port.
    static QStringList browserArguments(const QString& profileDir, quint16 port);

    // ---- the answers' walks (pure; also for recorded answers in tests)
    // The first object under "activeAccountHeaderRenderer", depth-first.
    static std::optional<QJsonObject> findActiveAccountHeader(const QJsonValue& answer);
    static QList<YouTubePlaylistItem> parseLikedPlaylists(const QJsonValue& answer);
    static TrackList parseInnerTubeTracks(const QJsonValue& answer, int limit, const QString& imageHost);
    static QList<YouTubePlaylistItem> parseDataApiPlaylists(const QJsonObject& answer);  // throws on an item without a text id
    static TrackList parseDataApiPlaylistItems(const QJsonObject& answer);
    // Only the video site's and Google's cookies (the sites of the music, video and sign-in hosts),
    // keyed by domain and name (a later duplicate wins), as the jar takes them: Google's first, so a
    // cookie of the same name on the video site wins there.
    static CookieList siteCookies(const QList<websignin::Cookie>& cookies);
    static bool hasAuthTokens(const CookieList& cookies);
    // DevTools exchanges still on their way (each ends within its own limits).
    static int devToolsCallsInFlight();

private:
    YouTubeAuthService();
    friend struct std::default_delete<YouTubeAuthService>;

    struct InnerTubeAnswer {
        int status = 0;
        QJsonObject json;
        QString error;  // transport, time-out or JSON failure
    };

    QNetworkAccessManager* network();
    QString activeClientId() const;
    QCoro::Task<QString> activeClientSecret();
    void setLoading(bool loading);
    QCoro::Task<bool> fetchChannelProfile();
    QCoro::Task<> fetchChannelProfileViaInnerTube();
    void saveInnerTubeAuthState();
    void saveUserPlaylistsCache();
    void storeExpiry();
    QCoro::Task<> storeToken(QString key, QString value);
    QCoro::Task<InnerTubeAnswer> innerTubePost(QString endpoint, QJsonObject members, int timeoutMs, bool requireCookies);
    QCoro::Task<QList<YouTubePlaylistItem>> fetchUserPlaylistsViaGoogleApi();
    QCoro::Task<TrackList> fetchPlaylistTracksViaGoogleApi(QString playlistId, QString token);
    QCoro::Task<TrackList> fetchPlaylistTracksViaReader(QString playlistId);

    // dedicated browser steps
    static quint16 findFreePort();
    void startCdpPoller();
    void stopCdpPoller();
    QCoro::Task<> pollTick();
    QCoro::Task<std::optional<QString>> devToolsAddress(quint16 port, int attempts);
    QCoro::Task<std::optional<CookieList>> extractCookiesViaCdp(quint16 port, int* total = nullptr);
    QCoro::Task<> closeBrowserViaCdp(quint16 port);
    void killBrowserProcess();
    // Kills every browser this service started and waits for them (the service is going away).
    void endBrowserNow();
    QCoro::Task<bool> extractCookiesFromDiskFallback();
    void onBrowserExited(QProcess* process, int exitCode);

    QNetworkAccessManager* m_network = nullptr;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_refreshToken;
    std::optional<QDateTime> m_expiresAt;
    std::optional<QString> m_channelTitle;
    std::optional<QString> m_channelAvatar;
    std::optional<QString> m_channelId;
    bool m_innerTubeLoggedIn = false;
    QPointer<QProcess> m_browserProcess;
    std::optional<quint16> m_cdpPort;
    QTimer* m_cdpPoller = nullptr;
    std::optional<QString> m_customClientId;
    std::optional<QString> m_customClientSecret;
    bool m_loading = false;
    bool m_signInNetworkFailure = false;
    QList<YouTubePlaylistItem> m_userPlaylists;
    QList<YouTubePlaylistItem> m_importedPlaylists;
};

}  // namespace sorvane
