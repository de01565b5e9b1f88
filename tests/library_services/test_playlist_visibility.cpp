/*
 * Checks how playlists are hidden by key: how a key is built from source, id and title, how hidden
 * keys match playlists, and how they persist. A per-test temporary home backs the settings store,
 * and the service singleton is dropped between tests. The service loads stored keys only in
 * init(), so tests that use stored state await it first. A restart is simulated by resetting store
 * and service, then fetching instance() and awaiting init() again.
 */
#include "core/platform/settings_store.h"
#include "core/library_services/playlist_visibility_service.h"

#include "temp_home.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>

using namespace sorvane;

namespace {
// Simulates a new process. The tests fetch instance() again after this call instead of using a
// reference taken before it.
void restartVisibility()
{
    test::TempHome::restart();
    PlaylistVisibilityService::resetInstance();
}
}  // namespace

class TestPlaylistVisibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init() and cleanup() by name around each test function and each data row, so
    // the makeKey rows also get a fresh home.
    void init()
    {
        m_home = std::make_unique<test::TempHome>();
        restartVisibility();
    }
    void cleanup()
    {
        // The service is reset while the home still exists; the directory goes last.
        restartVisibility();
        m_home.reset();
    }

    void makeKey_data();
    void makeKey();
    void titleKeyHidesEveryPlaylistOfThatTitle();
    void hiddenKeysSurviveRestart();
    void notificationsOnlyOnChange();
    void initRunsOnceAndReportsBadValues();

private:
    std::unique_ptr<test::TempHome> m_home;
};

void TestPlaylistVisibility::makeKey_data()
{
    QTest::addColumn<TrackSource>("source");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("key");
    // A usable id wins over the title, so "x" does not appear in the key.
    QTest::newRow("yandex owner and kind") << TrackSource::yandex << "42_3" << "x" << "yandex:42_3";
    // The id is trimmed: " 77 " gives "77".
    QTest::newRow("soundcloud id") << TrackSource::soundCloud << " 77 " << "x" << "soundCloud:77";
    // Without an id the key falls back to the title, trimmed and lower-cased behind a "title:"
    // marker, which keeps it apart from id keys.
    QTest::newRow("no id") << TrackSource::spotify << "" << "  My Mix  " << "spotify:title:my mix";
    QTest::newRow("null") << TrackSource::yandex << "null" << "Любимое" << "yandex:title:любимое";
    QTest::newRow("null_null") << TrackSource::yandex << "null_null" << "A" << "yandex:title:a";
    QTest::newRow("underscore") << TrackSource::yandex << "_" << "A" << "yandex:title:a";
    // The "null_" prefix is cut before trimming: "null_ 5" leaves " 5", then "5". If nothing is
    // left, as in the next row, the title is used.
    QTest::newRow("null_ prefix dropped") << TrackSource::yandex << "null_ 5" << "A" << "yandex:5";
    QTest::newRow("null_ prefix, nothing left") << TrackSource::yandex << "null_" << "B" << "yandex:title:b";
    QTest::newRow("product") << TrackSource::sorvane << "abc" << "" << "sorvane:abc";
}

void TestPlaylistVisibility::makeKey()
{
    QFETCH(TrackSource, source);
    QFETCH(QString, id);
    QFETCH(QString, title);
    QFETCH(QString, key);
    QCOMPARE(PlaylistVisibilityService::makeKey(source, id, title), key);
}

void TestPlaylistVisibility::titleKeyHidesEveryPlaylistOfThatTitle()
{
    auto& service = PlaylistVisibilityService::instance();
    QCoro::waitFor(service.init());
    service.hide("youtube:title:chill");
    // A title key also covers a playlist that has an id of its own. " Chill " is normalized to
    // "chill" before the comparison, and the source must match too.
    QVERIFY(service.isPlaylistHidden(TrackSource::youtube, "PL1", " Chill "));
    QVERIFY(service.isPlaylistHidden(TrackSource::youtube, "", "chill"));
    QVERIFY(!service.isPlaylistHidden(TrackSource::spotify, "PL1", "Chill"));
    QVERIFY(!service.isPlaylistHidden(TrackSource::youtube, "PL1", "Focus"));
    service.hide("soundCloud:9");
    QVERIFY(service.isPlaylistHidden(TrackSource::soundCloud, "9", ""));
    QVERIFY(service.isHidden("soundCloud:9"));
    // Keys match as a whole, not by prefix: "soundCloud:9" does not hide "soundCloud:90".
    QVERIFY(!service.isHidden("soundCloud:90"));
}

void TestPlaylistVisibility::hiddenKeysSurviveRestart()
{
    auto& service = PlaylistVisibilityService::instance();
    QCoro::waitFor(service.init());
    service.hide("yandex:42_3");
    service.hide("spotify:title:my mix");
    // The first toggle hides the key and the second shows it again, so only the two keys from
    // hide() are counted.
    service.toggle("vk:1");
    service.toggle("vk:1");
    QCOMPARE(service.hiddenCount(), 2);

    restartVisibility();
    auto& reloaded = PlaylistVisibilityService::instance();
    // Nothing is loaded until init() has run, so the count goes from 0 to 2.
    QCOMPARE(reloaded.hiddenCount(), 0);
    QCoro::waitFor(reloaded.init());
    QCOMPARE(reloaded.hiddenCount(), 2);
    QVERIFY(reloaded.isPlaylistHidden(TrackSource::spotify, "", "My Mix"));
    reloaded.unhideAll();
    restartVisibility();
    QCoro::waitFor(PlaylistVisibilityService::instance().init());
    QCOMPARE(PlaylistVisibilityService::instance().hiddenCount(), 0);
}

void TestPlaylistVisibility::notificationsOnlyOnChange()
{
    auto& service = PlaylistVisibilityService::instance();
    QCoro::waitFor(service.init());
    // Attached after init(), so only the calls below are counted.
    QSignalSpy changed(&service, &PlaylistVisibilityService::changed);
    service.hide("a:1");
    service.hide("a:1");
    QCOMPARE(changed.count(), 1);
    service.toggle("a:1");
    QCOMPARE(changed.count(), 2);
    service.unhideAll();  // already empty
    QCOMPARE(changed.count(), 2);
}

void TestPlaylistVisibility::initRunsOnceAndReportsBadValues()
{
    // Stores a plain string where a string list is expected, to make the load fail.
    SettingsStore::instance().setString(PlaylistVisibilityService::kHiddenKeysKey, "not a list");
    auto& service = PlaylistVisibilityService::instance();
    // Must be registered before init(); the test also fails if the message does not appear.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[PlaylistVisibilityService\\] Failed to init: "));
    QCoro::waitFor(service.init());
    // A failed load leaves the service uninitialized, which lets the next init() try again.
    QVERIFY(!service.isInitialized());

    SettingsStore::instance().setStringList(PlaylistVisibilityService::kHiddenKeysKey, {"a:1"});
    QCoro::waitFor(service.init());
    QVERIFY(service.isInitialized());
    // The stored list now has two keys while the service holds one. A count still at 1 proves that
    // the third init() did not read the store.
    SettingsStore::instance().setStringList(PlaylistVisibilityService::kHiddenKeysKey, {"b:1", "c:2"});
    QSignalSpy changed(&service, &PlaylistVisibilityService::changed);
    QCoro::waitFor(service.init());  // no-op after the first success
    QCOMPARE(changed.count(), 0);
    QCOMPARE(service.hiddenCount(), 1);
}

// Runs on a QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPlaylistVisibility)
#include "test_playlist_visibility.moc"
