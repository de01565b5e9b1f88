// Renders the account dialogs to PNG for review, in both languages: sign-in, registration with an
// input error, the device-ban notice, the profile editor (signed in against a loopback stand-in of the
// web service, with its picker open) and the avatar framing dialog.
//   account_dialogs_screenshots [output-folder]
// Run under a display (xvfb-run -a).
#include "screenshot_util.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include "core/account/sorvane_account_service.h"
#include "core/localization/locale_service.h"
#include "core/platform/settings_store.h"
#include "core/player/listening_stats_service.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/server_api/sorvane_http_overrides.h"
#include "core/storage/favorite_artists_manager.h"
#include "core/storage/favorites_manager.h"

#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>

#include <functional>

using sorvane::test::FakeResponse;
using sorvane::test::saveShot;
using sorvane::test::settle;

namespace {

// Draws a head and shoulders over a gradient, with all measures taken from the size. For 900 x 600
// the head is a circle of radius 100 around (450, 240), and the shoulders start at y = 360 and run
// past the lower edge. A new QImage has undefined pixels, so the gradient must cover it fully.
QImage picture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor("#ff7a59"));
    gradient.setColorAt(0.5, QColor("#7c3aed"));
    gradient.setColorAt(1, QColor("#0ea5e9"));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(size.width() / 2, size.height() * 2 / 5), size.height() / 6, size.height() / 6);
    painter.drawEllipse(QRect(size.width() / 2 - size.height() / 3, size.height() * 3 / 5, size.height() * 2 / 3,
                              size.height() / 2));
    return image;
}

// Encodes in memory, so the loopback server can answer with the picture without a file on disk.
QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One picture to take. The name goes to saveShot, the flag picks the language before the scene is
// built, and setup runs once the window is shown.
struct Shot {
    const char* name;
    bool english;
    // Opens and fills the dialog under test.
    std::function<void(QObject* root)> setup;
};

// Searches the whole object tree below root by objectName and gives null when nothing matches, so
// the names here and in the scene text must stay in step.
QObject* child(QObject* root, const char* name) { return root->findChild<QObject*>(QString::fromLatin1(name)); }
// An unknown name is passed over without a message, and the picture then simply shows the field
// unfilled.
void setText(QObject* root, const char* name, const QString& text) {
    if (QObject* o = child(root, name)) o->setProperty("text", text);
}

}  // namespace

