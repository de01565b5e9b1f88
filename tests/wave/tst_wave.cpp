/*
 * Runs the wave queue end to end: a player on null output, a real controller and recommender, and
 * loopback HTTP fakes in place of SoundCloud and Yandex. Most tests build a WaveRig, start a wave
 * through the player, then compare the queue, the controller's generation counter and the stored
 * settings. The fakes number their answers and deliberately mix in repeats, a disliked track and
 * the seed, so a filter that stops working shows up in the queue. Favourites and settings are
 * process-wide singletons tied to a temporary home, so they have to be reset around each rig.
 */
#include "core/auth/auth_service.h"
#include "core/web_clients/soundcloud_api.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/platform/settings_store.h"
#include "core/player/audio_player_service.h"
#include "core/wave/wave_catalog.h"
#include "core/wave/wave_controller.h"
#include "core/wave/wave_profile.h"
#include "core/storage/favorite_artists_manager.h"
#include "core/storage/favorites_manager.h"
#include "loopback_http_server.h"
#include "player_test_util.h"
#include "real_fixtures.h"
#include "temp_home.h"
#include "wave_test_fakes.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QSet>
#include <QTest>

#include <memory>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The id carries the "sc:" prefix while the source id stays the bare number, so 1000 becomes
// "sc:1000" with source id "1000". The checks for a returning seed compare the prefixed form.
Track soundCloudTrack(qint64 id, const QString& title, const QString& artist) {
    Track t(QStringLiteral("sc:%1").arg(id), QString::number(id), TrackSource::soundCloud, title, artist, 200000);
    return t;
}

// SoundCloud as a catalogue that never runs dry: every answer brings new tracks, some of them again
// (the same id, or the same recording under another id), and always the disliked track and a remix
// of it.
struct EndlessSoundCloud {
    LoopbackHttpServer server;
    // Shared by the search and related routes, so answers from the two never carry the same new
    // ids.
    int serial = 0;
    int delayMs = 0;

    // Read on each request, so a test can let the wave start normally and switch the failure on
    // afterwards. Empty is a successful answer with no tracks, which takes a different path from
    // ServerError.
    enum class Failure { None, ServerError, Stall, Empty } failure = Failure::None;

    FakeResponse respond(const QString& about) {
        FakeResponse f;
        switch (failure) {
        case Failure::None: f = FakeResponse::json(soundCloudCollection(answer(about))); break;
        case Failure::ServerError: f = FakeResponse::withStatus(500, "{}"); break;
        case Failure::Empty: f = FakeResponse::json("{\"collection\":[]}"); break;
        // No body is prepared here: the request is left hanging, and the caller's own deadline has
        // to end the wait.
        case Failure::Stall: f.stall = true; break;
        }
        f.delayMs = delayMs;
        return f;
    }

    QList<QJsonObject> answer(const QString& about) {
        QList<QJsonObject> tracks;
        // Answer 3, for example, gives new ids 100030 to 100033. The step of ten with only four
        // tracks used keeps neighbouring answers from overlapping, so the supply of new ids does
        // not run out.
        const int n = ++serial;
        for (int k = 0; k < 4; ++k)
            tracks.append(soundCloudTrackJson(100000 + n * 10 + k, QStringLiteral("%1 song %2-%3").arg(about).arg(n).arg(k),
                                              QStringLiteral("Artist %1").arg((n * 4 + k) % 13)));
        // The first Evergreen returns with the same id in every answer and is caught by an id
        // check. The second has a new id each time (900003, then 900004) but the same artist and
        // title, so only a comparison of recording keys catches it.
        tracks.append(soundCloudTrackJson(900001, QStringLiteral("Evergreen"), QStringLiteral("Pool Artist")));
        tracks.append(soundCloudTrackJson(900002 + n, QStringLiteral("Evergreen"), QStringLiteral("Pool Artist")));
        tracks.append(soundCloudTrackJson(777, QStringLiteral("Bad Song"), QStringLiteral("Hated")));
        // The remix gets a fresh id in each answer and its title differs from the disliked one, so
        // neither the id nor the exact recording key matches. It is only held back when the
        // dislike covers the whole family of versions.
        tracks.append(soundCloudTrackJson(5000 + n, QStringLiteral("Bad Song (Club Remix)"), QStringLiteral("Hated")));
        // This is the track that the tests pass as the seed, offered again in each answer so that
        // they can prove it is not queued.
        tracks.append(soundCloudTrackJson(1000, QStringLiteral("Seed Song"), QStringLiteral("Seed Artist")));
        return tracks;
    }

