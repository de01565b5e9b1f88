/*
 * Tests importing playlists from streaming-service links by running the import service against a
 * loopback HTTP server. The host settings of the services are pointed at that server before a test
 * body runs, so a link keeps its public address while its request lands on a canned answer chosen
 * by path. Tests that import register the answer first, then take the service instance, then wait
 * on its coroutines, and finally compare the resulting playlist and the stored list. Settings,
 * server and service instance are rebuilt around a test, while restarts inside one test check what
 * was written to disk.
 */
#include "core/platform/settings_store.h"
#include "core/library_services/universal_playlist_import_service.h"

#include "loopback_http_server.h"
#include "real_fixtures.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace sorvane;
using test::FakeResponse;
using Service = UniversalPlaylistImportService;

namespace {

// Mimics closing and reopening the app inside one process. The next Service::instance() starts
// without its in-memory list and has to read the stored playlists again. References taken from
// instance() earlier must not be used after this call.
void restartImports()
{
    test::TempHome::restart();
    Service::resetInstance();
}

// Serialises without whitespace, so the result begins with '{'. deezerSpotifyAppleVk() relies on
// that first byte to pick the content type.
QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Pages of the services, in the shapes they are served with, cut down to what the import reads.
const QByteArray kSpotifyEmbed = R"(<!DOCTYPE html><html><head><title>Spotify</title></head><body>
<script id="__NEXT_DATA__" type="application/json">{"props":{"pageProps":{"state":{"data":{"entity":{
"type":"playlist","name":"Дорога домой","uri":"spotify:playlist:37i9dQZF1DXcBWIGoYBM5M","subtitle":"Spotify",
"coverArt":{"sources":[{"url":"https://i.scdn.co/image/small","width":60},{"url":"https://i.scdn.co/image/large","width":640}]},
"trackList":[{"uri":"spotify:track:4uLU6hMCjMI75M1A2tKUQC","title":"Never Gonna Give You Up","subtitle":"Rick Astley","duration":213573,"isExplicit":false},
{"uri":"spotify:episode:xyz","title":"A podcast","subtitle":"Show","duration":1000},
{"uri":"spotify:track:7GhIk7Il098yCjg4BQjzvb","title":"Angel","subtitle":"Massive\u00a0Attack","duration":379533,"isExplicit":true}]}}}}}}</script>
</body></html>)";

// Covers several parsing cases at once. The first ld+json block is a WebSite and has to be passed
// over, the id attribute of the second is unquoted, and the playlist name holds an HTML entity
// inside JSON. The first track has its id as the last path segment and no artist; the second has
// its id in the "i" query parameter and does name an artist.
const QByteArray kApplePage = R"(<html><head>
<script type="application/ld+json">{"@context":"https://schema.org","@type":"WebSite","name":"Apple Music"}</script>
<script id=schema:music-playlist type="application/ld+json">{"@context":"http://schema.org","@type":"MusicPlaylist",
"name":"Chill &amp; Mix","description":"Easy tunes","author":{"@type":"Organization","name":"Apple Music"},
"image":"https://is1-ssl.mzstatic.com/image/cover.jpg",
"track":[{"@type":"MusicRecording","name":"Teardrop","duration":"PT5M30S","url":"https://music.apple.com/us/song/teardrop/1440866781"},
{"@type":"MusicRecording","name":"Porcelain","duration":"PT4M1S","url":"https://music.apple.com/us/album/play/1?i=1440743275","byArtist":[{"@type":"MusicGroup","name":"Moby"}]}]}</script>
</head><body></body></html>)";

