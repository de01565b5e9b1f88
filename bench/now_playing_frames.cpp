// Frame intervals of the now-playing view (1280 × 800) while a local track plays with the visualiser
// on, one run per visualiser style: median and 99th percentile of the intervals between presented
// frames, against the 16.7 ms of a 60 Hz display. Then the CPU of the whole process (every thread,
// libmpv's included) with the view open and playback paused, once the visualiser has come to rest.
// Usage (under xvfb-run -a): bench_now_playing_frames [seconds per case]
#include "bench_brief.h"
#include "bench_figures.h"
#include "player_test_util.h"
#include "temp_home.h"

#include "core/visualizer/visualizer_settings.h"
#include "ui/shell/scene_backend.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/player_bar/player_bar_services.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace sorvane;
using namespace sorvane::bench;

namespace {


}  // namespace

int main(int argc, char** argv) {
    // Line by line, so the figures survive a sanitizer's exit.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QGuiApplication app(argc, argv);
    // The scene graph the program itself would draw with on this machine.
    applySceneBackend();
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : benchBriefOr(5, 1);
    test::TempHome home;
    test::disableFades();
    ShellLanguage::instance().setOverride(QStringLiteral("en"));

    AudioPlayerService player(test::nullOutput());
    PlayerBarServices::instance().setPlayer(&player);
    const Track track = test::wavTrack(home.path(), QStringLiteral("Bench Tone"), 600.0, 220.0);
    player.playTrack(track);
    for (int i = 0; i < 400 && !player.isPlaying(); ++i) pump(25);
    if (!player.isPlaying()) {
        std::printf("the player did not start\n");
        return 1;
    }

    QQuickView view;
    view.setColor(QColor::fromRgba(0xFF080809));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.resize(1280, 800);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport Sorvane\nItem { SorvaneNowPlayingCard { anchors.fill: parent; isActive: true } }\n",
                      QUrl(QStringLiteral("qrc:/bench/NowPlayingBench.qml")));
    auto* root = qobject_cast<QQuickItem*>(component.create());
    if (!root) {
        std::printf("%s\n", qPrintable(component.errorString()));
        return 1;
    }
    view.setContent(QUrl(), nullptr, root);
    view.show();
    pump(1500);

    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> swaps;
    QObject::connect(&view, &QQuickWindow::frameSwapped, [&] { swaps.push_back(clock.nsecsElapsed()); });

    std::printf("now-playing view 1280x800, playing, %d s per style (60 Hz frame = 16.7 ms), scene graph %s\n", seconds,
                softwareSceneGraph() ? "software" : "OpenGL");
    std::printf("%-8s %8s %11s %9s %9s %8s\n", "style", "frames", "frames/s", "median", "p99", "cpu %");
    for (const char* style : {"bars", "wave", "mirror", "radial", "none"}) {
        VisualizerSettings::instance().setStyle(QString::fromLatin1(style));
        pump(500);
        swaps.clear();
        const double cpu0 = processCpuSeconds();
        const qint64 t0 = clock.nsecsElapsed();
        pump(seconds * 1000);
        const double wall = (clock.nsecsElapsed() - t0) / 1e9;
        const double cpu = (processCpuSeconds() - cpu0) / wall * 100;
        std::vector<double> intervals;
        for (size_t i = 1; i < swaps.size(); ++i) intervals.push_back((swaps[i] - swaps[i - 1]) / 1e6);
        std::printf("%-8s %8zu %11.1f %7.2f ms %6.2f ms %8.1f\n", style, swaps.size(), swaps.size() / wall,
                    percentile(intervals, 0.5), percentile(intervals, 0.99), cpu);
    }

    VisualizerSettings::instance().setStyle(QStringLiteral("bars"));
    player.pause();
    pump(3000);  // the bars fall back to rest and the strip stops
    swaps.clear();
    const double cpu0 = processCpuSeconds();
    const qint64 t0 = clock.nsecsElapsed();
    pump(seconds * 1000);
    const double wall = (clock.nsecsElapsed() - t0) / 1e9;
    std::printf("paused, view open: %.2f %% of one core over %.1f s, %zu frames drawn\n",
                (processCpuSeconds() - cpu0) / wall * 100, wall, swaps.size());
    PlayerBarServices::instance().setPlayer(nullptr);
    return 0;
}
