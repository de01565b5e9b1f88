/*
 * Runs a private D-Bus daemon and, where pulseaudio is installed, a sound server with a null sink,
 * then launches the player against them, drives it over MPRIS and reads its CPU time and memory
 * from /proc. start() has to succeed before environmentFor() is used, since that passes the bus
 * address on to the player. Output is appended to a buffer the caller owns, so launch, draining
 * and shutdown build one continuous log. The MPRIS and /proc helpers keep no state between calls.
 */
#include "desktop_session.h"

#include <algorithm>

#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace sorvane::bench {

// Each server gets SIGTERM and up to 3 s to leave. m_work is declared before both processes, so
// its folder, which holds the sound server's socket, is removed only after they are destroyed.
DesktopSession::~DesktopSession() {
    m_pulse.terminate();
    m_pulse.waitForFinished(3000);
    m_bus.terminate();
    m_bus.waitForFinished(3000);
}

bool DesktopSession::start(QString* error) {
    const QString dbusDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (dbusDaemon.isEmpty()) {
        *error = QStringLiteral("dbus-daemon is missing (playback is started over MPRIS)");
        return false;
    }
    // --nofork keeps the daemon our direct child, so the destructor can end it; --print-address=1
    // writes its address to stdout, which is read next.
    m_bus.start(dbusDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QByteArray busOutput;
    // The newline marks a complete address; stopping at the first bytes could keep half of it.
    if (!waitForOutput(m_bus, "\n", 10000, busOutput)) {
        *error = QStringLiteral("the session bus did not start");
        return false;
    }
    m_busAddress = QString::fromUtf8(busOutput).trimmed();

    // The desktop's sound server, with a sink that plays to nowhere.
    if (!QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()) {
        const QString socket = m_work.filePath(QStringLiteral("pulse-native"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A private runtime folder and home keep this server apart from the user's own sound
        // server and its configuration.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_work.path());
        env.insert(QStringLiteral("HOME"), m_work.path());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_pulse.setProcessEnvironment(env);
        m_pulse.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // -n skips the default startup script, so just the two modules given with -L are loaded.
        // An idle time of -1 keeps the server up while no player is connected.
        QStringList arguments{QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                              QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-level=error"),
                              QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=bench rate=48000"),
                              QStringLiteral("-L"), QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket};
        if (::geteuid() == 0) arguments << QStringLiteral("--system=false");
        m_pulse.start(QStringLiteral("pulseaudio"), arguments);
        m_pulse.waitForStarted();
        // The socket file appearing is the sign of readiness. The loop also ends when the server
        // exits, so a failed start does not cost the full 10 s.
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 10000 && m_pulse.state() == QProcess::Running && !QFile::exists(socket)) QThread::msleep(50);
        if (QFile::exists(socket)) m_pulseServer = QStringLiteral("unix:") + socket;
    }
    if (m_pulseServer.isEmpty())
        std::printf("(no pulseaudio (%s): the player picks its own audio output)\n", qPrintable(m_pulse.errorString()));
    return true;
}

// Starts from the caller's own environment and overrides parts of it. Without a private sound
// server, an inherited PULSE_SERVER stays in effect.
QProcessEnvironment DesktopSession::environmentFor(const QString& home) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!m_pulseServer.isEmpty()) env.insert("PULSE_SERVER", m_pulseServer);
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_STATE_HOME", home + "/.local/state");
    env.insert("DBUS_SESSION_BUS_ADDRESS", m_busAddress);
    env.insert("QT_QPA_PLATFORM", "xcb");
    return env;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// `settings` is a copy, so the forced routing mode replaces any value given without touching the
// caller's object. Both paths must match the XDG folders set in environmentFor().
void prepareHome(const QString& home, QJsonObject settings, const QJsonObject& queueTrack) {
    settings.insert("sorvane_routing_mode", "direct");
    writeFile(home + "/.config/Sorvane/settings.json", QJsonDocument(settings).toJson());
    if (!queueTrack.isEmpty()) {
        const QJsonObject state{{"queue", QJsonArray{queueTrack}},
                                {"currentIndex", 0},
                                {"currentTrack", queueTrack},
                                {"positionMs", 0}};
        writeFile(home + "/.local/share/Sorvane/player_state.json", QJsonDocument(state).toJson());
    }
}

bool startToFirstFrame(QProcess& process, const DesktopSession& session, const QString& home, const QString& program,
                       QByteArray& output) {
    // Environment and channel mode take effect only when set before start(). Merging the channels
    // lets the start-up line be found on stdout or stderr.
    process.setProcessEnvironment(session.environmentFor(home));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {});
    return waitForOutput(process, "[Startup] First frame", 60000, output);
}

