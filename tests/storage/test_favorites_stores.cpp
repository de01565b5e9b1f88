/*
 * Checks how likes, dislikes and followed artists are kept on disk, mirrored to the music services
 * and merged with lists from the cloud. Each test works in a throwaway home folder with fresh
 * singletons. A simulated restart drops those singletons, so whatever is seen after the next
 * init() has come from storage. Fake service clients record the calls they get and can fail or
 * refuse, while a fixed stream resolver and a loopback server stand behind the automatic download.
 * Likes are normally read after init(), because a new store is empty until then.
 */
#include "core/platform/app_paths.h"
#include "core/platform/settings_store.h"
#include "core/storage/favorite_artists_manager.h"
#include "core/storage/favorites_manager.h"
#include "core/storage/offline_manager.h"

#include "loopback_http_server.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>

#include <stdexcept>

using namespace sorvane;

namespace {

// Drops the managers, so the next instance() returns a new, empty object, and references taken
// earlier must not be used any more. The tests mostly call this without a flush, so changes have
// to reach the disk by the time it returns.
void restartStores()
{
    test::TempHome::restart();
    FavoritesManager::resetInstance();
    FavoriteArtistsManager::resetInstance();
    OfflineManager::resetInstance();
}

// Records each call before it decides about failing, so an attempt that throws would be listed as
// well. An exception thrown in the coroutine is kept in the task and comes out where the task is
// awaited.
class FakeSoundCloud : public SoundCloudLikeSync {
public:
    QList<QPair<qint64, bool>> calls;
    bool fail = false;
    QCoro::Task<bool> setTrackLiked(qint64 id, bool liked) override
    {
        calls.append({id, liked});
        if (fail)
            throw std::runtime_error("HTTP 500");
        co_return true;
    }
};

// Likes and dislikes go into one list as short texts, such as "like 9-" for a removed like, so
// their order can be compared too.
class FakeYandex : public YandexLikeSync {
public:
    QStringList calls;
    QCoro::Task<bool> setTrackLiked(const QString& id, bool liked) override
    {
        calls << "like " + id + (liked ? "+" : "-");
        co_return true;
    }
    QCoro::Task<bool> setTrackDisliked(const QString& id, bool disliked) override
    {
        calls << "dislike " + id + (disliked ? "+" : "-");
        // Returning false plays a service that refuses the change without throwing, the other way
        // a sync can fail.
        co_return false;
    }
};

// Gives the same address for any track, so a download goes to the test's own server.
class FixedResolver : public OfflineStreamResolver {
public:
    explicit FixedResolver(QString url) : m_url(std::move(url)) {}
    QCoro::Task<std::optional<OfflineStream>> resolveForDownload(const Track&) override
    {
        co_return OfflineStream{m_url, {}};
    }

private:
    QString m_url;
};

// Builds both forms of the id: 42 gives the id "sc:42" and the service id "42".
Track scTrack(qint64 id, const QString& title = QStringLiteral("Song"))
{
    return Track("sc:" + QString::number(id), QString::number(id), TrackSource::soundCloud, title, "Artist", 1000);
}

// Keeps the order of the tracks, so comparing the result checks the sorting as well as the
// content.
QStringList ids(const QList<Track>& tracks)
{
    QStringList out;
    for (const Track& t : tracks)
        out << t.id;
    return out;
}

}  // namespace

class TestFavoritesStores : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The folder has to exist before the managers are reset, so that new instances work inside
        // it.
        m_home = std::make_unique<test::TempHome>();
        restartStores();
    }
    void cleanup()
    {
        // The managers go while their folder is still there; the folder is removed after them.
        restartStores();
        m_home.reset();
    }

    void likesSurviveRestartNewestFirst();
    void unprefixedLegacyIdsMatch();
    void unlikeRemovesEveryStoredForm();
    void dislikeRemovesLikeAndSurvivesRestart();
    void likeIsMirroredOnlyToItsOwnService();
    void syncErrorsAreSwallowed();
    void cloudSyncAddsOnlyNewLikes();
    void likesMoveOutOfTheSettings_data();
    void likesMoveOutOfTheSettings();
    void unreadableLikesAreSetAside_data();
    void unreadableLikesAreSetAside();
    void toggleBeforeInitKeepsStoredLikes();
    void likeStartsAutomaticDownload();
    void artistsFollowUnfollowAndRestart();
    void artistsCloudSync();

