// The platform switcher: the query made from a track, the platform it searches first, and its
// generation counter against the real SoundCloud and YouTube Music clients, which a loopback server
// answers with recorded search answers (YouTube Music slowly).
#include "core/web_clients/client_id_provider.h"
#include "core/web_clients/soundcloud_api.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/web_clients/youtube_music_api.h"
#include "core/service_tree/service_tree.h"
#include "core/platform/settings_store.h"
#include "core/player/audio_player_service.h"
#include "loopback_http_server.h"
#include "player_test_util.h"
#include "real_fixtures.h"
#include "temp_home.h"
#include "ui/screens/platform_switcher/platform_switcher_controller.h"
#include "ui/theme/shell_language.h"
#include "wave_test_fakes.h"

#include <QJsonDocument>
#include <QScopeGuard>
#include <QTimer>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QtTest>

#include <clocale>
#include <stdexcept>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Track takes the title before the artist, the reverse of this helper's parameters. The id comes
// from the title alone, so two tracks with one title share an id.
Track trackFrom(TrackSource source, const QString& artist, const QString& title) {
    return Track(QStringLiteral("t-") + title, QStringLiteral("1"), source, title, artist, 185000);
}

// A body that is not JSON, or lacks one of the nested objects, gives an empty string rather than
// an error, because Qt's JSON accessors return empty values for missing keys.
QString clientNameOf(const RecordedRequest& request) {
    return QJsonDocument::fromJson(request.body).object().value("context").toObject().value("client").toObject()
        .value("clientName").toString();
}

// The loopback services and the service tree holding the clients that search them.
struct Services {
    TempHome home;
    LoopbackHttpServer server;
    ServiceTree tree;
    std::unique_ptr<ClientIdProvider> clientIds;
    std::unique_ptr<YouTubeMusicApi> youTube;
    // Read when a request arrives, so a test may set it after the services are built.
    int youTubeDelayMs = 0;

    // The order matters: the server listens before its address is written to the settings, the
    // settings are complete before the clients are made, and the tree becomes current only once it
    // can supply both clients.
    Services() {
        server.listen();
        auto& settings = SettingsStore::instance();
        // One server stands in for all five hosts, so only the method and path tell the services
        // apart.
        for (const char* key : {WebServiceHosts::kSoundCloudApiKey, WebServiceHosts::kSoundCloudWebKey, WebServiceHosts::kYouTubeKey,
                                WebServiceHosts::kYouTubeMusicKey, WebServiceHosts::kYouTubePlayerKey})
            settings.setString(QString::fromLatin1(key), server.url(QString()).toString());
        settings.setString(QString::fromLatin1(ClientIdProvider::kSettingsKey), QStringLiteral("CkCiIyf14rHi27fhk7HxhPOzc85okfSJ"));
        server.route("GET", "/search/tracks", FakeResponse::json(readRealFixture("soundcloud/search_tracks.json")));
        // Two kinds of YouTube search share this path. The client name in the body picks the
        // recording: WEB_REMIX gets the songs, any other name, even an empty one, the videos.
        server.route("POST", "/youtubei/v1/search", [this](const RecordedRequest& request) {
            FakeResponse f = FakeResponse::json(readRealFixture(clientNameOf(request) == QLatin1String("WEB_REMIX")
                                                                    ? "youtube/ytmusic_search_songs.json"
                                                                    : "youtube/youtube_search_videos.json"));
            f.delayMs = youTubeDelayMs;
            return f;
        });
        // Both read their hosts and the client id when made.
        clientIds = std::make_unique<ClientIdProvider>();
        youTube = std::make_unique<YouTubeMusicApi>();
        // The tree gets a rule for SoundCloud, which makes the client over the shared id provider
        // with no auth service. YouTube Music is given as a plain pointer and stays owned by this
        // struct.
        tree.setPlainRule<SoundCloudApi>([this](ServiceTree&) {
            return std::make_shared<SoundCloudApi>(clientIds.get(), nullptr);
        });
        tree.set<YouTubeMusicApi>(youTube.get());
        ServiceTree::setCurrent(&tree);
    }
    // Runs before the members are destroyed, so the current tree is withdrawn while its clients
    // still exist.
    ~Services() { ServiceTree::setCurrent(nullptr); }
};

}  // namespace

