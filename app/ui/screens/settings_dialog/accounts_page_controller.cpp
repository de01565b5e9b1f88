#include "accounts_page_controller.h"

#include "core/account/sorvane_account_service.h"
#include "core/auth/auth_service.h"
#include "core/web_clients/youtube_cookie_service.h"
#include "core/auth/spotify_auth_service.h"
#include "core/auth/yandex_auth_service.h"
#include "core/auth/youtube_auth_service.h"
#include "core/cloud_playlists/sorvane_playlist_service.h"
#include "core/file_picker/file_picker.h"
#include "core/models/soundcloud_user.h"
#include "core/models/track.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/service_tree/service_tree.h"
#include "core/storage/favorite_artists_manager.h"
#include "core/storage/favorites_manager.h"
#include "ui/dialogs/account/account_dialogs.h"
#include "ui/dialogs/sign_in/sign_in_dialogs.h"
#include "ui/shell/navigation_service.h"
#include "ui/theme/shell_language.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonArray>
#include <QUrl>

namespace sorvane {

namespace {

bool english() { return ShellLanguage::instance().isEn(); }
QString pick(const char* en, const char* ru) { return QString::fromUtf8(english() ? en : ru); }
QString ru(const char* text) { return QString::fromUtf8(text); }

QVariantMap line(const QString& text, const QString& tone = QString()) {
    return {{QStringLiteral("text"), text}, {QStringLiteral("tone"), tone}};
}
QVariantMap chip(const QString& id, const QString& text, const QString& tone = QString()) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("text"), text}, {QStringLiteral("tone"), tone}};
}

// The community links are settings of the product, with these defaults; only https addresses are
// handed to the desktop.
QUrl linkSetting(const char* key, const char* fallback) {
    const QUrl stored(SettingsStore::instance().getString(QString::fromLatin1(key)).value_or(QString()).trimmed());
    if (stored.isValid() && stored.scheme() == QLatin1String("https")) return stored;
    return QUrl(QString::fromLatin1(fallback));
}

QString cardTitle(const QString& key) {
    if (key == QLatin1String("yandex")) return pick("Yandex Music", "Яндекс Музыка");
    if (key == QLatin1String("spotify")) return QStringLiteral("Spotify");
    if (key == QLatin1String("soundcloud")) return QStringLiteral("SoundCloud");
    if (key == QLatin1String("youtube")) return QStringLiteral("YouTube Music");
    return pick("Sorvane Account", "Аккаунт Sorvane");
}

}  // namespace

AccountsPageController::AccountsPageController(QObject* parent) : QObject(parent) {
    if (ServiceTree* tree = ServiceTree::current()) {
        m_yandex = tree->get<YandexAuthService>();
        m_spotify = tree->get<SpotifyAuthService>();
        m_soundCloud = tree->get<AuthService>();
    }
    watch(m_yandex);
    watch(m_spotify);
    watch(m_soundCloud);
    watch(&YouTubeAuthService::instance());
    watch(&SorvaneAccountService::instance());
    watch(&SorvanePlaylistService::instance());
    watch(&YoutubeCookieService::instance());
    watch(&SorvaneApiConfig::instance());
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &AccountsPageController::changed);
}

void AccountsPageController::watch(QObject* service) {
    if (service) connect(service, SIGNAL(changed()), this, SIGNAL(changed()));
}

void AccountsPageController::setSection(const QString& section) {
    if (section == m_section) return;
    m_section = section;
    Q_EMIT changed();
}

QVariantList AccountsPageController::cards() const {
    static const QStringList all = {QStringLiteral("yandex"), QStringLiteral("spotify"), QStringLiteral("soundcloud"),
                                    QStringLiteral("youtube")};
    QVariantList out;
    for (const QString& key : all)
        if (m_section == QLatin1String("accounts") || m_section == key) out.append(card(key));
    return out;
}

QVariantMap AccountsPageController::card(const QString& key) const {
    if (key == QLatin1String("yandex")) return yandexCard();
    if (key == QLatin1String("spotify")) return spotifyCard();
    if (key == QLatin1String("soundcloud")) return soundCloudCard();
    if (key == QLatin1String("youtube")) return youTubeCard();
    return {};
}