    // The handlers capture this, so the object must stay at one address while the server runs; the
    // rig therefore holds it through a unique_ptr. Both routes end in respond(), so delay and
    // failure settings affect search and related alike.
    EndlessSoundCloud() {
        server.listen();
        server.route("GET", "/search/tracks", [this](const RecordedRequest& r) { return respond(r.query.queryItemValue("q")); });
        server.route("GET", "/tracks/*", [this](const RecordedRequest&) { return respond(QStringLiteral("related")); });
        pointSoundCloudAt(server);
    }
};

// The personal stream: each batch brings three new tracks, one of the previous batch again and the
// disliked track.
struct YandexStation {
    LoopbackHttpServer server;
    int serial = 0;
    int delayMs = 0;
    int status = 200;
    bool empty = false;

    YandexStation() {
        server.listen();
        server.route("GET", "/rotor/station/user:onyourwave/tracks", [this](const RecordedRequest&) {
            // An error returns before the serial moves on, so failed requests use up no batch
            // number. It also skips delayMs, which applies only to successful answers.
            if (status != 200) return FakeResponse::withStatus(status, "{}");
            QList<QJsonObject> tracks;
            const int n = ++serial;
            if (!empty) {
                for (int k = 0; k < 3; ++k)
                    tracks.append(yandexTrackJson(QString::number(20000 + n * 10 + k), QStringLiteral("Stream %1-%2").arg(n).arg(k),
                                                  QStringLiteral("Stream Artist %1").arg(k)));
                // From the second batch on, the first track of the previous one returns with the
                // same id and title: batch 2 holds 20020 to 20022 and repeats 20010. Together with
                // the disliked track, batch 1 has four tracks and later ones five, of which three
                // are new.
                if (n > 1) tracks.append(yandexTrackJson(QString::number(20000 + (n - 1) * 10), QStringLiteral("Stream %1-0").arg(n - 1),
                                                         QStringLiteral("Stream Artist 0")));
                tracks.append(yandexTrackJson(QStringLiteral("666"), QStringLiteral("Hated Stream"), QStringLiteral("Hated")));
            }
            FakeResponse f = FakeResponse::json(yandexStation(tracks));
            f.delayMs = delayMs;
            return f;
        });
        server.route("POST", "/rotor/station/user:onyourwave/feedback", FakeResponse::json("{\"result\":\"ok\"}"));
        server.route("POST", "/users/42/dislikes/tracks/*", FakeResponse::json("{\"result\":{\"revision\":1}}"));
        pointYandexAt(server);
    }
};

// The player on real libmpv (null output) with the wave controller attached.
struct WaveRig {
    // Declared first and so destroyed last: the stores, the player and the controller all work
    // inside this directory. The tokens likewise come before the Yandex client that keeps a
    // pointer to them.
    std::unique_ptr<TempHome> home = std::make_unique<TempHome>();
    std::unique_ptr<EndlessSoundCloud> soundCloud;
    std::unique_ptr<YandexStation> station;
    FakeYandexTokens tokens;
    std::unique_ptr<YandexMusicApi> yandex;
    std::unique_ptr<ClientIdProvider> clientIds;
    std::unique_ptr<AuthService> auth;
    std::shared_ptr<ServiceWaveCatalog> catalog = std::make_shared<ServiceWaveCatalog>();
    std::unique_ptr<AudioPlayerService> player;
    std::unique_ptr<WaveController> wave;

    // Without Yandex both the station and the client stay null, and the catalogue and the
    // controller receive a null pointer. Tests that pass false must not touch station unchecked.
    explicit WaveRig(bool withYandex = true) {
        resetStores();
        closeOtherServices();
        disableFades();
        // The fakes are built before the API clients because their constructors point the service
        // addresses at the loopback servers.
        soundCloud = std::make_unique<EndlessSoundCloud>();
        if (withYandex) {
            station = std::make_unique<YandexStation>();
            yandex = std::make_unique<YandexMusicApi>(&tokens);
        }
        clientIds = std::make_unique<ClientIdProvider>();
        auth = std::make_unique<AuthService>(clientIds.get());
        catalog->setSoundCloud(SoundCloudApi(clientIds.get(), auth.get()));
        catalog->setYandex(yandex.get());
        player = std::make_unique<AudioPlayerService>(nullOutput(), std::make_shared<LocalFileResolver>(home->path()));
        makeController();
    }
    // Replaces the controller while the player, its queue and the catalogue live on. Tests also
    // use this as a restart of the wave alone: whatever the new controller knows about mode,
    // sources or dislikes has to come from storage.
    void makeController() {
        wave.reset();
        wave = std::make_unique<WaveController>(catalog, yandex.get());
        // Well above a loopback answer's time on a loaded machine; the lateness test sets its own.
        wave->setRecommenderDeadlineMs(10000);
        wave->attach(player.get());
    }
    // The controller goes first because it is attached to the player and holds the raw Yandex
    // pointer. The stores are reset in the destructor body, while the temporary home still exists;
    // members are destroyed only after that.
    ~WaveRig() {
        wave.reset();
        player.reset();
        yandex.reset();
        resetStores();
    }
    // Drops the favourites singletons and waits until new ones have loaded. Without this, likes
    // and dislikes from one test would still filter the queue of the next.
    static void resetStores() {
        FavoritesManager::resetInstance();
        FavoriteArtistsManager::resetInstance();
        QCoro::waitFor(FavoritesManager::instance().init());
        QCoro::waitFor(FavoriteArtistsManager::instance().init());
    }
    // Only SoundCloud for the own engine, so the queue's sources are known.
    void soundCloudOnly() {
        // These calls toggle, they do not set. The result is right only while all four sources are
        // on, as in a new rig; a second call would switch the three back on. The choice does not
        // stop the Yandex stream engine from delivering its own tracks.
        for (TrackSource s : {TrackSource::yandex, TrackSource::youtube, TrackSource::spotify})
            QCoro::waitFor(wave->toggleWaveSource(s));
    }
};

