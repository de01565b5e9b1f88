// Renders the main screen to PNG for review: wide and narrow, Russian and English.
//   main_screen_screenshots [output-folder]
// Run under a display (xvfb-run -a) so glows and blurs are drawn.
#include "screenshot_util.h"
#include "core/appearance/font_service.h"
#include "core/localization/locale_service.h"
#include "core/platform/settings_store.h"
#include "core/platform/window_manager.h"
#include "temp_home.h"
#include "theme/shell_language.h"
#include "widgets/shell_services.h"
#include "fake_search_backend.h"
#include "screens/search_screen/search_screen_controller.h"

#include <QCoroTask>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>

using sorvane::test::saveShot;
using sorvane::test::settle;

namespace {

// The shell's smaller views side by side: tabs, logos, the download-queue button, the badge.
const char* kGallery =
    "import QtQuick\n"
    "import Sorvane\n"
    "Rectangle {\n"
    "  color: '#080809'\n"
    "  Column {\n"
    "    x: 36; y: 30; spacing: 30\n"
    "    SorvaneSlidingTabs {\n"
    "      width: 760; selectedIndex: 1\n"
    "      items: [{ label: ShellLanguage.isEn ? 'Favorites' : 'Лайки', count: '128' },\n"
    "              { label: ShellLanguage.isEn ? 'Playlists' : 'Плейлисты', count: '14' },\n"
    "              { label: ShellLanguage.isEn ? 'Downloaded' : 'Скачанные', count: '9' },\n"
    "              { label: ShellLanguage.isEn ? 'Local Files' : 'Мои файлы' },\n"
    "              { label: ShellLanguage.isEn ? 'Artists' : 'Исполнители', count: '31' }]\n"
    "    }\n"
    "    Row {\n"
    "      spacing: 28\n"
    "      SorvaneLogo { size: 64; glow: true }\n"
    "      SorvaneLogo { size: 46; glow: true; anchors.verticalCenter: parent.verticalCenter }\n"
    "      SorvaneLogo { size: 46; framed: true; anchors.verticalCenter: parent.verticalCenter }\n"
    "      SorvaneLogo { size: 26; anchors.verticalCenter: parent.verticalCenter }\n"
    "    }\n"
    "    Row {\n"
    "      spacing: 18\n"
    "      DownloadQueueButton { }\n"
    "      DownloadQueueButton { count: 3 }\n"
    "      Row {\n"
    "        spacing: 6\n"
    "        anchors.verticalCenter: parent.verticalCenter\n"
    "        Text { text: 'Lumen'; color: '#ededf2'; font.pixelSize: 14; font.weight: Font.DemiBold\n"
    "               anchors.verticalCenter: parent.verticalCenter }\n"
    "        SorvaneDevBadge { username: 'lumen'; size: 14; anchors.verticalCenter: parent.verticalCenter }\n"
    "      }\n"
    "    }\n"
    "    Row {\n"
    "      spacing: 18\n"
    "      GlassPanel { width: 260; height: 70; radius: 14; color: '#141418'\n"
    "        Text { anchors.centerIn: parent; color: '#9e9ead'; font.pixelSize: 12\n"
    "               text: ShellLanguage.isEn ? 'Solid surface' : 'Сплошная поверхность' } }\n"
    "      NetworkImageView { width: 70; height: 70; source: ''\n"
    "        errorFallback: Component { Rectangle { color: '#16161a'; radius: 10\n"
    "          SvgIcon { anchors.centerIn: parent; width: 26; height: 26; color: '#6e6e73'\n"
    "                    source: 'qrc:/sorvane/icons/music_note.svg' } } } }\n"
    "      Item { width: 150; height: 70\n"
    "        NavRailButton { anchors.bottom: parent.bottom; icon: 'qrc:/sorvane/icons/settings.svg'; iconSize: 22 }\n"
    "        ShellToolTip { visible: true; delay: 0; y: 0; x: 48\n"
    "                       text: ShellLanguage.isEn ? 'Keep on top' : 'Поверх всех окон' } }\n"
    "    }\n"
    "  }\n"
    "}\n";

// One picture and the state it needs. The last three fields have defaults, so a row without a
// search can stop after signedIn.
struct Shot {
    const char* name;
    QSize size;
    const char* language;
    // Zero and up is the page MainScreen opens on; a negative value draws the widget gallery in
    // its place.
    int initialIndex;
    int downloads;
    bool signedIn;
    // The search page's query, whether every source fails, and the font option in use.
    const char* query = "";
    bool failAll = false;
    const char* fontId = "adwaita_sans";
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Comes before the settings store and the other singletons are first used, and also holds the
    // gallery's QML file.
    sorvane::test::TempHome home;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);

    // Rows with a query use index 1, the search page, because the query is typed into a field
    // found there. Rows with -1 load the gallery and ignore the sign of any page.
    const Shot shots[] = {
        {"main_wide_ru", {1120, 760}, "ru", 0, 0, false},
        {"main_wide_en", {1120, 760}, "en", 0, 0, false},
        {"main_narrow_ru", {760, 760}, "ru", 0, 0, false},
        {"main_narrow_en", {760, 760}, "en", 0, 0, false},
        {"main_wide_en_library_signed_in", {1120, 760}, "en", 2, 0, true},
        {"main_narrow_ru_search", {760, 760}, "ru", 1, 0, false},
        {"main_narrow_en_player", {760, 760}, "en", 3, 0, false},
        {"widgets_ru", {900, 420}, "ru", -1, 0, false},
        {"widgets_en", {900, 420}, "en", -1, 0, false},
        // The source pills over results, in a bundled family; every source down: the diagnostics.
        {"main_wide_en_search_pills_manrope", {1120, 760}, "en", 1, 0, false, "night drive", false, "manrope"},
        {"main_wide_ru_search_pills_inter", {1120, 760}, "ru", 1, 0, false, "ночной город", false, "inter"},
        {"main_wide_ru_search_diagnostics", {1120, 760}, "ru", 1, 0, false, "offline", true},
    };
    // The same handle as the username given to SorvaneDevBadge in the gallery. The two must match
    // for the badge to have a listed developer to show, and the list is stored before any view is
    // built.
    sorvane::SettingsStore::instance().setStringList(QStringLiteral("sorvane_developer_handles"),
                                                     {QStringLiteral("lumen")});

