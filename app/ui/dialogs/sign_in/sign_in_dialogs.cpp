#include "sign_in_dialogs.h"

#include "core/auth/auth_service.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/appearance/font_service.h"
#include "core/service_http/service_http.h"
#include "core/auth/browser_launcher.h"
#include "core/auth/pkce.h"
#include "core/auth/spotify_auth_service.h"
#include "core/auth/web_sign_in_rules.h"
#include "core/auth/youtube_auth_service.h"
#include "core/localization/app_strings.h"
#include "core/platform/http_client.h"
#include "core/onboarding/service_sign_in.h"
#include "core/service_tree/service_tree.h"
#include "core/web_sign_in/web_sign_in_profile.h"
#include "core/platform/qml_singleton.h"
#include "ui/theme/shell_language.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QDebug>
#include <QGuiApplication>

namespace sorvane {
namespace {

QString clipboardText() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    QClipboard* clipboard = app ? QGuiApplication::clipboard() : nullptr;
    return clipboard ? clipboard->text().trimmed() : QString();
}

}  // namespace

// ---- the dialogs' entry

SignInDialogs::SignInDialogs() {
    SoundCloudSignIn::setDialogHook([]() { return SignInDialogs::instance().runSoundCloudWebLogin(); });
    YandexSignIn::setFlowHook([]() { return SignInDialogs::instance().runYandexLogin(); });
}

SignInDialogs& SignInDialogs::instance() {
    static SignInDialogs* dialogs = new SignInDialogs;
    return *dialogs;
}

SignInDialogs* SignInDialogs::create(QQmlEngine*, QJSEngine*) {
    return qmlSingleton(&instance());
}

YandexAuthService* SignInDialogs::yandex() {
    ServiceTree* tree = ServiceTree::current();
    return tree ? tree->get<YandexAuthService>() : nullptr;
}

AuthService* SignInDialogs::soundCloud() {
    ServiceTree* tree = ServiceTree::current();
    return tree ? tree->get<AuthService>() : nullptr;
}

void SignInDialogs::showYandexLogin() { Q_EMIT yandexLoginRequested(); }
void SignInDialogs::showSoundCloudAccount() { Q_EMIT soundCloudAccountRequested(); }

void SignInDialogs::startSpotifySignIn() {
    ServiceTree* tree = ServiceTree::current();
    auto* spotify = tree ? tree->get<SpotifyAuthService>() : nullptr;
    if (!spotify) return;
    [](QPointer<SpotifyAuthService> service) -> QCoro::Task<> {
        if (service) co_await service->loginWithBrowser();
    }(spotify);
}

void SignInDialogs::startYouTubeSignIn() {
    [](QPointer<YouTubeAuthService> service) -> QCoro::Task<> {
        if (service && !service->isLoading()) co_await service->loginWithBrowser();
    }(&YouTubeAuthService::instance());
}

QCoro::Task<std::optional<QVariantMap>> SignInDialogs::runSoundCloudWebLogin() {
    QPointer<SignInDialogs> self(this);
    Q_EMIT soundCloudWebLoginRequested();
    const QVariant result = co_await qCoro(this, &SignInDialogs::soundCloudWebLoginFinished);
    if (!self || !result.isValid() || result.isNull() || result.toMap().isEmpty()) co_return std::nullopt;
    co_return result.toMap();
}

QCoro::Task<bool> SignInDialogs::runYandexLogin() {
    Q_EMIT yandexLoginRequested();
    co_return co_await qCoro(this, &SignInDialogs::yandexLoginFinished);
}

void SignInDialogs::finishSoundCloudWebLogin(const QVariant& result) { Q_EMIT soundCloudWebLoginFinished(result); }
void SignInDialogs::finishYandexLogin(bool signedIn) { Q_EMIT yandexLoginFinished(signedIn); }

// ---- the Yandex login flow