// A catalogue that answers every search with the same tracks: two by each of five artists the user
// likes, one by each of ten the user has never met.
class FixedCatalog : public WaveCatalog {
public:
    // Ignores the source, the query and the limit, so what the recommender picks depends on its
    // scoring and not on how it searches. Known song 0 and Known song 5 share the artist Known 0,
    // which gives ten tracks by familiar artists and ten by strangers.
    QCoro::Task<QList<Track>> search(TrackSource, QString, int) override {
        QList<Track> tracks;
        for (int i = 0; i < 10; ++i)
            tracks.append(soundCloudTrack(3000 + i, QStringLiteral("Known song %1").arg(i), QStringLiteral("Known %1").arg(i % 5)));
        for (int i = 0; i < 10; ++i)
            tracks.append(soundCloudTrack(4000 + i, QStringLiteral("New song %1").arg(i), QStringLiteral("Stranger %1").arg(i)));
        co_return tracks;
    }
    QCoro::Task<QList<Track>> related(Track, int) override { co_return {}; }
    bool hasRelated(TrackSource) const override { return false; }
};

// Matches on the artist because every track the fakes offer for rejection, including remixes with
// changing ids, is credited to Hated.
bool hasDisliked(const TrackList& queue) {
    for (const Track& t : queue)
        if (t.artist == QLatin1String("Hated")) return true;
    return false;
}

// Returns the first repeated id or recording key, or an empty string when there is none. Tests
// compare the result with QString() so that a failure prints the offending track. The id is
// checked first, since a track with a repeated id would normally repeat its key too.
QString repeatedRecording(const TrackList& queue) {
    QSet<QString> ids, keys;
    for (const Track& t : queue) {
        if (ids.contains(t.id)) return t.id;
        if (keys.contains(WaveProfile::trackKey(t))) return WaveProfile::trackKey(t);
        ids.insert(t.id);
        keys.insert(WaveProfile::trackKey(t));
    }
    return {};
}

}  // namespace

