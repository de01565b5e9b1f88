// Memory (PSS) of the whole player process on an X server after it settles: idle on the main screen,
// playing a local track, and playing a stream from a loopback HTTP server. Each figure is a fresh start
// of the real program in a home of its own; playback is started through the desktop's media controls.
// Besides the total it breaks the PSS down by mapping (heap, anonymous, libraries, fonts, ...). PSS shares
// a library's pages among every process that maps it, so other programs running at the same time lower
// it; USS (private pages only) is printed beside it, and so are RSS (every page the process maps, shared
// or not) and the anonymous pages (heap, arenas, stacks, JS heap): neither moves with what else runs, so
// on a shared machine they are the figures to compare a change by. A library's
// resident size also depends on how its file came into the page cache: one just linked (written) was
// resident in bigger pieces than one read from disk, 3 MiB more for the same code, so each program's
// libraries are dropped from the page cache before the first round and every build is read in alike.
// Given two programs it runs them in turn (A B A B ...) and prints the paired ratio B/A per case.
// The local case also times its play request (the first of the process) to the status "Playing" and
// to the first position, which include loading the playback engine where that waits for the play.
// Usage (under xvfb-run -a): bench_memory [rounds] [path-to-sorvane [path-to-other-sorvane]]
// SORVANE_BENCH_SETTLE_S (5) and SORVANE_BENCH_PLAY_S (10) set the waits; SORVANE_BENCH_SMAPS_DIR keeps
// each run's smaps.
#include "bench_brief.h"
#include "audio_fixtures.h"
#include "desktop_session.h"
#include "loopback_http_server.h"

#include "core/models/track.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

using namespace sorvane;
using namespace sorvane::bench;

namespace {

enum class Play { none, local, stream };

struct Case {
    const char* label;
    Play play;
};

using Breakdown = QMap<QString, double>;  // group → PSS in MiB

struct Figure {
    double pssMiB = -1;
    double ussMiB = -1;
    double rssMiB = -1;
    double anonMiB = -1;
    Breakdown groups;
    QString note;
    // The local case: from the play request to the status "Playing" and to the first position past 0.
    double playingMs = -1;
    double positionMs = -1;
    // The slowest of the status reads meanwhile: they are answered on the program's GUI thread, so this
    // bounds how long that thread was held up by the first play.
    double slowestReplyMs = -1;
};

QString groupOf(const QByteArray& name, const QByteArray& perms, quint64 start, quint64 size) {
    if (name == "[heap]") return QStringLiteral("heap (main arena)");
    if (name == "[stack]") return QStringLiteral("main stack");
    if (name.isEmpty()) {
        // glibc's thread arenas are reserved 64 MiB at a time, on 64 MiB boundaries.
        constexpr quint64 arena = 64ull << 20;
        if (start % arena == 0 && size <= arena) return QStringLiteral("anonymous: malloc thread arenas");
        return QStringLiteral("anonymous: other (mmap'd blocks, JS heap, stacks, buffers)");
    }
    if (name.startsWith('[')) return QStringLiteral("kernel ([vdso], ...)");
    if (name.startsWith("/dev/shm") || name.startsWith("/memfd:") || name.startsWith("/SYSV") || name.startsWith("/dev/dri"))
        return QStringLiteral("shared memory (X images, GPU)");
    if (name.endsWith(".ttf") || name.endsWith(".otf") || name.endsWith(".pfb") || name.contains("/fonts/") ||
        name.contains("fontconfig"))
        return QStringLiteral("font files and caches");
    if (name.contains(".so")) {
        if (name.contains("LLVM") || name.contains("/dri/") || name.contains("gallium") || name.contains("libGL") ||
            name.contains("libEGL") || name.contains("libglapi") || name.contains("libgbm") || name.contains("libvulkan"))
            return QStringLiteral("libraries: GL (Mesa, LLVM)");
        if (name.contains("libQt6")) return QStringLiteral("libraries: Qt");
        if (name.contains("libsorvane")) return QStringLiteral("libraries: sorvane");
        if (name.contains("libmpv") || name.contains("libav") || name.contains("libsw") || name.contains("libpostproc") ||
            name.contains("libplacebo") || name.contains("libass") || name.contains("libx26") || name.contains("libvpx") ||
            name.contains("libdav1d") || name.contains("libaom") || name.contains("libcodec2") || name.contains("libsrt"))
            return QStringLiteral("libraries: mpv, FFmpeg");
        if (name.contains("libicu")) return QStringLiteral("libraries: ICU");
        return QStringLiteral("libraries: other");
    }
    Q_UNUSED(perms);
    return QStringLiteral("other files (program, locale, caches)");
}

Breakdown readSmaps(qint64 pid, QByteArray* raw, double* rssMiB = nullptr, double* anonMiB = nullptr) {
    Breakdown groups;
    double rssKiB = 0;
    double anonKiB = 0;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly)) return groups;
    const QByteArray text = smaps.readAll();
    if (raw) *raw = text;
    QString group;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty()) continue;
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.endsWith(" kB") && !line.startsWith("VmFlags")) {
            // "start-end perms offset dev inode   name"
            bool ok = false;
            const quint64 start = line.left(dash).toULongLong(&ok, 16);
            const quint64 end = line.mid(dash + 1, space - dash - 1).toULongLong(nullptr, 16);
            const QList<QByteArray> fields = line.simplified().split(' ');
            const QByteArray perms = fields.value(1);
            const QByteArray name = fields.size() > 5 ? line.mid(line.indexOf(fields[5], space)).trimmed() : QByteArray();
            group = ok ? groupOf(name, perms, start, end - start) : QString();
        } else if (line.startsWith("Pss:") && !group.isEmpty()) {
            groups[group] += line.mid(4).trimmed().split(' ').first().toDouble() / 1024.0;
        } else if (line.startsWith("Rss:")) {
            rssKiB += line.mid(4).trimmed().split(' ').first().toDouble();
        } else if (line.startsWith("Anonymous:")) {
            anonKiB += line.mid(10).trimmed().split(' ').first().toDouble();
        }
    }
    if (rssMiB) *rssMiB = rssKiB / 1024.0;
    if (anonMiB) *anonMiB = anonKiB / 1024.0;
    return groups;
}

