/*
 * Exercises the fallback search that finds a playable stream for a Spotify track on other
 * services, from scoring one candidate up to audible playback. Scoring tests call FallbackScorer
 * directly. Resolver tests feed AudioFallbackResolver from one of two fakes: real API clients
 * reading recorded searches off a loopback server, or sources whose results the test writes
 * itself. Request and stream counters on those fakes show whether an answer came from a service,
 * from memory or from disk. The last tests put the resolver behind DefaultStreamResolver and
 * AudioPlayerService. Resolver tests create a TempHome first, so that settings and cache files are
 * made after it.
 */
#include "core/web_clients/client_id_provider.h"
#include "core/web_clients/soundcloud_api.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/web_clients/youtube_music_api.h"
#include "core/platform/settings_store.h"
#include "core/resolver/audio_fallback_resolver.h"
#include "core/resolver/fallback_sources.h"
#include "core/resolver/routed_stream_resolver.h"
#include "core/stream_relay/audio_stream_relay.h"
#include "loopback_http_server.h"
#include "player_test_util.h"
#include "real_fixtures.h"
#include "temp_home.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTest>

#include <QCoroTask>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Without an explicit id, the id is the first 12 hex digits of the MD5 of artist plus title. The
// same pair thus gives the same id on each run, and two different songs practically never share
// one, which matters because the resolver's cached lists carry the track id.
Track wantedTrack(const QString& title, const QString& artist, qint64 durationMs, const QString& id = {}) {
    const QString sourceId = id.isEmpty() ? QString::fromLatin1(QCryptographicHash::hash((artist + title).toUtf8(), QCryptographicHash::Md5).toHex().left(12)) : id;
    return Track(QStringLiteral("sp:") + sourceId, sourceId, TrackSource::spotify, title, artist, durationMs);
}

// The counter runs on for the whole process, so no two candidates share an id and tests can key
// streams by it. The id starts with "youtube:c" whatever the source argument says; the service is
// told by the source field alone.
Track candidate(const QString& title, const QString& artist, qint64 durationMs, TrackSource source = TrackSource::youtube,
                const QString& album = {}) {
    static int next = 0;
    const QString id = QString::number(++next);
    Track t(QStringLiteral("youtube:c") + id, QStringLiteral("c") + id, source, title, artist, durationMs);
    t.album = album;
    return t;
}

// Searches of the real clients, answered with recorded data; streams come from a loopback media host.
class StubbedStreams : public FallbackSource {
public:
    // Wraps a real source: searching and parsing go through the real client, while stream look-ups
    // are answered here and counted.
    StubbedStreams(std::shared_ptr<FallbackSource> real, QUrl media) : m_real(std::move(real)), m_media(std::move(media)) {}
    TrackSource source() const override { return m_real->source(); }
    QCoro::Task<QList<Track>> search(QString query, int limit) override { return m_real->search(std::move(query), limit); }
    QCoro::Task<std::optional<StreamChoice>> stream(Track c) override {
        // Counted before anything can fail, so the number is one of look-ups tried, not of streams
        // handed out.
        ++streamCalls;
        if (broken.contains(c.id)) co_return std::nullopt;
        QUrl url = m_media;
        // The candidate's sourceId becomes the file name, so a test can read from the URL path
        // which candidate won, e.g. /media/354093.wav for sourceId 354093. The resolver tests
        // compare this address without fetching it.
        url.setPath(QStringLiteral("/media/") + c.sourceId + QStringLiteral(".wav"));
        // Marked as own on purpose: the resolver has to relabel it as fallback, which
        // resolvesFromRecordedSearches checks.
        co_return StreamChoice{url, {{"Referer", "https://media.example/"}}, StreamOrigin::own};
    }
    // Must give the same header as stream(): cacheHitsAndExpiry expects a disk hit to carry it
    // although the cache file does not contain it.
    StreamHeaders requestHeaders() const override { return {{"Referer", "https://media.example/"}}; }

    int streamCalls = 0;
    QSet<QString> broken;

private:
    std::shared_ptr<FallbackSource> m_real;
    QUrl m_media;
};

// A service whose answers the test writes (for cases no recording shows).
class ScriptedSource : public FallbackSource {
public:
    explicit ScriptedSource(TrackSource s) : m_source(s) {}
    TrackSource source() const override { return m_source; }
    QCoro::Task<QList<Track>> search(QString, int) override {
        ++searches;
        // Hands out a copy, so the scripted list stays complete for later searches.
        co_return QList<Track>(results);
    }
    // A candidate without an entry in urls has no stream. That is how a test scripts a failed
    // look-up, and the failed try still counts in streamCalls.
    QCoro::Task<std::optional<StreamChoice>> stream(Track c) override {
        ++streamCalls;
        const auto it = urls.constFind(c.id);
        if (it == urls.constEnd()) co_return std::nullopt;
        co_return StreamChoice{*it, {}, StreamOrigin::own};
    }
    QList<Track> results;
    // Keyed by Track id, not by sourceId. Entries may be added or removed between two requests,
    // since the table is read on each look-up.
    QHash<QString, QUrl> urls;
    int searches = 0;
    int streamCalls = 0;

private:
    TrackSource m_source;
};

QByteArray recorded(const QString& name) { return readRealFixture(name); }