private:
    std::unique_ptr<test::TempHome> m_home;
};

// toggleLike() returns the new state, true for liked and false for removed. The order is by time
// of the like, newest first, across the services.
void TestFavoritesStores::likesSurviveRestartNewestFirst()
{
    auto& favorites = FavoritesManager::instance();
    QCoro::waitFor(favorites.init());
    QSignalSpy changed(&favorites, &FavoritesManager::changed);
    QVERIFY(QCoro::waitFor(favorites.toggleLike(scTrack(1, "Первый"))));
    QVERIFY(QCoro::waitFor(favorites.toggleLike(scTrack(2))));
    QVERIFY(QCoro::waitFor(favorites.toggleLike(Track("ym:3", "3", TrackSource::yandex, "Y", "A", 5))));
    QVERIFY(changed.count() >= 3);
    QCOMPARE(ids(favorites.favorites()), QStringList({"ym:3", "sc:2", "sc:1"}));
    QVERIFY(favorites.favorites().first().isLiked);

    restartStores();
    auto& reloaded = FavoritesManager::instance();
    // A new instance knows nothing before init(), even though the likes are on disk.
    QVERIFY(!reloaded.isLiked("sc:1"));
    QCOMPARE(reloaded.count(), 0);
    QCoro::waitFor(reloaded.init());
    QCOMPARE(ids(reloaded.favorites()), QStringList({"ym:3", "sc:2", "sc:1"}));
    QCOMPARE(reloaded.favorites().last().title, QStringLiteral("Первый"));

    // Removing the middle entry leaves the order of the others as it was.
    QVERIFY(!QCoro::waitFor(reloaded.toggleLike(scTrack(2))));
    QCOMPARE(ids(reloaded.favorites()), QStringList({"ym:3", "sc:1"}));
}

void TestFavoritesStores::unprefixedLegacyIdsMatch()
{
    auto& favorites = FavoritesManager::instance();
    QCoro::waitFor(favorites.init());
    QCoro::waitFor(favorites.toggleLike(Track("sp:abc", "abc", TrackSource::spotify, "t", "a", 0)));
    QVERIFY(favorites.isLiked("sp:abc"));
    QVERIFY(favorites.isLiked("abc"));       // no colon: tried with the service prefixes
    QVERIFY(!favorites.isLiked("yt:abc"));   // a colon: only the id itself
    // The whole id has to match; the beginning of one is not enough.
    QVERIFY(!favorites.isLiked("ab"));
}

void TestFavoritesStores::unlikeRemovesEveryStoredForm()
{
    // An older release stored a SoundCloud like under the bare service id.
    SettingsStore::instance().setString(FavoritesManager::kLikesKey,
                                        R"([{"id":"77","source":"soundCloud","title":"old"}])");
    auto& favorites = FavoritesManager::instance();
    QCoro::waitFor(favorites.init());
    QVERIFY(favorites.isLiked("77"));
    // The lookup works in one direction. A bare "77" is also tried with prefixes, but "sc:77" is
    // not shortened to find a bare entry.
    QVERIFY(!favorites.isLiked("sc:77"));
    // "sc:77" itself was not liked, so the first toggle likes it; the second removes both forms.
    QVERIFY(QCoro::waitFor(favorites.toggleLike(scTrack(77))));
    // Before this call the store holds both "77" and "sc:77". Removing just the exact id would
    // leave the bare one, and the count at the end would be 1.
    QVERIFY(!QCoro::waitFor(favorites.toggleLike(scTrack(77))));
    QVERIFY(!favorites.isLiked("77"));
    QVERIFY(!favorites.isLiked("sc:77"));
    QCOMPARE(favorites.count(), 0);
}