QVariantMap AccountsPageController::yandexCard() const {
    const bool in = m_yandex && m_yandex->isAuthenticated();
    QVariantList lines, chips;
    if (in) {
        lines.append(m_yandex->hasPlus()
                         ? line(pick("Yandex Plus subscription active (direct 320k stream)",
                                     "Подписка Яндекс Плюс активна (прямой 320k стрим)"), QStringLiteral("good"))
                         : line(pick("Plus subscription not found (streaming limited)",
                                     "Подписка Плюс не найдена (стриминг ограничен)"), QStringLiteral("warn")));
        chips.append(chip(QStringLiteral("yandexCache"), pick("Clear track cache (if playing 30s previews)",
                                                              "Очистить кэш треков (если играло по 30 сек)"),
                          QStringLiteral("link")));
    } else {
        lines.append(line(pick("Sign in via browser for direct 320 kbps / FLAC streaming, access to My Vibe and playlists.",
                               "Войдите через браузер для прямого воспроизведения треков в 320 kbps / FLAC, доступа к «Моей Волне» и своим плейлистам.")));
        chips.append(chip(QStringLiteral("yandexToken"), pick("or enter token manually", "или ввести токен вручную"),
                          QStringLiteral("link")));
    }
    const auto& user = m_yandex ? m_yandex->user() : std::optional<YandexUser>();
    return {{QStringLiteral("key"), QStringLiteral("yandex")}, {QStringLiteral("title"), cardTitle(QStringLiteral("yandex"))},
            {QStringLiteral("icon"), QStringLiteral("qrc:/sorvane/icons/music_notes.svg")},
            {QStringLiteral("accent"), QStringLiteral("#FFCC00")}, {QStringLiteral("badge"), QStringLiteral("320 KBPS / FLAC")},
            {QStringLiteral("connected"), in}, {QStringLiteral("loading"), m_yandex && m_yandex->isLoading()},
            {QStringLiteral("userName"), in && user ? user->name() : QString()},
            {QStringLiteral("avatarUrl"), in && user ? user->avatarUrl.value_or(QString()) : QString()},
            {QStringLiteral("actionLabel"), in ? pick("Log out", "Выйти") : pick("Log in to Yandex Music", "Войти в Яндекс Музыку")},
            {QStringLiteral("lines"), lines}, {QStringLiteral("chips"), chips}};
}

QVariantMap AccountsPageController::spotifyCard() const {
    const bool in = m_spotify && m_spotify->isAuthenticated();
    const std::optional<SpotifyUser> user = m_spotify ? m_spotify->user() : std::nullopt;
    const bool premium = in && user && user->isPremium();
    QVariantList lines, chips;
    if (in) {
        const QString product = (user ? user->product : QStringLiteral("free")).toUpper();
        lines.append(line(pick("Account: ", "Аккаунт: ") + product, premium ? QStringLiteral("good") : QStringLiteral("info")));
        lines.append(line(premium ? pick("Premium active. Playback handled via fallback sources.",
                                         "Подписка Premium активна. Воспроизведение выполняется через fallback-источники.")
                                  : pick("Free account. Playback handled via fallback sources.",
                                         "Бесплатный аккаунт. Воспроизведение выполняется через fallback-источники.")));
    } else {
        lines.append(line(pick("Sign in to Spotify via browser for catalog search, liked tracks, playlists, and synced lyrics.",
                               "Авторизуйтесь в Spotify через браузер для поиска по каталогу, доступа к любимым трекам, плейлистам и текстам песен.")));
    }
    const std::optional<QString> own = m_spotify ? m_spotify->customClientId() : std::nullopt;
    if (own && !own->trimmed().isEmpty())
        chips.append(chip(QStringLiteral("spotifyClient"), pick("Custom Client ID: ", "Свой Client ID: ") + own->left(8) + QStringLiteral("..."),
                          QStringLiteral("good")));
    else
        chips.append(chip(QStringLiteral("spotifyClient"),
                          QStringLiteral("Client ID: ") + spotify_presets::title(m_spotify ? m_spotify->preset() : SpotifyClientPreset::sorvaneServer, english())));
    const QString accent = !in ? QStringLiteral("#1DB954") : premium ? QStringLiteral("#1DB954") : QStringLiteral("#3B82F6");
    return {{QStringLiteral("key"), QStringLiteral("spotify")}, {QStringLiteral("title"), cardTitle(QStringLiteral("spotify"))},
            {QStringLiteral("icon"), QStringLiteral("broadcast")},
            {QStringLiteral("accent"), accent},
            {QStringLiteral("badge"), !in ? QStringLiteral("SPOTIFY") : premium ? QStringLiteral("PREMIUM ACCOUNT") : QStringLiteral("FREE ACCOUNT")},
            {QStringLiteral("connected"), in}, {QStringLiteral("loading"), m_spotify && m_spotify->isLoading()},
            {QStringLiteral("userName"), in && user ? user->displayName : QString()},
            {QStringLiteral("avatarUrl"), in && user ? user->imageUrl.value_or(QString()) : QString()},
            {QStringLiteral("actionLabel"), in ? pick("Log out", "Выйти") : pick("Log in via browser", "Войти через браузер")},
            {QStringLiteral("lines"), lines}, {QStringLiteral("chips"), chips}};
}

