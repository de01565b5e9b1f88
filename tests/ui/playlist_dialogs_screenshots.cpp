// Renders the playlist dialogs to PNG for review, in both languages: create from scratch (signed out on
// the offline kind, signed in on the online kind with a picked cover), a refused title, import with a
// detected link, edit, and add-to-playlist (the signed-out card, the rows with one track held, several
// tracks, a save in progress) and the floating notice, against a loopback stand-in of the web service.
//   playlist_dialogs_screenshots [output-folder]
// Run under a display (xvfb-run -a).
#include "screenshot_util.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include "core/account/sorvane_account_service.h"
#include "core/cloud_playlists/sorvane_playlist_service.h"
#include "core/file_picker/file_picker.h"
#include "core/localization/locale_service.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/server_api/sorvane_http_overrides.h"

#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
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

// The program plays the web service from a loopback server, points the settings at it, and walks a
// table of shots, each naming a language, a sign-in state and a step that drives the dialogs.
// Every shot builds a fresh window with all three dialogs in it, runs its step, waits and saves
// the picture. The services behind the dialogs are shared instances that outlive the windows, so
// sign-in and stored playlists carry over from one shot to the next. The order of the table is
// therefore part of the setup: an early shot needs the offline playlist, the next one deletes it,
// and a later one makes it again.
QImage picture(QSize size, QColor from, QColor to) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 120));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(size.width() / 2, size.height() / 2), size.width() / 4, size.width() / 4);
    return image;
}

// Encodes in memory, so a drawn picture can serve directly as a response body without a file.
// QBuffer writes straight into the byte array, which is complete as soon as save() returns.
QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Takes the place of the system's file dialog, which would otherwise wait for a person. It
// finishes at once with the prepared list, whatever title, filters or multiple-choice flag the
// caller passes.
class FixedPicker : public sorvane::FilePicker {
public:
    QStringList answer;
    QCoro::Task<QStringList> pickFiles(QString, QList<Filter>, bool) override {
        // The result is a copy, so `answer` keeps its value and every later pick gets the same
        // files.
        QStringList copy = answer;
        co_return copy;
    }
    // Behaves like a folder dialog closed without a choice.
    QCoro::Task<QStringList> pickFolder(QString) override { co_return {}; }
};

// The source prefix goes only into the first argument: track("1", ...) passes "sc:1" and then the
// bare "1".
sorvane::Track track(const QString& id, const QString& title, const QString& artist) {
    return sorvane::Track(QStringLiteral("sc:") + id, id, sorvane::TrackSource::soundCloud, title, artist, 200000);
}

// One picture to take. `english` false means Russian. `signedIn` true makes the loop log in if
// needed, but false does not sign out, so entries with false must stand before the first entry
// with true.
struct Shot {
    const char* name;
    bool english;
    bool signedIn;
    // Called without a check for an empty function, so each entry must supply one. It runs once
    // the window is shown, with the scene's root object.
    std::function<void(QObject* root)> setup;
};

