// Two players in one room: the host and a guest whose traffic to the room server is delayed each way,
// with the server's clock running ahead of the machine's. After the synchronised start and a settling
// time, both engines' positions are read together every 100 ms for 60 s; printed are the median, 95th
// percentile and largest difference, the guest's clock estimate and how often its drift was corrected.
// The host plays its own file; the guest, which never opens a path a room names, plays its downloaded copy.
// Usage: bench_jam_sync [delay ms = 80] [seconds = 60]
#include "bench_brief.h"
#include "audio_fixtures.h"
#include "jam_room_server.h"
#include "temp_home.h"

#include "core/jam/jam_service.h"
#include "core/platform/settings_store.h"
#include "core/player/audio_player_service.h"
#include "core/player/stream_resolver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>

using namespace sorvane;
using namespace sorvane::test;

namespace {

constexpr qint64 kServerAheadMs = 7000;
const int kSettleMs = benchBriefOr(5000, 500);

void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        waitMs(10);
    }
    return true;
}

struct Member {
    std::unique_ptr<AudioPlayerService> player;
    std::unique_ptr<JamService> jam;
};

// The guest's downloads: the room's track, kept under its id.
struct DownloadedTracks : OfflineFileSource {
    QHash<QString, QString> files;
    std::optional<QString> offlineFile(const Track& track) const override {
        if (!files.contains(track.id)) return std::nullopt;
        return files.value(track.id);
    }
};

Member makeMember(const TempHome& home, const QUrl& server, const QString& name,
                  std::shared_ptr<OfflineFileSource> downloads = nullptr) {
    Member member;
    AudioPlayerOptions options;
    options.engine.audioOutput = QStringLiteral("null");
    options.stateFile = home.file(name + QStringLiteral("_state.json"));
    auto resolver = std::make_shared<DefaultStreamResolver>();
    resolver->setOfflineSource(std::move(downloads));
    member.player = std::make_unique<AudioPlayerService>(options, resolver);
    JamServiceOptions jamOptions = JamServiceOptions::standard();
    jamOptions.serverUrl = [server] { return server; };
    jamOptions.account = [name] {
        JamAccount account;
        account.hasUser = true;
        account.displayName = name;
        return account;
    };
    member.jam = std::make_unique<JamService>(jamOptions);
    member.jam->attachPlayer(member.player.get());
    member.jam->init();
    return member;
}

double enginePosition(const AudioPlayerService& player) {
    bool ok = false;
    const double seconds = player.player()->property("time-pos").toDouble(&ok);
    return ok ? seconds : player.player()->position();
}

double percentile(QList<double> values, double p) {
    if (values.isEmpty()) return -1;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<qsizetype>(std::ceil(p * static_cast<double>(values.size())) - 1);
    return values[std::clamp<qsizetype>(index, 0, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments();
    const int delayMs = args.size() > 1 ? args[1].toInt() : 80;
    const int seconds = args.size() > 2 ? args[2].toInt() : benchBriefOr(60, 1);

    TempHome home;
    SettingsStore::instance().setBool(QStringLiteral("sorvane_enable_volume_fade"), false);
    JamRoomServer server;
    server.setClockOffsetMs(kServerAheadMs);
    if (!server.listen()) return 1;

    Member host = makeMember(home, server.url(), QStringLiteral("Host"));
    auto guestDownloads = std::make_shared<DownloadedTracks>();
    Member guest = makeMember(home, server.url(), QStringLiteral("Guest"), guestDownloads);
    QCoro::waitFor(host.jam->createRoom({}));
    if (!waitFor([&] { return host.jam->isInRoom(); }, 5000)) return 2;
    const QString code = host.jam->room()->code;
    // The guest's connection is the second one the server names.
    server.setDelayMs(QStringLiteral("guest-2"), delayMs);
    QCoro::waitFor(guest.jam->joinRoom(code));
    if (!waitFor([&] { return guest.jam->isInRoom(); }, 5000)) return 3;
    // Let a few pings refine the guest's clock estimate, as in a room joined a while ago.
    waitMs(benchBriefOr(3500, 500));

    const double trackSeconds = kSettleMs / 1000.0 + seconds + 15;
    const QString path = QDir(home.path()).filePath(QStringLiteral("room.wav"));
    ToneSpec tone;
    tone.seconds = trackSeconds;
    writeBytes(path, makeWav(tone));
    const Track track(Track::localId(path), path, TrackSource::local, QStringLiteral("Room"), QStringLiteral("Bench"),
                      static_cast<qint64>(trackSeconds * 1000));
    const QString guestCopy = QDir(home.path()).filePath(QStringLiteral("guest_copy.wav"));
    QFile::copy(path, guestCopy);
    guestDownloads->files.insert(track.id, guestCopy);

    int rateChanges = 0;
    int seeks = 0;
    QObject::connect(guest.player.get(), &AudioPlayerService::playbackRateChanged, [&] { ++rateChanges; });
    QElapsedTimer startClock;
    startClock.start();
    QCoro::waitFor(host.player->playTrack(track));
    if (!waitFor([&] { return host.player->isPlaying() && guest.player->isPlaying(); }, 15000)) return 4;
    const qint64 startMs = startClock.elapsed();

    waitMs(kSettleMs);
    QList<double> gaps;
    QElapsedTimer sampling;
    sampling.start();
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sampler, &QTimer::timeout, [&, previous = std::pair{-1.0, -1.0}]() mutable {
        const double a = enginePosition(*host.player);
        const double b = enginePosition(*guest.player);
        gaps.append(std::abs(a - b) * 1000.0);
        // A jump of the guest: it moved a second more or less than the host since the last sample.
        if (previous.first >= 0 && std::abs((b - previous.second) - (a - previous.first)) > 1.0) ++seeks;
        previous = {a, b};
    });
    sampler.start(100);
    waitMs(seconds * 1000);
    sampler.stop();

    std::printf("Jam sync: host and a guest delayed %d ms each way, server clock %+lld ms, libmpv null output\n", delayMs,
                static_cast<long long>(kServerAheadMs));
    std::printf("  request to both playing: %lld ms\n", static_cast<long long>(startMs));
    std::printf("  guest clock estimate: offset %lld ms (true %lld, error %lld ms), latency %lld ms\n",
                static_cast<long long>(guest.jam->clockOffsetMs()), static_cast<long long>(kServerAheadMs),
                static_cast<long long>(guest.jam->clockOffsetMs() - kServerAheadMs), static_cast<long long>(guest.jam->latencyMs()));
    std::printf("  position difference over %d s (%lld samples, after %d s settling): median %.1f ms, p95 %.1f ms, max %.1f ms\n",
                seconds, static_cast<long long>(gaps.size()), kSettleMs / 1000, percentile(gaps, 0.5), percentile(gaps, 0.95),
                gaps.isEmpty() ? -1.0 : *std::max_element(gaps.begin(), gaps.end()));
    const auto over = std::count_if(gaps.begin(), gaps.end(), [](double gap) { return gap > 20.0; });
    std::printf("  samples over 20 ms: %lld of %lld\n", static_cast<long long>(over), static_cast<long long>(gaps.size()));
    QStringList buckets;
    for (qsizetype from = 0; from < gaps.size(); from += 100)
        buckets << QString::number(percentile(gaps.mid(from, 100), 0.5), 'f', 1);
    std::printf("  median per 10 s: %s ms\n", qPrintable(buckets.join(QStringLiteral(", "))));
    std::printf("  guest drift corrections: %d rate changes, %d jumps\n", rateChanges, seeks);
    std::fflush(stdout);
    host.player->stop();
    guest.player->stop();
    return 0;
}