void TestFavoritesStores::dislikeRemovesLikeAndSurvivesRestart()
{
    auto& favorites = FavoritesManager::instance();
    QCoro::waitFor(favorites.init());
    const Track track("ym:5", "5", TrackSource::yandex, "t", "a", 0);
    QCoro::waitFor(favorites.toggleLike(track));
    // Like and dislike exclude each other: the dislike takes the like away, and both facts must
    // still hold after the restart.
    QVERIFY(QCoro::waitFor(favorites.toggleDislike(track)));
    QVERIFY(favorites.isDisliked("ym:5"));
    QVERIFY(favorites.isDisliked("5"));
    QVERIFY(!favorites.isLiked("ym:5"));

    restartStores();
    auto& reloaded = FavoritesManager::instance();
    QCoro::waitFor(reloaded.init());
    QVERIFY(reloaded.isDisliked("ym:5"));
    QVERIFY(!reloaded.isLiked("ym:5"));
    QVERIFY(!QCoro::waitFor(reloaded.toggleDislike(track)));
    QVERIFY(!reloaded.isDisliked("ym:5"));
    // The bare form is checked too, because a dislike can be found by either id and none may be
    // left behind.
    QVERIFY(!reloaded.isDisliked("5"));
}

void TestFavoritesStores::likeIsMirroredOnlyToItsOwnService()
{
    auto& favorites = FavoritesManager::instance();
    QCoro::waitFor(favorites.init());
    FakeSoundCloud sc;
    FakeYandex ym;
    // Both clients are offered, and the source of the track picks the one to call. The SoundCloud
    // client gets the id as the number 42, without the prefix.
    QCoro::waitFor(favorites.toggleLike(scTrack(42), {.scApi = &sc, .ymApi = &ym}));
    QCoro::waitFor(favorites.toggleLike(scTrack(42), {.scApi = &sc, .ymApi = &ym}));
    QCOMPARE(sc.calls, (QList<QPair<qint64, bool>>{{42, true}, {42, false}}));
    QVERIFY(ym.calls.isEmpty());

    const Track yandex("ym:9", "9", TrackSource::yandex, "t", "a", 0);
    QCoro::waitFor(favorites.toggleLike(yandex, {.scApi = &sc}));  // no Yandex client: stays local
    QVERIFY(favorites.isLiked("ym:9"));
    // The track was liked locally in the step before, so this toggle removes it. That is why the
    // single recorded call ends in a minus.
    QCoro::waitFor(favorites.toggleLike(yandex, {.ymApi = &ym}));
    QCOMPARE(ym.calls, QStringList({"like 9-"}));

    // A refused dislike sync is only logged.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[FavoritesManager\\] Cloud sync dislike error: "));
    // The fake answers false, yet the result is true: the local dislike stands whatever the
    // service says. ignoreMessage() also makes the test fail if the expected log line does not
    // appear.
    QVERIFY(QCoro::waitFor(favorites.toggleDislike(yandex, &ym)));
    QCOMPARE(ym.calls.last(), QStringLiteral("dislike 9+"));
}

// An exception from the service must not reach the caller or undo the like. The text of the
// exception is expected at the end of the log line.
void TestFavoritesStores::syncErrorsAreSwallowed()
{
    auto& favorites = FavoritesManager::instance();
    QCoro::waitFor(favorites.init());
    FakeSoundCloud sc;
    sc.fail = true;
    QTest::ignoreMessage(QtDebugMsg, "[FavoritesManager] Cloud sync like error: HTTP 500");
    QVERIFY(QCoro::waitFor(favorites.toggleLike(scTrack(8), {.scApi = &sc})));
    QVERIFY(favorites.isLiked("sc:8"));
}

