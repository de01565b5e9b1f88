// Renders the service sign-in dialogs to PNG for review, in both interface languages (their texts
// are Russian in both): the Yandex method chooser, the device code (waiting, and its error), the
// manual token with an error, the embedded Yandex and SoundCloud pages (served by a loopback stand-in),
// and the SoundCloud account dialog signed out and signed in.
//   sign_in_dialogs_screenshots [output-folder]
// Run under a display (xvfb-run -a).
#include "screenshot_util.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include "core/auth/auth_service.h"
#include "core/web_clients/client_id_provider.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/auth/yandex_auth_service.h"
#include "core/localization/locale_service.h"
#include "core/platform/settings_store.h"
#include "core/service_tree/service_tree.h"
#include "core/web_sign_in/web_sign_in_profile.h"
#include "ui/shell/scene_backend.h"
#include "ui/dialogs/sign_in/sign_in_dialogs.h"

#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>

#include <functional>

using sorvane::test::FakeResponse;
using sorvane::test::RecordedRequest;
using sorvane::test::saveShot;
using sorvane::test::settle;

// Points the services at one loopback server, registers them in a service tree, then walks a table
// of shots, each opening a dialog in a window of its own and saving it. Settings are written
// before the services are built, and the server, flag and services live outside the loop, so what
// one shot changes in them is still there for the next.
int main(int argc, char** argv) {
    // As the program does: no shared GL context where the software scene graph is certain
    // (QT_QUICK_BACKEND=software shows the embedded pages as a machine without a GPU does).
    sorvane::websignin::prepareProcess(
        !sorvane::softwareSceneBeforeApplication(QProcessEnvironment::systemEnvironment()));
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QTextStream log(stdout);

    // Built before the settings store is first touched. Locals are destroyed in reverse order, so
    // it also outlives the server, the services and the tree.
    sorvane::test::TempHome home;
    sorvane::test::LoopbackHttpServer server;
    if (!server.listen()) return 1;
    bool deviceFails = false;
    // The handler holds the flag by reference and reads it at each request, so a shot picks the
    // answer just by setting it before opening the dialog. The lifetime of 300 s and the poll
    // interval of 5 s are both far longer than the 700 ms a device shot waits, so the code can't
    // expire before the picture is taken.
    server.route("POST", "/device/code", [&deviceFails](const RecordedRequest&) {
        if (deviceFails) return FakeResponse::withStatus(503);
        return FakeResponse::json(R"({"device_code":"d","user_code":"KQ7RM2XD","verification_url":"https://ya.ru/device","expires_in":300,"interval":5})");
    });
    // In the device flow this error, sent with status 400, means that the user has not confirmed
    // yet, so the dialog stays in its waiting state.
    server.route("POST", "/token", FakeResponse::json(R"({"error":"authorization_pending"})", 400));
    // Refuses whatever token is checked here, which gives the manual token shot its error.
    server.route("GET", "/account/status", FakeResponse::withStatus(401));
    const QByteArray page =
        "<html><body style='margin:0;font-family:sans-serif;background:#fff;color:#222;display:flex;align-items:center;"
        "justify-content:center;height:100vh'><div style='width:320px'><h2>Sign in</h2>"
        "<input style='width:100%;padding:10px;margin:6px 0' placeholder='Login'>"
        "<input style='width:100%;padding:10px;margin:6px 0' placeholder='Password' type='password'>"
        "<button style='width:100%;padding:10px;margin-top:10px'>Continue</button></div></body></html>";
    // Both embedded pages get the same static form, with no script and no outside resource, so the
    // picture doesn't depend on the network.
    server.route("GET", "/authorize", FakeResponse::text(page, "text/html"));
    server.route("GET", "/signin", FakeResponse::text(page, "text/html"));
    server.route("GET", "/me", FakeResponse::json(R"({"id":77,"username":"night_owl","avatar_url":"","followers_count":1280})"));

    sorvane::SettingsStore& settings = sorvane::SettingsStore::instance();
    const QString base = server.url("/").toString();
    // Four host settings receive the same base address. The services are therefore told apart by
    // path alone, and a new route must not reuse a path that another service asks for.
    for (const char* key : {sorvane::YandexAuthService::kOAuthHostKey, sorvane::YandexMusicApi::kApiHostKey,
                            sorvane::WebServiceHosts::kSoundCloudApiKey, sorvane::WebServiceHosts::kSoundCloudWebKey})
        settings.setString(QString::fromLatin1(key), base);
    settings.setString(QString::fromLatin1(sorvane::ClientIdProvider::kSettingsKey), QStringLiteral("shotclientid00000000000000000000"));

    sorvane::ClientIdProvider clientIds;
    sorvane::AuthService soundCloud(&clientIds);
    sorvane::YandexAuthService yandex;
    sorvane::ServiceTree tree;
    // The tree is given the addresses of locals in main, which is why the current tree is cleared
    // before they go out of scope.
    tree.set<sorvane::AuthService>(&soundCloud);
    tree.set<sorvane::YandexAuthService>(&yandex);
    sorvane::ServiceTree::setCurrent(&tree);

    auto call = [](QObject* object, const char* method) { QMetaObject::invokeMethod(object, method); };
    // A shot that leaves out the last value waits 700 ms between opening the dialog and saving the
    // picture. Shots that wait for a reply or a page to load give a longer time.
    struct Shot {
        const char* name;
        bool english;
        std::function<void(QObject*)> show;
        int settleMs = 700;
    };
    // The order matters: the SoundCloud sign-in made in the last two shots stays in the shared
    // service, so the signed-out and error shots have to come before them.
    const Shot shots[] = {
        {"yandex_methods_ru", false, [&](QObject* h) { call(h->property("methodDialog").value<QObject*>(), "show"); }},
        {"yandex_methods_en", true, [&](QObject* h) { call(h->property("methodDialog").value<QObject*>(), "show"); }},
        {"yandex_device_code_ru", false, [&](QObject* h) { deviceFails = false; call(h->property("deviceDialog").value<QObject*>(), "show"); }},
        {"yandex_device_error_en", true, [&](QObject* h) { deviceFails = true; call(h->property("deviceDialog").value<QObject*>(), "show"); }},
        {"yandex_manual_token_error_ru", false, [&](QObject* h) {
             // The text is put into the field only so that it shows in the picture. The controller
             // gets the token as an argument of its own, so the two literals have to be kept alike
             // by hand.
             QObject* dialog = h->property("manualDialog").value<QObject*>();
             call(dialog, "show");
             dialog->property("field").value<QObject*>()->setProperty("text", QStringLiteral("y0_not-a-real-token"));
             QMetaObject::invokeMethod(dialog->property("controller").value<QObject*>(), "submit",
                                       Q_ARG(QString, QStringLiteral("y0_not-a-real-token")));
         }, 1200},
        {"yandex_manual_token_en", true, [&](QObject* h) { call(h->property("manualDialog").value<QObject*>(), "show"); }},
        {"yandex_web_page_ru", false, [&](QObject* h) { call(h->property("yandexWebDialog").value<QObject*>(), "show"); }, 4000},
        {"soundcloud_web_page_en", true, [&](QObject* h) { call(h->property("soundCloudWebDialog").value<QObject*>(), "show"); }, 4000},
        {"soundcloud_account_signed_out_ru", false, [&](QObject* h) { call(h->property("soundCloudDialog").value<QObject*>(), "show"); }},
        {"soundcloud_account_error_en", true, [&](QObject* h) {
             QObject* dialog = h->property("soundCloudDialog").value<QObject*>();
             call(dialog, "show");
             // The route is changed before the token is submitted, so the check that follows meets
             // a 401 and the dialog has an error to show.
             server.route("GET", "/me", FakeResponse::withStatus(401));
             QMetaObject::invokeMethod(dialog->property("controller").value<QObject*>(), "submitToken", Q_ARG(QString, QStringLiteral("wrong")));
         }, 1500},
        {"soundcloud_account_signed_in_ru", false, [&](QObject* h) {
             // Puts the good profile back, since the previous shot left this path answering 401.
             // It has to happen before the token is set.
             server.route("GET", "/me", FakeResponse::json(R"({"id":77,"username":"night_owl","avatar_url":"","followers_count":1280})"));
             // Waits for the coroutine to finish, so the dialog opens with the account already
             // signed in. This shot passes the token inside a cookie string, the next one passes
             // it bare.
             QCoro::waitFor(soundCloud.setToken(QStringLiteral("oauth_token=2-29-shot; datadome=dd")));
             call(h->property("soundCloudDialog").value<QObject*>(), "show");
         }},
        {"soundcloud_account_signed_in_en", true, [&](QObject* h) {
             QCoro::waitFor(soundCloud.setToken(QStringLiteral("2-29-shot")));
             call(h->property("soundCloudDialog").value<QObject*>(), "show");
         }},
    };

    int failures = 0;
    for (const Shot& shot : shots) {
        // The language is set, and waited for, before the view exists, so the dialogs are created
        // with their texts already in it.
        QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(shot.english ? sorvane::AppLanguage::en
                                                                                   : sorvane::AppLanguage::ru));
        // A new view and engine for each shot, so no dialog opened by an earlier shot is left on
        // screen.
        QQuickView view;
        view.setColor(QColor("#101014"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(1120, 760);
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport Sorvane\nSignInDialogHost { }", QUrl(QStringLiteral("qrc:/sign_in_shots.qml")));
        // A component that fails to compile would fail alike for the remaining shots, so the run
        // ends here with the QML errors printed.
        if (!component.isReady()) {
            log << component.errorString() << "\n";
            return 1;
        }
        view.setContent(QUrl(), &component, component.create());
        view.show();
        settle(200);
        // The root object exposes the dialogs as properties, and the shot's function finds its
        // dialog through them. The window has had 200 ms to appear first.
        shot.show(view.rootObject());
        settle(shot.settleMs);
        // A picture that can't be saved is counted and the loop goes on, so one run still yields
        // the others and the exit code reports the failure.
        if (!saveShot(view, out, shot.name, log)) ++failures;
    }
    sorvane::ServiceTree::setCurrent(nullptr);
    log.flush();
    return failures == 0 ? 0 : 1;
}