QVariantMap AccountsPageController::soundCloudCard() const {
    const bool in = m_soundCloud && m_soundCloud->isAuthenticated();
    const auto& user = m_soundCloud ? m_soundCloud->user() : std::optional<SoundCloudUser>();
    QVariantList lines{line(in ? pick("Connected to SoundCloud • Likes, streams and playlists available",
                                      "Подключен к SoundCloud • Доступны ваши лайки, стримы и плейлисты")
                               : pick("Sign in to SoundCloud in a dedicated secure Sorvane window.",
                                      "Войдите в SoundCloud в отдельном безопасном окне Sorvane."))};
    return {{QStringLiteral("key"), QStringLiteral("soundcloud")}, {QStringLiteral("title"), cardTitle(QStringLiteral("soundcloud"))},
            {QStringLiteral("icon"), QStringLiteral("cloud")},
            {QStringLiteral("accent"), QStringLiteral("#FF5500")}, {QStringLiteral("badge"), QStringLiteral("ORIGINAL")},
            {QStringLiteral("connected"), in}, {QStringLiteral("loading"), m_soundCloud && m_soundCloud->isLoading()},
            {QStringLiteral("userName"), in && user ? user->username : QString()},
            {QStringLiteral("avatarUrl"), in && user ? user->avatarUrl : QString()},
            {QStringLiteral("actionLabel"), in ? pick("Log out", "Выйти") : pick("Log in", "Войти")},
            {QStringLiteral("lines"), lines}, {QStringLiteral("chips"), QVariantList()}};
}

QVariantMap AccountsPageController::youTubeCard() const {
    YouTubeAuthService& yt = YouTubeAuthService::instance();
    const bool in = yt.isAuthenticated();
    const bool cookies = YoutubeCookieService::instance().hasAuthCookies();
    QVariantList lines, chips;
    if (in) {
        lines.append(line(yt.isInnerTubeAuthenticated()
                              ? pick("Authorized in YouTube Music • Playlists and tracks sync without Google Cloud quotas.",
                                     "Авторизован в YouTube Music • Плейлисты и треки синхронизируются без расхода квот Google Cloud.")
                              : pick("Authorized via Google OAuth 2.0 PKCE • Playlists are synced.",
                                     "Авторизован через Google OAuth 2.0 PKCE • Плейлисты синхронизируются.")));
        if (!cookies)
            lines.append(line(ru("⚠️ Веб-сессия не привязана: YouTube блокирует воспроизведение треков (bot check). "
                                 "Нажмите «Привязать веб-сессию» ниже."), QStringLiteral("warn")));
        chips.append(chip(QStringLiteral("youtubeSync"), pick("Sync Playlists", "Синхронизировать плейлисты")));
        if (yt.isOAuthAuthenticated())
            chips.append(chip(QStringLiteral("youtubeClient"), yt.customClientId() && !yt.customClientId()->isEmpty()
                                                                   ? pick("Custom Client ID", "Свой Client ID")
                                                                   : QStringLiteral("Google Client ID")));
        if (!cookies)
            chips.append(chip(QStringLiteral("youtubeWeb"), pick("Connect web session (bot-free streaming)",
                                                                 "Привязать веб-сессию (стриминг без бота)"),
                              QStringLiteral("danger")));
    } else {
        lines.append(line(ru("Официальная авторизация через Google в браузере.")));
        lines.append(line(ru("• Вход в 1 клик через системный браузер")));
        lines.append(line(ru("• Синхронизация плейлистов, любимых треков и истории")));
    }
    return {{QStringLiteral("key"), QStringLiteral("youtube")}, {QStringLiteral("title"), cardTitle(QStringLiteral("youtube"))},
            {QStringLiteral("icon"), QStringLiteral("qrc:/sorvane/icons/youtube.svg")},
            {QStringLiteral("accent"), QStringLiteral("#FF0000")},
            {QStringLiteral("badge"), !in ? QStringLiteral("GOOGLE OAUTH 2.0")
                                          : yt.isInnerTubeAuthenticated() ? ru("INNERTUBE • 0 КВОТ") : QStringLiteral("OAUTH 2.0 PKCE")},
            {QStringLiteral("connected"), in}, {QStringLiteral("loading"), yt.isLoading()},
            {QStringLiteral("userName"), in ? (yt.channelTitleText().isEmpty() ? pick("Account connected", "Аккаунт подключен")
                                                                               : yt.channelTitleText())
                                            : QString()},
            {QStringLiteral("avatarUrl"), in ? yt.channelAvatarText() : QString()},
            {QStringLiteral("actionLabel"), in ? pick("Log out", "Выйти") : ru("Войти через Google")},
            {QStringLiteral("lines"), lines}, {QStringLiteral("chips"), chips}};
}