void TestFavoritesStores::cloudSyncAddsOnlyNewLikes()
{
    auto& favorites = FavoritesManager::instance();
    QCoro::waitFor(favorites.init());
    QCoro::waitFor(favorites.toggleLike(scTrack(1, "mine")));
    // The spy is created after the local like, so it counts the notifications of the syncs alone.
    QSignalSpy changed(&favorites, &FavoritesManager::changed);

    SoundCloudTrack a;
    a.id = 1;
    a.title = "cloud copy";
    SoundCloudTrack b;
    b.id = 2;
    b.title = "two";
    favorites.syncWithCloudLikes({a, b});
    // Track 1 is known and track 2 is new, yet one call gives one signal, however many entries it
    // brings.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(ids(favorites.favorites()), QStringList({"sc:2", "sc:1"}));
    QCOMPARE(favorites.favorites().last().title, QStringLiteral("mine"));  // an existing like keeps its entry

    favorites.syncWithUnifiedTracks({scTrack(2), Track("sp:x", "x", TrackSource::spotify, "t", "a", 0),
                                     Track("sp:y", "y", TrackSource::spotify, "t", "a", 0)});
    QCOMPARE(changed.count(), 2);
    // New entries are put in front one by one, so the last of a batch ends up first: sp:x goes in,
    // then sp:y before it. sc:2 was known and does not move.
    QCOMPARE(ids(favorites.favorites()), QStringList({"sp:y", "sp:x", "sc:2", "sc:1"}));
    favorites.syncWithUnifiedTracks({scTrack(2)});
    QCOMPARE(changed.count(), 2);  // nothing new, no notification

    restartStores();
    QCoro::waitFor(FavoritesManager::instance().init());
    QCOMPARE(FavoritesManager::instance().count(), 4);
}

// An older release kept the likes as JSON text in the settings: read once, moved to their own file.
void TestFavoritesStores::likesMoveOutOfTheSettings_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("current key") << QString::fromLatin1(FavoritesManager::kLikesKey);
    QTest::newRow("former prefix") << QStringLiteral("tavrine_favorite_tracks_v2");
}

void TestFavoritesStores::likesMoveOutOfTheSettings()
{
    QFETCH(QString, key);
    // A raw SoundCloud record is nested in the stored like. Its "transcodings" field serves below
    // to count how often the record is written.
    const QByteArray raw = R"({"id":5,"title":"raw","media":{"transcodings":[{"url":"https://api-v2.soundcloud.com/x"}]}})";
    SettingsStore::instance().setString(
        key, QStringLiteral(R"([{"id":"hitmo:1","source":"hitmo"},{"id":"sc:5","source":"soundCloud","soundcloud_track":%1}])")
                 .arg(QString::fromUtf8(raw)));
    // An unrelated setting stays behind when the likes leave, so the settings file still has
    // something to hold.
    SettingsStore::instance().setDouble("sorvane_volume", 0.5);
    // Puts the old list on disk first, so init() has to get it out of the settings file and not
    // just out of memory.
    QVERIFY(SettingsStore::instance().flush());

    auto& favorites = FavoritesManager::instance();
    QCoro::waitFor(favorites.init());
    QVERIFY(favorites.isLiked("hitmo:1"));
    QVERIFY(favorites.isLiked("sc:5"));
    QVERIFY(!SettingsStore::instance().contains(key));
    // For the former prefix this shows that the list is not carried over to the current settings
    // key on the way.
    QVERIFY(!SettingsStore::instance().contains(FavoritesManager::kLikesKey));
    QCoro::waitFor(favorites.toggleLike(scTrack(3)));
    // Both stores are written out before their files are opened and searched.
    QVERIFY(favorites.flush());
    QVERIFY(SettingsStore::instance().flush());

    QFile settingsFile(SettingsStore::instance().filePath());
    QVERIFY(settingsFile.open(QIODevice::ReadOnly));
    QVERIFY(!settingsFile.readAll().contains("hitmo:1"));
    QFile file(AppPaths::roamingAppData() + "/sorvane_favorite_tracks_v2.json");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QCOMPARE(text.count("\"transcodings\""), 1);  // the raw record once
    QVERIFY(text.contains("sc:3"));

    restartStores();
    QCoro::waitFor(FavoritesManager::instance().init());
    // The old list held hitmo:1 before sc:5 and comes back the other way round: stored lists run
    // from oldest to newest, while favorites() shows the newest first.
    QCOMPARE(ids(FavoritesManager::instance().favorites()), QStringList({"sc:3", "sc:5", "hitmo:1"}));
    // Index 1 is sc:5. Its nested record has to survive the move and the second load.
    QVERIFY(FavoritesManager::instance().favorites().at(1).soundCloudTrack);
}