    QTextStream log(stdout);
    // A failed picture is counted and the run goes on, so one broken screen does not hide the
    // others; the count decides the exit code.
    int failures = 0;
    for (const Shot& shot : shots) {
        // Language, font, search backend and account live in singletons that outlast a shot. Each
        // round sets all of them again, before its view loads, so nothing carries over from the
        // row before.
        sorvane::ShellLanguage::instance().setOverride(QString::fromLatin1(shot.language));
        // The shared texts follow the language service itself.
        QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(
            QByteArray(shot.language) == "en" ? sorvane::AppLanguage::en : sorvane::AppLanguage::ru));
        // Rows that name no font apply the default one here, which undoes the Manrope or Inter of
        // an earlier row.
        QCoro::waitFor(sorvane::FontService::instance().setFontId(QString::fromLatin1(shot.fontId)));
        // Copied into a local so that the lambda captures a plain bool. The factory stays
        // installed after this round and must not hold a reference to the row.
        const bool failAll = shot.failAll;
        // Replaced before MainScreen loads, so a search page created there gets this row's
        // answers. Each call builds a fresh backend.
        sorvane::SearchScreenController::setBackendFactory([failAll] {
            auto backend = std::make_shared<sorvane::test::FakeSearchBackend>();
            // Every request the fake is to answer needs an entry under its exact name. A new kind
            // of search request has to be added to this list to get the same results and failures.
            for (const char* request : {"soundCloudTracks", "yandexTracks", "spotifyTracks", "youTubeTracks", "soundCloudUsers",
                                        "yandexArtists", "sorvanePlaylists", "soundCloudPlaylists", "yandexPlaylists",
                                        "spotifyPlaylists", "communityUsers"}) {
                sorvane::test::FakeSearchBackend::Script script;
                script.count = 4;
                // With failAll, the two Spotify requests fail with an HTTP status and the other
                // nine with a socket error, so the diagnostics show two kinds of failure side by
                // side.
                if (failAll) script.error = QString::fromLatin1(QByteArray(request).startsWith("spotify") ? "HTTP 401" : "socket: Connection refused");
                backend->scripts.insert(QString::fromLatin1(request), script);
            }
            return backend;
        });
        // A signed-out row passes an empty map and false, which clears the account that the
        // library row signed in.
        sorvane::ShellServices::instance().setAccount(
            shot.signedIn ? QVariantMap{{QStringLiteral("displayName"), QStringLiteral("Mira")},
                                        {QStringLiteral("username"), QStringLiteral("mira")}}
                          : QVariantMap{},
            shot.signedIn);

        // A view of its own per shot brings a new QML engine, so no page state is left from the
        // previous picture.
        QQuickView view;
        view.setColor(QColor::fromRgba(0xFF080809));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(shot.size);
        // Attached before the QML is loaded, so the window manager already has its window when the
        // screen's code first runs.
        sorvane::WindowManager::instance().attach(&view);
        if (shot.initialIndex >= 0) {
            // Initial properties are applied while the root object is being created, so they must
            // be set before setSource; afterwards they would have no effect on this load.
            view.setInitialProperties({{QStringLiteral("initialIndex"), shot.initialIndex}});
            view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvane/ui/screens/main_screen/MainScreen.qml")));
        } else {
            // A scene of our own, from a file so that errors point at a readable line.
            const QString scene = home.file(QStringLiteral("widgets_gallery.qml"));
            QFile file(scene);
            if (file.open(QIODevice::WriteOnly)) file.write(kGallery);
            // Closing writes out what is still buffered; the engine reads the file from disk on
            // the next line.
            file.close();
            view.setSource(QUrl::fromLocalFile(scene));
        }
        // Catches QML errors in either scene, and also a gallery file that could not be written.
        // The messages go to the log and the row counts as failed.
        if (view.status() != QQuickView::Ready) {
            for (const auto& e : view.errors()) log << e.toString() << "\n";
            ++failures;
            continue;
        }
        view.show();
        settle(700);
        // Tests the first character, so the default empty query skips the typing and its longer
        // wait.
        if (*shot.query) {
            // The field is found by its objectName. The query is read as UTF-8 because some are in
            // Russian, while names and language codes are plain Latin.
            if (QQuickItem* field = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("searchField")))
                field->setProperty("text", QString::fromUtf8(shot.query));
            // The search starts from the changed text and its results come in later, so this waits
            // longer than the 700 ms given to a page at rest.
            settle(1800);
        }
        if (!saveShot(view, out, shot.name, log)) ++failures;
        // The view is destroyed at the end of this round, so the window manager has to let go of
        // its pointer first.
        sorvane::WindowManager::instance().attach(nullptr);
    }
    log.flush();
    return failures == 0 ? 0 : 1;
}
