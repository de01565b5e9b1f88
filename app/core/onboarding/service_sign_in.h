#pragma once

#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace sorvane {

class AuthService;
class SpotifyAuthService;
class YandexAuthService;
class YouTubeAuthService;

// One streaming service as the setup's sign-in card sees it: whether it is signed in, the account
// line, and the sign-in and sign-out operations of its sign-in service. changed() follows the
// service's own notifications.
class ServiceSignIn : public sorvane::ObservableService {
    Q_OBJECT
public:
    using ObservableService::ObservableService;
    virtual bool isSignedIn() const = 0;
    // The account's name while signed in; the card's fall-back line when the service has none.
    virtual QString accountLine() const = 0;
    // Completes when the sign-in flow has ended, signed in or not. Never throws.
    virtual QCoro::Task<> signIn() = 0;
    virtual QCoro::Task<> signOut() = 0;
    // Whether the last sign-in that did not finish failed on the network rather than in the browser.
    virtual bool lastSignInFailedOnNetwork() const { return false; }
};

// A service whose sign-in is not part of this build: always signed out, and a sign-in only logs.
class UnavailableSignIn : public ServiceSignIn {
    Q_OBJECT
public:
    UnavailableSignIn(QString serviceName, QObject* parent = nullptr)
        : ServiceSignIn(parent), m_name(std::move(serviceName)) {}
    bool isSignedIn() const override { return false; }
    QString accountLine() const override { return {}; }
    QCoro::Task<> signIn() override;
    QCoro::Task<> signOut() override { co_return; }

private:
    QString m_name;
};

// SoundCloud: signed in when the sign-in state holds both a token and the verified user. Signing in
// opens the web sign-in dialog and hands its token (and the "datadome" cookie) to the sign-in state.
class SoundCloudSignIn : public ServiceSignIn {
    Q_OBJECT
public:
    // Shows the dialog; answers the map with "oauth_token" and "datadome", or none when closed.
    using DialogHook = std::function<QCoro::Task<std::optional<QVariantMap>>()>;

    explicit SoundCloudSignIn(AuthService* auth, QObject* parent = nullptr);
    bool isSignedIn() const override;
    QString accountLine() const override;
    QCoro::Task<> signIn() override;
    QCoro::Task<> signOut() override;

    // Installed by the sign-in dialog's module; without it a sign-in only logs.
    static void setDialogHook(DialogHook hook);

private:
    QPointer<AuthService> m_auth;
};

// Spotify: signed in while the sign-in service holds an access token; the account line is its user's
// display name ("Spotify User" while only a token is known). Signing in runs the browser sign-in.
class SpotifySignIn : public ServiceSignIn {
    Q_OBJECT
public:
    explicit SpotifySignIn(SpotifyAuthService* auth, QObject* parent = nullptr);
    bool isSignedIn() const override;
    QString accountLine() const override;
    QCoro::Task<> signIn() override;
    QCoro::Task<> signOut() override;
    bool lastSignInFailedOnNetwork() const override;

private:
    QPointer<SpotifyAuthService> m_auth;
};

// Yandex Music: signed in while the sign-in service holds a token; the account line is the profile's
// name. Signing in runs the login flow (its dialogs), signing out forgets the token.
class YandexSignIn : public ServiceSignIn {
    Q_OBJECT
public:
    // Runs the login flow; answers true when it signed in.
    using FlowHook = std::function<QCoro::Task<bool>()>;

    explicit YandexSignIn(YandexAuthService* auth, QObject* parent = nullptr);
    bool isSignedIn() const override;
    QString accountLine() const override;
    QCoro::Task<> signIn() override;
    QCoro::Task<> signOut() override;

    // Installed by the sign-in dialogs' module; without it a sign-in only logs.
    static void setFlowHook(FlowHook hook);

private:
    QPointer<YandexAuthService> m_auth;
};

// YouTube Music: signed in by Google (a refresh token) or by the browser cookies; the account line is
// the channel's title, else "Аккаунт подключен". Signing in runs the Google sign-in in the browser.
class YouTubeSignIn : public ServiceSignIn {
    Q_OBJECT
public:
    explicit YouTubeSignIn(YouTubeAuthService* auth, QObject* parent = nullptr);
    bool isSignedIn() const override;
    QString accountLine() const override;
    QCoro::Task<> signIn() override;
    QCoro::Task<> signOut() override;
    bool lastSignInFailedOnNetwork() const override;

private:
    QPointer<YouTubeAuthService> m_auth;
};

// Where the setup's cards get their services. The sign-in module installs a factory per card when it
// is part of the build; until then YouTube Music follows its sign-in service, and Spotify, Yandex Music
// and SoundCloud the service tree's sign-in services (Spotify and Yandex are unavailable without one).
namespace service_sign_ins {
using Factory = std::function<ServiceSignIn*(QObject* parent)>;
// Card 0 YouTube Music, 1 Spotify, 2 Yandex Music, 3 SoundCloud.
void setFactory(int card, Factory factory);
ServiceSignIn* make(int card, QObject* parent);
}  // namespace service_sign_ins

}  // namespace sorvane
