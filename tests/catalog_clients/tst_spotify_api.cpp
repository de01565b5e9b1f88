/*
 * Checks the Spotify client against a local HTTP server: what it sends, what it makes of the
 * answers, and when it sends nothing. Before a test, init() points the stored host setting at that
 * server, puts a hand-driven clock under the HTTP layer and gives the client a scripted token
 * source, so network, time and sign-in are all under the test's control. A typical test routes an
 * answer, waits for the client's coroutine, then compares both the result and the requests the
 * server recorded. Counting requests is how caching, pauses and early refusals are proven.
 */
#include "core/service_http/service_http.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/catalog_clients/spotify_token_source.h"
#include "core/platform/settings_store.h"
#include "loopback_http_server.h"
#include "real_fixtures.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

#include <memory>

using namespace sorvane;
using sorvane::test::FakeResponse;
using sorvane::test::LoopbackHttpServer;
using sorvane::test::RecordedRequest;

namespace {

// Scripted sign-in: the client sees whatever token holds at the moment it asks, so a test can sign
// out or change accounts between two calls by assigning it.
class FakeSpotifyTokens : public SpotifyTokenSource {
public:
    std::optional<QString> token = QStringLiteral("token-1");
    // Left empty, a refresh fails and the token stays as it was. When set, a refresh puts it in
    // place of token and succeeds.
    std::optional<QString> tokenAfterRefresh;
    int refreshCalls = 0;

    std::optional<QString> accessToken() const override { return token; }
    QCoro::Task<bool> refreshAccessToken() override {
        // Counted before the outcome is known, so failed refreshes are included.
        ++refreshCalls;
        if (!tokenAfterRefresh) co_return false;
        token = tokenAfterRefresh;
        co_return true;
    }
};

FakeResponse recorded(const QString& relative) { return FakeResponse::fromFile(test::realFixture(relative)); }

}  // namespace

class SpotifyApiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> home;
    // These three are created in init() and deleted in cleanup(), so no client state such as kept
    // answers passes from one test to the next.
    LoopbackHttpServer* server = nullptr;
    FakeSpotifyTokens* tokens = nullptr;
    SpotifyApi* api = nullptr;
    // Milliseconds, as advanceSeconds() shows. It stands still until a test moves it, so ages of
    // kept answers are exact. It is not set back between tests: the same test object runs them
    // all, and time goes on from where the last one left it.
    qint64 now = 1'800'000'000'000;

    void advanceSeconds(int seconds) { now += qint64(seconds) * 1000; }