QVariantMap AccountsPageController::product() const {
    SorvaneAccountService& account = SorvaneAccountService::instance();
    const bool in = account.isAuthenticated();
    QString name, avatar, bio;
    if (in) {
        const SorvaneUser& user = *account.currentUser();
        name = user.displayName.isEmpty() ? QStringLiteral("@") + user.username
                                          : user.displayName + QStringLiteral(" (@") + user.username + QStringLiteral(")");
        avatar = user.avatarUrl();
        bio = user.bio;
    }
    return {{QStringLiteral("title"), cardTitle(QStringLiteral("sorvane"))}, {QStringLiteral("connected"), in},
            {QStringLiteral("loading"), account.isLoading()}, {QStringLiteral("userName"), name},
            {QStringLiteral("usingGlobal"), SorvaneApiConfig::instance().isUsingGlobal()},
            {QStringLiteral("avatarUrl"), avatar}, {QStringLiteral("bio"), bio},
            {QStringLiteral("playlistCount"), in ? SorvanePlaylistService::instance().myPlaylists().size() : 0},
            {QStringLiteral("actionLabel"), in ? pick("Log out", "Выйти") : pick("Sign in / Register", "Войти / Создать")}};
}

QCoro::Task<> AccountsPageController::runAction(QString key) {
    QPointer<AccountsPageController> self(this);
    if (key == QLatin1String("sorvane")) {
        if (SorvaneAccountService::instance().isAuthenticated()) co_await SorvaneAccountService::instance().logout();
        else NavigationService::instance().showAccountSignIn();
    } else if (key == QLatin1String("yandex")) {
        if (!m_yandex) co_return;
        if (m_yandex->isAuthenticated()) co_await m_yandex->logout();
        else co_await SignInDialogs::instance().runYandexLogin();  // the flow shows its own messages
    } else if (key == QLatin1String("spotify")) {
        if (!m_spotify) co_return;
        if (m_spotify->isAuthenticated()) {
            co_await m_spotify->logout();
        } else {
            const bool ok = co_await m_spotify->loginWithBrowser();
            if (self) Q_EMIT message(ok ? ru("Вход в Spotify выполнен успешно!") : ru("Не удалось войти в Spotify"), ok);
        }
    } else if (key == QLatin1String("soundcloud")) {
        if (!m_soundCloud) co_return;
        if (m_soundCloud->isAuthenticated()) {
            co_await m_soundCloud->logout();
            WebSignInController::clearSession();
        } else {
            SignInDialogs::instance().showSoundCloudAccount();
        }
    } else if (key == QLatin1String("youtube")) {
        YouTubeAuthService& yt = YouTubeAuthService::instance();
        if (yt.isAuthenticated()) {
            co_await yt.logout();
            if (self) Q_EMIT message(ru("Выход из YouTube выполнен"), true);
        } else {
            const bool ok = co_await yt.loginWithBrowser();
            if (self)
                Q_EMIT message(ok ? ru("Вход в YouTube Music выполнен успешно!")
                                  : ru("Не удалось войти в YouTube Music через Google OAuth"), ok);
        }
    }
}

