/*
 * Runs HomeRecommendationsService against two loopback HTTP servers that answer as SoundCloud and
 * Yandex Music, and checks which sections it builds, when it reuses a load and how a load ends
 * when the services fail. HomeRig owns the servers, the clients and the service, and reads its
 * mode and delay at each request, so a test can change the answers between loads. Likes, dislikes
 * and follows pass through process-wide managers, which the rig resets when it is built and when
 * it is destroyed. A test sets up that history first, then loads, then reads sections().
 */
#include "../wave/wave_test_fakes.h"
#include "core/auth/auth_service.h"
#include "core/web_clients/hitmo_api.h"
#include "core/web_clients/soundcloud_api.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/web_clients/youtube_music_api.h"
#include "core/home_recommendations/home_recommendations_service.h"
#include "core/storage/favorite_artists_manager.h"
#include "core/storage/favorites_manager.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <memory>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// ServerError and Empty still answer the request, while Stall never does. The service treats these
// differently: the first two clear the sections and the last keeps the earlier ones.
enum class Mode { Good, ServerError, Stall, Empty };

// SoundCloud and Yandex Music serving recorded answers, switchable to failing ones.
struct HomeRig {
    // Members are destroyed in reverse order, so the temporary home, declared first, outlives the
    // servers, the clients and the service. It also exists before the constructor body initialises
    // the managers.
    std::unique_ptr<TempHome> home = std::make_unique<TempHome>();
    std::unique_ptr<LoopbackHttpServer> soundCloudServer = std::make_unique<LoopbackHttpServer>();
    std::unique_ptr<LoopbackHttpServer> yandexServer = std::make_unique<LoopbackHttpServer>();
    // A shorthand for the object that soundCloudServer owns. It is valid only until dropServers(),
    // and so is requests(), which reads both servers.
    LoopbackHttpServer& soundCloud = *soundCloudServer;
    Mode mode = Mode::Good;
    int delayMs = 0;
    // The objects from here to service are handed to one another as raw pointers. Each is declared
    // before the ones that use it, so none is destroyed while a user of it remains.
    std::unique_ptr<ClientIdProvider> clientIds;
    std::unique_ptr<AuthService> auth;
    FakeYandexTokens tokens;
    std::unique_ptr<YandexMusicApi> yandex;
    std::unique_ptr<SpotifyApi> spotify;
    HitmoApi hitmo;
    YouTubeMusicApi youTube;
    std::unique_ptr<HomeRecommendationsService> service;
    // The service reads this value as its clock, in milliseconds. Tests move it by hand, so
    // minutes can pass without any waiting.
    qint64 nowMs = 1'800'000'000'000;

    FakeResponse serve(const QByteArray& body) const {
        FakeResponse f;
        switch (mode) {
        case Mode::Good: f = FakeResponse::json(body); break;
        case Mode::ServerError: f = FakeResponse::withStatus(500, "{}"); break;
        // One body serves both services: "collection" is the list SoundCloud's answers carry, and
        // "result.tracks.results" is the one in Yandex Music's search answer. Both are empty.
        case Mode::Empty: f = FakeResponse::json("{\"collection\":[],\"result\":{\"tracks\":{\"results\":[]}}}"); break;
        case Mode::Stall: f.stall = true; break;
        }
        // The delay is set after the switch, so it applies in whichever mode is active.
        f.delayMs = delayMs;
        return f;
    }

