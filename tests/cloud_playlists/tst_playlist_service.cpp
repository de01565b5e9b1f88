// The cloud playlist service against a loopback stand-in of the product's web service: lists, create,
// edit, delete, offline playlists across a restart, track membership after add, remove and refresh, and
// the upload of local audio (digest, storage check, progress, a failure part-way).
#include "core/account/sorvane_account_service.h"
#include "core/cloud_playlists/sorvane_playlist_service.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/server_api/sorvane_http_overrides.h"
#include "core/storage/offline_manager.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace sorvane;
using sorvane::test::FakeResponse;
using sorvane::test::LoopbackHttpServer;
using sorvane::test::RecordedRequest;
using sorvane::test::TempHome;

namespace {

// Inserted unquoted into the login and account replies, so it must remain a whole JSON object.
const QByteArray kUser = "{\"id\":\"u1\",\"username\":\"alice\",\"displayName\":\"Alice\"}";

// Looks up the instance on each call, because restart() replaces it in the middle of a test and a
// kept reference would dangle.
SorvanePlaylistService& service() { return SorvanePlaylistService::instance(); }
SorvaneAccountService& account() { return SorvaneAccountService::instance(); }

// Equal n gives equal id, title and artist, so a track made anew in a check can stand for one
// stored earlier. The id is "sc:" plus n, which is also what appears in the request paths.
Track streamTrack(const QString& n) {
    return Track(QStringLiteral("sc:") + n, n, TrackSource::soundCloud, QStringLiteral("Song ") + n,
                 QStringLiteral("Artist ") + n, 180000);
}

// A negative trackCount means "count the list". With withTracks false the key is left out
// altogether, not sent as an empty array: ("b", ..., {}, false, 3) describes a playlist of 3
// tracks whose contents must be fetched separately. Each playlist is public, whatever the request
// asked for.
QJsonObject playlistJson(const QString& id, const QString& title, const QList<Track>& tracks, bool withTracks = true,
                         int trackCount = -1) {
    QJsonObject o{{"id", id}, {"title", title}, {"isPublic", true}, {"isOwner", true},
                  {"trackCount", trackCount >= 0 ? trackCount : int(tracks.size())}};
    if (withTracks) {
        QJsonArray array;
        for (const Track& t : tracks) array.append(t.toJson());
        o.insert("tracks", array);
    }
    return o;
}

QByteArray listReply(const QJsonArray& playlists) {
    return QJsonDocument(QJsonObject{{"success", true}, {"playlists", playlists}}).toJson(QJsonDocument::Compact);
}
QByteArray playlistReply(const QJsonObject& playlist) {
    return QJsonDocument(QJsonObject{{"success", true}, {"playlist", playlist}}).toJson(QJsonDocument::Compact);
}
// A body that is not JSON gives an empty object, so the checks on its fields fail instead of
// crashing.
QJsonObject bodyOf(const RecordedRequest& r) { return QJsonDocument::fromJson(r.body).object(); }

// Returns the path so that it can be used inside an expression; an empty path means the file could
// not be opened. The bytes are on disk when it returns, as f closes on leaving the function.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return path;
}

// The file's path is also the source id, and the track id is derived from it.
Track localTrack(const QString& path, const QString& title) {
    return Track(Track::localId(path), path, TrackSource::local, title, QStringLiteral("Me"), 1000);
}

}  // namespace

