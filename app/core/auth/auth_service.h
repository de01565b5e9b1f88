#pragma once

#include "core/models/soundcloud_user.h"
#include "core/platform/observable_service.h"
#include "core/web_clients/soundcloud_session.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

class QNetworkAccessManager;

namespace sorvane {

class ClientIdProvider;

// The SoundCloud sign-in: the OAuth token, the "datadome" cookie that SoundCloud's bot filter sets, and
// the account the token belongs to. Token and cookie live in the SecretStore ("sc_oauth_token",
// "sc_datadome"); a value an older release left in the settings file is moved there on first read.
// SoundCloud counts as signed in when both the token and the verified user are present.
class AuthService : public sorvane::ObservableService, public SoundCloudSession {
    Q_OBJECT
    Q_PROPERTY(QString token READ tokenText NOTIFY changed)
    Q_PROPERTY(QVariant user READ userValue NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY changed)

public:
    static constexpr const char* kTokenKey = "sc_oauth_token";
    static constexpr const char* kDatadomeKey = "sc_datadome";
    static constexpr int kValidateTimeoutMs = 8000;
    static constexpr int kVerifyTimeoutMs = 10000;

    explicit AuthService(ClientIdProvider* clientIds, QObject* parent = nullptr);
    AuthService(ClientIdProvider* clientIds, QNetworkAccessManager* client, QObject* parent = nullptr);

    // Reads the stored sign-in; with `validate`, loads the profile (8 s) and signs out when SoundCloud
    // rejects the token. Notifies at its start and its end; never throws.
    QCoro::Task<> initialize(bool validate = true);
    // A bare token, "OAuth <token>", or a cookie text holding "oauth_token=" and/or "datadome=".
    // Verifies it against the account profile; true when it was accepted and stored. A rejected token
    // leaves the previous sign-in as it was. Never throws.
    QCoro::Task<bool> setToken(const QString& text, std::optional<QString> datadome = std::nullopt);
    // Forgets token, user and cookie, in memory and in storage. No request goes to SoundCloud.
    QCoro::Task<> logout();

    const std::optional<QString>& token() const override { return m_token; }
    const std::optional<SoundCloudUser>& user() const override { return m_user; }
    const std::optional<QString>& datadome() const override { return m_datadome; }
    bool isLoading() const { return m_loading; }
    bool isAuthenticated() const override { return m_token.has_value() && m_user.has_value(); }
    ClientIdProvider* clientIdProvider() const { return m_clientIds; }

    QString tokenText() const { return m_token.value_or(QString()); }
    QVariant userValue() const { return m_user ? QVariant::fromValue(*m_user) : QVariant(); }

    struct Credentials {
        QString token;
        std::optional<QString> datadome;
    };
    // How setToken reads its text.
    static Credentials parseTokenText(const QString& text, std::optional<QString> datadome);

private:
    struct ProfileAnswer {
        int status = 0;
        std::optional<SoundCloudUser> user;
        QString error;
    };
    QCoro::Task<ProfileAnswer> fetchProfile(QString token, std::optional<QString> datadome, int timeoutMs);
    QCoro::Task<std::optional<QString>> readStored(const QString& key);
    void setLoading(bool loading);

    ClientIdProvider* m_clientIds;
    QNetworkAccessManager* m_client;
    std::optional<QString> m_token;
    std::optional<QString> m_datadome;
    std::optional<SoundCloudUser> m_user;
    bool m_loading = false;
};

}  // namespace sorvane
