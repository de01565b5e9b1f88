/*
 * Exercises client id discovery, the SoundCloud API client and the sign-in service together
 * against one loopback server that plays recorded answers. The usual order is TempHome, then
 * SoundCloudFake, then ClientIdProvider, then AuthService and SoundCloudApi, which hold a pointer
 * to the provider and so must not outlive it. A request takes its client id from the provider,
 * which reads it from the settings or finds it through the web page and a script bundle; a 401
 * sends it back there. Tests judge by the results, by the requests the server recorded and by the
 * expected log lines. Settings, secrets and the host-rewrite hook are process-wide, hence a fresh
 * home and a fresh fake in each test.
 */
#include "core/auth/auth_service.h"
#include "core/web_clients/client_id_provider.h"
#include "core/web_clients/soundcloud_api.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/platform/http_client.h"
#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"
#include "loopback_http_server.h"
#include "real_fixtures.h"
#include "temp_home.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <QCoroTask>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The web client id written in the recorded application bundle.
const QString kClientId = QStringLiteral("CkCiIyf14rHi27fhk7HxhPOzc85okfSJ");
// Has to equal the path of a script address in the recorded home page, because discovery follows
// that address and the hook changes the scheme, host and port but not the path.
const QString kBundlePath = QStringLiteral("/assets/53-a49d47cd.js");

QByteArray fixture(const QString& name) { return readRealFixture(QStringLiteral("soundcloud/") + name); }

// A missing or broken fixture gives an empty object, so an expected list built from it would be
// empty as well.
QJsonObject fixtureObject(const QString& name) { return QJsonDocument::fromJson(fixture(name)).object(); }

// The recorded SoundCloud web page and API, both served by one loopback server. The page's script
// addresses point at SoundCloud's asset host, which the host-rewrite hook sends to the same server.
struct SoundCloudFake {
    LoopbackHttpServer server;
    // Read at the time of each request, so a test may change it before or after the routes are
    // set.
    QString acceptedClientId = kClientId;

    SoundCloudFake() {
        QVERIFY(server.listen());
        auto& settings = SettingsStore::instance();
        settings.setString(QString::fromLatin1(WebServiceHosts::kSoundCloudApiKey), server.url(QString()).toString());
        settings.setString(QString::fromLatin1(WebServiceHosts::kSoundCloudWebKey), server.url(QString()).toString());
        const quint16 port = server.port();
        // The hook is global to the HTTP client. It captures the port by value, so it does not
        // refer to this object.
        HttpClientFactory::setHostRewriteHook([port](const QUrl& url) {
            // Addresses on other hosts pass through untouched, among them the loopback ones
            // written to the settings above.
            if (url.host() != QLatin1String("a-v2.sndcdn.com") && url.host() != QLatin1String("dwt.soundcloud.com")) return url;
            QUrl local = url;
            local.setScheme(QStringLiteral("http"));
            local.setHost(QStringLiteral("127.0.0.1"));
            local.setPort(port);
            return local;
        });
        server.route("GET", "/", FakeResponse::text(fixture("homepage.html"), "text/html; charset=utf-8"));
        server.route("GET", kBundlePath,
                     FakeResponse::text("(()=>{var e={" + fixture("asset_53_clientid_excerpt.txt") + "}})();",
                                        "application/javascript"));
    }
    // Without this, later tests would have their asset requests sent to the port of a server that
    // is gone.
    ~SoundCloudFake() { HttpClientFactory::setHostRewriteHook({}); }

    // An API route that answers 401 to any other client id, as SoundCloud does.
    void api(const QString& path, const QByteArray& body, int status = 200) {
        // The handler keeps a pointer to this object, so the fake must stay where it was built.
        // The body is copied. A route set again for the same path replaces the old answer, which
        // several tests rely on.
        server.route("GET", path, [this, body, status](const RecordedRequest& request) {
            if (request.query.queryItemValue(QStringLiteral("client_id")) != acceptedClientId)
                return FakeResponse::withStatus(401, "{}");
            return FakeResponse::json(body, status);
        });
    }
    // Each discovery begins with the home page, so this number counts discoveries.
    int pageLoads() const { return static_cast<int>(server.requestsTo(QStringLiteral("/")).size()); }
};

}  // namespace

class SoundCloudApiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/homepage.html"); }

    void discoversClientIdOnceAndCachesIt() {
        TempHome home;
        SoundCloudFake fake;
        ClientIdProvider provider;
        // Two callers at once share one discovery.
        auto first = provider.clientId();
        auto second = provider.clientId();
        // A task can be moved but not copied, and waitFor takes it over.
        QCOMPARE(QCoro::waitFor(std::move(first)), kClientId);
        QCOMPARE(QCoro::waitFor(std::move(second)), kClientId);
        QCOMPARE(fake.pageLoads(), 1);
        QCOMPARE(fake.server.requestsTo(kBundlePath).size(), 1);

        // A new provider (a restart) reads the cached id without touching the site.
        TempHome::restart();
        SettingsStore::instance();
        ClientIdProvider again;
        QCOMPARE(QCoro::waitFor(again.clientId()), kClientId);
        // Still the one page load from before the restart.
        QCOMPARE(fake.pageLoads(), 1);
    }

    void clientIdDiscoveryFailures_data() {
        QTest::addColumn<FakeResponse>("page");
        // Set for the row where the page itself is fine but the script it names is gone, which
        // fails one step later than the others.
        QTest::addColumn<bool>("bundleMissing");
        QTest::newRow("page 500") << FakeResponse::withStatus(500) << false;
        QTest::newRow("page 429") << FakeResponse::withStatus(429) << false;
        QTest::newRow("page without scripts") << FakeResponse::text("<html><body>nothing</body></html>", "text/html") << false;
        QTest::newRow("bundles missing") << FakeResponse::text(fixture("homepage.html"), "text/html") << true;
        FakeResponse hung;
        hung.stall = true;
        QTest::newRow("page hangs") << hung << false;
        // The page redirects to itself, so the client must give up by its redirect or time limit.
        QTest::newRow("redirect loop") << FakeResponse::redirect("/") << false;
    }

    void clientIdDiscoveryFailures() {
        QFETCH(FakeResponse, page);
        QFETCH(bool, bundleMissing);
        TempHome home;
        SoundCloudFake fake;
        // Replaces the recorded home page that the fake's constructor routed.
        fake.server.route("GET", "/", page);
        if (bundleMissing) fake.server.route("GET", kBundlePath, FakeResponse::withStatus(404));
        ClientIdProvider provider;
        // Keeps the hanging row short; the provider's own limit ends it.
        provider.setRequestTimeoutMs(1500);
        // Only the prefix is compared, because each row fails for a different reason.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\\[ClientIdProvider\\] ")));
        QCOMPARE(QCoro::waitFor(provider.clientId()), QString());
        // A failed discovery leaves no entry behind. An empty id stored here would be taken for a
        // known one after a restart.
        QVERIFY(!SettingsStore::instance().contains(QString::fromLatin1(ClientIdProvider::kSettingsKey)));

        // Without a client id no API request is sent.
        SoundCloudApi api(&provider, nullptr);
        // A second provider message is awaited because the failure is not remembered: the search
        // makes the provider try again.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\\[ClientIdProvider\\] ")));
        QTest::ignoreMessage(QtDebugMsg, "Search tracks error: no client id");
        QVERIFY(QCoro::waitFor(api.searchTracks(QStringLiteral("x"), 5)).isEmpty());
        QVERIFY(fake.server.requestsTo(QStringLiteral("/search/tracks")).isEmpty());
    }

    // A cached id that SoundCloud no longer accepts is replaced from the web page and the request repeated.
    void staleClientIdIsRenewedAfter401() {
        TempHome home;
        // Stored before the provider exists, so the provider begins with an id the fake refuses.
        SettingsStore::instance().setString(QString::fromLatin1(ClientIdProvider::kSettingsKey), QStringLiteral("staleid0000000000000000000000000"));
        SoundCloudFake fake;
        fake.api(QStringLiteral("/search/tracks"), fixture("search_tracks.json"));
        ClientIdProvider provider;
        SoundCloudApi api(&provider, nullptr);
        const auto tracks = QCoro::waitFor(api.searchTracks(QStringLiteral("lill uzi vert"), 10));
        QCOMPARE(tracks.size(), 10);
        const auto calls = fake.server.requestsTo(QStringLiteral("/search/tracks"));
        // First call with the old id, answered 401; then one discovery and the second call with
        // the new id.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls[0].query.queryItemValue(QStringLiteral("client_id")), QStringLiteral("staleid0000000000000000000000000"));
        QCOMPARE(calls[1].query.queryItemValue(QStringLiteral("client_id")), kClientId);
        // The new id is also written back, so the next start does not repeat the refused call.
        QCOMPARE(SettingsStore::instance().getString(QString::fromLatin1(ClientIdProvider::kSettingsKey)), kClientId);
    }

    // Several requests refused at once share one look at the web page.
    void concurrentRefusalsShareOneDiscovery() {
        TempHome home;
        SettingsStore::instance().setString(QString::fromLatin1(ClientIdProvider::kSettingsKey), QStringLiteral("staleid0000000000000000000000000"));
        SoundCloudFake fake;
        fake.api(QStringLiteral("/search/tracks"), fixture("search_tracks.json"));
        fake.api(QStringLiteral("/search/users"), fixture("search_users.json"));
        fake.api(QStringLiteral("/tracks/135535700/related"), fixture("track_related.json"));
        ClientIdProvider provider;
        SoundCloudApi api(&provider, nullptr);
        // The three calls are started before any is waited for, so they go out with the stale id
        // and are refused close together. Waiting for each in turn would let the first one renew
        // the id and prove nothing.
        auto tracks = api.searchTracks(QStringLiteral("a"), 10);
        auto users = api.searchUsers(QStringLiteral("a"), 10);
        auto related = api.getRelatedTracks(135535700, 10);
        QCOMPARE(QCoro::waitFor(std::move(tracks)).size(), 10);
        // The fake ignores the limit and sends the whole recording, so the expected size comes
        // from the fixture.
        QCOMPARE(QCoro::waitFor(std::move(users)).size(), fixtureObject("search_users.json").value("collection").toArray().size());
        // The recording holds six related tracks, fewer than the ten asked for.
        QCOMPARE(QCoro::waitFor(std::move(related)).size(), 6);
        QCOMPARE(fake.pageLoads(), 1);
    }

    // When the renewed id is refused as well, the call ends after one retry.
    void persistent401EndsAfterOneRetry() {
        TempHome home;
        SettingsStore::instance().setString(QString::fromLatin1(ClientIdProvider::kSettingsKey), QStringLiteral("staleid0000000000000000000000000"));
        SoundCloudFake fake;
        // Matches neither the stored id nor the one in the bundle, so the request fails before and
        // after the renewal.
        fake.acceptedClientId = QStringLiteral("neither");
        fake.api(QStringLiteral("/search/tracks"), fixture("search_tracks.json"));
        ClientIdProvider provider;
        SoundCloudApi api(&provider, nullptr);
        // Discovery itself succeeds; it is the search that reports the 401.
        QTest::ignoreMessage(QtDebugMsg, "[ClientIdProvider] Client id discovered");
        QTest::ignoreMessage(QtDebugMsg, "Search tracks error: HTTP 401");
        QVERIFY(QCoro::waitFor(api.searchTracks(QStringLiteral("x"), 10)).isEmpty());
        // Exactly two: the first try and one repeat. A third would mean the client loops on a
        // refused id.
        QCOMPARE(fake.server.requestsTo(QStringLiteral("/search/tracks")).size(), 2);
    }

    // A 401 caused by a rejected token (an expired or mistyped one on /me) says so and leaves the
    // working client id in place, also when the web page cannot be read at that moment.
    void rejectedTokenKeepsClientId_data() {
        QTest::addColumn<bool>("pageReadable");
        // The texts differ because the reason can be told only when the page is readable: it names
        // the id already in use, so the id is good and the token must be at fault. Otherwise the
        // plain status is reported.
        QTest::addColumn<QString>("error");
        QTest::newRow("page names the same id") << true << "Token verification error: HTTP 401, the token was refused";
        QTest::newRow("page unreadable now") << false << "Token verification error: HTTP 401";
    }
    void rejectedTokenKeepsClientId() {
        QFETCH(bool, pageReadable);
        QFETCH(QString, error);
        TempHome home;
        SettingsStore::instance().setString(QString::fromLatin1(ClientIdProvider::kSettingsKey), kClientId);
        SoundCloudFake fake;
        if (!pageReadable) fake.server.route("GET", "/", FakeResponse::withStatus(503));
        // Routed directly and not through api(), so the 401 comes back whatever client id is sent.
        fake.server.route("GET", "/me", FakeResponse::withStatus(401, "{}"));
        fake.api(QStringLiteral("/search/tracks"), fixture("search_tracks.json"));
        ClientIdProvider provider;
        AuthService auth(&provider);
        // Expected only in the row where the page is down, as an ignored message that never comes
        // fails the test.
        if (!pageReadable) QTest::ignoreMessage(QtDebugMsg, "[ClientIdProvider] Web page error: HTTP 503");
        QTest::ignoreMessage(QtDebugMsg, error.toUtf8().constData());
        QVERIFY(!QCoro::waitFor(auth.setToken(QStringLiteral("expired-token"))));
        // Both the copy in memory and the stored one are checked; losing either would break the
        // search below or the next start.
        QCOMPARE(provider.cachedClientId(), kClientId);
        QCOMPARE(SettingsStore::instance().getString(QString::fromLatin1(ClientIdProvider::kSettingsKey)), kClientId);
        // Searching and streaming go on with the id.
        SoundCloudApi api(&provider, &auth);
        QCOMPARE(QCoro::waitFor(api.searchTracks(QStringLiteral("x"), 10)).size(), 10);
    }

    // The OAuth token and the DataDome cookie go only to SoundCloud's own API host: a track record from
    // outside may name any address as a transcoding.
    void signInGoesOnlyToTheApiHost_data() {
        // Names the part of the address that differs from the configured API host; the test builds
        // the address from it.
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("fetched");
        QTest::newRow("the API host") << "api" << true;
        QTest::newRow("another host") << "other" << false;
        QTest::newRow("the API host on another port") << "port" << false;
        QTest::newRow("the API host over another scheme") << "scheme" << false;
    }
    void signInGoesOnlyToTheApiHost() {
        QFETCH(QString, where);
        QFETCH(bool, fetched);
        TempHome home;
        SettingsStore::instance().setString(QString::fromLatin1(ClientIdProvider::kSettingsKey), kClientId);
        SoundCloudFake fake;
        // A second server that must never be contacted, in any row.
        LoopbackHttpServer elsewhere;
        QVERIFY(elsewhere.listen());
        fake.server.route("GET", "/me", FakeResponse::json(fixture("user.json")));
        const auto streamAnswer = FakeResponse::json(fixture("media_stream_progressive.json"));
        fake.server.route("GET", "/media/*", streamAnswer);
        // It would give a good answer too, so a request that went there by mistake would end in a
        // stream and a recorded request, not in a quiet failure.
        elsewhere.route("GET", "/media/*", streamAnswer);
        ClientIdProvider provider;
        AuthService auth(&provider);
        // Cookie text supplies both values at once: the token and the DataDome cookie that the
        // checks below look for.
        QVERIFY(QCoro::waitFor(auth.setToken(QStringLiteral("oauth_token=secret-token; datadome=dd-cookie"))));

        QString base = fake.server.url(QString()).toString();
        // The other name for loopback reaches the same machine, yet it is a different host to the
        // client. The port row keeps the host and changes the port alone.
        if (where == "other") base = QStringLiteral("http://localhost:%1").arg(elsewhere.port());
        if (where == "port") base = QStringLiteral("http://127.0.0.1:%1").arg(elsewhere.port());
        if (where == "scheme") base.replace("http://", "https://");
        QJsonObject record = fixtureObject("resolve_track_cc_opus.json");
        QJsonObject media = record.value("media").toObject();
        QJsonArray transcodings;
        QJsonObject progressive;
        // Keeps the progressive entry of the recording with its format data, so the changed
        // address is what decides between fetched and refused.
        for (const QJsonValue& t : media.value("transcodings").toArray())
            if (t.toObject().value("format").toObject().value("protocol").toString() == "progressive") progressive = t.toObject();
        progressive.insert("url", base + "/media/soundcloud:tracks:1/x/stream/progressive");
        // It becomes the single transcoding. With others left in the list a refused address would
        // be followed by the next one and the result would say nothing.
        transcodings.append(progressive);
        media.insert("transcodings", transcodings);
        record.insert("media", media);
        const auto track = SoundCloudTrack::fromJson(record);
        QVERIFY(track.has_value());

        SoundCloudApi api(&provider, &auth);
        if (!fetched) {
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[SoundCloudApi\\] Transcoding on another host refused"));
        }
        const auto stream = QCoro::waitFor(api.getStreamUrl(*track));
        QCOMPARE(stream.has_value(), fetched);
        // Holds for each row, also for the one where the stream is fetched.
        QVERIFY(elsewhere.requests().isEmpty());
        if (fetched) {
            const auto request = fake.server.requestsTo(QStringLiteral("/media/*")).value(0);
            // The token is sent with the OAuth scheme word, and the cookie header holds the
            // DataDome value alone, without the oauth_token part of the pasted text.
            QCOMPARE(request.header("Authorization"), QByteArray("OAuth secret-token"));
            QCOMPARE(request.header("Cookie"), QByteArray("datadome=dd-cookie"));
        } else {
            // Refused means not sent at all, not sent without the sign-in.
            QVERIFY(fake.server.requestsTo(QStringLiteral("/media/*")).isEmpty());
        }
    }

    void searchesReadRecordedAnswers() {
        TempHome home;
        SoundCloudFake fake;
        fake.api(QStringLiteral("/search/tracks"), fixture("search_tracks.json"));
        fake.api(QStringLiteral("/search/users"), fixture("search_users.json"));
        fake.api(QStringLiteral("/search/playlists"), fixture("search_playlists.json"));
        ClientIdProvider provider;
        SoundCloudApi api(&provider, nullptr);

        const auto tracks = QCoro::waitFor(api.searchTracks(QStringLiteral("lill uzi vert"), 10));
        const QJsonArray expected = fixtureObject("search_tracks.json").value("collection").toArray();
        // The sizes are compared first; the loop below then indexes both lists by the same number.
        QCOMPARE(tracks.size(), expected.size());
        for (int i = 0; i < tracks.size(); ++i) {
            QCOMPARE(tracks[i].id, expected[i].toObject().value("id").toInteger());
            QCOMPARE(tracks[i].title, expected[i].toObject().value("title").toString());
        }
        // The track keeps its original JSON, since the stream lookup later reads the transcodings
        // from it.
        QVERIFY(!tracks[0].raw.value("media").toObject().value("transcodings").toArray().isEmpty());
        const auto request = fake.server.requestsTo(QStringLiteral("/search/tracks")).value(0);
        // Decoded before comparing, because the spaces travel in encoded form.
        QCOMPARE(request.query.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("lill uzi vert"));
        QCOMPARE(request.query.queryItemValue("limit"), QStringLiteral("10"));
        // The first page is asked for explicitly with offset 0.
        QCOMPARE(request.query.queryItemValue("offset"), QStringLiteral("0"));

        const auto users = QCoro::waitFor(api.searchUsers(QStringLiteral("lill uzi vert"), 10));
        const QJsonArray expectedUsers = fixtureObject("search_users.json").value("collection").toArray();
        QCOMPARE(users.size(), expectedUsers.size());
        QCOMPARE(users[0].username, expectedUsers[0].toObject().value("username").toString());
        QCOMPARE(users[0].id, expectedUsers[0].toObject().value("id").toInteger());

        const auto playlists = QCoro::waitFor(api.searchPlaylists(QStringLiteral("lill uzi vert"), 10));
        const QJsonArray expectedPlaylists = fixtureObject("search_playlists.json").value("collection").toArray();
        QCOMPARE(playlists.size(), expectedPlaylists.size());
        QCOMPARE(playlists[0].title, expectedPlaylists[0].toObject().value("title").toString());
        QCOMPARE(playlists[0].trackCount, expectedPlaylists[0].toObject().value("track_count").toInteger());
    }

    // SoundCloud sends the first tracks of a playlist whole and only the ids of the rest.
    void playlistIsCompletedFromTrackIds() {
        TempHome home;
        SoundCloudFake fake;
        // Five tracks of this recording are whole and five are ids, so one more request is needed
        // to complete the ten.
        fake.api(QStringLiteral("/playlists/246349810"), fixture("playlist_compact.json"));
        fake.api(QStringLiteral("/tracks"), fixture("tracks_by_ids.json"));
        ClientIdProvider provider;
        SoundCloudApi api(&provider, nullptr);
        const auto playlist = QCoro::waitFor(api.getPlaylist(246349810));
        QVERIFY(playlist.has_value());
        QCOMPARE(playlist->id, 246349810);
        QCOMPARE(playlist->trackCount, 10);
        QCOMPARE(playlist->tracks.size(), 10);
        const QJsonArray order = fixtureObject("playlist_compact.json").value("tracks").toArray();
        // The order of the playlist must survive the merge, whatever order the second answer has.
        for (int i = 0; i < order.size(); ++i) QCOMPARE(playlist->tracks[i].id, order[i].toObject().value("id").toInteger());
        const auto byIds = fake.server.requestsTo(QStringLiteral("/tracks"));
        QCOMPARE(byIds.size(), 1);
        // The missing ids go out in one request, comma-separated and in playlist order; the five
        // whole tracks are not asked for again.
        QCOMPARE(byIds[0].query.queryItemValue("ids", QUrl::FullyDecoded),
                 QStringLiteral("276234004,276234137,276234413,276234639,276234770"));

        // The stubs cannot be read: the whole tracks stay, the playlist is still given.
        fake.api(QStringLiteral("/tracks"), "{}", 500);
        QTest::ignoreMessage(QtDebugMsg, "[SoundCloudApi] Playlist tracks error: HTTP 500");
        const auto partial = QCoro::waitFor(api.getPlaylist(246349810));
        QVERIFY(partial.has_value());
        // Ten entries less the five stubs. They are left out and not given as tracks without data.
        QCOMPARE(partial->tracks.size(), 5);
    }

    void chartsUsersCommentsAndRelated() {
        TempHome home;
        SoundCloudFake fake;
        fake.api(QStringLiteral("/charts"), fixture("charts_trending.json"));
        fake.api(QStringLiteral("/users/542134"), fixture("user.json"));
        fake.api(QStringLiteral("/users/542134/tracks"), fixture("track_related.json"));
        fake.api(QStringLiteral("/tracks/1670147625/comments"), fixture("track_comments.json"));
        fake.api(QStringLiteral("/tracks/565847238/comments"), fixture("track_comments_empty.json"));
        fake.api(QStringLiteral("/tracks/135535700/related"), fixture("track_related.json"));
        fake.api(QStringLiteral("/tracks/1356023209/related"), fixture("track_related_empty.json"));
        ClientIdProvider provider;
        SoundCloudApi api(&provider, nullptr);

        const auto trending = QCoro::waitFor(api.getTrendingTracks(3));
        const QJsonArray chart = fixtureObject("charts_trending.json").value("collection").toArray();
        // The limit is given as 3 and the list must not be longer, even though the fake takes no
        // notice of the limit.
        QCOMPARE(trending.size(), 3);
        // Chart entries wrap the track under "track", unlike search results, so the client has to
        // unwrap them.
        QCOMPARE(trending[0].id, chart[0].toObject().value("track").toObject().value("id").toInteger());
        const auto chartRequest = fake.server.requestsTo(QStringLiteral("/charts")).value(0);
        // No genre was passed, so this is the default the client fills in.
        QCOMPARE(chartRequest.query.queryItemValue("genre", QUrl::FullyDecoded), QStringLiteral("soundcloud:genres:all-music"));
        QCOMPARE(chartRequest.query.queryItemValue("kind"), QStringLiteral("trending"));

        const auto user = QCoro::waitFor(api.getUserDetails(542134));
        QVERIFY(user.has_value());
        QCOMPARE(user->id, 542134);
        QCOMPARE(user->username, fixtureObject("user.json").value("username").toString());

        const auto userTracks = QCoro::waitFor(api.getUserTracks(542134));
        // The related-tracks recording is reused here, because both lists have the same collection
        // form.
        QCOMPARE(userTracks.size(), fixtureObject("track_related.json").value("collection").toArray().size());
        // The default when the caller gives no limit; the comments below use the same number.
        QCOMPARE(fake.server.requestsTo(QStringLiteral("/users/542134/tracks")).value(0).query.queryItemValue("limit"),
                 QStringLiteral("50"));

        const auto comments = QCoro::waitFor(api.getTrackComments(1670147625));
        QCOMPARE(comments.size(), 4);
        QCOMPARE(comments[0].body, fixtureObject("track_comments.json").value("collection")[0].toObject().value("body").toString());
        // An optional value, compared as one, since a comment need not be tied to a position in
        // the track.
        QCOMPARE(comments[0].timestamp, std::optional<qint64>(92600));
        const auto commentsRequest = fake.server.requestsTo(QStringLiteral("/tracks/1670147625/comments")).value(0);
        QCOMPARE(commentsRequest.query.queryItemValue("threaded"), QStringLiteral("0"));
        QCOMPARE(commentsRequest.query.queryItemValue("filter_replies"), QStringLiteral("0"));
        QCOMPARE(commentsRequest.query.queryItemValue("limit"), QStringLiteral("50"));
        QCOMPARE(commentsRequest.query.queryItemValue("offset"), QStringLiteral("0"));
        QVERIFY(QCoro::waitFor(api.getTrackComments(565847238)).isEmpty());

        QCOMPARE(QCoro::waitFor(api.getRelatedTracks(135535700, 20)).size(), 6);
        // The answer still holds six tracks, so the client cuts the list to the two asked for.
        QCOMPARE(QCoro::waitFor(api.getRelatedTracks(135535700, 2)).size(), 2);
        // An empty collection is an ordinary answer and gives an empty list.
        QVERIFY(QCoro::waitFor(api.getRelatedTracks(1356023209, 20)).isEmpty());
    }

    // Every failure ends in an empty list (or none) and the operation's own log line, within the limit.
    void failuresGiveEmptyResults_data() {
        QTest::addColumn<FakeResponse>("answer");
        // The reason after the operation's name. An empty text accepts any reason, for rows where
        // it comes from the network layer.
        QTest::addColumn<QString>("error");
        QTest::newRow("500") << FakeResponse::withStatus(500, "oops") << "HTTP 500";
        QTest::newRow("429") << FakeResponse::withStatus(429, "slow down") << "HTTP 429";
        // Breaks off inside the array, so the parser fails. The next row is valid JSON whose
        // "collection" is a string, which has to be caught by a type check.
        QTest::newRow("malformed JSON") << FakeResponse::json("{\"collection\": [") << "invalid JSON";
        QTest::newRow("not a collection") << FakeResponse::json("{\"collection\": \"x\"}") << "unexpected answer";
        QTest::newRow("HTML instead of JSON") << FakeResponse::text("<html>captcha</html>", "text/html") << "invalid JSON";
        FakeResponse truncated = FakeResponse::json(fixture("search_tracks.json"));
        // The connection closes after 1000 bytes, before the recorded answer is complete.
        truncated.closeAfterBytes = 1000;
        QTest::newRow("truncated body") << truncated << "";
        // The target is the search route itself. The other three routes are redirected there as
        // well and end in the same loop.
        QTest::newRow("redirect loop") << FakeResponse::redirect("/search/tracks?again=1") << "";
        FakeResponse hung;
        hung.stall = true;
        QTest::newRow("hung connection") << hung << "timed out";
    }

    void failuresGiveEmptyResults() {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, error);
        TempHome home;
        SoundCloudFake fake;
        // The same bad answer is given to four operations, each of which has its own log text and
        // its own kind of empty result.
        fake.server.route("GET", "/search/tracks", answer);
        fake.server.route("GET", "/users/7", answer);
        fake.server.route("GET", "/playlists/7", answer);
        fake.server.route("GET", "/tracks/7/comments", answer);
        ClientIdProvider provider;
        SoundCloudApi api(&provider, nullptr);
        api.setRequestTimeoutMs(1500);
        QElapsedTimer timer;
        timer.start();
        // The reason is escaped so that it is matched literally; %1 is filled with the operation's
        // name before each call.
        const QString pattern = QStringLiteral("^%1: ") + QRegularExpression::escape(error);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(pattern.arg("Search tracks error")));
        QVERIFY(QCoro::waitFor(api.searchTracks(QStringLiteral("x"), 5)).isEmpty());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(pattern.arg("Get user details error")));
        QVERIFY(!QCoro::waitFor(api.getUserDetails(7)).has_value());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(pattern.arg("Get playlist error")));
        QVERIFY(!QCoro::waitFor(api.getPlaylist(7)).has_value());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(pattern.arg("Get track comments error")));
        QVERIFY(QCoro::waitFor(api.getTrackComments(7)).isEmpty());
        // Four calls of at most 1500 ms plus 2000 ms of slack make 8000 ms. The first call also
        // includes the client id discovery.
        QVERIFY2(timer.elapsed() < 4 * 1500 + 2000, "each call ends within its limit");
    }

    void streamAddressFromTranscodings() {
        TempHome home;
        SoundCloudFake fake;
        ClientIdProvider provider;
        SoundCloudApi api(&provider, nullptr);
        const QJsonObject record = fixtureObject("resolve_track_cc_opus.json");
        const auto track = SoundCloudTrack::fromJson(record);
        QVERIFY(track.has_value());

        // A whole MP3 file first, then HLS MP3, HLS Opus and the adaptive playlist last.
        const QStringList order = SoundCloudApi::playableTranscodings(record);
        QCOMPARE(order.size(), 4);
        // The adaptive playlist also ends in "/stream/hls", so the entries are told apart by the
        // identifier in the path.
        QVERIFY(order[3].endsWith("1abf07a8-57e2-4523-adca-2ba3a9dd1fe3/stream/hls"));
        QVERIFY(order[0].endsWith("/stream/progressive"));
        QVERIFY(order[1].endsWith("aca35be0-c9a7-4d9d-bdc9-cf016bffa39c/stream/hls"));
        QVERIFY(order[2].endsWith("a56a7211-bb51-4fe0-9a12-d421a15a6957/stream/hls"));

        // One handler answers for the different transcodings by the end of the path, so the
        // address that comes back shows which one was asked first.
        fake.server.route("GET", "/media/*", [&](const RecordedRequest& request) {
            if (request.query.queryItemValue("client_id") != kClientId) return FakeResponse::withStatus(401);
            if (request.path.endsWith("/stream/progressive")) return FakeResponse::json(fixture("media_stream_progressive.json"));
            if (request.path.endsWith("/stream/hls")) return FakeResponse::json(fixture("media_stream_hls_mp3.json"));
            return FakeResponse::withStatus(404, fixture("media_stream_404.json"));
        });
        const auto stream = QCoro::waitFor(api.getStreamUrl(*track));
        QCOMPARE(stream, std::optional<QString>(QJsonDocument::fromJson(fixture("media_stream_progressive.json")).object().value("url").toString()));
        const auto media = fake.server.requestsTo(QStringLiteral("/media/*")).value(0);
        // The media address is requested with the authorisation text from the track's own record,
        // next to the client id.
        QCOMPARE(media.query.queryItemValue("track_authorization"), record.value("track_authorization").toString());

        // The file is refused: the HLS MP3 playlist is next.
        fake.server.route("GET", "/media/*", [&](const RecordedRequest& request) {
            if (request.path.endsWith("/stream/hls")) return FakeResponse::json(fixture("media_stream_hls_mp3.json"));
            return FakeResponse::withStatus(404, fixture("media_stream_404.json"));
        });
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[SoundCloudApi\\] Stream lookup error for track 1356023209: HTTP 404"));
        // A Track converted from the record is passed this time. No /tracks route exists in this
        // test, so the transcodings must have survived the conversion.
        const auto hls = QCoro::waitFor(api.getStreamUrl(Track::fromSoundCloud(*track)));
        // The optional is tested first, so an empty result fails the check and is not
        // dereferenced.
        QVERIFY(hls && hls->contains("cf-hls-media.sndcdn.com"));
    }

    void streamAddressEdgeCases() {
        TempHome home;
        SoundCloudFake fake;
        ClientIdProvider provider;
        SoundCloudApi api(&provider, nullptr);
        // The media route answers well for whatever is asked, so a wrongly chosen transcoding
        // would yield a stream and fail the test.
        fake.server.route("GET", "/media/*", FakeResponse::json(fixture("media_stream_progressive.json")));

        // Encrypted streams are never chosen; the plain MP3 of the same track is.
        const QStringList encrypted = SoundCloudApi::playableTranscodings(fixtureObject("resolve_track_encrypted_hls.json"));
        // Three playable addresses remain after the encrypted ones are filtered out.
        QCOMPARE(encrypted.size(), 3);
        for (const QString& url : encrypted) QVERIFY(!url.contains("encrypted"));

        // A 30-second preview and a region-blocked track give no stream.
        for (const char* name : {"resolve_track_snipped_goplus.json", "resolve_track_geoblocked.json"}) {
            const auto track = SoundCloudTrack::fromJson(fixtureObject(name));
            // Registered inside the loop because each record logs the line once.
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[SoundCloudApi\\] No playable stream for track"));
            QVERIFY(!QCoro::waitFor(api.getStreamUrl(*track)).has_value());
        }

        // A record without transcodings (a liked track read back from storage) is read again first.
        fake.api(QStringLiteral("/tracks/1356023209"), fixture("resolve_track_cc_opus.json"));
        // Built by hand and so without transcodings; the number in sourceId is what the track
        // record is fetched by.
        Track stored(QStringLiteral("sc:1356023209"), QStringLiteral("1356023209"), TrackSource::soundCloud,
                     QStringLiteral("t"), QStringLiteral("a"), 1000);
        QVERIFY(QCoro::waitFor(api.getStreamUrl(stored)).has_value());
        // One extra read, after which the stream is found from the fresh record.
        QCOMPARE(fake.server.requestsTo(QStringLiteral("/tracks/1356023209")).size(), 1);
    }

    void signInWithTokenTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("datadomeArgument");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("datadome");
        // Spaces around the token are trimmed, and no DataDome value is given or expected.
        QTest::newRow("bare token") << "  2-123456-abc  " << "" << "2-123456-abc" << "";
        QTest::newRow("OAuth prefix") << "OAuth 2-123456-abc" << "dd-arg" << "2-123456-abc" << "dd-arg";
        // The text and the argument both offer a DataDome value here, and the one in the text
        // wins.
        QTest::newRow("cookie text") << "sc_anonymous_id=1; oauth_token=2-123456-abc; datadome=dd-cookie; x=y" << "dd-arg"
                                     << "2-123456-abc" << "dd-cookie";
    }

    void signInWithTokenTexts() {
        QFETCH(QString, text);
        QFETCH(QString, datadomeArgument);
        QFETCH(QString, token);
        QFETCH(QString, datadome);
        TempHome home;
        SoundCloudFake fake;
        // Set through api(), so the profile request needs a valid client id as well as the token.
        // Nothing is stored yet, so the provider has to discover one.
        fake.api(QStringLiteral("/me"), fixture("user.json"));
        ClientIdProvider provider;
        AuthService auth(&provider);
        int notifications = 0;
        connect(&auth, &AuthService::changed, this, [&] { ++notifications; });
        // An empty cell stands for no argument at all, not for an empty DataDome value.
        const std::optional<QString> argument = datadomeArgument.isEmpty() ? std::nullopt : std::optional(datadomeArgument);
        QVERIFY(QCoro::waitFor(auth.setToken(text, argument)));
        QVERIFY(auth.isAuthenticated());
        QVERIFY(!auth.isLoading());
        // One successful sign-in emits the signal exactly twice, so a listener must cope with a
        // change that is not yet the final state.
        QCOMPARE(notifications, 2);
        QCOMPARE(auth.token(), std::optional(token));
        // The user comes from the profile answer, which proves that the token was checked before
        // being accepted.
        QCOMPARE(auth.user()->id, 542134);
        const auto me = fake.server.requestsTo(QStringLiteral("/me")).value(0);
        // The prefix appears once, even for the row whose text already began with it.
        QCOMPARE(me.header("Authorization"), "OAuth " + token.toUtf8());

        // Stored as secrets, not as settings.
        QCOMPARE(QCoro::waitFor(SecretStore::instance().read(AuthService::kTokenKey)), std::optional(token));
        // Without a DataDome value no entry is written, which reads back as no value and not as an
        // empty text.
        QCOMPARE(QCoro::waitFor(SecretStore::instance().read(AuthService::kDatadomeKey)),
                 datadome.isEmpty() ? std::nullopt : std::optional(datadome));
        QVERIFY(!SettingsStore::instance().contains(AuthService::kTokenKey));
        QFile settingsFile(SettingsStore::instance().filePath());
        // The raw file is searched, so the token would be found under another key too. The file is
        // looked at only if it can be opened.
        if (settingsFile.open(QIODevice::ReadOnly)) QVERIFY(!settingsFile.readAll().contains(token.toUtf8()));

        // Signed-in requests carry the token; a restart without validation reads it back.
        TempHome::restart();
        // Set again after the restart, since the validating start below has to reach the fake.
        SettingsStore::instance().setString(QString::fromLatin1(WebServiceHosts::kSoundCloudApiKey), fake.server.url(QString()).toString());
        ClientIdProvider provider2;
        AuthService restarted(&provider2);
        // With false the stored token is loaded but not checked, so there is a token and yet
        // nobody is authenticated until the next call confirms it.
        QCoro::waitFor(restarted.initialize(false));
        QCOMPARE(restarted.token(), std::optional(token));
        QVERIFY(!restarted.isAuthenticated());
        QCoro::waitFor(restarted.initialize(true));
        QVERIFY(restarted.isAuthenticated());

        // Logging out clears the values in memory and both stored secrets; a leftover secret would
        // sign the user in again at the next start.
        QCoro::waitFor(restarted.logout());
        QVERIFY(!restarted.token() && !restarted.user() && !restarted.datadome());
        QVERIFY(!QCoro::waitFor(SecretStore::instance().read(AuthService::kTokenKey)).has_value());
        QVERIFY(!QCoro::waitFor(SecretStore::instance().read(AuthService::kDatadomeKey)).has_value());
    }

    void rejectedTokenKeepsPreviousSignIn() {
        TempHome home;
        SoundCloudFake fake;
        // Answers by the token: one is accepted, one makes the service fail, anything else is
        // refused.
        fake.server.route("GET", "/me", [](const RecordedRequest& request) {
            if (request.header("Authorization") == "OAuth good") return FakeResponse::json(fixture("user.json"));
            if (request.header("Authorization") == "OAuth broken") return FakeResponse::withStatus(500);
            return FakeResponse::withStatus(403, "{}");
        });
        ClientIdProvider provider;
        AuthService auth(&provider);
        QVERIFY(QCoro::waitFor(auth.setToken(QStringLiteral("good"))));
        // Three kinds of failure follow: a refusal, a service error and a text without a token.
        // None of them may disturb the sign-in made just before.
        QTest::ignoreMessage(QtDebugMsg, "Token verification error: HTTP 403");
        QVERIFY(!QCoro::waitFor(auth.setToken(QStringLiteral("bad"))));
        QTest::ignoreMessage(QtDebugMsg, "Token verification error: HTTP 500");
        QVERIFY(!QCoro::waitFor(auth.setToken(QStringLiteral("broken"))));
        QTest::ignoreMessage(QtDebugMsg, "Token verification error: no token in the given text");
        QVERIFY(!QCoro::waitFor(auth.setToken(QStringLiteral("datadome=only-a-cookie"))));
        QCOMPARE(auth.token(), std::optional<QString>(QStringLiteral("good")));
        QVERIFY(auth.isAuthenticated());
        QVERIFY(!auth.isLoading());
        // The stored token is checked too; otherwise the failed token could come back after a
        // restart.
        QCOMPARE(QCoro::waitFor(SecretStore::instance().read(AuthService::kTokenKey)), std::optional<QString>("good"));
    }

    void startupValidation() {
        TempHome home;
        SoundCloudFake fake;
        fake.server.route("GET", "/me", FakeResponse::withStatus(401, "{}"));
        // Written directly to the secret store, as if an earlier run had signed in.
        QVERIFY(QCoro::waitFor(SecretStore::instance().write(AuthService::kTokenKey, "revoked")));
        QVERIFY(QCoro::waitFor(SecretStore::instance().write(AuthService::kDatadomeKey, "dd")));
        ClientIdProvider provider;
        AuthService auth(&provider);
        // No client id is cached in this home, so one is discovered on the way to the refusal.
        QTest::ignoreMessage(QtDebugMsg, "[ClientIdProvider] Client id discovered");
        QTest::ignoreMessage(QtDebugMsg, "[AuthService] Stored token rejected, signing out");
        QCoro::waitFor(auth.initialize());
        // A refused token is given up together with its DataDome value, in memory and in the
        // store.
        QVERIFY(!auth.token() && !auth.datadome());
        QVERIFY(!QCoro::waitFor(SecretStore::instance().read(AuthService::kTokenKey)).has_value());

        // The service cannot be reached: the stored sign-in stays for the next try.
        fake.server.route("GET", "/me", FakeResponse::withStatus(503));
        // The sign-out above removed the secret, so it is written again before the second start.
        QVERIFY(QCoro::waitFor(SecretStore::instance().write(AuthService::kTokenKey, "kept")));
        QTest::ignoreMessage(QtDebugMsg, "[AuthService] Profile check error: HTTP 503");
        QCoro::waitFor(auth.initialize());
        // A 503 says nothing about the token, so it stays loaded while the user remains
        // unconfirmed. Treating it like the 401 would sign people out whenever the service is
        // down.
        QCOMPARE(auth.token(), std::optional<QString>("kept"));
        QVERIFY(!auth.isAuthenticated());
        QVERIFY(!auth.isLoading());
    }

    // An older release kept the token in the settings file; it moves to the secret store.
    void tokenInSettingsMovesToSecretStore() {
        TempHome home;
        SettingsStore::instance().setString(AuthService::kTokenKey, "legacy-token");
        ClientIdProvider provider;
        AuthService auth(&provider);
        // Validation is off, so the profile is not requested and this test needs no fake server.
        QCoro::waitFor(auth.initialize(false));
        QCOMPARE(auth.token(), std::optional<QString>("legacy-token"));
        // The old entry must be gone, not just copied, or the token would remain readable in the
        // settings file.
        QVERIFY(!SettingsStore::instance().contains(AuthService::kTokenKey));
        QCOMPARE(QCoro::waitFor(SecretStore::instance().read(AuthService::kTokenKey)), std::optional<QString>("legacy-token"));
    }

    void signedInLikesAndPlaylists() {
        TempHome home;
        SoundCloudFake fake;
        fake.api(QStringLiteral("/me"), fixture("user.json"));
        // Likes as SoundCloud lists them: each entry wraps the liked track or playlist.
        const QJsonArray found = fixtureObject("search_tracks.json").value("collection").toArray();
        const QJsonArray playlists = fixtureObject("search_playlists.json").value("collection").toArray();
        QJsonArray likes;
        // Five entries in all: three wrapped tracks, one wrapped playlist and one bare track. The
        // expected result is four, as the playlist is not a track.
        for (int i = 0; i < 3; ++i) likes.append(QJsonObject{{"kind", "like"}, {"track", found[i]}});
        likes.append(QJsonObject{{"kind", "like"}, {"playlist", playlists[0]}});
        // An unwrapped track has to be accepted as well.
        likes.append(found[3]);
        fake.api(QStringLiteral("/users/542134/likes"), QJsonDocument(QJsonObject{{"collection", likes}}).toJson());
        fake.api(QStringLiteral("/users/542134/playlists"), fixture("search_playlists.json"));
        fake.api(QStringLiteral("/users/542134/playlist_likes"),
                 QJsonDocument(QJsonObject{{"collection", QJsonArray{QJsonObject{{"playlist", playlists[0]}}}}}).toJson());
        // One of the three playlist sources refuses, to show that the other two still count.
        fake.server.route("GET", "/me/library/all", FakeResponse::withStatus(403, "{}"));
        ClientIdProvider provider;
        AuthService auth(&provider);
        SoundCloudApi signedOut(&provider, &auth);
        // Signed out there is no user whose likes could be asked for, so the call ends without a
        // request.
        QVERIFY(QCoro::waitFor(signedOut.getUserLikes()).isEmpty());
        QVERIFY(fake.server.requestsTo(QStringLiteral("/users/542134/likes")).isEmpty());

        // The profile recording carries the user id 542134, which is why the routes above use that
        // number.
        QVERIFY(QCoro::waitFor(auth.setToken(QStringLiteral("tok"))));
        SoundCloudApi api(&provider, &auth);
        const auto liked = QCoro::waitFor(api.getUserLikes());
        QCOMPARE(liked.size(), 4);
        // The flag is set by the client for what it read from the likes; the bare track must have
        // it too.
        for (const auto& track : liked) QVERIFY(track.userFavorite);
        QCOMPARE(liked[0].id, found[0].toObject().value("id").toInteger());
        const auto likesRequest = fake.server.requestsTo(QStringLiteral("/users/542134/likes")).value(0);
        // The default number of likes asked for in one request.
        QCOMPARE(likesRequest.query.queryItemValue("limit"), QStringLiteral("300"));
        QCOMPARE(likesRequest.header("Authorization"), QByteArray("OAuth tok"));

        // A refused part is logged and skipped, and the call goes on with the rest.
        QTest::ignoreMessage(QtDebugMsg, "[SoundCloudApi] User playlists part skipped: HTTP 403");
        const auto own = QCoro::waitFor(api.getUserPlaylists());
        QCOMPARE(own.size(), playlists.size());  // the liked one is already among the own
    }
};

// As with other tests declared in a .cpp file, the moc output is included after the class.
QTEST_GUILESS_MAIN(SoundCloudApiTest)
#include "tst_soundcloud_api.moc"