// Most tests drive the service singleton and then compare three things: its answers, the requests
// the server recorded and what the settings store keeps. init() gives each test an empty home and
// server, and restart() imitates a new program run on the same home.
class PlaylistServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    std::unique_ptr<LoopbackHttpServer> server;
    // The server's playlists by id, as the fake's routes answer them.
    QHash<QString, QJsonObject> serverPlaylists;
    // The hash above has no order, so this gives the order of the "my" list and also decides what
    // is in it: an id removed here disappears from the list, though its entry in the hash remains.
    QStringList serverOrder;

    // Drops the services and builds the configuration and the account again from what was stored.
    // The playlist service is only reset; a test calls its init() itself and can look at the state
    // before that.
    void restart() {
        SorvanePlaylistService::resetInstance();
        SorvaneAccountService::resetInstance();
        SorvaneApiConfig::resetInstance();
        TempHome::restart();
        QCoro::waitFor(SorvaneApiConfig::instance().init());
        QCoro::waitFor(account().init());
        // A restored sign-in refreshes itself in the background: let that finish here.
        if (account().token()) {
            // The checks on server let this also run in a test that has already dropped it; no
            // request can arrive then.
            QTRY_VERIFY(!server || !server->requestsTo("/api/v1/auth/me").isEmpty());
            // The request has been recorded by now, but its reply may still be on the way; this
            // gives the account service time to handle it.
            QTest::qWait(50);
        }
    }

    void signIn() {
        server->route("POST", "/api/v1/auth/login",
                      FakeResponse::json("{\"success\":true,\"token\":\"tok-1\",\"user\":" + kUser + "}"));
        // Not needed for the login itself. restart() waits for this request when a token was
        // stored, so the route has to be there before that.
        server->route("GET", "/api/v1/auth/me", FakeResponse::json("{\"success\":true,\"user\":" + kUser + "}"));
        QVERIFY(QCoro::waitFor(account().login(QStringLiteral("alice"), QStringLiteral("pw"))));
        // Leaves an empty log, so requestCount() and first() in the tests do not see the login.
        server->clearRequests();
    }

    // A fake that keeps playlists and their tracks as the real service does.
    void serveLivePlaylists() {
        // The handlers share serverPlaylists, so an add or a removal shows in the next list or
        // detail reply, just as a reload after the change expects.
        server->route("POST", "/api/v1/playlists/*", [this](const RecordedRequest& r) {
            // The wildcard catches more than the track path; anything else is answered 404.
            if (!r.path.endsWith(QLatin1String("/tracks"))) return FakeResponse::withStatus(404);
            // The leading slash makes part 0 empty: in /api/v1/playlists/p1/tracks, part 3 is
            // "playlists" and part 4 is "p1".
            const QString id = r.path.section(QLatin1Char('/'), 4, 4);
            QJsonObject p = serverPlaylists.value(id);
            QJsonArray tracks = p.value("tracks").toArray();
            for (const QJsonValue& t : bodyOf(r).value("tracks").toArray()) tracks.append(t);
            p.insert("tracks", tracks);
            p.insert("trackCount", tracks.size());
            // value() returned a copy, so the changed object has to be put back for later requests
            // to see it.
            serverPlaylists.insert(id, p);
            return FakeResponse::json("{\"success\":true}", 201);
        });
        server->route("DELETE", "/api/v1/playlists/*", [this](const RecordedRequest& r) {
            const QString id = r.path.section(QLatin1Char('/'), 4, 4);
            // Part 6 is the track's key. It is decoded only after the split, so an encoded slash
            // inside the key does not cut it short: a%20b%2Fc becomes "a b/c".
            const QString key = QUrl::fromPercentEncoding(r.path.section(QLatin1Char('/'), 6, 6).toUtf8());
            QJsonObject p = serverPlaylists.value(id);
            QJsonArray kept;
            for (const QJsonValue& t : p.value("tracks").toArray())
                if (t.toObject().value("id").toString() != key) kept.append(t);
            p.insert("tracks", kept);
            p.insert("trackCount", kept.size());
            serverPlaylists.insert(id, p);
            // The status is the same when no track matched. removeKeys() depends on that for keys
            // the playlist does not hold.
            return FakeResponse::withStatus(204);
        });
        server->route("GET", "/api/v1/playlists/*", [this](const RecordedRequest& r) {
            const QString id = r.path.section(QLatin1Char('/'), 4, 4);
            if (!serverPlaylists.contains(id)) return FakeResponse::json("{\"error\":\"not found\"}", 404);
            return FakeResponse::json(playlistReply(serverPlaylists.value(id)));
        });
        // Has to win over the wildcard above, which would take "my" for a playlist id and answer
        // 404.
        server->route("GET", "/api/v1/playlists/my", [this](const RecordedRequest&) {
            QJsonArray out;
            for (const QString& id : serverOrder) out.append(serverPlaylists.value(id));
            return FakeResponse::json(listReply(out));
        });
    }
    // Adds a playlist or replaces it whole. A known id keeps its place in the list, so a test can
    // call this again to imitate a change made elsewhere.
    void putServerPlaylist(const QJsonObject& p) {
        const QString id = p.value("id").toString();
        if (!serverOrder.contains(id)) serverOrder << id;
        serverPlaylists.insert(id, p);
    }