// Searches finish asynchronously, so the cases check what open() or choosePlatform() changes at
// once, such as the target and the generation, and then wait for isSearching() to fall. The search
// function and the language are process-wide; a case that changes them must put them back for the
// ones after it.
class PlatformSwitcherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Later cases compare literal English texts, so the result must not depend on the system's
    // language.
    void initTestCase() { ShellLanguage::instance().setOverride(QStringLiteral("en")); }

    void cleanQuery_data() {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("query");
        // Both tags go, and so does the space they leave at the end: "Song Name" remains and the
        // artist is put in front.
        QTest::newRow("video tags") << "Artist" << "Song Name (Official Music Video) [HD]" << "Artist Song Name";
        QTest::newRow("tags in any case") << "Artist" << "Song [official audio] (LYRIC VIDEO)" << "Artist Song";
        QTest::newRow("other brackets stay") << "Artist" << "Song [Live] (feat. X)" << "Artist Song [Live] (feat. X)";
        QTest::newRow("4K remaster tag") << "Artist" << "Song [4K Remaster]" << "Artist Song";
        QTest::newRow("artist in the title") << "Artist" << "Artist - Song Name" << "Artist Song Name";
        // The head "Artist" is found inside "The Artist", so the separator becomes a space and the
        // longer artist name is not added; the query keeps the title's own spelling of the name.
        QTest::newRow("artist contains the head") << "The Artist" << "Artist - Song Name" << "Artist Song Name";
        QTest::newRow("head in another case") << "ARTIST" << "artist - Song" << "artist Song";
        // Only the first separator is replaced; the second stays in the query.
        QTest::newRow("several separators") << "Artist" << "Artist - Song - Extended" << "Artist Song - Extended";
        // "Other" is not part of the artist's name, so the title stays whole, separator included,
        // behind the artist.
        QTest::newRow("another head") << "Artist" << "Other - Song" << "Artist Other - Song";
        QTest::newRow("topic channel") << "Artist - Topic" << "Song" << "Artist Song";
        // The suffix has to be cut before the title is split at a separator, or "Topic" would end
        // up in the query.
        QTest::newRow("topic after the title") << "Artist" << "Song - Topic" << "Artist Song";
        // The title already holds the artist's name, so it is not added a second time.
        QTest::newRow("title names the artist") << "Artist" << "Song by Artist" << "Song by Artist";
        QTest::newRow("no artist") << "" << "Song (Official Video)" << "Song";
        // Cutting the tag leaves the one space before it and the two after it, which makes three.
        // Inner spaces are not collapsed.
        QTest::newRow("spaces kept inside") << "Artist" << "Song [Official]  Mix" << "Artist Song   Mix";
    }
    void cleanQuery() {
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QString, query);
        QCOMPARE(PlatformSwitcherController::cleanQuery(artist, title), query);
    }

    void namesAndLengths() {
        // The Yandex name stays in Russian although the language is set to English here.
        QCOMPARE(PlatformSwitcherController::platformName(TrackSource::yandex), QStringLiteral("Яндекс Музыка"));
        QCOMPARE(PlatformSwitcherController::platformName(TrackSource::youtube), QStringLiteral("YouTube Music"));
        QCOMPARE(PlatformSwitcherController::platformName(TrackSource::hitmo), QStringLiteral("hitmo"));
        // 185000 ms is 185 s, or 3 min 5 s; both parts are padded to two digits.
        QCOMPARE(PlatformSwitcherController::formatLength(185000), QStringLiteral("03:05"));
        QCOMPARE(PlatformSwitcherController::formatLength(0), QStringLiteral("00:00"));
    }

    // A YouTube track is looked for on Yandex Music first, any other on YouTube Music.
    void firstPlatform_data() {
        // Plain ints, because targetPlatform() returns the platform as an int as well.
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        QTest::newRow("youtube") << int(TrackSource::youtube) << int(TrackSource::yandex);
        QTest::newRow("soundcloud") << int(TrackSource::soundCloud) << int(TrackSource::youtube);
        QTest::newRow("local") << int(TrackSource::local) << int(TrackSource::youtube);
    }
    void firstPlatform() {
        QFETCH(int, source);
        QFETCH(int, target);
        PlatformSwitcherController ctl;
        // No service tree: every search answers nothing.
        ctl.open(trackFrom(TrackSource(source), QStringLiteral("Artist"), QStringLiteral("Song")));
        // The target, the query and the generation are set before open() returns; only the end of
        // the search has to be waited for. A new controller's first search has generation 1.
        QCOMPARE(ctl.targetPlatform(), target);
        QCOMPARE(ctl.query(), QStringLiteral("Artist Song"));
        QCOMPARE(ctl.searchGeneration(), 1);
        QTRY_VERIFY(!ctl.isSearching());
        // A platform with no client counts as no results, not as a failure, so the error line
        // stays empty.
        QVERIFY(ctl.results().isEmpty());
        QVERIFY(ctl.error().isEmpty());
    }

    // YouTube Music answers late; the user has moved to SoundCloud meanwhile: only its answer shows.
    void aSlowOldAnswerIsDropped() {
        SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/search_tracks.json");
        SORVANE_REQUIRE_REAL_FIXTURE("youtube/ytmusic_search_songs.json");
        Services services;
        // Long enough for the switch to SoundCloud to happen while this answer is pending, and
        // shorter than the 1200 ms waits below, so the late answer falls within them.
        services.youTubeDelayMs = 900;
        PlatformSwitcherController ctl;
        QSignalSpy changed(&ctl, &PlatformSwitcherController::changed);
        ctl.open(trackFrom(TrackSource::soundCloud, QStringLiteral("Lofi Girl"), QStringLiteral("Lofi Song")));
        QCOMPARE(ctl.targetPlatform(), int(TrackSource::youtube));
        QVERIFY(ctl.isSearching());
        // The first search must have reached the server before the switch; otherwise there would
        // be no late answer to drop.
        QTRY_VERIFY(services.server.requests().size() >= 1);
        ctl.choosePlatform(int(TrackSource::soundCloud));
        // The switch starts search 2, so the answer belonging to search 1 no longer matches the
        // current generation.
        QCOMPARE(ctl.searchGeneration(), 2);
        QVERIFY(ctl.isSearching());
        QVERIFY(ctl.results().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!ctl.isSearching(), 5000);
        QVERIFY(!ctl.resultTracks().isEmpty());
        for (const Track& t : ctl.resultTracks()) QCOMPARE(t.source, TrackSource::soundCloud);
        // Kept to show that the list is still the same after the late answer has had time to
        // arrive.
        const QString first = ctl.resultTracks().first().id;
        // The YouTube answer comes in and is dropped.
        auto youTubeAnswered = [&] {
            for (const RecordedRequest& r : services.server.requests())
                if (r.path == QLatin1String("/youtubei/v1/search")) return true;
            return false;
        };
        // Shows that the YouTube search was really sent, so the wait that follows tests a dropped
        // answer and not a missing one.
        QVERIFY(youTubeAnswered());
        QTest::qWait(1200);
        QCOMPARE(ctl.resultTracks().first().id, first);
        QCOMPARE(ctl.resultTracks().first().source, TrackSource::soundCloud);
        QVERIFY(!ctl.isSearching());

        // Choosing the target again does nothing; a search after the dialog closed is dropped too.
        ctl.choosePlatform(int(TrackSource::soundCloud));
        // The generation is still 2: no new search began for the platform already chosen.
        QCOMPARE(ctl.searchGeneration(), 2);
        ctl.choosePlatform(int(TrackSource::youtube));
        QVERIFY(ctl.isSearching());
        // Dismissing ends the searching state while the request is still out; after 1200 ms its
        // answer must not have filled the closed dialog.
        ctl.dismiss();
        QTest::qWait(1200);
        QVERIFY(ctl.resultTracks().isEmpty());
        QVERIFY(!ctl.isSearching());
    }

    // The YouTube Music answer as the user gets it, and the empty field that searches nothing.
    void searchAndClear() {
        SORVANE_REQUIRE_REAL_FIXTURE("youtube/ytmusic_search_songs.json");
        Services services;
        PlatformSwitcherController ctl;
        ctl.open(trackFrom(TrackSource::soundCloud, QStringLiteral("Artist"), QStringLiteral("Song")));
        QTRY_VERIFY_WITH_TIMEOUT(!ctl.isSearching(), 5000);
        QVERIFY(!ctl.resultTracks().isEmpty());
        QVERIFY(ctl.resultTracks().size() <= PlatformSwitcherController::kSearchLimit);
        for (const Track& t : ctl.resultTracks()) QCOMPARE(t.source, TrackSource::youtube);
        // Taken before the blank query, to show that it starts nothing: a search that began would
        // raise the generation at once, as open() does.
        const int generation = ctl.searchGeneration();
        const int requests = int(services.server.requests().size());
        ctl.setQuery(QStringLiteral("   "));
        ctl.runSearch();
        QCOMPARE(ctl.searchGeneration(), generation);
        QCOMPARE(int(services.server.requests().size()), requests);
        // A blank query also leaves the earlier results in place instead of clearing them.
        QVERIFY(!ctl.resultTracks().isEmpty());
    }

    // A failure that reaches the dialog shows a fixed line; its text stays in the log.
    void aFailureShowsAFixedLine() {
        // The timer makes the coroutine suspend first, so the exception arrives after open() has
        // returned, as a network failure would.
        PlatformSwitcherController::setSearchFunction([](TrackSource, QString, int) -> QCoro::Task<TrackList> {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(10);
            co_await timer;
            throw std::runtime_error("Exception: token abc123 rejected by host x");
        });
        // The guard runs even when a failed check leaves the function early, so the throwing
        // function cannot reach the next case.
        const auto restore = qScopeGuard([] { PlatformSwitcherController::setSearchFunction({}); });
        PlatformSwitcherController ctl;
        // QtTest fails the case if this message never comes, so the line also proves that the
        // exception's text is logged. The comparison below then shows that the dialog does not
        // repeat it.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\\[PlatformSwitcher\\] Search on .* failed: .*token abc123")));
        ctl.open(trackFrom(TrackSource::soundCloud, QStringLiteral("Artist"), QStringLiteral("Song")));
        QTRY_VERIFY(!ctl.isSearching());
        QCOMPARE(ctl.error(), QStringLiteral("The search failed. Please try again."));
        QVERIFY(ctl.resultTracks().isEmpty());
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        ctl.runSearch();
        // A new search clears the old error at once, before its own outcome is known. This one
        // fails too, and its line follows the language now set.
        QVERIFY(ctl.error().isEmpty());
        QTRY_VERIFY(!ctl.isSearching());
        QCOMPARE(ctl.error(), QStringLiteral("Не удалось выполнить поиск. Попробуйте ещё раз."));
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
    }

    // Choosing a result plays it alone and closes with the note; the relay chips set the player's relay.
    void selectAndRelay() {
        TempHome home;
        std::setlocale(LC_NUMERIC, "C");
        disableFades();
        const Track found(QStringLiteral("yt:abc"), QStringLiteral("abc"), TrackSource::youtube, QStringLiteral("Song"),
                          QStringLiteral("Artist"), 185000);
        // There is no suspension before co_return, so the captured track is read while the call is
        // still running. A co_await placed ahead of it would make the coroutine depend on the
        // stored lambda staying alive.
        PlatformSwitcherController::setSearchFunction([found](TrackSource, QString, int) -> QCoro::Task<TrackList> {
            co_return TrackList{found};
        });
        const auto restore = qScopeGuard([] { PlatformSwitcherController::setSearchFunction({}); });
        // Declared before the controller, which keeps a pointer to it, so the player is destroyed
        // after it.
        AudioPlayerService player(nullOutput(), std::make_shared<LocalFileResolver>(home.path()));
        PlatformSwitcherController ctl;
        ctl.setPlayer(&player);
        // -1 stands for no relay, both when read here and when set at the end.
        QCOMPARE(ctl.relaySource(), -1);
        ctl.open(trackFrom(TrackSource::soundCloud, QStringLiteral("Artist"), QStringLiteral("Song")));
        QTRY_COMPARE(ctl.resultTracks().size(), 1);

        QSignalSpy closed(&ctl, &PlatformSwitcherController::closeRequested);
        QSignalSpy switched(&ctl, &PlatformSwitcherController::switched);
        // The close request and the note come before selectResult() returns, while the player
        // takes up the track later, hence the wait below.
        ctl.selectResult(0);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(switched.first().first().toString(), QStringLiteral("Switched playback to YouTube Music"));
        QTRY_VERIFY(player.currentTrack() && player.currentTrack()->id == found.id);
        QCOMPARE(player.queue().size(), 1);
        ctl.selectResult(5);  // no such row
        // Row 5 does not exist in a list of one, so no second close request is sent.
        QCOMPARE(closed.count(), 1);

        QSignalSpy relay(&ctl, &PlatformSwitcherController::relayChanged);
        ctl.setRelay(int(TrackSource::spotify));
        QTRY_COMPARE(ctl.relaySource(), int(TrackSource::spotify));
        QTRY_VERIFY(relay.count() >= 1);
        // Lets changes still coming from the start of playback pass before the spy is cleared.
        QTest::qWait(200);
        // Setting the same relay again says nothing of its own; the player's changes (its engine loads
        // at the first play, so the start may still be settling) pass through as they come.
        relay.clear();
        QSignalSpy playerChanged(&player, &AudioPlayerService::changed);
        ctl.setRelay(int(TrackSource::spotify));
        QTest::qWait(50);
        // Each player change may bring one relay signal. If setting the same relay sent one of its
        // own, the relay count would be higher.
        QCOMPARE(relay.count(), playerChanged.count());
        ctl.setRelay(-1);
        QTRY_COMPARE(ctl.relaySource(), -1);
    }
};

// Supplies main() with an application object and runs the private slots in the order they are
// declared.
QTEST_MAIN(PlatformSwitcherTest)
#include "tst_platform_switcher.moc"
