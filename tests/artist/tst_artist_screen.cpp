// The artist page's controller: the query, match, follower and address rules, each loading plan
// against the real Yandex Music, Spotify and SoundCloud clients answered by a loopback server with
// recorded answers, the time limits of single requests, the error state, which addresses may be
// opened, and the follow toggle across a restart.
#include "artist_rig.h"
#include "core/auth/browser_launcher.h"
#include "core/storage/favorite_artists_manager.h"
#include "ui/screens/artist_screen/artist_screen_controller.h"
#include "ui/theme/shell_language.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Stands in for the desktop's browser: it keeps each address and reports success, so a test can
// tell a refused address from an opened one without starting anything.
class RecordingLauncher : public BrowserLauncher {
public:
    QList<QUrl> opened;
    bool open(const QUrl& url) override {
        opened.append(url);
        return true;
    }
};

// The source moves from the last place in SoundCloudUser's constructor to the third here, so that
// avatar and permalink can be left out. One left out is an empty string.
SoundCloudUser record(qint64 id, const QString& name, TrackSource source, const QString& avatar = {},
                      const QString& permalink = {}) {
    return SoundCloudUser(id, name, avatar, permalink, source);
}

// Replies arrive through the event loop, so this polls in steps of 10 ms with qWait(), which keeps
// the loop running. It returns false when the page is still loading after the timeout, so callers
// wrap it in QVERIFY.
bool waitLoaded(ArtistScreenController& ctl, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (ctl.isLoading() && clock.elapsed() < timeoutMs) QTest::qWait(10);
    return !ctl.isLoading();
}

}  // namespace