QCoro::Task<> AccountsPageController::reload(QString key) {
    QPointer<AccountsPageController> self(this);
    const QString title = cardTitle(key);
    // The services catch their own errors, so a validation that failed shows only in what they hold
    // afterwards: a sign-in that is gone, a token that was not refreshed, a profile that did not come.
    QString failure;
    const QString lost = ru("вход не подтверждён, войдите снова");
    if (key == QLatin1String("spotify") && m_spotify) {
        QPointer<SpotifyAuthService> s = m_spotify;
        const bool before = s->isAuthenticated();
        co_await s->init(true);
        if (s && s->accessToken()) {
            if (!co_await s->refreshAccessToken()) failure = ru("не удалось обновить токен");
        } else if (before) {
            failure = lost;
        }
    } else if (key == QLatin1String("yandex") && m_yandex) {
        QPointer<YandexAuthService> s = m_yandex;
        const bool before = s->isAuthenticated();
        co_await s->init(true);
        if (s && s->isAuthenticated()) {
            if (!co_await s->refreshProfile()) failure = ru("профиль не получен");
        } else if (before) {
            failure = lost;
        }
    } else if (key == QLatin1String("soundcloud") && m_soundCloud) {
        QPointer<AuthService> s = m_soundCloud;
        const bool before = s->isAuthenticated();
        co_await s->initialize(true);
        if (before && s && !s->isAuthenticated()) failure = lost;
    } else if (key == QLatin1String("youtube")) {
        YouTubeAuthService& yt = YouTubeAuthService::instance();
        const bool before = yt.isAuthenticated();
        co_await yt.init();
        if (yt.isAuthenticated()) {
            if (yt.isOAuthAuthenticated() && !co_await yt.refreshAccessToken()) failure = ru("не удалось обновить токен");
        } else if (before) {
            failure = lost;
        }
    } else if (key == QLatin1String("sorvane")) {
        SorvaneAccountService& account = SorvaneAccountService::instance();
        const bool before = account.isAuthenticated();
        co_await account.init();
        if (before && !account.isAuthenticated()) failure = lost;
    } else {
        failure = ru("сервис недоступен");
    }
    if (!self) co_return;
    if (failure.isEmpty()) Q_EMIT message(ru("Сервис ") + title + ru(" успешно перезагружен"), true);
    else Q_EMIT message(ru("Ошибка перезагрузки ") + title + QStringLiteral(": ") + failure, false);
}

QCoro::Task<> AccountsPageController::backup() {
    QPointer<AccountsPageController> self(this);
    QJsonArray favorites, artists;
    for (const Track& track : FavoritesManager::instance().favorites()) favorites.append(track.toJson());
    for (const SoundCloudUser& artist : FavoriteArtistsManager::instance().artists()) artists.append(artist.toJson());
    // No custom theme can be active in this build, so the snapshot names none.
    std::optional<QString> soundCloudToken, spotifyToken, yandexToken;
    if (m_soundCloud) soundCloudToken = m_soundCloud->token();
    if (m_spotify) spotifyToken = m_spotify->refreshToken();
    if (m_yandex) yandexToken = m_yandex->currentToken();
    const bool ok = co_await SorvaneAccountService::instance().backupToCloud(std::nullopt, artists, favorites, soundCloudToken,
                                                                             spotifyToken, yandexToken);
    if (self)
        Q_EMIT message(ok ? ru("Сервисы, избранное и тема синхронизированы с аккаунтом Sorvane!")
                          : ru("Не удалось синхронизировать с облаком"), ok);
}

QCoro::Task<> AccountsPageController::restore() {
    QPointer<AccountsPageController> self(this);
    const std::optional<QJsonObject> snapshot = co_await SorvaneAccountService::instance().restoreFromCloud();
    if (!snapshot || !self) co_return;
    const QString text = co_await applySnapshot(*snapshot);
    if (self) Q_EMIT message(text, text.startsWith(QLatin1String("Services")) || text.startsWith(ru("Сервисы")));
}