// Each data-audio attribute is a JSON array with its quotes HTML-escaped, so it must be unescaped
// before parsing. Going by position, index 0 is the track id, 1 the owner, 3 the title, 4 the
// artist and 5 the length in seconds. The second entry stops after index 5, so later fields are
// optional. The third repeats the ids of the first and must not give a second track.
const QByteArray kVkPage = R"(<html><head><meta property="og:title" content="Летний &quot;плейлист&quot;">
<meta property="og:image" content="https://sun9-1.userapi.com/cover.jpg"></head><body>
<div class="audio_item" data-audio="[456239017,-2001,&quot;&quot;,&quot;Кукла колдуна&quot;,&quot;Король и Шут&quot;,203,0,0,&quot;&quot;,0,0,&quot;&quot;,&quot;[]&quot;,&quot;&quot;,&quot;https://sun9-1.userapi.com/s.jpg,https://sun9-1.userapi.com/b.jpg&quot;]"></div>
<div class="audio_item" data-audio="[456239018,-2001,&quot;&quot;,&quot;Лесник&quot;,&quot;Король и Шут&quot;,190]"></div>
<div class="audio_item" data-audio="[456239017,-2001,&quot;&quot;,&quot;Кукла колдуна&quot;,&quot;Король и Шут&quot;,203]"></div>
</body></html>)";

// Builds the Deezer API answer as an object so that tests can change a field before serialising
// it. The second track lacks a link and an album cover, so both must be optional to the parser.
// The id in the body stays 908622995 whatever link is used, which matters in
// importsSurviveRestartNewestFirst().
QJsonObject deezerPlaylist()
{
    return QJsonObject{
        {"id", 908622995}, {"title", "Rap Bangers"}, {"description", "The hottest"},
        {"picture_xl", "https://e-cdns-images.dzcdn.net/images/playlist/x/1000x1000-000000-80-0-0.jpg"},
        {"creator", QJsonObject{{"id", 2}, {"name", "Deezer Rap Editor"}}},
        {"tracks", QJsonObject{{"data", QJsonArray{
            QJsonObject{{"id", 3135556}, {"title", "Harder, Better, Faster, Stronger"}, {"duration", 224},
                        {"explicit_lyrics", false}, {"link", "https://www.deezer.com/track/3135556"},
                        {"artist", QJsonObject{{"name", "Daft Punk"}}},
                        {"album", QJsonObject{{"title", "Discovery"}, {"cover_xl", "https://e-cdns-images.dzcdn.net/c.jpg"}}}},
            QJsonObject{{"id", 916424}, {"title", "Without Me"}, {"duration", 290}, {"explicit_lyrics", true},
                        {"artist", QJsonObject{{"name", "Eminem"}}}, {"album", QJsonObject{{"title", "The Eminem Show"}}}}}}}}};
}

}  // namespace

// QtTest calls init() and cleanup() around each test function and also around each data row, so no
// row sees playlists, routes or settings left by another. A slot with the _data suffix supplies
// the rows for the slot of the same name.
class TestPlaylistImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The temporary home comes first, because the service and settings created after it must
        // find their files there and not in the user's own profile.
        m_home = std::make_unique<test::TempHome>();
        restartImports();
        m_serverOwner = std::make_unique<test::LoopbackHttpServer>();
        m_server_ = m_serverOwner.get();
        // A failed check here makes QtTest skip the test function, so no test runs without a
        // listening server.
        QVERIFY(m_server_->listen());
        // The URL of "/" ends with a slash. Dropping it gives a bare host prefix, so appending a
        // path such as /playlist/1 doesn't produce a double slash.
        const QString base = m_server_->url("/").toString().chopped(1);
        auto& settings = SettingsStore::instance();
        // One server plays all the services, so routes are told apart by method and path alone. A
        // link whose platform isn't redirected here would reach the real network.
        for (const char* key : {Service::kYouTubeHostKey, Service::kSoundCloudWebHostKey, Service::kDeezerApiHostKey,
                                Service::kYandexApiHostKey, Service::kSpotifyWebHostKey, Service::kAppleMusicHostKey,
                                Service::kVkHostKey})
            settings.setString(key, base);
    }
    void cleanup()
    {
        // The service goes before the server it talks to and the home it stores in, the reverse of
        // the order in init().
        restartImports();
        m_serverOwner.reset();
        m_home.reset();
    }

    void detectPlatform_data();
    void detectPlatform();
    void youTubeRealBrowseWithContinuation();
    void soundCloudPageWithRealPlaylist();
    void yandexPublicPlaylist();
    void deezerSpotifyAppleVk_data();
    void deezerSpotifyAppleVk();
    void failuresGiveNone_data();
    void failuresGiveNone();
    void importsSurviveRestartNewestFirst();

