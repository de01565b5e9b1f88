/*
 * Checks how YouTubeMusicApi searches, walks playlists, finds related tracks and resolves streams,
 * with recorded answers from a loopback server. YouTubeFake writes the server's address into the
 * settings for three hosts, so the client's requests arrive there; it needs a TempHome declared
 * before it. A test picks answers through the fake's response members, runs the call to its end,
 * then compares the tracks and often the recorded requests. The cookie service is shared by the
 * whole process, so the tests that change it reset it at their end.
 */
#include "core/web_clients/web_service_hosts.h"
#include "core/web_clients/youtube_cookie_service.h"
#include "core/web_clients/youtube_music_api.h"
#include "core/web_clients/youtube_web_client.h"
#include "core/platform/settings_store.h"
#include "loopback_http_server.h"
#include "real_fixtures.h"
#include "temp_home.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <QCoroTask>

using namespace sorvane;
using namespace sorvane::test;

namespace {

QByteArray fixture(const QString& name) { return readRealFixture(QStringLiteral("youtube/") + name); }

// A body that is no JSON object gives an empty object, so lookups on it yield empty values.
QJsonObject bodyOf(const RecordedRequest& request) { return QJsonDocument::fromJson(request.body).object(); }

QString clientNameOf(const RecordedRequest& request) {
    // A missing level becomes an empty object and the result an empty string, which equals neither
    // WEB nor WEB_REMIX. The search route needs this name because the music and the video search
    // share one path.
    return bodyOf(request).value("context").toObject().value("client").toObject().value("clientName").toString();
}

// The first continuation token of a recorded playlist page.
QString firstToken(const QByteArray& json) {
    // The text is searched without walking the JSON, so the match needs the compact form:
    // "continuationCommand":{"token":"abc" gives abc. Without a match the result is empty.
    const QRegularExpression token(QStringLiteral("\"continuationCommand\":\\{\"token\":\"([^\"]+)\""));
    return token.match(QString::fromUtf8(json)).captured(1);
}

// The music site, the video site and the player endpoint, all on one loopback server.
struct YouTubeFake {
    // The route handlers capture this, so the object must stay where it was built and not be
    // copied or moved.
    LoopbackHttpServer server;
    // Handlers read these members when a request comes in, so a test can replace one after
    // construction or between two calls, and the next request gets the new answer.
    FakeResponse musicSearch = FakeResponse::json(fixture("ytmusic_search_songs.json"));
    FakeResponse musicContinuation = FakeResponse::json(fixture("ytmusic_search_songs_continuation.json"));
    FakeResponse videoSearch = FakeResponse::json(fixture("youtube_search_videos_continuation.json"));
    FakeResponse player = FakeResponse::json(fixture("youtube_player_visionos.json"));
    FakeResponse playlistNext = FakeResponse::json(fixture("youtube_browse_playlist_continuation.json"));

    YouTubeFake() {
        QVERIFY(server.listen());
        auto& settings = SettingsStore::instance();
        // Taken after listen(), when the server has its port.
        const QString base = server.url(QString()).toString();
        // The hosts share one base address, so the routes tell them apart by path and client name.
        for (const char* key : {WebServiceHosts::kYouTubeKey, WebServiceHosts::kYouTubeMusicKey, WebServiceHosts::kYouTubePlayerKey})
            settings.setString(QString::fromLatin1(key), base);
        server.route("POST", "/youtubei/v1/search", [this](const RecordedRequest& request) {
            // The music search carries its continuation in the query, while the playlist pages
            // below carry theirs in the body.
            if (clientNameOf(request) == QLatin1String("WEB_REMIX"))
                return request.query.hasQueryItem("continuation") ? musicContinuation : musicSearch;
            return videoSearch;
        });
        server.route("POST", "/youtubei/v1/browse", [this](const RecordedRequest& request) {
            const QJsonObject body = bodyOf(request);
            // The first page is asked for by browseId, the later one by token. Any token but the
            // recorded first one gets a 400, so a client that sends a wrong one receives no second
            // page.
            if (body.contains("browseId")) return FakeResponse::json(fixture("youtube_browse_playlist.json"));
            if (body.value("continuation").toString() == firstToken(fixture("youtube_browse_playlist.json"))) return playlistNext;
            return FakeResponse::withStatus(400);
        });
        server.route("POST", "/youtubei/v1/next", FakeResponse::json(fixture("youtube_next_music_mix.json")));
        // The request is ignored: whatever the video id, the answer is the current player member.
        // A lambda is used so that a player set after construction counts; the response of the
        // route above is fixed here.
        server.route("POST", "/youtubei/v1/player", [this](const RecordedRequest&) { return player; });
    }