private Q_SLOTS:
    void initTestCase() { SorvaneHttpOverrides::install(); }
    void init() {
        home = std::make_unique<TempHome>();
        server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(server->listen());
        serverPlaylists.clear();
        serverOrder.clear();
        SettingsStore::instance().setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
        SettingsStore::instance().setString(QStringLiteral("sorvane_custom_host"), server->host());
        // The configuration must be built after the two settings above, or it would not point at
        // this server. No one is signed in at this point, so there is no refresh to wait for.
        restart();
    }
    // The services go before the server and the home they use, and each is reset so that no list
    // or sign-in reaches the next test.
    void cleanup() {
        SorvanePlaylistService::resetInstance();
        SorvaneAccountService::resetInstance();
        SorvaneApiConfig::resetInstance();
        OfflineManager::resetInstance();
        server.reset();
        home.reset();
    }

    // ---- lists

    void publicListAndSearch() {
        server->route("GET", "/api/v1/playlists",
                      [](const RecordedRequest& r) {
                          // Search and the public list share one path and differ only in the
                          // query, so one handler serves both. The bare 7 is the element that is
                          // no object.
                          if (r.query.hasQueryItem("search"))
                              return FakeResponse::json(listReply({playlistJson("s1", "Found", {}), 7}));
                          return FakeResponse::json(listReply({playlistJson("p1", "Popular", {})}));
                      });
        QCoro::waitFor(service().fetchPublicPlaylists());
        QCOMPARE(service().publicPlaylists().size(), 1);
        const RecordedRequest list = server->requests().last();
        QCOMPARE(list.query.queryItemValue("sort"), QStringLiteral("popular"));
        QCOMPARE(list.query.queryItemValue("limit"), QStringLiteral("20"));
        QCOMPARE(list.query.queryItemValue("offset"), QStringLiteral("0"));
        // The public list is fetched signed out, so no token may be sent along.
        QVERIFY(list.header("Authorization").isEmpty());

        // Elements that are not objects are skipped.
        const QList<SorvanePlaylist> found = QCoro::waitFor(service().searchPlaylists(QStringLiteral("  night & day ")));
        QCOMPARE(found.size(), 1);
        // The text is trimmed, and its ampersand has to be encoded: sent raw it would end the
        // value, and the server would see only "night ".
        QCOMPARE(server->requests().last().query.queryItemValue("search", QUrl::FullyDecoded), QStringLiteral("night & day"));
        QCOMPARE(server->requests().last().query.queryItemValue("limit"), QStringLiteral("30"));

        // A failed search keeps the results; a blank one clears them and sends nothing.
        server.reset();
        QVERIFY(QCoro::waitFor(service().searchPlaylists(QStringLiteral("x"))).isEmpty());
        // The failed call returns an empty list to its caller but leaves the one stored result, so
        // the two must be told apart.
        QCOMPARE(service().searchResults().size(), 1);
        QVERIFY(QCoro::waitFor(service().searchPlaylists(QStringLiteral("   "))).isEmpty());
        QVERIFY(service().searchResults().isEmpty());
    }

    void myPlaylistsLoadDetailsOfTrackless() {
        signIn();
        // Three cases in one reply: tracks included, a count of 3 without tracks, and a count of
        // 0. Only the second gives a reason to ask for details.
        server->route("GET", "/api/v1/playlists/my",
                      FakeResponse::json(listReply({playlistJson("a", "With tracks", {streamTrack("1")}),
                                                    playlistJson("b", "Three later", {}, false, 3),
                                                    playlistJson("c", "Empty", {}, false, 0)})));
        server->route("GET", "/api/v1/playlists/b",
                      FakeResponse::json(playlistReply(playlistJson("b", "Three later", {streamTrack("2")}))));
        QCoro::waitFor(service().fetchMyPlaylists());
        QCOMPARE(server->requestsTo("/api/v1/playlists/my").first().header("Authorization"), QByteArray("Bearer tok-1"));
        // fetchMyPlaylists() does not promise the details on return; they may come in afterwards,
        // so this and the membership check below are polled.
        QTRY_COMPARE(server->requestsTo("/api/v1/playlists/b").size(), 1);
        // A count of 0 already says that there is nothing to load.
        QCOMPARE(server->requestsTo("/api/v1/playlists/c").size(), 0);
        QTRY_VERIFY(service().isTrackInPlaylist(QStringLiteral("b"), streamTrack("2")));
        QVERIFY(service().isTrackInPlaylist(QStringLiteral("a"), streamTrack("1")));
        QVERIFY(service().errorText().isEmpty());

        // A refusal by status sets no error; unreachable sets the error text; the lists stay.
        server->route("GET", "/api/v1/playlists/my", [](const RecordedRequest&) {
            FakeResponse page = FakeResponse::text("<html>down</html>", "text/html");
            page.status = 502;
            return page;
        });
        QCoro::waitFor(service().fetchMyPlaylists());
        QVERIFY(service().errorText().isEmpty());
        server.reset();
        QCoro::waitFor(service().fetchMyPlaylists());
        QCOMPARE(service().errorText(), QStringLiteral("Не удалось загрузить плейлисты"));
        // All three playlists are still there after both kinds of failure; a failed refresh must
        // not empty the list.
        QCOMPARE(service().serverPlaylists().size(), 3);
    }

    // ---- create, update, delete

    void create_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        const QByteArray created = playlistReply(playlistJson("n1", "Night", {}));
        // Creation goes by the status as well as the body: the same body counts with 201 and is
        // refused with 200.
        QTest::newRow("201 created") << 201 << created << true << "";
        QTest::newRow("200 is a refusal") << 200 << created << false << "Ошибка создания плейлиста";
        QTest::newRow("400 with the server's text") << 400 << QByteArray("{\"error\":\"Слишком длинное\"}") << false
                                                    << "Слишком длинное";
        // A status of 201 is not enough either; with neither success nor a playlist there is no
        // result, and the error text stays empty.
        QTest::newRow("201 without success sets nothing") << 201 << QByteArray("{\"playlist\":null}") << false << "";
        QTest::newRow("HTML page") << 502 << QByteArray("<html>bad gateway</html>") << false
                                   << "Ошибка соединения с сервером";
    }
    void create() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        // Without an account the call ends before anything leaves the computer, whatever the row
        // says.
        QVERIFY(!QCoro::waitFor(service().createPlaylist("T", std::nullopt, std::nullopt, true)));  // signed out
        QCOMPARE(server->requestCount(), 0);
        signIn();
        server->route("POST", "/api/v1/playlists", FakeResponse::json(body, status));
        const auto playlist = QCoro::waitFor(service().createPlaylist(QStringLiteral("Night"), std::nullopt,
                                                                      QStringLiteral("https://img.example/c.png"), false));
        QCOMPARE(playlist.has_value(), ok);
        QCOMPARE(service().errorText(), error);
        const QJsonObject sent = bodyOf(server->requestsTo("/api/v1/playlists").first());
        QCOMPARE(sent.value("title").toString(), QStringLiteral("Night"));
        // isNull() is false for a missing key, so a description that was not given must be sent as
        // an explicit null.
        QVERIFY(sent.value("description").isNull());
        QCOMPARE(sent.value("coverUrl").toString(), QStringLiteral("https://img.example/c.png"));
        // Reading with the default true makes a missing key fail too.
        QCOMPARE(sent.value("isPublic").toBool(true), false);
        QCOMPARE(server->requestsTo("/api/v1/playlists").first().header("Authorization"), QByteArray("Bearer tok-1"));
        // On success the new playlist is put at the front of the lists. The public one goes by the
        // reply, not by the request: false was sent, but the reply says true, so it appears there.
        if (ok) {
            QCOMPARE(service().myPlaylists().first().id, QStringLiteral("n1"));
            QCOMPARE(service().publicPlaylists().first().id, QStringLiteral("n1"));  // the reply says public
        } else {
            QVERIFY(service().myPlaylists().isEmpty());
        }
    }

    // A picked picture stays on this computer: the server gets no path, the list shows the file.
    void localCoverStaysLocal() {
        signIn();
        const QString picture = writeFile(home->file("cover.png"), "png");
        server->route("POST", "/api/v1/playlists", FakeResponse::json(playlistReply(playlistJson("n1", "Night", {})), 201));
        server->route("GET", "/api/v1/playlists/my", FakeResponse::json(listReply({playlistJson("n1", "Night", {})})));
        QVERIFY(QCoro::waitFor(service().createPlaylist("Night", QString(), picture, true)));
        // Sent as an explicit null, and not left out; the path of the file must not reach the
        // server.
        QVERIFY(bodyOf(server->requestsTo("/api/v1/playlists").first()).value("coverUrl").isNull());
        QCOMPARE(service().playlist("n1")->coverUrl(), picture);
        // Still so after a restart and a reload of the list.
        restart();
        // The reloaded entry has no cover of its own, so the picture can come only from what was
        // kept locally for this id.
        QCoro::waitFor(service().init());
        QCOMPARE(service().playlist("n1")->coverUrl(), picture);
        // An address typed later replaces it and goes to the server.
        server->route("PUT", "/api/v1/playlists/n1", FakeResponse::json("{\"success\":true}"));
        QVERIFY(QCoro::waitFor(service().updatePlaylist("n1", QStringLiteral("https://img.example/new.png"))));
        // Only the field that was given is sent; title, description and visibility were left unset
        // and must not be overwritten.
        QCOMPARE(bodyOf(server->requestsTo("/api/v1/playlists/n1").first()).keys(), QStringList{"coverUrl"});
        QVERIFY(service().playlist("n1")->coverUrl().isEmpty());  // the fake's list has no cover
    }

    void updateAndDelete_data() {
        QTest::addColumn<int>("updateStatus");
        QTest::addColumn<int>("deleteStatus");
        QTest::addColumn<bool>("updated");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("200 and 200") << 200 << 200 << true << true;
        // A playlist is deleted only with 200. Removing a track is different: there the fake's 204
        // counts as success.
        QTest::newRow("delete 204 is a failure") << 200 << 204 << true << false;
        QTest::newRow("update 500") << 500 << 404 << false << false;
    }
    void updateAndDelete() {
        QFETCH(int, updateStatus);
        QFETCH(int, deleteStatus);
        QFETCH(bool, updated);
        QFETCH(bool, deleted);
        signIn();
        // The id contains a slash, which would address another resource if it went into the path
        // as it is.
        server->route("GET", "/api/v1/playlists/my", FakeResponse::json(listReply({playlistJson("p/1", "Mine", {})})));
        server->route("PUT", "/api/v1/playlists/*", FakeResponse::json("{\"success\":true}", updateStatus));
        server->route("DELETE", "/api/v1/playlists/*", FakeResponse::withStatus(deleteStatus));
        QCoro::waitFor(service().fetchMyPlaylists());
        server->clearRequests();
        QCOMPARE(QCoro::waitFor(service().updatePlaylist("p/1", QStringLiteral("https://x.example/c.jpg"))), updated);
        const RecordedRequest put = server->requests().first();
        QCOMPARE(put.target, QByteArray("/api/v1/playlists/p%2F1"));  // one path segment
        QCOMPARE(bodyOf(put).keys(), QStringList{"coverUrl"});
        // A successful update reloads the list once to get the server's view; a failed one does
        // not ask again.
        QCOMPARE(server->requestsTo("/api/v1/playlists/my").size(), updated ? 1 : 0);
        QCOMPARE(QCoro::waitFor(service().deletePlaylist("p/1")), deleted);
        // The playlist leaves the local list only when the server confirmed it, so after a failed
        // delete it is still shown.
        QCOMPARE(service().serverPlaylists().isEmpty(), deleted);
    }

    // ---- offline playlists

    void offlinePlaylistsAcrossRestart() {
        // The local file is real, so the playlist mixes a streamed and a local track.
        const QString file = writeFile(home->file("a.flac"), "fLaC");
        const SorvanePlaylist first = QCoro::waitFor(service().createOfflinePlaylist("Road", QString("d"), std::nullopt,
                                                                                     {streamTrack("1"), localTrack(file, "Mine")}));
        // The id's form tells an offline playlist by sight: the word offline, then two groups of
        // digits.
        QVERIFY(QRegularExpression(QStringLiteral("^offline_\\d+_\\d+$")).match(first.id).hasMatch());
        QCOMPARE(first.author.id, QStringLiteral("local_user"));
        QCOMPARE(first.author.displayName, QStringLiteral("Offline User"));
        QCOMPARE(first.trackCount, 2);
        const SorvanePlaylist second = QCoro::waitFor(service().createOfflinePlaylist("Later", std::nullopt, std::nullopt));
        // The newest playlist comes first.
        QCOMPARE(service().myPlaylists().first().id, second.id);

        // Offline changes need no account and send nothing.
        QVERIFY(QCoro::waitFor(service().addTracksToPlaylist(first.id, {streamTrack("1"), streamTrack("2")})));
        // Only the title changes. The final true asks for a public playlist, which an offline one
        // cannot be; the check after the restart expects it to be private still.
        QVERIFY(QCoro::waitFor(service().updatePlaylist(first.id, std::nullopt, QStringLiteral("Road trip"),
                                                        std::nullopt, true)));
        QVERIFY(QCoro::waitFor(service().removeTrackFromPlaylistByTrack(first.id, streamTrack("1"))));
        QVERIFY(QCoro::waitFor(service().deletePlaylist(second.id)));
        QCOMPARE(server->requestCount(), 0);
        // Writes the store out before the restart, which reads the settings back from the home.
        QVERIFY(SettingsStore::instance().flush());

        restart();
        // A reset service knows no playlists until init() has read the store.
        QVERIFY(service().myPlaylists().isEmpty());
        QCoro::waitFor(service().init());
        QCOMPARE(service().myPlaylists().size(), 1);
        const SorvanePlaylist back = service().myPlaylists().first();
        QCOMPARE(back.id, first.id);
        QCOMPARE(back.title, QStringLiteral("Road trip"));
        QVERIFY(!back.isPublic);
        QVERIFY(back.isOfflineOnly);
        // The count traces the steps above: it starts with sc:1 and "Mine", adding sc:1 and sc:2
        // brings in only sc:2, and removing sc:1 leaves "Mine" and sc:2 in that order.
        QCOMPARE(back.trackCount, 2);
        QCOMPARE(back.tracks.at(0).title, QStringLiteral("Mine"));
        QCOMPARE(back.tracks.at(1).id, QStringLiteral("sc:2"));
        // The removed track is not reported from a stale set either.
        QVERIFY(!service().isTrackInPlaylist(first.id, streamTrack("1")));
        QVERIFY(!service().isTrackInAnyPlaylist(streamTrack("1")));
        QVERIFY(service().isTrackInPlaylist(first.id, streamTrack("2")));
        // The deleted playlist's set went with it.
        QVERIFY(!SettingsStore::instance().contains(SorvanePlaylistService::signatureKey(second.id)));
        // Details of an offline playlist are answered from the local copy, although the server
        // would be reachable.
        QCOMPARE(QCoro::waitFor(service().getPlaylistDetails(first.id))->id, first.id);
        QCOMPARE(server->requestsTo("/api/v1/playlists/" + first.id).size(), 0);
    }

    void corruptOfflineStoreStartsEmpty() {
        SettingsStore::instance().setString(SorvanePlaylistService::kOfflineKey, QStringLiteral("{not json"));
        // Text that cannot be parsed counts as no playlists; init() still has to complete.
        QCoro::waitFor(service().init());
        QVERIFY(service().myPlaylists().isEmpty());
        // Valid JSON this time, with one bad element: the number is skipped and the playlist
        // beside it is kept.
        SettingsStore::instance().setString(SorvanePlaylistService::kOfflineKey,
                                            QStringLiteral("[1, {\"id\":\"offline_1_2\",\"isOfflineOnly\":true}]"));
        // The instance has already read the broken text, so a new one is needed to read the store
        // again.
        SorvanePlaylistService::resetInstance();
        QCoro::waitFor(service().init());
        QCOMPARE(service().myPlaylists().size(), 1);
    }

    // ---- membership

    void signatureKeysAreFlat_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("plain") << "abc123";
        QTest::newRow("slash") << "a/b/c";
        // The percent sign needs care as well as the slash. If it were not told apart from an
        // encoded slash, this id would not come back unchanged.
        QTest::newRow("percent and slash") << "50%/2F";
    }
    void signatureKeysAreFlat() {
        QFETCH(QString, id);
        // The key must carry the id in a form that can be turned back, since the playlist is known
        // only by its key when the sets are read.
        const QString key = SorvanePlaylistService::signatureKey(id);
        QVERIFY(!key.mid(16).contains(QLatin1Char('/')));
        QCOMPARE(SorvanePlaylistService::playlistIdFromSignatureKey(key), std::optional<QString>(id));
    }

    void signaturesAnswerBeforeLoading() {
        // Puts a stored set in place by hand: one entry by track id and one by title and artist.
        // No playlist is loaded to go with it.
        SettingsStore::instance().setStringList(SorvanePlaylistService::signatureKey("srv/1"),
                                                {"id:sc:9", "meta:song:::artist"});
        QCoro::waitFor(service().init());
        // Has no id at all, so it can match only by its text: " Song " and "ARTIST" are trimmed
        // and lowered to song and artist, which gives meta:song:::artist.
        Track byMeta(QString(), QString(), TrackSource::youtube, QStringLiteral(" Song "), QStringLiteral("ARTIST"), 0);
        QVERIFY(service().isTrackInAnyPlaylist(streamTrack("9")));
        QVERIFY(service().isTrackInPlaylist("srv/1", byMeta));
        // The track is in a stored set, but the answer for a single playlist must look only at
        // that playlist's own set.
        QVERIFY(!service().isTrackInPlaylist("other", streamTrack("9")));
        QCOMPARE(server->requestsTo("/api/v1/playlists/my").size(), 0);  // signed out
    }

    // Add, remove and a refresh keep the answer in step with the server; the sets follow.
    void cloudMembership() {
        signIn();
        serveLivePlaylists();
        putServerPlaylist(playlistJson("p1", "Mine", {streamTrack("1")}));
        putServerPlaylist(playlistJson("p2", "Other", {streamTrack("5")}));
        // Loads both playlists first, so membership begins from what the server holds.
        QCoro::waitFor(service().fetchMyPlaylists());

        QStringList steps;
        QVERIFY(QCoro::waitFor(service().addTracksToPlaylist(
            "p1", {streamTrack("2")}, [&](const QString& status, double) { steps << status; })));
        // The exact list also shows that streamed tracks go straight from the analysis to the
        // saving, with no upload step between.
        QCOMPARE(steps, (QStringList{"Анализ треков...", "Сохранение плейлиста...", "Готово!"}));
        const QJsonArray sent = bodyOf(server->requestsTo("/api/v1/playlists/p1/tracks").first()).value("tracks").toArray();
        // Only the new track is sent; the one already in the playlist is not repeated.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).toObject().value("id").toString(), QStringLiteral("sc:2"));
        QVERIFY(service().isTrackInPlaylist("p1", streamTrack("2")));
        QCOMPARE(service().playlist("p1")->trackCount, 2);

        QVERIFY(QCoro::waitFor(service().removeTrackFromPlaylistByTrack("p1", streamTrack("1"))));
        // The colon of the id stays as it is in the path.
        QCOMPARE(server->requestsTo("/api/v1/playlists/p1/tracks/sc:1").size(), 1);
        QVERIFY(!service().isTrackInPlaylist("p1", streamTrack("1")));

        // Changed elsewhere: track 2 gone from p1, p2 deleted. A refresh drops both answers.
        putServerPlaylist(playlistJson("p1", "Mine", {}));
        // Takes p2 out of the "my" list only, which is all that the refresh looks at.
        serverOrder.removeAll("p2");
        QCoro::waitFor(service().fetchMyPlaylists());
        QVERIFY(!service().isTrackInPlaylist("p1", streamTrack("2")));
        QVERIFY(!service().isTrackInAnyPlaylist(streamTrack("5")));
        // The stored set has to go as well, or the next start would report tracks of a playlist
        // that no longer exists.
        QVERIFY(!SettingsStore::instance().contains(SorvanePlaylistService::signatureKey("p2")));
        // Nor after a restart, before anything is loaded.
        restart();
        SorvanePlaylistService::resetInstance();
        // No init() before this check: the answer comes from an instance that has loaded no
        // playlist.
        QVERIFY(!service().isTrackInAnyPlaylist(streamTrack("2")));
    }

    void removeKeys_data() {
        QTest::addColumn<QString>("givenId");
        QTest::addColumn<QString>("givenSourceId");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("target");
        // The given track has no ids. Its title and artist match the held sc:1, and the server is
        // asked to remove that id, the only one it knows.
        QTest::newRow("matched by title: the playlist's id") << "" << "" << "Song 1" << QByteArray("/api/v1/playlists/p1/tracks/sc:1");
        QTest::newRow("not held: own id") << "ym:77" << "77" << "Other" << QByteArray("/api/v1/playlists/p1/tracks/ym:77");
        // With neither a match nor an id, the source id is the last choice. Its space and slash
        // are encoded so that it stays one path segment.
        QTest::newRow("not held, no id: source id") << "" << "a b/c" << "Other" << QByteArray("/api/v1/playlists/p1/tracks/a%20b%2Fc");
    }
    void removeKeys() {
        QFETCH(QString, givenId);
        QFETCH(QString, givenSourceId);
        QFETCH(QString, title);
        QFETCH(QByteArray, target);
        signIn();
        serveLivePlaylists();
        putServerPlaylist(playlistJson("p1", "Mine", {streamTrack("1")}));
        QCoro::waitFor(service().fetchMyPlaylists());
        QCOMPARE(service().serverPlaylists().size(), 1);
        server->clearRequests();
        // The source differs from the held track's on purpose; only the title and the artist can
        // make the match in the first row.
        const Track given(givenId, givenSourceId, TrackSource::yandex, title, QStringLiteral("Artist 1"), 0);
        QVERIFY(QCoro::waitFor(service().removeTrackFromPlaylistByTrack("p1", given)));
        // The log was emptied after the list was loaded, so the removal comes first and any reload
        // follows it.
        QCOMPARE(server->requests().first().method, QByteArray("DELETE"));
        QCOMPARE(server->requests().first().target, target);
    }

    void localFilesRefusedForCloud() {
        const QString file = writeFile(home->file("song.mp3"), "ID3");
        // Claims to be a streamed track, but its source id is the path of an existing file.
        // isLocalFile() has to go by that, not by the declared source.
        Track pathAsSource(QStringLiteral("x:1"), file, TrackSource::soundCloud, "Path", "A", 0);
        Track address(QStringLiteral("x:2"), QStringLiteral("http-not-a-file"), TrackSource::soundCloud, "Web", "A", 0);
        QVERIFY(SorvanePlaylistService::isLocalFile(pathAsSource));
        QVERIFY(!SorvanePlaylistService::isLocalFile(address));
        // Fails on two counts, no account and no tracks, and sends nothing.
        QVERIFY(!QCoro::waitFor(service().addTracksToPlaylist("p1", {})));
        signIn();
        // One local file refuses the whole call, even though it stands last: the list is checked
        // before the first request, so no part of it is added.
        QVERIFY(!QCoro::waitFor(service().addTracksToPlaylist("p1", {streamTrack("1"), address, pathAsSource})));
        QCOMPARE(server->requestCount(), 0);
        QCOMPARE(service().errorText(), QStringLiteral("Локальные треки с ПК нельзя добавлять в онлайн плейлисты. "
                                                       "Используйте Оффлайн-плейлисты."));
        // The same list is fine offline.
        const SorvanePlaylist offline = QCoro::waitFor(service().createOfflinePlaylist("Here", std::nullopt, std::nullopt));
        QVERIFY(QCoro::waitFor(service().addTracksToPlaylist(offline.id, {streamTrack("1"), address, pathAsSource})));
        QCOMPARE(service().playlist(offline.id)->trackCount, 3);
    }

    void publishKeepsStreamingTracks() {
        const QString file = writeFile(home->file("song.mp3"), "ID3");
        // The account is checked before the tracks, so this call reports the missing sign-in.
        QVERIFY(!QCoro::waitFor(service().publishPlaylistToSorvane("P", std::nullopt, std::nullopt, {streamTrack("1")})));
        QCOMPARE(service().errorText(), QStringLiteral("Необходима авторизация для публикации в Sorvane"));
        signIn();
        // Signed in now, but without a single streamed track there is nothing to publish, and no
        // empty playlist may be created.
        QVERIFY(!QCoro::waitFor(service().publishPlaylistToSorvane("P", std::nullopt, std::nullopt, {localTrack(file, "L")})));
        QCOMPARE(service().errorText(), QStringLiteral("В плейлисте нет треков со стриминговых площадок"));
        QCOMPARE(server->requestCount(), 0);
        serveLivePlaylists();
        // Creation is the one step serveLivePlaylists() does not cover. The new playlist is stored
        // at once, because the tracks follow in a second request to its id.
        server->route("POST", "/api/v1/playlists", [this](const RecordedRequest& r) {
            QJsonObject p = playlistJson("pub1", bodyOf(r).value("title").toString(), {});
            putServerPlaylist(p);
            return FakeResponse::json(playlistReply(p), 201);
        });
        const auto published = QCoro::waitFor(service().publishPlaylistToSorvane(
            "P", std::nullopt, std::nullopt, {localTrack(file, "L"), streamTrack("3")}));
        QVERIFY(published);
        // No visibility is passed in; publishing always asks for a public playlist.
        QVERIFY(bodyOf(server->requestsTo("/api/v1/playlists").first()).value("isPublic").toBool());
        const QJsonArray sent = bodyOf(server->requestsTo("/api/v1/playlists/pub1/tracks").first()).value("tracks").toArray();
        // In a mixed list the local track is left out without an error and the streamed one is
        // sent.
        QCOMPARE(sent.size(), 1);
        QVERIFY(service().isTrackInPlaylist("pub1", streamTrack("3")));
    }

    // ---- audio storage

    void fileDigest() {
        QByteArray bytes;
        // The values change from byte to byte, so chunks that are dropped or cut at the wrong
        // place would change the digest.
        for (int i = 0; i < 300000; ++i) bytes.append(char(i * 7));
        const QString file = writeFile(home->file("big.wav"), bytes);
        const auto digest = QCoro::waitFor(SorvanePlaylistService::calculateFileSha256(file));
        // Compared with a digest of the same bytes taken in one go, written as lowercase hex: 32
        // bytes give 64 characters.
        QCOMPARE(digest, std::optional<QString>(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())));
        QCOMPARE(digest->size(), 64);
        // A file that cannot be read gives no digest at all, not the digest of empty data.
        QVERIFY(!QCoro::waitFor(SorvanePlaylistService::calculateFileSha256(home->file("none.wav"))));
    }

    void storageCheck() {
        // Blank entries are dropped first. As none is left, the result is empty and no request is
        // made.
        StorageCheckResult none = QCoro::waitFor(service().checkStorageHashes({" ", ""}));
        QVERIFY(none.existing.isEmpty() && none.missing.isEmpty());
        QCOMPARE(server->requestCount(), 0);
        server->route("POST", "/api/v1/tracks/storage/check",
                      FakeResponse::json("{\"existing\":[\"aa\"],\"missing\":[\"bb\",5]}"));
        const StorageCheckResult r = QCoro::waitFor(service().checkStorageHashes({"aa", " ", "bb"}));
        QCOMPARE(bodyOf(server->requests().first()).value("hashes").toArray(), (QJsonArray{"aa", "bb"}));
        QCOMPARE(r.existing, (QSet<QString>{"aa"}));
        // The number 5 in the reply is taken as the text "5" and not skipped.
        QCOMPARE(r.missing, (QSet<QString>{"bb", "5"}));
        server.reset();
        const StorageCheckResult down = QCoro::waitFor(service().checkStorageHashes({"aa", "bb"}));
        QVERIFY(down.existing.isEmpty());
        // When the storage cannot be asked, each digest counts as missing. That costs a needless
        // upload at worst, whereas counting them as existing could leave a playlist pointing at
        // audio that is not there.
        QCOMPARE(down.missing, (QSet<QString>{"aa", "bb"}));
    }

    void upload_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("digest");  // of the address; empty: no address
        QTest::newRow("201 with the server's hash") << 201 << QByteArray("{\"hash\":\"srvhash\"}") << "srvhash";
        // Either 200 or 201 is accepted. If the reply names no hash, the address is built from the
        // one passed in.
        QTest::newRow("200 without hash") << 200 << QByteArray("{}") << "given";
        QTest::newRow("413") << 413 << QByteArray("{\"error\":\"too big\"}") << "";
    }
    void upload() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, digest);
        const QString file = writeFile(home->file("My Song.flac"), QByteArray(100000, 'a'));
        // An upload needs the account, unlike the storage check above, which runs signed out.
        QVERIFY(!QCoro::waitFor(service().uploadLocalAudioFile(file, "given")));  // signed out
        signIn();
        server->route("POST", "/api/v1/tracks/storage/upload", FakeResponse::json(body, status));
        QList<double> shares;
        const auto url = QCoro::waitFor(service().uploadLocalAudioFile(file, "given", [&](double s) { shares << s; }));
        // The address is the audio base followed by the digest, and the server's own hash wins
        // over the given one.
        if (digest.isEmpty()) QVERIFY(!url);
        else QCOMPARE(url, std::optional<QString>(SorvaneApiConfig::audioBaseUrl() + "/" + digest));
        const RecordedRequest sent = server->requests().first();
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok-1"));
        // The blank line between the part's header and its value belongs to the multipart format;
        // the hash travels as a field of its own beside the file.
        QVERIFY(sent.body.contains("form-data; name=\"hash\"\r\n\r\ngiven\r\n"));
        QVERIFY(sent.body.contains("form-data; name=\"file\"; filename=\"My Song.flac\""));
        QVERIFY(sent.body.contains(QByteArray(100000, 'a')));
        QVERIFY(!shares.isEmpty());
        // Progress measures the bytes sent, not the outcome: it reaches 1.0 in the 413 row too,
        // where no address is returned.
        QCOMPARE(shares.last(), 1.0);
    }

    // Two files, one the storage has: one upload, progress rising to the end, cloud copies in the playlist.
    // A failure on the second upload adds nothing.
    void uploadAndAdd_data() {
        QTest::addColumn<bool>("failSecond");
        QTest::newRow("all uploaded") << false;
        QTest::newRow("second upload cut") << true;
    }
    void uploadAndAdd() {
        QFETCH(bool, failSecond);
        const QByteArray known("known bytes"), fresh1(50000, 'x'), fresh2(60000, 'y');
        const QString hashKnown = QString::fromLatin1(QCryptographicHash::hash(known, QCryptographicHash::Sha256).toHex());
        // The streamed track stands between the local ones, so the order of the sent list can be
        // checked as well.
        const QList<Track> tracks{localTrack(writeFile(home->file("k.mp3"), known), "Known"), streamTrack("1"),
                                  localTrack(writeFile(home->file("f1.mp3"), fresh1), "Fresh 1"),
                                  localTrack(writeFile(home->file("f2.mp3"), fresh2), "Fresh 2")};
        signIn();
        serveLivePlaylists();
        putServerPlaylist(playlistJson("p1", "Mine", {}));
        QCoro::waitFor(service().fetchMyPlaylists());
        // Reports each digest as missing except the known one, so exactly two of the three files
        // need an upload.
        server->route("POST", "/api/v1/tracks/storage/check", [&](const RecordedRequest& r) {
            QJsonArray missing;
            for (const QJsonValue& h : bodyOf(r).value("hashes").toArray())
                if (h.toString() != hashKnown) missing.append(h);
            return FakeResponse::json(QJsonDocument(QJsonObject{{"existing", QJsonArray{hashKnown}}, {"missing", missing}}).toJson());
        });
        // Counts the tries, not the files. The handler uses it to let the first upload through and
        // to cut each one after it.
        int uploads = 0;
        server->route("POST", "/api/v1/tracks/storage/upload", [&](const RecordedRequest&) {
            ++uploads;
            FakeResponse answer = FakeResponse::json("{}", 201);
            // Every try of the second file is cut (the transport tries again on a dropped connection).
            answer.closeConnection = failSecond && uploads >= 2;
            return answer;
        });
        // Drops the requests of the loading above, so the counts below belong to the upload alone.
        server->clearRequests();
        QList<double> fractions;
        const bool ok = QCoro::waitFor(service().uploadAndAddTracksToPlaylist(
            "p1", tracks, [&](const QString&, double f) { fractions << f; }));
        QCOMPARE(ok, !failSecond);
        // All digests are asked about in a single request, not one per file.
        QCOMPARE(server->requestsTo("/api/v1/tracks/storage/check").size(), 1);
        // Exactly two when all goes well, as the known file is not sent. With the cut connection
        // the second file may be tried several times.
        QVERIFY(failSecond ? uploads >= 2 : uploads == 2);
        // Equal neighbours are allowed; the progress must only never go back, not even from one
        // file to the next or into the saving.
        QVERIFY(std::is_sorted(fractions.cbegin(), fractions.cend()));
        if (failSecond) {
            // The tracks are added in one request after the last upload, so a failure part-way
            // leaves the playlist as it was.
            QCOMPARE(server->requestsTo("/api/v1/playlists/p1/tracks").size(), 0);
            QCOMPARE(service().playlist("p1")->trackCount, 0);
            QVERIFY(service().errorText().contains("f2.mp3"));
            return;
        }
        QCOMPARE(fractions.last(), 1.0);
        const QJsonArray sent = bodyOf(server->requestsTo("/api/v1/playlists/p1/tracks").first()).value("tracks").toArray();
        QCOMPARE(sent.size(), 4);
        const QJsonObject first = sent.at(0).toObject();
        // A local track becomes a cloud copy: its id comes from the file's digest and no longer
        // from its path, while the title is kept.
        QCOMPARE(first.value("id").toString(), "sorvane:" + hashKnown);
        QCOMPARE(first.value("source").toString(), QStringLiteral("sorvane"));
        QCOMPARE(first.value("title").toString(), QStringLiteral("Known"));
        // The storage address is carried in the track itself. The known file gets one too,
        // although it was not uploaded in this run.
        QCOMPARE(first.value("extra").toObject().value("cloudAudioUrl").toString(),
                 SorvaneApiConfig::audioBaseUrl() + "/" + hashKnown);
        // The streamed track goes through unchanged and keeps its place in the list.
        QCOMPARE(sent.at(1).toObject().value("id").toString(), QStringLiteral("sc:1"));
        QCOMPARE(service().playlist("p1")->trackCount, 4);
    }
};

// These tests open no window, so a core application with an event loop is enough and no display is
// needed.
QTEST_GUILESS_MAIN(PlaylistServiceTest)
#include "tst_playlist_service.moc"
