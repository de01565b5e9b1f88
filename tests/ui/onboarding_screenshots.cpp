// Renders each step of the first-run setup to PNG for review, in both languages, wide and narrow,
// with a few states of the live preview and the steps.
//   onboarding_screenshots [output-folder]
// Run under a display (xvfb-run -a) so glows are drawn.
#include "screenshot_util.h"
#include "core/appearance/font_service.h"
#include "core/appearance/player_ui_service.h"
#include "core/appearance/theme_service.h"
#include "core/auth/spotify_auth_service.h"
#include "core/service_tree/service_tree.h"
#include "core/localization/locale_service.h"
#include "core/platform/secret_store.h"
#include "core/platform/window_manager.h"
#include "core/storage/local_library_manager.h"
#include "audio_fixtures.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>

#include <functional>

using sorvane::test::saveShot;
using sorvane::test::settle;

namespace {

// Draws the first-run setup screen once per table entry, each time in a new QQuickView, and saves
// a PNG of it. Language, theme, font, current service tree and attached window are process-wide,
// so the loop sets them before the QML loads and a value left by one entry is still there for the
// next. The order of the table therefore matters: the music folder is imported once, and later
// entries see the filled library. A failed load or save is counted and the loop goes on, and the
// exit code is 1 if the count is not zero.
struct Shot {
    // Becomes the file name and also switches behaviour: the loop looks for "tracks", "spotify"
    // and "snack" in it, so renaming an entry can change what is drawn.
    const char* name;
    QSize size;
    bool english;
    // Zero-based index handed to goToStep(); the table uses 0 (welcome) to 5 (finish).
    int step;
    const char* theme;
    // Applied to the screen's live-preview state and controller before the picture.
    std::function<void(QObject* preview)> setup;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Declared ahead of every service call, and it outlives the loop, because the music folder
    // lies under its path.
    sorvane::test::TempHome home;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);

    // A small library so the local-files step and the summary show a count.
    const QString music = home.path() + QStringLiteral("/Music");
    QDir().mkpath(music);
    for (int i = 0; i < 3; ++i)
        sorvane::test::writeTaggedWav(music + QStringLiteral("/track%1.wav").arg(i), {44100, 1, 0.2, 440.0},
                                      {QStringLiteral("Track %1").arg(i), QStringLiteral("Artist"), QStringLiteral("Album")});

    // Methods are looked up by name at run time, so a renamed one gives a Qt warning and an
    // unchanged picture, not a compile error.
    auto call = [](QObject* o, const char* method) { QMetaObject::invokeMethod(o, method); };
    const Shot shots[] = {
        {"0_welcome_ru", {1120, 760}, false, 0, "oled", {}},
        {"0_welcome_en", {1120, 760}, true, 0, "oled", {}},
        {"1_appearance_ru", {1120, 760}, false, 1, "oled", {}},
        {"1_appearance_en_cyber_lyrics", {1120, 760}, true, 1, "cyber_obsidian",
         [&](QObject* p) { call(p, "advanceLyricsMode"); call(p, "advanceLyricsMode"); call(p, "advanceLyricsMode"); call(p, "advanceLyricsMode"); }},
        {"1_appearance_en_ellekit_spicy", {1120, 760}, true, 1, "dopamine_ellekit",
         [&](QObject* p) { call(p, "toggleLyricsOpen"); }},
        {"1_appearance_ru_collapsed_dragged", {1120, 760}, false, 1, "dynamic_artwork",
         [&](QObject* p) { call(p, "toggleCollapsed"); QMetaObject::invokeMethod(p, "dragBy", Q_ARG(double, -30), Q_ARG(double, 40)); }},
        {"1_appearance_en_hidden", {1120, 760}, true, 1, "oled", [&](QObject* p) { call(p, "hide"); }},
        {"1_appearance_narrow_ru", {700, 760}, false, 1, "oled", {}},
        // A bundled family chosen: the chips, headings and preview draw in it.
        {"1_appearance_ru_font_sora", {1120, 760}, false, 1, "oled",
         [&](QObject*) { QCoro::waitFor(sorvane::FontService::instance().setFontId(QStringLiteral("sora"))); }},
        {"1_appearance_en_font_manrope_cyber", {1120, 760}, true, 1, "cyber_obsidian",
         [&](QObject*) { QCoro::waitFor(sorvane::FontService::instance().setFontId(QStringLiteral("manrope"))); }},
        {"2_services_ru", {1120, 760}, false, 2, "oled", {}},
        {"2_services_en", {1120, 760}, true, 2, "cyber_obsidian", {}},
        {"2_services_ru_spotify_signed_in", {1120, 760}, false, 2, "oled", {}},
        {"3_local_files_ru", {1120, 760}, false, 3, "oled", {}},
        {"3_local_files_en_tracks", {1120, 760}, true, 3, "cyber_obsidian", {}},
        {"3_local_files_ru_snack", {1120, 760}, false, 3, "oled", {}},
        {"4_playback_ru", {1120, 760}, false, 4, "oled", {}},
        {"4_playback_en", {1120, 760}, true, 4, "dopamine_ellekit", {}},
        {"5_finish_ru", {1120, 760}, false, 5, "oled", {}},
        {"5_finish_en", {1120, 760}, true, 5, "cyber_obsidian", {}},
    };

