// CPU of the whole player process on an X server, side by side in one run: idle on the first-run
// setup, idle on the main screen, and playing a local track on the main screen with each player bar
// style. Each case is a fresh start of the real program in a home of its own; playback is started
// through the desktop's media controls (MPRIS on a private session bus), as a media key would.
// Usage (under xvfb-run -a): bench_cpu [seconds per case] [path-to-sorvane]
#include "audio_fixtures.h"

#include "core/models/track.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace sorvane;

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

// utime + stime of every thread of the process, in seconds.
double processCpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces: the fields start after its closing parenthesis.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();  // fields 14 and 15 of stat(5)
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double processPssMiB(qint64 pid) {
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : rollup.readAll().split('\n'))
        if (line.startsWith("Pss:")) return line.mid(4).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

QString prepareHome(const QString& home, const Case& c, const Track& track) {
    QJsonObject settings{{"sorvane_routing_mode", "direct"}};
    if (c.setupDone) settings.insert("sorvane_onboarding_completed", true);
    if (!c.sliderStyle.isEmpty()) settings.insert("sorvane_player_slider_style", c.sliderStyle);
    writeFile(home + "/.config/Sorvane/settings.json", QJsonDocument(settings).toJson());
    if (c.play) {
        const QJsonObject state{{"queue", QJsonArray{track.toJson()}},
                                {"currentIndex", 0},
                                {"currentTrack", track.toJson()},
                                {"positionMs", 0}};
        writeFile(home + "/.local/share/Sorvane/player_state.json", QJsonDocument(state).toJson());
    }
    return home;
}

QProcessEnvironment environmentFor(const QString& home, const QString& bus, const QString& pulse) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!pulse.isEmpty()) env.insert("PULSE_SERVER", pulse);
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_STATE_HOME", home + "/.local/state");
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus);
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

bool waitForOutput(QProcess& process, const QByteArray& needle, int timeoutMs, QByteArray& output) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(50);
        output += process.readAll();
        if (output.contains(needle)) return true;
    }
    return false;
}

QString playbackStatus(QDBusConnection& bus) {
    QDBusInterface properties(QStringLiteral("org.mpris.MediaPlayer2.sorvane"), QStringLiteral("/org/mpris/MediaPlayer2"),
                              QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    const QDBusReply<QVariant> reply = properties.call(QStringLiteral("Get"), QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                                       QStringLiteral("PlaybackStatus"));
    return reply.isValid() ? reply.value().toString() : QString();
}

bool startPlayback(QDBusConnection& bus) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        QDBusInterface player(QStringLiteral("org.mpris.MediaPlayer2.sorvane"), QStringLiteral("/org/mpris/MediaPlayer2"),
                              QStringLiteral("org.mpris.MediaPlayer2.Player"), bus);
        if (player.isValid()) player.call(QStringLiteral("Play"));
        for (int i = 0; i < 10; ++i) {
            QThread::msleep(100);
            if (playbackStatus(bus) == QLatin1String("Playing")) return true;
        }
    }
    return false;
}

Figure measureCase(const Case& c, const QString& program, const QString& busAddress, const QString& pulse,
                   const Track& track, int seconds) {
    QTemporaryDir home;
    prepareHome(home.path(), c, track);
    QProcess process;
    process.setProcessEnvironment(environmentFor(home.path(), busAddress, pulse));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {});
    Figure figure;
    QByteArray output;
    if (!waitForOutput(process, "[Startup] First frame", 60000, output)) {
        figure.note = QStringLiteral("no first frame");
    } else {
        // The work after the first frame (sign-in checks, the library scan) settles first.
        waitForOutput(process, "\n\n\n", 3000, output);
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress, QStringLiteral("bench_cpu_%1").arg(process.processId()));
        if (c.play && !startPlayback(bus)) {
            figure.note = QStringLiteral("playback did not start");
        } else {
            if (c.play) waitForOutput(process, "\n\n\n", 2000, output);
            const qint64 pid = process.processId();
            const double before = processCpuSeconds(pid);
            QElapsedTimer wall;
            wall.start();
            waitForOutput(process, "\n\n\n", seconds * 1000, output);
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
    if (process.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        if (!process.waitForFinished(10000)) process.kill();
    }
    process.waitForFinished(3000);
    output += process.readAll();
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
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(SORVANE_RUNNER_PATH);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_cpu needs an X server: run it under xvfb-run -a\n");
        return 1;
    }
    const QString dbusDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (dbusDaemon.isEmpty()) {
        std::fprintf(stderr, "bench_cpu needs dbus-daemon (playback is started over MPRIS)\n");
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

    QProcess bus;
    bus.start(dbusDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QByteArray busOutput;
    if (!waitForOutput(bus, "\n", 10000, busOutput)) {
        std::fprintf(stderr, "the session bus did not start\n");
        return 1;
    }
    const QString busAddress = QString::fromUtf8(busOutput).trimmed();

    // The desktop's sound server, with a sink that plays to nowhere.
    QProcess pulse;
    QString pulseServer;
    if (!QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
        const QString socket = work.filePath(QStringLiteral("pulse-native"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.path());
        env.insert(QStringLiteral("HOME"), work.path());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        pulse.setProcessEnvironment(env);
        pulse.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                              QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error"),
                              QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=bench rate=48000"),
                              QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket};
        if (::geteuid() == 0) arguments << QStringLiteral("--system=false");
        pulse.start(QStringLiteral("pulseaudio"), arguments);
        pulse.waitForStarted();
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 10000 && pulse.state() == QProcess::Running && !QFile::exists(socket)) QThread::msleep(50);
        if (QFile::exists(socket)) pulseServer = QStringLiteral("unix:") + socket;
    }
    if (pulseServer.isEmpty())
        std::printf("(no pulseaudio (%s): the player picks its own audio output)\n", qPrintable(pulse.errorString()));

    const QList<Case> cases = {
        {"idle, first-run setup", false, {}, false},
        {"idle, main screen", true, {}, false},
        {"playing, main screen, bar \"thin\"", true, QStringLiteral("thin"), true},
        {"playing, main screen, bar \"normal\"", true, QStringLiteral("normal"), true},
        {"playing, main screen, bar \"capsule\"", true, QStringLiteral("capsule"), true},
        {"playing, main screen, bar \"wave\"", true, QStringLiteral("wave"), true},
    };
    std::printf("cpu (whole process, %d s per case, display %s, %% of one core, PSS at the end)\n", seconds,
                qgetenv("DISPLAY").constData());
    std::fflush(stdout);
    for (const Case& c : cases) {
        const Figure f = measureCase(c, program, busAddress, pulseServer, track, seconds);
        if (f.cpuPercent < 0)
            std::printf("  %-40s       not measured (%s)\n", c.label, qPrintable(f.note));
        else
            std::printf("  %-40s %7.2f %%  PSS %6.1f MiB%s%s\n", c.label, f.cpuPercent, f.pssMiB,
                        f.note.isEmpty() ? "" : "  ", qPrintable(f.note));
        std::fflush(stdout);
    }
    pulse.terminate();
    pulse.waitForFinished(3000);
    bus.terminate();
    bus.waitForFinished(3000);
    return 0;
}
