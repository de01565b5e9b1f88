// The equalizer, the now-playing and spectrum channels as the runner side sees them, and the
// listening statistics.
#include "player_test_util.h"
#include "temp_home.h"

#include "core/platform/media_time.h"
#include "core/platform/method_channel.h"
#include "core/player/audio_player_service.h"
#include "core/player/audio_spectrum_service.h"
#include "core/player/equalizer_service.h"
#include "core/player/listening_stats_service.h"
#include "core/player/now_playing_manager.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// A name that is not in the list ends the whole test run through qFatal instead of failing one
// test. qFatal does not return, so the function needs no fallback value.
const EqualizerPreset& preset(const QString& name) {
    for (const EqualizerPreset& p : EqualizerPreset::presets())
        if (p.name == name) return p;
    qFatal("no preset");
}

// The runner's end of the now-playing channel, recording what the application sends.
struct RunnerEnd {
    MethodChannel channel{QString::fromLatin1(kNowPlayingChannel), ChannelSide::Runner};
    QList<MethodCall> calls;
    RunnerEnd() {
        // The handler captures this, so a RunnerEnd has to stay at one address for as long as
        // calls can arrive; keep it a local and do not copy or move it.
        channel.setMethodCallHandler([this](const MethodCall& call, MethodReply reply) {
            calls.append(call);
            // The text answered here comes back in the debug line that nowPlayingPingAndUpdates
            // expects, so the two strings have to change together.
            if (call.method == QLatin1String("ping"))
                reply(MethodResult::success(QStringLiteral("linux-mpris")));
            else if (call.method == QLatin1String("updateTrack") && call.arguments.typeId() != QMetaType::QVariantMap)
                reply(MethodResult::error(QStringLiteral("invalid_state"), QStringLiteral("unavailable")));
            else
                reply(MethodResult::success());
        });
    }
    // Keeps the order of arrival, so first() is the earliest matching call and last() the newest.
    // The result is a copy and does not grow when further calls come in; polling macros have to
    // call this again on each attempt.
    QList<MethodCall> named(const QString& method) const {
        QList<MethodCall> out;
        for (const MethodCall& c : calls)
            if (c.method == method) out.append(c);
        return out;
    }
};

}  // namespace

