// The full lyrics panel (1280 × 800) while a recorded word-timed TTML plays: the position is reported
// every 50 ms as a player does, the panel interpolates between reports. Prints the median and 99th
// percentile of the intervals between presented frames (16.7 ms at 60 Hz), the frames over 25 ms, the
// UI thread's time per frame in the lyrics code (the controller's frame and the lines' painting) and the
// lines painted per frame. A frame in which no line's picture changed is not drawn at all, so a still
// moment shows as a longer interval.
// Usage (under xvfb-run -a): bench_lyrics_frames [seconds]
#include "bench_brief.h"
#include "bench_figures.h"
#include "fake_lyrics_clock.h"
#include "real_fixtures.h"
#include "temp_home.h"

#include "core/lyrics_service/lyrics_service.h"
#include "core/models/track.h"
#include "lyrics_panel_controller.h"
#include "ui/shell/scene_backend.h"
#include "ui/theme/shell_language.h"

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>
#include <QEventLoop>
#include <QSGRendererInterface>

#include <sys/resource.h>

#include <algorithm>
#include <mutex>
#include <cstdio>
#include <vector>

using namespace sorvane;
using namespace sorvane::bench;

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QGuiApplication app(argc, argv);
    // The scene graph the program itself would draw with on this machine.
    applySceneBackend();
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : benchBriefOr(10, 1);
    test::TempHome home;
    ShellLanguage::instance().setOverride(QStringLiteral("en"));

    QFile file(test::realFixture(QStringLiteral("lyrics/amll_1778661245_en.ttml")));
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("recorded TTML missing: %s\n", qPrintable(file.fileName()));
        return 0;
    }
    test::FakeLyricsClock lookupClock;
    LyricsService lyrics(LyricsService::Providers{}, lookupClock);
    lyrics.updateTrack(Track(QStringLiteral("sc_1"), QStringLiteral("1"), TrackSource::soundCloud, QStringLiteral("Bananas"),
                             QStringLiteral("Band"), 240000));
    lookupClock.advanceBy(5000);
    if (!lyrics.importLyricsText(QString::fromUtf8(file.readAll())) || !lyrics.wordLevel()) {
        std::printf("the TTML did not import word-timed: %s\n", qPrintable(lyrics.errorText()));
        return 1;
    }
    const qint64 startMs = lyrics.lyrics()->lines.first().start;

    QQuickView view;
    view.setColor(QColor(0x12, 0x16, 0x1c));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvane/ui/screens/lyrics/LyricsView.qml")));
    if (!view.rootObject()) return 1;
    view.resize(1280, 800);
    view.show();
    auto* ctl = view.rootObject()->property("controller").value<LyricsPanelController*>();
    ctl->setServices(&lyrics, nullptr);

    QElapsedTimer wall;
    wall.start();
    QTimer reports;
    reports.setInterval(50);
    QObject::connect(&reports, &QTimer::timeout, [&] { ctl->setPlayback((startMs + wall.elapsed()) * 1000, true, 1.0); });
    ctl->setPlayback(startMs * 1000, true, 1.0);
    reports.start();

    // Warm up (traces, glyph caches), then measure.
    QElapsedTimer warm;
    warm.start();
    pump(benchBriefOr(1500, 300));
    std::vector<double> intervals;
    QElapsedTimer frameClock;
    qint64 last = -1;
    std::mutex guard;
    // Presented frames are reported on the render thread.
    const auto swapped = QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        std::lock_guard lock(guard);
        const qint64 now = frameClock.nsecsElapsed();
        if (last >= 0) intervals.push_back((now - last) / 1e6);
        last = now;
    }, Qt::DirectConnection);
    LyricsPanelController::busyNs() = 0;
    LyricsPanelController::paintedLines() = 0;
    frameClock.start();
    const double cpu0 = processCpuSeconds();
    pump(seconds * 1000);
    const double cpu = (processCpuSeconds() - cpu0) / (frameClock.nsecsElapsed() / 1e9) * 100;
    QObject::disconnect(swapped);
    std::lock_guard lock(guard);
    const qint64 busy = LyricsPanelController::busyNs();
    const qint64 painted = LyricsPanelController::paintedLines();
    const size_t frames = intervals.size() + 1;
    const auto slow = std::count_if(intervals.begin(), intervals.end(), [](double v) { return v > 25.0; });
    std::printf("lyrics panel, word-timed TTML, %d s: %zu frames, interval median %.2f ms, p99 %.2f ms, max %.2f ms, "
                "over 25 ms: %ld\n",
                seconds, frames, percentile(intervals, 0.5), percentile(intervals, 0.99),
                intervals.empty() ? 0.0 : *std::max_element(intervals.begin(), intervals.end()), long(slow));
    std::printf("UI thread in lyrics code: %.3f ms per frame, %.2f lines painted per frame; the whole process %.1f %% of "
                "one core; scene graph %s\n",
                frames ? busy / 1e6 / double(frames) : 0.0, frames ? painted / double(frames) : 0.0, cpu,
                softwareSceneGraph() ? "software" : "OpenGL");
    return 0;
}