private:
    std::unique_ptr<test::TempHome> m_home;
    std::unique_ptr<test::LoopbackHttpServer> m_serverOwner;
    // Non-owning shortcut to m_serverOwner, usable from init() until cleanup() destroys the
    // server.
    test::LoopbackHttpServer* m_server_ = nullptr;
};

// Rows cover the accepted link forms and near misses. Surrounding spaces are tolerated, as the
// "youtube music" row shows, and Spotify is recognised both as a web link and as a spotify: URI.
void TestPlaylistImport::detectPlatform_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("source");  // -1: none
    QTest::newRow("youtube") << "https://www.youtube.com/playlist?list=PLx" << int(TrackSource::youtube);
    QTest::newRow("youtube music") << " https://music.youtube.com/playlist?list=RDx " << int(TrackSource::youtube);
    QTest::newRow("yandex") << "https://music.yandex.ru/users/music-blog/playlists/2298" << int(TrackSource::yandex);
    QTest::newRow("spotify") << "https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M" << int(TrackSource::spotify);
    QTest::newRow("spotify uri") << "spotify:playlist:37i9dQZF1DXcBWIGoYBM5M" << int(TrackSource::spotify);
    QTest::newRow("soundcloud") << "https://soundcloud.com/a/sets/b" << int(TrackSource::soundCloud);
    QTest::newRow("vk") << "https://vk.com/music/playlist/-2001_1_abc" << int(TrackSource::vk);
    // Deezer and Apple Music are reported as the general sorvane source. After an import, the
    // prefix of the playlist id, deezer_playlist: or apple_playlist:, is what tells them apart.
    QTest::newRow("deezer") << "https://www.deezer.com/ru/playlist/908622995" << int(TrackSource::sorvane);
    QTest::newRow("apple music") << "https://music.apple.com/us/playlist/x/pl.abc" << int(TrackSource::sorvane);
    // The host ends in the text "youtube.com" but isn't a subdomain of it, so matching by plain
    // suffix would wrongly accept this link.
    QTest::newRow("look-alike host") << "https://notyoutube.com/playlist?list=1" << -1;
    // The host and path would be valid for SoundCloud, so only the scheme can cause the rejection.
    QTest::newRow("other scheme") << "ftp://soundcloud.com/a/sets/b" << -1;
    QTest::newRow("empty") << "  " << -1;
}

void TestPlaylistImport::detectPlatform()
{
    QFETCH(QString, link);
    QFETCH(int, source);
    const auto detected = Service::detectPlatform(link);
    // Folds "no platform" into -1 so that one int column can express both outcomes.
    QCOMPARE(detected ? int(*detected) : -1, source);
}