// The services under test are singletons that outlive a test function, while each player is a
// local of one test. Qt Test runs init() and cleanup() around every function and every data row,
// and that is what keeps state from leaking between them.
class TestPlayerServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_home = std::make_unique<TempHome>();
        disableFades();
        NowPlayingManager::instance().reset();
        AudioSpectrumService::instance().reset();
        ListeningStatsService::instance().reset();
    }
    void cleanup() {
        NowPlayingManager::instance().reset();
        // The test's player was a local and is already destroyed when cleanup() runs, so the
        // equalizer is given null in its place before the next test starts.
        EqualizerService::instance().init(nullptr);
        m_home.reset();
    }

    // ---- equalizer

    void equalizerFilterChain() {
        AudioPlayerService player(nullOutput());
        EqualizerService& eq = EqualizerService::instance();
        eq.init(&player);
        QCOMPARE(eq.currentPreset(), QStringLiteral("Плоский"));
        QVERIFY(!eq.enabled());
        // Applying a preset does not switch the equalizer on. The choice is kept while the chain
        // stays empty, and setEnabled(true) below then produces the chain for it.
        eq.applyPreset(preset(QStringLiteral("Рок")));
        QCOMPARE(eq.filterChain(), QString());  // off: no filter
        QCOMPARE(player.audioFilter(), QString());
        eq.setEnabled(true);
        // The comparison is exact, so number formatting counts too: whole gains appear as 3 and
        // fractional ones as 4.5. The ten bands come in rising frequency and the bass filter
        // closes the chain.
        const QString rock = QStringLiteral(
            "lavfi=[equalizer=f=31:t=o:w=1:g=4.5,equalizer=f=62:t=o:w=1:g=3,equalizer=f=125:t=o:w=1:g=-1,"
            "equalizer=f=250:t=o:w=1:g=-2,equalizer=f=500:t=o:w=1:g=1,equalizer=f=1000:t=o:w=1:g=2.5,"
            "equalizer=f=2000:t=o:w=1:g=4,equalizer=f=4000:t=o:w=1:g=4.5,equalizer=f=8000:t=o:w=1:g=4,"
            "equalizer=f=16000:t=o:w=1:g=3.5,bass=g=2.4:f=100:w=0.6]");
        QCOMPARE(eq.filterChain(), rock);
        QCOMPARE(player.audioFilter(), rock);
        // mpv took the chain and still plays through it.
        QVERIFY(player.player()->audioFilter().contains(QStringLiteral("equalizer")));
        player.playTrack(wavTrack(m_home->path(), "a", 2.0));
        // A position that moves past 300 ms shows that audio is really advancing with the filter
        // in place, not merely that the string was accepted.
        QTRY_VERIFY_WITH_TIMEOUT(player.positionMs() > 300, 5000);

        // A gain of 30 is clamped to the upper limit of 12. Editing a single band also takes the
        // current preset from the named one to the custom one.
        eq.setBand(0, 30);
        QCOMPARE(eq.bands().first(), 12.0);
        QCOMPARE(eq.currentPreset(), EqualizerService::kCustomPreset);
        // Valid indices are 0 to 9, so 10 is the first one past the end.
        eq.setBand(10, 3);  // outside the ten bands: nothing
        // The boost is a fraction with an upper limit of 1, so 2 is stored as 1.0.
        eq.setBassBoost(2);
        QCOMPARE(eq.bassBoost(), 1.0);
        eq.setReverb(0.4);
        // Taken after a first reverb value is set, so the comparison below shows that changing
        // reverb from 0.4 to 0.9 leaves the chain as it was.
        const QString withReverb = eq.filterChain();
        eq.setReverb(0.9);
        QCOMPARE(eq.filterChain(), withReverb);  // reverb is stored only

        // Reset clears the bands, bass and reverb but leaves the equalizer switched on. The chain
        // is empty all the same, because with every gain at zero there is nothing to filter; an
        // empty chain therefore does not imply that the equalizer is off.
        eq.reset();
        QCOMPARE(eq.bands(), QList<double>(10, 0.0));
        QCOMPARE(eq.bassBoost(), 0.0);
        QCOMPARE(eq.reverb(), 0.0);
        QCOMPARE(eq.currentPreset(), QStringLiteral("Плоский"));
        QVERIFY(eq.enabled());
        QCOMPARE(eq.filterChain(), QString());
    }

    void equalizerStateSurvivesARestart() {
        {
            // This player lives in an inner block so that it is gone before the restart, as it
            // would be when the application exits.
            AudioPlayerService player(nullOutput());
            EqualizerService::instance().init(&player);
            EqualizerService::instance().setEnabled(true);
            EqualizerService::instance().applyPreset(preset(QStringLiteral("Джаз")));
            EqualizerService::instance().setReverb(0.25);
        }
        TempHome::restart();
        AudioPlayerService player(nullOutput());
        EqualizerService::instance().init(&player);
        QCOMPARE(EqualizerService::instance().currentPreset(), QStringLiteral("Джаз"));
        // Index 9 is the last of the ten bands, the 16000 Hz one.
        QCOMPARE(EqualizerService::instance().bands()[9], 3.5);
        QCOMPARE(EqualizerService::instance().reverb(), 0.25);
        // No setter has been called since the restart, so init() alone must hand the restored
        // chain to the new player. It also proves that the enabled flag was saved, since a
        // disabled equalizer gives an empty filter.
        QVERIFY(player.audioFilter().startsWith(QStringLiteral("lavfi=[equalizer=f=31")));
    }

    // The rows 999 and 1000 sit on either side of the switch to the short form: 999 stays as it is
    // and 1000 becomes 1k.
    void formatFrequency_data() {
        QTest::addColumn<int>("hz");
        QTest::addColumn<QString>("text");
        QTest::newRow("31") << 31 << "31";
        QTest::newRow("500") << 500 << "500";
        QTest::newRow("999") << 999 << "999";
        QTest::newRow("1000") << 1000 << "1k";
        QTest::newRow("16000") << 16000 << "16k";
    }
    void formatFrequency() {
        QFETCH(int, hz);
        QFETCH(QString, text);
        QCOMPARE(EqualizerService::formatFrequency(hz), text);
    }

    // ---- now playing

    void nowPlayingPingAndUpdates() {
        // The runner has to exist before init() sends its ping; without a handler the ping fails,
        // as nowPlayingFailuresAreLogged shows.
        RunnerEnd runner;
        AudioPlayerService player(nullOutput());
        // Has to be registered before the message is logged. Qt Test also fails the function if
        // the message never comes, so this line is a check and not just a way to quiet the output.
        QTest::ignoreMessage(QtDebugMsg, "[NowPlaying] Native channel connected, ping response: linux-mpris");
        NowPlayingManager::instance().init(&player);
        QTRY_COMPARE(runner.named("ping").size(), 1);
        NowPlayingManager::instance().init(&player);  // later calls only keep the player
        // The absence of a second ping cannot be polled for, so the test gives one 50 ms to turn
        // up and then counts again.
        QTest::qWait(50);
        QCOMPARE(runner.named("ping").size(), 1);

        Track track = wavTrack(m_home->path(), "Song", 3.0);
        track.album = QStringLiteral("Album");
        player.playTrack(track);
        QTRY_COMPARE_WITH_TIMEOUT(runner.named("updateTrack").size(), 1, 5000);
        const QVariantMap args = runner.named("updateTrack").first().arguments.toMap();
        QCOMPARE(args.value("title").toString(), QStringLiteral("Song"));
        QCOMPARE(args.value("artist").toString(), QStringLiteral("Tester"));
        QCOMPARE(args.value("album").toString(), QStringLiteral("Album"));
        QCOMPARE(args.value("isPlaying").toBool(), true);
        QCOMPARE(args.value("duration").typeId(), QMetaType::Double);
        QCOMPARE(args.value("duration").toDouble(), 3.0);
        QCOMPARE(args.value("position").typeId(), QMetaType::Double);

        // Drops the calls made while the track was starting, so the states examined next were sent
        // after this point. Seeking to 1500 ms must arrive as 1.5 seconds.
        runner.calls.clear();
        QCoro::waitFor(player.seek(1500));
        QTRY_VERIFY(!runner.named("updatePlaybackState").isEmpty());
        QVariantMap state = runner.named("updatePlaybackState").last().arguments.toMap();
        QCOMPARE(state.value("position").toDouble(), 1.5);
        QCoro::waitFor(player.pause());
        // last() has an element here because the wait above saw at least one state and the list is
        // not cleared again. The newest state is fetched anew on each attempt until it reports a
        // pause.
        QTRY_VERIFY(runner.named("updatePlaybackState").last().arguments.toMap().value("isPlaying") == false);
    }

    void nowPlayingFailuresAreLogged() {
        // No runner at all: the ping reports the failure, updates swallow theirs.
        AudioPlayerService player(nullOutput());
        QTest::ignoreMessage(QtDebugMsg, "[NowPlaying] Native channel ping failed: not implemented");
        NowPlayingManager::instance().init(&player);
        QTest::ignoreMessage(QtDebugMsg, "[NowPlaying] Failed to update state: not implemented");
        QCoro::waitFor(NowPlayingManager::instance().updatePlaybackState(true, 10));
    }

    void nowPlayingButtons_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("positionFrom");  // -1: unchanged
        QTest::addColumn<int>("positionTo");
        QTest::newRow("pause") << "pause" << QVariant() << false << -1 << -1;
        QTest::newRow("togglePlayPause") << "togglePlayPause" << QVariant() << false << -1 << -1;
        // Positions coming from the runner are in milliseconds. The range ends 1500 ms above the
        // target because playback goes on while the test waits.
        QTest::newRow("seek") << "seek" << QVariant(QVariantMap{{"position", 4000}}) << true << 4000 << 5500;
        // A map without a position counts as position 0 and rewinds the track. The next row
        // differs: an argument that is not a map at all leaves the position alone.
        QTest::newRow("seek without position") << "seek" << QVariant(QVariantMap{}) << true << 0 << 1500;
        QTest::newRow("seek without map") << "seek" << QVariant(4000) << true << -1 << -1;
        // The track starts at 1000 ms, so 1000 + 10000 = 11000 is the lowest position expected.
        QTest::newRow("seekBy forward") << "seekBy" << QVariant(QVariantMap{{"position", qint64(10000)}}) << true << 11000 << 12500;
        // 1000 - 10000 = -9000, which is held at 0.
        QTest::newRow("seekBy below zero") << "seekBy" << QVariant(QVariantMap{{"position", qint64(-10000)}}) << true << 0 << 1500;
        QTest::newRow("unknown") << "stop" << QVariant(QVariantMap{}) << true << -1 << -1;
    }
    void nowPlayingButtons() {
        QFETCH(QString, method);
        QFETCH(QVariant, arguments);
        QFETCH(bool, playing);
        QFETCH(int, positionFrom);
        QFETCH(int, positionTo);
        RunnerEnd runner;
        AudioPlayerService player(nullOutput());
        NowPlayingManager::instance().init(&player);
        PlayOptions options;
        // Starting at 1000 ms lets the rows tell a relative seek from an absolute one, and the
        // 20-second track leaves room for the jump to 11000 ms.
        options.initialPositionMs = 1000;
        QCoro::waitFor(player.playTrack(wavTrack(m_home->path(), "long", 20.0), options));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
        const qint64 before = player.positionMs();
        // This call travels from the runner to the application, the opposite way to the calls that
        // RunnerEnd records.
        const MethodResult result = QCoro::waitFor(runner.channel.invoke(method, arguments));
        QVERIFY(result.isSuccess());  // every call is answered with success
        QTest::qWait(100);
        QCOMPARE(player.isPlaying(), playing);
        if (positionFrom < 0) {
            // The position need not be identical, because the track keeps playing in most rows;
            // the tolerance covers the call and the 100 ms wait.
            QVERIFY(qAbs(player.positionMs() - before) < 1500);
        } else {
            QVERIFY2(player.positionMs() >= positionFrom && player.positionMs() <= positionTo,
                     qPrintable(QString::number(player.positionMs())));
        }
    }

    // Whatever a D-Bus client sends arrives here through the runner: bounded before any arithmetic.
    void nowPlayingAbsurdPositions_data() {
        // The position is a QVariant because the rows send both 64-bit integers and doubles. Rows
        // with stillNearStart false are held only to the general range.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("position");
        QTest::addColumn<bool>("stillNearStart");
        // The player is already at a position of zero or more, so adding this value unbounded
        // could overflow a signed 64-bit integer, which is undefined behaviour in C++.
        QTest::newRow("seekBy INT64_MAX") << "seekBy" << QVariant(std::numeric_limits<qint64>::max()) << false;
        QTest::newRow("seekBy INT64_MIN") << "seekBy" << QVariant(std::numeric_limits<qint64>::min()) << true;
        QTest::newRow("seek INT64_MAX") << "seek" << QVariant(std::numeric_limits<qint64>::max()) << false;
        QTest::newRow("seek INT64_MIN") << "seek" << QVariant(std::numeric_limits<qint64>::min()) << true;
        // Far outside the range of a 64-bit integer, so it has to be limited while still a double;
        // converting it first would be undefined.
        QTest::newRow("seekBy huge double") << "seekBy" << QVariant(1e300) << false;
        // NaN compares false with every number, so a plain minimum and maximum check can let it
        // through. The expected result is a position near the start.
        QTest::newRow("seek NaN") << "seek" << QVariant(std::nan("")) << true;
    }
    void nowPlayingAbsurdPositions() {
        QFETCH(QString, method);
        QFETCH(QVariant, position);
        QFETCH(bool, stillNearStart);
        RunnerEnd runner;
        AudioPlayerService player(nullOutput());
        NowPlayingManager::instance().init(&player);
        QCoro::waitFor(player.playTrack(wavTrack(m_home->path(), "long", 20.0)));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
        QVERIFY(QCoro::waitFor(runner.channel.invoke(method, QVariantMap{{"position", position}})).isSuccess());
        QTest::qWait(100);
        // The upper limit is the general media maximum, not the length of this 20-second track.
        QVERIFY2(player.positionMs() >= 0 && player.positionMs() <= kMaxMediaMs, qPrintable(QString::number(player.positionMs())));
        if (stillNearStart) QVERIFY(player.positionMs() < 1500);
    }

    // A service's duration of 1e17 ms reaches the desktop controls as a bounded number.
    void nowPlayingBoundsServiceDurations() {
        RunnerEnd runner;
        AudioPlayerService player(nullOutput());
        NowPlayingManager::instance().init(&player);
        Track track = wavTrack(m_home->path(), "Endless", 3.0);
        track.duration = 100'000'000'000'000'000LL;
        // updateTrack is called directly and nothing is played, so the single recorded call is
        // this one. Both the track's duration and the position of 1e17 ms must come out as the
        // maximum, converted to seconds.
        QCoro::waitFor(NowPlayingManager::instance().updateTrack(track, true, 1e17, std::nullopt));
        QTRY_COMPARE(runner.named("updateTrack").size(), 1);
        const QVariantMap args = runner.named("updateTrack").first().arguments.toMap();
        QCOMPARE(args.value("duration").toDouble(), kMaxMediaMs / 1000.0);
        QCOMPARE(args.value("position").toDouble(), kMaxMediaMs / 1000.0);
    }

    void nowPlayingWithoutPlayerDoesNothing() {
        RunnerEnd runner;
        // Even with a null player the application side has to install its handler, or the call
        // below would be answered as not implemented instead of with success.
        NowPlayingManager::instance().init(nullptr);
        const MethodResult result = QCoro::waitFor(runner.channel.invoke(QStringLiteral("play")));
        QVERIFY(result.isSuccess());
    }

    // ---- spectrum

    void spectrumPolling() {
        MethodChannel runner(QString::fromLatin1(kAudioSpectrumChannel), ChannelSide::Runner);
        int requests = 0;
        // The handler captures this variable by reference, so assigning to it later changes what
        // the next request is answered with.
        QVariant answer = QVariant::fromValue(QList<double>{0.1, 0.5, 0.9});
        runner.setMethodCallHandler([&](const MethodCall& call, MethodReply reply) {
            ++requests;
            // A failing QCOMPARE inside the lambda returns from the lambda only; the test function
            // carries on.
            QCOMPARE(call.method, QStringLiteral("getSpectrum"));
            reply(MethodResult::success(answer));
        });
        AudioSpectrumService& spectrum = AudioSpectrumService::instance();
        QVERIFY(spectrum.spectrum().isEmpty());
        spectrum.poll();
        // The flag is set as soon as poll() returns, while the answer arrives later through the
        // event loop. That gap is what lets the second poll() be refused.
        QVERIFY(spectrum.isRequestInFlight());
        spectrum.poll();  // one request at a time
        QTRY_COMPARE(spectrum.spectrum(), (QList<double>{0.1, 0.5, 0.9}));
        QCOMPARE(requests, 1);
        QVERIFY(!spectrum.isRequestInFlight());
        spectrum.poll();  // within 14 ms of the last start: nothing
        QTest::qWait(20);
        // An untyped list holding an integer and a double must be accepted as well, with 1 read as
        // 1.0.
        answer = QVariantList{1, 0.25};
        spectrum.poll();
        QTRY_COMPARE(spectrum.spectrum(), (QList<double>{1.0, 0.25}));
        // The count is a limit and not an exact number: the poll marked as too early may go
        // through if the waits before it lasted longer than 14 ms, giving 1 + 1 + 1.
        QVERIFY(requests <= 3);
        QTest::qWait(20);
        // An answer of the wrong type ends the request but keeps the previous levels. It does not
        // mark the service unavailable, so polling can continue.
        answer = QStringLiteral("not a list");
        spectrum.poll();
        QTRY_VERIFY(!spectrum.isRequestInFlight());
        QCOMPARE(spectrum.spectrum(), (QList<double>{1.0, 0.25}));
        QVERIFY(!spectrum.isUnavailable());
    }

    void spectrumWithoutRunnerStopsForGood() {
        AudioSpectrumService& spectrum = AudioSpectrumService::instance();
        spectrum.poll();
        QTRY_VERIFY(spectrum.isUnavailable());
        // The runner appears only after the first poll has failed. The service must not notice it
        // until reset() is called, which init() does before each test.
        MethodChannel runner(QString::fromLatin1(kAudioSpectrumChannel), ChannelSide::Runner);
        int requests = 0;
        runner.setMethodCallHandler([&](const MethodCall&, MethodReply reply) {
            ++requests;
            reply(MethodResult::success(QVariant::fromValue(QList<double>{1})));
        });
        // Waits out the 14 ms limit between polls, so that a count of zero can only come from the
        // unavailable state.
        QTest::qWait(20);
        spectrum.poll();
        QTest::qWait(50);
        QCOMPARE(requests, 0);
    }

    void sampleBand_data() {
        QTest::addColumn<QList<double>>("levels");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("expected");
        const QList<double> four{0.0, 1.0, 0.5, 0.25};
        QTest::newRow("empty") << QList<double>{} << 0 << 4 << 0.0;
        // With no bars to draw the result is 0.0, whatever the levels are.
        QTest::newRow("no bars") << four << 0 << 0 << 0.0;
        QTest::newRow("same count") << four << 2 << 4 << 0.5;
        // Index 9 lies beyond the four levels and is held at the last one, 0.25.
        QTest::newRow("same count clamped") << four << 9 << 4 << 0.25;
        // Position 0.5 is halfway between the levels 0.0 and 1.0, which gives 0.5.
        QTest::newRow("interpolated") << four << 1 << 7 << 0.5;  // p = 1/6*3 = 0.5
        // Here p = 6/6*3 = 3, exactly the last level, so there is no higher neighbour to blend
        // with.
        QTest::newRow("last bar") << four << 6 << 7 << 0.25;
        // A single bar would make the divisor count - 1 zero, so this case needs an answer without
        // that division.
        QTest::newRow("one bar") << four << 0 << 1 << 0.0;
    }
    void sampleBand() {
        QFETCH(QList<double>, levels);
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(double, expected);
        MethodChannel runner(QString::fromLatin1(kAudioSpectrumChannel), ChannelSide::Runner);
        runner.setMethodCallHandler([&](const MethodCall&, MethodReply reply) {
            reply(MethodResult::success(QVariant::fromValue(levels)));
        });
        AudioSpectrumService& spectrum = AudioSpectrumService::instance();
        spectrum.poll();
        // Waits for the request to finish and not for the levels to change, because in the row
        // with no levels they stay empty.
        QTRY_VERIFY(!spectrum.isRequestInFlight());
        QCOMPARE(spectrum.sampleBand(index, count), expected);
    }

    // ---- listening statistics

    void listeningTimeText_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("russian");
        QTest::newRow("seconds") << qint64(42) << "42 sec" << "42 сек";
        QTest::newRow("minutes") << qint64(125) << "2 min 5 sec" << "2 мин 5 сек";
        // From one hour up the seconds are dropped: 11229 seconds is 3 hours, 7 minutes and 9
        // seconds, and the 9 does not appear.
        QTest::newRow("hours") << qint64(3 * 3600 + 7 * 60 + 9) << "3 hrs 7 mins" << "3 ч 7 мин";
        QTest::newRow("zero") << qint64(0) << "0 sec" << "0 сек";
    }
    void listeningTimeText() {
        QFETCH(qint64, seconds);
        QFETCH(QString, english);
        QFETCH(QString, russian);
        QCOMPARE(ListeningStatsService::formatListeningTime(seconds, true), english);
        QCOMPARE(ListeningStatsService::formatListeningTime(seconds, false), russian);
    }

    void listeningSecondsAndFavourites() {
        // The values are stored under the older key prefix before init(), which has to pick them
        // up. Later in the test the results are read back under the sorvane prefix.
        SettingsStore::instance().setInt(QStringLiteral("tavrine_listening_seconds_v1"), 100);
        SettingsStore::instance().setString(QStringLiteral("tavrine_profile_favorite_artist_v1"), QStringLiteral("Old"));
        ListeningStatsService& stats = ListeningStatsService::instance();
        QCoro::waitFor(stats.init());
        QCOMPARE(stats.listeningSeconds(), 100);
        QCOMPARE(stats.favoriteArtist(), QStringLiteral("Old"));
        QVERIFY(!stats.hasFavoriteTrack());

        stats.tick();  // no player: nothing counted
        QCOMPARE(stats.listeningSeconds(), 100);
        // The player is not handed to the statistics service; constructing it is enough for tick()
        // to find it.
        AudioPlayerService player(nullOutput());
        stats.tick();  // a player that does not play: nothing
        QCOMPARE(stats.listeningSeconds(), 100);
        // Five seconds of audio keep the track playing through the manual tick and the wait for
        // the ticker.
        player.playTrack(wavTrack(m_home->path(), "a", 5.0));
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 5000);
        stats.tick();
        QCOMPARE(stats.listeningSeconds(), 101);
        // The ticker itself runs every second.
        QTRY_VERIFY_WITH_TIMEOUT(stats.listeningSeconds() >= 102, 2500);
        // Writes the counter to the settings at once, so the stored value can be compared with the
        // one in memory.
        stats.flush();
        QCOMPARE(*SettingsStore::instance().getInt(QStringLiteral("sorvane_listening_seconds_v1")), stats.listeningSeconds());

        // Surrounding spaces are removed before the name is kept and stored. By the same rule the
        // track name of spaces below becomes empty and counts as no favourite.
        QCoro::waitFor(stats.setFavoriteArtist(QStringLiteral("  Artist  ")));
        QCOMPARE(stats.favoriteArtist(), QStringLiteral("Artist"));
        QCOMPARE(*SettingsStore::instance().getString(QStringLiteral("sorvane_profile_favorite_artist_v1")), QStringLiteral("Artist"));
        QCoro::waitFor(stats.setFavoriteTrack(QStringLiteral("   ")));
        QVERIFY(!stats.hasFavoriteTrack());
    }

private:
    // Made anew by init() for every test and data row; the generated WAV files are placed under
    // its path.
    std::unique_ptr<TempHome> m_home;
};

// Supplies main() with a QCoreApplication, so the event loop, timers and coroutines work without a
// display. The moc include is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPlayerServices)
#include "tst_player_services.moc"
