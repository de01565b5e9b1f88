// Renders the settings window to PNG for review: over the blurred main screen (wide) and as a full
// page (narrow, the rail and a page), in both languages, the search results and every page built,
// with a real offline folder, stream cache and local library in a temporary home.
//   settings_screenshots [output-folder]
// Run under a display (xvfb-run -a).
#include "audio_fixtures.h"
#include "screenshot_util.h"
#include "settings_shot_window.h"
#include "temp_home.h"

#include "core/glyph/glyph_service.h"
#include "core/localization/locale_service.h"
#include "core/plugins/plugin_manager.h"
#include "core/resolver/audio_fallback_resolver.h"
#include "core/storage/local_library_manager.h"
#include "core/storage/offline_manager.h"
#include "ui/screens/settings_dialog/settings_dialog_controller.h"
#include "ui/theme/shell_language.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>

#include <QCoroTask>

using namespace sorvane;
using sorvane::test::saveShot;
using sorvane::test::settle;

namespace {

// Creates the missing parent folders first, since QFile does not. An existing file is emptied
// before the write, and the data is flushed when the local QFile goes out of scope, so the file
// can be read as soon as the call returns.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// Six offline tracks of 2 MB, a few cached streams and eight local songs.
void fillStores() {
    const QString folder = QDir::home().filePath(QStringLiteral("Music/Sorvane Offline"));
    QJsonArray tracks;
    for (int i = 0; i < 6; ++i) {
        const QString id = QStringLiteral("sc:%1").arg(i);
        // The name on disk and the manifest's file field come from this one string, so an entry
        // matches its file. An id such as sc:0 holds a colon and goes through fileSafeId before it
        // is used as a name.
        const QString file = OfflineManager::fileSafeId(id) + QStringLiteral(".mp3");
        // 2 << 20 is 2 * 1048576 = 2097152 bytes. The size field below repeats the value and must
        // change with it.
        writeFile(folder + "/" + file, QByteArray(2 << 20, 'a'));
        tracks.append(QJsonObject{{"id", id}, {"file", file}, {"artwork", QJsonValue()}, {"size", 2 << 20},
                                  {"addedAt", "2026-12-01T10:00:00.000Z"},
                                  {"track", QJsonObject{{"id", id}, {"title", "Song"}, {"source", "soundCloud"}}}});
    }
    // The files and the manifest are complete before the manager is initialised and pointed at the
    // folder.
    writeFile(folder + "/manifest.json", QJsonDocument(QJsonObject{{"version", 1}, {"tracks", tracks}}).toJson());
    QCoro::waitFor(OfflineManager::instance().init());
    OfflineManager::instance().setCustomDownloadsPath(folder);
    const QString cache = AudioFallbackResolver::instance().persistentCacheDir();
    // Sizes grow by 37 bytes a file, from 900 for stream_0 to 900 + 37 * 13 = 1381 for stream_13,
    // 15967 bytes in all. The content is filler, not real JSON.
    for (int i = 0; i < 14; ++i) writeFile(cache + QStringLiteral("/stream_%1.json").arg(i), QByteArray(900 + 37 * i, 'c'));

    const QString music = QDir::home().filePath(QStringLiteral("Music/Library"));
    for (int i = 0; i < 8; ++i) {
        test::AudioTags tags;
        tags.title = QStringLiteral("Track %1").arg(i + 1);
        tags.artist = QStringLiteral("Полярные огни");
        // File numbers start at 0 and titles at 1, so track0.wav is titled Track 1 and track7.wav
        // is Track 8.
        test::writeTaggedWav(music + QStringLiteral("/track%1.wav").arg(i), {8000, 1, 0.2, 440.0}, tags);
    }
    QCoro::waitFor(LocalLibraryManager::instance().addFolder(music));
}

}  // namespace

