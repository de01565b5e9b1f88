// Renders a GIF custom track cover (replacing every track's artwork) to PNG for review: the now-playing
// view, wide and in the vinyl layout, and the player bar, each at two moments of the animation, and the
// same GIF as a theme's backdrop on a workshop card; a real track plays (libmpv, null output).
//   custom_cover_screenshots [output-folder]
// Run under a display (xvfb-run -a) so glows and blurs are drawn.
#include "gif_writer.h"
#include "screenshot_util.h"
#include "player_test_util.h"
#include "temp_home.h"

#include "core/appearance/background_service.h"
#include "core/player_ui/player_ui_settings.h"
#include "core/localization/locale_service.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/player_bar/player_bar_services.h"

#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>

using namespace sorvane;

using sorvane::test::saveShot;
using sorvane::test::settle;

namespace {

// One scene to render. The name is a file stem that main extends with _a and _b, one for each
// moment of the animation, and vinyl comes last with a default so that rows in the normal layout
// can leave it out.
struct Shot {
    const char* name;
    int width;
    int height;
    const char* qml;
    bool vinyl = false;
};

// The root Item sets no size of its own: the view resizes it to the window, and the card fills it
// through its anchors.
const char* kNowPlaying = R"(
import QtQuick
import Sorvane
Item {
    SorvaneNowPlayingCard {
        anchors.fill: parent
        isActive: true
    }
}
)";

// The bar is anchored to the bottom and takes its own height, so the rest of the 200 pixel window
// shows what it draws above itself against the dark rectangle.
const char* kPlayerBar = R"(
import QtQuick
import Sorvane
Item {
    Rectangle { anchors.fill: parent; color: "#0d0d0f" }
    PlayerBar {
        width: parent.width
        anchors.bottom: parent.bottom
    }
}
)";

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Holds the GIF and the track written below. It is declared ahead of the player and the views,
    // so it is destroyed after them and their files stay in place while they are in use.
    test::TempHome home;
    test::disableFades();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    // waitFor spins an event loop until the coroutine ends, so the application object has to exist
    // by now.
    QCoro::waitFor(LocaleService::instance().setLanguage(AppLanguage::en));
    ShellLanguage::instance().setOverride(QStringLiteral("en"));

    // Four flat frames of 400 ms each: violet, teal, amber, rose.
    const QString gif = QDir(home.path()).filePath(QStringLiteral("cover.gif"));
    // Each pair is a colour index and a delay in the hundredths of a second that GIF uses: 40
    // gives 400 ms, and the whole cycle lasts 1600 ms. Without the GIF there is nothing to show,
    // so a failed write ends the run.
    if (!test::writeGif(gif, 240, 240, {QColor(0x5b, 0x2a, 0x86), QColor(0x1f, 0x8a, 0x86), QColor(0xe0, 0x9a, 0x2b), QColor(0xd9, 0x3f, 0x87)},
                        {{0, 40}, {1, 40}, {2, 40}, {3, 40}}))
        return 1;
    // Awaited before the first scene is built, so no view loads while the cover is still being
    // set.
    QCoro::waitFor(BackgroundService::instance().setCustomCover(gif, 1.0, true));

    AudioPlayerService player(test::nullOutput());
    // The services keep a pointer to a local object, which is why it is taken back before main
    // returns.
    PlayerBarServices::instance().setPlayer(&player);
    Track track = test::quietTrack(QDir(home.path()).filePath(QStringLiteral("track.wav")), QStringLiteral("Glass Avenue"), 214);
    track.artist = QStringLiteral("Mira Solen, The Quiet Hours");
    player.playTrack(track);
    // Playback starts asynchronously, so it is polled for up to 200 turns of 25 ms, about 5
    // seconds. The loop ends as soon as the player reports that it is playing.
    for (int i = 0; i < 200 && !player.isPlaying(); ++i) settle(25);
    // Moves off the start so that the pictures show a track that is partly played; the pause after
    // it lets the new position reach the interface.
    player.seek(71000);
    settle(400);

    const Shot shots[] = {
        {"custom_cover_now_playing", 1280, 800, kNowPlaying},
        {"custom_cover_now_playing_vinyl", 1280, 800, kNowPlaying, true},
        {"custom_cover_player_bar", 1120, 200, kPlayerBar},
    };
    QTextStream log(stdout);
    int failures = 0;
    for (const Shot& shot : shots) {
        // Set before the scene is created, and for every shot: the empty string takes the vinyl
        // layout off again, so it does not carry over into the player bar shot that follows.
        PlayerUiSettings::instance().setOverrides(shot.vinyl ? QStringLiteral("vinyl") : QString(), {});
        QQuickView view;
        view.setColor(QColor::fromRgba(0xFF080809));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(shot.width, shot.height);
        // Uses the view's engine, so it is declared after the view and destroyed before it.
        QQmlComponent component(view.engine());
        // The scene is compiled from the string. The URL only serves as its base address and as
        // the name in error messages.
        component.setData(shot.qml, QUrl(QStringLiteral("qrc:/screenshots/CustomCoverShot.qml")));
        // Null when the QML does not compile or its root is not an item. The shot then counts as
        // one failure, although two pictures are missing.
        auto* root = qobject_cast<QQuickItem*>(component.create());
        if (!root) {
            log << component.errorString() << "\n";
            ++failures;
            continue;
        }
        // The root was created by hand, so there is no source URL to give; from here on the view
        // owns it.
        view.setContent(QUrl(), nullptr, root);
        view.show();
        settle(1500);
        if (!saveShot(view, out, (QByteArray(shot.name) + "_a").constData(), log)) ++failures;
        // Two frames on.
        settle(800);
        // With four frames in the cycle, two on is the farthest apart two pictures can be: violet
        // in _a gives amber in _b, teal gives rose. They differ as long as 400 to 1200 ms pass
        // between the grabs.
        if (!saveShot(view, out, (QByteArray(shot.name) + "_b").constData(), log)) ++failures;
    }
    // Clears the layout override of the last shot before the card is drawn.
    PlayerUiSettings::instance().setOverrides({}, {});

    // The same GIF as a theme's backdrop on a workshop card.
    {
        QQuickView view;
        view.setColor(QColor::fromRgba(0xFF080809));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(360, 220);
        QQmlComponent component(view.engine());
        // The preview leaves a margin of 20 on every side: 20 + 320 + 20 = 360 and 20 + 180 + 20 =
        // 220. The parentheses around the card's braces make them an object; without them QML
        // would read a block of statements.
        component.setData(R"(
import QtQuick
import Sorvane
Item {
    property string gif
    ThemePlayerPreview {
        x: 20; y: 20; width: 320; height: 180
        card: ({ backgroundIsGif: true, backgroundGifPath: parent.gif, primary: "#ffb300", background: "#1a1208",
                 particleEffect: "snow" })
    }
}
)",
                          QUrl(QStringLiteral("qrc:/screenshots/WorkshopCardShot.qml")));
        auto* root = qobject_cast<QQuickItem*>(component.create());
        if (!root) {
            log << component.errorString() << "\n";
            ++failures;
        } else {
            // The path goes in as a property, so it needs no escaping inside the QML text. The
            // card's binding reads parent.gif and is evaluated again when the value arrives.
            root->setProperty("gif", gif);
            view.setContent(QUrl(), nullptr, root);
            view.show();
            settle(800);
            if (!saveShot(view, out, "custom_cover_workshop_card", log)) ++failures;
        }
    }
    // The player is a local of main, so the pointer is withdrawn while the object still exists.
    PlayerBarServices::instance().setPlayer(nullptr);
    log.flush();
    return failures == 0 ? 0 : 1;
}
