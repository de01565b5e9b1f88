// Renders the accounts pages to PNG for review: signed out and signed in (the product account and
// the four services, the sign-ins stored as the services keep them), the YouTube page with imported
// cookies, and each dialog the cards open, in both languages.
//   settings_accounts_screenshots [output-folder]
// Run under a display (xvfb-run -a).
#include "screenshot_util.h"
#include "settings_shot_window.h"
#include "temp_home.h"
#include "core/account/sorvane_account_service.h"
#include "core/web_clients/youtube_cookie_service.h"
#include "core/auth/spotify_auth_service.h"
#include "core/auth/youtube_auth_service.h"
#include "core/auth/yandex_auth_service.h"
#include "core/localization/locale_service.h"
#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"
#include "core/service_tree/service_tree.h"
#include "ui/theme/shell_language.h"

#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>

using namespace sorvane;
using sorvane::test::saveShot;
using sorvane::test::settle;

// Takes one settings window through a fixed sequence: stores and services are set up, the window
// is built, pages are shown, shot and closed in Russian and English, and the dialogs follow in
// Russian. The signed-out shots must come first, because signIn fills the stores midway through
// the Russian pass and the later pages build on it. The lambdas share the view, the window and the
// ok flag, which decides the exit code.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    test::TempHome home;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QTextStream log(stdout);
    // No outside host answers: the sign-ins are read from storage without validation.
    SettingsStore::instance().setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
    SettingsStore::instance().setString(QStringLiteral("sorvane_custom_host"), QStringLiteral("127.0.0.1:9"));
    ServiceTree tree;
    SpotifyAuthService spotify;
    YandexAuthService yandex;
    // The tree is given the addresses of these two locals and becomes current before the window is
    // built, so the services are registered when the pages are created. The window is declared
    // later than the services, so it is destroyed before them on return.
    tree.set<SpotifyAuthService>(&spotify);
    tree.set<YandexAuthService>(&yandex);
    ServiceTree::setCurrent(&tree);

    test::SettingsShotWindow shots;
    if (!shots.build(log)) return 1;
    QQuickView& view = shots.view;
    QObject* window = shots.window;
    QQuickItem* root = view.rootObject();
    auto show = [&](const char* section) {
        // A QML function with untyped parameters takes them as QVariant, so the section name is
        // wrapped as one for invokeMethod to find a match.
        QMetaObject::invokeMethod(window, "show", Q_ARG(QVariant, QString::fromLatin1(section)));
        settle(600);
    };
    auto close = [&] {
        QMetaObject::invokeMethod(window, "close");
        settle(250);
    };
    // y is a contentY in pixels, not a share of the page. Without a scroll item the position is
    // left alone.
    auto scrollTo = [&](double y) {
        if (auto* scroll = root->findChild<QQuickItem*>(QStringLiteral("settingsPageScroll"))) scroll->setProperty("contentY", y);
        settle(200);
    };
    // Returns the dialog so that the caller can set its properties, or null so that it skips the
    // shot. When several objects carry the name, the last one found is used. The cast on the null
    // return is needed because both returns of the lambda must have the same type.
    auto openDialog = [&](const char* name, const char* method) {
        QObject* dialog = nullptr;
        for (QObject* o : root->findChildren<QObject*>(QString::fromLatin1(name))) dialog = o;
        if (!dialog) {
            log << "no " << name << "\n";
            return (QObject*)nullptr;
        }
        QMetaObject::invokeMethod(dialog, method);
        settle(500);
        return dialog;
    };
    view.resize(1280, 860);
    view.show();
    settle(600);

    bool ok = true;
    // saveShot stands before ok, so a shot is still taken after an earlier one failed, while a
    // single failure keeps ok false to the end.
    auto shot = [&](const QByteArray& name) { ok = saveShot(view, out, name.constData(), log) && ok; };
    // Each token or setting is written before the init of the service that reads it; in the
    // reverse order init would find nothing stored. waitFor blocks until its step is done, so the
    // accounts are in place when signIn returns.
    auto signIn = [&] {
        QCoro::waitFor(SecretStore::instance().write(QStringLiteral("sp_access_token"), QStringLiteral("a")));
        QCoro::waitFor(SecretStore::instance().write(QStringLiteral("sp_refresh_token"), QStringLiteral("r")));
        SettingsStore::instance().setString(QStringLiteral("sp_custom_client_id"), QStringLiteral("4f9a2c71d0e8"));
        QCoro::waitFor(spotify.init(false));
        QCoro::waitFor(SecretStore::instance().write(QStringLiteral("ym_oauth_token"), QStringLiteral("y0_shot")));
        QCoro::waitFor(yandex.init(false));
        QCoro::waitFor(SecretStore::instance().write(QLatin1String(SorvaneAccountService::kTokenKey), QStringLiteral("t")));
        SettingsStore::instance().setString(QLatin1String(SorvaneAccountService::kUserKey),
                                            QStringLiteral(R"({"id":"u1","username":"polina","display_name":"Полина","bio":"Слушаю пост-рок по ночам"})"));
        QCoro::waitFor(SorvaneAccountService::instance().init());
        QCoro::waitFor(YoutubeCookieService::instance().importCookieMap(
            {{QStringLiteral("SAPISID"), QStringLiteral("x")}, {QStringLiteral("SID"), QStringLiteral("y")},
             {QStringLiteral("PREF"), QStringLiteral("z")}}));
        SettingsStore::instance().setBool(QStringLiteral("yt_innertube_logged_in"), true);
        QCoro::waitFor(YouTubeAuthService::instance().init());
        settle(300);
    };
    for (const char* lang : {"ru", "en"}) {
        ShellLanguage::instance().setOverride(QString::fromLatin1(lang));
        QCoro::waitFor(LocaleService::instance().setLanguage(QByteArray(lang) == "en" ? AppLanguage::en : AppLanguage::ru));
        const QByteArray prefix = QByteArray(lang) + "_";
        // Nothing undoes signIn between the passes, so the signed-out pages are taken in the first
        // one alone: ru_accounts_signed_out has no English counterpart, while accounts_signed_in
        // is made for both.
        if (QByteArray(lang) == "ru") {
            show("accounts");
            shot(prefix + "accounts_signed_out");
            scrollTo(700);
            shot(prefix + "accounts_signed_out_services");
            close();
            show("youtube");
            shot(prefix + "youtube_no_cookies");
            close();
            signIn();
        }
        show("accounts");
        shot(prefix + "accounts_signed_in");
        scrollTo(760);
        shot(prefix + "accounts_signed_in_services");
        close();
        show("youtube");
        shot(prefix + "youtube_page");
        close();
    }
    // The loop ends in English, so the language is set back for the dialogs, whose shot names
    // carry no prefix.
    ShellLanguage::instance().setOverride(QStringLiteral("ru"));
    QCoro::waitFor(LocaleService::instance().setLanguage(AppLanguage::ru));
    show("spotify");
    if (openDialog("spotifyClientDialog", "open")) shot("dialog_spotify_client");
    close();
    show("youtube");
    if (openDialog("youTubeClientDialog", "open")) shot("dialog_youtube_client");
    close();
    show("youtube");
    if (QObject* d = openDialog("dedicatedBrowserDialog", "open")) {
        // The properties are written from outside, after the dialog is open, to draw its error
        // state without going through a sign-in.
        d->setProperty("status", QStringLiteral("Куки авторизации не найдены. Войдите в Google в открытом окне YouTube Music и нажмите «Завершить вход» снова."));
        d->setProperty("isError", true);
        settle(300);
        shot("dialog_dedicated_browser");
    }
    close();
    // Reverses the Yandex part of signIn before the page is opened, so the token dialog is shot
    // with that account signed out.
    QCoro::waitFor(yandex.logout());
    show("yandex");
    if (openDialog("settingsManualTokenDialog", "show")) shot("dialog_yandex_manual_token");
    close();
    return ok ? 0 : 1;
}