QString YandexLoginFlow::greeting(const std::optional<YandexUser>& user) {
    if (user) return QString::fromUtf8("Добро пожаловать в Яндекс Музыку, ") + user->name() + QStringLiteral("!");
    return QString::fromUtf8("Вход в Яндекс Музыку выполнен успешно!");
}

void YandexLoginFlow::start() {
    m_running = true;
    Q_EMIT chooserRequested();
}

void YandexLoginFlow::end(bool signedIn) {
    if (!m_running) return;
    m_running = false;
    if (signedIn) {
        YandexAuthService* service = SignInDialogs::yandex();
        Q_EMIT notice(greeting(service ? service->user() : std::nullopt));
    }
    Q_EMIT finished(signedIn);
}

void YandexLoginFlow::methodChosen(const QVariant& key) {
    const QString method = key.isNull() ? QString() : key.toString();
    if (method == QLatin1String("device"))
        Q_EMIT deviceDialogRequested();
    else if (method == QLatin1String("browser"))
        // Without the embedded browser the page shows nothing and the flow ends.
        WebSignInController::runtimeAvailable() ? Q_EMIT webDialogRequested() : end(false);
    else if (method == QLatin1String("token"))
        Q_EMIT manualDialogRequested();
    else
        end(false);
}

void YandexLoginFlow::deviceFinished(bool signedIn) { end(signedIn); }
void YandexLoginFlow::manualFinished(bool signedIn) { end(signedIn); }
void YandexLoginFlow::webFinished(const QVariant& result) { runWebResult(result); }

QCoro::Task<> YandexLoginFlow::runWebResult(QVariant result) {
    QPointer<YandexLoginFlow> self(this);
    const QString text = result.isNull() ? QString() : result.toString();
    YandexAuthService* service = SignInDialogs::yandex();
    if (text.isEmpty() || !service) {
        end(false);
        co_return;
    }
    const bool inBrowser = text == QLatin1String("open_browser");
    const bool en = ShellLanguage::instance().isEn();
    // The dialog has closed and the browser works outside the window: the window says so.
    if (inBrowser)
        Q_EMIT notice(en ? QStringLiteral("Continue signing in to Yandex Music in your browser")
                         : QStringLiteral("Продолжите вход в Яндекс Музыку в браузере"));
    const bool ok = inBrowser ? co_await service->loginWithBrowser() : co_await service->setToken(text);
    if (!self) co_return;
    if (inBrowser && !ok)
        Q_EMIT notice(AppStrings::browserSignInNotFinished());
    end(ok);
}

// ---- device code

YandexDeviceCodeController::YandexDeviceCodeController(QObject* parent)
    : QObject(parent), m_service(SignInDialogs::yandex()) {
    // The code is shown in the shipped monospace family.
    FontService::loadBundledFamily(QStringLiteral("JetBrains Mono"));
    m_copiedTimer.setSingleShot(true);
    m_copiedTimer.setInterval(2000);
    connect(&m_copiedTimer, &QTimer::timeout, this, [this] {
        m_copied = false;
        Q_EMIT changed();
    });
}

YandexDeviceCodeController::~YandexDeviceCodeController() { m_closed = true; }

QString YandexDeviceCodeController::shortAddress() const {
    return YandexAuthService::shortDeviceAddress(m_code ? m_code->verificationUrl
                                                        : QString::fromLatin1(YandexAuthService::kDefaultVerificationUrl));
}

void YandexDeviceCodeController::start() {
    m_closed = false;
    run();
}

QCoro::Task<> YandexDeviceCodeController::run() {
    QPointer<YandexDeviceCodeController> self(this);
    const quint64 attempt = ++m_attempt;
    m_loading = true;
    m_polling = false;
    m_error.clear();
    Q_EMIT changed();
    if (!m_service) {
        m_loading = false;
        m_error = QString::fromUtf8("Ошибка: вход в Яндекс Музыку недоступен");
        Q_EMIT changed();
        co_return;
    }
    const std::optional<YandexDeviceCode> code = co_await m_service->requestDeviceCode();
    if (!self || m_closed || attempt != m_attempt) co_return;
    m_loading = false;
    if (!code) {
        m_error = QString::fromUtf8("Не удалось получить код авторизации. Проверьте подключение к интернету.");
        Q_EMIT changed();
        co_return;
    }
    m_code = code;
    m_polling = true;
    Q_EMIT changed();
    poll(*code, attempt);
}

