// Milliseconds from playTrack to the first position update, for a local FLAC and an MP3 served over
// loopback HTTP, next to Debian's mpv command-line player (--ao=null) on the same files in the same run.
#include "audio_fixtures.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include "core/platform/settings_store.h"
#include "core/player/audio_player_service.h"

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

constexpr int kRuns = 7;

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
            co_return StreamChoice{streamUrl, {}, {}};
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

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TempHome home;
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

    QList<double> oursFlac, coldFlac, cliFlac, oursMp3, coldMp3, cliMp3;
    for (int i = 0; i < kRuns; ++i) {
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
    return 0;
}
