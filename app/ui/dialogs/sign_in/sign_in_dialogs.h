#pragma once

#include "core/auth/web_sign_in_rules.h"
#include "core/auth/yandex_auth_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace sorvane {

class AuthService;

// Where views and the setup's cards ask for the service sign-in dialogs. The dialog host (in the root
// view) answers the `…Requested` signals and reports each dialog's result back here, so C++ callers
// can wait for a dialog. Installs the SoundCloud card's dialog hook and the Yandex card.
class SignInDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString shortDeviceAddress READ shortDeviceAddress CONSTANT)
public:
    static SignInDialogs* create(QQmlEngine*, QJSEngine*);
    static SignInDialogs& instance();

    Q_INVOKABLE void showYandexLogin();
    Q_INVOKABLE void showSoundCloudAccount();
    // Spotify has no dialog of its own: its browser sign-in starts at once.
    Q_INVOKABLE void startSpotifySignIn();
    // YouTube's Google sign-in runs in the system browser, as Spotify's.
    Q_INVOKABLE void startYouTubeSignIn();

    // Opens the embedded SoundCloud page and waits for its cookies (none when it was closed).
    QCoro::Task<std::optional<QVariantMap>> runSoundCloudWebLogin();
    // Runs the Yandex login flow; true when it signed in.
    QCoro::Task<bool> runYandexLogin();

    // The host's answers.
    Q_INVOKABLE void finishSoundCloudWebLogin(const QVariant& result);
    Q_INVOKABLE void finishYandexLogin(bool signedIn);

    QString shortDeviceAddress() const { return YandexAuthService::shortDeviceAddress(); }

    static YandexAuthService* yandex();
    static AuthService* soundCloud();

Q_SIGNALS:
    void yandexLoginRequested();
    void soundCloudAccountRequested();
    void soundCloudWebLoginRequested();
    void soundCloudWebLoginFinished(const QVariant& result);
    void yandexLoginFinished(bool signedIn);

private:
    SignInDialogs();
};

// The Yandex login flow: the method chooser, then the chosen dialog, then the greeting. The host
// opens the dialog each `…Requested` signal names and reports its result.
class YandexLoginFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;

    Q_INVOKABLE void start();
    // "device", "browser", "token", or null when the chooser was cancelled.
    Q_INVOKABLE void methodChosen(const QVariant& key);
    Q_INVOKABLE void deviceFinished(bool signedIn);
    // The embedded page's result: a token, "open_browser", or null.
    Q_INVOKABLE void webFinished(const QVariant& result);
    Q_INVOKABLE void manualFinished(bool signedIn);

    // "Добро пожаловать в Яндекс Музыку, <name>!" with a profile, else the plain success line.
    static QString greeting(const std::optional<YandexUser>& user);

Q_SIGNALS:
    void chooserRequested();
    void deviceDialogRequested();
    void webDialogRequested();
    void manualDialogRequested();
    // The greeting to float over the window.
    void notice(const QString& text);
    void finished(bool signedIn);

private:
    QCoro::Task<> runWebResult(QVariant result);
    void end(bool signedIn);
    bool m_running = false;
};

// The device-code dialog's logic: the code, polling while the dialog is open, copy and the browser.
class YandexDeviceCodeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool polling READ polling NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY changed)
    Q_PROPERTY(QString userCode READ userCode NOTIFY changed)
    Q_PROPERTY(QString shortAddress READ shortAddress NOTIFY changed)
public:
    explicit YandexDeviceCodeController(QObject* parent = nullptr);
    ~YandexDeviceCodeController() override;

    bool loading() const { return m_loading; }
    QString errorText() const { return m_error; }
    bool polling() const { return m_polling; }
    bool copied() const { return m_copied; }
    QString userCode() const { return m_code ? m_code->userCode : QString(); }
    QString shortAddress() const;

    // On opening and from "Попробовать снова": asks for a new code and polls it.
    Q_INVOKABLE void start();
    Q_INVOKABLE void copyCode();
    Q_INVOKABLE void openConfirmPage();
    // "Отмена" or any other close: polling ends at its next check.
    Q_INVOKABLE void cancel();

    void setService(YandexAuthService* service) { m_service = service; }

Q_SIGNALS:
    void changed();
    void finished(bool signedIn);

private:
    QCoro::Task<> run();
    QCoro::Task<> poll(YandexDeviceCode code, quint64 attempt);

    QPointer<YandexAuthService> m_service;
    std::optional<YandexDeviceCode> m_code;
    bool m_loading = true;
    bool m_polling = false;
    bool m_copied = false;
    bool m_closed = false;
    quint64 m_attempt = 0;
    QString m_error;
    QTimer m_copiedTimer;
};