QCoro::Task<QString> AccountsPageController::applySnapshot(QJsonObject snapshot) {
    QPointer<AccountsPageController> self(this);
    auto wrongKind = [](const char* key) {
        return ru("Восстановление остановлено: значение «") + QLatin1String(key) + ru("» в снимке повреждено");
    };
    auto token = [&](const char* key, std::optional<QString>* out) {
        const QJsonValue v = snapshot.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return true;
        if (!v.isString()) return false;
        if (!v.toString().isEmpty()) *out = v.toString();
        return true;
    };
    const QJsonValue theme = snapshot.value(QLatin1String("active_theme_id"));
    if (!theme.isUndefined() && !theme.isNull() && !theme.isString()) co_return wrongKind("active_theme_id");
    // Custom themes are not part of this build: a named theme is left alone.
    std::optional<QString> sc, ym, sp;
    if (!token("soundcloud_token", &sc)) co_return wrongKind("soundcloud_token");
    if (sc && m_soundCloud && sc != m_soundCloud->token()) co_await m_soundCloud->setToken(*sc);
    if (!self) co_return QString();
    if (!token("yandex_token", &ym)) co_return wrongKind("yandex_token");
    if (ym && m_yandex && ym != m_yandex->currentToken()) co_await m_yandex->setToken(*ym);
    if (!self) co_return QString();
    if (!token("spotify_refresh_token", &sp)) co_return wrongKind("spotify_refresh_token");
    // The service verifies the token before it keeps it, so a stale snapshot leaves a working sign-in.
    if (sp && m_spotify && sp != m_spotify->refreshToken()) co_await m_spotify->setRefreshToken(*sp);
    if (!self) co_return QString();
    const QJsonValue favorites = snapshot.value(QLatin1String("favorites"));
    if (!favorites.isUndefined() && !favorites.isNull()) {
        if (!favorites.isArray()) co_return wrongKind("favorites");
        QList<Track> tracks;
        for (const QJsonValue& item : favorites.toArray())
            if (item.isObject())
                if (auto track = Track::fromJson(item.toObject())) tracks.append(*track);
        if (!tracks.isEmpty()) FavoritesManager::instance().syncWithUnifiedTracks(tracks);
    }
    const QJsonValue artists = snapshot.value(QLatin1String("favorite_artists"));
    if (!artists.isUndefined() && !artists.isNull()) {
        if (!artists.isArray()) co_return wrongKind("favorite_artists");
        QList<SoundCloudUser> list;
        for (const QJsonValue& item : artists.toArray())
            if (item.isObject())
                if (auto artist = SoundCloudUser::fromJson(item.toObject())) list.append(*artist);
        if (!list.isEmpty()) FavoriteArtistsManager::instance().syncWithCloud(list);
    }
    co_return pick("Services, favorites and artists restored!", "Сервисы, избранные треки и артисты восстановлены!");
}

QCoro::Task<> AccountsPageController::syncYouTubePlaylists() {
    QPointer<AccountsPageController> self(this);
    const auto playlists = co_await YouTubeAuthService::instance().fetchUserPlaylists();
    if (self) Q_EMIT message(ru("Синхронизировано плейлистов: ") + QString::number(playlists.size()), true);
}