// Digs context.client.clientName out of the posted JSON. A body that does not parse, or lacks a
// level, yields an empty string instead of an error, and the search route then answers with the
// video recording.
QString clientNameOf(const RecordedRequest& request) {
    return QJsonDocument::fromJson(request.body).object().value("context").toObject().value("client").toObject().value("clientName").toString();
}

// YouTube (Music) and Yandex Music on one loopback server, answering with their recorded searches.
struct Services {
    // The sources below hold callbacks that point back into this object, so it must stay in place
    // and outlive each resolver it is attached to. Tests declare it before the resolver, which
    // makes it go last. The server is the first member and therefore outlives both clients.
    LoopbackHttpServer server;
    YouTubeMusicApi youTube;
    YandexMusicApi yandex{nullptr};
    std::shared_ptr<StubbedStreams> youTubeSource;
    std::shared_ptr<StubbedStreams> yandexSource;
    bool youTubeStalls = false;

    Services() {
        // A failed QVERIFY returns from the function around it. Inside the lambda that leaves just
        // the lambda, so the constructor still sets up routes and sources instead of leaving null
        // pointers behind.
        [&] { QVERIFY(server.listen()); }();
        auto& settings = SettingsStore::instance();
        const QString base = server.url(QString()).toString();
        for (const char* key : {WebServiceHosts::kYouTubeKey, WebServiceHosts::kYouTubeMusicKey, WebServiceHosts::kYouTubePlayerKey})
            settings.setString(QString::fromLatin1(key), base);
        settings.setString(QLatin1String(YandexMusicApi::kApiHostKey), base);
        // Both kinds of YouTube search post to this one path, so the client name in the body picks
        // the recording: WEB_REMIX gets the songs, any other name the videos.
        server.route("POST", "/youtubei/v1/search", [this](const RecordedRequest& request) {
            FakeResponse r = FakeResponse::json(recorded(clientNameOf(request) == QLatin1String("WEB_REMIX")
                                                             ? QStringLiteral("youtube/ytmusic_search_songs.json")
                                                             : QStringLiteral("youtube/youtube_search_videos.json")));
            // Read when the request arrives, so a test can switch stalling on after construction.
            r.stall = youTubeStalls;
            return r;
        });
        // The decoded query text picks the recording. Text that names neither artist gets the "not
        // found" answer, which is why kBoom has no match on Yandex.
        server.route("GET", "/search", [](const RecordedRequest& request) {
            const QString text = request.query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
            if (text.contains(QStringLiteral("Massive Attack"))) return FakeResponse::json(recorded("yandex/search_track_massive_attack_angel.json"));
            if (text.contains(QStringLiteral("Земфира"))) return FakeResponse::json(recorded("yandex/search_track_zemfira_iskala.json"));
            return FakeResponse::json(recorded("yandex/search_not_found.json"));
        });
        youTubeSource = std::make_shared<StubbedStreams>(FallbackSources::youTube([this] { return &youTube; }), server.url("/"));
        yandexSource = std::make_shared<StubbedStreams>(FallbackSources::yandex([this] { return &yandex; }), server.url("/"));
    }
    // The same two sources may be attached to several resolvers in turn. Their counters and the
    // server's request log then run on across a simulated restart, so later expectations are
    // totals, not differences.
    void attach(AudioFallbackResolver& resolver) {
        resolver.setSource(youTubeSource);
        resolver.setSource(yandexSource);
    }
    // First pages only: the client reads a second page on its own when the first is short.
    int youTubeSearches() const {
        int count = 0;
        for (const auto& r : server.requestsTo("/youtubei/v1/search"))
            if (!r.query.hasQueryItem("ctoken")) ++count;
        return count;
    }
    int searches() const { return youTubeSearches() + yandexSearches(); }
    int yandexSearches() const { return static_cast<int>(server.requestsTo("/search").size()); }
};

// The ids are fixed because the hand-written cache files in corruptCandidateListIsRebuilt_data
// must name this very track as "sp:angel1".
const Track kAngel = wantedTrack(QStringLiteral("Angel"), QStringLiteral("Massive Attack"), 379500, QStringLiteral("angel1"));
const Track kBoom = wantedTrack(QStringLiteral("Boom Boom Boom"), QStringLiteral("MocroManiac"), 171500, QStringLiteral("boom1"));

// Blocks the test on a nested event loop until the coroutine ends, so network replies and timers
// are still delivered meanwhile. An empty result means that no candidate could be used.
std::optional<StreamChoice> resolve(AudioFallbackResolver& resolver, const Track& track, std::optional<TrackSource> preferred = {}) {
    return QCoro::waitFor(resolver.resolveFallback(track, preferred));
}

// Names only, from the top level; a folder that does not exist gives an empty list.
QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files); }

}  // namespace