// Checks that a playlist split over two answers is joined into one. The handler tells the first
// request from the follow-up by its body, since both are posted to the same path.
void TestPlaylistImport::youTubeRealBrowseWithContinuation()
{
    SORVANE_REQUIRE_REAL_FIXTURE("youtube/youtube_browse_playlist.json");
    SORVANE_REQUIRE_REAL_FIXTURE("youtube/youtube_browse_playlist_continuation.json");
    const QByteArray first = test::readRealFixture("youtube/youtube_browse_playlist.json");
    const QByteArray next = test::readRealFixture("youtube/youtube_browse_playlist_continuation.json");
    int continuations = 0;
    m_server_->route("POST", "/youtubei/v1/browse", [&](const test::RecordedRequest& request) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        // The browse id is the list id from the link with "VL" in front: PLMC9... is requested as
        // VLPLMC9...
        if (body.value("browseId").toString() == "VLPLMC9KNkIncKtPzgY-5rmhvj7fax8fdxoj")
            return FakeResponse::json(first);
        // The counter only advances for requests that carry a continuation. The first gets the
        // second page; a further one falls through to the empty object, which holds no tracks and
        // no token, so paging ends.
        if (body.contains("continuation") && continuations++ == 0)
            return FakeResponse::json(next);
        return FakeResponse::json("{}");
    });
    auto& service = Service::instance();
    QCoro::waitFor(service.init());
    const auto playlist = QCoro::waitFor(
        service.importPlaylist("https://www.youtube.com/playlist?list=PLMC9KNkIncKtPzgY-5rmhvj7fax8fdxoj"));
    QVERIFY(playlist);
    // The expected size comes from the service's own page parser, so this checks that both pages
    // were fetched and joined without loss. Whether a track is parsed correctly is checked
    // separately on the first one below.
    const qsizetype expected = Service::youTubeTracks(QJsonDocument::fromJson(first).object()).size()
        + Service::youTubeTracks(QJsonDocument::fromJson(next).object()).size();
    QCOMPARE(playlist->tracks.size(), expected);
    QCOMPARE(playlist->id, QStringLiteral("youtube_playlist:PLMC9KNkIncKtPzgY-5rmhvj7fax8fdxoj"));
    QCOMPARE(playlist->title, QStringLiteral("Pop Music Playlist - Timeless Pop Songs (Updated Weekly 2026)"));
    QCOMPARE(playlist->source, TrackSource::youtube);
    const Track firstTrack = playlist->tracks.first();
    QCOMPARE(firstTrack.id, QStringLiteral("youtube:euCqAq6BRa4"));
    QCOMPARE(firstTrack.title, QStringLiteral("DJ Snake - Let Me Love You ft. Justin Bieber"));
    QCOMPARE(firstTrack.artist, QStringLiteral("DJ Snake"));
    QCOMPARE(firstTrack.duration, 206000);
    QCOMPARE(firstTrack.artworkUrl, QStringLiteral("https://i.ytimg.com/vi/euCqAq6BRa4/hqdefault.jpg"));
    // The first recorded request is the initial browse call, which must identify itself as the WEB
    // client.
    const auto sent = m_server_->requestsTo("/youtubei/v1/browse").first();
    QCOMPARE(QJsonDocument::fromJson(sent.body).object().value("context").toObject().value("client").toObject()
                 .value("clientName").toString(), QStringLiteral("WEB"));
}

void TestPlaylistImport::soundCloudPageWithRealPlaylist()
{
    SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/playlist_compact.json");
    const QByteArray playlistJson = test::readRealFixture("soundcloud/playlist_compact.json").trimmed();
    // Wraps the playlist in the hydration array of a web page. An entry of another kind, whose
    // data is a string and not an object, comes first, so the service has to select by the
    // "hydratable" name and not by position.
    const QByteArray page = "<html><body><script>window.__sc_hydration = [{\"hydratable\":\"anonymousId\",\"data\":\"1-2\"},"
                            "{\"hydratable\":\"playlist\",\"data\":" + playlistJson + "}];</script></body></html>";
    m_server_->route("GET", "/biggie/sets/the-perfect-luv-tape", FakeResponse::text(page, "text/html; charset=utf-8"));
    auto& service = Service::instance();
    QCoro::waitFor(service.init());
    const auto playlist = QCoro::waitFor(service.importPlaylist("https://soundcloud.com/biggie/sets/the-perfect-luv-tape"));
    QVERIFY(playlist);
    QCOMPARE(playlist->id, QStringLiteral("soundcloud_playlist:246349810"));
    QCOMPARE(playlist->source, TrackSource::soundCloud);
    // The service must ask for the 500x500 artwork variant, whatever size the playlist data names.
    QVERIFY(playlist->artworkUrl.endsWith("-t500x500.jpg"));
    QVERIFY(!playlist->tracks.isEmpty());
    for (const Track& track : playlist->tracks) {
        QVERIFY(track.id.startsWith("sc:"));
        QVERIFY(!track.title.isEmpty());
    }
}

