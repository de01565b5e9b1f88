// Renders the theme workshop to PNG for review: the catalogue ("Community" with a published preview,
// an installed listing, an unreadable listing and a failed reload; "My Themes" in English), the
// details dialog with its rendered player page, and the publish dialog with a rendered sheet.
//   workshop_screenshots [output-folder]
// Run under a display (xvfb-run -a).
#include "screenshot_util.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include "core/account/sorvane_account_service.h"
#include "core/custom_themes/custom_theme_manager.h"
#include "core/localization/locale_service.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/server_api/sorvane_http_overrides.h"
#include "core/workshop/workshop_service.h"
#include "ui/shell/navigation_service.h"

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

// Returns the encoded PNG in memory, ready to be a response body. The font size follows the
// height, 540 / 8 = 67 points, and the painter is ended before the image is encoded.
QByteArray png(QSize size, QColor a, QColor b) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, a);
    gradient.setColorAt(1, b);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Sans"), size.height() / 8, QFont::Bold));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("PREVIEW"));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The order of the listings is relied on below: index 0 is id 42, the only one with a preview
// address and the one written by the user who signs in; index 1 is id 43, which gets installed.
// Colours are decimal ARGB: 4278190080 is 0xFF000000, the black that listing 43 describes. The
// base must not end in a slash, and the text must hold no other percent sign followed by a digit,
// or arg() could replace that as well.
QByteArray catalogue(const QString& base) {
    return QStringLiteral(
               R"({"themes":[)"
               R"({"id":"42","name":"Neon Rain","description":"Розовый неон и дождь за окном ночного города.","tags":["rain"],)"
               R"("primaryColor":4294198070,"secondaryColor":4278249215,"backgroundColor":4279242768,"particleEffect":"rain",)"
               R"("likesCount":128,"downloadsCount":940,"isLikedByMe":true,"isOwner":true,"previewUrl":"%1/uploads/42.png",)"
               R"("author":{"id":"u1","username":"night_listener","displayName":"Ночной слушатель"}},)"
               R"({"id":"43","name":"OLED Mint","description":"Чистый чёрный и мятный акцент.","primaryColor":4280150454,)"
               R"("secondaryColor":4283215696,"backgroundColor":4278190080,"likesCount":12,"downloadsCount":51,)"
               R"("author":{"id":"u2","username":"mint","displayName":"Mint"}},)"
               R"({"id":"44","name":"Broken Sunset","themeJson":{"name":"Sunset","primaryColor":4294937600,)"
               R"("secondaryColor":4294937600,"backgroundColor":4280352544,"particleDensity":"many"},)"
               R"("author":{"id":"u3","username":"sun","displayName":"Sun"}},)"
               R"({"id":"45","name":"Synthwave 84","description":"Закат, сетка и фиолетовые тени.","primaryColor":4293541874,)"
               R"("secondaryColor":4278255615,"backgroundColor":4279897650,"particleEffect":"stars","likesCount":3,)"
               R"("author":{"id":"u4","username":"retro","displayName":"Retro"}}]})")
        .arg(base)
        .toUtf8();
}

// The setup function opens the dialog and may pause between its own steps; the wait is added after
// it returns. The publish shot thus takes 600 + 800 + 5000 = 6400 ms before its picture.
struct Shot {
    const char* name;
    bool english;
    QSize size;
    std::function<void(QObject* dialog)> setup;
    int wait = 900;
};

// Reads the controller that the QML dialog exposes as a property. The dialog must not be null; a
// property that is absent or holds something else gives nullptr.
QObject* controllerOf(QObject* dialog) { return dialog->property("controller").value<QObject*>(); }

}  // namespace

