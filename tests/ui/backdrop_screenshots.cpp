// Renders the main screen over each backdrop mode to PNG for review: the plain base, the gradient, the
// playing track's cover blurred and dimmed, the user's picture (as stored: dimmed and blurred; and sharp with a light dim), a GIF and a video, each set
// through the background service as the settings window sets it. The video draws through libmpv's
// OpenGL renderer when the display has OpenGL, else its first frame stands in.
//   backdrop_screenshots [output-folder]
// Run under a display (xvfb-run -a); QT_QUICK_BACKEND=software draws them as the software scene graph does.
#include "../effects/gif_writer.h"
#include "../effects/video_fixture.h"
#include "player_test_util.h"
#include "screenshot_util.h"
#include "temp_home.h"

#include "core/appearance/background_service.h"
#include "core/platform/window_manager.h"
#include "ui/widgets/player_bar/player_bar_services.h"
#include "ui/theme/shell_language.h"

#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>

#include <QCoroTask>

using namespace sorvane;
using sorvane::test::saveShot;
using sorvane::test::settle;

namespace {

// A picture with shapes and colour, so blur and dim show.
QString makePicture(const QString& path) {
    QImage image(1280, 800, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 1280, 800);
    g.setColorAt(0, QColor(255, 170, 60));
    g.setColorAt(0.5, QColor(200, 60, 120));
    g.setColorAt(1, QColor(40, 80, 220));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(380, 300), 160, 160);
    p.setBrush(QColor(20, 220, 140));
    p.drawRect(760, 420, 320, 200);
    p.end();
    return image.save(path) ? path : QString();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    sorvane::test::TempHome home;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    ShellLanguage::instance().setOverride(QStringLiteral("en"));
    BackgroundService& bg = BackgroundService::instance();
    QCoro::waitFor(bg.init());

    const QString picture = makePicture(home.file(QStringLiteral("backdrop.png")));
    const QString gif = home.file(QStringLiteral("backdrop.gif"));
    sorvane::test::writeGif(gif, 64, 40, {QColor(30, 160, 90), QColor(40, 60, 200), QColor(200, 60, 60)},
                            {{0, 20}, {1, 20}, {2, 20}});
    const QString video = sorvane::test::makeTestVideo(home.file(QStringLiteral("backdrop.mkv")), 4.0, QStringLiteral("640x360"));

    // A track plays with the picture as its cover, for the artwork backdrop.
    AudioPlayerService player(sorvane::test::nullOutput());
    PlayerBarServices::instance().setPlayer(&player);
    Track track = sorvane::test::quietTrack(home.file(QStringLiteral("track.wav")), QStringLiteral("Glass Avenue"), 120);
    track.artist = QStringLiteral("Mira Solen");
    track.extra.insert(QStringLiteral("localArtworkPath"), picture);
    PlayOptions options;
    options.queue = {track};
    options.index = 0;
    player.playTrack(track, options);
    for (int i = 0; i < 200 && !player.isPlaying(); ++i) settle(25);

    struct Shot {
        const char* name;
        BackgroundMode mode;
        QString path;
        double dim;
        double blur;
        int wait;
    };
    const Shot shots[] = {
        {"backdrop_solid", BackgroundMode::solid, {}, 0.55, 42, 600},
        {"backdrop_gradient", BackgroundMode::gradient, {}, 0.55, 42, 600},
        {"backdrop_artwork_dim_blur", BackgroundMode::blurredArtwork, {}, 0.55, 42, 1200},
        {"backdrop_artwork_light", BackgroundMode::blurredArtwork, {}, 0.2, 12, 1200},
        {"backdrop_picture_dim_blur", BackgroundMode::customImage, picture, 0.55, 42, 1200},
        {"backdrop_picture_sharp", BackgroundMode::customImage, picture, 0.2, 0, 1200},
        {"backdrop_gif", BackgroundMode::customImage, gif, 0.2, 0, 1200},
        {"backdrop_video", BackgroundMode::customImage, video, 0.2, 0, 3000},
        {"backdrop_video_dim_blur", BackgroundMode::customImage, video, 0.55, 42, 3000},
    };
    QTextStream log(stdout);
    int failures = 0;
    for (const Shot& shot : shots) {
        if (shot.mode == BackgroundMode::customImage && shot.path.isEmpty()) {
            log << "skipped " << shot.name << ": the media could not be made\n";
            continue;
        }
        QCoro::waitFor(bg.setDimOpacity(shot.dim));
        QCoro::waitFor(bg.setBlurSigma(shot.blur));
        QCoro::waitFor(bg.setCustomImagePath(shot.path.isEmpty() ? std::nullopt : std::optional<QString>(shot.path)));
        QCoro::waitFor(bg.setMode(shot.mode));

        QQuickView view;
        view.setColor(QColor::fromRgba(0xFF080809));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(1120, 760);
        WindowManager::instance().attach(&view);
        view.setInitialProperties({{QStringLiteral("initialIndex"), 0}});
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvane/ui/screens/main_screen/MainScreen.qml")));
        if (view.status() != QQuickView::Ready) {
            for (const auto& e : view.errors()) log << e.toString() << "\n";
            ++failures;
            continue;
        }
        view.show();
        settle(shot.wait);
        if (!saveShot(view, out, shot.name, log)) ++failures;
        WindowManager::instance().attach(nullptr);
    }
    player.stop();
    PlayerBarServices::instance().setPlayer(nullptr);
    log.flush();
    return failures == 0 ? 0 : 1;
}
