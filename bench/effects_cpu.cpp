// CPU of the whole player process on the main screen with each visual effect, side by side in one run:
// no effect, each particle effect at its default density, the custom cursor moving, the video backdrop,
// and the window unfocused under pause-on-blur (the goal: within one percentage point of no effect).
// Also the intervals between presented frames (from the scene graph's own per-frame timing lines),
// against the 16.7 ms of a 60 Hz display. Each case is a fresh start of the real program in a home of its
// own, with the effect's settings stored as the settings window stores them.
// Usage (under xvfb-run -a): bench_effects [seconds per case] [path-to-sorvane]
#include "bench_brief.h"
#include "bench_figures.h"
#include "desktop_session.h"
#include "x_display.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace sorvane;
using sorvane::bench::frameTimes;
using sorvane::bench::percentile;

namespace {

struct Case {
    const char* label;
    QJsonObject settings;
    bool moveCursor = false;
    bool unfocus = false;
};

struct Figure {
    double cpuPercent = -1;
    double framesPerSecond = 0;
    double medianMs = 0;
    double p99Ms = 0;
    double over16 = 0;  // share of intervals above 16.7 ms
    double drawP50Ms = 0;  // time to draw one frame
    double drawP99Ms = 0;
    QString note;
};

Figure measureCase(const Case& c, const QString& program, const bench::DesktopSession& session, int seconds) {
    QTemporaryDir home;
    QJsonObject settings = c.settings;
    settings.insert("sorvane_onboarding_completed", true);
    bench::prepareHome(home.path(), settings, QJsonObject());
    QProcess process;
    Figure figure;
    QByteArray output;
    if (!bench::startToFirstFrame(process, session, home.path(), program, output)) {
        figure.note = QStringLiteral("no first frame");
        bench::stopProgram(process, output);
        return figure;
    }
    // Synthetic pointer moves over the window, as a hand on a mouse would make them.
    bench::XDisplay pointer;
    bench::drainFor(process, 3000, output);
    if (c.unfocus) {
        if (!pointer.ok()) figure.note = QStringLiteral("no X connection to move the focus");
        else pointer.unfocus();
        bench::drainFor(process, 1000, output);
    }
    const qint64 pid = process.processId();
    const qsizetype mark = output.size();
    const double before = bench::processCpuSeconds(pid);
    QElapsedTimer wall;
    wall.start();
    if (c.moveCursor && pointer.ok()) {
        // A slow circle over the middle of the window, a move every 16 ms.
        int step = 0;
        while (wall.elapsed() < seconds * 1000) {
            const double a = step++ * 0.05;
            pointer.moveTo(int(700 + 250 * std::cos(a)), int(500 + 180 * std::sin(a)));
            bench::drainFor(process, 16, output);
        }
    } else {
        bench::drainFor(process, seconds * 1000, output);
    }
    const double after = bench::processCpuSeconds(pid);
    const double elapsed = wall.nsecsElapsed() / 1e9;
    if (before >= 0 && after >= 0) figure.cpuPercent = 100.0 * (after - before) / elapsed;
    std::vector<double> times, costs;
    frameTimes(output, mark, times, costs);
    figure.drawP50Ms = percentile(costs, 0.5);
    figure.drawP99Ms = percentile(costs, 0.99);
    std::vector<double> intervals;
    for (size_t i = 1; i < times.size(); ++i) intervals.push_back(times[i] - times[i - 1]);
    figure.framesPerSecond = double(times.size()) / elapsed;
    figure.medianMs = percentile(intervals, 0.5);
    figure.p99Ms = percentile(intervals, 0.99);
    if (!intervals.empty())
        figure.over16 = 100.0 * double(std::count_if(intervals.begin(), intervals.end(), [](double v) { return v > 16.7; })) /
                        double(intervals.size());
    if (process.state() != QProcess::Running) figure.note = QStringLiteral("the program ended midway");
    bench::stopProgram(process, output);
    if (const QString dir = qEnvironmentVariable("SORVANE_BENCH_LOG_DIR"); !dir.isEmpty()) {
        QString name = QString::fromLatin1(c.label);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        bench::writeFile(dir + "/" + name + ".log", output);
    }
    return figure;
}

QString makePicture(const QString& path, int side, const QColor& colour) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(side * 0.1, side * 0.1, side * 0.8, side * 0.8));
    painter.end();
    return image.save(path) ? path : QString();
}