void TestPlaylistImport::yandexPublicPlaylist()
{
    SORVANE_REQUIRE_REAL_FIXTURE("yandex/get_track_massive_attack_angel.json");
    // The recorded answer holds an array of tracks under "result". Its first element is reused
    // below as the single track of a hand-made playlist.
    const QJsonObject realTrack = QJsonDocument::fromJson(test::readRealFixture("yandex/get_track_massive_attack_angel.json"))
                                      .object().value("result").toArray().first().toObject();
    const QJsonObject answer{{"result", QJsonObject{
        {"kind", 2298}, {"title", "Trip-hop"}, {"owner", QJsonObject{{"login", "music-blog"}, {"name", "Яндекс Музыка"}}},
        {"cover", QJsonObject{{"type", "pic"}, {"uri", "avatars.yandex.net/get-music-user-playlist/1/%%"}}},
        {"tracks", QJsonArray{QJsonObject{{"id", realTrack.value("id")}, {"track", realTrack}}}}}}};
    m_server_->route("GET", "/users/music-blog/playlists/2298", FakeResponse::json(json(answer)));
    auto& service = Service::instance();
    QCoro::waitFor(service.init());
    const auto playlist = QCoro::waitFor(service.importPlaylist("https://music.yandex.ru/users/music-blog/playlists/2298"));
    QVERIFY(playlist);
    // The id joins the owner's login and the playlist number, music-blog and 2298, because the
    // number is part of a user's path and isn't enough alone.
    QCOMPARE(playlist->id, QStringLiteral("yandex_playlist:music-blog_2298"));
    QCOMPARE(playlist->author, QStringLiteral("Яндекс Музыка"));
    QCOMPARE(playlist->artworkUrl, QStringLiteral("https://avatars.yandex.net/get-music-user-playlist/1/400x400"));
    QCOMPARE(playlist->tracks.size(), 1);
    const Track track = playlist->tracks.first();
    QVERIFY(track.id.startsWith("ym:"));
    QCOMPARE(track.source, TrackSource::yandex);
    QCOMPARE(track.artist, QStringLiteral("Massive Attack"));
    QCOMPARE(track.album, QStringLiteral("Mezzanine"));
    // The artist id travels in the track's extra data, so it has to survive the conversion from
    // the service's own format.
    QCOMPARE(track.extra.value("artistId").toLongLong(), 12662);
    QVERIFY(track.highResArtworkUrl().endsWith("/400x400"));
}