void AccountsPageController::requestChip(const QString& id) {
    NavigationService& nav = NavigationService::instance();
    auto notBuilt = [&](const char* en, const char* ruText) { Q_EMIT message(nav.notBuiltTextFor(pick(en, ruText)), false); };
    auto open = [](const char* key, const char* fallback) { QDesktopServices::openUrl(linkSetting(key, fallback)); };
    if (id == QLatin1String("yandexToken")) Q_EMIT manualYandexTokenDialogRequested();
    else if (id == QLatin1String("spotifyClient")) Q_EMIT spotifyClientDialogRequested();
    else if (id == QLatin1String("youtubeClient")) Q_EMIT youTubeClientDialogRequested();
    else if (id == QLatin1String("youtubeWeb")) Q_EMIT dedicatedBrowserDialogRequested();
    else if (id == QLatin1String("youtubeSync")) syncYouTubePlaylists();
    else if (id == QLatin1String("profile")) nav.showAccountProfile();
    else if (id == QLatin1String("sync")) backup();
    else if (id == QLatin1String("restore")) restore();
    else if (id == QLatin1String("playlist")) nav.showCreatePlaylist();
    else if (id == QLatin1String("themeCreator")) nav.showThemeCreator();
    else if (id == QLatin1String("themeWorkshop")) nav.showThemeWorkshop();
    else if (id == QLatin1String("news")) open("sorvane_link_news", "https://t.me/NoSorvane");
    else if (id == QLatin1String("bot")) QDesktopServices::openUrl(SorvaneAuthController::supportUrl());
    else if (id == QLatin1String("donationAlerts")) open("sorvane_link_donationalerts", "https://www.donationalerts.com/r/sorvane");
    else if (id == QLatin1String("donateX")) open("sorvane_link_donatex", "https://donatex.gg/donate/sorvane");
    // Rerunning the setup from a signed-in session is not part of this build.
    else if (id == QLatin1String("wizard")) notBuilt("Initial Setup Wizard", "Первоначальная настройка Sorvane");
}

}  // namespace sorvane

