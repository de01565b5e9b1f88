#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>

namespace sorvane {

class AuthService;
class SpotifyAuthService;
class YandexAuthService;

// The accounts pages: the product account card and the four music service cards, each a map the
// page draws (title, badge, accent, connected, loading, user, lines, chips), with the actions each
// control reaches. Follows the sign-in and account services; every action reports what happened
// through message().
class AccountsPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The page key: "accounts", "sorvane", "yandex", "spotify", "soundcloud" or "youtube".
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QVariantMap product READ product NOTIFY changed)
    Q_PROPERTY(bool showsProduct READ showsProduct NOTIFY changed)
    Q_PROPERTY(bool hasCookies READ hasCookies NOTIFY changed)
    Q_PROPERTY(int cookieCount READ cookieCount NOTIFY changed)

public:
    explicit AccountsPageController(QObject* parent = nullptr);

    QString section() const { return m_section; }
    void setSection(const QString& section);
    // The music service cards of the page, in their order.
    QVariantList cards() const;
    QVariantMap product() const;
    bool showsProduct() const { return m_section == QLatin1String("accounts") || m_section == QLatin1String("sorvane"); }

    // One card's map by key ("yandex", "spotify", "soundcloud", "youtube").
    QVariantMap card(const QString& key) const;

    // The main button of a card ("sorvane" included).
    QCoro::Task<> runAction(QString key);
    // Re-reads the card's service and re-validates it; reports success only when the service is
    // still signed in as it was and every validation step succeeded.
    QCoro::Task<> reload(QString key);
    QCoro::Task<> backup();
    QCoro::Task<> restore();
    // Applies a snapshot; answers the restore's message (names the key of a value of the wrong kind).
    QCoro::Task<QString> applySnapshot(QJsonObject snapshot);

    Q_INVOKABLE void requestAction(const QString& key) { runAction(key); }
    Q_INVOKABLE void requestReload(const QString& key) { reload(key); }
    // A chip or link of a card: "yandexCache", "yandexToken", "spotifyClient", "youtubeSync",
    // "youtubeClient", "youtubeWeb", and the product card's "profile", "sync", "restore", "playlist",
    // "themeCreator", "themeWorkshop", "news", "bot", "donationAlerts", "donateX", "wizard".
    Q_INVOKABLE void requestChip(const QString& id);
    Q_INVOKABLE QString yandexGreeting() const;

    // The YouTube page's fallback cookie file.
    bool hasCookies() const;
    int cookieCount() const;
    // Imports the file and reports the count or why it was refused.
    QCoro::Task<> importCookies(QString path);
    Q_INVOKABLE void requestImportCookies();
    Q_INVOKABLE void requestClearCookies();

    // The Spotify client dialog: {ownId, preset ("sorvaneServer"/"ncspot"), serverEntry, presetTitles
    // {preset: title}, canReset}.
    Q_INVOKABLE QVariantMap spotifyClientState() const;
    QCoro::Task<bool> saveSpotifyClient(bool ownMode, QString preset, QString text);
    QCoro::Task<> resetSpotifyClient();
    // Answers spotifyClientSaved(closed): false when the input was refused and the dialog stays.
    Q_INVOKABLE void requestSaveSpotifyClient(bool ownMode, const QString& preset, const QString& text);
    Q_INVOKABLE void requestResetSpotifyClient();
    Q_INVOKABLE void copyText(const QString& text);

    // The Google client dialog.
    Q_INVOKABLE QVariantMap youTubeClientState() const;
    QCoro::Task<> saveYouTubeClient(QString clientId, QString secret);
    Q_INVOKABLE void requestSaveYouTubeClient(const QString& clientId, const QString& secret);

    // The dedicated-browser sign-in: launch (answers dedicatedBrowserLaunched), finish (answers
    // dedicatedLoginChecked), cancel (answers dedicatedBrowserClosed).
    Q_INVOKABLE bool youTubeWebSignedIn() const;
    Q_INVOKABLE QString youTubeWebSuccessText() const;
    QCoro::Task<bool> launchDedicatedBrowser();
    QCoro::Task<bool> completeDedicatedLogin();
    QCoro::Task<> cancelDedicatedBrowser();
    Q_INVOKABLE void requestLaunchDedicatedBrowser() { launchDedicatedBrowser(); }
    Q_INVOKABLE void requestCompleteDedicatedLogin() { completeDedicatedLogin(); }
    Q_INVOKABLE void requestCancelDedicatedBrowser() { cancelDedicatedBrowser(); }

Q_SIGNALS:
    void changed();
    void message(const QString& text, bool ok);
    // The page opens these dialogs of its own.
    void spotifyClientDialogRequested();
    void youTubeClientDialogRequested();
    void manualYandexTokenDialogRequested();
    void dedicatedBrowserDialogRequested();
    void spotifyClientSaved(bool closed);
    void youTubeClientSaved();
    void dedicatedBrowserLaunched(bool ok);
    void dedicatedLoginChecked(bool ok);
    void dedicatedBrowserClosed();

private:
    QCoro::Task<> syncYouTubePlaylists();
    QVariantMap yandexCard() const;
    QVariantMap spotifyCard() const;
    QVariantMap soundCloudCard() const;
    QVariantMap youTubeCard() const;
    void watch(QObject* service);

    QPointer<YandexAuthService> m_yandex;
    QPointer<SpotifyAuthService> m_spotify;
    QPointer<AuthService> m_soundCloud;
    QString m_section = QStringLiteral("accounts");
};

}  // namespace sorvane