private Q_SLOTS:
    void init() {
        home = std::make_unique<test::TempHome>();
        server = new LoopbackHttpServer(this);
        QVERIFY(server->listen());
        // Read after listen(), when the server has its port, and written before the client is
        // created.
        SettingsStore::instance().setString(QLatin1String(SpotifyApi::kApiHostKey), server->url("/").toString());
        // The lambda reads the member at each call, so a later advanceSeconds() takes effect at
        // once without setting the clock again.
        servicehttp::setClockForTesting([this] { return now; });
        tokens = new FakeSpotifyTokens;
        api = new SpotifyApi(tokens);
    }
    // The client goes before the token source it points to. The clock is put back because its
    // lambda holds this object, and the home goes last, after everything that may use its
    // settings.
    void cleanup() {
        delete api;
        delete tokens;
        delete server;
        servicehttp::setClockForTesting({});
        home.reset();
    }

    void searchTracksReadsRecordedAnswers_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstId");
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<QString>("firstArtist");
        QTest::addColumn<qint64>("firstDuration");
        QTest::addColumn<QString>("firstIsrc");
        QTest::addColumn<QString>("firstAlbum");
        QTest::newRow("documented search") << "spotify/search_tracks.json" << 10 << "3lPr8ghNDBLc2uZovNyLs9"
                                           << "Supermassive Black Hole" << "Muse" << qint64(212439) << "GBAHT0500593"
                                           << "Black Holes And Revelations";
        QTest::newRow("2024 answer, spaced printing") << "spotify/streamnx_search_track_massive_attack_angel.json" << 1
                                                      << "7uv632EkfwYhXoqf8rhYrg" << "Angel" << "Massive Attack"
                                                      << qint64(379533) << "GBAAA9800327" << "Mezzanine";
        // The empty columns are fillers: the test returns at a count of 0 before it reads them.
        QTest::newRow("nothing found") << "spotify/streamnx_search_track_not_found.json" << 0 << "" << "" << ""
                                       << qint64(0) << "" << "";
    }
    void searchTracksReadsRecordedAnswers() {
        QFETCH(QString, fixture);
        SORVANE_REQUIRE_REAL_FIXTURE(fixture);
        server->route("GET", "/v1/search", recorded(fixture));

        // The limit is clamped to 10, the query trimmed.
        const QList<Track> tracks = QCoro::waitFor(api->searchTracks(QStringLiteral("  massive attack "), 50));

        const auto seen = server->requestsTo("/v1/search");
        // One request for an asked limit of 50 shows that the rest is cut off and not fetched as
        // further pages.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].query.queryItemValue("q"), QStringLiteral("massive attack"));
        QCOMPARE(seen[0].query.queryItemValue("type"), QStringLiteral("track"));
        QCOMPARE(seen[0].query.queryItemValue("limit"), QStringLiteral("10"));
        QCOMPARE(seen[0].header("authorization"), QByteArray("Bearer token-1"));

        QFETCH(int, count);
        QCOMPARE(tracks.size(), count);
        // Needed before first(), which must not be called on an empty list.
        if (count == 0) return;
        QFETCH(QString, firstId);
        const Track& first = tracks.first();
        // The app-wide id carries the "sp:" prefix, while sourceId keeps the service's bare id.
        QCOMPARE(first.id, QStringLiteral("sp:") + firstId);
        QCOMPARE(first.sourceId, firstId);
        QCOMPARE(first.source, TrackSource::spotify);
        // QTEST compares with the column of that name in the current row, so no QFETCH is needed
        // for it.
        QTEST(first.title, "firstTitle");
        QTEST(first.artist, "firstArtist");
        QTEST(first.duration, "firstDuration");
        QTEST(first.isrc, "firstIsrc");
        QTEST(first.album, "firstAlbum");
        QVERIFY(first.artworkUrl.startsWith(QLatin1String("https://i.scdn.co/image/")));
    }

    void searchTracksEncodesTheWholeQuery() {
        server->route("GET", "/v1/search", FakeResponse::json(R"({"tracks":{"items":[]}})"));
        QCoro::waitFor(api->searchTracks(QStringLiteral("AC+DC & #1"), 5));
        const auto seen = server->requestsTo("/v1/search");
        QCOMPARE(seen.size(), 1);
        // Looks at the raw target, since a parsed query would hide how it was written. Unencoded,
        // "+" could be read as a space, "&" would end the value and "#" would begin a fragment.
        // The closing "&" proves that the value stops there and the next parameter follows.
        QVERIFY2(seen[0].target.contains("q=AC%2BDC%20%26%20%231&"), seen[0].target.constData());
    }

    void searchTracksSharesAndKeepsAnswers() {
        SORVANE_REQUIRE_REAL_FIXTURE("spotify/search_tracks.json");
        FakeResponse slow = recorded("spotify/search_tracks.json");
        // Keeps the first request open long enough for the second search to arrive while it is
        // still unanswered.
        slow.delayMs = 300;
        server->route("GET", "/v1/search", slow);

        // Two identical searches at once send one request and get the same answer.
        auto first = api->searchTracks(QStringLiteral("Muse"), 10);
        // Both tasks are created before either is awaited. QCoro tasks start running when called,
        // so the two searches really overlap.
        auto second = api->searchTracks(QStringLiteral("Muse"), 10);
        const QList<Track> a = QCoro::waitFor(first);
        const QList<Track> b = QCoro::waitFor(second);
        QCOMPARE(a.size(), 10);
        QCOMPARE(b.size(), 10);
        QCOMPARE(b.first().id, a.first().id);
        QCOMPARE(server->requestCount(), 1);

        // Kept per lower-cased trimmed query and limit for 300 s.
        QCOMPARE(QCoro::waitFor(api->searchTracks(QStringLiteral(" MUSE  "), 10)).size(), 10);
        QCOMPARE(server->requestCount(), 1);
        // Another limit is another entry, so the kept ten tracks are not cut down to three: this
        // is request 2.
        QCoro::waitFor(api->searchTracks(QStringLiteral("muse"), 3));
        QCOMPARE(server->requestCount(), 2);
        // The answer is 299 s old here and still served; two more seconds make it 301 s, past the
        // 300, and request 3 goes out.
        advanceSeconds(299);
        QCoro::waitFor(api->searchTracks(QStringLiteral("muse"), 10));
        QCOMPARE(server->requestCount(), 2);
        advanceSeconds(2);
        QCoro::waitFor(api->searchTracks(QStringLiteral("muse"), 10));
        QCOMPARE(server->requestCount(), 3);
    }

    void searchWithoutQueryOrSignInSendsNothing() {
        server->route("GET", "/v1/search", FakeResponse::json(R"({"tracks":{"items":[]}})"));
        QVERIFY(QCoro::waitFor(api->searchTracks(QStringLiteral("   "), 5)).isEmpty());
        QVERIFY(QCoro::waitFor(api->searchPlaylists(QString(), 5)).isEmpty());
        // A blank query is turned away before the token is looked at, so there is no refresh
        // either.
        QCOMPARE(tokens->refreshCalls, 0);

        // No token: the sign-in service is asked for one once per call; it has none to give.
        tokens->token.reset();
        QVERIFY(QCoro::waitFor(api->searchTracks(QStringLiteral("muse"), 5)).isEmpty());
        QVERIFY(QCoro::waitFor(api->getUserSavedTracks()).isEmpty());
        // Two calls without a token, one failed refresh each, make 2.
        QCOMPARE(tokens->refreshCalls, 2);
        QCOMPARE(server->requestCount(), 0);

        // A client built without a token source stays signed out.
        SpotifyApi anonymous(nullptr);
        QVERIFY(QCoro::waitFor(anonymous.getUserPlaylists()).isEmpty());
        QCOMPARE(server->requestCount(), 0);
    }

    void missingTokenIsRefreshedFirst() {
        SORVANE_REQUIRE_REAL_FIXTURE("spotify/me_playlists.json");
        server->route("GET", "/v1/me/playlists", recorded("spotify/me_playlists.json"));
        tokens->token.reset();
        tokens->tokenAfterRefresh = QStringLiteral("fresh");
        QCOMPARE(QCoro::waitFor(api->getUserPlaylists()).size(), 2);
        // The refresh comes before the first request, so the server sees the new token at once and
        // no refused attempt.
        QCOMPARE(tokens->refreshCalls, 1);
        QCOMPARE(server->requests().first().header("authorization"), QByteArray("Bearer fresh"));
    }

    void expiredTokenIsReportedAndTheCallGivesNothing() {
        SORVANE_REQUIRE_REAL_FIXTURE("spotify/search_tracks.json");
        int calls = 0;
        server->route("GET", "/v1/search", [&](const RecordedRequest& request) {
            ++calls;
            // The refusal hangs on the token and not on the number of the call, so the test would
            // also notice a second request that still carried the old token.
            if (request.header("authorization") == "Bearer token-1")
                return FakeResponse::json(R"({"error":{"status":401,"message":"The access token expired"}})", 401);
            return recorded("spotify/search_tracks.json");
        });
        tokens->tokenAfterRefresh = QStringLiteral("token-2");

        // The 401 triggers a refresh, but this search is not repeated: it ends empty after one
        // request, and the new token serves later calls.
        QVERIFY(QCoro::waitFor(api->searchTracks(QStringLiteral("muse"), 10)).isEmpty());
        QCOMPARE(tokens->refreshCalls, 1);
        QCOMPARE(calls, 1);
        // The refusal was not kept as an answer: the next search goes out with the new token.
        QCOMPARE(QCoro::waitFor(api->searchTracks(QStringLiteral("muse"), 10)).size(), 10);
        QCOMPARE(calls, 2);
    }

    void failuresGiveEmptyResultsInTime_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("malformed body") << 0;
        QTest::newRow("JSON that is not an object") << 1;
        QTest::newRow("server error") << 2;
        QTest::newRow("rate limited") << 3;
        QTest::newRow("hung connection") << 4;
        QTest::newRow("connection dropped") << 5;
    }
    // Each kind of failure has to end as an empty list in bounded time, and only the 429 may leave
    // the client paused.
    void failuresGiveEmptyResultsInTime() {
        QFETCH(int, kind);
        FakeResponse response;
        switch (kind) {
            // Cut off in the middle of an object, so the parser fails; the next case parses well
            // but has an array where an object is expected.
            case 0: response = FakeResponse::json(R"({"tracks":{"items":[{"id":)"); break;
            case 1: response = FakeResponse::json(R"([1,2,3])"); break;
            case 2: response = FakeResponse::withStatus(500, "Internal Server Error"); break;
            case 3: response = FakeResponse::withStatus(429); response.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("7"))); break;
            // The server accepts the request and stays silent, so the client's own time limit has
            // to end the call.
            case 4: response.stall = true; break;
            case 5: response.closeConnection = true; break;
        }
        server->route("GET", "/v1/search", response);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(QCoro::waitFor(api->searchTracks(QStringLiteral("muse"), 10)).isEmpty());
        // Measured in real time: the hand-driven clock does not move here and could not show a
        // hang.
        QVERIFY2(timer.elapsed() < 9500, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(api->isRateLimited(), kind == 3);
        // None of these failures counts as a sign-in problem, so the token is left alone.
        QCOMPARE(tokens->refreshCalls, 0);
    }

    void rateLimitPausesEveryRequest() {
        SORVANE_REQUIRE_REAL_FIXTURE("spotify/playlist_items.json");
        FakeResponse limited = FakeResponse::withStatus(429);
        limited.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("20")));
        server->route("GET", "/v1/search", limited);
        server->route("GET", "/v1/playlists/*", recorded("spotify/playlist_items.json"));
        QVERIFY(QCoro::waitFor(api->searchTracks(QStringLiteral("muse"), 10)).isEmpty());
        QVERIFY(api->isRateLimited());
        // The pause belongs to the client and not to one endpoint: a 429 from search also holds
        // back a playlist call, and the request count stays at 1.
        QVERIFY(QCoro::waitFor(api->getPlaylistTracks(QStringLiteral("21THa8j9TaSGuXYNBU5tsC"))).isEmpty());
        QCOMPARE(server->requestCount(), 1);
        // One second past the 20 announced in Retry-After, so the pause is over and the same
        // playlist call now goes out.
        advanceSeconds(21);
        QVERIFY(!api->isRateLimited());
        QCOMPARE(QCoro::waitFor(api->getPlaylistTracks(QStringLiteral("21THa8j9TaSGuXYNBU5tsC"))).size(), 1);
    }

    void playlistTracks_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("ids");
        // An item without a track object is skipped.
        QTest::newRow("tracks") << "spotify/playlist_items.json" << 1 << QStringList{"sp:7pk3EpFtmsOdj8iUhjmeCM"};
        QTest::newRow("episode skipped") << "spotify/playlist_items_episode.json" << 1 << QStringList{};
        // "next" is set: the second page of 50 is asked for, and no third one beyond 100.
        QTest::newRow("paged") << "spotify/me_tracks.json" << 2
                               << QStringList{"sp:2jpDioAB9tlYXMdXDK3BGl", "sp:2jpDioAB9tlYXMdXDK3BGl"};
    }
    void playlistTracks() {
        QFETCH(QString, fixture);
        SORVANE_REQUIRE_REAL_FIXTURE(fixture);
        server->route("GET", "/v1/playlists/37i9dQZF1DX0XUsuxWHRQd/tracks", recorded(fixture));
        const QList<Track> tracks = QCoro::waitFor(api->getPlaylistTracks(QStringLiteral("37i9dQZF1DX0XUsuxWHRQd")));
        QStringList ids;
        for (const Track& track : tracks) ids.append(track.id);
        QTEST(ids, "ids");
        QFETCH(int, requests);
        const auto seen = server->requests();
        QCOMPARE(seen.size(), requests);
        for (int i = 0; i < requests; ++i) {
            QCOMPARE(seen[i].query.queryItemValue("limit"), QStringLiteral("50"));
            // Page 0 asks from offset 0 and page 1 from offset 50, each for 50 items.
            QCOMPARE(seen[i].query.queryItemValue("offset"), QString::number(i * 50));
        }
    }

    void playlistWithLocalFileKeepsOnlyServiceTracks() {
        SORVANE_REQUIRE_REAL_FIXTURE("spotify/playlist_with_local_file.json");
        // Reads the file directly and uses no server: only the conversion of single items is
        // checked here.
        const QJsonObject playlist =
            parseJsonObject(test::readRealFixture("spotify/playlist_with_local_file.json"), nullptr).value();
        int kept = 0;
        for (const QJsonValue& item : playlist.value("tracks").toObject().value("items").toArray())
            if (SpotifyApi::trackFromJson(item.toObject().value("track").toObject())) ++kept;
        // One entry of the recorded list, the local file, gives no track, so exactly one fewer is
        // kept.
        QCOMPARE(kept, playlist.value("tracks").toObject().value("items").toArray().size() - 1);
    }

    void playlistIdFromOutsideIsChecked() {
        // Answers any path, so a request to an unexpected address would still succeed and show up
        // in the count.
        server->setFallback([](const RecordedRequest&) { return FakeResponse::json("{}"); });
        // The id becomes part of the request path, and this one would lead to another endpoint. It
        // is refused before anything is sent, as is an empty id.
        QVERIFY(QCoro::waitFor(api->getPlaylistTracks(QStringLiteral("../me/tracks"))).isEmpty());
        QVERIFY(QCoro::waitFor(api->getPlaylistTracks(QString())).isEmpty());
        QCOMPARE(server->requestCount(), 0);
    }

    void savedTracksArePagedLikedAndKept() {
        SORVANE_REQUIRE_REAL_FIXTURE("spotify/me_tracks.json");
        server->route("GET", "/v1/me/tracks", recorded("spotify/me_tracks.json"));
        const QList<Track> saved = QCoro::waitFor(api->getUserSavedTracks());
        // Every recorded page says there is a next one: four pages of 50 make the 200.
        QCOMPARE(server->requestCount(), 4);
        // The offsets run 0, 50, 100 and 150, so the last page starts at 150.
        QCOMPARE(server->requests().last().query.queryItemValue("offset"), QStringLiteral("150"));
        // The recorded page holds one track and is served four times, hence 4 and not 200.
        QCOMPARE(saved.size(), 4);
        for (const Track& track : saved) QVERIFY(track.isLiked);
        QCOMPARE(saved.first().title, QStringLiteral("Good Enough For Granddad"));

        // At 179 s the list is still fresh. The two seconds added further down make it 181 s old,
        // so the next call asks the server again.
        advanceSeconds(179);
        QCOMPARE(QCoro::waitFor(api->getUserSavedTracks()).size(), 4);
        QCOMPARE(server->requestCount(), 4);

        // Stale now; a 429 gives nothing, and during the pause the kept list is answered.
        advanceSeconds(2);
        server->route("GET", "/v1/me/tracks", FakeResponse::withStatus(429));
        // This call itself ran into the 429 and ends empty. The kept list is not lost by that: the
        // next call finds the client paused, sends nothing and returns the four tracks.
        QVERIFY(QCoro::waitFor(api->getUserSavedTracks()).isEmpty());
        QCOMPARE(server->requestCount(), 5);
        QCOMPARE(QCoro::waitFor(api->getUserSavedTracks()).size(), 4);
        QCOMPARE(server->requestCount(), 5);
    }

    void anotherAccountDoesNotSeeKeptLists() {
        SORVANE_REQUIRE_REAL_FIXTURE("spotify/me_playlists.json");
        server->route("GET", "/v1/me/playlists", recorded("spotify/me_playlists.json"));
        QCOMPARE(QCoro::waitFor(api->getUserPlaylists()).size(), 2);
        QCOMPARE(QCoro::waitFor(api->getUserPlaylists()).size(), 2);
        QCOMPARE(server->requestCount(), 1);
        // Kept lists are tied to the token they were read with. The client is the same and no time
        // has passed, so the changed token alone causes request 2.
        tokens->token = QStringLiteral("other-account");
        QCOMPARE(QCoro::waitFor(api->getUserPlaylists()).size(), 2);
        QCOMPARE(server->requestCount(), 2);
    }

    void userPlaylistsAreRawObjects() {
        SORVANE_REQUIRE_REAL_FIXTURE("spotify/me_playlists.json");
        server->route("GET", "/v1/me/playlists", recorded("spotify/me_playlists.json"));
        const QList<QJsonObject> playlists = QCoro::waitFor(api->getUserPlaylists());
        QCOMPARE(playlists.size(), 2);
        QCOMPARE(playlists[0].value("id").toString(), QStringLiteral("53Y8wT46QIMz5H4WQ8O22c"));
        // Nested fields such as the track total survive, because the objects are passed on as
        // received and not converted to a type of the app.
        QCOMPARE(playlists[0].value("tracks").toObject().value("total").toInt(), 30);
        QCOMPARE(server->requests().first().query.queryItemValue("limit"), QStringLiteral("50"));
        // 500 is cut to 50, the limit of the call above, so the kept answer serves it and nothing
        // is sent. Only the limit of 10 goes out, which makes the total 2 at the end.
        QCoro::waitFor(api->getUserPlaylists(500));
        QCOMPARE(server->requests().last().query.queryItemValue("limit"), QStringLiteral("50"));
        QCoro::waitFor(api->getUserPlaylists(10));
        QCOMPARE(server->requestCount(), 2);
    }

    void searchPlaylists() {
        SORVANE_REQUIRE_REAL_FIXTURE("spotify/search_playlists.json");
        server->route("GET", "/v1/search", recorded("spotify/search_playlists.json"));
        const QList<QJsonObject> playlists = QCoro::waitFor(api->searchPlaylists(QStringLiteral("Muse"), 40));
        // The asked 40 is cut to 15 in the request; the 10 results are simply what the recorded
        // answer holds.
        QCOMPARE(playlists.size(), 10);
        QCOMPARE(playlists[0].value("id").toString(), QStringLiteral("37i9dQZF1DWT6VDwxLyl0W"));
        const RecordedRequest request = server->requests().first();
        QCOMPARE(request.query.queryItemValue("type"), QStringLiteral("playlist"));
        QCOMPARE(request.query.queryItemValue("limit"), QStringLiteral("15"));
    }

    void searchPlaylistsSkipsNullEntries() {
        server->route("GET", "/v1/search",
                      FakeResponse::json(R"({"playlists":{"items":[null,{"id":"abc","name":"Mix"},null]}})"));
        const QList<QJsonObject> playlists = QCoro::waitFor(api->searchPlaylists(QStringLiteral("mix"), 5));
        // Three entries come in and one is kept: a null becomes no empty object in the result.
        QCOMPARE(playlists.size(), 1);
        QCOMPARE(playlists[0].value("name").toString(), QStringLiteral("Mix"));
    }

    void likesAreMirroredToTheLibrary() {
        SORVANE_REQUIRE_REAL_FIXTURE("spotify/me_tracks.json");
        server->route("PUT", "/v1/me/tracks", FakeResponse::withStatus(200));
        server->route("DELETE", "/v1/me/tracks", FakeResponse::withStatus(200));
        server->route("GET", "/v1/me/tracks", recorded("spotify/me_tracks.json"));
        // Loads the saved list first, so that there is a kept copy the later changes have to make
        // invalid.
        QCoro::waitFor(api->getUserSavedTracks());
        const int afterFirstLoad = server->requestCount();

        // The id is accepted with the app's "sp:" prefix, which is taken off for the request; the
        // unlike below passes the bare id.
        QVERIFY(QCoro::waitFor(api->likeTrack(QStringLiteral("sp:7uv632EkfwYhXoqf8rhYrg"))));
        const RecordedRequest put = server->requests().last();
        QCOMPARE(put.method, QByteArray("PUT"));
        QCOMPARE(put.query.queryItemValue("ids"), QStringLiteral("7uv632EkfwYhXoqf8rhYrg"));
        QVERIFY(QCoro::waitFor(api->unlikeTrack(QStringLiteral("7uv632EkfwYhXoqf8rhYrg"))));
        QCOMPARE(server->requests().last().method, QByteArray("DELETE"));

        // The saved list is read again after a change.
        QCoro::waitFor(api->getUserSavedTracks());
        // The like and the unlike are one request each, so anything above the first count plus 2
        // must come from reading the list again.
        QVERIFY(server->requestCount() > afterFirstLoad + 2);

        const int before = server->requestCount();
        // Put into the query as it is, this id would add a second "ids" parameter. It is refused,
        // and the request count shows that nothing was sent.
        QVERIFY(!QCoro::waitFor(api->likeTrack(QStringLiteral("spotify:track:x&ids=y"))));
        QCOMPARE(server->requestCount(), before);
    }

    void refusedLikeIsFalse() {
        SORVANE_REQUIRE_REAL_FIXTURE("spotify/error_add_tracks.json");
        FakeResponse refused = recorded("spotify/error_add_tracks.json");
        // The recorded body is kept and just the status is set, so the client sees a real error
        // answer together with a 403.
        refused.status = 403;
        server->route("PUT", "/v1/me/tracks", refused);
        QVERIFY(!QCoro::waitFor(api->likeTrack(QStringLiteral("7uv632EkfwYhXoqf8rhYrg"))));
    }

    void brokenHostSettingFallsBackToTheService() {
        // A readable setting that is not a web address. The base URL is only worked out here and
        // no request is sent, so the test does not touch the real service.
        SettingsStore::instance().setString(QLatin1String(SpotifyApi::kApiHostKey), QStringLiteral("file:///etc"));
        QCOMPARE(servicehttp::configuredBaseUrl(QLatin1String(SpotifyApi::kApiHostKey), QLatin1String(SpotifyApi::kDefaultApiHost)),
                 QStringLiteral("https://api.spotify.com"));
    }
};

// Creates a QCoreApplication without any GUI: the event loop is all the network code and the
// coroutines need, so the test also runs without a display.
QTEST_GUILESS_MAIN(SpotifyApiTest)
#include "tst_spotify_api.moc"