    QTextStream log(stdout);
    int failures = 0;
    bool imported = false;
    // Spotify signed in with a stored token whose profile is not loaded yet (no network here).
    sorvane::ServiceTree tree;
    // Lives outside the loop, like the tree, because the tree is handed its address.
    sorvane::SpotifyAuthService spotify;
    for (const Shot& shot : shots) {
        QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(shot.english ? sorvane::AppLanguage::en
                                                                                    : sorvane::AppLanguage::ru));
        QCoro::waitFor(sorvane::ThemeService::instance().setTheme(QString::fromLatin1(shot.theme)));
        // A theme keeps the font; each shot starts from the default one.
        QCoro::waitFor(sorvane::FontService::instance().setFontId(QStringLiteral("adwaita_sans")));
        // Runs at the first "tracks" entry and not before the loop, so 3_local_files_ru is drawn
        // with nothing imported, while 3_local_files_en_tracks and the entries after it have the
        // three files.
        if (!imported && QByteArray(shot.name).contains("tracks")) {
            QCoro::waitFor(sorvane::LocalLibraryManager::instance().addFolder(music));
            imported = true;
        }

        const bool spotifyShot = QByteArray(shot.name).contains("spotify");
        if (spotifyShot) {
            // The token is stored before init() runs, so it is already there when the service
            // starts.
            QCoro::waitFor(sorvane::SecretStore::instance().write(QStringLiteral("sp_access_token"), QStringLiteral("shot")));
            QCoro::waitFor(spotify.init(false));
            tree.set<sorvane::SpotifyAuthService>(&spotify);
        }
        // Passing nullptr for the other entries keeps the signed-in state out of them;
        // 3_local_files_ru, right after the Spotify entry, is back without the tree.
        sorvane::ServiceTree::setCurrent(spotifyShot ? &tree : nullptr);

        QQuickView view;
        view.setColor(Qt::black);
        // The root item takes the view's size, so the 700 px entry really lays the screen out
        // narrow instead of cropping it.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(shot.size);
        sorvane::WindowManager::instance().attach(&view);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvane/ui/screens/onboarding_screen/OnboardingScreen.qml")));
        // A qrc source loads synchronously, so the status is final here and needs no waiting.
        if (view.status() != QQuickView::Ready) {
            for (const auto& e : view.errors()) log << e.toString() << "\n";
            ++failures;
            continue;
        }
        QObject* controller = view.rootObject()->property("controller").value<QObject*>();
        QObject* flow = controller->property("flow").value<QObject*>();
        QObject* preview = controller->property("preview").value<QObject*>();
        QMetaObject::invokeMethod(flow, "goToStep", Q_ARG(int, shot.step));
        // Comes after the font reset above, otherwise the Sora and Manrope entries would be drawn
        // in the default font. Those two ignore the preview they are given.
        if (shot.setup) shot.setup(preview);
        if (QByteArray(shot.name).contains("snack"))
            QMetaObject::invokeMethod(controller, "snackBar", Q_ARG(QString, QStringLiteral("Добавлено 3 треков (0 уже в библиотеке)")),
                                      Q_ARG(int, 60000));
        view.show();
        settle(900);
        if (!saveShot(view, out, shot.name, log)) ++failures;
        // The view is destroyed at the end of this iteration, so the window manager lets go of it
        // first.
        sorvane::WindowManager::instance().attach(nullptr);
    }
    log.flush();
    return failures == 0 ? 0 : 1;
}