// A row pairs the public link with the path the service must request, which can differ from the
// path in the link. The remaining columns hold the answer and the values expected from it.
void TestPlaylistImport::deezerSpotifyAppleVk_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QString>("artwork");
    QTest::addColumn<QStringList>("trackIds");
    QTest::addColumn<QString>("firstArtist");
    QTest::addColumn<qint64>("firstDuration");
    // The locale segment and the query are dropped on the way to the API path. Deezer gives
    // lengths in seconds while tracks hold milliseconds, so 224 becomes 224000.
    QTest::newRow("deezer") << "https://www.deezer.com/ru/playlist/908622995?utm=x" << "/playlist/908622995"
                            << json(deezerPlaylist()) << "deezer_playlist:908622995" << "Rap Bangers"
                            << "Deezer Rap Editor"
                            << "https://e-cdns-images.dzcdn.net/images/playlist/x/1000x1000-000000-80-0-0.jpg"
                            << QStringList{"deezer:3135556", "deezer:916424"} << "Daft Punk" << qint64(224000);
    // The embed page is requested instead of the page in the link. Of the two covers, the 640 wide
    // one must win over the 60 wide one, and the podcast episode in the track list is left out, so
    // three entries give two ids. Spotify's durations are already milliseconds and pass through
    // unchanged.
    QTest::newRow("spotify") << "https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M?si=abc"
                             << "/embed/playlist/37i9dQZF1DXcBWIGoYBM5M" << kSpotifyEmbed
                             << "spotify_playlist:37i9dQZF1DXcBWIGoYBM5M" << "Дорога домой" << "Spotify"
                             << "https://i.scdn.co/image/large"
                             << QStringList{"sp:4uLU6hMCjMI75M1A2tKUQC", "sp:7GhIk7Il098yCjg4BQjzvb"} << "Rick Astley"
                             << qint64(213573);
    // PT5M30S is 5 * 60 + 30 = 330 seconds, hence 330000. The first artist is empty because that
    // recording has no byArtist; the playlist's author must not be used to fill it.
    QTest::newRow("apple music") << "https://music.apple.com/us/playlist/chill-mix/pl.u-abc" << "/us/playlist/chill-mix/pl.u-abc"
                                 << kApplePage << "apple_playlist:pl.u-abc" << "Chill & Mix" << "Apple Music"
                                 << "https://is1-ssl.mzstatic.com/image/cover.jpg"
                                 << QStringList{"apple:1440866781", "apple:1440743275"} << "" << qint64(330000);
    // Three audio items give two ids, since the third repeats the first. Track ids put the owner
    // before the audio id, as in -2001_456239017. The page names no author, so that field stays
    // empty.
    QTest::newRow("vk") << "https://vk.com/music/playlist/-2001_5_hash" << "/music/playlist/-2001_5_hash" << kVkPage
                        << "vk_playlist:-2001_5_hash" << "Летний \"плейлист\"" << ""
                        << "https://sun9-1.userapi.com/cover.jpg"
                        << QStringList{"vk:-2001_456239017", "vk:-2001_456239018"} << "Король и Шут" << qint64(203000);
}

// Runs one import per row and compares playlist fields, the track ids in order and details of the
// first track. An answer is registered for the expected path only, so a request to another path
// doesn't get this body.
void TestPlaylistImport::deezerSpotifyAppleVk()
{
    QFETCH(QString, link);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, id);
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(QString, artwork);
    QFETCH(QStringList, trackIds);
    QFETCH(QString, firstArtist);
    QFETCH(qint64, firstDuration);
    m_server_->route("GET", path, FakeResponse::text(body, body.startsWith('{') ? "application/json" : "text/html"));
    auto& service = Service::instance();
    QCoro::waitFor(service.init());
    const auto playlist = QCoro::waitFor(service.importPlaylist(link));
    QVERIFY(playlist);
    QCOMPARE(playlist->id, id);
    QCOMPARE(playlist->title, title);
    QCOMPARE(playlist->author, author);
    QCOMPARE(playlist->artworkUrl, artwork);
    QStringList ids;
    for (const Track& track : playlist->tracks)
        ids << track.id;
    QCOMPARE(ids, trackIds);
    QCOMPARE(playlist->tracks.first().artist, firstArtist);
    QCOMPARE(playlist->tracks.first().duration, firstDuration);
    // A finished import must also appear in the service's own list, not just in the returned
    // value.
    QCOMPARE(service.playlists().first().id, id);
}

// Rows range from links that can't be resolved to answers that can't be used. In the latter the
// link itself is valid, so the failure has to come from the status or the body.
void TestPlaylistImport::failuresGiveNone_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty link") << "" << 200 << QByteArray();
    QTest::newRow("unknown service") << "https://example.com/playlist/1" << 200 << QByteArray();
    QTest::newRow("youtube link without list") << "https://www.youtube.com/watch?v=abc" << 200 << QByteArray("{}");
    // Deezer reports this error with status 200, so checking the HTTP status isn't enough; the
    // body has to be inspected for playlist data.
    QTest::newRow("deezer error answer") << "https://www.deezer.com/playlist/1" << 200
                                         << QByteArray(R"({"error":{"type":"DataException","code":800}})");
    QTest::newRow("server error") << "https://www.deezer.com/playlist/1" << 503 << QByteArray("down");
    QTest::newRow("page without data") << "https://music.apple.com/us/playlist/x/pl.1" << 200 << QByteArray("<html></html>");
    QTest::newRow("not json") << "https://music.yandex.ru/users/u/playlists/3" << 200 << QByteArray("<html>");
}

