#include "core/catalog_clients/yandex_music_api.h"
#include "core/catalog_clients/yandex_token_source.h"
#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"
#include "loopback_http_server.h"
#include "real_fixtures.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace sorvane;
using sorvane::test::FakeResponse;
using sorvane::test::LoopbackHttpServer;
using sorvane::test::RecordedRequest;

namespace {

class FakeYandexTokens : public YandexTokenSource {
public:
    std::optional<QString> tokenValue = QStringLiteral("ym-token");
    std::optional<qint64> uid = 42;
    std::optional<qint64> uidAfterRefresh;
    int refreshCalls = 0;
    int rejected = 0;

    std::optional<QString> token() const override { return tokenValue; }
    std::optional<qint64> userId() const override { return uid; }
    QCoro::Task<std::optional<qint64>> refreshUserId() override {
        ++refreshCalls;
        if (uidAfterRefresh) uid = uidAfterRefresh;
        co_return uid;
    }
    void reportRejectedToken() override { ++rejected; }
};

FakeResponse recorded(const QString& relative) { return FakeResponse::fromFile(test::realFixture(relative)); }

QByteArray resultJson(const QJsonValue& result) {
    return QJsonDocument(QJsonObject{{"result", result}}).toJson(QJsonDocument::Compact);
}

QString formValue(const QByteArray& body, const QString& name) {
    return QUrlQuery(QString::fromUtf8(body)).queryItemValue(name, QUrl::FullyDecoded);
}

}  // namespace

class YandexMusicApiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> home;
    LoopbackHttpServer* server = nullptr;
    FakeYandexTokens* tokens = nullptr;
    YandexMusicApi* api = nullptr;

    void serveTracks() {
        server->route("POST", "/tracks", recorded("yandex/get_track_massive_attack_angel.json"));
    }

