// libmpv refuses a non-C numeric locale; the player must start and play under a Russian one.
#include "player_test_util.h"
#include "temp_home.h"

#include "core/player/audio_player_service.h"

#include <QTest>

#include <clocale>

using namespace sorvane;
using namespace sorvane::test;

class TestPlayerLocale : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsUnderRussianLocale() {
        // QCoreApplication took the locale from the environment (ru_RU.UTF-8, with "," as decimal point).
        const char* decimal = std::localeconv()->decimal_point;
        if (QByteArray(decimal) != ",") QSKIP("ru_RU.UTF-8 is not installed");
        TempHome home;
        disableFades();
        AudioPlayerService player(nullOutput());
        QVERIFY(player.player()->isValid());
        QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray("."));
        player.setVolume(37.5);
        QCOMPARE(player.player()->property("volume"), QStringLiteral("37.500000"));
        PlayOptions options;
        options.initialPositionMs = 1500;
        player.playTrack(flacTrack(home.path(), "ru", 3.0), options);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(player.positionMs() > 1600, 5000);
    }
};

QTEST_GUILESS_MAIN(TestPlayerLocale)
#include "tst_player_locale.moc"
