// Renders the now-playing view to PNG for review: wide (each visualiser style), narrow portrait and
// landscape, in both languages, with the track menu and the visualiser picker open, and in place on
// the main screen; a real track plays (libmpv, null output) with a generated cover.
//   now_playing_screenshots [output-folder]
// Run under a display (xvfb-run -a) so glows and blurs are drawn. The scene graph is chosen as the
// program chooses it (the software one on a software GL rasteriser such as Xvfb's); name one in
// QT_QUICK_BACKEND or QSG_RHI_BACKEND to draw with that instead.
#include "quick_items.h"
#include "core/localization/locale_service.h"
#include "screenshot_util.h"
#include "player_test_util.h"
#include "temp_home.h"

#include "core/platform/window_manager.h"
#include "core/player_ui/player_ui_settings.h"
#include "core/visualizer/visualizer_settings.h"
#include "ui/shell/navigation_service.h"
#include "ui/shell/scene_backend.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/player_bar/player_bar_services.h"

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
#include <QRadialGradient>
#include <QTextStream>

#include <algorithm>

using namespace sorvane;

using sorvane::test::saveShot;
using sorvane::test::settle;

namespace {

// A cover of a night-city single: teal haze over a magenta horizon.
QString writeCover(const QString& dir) {
    // The premultiplied format is the one QPainter blends fastest in, which suits the
    // half-transparent moon and windows.
    QImage image(800, 800, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Runs straight down the picture: the teal stop at 0.6 lies at y = 480 and the magenta one at
    // the bottom edge.
    QLinearGradient sky(0, 0, 0, 800);
    sky.setColorAt(0, QColor(0x0b, 0x1e, 0x2d));
    sky.setColorAt(0.6, QColor(0x1f, 0x5c, 0x6e));
    sky.setColorAt(1, QColor(0xd9, 0x3f, 0x87));
    p.fillRect(image.rect(), sky);
    QRadialGradient moon(560, 250, 120);
    moon.setColorAt(0, QColor(0xff, 0xf1, 0xd0));
    // Alpha 0 at the rim makes the moon fade into the sky instead of ending in a hard edge. The
    // gradient and the ellipse share centre and radius, so the fade ends exactly at the outline.
    moon.setColorAt(1, QColor(0xff, 0xc4, 0x8a, 0));
    p.setBrush(moon);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(560, 250), 120, 120);
    p.setBrush(QColor(0x08, 0x10, 0x1a));
    // Eight towers, 100 pixels apart and 92 wide, which leaves gaps of 8. Each is measured up from
    // the bottom edge: the fourth, 400 high, starts at y = 400.
    const int heights[] = {220, 320, 260, 400, 300, 360, 240, 330};
    for (int i = 0; i < 8; ++i) p.drawRect(QRectF(i * 100, 800 - heights[i], 92, heights[i]));
    p.setBrush(QColor(0xff, 0xd7, 0x7a, 200));
    // The windows are scattered by remainders and not by a random generator, so the cover is the
    // same on each run. For i = 1, x is 12 + 37 = 49 and y is 820 - 400 + 53 = 473. x stays at 791
    // or less, so no window is cut off at the right.
    for (int i = 0; i < 40; ++i) p.drawRect(QRectF(12 + (i * 37) % 780, 820 - heights[(i * 3) % 8] + (i * 53) % 180, 8, 10));
    // Painting has to be finished before the image is saved.
    p.end();
    const QString path = QDir(dir).filePath(QStringLiteral("cover.png"));
    image.save(path);
    return path;
}


// One picture: window size, language, visualiser style and what is open on top. The last two
// fields have defaults, so most rows end after the style.
struct Shot {
    const char* name;
    int width;
    int height;
    const char* language;
    const char* style;
    const char* open = nullptr;  // "menu" or "picker"
    const char* layout = "";     // the player layout ("vinyl"); empty for the user's own
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Qt fixes the scene graph when the first window is set up, so this must come before any
    // QQuickView is made.
    sorvane::applySceneBackend();
    test::TempHome home;
    test::disableFades();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);