// The tests under "rules" run without a server. The plan tests build ArtistServices before the
// controller, so the controller is destroyed first and never outlives the tree or the clients it
// asks.
class ArtistScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Follower counts and the error text depend on the language, so each test starts in English.
    // One test switches to Russian, and this undoes it.
    void init() { ShellLanguage::instance().setOverride(QStringLiteral("en")); }
    // Runs even when a check fails, so the recording launcher is never left in place for the next
    // test.
    void cleanup() { BrowserLauncher::setInstance(nullptr); }

    // ---- rules

    void query_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("recordName");  // "-" for no record
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("query");
        QTest::newRow("a given name is never split") << "A feat. B" << "-" << true << "A feat. B";
        QTest::newRow("given name trimmed") << "  Band  " << "Other" << true << "Band";
        QTest::newRow("record split at feat.") << "" << "A feat. B" << true << "A";
        // Separators are matched in any case, and a name of blanks counts as no name, so the
        // record is used.
        QTest::newRow("record split at feat") << " " << "A FEAT B" << true << "A";
        QTest::newRow("record split at ft.") << "" << "A ft. B" << true << "A";
        QTest::newRow("record split at comma") << "" << "A, B" << true << "A";
        QTest::newRow("record split at ampersand") << "" << "A&B" << true << "A";
        // The slash is a separator like the others, so this name is cut to AC. Only a record's
        // name is split; a name given to the page is kept whole.
        QTest::newRow("record split at slash") << "" << "AC/DC" << true << "AC";
        QTest::newRow("record split at a lone x") << "" << "A x B" << true << "A";
        QTest::newRow("x inside a word stays") << "" << "Maxx" << true << "Maxx";
        QTest::newRow("blank record") << "" << "   " << true << "Artist";
        QTest::newRow("nothing, English") << "" << "-" << true << "Artist";
        QTest::newRow("nothing, Russian") << "" << "-" << false << "Артист";
    }
    void query() {
        QFETCH(QString, name);
        QFETCH(QString, recordName);
        QFETCH(bool, english);
        QFETCH(QString, query);
        std::optional<SoundCloudUser> artist;
        if (recordName != "-") artist = record(1, recordName, TrackSource::soundCloud);
        // Three sources in order: the given name trimmed, the first credit of the record's name,
        // and last the word for artist in the chosen language.
        QCOMPARE(ArtistScreenController::queryFor(name, artist, english), query);
    }

    void matches_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("uploader");
        QTest::addColumn<bool>("matches");
        QTest::newRow("empty query matches all") << " " << "Anyone" << "" << true;
        QTest::newRow("same, any case and blanks") << "massive attack" << " Massive Attack " << "" << true;
        QTest::newRow("uploader's name") << "dubmatix" << "Dub Mix" << "Dubmatix" << true;
        // Two letters are too few: ab starts abc and is still refused, while the next row with
        // three letters passes. The prefix rule works both ways, as Abcd also matches the longer
        // query abcdef.
        QTest::newRow("too short for the prefix rule") << "ab" << "abc" << "" << false;
        QTest::newRow("prefix of a credited name") << "abc" << "abcd & Someone" << "" << true;
        QTest::newRow("credited name is a prefix") << "abcdef" << "Abcd, Other" << "" << true;
        QTest::newRow("second credit") << "B" << "A feat. B" << "" << true;
        // Matching does not split at a lone x, unlike the query rule. The credit stays A x B, and
        // the query A is too short to match it as a prefix.
        QTest::newRow("a lone x stays one credit") << "A" << "A x B" << "" << false;
        QTest::newRow("other artist") << "Дельфин" << "Tangerine Dream" << "" << false;
    }
    void matches() {
        QFETCH(QString, query);
        QFETCH(QString, artist);
        QFETCH(QString, uploader);
        QFETCH(bool, matches);
        Track track(QStringLiteral("sc:1"), QStringLiteral("1"), TrackSource::soundCloud, QStringLiteral("T"), artist, 1000);
        if (!uploader.isEmpty()) {
            // A track made from an upload carries its uploader in user(). The artist is
            // overwritten afterwards, so with Dub Mix as artist only the uploader's name Dubmatix
            // can match the query.
            const auto uploaded = SoundCloudTrack::fromJson(
                QJsonObject{{"id", 1}, {"title", "T"}, {"user", QJsonObject{{"id", 5}, {"username", uploader}}}});
            QVERIFY(uploaded);
            track = Track::fromSoundCloud(*uploaded);
            track.artist = artist;
            QCOMPARE(track.user().username, uploader);
        }
        QCOMPARE(ArtistScreenController::artistMatches(track, query), matches);
    }

    // A filter that fits nothing is ignored rather than emptying the page: Z matches neither X nor
    // Y and both tracks stay, while Y leaves one.
    void noMatchKeepsAll() {
        const TrackList tracks{Track("a", "1", TrackSource::yandex, "One", "X", 1), Track("b", "2", TrackSource::yandex, "Two", "Y", 1)};
        QCOMPARE(ArtistScreenController::matchingOrAll(tracks, "Z").size(), 2);
        QCOMPARE(ArtistScreenController::matchingOrAll(tracks, "Y").size(), 1);
    }

    void followers_data() {
        QTest::addColumn<qint64>("count");  // -1 for no record, -2 for a record without a count
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("text");
        QTest::newRow("no record") << qint64(-1) << true << "";
        QTest::newRow("no count") << qint64(-2) << true << "";
        // Zero is treated like an unknown count and gives no text.
        QTest::newRow("zero") << qint64(0) << true << "";
        QTest::newRow("999") << qint64(999) << true << "999 followers";
        QTest::newRow("1000") << qint64(1000) << true << "1.0K followers";
        QTest::newRow("1500 in Russian") << qint64(1500) << false << "1.5K подписчиков";
        // The unit is chosen from the count before rounding: 999 999 is below a million, so it is
        // divided by 1000 to 999.999 and shown with one decimal as 1000.0K.
        QTest::newRow("999 999") << qint64(999999) << true << "1000.0K followers";
        QTest::newRow("1 000 000") << qint64(1000000) << true << "1.0M followers";
        QTest::newRow("2 345 678") << qint64(2345678) << true << "2.3M followers";
    }
    void followers() {
        QFETCH(qint64, count);
        QFETCH(bool, english);
        QFETCH(QString, text);
        std::optional<SoundCloudUser> artist;
        // -2 makes a record but sets no count; the line below runs for 0 and above, when the
        // record surely exists.
        if (count != -1) artist = record(1, "A", TrackSource::soundCloud);
        if (count >= 0) artist->followersCount = count;
        QCOMPARE(ArtistScreenController::formatFollowers(artist, english), text);
    }

    void artistUrl_data() {
        QTest::addColumn<QString>("recordName");  // "-" for no record
        QTest::addColumn<QString>("permalink");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("source");
        QTest::addColumn<qint64>("artistId");
        QTest::addColumn<QString>("url");
        // The record's own address wins over everything else, even with source Spotify and an id
        // of 5.
        QTest::newRow("profile address first") << "Band" << "https://soundcloud.com/band" << "" << int(TrackSource::spotify)
                                               << qint64(5) << "https://soundcloud.com/band";
        QTest::newRow("spotify id") << "-" << "" << "Muse" << int(TrackSource::spotify) << qint64(12)
                                    << "https://open.spotify.com/artist/12";
        // An id of 0 means unknown, so the address becomes a search for the name, with the blank
        // as %20.
        QTest::newRow("spotify search") << "-" << "" << "Massive Attack" << int(TrackSource::spotify) << qint64(0)
                                        << "https://open.spotify.com/search/Massive%20Attack";
        QTest::newRow("youtube channel") << "-" << "" << "A" << int(TrackSource::youtube) << qint64(7)
                                         << "https://music.youtube.com/channel/7";
        // The record's name goes before the given x. It is percent-encoded as UTF-8, with & as %26
        // so that it does not end the query value.
        QTest::newRow("youtube synthetic record") << "Лёд & Co" << "" << "x" << int(TrackSource::youtube) << qint64(0)
                                                  << "https://music.youtube.com/search?q=%D0%9B%D1%91%D0%B4%20%26%20Co";
        // SoundCloud addresses are not built from the number: id 3 is ignored and the record's
        // name is the path.
        QTest::newRow("soundcloud record name") << "dub matix" << "" << "other" << int(TrackSource::soundCloud) << qint64(3)
                                                << "https://soundcloud.com/dub%20matix";
        QTest::newRow("soundcloud without a name") << "-" << "" << "" << int(TrackSource::soundCloud) << qint64(0)
                                                   << "https://soundcloud.com";
        QTest::newRow("yandex id") << "-" << "" << "Земфира" << int(TrackSource::yandex) << qint64(41191)
                                   << "https://music.yandex.ru/artist/41191";
        QTest::newRow("hitmo searches yandex") << "-" << "" << "A/B" << int(TrackSource::hitmo) << qint64(0)
                                               << "https://music.yandex.ru/search?text=A%2FB";
    }
    void artistUrl() {
        QFETCH(QString, recordName);
        QFETCH(QString, permalink);
        QFETCH(QString, name);
        QFETCH(int, source);
        QFETCH(qint64, artistId);
        QFETCH(QString, url);
        // The web hosts are settings, so an empty home gives the default ones that the table
        // expects.
        TempHome home;
        std::optional<SoundCloudUser> artist;
        if (recordName != "-") artist = record(artistId, recordName, TrackSource(source), {}, permalink);
        QCOMPARE(ArtistScreenController::artistUrl(artist, name, TrackSource(source), artistId), url);
    }

    // The hosts are read at each call, as the change of the setting below shows. A local track's
    // artist goes to the Yandex Music host, and a refused host gives way to the default address.
    void webHostsAreSettings() {
        TempHome home;
        auto& settings = SettingsStore::instance();
        settings.setString(QLatin1String(ArtistScreenController::kSpotifyWebHostKey), QStringLiteral("http://127.0.0.1:9"));
        settings.setString(QLatin1String(YandexMusicApi::kWebHostKey), QStringLiteral("http://127.0.0.1:8"));
        QCOMPARE(ArtistScreenController::artistUrl(std::nullopt, "A", TrackSource::spotify, 1),
                 QStringLiteral("http://127.0.0.1:9/artist/1"));
        QCOMPARE(ArtistScreenController::artistUrl(std::nullopt, "A", TrackSource::local, 2),
                 QStringLiteral("http://127.0.0.1:8/artist/2"));
        // A host that is not http(s) is not taken.
        settings.setString(QLatin1String(ArtistScreenController::kSpotifyWebHostKey), QStringLiteral("file:///tmp"));
        QCOMPARE(ArtistScreenController::artistUrl(std::nullopt, "A", TrackSource::spotify, 1),
                 QStringLiteral("https://open.spotify.com/artist/1"));
    }

    // An address passes with http or https in any case and a host. The upper-case row would fail
    // under a plain text comparison; the row without a host has the right scheme and is still
    // refused.
    void openableUrls_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://soundcloud.com/dubmatix" << true;
        QTest::newRow("http") << "http://music.yandex.ru/artist/1" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://open.spotify.com/artist/1" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("app scheme") << "yandexmusic://artist/1" << false;
        QTest::newRow("no host") << "https:///path" << false;
        QTest::newRow("relative") << "/artist/1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void openableUrls() {
        QFETCH(QString, address);
        QFETCH(bool, openable);
        QCOMPARE(ArtistScreenController::isOpenableUrl(address), openable);
    }

    // A service-given profile address of another scheme never reaches the desktop; a web one does.
    void openInBrowser() {
        TempHome home;
        auto launcher = std::make_shared<RecordingLauncher>();
        BrowserLauncher::setInstance(launcher);
        ArtistScreenController ctl;  // no service tree: the load ends in the error state at once
        // The record's address is what the page would open, so a bad scheme in it has to stop both
        // ways out: the page's own call and the menu item.
        ctl.open(QStringLiteral("Band"), record(3, "Band", TrackSource::soundCloud, {}, "file:///etc/passwd"),
                 TrackSource::soundCloud, 3);
        QVERIFY(!ctl.openArtistPage());
        ctl.runMenuItem(QStringLiteral("open_browser"));
        QVERIFY(launcher->opened.isEmpty());
        // The same controller is opened again with a web address, which shows that the earlier
        // refusal came from the address.
        ctl.open(QStringLiteral("Band"), record(3, "Band", TrackSource::soundCloud, {}, "https://soundcloud.com/band"),
                 TrackSource::soundCloud, 3);
        ctl.runMenuItem(QStringLiteral("open_browser"));
        QCOMPARE(launcher->opened, QList<QUrl>{QUrl("https://soundcloud.com/band")});
    }

    void planChoice_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("recordSource");  // -1 for no record
        QTest::addColumn<int>("plan");
        using P = ArtistScreenController::Plan;
        QTest::newRow("yandex") << int(TrackSource::yandex) << -1 << int(P::Yandex);
        // A Yandex record takes the Yandex plan although the source says SoundCloud. The reverse
        // does not hold: in the next row a SoundCloud record leaves a Spotify source on its own
        // plan.
        QTest::newRow("yandex record") << int(TrackSource::soundCloud) << int(TrackSource::yandex) << int(P::Yandex);
        QTest::newRow("spotify") << int(TrackSource::spotify) << int(TrackSource::soundCloud) << int(P::Spotify);
        // Sources without a plan of their own, such as YouTube and local files, load through
        // SoundCloud.
        QTest::newRow("youtube") << int(TrackSource::youtube) << int(TrackSource::youtube) << int(P::SoundCloud);
        QTest::newRow("local") << int(TrackSource::local) << -1 << int(P::SoundCloud);
    }
    void planChoice() {
        QFETCH(int, source);
        QFETCH(int, recordSource);
        QFETCH(int, plan);
        std::optional<SoundCloudUser> artist;
        if (recordSource >= 0) artist = record(1, "A", TrackSource(recordSource));
        QCOMPARE(int(ArtistScreenController::planFor(TrackSource(source), artist)), plan);
    }

    // ---- plans

    // The found artist replaces the one the page was opened with; only the matching tracks stay.
    void yandexPlan() {
        SORVANE_REQUIRE_REAL_FIXTURE("yandex/search_track_dolphin_sumerki.json");
        ArtistServices s;
        // Both searches go to the same path for one page, so the type in the query decides which
        // answer is given.
        s.server.route("GET", "/search", [](const RecordedRequest& r) {
            return r.query.queryItemValue("type") == QLatin1String("artist")
                       ? FakeResponse::json(yandexArtistAnswer("yandex/search_track_dolphin_sumerki.json"))
                       : FakeResponse::fromFile(realFixture("yandex/search_track_dolphin_sumerki.json"));
        });
        ArtistScreenController ctl;
        // The page opens with id 99 and an old name, so any other id afterwards comes from the
        // search answer. The follow button has to move to the found id as well.
        ctl.open(QStringLiteral("Дельфин"), record(99, "Дельфин (old)", TrackSource::yandex), TrackSource::yandex, 99);
        QVERIFY(waitLoaded(ctl));
        QVERIFY(ctl.error().isEmpty());
        QCOMPARE(ctl.artist()->username, QStringLiteral("Дельфин"));
        QVERIFY(ctl.artist()->id != 99);
        QCOMPARE(ctl.favoriteId(), ctl.artist()->id);
        // Three of the recorded tracks are left after matching; the fallback test further down
        // takes the same answer unfiltered and counts 15.
        QCOMPARE(artistsOf(ctl.tracks()), QStringList({"Дельфин", "Дельфин", "Дельфин"}));
        QCOMPARE(ctl.tracks().first().title, QStringLiteral("Сумерки"));
        QVERIFY(ctl.showSupport());
        QCOMPARE(s.request("/search", "artist")->query.queryItemValue("page-size"), QStringLiteral("1"));
        QCOMPARE(s.request("/search", "track")->query.queryItemValue("page-size"), QStringLiteral("50"));
        QCOMPARE(s.request("/search", "track")->query.queryItemValue("text"), QStringLiteral("Дельфин"));
    }

    // A request that runs over its own limit yields nothing; the others are used.
    void yandexArtistSearchOverItsLimit() {
        SORVANE_REQUIRE_REAL_FIXTURE("yandex/search_track_zemfira_iskala.json");
        ArtistServices s;
        s.server.route("GET", "/search", [](const RecordedRequest& r) {
            if (r.query.queryItemValue("type") == QLatin1String("artist")) {
                FakeResponse slow = FakeResponse::json(yandexArtistAnswer("yandex/search_track_zemfira_iskala.json"));
                // The answer comes 1500 ms after the limit, while the check below allows 1200 ms
                // over it. A load that waited for the answer would therefore miss the bound by 300
                // ms.
                slow.delayMs = ArtistScreenController::kYandexArtistsLimitMs + 1500;
                return slow;
            }
            return FakeResponse::fromFile(realFixture("yandex/search_track_zemfira_iskala.json"));
        });
        ArtistScreenController ctl;
        QElapsedTimer clock;
        clock.start();
        ctl.open(QStringLiteral("Земфира"), record(5, "Земфира", TrackSource::yandex), TrackSource::yandex, 5);
        QVERIFY(waitLoaded(ctl));
        QVERIFY(clock.elapsed() < ArtistScreenController::kYandexArtistsLimitMs + 1200);
        // The limit's timer is a coarse one, which may fire up to 5 % early.
        QVERIFY(clock.elapsed() >= ArtistScreenController::kYandexArtistsLimitMs * 9 / 10);
        // No artist was found in time, so the record the page was opened with stays, id 5
        // included. The track search is judged by its own limit and its result is used.
        QCOMPARE(ctl.artist()->id, qint64(5));
        QCOMPARE(ctl.trackCount(), 1);
        QCOMPARE(ctl.tracks().first().title, QStringLiteral("ИСКАЛА"));
        // The late answer comes and is dropped; the header keeps the opened record. Waited for by
        // its reply, not by the clock: a loaded machine answers later than the delay.
        QTRY_VERIFY_WITH_TIMEOUT(s.yandex->findChildren<QNetworkReply*>().isEmpty(), 10000);
        QCOMPARE(ctl.artist()->id, qint64(5));
    }

    // Opened without an image: the header takes the first track's artwork.
    void spotifyPlan() {
        SORVANE_REQUIRE_REAL_FIXTURE("spotify/search_tracks.json");
        ArtistServices s;
        s.server.route("GET", "/v1/search", FakeResponse::fromFile(realFixture("spotify/search_tracks.json")));
        ArtistScreenController ctl;
        ctl.open(QStringLiteral("Muse"), record(0, "Muse", TrackSource::spotify), TrackSource::spotify, 0);
        QVERIFY(waitLoaded(ctl));
        // Three of the ten hits are by other artists.
        QCOMPARE(artistsOf(ctl.tracks()), QStringList(7, QStringLiteral("Muse")));
        QCOMPARE(ctl.artist()->username, QStringLiteral("Muse"));
        QCOMPARE(ctl.artist()->source, TrackSource::spotify);
        QCOMPARE(ctl.avatarUrl(), ctl.tracks().first().artworkUrl);
        QVERIFY(!ctl.avatarUrl().isEmpty());
        QVERIFY(!ctl.verified());
        QVERIFY(!ctl.showSupport());
        // The client asks for at most 10.
        QCOMPARE(s.request("/v1/search")->query.queryItemValue("limit"), QStringLiteral("10"));
        QCOMPARE(s.request("/v1/search")->query.queryItemValue("q"), QStringLiteral("Muse"));
    }

    // With an id: the user's record and own tracks; the uploads of another user are dropped.
    void soundCloudPlanById() {
        SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/user.json");
        ArtistServices s;
        s.server.route("GET", "/users/542134", FakeResponse::fromFile(realFixture("soundcloud/user.json")));
        s.server.route("GET", "/users/542134/tracks", FakeResponse::fromFile(realFixture("soundcloud/search_tracks.json")));
        ArtistScreenController ctl;
        // The name given does not fit the user behind the id. The header shows dubmatix, so the id
        // decides and the name is not searched for.
        ctl.open(QStringLiteral("Lil Uzi Vert"), std::nullopt, TrackSource::soundCloud, 542134);
        QVERIFY(waitLoaded(ctl));
        QCOMPARE(ctl.artist()->username, QStringLiteral("dubmatix"));
        QCOMPARE(ctl.followersText(), QStringLiteral("2.8M followers"));
        QVERIFY(ctl.verified());
        QCOMPARE(ctl.trackCount(), 9);
        QVERIFY(!artistsOf(ctl.tracks()).contains(QStringLiteral("Snow Strippers")));
        // With both requests by id answered, neither search is sent.
        QCOMPARE(s.requestsTo("/search/users") + s.requestsTo("/search/tracks"), 0);
        QCOMPARE(ctl.currentArtistUrl(), QStringLiteral("https://soundcloud.com/dubmatix"));
    }

    // The details fail while the tracks load: the header record comes from a user search, the
    // user's own tracks stay.
    void soundCloudDetailsFail() {
        SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/search_users.json");
        ArtistServices s;
        // Only the details fail. The tracks route still answers, and the track search is given an
        // empty list, so the nine tracks below can only be the user's own.
        s.server.route("GET", "/users/10494998", FakeResponse::withStatus(500));
        s.server.route("GET", "/users/10494998/tracks", FakeResponse::fromFile(realFixture("soundcloud/search_tracks.json")));
        s.server.route("GET", "/search/users", FakeResponse::fromFile(realFixture("soundcloud/search_users.json")));
        s.server.route("GET", "/search/tracks", FakeResponse::json(R"({"collection":[]})"));
        ArtistScreenController ctl;
        ctl.open(QStringLiteral("Lil Uzi Vert"), std::nullopt, TrackSource::soundCloud, 10494998);
        QVERIFY(waitLoaded(ctl));
        // The header's record is now the hit of the user search, which carries the same id that
        // the page was opened with.
        QCOMPARE(ctl.artist()->id, qint64(10494998));
        QCOMPARE(ctl.followersText(), QStringLiteral("3.2M followers"));
        QCOMPARE(ctl.trackCount(), 9);
        QCOMPARE(s.request("/search/users")->query.queryItemValue("limit"), QStringLiteral("1"));
        QCOMPARE(s.request("/search/users")->query.queryItemValue("q"), QStringLiteral("Lil Uzi Vert"));
    }

    // A YouTube artist with its track's synthetic record: searched by name, no user search; the
    // address is YouTube Music's search.
    void youTubeArtistBySoundCloudName() {
        SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/search_tracks.json");
        ArtistServices s;
        s.server.route("GET", "/search/tracks", FakeResponse::fromFile(realFixture("soundcloud/search_tracks.json")));
        ArtistScreenController ctl;
        // No name is given, so the query comes from the record and is cut at feat.; the header and
        // the address keep the full name.
        ctl.open(QString(), record(0, "Lil Uzi Vert feat. Someone", TrackSource::youtube), TrackSource::youtube, 0);
        QVERIFY(waitLoaded(ctl));
        QCOMPARE(ctl.lastQuery(), QStringLiteral("Lil Uzi Vert"));
        QCOMPARE(s.requestsTo("/search/users"), 0);
        QCOMPARE(s.request("/search/tracks")->query.queryItemValue("limit"), QStringLiteral("50"));
        QCOMPARE(ctl.trackCount(), 9);
        QCOMPARE(ctl.artist()->username, QStringLiteral("Lil Uzi Vert feat. Someone"));
        QCOMPARE(ctl.currentArtistUrl(),
                 QStringLiteral("https://music.youtube.com/search?q=Lil%20Uzi%20Vert%20feat.%20Someone"));
    }

    // Nothing on SoundCloud: Yandex Music's tracks, unfiltered; nothing there either: no tracks, no error.
    void soundCloudFallsBackToYandex_data() {
        QTest::addColumn<bool>("yandexHasTracks");
        QTest::newRow("yandex answers") << true;
        QTest::newRow("yandex empty") << false;
    }
    void soundCloudFallsBackToYandex() {
        QFETCH(bool, yandexHasTracks);
        SORVANE_REQUIRE_REAL_FIXTURE("yandex/search_track_dolphin_sumerki.json");
        ArtistServices s;
        s.server.route("GET", "/search/users", FakeResponse::json(R"({"collection":[]})"));
        s.server.route("GET", "/search/tracks", FakeResponse::json(R"({"collection":[]})"));
        s.server.route("GET", "/search", yandexHasTracks ? FakeResponse::fromFile(realFixture("yandex/search_track_dolphin_sumerki.json"))
                                                         : FakeResponse::fromFile(realFixture("yandex/search_not_found.json")));
        ArtistScreenController ctl;
        // Id 0 and no record: both SoundCloud searches are empty, so Yandex Music is asked for 30
        // tracks instead of the 50 its own plan asks for. The 15 recorded tracks are kept without
        // matching, and with no user found the page has no artist record.
        ctl.open(QStringLiteral("Дельфин"), std::nullopt, TrackSource::hitmo, 0);
        QVERIFY(waitLoaded(ctl));
        QVERIFY(ctl.error().isEmpty());
        QCOMPARE(s.request("/search")->query.queryItemValue("page-size"), QStringLiteral("30"));
        QCOMPARE(ctl.trackCount(), yandexHasTracks ? 15 : 0);
        QVERIFY(!ctl.artist());
    }

    // A client the service tree does not hold escapes the plan: the error, then Retry loads again.
    void missingClientShowsErrorAndRetry() {
        SORVANE_REQUIRE_REAL_FIXTURE("spotify/search_tracks.json");
        // False leaves the Spotify client out of the tree, so the plan fails before any Spotify
        // request is sent.
        auto s = std::make_unique<ArtistServices>(true, false);
        ArtistScreenController ctl;
        QSignalSpy finished(&ctl, &ArtistScreenController::loadFinished);
        ctl.open(QStringLiteral("Muse"), std::nullopt, TrackSource::spotify, 0);
        QVERIFY(waitLoaded(ctl));
        QCOMPARE(ctl.error(), QStringLiteral("Failed to load artist tracks"));
        QCOMPARE(ctl.trackCount(), 0);

        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        // The client is put into the rig's member, since the tree is given only a bare pointer and
        // something has to own it.
        s->spotify = std::make_unique<SpotifyApi>(&s->spotifyTokens);
        s->tree.set<SpotifyApi>(s->spotify.get());
        s->server.route("GET", "/v1/search", FakeResponse::fromFile(realFixture("spotify/search_tracks.json")));
        ctl.retry();
        // retry() clears the old error and reports loading before it returns, so both can be
        // checked before any reply arrives.
        QVERIFY(ctl.isLoading());
        QVERIFY(ctl.error().isEmpty());
        QVERIFY(waitLoaded(ctl));
        QCOMPARE(ctl.trackCount(), 7);
        // One signal for the failed load and one for the retry: a load that ends in the error
        // counts as finished too.
        QCOMPARE(finished.count(), 2);
    }

    // A page closed while its requests run drops their answers.
    void closedWhileLoading() {
        ArtistServices s;
        FakeResponse slow = FakeResponse::json(R"({"collection":[]})");
        slow.delayMs = 300;
        s.server.route("GET", "/search/users", slow);
        s.server.route("GET", "/search/tracks", slow);
        auto ctl = std::make_unique<ArtistScreenController>();
        ctl->open(QStringLiteral("Someone"), std::nullopt, TrackSource::soundCloud, 0);
        // Waiting until the server has seen the request makes sure the page is closed with answers
        // still on the way, 300 ms off.
        QTRY_VERIFY(s.requestsTo("/search/tracks") == 1);
        ctl.reset();
        // The answers arrive during this wait, when the controller is gone. There is nothing left
        // to compare; the test fails if handling a late answer crashes.
        QTest::qWait(900);
    }

    // ---- follow

    // The id shown is the one toggled: a page opened without an id follows the artist it found, and
    // shows it followed after a restart.
    void followAcrossRestart() {
        SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/search_users.json");
        ArtistServices s;
        s.server.route("GET", "/search/users", FakeResponse::fromFile(realFixture("soundcloud/search_users.json")));
        s.server.route("GET", "/search/tracks", FakeResponse::fromFile(realFixture("soundcloud/search_tracks.json")));
        QCoro::waitFor(FavoriteArtistsManager::instance().init());
        {
            // The block ends the first controller before the restart, so the second one starts
            // without anything the first one knew.
            ArtistScreenController ctl;
            ctl.open(QStringLiteral("Lil Uzi Vert"), std::nullopt, TrackSource::soundCloud, 0);
            QVERIFY(!ctl.isFavorite());
            QVERIFY(waitLoaded(ctl));
            // The page was opened with id 0, which can't be followed; the id to toggle is the one
            // from the found user.
            QCOMPARE(ctl.favoriteId(), qint64(10494998));
            QSignalSpy favourite(&ctl, &ArtistScreenController::favoriteChanged);
            ctl.toggleFavorite();
            QVERIFY(ctl.isFavorite());
            QVERIFY(favourite.count() >= 1);
        }
        TempHome::restart();
        // Reset and init() after the restart make the manager read the stored list, so the name
        // below proves that the follow was written.
        FavoriteArtistsManager::resetInstance();
        QCoro::waitFor(FavoriteArtistsManager::instance().init());
        QCOMPARE(FavoriteArtistsManager::instance().artists().first().username, QStringLiteral("Lil Uzi Vert"));
        ArtistScreenController again;
        again.open(QStringLiteral("Lil Uzi Vert"), std::nullopt, TrackSource::soundCloud, 0);
        QVERIFY(waitLoaded(again));
        // Checked only after loading: with id 0 the page can't know that the artist is followed
        // until the search has given 10494998.
        QVERIFY(again.isFavorite());
        again.toggleFavorite();
        QVERIFY(!again.isFavorite());
        QCOMPARE(FavoriteArtistsManager::instance().count(), 0);
        // The manager is a singleton and would carry its state into the next test.
        FavoriteArtistsManager::resetInstance();
    }

    // Without any id the store refuses the artist and the button stays "Favorite".
    void followWithoutId() {
        TempHome home;
        FavoriteArtistsManager::resetInstance();
        ArtistScreenController ctl;  // no service tree
        // Without a service tree nothing can be found, so the id stays 0 and toggling has nothing
        // to store.
        ctl.open(QStringLiteral("Nobody"), std::nullopt, TrackSource::local, 0);
        QVERIFY(waitLoaded(ctl));
        ctl.toggleFavorite();
        QVERIFY(!ctl.isFavorite());
        QCOMPARE(FavoriteArtistsManager::instance().count(), 0);
        FavoriteArtistsManager::resetInstance();
    }
};

QTEST_MAIN(ArtistScreenTest)
#include "tst_artist_screen.moc"