QCoro::Task<> YandexDeviceCodeController::poll(YandexDeviceCode code, quint64 attempt) {
    QPointer<YandexDeviceCodeController> self(this);
    QPointer<YandexAuthService> service = m_service;
    // A named callback: GCC 12 mishandles a temporary lambda with captures handed to a coroutine.
    const std::function<bool()> stop = [self, attempt] {
        return !self || self->m_closed || !self->m_polling || self->m_attempt != attempt;
    };
    const bool ok = co_await service->pollDeviceToken(code, stop);
    if (!self || m_closed || !m_polling || attempt != m_attempt) co_return;
    if (ok) {
        m_polling = false;
        m_closed = true;
        Q_EMIT finished(true);
        co_return;
    }
    m_polling = false;
    m_error = QString::fromUtf8("Время действия кода истекло или вход отклонён.");
    Q_EMIT changed();
}

void YandexDeviceCodeController::copyCode() {
    if (!m_code) return;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()); app && QGuiApplication::clipboard())
        QGuiApplication::clipboard()->setText(m_code->userCode);
    m_copied = true;
    m_copiedTimer.start();
    Q_EMIT changed();
}

void YandexDeviceCodeController::openConfirmPage() {
    if (!m_code) return;
    if (!BrowserLauncher::instance().open(QUrl(m_code->directConfirmUrl())))
        BrowserLauncher::instance().open(QUrl(m_code->verificationUrl));
}

void YandexDeviceCodeController::cancel() {
    const bool wasOpen = !m_closed;
    m_polling = false;
    m_closed = true;
    Q_EMIT changed();
    if (wasOpen) Q_EMIT finished(false);
}

// ---- manual token

YandexManualTokenController::YandexManualTokenController(QObject* parent)
    : QObject(parent), m_service(SignInDialogs::yandex()) {}

QString YandexManualTokenController::oauthHostName() const { return QUrl(YandexAuthService::oauthHost()).host(); }

QString YandexManualTokenController::hint() const {
    return QString::fromLatin1(YandexAuthService::kTokenPrefix) + QStringLiteral("... или https://") + oauthHostName() +
           QStringLiteral("/#access_token=...");
}

QString YandexManualTokenController::clipboardCandidate() const {
    const QString text = clipboardText();
    return YandexAuthService::looksLikeToken(text) ? text : QString();
}

QString YandexManualTokenController::pasteFromClipboard() {
    const QString text = clipboardText();
    if (!text.isEmpty()) {
        m_error.clear();
        Q_EMIT changed();
    }
    return text;
}

void YandexManualTokenController::submit(const QString& text) {
    if (m_submitting) return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        m_error = QString::fromUtf8("Пожалуйста, вставьте ссылку или токен");
        Q_EMIT changed();
        return;
    }
    run(trimmed);
}

QCoro::Task<> YandexManualTokenController::run(QString text) {
    QPointer<YandexManualTokenController> self(this);
    m_submitting = true;
    m_error.clear();
    Q_EMIT changed();
    const NetworkFailureWatch network;
    const bool ok = m_service ? co_await m_service->setToken(text) : false;
    if (!self || m_closed) co_return;
    if (ok) {
        m_closed = true;
        Q_EMIT finished(true);
        co_return;
    }
    m_submitting = false;
    // A token the service never got to check is no token copied wrong.
    m_error = network.failed()
                  ? AppStrings::networkFailure()
                  : QString::fromUtf8("Не удалось авторизоваться. Убедитесь, что скопировали токен или ссылку целиком.");
    Q_EMIT changed();
}

// ---- embedded page