    // One player serves all the pictures. It is declared ahead of the views, so it outlives each
    // of them.
    AudioPlayerService player(test::nullOutput());
    PlayerBarServices::instance().setPlayer(&player);
    Track track = test::quietTrack(QDir(home.path()).filePath(QStringLiteral("track.wav")), QStringLiteral("Glass Avenue"), 214);
    track.artist = QStringLiteral("Mira Solen, The Quiet Hours");
    // The cover reaches the view as a file path in the track's extra data, so it is written before
    // the track starts to play.
    track.extra.insert(QStringLiteral("localArtworkPath"), writeCover(home.path()));
    // A second track gives the queue something to follow the current one.
    Track second = test::wavTrack(home.path(), QStringLiteral("Harbour Lights"), 30, 330);
    second.artist = QStringLiteral("Mira Solen");
    PlayOptions options;
    options.queue = {track, second};
    options.index = 0;
    player.playTrack(track, options);
    // Waits in steps of 25 ms, at most 200 of them or about five seconds, and leaves as soon as
    // playback runs. If it never starts, the pictures are still taken.
    for (int i = 0; i < 200 && !player.isPlaying(); ++i) settle(25);
    // Comes after the wait because there is no running track to seek in before that. It puts the
    // progress well into the track instead of at its start.
    player.seek(71000);
    settle(400);

    // The vinyl row spells out nullptr for open only to reach the layout field behind it.
    const Shot shots[] = {
        {"now_playing_wide_bars_ru", 1280, 800, "ru", "bars"},
        {"now_playing_wide_bars_en", 1280, 800, "en", "bars"},
        {"now_playing_wide_wave_en", 1280, 800, "en", "wave"},
        {"now_playing_wide_mirror_ru", 1280, 800, "ru", "mirror"},
        {"now_playing_wide_radial_en", 1280, 800, "en", "radial"},
        {"now_playing_wide_none_ru", 1280, 800, "ru", "none"},
        {"now_playing_wide_1920_en", 1920, 1080, "en", "bars"},
        {"now_playing_wide_menu_en", 1280, 800, "en", "bars", "menu"},
        {"now_playing_wide_picker_ru", 1280, 800, "ru", "mirror", "picker"},
        {"now_playing_wide_picker_en", 1280, 800, "en", "wave", "picker"},
        {"now_playing_portrait_ru", 400, 800, "ru", "bars"},
        {"now_playing_portrait_en", 400, 800, "en", "bars"},
        {"now_playing_portrait_small_en", 320, 560, "en", "bars"},
        {"now_playing_landscape_ru", 660, 400, "ru", "bars"},
        {"now_playing_landscape_en", 660, 400, "en", "bars"},
        {"now_playing_portrait_menu_ru", 400, 800, "ru", "bars", "menu"},
        {"now_playing_wide_vinyl_en", 1280, 800, "en", "bars", nullptr, "vinyl"},
    };

    QTextStream log(stdout);
    int failures = 0;
    // Taken by reference, which the address comparison further down depends on.
    for (const Shot& shot : shots) {
        ShellLanguage::instance().setOverride(QString::fromLatin1(shot.language));
        // The shared texts follow the language service itself, as in the application.
        QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(
            QByteArray(shot.language) == "en" ? sorvane::AppLanguage::en : sorvane::AppLanguage::ru));
        VisualizerSettings::instance().setStyle(QString::fromLatin1(shot.style));
        // Set on every row of this loop, empty layouts included, so that one row's layout does not
        // stay for the next.
        PlayerUiSettings::instance().setOverrides(QString::fromLatin1(shot.layout), QString());