// Each slot builds its own rig or temporary home, so the tests do not depend on their order.
// Waiting with QCoro::waitFor keeps the event loop running, which the loopback servers need in
// order to answer within the same process.
class WaveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/search_tracks.json");
        SORVANE_REQUIRE_REAL_FIXTURE("yandex/get_track_massive_attack_angel.json");
    }

    void keysFoldVersionsAndServices_data() {
        QTest::addColumn<QString>("artistA");
        QTest::addColumn<QString>("titleA");
        QTest::addColumn<QString>("artistB");
        QTest::addColumn<QString>("titleB");
        QTest::addColumn<bool>("sameRecording");
        QTest::addColumn<bool>("sameFamily");
        // Case, spaces and punctuation must all fold away: "massive-attack" and "ANGEL!" have to
        // produce the same keys as the plainly written pair.
        QTest::newRow("case and punctuation") << "Massive Attack" << "Angel" << "massive-attack" << "ANGEL!" << true << true;
        QTest::newRow("featured artist") << "Savoy feat. Jojee" << "Leaving You" << "Savoy" << "Leaving You" << true << true;
        // A version suffix separates recordings but not families. This lets a remix be queued as a
        // track of its own, while a dislike of the song can still reach it.
        QTest::newRow("remix in brackets") << "Au5" << "Snowblind (Heavy J Remix)" << "Au5" << "Snowblind" << false << true;
        QTest::newRow("dash version tail") << "Земфира" << "Искала - Live Version" << "Земфира" << "Искала" << false << true;
        QTest::newRow("yo and ye") << "Дельфин" << "Сумерки ёлок" << "Дельфин" << "Сумерки елок" << true << true;
        QTest::newRow("other song") << "Massive Attack" << "Teardrop" << "Massive Attack" << "Angel" << false << false;
        QTest::newRow("other artist") << "Placebo" << "Angel" << "Massive Attack" << "Angel" << false << false;
    }
    void keysFoldVersionsAndServices() {
        QFETCH(QString, artistA);
        QFETCH(QString, titleA);
        QFETCH(QString, artistB);
        QFETCH(QString, titleB);
        QFETCH(bool, sameRecording);
        QFETCH(bool, sameFamily);
        // The two tracks differ in id and service on purpose, so a key that included either would
        // fail every row that expects a match.
        const Track a(QStringLiteral("sc:1"), "1", TrackSource::soundCloud, titleA, artistA, 0);
        const Track b(QStringLiteral("ym:2"), "2", TrackSource::yandex, titleB, artistB, 0);
        QCOMPARE(WaveProfile::trackKey(a) == WaveProfile::trackKey(b), sameRecording);
        QCOMPARE(WaveProfile::familyKey(a) == WaveProfile::familyKey(b), sameFamily);
    }

    void yandexStartQueuesTheStreamWithoutDislikes() {
        WaveRig rig;
        // The dislike is stored before the start so that the very first batch is filtered: four
        // tracks arrive, one is dropped, and the queue must hold exactly three.
        QCoro::waitFor(FavoritesManager::instance().toggleDislike(
            Track(QStringLiteral("ym:666"), "666", TrackSource::yandex, "Hated Stream", "Hated", 0)));
        // The generation is only checked for growth, not for an exact step, so a start may raise
        // it more than once.
        const quint64 before = rig.wave->generation();
        QCoro::waitFor(rig.player->startMyWave(WaveEngine::yandex));
        QVERIFY(rig.player->isWaveMode());
        QCOMPARE(rig.player->waveEngine(), WaveEngine::yandex);
        QVERIFY(rig.wave->generation() > before);
        const TrackList queue = rig.player->queue();
        QCOMPARE(queue.size(), 3);
        QVERIFY(!hasDisliked(queue));
        QCOMPARE(rig.player->currentIndex(), 0);
        QCOMPARE(rig.player->currentTrack()->id, queue.first().id);
        QCOMPARE(SettingsStore::instance().getString(WaveController::kEngineKey).value_or(QString()), QStringLiteral("yandex"));
        // The first track played from the wave joined the played set.
        QTRY_VERIFY(rig.wave->playedSet().contains(queue.first().id));
    }

    void yandexFailureFallsBackToTheOwnEngine_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("withClient");
        // Three different ways to end up without a stream: an HTTP error, a valid answer without
        // tracks, and no client at all. Each must lead to the same fallback and the same log line.
        QTest::newRow("server error") << 500 << false << true;
        QTest::newRow("empty stream") << 200 << true << true;
        QTest::newRow("no client") << 200 << false << false;
    }
    void yandexFailureFallsBackToTheOwnEngine() {
        QFETCH(int, status);
        QFETCH(bool, empty);
        QFETCH(bool, withClient);
        WaveRig rig(withClient);
        if (rig.station) {
            rig.station->status = status;
            rig.station->empty = empty;
        }
        rig.soundCloudOnly();
        // ignoreMessage does more than silence the log: Qt Test fails the test if the message
        // never appears. It therefore also proves that the Yandex start was tried and its failure
        // reported before the fallback.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\\[AudioPlayerService\\] startMyWave Yandex error: .+")));
        // The own engine needs something to start from, and this rig has no likes or history, so
        // the seed is passed along. It must survive the failed Yandex attempt for the fallback to
        // find any tracks.
        QCoro::waitFor(rig.player->startMyWave(WaveEngine::yandex, soundCloudTrack(1000, "Seed Song", "Seed Artist")));
        QVERIFY(rig.player->isWaveMode());
        const TrackList queue = rig.player->queue();
        QVERIFY(!queue.isEmpty());
        for (const Track& t : queue) QCOMPARE(t.source, TrackSource::soundCloud);
        QCOMPARE(repeatedRecording(queue), QString());
        for (const Track& t : queue) QVERIFY(t.id != QLatin1String("sc:1000"));
    }

    // A wave that queues nothing does not stay on showing "playing" over silence.
    void startWithoutAnySeedTurnsTheEmptyWaveOff() {
        WaveRig rig(false);
        QCoro::waitFor(rig.player->startMyWave(WaveEngine::sorvane));
        QVERIFY(!rig.player->isWaveMode());
        QVERIFY(rig.player->queue().isEmpty());
        QVERIFY(!rig.player->currentTrack());
    }

    void aSlowOldStartCannotOverwriteANewOne() {
        WaveRig rig;
        rig.soundCloudOnly();
        // Holds the station's answer back long enough for the second start to finish first over
        // loopback.
        rig.station->delayMs = 1500;
        // The task is kept and not awaited yet, so the two starts overlap. It is awaited after the
        // new queue has been recorded, which makes sure the old answer has really arrived before
        // the queue is compared.
        auto slow = rig.player->startMyWave(WaveEngine::yandex);
        QCoro::waitFor(rig.player->startMyWave(WaveEngine::sorvane, soundCloudTrack(1000, "Seed Song", "Seed Artist")));
        const TrackList fresh = rig.player->queue();
        QVERIFY(!fresh.isEmpty());
        QCoro::waitFor(std::move(slow));
        QCOMPARE(rig.player->queue(), fresh);
        QCOMPARE(rig.player->waveEngine(), WaveEngine::sorvane);

        // A stop while a start waits: the late answer finds the wave off and changes nothing.
        auto late = rig.player->startMyWave(WaveEngine::yandex);
        // The stop comes while the station's answer is still delayed. The queue must remain the
        // one from the earlier own-engine wave, because a stop removes nothing and the late batch
        // is dropped.
        rig.player->stopMyWave();
        QCoro::waitFor(std::move(late));
        QVERIFY(!rig.player->isWaveMode());
        QCOMPARE(rig.player->queue(), fresh);
    }

    void stopKeepsPlaybackAndForgetsThePlayedSet() {
        WaveRig rig;
        QCoro::waitFor(rig.player->startMyWave(WaveEngine::yandex));
        // Playback reports its start asynchronously, so the test waits for a played track.
        // Otherwise the later check for an empty set would pass without proving that anything was
        // cleared.
        QTRY_VERIFY(!rig.wave->playedSet().isEmpty());
        const TrackList queue = rig.player->queue();
        const quint64 generation = rig.wave->generation();
        rig.player->stopMyWave();
        QVERIFY(!rig.player->isWaveMode());
        QVERIFY(rig.wave->generation() > generation);
        QVERIFY(rig.wave->playedSet().isEmpty());
        QCOMPARE(rig.player->queue(), queue);
        QVERIFY(rig.player->currentTrack());
    }

    void engineSwitchRestartsTheWaveFromTheCurrentTrack() {
        WaveRig rig;
        rig.soundCloudOnly();
        QCoro::waitFor(rig.player->startMyWave(WaveEngine::yandex));
        QCOMPARE(rig.player->currentTrack()->source, TrackSource::yandex);
        const quint64 generation = rig.wave->generation();
        // An unchanged generation shows that choosing the selected engine again does not restart
        // the wave.
        QCoro::waitFor(rig.player->setWaveEngine(WaveEngine::yandex));  // already selected: nothing
        QCOMPARE(rig.wave->generation(), generation);

        // The current track here comes from Yandex, yet the only source left on is SoundCloud. A
        // SoundCloud track as the current one afterwards therefore proves that the own engine
        // rebuilt the queue.
        QCoro::waitFor(rig.player->setWaveEngine(WaveEngine::sorvane));
        QVERIFY(rig.player->isWaveMode());
        QCOMPARE(rig.player->waveEngine(), WaveEngine::sorvane);
        QVERIFY(rig.wave->generation() > generation);
        QCOMPARE(rig.player->currentTrack()->source, TrackSource::soundCloud);
        QCOMPARE(SettingsStore::instance().getString(WaveController::kEngineKey).value_or(QString()), QStringLiteral("sorvane"));

        // Off: a switch only stores the engine.
        rig.player->stopMyWave();
        const TrackList queue = rig.player->queue();
        QCoro::waitFor(rig.player->setWaveEngine(WaveEngine::yandex));
        QVERIFY(!rig.player->isWaveMode());
        QCOMPARE(rig.player->queue(), queue);
    }

    void sourcesAndModeRefillWhatFollowsTheCurrentTrack() {
        WaveRig rig;
        QCOMPARE(rig.player->waveSources(),
                 (QList<TrackSource>{TrackSource::soundCloud, TrackSource::yandex, TrackSource::youtube, TrackSource::spotify}));
        rig.soundCloudOnly();
        QCOMPARE(rig.player->waveSources(), QList<TrackSource>{TrackSource::soundCloud});
        const quint64 generation = rig.wave->generation();
        // Toggling off the only remaining source is refused, and the generation stays put, so the
        // refusal triggers no refill either.
        QCoro::waitFor(rig.player->toggleWaveSource(TrackSource::soundCloud));  // the last one stays
        QCOMPARE(rig.player->waveSources(), QList<TrackSource>{TrackSource::soundCloud});
        QCOMPARE(rig.wave->generation(), generation);

        QCoro::waitFor(rig.player->startMyWave(WaveEngine::sorvane, soundCloudTrack(1000, "Seed Song", "Seed Artist")));
        QVERIFY(rig.player->currentTrack());
        const Track current = *rig.player->currentTrack();
        // Counted after the start has finished, so a higher number later means that the mode
        // change itself asked the catalogue again instead of keeping the old tail.
        const int requestsBefore = rig.soundCloud->server.requestCount();
        QCoro::waitFor(rig.player->configureWave(QStringLiteral("new")));
        QCOMPARE(rig.player->waveMode(), QStringLiteral("new"));
        QCOMPARE(SettingsStore::instance().getString(WaveController::kModeKey).value_or(QString()), QStringLiteral("new"));
        const TrackList after = rig.player->queue();
        QCOMPARE(rig.player->currentTrack()->id, current.id);
        // At least one track must follow the current one after the refill, or playback would have
        // nowhere to go.
        QVERIFY(after.size() > rig.player->currentIndex() + 1);
        // What follows the current track was picked again, and the current track does not come back.
        QVERIFY(rig.soundCloud->server.requestCount() > requestsBefore);
        QCOMPARE(repeatedRecording(after), QString());

        QCoro::waitFor(rig.player->toggleWaveSource(TrackSource::youtube));
        QCOMPARE(rig.player->waveSources(), (QList<TrackSource>{TrackSource::soundCloud, TrackSource::youtube}));
        QCOMPARE(SettingsStore::instance().getStringList(WaveController::kSourcesKey).value_or(QStringList()),
                 (QStringList{"soundCloud", "youtube"}));

        // The stored settings come back after a restart.
        rig.wave.reset();
        TempHome::restart();
        rig.makeController();
        QCOMPARE(rig.wave->mode(), QStringLiteral("new"));
        QCOMPARE(rig.wave->engine(), WaveEngine::sorvane);
        QCOMPARE(rig.player->waveSources(), (QList<TrackSource>{TrackSource::soundCloud, TrackSource::youtube}));
    }

    void longTopUpRunNeverRepeatsAndNeverOffersDislikes_data() {
        QTest::addColumn<int>("engine");
        // The enum travels as an int because the type of a data column has to be known to Qt's
        // meta-type system.
        QTest::newRow("own engine") << int(WaveEngine::sorvane);
        QTest::newRow("yandex stream") << int(WaveEngine::yandex);
    }
    void longTopUpRunNeverRepeatsAndNeverOffersDislikes() {
        QFETCH(int, engine);
        WaveRig rig;
        rig.soundCloudOnly();
        // One disliked through the library, the other through the wave (with its family).
        QCoro::waitFor(FavoritesManager::instance().toggleDislike(
            Track(QStringLiteral("ym:666"), "666", TrackSource::yandex, "Hated Stream", "Hated", 0)));
        // The wave's own dislike covers the family, so the remixes numbered 5000 + n must stay out
        // as well, although only track 777 was named.
        QCoro::waitFor(rig.wave->dislike(soundCloudTrack(777, "Bad Song", "Hated")));
        QCoro::waitFor(rig.player->startMyWave(WaveEngine(engine), soundCloudTrack(1000, "Seed Song", "Seed Artist")));
        QVERIFY(!rig.player->queue().isEmpty());
        // The rounds are awaited one after another, and each must add something. A filter that
        // rejects too much therefore fails here, just as one that lets repeats through fails
        // below.
        for (int round = 0; round < 25; ++round) {
            const qsizetype before = rig.player->queue().size();
            QCoro::waitFor(rig.wave->topUp());
            const TrackList queue = rig.player->queue();
            QVERIFY2(queue.size() > before, qPrintable(QStringLiteral("round %1 added nothing").arg(round)));
            if (engine == int(WaveEngine::sorvane)) {
                // Variety within a batch: at most two of one artist.
                QHash<QString, int> perArtist;
                // Only the tail added in this round is counted, because an artist may return in
                // later batches. A missing artist starts at zero in the hash, so the third track
                // by one artist fails.
                for (qsizetype i = before; i < queue.size(); ++i) QVERIFY(++perArtist[WaveProfile::artistKey(queue[i].artist)] <= 2);
            }
        }
        const TrackList queue = rig.player->queue();
        // Guards the checks below against a run too short to mean much. With one stream batch per
        // round, the start and 25 top-ups give 3 + 25 × 3 = 78 tracks.
        QVERIFY(queue.size() > 60);
        QCOMPARE(repeatedRecording(queue), QString());
        QVERIFY(!hasDisliked(queue));
        for (const Track& t : queue) QVERIFY(t.id != QLatin1String("sc:1000"));
    }

    void failingServicesLeaveTheWaveWithWhatItHas_data() {
        QTest::addColumn<int>("failure");
        QTest::newRow("server error") << int(EndlessSoundCloud::Failure::ServerError);
        QTest::newRow("nothing found") << int(EndlessSoundCloud::Failure::Empty);
        QTest::newRow("no answer in time") << int(EndlessSoundCloud::Failure::Stall);
    }
    void failingServicesLeaveTheWaveWithWhatItHas() {
        QFETCH(int, failure);
        WaveRig rig;
        rig.soundCloudOnly();
        // Shortens the wait for the stalled case, where nothing else ends the request. The limit
        // of 5000 ms below leaves room for a slow machine and still catches a top-up that ignores
        // the deadline.
        rig.wave->setRecommenderDeadlineMs(1000);
        QCoro::waitFor(rig.player->startMyWave(WaveEngine::sorvane, soundCloudTrack(1000, "Seed Song", "Seed Artist")));
        const TrackList queue = rig.player->queue();
        QVERIFY(!queue.isEmpty());
        // Switched only now, because the wave needs a filled queue to prove that a failed top-up
        // leaves it unchanged.
        rig.soundCloud->failure = EndlessSoundCloud::Failure(failure);
        QTest::ignoreMessage(QtDebugMsg, "[WaveController] No new tracks for the wave; it keeps what it has");
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(rig.wave->topUp());
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(rig.player->isWaveMode());
        QCOMPARE(rig.player->queue(), queue);
        // Requests left hanging end with the fake.
        rig.soundCloud.reset();
        // Lets the event loop deliver the closed connections while the rig's clients are still
        // alive, not during their destruction.
        QTest::qWait(300);
    }

    void modeLeansTowardsNewOrFamiliarArtists_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("known");
        // The catalogue has ten tracks on each side and six are requested, so either mode can fill
        // the batch from one side alone. With at most two per artist, the familiar case needs at
        // least three of the five known artists.
        QTest::newRow("familiar") << "familiar" << 6;
        QTest::newRow("new") << "new" << 0;
    }
    void modeLeansTowardsNewOrFamiliarArtists() {
        QFETCH(QString, mode);
        QFETCH(int, known);
        TempHome home;
        FavoritesManager::resetInstance();
        QCoro::waitFor(FavoritesManager::instance().init());
        // Likes one track by each Known artist. Ids 2000 to 2004 and their titles do not occur in
        // the catalogue, so the likes make the artists familiar without making any candidate a
        // liked track.
        for (int i = 0; i < 5; ++i)
            QCoro::waitFor(FavoritesManager::instance().toggleLike(
                soundCloudTrack(2000 + i, QStringLiteral("Liked %1").arg(i), QStringLiteral("Known %1").arg(i))));
        WaveProfile profile;
        WaveRecommender recommender(std::make_shared<FixedCatalog>(), &profile);
        WaveRequest request;
        request.mode = mode;
        request.sources = {TrackSource::soundCloud};
        request.count = 6;
        request.includeLikedTracks = false;
        const QList<Track> picked = QCoro::waitFor(recommender.recommend(request));
        QCOMPARE(picked.size(), 6);
        int fromKnown = 0;
        QHash<QString, int> perArtist;
        for (qsizetype i = 0; i < picked.size(); ++i) {
            if (picked[i].artist.startsWith(QLatin1String("Known"))) ++fromKnown;
            QVERIFY(++perArtist[picked[i].artist] <= 2);
            // The cap of two per artist would still allow a pair in a row; this demands that the
            // two are kept apart.
            if (i > 0) QVERIFY(picked[i].artist != picked[i - 1].artist);
        }
        QCOMPARE(fromKnown, known);
        FavoritesManager::resetInstance();
    }

    void playerTopsUpWhenFewRemainAndFillsAtTheEnd() {
        WaveRig rig;
        QCoro::waitFor(rig.player->startMyWave(WaveEngine::yandex));
        const qsizetype started = rig.player->queue().size();
        // Nothing is disliked in this rig, so all four tracks of the first batch are queued,
        // including the one by Hated. The next() below moves to index 1 and leaves two tracks
        // ahead.
        QCOMPARE(started, 4);
        // Few remain after the next one: the player asks for more.
        QCoro::waitFor(rig.player->next());
        QTRY_VERIFY(rig.player->queue().size() > started);
        // At the end of the queue the wave fills it and moves on.
        const int last = static_cast<int>(rig.player->queue().size()) - 1;
        PlayOptions options;
        options.queue = rig.player->queue();
        options.index = last;
        // Marks the jump as part of the wave, and the check after it confirms that the wave is
        // still on. It must be, for next() to find a track beyond the last one.
        options.fromWave = true;
        QCoro::waitFor(rig.player->playTrack(rig.player->queue()[last], options));
        QVERIFY(rig.player->isWaveMode());
        QCoro::waitFor(rig.player->next());
        QTRY_COMPARE(rig.player->currentIndex(), last + 1);
        QCOMPARE(repeatedRecording(rig.player->queue()), QString());
    }

    void dislikeFromTheQueueTeachesTheWave() {
        WaveRig rig;
        QCoro::waitFor(rig.player->startMyWave(WaveEngine::yandex));
        // Taken as a copy, since the dislike removes the entry from the queue. Index 1 is not the
        // track being played.
        const Track victim = rig.player->queue().at(1);
        QCoro::waitFor(rig.player->dislikeTrackFromQueue(1, victim));
        QVERIFY(FavoritesManager::instance().isDisliked(victim.id));
        QVERIFY(rig.wave->profile().isDisliked(victim));
        for (const Track& t : rig.player->queue()) QVERIFY(t.id != victim.id);
        const auto feedback = rig.station->server.requestsTo(QStringLiteral("/rotor/station/user:onyourwave/feedback"));
        QVERIFY(!feedback.isEmpty());
        QVERIFY(feedback.last().body.contains("\"trackDislike\""));
        // The service receives the bare source id without the "ym:" prefix. The quotes around it
        // keep a longer id that merely contains these digits from matching.
        QVERIFY(feedback.last().body.contains("\"" + victim.sourceId.toUtf8() + "\""));
        // Kept across a restart of the controller.
        rig.makeController();
        QVERIFY(rig.wave->profile().isDisliked(victim));
    }

    void resetDeletesTheLearnedProfileUnderBothKeys() {
        WaveRig rig;
        QCoro::waitFor(rig.player->startMyWave(WaveEngine::yandex));
        QTRY_VERIFY(!rig.wave->playedSet().isEmpty());
        // Confirms that a profile has been saved, so that its absence after the reset means
        // something. The second key is planted by hand for the same reason.
        QVERIFY(SettingsStore::instance().contains(WaveProfile::kProfileKey));
        SettingsStore::instance().setString(QStringLiteral("tavrine_wave_profile_v1"), QStringLiteral("{}"));
        const quint64 generation = rig.wave->generation();
        QCoro::waitFor(rig.player->resetWaveProfile());
        QVERIFY(!SettingsStore::instance().contains(WaveProfile::kProfileKey));
        QVERIFY(!SettingsStore::instance().contains(QStringLiteral("tavrine_wave_profile_v1")));
        QVERIFY(rig.wave->playedSet().isEmpty());
        QVERIFY(rig.wave->profile().isEmpty());
        QVERIFY(rig.wave->generation() > generation);
    }

    void storedProfileIsReadAndACorruptOneDropped_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        // The stored text must give the artist a positive score, and reading it must leave the key
        // in place. The artist is filed under the folded key, while the test asks by the written
        // name.
        QTest::newRow("legacy key") << "tavrine_wave_profile_v1"
                                    << R"({"artists":{"massiveattack":{"name":"Massive Attack","plays":3,"completions":2}}})" << true;
        QTest::newRow("not json") << "sorvane_wave_profile_v1" << "{artists: nope" << false;
        // This and the next row are valid JSON with the wrong structure, a list where the artists
        // object belongs and an array at the top level, so a successful parse alone is not enough
        // to keep a profile.
        QTest::newRow("wrong shape") << "sorvane_wave_profile_v1" << R"({"artists":[1,2]})" << false;
        QTest::newRow("array") << "sorvane_wave_profile_v1" << "[]" << false;
    }
    void storedProfileIsReadAndACorruptOneDropped() {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(bool, kept);
        TempHome home;
        SettingsStore::instance().setString(key, text);
        WaveProfile profile;
        profile.load();
        // One flag drives both checks: a readable profile scores and stays stored, while a corrupt
        // one scores nothing and its key is removed.
        QCOMPARE(profile.artistScore(QStringLiteral("Massive Attack")) > 0, kept);
        QCOMPARE(SettingsStore::instance().contains(key), kept);
    }
};

// Creates a QCoreApplication, so the tests run without a display and still have the event loop
// that the network and the coroutines need.
QTEST_GUILESS_MAIN(WaveTest)
#include "tst_wave.moc"