WebSignInController::WebSignInController(QObject* parent) : QObject(parent) {
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &WebSignInController::capture);
    connect(&websignin::WebSignInProfile::instance(), &websignin::WebSignInProfile::cookiesChanged, this, [this] {
        // A token cookie completes the Yandex page as soon as the store reports it.
        if (m_ready && m_service == Yandex) capture();
    });
}

void WebSignInController::setService(int service) {
    if (service == m_service) return;
    m_service = service;
    Q_EMIT changed();
}

QObject* WebSignInController::profile() const { return websignin::WebSignInProfile::instance().profile(); }

QUrl WebSignInController::pageUrl() const { return QUrl(QStringLiteral("qrc:/sorvane/web_sign_in/WebSignInPage.qml")); }

bool WebSignInController::runtimeAvailable() { return websignin::runtimeVersion().has_value(); }

bool WebSignInController::begin() {
    m_done = false;
    m_ready = false;
    m_error.clear();
    if (!runtimeAvailable()) {
        m_error = QString::fromUtf8("Встроенный браузер (Qt WebEngine) не установлен");
        Q_EMIT changed();
        return false;
    }
    if (m_service == Yandex) {
        // A fresh state for each sign-in: only the page that comes back with it hands over a token.
        m_yandexReturn.redirect = QUrl(servicehttp::configuredBaseUrl(QString::fromLatin1(YandexMusicApi::kWebHostKey),
                                                                      QString::fromLatin1(YandexMusicApi::kDefaultWebHost)) +
                                       QStringLiteral("/"));
        m_yandexReturn.state = pkce::randomUrlSafeString(32);
        m_startUrl = websignin::yandexAuthorizeAddress(m_yandexReturn);
    } else {
        m_startUrl = WebServiceHosts::soundCloudWeb() + QStringLiteral("/signin");
        m_poll.start();
    }
    m_ready = true;
    Q_EMIT changed();
    return true;
}

void WebSignInController::addressChanged(const QString& address) {
    if (m_done || m_service != Yandex) return;
    const websignin::AddressOutcome outcome = websignin::checkYandexAddress(address, m_yandexReturn);
    if (outcome.token) {
        complete(*outcome.token);
    } else if (outcome.error) {
        m_error = QString::fromUtf8("Ошибка авторизации Яндекс: ") + *outcome.error;
        Q_EMIT changed();
    }
}

void WebSignInController::navigationCompleted() { capture(); }

void WebSignInController::pageFailed(const QString& message) {
    m_error = (m_service == Yandex ? QString::fromUtf8("Не удалось загрузить авторизацию: ")
                                   : QString::fromUtf8("Не удалось открыть окно SoundCloud: ")) +
              message;
    m_poll.stop();
    Q_EMIT changed();
}

void WebSignInController::capture() {
    if (m_done || !m_ready) return;
    const QList<websignin::Cookie> cookies = websignin::WebSignInProfile::instance().cookies();
    if (m_service == Yandex) {
        if (const auto token = websignin::yandexToken(cookies)) complete(*token);
    } else if (const auto session = websignin::soundCloudSession(cookies)) {
        complete(*session);
    }
}

void WebSignInController::complete(const QVariant& result) {
    if (m_done) return;
    m_done = true;
    m_poll.stop();
    Q_EMIT finished(result);
}

void WebSignInController::cancel() {
    m_poll.stop();
    if (m_done) return;
    m_done = true;
    Q_EMIT finished(QVariant());
}

void WebSignInController::clearSession() {
    if (!runtimeAvailable()) return;
    websignin::WebSignInProfile::instance().clearCookies();
}

// ---- SoundCloud account

SoundCloudAuthController::SoundCloudAuthController(QObject* parent) : QObject(parent) {
    setService(SignInDialogs::soundCloud());
}

void SoundCloudAuthController::setService(AuthService* service) {
    if (m_service) disconnect(m_service, nullptr, this, nullptr);
    m_service = service;
    if (service) connect(service, &AuthService::changed, this, &SoundCloudAuthController::changed);
    Q_EMIT changed();
}

