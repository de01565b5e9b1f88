#pragma once

#include "core/models/sorvane_user.h"
#include "core/platform/http_client.h"
#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <optional>

class QNetworkAccessManager;

namespace sorvane {

// The user's account on the product's web service: the bearer token, the signed-in user, a loading
// flag and the last error text for the user. Every address is built from SorvaneApiConfig at the moment
// of the request. No operation throws: each reports success as a truth value and leaves a text in
// error().
//
// Storage: the token in the SecretStore under "sorvane_account_token" (a value an older release left in
// the settings file is still read, and moved), the user as JSON text in the settings under
// "sorvane_account_user"; both written on a sign-in and removed together on sign-out. The last
// preferences snapshot lives in the SecretStore under "sorvane_cloud_sync_backup".
//
// Credentials (the token, a password) go only over https, or over plain http to this machine: a host
// that the API rules would reach by plain http elsewhere gets no request at all.
class SorvaneAccountService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(QVariant currentUser READ currentUserValue NOTIFY changed)
    Q_PROPERTY(QString token READ tokenText NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY changed)

public:
    static constexpr const char* kTokenKey = "sorvane_account_token";
    static constexpr const char* kUserKey = "sorvane_account_user";
    static constexpr const char* kBackupKey = "sorvane_cloud_sync_backup";
    static constexpr const char* kDeviceHeader = "X-Device-HWID";

    static constexpr int kSignInTimeoutMs = 15000;
    static constexpr int kRefreshTimeoutMs = 10000;
    static constexpr int kLogoutTimeoutMs = 5000;
    static constexpr int kProfileTimeoutMs = 15000;
    static constexpr int kAvatarTimeoutMs = 30000;
    static constexpr int kPreferencesTimeoutMs = 8000;

    static SorvaneAccountService& instance();
    // Drops the process-wide instance (a restart in tests); nothing of it may still be running.
    static void resetInstance();

    const std::optional<SorvaneUser>& currentUser() const { return m_user; }
    const std::optional<QString>& token() const { return m_token; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    bool isAuthenticated() const { return m_user.has_value() && m_token.has_value(); }

    QVariant currentUserValue() const { return m_user ? QVariant::fromValue(*m_user) : QVariant(); }
    QString tokenText() const { return m_token.value_or(QString()); }
    QString errorText() const { return m_error.value_or(QString()); }
    // The user as the shell's views read it: id, username, displayName, avatarUrl (resolved), bio; empty
    // when signed out.
    QVariantMap userMap() const;

    // Restores the stored sign-in; with a token and a user stored, shows that user and starts the refresh
    // without waiting for it. May be called again to reload.
    QCoro::Task<> init();
    QCoro::Task<bool> registerAccount(QString username, QString password, std::optional<QString> email,
                                      std::optional<QString> displayName);
    QCoro::Task<bool> login(QString login, QString password);
    // GET /auth/me with the token: a user in a 200 answer replaces the current one, 401/403 signs out,
    // anything else leaves the sign-in as it is.
    QCoro::Task<> refreshMe();
    // Always ends signed out; the server is told when it can be reached (at most 5 s).
    QCoro::Task<> logout();
    QCoro::Task<bool> updateProfile(QString displayName, QString username, QString bio);
    // Uploads a local image file. On success the server's user record (when the answer carries one)
    // becomes the current user; on any failure the previous avatar stays and error() says why.
    QCoro::Task<bool> uploadAvatar(QString filePath);

    // Keeps the snapshot on this computer, then sends it to the account without the three service
    // tokens (they stay on this computer). True only when the server stored it (200 or 201).
    QCoro::Task<bool> backupToCloud(std::optional<QString> activeThemeId, QJsonArray favoriteArtists,
                                    QJsonArray favorites, std::optional<QString> soundCloudToken,
                                    std::optional<QString> spotifyRefreshToken, std::optional<QString> yandexToken);
    // The server's snapshot, else the copy of the last backup on this computer, else none.
    QCoro::Task<std::optional<QJsonObject>> restoreFromCloud();

    // The snapshot text of a backup: the members in their fixed order, "updated_at" as local time
    // without a zone. `withTokens` false writes the three token members as null.
    static QByteArray snapshotJson(const std::optional<QString>& activeThemeId, const QJsonArray& favoriteArtists,
                                   const QJsonArray& favorites, const std::optional<QString>& soundCloudToken,
                                   const std::optional<QString>& spotifyRefreshToken,
                                   const std::optional<QString>& yandexToken, const QDateTime& at, bool withTokens);

    // Whether a request carrying credentials may go to `url` (after the app-wide rewrite): https, or
    // plain http to this machine only.
    static bool mayCarryCredentials(const QUrl& url);

private:
    SorvaneAccountService();

    QCoro::Task<HttpResponse> send(QByteArray method, QString path, HttpHeaders headers, QByteArray body,
                                   int timeoutMs, bool carriesCredentials);
    QCoro::Task<HttpResponse> sendAvatar(QString path, QString filePath);
    QCoro::Task<bool> signIn(bool registration, QByteArray path, QByteArray body, QString hwid);
    QCoro::Task<std::optional<QString>> readSecret(const QString& key);
    void storeUser();
    void setError(std::optional<QString> text);

    QNetworkAccessManager* m_client;
    std::optional<SorvaneUser> m_user;
    std::optional<QString> m_token;
    std::optional<QString> m_error;
    bool m_loading = false;
};

}  // namespace sorvane