        QQuickView view;
        view.setColor(QColor::fromRgba(0xFF080809));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(shot.width, shot.height);
        QQmlComponent component(view.engine());
        // The card is wrapped in an Item that the view resizes, and fills it, so each row's window
        // size becomes the size of the card.
        component.setData(R"(
import QtQuick
import Sorvane
Item {
    SorvaneNowPlayingCard {
        anchors.fill: parent
        isActive: true
    }
}
)",
                          QUrl(QStringLiteral("qrc:/screenshots/NowPlayingShot.qml")));
        // Null when the component has errors or its root is not an Item; the row is then logged,
        // counted and skipped.
        auto* root = qobject_cast<QQuickItem*>(component.create());
        if (!root) {
            log << component.errorString() << "\n";
            ++failures;
            continue;
        }
        // The component is passed as null because it lives on the stack, and the view would
        // otherwise take it as its own. The view takes over the root item only.
        view.setContent(QUrl(), nullptr, root);
        view.show();
        // The array decays to a pointer to its first element, so this is true for the first
        // picture only. That one gets 2000 ms, as everything is loaded for the first time; the
        // rest get 1500.
        settle(&shot == shots ? 2000 : 1500);
        // The beat pulses briefly; catch the strip on a beat rather than between two.
        if (QQuickItem* strip = sorvane::test::findVisibleItem(root, QStringLiteral("rightVisualizer"))) {
            // Looks at the strip every 10 ms, at most 200 times or about two seconds, and stops
            // once a level is above 0.5. Without a beat in that time the picture is taken as it
            // is.
            for (int i = 0; i < 200; ++i) {
                QList<double> levels;
                // The call runs directly on this thread, so levels is filled when it returns. If
                // the method cannot be called, levels stays empty and the loop runs to its limit.
                QMetaObject::invokeMethod(strip, "levels", Q_RETURN_ARG(QList<double>, levels));
                // The empty test must come first: max_element on an empty list returns end(),
                // which must not be dereferenced.
                if (!levels.isEmpty() && *std::max_element(levels.begin(), levels.end()) > 0.5) break;
                settle(10);
            }
        }
        // Tests the pointer before the text. Any value other than "menu" falls through to the
        // picker.
        if (shot.open && QString::fromLatin1(shot.open) == QLatin1String("menu")) {
            // The named item is the button, and the menu itself hangs on its "menu" property, so
            // the menu object is fetched from there and opened.
            if (QQuickItem* menu = sorvane::test::findVisibleItem(root, QStringLiteral("nowPlayingTrackMenu")))
                QMetaObject::invokeMethod(qvariant_cast<QObject*>(menu->property("menu")), "open");
            settle(500);
        } else if (shot.open) {
            // Searched in the object tree as a plain QObject and not among visible items, so the
            // picker is found while it is still closed.
            if (QObject* picker = root->findChild<QObject*>(QStringLiteral("visualizerPicker")))
                QMetaObject::invokeMethod(picker, "open");
            settle(700);
        }
        if (!saveShot(view, out, shot.name, log)) ++failures;
    }

    // In place on the main screen, opened through the navigation service.
    const Shot screens[] = {
        {"main_wide_now_playing_ru", 1280, 800, "ru", "bars"},
        {"main_narrow_now_playing_en", 420, 820, "en", "bars"},
    };
    // Here the whole main screen is loaded, so the window manager and the navigation service take
    // part, which the bare card above does without.
    for (const Shot& shot : screens) {
        ShellLanguage::instance().setOverride(QString::fromLatin1(shot.language));
        // The shared texts follow the language service itself, as in the application.
        QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(
            QByteArray(shot.language) == "en" ? sorvane::AppLanguage::en : sorvane::AppLanguage::ru));
        VisualizerSettings::instance().setStyle(QString::fromLatin1(shot.style));
        QQuickView view;
        view.setColor(QColor::fromRgba(0xFF080809));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(shot.width, shot.height);
        WindowManager::instance().attach(&view);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvane/ui/screens/main_screen/MainScreen.qml")));
        if (view.status() != QQuickView::Ready) {
            for (const auto& e : view.errors()) log << e.toString() << "\n";
            ++failures;
            continue;
        }
        view.show();
        // The main screen gets time to finish its first layout before now-playing opens over it;
        // the second wait lets the opening run to its end.
        settle(800);
        NavigationService::instance().openNowPlaying();
        settle(1200);
        if (!saveShot(view, out, shot.name, log)) ++failures;
        // Lets go of the view before it is destroyed at the end of the round.
        WindowManager::instance().attach(nullptr);
    }
    VisualizerSettings::instance().setStyle(QStringLiteral("bars"));
    // The player is a local of main, so the shared services must drop their pointer to it before
    // main returns and destroys it.
    PlayerBarServices::instance().setPlayer(nullptr);
    log.flush();
    return failures == 0 ? 0 : 1;
}