namespace sorvane {

QString AccountsPageController::yandexGreeting() const {
    return YandexLoginFlow::greeting(m_yandex ? m_yandex->user() : std::nullopt);
}

QVariantMap AccountsPageController::spotifyClientState() const {
    const QString server = m_spotify ? m_spotify->serverClientId() : QString::fromLatin1(SpotifyAuthService::kServerClientId);
    const std::optional<QString> own = m_spotify ? m_spotify->customClientId() : std::nullopt;
    const SpotifyClientPreset preset = m_spotify ? m_spotify->preset() : SpotifyClientPreset::sorvaneServer;
    const bool hasOwn = own && !own->trimmed().isEmpty();
    return {{QStringLiteral("ownId"), own.value_or(QString())},
            {QStringLiteral("preset"), spotify_presets::name(preset)},
            {QStringLiteral("serverEntry"), ru("Сервер Sorvane (") + server.left(8) + QStringLiteral("...)")},
            {QStringLiteral("presetTitles"),
             QVariantMap{{QStringLiteral("sorvaneServer"), spotify_presets::title(SpotifyClientPreset::sorvaneServer, false)},
                         {QStringLiteral("ncspot"), spotify_presets::title(SpotifyClientPreset::ncspot, false)}}},
            {QStringLiteral("canReset"), hasOwn || preset != SpotifyClientPreset::sorvaneServer}};
}

QCoro::Task<bool> AccountsPageController::saveSpotifyClient(bool ownMode, QString preset, QString text) {
    QPointer<AccountsPageController> self(this);
    const QString id = text.trimmed();
    if (ownMode && id.isEmpty()) {
        Q_EMIT message(ru("Вставь собственный Spotify Client ID"), false);
        co_return false;
    }
    if (!m_spotify) co_return false;
    const SpotifyClientPreset chosen = spotify_presets::fromName(preset).value_or(SpotifyClientPreset::sorvaneServer);
    if (ownMode) m_spotify->setCustomClientId(id);
    else co_await m_spotify->setClientPreset(chosen);
    if (!self) co_return true;
    Q_EMIT message(ownMode ? ru("Свой Client ID сохранен! Если вы уже были авторизованы, перезайдите.")
                           : ru("Пресет ") + spotify_presets::title(chosen, false) + ru(" сохранён"), true);
    co_return true;
}

QCoro::Task<> AccountsPageController::resetSpotifyClient() {
    QPointer<AccountsPageController> self(this);
    if (!m_spotify) co_return;
    co_await m_spotify->setClientPreset(SpotifyClientPreset::sorvaneServer);
    if (self) Q_EMIT message(ru("Client ID сброшен на серверный Sorvane"), true);
}

void AccountsPageController::requestSaveSpotifyClient(bool ownMode, const QString& preset, const QString& text) {
    [](QPointer<AccountsPageController> self, bool own, QString p, QString t) -> QCoro::Task<> {
        const bool closed = co_await self->saveSpotifyClient(own, p, t);
        if (self) Q_EMIT self->spotifyClientSaved(closed);
    }(this, ownMode, preset, text);
}

void AccountsPageController::requestResetSpotifyClient() {
    [](QPointer<AccountsPageController> self) -> QCoro::Task<> {
        co_await self->resetSpotifyClient();
        if (self) Q_EMIT self->spotifyClientSaved(true);
    }(this);
}

void AccountsPageController::copyText(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

QVariantMap AccountsPageController::youTubeClientState() const {
    YouTubeAuthService& yt = YouTubeAuthService::instance();
    return {{QStringLiteral("clientId"), yt.customClientId().value_or(QString())},
            {QStringLiteral("secret"), yt.customClientSecret().value_or(QString())}};
}

QCoro::Task<> AccountsPageController::saveYouTubeClient(QString clientId, QString secret) {
    auto orNone = [](const QString& text) {
        const QString t = text.trimmed();
        return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
    };
    co_await YouTubeAuthService::instance().setCustomCredentials(orNone(clientId), orNone(secret));
}

void AccountsPageController::requestSaveYouTubeClient(const QString& clientId, const QString& secret) {
    [](QPointer<AccountsPageController> self, QString id, QString s) -> QCoro::Task<> {
        co_await self->saveYouTubeClient(id, s);
        if (self) Q_EMIT self->youTubeClientSaved();
    }(this, clientId, secret);
}

bool AccountsPageController::youTubeWebSignedIn() const {
    return YouTubeAuthService::instance().innerTubeLoggedIn() && YoutubeCookieService::instance().hasAuthCookies();
}

QString AccountsPageController::youTubeWebSuccessText() const {
    return ru("Вход в YouTube Music выполнен! Синхронизировано ") +
           QString::number(YouTubeAuthService::instance().userPlaylists().size()) + ru(" плейлистов.");
}

QCoro::Task<bool> AccountsPageController::launchDedicatedBrowser() {
    QPointer<AccountsPageController> self(this);
    const bool ok = co_await YouTubeAuthService::instance().launchDedicatedBrowser();
    if (!self) co_return ok;  // a started browser stays under the service's care
    if (!ok)
        Q_EMIT message(ru("Не удалось открыть окно браузера. Убедитесь, что установлен Chrome, Chromium, Brave или Edge."), false);
    Q_EMIT dedicatedBrowserLaunched(ok);
    co_return ok;
}

QCoro::Task<bool> AccountsPageController::completeDedicatedLogin() {
    QPointer<AccountsPageController> self(this);
    const bool ok = co_await YouTubeAuthService::instance().extractCookiesFromDedicatedBrowser(true);
    if (self) Q_EMIT dedicatedLoginChecked(ok);
    co_return ok;
}

QCoro::Task<> AccountsPageController::cancelDedicatedBrowser() {
    QPointer<AccountsPageController> self(this);
    co_await YouTubeAuthService::instance().closeDedicatedBrowser();
    if (self) Q_EMIT dedicatedBrowserClosed();
}

}  // namespace sorvane

namespace sorvane {

bool AccountsPageController::hasCookies() const { return YoutubeCookieService::instance().hasCookies(); }
int AccountsPageController::cookieCount() const { return YoutubeCookieService::instance().cookieCount(); }

QCoro::Task<> AccountsPageController::importCookies(QString path) {
    QPointer<AccountsPageController> self(this);
    const CookieImportResult result = co_await YoutubeCookieService::instance().importFromNetscapeFile(path);
    if (!self) co_return;
    // A refused file's message names the cause: unreadable, or no cookie of the two sites.
    Q_EMIT message(result.ok() ? ru("Импортировано куки: ") + QString::number(result.count) : result.message, result.ok());
}

void AccountsPageController::requestImportCookies() {
    [](QPointer<AccountsPageController> self) -> QCoro::Task<> {
        const QStringList chosen =
            co_await FilePicker::instance().pickFiles(QStringLiteral("cookies.txt"), {}, false);
        if (!self || chosen.size() != 1 || chosen.first().isEmpty()) co_return;
        co_await self->importCookies(chosen.first());
    }(this);
}

void AccountsPageController::requestClearCookies() { YoutubeCookieService::instance().clear(); }

}  // namespace sorvane