// Prepares a server, a signed-in account, one installed listing and one active theme, then takes
// the shots from that shared state. The preparation is a chain in which each step is waited for,
// because the next one uses its result.
int main(int argc, char** argv) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QGuiApplication app(argc, argv);
    sorvane::test::TempHome home;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QTextStream log(stdout);

    sorvane::test::LoopbackHttpServer server;
    if (!server.listen()) return 1;
    bool failReload = false;
    // Flag and server are captured by reference and read at each request, so a shot can turn the
    // next load into a 502 without touching the route.
    server.route("GET", "/api/v1/workshop/themes", [&](const sorvane::test::RecordedRequest&) {
        return failReload ? FakeResponse::withStatus(502) : FakeResponse::json(catalogue(server.url(QString()).toString()));
    });
    FakeResponse preview;
    preview.contentType = "image/png";
    preview.body = png({960, 540}, QColor("#ff2d95"), QColor("#2b0a3d"));
    server.route("GET", "/uploads/42.png", preview);
    // The user id u1 is also the author id of listing 42, so the signed-in account and that
    // listing belong together.
    server.route("POST", "/api/v1/auth/login",
                 FakeResponse::json(R"({"success":true,"token":"tok-1","user":{"id":"u1","username":"night_listener","displayName":"Ночной слушатель"}})"));
    auto& settings = sorvane::SettingsStore::instance();
    // Both values are stored before the API configuration is initialised, and that is waited for
    // before the login, the first request that needs the server's address.
    settings.setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
    settings.setString(QStringLiteral("sorvane_custom_host"), server.host());
    sorvane::SorvaneHttpOverrides::install();
    QCoro::waitFor(sorvane::SorvaneApiConfig::instance().init());
    QCoro::waitFor(sorvane::SorvaneAccountService::instance().login(QStringLiteral("night_listener"), QStringLiteral("pw")));
    auto& manager = sorvane::CustomThemeManager::instance();
    QCoro::waitFor(manager.init());
    // One listing installed earlier, and a theme of the user's own, active.
    QCoro::waitFor(sorvane::WorkshopService::instance().fetchThemes());
    QCoro::waitFor(sorvane::WorkshopService::instance().downloadAndInstallTheme(sorvane::WorkshopService::instance().themes()[1]));
    sorvane::CustomThemeModel own;
    own.id = QStringLiteral("custom_1");
    own.name = QStringLiteral("Вечерний янтарь");
    own.primaryColor = 0xFFFFB300;
    own.secondaryColor = 0xFFFF6F00;
    own.backgroundColor = 0xFF1A1208;
    own.particleEffect = QStringLiteral("snow");
    // Saved first and then applied, so the active theme is one that the manager has already
    // stored.
    QCoro::waitFor(manager.saveTheme(own));
    QCoro::waitFor(manager.applyTheme(own));

    auto call = [](QObject* o, const char* method) { if (o) QMetaObject::invokeMethod(o, method); };
    // The shots share the reload flag and the installed themes, so their order matters: the one
    // that makes loading fail is followed by one that switches it back.
    const Shot shots[] = {
        {"catalogue_community_ru", false, {1200, 800}, [&](QObject* d) { call(d, "show"); }, 1500},
        {"catalogue_my_themes_en", true, {1200, 800}, [&](QObject* d) {
             call(d, "show");
             // Lets the first load finish before the library is switched.
             settle(400);
             QMetaObject::invokeMethod(controllerOf(d), "switchLibrary", Q_ARG(bool, true));
         }},
        {"catalogue_narrow_error_ru", false, {560, 760}, [&](QObject* d) {
             call(d, "show");
             settle(600);
             // Set only after the dialog has had 600 ms to load, so the first load succeeds and
             // just the retry fails.
             failReload = true;
             QMetaObject::invokeMethod(controllerOf(d), "retry");
         }, 1200},
        {"details_rendered_ru", false, {1200, 800}, [&](QObject* d) {
             // Cleared before the dialog opens, or its first load would meet the 502 left by the
             // shot before.
             failReload = false;
             call(d, "show");
             settle(800);
             // Index 1 is listing 43, which has no preview address, so its page has to be rendered
             // here; that is what the 3500 ms are for.
             QMetaObject::invokeMethod(controllerOf(d), "detailsRequested", Q_ARG(int, 1));
         }, 3500},
        {"catalogue_creator_not_built_en", true, {1200, 800}, [&](QObject* d) {
             call(d, "show");
             settle(600);
             QMetaObject::invokeMethod(controllerOf(d), "create");
             // As the main screen answers the creator, which is not built.
             sorvane::NavigationService::instance().answerNotBuilt(sorvane::NavigationService::ThemeCreator);
         }},
        {"details_published_en", true, {1200, 800}, [&](QObject* d) {
             call(d, "show");
             settle(800);
             // Index 0 is listing 42, whose preview is a ready image from the server, so a shorter
             // wait is enough.
             QMetaObject::invokeMethod(controllerOf(d), "detailsRequested", Q_ARG(int, 0));
         }, 1500},
        {"publish_rendered_ru", false, {1200, 900}, [&](QObject* d) {
             call(d, "show");
             settle(600);
             QMetaObject::invokeMethod(controllerOf(d), "publish");
             settle(800);
             // The publish dialog is looked for from the workshop dialog's parent, because it need
             // not be a child of that dialog. The pause before gives it time to be created.
             for (QObject* p : d->parent()->findChildren<QObject*>())
                 if (p->objectName() == QLatin1String("themePublishDialog")) {
                     QObject* ctl = controllerOf(p);
                     // The page and the lyrics choice are set before rendering is asked for, so
                     // that the sheet is made with them.
                     QMetaObject::invokeMethod(ctl, "togglePage", Q_ARG(int, 0));
                     QMetaObject::invokeMethod(ctl, "setOpenLyrics", Q_ARG(bool, true));
                     QMetaObject::invokeMethod(ctl, "render");
                 }
         }, 5000},
    };

    // The root is a window of its own, shown as soon as it is created, so the loop needs no
    // QQuickView. The object name is the one searched for below.
    const QByteArray scene =
        "import QtQuick\nimport QtQuick.Controls\nimport Sorvane\n"
        "ApplicationWindow { visible: true; color: '#0b0b0e'\n"
        "  ThemeWorkshopDialog { objectName: 'workshop' }\n"
        "}\n";
    int failures = 0;
    for (const Shot& shot : shots) {
        QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(shot.english ? sorvane::AppLanguage::en
                                                                                    : sorvane::AppLanguage::ru));
        // Engine, component and root are declared in this order so that they are destroyed in
        // reverse: the window goes first, while its engine still exists.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(scene, QUrl(QStringLiteral("qrc:/workshop_screenshots.qml")));
        std::unique_ptr<QObject> root(component.create());
        // Covers both failures at once: a component with errors creates nothing, and a root that
        // isn't a window fails the cast. Either way the pointer is null and the run ends.
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        if (!window) {
            log << component.errorString() << "\n";
            return 1;
        }
        window->resize(shot.size);
        settle(500);
        QObject* dialog = root->findChild<QObject*>(QStringLiteral("workshop"));
        shot.setup(dialog);
        settle(shot.wait);
        // Reads the window's rendered contents back as an image. A null image and a file that
        // can't be written both count as failures, and only saved paths are logged.
        const QImage image = window->grabWindow();
        const QString file = out + QLatin1Char('/') + QLatin1String(shot.name) + QStringLiteral(".png");
        if (image.isNull() || !image.save(file)) ++failures;
        else log << file << "\n";
    }
    log.flush();
    return failures == 0 ? 0 : 1;
}
