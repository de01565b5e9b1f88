// CPU of the whole player process on an X server, side by side in one run: idle on the first-run
// setup, idle on the main screen, and playing a local track on the main screen with each player bar
// style. Each case is a fresh start of the real program in a home of its own; playback is started
// through the desktop's media controls (MPRIS on a private session bus), as a media key would.
// Usage (under xvfb-run -a): bench_cpu [seconds per case] [path-to-sorvane]
#include "bench_brief.h"
#include "audio_fixtures.h"
#include "desktop_session.h"

#include "core/models/track.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace sorvane;
using namespace sorvane::bench;

namespace {

struct Case {
    const char* label;
    bool setupDone;     // the first-run flag: main screen instead of the setup
    QString sliderStyle;  // empty: the default
    bool play;
};

struct Figure {
    double cpuPercent = -1;  // of one core, user + system, every thread
    double pssMiB = -1;
    QString note;
};

QJsonObject settingsFor(const Case& c) {
    QJsonObject settings;
    if (c.setupDone) settings.insert("sorvane_onboarding_completed", true);
    if (!c.sliderStyle.isEmpty()) settings.insert("sorvane_player_slider_style", c.sliderStyle);
    return settings;
}

Figure measureCase(const Case& c, const QString& program, const bench::DesktopSession& session, const Track& track,
                   int seconds) {
    QTemporaryDir home;
    bench::prepareHome(home.path(), settingsFor(c), c.play ? track.toJson() : QJsonObject());
    QProcess process;
    Figure figure;
    QByteArray output;
    if (!bench::startToFirstFrame(process, session, home.path(), program, output)) {
        figure.note = QStringLiteral("no first frame");
    } else {
        // The work after the first frame (sign-in checks, the library scan) settles first.
        drainFor(process, 3000, output);
        QDBusConnection bus = QDBusConnection::connectToBus(session.busAddress(), QStringLiteral("bench_cpu_%1").arg(process.processId()));
        if (c.play && !startPlayback(bus)) {
            figure.note = QStringLiteral("playback did not start");
        } else {
            if (c.play) drainFor(process, 2000, output);
            const qint64 pid = process.processId();
            const double before = processCpuSeconds(pid);
            QElapsedTimer wall;
            wall.start();
            drainFor(process, seconds * 1000, output);
            const double after = processCpuSeconds(pid);
            const double elapsed = wall.nsecsElapsed() / 1e9;
            figure.pssMiB = processPssMiB(pid);
            // For profiling: a command run at the end of each case (a screen grab, perf), given the pid.
            if (const QString probe = qEnvironmentVariable("SORVANE_BENCH_PROBE"); !probe.isEmpty())
                QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), probe, QStringLiteral("probe"),
                                                               QString::number(pid), QString::fromLatin1(c.label)});
            if (before >= 0 && after >= 0) figure.cpuPercent = 100.0 * (after - before) / elapsed;
            if (c.play && playbackStatus(bus) != QLatin1String("Playing")) figure.note = QStringLiteral("stopped playing midway");
        }
        QDBusConnection::disconnectFromBus(bus.name());
    }
    stopProgram(process, output);
    // For profiling: the program's own output per case (run with QSG_RENDER_TIMING=1, for example).
    if (const QString dir = qEnvironmentVariable("SORVANE_BENCH_LOG_DIR"); !dir.isEmpty()) {
        QString name = QString::fromLatin1(c.label);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
        writeFile(dir + "/" + name + ".log", output);
    }
    return figure;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : benchBriefOr(30, 1);
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(SORVANE_RUNNER_PATH);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_cpu needs an X server: run it under xvfb-run -a\n");
        return 1;
    }
    QTemporaryDir work;
    const QString flacPath = work.filePath(QStringLiteral("Bench Tone.flac"));
    // Long enough that no case reaches the end of the track.
    const test::ToneSpec tone{44100, 2, 240.0, 440.0};
    if (!test::writeFlac(flacPath, tone, {QStringLiteral("Bench Tone"), QStringLiteral("Sorvane Bench"), QStringLiteral("Bench"), {}, 2024, 1})) {
        std::fprintf(stderr, "could not write the track\n");
        return 1;
    }
    const Track track(Track::localId(flacPath), flacPath, TrackSource::local, QStringLiteral("Bench Tone"),
                      QStringLiteral("Sorvane Bench"), 240000);

    bench::DesktopSession session;
    if (QString error; !session.start(&error)) {
        std::fprintf(stderr, "bench_cpu: %s\n", qPrintable(error));
        return 1;
    }

    const QList<Case> cases = {
        {"idle, first-run setup", false, {}, false},
        {"idle, main screen", true, {}, false},
        {"playing, main screen, bar \"thin\"", true, QStringLiteral("thin"), true},
        {"playing, main screen, bar \"normal\"", true, QStringLiteral("normal"), true},
        {"playing, main screen, bar \"capsule\"", true, QStringLiteral("capsule"), true},
        {"playing, main screen, bar \"wave\"", true, QStringLiteral("wave"), true},
    };
    std::printf("cpu (whole process, %d s per case, display %s, scene graph %s, %% of one core, PSS at the end)\n",
                seconds, qgetenv("DISPLAY").constData(), qPrintable(benchSceneGraphBackend()));
    std::fflush(stdout);
    // For profiling: only the cases whose label holds one of these comma-separated words.
    // A brief run: one idle and one playing case.
    const QStringList only = benchBrief() ? QStringList{QStringLiteral("idle, main"), QStringLiteral("\"normal\"")}
                                          : qEnvironmentVariable("SORVANE_BENCH_CASES").split(u',', Qt::SkipEmptyParts);
    for (const Case& c : cases) {
        if (!only.isEmpty() && std::none_of(only.begin(), only.end(), [&](const QString& w) {
                return QString::fromLatin1(c.label).contains(w);
            }))
            continue;
        const Figure f = measureCase(c, program, session, track, seconds);
        if (f.cpuPercent < 0)
            std::printf("  %-40s       not measured (%s)\n", c.label, qPrintable(f.note));
        else
            std::printf("  %-40s %7.2f %%  PSS %6.1f MiB%s%s\n", c.label, f.cpuPercent, f.pssMiB,
                        f.note.isEmpty() ? "" : "  ", qPrintable(f.note));
        std::fflush(stdout);
    }
    return 0;
}