// Each test builds its own home, sources and resolver as locals, so no cache or counter carries
// over to the next one. Where destruction order matters, the object relied upon is declared first.
class FallbackResolverTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Real-world title shapes: which candidate wins, or none (-1).
    void scoringTable_data() {
        // A row gives the wanted track, the offers in the order a service might return them, and
        // the index of the expected winner.
        QTest::addColumn<Track>("wanted");
        QTest::addColumn<QList<Track>>("candidates");
        QTest::addColumn<int>("winner");

        // The first offer runs 72 s too long. The live take is just 1 s off and still must lose to
        // the studio video that is 3 s off.
        const Track hello = wantedTrack("Hello", "Adele", 295000);
        QTest::newRow("official video over a long cut and a live take")
            << hello
            << QList<Track>{candidate("Adele - Hello (Official Music Video)", "AdeleVEVO", 367000),
                            candidate("Hello (Live at the NRJ Awards)", "Adele", 296000),
                            candidate("Adele - Hello (Official Video)", "Adele Music", 298000)}
            << 2;
        QTest::newRow("artist - topic channel")
            << kAngel << QList<Track>{candidate("Angel", "Massive Attack - Topic", 380000)} << 0;
        QTest::newRow("remaster is the same recording")
            << wantedTrack("Bohemian Rhapsody", "Queen", 354000)
            << QList<Track>{candidate("Bohemian Rhapsody (Live Aid 1985)", "Queen", 356000),
                            candidate("Bohemian Rhapsody - Remastered 2011", "Queen", 355000)}
            << 1;
        // The first offer has the right title but credits the guest alone and is about 49 s too
        // long. The second has the same length and differs by the dot after "feat".
        QTest::newRow("feat. spelt another way")
            << wantedTrack("It's A Dream (feat. Lil Uzi Vert)", "Snow Strippers", 151279)
            << QList<Track>{candidate("Its A Dream", "Lil Uzi Vert", 200000),
                            candidate("It's A Dream (feat Lil Uzi Vert)", "Snow Strippers", 151279, TrackSource::soundCloud)}
            << 1;
        // The uploader is neither of the wanted artists, so the credit has to be read from the
        // title in front of the dash.
        QTest::newRow("featured artist credited on the candidate")
            << wantedTrack("Señorita", "Shawn Mendes, Camila Cabello", 191000)
            << QList<Track>{candidate("Shawn Mendes, Camila Cabello - Señorita (Lyrics)", "7clouds", 192000)} << 0;
        // The remix has exactly the wanted length and the original is 3 s off, so an unwanted
        // version word must outweigh a better duration.
        QTest::newRow("original wanted, remix offered first")
            << wantedTrack("Levels", "Avicii", 199000)
            << QList<Track>{candidate("Levels (Skrillex Remix)", "Avicii", 199000), candidate("Levels", "Avicii", 202000)} << 1;
        // The mirror case: here the remix is the recording asked for. It is filed under the
        // remixer, with the original artist named in the title, and is 0.5 s off where the plain
        // version is 37 s off.
        QTest::newRow("remix wanted")
            << wantedTrack("Levels (Skrillex Remix)", "Avicii", 236000)
            << QList<Track>{candidate("Levels", "Avicii", 199000), candidate("Avicii - Levels (Skrillex Remix)", "Skrillex", 236500)} << 1;
        // 129.5 s too short: title and artist both agree, yet the offer must be refused, not
        // merely ranked low.
        QTest::newRow("wrong duration only") << kAngel << QList<Track>{candidate("Angel", "Massive Attack", 250000)} << -1;
        QTest::newRow("same title, other artist") << kAngel << QList<Track>{candidate("Angel", "Shaggy", 379000)} << -1;
        QTest::newRow("instrumental not asked for")
            << kAngel << QList<Track>{candidate("Angel (Instrumental)", "Massive Attack", 379000)} << -1;
        // Karaoke is 40 ms off and the cover 960 ms, so neither can be refused by length. The
        // right one, 460 ms off, shares no letters with the wanted names until they are
        // transliterated.
        QTest::newRow("cyrillic against transliteration, karaoke and cover refused")
            << wantedTrack("Искала", "Земфира", 214040)
            << QList<Track>{candidate("Искала (караоке)", "Земфира", 214000), candidate("Земфира - Искала (cover)", "Вася Пупкин", 215000),
                            candidate("Zemfira - Iskala", "Zemfira", 214500)}
            << 2;
        // Roughly 52 s shorter than the wanted track, and labelled as altered in the title as
        // well.
        QTest::newRow("sped up refused")
            << wantedTrack("Сумерки", "Дельфин", 291760)
            << QList<Track>{candidate("Дельфин - Сумерки (sped up)", "speedy", 240000)} << -1;
        QTest::newRow("live wanted, live found")
            << wantedTrack("Angel (Live)", "Massive Attack", 400000)
            << QList<Track>{candidate("Angel", "Massive Attack", 379500), candidate("Angel (Live at Glastonbury)", "Massive Attack", 401000)}
            << 1;
        // Title, artist and length (0.5 s off) all fit; the album name is the one sign that this
        // is a concert recording.
        QTest::newRow("live album counts as live")
            << kAngel << QList<Track>{candidate("Angel", "Massive Attack", 380000, TrackSource::yandex, "Live at the Union Chapel")} << -1;
        // A duration of 0 stands for unknown. It must not be compared as a real length or cause a
        // refusal.
        QTest::newRow("unknown durations still match by name")
            << wantedTrack("Angel", "Massive Attack", 0) << QList<Track>{candidate("Angel", "Massive Attack", 0)} << 0;
    }
    // Picks a winner from the scores alone: refused matches are skipped, and the rest are compared
    // pairwise through better().
    void scoringTable() {
        QFETCH(Track, wanted);
        QFETCH(QList<Track>, candidates);
        QFETCH(int, winner);
        int best = -1;
        FallbackMatch bestMatch;
        QStringList why;
        for (int i = 0; i < candidates.size(); ++i) {
            // Each candidate leaves a line with its total, title and artist scores, verdict and
            // penalties, so a failing row shows why the wrong one won.
            const FallbackMatch m = FallbackScorer::score(wanted, candidates[i]);
            why << QStringLiteral("%1: %2 t%3 a%4 %5 %6").arg(i).arg(m.score, 0, 'f', 2).arg(m.titleScore, 0, 'f', 2)
                       .arg(m.artistScore, 0, 'f', 2).arg(m.accepted ? "ok" : "no", m.penalties.join(','));
            // The test for best < 0 comes first, so that the first accepted match is never
            // compared with the empty bestMatch.
            if (m.accepted && (best < 0 || FallbackScorer::better(m, bestMatch))) {
                bestMatch = m;
                best = i;
            }
        }
        QVERIFY2(best == winner, qPrintable(why.join(QStringLiteral(" | "))));
    }

    // Packaging such as "(Official Video)" and the guest after "feat." would narrow a search for
    // no gain and are dropped. A remix name stays, because it says which recording is meant.
    void queryDropsDecoration() {
        QCOMPARE(FallbackScorer::query(wantedTrack("Hello (Official Video)", "Adele feat. Nobody", 1)), QStringLiteral("Adele Hello"));
        QCOMPARE(FallbackScorer::query(wantedTrack("Levels (Skrillex Remix)", "Avicii", 1)), QStringLiteral("Avicii Levels (Skrillex Remix)"));
    }

    // Qt Test calls init() ahead of each test function and each data row, so this fixture check
    // stands before all of them, including those that read no recording.
    void init() { SORVANE_REQUIRE_REAL_FIXTURE("yandex/search_track_massive_attack_angel.json"); }

    // The first service in order that matches wins; a strong match ends the race early.
    void resolvesFromRecordedSearches() {
        TempHome home;
        Services services;
        AudioFallbackResolver resolver;
        services.attach(resolver);
        QCOMPARE(resolver.searchOrder(std::nullopt), (QList<TrackSource>{TrackSource::youtube, TrackSource::yandex}));

        const auto angel = resolve(resolver, kAngel);
        QVERIFY(angel);
        // The number is the sourceId of the Yandex hit, so the path alone proves which service and
        // which track won.
        QCOMPARE(angel->url.path(), QStringLiteral("/media/354093.wav"));
        // The stub said own, so this label was set by the resolver.
        QCOMPARE(angel->origin, StreamOrigin::fallback);
        QCOMPARE(services.youTubeSearches(), 1);  // asked first, nothing like it
        QCOMPARE(services.yandexSearches(), 1);
        QVERIFY(services.server.requestsTo("/search").first().query.queryItemValue("text").contains("Massive Attack Angel"));

        const auto boom = resolve(resolver, kBoom);
        QVERIFY(boom);
        QCOMPARE(boom->url.path(), QStringLiteral("/media/HhQGHxWZCd0.wav"));
        // Still the one search made for kAngel; kBoom added none.
        QCOMPARE(services.yandexSearches(), 1);  // YouTube's strong match ended the race
        // Keeps the tests out of the user's real cache: the folder must lie below the temporary
        // home.
        QVERIFY(QFileInfo(resolver.persistentCacheDir()).absoluteFilePath().startsWith(QFileInfo(home.path()).absoluteFilePath()));
        QVERIFY(resolver.persistentCacheDir().endsWith(QStringLiteral("/audio_stream_cache")));
    }

    // SoundCloud's recorded search through its client: the credited feat. version is the one.
    void resolvesFromSoundCloudSearch() {
        // A second recording, which the check in init() does not cover.
        SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/search_tracks.json");
        TempHome home;
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        auto& settings = SettingsStore::instance();
        settings.setString(QString::fromLatin1(WebServiceHosts::kSoundCloudApiKey), server.url(QString()).toString());
        settings.setString(QString::fromLatin1(ClientIdProvider::kSettingsKey), QStringLiteral("CkCiIyf14rHi27fhk7HxhPOzc85okfSJ"));
        server.route("GET", "/search/tracks", FakeResponse::json(recorded("soundcloud/search_tracks.json")));
        ClientIdProvider ids;
        SoundCloudApi soundCloud(&ids, nullptr);
        // The callback refers to the local client, so soundCloud has to be declared before the
        // source and the resolver.
        auto source = std::make_shared<StubbedStreams>(FallbackSources::soundCloud([&] { return &soundCloud; }), server.url("/"));
        AudioFallbackResolver resolver;
        resolver.setSource(source);
        // The guest is credited in the artist field here, not in the title, and the match has to
        // work from that.
        const auto found = resolve(resolver, wantedTrack("It's A Dream", "Snow Strippers, Lil Uzi Vert", 151000));
        QVERIFY(found);
        QCOMPARE(found->url.path(), QStringLiteral("/media/1506524350.wav"));
        const auto asked = server.requestsTo("/search/tracks");
        QCOMPARE(asked.size(), 1);
        // The query names just the first of the two credited artists.
        QCOMPARE(asked.first().query.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("Snow Strippers It's A Dream"));
    }

    // The stream-override source is searched first and wins when it matches.
    void pinnedSourceComesFirst() {
        TempHome home;
        Services services;
        AudioFallbackResolver resolver;
        services.attach(resolver);
        QCOMPARE(resolver.searchOrder(TrackSource::yandex), (QList<TrackSource>{TrackSource::yandex, TrackSource::youtube}));

        QVERIFY(resolve(resolver, kAngel, TrackSource::yandex));
        // Yandex has kAngel, so its match ends the search before YouTube is asked at all.
        QCOMPARE(services.yandexSearches(), 1);
        QCOMPARE(services.youTubeSearches(), 0);

        // Not on the pinned service: the others are asked after it.
        const auto boom = resolve(resolver, kBoom, TrackSource::yandex);
        QVERIFY(boom);
        QCOMPARE(boom->url.path(), QStringLiteral("/media/HhQGHxWZCd0.wav"));
        const auto requests = services.server.requests();
        // Request 0 was the Yandex search for kAngel. Number 1 is the Yandex search for kBoom,
        // which finds nothing, and number 2 the first one to YouTube. value() yields an empty
        // request if there are fewer, so a shortfall fails the comparison instead of crashing.
        QCOMPARE(requests.value(1).path, QStringLiteral("/search"));
        QCOMPARE(requests.value(2).path, QStringLiteral("/youtubei/v1/search"));
    }

    void cacheHitsAndExpiry() {
        TempHome home;
        Services services;
        AudioFallbackResolver::Options options;
        // Short enough to wait out, yet the disk hit after the restart has to come within this
        // time of the first look-up.
        options.streamTtlMs = 400;
        {
            AudioFallbackResolver resolver(options);
            services.attach(resolver);
            const auto first = resolve(resolver, kAngel);
            const auto again = resolve(resolver, kAngel);
            QVERIFY(first && again);
            QCOMPARE(again->url, first->url);
            // One search on each service for the first request; the repeat adds nothing.
            QCOMPARE(services.searches(), 2);
            QCOMPARE(services.yandexSource->streamCalls, 1);
        }
        {
            // A restart reads the disk cache: no search, no stream look-up; headers come from the service again.
            AudioFallbackResolver restarted(options);
            services.attach(restarted);
            const auto hit = resolve(restarted, kAngel);
            QVERIFY(hit);
            QCOMPARE(hit->url.path(), QStringLiteral("/media/354093.wav"));
            QCOMPARE(hit->headers.value(0).second, QByteArray("https://media.example/"));
            QCOMPARE(services.searches(), 2);
            QCOMPARE(services.yandexSource->streamCalls, 1);
            // Just one track has been resolved, so the folder holds a single stream file.
            const QString streamFile = QDir(restarted.persistentCacheDir()).filePath(filesIn(restarted.persistentCacheDir()).filter("stream_").value(0));
            QFile file(streamFile);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Request headers must not reach the disk; the hit above got its header from
            // requestHeaders().
            QVERIFY(!file.readAll().contains("Referer"));
            // Neither the group nor other users may read the file: masking those two bits must
            // leave an empty set.
            QCOMPARE(file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

            // The address expired: a new stream look-up, but the cached candidates spare the search.
            QTest::qWait(500);
            QVERIFY(resolve(restarted, kAngel));
            QCOMPARE(services.searches(), 2);
            QCOMPARE(services.yandexSource->streamCalls, 2);
        }
        {
            // Candidate lists expire too.
            AudioFallbackResolver::Options shortLists = options;
            shortLists.candidateTtlMs = 1;
            AudioFallbackResolver later(shortLists);
            services.attach(later);
            // Both the list and the address renewed in the block above must lapse. An address
            // still in force would be served from disk and the expired list would never be looked
            // at.
            QTest::qWait(500);
            QVERIFY(resolve(later, kAngel));
            // One search from the very first request and one now.
            QCOMPARE(services.yandexSearches(), 2);
        }
    }

    // An address that says when it expires is kept until shortly before then, not past it; a stamp
    // far off (or absurd) is held to the longest keep.
    void expiryFollowsTheAddress_data() {
        QTest::addColumn<QString>("expire");
        QTest::addColumn<qint64>("offsetFromNowMs");  // expected expiresAt − now
        // Taken once, before the rows run; the seconds lost by then fall within the 5 s tolerance
        // of the check.
        const qint64 in90s = QDateTime::currentSecsSinceEpoch() + 90;
        // 90 s less the 60 s margin leaves 30 s.
        QTest::newRow("in 90 s") << QString::number(in90s) << qint64(30'000);
        // The longest keep, six hours, less the usual minute of margin.
        QTest::newRow("99999999999999999") << QStringLiteral("99999999999999999") << qint64(6LL * 3600 * 1000 - 60'000);
        // Times 1000 this no longer fits 64 bits, and neither does the row above. The limit
        // therefore has to hold without first turning the stamp into milliseconds. Expected is
        // 21,600,000 - 60,000 = 21,540,000 ms.
        QTest::newRow("INT64_MAX") << QStringLiteral("9223372036854775807") << qint64(6LL * 3600 * 1000 - 60'000);
    }
    void expiryFollowsTheAddress() {
        QFETCH(QString, expire);
        QFETCH(qint64, offsetFromNowMs);
        TempHome home;
        auto source = std::make_shared<ScriptedSource>(TrackSource::youtube);
        const Track good = candidate("Angel", "Massive Attack", 379500);
        source->results = {good};
        source->urls.insert(good.id, QUrl(QStringLiteral("https://media.example/a?expire=") + expire));
        AudioFallbackResolver resolver;
        resolver.setSource(source);
        // Taken before the request, so the time spent resolving shows up as a small surplus, well
        // inside the 5 s allowed.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(resolve(resolver, kAngel));
        const QDir dir(resolver.persistentCacheDir());
        QFile file(dir.filePath(dir.entryList({"stream_*"}).value(0)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Read as a 64-bit integer. A missing value gives 0, which is far outside the tolerance
        // and fails the test.
        const qint64 expires = QJsonDocument::fromJson(file.readAll()).object().value("expiresAt").toInteger();
        QVERIFY2(qAbs(expires - before - offsetFromNowMs) < 5000, qPrintable(QString::number(expires - before)));
    }

    void corruptCandidateListIsRebuilt_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"trackId\": ");
        QTest::newRow("empty file") << QByteArray();
        // Well formed, and its savedAt lies far in the future, so the entry is not outdated: the
        // foreign trackId is what disqualifies it. If believed, its empty list would mean that
        // both services have nothing.
        QTest::newRow("other track") << QByteArray(R"({"trackId":"sp:other","track":{},"savedAt":9999999999999,"searched":["youtube","yandex"],"candidates":[]})");
        // The right track this time, but candidates is an object where an array belongs.
        QTest::newRow("candidates not a list") << QByteArray(R"({"trackId":"sp:angel1","track":{},"savedAt":9999999999999,"searched":[],"candidates":{}})");
        QTest::newRow("unknown service") << QByteArray(R"({"trackId":"sp:angel1","track":{},"savedAt":9999999999999,"searched":["napster"],"candidates":[]})");
    }
    void corruptCandidateListIsRebuilt() {
        QFETCH(QByteArray, content);
        TempHome home;
        Services services;
        QString dir;
        {
            AudioFallbackResolver resolver;
            services.attach(resolver);
            QVERIFY(resolve(resolver, kAngel));
            dir = resolver.persistentCacheDir();
        }
        const QString listFile = QDir(dir).filePath(filesIn(dir).filter("candidates_").value(0));
        // With a stream entry left over, the request would be answered from it and the damaged
        // list never read.
        for (const QString& name : filesIn(dir).filter("stream_")) QFile::remove(QDir(dir).filePath(name));
        QFile file(listFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();

        AudioFallbackResolver restarted;
        services.attach(restarted);
        // Also an assertion: Qt Test fails the test if this message does not appear. It has to be
        // announced before the call that logs it.
        QTest::ignoreMessage(QtDebugMsg, "[AudioFallback] Dropped a corrupt candidate list");
        const auto found = resolve(restarted, kAngel);
        QVERIFY(found);
        QCOMPARE(found->url.path(), QStringLiteral("/media/354093.wav"));
        // One search to fill the cache, one to rebuild it.
        QCOMPARE(services.yandexSearches(), 2);
        // The same path is read again to show that the damaged list was replaced on disk by one
        // for the right track, not just ignored.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(file.readAll()).object().value("trackId").toString(), kAngel.id);
    }

    void clearCacheEmptiesEverything() {
        TempHome home;
        Services services;
        AudioFallbackResolver resolver;
        services.attach(resolver);
        QCOMPARE(resolver.getPersistentCacheCount(), 0);
        QCOMPARE(resolver.getPersistentCacheBytes(), 0);
        QVERIFY(resolve(resolver, kAngel));
        QVERIFY(resolve(resolver, kBoom));

        const QDir dir(resolver.persistentCacheDir());
        QCOMPARE(resolver.getPersistentCacheCount(), 4);  // a stream entry and a candidate list each
        qint64 bytes = 0;
        // Sums the sizes independently of the resolver, to compare with its own count.
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files)) bytes += info.size();
        QVERIFY(bytes > 0);
        QCOMPARE(resolver.getPersistentCacheBytes(), bytes);
        // Sub-folders are not counted, but cleared.
        QVERIFY(dir.mkpath("leftover/deeper"));
        QCOMPARE(resolver.getPersistentCacheCount(), 4);

        // These two folders lie in the system's temp directory, outside the cache folder, and
        // clearCache() has to empty them as well. Each gets a file and a sub-folder, so both kinds
        // of entry are covered.
        const QString tempCurrent = QDir::temp().filePath("sorvane_audio_cache");
        const QString tempFormer = QDir::temp().filePath("tavrine_audio_cache");
        for (const QString& folder : {tempCurrent, tempFormer}) {
            QVERIFY(QDir().mkpath(folder + "/part"));
            writeBytes(folder + "/chunk.bin", QByteArray(1000, 'x'));
        }
        resolver.clearCache();
        QCOMPARE(resolver.getPersistentCacheCount(), 0);
        QCOMPARE(resolver.getPersistentCacheBytes(), 0);
        QVERIFY(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        // Hidden entries count too. isEmpty() also holds for a folder that no longer exists, so it
        // does not matter whether the folder itself is kept.
        for (const QString& folder : {tempCurrent, tempFormer}) QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

        // The memory caches went too: the next request searches again.
        QVERIFY(resolve(resolver, kAngel));
        // The first search was for kAngel; kBoom had been settled by YouTube alone.
        QCOMPARE(services.yandexSearches(), 2);

        AudioFallbackResolver::Options elsewhere;
        // A folder that was never created must read as an empty cache.
        elsewhere.cacheDir = home.file("never-made");
        AudioFallbackResolver empty(elsewhere);
        QCOMPARE(empty.getPersistentCacheCount(), 0);
        QCOMPARE(empty.getPersistentCacheBytes(), 0);
        empty.clearCache();  // nothing to reach: no failure either
    }

    void concurrentRequestsShareOneResolution() {
        TempHome home;
        Services services;
        AudioFallbackResolver resolver;
        services.attach(resolver);
        // QCoro tasks start running when called, so the second request arrives while the first is
        // still waiting for its replies. Waiting for the first before making the second would test
        // the cache instead.
        auto first = resolver.resolveFallback(kAngel, std::nullopt);
        auto second = resolver.resolveFallback(kAngel, std::nullopt);
        const auto a = QCoro::waitFor(first);
        const auto b = QCoro::waitFor(second);
        QVERIFY(a && b);
        QCOMPARE(a->url, b->url);
        QCOMPARE(services.yandexSearches(), 1);
        QCOMPARE(services.youTubeSearches(), 1);
        QCOMPARE(services.yandexSource->streamCalls, 1);
    }

    void noMatchIsRememberedForAWhile() {
        TempHome home;
        Services services;
        AudioFallbackResolver::Options options;
        options.failureTtlMs = 300;
        AudioFallbackResolver resolver(options);
        services.attach(resolver);
        const Track unknown = wantedTrack("Song Nobody Recorded", "Nobody", 200000);
        QVERIFY(!resolve(resolver, unknown));
        const int asked = services.searches();
        // One search per service, and neither knows the song.
        QCOMPARE(asked, 2);
        // Must come within the 300 ms that the failure is remembered.
        QVERIFY(!resolve(resolver, unknown));
        QCOMPARE(services.searches(), asked);
        // Once the record lapses the services are asked again (the failure may have been theirs).
        QTest::qWait(400);
        QVERIFY(!resolve(resolver, unknown));
        QCOMPARE(services.searches(), 2 * asked);
        // Failures live in memory only: neither a stream entry nor a candidate list was written.
        QCOMPARE(resolver.getPersistentCacheCount(), 0);
    }

    // A close match that credits a guest the wanted track does not is no reason to stop searching:
    // the next service's plain version plays.
    void guestVersionDoesNotEndTheRace() {
        TempHome home;
        auto first = std::make_shared<ScriptedSource>(TrackSource::youtube);
        auto second = std::make_shared<ScriptedSource>(TrackSource::soundCloud);
        // The guest version has exactly the wanted length and the plain one is 1.5 s off, so the
        // extra credit alone must keep the first match from ending the search.
        const Track guest = candidate("Angel (feat. Someone Else)", "Massive Attack", 379500);
        const Track plain = candidate("Angel", "Massive Attack", 381000, TrackSource::soundCloud);
        first->results = {guest};
        first->urls.insert(guest.id, QUrl("https://media.example/guest"));
        second->results = {plain};
        second->urls.insert(plain.id, QUrl("https://media.example/plain"));
        AudioFallbackResolver resolver;
        resolver.setSource(first);
        resolver.setSource(second);
        const auto choice = resolve(resolver, kAngel);
        QVERIFY(choice);
        QCOMPARE(choice->url, QUrl("https://media.example/plain"));
        // Proves that the second service was asked although the first had already offered a match.
        QCOMPARE(second->searches, 1);
    }

    // A service that never answers costs at most the overall limit; the next one's match is used.
    void raceLimitBoundsAStalledService() {
        TempHome home;
        Services services;
        services.youTubeStalls = true;
        // The client itself gives up after 2500 ms, later than the 1200 ms race limit. An answer
        // in under 2500 ms therefore cannot have waited for that timeout.
        services.youTube.setTimeouts(2500, 2500, 2500);
        AudioFallbackResolver::Options options;
        options.raceLimitMs = 1200;
        options.staggerMs = 100;
        AudioFallbackResolver resolver(options);
        services.attach(resolver);
        QElapsedTimer clock;
        clock.start();
        const auto found = resolve(resolver, kAngel);
        QVERIFY(clock.elapsed() < 2500);
        QVERIFY(found);
        QCOMPARE(found->url.path(), QStringLiteral("/media/354093.wav"));
        // YouTube never answered: it is asked again next time rather than taken as having nothing.
        QTest::qWait(3000);  // let the stalled search end before its client goes
    }

    // After the stream handed out failed, the next request takes the next candidate.
    void forgetMovesToTheNextCandidate() {
        TempHome home;
        auto source = std::make_shared<ScriptedSource>(TrackSource::youtube);
        const Track best = candidate("Angel", "Massive Attack", 379500);
        const Track second = candidate("Massive Attack - Angel (Official Video)", "massiveattackVEVO", 385000);
        // The weaker match is listed first, so choosing the other one shows that the score decides
        // and not the position.
        source->results = {second, best};
        source->urls.insert(best.id, QUrl("https://media.example/best"));
        source->urls.insert(second.id, QUrl("https://media.example/second"));
        auto resolver = std::make_shared<AudioFallbackResolver>();
        resolver->setSource(source);
        DefaultStreamResolver streams;
        streams.setFallbackResolver(resolver);

        auto choice = QCoro::waitFor(streams.resolve(kAngel, {}));
        QVERIFY(choice);
        QCOMPARE(choice->url, QUrl("https://media.example/best"));
        // Takes the id of the wanted track, not that of the candidate whose stream failed.
        streams.forget(kAngel.id);
        choice = QCoro::waitFor(streams.resolve(kAngel, {}));
        QVERIFY(choice);
        QCOMPARE(choice->url, QUrl("https://media.example/second"));
        // The second choice came from the candidates already found, without a new search.
        QCOMPARE(source->searches, 1);

        // A candidate whose stream cannot be had is passed over at once.
        source->urls.remove(best.id);
        // Needed so that the choice starts afresh: it drops the remembered second address and the
        // mark against the best candidate, which is then tried again and found to have no stream.
        resolver->clearCache();
        choice = QCoro::waitFor(streams.resolve(kAngel, {true, std::nullopt, 0}));
        QCOMPARE(choice->url, QUrl("https://media.example/second"));
        // Best and second before the clearing, then best again (no stream) and second again: 2 + 2
        // = 4.
        QCOMPARE(source->streamCalls, 4);
    }

    // While a proxy route is up the engine plays the fallback stream through the loopback relay.
    void playerPlaysThroughTheRelay() {
        TempHome home;
        disableFades();
        LoopbackHttpServer media;
        QVERIFY(media.listen());
        ToneSpec spec;
        spec.seconds = 2.0;
        media.route("GET", "/good.wav", FakeResponse::text(makeWav(spec), "audio/wav"));
        auto source = std::make_shared<ScriptedSource>(TrackSource::youtube);
        const Track best = candidate("Angel", "Massive Attack", 379500);
        source->results = {best};
        source->urls.insert(best.id, media.url("/good.wav"));
        auto resolver = std::make_shared<AudioFallbackResolver>();
        resolver->setSource(source);
        auto streams = std::make_shared<DefaultStreamResolver>();
        streams->setFallbackResolver(resolver);

        // A route that is always up but sets no proxy, so the relay is used while its requests
        // still reach the loopback server directly.
        class UpRoute : public StreamRoute {
        public:
            bool ready() const override { return true; }
            void configureClient(QNetworkAccessManager* client) override { client->setProxy(QNetworkProxy::NoProxy); }
        };
        AudioStreamRelay relay;
        relay.setRoute(std::make_shared<UpRoute>());
        // The resolver works with the relay declared above, so the player, declared last, is
        // destroyed before it.
        AudioPlayerService player(nullOutput(), std::make_shared<RoutedStreamResolver>(streams, relay));
        player.playTrack(kAngel);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 15000);
        // A moving position shows that audio is really being decoded, not just that the state
        // changed to playing.
        QTRY_VERIFY_WITH_TIMEOUT(player.positionMs() > 200, 5000);
        QCOMPARE(relay.streamCount(), 1);
        const auto asked = media.requestsTo("/good.wav");
        QVERIFY(!asked.isEmpty());
        // Asked by the relay: plain bytes, and the engine's own agent passed on.
        QCOMPARE(asked.first().header("Accept-Encoding"), QByteArray("identity"));
        QVERIFY(asked.first().header("User-Agent").contains("mpv"));
        player.stop();
    }

    // The player on real libmpv: the first candidate's address fails to open, the retry plays the next.
    void playerRetriesOnTheNextCandidate() {
        TempHome home;
        disableFades();
        LoopbackHttpServer media;
        QVERIFY(media.listen());
        ToneSpec spec;
        spec.seconds = 2.0;
        media.route("GET", "/good.wav", FakeResponse::text(makeWav(spec), "audio/wav"));
        // The address resolves without trouble and fails only when the engine opens it, so the
        // retry has to start from the player.
        media.route("GET", "/gone.wav", FakeResponse::withStatus(404));

        auto source = std::make_shared<ScriptedSource>(TrackSource::youtube);
        const Track best = candidate("Angel", "Massive Attack", 379500);
        // Same title but 1.5 s off, so it ranks behind the exact match and is left for the retry.
        const Track second = candidate("Angel", "Massive Attack - Topic", 381000);
        source->results = {best, second};
        source->urls.insert(best.id, media.url("/gone.wav"));
        source->urls.insert(second.id, media.url("/good.wav"));
        auto resolver = std::make_shared<AudioFallbackResolver>();
        resolver->setSource(source);
        auto streams = std::make_shared<DefaultStreamResolver>();
        streams->setFallbackResolver(resolver);

        AudioPlayerService player(nullOutput(), streams);
        player.playTrack(kAngel);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 15000);
        // At least one request, since the engine may ask for the same address more than once.
        QCOMPARE(media.requestsTo("/gone.wav").size() >= 1, true);
        QVERIFY(!media.requestsTo("/good.wav").isEmpty());
        // The retry used the remembered candidates and did not search again.
        QCOMPARE(source->searches, 1);
        player.stop();
    }
};

// Runs on a QCoreApplication without any GUI, which still gives the event loop that the network
// code and QCoro::waitFor need.
QTEST_GUILESS_MAIN(FallbackResolverTest)
#include "tst_fallback_resolver.moc"
