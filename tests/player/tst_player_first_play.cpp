// A player loads libmpv only at its first play (on a thread of its own, awaited), and what was set
// before (volume, speed) reaches the engine. Its own program, so that nothing loaded libmpv before.
#include "player_test_util.h"
#include "temp_home.h"

#include "core/player/mpv_library.h"

#include <QCoroTask>
#include <QDir>
#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

class TestPlayerFirstPlay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstPlayLoadsTheEngine() {
        TempHome home;
        disableFades();
        SettingsStore::instance().setDouble(QStringLiteral("last_played_volume"), 40.0);
        AudioPlayerService player(nullOutput());
        QCoro::waitFor(player.setPlaybackRate(1.25));
        QVERIFY2(!MpvLibrary::isLoaded(), "a player that has not played must not load libmpv");

        // The load is awaited, not waited for: a second play asked for meanwhile wins.
        const Track first = flacTrack(home.path(), "first", 4.0);
        const Track second = flacTrack(home.path(), "second", 4.0);
        player.playTrack(first);
        player.playTrack(second);
        QVERIFY(player.isBuffering());
        QTRY_VERIFY_WITH_TIMEOUT(MpvLibrary::isLoaded(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player.positionMs() > 200, 10000);
        QCOMPARE(player.currentTrack()->id, second.id);
        QCOMPARE(player.player()->property("path"), QDir(home.path()).filePath(QStringLiteral("second.flac")));
        QCOMPARE(player.player()->property("volume").toDouble(), 40.0);
        QCOMPARE(player.player()->property("speed").toDouble(), 1.25);
    }
};

QTEST_GUILESS_MAIN(TestPlayerFirstPlay)
#include "tst_player_first_play.moc"
