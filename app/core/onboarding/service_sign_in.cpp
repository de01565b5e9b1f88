#include "service_sign_in.h"

#include "core/auth/auth_service.h"
#include "core/auth/spotify_auth_service.h"
#include "core/auth/yandex_auth_service.h"
#include "core/auth/youtube_auth_service.h"
#include "core/service_tree/service_tree.h"

#include <QDebug>

#include <array>

namespace sorvane {
namespace {

SoundCloudSignIn::DialogHook& dialogHook() {
    static SoundCloudSignIn::DialogHook hook;
    return hook;
}

YandexSignIn::FlowHook& flowHook() {
    static YandexSignIn::FlowHook hook;
    return hook;
}

}  // namespace

QCoro::Task<> UnavailableSignIn::signIn() {
    qDebug().noquote() << "[Onboarding] " + m_name + " sign-in is not part of this build";
    co_return;
}

SoundCloudSignIn::SoundCloudSignIn(AuthService* auth, QObject* parent) : ServiceSignIn(parent), m_auth(auth) {
    if (auth) connect(auth, &AuthService::changed, this, &ServiceSignIn::changed);
}

bool SoundCloudSignIn::isSignedIn() const { return m_auth && m_auth->token() && m_auth->user(); }

QString SoundCloudSignIn::accountLine() const {
    if (m_auth && m_auth->user() && !m_auth->user()->username.isEmpty()) return m_auth->user()->username;
    return QString::fromUtf8("SoundCloud подключен");
}

void SoundCloudSignIn::setDialogHook(DialogHook hook) { dialogHook() = std::move(hook); }

QCoro::Task<> SoundCloudSignIn::signIn() {
    const DialogHook hook = dialogHook();
    if (!hook) {
        qDebug().noquote() << "[Onboarding] SoundCloud sign-in dialog is not part of this build";
        co_return;
    }
    const std::optional<QVariantMap> result = co_await hook();
    if (!result || !result->contains(QString::fromUtf8("oauth_token"))) co_return;
    const QString token = result->value(QString::fromUtf8("oauth_token")).toString();
    const QVariant datadome = result->value(QString::fromUtf8("datadome"));
    QPointer<AuthService> auth = m_auth;
    if (!auth) co_return;
    const std::optional<QString> cookie =
        datadome.isNull() || !datadome.isValid() ? std::nullopt : std::optional<QString>(datadome.toString());
    co_await auth->setToken(token, cookie);
}

QCoro::Task<> SoundCloudSignIn::signOut() {
    QPointer<AuthService> auth = m_auth;
    if (auth) co_await auth->logout();
}

SpotifySignIn::SpotifySignIn(SpotifyAuthService* auth, QObject* parent) : ServiceSignIn(parent), m_auth(auth) {
    if (auth) connect(auth, &SpotifyAuthService::changed, this, &ServiceSignIn::changed);
}

bool SpotifySignIn::isSignedIn() const { return m_auth && m_auth->isAuthenticated(); }

QString SpotifySignIn::accountLine() const {
    if (!m_auth) return {};
    const std::optional<SpotifyUser> user = m_auth->user();
    return user ? user->displayName : QString();
}

QCoro::Task<> SpotifySignIn::signIn() {
    QPointer<SpotifyAuthService> auth = m_auth;
    if (auth) co_await auth->loginWithBrowser();
}

bool SpotifySignIn::lastSignInFailedOnNetwork() const { return m_auth && m_auth->signInFailedOnNetwork(); }

QCoro::Task<> SpotifySignIn::signOut() {
    QPointer<SpotifyAuthService> auth = m_auth;
    if (auth) co_await auth->logout();
}

YandexSignIn::YandexSignIn(YandexAuthService* auth, QObject* parent) : ServiceSignIn(parent), m_auth(auth) {
    if (auth) connect(auth, &YandexAuthService::changed, this, &ServiceSignIn::changed);
}

bool YandexSignIn::isSignedIn() const { return m_auth && m_auth->isAuthenticated(); }

QString YandexSignIn::accountLine() const {
    if (m_auth && m_auth->user()) return m_auth->user()->name();
    return QString::fromUtf8("Яндекс Музыка подключена");
}

void YandexSignIn::setFlowHook(FlowHook hook) { flowHook() = std::move(hook); }

QCoro::Task<> YandexSignIn::signIn() {
    const FlowHook hook = flowHook();
    if (!hook) {
        qDebug().noquote() << "[Onboarding] Yandex Music sign-in dialogs are not part of this build";
        co_return;
    }
    co_await hook();
}

QCoro::Task<> YandexSignIn::signOut() {
    QPointer<YandexAuthService> auth = m_auth;
    if (auth) co_await auth->logout();
}

YouTubeSignIn::YouTubeSignIn(YouTubeAuthService* auth, QObject* parent) : ServiceSignIn(parent), m_auth(auth) {
    if (auth) connect(auth, &YouTubeAuthService::changed, this, &ServiceSignIn::changed);
}

bool YouTubeSignIn::isSignedIn() const { return m_auth && m_auth->isAuthenticated(); }

QString YouTubeSignIn::accountLine() const {
    const std::optional<QString> title = m_auth ? m_auth->channelTitle() : std::nullopt;
    return title && !title->isEmpty() ? *title : QString::fromUtf8("Аккаунт подключен");
}

QCoro::Task<> YouTubeSignIn::signIn() {
    QPointer<YouTubeAuthService> auth = m_auth;
    if (auth) co_await auth->loginWithBrowser();
}

bool YouTubeSignIn::lastSignInFailedOnNetwork() const { return m_auth && m_auth->signInFailedOnNetwork(); }

QCoro::Task<> YouTubeSignIn::signOut() {
    QPointer<YouTubeAuthService> auth = m_auth;
    if (auth) co_await auth->logout();
}

namespace service_sign_ins {
namespace {
std::array<Factory, 4>& factories() {
    static std::array<Factory, 4> all;
    return all;
}
}  // namespace

void setFactory(int card, Factory factory) {
    if (card >= 0 && card < 4) factories()[card] = std::move(factory);
}

ServiceSignIn* make(int card, QObject* parent) {
    if (card < 0 || card >= 4) return nullptr;
    if (const Factory& factory = factories()[card]) return factory(parent);
    switch (card) {
    case 0: return new YouTubeSignIn(&YouTubeAuthService::instance(), parent);
    case 1: {
        ServiceTree* tree = ServiceTree::current();
        if (auto* spotify = tree ? tree->get<SpotifyAuthService>() : nullptr)
            return new SpotifySignIn(spotify, parent);
        return new UnavailableSignIn(QString::fromUtf8("Spotify"), parent);
    }
    case 2: {
        ServiceTree* tree = ServiceTree::current();
        if (auto* yandex = tree ? tree->get<YandexAuthService>() : nullptr)
            return new YandexSignIn(yandex, parent);
        return new UnavailableSignIn(QString::fromUtf8("Yandex Music"), parent);
    }
    default: {
        ServiceTree* tree = ServiceTree::current();
        return new SoundCloudSignIn(tree ? tree->get<AuthService>() : nullptr, parent);
    }
    }
}
}  // namespace service_sign_ins

}  // namespace sorvane