bool SoundCloudAuthController::signedIn() const { return m_service && m_service->token() && m_service->user(); }
QString SoundCloudAuthController::username() const { return signedIn() ? m_service->user()->username : QString(); }

QString SoundCloudAuthController::avatarUrl() const {
    return signedIn() ? m_service->user()->avatarUrl : QString();
}

QString SoundCloudAuthController::followersLine() const {
    if (!signedIn() || !m_service->user()->followersCount) return {};
    return QString::number(*m_service->user()->followersCount) + QString::fromUtf8(" подписчиков");
}

QString SoundCloudAuthController::statusLine() const {
    if (m_service && m_service->datadome() && !m_service->datadome()->isEmpty())
        return QString::fromUtf8("Сессия SoundCloud подключена полностью.");
    return QString::fromUtf8("Аккаунт подключён. При проблемах с лайками войдите повторно.");
}

QString SoundCloudAuthController::siteDomain() const { return QUrl(WebServiceHosts::soundCloudWeb()).host(); }

QString SoundCloudAuthController::greeting() const {
    return QString::fromUtf8("Добро пожаловать, ") + username() + QStringLiteral("!");
}

void SoundCloudAuthController::reopen() {
    m_closed = false;
    m_loading = false;
    m_error.clear();
    Q_EMIT changed();
}

void SoundCloudAuthController::submitToken(const QString& text) {
    if (m_loading || text.trimmed().isEmpty()) return;
    runSubmit(text.trimmed());
}

QCoro::Task<> SoundCloudAuthController::runSubmit(QString text) {
    QPointer<SoundCloudAuthController> self(this);
    QPointer<AuthService> service = m_service;
    m_loading = true;
    m_error.clear();
    Q_EMIT changed();
    const bool ok = service ? co_await service->setToken(text) : false;
    if (!self || m_closed) co_return;
    m_loading = false;
    if (ok) {
        Q_EMIT changed();
        Q_EMIT succeeded(greeting());
        co_return;
    }
    m_error = QString::fromUtf8("Не удалось подтвердить токен. Проверьте правильность строки.");
    Q_EMIT changed();
}

void SoundCloudAuthController::loginWithSoundCloud() {
    if (m_loading) return;
    runWebLogin();
}

QCoro::Task<> SoundCloudAuthController::runWebLogin() {
    QPointer<SoundCloudAuthController> self(this);
    m_loading = true;
    m_error.clear();
    Q_EMIT changed();
    const std::optional<QVariantMap> session = co_await SignInDialogs::instance().runSoundCloudWebLogin();
    if (!self || m_closed) co_return;
    if (!session) {
        m_loading = false;
        Q_EMIT changed();
        co_return;
    }
    QPointer<AuthService> service = m_service;
    const QVariant datadome = session->value(QStringLiteral("datadome"));
    const bool ok = service ? co_await service->setToken(session->value(QStringLiteral("oauth_token")).toString(),
                                                        datadome.isValid() ? std::optional<QString>(datadome.toString())
                                                                           : std::nullopt)
                            : false;
    if (!self || m_closed) co_return;
    m_loading = false;
    if (ok) {
        Q_EMIT changed();
        Q_EMIT succeeded(greeting());
        co_return;
    }
    m_error = QString::fromUtf8("SoundCloud создал сессию, но не удалось подтвердить аккаунт. Попробуйте войти ещё раз.");
    Q_EMIT changed();
}

void SoundCloudAuthController::logout() { runLogout(); }

QCoro::Task<> SoundCloudAuthController::runLogout() {
    QPointer<AuthService> service = m_service;
    if (service) co_await service->logout();
    WebSignInController::clearSession();
}

void SoundCloudAuthController::openSignInPage() {
    BrowserLauncher::instance().open(QUrl(WebServiceHosts::soundCloudWeb() + QStringLiteral("/signin")));
}

}  // namespace sorvane
