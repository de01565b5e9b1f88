#pragma once

#include "core/platform/http_client.h"
#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <optional>

class QNetworkAccessManager;

namespace sorvane {

// An operation's outcome: the value, or the text for the user (the server's "error", else a worded
// status, else the transport's own description).
template <class T>
struct SocialResult {
    std::optional<T> value;
    QString error;

    bool ok() const { return value.has_value(); }
    static SocialResult success(T v) { return SocialResult{std::move(v), {}}; }
    static SocialResult failure(QString why) { return SocialResult{std::nullopt, std::move(why)}; }
};

// The social part of the product's web service: friends and requests, people search, public profiles,
// one-to-one conversations with enveloped messages (chat_envelope.h), the own profile's theme and banner.
// The lists stay the server's JSON objects. Nothing runs until the community window calls initialize();
// from then on a silent refresh runs every 10 s.
//
// Every REST call goes below SorvaneApiConfig::baseUrl() + "/social" with the account's bearer token;
// it succeeds only with a 2xx status and "success": true. Ids from outside are encoded as one path
// segment each.
//
// Storage: "sorvane_profile_theme_id" in the settings; the X25519 identity key pair in the SecretStore
// under "sorvane_social_x25519_" + user id (a value found in the clear in the settings is still read).
class SorvaneSocialService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(QVariantList friends READ friendValues NOTIFY changed)
    Q_PROPERTY(QVariantList requests READ requestValues NOTIFY changed)
    Q_PROPERTY(QVariantList conversations READ conversationValues NOTIFY changed)
    Q_PROPERTY(QVariantMap myProfile READ myProfileValue NOTIFY changed)
    Q_PROPERTY(QString profileThemeId READ profileThemeIdText NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(int requestCount READ requestCount NOTIFY changed)

public:
    static constexpr const char* kThemeKey = "sorvane_profile_theme_id";
    static constexpr const char* kDefaultThemeId = "preset_midnight_rain";
    static constexpr const char* kIdentityKeyPrefix = "sorvane_social_x25519_";
    static constexpr int kRequestTimeoutMs = 15000;
    static constexpr int kBannerTimeoutMs = 40000;
    static constexpr int kRefreshIntervalMs = 10000;

    static SorvaneSocialService& instance();
    // Drops the process-wide instance (a restart in tests).
    static void resetInstance();

    const QList<QJsonObject>& friends() const { return m_friends; }
    const QList<QJsonObject>& requests() const { return m_requests; }
    const QList<QJsonObject>& conversations() const { return m_conversations; }
    const std::optional<QJsonObject>& myProfile() const { return m_myProfile; }
    const std::optional<QString>& profileThemeId() const { return m_profileThemeId; }
    const std::optional<QString>& error() const { return m_error; }
    bool refreshRunning() const { return m_refreshTimer.isActive(); }

    QVariantList friendValues() const;
    QVariantList requestValues() const;
    QVariantList conversationValues() const;
    QVariantMap myProfileValue() const { return m_myProfile ? m_myProfile->toVariantMap() : QVariantMap(); }
    QString profileThemeIdText() const { return m_profileThemeId.value_or(QString()); }
    QString errorText() const { return m_error.value_or(QString()); }
    int requestCount() const { return int(m_requests.size()); }

    // Registers the chat key, loads the own profile and theme, refreshes the lists and (re)starts the
    // 10 s refresh. Without a token it does nothing; concurrent calls share one run. Never fails: a
    // failure is left in error().
    QCoro::Task<> initialize();
    // Both lists at once. A silent refresh that fails changes nothing and notifies nobody.
    QCoro::Task<> refresh(bool silent = false);

    QCoro::Task<SocialResult<QJsonObject>> profile(QString userId);
    QCoro::Task<SocialResult<QList<QJsonObject>>> searchUsers(QString query);
    QCoro::Task<SocialResult<bool>> addFriend(QString query);
    QCoro::Task<SocialResult<bool>> respondToRequest(QString requestId, bool accept);
    QCoro::Task<SocialResult<bool>> removeFriend(QString userId);
    // The conversation's id.
    QCoro::Task<SocialResult<QString>> openConversation(QString userId);
    // Messages created after `after` (sent in UTC), or all.
    QCoro::Task<SocialResult<QList<QJsonObject>>> fetchMessages(QString conversationId,
                                                                 std::optional<QDateTime> after = std::nullopt);
    // The stored message record.
    QCoro::Task<SocialResult<QJsonObject>> sendText(QString conversationId, QString text);
    QCoro::Task<SocialResult<QJsonObject>> sendJamInvite(QString conversationId, std::optional<QString> password,
                                                         QString roomCode, QString roomName);
    // The banner's address.
    QCoro::Task<SocialResult<QString>> uploadBanner(QString filePath);
    void setProfileTheme(const QString& themeId);

    // The envelope text for a plaintext; none when the key or the cipher fails.
    std::optional<QByteArray> encrypt(const QString& conversationId, const QByteArray& plaintext);
    QJsonObject decryptMessage(const QString& conversationId, const QJsonObject& payload);
    QByteArray conversationKey(const QString& conversationId);

    // Registers the public identity key; network failures are tried again 0.5 s and 1 s apart and
    // once more. The delays are for tests.
    QCoro::Task<SocialResult<bool>> ensureIdentityKeyWithRetry();
    void setRetryDelaysForTesting(int firstMs, int secondMs);
    void setRequestTimeoutForTesting(int ms) { m_requestTimeoutMs = ms; }

    void dispose();

    // For the views.
    Q_INVOKABLE void refreshFromView() { refresh(false); }

Q_SIGNALS:
    void initializeFinished();

private:
    SorvaneSocialService();

    struct Reply {
        std::optional<QJsonObject> object;
        QString error;
        bool network = false;  // no answer came (socket error, time-out)
    };
    QCoro::Task<Reply> request(QByteArray method, QString path, std::optional<QByteArray> body = std::nullopt,
                               QList<QPair<QString, QString>> query = {});
    QCoro::Task<> runInitialize();
    QCoro::Task<Reply> ensureIdentityKey();
    QCoro::Task<std::optional<QString>> readSecure(QString name);
    QCoro::Task<SocialResult<QJsonObject>> postMessage(QString conversationId, QByteArray plaintext);
    std::optional<QString> token() const;
    void setError(std::optional<QString> text);

    QNetworkAccessManager* m_client;
    QList<QJsonObject> m_friends;
    QList<QJsonObject> m_requests;
    QList<QJsonObject> m_conversations;
    QHash<QString, QByteArray> m_keys;
    std::optional<QJsonObject> m_myProfile;
    std::optional<QString> m_profileThemeId;
    std::optional<QString> m_error;
    QTimer m_refreshTimer;
    bool m_initializing = false;
    int m_retryFirstMs = 500;
    int m_retrySecondMs = 1000;
    int m_requestTimeoutMs = kRequestTimeoutMs;
};

// Holds nothing and does nothing: the player looks it up when it plays and pauses.
class SorvaneSpeakerService : public sorvane::ObservableService {
    Q_OBJECT
public:
    static SorvaneSpeakerService& instance();

private:
    SorvaneSpeakerService() = default;
};

}  // namespace sorvane