    HomeRig() {
        FavoritesManager::resetInstance();
        FavoriteArtistsManager::resetInstance();
        QCoro::waitFor(FavoritesManager::instance().init());
        QCoro::waitFor(FavoriteArtistsManager::instance().init());
        closeOtherServices();
        soundCloud.listen();
        yandexServer->listen();
        pointSoundCloudAt(soundCloud);
        pointYandexAt(*yandexServer);
        const QByteArray related = readRealFixture("soundcloud/track_related.json");
        const QByteArray trending = readRealFixture("soundcloud/charts_trending.json");
        const QByteArray search = readRealFixture("soundcloud/search_tracks.json");
        const QByteArray ymSearch = readRealFixture("yandex/search_track_massive_attack_angel.json");
        // The recorded bodies are locals of the constructor, so the handlers copy them, while this
        // gives access to the current mode. The stored pointer stays valid because the rig can be
        // neither copied nor moved.
        soundCloud.route("GET", "/tracks/*", [=, this](const RecordedRequest&) { return serve(related); });
        soundCloud.route("GET", "/charts", [=, this](const RecordedRequest&) { return serve(trending); });
        soundCloud.route("GET", "/search/tracks", [=, this](const RecordedRequest&) { return serve(search); });
        // 555 is the id of the artist followed in withHistory(), so these tracks are served only
        // when that artist is asked for.
        soundCloud.route("GET", "/users/555/tracks", [this](const RecordedRequest&) {
            QList<QJsonObject> tracks;
            for (int i = 0; i < 6; ++i) {
                QJsonObject t = soundCloudTrackJson(70000 + i, QStringLiteral("Release %1").arg(i), QStringLiteral("Followed One"));
                // The months come out of order, so the service has to sort them: for i from 0 to 5
                // the formula gives 1, 6, 2, 7, 3, 8. "Release 5" is thus from August and the
                // newest. The remainder keeps the month within 1 to 9, which the fixed leading
                // zero needs.
                t.insert(QStringLiteral("created_at"), QStringLiteral("2025-0%1-01T10:00:00Z").arg(1 + (i * 5) % 9));
                tracks.append(t);
            }
            return serve(soundCloudCollection(tracks));
        });
        yandexServer->route("GET", "/search", [=, this](const RecordedRequest&) { return serve(ymSearch); });
        clientIds = std::make_unique<ClientIdProvider>();
        auth = std::make_unique<AuthService>(clientIds.get());
        yandex = std::make_unique<YandexMusicApi>(&tokens);
        spotify = std::make_unique<SpotifyApi>(nullptr);
        service = std::make_unique<HomeRecommendationsService>(&hitmo, SoundCloudApi(clientIds.get(), auth.get()),
                                                               spotify.get(), yandex.get(), &youTube);
        // The limit is kept short so that the stalled case ends in seconds;
        // failingServicesEndTheLoad allows 8 seconds for the whole load.
        service->setSectionTimeoutMs(2500);
        service->setClock([this] { return nowMs; });
    }
    ~HomeRig() {
        // The service goes first, so it no longer exists when the managers whose likes and follows
        // it works from are reset.
        service.reset();
        FavoritesManager::resetInstance();
        FavoriteArtistsManager::resetInstance();
    }

    int requests() const { return soundCloud.requestCount() + yandexServer->requestCount(); }
    // Requests the fakes left hanging end once the fakes are gone.
    void dropServers() {
        soundCloudServer.reset();
        yandexServer.reset();
        // Replies cut off by the servers' end are delivered through the event loop, so it runs for
        // a while before the test returns.
        QTest::qWait(500);
    }

    // A listener with history: two liked tracks (SoundCloud and Yandex) and one followed artist.
    void withHistory() {
        Track sc(QStringLiteral("sc:135535700"), "135535700", TrackSource::soundCloud, "Liked One", "Some Uploader", 200000);
        Track ym(QStringLiteral("ym:354093"), "354093", TrackSource::yandex, "Angel", "Massive Attack", 379000);
        // These calls toggle, so they give a like only because the rig starts with empty managers.
        // Calling withHistory() twice on one rig would take the likes and the follow away again.
        QCoro::waitFor(FavoritesManager::instance().toggleLike(sc));
        QCoro::waitFor(FavoritesManager::instance().toggleLike(ym));
        FavoriteArtistsManager::instance().toggleFavorite(SoundCloudUser(555, QStringLiteral("Followed One"), {}, {}, TrackSource::soundCloud));
    }
};