// The search covers the whole buffer, so a needle left from an earlier read counts as found.
bool waitForOutput(QProcess& process, const QByteArray& needle, int timeoutMs, QByteArray& output) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs && process.state() != QProcess::NotRunning) {
        // Never past the deadline: a caller pacing its own steps (a pointer moved every 16 ms) would
        // otherwise wait up to 50 ms whenever the program is silent.
        process.waitForReadyRead(int(std::clamp<qint64>(timeoutMs - clock.elapsed(), 1, 50)));
        output += process.readAll();
        if (output.contains(needle)) return true;
    }
    return false;
}

void drainFor(QProcess& process, int ms, QByteArray& output) {
    // A needle the program never prints.
    waitForOutput(process, "\n\n\n", ms, output);
}

QString playbackStatus(QDBusConnection& bus, const QString& service) {
    QDBusInterface properties(service, QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    const QDBusReply<QVariant> reply = properties.call(QStringLiteral("Get"), QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                                       QStringLiteral("PlaybackStatus"));
    // An error, such as a player not yet on the bus, gives an empty string, which matches no
    // status and keeps driveTo() polling.
    return reply.isValid() ? reply.value().toString() : QString();
}

namespace {
// Calls `method` on the player until it reports `status`, 10 s at most.
bool driveTo(QDBusConnection& bus, const QString& service, const QString& method, const QString& status) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        // Rebuilt each round, because the player may register its name late. Repeating the call is
        // harmless: Play and Pause name a state instead of toggling.
        QDBusInterface player(service, QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.mpris.MediaPlayer2.Player"), bus);
        if (player.isValid()) player.call(method);
        for (int i = 0; i < 10; ++i) {
            QThread::msleep(100);
            if (playbackStatus(bus, service) == status) return true;
        }
    }
    return false;
}
}  // namespace

bool startPlayback(QDBusConnection& bus, const QString& service) {
    return driveTo(bus, service, QStringLiteral("Play"), QStringLiteral("Playing"));
}

bool pausePlayback(QDBusConnection& bus, const QString& service) {
    return driveTo(bus, service, QStringLiteral("Pause"), QStringLiteral("Paused"));
}

void stopProgram(QProcess& process, QByteArray& output) {
    // A process that is not running has pid 0, and kill(0, ...) would signal the benchmark's own
    // process group.
    if (process.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        if (!process.waitForFinished(10000)) process.kill();
    }
    // Reaps the process after a kill, then the last output is collected.
    process.waitForFinished(3000);
    output += process.readAll();
}

double processCpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces: the fields start after its closing parenthesis.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // The first entry is field 3, so index 11 is field 14 and index 12 is field 15, which takes at
    // least 13 entries.
    if (fields.size() < 13) return -1;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();  // fields 14 and 15 of stat(5)
    // With 100 ticks per second, 250 ticks give 2.5 s. The total counts from process start, so a
    // load figure needs the difference of two readings.
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double processPssMiB(qint64 pid) {
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly)) return -1;
    // The colon keeps out longer names such as "Pss_Anon:". "Pss: 20480 kB" becomes "20480", then
    // 20.0 MiB.
    for (const QByteArray& line : rollup.readAll().split('\n'))
        if (line.startsWith("Pss:")) return line.mid(4).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

double processUssMiB(qint64 pid) {
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly)) return -1;
    // Both private lines are in kB and are summed before the conversion.
    double kib = 0;
    for (const QByteArray& line : rollup.readAll().split('\n'))
        if (line.startsWith("Private_Clean:") || line.startsWith("Private_Dirty:"))
            kib += line.mid(line.indexOf(':') + 1).trimmed().split(' ').first().toDouble();
    return kib / 1024.0;
}

}  // namespace sorvane::bench