QString makeVideo(const QString& path, int seconds) {
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (mpv.isEmpty()) return {};
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(mpv, {QStringLiteral("--no-config"), QStringLiteral("--really-quiet"), QStringLiteral("--no-audio"),
                        QStringLiteral("av://lavfi:testsrc=size=640x360:rate=30:duration=%1").arg(seconds),
                        QStringLiteral("--o=") + path, QStringLiteral("--ovc=mpeg4"), QStringLiteral("--ovcopts=qscale=4")});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return {};
    return QFileInfo(path).size() > 0 ? path : QString();
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : benchBriefOr(30, 1);
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(SORVANE_RUNNER_PATH);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_effects needs an X server: run it under xvfb-run -a\n");
        return 1;
    }
    bench::enableFrameTiming();

    QTemporaryDir work;
    const QString particle = makePicture(work.filePath(QStringLiteral("particle.png")), 48, QColor(120, 220, 255));
    const QString cursor = makePicture(work.filePath(QStringLiteral("cursor.png")), 32, QColor(255, 120, 40));
    const QString video = makeVideo(work.filePath(QStringLiteral("backdrop.mkv")), benchBriefOr(10, 2));

    bench::DesktopSession session;
    if (QString error; !session.start(&error)) {
        std::fprintf(stderr, "bench_effects: %s\n", qPrintable(error));
        return 1;
    }

    auto particles = [](const char* effect) { return QJsonObject{{"sorvane_particle_effect", effect}}; };
    QJsonObject custom = particles("custom");
    custom.insert("sorvane_custom_particle_image_path", particle);
    const QJsonObject videoBackdrop{{"sorvane_bg_mode", "customImage"}, {"sorvane_bg_image_path", video}};
    // Where the video's frame time goes: the glass panels blur the backdrop behind them at every new frame.
    QJsonObject videoNoGlass = videoBackdrop;
    videoNoGlass.insert("sorvane_panel_glass_enabled", false);
    QJsonObject videoSharp = videoBackdrop;
    videoSharp.insert("sorvane_bg_blur", 0.0);
    QJsonObject unfocused = videoBackdrop;
    unfocused.insert("sorvane_pause_animations_blur", true);
    unfocused.insert("sorvane_particle_effect", "rain");

    QList<Case> cases = {
        {"no effect", {}},
        {"particles \"rain\"", particles("rain")},
        {"particles \"snow\"", particles("snow")},
        {"particles \"stars\"", particles("stars")},
        {"particles \"matrix\"", particles("matrix")},
        {"particles \"custom\" (fall)", custom},
        {"custom cursor, moving", QJsonObject{{"sorvane_cursor_path", cursor}}, true},
        {"video backdrop", videoBackdrop},
        {"video backdrop, glass panels off", videoNoGlass},
        {"video backdrop, no blur", videoSharp},
        {"video + rain, unfocused, pause-on-blur", unfocused, false, true},
    };
    std::printf("effects (whole process, %d s per case, display %s, scene graph %s; cpu in %% of one core; frame "
                "intervals between presented frames, goal <= 16.7 ms)\n",
                seconds, qgetenv("DISPLAY").constData(), qPrintable(benchSceneGraphBackend()));
    if (video.isEmpty()) std::printf("  (mpv could not make the backdrop video: the video cases show the base colour)\n");
    std::printf("  %-40s %8s %6s %18s %8s %18s\n", "case", "cpu", "fps", "interval p50/p99", ">16.7", "draw p50/p99");
    // For profiling: only the cases whose label holds one of these comma-separated words. A brief run: the
    // base and the video backdrop.
    const QStringList only = qEnvironmentVariable("SORVANE_BENCH_CASES").split(u',', Qt::SkipEmptyParts);
    double baseline = -1;
    for (const Case& c : cases) {
        const QString label = QString::fromLatin1(c.label);
        if (benchBrief() && label != QLatin1String("no effect") && label != QLatin1String("video backdrop")) continue;
        if (!only.isEmpty() && std::none_of(only.begin(), only.end(), [&](const QString& w) { return label.contains(w); }))
            continue;
        const Figure f = measureCase(c, program, session, seconds);
        if (f.cpuPercent < 0) {
            std::printf("  %-40s not measured (%s)\n", c.label, qPrintable(f.note));
            continue;
        }
        if (baseline < 0) baseline = f.cpuPercent;
        std::printf("  %-40s %7.2f%% %6.1f %7.1f/%7.1f ms %7.1f%% %7.1f/%7.1f ms  (%+.2f pp vs no effect)%s%s\n", c.label,
                    f.cpuPercent, f.framesPerSecond, f.medianMs, f.p99Ms, f.over16, f.drawP50Ms, f.drawP99Ms,
                    f.cpuPercent - baseline, f.note.isEmpty() ? "" : "  ", qPrintable(f.note));
    }
    return 0;
}