double median(QList<double> values) {
    if (values.isEmpty()) return -1;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// One Play request, then the status and the position read every 2 ms (5 s at most): how long a
// first play takes to start sounding, the engine's loading included.
void timeFirstPlay(QDBusConnection& bus, Figure& figure) {
    QDBusInterface player(QStringLiteral("org.mpris.MediaPlayer2.sorvane"), QStringLiteral("/org/mpris/MediaPlayer2"),
                          QStringLiteral("org.mpris.MediaPlayer2.Player"), bus);
    QDBusInterface properties(QStringLiteral("org.mpris.MediaPlayer2.sorvane"), QStringLiteral("/org/mpris/MediaPlayer2"),
                              QStringLiteral("org.freedesktop.DBus.Properties"), bus);
    if (!player.isValid()) return;
    QElapsedTimer clock;
    clock.start();
    player.call(QStringLiteral("Play"));
    while (clock.elapsed() < 5000 && (figure.playingMs < 0 || figure.positionMs < 0)) {
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        const bool playing = playbackStatus(bus) == QLatin1String("Playing");
        figure.slowestReplyMs = std::max(figure.slowestReplyMs, static_cast<double>(clock.nsecsElapsed()) / 1e6 - now);
        if (figure.playingMs < 0 && playing) figure.playingMs = now;
        const QDBusReply<QVariant> position = properties.call(QStringLiteral("Get"), QStringLiteral("org.mpris.MediaPlayer2.Player"),
                                                              QStringLiteral("Position"));
        if (figure.positionMs < 0 && position.isValid() && position.value().toLongLong() > 0) figure.positionMs = now;
        QThread::msleep(2);
    }
}

int envSeconds(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
}

Figure measure(const Case& c, const QString& program, const DesktopSession& session, const QJsonObject& localTrack,
               const QJsonObject& streamTrack, const QString& runLabel) {
    QTemporaryDir home;
    const QJsonObject track = c.play == Play::local ? localTrack : c.play == Play::stream ? streamTrack : QJsonObject();
    prepareHome(home.path(), QJsonObject{{"sorvane_onboarding_completed", true}}, track);
    QProcess process;
    Figure figure;
    QByteArray output;
    if (!startToFirstFrame(process, session, home.path(), program, output)) {
        figure.note = QStringLiteral("no first frame");
    } else {
        drainFor(process, envSeconds("SORVANE_BENCH_SETTLE_S", benchBriefOr(5, 1)) * 1000, output);
        QDBusConnection bus = QDBusConnection::connectToBus(session.busAddress(), QStringLiteral("bench_memory_%1").arg(process.processId()));
        if (c.play == Play::local) timeFirstPlay(bus, figure);
        if (c.play != Play::none && !startPlayback(bus)) {
            figure.note = QStringLiteral("playback did not start");
        } else {
            if (c.play != Play::none) drainFor(process, envSeconds("SORVANE_BENCH_PLAY_S", benchBriefOr(10, 1)) * 1000, output);
            const qint64 pid = process.processId();
            figure.pssMiB = processPssMiB(pid);
            figure.ussMiB = processUssMiB(pid);
            QByteArray raw;
            figure.groups = readSmaps(pid, &raw, &figure.rssMiB, &figure.anonMiB);
            if (const QString dir = qEnvironmentVariable("SORVANE_BENCH_SMAPS_DIR"); !dir.isEmpty())
                writeFile(dir + "/" + runLabel + ".smaps", raw);
            if (c.play != Play::none && playbackStatus(bus) != QLatin1String("Playing"))
                figure.note = QStringLiteral("stopped playing");
        }
        QDBusConnection::disconnectFromBus(bus.name());
    }
    stopProgram(process, output);
    if (const QString dir = qEnvironmentVariable("SORVANE_BENCH_SMAPS_DIR"); !dir.isEmpty())
        writeFile(dir + "/" + runLabel + ".log", output);
    return figure;
}

// The stream's origin answers from a thread of its own: the measuring loop blocks on the program's output.
class StreamOrigin {
public:
    explicit StreamOrigin(QByteArray body, QByteArray contentType) {
        QSemaphore ready;
        m_thread.reset(QThread::create([this, &ready, body = std::move(body), contentType = std::move(contentType)] {
            test::LoopbackHttpServer server;
            test::FakeResponse response;
            response.contentType = contentType;
            response.body = body;
            server.route("GET", QStringLiteral("/stream"), response);
            if (server.listen()) m_url = server.url(QStringLiteral("/stream"));
            ready.release();
            QEventLoop loop;
            loop.exec();
        }));
        m_thread->start();
        ready.acquire();
    }
    ~StreamOrigin() {
        m_thread->quit();
        m_thread->wait();
    }
    QUrl url() const { return m_url; }

private:
    std::unique_ptr<QThread> m_thread;
    QUrl m_url;
};

// The program and the libraries beside it (a wrapper script's folder holds the build it starts) leave
// the page cache; pages another process still maps stay, the rest are read in again at the first start.
void dropFromPageCache(const QString& program) {
    const QFileInfo info(program);
    const QFileInfoList files = info.absoluteDir().entryInfoList({QStringLiteral("*.so"), QStringLiteral("*.so.*"), info.fileName()}, QDir::Files);
    for (const QFileInfo& file : files) {
        const int fd = ::open(QFile::encodeName(file.absoluteFilePath()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fdatasync(fd);  // dirty pages (a file just linked) are not dropped
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : benchBriefOr(3, 1);
    QStringList programs;
    for (int i = 2; i < argc; ++i) programs << QString::fromLocal8Bit(argv[i]);
    if (programs.isEmpty()) programs << QStringLiteral(SORVANE_RUNNER_PATH);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_memory needs an X server: run it under xvfb-run -a\n");
        return 1;
    }
    QTemporaryDir work;
    const test::ToneSpec tone{44100, 2, 240.0, 440.0};  // longer than any case plays
    const test::AudioTags tags{QStringLiteral("Bench Tone"), QStringLiteral("Sorvane Bench"), QStringLiteral("Bench"), {}, 2024, 1};
    const QString flacPath = work.filePath(QStringLiteral("Bench Tone.flac"));
    if (!test::writeFlac(flacPath, tone, tags)) {
        std::fprintf(stderr, "could not write the track\n");
        return 1;
    }
    const Track local(Track::localId(flacPath), flacPath, TrackSource::local, tags.title, tags.artist, 240000);

    // The stream as a service sends it: a 320 kbit/s MP3 when lame is there, else the FLAC.
    QByteArray streamBody;
    QByteArray streamType = "audio/flac";
    if (const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame")); !lame.isEmpty()) {
        const QString wav = work.filePath(QStringLiteral("tone.wav"));
        const QString mp3 = work.filePath(QStringLiteral("tone.mp3"));
        test::writeBytes(wav, test::makeWav(tone));
        if (QProcess::execute(lame, {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("320"), wav, mp3}) == 0) {
            QFile file(mp3);
            if (file.open(QIODevice::ReadOnly)) {
                streamBody = file.readAll();
                streamType = "audio/mpeg";
            }
        }
    }
    if (streamBody.isEmpty()) {
        QFile file(flacPath);
        if (file.open(QIODevice::ReadOnly)) streamBody = file.readAll();
    }
    const qsizetype streamBytes = streamBody.size();
    StreamOrigin origin(std::move(streamBody), streamType);
    // A track of the user's own whose file is gone but whose uploaded copy plays from the address.
    Track stream(QStringLiteral("local:/nonexistent/Bench Stream.mp3"), QStringLiteral("/nonexistent/Bench Stream.mp3"),
                 TrackSource::local, QStringLiteral("Bench Stream"), tags.artist, 240000);
    stream.extra.insert(QStringLiteral("cloudAudioUrl"), origin.url().toString());

    DesktopSession session;
    if (QString error; !session.start(&error)) {
        std::fprintf(stderr, "bench_memory: %s\n", qPrintable(error));
        return 1;
    }

    const QList<Case> cases = {
        {"idle, main screen", Play::none},
        {"playing a local FLAC", Play::local},
        {"playing a loopback HTTP stream", Play::stream},
    };
    std::printf("memory (PSS of the whole process, MiB; display %s; %d round(s); stream %s, %.1f MiB)\n",
                qgetenv("DISPLAY").constData(), rounds, streamType.constData(), streamBytes / 1048576.0);
    for (int p = 0; p < programs.size(); ++p) std::printf("  program %c: %s\n", 'A' + p, qPrintable(programs[p]));
    std::fflush(stdout);
    for (const QString& program : std::as_const(programs)) dropFromPageCache(program);

    // figures[case][program] over the rounds
    QList<QList<QList<Figure>>> figures(cases.size(), QList<QList<Figure>>(programs.size()));
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype ci = 0; ci < cases.size(); ++ci) {
            for (qsizetype p = 0; p < programs.size(); ++p) {
                const QString runLabel = QStringLiteral("r%1_c%2_%3").arg(round).arg(ci).arg(QChar(QLatin1Char('A' + p)));
                const Figure f = measure(cases[ci], programs[p], session, local.toJson(), stream.toJson(), runLabel);
                figures[ci][p] << f;
                const QString firstPlay = cases[ci].play == Play::local
                                              ? QStringLiteral("  first play: playing %1 ms, position %2 ms, slowest reply %3 ms")
                                                    .arg(f.playingMs, 0, 'f', 0)
                                                    .arg(f.positionMs, 0, 'f', 0)
                                                    .arg(f.slowestReplyMs, 0, 'f', 0)
                                              : QString();
                std::printf("  round %d  %-32s %c  PSS %6.1f MiB  USS %6.1f MiB  RSS %6.1f MiB  anonymous %6.1f MiB%s%s%s\n",
                            round + 1, cases[ci].label, char('A' + p), f.pssMiB, f.ussMiB, f.rssMiB, f.anonMiB,
                            qPrintable(firstPlay), f.note.isEmpty() ? "" : "  ", qPrintable(f.note));
                std::fflush(stdout);
            }
        }
    }

    std::printf("\nmedians (MiB)\n");
    for (qsizetype ci = 0; ci < cases.size(); ++ci) {
        std::printf("%s\n", cases[ci].label);
        QStringList groupNames;
        for (const auto& perProgram : figures[ci])
            for (const Figure& f : perProgram)
                for (auto it = f.groups.cbegin(); it != f.groups.cend(); ++it)
                    if (!groupNames.contains(it.key())) groupNames << it.key();
        groupNames.sort();
        auto row = [&](const QString& name, auto valueOf) {
            std::printf("  %-60s", qPrintable(name));
            for (qsizetype p = 0; p < programs.size(); ++p) {
                QList<double> values;
                for (const Figure& f : figures[ci][p])
                    if (f.pssMiB >= 0) values << valueOf(f);
                std::printf(" %c %7.1f", char('A' + p), median(values));
            }
            if (programs.size() == 2) {
                QList<double> ratios;
                for (qsizetype r = 0; r < figures[ci][0].size() && r < figures[ci][1].size(); ++r) {
                    const double a = valueOf(figures[ci][0][r]);
                    const double b = valueOf(figures[ci][1][r]);
                    if (a > 0 && b >= 0 && figures[ci][0][r].pssMiB >= 0 && figures[ci][1][r].pssMiB >= 0) ratios << b / a;
                }
                std::printf("   B/A %5.2f", median(ratios));
            }
            std::printf("\n");
        };
        row(QStringLiteral("PSS total"), [](const Figure& f) { return f.pssMiB; });
        row(QStringLiteral("USS total (private, whatever else runs)"), [](const Figure& f) { return f.ussMiB; });
        row(QStringLiteral("RSS total (shared pages counted whole)"), [](const Figure& f) { return f.rssMiB; });
        row(QStringLiteral("anonymous total (heap, arenas, stacks)"), [](const Figure& f) { return f.anonMiB; });
        if (cases[ci].play == Play::local) {
            row(QStringLiteral("first play: request -> \"Playing\" (ms)"), [](const Figure& f) { return f.playingMs; });
            row(QStringLiteral("first play: request -> first position (ms)"), [](const Figure& f) { return f.positionMs; });
            row(QStringLiteral("first play: slowest status reply meanwhile (ms)"), [](const Figure& f) { return f.slowestReplyMs; });
        }
        for (const QString& name : groupNames)
            row(QStringLiteral("  ") + name, [&name](const Figure& f) { return f.groups.value(name); });
    }
    return 0;
}