// Prepares a private home, a loopback web service and some favourites, then takes the shots one
// after another, each in a window of its own. Returns 1 if the server or the scene cannot be set
// up or if any picture was not saved.
int main(int argc, char** argv) {
    // The sign-in stores its token: keep it in the private file rather than waiting on a keychain that
    // an X display would make D-Bus try to start.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QGuiApplication app(argc, argv);
    sorvane::test::TempHome home;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QTextStream log(stdout);

    // The web service on loopback: sign-in, a slow login (for the busy button), the avatar picture.
    sorvane::test::LoopbackHttpServer server;
    if (!server.listen()) return 1;
    // Built after listen(), because the avatar address contains the server's own URL and must lead
    // back to the route that serves the picture.
    const QByteArray user = "{\"id\":\"u1\",\"username\":\"night_listener\",\"displayName\":\"Ночной слушатель\","
                            "\"avatarUrl\":\"" + server.url(QStringLiteral("/uploads/a1.png")).toString().toUtf8() +
                            "\",\"bio\":\"Пост-панк, синтвейв и немного джаза по вечерам.\","
                            "\"createdAt\":\"2025-11-02T10:00:00Z\"}";
    server.route("POST", "/api/v1/auth/login",
                 FakeResponse::json("{\"success\":true,\"token\":\"tok-1\",\"user\":" + user + "}"));
    FakeResponse avatar;
    avatar.contentType = "image/png";
    avatar.body = png(picture({256, 256}));
    server.route("GET", "/uploads/a1.png", avatar);
    auto& settings = sorvane::SettingsStore::instance();
    // Both settings have to be stored before the API config is initialised below, or sign-in would
    // not go to the loopback server.
    settings.setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
    settings.setString(QStringLiteral("sorvane_custom_host"), server.host());
    sorvane::SorvaneHttpOverrides::install();
    QCoro::waitFor(sorvane::SorvaneApiConfig::instance().init());
    QCoro::waitFor(sorvane::FavoritesManager::instance().init());
    QCoro::waitFor(sorvane::FavoriteArtistsManager::instance().init());
    QCoro::waitFor(sorvane::ListeningStatsService::instance().init());
    // Five liked tracks give the profile editor's track picker something to list. No artist is
    // added, so that picker has nothing to offer.
    for (int i = 0; i < 5; ++i)
        QCoro::waitFor(sorvane::FavoritesManager::instance().toggleLike(sorvane::Track(
            QStringLiteral("sc:%1").arg(i), QString::number(i), sorvane::TrackSource::soundCloud,
            QStringList{"Группа крови", "Midnight City", "Nightcall", "Звезда по имени Солнце", "Blue Monday"}[i],
            QStringList{"Кино", "M83", "Kavinsky", "Кино", "New Order"}[i], 200000)));
    const QString framingFile = home.file(QStringLiteral("portrait.png"));
    // Wider than high on purpose: a 3:2 picture leaves the framing dialog room to move it
    // sideways.
    picture({900, 600}).save(framingFile);

    auto call = [](QObject* o, const char* method) { QMetaObject::invokeMethod(o, method); };
    // The account service outlives the single windows, so one login serves all later shots. The
    // sign-in and ban shots stand before the first profile shot and thus run signed out; moving
    // them behind it would change that.
    auto signIn = [] {
        if (!sorvane::SorvaneAccountService::instance().isAuthenticated())
            QCoro::waitFor(sorvane::SorvaneAccountService::instance().login(QStringLiteral("night_listener"), QStringLiteral("pw")));
    };
    // The lambdas capture the helpers and the file path by reference, which holds because the
    // array is used up within main.
    const Shot shots[] = {
        {"auth_login_ru", false, [&](QObject* r) { call(child(r, "auth"), "show"); }},
        {"auth_login_en_typed", true, [&](QObject* r) {
             call(child(r, "auth"), "show");
             setText(r, "loginName", QStringLiteral("night_listener"));
             setText(r, "loginPassword", QStringLiteral("secret-pass"));
         }},
        {"auth_register_error_ru", false, [&](QObject* r) {
             QObject* dialog = child(r, "auth");
             call(dialog, "show");
             // The tab is switched on the dialog's controller, a QObject read from its
             // "controller" property. It has to happen before submit, which acts on the chosen
             // form.
             QMetaObject::invokeMethod(dialog->property("controller").value<QObject*>(), "selectTab", Q_ARG(bool, true));
             setText(r, "regUsername", QStringLiteral("ab"));
             setText(r, "regPassword", QStringLiteral("123456"));
             call(dialog, "submit");
         }},
        {"auth_register_en", true, [&](QObject* r) {
             QObject* dialog = child(r, "auth");
             call(dialog, "show");
             QMetaObject::invokeMethod(dialog->property("controller").value<QObject*>(), "selectTab", Q_ARG(bool, true));
         }},
        {"ban_notice_ru", false, [&](QObject* r) {
             call(child(r, "auth"), "show");
             // Arguments to functions written in QML are passed as QVariant, unlike the typed ones
             // for the controllers. The auth dialog is shown first, so the notice appears on top
             // of it.
             QMetaObject::invokeMethod(child(r, "hwidBannedDialog"), "show",
                                       Q_ARG(QVariant, QStringLiteral("Ваше устройство заблокировано: мультиаккаунтинг")),
                                       Q_ARG(QVariant, QStringLiteral("night_listener")));
         }},
        {"profile_editor_ru", false, [&](QObject* r) { signIn(); call(child(r, "profile"), "show"); }},
        {"profile_editor_en_picker", true, [&](QObject* r) {
             signIn();
             call(child(r, "profile"), "show");
             // The dialog needs time to open and lay out its pickers, since the loop below asks
             // whether a menu's parent is visible. Several menus carry the same objectName, so
             // that test decides which one opens.
             settle(400);
             // The track picker's menu (the artist picker is left out: no favourite artists).
             for (QObject* menu : r->findChildren<QObject*>(QStringLiteral("pickMenu")))
                 if (menu->parent() && menu->parent()->property("visible").toBool()) QMetaObject::invokeMethod(menu, "open");
         }},
        {"profile_editor_ru_error", false, [&](QObject* r) {
             signIn();
             QObject* dialog = child(r, "profile");
             call(dialog, "show");
             // The name is put in the field for the picture and passed to save as well, because
             // the controller is called directly and gets its values as arguments.
             setText(r, "usernameField", QStringLiteral("ночной"));
             QObject* controller = dialog->property("controller").value<QObject*>();
             QMetaObject::invokeMethod(controller, "save", Q_ARG(QString, QString()), Q_ARG(QString, QStringLiteral("ночной")),
                                       Q_ARG(QString, QString()), Q_ARG(QString, QString()), Q_ARG(QString, QString()));
         }},
        {"framing_ru", false, [&](QObject* r) {
             QMetaObject::invokeMethod(child(r, "cropper"), "show", Q_ARG(QVariant, framingFile));
         }},
        {"framing_en_zoomed", true, [&](QObject* r) {
             QObject* dialog = child(r, "cropper");
             QMetaObject::invokeMethod(dialog, "show", Q_ARG(QVariant, framingFile));
             QObject* controller = dialog->property("controller").value<QObject*>();
             QMetaObject::invokeMethod(controller, "panBy", Q_ARG(double, 60), Q_ARG(double, 0));
             QMetaObject::invokeMethod(controller, "setSliderZoom", Q_ARG(double, 1.6));
         }},
    };

    // The scene is plain text shared by all shots. The eight cards give the dialogs something to
    // stand against: 40 + 1040 + 40 fills the width of 1120, and 8 x 70 plus 7 gaps of 14 ends at
    // y = 698 of 760.
    const QByteArray scene =
        "import QtQuick\nimport Sorvane\n"
        "Rectangle { color: '#0b0b0e'\n"
        "  Column { x: 40; y: 40; spacing: 14\n"
        "    Repeater { model: 8; Rectangle { width: 1040; height: 70; radius: 14; color: Qt.rgba(1,1,1,0.05) } } }\n"
        "  SorvaneAuthDialog { objectName: 'auth' }\n"
        "  SorvaneEditProfileDialog { objectName: 'profile' }\n"
        "  SorvaneAvatarCropperDialog { objectName: 'cropper' }\n"
        "}\n";

    int failures = 0;
    for (const Shot& shot : shots) {
        // The language is set before the component is created, so the texts are right from the
        // first frame. The new view and engine per shot keep an open dialog or typed text from
        // reaching the next picture.
        QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(shot.english ? sorvane::AppLanguage::en
                                                                                    : sorvane::AppLanguage::ru));
        QQuickView view;
        view.setColor(Qt::black);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(1120, 760);
        QQmlComponent component(view.engine());
        // The text comes from memory, and the URL only gives it a base address and a name for
        // error messages.
        component.setData(scene, QUrl(QStringLiteral("qrc:/account_screenshots.qml")));
        // Ends the whole run, since each shot uses the same scene and would fail in the same way.
        if (!component.isReady()) {
            log << component.errorString() << "\n";
            return 1;
        }
        view.setContent(QUrl(), &component, component.create());
        view.show();
        // Only the first window gets the longer wait of 1200 ms. Comparing addresses works because
        // shot is a reference into the array; a copy would never match.
        settle(&shot == &shots[0] ? 1200 : 200);
        shot.setup(view.rootObject());
        // Gives opening animations and the requests started by setup time to finish before the
        // window is captured.
        settle(900);
        // A picture that could not be saved is counted and the loop goes on, so one bad shot does
        // not cost the others but still shows in the exit code.
        if (!saveShot(view, out, shot.name, log)) ++failures;
    }
    log.flush();
    return failures == 0 ? 0 : 1;
}