    // An empty client name counts the requests of all clients on the path.
    int requests(const QString& path, const QString& client = {}) const {
        int count = 0;
        for (const auto& r : server.requestsTo(path))
            if (client.isEmpty() || clientNameOf(r) == client) ++count;
        return count;
    }
};

FakeResponse hung() {
    // A stalled answer leaves it to the client's own timeout to end the call.
    FakeResponse r;
    r.stall = true;
    return r;
}

}  // namespace

class YouTubeMusicApiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before each test function and each data row, so the fixture check comes
    // ahead of all of them.
    void init() { SORVANE_REQUIRE_REAL_FIXTURE("youtube/ytmusic_search_songs.json"); }

    // Imported cookies sign the site requests (cookie and SAPISIDHASH for the site asked), and only those.
    void importedCookiesSignSiteRequests() {
        TempHome home;
        YouTubeFake fake;
        YouTubeMusicApi api;
        QVERIFY(!QCoro::waitFor(api.searchTracks(QStringLiteral("a"), 3)).isEmpty());
        // Must come before the import: it shows that without cookies no Cookie header is sent.
        QVERIFY(fake.server.requestsTo("/youtubei/v1/search").value(0).header("Cookie").isEmpty());

        YoutubeCookieService& jar = YoutubeCookieService::instance();
        QCOMPARE(QCoro::waitFor(jar.importCookieMap({{"SAPISID", "sapi/123"}, {"SID", "sid-1"}})), 2);
        QVERIFY(!QCoro::waitFor(api.searchTracks(QStringLiteral("b"), 3)).isEmpty());
        const auto search = fake.server.requestsTo("/youtubei/v1/search").last();
        QCOMPARE(search.header("Cookie"), QByteArray("SAPISID=sapi/123; SID=sid-1"));
        const QByteArray authorization = search.header("Authorization");
        QVERIFY(authorization.startsWith("SAPISIDHASH "));
        // "SAPISIDHASH " has 12 characters, so what is left is the stamp, an underscore and the
        // digest. The header is then computed again with the client's own stamp, so a second
        // passing in between makes no difference. The origin in the digest is the address asked,
        // here the loopback one.
        const QByteArray stamp = authorization.mid(12).split('_').value(0);
        const QString base = fake.server.url(QString()).toString();
        QCOMPARE(QString::fromLatin1(authorization), *jar.authorizationHeader(stamp.toLongLong(), base));

        // The player endpoint speaks as a device client: no cookies there.
        YouTubeWebClient web;
        QCoro::waitFor(web.player(QStringLiteral("HhQGHxWZCd0"), 5000));
        QVERIFY(fake.server.requestsTo("/youtubei/v1/player").last().header("Cookie").isEmpty());
        // The jar outlives this test's locals; dropping it keeps later tests from sending these
        // cookies. The player check above needs it still filled.
        YoutubeCookieService::resetInstance();
    }

    void musicSearchComesFirst() {
        TempHome home;
        YouTubeFake fake;
        YouTubeMusicApi api;
        // The blanks around the word are there for trimming: the query recorded below is the bare
        // word.
        const auto tracks = QCoro::waitFor(api.searchTracks(QStringLiteral("  mocromaniac "), 3));
        QCOMPARE(tracks.size(), 3);
        const Track& first = tracks[0];
        QCOMPARE(first.id, QStringLiteral("youtube:HhQGHxWZCd0"));
        QCOMPARE(first.sourceId, QStringLiteral("HhQGHxWZCd0"));
        QCOMPARE(first.source, TrackSource::youtube);
        QCOMPARE(first.title, QStringLiteral("Boom Boom Boom"));
        QCOMPARE(first.artist, QStringLiteral("MocroManiac"));
        QCOMPARE(first.album, QStringLiteral("Boom Boom Boom"));
        // Durations are in milliseconds: 171000 is 2 minutes 51 seconds.
        QCOMPARE(first.duration, 171000);
        QVERIFY(first.artworkUrl.contains("w120-h120"));
        QCOMPARE(tracks[1].album, QStringLiteral("MANIAC"));

        // If no request was recorded, value(0) gives a default one and the checks below fail,
        // where an index would read past the end.
        const auto request = fake.server.requestsTo("/youtubei/v1/search").value(0);
        QCOMPARE(bodyOf(request).value("query").toString(), QStringLiteral("mocromaniac"));
        QCOMPARE(request.query.queryItemValue("prettyPrint"), QStringLiteral("false"));
        // The music site gave enough songs, so the video search was not asked at all.
        QCOMPARE(fake.requests("/youtubei/v1/search", "WEB"), 0);

        // More than one page holds: the next page is read until the limit.
        const auto more = QCoro::waitFor(api.searchTracks(QStringLiteral("mocromaniac"), 6));
        QCOMPARE(more.size(), 6);
        const auto next = fake.server.requestsTo("/youtubei/v1/search").last();
        QVERIFY(next.query.hasQueryItem("ctoken"));
        // The same token goes out under both names.
        QCOMPARE(next.query.queryItemValue("continuation"), next.query.queryItemValue("ctoken"));
    }

    void blankQueryAsksNothing() {
        TempHome home;
        YouTubeFake fake;
        YouTubeMusicApi api;
        QVERIFY(QCoro::waitFor(api.searchTracks(QStringLiteral("   "), 10)).isEmpty());
        // Counts requests on every path, so a blank query reaches neither search.
        QCOMPARE(fake.server.requestCount(), 0);
    }

    // Nothing or a failure on the music site: the video search, kept to videos of a song's length.
    void fallsBackToVideoSearch_data() {
        QTest::addColumn<FakeResponse>("music");
        QTest::addColumn<QString>("log");
        // Valid JSON without songs is an empty result and no error; the empty log column says that
        // no message is expected.
        QTest::newRow("no songs") << FakeResponse::json(fixture("ytmusic_search_suggestions.json")) << "";
        QTest::newRow("500") << FakeResponse::withStatus(500) << "Music search error: HTTP 500";
        QTest::newRow("429") << FakeResponse::withStatus(429) << "Music search error: HTTP 429";
        QTest::newRow("malformed") << FakeResponse::json("{\"contents\":") << "Music search error: invalid JSON";
        FakeResponse truncated = FakeResponse::json(fixture("ytmusic_search_songs.json"));
        // The connection closes after 2000 bytes, before the body is complete. The reason logged
        // is left open, so this row gives just the start of the message.
        truncated.closeAfterBytes = 2000;
        QTest::newRow("truncated") << truncated << "Music search error: ";
        // A 307 keeps the method, so the POST comes back to the same route and is redirected again
        // until the client gives up.
        QTest::newRow("redirect loop") << FakeResponse::redirect("/youtubei/v1/search?x=1", 307) << "Music search error: ";
        QTest::newRow("hung") << hung() << "Music search error: timed out";
    }

    void fallsBackToVideoSearch() {
        QFETCH(FakeResponse, music);
        QFETCH(QString, log);
        TempHome home;
        YouTubeFake fake;
        fake.musicSearch = music;
        YouTubeMusicApi api;
        // Short limits, so that the hung row falls back after about 1.5 seconds.
        api.setTimeouts(1500, 1500, 1500);
        if (!log.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[YouTubeMusicApi\\] " + QRegularExpression::escape(log)));
        const auto tracks = QCoro::waitFor(api.searchTracks(QStringLiteral("test"), 10));
        // Of a five-hour stream recording and a two-minute video only the latter is a candidate.
        QCOMPARE(tracks.size(), 1);
        QCOMPARE(tracks[0].id, QStringLiteral("youtube:E8Ssd5-86jw"));
        // 125000 is 2 minutes 5 seconds.
        QCOMPARE(tracks[0].duration, 125000);
        const auto video = fake.server.requestsTo("/youtubei/v1/search").last();
        QCOMPARE(clientNameOf(video), QStringLiteral("WEB"));
        QCOMPARE(bodyOf(video).value("query").toString(), QStringLiteral("test"));
    }

    void videoSearchKeepsOnlyMusicVideoCandidates() {
        TempHome home;
        YouTubeFake fake;
        fake.musicSearch = FakeResponse::withStatus(503);
        fake.videoSearch = FakeResponse::json(fixture("youtube_search_videos.json"));
        YouTubeMusicApi api;
        // 47-, 23- and 36-minute compilations are not songs.
        QTest::ignoreMessage(QtDebugMsg, "[YouTubeMusicApi] Music search error: HTTP 503");
        QVERIFY(QCoro::waitFor(api.searchTracks(QStringLiteral("test"), 10)).isEmpty());

        // One field changes at a time: three minutes pass, the same length as a live video does
        // not. Live is then taken back, so that a length of 0 is refused on its own account.
        YouTubeVideo video;
        video.durationMs = 3 * 60 * 1000;
        QVERIFY(YouTubeMusicApi::isMusicVideoCandidate(video));
        video.isLive = true;
        QVERIFY(!YouTubeMusicApi::isMusicVideoCandidate(video));
        video.isLive = false;
        video.durationMs = 0;
        QVERIFY(!YouTubeMusicApi::isMusicVideoCandidate(video));
    }

    void bothSearchesFailing() {
        TempHome home;
        YouTubeFake fake;
        fake.musicSearch = FakeResponse::withStatus(500);
        // The music search fails at once and the video search runs into its 1000 ms limit. The
        // result is an empty list, and the bound of 4000 ms leaves room for slow machines.
        fake.videoSearch = hung();
        YouTubeMusicApi api;
        api.setTimeouts(1000, 1000, 1000);
        QElapsedTimer timer;
        timer.start();
        QTest::ignoreMessage(QtDebugMsg, "[YouTubeMusicApi] Music search error: HTTP 500");
        QTest::ignoreMessage(QtDebugMsg, "[YouTubeMusicApi] Video search error: timed out");
        QVERIFY(QCoro::waitFor(api.searchTracks(QStringLiteral("test"), 10)).isEmpty());
        QVERIFY(timer.elapsed() < 4000);
    }

    void playlistFollowsItsPages() {
        TempHome home;
        YouTubeFake fake;
        YouTubeMusicApi api;
        const auto tracks = QCoro::waitFor(api.getPlaylistTracks(QStringLiteral("PLMC9KNkIncKtPzgY-5rmhvj7fax8fdxoj")));
        // Six tracks come from the first page and five from the second, so index 10 below is the
        // last one of the second page.
        QCOMPARE(tracks.size(), 11);
        QCOMPARE(tracks[0].id, QStringLiteral("youtube:euCqAq6BRa4"));
        QCOMPARE(tracks[0].title, QStringLiteral("DJ Snake - Let Me Love You ft. Justin Bieber"));
        QCOMPARE(tracks[0].artist, QStringLiteral("DJ Snake"));
        QCOMPARE(tracks[0].duration, 206000);
        QCOMPARE(tracks[10].id, QStringLiteral("youtube:evJ6gX1lp2o"));
        const auto pages = fake.server.requestsTo("/youtubei/v1/browse");
        QCOMPARE(pages.size(), 2);
        // The browse id is the playlist id with "VL" in front.
        QCOMPARE(bodyOf(pages[0]).value("browseId").toString(), QStringLiteral("VLPLMC9KNkIncKtPzgY-5rmhvj7fax8fdxoj"));

        // The limit is reached on the first page: no second request.
        fake.server.clearRequests();
        // Four is less than the six tracks of the first page. The requests were cleared before, so
        // the count covers this call alone.
        QCOMPARE(QCoro::waitFor(api.getPlaylistTracks(QStringLiteral("PLMC9KNkIncKtPzgY-5rmhvj7fax8fdxoj"), 4)).size(), 4);
        QCOMPARE(fake.server.requestsTo("/youtubei/v1/browse").size(), 1);

        // A later page that fails keeps what was read.
        fake.playlistNext = FakeResponse::withStatus(500);
        QCOMPARE(QCoro::waitFor(api.getPlaylistTracks(QStringLiteral("PLMC9KNkIncKtPzgY-5rmhvj7fax8fdxoj"))).size(), 6);

        // A page that hands back the token it was asked with ends the walk.
        fake.playlistNext = FakeResponse::json(fixture("youtube_browse_playlist.json"));
        fake.server.clearRequests();
        // The second answer is the first page again, token included. Its six tracks are not added
        // twice, and the walk stops after two requests; following that token would ask for the
        // same page without end.
        QCOMPARE(QCoro::waitFor(api.getPlaylistTracks(QStringLiteral("PLMC9KNkIncKtPzgY-5rmhvj7fax8fdxoj"))).size(), 6);
        QCOMPARE(fake.server.requestsTo("/youtubei/v1/browse").size(), 2);

        fake.server.clearRequests();
        QTest::ignoreMessage(QtDebugMsg, "[YouTubeMusicApi] Playlist error: not a playlist id");
        QVERIFY(QCoro::waitFor(api.getPlaylistTracks(QStringLiteral("../../x?y"))).isEmpty());
        // The id is refused before anything is sent, so its path characters reach no address.
        QCOMPARE(fake.server.requestCount(), 0);
    }

    void relatedTracksFromTheMix() {
        TempHome home;
        YouTubeFake fake;
        YouTubeMusicApi api;
        // The 20 is an upper limit; the recorded mix yields five tracks once the video asked about
        // is left out.
        const auto related = QCoro::waitFor(api.getRelatedTracks(QStringLiteral("dQw4w9WgXcQ"), 20));
        QCOMPARE(related.size(), 5);
        for (const Track& track : related) QVERIFY(track.sourceId != QLatin1String("dQw4w9WgXcQ"));
        QCOMPARE(related[0].id, QStringLiteral("youtube:yPYZpwSpKmA"));
        QCOMPARE(related[0].artist, QStringLiteral("Rick Astley"));
        const auto body = bodyOf(fake.server.requestsTo("/youtubei/v1/next").value(0));
        // The mix is asked for as a playlist whose id is "RDAMVM" followed by the video id.
        QCOMPARE(body.value("playlistId").toString(), QStringLiteral("RDAMVMdQw4w9WgXcQ"));
    }

    void metadataAndStreamManifest() {
        TempHome home;
        YouTubeFake fake;
        YouTubeMusicApi api;
        const auto track = QCoro::waitFor(api.getTrack(QStringLiteral("M4gD1WSo5mA")));
        QVERIFY(track.has_value());
        // 721000 is 12 minutes 1 second.
        QCOMPARE(track->duration, 721000);
        QCOMPARE(track->artist, QStringLiteral("The Berkman Klein Center for Internet & Society"));

        // Parses the same recording directly to learn which address getStreamUrl should return.
        // The check on info must come before the arrow accesses.
        const auto info = YouTubeWebClient::parsePlayer(QJsonDocument::fromJson(fixture("youtube_player_visionos.json")).object());
        QVERIFY(info && info->isPlayable());
        QCOMPARE(info->formats.size(), 8);
        QCOMPARE(info->bestAudio()->itag, 140);
        QVERIFY(!info->hlsManifestUrl.isEmpty());

        const auto stream = QCoro::waitFor(api.getStreamUrl(QStringLiteral("M4gD1WSo5mA")));
        // The answer also holds an HLS manifest address, yet the direct audio address is the one
        // returned.
        QCOMPARE(stream, std::optional<QString>(info->bestAudio()->url));
        QVERIFY(stream->contains("itag=140"));
    }

    // A video the player refuses has no direct stream; yt-dlp is asked next (here: not installed).
    void unplayableVideos_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("status");
        // The status is compared with the parsed answer and also expected in the log line, right
        // after the colon.
        QTest::newRow("music premium") << "youtube_player_unplayable_music_premium.json" << "UNPLAYABLE";
        QTest::newRow("private") << "youtube_player_unplayable_private.json" << "LOGIN_REQUIRED";
    }

    void unplayableVideos() {
        QFETCH(QString, name);
        QFETCH(QString, status);
        TempHome home;
        // Starts the service afresh in this home, so nothing from an earlier test takes part in
        // the fallback.
        YoutubeCookieService::resetInstance();
        YouTubeFake fake;
        fake.player = FakeResponse::json(fixture(name));
        SettingsStore::instance().setString(YoutubeCookieService::kYtDlpPathKey, home.file("no-such-yt-dlp"));
        YouTubeMusicApi api;
        // A refusal still parses: info has a value and only isPlayable() is false.
        const auto info = YouTubeWebClient::parsePlayer(QJsonDocument::fromJson(fixture(name)).object());
        QVERIFY(info && !info->isPlayable());
        QCOMPARE(info->status, status);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[YouTubeMusicApi\\] Video sMJ8bRN2dak not playable: " + status));
        // Both messages must arrive, which shows that the refusal was noted and that yt-dlp was
        // still tried. The setting names a file that does not exist, so that step ends without
        // starting a program.
        QTest::ignoreMessage(QtDebugMsg, "[YoutubeCookieService] yt-dlp not found");
        QVERIFY(!QCoro::waitFor(api.getStreamUrl(QStringLiteral("sMJ8bRN2dak"))).has_value());
        YoutubeCookieService::resetInstance();
    }
};

// Provides the application object whose event loop carries the network traffic while waitFor
// waits.
QTEST_GUILESS_MAIN(YouTubeMusicApiTest)
#include "tst_youtube_music_api.moc"