// A likes list that cannot be read is set aside with a time stamp and kept; the store starts empty,
// and the next like never overwrites what was not read.
void TestFavoritesStores::unreadableLikesAreSetAside_data()
{
    QTest::addColumn<QByteArray>("fileText");      // written as the likes file
    QTest::addColumn<bool>("folder");              // a folder in place of the file
    QTest::addColumn<QString>("settingsText");     // an older release's settings value instead
    QTest::newRow("truncated file") << QByteArray(R"([{"id":"sc:1")") << false << QString();
    // This is valid JSON of the wrong shape, so parsing without an error is not enough for a list
    // to be accepted.
    QTest::newRow("object, not a list") << QByteArray(R"({"id":"sc:1"})") << false << QString();
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once: 3 escaped bytes and 7 letters make 10.
    QTest::newRow("binary file") << QByteArray("\x00\xff\x10garbage", 10) << false << QString();
    QTest::newRow("folder in the way") << QByteArray() << true << QString();
    QTest::newRow("corrupt settings value") << QByteArray() << false << QStringLiteral("{not json");
}

void TestFavoritesStores::unreadableLikesAreSetAside()
{
    QFETCH(QByteArray, fileText);
    QFETCH(bool, folder);
    QFETCH(QString, settingsText);
    const QString path = AppPaths::roamingAppData() + "/sorvane_favorite_tracks_v2.json";
    // The likes file is written by hand before any store has saved, so its folder may not exist
    // yet.
    QDir().mkpath(AppPaths::roamingAppData());
    if (folder) {
        QVERIFY(QDir().mkpath(path));
    } else if (!fileText.isEmpty()) {
        // The file is closed at the end of this block, so its bytes are on disk before init()
        // reads them.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileText);
    } else {
        SettingsStore::instance().setString(FavoritesManager::kLikesKey, settingsText);
    }

    auto& favorites = FavoritesManager::instance();
    QCoro::waitFor(favorites.init());
    QCOMPARE(favorites.count(), 0);
    // The name ends in a time stamp, so it is found by pattern. Exactly one match shows that the
    // content was set aside once.
    const QStringList aside = QDir(AppPaths::roamingAppData()).entryList({"sorvane_favorite_tracks_v2.json.corrupt-*"});
    QCOMPARE(aside.size(), 1);
    // A folder has no bytes to compare. In the other rows the copy must equal the original
    // exactly, including a value that came from the settings.
    if (!folder) {
        QFile kept(AppPaths::roamingAppData() + "/" + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), fileText.isEmpty() ? settingsText.toUtf8() : fileText);
    }

    // The path has to be usable again after the failure, even where a folder stood in the way. The
    // new like is saved there and found after the restart, next to the kept copy.
    QVERIFY(QCoro::waitFor(favorites.toggleLike(scTrack(9))));
    restartStores();
    QCoro::waitFor(FavoritesManager::instance().init());
    QCOMPARE(ids(FavoritesManager::instance().favorites()), QStringList({"sc:9"}));
    QVERIFY(QFileInfo::exists(AppPaths::roamingAppData() + "/" + aside.first()));
}

// A like given before the store was read keeps the likes already stored.
void TestFavoritesStores::toggleBeforeInitKeepsStoredLikes()
{
    auto& favorites = FavoritesManager::instance();
    QCoro::waitFor(favorites.init());
    QCoro::waitFor(favorites.toggleLike(scTrack(1)));
    restartStores();
    // There is no init() before this call on purpose. If the toggle saved just its own entry, sc:1
    // would be lost from the file.
    QCoro::waitFor(FavoritesManager::instance().toggleLike(scTrack(2)));
    restartStores();
    QCoro::waitFor(FavoritesManager::instance().init());
    QCOMPARE(ids(FavoritesManager::instance().favorites()), QStringList({"sc:2", "sc:1"}));
}

