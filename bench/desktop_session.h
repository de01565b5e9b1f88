#pragma once

// What the whole-program benchmarks share: a private session bus and a sound server that plays to
// nowhere, a fresh home per start of the real program, its output watched for the start-up lines,
// playback started through the desktop's media controls (MPRIS) as a media key would, and the
// process's figures read from /proc.
#include <QByteArray>
#include <QDBusConnection>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace sorvane::bench {

class DesktopSession {
public:
    DesktopSession() = default;
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // The bus is required; without pulseaudio the player picks its own output (a note is printed).
    bool start(QString* error);
    QString busAddress() const { return m_busAddress; }
    QString workPath(const QString& name) const { return m_work.filePath(name); }
    // The program's environment for a home: every XDG folder inside it, this bus and sound server.
    QProcessEnvironment environmentFor(const QString& home) const;

private:
    QTemporaryDir m_work;
    QProcess m_bus;
    QProcess m_pulse;
    QString m_busAddress;
    QString m_pulseServer;
};

void writeFile(const QString& path, const QByteArray& bytes);
// settings.json (the routing mode direct, plus `settings`) and, when `queueTrack` is not empty, a
// saved player state holding that one track at position 0.
void prepareHome(const QString& home, QJsonObject settings, const QJsonObject& queueTrack);
// Starts `program` in `home` under the session and waits for its first frame (60 s at most).
bool startToFirstFrame(QProcess& process, const DesktopSession& session, const QString& home, const QString& program,
                       QByteArray& output);
// Reads the process's output into `output` until it holds `needle`, the time runs out or it ends.
bool waitForOutput(QProcess& process, const QByteArray& needle, int timeoutMs, QByteArray& output);
// Keeps reading the output (so the program never blocks on a full pipe) for this long.
void drainFor(QProcess& process, int ms, QByteArray& output);
// The player's MPRIS name on the bus: the program's by default, another player's for a side-by-side run.
inline constexpr const char* kProgramMpris = "org.mpris.MediaPlayer2.sorvane";
QString playbackStatus(QDBusConnection& bus, const QString& service = QString::fromLatin1(kProgramMpris));
bool startPlayback(QDBusConnection& bus, const QString& service = QString::fromLatin1(kProgramMpris));
// Pause, as the desktop's media key does; true once the player reports it paused (10 s at most).
bool pausePlayback(QDBusConnection& bus, const QString& service = QString::fromLatin1(kProgramMpris));
// SIGTERM, then a kill after 10 s.
void stopProgram(QProcess& process, QByteArray& output);

double processCpuSeconds(qint64 pid);  // utime + stime of every thread
double processPssMiB(qint64 pid);
// Private_Clean + Private_Dirty: what the process alone holds, whatever else maps the same files.
double processUssMiB(qint64 pid);

}  // namespace sorvane::bench