// Searches the QObject ownership tree, where the three dialogs are found by the object names given
// in the scene text. The result is null when the name is unknown.
QObject* child(QObject* root, const char* name) { return root->findChild<QObject*>(QString::fromLatin1(name)); }
// Searches the visual tree instead, depth first and starting with `root` itself, because an item's
// visual parent need not be its QObject parent. The first match wins; null means that no item has
// the name.
QQuickItem* item(QQuickItem* root, const QString& name) {
    if (root->objectName() == name) return root;
    for (QQuickItem* c : root->childItems())
        if (QQuickItem* hit = item(c, name)) return hit;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before the application object exists, because Qt may connect to the session bus while
    // starting. The value is not a usable bus address, so the run does not talk to the desktop's
    // services.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QGuiApplication app(argc, argv);
    sorvane::test::TempHome home;
    // Without an argument the pictures go to the folder fixed at build time.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QTextStream log(stdout);

    sorvane::test::LoopbackHttpServer server;
    // Without the server no dialog could be filled, so the run ends here, before any setting is
    // written.
    if (!server.listen()) return 1;
    // Spliced into the login reply as a finished JSON object, so it must stay valid JSON by
    // itself.
    const QByteArray user = "{\"id\":\"u1\",\"username\":\"night_listener\",\"displayName\":\"Ночной слушатель\"}";
    server.route("POST", "/api/v1/auth/login", FakeResponse::json("{\"success\":true,\"token\":\"tok-1\",\"user\":" + user + "}"));
    FakeResponse cover;
    cover.contentType = "image/png";
    cover.body = png(picture({120, 120}, QColor("#f97316"), QColor("#7c3aed")));
    server.route("GET", "/covers/night.png", cover);
    // Copying `cover` carries its image content type along; only the body is replaced.
    FakeResponse preview = cover;
    preview.body = png(picture({120, 120}, QColor("#0ea5e9"), QColor("#22c55e")));
    server.route("GET", "/covers/preview.png", preview);
    // This track is also listed inside playlist c1, so when the add dialog opens with it, one row
    // already holds it while c2 and c3 do not.
    const auto held = track(QStringLiteral("1"), QStringLiteral("Nightcall"), QStringLiteral("Kavinsky"));
    // The three lists cover the three artwork cases: c1 has a cover of its own, c2 only a preview
    // picture from its tracks, and c3 neither, with zero tracks.
    QJsonArray serverLists{
        QJsonObject{{"id", "c1"}, {"title", "Ночная дорога"}, {"isPublic", true}, {"trackCount", 24}, {"isOwner", true},
                    {"coverUrl", server.url(QStringLiteral("/covers/night.png")).toString()},
                    {"tracks", QJsonArray{held.toJson()}}},
        QJsonObject{{"id", "c2"}, {"title", "Synthwave 80s — лучшее за десятилетие"}, {"isPublic", false}, {"trackCount", 57},
                    {"isOwner", true}, {"previewArtworks", QJsonArray{server.url(QStringLiteral("/covers/preview.png")).toString()}}},
        QJsonObject{{"id", "c3"}, {"title", "Для бега"}, {"isPublic", false}, {"trackCount", 0}, {"isOwner", true}},
    };
    server.route("GET", "/api/v1/playlists/my",
                 FakeResponse::json(QJsonDocument(QJsonObject{{"success", true}, {"playlists", serverLists}}).toJson()));
    FakeResponse slow = FakeResponse::json("{\"success\":true}", 201);
    slow.stall = true;  // the save in progress stays in progress
    // The path names c2 because that is the row add_saving_ru taps; a tap on another row would not
    // reach this stalled reply.
    server.route("POST", "/api/v1/playlists/c2/tracks", slow);

    auto& settings = sorvane::SettingsStore::instance();
    // Both routing values are stored before SorvaneApiConfig is initialised below, so the
    // configuration starts with the loopback host already in place.
    settings.setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
    settings.setString(QStringLiteral("sorvane_custom_host"), server.host());
    sorvane::SorvaneHttpOverrides::install();
    QCoro::waitFor(sorvane::SorvaneApiConfig::instance().init());
    auto picker = std::make_shared<FixedPicker>();
    const QString coverFile = home.file(QStringLiteral("Pictures/night_drive_cover.png"));
    // QImage::save does not create folders, so the folder has to exist before the cover is
    // written.
    QDir().mkpath(QFileInfo(coverFile).path());
    picture({400, 400}, QColor("#ec4899"), QColor("#1e3a8a")).save(coverFile);
    // The cover shot gets this file when it calls pickCover, without any dialog opening.
    picker->answer = {coverFile};
    sorvane::FilePicker::setInstance(picker);

    auto& playlists = sorvane::SorvanePlaylistService::instance();
    // Made while nobody is signed in. edit_offline_en opens it by id and add_signed_out_card_ru
    // deletes it, so it must exist before the loop starts. The shot lambdas hold it by reference,
    // which is valid because it lives until main ends.
    const sorvane::SorvanePlaylist offline = QCoro::waitFor(playlists.createOfflinePlaylist(
        QStringLiteral("Мои записи с ПК"), QStringLiteral("Демо и черновики"), std::nullopt, {}));

    // The dialog's show() is a QML function, so it is called by name and its argument travels as a
    // QVariant.
    auto show = [](QObject* dialog, const QVariantMap& options) {
        QMetaObject::invokeMethod(dialog, "show", Q_ARG(QVariant, options));
    };
    // The tracks are wrapped one by one, so QML receives a plain list of values rather than a C++
    // list type.
    auto showAdd = [](QObject* dialog, const QList<sorvane::Track>& tracks) {
        QVariantList values;
        for (const sorvane::Track& t : tracks) values << QVariant::fromValue(t);
        QMetaObject::invokeMethod(dialog, "show", Q_ARG(QVariant, values), Q_ARG(QVariant, QString()));
    };
    // Starts from the window's content item, not from the scene's root, so it also reaches fields
    // that a dialog places outside the root rectangle. The dialog has to be shown first; if the
    // field is not found, nothing happens.
    auto setText = [](QObject* root, const char* name, const QString& text) {
        if (QQuickItem* i = item(qobject_cast<QQuickItem*>(root)->window()->contentItem(), QString::fromLatin1(name)))
            i->setProperty("text", text);
    };
    // Signed-out shots first: signing out keeps the account's server lists (as the service does).
    const Shot shots[] = {
        {"create_scratch_ru_signed_out", false, false, [&](QObject* r) { show(child(r, "create"), {}); }},
        {"create_import_ru_detected", false, false, [&](QObject* r) {
             // The import tab must be open before the link is set, so that its field can be found.
             show(child(r, "create"), {{"initialTab", "import"}});
             setText(r, "importLinkField", QStringLiteral("https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M"));
         }},
        {"edit_offline_en", true, false, [&](QObject* r) { show(child(r, "create"), {{"editPlaylistId", offline.id}}); }},
        {"add_signed_out_card_ru", false, false, [&](QObject* r) {
             // The offline playlist is removed before the dialog opens, so that the signed-out
             // card is drawn with no offline row to offer. edit_offline_en needs the same playlist
             // and therefore has to come earlier.
             QCoro::waitFor(playlists.deletePlaylist(offline.id));
             showAdd(child(r, "addTo"), {held});
         }},
        {"notice_ok_ru", false, false, [&](QObject* r) {
             QMetaObject::invokeMethod(child(r, "notice"), "show", Q_ARG(QVariant, QStringLiteral("Трек \"Nightcall\" сохранен в \"Ночная дорога\"")),
                                       Q_ARG(QVariant, true));
         }},
        {"notice_failed_en", true, false, [&](QObject* r) {
             QMetaObject::invokeMethod(child(r, "notice"), "show",
                                       Q_ARG(QVariant, QStringLiteral("Local PC tracks cannot be added to online playlists. Please use Offline Playlists.")),
                                       Q_ARG(QVariant, false));
         }},
        {"create_scratch_en_online_cover", true, true, [&](QObject* r) {
             QObject* dialog = child(r, "create");
             show(dialog, {});
             setText(r, "playlistTitleField", QStringLiteral("Night Drive"));
             setText(r, "playlistDescriptionField", QStringLiteral("Neon lights and empty highways"));
             // Goes through the dialog's controller, which gets the prepared file from
             // FixedPicker. The wait after the step leaves time for the cover to load.
             QMetaObject::invokeMethod(dialog->property("controller").value<QObject*>(), "pickCover");
         }},
        {"create_scratch_ru_private_title_error", false, true, [&](QObject* r) {
             QObject* dialog = child(r, "create");
             show(dialog, {});
             dialog->property("controller").value<QObject*>()->setProperty("isPublic", false);
             // Three spaces make a title that is not empty yet holds no visible character, and
             // submitting it brings up the refusal.
             setText(r, "playlistTitleField", QStringLiteral("   "));
             QMetaObject::invokeMethod(dialog, "submit");
         }},
        {"create_import_en", true, true, [&](QObject* r) { show(child(r, "create"), {{"initialTab", "import"}}); }},
        {"add_rows_one_track_ru", false, true, [&](QObject* r) {
             // Puts back the offline playlist deleted by add_signed_out_card_ru. It remains for
             // the two add shots that follow, so their rows mix the offline kind with the online
             // kind.
             QCoro::waitFor(playlists.createOfflinePlaylist(QStringLiteral("Мои записи с ПК"), std::nullopt, std::nullopt, {}));
             showAdd(child(r, "addTo"), {held});
         }},
        {"add_rows_many_en", true, true, [&](QObject* r) {
             showAdd(child(r, "addTo"), {held, track(QStringLiteral("2"), QStringLiteral("Midnight City"), QStringLiteral("M83"))});
         }},
        {"add_saving_ru", false, true, [&](QObject* r) {
             QObject* dialog = child(r, "addTo");
             showAdd(dialog, {held, track(QStringLiteral("2"), QStringLiteral("Midnight City"), QStringLiteral("M83"))});
             // The rows have to be loaded before one can be tapped. The tap then sends the request
             // that stalls, and the picture is taken while it is still open.
             settle(500);
             QMetaObject::invokeMethod(dialog->property("controller").value<QObject*>(), "tapRow", Q_ARG(QString, QStringLiteral("c2")));
         }},
    };

    // The object names here are the ones child() looks up, so both must change together. The faint
    // bars give the dialogs something to stand out against.
    const QByteArray scene =
        "import QtQuick\nimport Sorvane\n"
        "Rectangle { color: '#0b0b0e'\n"
        "  Column { x: 40; y: 40; spacing: 14\n"
        "    Repeater { model: 8; Rectangle { width: 1040; height: 70; radius: 14; color: Qt.rgba(1,1,1,0.05) } } }\n"
        "  CreateSorvanePlaylistDialog { objectName: 'create' }\n"
        "  AddToSorvanePlaylistDialog { objectName: 'addTo' }\n"
        "  PlaylistNotice { objectName: 'notice' }\n"
        "}\n";

    auto& account = sorvane::SorvaneAccountService::instance();
    int failures = 0;
    for (const Shot& shot : shots) {
        // The language is set before the window is built, so the dialogs are created with the
        // right texts.
        QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(shot.english ? sorvane::AppLanguage::en
                                                                                    : sorvane::AppLanguage::ru));
        // The first six shots skip this. The seventh, create_scratch_en_online_cover, logs in, and
        // the later ones find the account already signed in.
        if (shot.signedIn && !account.isAuthenticated())
            QCoro::waitFor(account.login(QStringLiteral("night_listener"), QStringLiteral("pw")));
        QQuickView view;
        view.setColor(Qt::black);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(1120, 760);
        // Declared after the view, so it is destroyed before the view and the engine it belongs
        // to.
        QQmlComponent component(view.engine());
        component.setData(scene, QUrl(QStringLiteral("qrc:/playlist_dialogs_screenshots.qml")));
        // Every shot compiles the same text, so an error here would repeat for all of them and
        // ends the run at once.
        if (!component.isReady()) {
            log << component.errorString() << "\n";
            return 1;
        }
        view.setContent(QUrl(), &component, component.create());
        view.show();
        // `shot` refers to the array element itself, so comparing addresses tells the first round
        // apart. It gets 1200 ms for the one-time loading of the QML module; later rounds need
        // only 200 ms.
        settle(&shot == &shots[0] ? 1200 : 200);
        // Runs only after the view is shown, because setText needs the root item to be in a
        // window.
        shot.setup(view.rootObject());
        settle(1000);
        // A picture that cannot be saved is counted but does not stop the others; any failure
        // turns the exit code to 1.
        if (!saveShot(view, out, shot.name, log)) ++failures;
    }
    log.flush();
    return failures == 0 ? 0 : 1;
}