// The manual token dialog's logic.
class YandexManualTokenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString oauthHostName READ oauthHostName CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
public:
    explicit YandexManualTokenController(QObject* parent = nullptr);

    bool submitting() const { return m_submitting; }
    QString errorText() const { return m_error; }
    QString oauthHostName() const;
    QString hint() const;

    // The clipboard's text when it holds a token or an address with one, else empty.
    Q_INVOKABLE QString clipboardCandidate() const;
    // The trimmed clipboard text (clears the error when there is some).
    Q_INVOKABLE QString pasteFromClipboard();
    Q_INVOKABLE void submit(const QString& text);
    Q_INVOKABLE void close() { m_closed = true; }

    void setService(YandexAuthService* service) { m_service = service; }

Q_SIGNALS:
    void changed();
    void finished(bool signedIn);

private:
    QCoro::Task<> run(QString text);
    QPointer<YandexAuthService> m_service;
    bool m_submitting = false;
    bool m_closed = false;
    QString m_error;
};

// The embedded sign-in page of Yandex (implicit grant; the token comes back in the address or a
// cookie) or SoundCloud (the session cookies, looked for after each load and every 900 ms).
class WebSignInController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int service READ service WRITE setService NOTIFY changed)
    Q_PROPERTY(QObject* profile READ profile CONSTANT)
    Q_PROPERTY(QString startUrl READ startUrl NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QUrl pageUrl READ pageUrl CONSTANT)
public:
    enum Service { Yandex, SoundCloud };
    Q_ENUM(Service)
    static constexpr int kPollMs = 900;

    explicit WebSignInController(QObject* parent = nullptr);

    int service() const { return m_service; }
    void setService(int service);
    QObject* profile() const;
    QString startUrl() const { return m_startUrl; }
    bool ready() const { return m_ready; }
    QString errorText() const { return m_error; }
    QUrl pageUrl() const;

    // Checks the browser and starts the page; false when the browser is missing (Yandex then shows
    // nothing, SoundCloud shows the message).
    Q_INVOKABLE bool begin();
    Q_INVOKABLE void addressChanged(const QString& address);
    Q_INVOKABLE void navigationCompleted();
    // The page view could not be made.
    Q_INVOKABLE void pageFailed(const QString& message);
    // Closed without a result; a later capture changes nothing.
    Q_INVOKABLE void cancel();

    // Signs the embedded browser out of every service. Never fails.
    Q_INVOKABLE static void clearSession();
    Q_INVOKABLE static bool runtimeAvailable();

Q_SIGNALS:
    void changed();
    // A token text or "open_browser" (Yandex), the cookie map (SoundCloud), or null.
    void finished(const QVariant& result);

private:
    void capture();
    void complete(const QVariant& result);

    int m_service = Yandex;
    QString m_startUrl;
    websignin::YandexReturn m_yandexReturn;
    bool m_ready = false;
    bool m_done = false;
    QString m_error;
    QTimer m_poll;
};

// The SoundCloud account dialog's logic over the SoundCloud sign-in state.
class SoundCloudAuthController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString followersLine READ followersLine NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString siteDomain READ siteDomain CONSTANT)
public:
    explicit SoundCloudAuthController(QObject* parent = nullptr);

    bool signedIn() const;
    QString username() const;
    QString avatarUrl() const;
    QString followersLine() const;
    QString statusLine() const;
    bool loading() const { return m_loading; }
    QString errorText() const { return m_error; }
    QString siteDomain() const;

    Q_INVOKABLE void submitToken(const QString& text);
    Q_INVOKABLE void loginWithSoundCloud();
    Q_INVOKABLE void logout();
    Q_INVOKABLE void openSignInPage();
    // The dialog closed: late results change nothing here.
    Q_INVOKABLE void close() { m_closed = true; }
    Q_INVOKABLE void reopen();

    void setService(AuthService* service);

Q_SIGNALS:
    void changed();
    // Signed in: the dialog closes and floats this greeting.
    void succeeded(const QString& greeting);

private:
    QCoro::Task<> runSubmit(QString text);
    QCoro::Task<> runWebLogin();
    QCoro::Task<> runLogout();
    QString greeting() const;

    QPointer<AuthService> m_service;
    bool m_loading = false;
    bool m_closed = false;
    QString m_error;
};

}  // namespace sorvane