private Q_SLOTS:
    void init() {
        home = std::make_unique<test::TempHome>();
        server = new LoopbackHttpServer(this);
        QVERIFY(server->listen());
        SettingsStore::instance().setString(QLatin1String(YandexMusicApi::kApiHostKey), server->url("/").toString());
        tokens = new FakeYandexTokens;
        api = new YandexMusicApi(tokens);
    }
    void cleanup() {
        delete api;
        delete tokens;
        delete server;
        home.reset();
    }

    void searchTracksReadsRecordedAnswers_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstId");
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<QString>("firstArtist");
        QTest::addColumn<qint64>("firstDuration");
        QTest::addColumn<QString>("firstAlbum");
        QTest::addColumn<qint64>("firstArtistId");
        QTest::newRow("one hit") << "yandex/search_track_massive_attack_angel.json" << 10 << 1 << "354093" << "Angel"
                                 << "Massive Attack" << qint64(379500) << "Mezzanine" << qint64(12662);
        QTest::newRow("Cyrillic") << "yandex/search_track_zemfira_iskala.json" << 10 << 1 << "732401" << "ИСКАЛА"
                                  << "Земфира" << qint64(214040) << "ПРОСТИ МЕНЯ МОЯ ЛЮБОВЬ" << qint64(218099);
        QTest::newRow("cut to the page size") << "yandex/search_track_dolphin_sumerki.json" << 5 << 5 << "31920275"
                                              << "Сумерки" << "Дельфин" << qint64(291760) << "Звезда" << qint64(160530);
        QTest::newRow("no tracks key") << "yandex/search_not_found.json" << 10 << 0 << "" << "" << "" << qint64(0) << ""
                                       << qint64(0);
    }
    void searchTracksReadsRecordedAnswers() {
        QFETCH(QString, fixture);
        QFETCH(int, pageSize);
        SORVANE_REQUIRE_REAL_FIXTURE(fixture);
        server->route("GET", "/search", recorded(fixture));

        const QList<Track> tracks = QCoro::waitFor(api->searchTracks(QStringLiteral(" massive attack – angel "), pageSize));

        const RecordedRequest request = server->requests().value(0);
        QCOMPARE(request.query.queryItemValue("text"), QStringLiteral("massive attack – angel"));
        QCOMPARE(request.query.queryItemValue("type"), QStringLiteral("track"));
        QCOMPARE(request.query.queryItemValue("page"), QStringLiteral("0"));
        QCOMPARE(request.header("authorization"), QByteArray("OAuth ym-token"));

        QFETCH(int, count);
        QCOMPARE(tracks.size(), count);
        if (count == 0) return;
        QFETCH(QString, firstId);
        const Track& first = tracks.first();
        QCOMPARE(first.id, QStringLiteral("ym:") + firstId);
        QCOMPARE(first.sourceId, firstId);
        QCOMPARE(first.source, TrackSource::yandex);
        QTEST(first.title, "firstTitle");
        QTEST(first.artist, "firstArtist");
        QTEST(first.duration, "firstDuration");
        QTEST(first.album, "firstAlbum");
        QTEST(first.extra.value("artistId").toLongLong(), "firstArtistId");
        QVERIFY(first.artworkUrl.startsWith(QLatin1String("avatars.yandex.net/")));
        QVERIFY(first.highResArtworkUrl().startsWith(QLatin1String("https://avatars.yandex.net/")));
        QVERIFY(first.highResArtworkUrl().endsWith(QLatin1String("/400x400")));
    }

    void trackRecordEdges() {
        SORVANE_REQUIRE_REAL_FIXTURE("yandex/search_track_dolphin_sumerki.json");
        const QJsonArray results = QJsonDocument::fromJson(test::readRealFixture("yandex/search_track_dolphin_sumerki.json"))
                                       .object().value("result").toObject().value("tracks").toObject().value("results").toArray();
        // Several artists read as one text, in the service's order.
        QCOMPARE(YandexMusicApi::trackFromJson(results.at(13).toObject())->artist, QStringLiteral("Rocworthy, Kurt Codeine"));

        const auto bare = YandexMusicApi::trackFromJson(QJsonObject{{"id", 5}, {"title", "T"}, {"contentWarning", "explicit"}});
        QVERIFY(bare);
        QCOMPARE(bare->id, QStringLiteral("ym:5"));
        QVERIFY(bare->album.isNull());
        QVERIFY(bare->artworkUrl.isNull());
        QVERIFY(bare->artist.isEmpty());
        QVERIFY(bare->isExplicit);
        QVERIFY(!bare->extra.contains("artistId"));
        QVERIFY(!YandexMusicApi::trackFromJson(QJsonObject{{"title", "no id"}}));
        QVERIFY(!YandexMusicApi::trackFromJson(QJsonObject{{"id", 0}}));
    }

    void searchGoesOutWithoutTokenWhenSignedOut() {
        SORVANE_REQUIRE_REAL_FIXTURE("yandex/search_track_massive_attack_angel.json");
        server->route("GET", "/search", recorded("yandex/search_track_massive_attack_angel.json"));
        tokens->tokenValue.reset();
        QCOMPARE(QCoro::waitFor(api->searchTracks(QStringLiteral("angel"), 5)).size(), 1);
        QVERIFY(server->requests().first().header("authorization").isEmpty());
        QVERIFY(QCoro::waitFor(api->searchTracks(QStringLiteral("  "), 5)).isEmpty());
        QVERIFY(QCoro::waitFor(api->searchArtists(QString(), 5)).isEmpty());
        QVERIFY(QCoro::waitFor(api->searchPlaylists(QStringLiteral("\t"), 5)).isEmpty());
        QCOMPARE(server->requestCount(), 1);
    }

    void searchArtists() {
        // No recorded artist search exists; the shape is the service's "artists.results".
        server->route("GET", "/search", FakeResponse::json(resultJson(QJsonObject{
                                            {"artists", QJsonObject{{"results", QJsonArray{
                                                QJsonObject{{"id", 12662}, {"name", "Massive Attack"}, {"likesCount", 51234},
                                                            {"cover", QJsonObject{{"uri", "avatars.yandex.net/get-music-content/103235/87cf11b2.p.12662/%%"}}}},
                                                QJsonObject{{"id", "218099"}, {"name", ""}},
                                                QJsonObject{{"name", "no id"}},
                                            }}}}})));
        const QList<SoundCloudUser> artists = QCoro::waitFor(api->searchArtists(QStringLiteral("massive"), 6));
        QCOMPARE(server->requests().first().query.queryItemValue("type"), QStringLiteral("artist"));
        QCOMPARE(artists.size(), 2);
        QCOMPARE(artists[0].id, qint64(12662));
        QCOMPARE(artists[0].username, QStringLiteral("Massive Attack"));
        QCOMPARE(artists[0].avatarUrl, QStringLiteral("https://avatars.yandex.net/get-music-content/103235/87cf11b2.p.12662/400x400"));
        QCOMPARE(artists[0].permalinkUrl, QStringLiteral("https://music.yandex.ru/artist/12662"));
        QCOMPARE(artists[0].followersCount, std::optional<qint64>(51234));
        QVERIFY(artists[0].verified);
        QCOMPARE(artists[0].source, TrackSource::yandex);
        QCOMPARE(artists[1].username, QStringLiteral("Исполнитель"));
        QVERIFY(artists[1].avatarUrl.isEmpty());
        QVERIFY(!artists[1].followersCount);
    }

    void searchPlaylistsGivesRawObjects() {
        server->route("GET", "/search", FakeResponse::json(resultJson(QJsonObject{
                                            {"playlists", QJsonObject{{"results", QJsonArray{
                                                QJsonObject{{"kind", 1000}, {"title", "Chill"}, {"owner", QJsonObject{{"uid", 7}}}},
                                                QJsonObject{{"kind", 3}, {"title", "Rock"}},
                                            }}}}})));
        const QList<QJsonObject> playlists = QCoro::waitFor(api->searchPlaylists(QStringLiteral("chill"), 1));
        QCOMPARE(server->requests().first().query.queryItemValue("type"), QStringLiteral("playlist"));
        QCOMPARE(playlists.size(), 1);
        QCOMPARE(playlists[0].value("title").toString(), QStringLiteral("Chill"));
    }

    void tracksByIds_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("count");
        QTest::newRow("found, id as text") << "yandex/get_track_massive_attack_angel.json" << 1;
        QTest::newRow("not found") << "yandex/get_track_not_found.json" << 0;
    }
    void tracksByIds() {
        QFETCH(QString, fixture);
        SORVANE_REQUIRE_REAL_FIXTURE(fixture);
        server->route("POST", "/tracks", recorded(fixture));
        const QList<Track> tracks = QCoro::waitFor(
            api->getTracksByIds({QStringLiteral("ym:354093"), QStringLiteral("354093:35627"), QStringLiteral("1,2&x=y")}));
        const RecordedRequest request = server->requests().first();
        QCOMPARE(request.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(formValue(request.body, "track-ids"), QStringLiteral("354093,354093:35627"));
        QFETCH(int, count);
        QCOMPARE(tracks.size(), count);
        if (count) {
            QCOMPARE(tracks[0].id, QStringLiteral("ym:354093"));
            QCOMPARE(tracks[0].extra.value("albumId").toLongLong(), qint64(35627));
        }
        QVERIFY(QCoro::waitFor(api->getTracksByIds({QStringLiteral("abc")})).isEmpty());
        QCOMPARE(server->requestCount(), 1);
    }

    void userLikesTakeTheFirst2000() {
        SORVANE_REQUIRE_REAL_FIXTURE("yandex/get_track_massive_attack_angel.json");
        QJsonArray liked;
        for (int i = 1; i <= 2100; ++i)
            liked.append(QJsonObject{{"id", QString::number(i)}, {"albumId", "9"}, {"timestamp", "2024-01-01T00:00:00+00:00"}});
        server->route("GET", "/users/42/likes/tracks",
                      FakeResponse::json(resultJson(QJsonObject{{"library", QJsonObject{{"uid", 42}, {"tracks", liked}}}})));
        serveTracks();
        const QList<Track> tracks = QCoro::waitFor(api->getUserLikes());
        QCOMPARE(tracks.size(), 1);
        const QStringList ids = formValue(server->requestsTo("/tracks").first().body, "track-ids").split(',');
        QCOMPARE(ids.size(), 2000);
        QCOMPARE(ids.first(), QStringLiteral("1"));
        QCOMPARE(ids.last(), QStringLiteral("2000"));
    }

    void accountCallsNeedAUid() {
        server->setFallback([](const RecordedRequest&) { return FakeResponse::json(resultJson(QJsonArray{})); });
        tokens->uid.reset();
        QVERIFY(QCoro::waitFor(api->getUserLikes()).isEmpty());
        QVERIFY(QCoro::waitFor(api->getUserPlaylists()).isEmpty());
        QVERIFY(QCoro::waitFor(api->getPlaylistTracks(QStringLiteral("3"))).isEmpty());
        QVERIFY(!QCoro::waitFor(api->likeTrack(QStringLiteral("ym:1"))));
        QCOMPARE(tokens->refreshCalls, 4);
        QCOMPARE(server->requestCount(), 0);

        // The profile arrives on the refresh: the call goes on with it.
        tokens->uidAfterRefresh = 77;
        QCoro::waitFor(api->getUserLikes());
        QCOMPARE(server->requests().first().path, QStringLiteral("/users/77/likes/tracks"));
    }

    void userPlaylistsMergeOwnAndLiked() {
        server->route("GET", "/users/42/playlists/list", FakeResponse::json(resultJson(QJsonArray{
            QJsonObject{{"kind", 3}, {"title", "Mine"}, {"owner", QJsonObject{{"uid", 42}, {"name", "me"}}}},
            QJsonObject{{"kind", 1000}, {"title", "No owner"}},
        })));
        server->route("GET", "/users/42/likes/playlists", FakeResponse::json(resultJson(QJsonArray{
            QJsonObject{{"type", "playlist"}, {"playlist", QJsonObject{{"kind", 3}, {"title", "Mine again"}, {"owner", QJsonObject{{"uid", 42}}}}}},
            QJsonObject{{"type", "playlist"}, {"playlist", QJsonObject{{"kind", 5}, {"title", "Theirs"}, {"uid", 7}}}},
            QJsonObject{{"type", "playlist"}, {"playlist", QJsonObject{{"title", "Broken"}}}},
            QJsonObject{{"kind", 9}, {"title", "Bare"}, {"owner", QJsonObject{{"uid", "8"}}}},
        })));
        const QList<QJsonObject> playlists = QCoro::waitFor(api->getUserPlaylists());
        QStringList titles;
        for (const QJsonObject& playlist : playlists) titles.append(playlist.value("title").toString());
        QCOMPARE(titles, (QStringList{"Mine", "No owner", "Theirs", "Bare"}));
        // An own playlist without an owner is the user's: the page opens it by this uid.
        QCOMPARE(playlists[1].value("uid").toInteger(), qint64(42));
        QVERIFY(!playlists[0].contains("uid"));
    }

    void userPlaylistsFailWhole() {
        server->route("GET", "/users/42/playlists/list", FakeResponse::json(resultJson(QJsonArray{QJsonObject{{"kind", 3}}})));
        server->route("GET", "/users/42/likes/playlists", FakeResponse::withStatus(500));
        QVERIFY(QCoro::waitFor(api->getUserPlaylists()).isEmpty());
    }

    void playlistTracks_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("expectedIds");
        QTest::newRow("tracks") << resultJson(QJsonObject{{"kind", 3}, {"tracks", QJsonArray{
                                       QJsonObject{{"id", 354093}, {"albumId", 35627}},
                                       QJsonObject{{"track", QJsonObject{{"id", "732401"}}}},
                                       QJsonObject{}}}})
                                << "354093,732401";
        QTest::newRow("volumes") << resultJson(QJsonObject{{"volumes", QJsonArray{
                                        QJsonArray{QJsonObject{{"id", 1}}, QJsonObject{{"id", 2}}},
                                        QJsonArray{QJsonObject{{"id", "3"}}}}}})
                                 << "1,2,3";
    }
    void playlistTracks() {
        SORVANE_REQUIRE_REAL_FIXTURE("yandex/get_track_massive_attack_angel.json");
        QFETCH(QByteArray, answer);
        server->route("GET", "/users/*", FakeResponse::json(answer));
        serveTracks();
        QCOMPARE(QCoro::waitFor(api->getPlaylistTracks(QStringLiteral("3"), QStringLiteral("7"))).size(), 1);
        QCOMPARE(server->requests().first().path, QStringLiteral("/users/7/playlists/3"));
        QTEST(formValue(server->requestsTo("/tracks").first().body, "track-ids"), "expectedIds");

        // Without an owner the signed-in user's playlist of that kind; "null" is no owner.
        server->clearRequests();
        QCoro::waitFor(api->getPlaylistTracks(QStringLiteral("3"), QStringLiteral("null")));
        QCOMPARE(server->requests().first().path, QStringLiteral("/users/42/playlists/3"));
    }

    void playlistPathPartsAreEncoded() {
        server->setFallback([](const RecordedRequest&) { return FakeResponse::json(resultJson(QJsonObject{})); });
        QVERIFY(QCoro::waitFor(api->getPlaylistTracks(QStringLiteral("3/../../tracks?x=1"), QStringLiteral("7"))).isEmpty());
        QCOMPARE(server->requestCount(), 1);
        QVERIFY2(server->requests().first().target.startsWith("/users/7/playlists/3%2F..%2F..%2Ftracks%3Fx%3D1"),
                 server->requests().first().target.constData());
        QVERIFY(QCoro::waitFor(api->getPlaylistTracks(QString(), QStringLiteral("7"))).isEmpty());
        QCOMPARE(server->requestCount(), 1);
    }

    void playlistNotAnsweredWith200GivesNothing() {
        server->route("GET", "/users/7/playlists/3", FakeResponse::json(R"({"error":{"name":"playlist-not-found"}})", 404));
        QVERIFY(QCoro::waitFor(api->getPlaylistTracks(QStringLiteral("3"), QStringLiteral("7"))).isEmpty());
        QCOMPARE(server->requestCount(), 1);
    }

    void trackLyrics() {
        server->route("GET", "/tracks/354093/supplement", FakeResponse::json(resultJson(QJsonObject{
                                                              {"id", "354093"},
                                                              {"lyrics", QJsonObject{{"fullLyrics", "Love, love is a verb\nLove is a doing word"}}}})));
        server->route("GET", "/tracks/1/supplement", FakeResponse::json(resultJson(QJsonObject{{"id", "1"}})));
        QCOMPARE(QCoro::waitFor(api->getTrackLyrics(QStringLiteral("ym:354093"))),
                 std::optional<QString>(QStringLiteral("Love, love is a verb\nLove is a doing word")));
        QVERIFY(!QCoro::waitFor(api->getTrackLyrics(QStringLiteral("ym:1"))));
        QVERIFY(!QCoro::waitFor(api->getTrackLyrics(QStringLiteral("ym:../account"))));
        QCOMPARE(server->requestCount(), 2);
    }

    void likesAndDislikesAreMirrored_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("path");
        QTest::newRow("like") << 0 << "/users/42/likes/tracks/add-multiple";
        QTest::newRow("unlike") << 1 << "/users/42/likes/tracks/remove";
        QTest::newRow("dislike") << 2 << "/users/42/dislikes/tracks/add-multiple";
        QTest::newRow("undislike") << 3 << "/users/42/dislikes/tracks/remove";
    }
    void likesAndDislikesAreMirrored() {
        QFETCH(int, operation);
        QFETCH(QString, path);
        server->route("POST", path, FakeResponse::json(R"({"result":{"revision":12}})"));
        const QString id = QStringLiteral("ym:354093");
        bool done = false;
        switch (operation) {
            case 0: done = QCoro::waitFor(api->likeTrack(id)); break;
            case 1: done = QCoro::waitFor(api->unlikeTrack(id)); break;
            case 2: done = QCoro::waitFor(api->dislikeTrack(id)); break;
            case 3: done = QCoro::waitFor(api->undislikeTrack(id)); break;
        }
        QVERIFY(done);
        const RecordedRequest request = server->requests().first();
        QCOMPARE(request.path, path);
        QCOMPARE(formValue(request.body, "track-ids"), QStringLiteral("354093"));
        QCOMPARE(request.header("authorization"), QByteArray("OAuth ym-token"));
    }

    void refusedLikeIsFalse() {
        server->route("POST", "/users/42/likes/tracks/add-multiple", FakeResponse::withStatus(500));
        QVERIFY(!QCoro::waitFor(api->likeTrack(QStringLiteral("354093"))));
        QVERIFY(!QCoro::waitFor(api->likeTrack(QStringLiteral("sc:354093"))));
        QCOMPARE(server->requestCount(), 1);
    }

    void myWaveAndItsFeedback() {
        SORVANE_REQUIRE_REAL_FIXTURE("yandex/get_track_massive_attack_angel.json");
        // No rotor answer was recorded: the recorded track stands inside the station's "sequence".
        const QJsonArray recordedTracks =
            QJsonDocument::fromJson(test::readRealFixture("yandex/get_track_massive_attack_angel.json")).object().value("result").toArray();
        server->route("GET", "/rotor/station/user:onyourwave/tracks", FakeResponse::json(resultJson(QJsonObject{
                                                                          {"id", QJsonObject{{"type", "user"}, {"tag", "onyourwave"}}},
                                                                          {"batchId", "batch-7"},
                                                                          {"sequence", QJsonArray{
                                                                              QJsonObject{{"type", "track"}, {"track", recordedTracks.first()}, {"liked", false}},
                                                                              QJsonObject{{"type", "ad"}}}}})));
        server->route("POST", "/rotor/station/user:onyourwave/feedback", FakeResponse::json(R"({"result":"ok"})"));

        const QList<Track> wave = QCoro::waitFor(api->getMyWaveTracks(QStringLiteral("ym:111")));
        QCOMPARE(wave.size(), 1);
        QCOMPARE(wave[0].title, QStringLiteral("Angel"));
        QCOMPARE(server->requests().first().query.queryItemValue("queue"), QStringLiteral("111"));

        QVERIFY(QCoro::waitFor(api->sendMyWaveFeedback(QStringLiteral("trackDislike"), QStringLiteral("ym:354093"))));
        const RecordedRequest feedback = server->requests().last();
        QCOMPARE(feedback.query.queryItemValue("batch-id"), QStringLiteral("batch-7"));
        QCOMPARE(feedback.header("content-type"), QByteArray("application/json"));
        const QJsonObject body = QJsonDocument::fromJson(feedback.body).object();
        QCOMPARE(body.value("type").toString(), QStringLiteral("trackDislike"));
        QCOMPARE(body.value("trackId").toString(), QStringLiteral("354093"));
        QVERIFY(QDateTime::fromString(body.value("timestamp").toString(), Qt::ISODateWithMs).isValid());

        // The personal stream belongs to an account.
        tokens->tokenValue.reset();
        const int before = server->requestCount();
        QVERIFY(QCoro::waitFor(api->getMyWaveTracks()).isEmpty());
        QVERIFY(!QCoro::waitFor(api->sendMyWaveFeedback(QStringLiteral("skip"))));
        QCOMPARE(server->requestCount(), before);
    }

    void streamAddressIsSignedFromDownloadInfo() {
        // Neither answer was recorded anywhere; both follow the service's documented shapes.
        const QString infoUrl = server->url("/download-info/abc?sign=xyz").toString();
        server->route("GET", "/tracks/354093/download-info", FakeResponse::json(resultJson(QJsonArray{
            QJsonObject{{"codec", "mp3"}, {"bitrateInKbps", 192}, {"gain", false}, {"preview", false},
                        {"downloadInfoUrl", server->url("/download-info/low").toString()}, {"direct", false}},
            QJsonObject{{"codec", "mp3"}, {"bitrateInKbps", 320}, {"gain", false}, {"preview", false},
                        {"downloadInfoUrl", infoUrl}, {"direct", false}},
            QJsonObject{{"codec", "mp3"}, {"bitrateInKbps", 320}, {"preview", true},
                        {"downloadInfoUrl", server->url("/download-info/preview").toString()}},
            QJsonObject{{"codec", "aac"}, {"bitrateInKbps", 256}, {"preview", false},
                        {"downloadInfoUrl", server->url("/download-info/aac").toString()}},
        })));
        server->route("GET", "/download-info/abc",
                      FakeResponse::text("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<download-info>"
                                         "<host>s123vla.storage.yandex.net</host><path>/rmusic/U2FsdGVkX19abc+def=/track.mp3</path>"
                                         "<ts>0005f1a2b3c4d5e6</ts><region>-1</region><s>5f2ab3c4d5e6</s></download-info>",
                                         "text/xml"));

        const auto url = QCoro::waitFor(api->getStreamUrl(QStringLiteral("ym:354093")));
        QCOMPARE(url, std::optional<QString>(QStringLiteral(
                          "https://s123vla.storage.yandex.net/get-mp3/9cccd760a190c93ae3040d50f913947e/0005f1a2b3c4d5e6"
                          "/rmusic/U2FsdGVkX19abc+def=/track.mp3")));
        // The OAuth token goes to the API only, not to the storage address.
        const RecordedRequest info = server->requestsTo("/download-info/abc").first();
        QVERIFY(info.header("authorization").isEmpty());
        QCOMPARE(server->requestsTo("/download-info/low").size(), 0);
    }

    void signSaltComesFromTheSecretStore() {
        QVERIFY(QCoro::waitFor(SecretStore::instance().write(QLatin1String(YandexMusicApi::kSignSaltKey), QStringLiteral("test-salt"))));
        server->route("GET", "/tracks/1/download-info", FakeResponse::json(resultJson(QJsonArray{QJsonObject{
                                                           {"codec", "mp3"}, {"bitrateInKbps", 128}, {"preview", false},
                                                           {"downloadInfoUrl", server->url("/info").toString()}}})));
        server->route("GET", "/info", FakeResponse::text("<download-info><host>h.example</host><path>/rmusic/U2FsdGVkX19abc+def=/track.mp3</path>"
                                                         "<ts>0005f1a2b3c4d5e6</ts><s>5f2ab3c4d5e6</s></download-info>",
                                                         "text/xml"));
        // The salt is read once and serves every later address the same way.
        for (int i = 0; i < 2; ++i) {
            const auto url = QCoro::waitFor(api->getStreamUrl(QStringLiteral("1")));
            QVERIFY(url);
            QVERIFY2(url->contains(QLatin1String("/get-mp3/0564d8d9ce0e60a8e5dd35d6ac3372cf/")), qPrintable(*url));
        }
    }

    void unusableDownloadInfoGivesNoAddress_data() {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QByteArray>("xml");
        const QByteArray goodXml = "<download-info><host>h.example</host><path>/a/b.mp3</path><ts>00ab</ts><s>12cd</s></download-info>";
        auto option = [](const char* codec, bool preview, const char* url) {
            return QJsonDocument(QJsonArray{QJsonObject{{"codec", codec}, {"bitrateInKbps", 320}, {"preview", preview},
                                                        {"downloadInfoUrl", url}}})
                .toJson(QJsonDocument::Compact);
        };
        const QByteArray mp3 = option("mp3", false, "INFO");
        QTest::newRow("only other codecs") << option("aac", false, "INFO") << goodXml;
        QTest::newRow("only previews") << option("mp3", true, "INFO") << goodXml;
        QTest::newRow("not a web address") << option("mp3", false, "file:///etc/passwd") << goodXml;
        QTest::newRow("empty list") << QByteArray("[]") << goodXml;
        QTest::newRow("malformed XML") << mp3 << QByteArray("<download-info><host>h.example</host><path>/a");
        QTest::newRow("missing signature") << mp3 << QByteArray("<download-info><host>h.example</host><path>/a/b.mp3</path><ts>00ab</ts></download-info>");
        QTest::newRow("host that redirects elsewhere") << mp3 << QByteArray("<download-info><host>evil.example/x?</host><path>/a/b.mp3</path><ts>00ab</ts><s>12cd</s></download-info>");
        QTest::newRow("host with user part") << mp3 << QByteArray("<download-info><host>user@evil.example</host><path>/a/b.mp3</path><ts>00ab</ts><s>12cd</s></download-info>");
        QTest::newRow("path with query") << mp3 << QByteArray("<download-info><host>h.example</host><path>/a/b.mp3?x=1#y</path><ts>00ab</ts><s>12cd</s></download-info>");
    }
    void unusableDownloadInfoGivesNoAddress() {
        QFETCH(QByteArray, options);
        QFETCH(QByteArray, xml);
        options.replace("INFO", server->url("/info").toString().toUtf8());
        server->route("GET", "/tracks/5/download-info", FakeResponse::json("{\"result\":" + options + "}"));
        server->route("GET", "/info", FakeResponse::text(xml, "text/xml"));
        QVERIFY(!QCoro::waitFor(api->getStreamUrl(QStringLiteral("ym:5"))));
    }

    void downloadInfoInputIsChecked() {
        QVERIFY(!QCoro::waitFor(api->getStreamUrl(QStringLiteral("ym:../../account/status"))));
        QVERIFY(!QCoro::waitFor(api->getStreamUrl(QString())));
        QCOMPARE(server->requestCount(), 0);
    }

    void rejectedTokenIsReported() {
        server->setFallback([](const RecordedRequest&) {
            return FakeResponse::json(R"({"error":{"name":"session-expired","message":"Your OAuth token has expired"}})", 401);
        });
        QVERIFY(QCoro::waitFor(api->searchTracks(QStringLiteral("angel"), 5)).isEmpty());
        QVERIFY(QCoro::waitFor(api->getUserLikes()).isEmpty());
        QVERIFY(!QCoro::waitFor(api->getStreamUrl(QStringLiteral("ym:1"))));
        QVERIFY(!QCoro::waitFor(api->dislikeTrack(QStringLiteral("ym:1"))));
        QCOMPARE(tokens->rejected, 4);
        QCOMPARE(server->requestCount(), 4);
    }

    void failuresGiveEmptyResultsInTime_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("malformed body") << 0;
        QTest::newRow("JSON that is not an object") << 1;
        QTest::newRow("error answer") << 2;
        QTest::newRow("server error") << 3;
        QTest::newRow("rate limited") << 4;
        QTest::newRow("hung connection") << 5;
        QTest::newRow("connection dropped") << 6;
        QTest::newRow("body cut midway") << 7;
    }
    void failuresGiveEmptyResultsInTime() {
        SORVANE_REQUIRE_REAL_FIXTURE("yandex/search_track_dolphin_sumerki.json");
        QFETCH(int, kind);
        FakeResponse response;
        switch (kind) {
            case 0: response = FakeResponse::json(R"({"result":{"tracks":{"results":[{"id":)"); break;
            case 1: response = FakeResponse::json(R"([{"result":[]}])"); break;
            case 2: response = FakeResponse::json(R"({"error":{"name":"validate","message":"Parameters requirements are not met"}})", 400); break;
            case 3: response = FakeResponse::withStatus(500, "Internal Server Error"); break;
            case 4: response = FakeResponse::withStatus(429); response.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("3"))); break;
            case 5: response.stall = true; break;
            case 6: response.closeConnection = true; break;
            case 7: response = recorded("yandex/search_track_dolphin_sumerki.json"); response.closeAfterBytes = 1000; break;
        }
        server->route("*", "/*", response);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(QCoro::waitFor(api->searchTracks(QStringLiteral("дельфин"), 10)).isEmpty());
        QVERIFY2(timer.elapsed() < 11500, qPrintable(QString::number(timer.elapsed())));
        if (kind == 5) return;  // one hung call shows the time-out; the others would only wait the same
        QVERIFY(QCoro::waitFor(api->getTracksByIds({QStringLiteral("1")})).isEmpty());
        QVERIFY(!QCoro::waitFor(api->getTrackLyrics(QStringLiteral("ym:1"))));
        QVERIFY(!QCoro::waitFor(api->getStreamUrl(QStringLiteral("ym:1"))));
        QCOMPARE(tokens->rejected, 0);
    }
};

QTEST_GUILESS_MAIN(YandexMusicApiTest)
#include "tst_yandex_music_api.moc"