// Keeps the order of the sections, so a position in the result is also the position in the list of
// sections.
QStringList idsOf(const QList<RecommendationSection>& sections) {
    QStringList ids;
    for (const RecommendationSection& s : sections) ids.append(s.id);
    return ids;
}

}  // namespace

class HomeRecommendationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function and data row, so the recorded answers are
    // looked for even ahead of cases that send no request.
    void init() {
        SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/track_related.json");
        SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/charts_trending.json");
        SORVANE_REQUIRE_REAL_FIXTURE("yandex/search_track_massive_attack_angel.json");
    }

    void localizedTitles_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("personal mix en") << "personal_mix" << true << "Personal Mix" << "Smart selection tailored to your mood";
        QTest::newRow("personal mix ru") << "personal_mix" << false << "Персональный микс" << "Умная подборка под ваше настроение";
        QTest::newRow("liked en") << "liked_based" << true << "Based on favorite songs" << "Tracks similar to your favorites";
        QTest::newRow("liked ru") << "liked_based" << false << "На основе любимых песен" << "Похоже на ваши избранные треки";
        QTest::newRow("artists en") << "favorite_artists" << true << "Favorite artists"
                                    << "Tracks and new releases from your favorite artists";
        QTest::newRow("artists ru") << "favorite_artists" << false << "Любимые авторы" << "Треки и новинки от любимых авторов";
        QTest::newRow("inspired en") << "inspired_by_playlists" << true << "Inspired by your playlists"
                                     << "Inspired by your playlist selections";
        QTest::newRow("inspired ru") << "inspired_by_playlists" << false << "На основе ваших плейлистов"
                                     << "На основе треков из ваших плейлистов";
        QTest::newRow("fresh en") << "fresh_discoveries" << true << "Fresh Discoveries" << "New releases from popular artists";
        QTest::newRow("fresh ru") << "fresh_discoveries" << false << "Свежие открытия" << "Свежие новинки от исполнителей";
        QTest::newRow("charts en") << "popular_charts" << true << "Popular & Charts" << "Top tracks trending right now";
        QTest::newRow("charts ru") << "popular_charts" << false << "Популярное и чарты" << "Главные хиты прямо сейчас";
        // These two ids have no wording of their own, so the stored title and subtitle come back
        // whichever language is asked for: Russian text even for English here, and the stored text
        // again for Russian below.
        QTest::newRow("playlists en: stored") << "playlists_based" << true << "Сохранённое" << "Только по-русски";
        QTest::newRow("starter ru: stored") << "starter_trending" << false << "Сохранённое" << "Только по-русски";
    }
    void localizedTitles() {
        QFETCH(QString, id);
        QFETCH(bool, english);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        // The stored texts differ from every built-in wording, so a row that expects a built-in
        // text can pass only if it was chosen by id and language.
        RecommendationSection section{id, QStringLiteral("Сохранённое"), QStringLiteral("Только по-русски"), {}, {}};
        QCOMPARE(section.localizedTitle(english), title);
        QCOMPARE(section.localizedSubtitle(english), subtitle);
    }

    void trendingStarterOnlyForANewListener_data() {
        QTest::addColumn<bool>("hasLike");
        QTest::newRow("nothing liked or followed") << false;
        QTest::newRow("a like whose services give nothing") << true;
    }
    // Trending tracks depend on having no history, not on having no results. With one like and
    // empty answers the list stays empty and the charts are not even requested; with no like the
    // starter is the only section.
    void trendingStarterOnlyForANewListener() {
        QFETCH(bool, hasLike);
        HomeRig rig;
        if (hasLike) {
            rig.mode = Mode::Empty;
            QCoro::waitFor(FavoritesManager::instance().toggleLike(
                Track(QStringLiteral("ym:1"), "1", TrackSource::yandex, "Quiet", "Nobody", 1000)));
        }
        QCoro::waitFor(rig.service->loadRecommendations(true));
        QVERIFY(!rig.service->isLoading());
        const QList<RecommendationSection> sections = rig.service->sections();
        if (hasLike) {
            QVERIFY(sections.isEmpty());
            QVERIFY(rig.soundCloud.requestsTo("/charts").isEmpty());
            return;
        }
        QCOMPARE(idsOf(sections), QStringList{"starter_trending"});
        QVERIFY(!sections.first().tracks.isEmpty());
        QVERIFY(sections.first().tracks.size() <= HomeRecommendationsService::kTracksPerSection);
        // Russian in both languages.
        QCOMPARE(sections.first().localizedTitle(true), QString::fromUtf8(HomeRecommendationsService::starterTitle()));
        QCOMPARE(sections.first().localizedSubtitle(false), QString::fromUtf8(HomeRecommendationsService::starterSubtitle()));
    }

    void sectionsComeFromWhatThisComputerKnows() {
        HomeRig rig;
        rig.withHistory();
        // The recorded answer starts with the liked track itself; dislike the next one.
        const QJsonObject firstRelated =
            QJsonDocument::fromJson(readRealFixture("soundcloud/track_related.json")).object()["collection"].toArray()[1].toObject();
        // The id is read as an integer so that it prints as plain digits, giving the same "sc:"
        // form that the service's tracks carry.
        const QString dislikedId = QStringLiteral("sc:%1").arg(firstRelated["id"].toVariant().toLongLong());
        // mid(3) drops the "sc:" prefix, since a Track takes the prefixed id and the service's own
        // id separately.
        QCoro::waitFor(FavoritesManager::instance().toggleDislike(
            Track(dislikedId, dislikedId.mid(3), TrackSource::soundCloud, firstRelated["title"].toString(), "x", 0)));

        QCoro::waitFor(rig.service->loadRecommendations());
        const QList<RecommendationSection> sections = rig.service->sections();
        const QStringList ids = idsOf(sections);
        QVERIFY2(ids.contains("liked_based") && ids.contains("favorite_artists") && ids.contains("personal_mix"),
                 qPrintable(ids.join(',')));
        QVERIFY(!ids.contains("starter_trending"));
        // In the fixed order, without empty rows.
        QStringList order{"personal_mix", "liked_based", "favorite_artists", "playlists_based"};
        // Positions must rise strictly, so this also rules out a section appearing twice. The
        // playlist section may be absent, because the history holds no playlist.
        for (qsizetype i = 1; i < ids.size(); ++i) QVERIFY(order.indexOf(ids[i - 1]) < order.indexOf(ids[i]));
        for (const RecommendationSection& s : sections) {
            QVERIFY(!s.tracks.isEmpty());
            QVERIFY(s.tracks.size() <= HomeRecommendationsService::kTracksPerSection);
            QVERIFY(!s.icon.isEmpty());
            // The set is new for each section: a track may not repeat within one, but may appear
            // in two different sections.
            QSet<QString> seen;
            for (const Track& t : s.tracks) {
                QVERIFY2(t.id != dislikedId, qPrintable(s.id));
                QVERIFY(!seen.contains(t.id));
                seen.insert(t.id);
                // Liked tracks are barred only from the section built on them, so the other
                // sections are not held to this.
                if (s.id == QLatin1String("liked_based")) QVERIFY(!FavoritesManager::instance().isLiked(t.id));
            }
            if (s.id == QLatin1String("favorite_artists")) {
                for (qsizetype i = 1; i < s.tracks.size(); ++i) QVERIFY(s.tracks[i - 1].createdAt >= s.tracks[i].createdAt);
                QCOMPARE(s.tracks.first().title, QStringLiteral("Release 5"));  // the newest release (August)
            }
        }
        QCOMPARE(sections[ids.indexOf("liked_based")].localizedTitle(true), QStringLiteral("Based on favorite songs"));
    }

    void failingServicesEndTheLoad_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("keepsPrevious");
        QTest::newRow("server errors") << int(Mode::ServerError) << false;
        QTest::newRow("empty answers") << int(Mode::Empty) << false;
        QTest::newRow("no answer in time") << int(Mode::Stall) << true;
    }
    void failingServicesEndTheLoad() {
        QFETCH(int, mode);
        QFETCH(bool, keepsPrevious);
        HomeRig rig;
        rig.withHistory();
        // A good load comes first, so that there are sections which the failing load can either
        // keep or clear.
        QCoro::waitFor(rig.service->loadRecommendations());
        const QStringList before = idsOf(rig.service->sections());
        QVERIFY(!before.isEmpty());

        rig.mode = Mode(mode);
        // Qt Test fails a case when an announced message does not arrive, so it is announced only
        // for the row that times out.
        if (keepsPrevious)
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression("^\\[HomeRecommendationsService\\] Error generating recommendations: .+"));
        QElapsedTimer clock;
        clock.start();
        // The load has to be forced: the previous one is only moments old by the rig's clock and
        // would otherwise be reused without a request.
        QCoro::waitFor(rig.service->loadRecommendations(true));
        QVERIFY(!rig.service->isLoading());
        QVERIFY(clock.elapsed() < 8000);  // bounded by the section limit, not the clients' own
        if (keepsPrevious)
            QCOMPARE(idsOf(rig.service->sections()), before);
        else
            QVERIFY(rig.service->sections().isEmpty());
        rig.dropServers();
    }

    void aTrendingAnswerAfterTheServiceIsGoneIsDropped() {
        HomeRig rig;
        rig.delayMs = 300;
        auto load = rig.service->loadRecommendations(true);
        // Waiting until the server has the request puts the reset in the 300 ms before the answer,
        // so the service is destroyed with its load still under way.
        QTRY_VERIFY(!rig.soundCloud.requestsTo("/charts").isEmpty());
        rig.service.reset();
        // The load must still complete without its service, and the short wait after it gives late
        // callbacks a chance to run while the test can notice a crash.
        QTRY_VERIFY(load.isReady());
        QTest::qWait(100);
    }

    void loadsAreReusedForTenMinutesAndNeverOverlap() {
        HomeRig rig;
        rig.withHistory();
        rig.delayMs = 300;
        int notifications = 0;
        connect(rig.service.get(), &HomeRecommendationsService::changed, this, [&] { ++notifications; });
        auto first = rig.service->loadRecommendations();
        // The coroutine runs up to its first suspension inside the call, so the loading flag and
        // the first changed() are already there when it returns.
        QVERIFY(rig.service->isLoading());
        QCOMPARE(notifications, 1);
        QCoro::waitFor(rig.service->loadRecommendations(true));  // ignored while one runs
        QVERIFY(rig.service->isLoading());
        QCoro::waitFor(std::move(first));
        QVERIFY(!rig.service->isLoading());
        // One signal marks the start and one the end. The count of two also shows that the load
        // ignored in between sent none.
        QCOMPARE(notifications, 2);
        const int afterFirst = rig.requests();
        QVERIFY(afterFirst > 0);

        // The clock stands still while a load runs, so the ages are exact: 9 minutes is under the
        // limit and sends nothing, and 2 more make 11, which loads again.
        rig.nowMs += 9 * 60 * 1000;
        QCoro::waitFor(rig.service->loadRecommendations());
        QCOMPARE(rig.requests(), afterFirst);
        rig.nowMs += 2 * 60 * 1000;
        QCoro::waitFor(rig.service->loadRecommendations());
        const int afterStale = rig.requests();
        QVERIFY(afterStale > afterFirst);
        // The load before this one is brand new, so any further request can come only from the
        // forcing argument.
        QCoro::waitFor(rig.service->loadRecommendations(true));
        QVERIFY(rig.requests() > afterStale);
    }
};

QTEST_GUILESS_MAIN(HomeRecommendationsTest)
#include "tst_home_recommendations.moc"
