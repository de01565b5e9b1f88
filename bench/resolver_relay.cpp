// The loopback stream relay's throughput next to a direct loopback download of the same file, paired in
// one run (the origin on a thread of its own), and the fallback resolver's decision time for one track:
// uncached (two recorded searches answered by loopback fakes), from the disk cache after a restart, and
// from memory.
#include "bench_brief.h"
#include "loopback_http_server.h"
#include "real_fixtures.h"
#include "temp_home.h"

#include "core/web_clients/web_service_hosts.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/web_clients/youtube_music_api.h"
#include "core/stream_relay/audio_stream_relay.h"
#include "core/platform/settings_store.h"
#include "core/resolver/audio_fallback_resolver.h"
#include "core/resolver/fallback_sources.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

#include <QCoroTask>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sys/resource.h>

using namespace sorvane;
using namespace sorvane::test;

namespace {

const int kRuns = benchBriefOr(5, 1);
// Long enough that connection set-up is small beside the transfer (64 MiB took 30-45 ms); single pairs
// still scatter widely on a shared machine, hence many pairs and the median of their ratios.
const qint64 kFileBytes = benchBriefOr(256LL, 4LL) * 1024 * 1024;
const int kRelayPairs = benchBriefOr(15, 1);

double median(QList<double> values) {
    if (values.isEmpty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct ThreadCpu {
    double user = 0;
    double system = 0;
};

ThreadCpu threadCpu() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6, usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6};
}

struct Download {
    double mibps = -1;  // -1 when it failed or fell short
    // This thread's CPU meanwhile, per GiB: the relay's own work (its copying is user time, its
    // sending to the player system time).
    double userMsPerGiB = 0;
    double systemMsPerGiB = 0;
};

// Reads the whole answer on a thread of its own (as the media engine does), dropping the bytes as they
// come, while this thread serves the relay (blocking in its event loop as the program's would).
Download download(const QUrl& url) {
    std::atomic<double> result{-1};
    QThread* thread = QThread::create([url, &result] {
        QNetworkAccessManager client;
        client.setProxy(QNetworkProxy::NoProxy);
        QNetworkReply* reply = client.get(QNetworkRequest(url));
        qint64 received = 0;
        QObject::connect(reply, &QNetworkReply::readyRead, [&] { received += reply->readAll().size(); });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        loop.exec();
        received += reply->readAll().size();
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (reply->isFinished() && reply->error() == QNetworkReply::NoError && received == kFileBytes)
            result = (kFileBytes / (1024.0 * 1024.0)) / seconds;
        delete reply;
    });
    thread->setObjectName(QStringLiteral("player"));
    QEventLoop wait;
    QObject::connect(thread, &QThread::finished, &wait, &QEventLoop::quit, Qt::QueuedConnection);
    const ThreadCpu before = threadCpu();
    thread->start();
    wait.exec();
    const ThreadCpu after = threadCpu();
    thread->wait();
    delete thread;
    const double perGiB = 1000 / (kFileBytes / (1024.0 * 1024.0 * 1024.0));
    return {result, (after.user - before.user) * perGiB, (after.system - before.system) * perGiB};
}

class DirectRoute : public StreamRoute {
public:
    bool ready() const override { return true; }
    void configureClient(QNetworkAccessManager* client) override { client->setProxy(QNetworkProxy::NoProxy); }
};

// The origin serves from a thread of its own, as a remote server would: on this thread it would
// take turns with the relay, and the ratio would measure the sharing instead of the relay.
class OriginThread {
public:
    OriginThread() {
        std::atomic<bool> ready{false};
        m_thread.reset(QThread::create([this, &ready] {
            LoopbackHttpServer origin;
            origin.listen();
            QByteArray body(kFileBytes, Qt::Uninitialized);
            for (qint64 i = 0; i < kFileBytes; ++i) body[i] = static_cast<char>((i * 131) >> 3);
            origin.route("GET", "/file.bin", FakeResponse::text(body, "application/octet-stream"));
            m_url = origin.url("/file.bin");
            ready = true;
            QEventLoop loop;
            m_loop = &loop;
            loop.exec();
        }));
        m_thread->setObjectName(QStringLiteral("origin"));
        m_thread->start();
        while (!ready) QThread::msleep(5);
    }
    ~OriginThread() {
        while (!m_loop) QThread::msleep(5);
        QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        m_thread->wait();
    }
    QUrl url() const { return m_url; }

private:
    std::unique_ptr<QThread> m_thread;
    QUrl m_url;
    std::atomic<QEventLoop*> m_loop{nullptr};
};

// Direct and relayed downloads in pairs, the order swapped every pair so that a drift of the machine's
// speed weighs on both; the figure is the median of the pairs' own ratios, after one pair not counted.
// SORVANE_BENCH_RELAY_PATH=direct or relay runs only that path (for profiling one of them).
void benchRelay() {
    OriginThread origin;
    AudioStreamRelay relay;
    relay.setRoute(std::make_shared<DirectRoute>());
    const QUrl relayed = relay.wrap(origin.url());
    const QString only = qEnvironmentVariable("SORVANE_BENCH_RELAY_PATH");
    const bool withDirect = only != QLatin1String("relay");
    const bool withRelay = only != QLatin1String("direct");

    QList<double> direct, through, ratios, relayUser, relaySystem;
    for (int pair = -1; pair < kRelayPairs; ++pair) {
        Download d, r;
        if (pair % 2 == 0) {
            if (withDirect) d = download(origin.url());
            if (withRelay) r = download(relayed);
        } else {
            if (withRelay) r = download(relayed);
            if (withDirect) d = download(origin.url());
        }
        if (pair < 0) continue;  // warm-up: first connections, the relay's upstream client
        if (withDirect) direct << d.mibps;
        if (withRelay) {
            through << r.mibps;
            relayUser << r.userMsPerGiB;
            relaySystem << r.systemMsPerGiB;
        }
        if (d.mibps > 0 && r.mibps > 0) ratios << r.mibps / d.mibps;
        if (qEnvironmentVariableIsSet("SORVANE_BENCH_RELAY_VERBOSE"))
            std::printf("  pair %d: direct %7.1f relay %7.1f MiB/s\n", pair, d.mibps, r.mibps);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("relay throughput (%lld MiB over loopback, %d pairs, medians):\n", kFileBytes / (1024 * 1024), kRelayPairs);
    std::printf("  direct download   %8.1f MiB/s\n", median(direct));
    std::printf("  through the relay %8.1f MiB/s\n", median(through));
    if (ratios.isEmpty()) {
        std::printf("  ratio relay/direct    not measured\n");
    } else {
        std::printf("  ratio relay/direct %7.2f (pairs %.2f-%.2f)\n", median(ratios), ratios.first(), ratios.last());
    }
    // The relay runs on this thread: its CPU per GiB passed on, which bounds the rate on a busy machine.
    if (!relayUser.isEmpty())
        std::printf("  relay thread CPU  %8.0f ms per GiB (user %.0f, system %.0f)\n", median(relayUser) + median(relaySystem),
                    median(relayUser), median(relaySystem));
    std::fflush(stdout);
}

QString clientNameOf(const RecordedRequest& request) {
    return QJsonDocument::fromJson(request.body).object().value("context").toObject().value("client").toObject().value("clientName").toString();
}

// Streams come from the loopback host at once, so the figure is the search and the decision.
class QuickStreams : public FallbackSource {
public:
    explicit QuickStreams(std::shared_ptr<FallbackSource> real) : m_real(std::move(real)) {}
    TrackSource source() const override { return m_real->source(); }
    QCoro::Task<QList<Track>> search(QString query, int limit) override { return m_real->search(std::move(query), limit); }
    QCoro::Task<std::optional<StreamChoice>> stream(Track c) override {
        co_return StreamChoice{QUrl(QStringLiteral("http://127.0.0.1:9/media/") + c.sourceId), {}, StreamOrigin::own};
    }

private:
    std::shared_ptr<FallbackSource> m_real;
};

void benchResolver() {
    if (realFixture(QStringLiteral("yandex/search_track_massive_attack_angel.json")).isEmpty()) {
        std::printf("resolver decision time: skipped (recorded fixtures missing)\n");
        return;
    }
    TempHome home;
    LoopbackHttpServer server;
    server.listen();
    auto& settings = SettingsStore::instance();
    const QString base = server.url(QString()).toString();
    for (const char* key : {WebServiceHosts::kYouTubeKey, WebServiceHosts::kYouTubeMusicKey, WebServiceHosts::kYouTubePlayerKey})
        settings.setString(QString::fromLatin1(key), base);
    settings.setString(QLatin1String(YandexMusicApi::kApiHostKey), base);
    const QByteArray songs = readRealFixture(QStringLiteral("youtube/ytmusic_search_songs.json"));
    const QByteArray videos = readRealFixture(QStringLiteral("youtube/youtube_search_videos.json"));
    server.route("POST", "/youtubei/v1/search", [&](const RecordedRequest& r) {
        return FakeResponse::json(clientNameOf(r) == QLatin1String("WEB_REMIX") ? songs : videos);
    });
    server.route("GET", "/search", FakeResponse::json(readRealFixture(QStringLiteral("yandex/search_track_massive_attack_angel.json"))));
    YouTubeMusicApi youTube;
    YandexMusicApi yandex(nullptr);
    auto attach = [&](AudioFallbackResolver& resolver) {
        resolver.setSource(std::make_shared<QuickStreams>(FallbackSources::youTube([&] { return &youTube; })));
        resolver.setSource(std::make_shared<QuickStreams>(FallbackSources::yandex([&] { return &yandex; })));
    };
    const Track angel(QStringLiteral("sp:angel"), QStringLiteral("angel"), TrackSource::spotify, QStringLiteral("Angel"),
                      QStringLiteral("Massive Attack"), 379500);

    QList<double> uncached, fromDisk, fromMemory;
    bool allFound = true;
    for (int run = 0; run < kRuns; ++run) {
        {
            AudioFallbackResolver resolver;
            attach(resolver);
            resolver.clearCache();
            QElapsedTimer clock;
            clock.start();
            allFound &= QCoro::waitFor(resolver.resolveFallback(angel, std::nullopt)).has_value();
            uncached << clock.nsecsElapsed() / 1e6;
            clock.restart();
            allFound &= QCoro::waitFor(resolver.resolveFallback(angel, std::nullopt)).has_value();
            fromMemory << clock.nsecsElapsed() / 1e6;
        }
        AudioFallbackResolver restarted;
        attach(restarted);
        QElapsedTimer clock;
        clock.start();
        allFound &= QCoro::waitFor(restarted.resolveFallback(angel, std::nullopt)).has_value();
        fromDisk << clock.nsecsElapsed() / 1e6;
    }
    std::printf("resolver decision time for one track (median of %d%s):\n", kRuns, allFound ? "" : ", SOME FAILED");
    std::printf("  uncached (YouTube Music and Yandex Music searched on loopback) %8.3f ms\n", median(uncached));
    std::printf("  cached on disk (after a restart)                               %8.3f ms\n", median(fromDisk));
    std::printf("  cached in memory                                               %8.3f ms\n", median(fromMemory));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchRelay();
    benchResolver();
    return 0;
}
