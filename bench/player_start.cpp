// Milliseconds from playTrack to the first position update, for a local FLAC and an MP3 served over
// loopback HTTP, next to Debian's mpv command-line player (--ao=null) on the same files in the same run.
// "first play" is the first play of a fresh process (the bench run again as a child), so it includes
// loading libmpv and its libraries, as a player's first play does; with a lead, the load started that
// long before the play (as the program starts it at the user's first press: a click's release comes
// about 100 ms later).
#include "bench_brief.h"
#include "audio_fixtures.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include "core/platform/settings_store.h"
#include "core/player/audio_player_service.h"
#include "core/player/mpv_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace sorvane;
using namespace sorvane::test;

namespace {

const int kRuns = benchBriefOr(7, 1);

double median(QList<double> values) {
    if (values.isEmpty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One playTrack, to the first position; -1 when none came within 10 s. Warm: the player and its
// engine exist before the clock starts. Cold: they are made inside the clock, as the mpv command's
// figure includes starting its own engine.
double playerStartMs(const Track& track, const QUrl& streamUrl, bool cold = false) {
    QElapsedTimer clock;
    if (cold) clock.start();
    AudioPlayerOptions options;
    options.engine.audioOutput = QStringLiteral("null");
    AudioPlayerService player(options);
    if (!streamUrl.isEmpty()) {
        player.defaultResolver()->setOwnStreamProvider(track.source, [streamUrl](Track) -> QCoro::Task<std::optional<StreamChoice>> {
            co_return StreamChoice{streamUrl, {}, StreamOrigin::unknown};
        });
    }
    QEventLoop loop;
    double elapsed = -1;
    QObject::connect(player.player(), &MpvEngine::positionChanged, &loop, [&](double) {
        if (elapsed < 0) elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!cold) clock.start();
    player.playTrack(track);
    loop.exec();
    player.stop();
    return elapsed;
}

// The mpv program from start to its first time-pos report (a small script prints it).
double mpvCliStartMs(const QString& mpv, const QString& script, const QString& target) {
    QProcess process;
    QEventLoop loop;
    double elapsed = -1;
    QElapsedTimer clock;
    QByteArray out;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        out += process.readAllStandardOutput();
        if (elapsed < 0 && out.contains("SORVANE_POS")) {
            elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    clock.start();
    process.start(mpv, {QStringLiteral("--no-config"), QStringLiteral("--ao=null"), QStringLiteral("--no-video"),
                        QStringLiteral("--no-terminal"), QStringLiteral("--script=") + script, target});
    loop.exec();
    process.kill();
    process.waitForFinished(3000);
    return elapsed;
}

void report(const char* name, double warm, double cold, double cli) {
    if (cli > 0 && warm > 0 && cold > 0)
        std::printf("%-20s warm %7.1f ms   cold %7.1f ms   mpv CLI %7.1f ms   cold/mpv %5.2f   warm/mpv %5.2f\n", name,
                    warm, cold, cli, cold / cli, warm / cli);
    else
        std::printf("%-20s warm %7.1f ms   cold %7.1f ms   mpv CLI %s\n", name, warm, cold, cli > 0 ? "?" : "not measured");
}

}  // namespace

// The child's part: one cold play of `path` in this fresh process, `leadMs` after the library's load
// began (none when negative), its time printed.
int firstPlayChild(const QString& path, int leadMs) {
    const Track track(Track::localId(path), path, TrackSource::local, QStringLiteral("Bench"), QStringLiteral("Sorvane"), 20000);
    if (leadMs >= 0) {
        MpvLibrary::preload();
        QEventLoop wait;
        QTimer::singleShot(leadMs, &wait, &QEventLoop::quit);
        wait.exec();
    }
    std::printf("%.1f\n", playerStartMs(track, {}, true));
    return 0;
}

double firstPlayMs(const QString& flacPath, int leadMs) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-play"), flacPath, QString::number(leadMs)});
    if (!child.waitForFinished(20000)) {
        child.kill();
        child.waitForFinished(3000);
        return -1;
    }
    bool ok = false;
    const double ms = child.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? ms : -1;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TempHome home;
    if (argc == 4 && qstrcmp(argv[1], "--first-play") == 0) {
        SettingsStore::instance().setBool(QStringLiteral("sorvane_enable_volume_fade"), false);
        return firstPlayChild(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    }
    SettingsStore::instance().setBool(QStringLiteral("sorvane_enable_volume_fade"), false);

    ToneSpec spec;
    spec.seconds = 20.0;
    const QString flacPath = home.file(QStringLiteral("bench.flac"));
    const QString wavPath = home.file(QStringLiteral("bench.wav"));
    const QString mp3Path = home.file(QStringLiteral("bench.mp3"));
    writeFlac(flacPath, spec, AudioTags{QStringLiteral("Bench"), QStringLiteral("Sorvane"), {}, {}, 0, 0});
    writeBytes(wavPath, makeWav(spec));

    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    bool haveMp3 = false;
    if (!lame.isEmpty()) {
        haveMp3 = QProcess::execute(lame, {QStringLiteral("--silent"), QStringLiteral("-b"), QStringLiteral("192"),
                                           wavPath, mp3Path}) == 0 && QFile::exists(mp3Path);
    }
    if (!haveMp3) std::printf("lame is not installed: the HTTP MP3 case is skipped\n");

    LoopbackHttpServer server;
    server.listen();
    if (haveMp3) server.route("GET", QStringLiteral("/bench.mp3"), FakeResponse::fromFile(mp3Path, "audio/mpeg"));

    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    const QString script = home.file(QStringLiteral("first_pos.lua"));
    writeBytes(script, "mp.observe_property('time-pos', 'number', function(_, v)\n"
                       "  if v then io.stdout:write('SORVANE_POS\\n'); io.stdout:flush(); mp.command('quit') end\n"
                       "end)\n");
    if (mpv.isEmpty()) std::printf("mpv is not installed: the command-line figures are skipped\n");

    const Track flac(Track::localId(flacPath), flacPath, TrackSource::local, QStringLiteral("Bench"), QStringLiteral("Sorvane"), 20000);
    const Track mp3(QStringLiteral("hitmo:bench"), QStringLiteral("bench"), TrackSource::hitmo, QStringLiteral("Bench"),
                    QStringLiteral("Sorvane"), 20000);

    const QList<int> leads = {-1, 100, 300};
    QList<QList<double>> firstFlac(leads.size());
    QList<double> oursFlac, coldFlac, cliFlac, oursMp3, coldMp3, cliMp3;
    for (int i = 0; i < kRuns; ++i) {
        for (qsizetype l = 0; l < leads.size(); ++l) firstFlac[l] << firstPlayMs(flacPath, leads[l]);
        oursFlac << playerStartMs(flac, {});
        coldFlac << playerStartMs(flac, {}, true);
        if (!mpv.isEmpty()) cliFlac << mpvCliStartMs(mpv, script, flacPath);
        if (haveMp3) {
            oursMp3 << playerStartMs(mp3, server.url(QStringLiteral("/bench.mp3")));
            coldMp3 << playerStartMs(mp3, server.url(QStringLiteral("/bench.mp3")), true);
            if (!mpv.isEmpty()) cliMp3 << mpvCliStartMs(mpv, script, server.url(QStringLiteral("/bench.mp3")).toString());
        }
    }
    std::printf("Time to first position update, median of %d runs (player warm: engine already created;"
                " cold: engine created inside the clock; mpv CLI: includes process start)\n", kRuns);
    report("local FLAC", median(oursFlac), median(coldFlac), median(cliFlac));
    if (haveMp3) report("loopback HTTP MP3", median(oursMp3), median(coldMp3), median(cliMp3));
    for (qsizetype l = 0; l < leads.size(); ++l) {
        std::sort(firstFlac[l].begin(), firstFlac[l].end());
        QStringList each;
        for (double ms : std::as_const(firstFlac[l])) each << QString::number(ms, 'f', 1);
        const QString when = leads[l] < 0 ? QStringLiteral("loaded at the play") : QStringLiteral("load began %1 ms before").arg(leads[l]);
        std::printf("%-20s first play of a fresh process, libmpv %-26s %7.1f ms   (%s)\n", "local FLAC", qPrintable(when),
                    median(firstFlac[l]), qPrintable(each.join(QStringLiteral(" "))));
    }
    return 0;
}