void TestFavoritesStores::likeStartsAutomaticDownload()
{
    test::LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.route("GET", "/audio/1.mp3", test::FakeResponse::text(QByteArray(4096, 'a'), "audio/mpeg"));
    auto& offline = OfflineManager::instance();
    QCoro::waitFor(offline.init());
    // The resolver is in place before the automatic download is switched on, since a like needs an
    // address to load from.
    offline.setStreamResolver(std::make_shared<FixedResolver>(server.url("/audio/1.mp3").toString()));
    offline.setAutoDownloadLikes(true);

    auto& favorites = FavoritesManager::instance();
    QCoro::waitFor(favorites.init());
    QVERIFY(QCoro::waitFor(favorites.toggleLike(scTrack(1))));
    // The download may still be running when toggleLike() returns, so this keeps checking while
    // the event loop runs until the track is there or the time is up.
    QTRY_VERIFY(offline.isDownloaded("sc:1"));
    // Unliking does not download again.
    QCoro::waitFor(favorites.toggleLike(scTrack(1)));
    // A download started by the unlike as well would bring this to 2.
    QCOMPARE(server.requestsTo("/audio/1.mp3").size(), 1);
}

void TestFavoritesStores::artistsFollowUnfollowAndRestart()
{
    auto& artists = FavoriteArtistsManager::instance();
    QCoro::waitFor(artists.init());
    QSignalSpy changed(&artists, &FavoriteArtistsManager::changed);
    SoundCloudUser a(10, "Артист", "https://i1.sndcdn.com/avatars-a-t500x500.jpg", "https://soundcloud.com/a");
    a.followersCount = 1200;
    artists.toggleFavorite(a);
    artists.toggleFavorite(SoundCloudUser(20, "Y", {}, {}, TrackSource::yandex));
    // An id of 0 or below is ignored without a signal. Four calls therefore give two artists and
    // two notifications.
    artists.toggleFavorite(SoundCloudUser(0, "no id"));
    artists.toggleFavorite(SoundCloudUser(-4, "negative"));
    QCOMPARE(artists.count(), 2);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(artists.artists().first().id, 20);

    restartStores();
    auto& reloaded = FavoriteArtistsManager::instance();
    QCoro::waitFor(reloaded.init());
    QCOMPARE(reloaded.count(), 2);
    // The source has to be stored with the artist; otherwise the Yandex entry would not come back
    // as one.
    QCOMPARE(reloaded.artists().first().source, TrackSource::yandex);
    QCOMPARE(reloaded.artists().last().followersCount, std::optional<qint64>(1200));
    QCOMPARE(reloaded.artists().last().username, QStringLiteral("Артист"));
    QVERIFY(reloaded.isFavorite(10));
    reloaded.toggleFavorite(a);
    QVERIFY(!reloaded.isFavorite(10));
    // Created after the unfollow above, so it counts just the removal of the unknown id, which
    // must stay silent.
    QSignalSpy removed(&reloaded, &FavoriteArtistsManager::changed);
    reloaded.removeFavorite(999);
    QCOMPARE(removed.count(), 0);
}

void TestFavoritesStores::artistsCloudSync()
{
    auto& artists = FavoriteArtistsManager::instance();
    QCoro::waitFor(artists.init());
    artists.toggleFavorite(SoundCloudUser(1, "one"));
    QSignalSpy changed(&artists, &FavoriteArtistsManager::changed);
    // Artist 1 is already followed and keeps the name "one", id 0 is dropped, and 2 and 3 are
    // added, which makes three. The earlier artist ends up last because new ones go in front.
    artists.syncWithCloud({SoundCloudUser(1, "again"), SoundCloudUser(2, "two"), SoundCloudUser(0, "zero"),
                           SoundCloudUser(3, "three")});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(artists.count(), 3);
    QCOMPARE(artists.artists().last().username, QStringLiteral("one"));
    artists.syncWithCloud({SoundCloudUser(2, "two")});
    // A list with nothing new leaves the count of signals at 1.
    QCOMPARE(changed.count(), 1);
}

// No window is needed, so the tests run on a QCoreApplication, whose event loop carries the
// coroutines and the download.
QTEST_GUILESS_MAIN(TestFavoritesStores)
#include "test_favorites_stores.moc"