// Fills the stores, builds the window, then makes one pass per language: the wide pages, with the
// long ones at several scroll positions, the search, and the narrow window, where the controller
// moves between the rail and the pages. One shot in a small window ends the run. A page opened
// with show is closed before the next show, and the exit code is 0 when the window was built and
// every shot was saved.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Declared before fillStores runs, because the paths there start at QDir::home() and the
    // sample files belong in the temporary home.
    test::TempHome home;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QTextStream log(stdout);
    fillStores();

    test::SettingsShotWindow shots;
    if (!shots.build(log)) return 1;
    QQuickView& view = shots.view;
    QObject* window = shots.window;
    auto dialog = [&shots] { return shots.dialog(); };
    // The dialog and its controller are looked up at every call instead of being kept, so no
    // pointer is carried over from one show to the next.
    auto controller = [&] { return dialog()->property("controller").value<SettingsDialogController*>(); };
    auto show = [&](const char* section) {
        QMetaObject::invokeMethod(window, "show", Q_ARG(QVariant, QString::fromLatin1(section)));
        settle(500);
    };
    auto close = [&] {
        QMetaObject::invokeMethod(window, "close");
        settle(250);
    };
    auto scrollTo = [&](double share) {
        auto* flick = dialog()->findChild<QQuickItem*>(QStringLiteral("settingsPageScroll"));
        if (!flick) return;
        // share runs from 0 at the top to 1 at the end. With a contentHeight of 2000 and a height
        // of 800, a share of 0.55 gives 0.55 * 1200 = 660. A page shorter than its viewport has a
        // negative range, which max turns into 0.
        flick->setProperty("contentY", share * std::max(0.0, flick->property("contentHeight").toDouble() - flick->height()));
        settle(300);
    };
    auto scrollToEnd = [&] { scrollTo(1.0); };
    view.resize(1280, 800);
    view.show();
    settle(600);

    // The glyph page with its groups shown; the plug-in folder with the sample and one manifest too new.
    QCoro::waitFor(GlyphService::instance().init());
    QCoro::waitFor(GlyphService::instance().setEnabled(true));
    QCoro::waitFor(PluginManager::instance().init());
    // Written after init, so the reloadPlugins call below is what lets the manager pick it up.
    writeFile(PluginManager::instance().pluginsDirectory() + "/future/plugin.json",
              R"({"id":"future_viz","name":"Spectrum Visualizer","version":"2.1.0","minAppVersion":"2.0.0","author":"Lumen"})");
    QCoro::waitFor(PluginManager::instance().reloadPlugins());

    bool ok = true;
    auto shot = [&](const QByteArray& name) { ok = saveShot(view, out, name.constData(), log) && ok; };
    for (const char* lang : {"ru", "en"}) {
        ShellLanguage::instance().setOverride(QString::fromLatin1(lang));
        // The shared texts follow the language service itself.
        QCoro::waitFor(LocaleService::instance().setLanguage(QByteArray(lang) == "en" ? AppLanguage::en : AppLanguage::ru));
        const QByteArray prefix = QByteArray("wide_") + lang + "_";
        // The previous pass left the window narrow, so the second language needs the wide size set
        // again.
        view.resize(1280, 800);
        settle(300);
        for (const char* page : {"player", "storage", "localFiles", "language", "performance", "network"}) {
            show(page);
            shot(prefix + page);
            close();
        }
        // The long appearance pages, at their top and scrolled to their end.
        for (const char* page : {"appearance", "font", "background"}) {
            show(page);
            shot(prefix + page);
            if (QByteArray(page) == "appearance") {
                scrollTo(0.55);
                shot(prefix + page + "_middle");
            }
            scrollToEnd();
            shot(prefix + page + "_end");
            close();
        }
        // The long pages, top to bottom.
        for (const char* page : {"obs", "glyph", "plugins"}) {
            show(page);
            auto* scroll = dialog()->findChild<QQuickItem*>(QStringLiteral("settingsPageScroll"));
            // The range is 0 without a scroll item and 0 or less when the page fits; the loop then
            // takes one shot. Otherwise it takes three: a range of 1800 gives a contentY of 0, 900
            // and 1800. It is read once, before the loop, so a height that changes during
            // scrolling is not followed.
            const double range = scroll ? scroll->property("contentHeight").toDouble() - scroll->height() : 0;
            for (int part = 0; part < 3 && (part == 0 || range > 0); ++part) {
                if (scroll) scroll->setProperty("contentY", std::max(0.0, range * part / 2));
                settle(300);
                shot(prefix + page + "_" + QByteArray::number(part + 1));
            }
            close();
        }
        show("player");
        controller()->setSearchQuery(QString::fromUtf8(QByteArray(lang) == "ru" ? "кэш" : "wave"));
        settle(300);
        shot(prefix + "search");
        controller()->setSearchQuery(QStringLiteral("zzqx"));
        settle(300);
        shot(prefix + "search_none");
        // Cleared before the window closes, so that the query is not carried over to the pages
        // opened later.
        controller()->setSearchQuery(QString());
        close();

        // Narrow: a full page, first the rail, then a page over it.
        const QByteArray narrow = QByteArray("narrow_") + lang + "_";
        view.resize(480, 860);
        settle(400);
        show("");
        shot(narrow + "rail");
        controller()->openSection(QStringLiteral("storage"), true);
        settle(500);
        shot(narrow + "storage");
        // Returns to the rail before another section is opened. The loop below starts with the
        // same call because the player page is still open when it is reached.
        controller()->back();
        settle(400);
        controller()->openSection(QStringLiteral("player"), true);
        settle(500);
        shot(narrow + "player");
        for (const char* page : {"appearance", "font", "background"}) {
            controller()->back();
            settle(400);
            controller()->openSection(QString::fromLatin1(page), true);
            settle(500);
            shot(narrow + page);
            scrollToEnd();
            shot(narrow + page + "_end");
        }
        close();
    }
    // The dialog on a small screen: both lower clamps.
    ShellLanguage::instance().setOverride(QStringLiteral("ru"));
    QCoro::waitFor(LocaleService::instance().setLanguage(AppLanguage::ru));
    view.resize(640, 560);
    settle(300);
    show("performance");
    shot("small_ru_performance");
    close();
    return ok ? 0 : 1;
}