void TestPlaylistImport::failuresGiveNone()
{
    QFETCH(QString, link);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // The fallback answers whatever path is asked for, so rows need no path column. It captures
    // status and body by reference, which holds because the import is awaited before this function
    // returns.
    m_server_->setFallback([&](const test::RecordedRequest&) {
        FakeResponse response = FakeResponse::text(body, "application/json");
        response.status = status;
        return response;
    });
    auto& service = Service::instance();
    QCoro::waitFor(service.init());
    QSignalSpy changed(&service, &Service::changed);
    // QtTest fails the test if an announced message never arrives, so this also requires a debug
    // line for each failed non-empty link. An empty link is exempt.
    if (!link.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[UniversalPlaylistImportService\\] "));
    QVERIFY(!QCoro::waitFor(service.importPlaylist(link)));
    // A failed import must leave no trace: no change signal and no entry in the list.
    QCOMPARE(changed.count(), 0);
    QVERIFY(service.playlists().isEmpty());
}

// Covers order, replacement and persistence over two restarts. The host settings written in init()
// have to survive them too, as the third playlist is still fetched from the loopback server.
void TestPlaylistImport::importsSurviveRestartNewestFirst()
{
    m_server_->route("GET", "/playlist/1", FakeResponse::json(json(deezerPlaylist())));
    // Both answers carry the same id in their body, yet they must become separate playlists. The
    // stored id therefore has to come from the link, giving deezer_playlist:1 and
    // deezer_playlist:2.
    QJsonObject second = deezerPlaylist();
    second["title"] = "Second";
    m_server_->route("GET", "/playlist/2", FakeResponse::json(json(second)));
    auto& service = Service::instance();
    QCoro::waitFor(service.init());
    QVERIFY(QCoro::waitFor(service.importPlaylist("https://www.deezer.com/playlist/1")));
    QVERIFY(QCoro::waitFor(service.importPlaylist("https://www.deezer.com/playlist/2")));
    QVERIFY(QCoro::waitFor(service.importPlaylist("https://www.deezer.com/playlist/1")));  // moves to the front
    // Three imports leave two entries, because importing link 1 again replaces its earlier entry.
    QCOMPARE(service.playlists().size(), 2);

    restartImports();
    auto& reloaded = Service::instance();
    // The spy is attached before init(), since loading the stored playlists is what emits the
    // signal. Both playlists arrive with a single change.
    QSignalSpy changed(&reloaded, &Service::changed);
    QCoro::waitFor(reloaded.init());
    QCOMPARE(changed.count(), 1);
    const auto playlists = reloaded.playlists();
    QCOMPARE(playlists.size(), 2);
    QCOMPARE(playlists.first().id, QStringLiteral("deezer_playlist:1"));
    QCOMPARE(playlists.last().title, QStringLiteral("Second"));
    QCOMPARE(playlists.first().tracks.size(), 2);
    QCOMPARE(playlists.first().source, TrackSource::sorvane);
    QCOMPARE(playlists.first().sourceUrl, QStringLiteral("https://www.deezer.com/playlist/1"));
    // Kept in a file of their own, never in the settings.
    QVERIFY(!SettingsStore::instance().contains(Service::kPlaylistsKey));

    // An import before the store was read keeps what is stored.
    QJsonObject third = deezerPlaylist();
    third["title"] = "Third";
    m_server_->route("GET", "/playlist/3", FakeResponse::json(json(third)));
    // This time init() is deliberately not awaited before the import. The result must be three
    // playlists: the two on disk plus the new one, not a list overwritten with just the third.
    restartImports();
    QVERIFY(QCoro::waitFor(Service::instance().importPlaylist("https://www.deezer.com/playlist/3")));
    QCOMPARE(Service::instance().playlists().size(), 3);
}

QTEST_GUILESS_MAIN(TestPlaylistImport)
#include "test_playlist_import.moc"
