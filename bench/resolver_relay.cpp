// The loopback stream relay's throughput next to a direct loopback download of the same 64 MiB file
// in the same run (and their ratio; the origin on a thread of its own), and the fallback resolver's decision time for one track: uncached
// (two recorded searches answered by loopback fakes), from the disk cache after a restart, and from
// memory.
#include "loopback_http_server.h"
#include "real_fixtures.h"
#include "temp_home.h"

#include "core/api/web_service_hosts.h"
#include "core/api/yandex_music_api.h"
#include "core/api/youtube_music_api.h"
#include "core/network/audio_stream_relay.h"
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

using namespace sorvane;
using namespace sorvane::test;

namespace {

constexpr int kRuns = 5;
constexpr qint64 kFileBytes = 64LL * 1024 * 1024;

double median(QList<double> values) {
    if (values.isEmpty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Reads the whole answer on a thread of its own (as the media engine does), dropping the bytes as they
// come, while this thread serves the origin and the relay; MiB/s, or -1 when it failed or fell short.
double downloadMiBps(const QUrl& url) {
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
    thread->start();
    while (!thread->isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    thread->wait();
    delete thread;
    return result;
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

void benchRelay() {
    OriginThread origin;
    AudioStreamRelay relay;
    relay.setRoute(std::make_shared<DirectRoute>());
    const QUrl relayed = relay.wrap(origin.url());

    QList<double> direct;
    QList<double> through;
    for (int run = 0; run < kRuns; ++run) {
        direct << downloadMiBps(origin.url());
        through << downloadMiBps(relayed);
    }
    const double d = median(direct);
    const double r = median(through);
    std::printf("relay throughput (64 MiB over loopback, median of %d):\n", kRuns);
    std::printf("  direct download   %8.1f MiB/s\n", d);
    std::printf("  through the relay %8.1f MiB/s\n", r);
    std::printf("  ratio relay/direct %7.2f\n", d > 0 && r > 0 ? r / d : -1.0);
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
        co_return StreamChoice{QUrl(QStringLiteral("http://127.0.0.1:9/media/") + c.sourceId), {}, QStringLiteral("own")};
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
