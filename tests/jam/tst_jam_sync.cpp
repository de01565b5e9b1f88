// Synchronised playback: the clock estimate, the drift table and the start delay as arithmetic, then
// the service carrying out the room's commands on a scripted player under a driven clock, with the
// loopback room server taking its reports.
#include "jam_room_server.h"
#include "jam_test_player.h"

#include "core/jam/jam_sync.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Holds just the fields that these tests depend on. The last two form the room's anchor: the track
// stood at position when the server's clock read serverTime, and a playing room is expected to
// have moved on by the time since then.
QJsonObject roomPayload(const QString& host, const QString& state, qint64 serverTime, qint64 position) {
    return {{QStringLiteral("code"), QStringLiteral("JM0001")},  {QStringLiteral("hostUserId"), host},
            {QStringLiteral("playbackState"), state},            {QStringLiteral("serverTimeMs"), serverTime},
            {QStringLiteral("currentPositionMs"), position}};
}

// The id shows up again in the player's log, so the default song loaded at 1000 is recorded as
// "load:sc:1@1000".
Track song(const QString& id = QStringLiteral("sc:1")) {
    return Track(id, Track::withoutPrefix(id), TrackSource::soundCloud, QStringLiteral("Song"), QStringLiteral("Artist"), 200000);
}

}  // namespace

// The first tests call the pure functions in the jam namespace. The later ones feed frames to a
// service, either directly through receiveFrame() or from a loopback server, and compare the
// scripted player's call log exactly, so an extra or reordered call fails as surely as a missing
// one.
class TestJamSync : public QObject {
    Q_OBJECT

    DrivenClock m_clock;
    // Collects the delayed actions of a service along with their delays. A test can then check how
    // long a wait was asked for and run the action at once, without waiting.
    HeldActions m_held;

    // The service works on the player through a plain pointer, so the tests declare the player
    // first and it is destroyed last. With holdStarts false the standard timer stays in place and
    // delays pass in real time, which the tests with a server need where they wait for something
    // to elapse.
    std::unique_ptr<JamService> service(ScriptedJamPlayer* player, const QUrl& url = {}, bool holdStarts = true) {
        JamServiceOptions options = JamServiceOptions::standard();
        options.nowMs = m_clock.function();
        options.serverUrl = [url] { return url; };
        options.account = [] { return JamAccount{}; };
        if (holdStarts) options.runAfter = m_held.function();
        auto made = std::make_unique<JamService>(options);
        // As at start-up: the service follows the player's buffering once the player comes.
        made->init();
        made->setPlayer(player);
        return made;
    }

private Q_SLOTS:
    // The driven clock stands still until a test moves it, which is why delays and offsets can be
    // compared exactly. Its start must not be zero, as a client time of zero is rejected by the
    // clock estimate.
    void init() {
        m_held = {};
        m_clock.now = 1'800'000'000'000;
    }

    // Latency is half the round trip, kept between 0 and 5000, and the offset is server + latency
    // - now. For the first row that is 300 / 2 = 150 and 1,010,000 + 150 - 1,000,300 = 9850.
    void clockEstimate_data() {
        QTest::addColumn<qint64>("client");
        QTest::addColumn<qint64>("server");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<bool>("used");
        QTest::addColumn<qint64>("latency");
        QTest::addColumn<qint64>("offset");
        QTest::newRow("300 ms round trip, server 10 s ahead") << qint64(1'000'000) << qint64(1'010'000) << qint64(1'000'300) << true << qint64(150) << qint64(9850);
        QTest::newRow("odd round trip truncates") << qint64(1'000'000) << qint64(1'000'000) << qint64(1'000'301) << true << qint64(150) << qint64(-151);
        // Half of 12,000 would be 6000; the cap makes it 5000, and the offset uses the capped
        // figure: 1,000,000 + 5000 - 1,012,000 = -7000.
        QTest::newRow("12 s round trip is capped") << qint64(1'000'000) << qint64(1'000'000) << qint64(1'012'000) << true << qint64(5000) << qint64(-7000);
        // The reply seems to arrive 1000 ms before the request was sent. The latency is held at 0
        // instead of going negative, which leaves an offset of 1,000,500 - 999,000 = 1500.
        QTest::newRow("clock stepped back") << qint64(1'000'000) << qint64(1'000'500) << qint64(999'000) << true << qint64(0) << qint64(1500);
        QTest::newRow("no client time") << qint64(0) << qint64(1'000'000) << qint64(1'000'300) << false << qint64(0) << qint64(0);
        QTest::newRow("negative server time") << qint64(1'000'000) << qint64(-5) << qint64(1'000'300) << false << qint64(0) << qint64(0);
    }
    void clockEstimate() {
        QFETCH(qint64, client);
        QFETCH(qint64, server);
        QFETCH(qint64, now);
        QFETCH(bool, used);
        QFETCH(qint64, latency);
        QFETCH(qint64, offset);
        const auto estimate = jam::estimateClock(client, server, now);
        QCOMPARE(estimate.has_value(), used);
        // An unusable pair of times gives an empty estimate, which must not be dereferenced. The
        // latency and offset in those rows are fillers.
        if (!used) return;
        QCOMPARE(estimate->latencyMs, latency);
        QCOMPARE(estimate->offsetMs, offset);
    }

    // The size of the difference picks the action: up to and including 250 ms is tolerated, 251 to
    // 2499 is worked off by playing at 0.97 or 1.03, and from 2500 the player jumps. Ahead means
    // slower, behind means faster.
    void drift_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("action");  // 0 none, 1 rate, 2 seek
        QTest::addColumn<double>("newRate");
        QTest::newRow("300 ahead slows") << qint64(10300) << qint64(10000) << 1.0 << 1 << 0.97;
        QTest::newRow("300 behind speeds up") << qint64(9700) << qint64(10000) << 1.0 << 1 << 1.03;
        QTest::newRow("3000 behind jumps") << qint64(7000) << qint64(10000) << 1.0 << 2 << 1.0;
        // Being within tolerance is not enough to do nothing: a correction still in force has to
        // be ended, or the player would drift out again on the other side.
        QTest::newRow("200 off at 1.03 back to 1.0") << qint64(10200) << qint64(10000) << 1.03 << 1 << 1.0;
        QTest::newRow("200 off at 1.0 stays") << qint64(9800) << qint64(10000) << 1.0 << 0 << 1.0;
        QTest::newRow("250 is within") << qint64(10250) << qint64(10000) << 1.0 << 0 << 1.0;
        QTest::newRow("251 corrects") << qint64(10251) << qint64(10000) << 1.0 << 1 << 0.97;
        // The player is slowed but has fallen 2499 behind, so the rate goes straight from 0.97 to
        // 1.03 without a stop at 1.0.
        QTest::newRow("2499 still by rate") << qint64(7501) << qint64(10000) << 0.97 << 1 << 1.03;
        // A jump also puts the rate back to 1.0, since after it there is no difference left to
        // work off.
        QTest::newRow("2500 ahead jumps") << qint64(12500) << qint64(10000) << 1.03 << 2 << 1.0;
    }
    void drift() {
        QFETCH(qint64, position);
        QFETCH(qint64, expected);
        QFETCH(double, rate);
        QFETCH(int, action);
        QFETCH(double, newRate);
        const jam::DriftDecision decision = jam::decideDrift(position, expected, rate);
        QCOMPARE(static_cast<int>(decision.action), action);
        // With no action the returned rate is not checked, and a target position is compared for a
        // jump alone.
        if (action != 0) QCOMPARE(decision.rate, newRate);
        if (action == 2) QCOMPARE(decision.seekToMs, expected);
    }

    // The wait is the time left until the start, held between 0 and kMaxStartWaitMs. The last row
    // names the constant, so changing the bound does not break it as long as it stays at or below
    // 60,000.
    void startDelay_data() {
        QTest::addColumn<qint64>("ahead");
        QTest::addColumn<qint64>("delay");
        QTest::newRow("600 ahead waits 600") << qint64(600) << qint64(600);
        QTest::newRow("1500 ahead waits 1500") << qint64(1500) << qint64(1500);
        QTest::newRow("passed starts at once") << qint64(-40) << qint64(0);
        QTest::newRow("far ahead waits at most the bound") << qint64(60000) << jam::kMaxStartWaitMs;
    }
    void startDelay() {
        QFETCH(qint64, ahead);
        QFETCH(qint64, delay);
        QCOMPARE(jam::startDelayMs(5'000'000 + ahead, 5'000'000), delay);
    }

    // Attempts are counted from 0: the first three wait one second, and from index 3 on it is
    // three seconds. Index 9 checks that the delay stops growing.
    void reconnectDelays() {
        QCOMPARE((QList<int>{jam::reconnectDelayMs(0), jam::reconnectDelayMs(1), jam::reconnectDelayMs(2),
                             jam::reconnectDelayMs(3), jam::reconnectDelayMs(9)}),
                 (QList<int>{1000, 1000, 1000, 3000, 3000}));
    }

    // The clock moves 300 ms between ping and pong, so the latency is 150 and the offset 10,000 +
    // 150 - 300 = 9850. No changed signal may follow, as these figures are updated without
    // notifying listeners.
    void pongSetsClockQuietly() {
        ScriptedJamPlayer player;
        auto jam = service(&player);
        QSignalSpy changed(jam.get(), &JamService::changed);
        const qint64 sent = m_clock.now;
        m_clock.now += 300;
        jam->receiveFrame(frame(QStringLiteral("PONG"), {{QStringLiteral("clientTimeMs"), sent}, {QStringLiteral("serverTimeMs"), sent + 10000}}));
        QCOMPARE(jam->latencyMs(), 150);
        QCOMPARE(jam->clockOffsetMs(), sent + 10000 + 150 - m_clock.now);
        QCOMPARE(jam->serverNowMs(), m_clock.now + jam->clockOffsetMs());
        QCOMPARE(changed.count(), 0);
        // A server time of 0 makes the pong unusable. It has to be dropped whole, leaving the
        // earlier latency and offset in place instead of resetting them.
        jam->receiveFrame(frame(QStringLiteral("PONG"), {{QStringLiteral("clientTimeMs"), sent}, {QStringLiteral("serverTimeMs"), 0}}));
        QCOMPARE(jam->latencyMs(), 150);
        QCOMPARE(jam->clockOffsetMs(), sent + 10000 + 150 - m_clock.now);
    }

    // The same bands as in drift_data(), now seen as player calls. The last three rows are 3000
    // off, which would make a guest jump, and show that being host, a paused room or a paused
    // player each switch the correction off.
    void driftTick_data() {
        QTest::addColumn<QString>("me");
        QTest::addColumn<QString>("roomState");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QStringList>("calls");
        // The room's anchor: position 10 000 five seconds ago, so 15 000 is expected now.
        QTest::newRow("guest ahead") << "guest" << "playing" << true << qint64(15300) << 1.0 << QStringList{"rate:0.97"};
        QTest::newRow("guest behind") << "guest" << "playing" << true << qint64(14700) << 1.0 << QStringList{"rate:1.03"};
        // The order counts: the jump comes first, then the rate, which is set even though it is
        // already 1.0.
        QTest::newRow("guest far behind") << "guest" << "playing" << true << qint64(12000) << 1.0 << QStringList{"seek:15000", "rate:1"};
        QTest::newRow("guest back in the band") << "guest" << "playing" << true << qint64(15200) << 1.03 << QStringList{"rate:1"};
        QTest::newRow("guest in the band") << "guest" << "playing" << true << qint64(15100) << 1.0 << QStringList{};
        QTest::newRow("host never corrected") << "host" << "playing" << true << qint64(12000) << 1.0 << QStringList{};
        QTest::newRow("room paused") << "guest" << "paused" << true << qint64(12000) << 1.0 << QStringList{};
        QTest::newRow("player paused") << "guest" << "playing" << false << qint64(12000) << 1.0 << QStringList{};
    }
    // CONNECTED tells the service who it is and comes before the room state, whose host id is
    // compared with it. No pong has arrived, so the offset is still 0 and m_clock.now can be used
    // as server time.
    void driftTick() {
        QFETCH(QString, me);
        QFETCH(QString, roomState);
        QFETCH(bool, playing);
        QFETCH(qint64, position);
        QFETCH(double, rate);
        QFETCH(QStringList, calls);
        ScriptedJamPlayer player;
        auto jam = service(&player);
        jam->receiveFrame(frame(QStringLiteral("CONNECTED"), {{QStringLiteral("userId"), me}}));
        jam->receiveFrame(frame(QStringLiteral("ROOM_STATE"), roomPayload(QStringLiteral("host"), roomState, m_clock.now - 5000, 10000)));
        QVERIFY(jam->isInRoom());
        QCOMPARE(jam->isHost(), me == QLatin1String("host"));
        // Set after the frames so that the player stands exactly where the row says when the check
        // runs. The call log is not cleared, so the comparison also shows that joining did not
        // touch the player.
        player.playing = playing;
        player.position = position;
        player.rate = rate;
        jam->checkDrift();
        QCOMPARE(player.calls, calls);
    }

    // The player is 1000 ahead of the expected 15,000 and gets slowed to 0.97. Leaving has to undo
    // that, or it would go on playing three per cent slow with no room left to correct it.
    void driftRateUndoneOnLeaving() {
        ScriptedJamPlayer player;
        auto jam = service(&player);
        jam->receiveFrame(frame(QStringLiteral("CONNECTED"), {{QStringLiteral("userId"), QStringLiteral("guest")}}));
        jam->receiveFrame(frame(QStringLiteral("ROOM_STATE"), roomPayload(QStringLiteral("host"), QStringLiteral("playing"), m_clock.now - 5000, 10000)));
        player.playing = true;
        player.position = 16000;
        jam->checkDrift();
        QCOMPARE(player.rate, 0.97);
        jam->leaveRoom();
        QVERIFY(!jam->isInRoom());
        QCOMPARE(player.rate, 1.0);
    }

    void scheduledStart_data() {
        QTest::addColumn<qint64>("ahead");
        QTest::addColumn<bool>("waits");
        QTest::newRow("600 ms ahead") << qint64(600) << true;
        QTest::newRow("1500 ms ahead") << qint64(1500) << true;
        QTest::newRow("in the past") << qint64(-200) << false;
    }
    // The anchor is taken over as soon as the command arrives, even if the start itself lies
    // ahead. Until the held action runs, the player is untouched and the service counts as
    // syncing; a start in the past skips the wait and resumes within receiveFrame().
    void scheduledStart() {
        QFETCH(qint64, ahead);
        QFETCH(bool, waits);
        ScriptedJamPlayer player;
        auto jam = service(&player);
        const qint64 startAt = jam->serverNowMs() + ahead;
        jam->receiveFrame(frame(QStringLiteral("COMMENCE_PLAY"), {{QStringLiteral("startAtServerTimeMs"), startAt}, {QStringLiteral("positionMs"), 4000}}));
        QCOMPARE(jam->anchorServerTimeMs(), startAt);
        QCOMPARE(jam->anchorPositionMs(), 4000);
        if (waits) {
            // With the clock standing still, the delay asked for equals the lead exactly: 600
            // ahead gives one held action of 600.
            QCOMPARE(m_held.delays, QList<qint64>{ahead});
            QVERIFY(player.calls.isEmpty());
            QVERIFY(jam->isSyncing());
            m_held.runAll();
        } else {
            QVERIFY(m_held.delays.isEmpty());
        }
        QCOMPARE(player.calls, QStringList{"resume"});
        QVERIFY(!jam->isSyncing());
    }

    void forcedResumeAndPause() {
        ScriptedJamPlayer player;
        auto jam = service(&player);
        // The frame has no position, so the anchor falls back to 0. The start waits like a
        // scheduled one, whereas the pause below acts at once.
        jam->receiveFrame(frame(QStringLiteral("FORCE_RESUME"), {{QStringLiteral("startAtServerTimeMs"), jam->serverNowMs() + 300}}));
        QCOMPARE(m_held.delays, QList<qint64>{300});
        QCOMPARE(jam->anchorPositionMs(), 0);
        m_held.runAll();
        jam->receiveFrame(frame(QStringLiteral("FORCE_PAUSE")));
        QCOMPARE(player.calls, (QStringList{"resume", "pause"}));
        QVERIFY(!jam->isSyncing());
    }

    // ---- with the room server taking the reports

    void preparationReportsReady_data() {
        QTest::addColumn<bool>("sameTrack");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("new track loads paused") << false << QStringList{"load:sc:7@42000"};
        QTest::newRow("loaded track seeks and pauses") << true << QStringList{"seek:42000", "pause"};
    }
    // Preparing ends with one REPORT_READY that carries the requested position, after which the
    // service is neither preparing nor syncing: it now waits for the room to start.
    void preparationReportsReady() {
        QFETCH(bool, sameTrack);
        QFETCH(QStringList, calls);
        JamRoomServer server;
        // With pings unanswered the clock offset stays at 0, so the driven clock can stand for
        // server time in the frames that the tests send.
        server.setAnswerPings(false);
        QVERIFY(server.listen());
        ScriptedJamPlayer player;
        if (sameTrack) {
            player.track = song(QStringLiteral("sc:7"));
            player.media = true;
        }
        auto jam = service(&player, server.url());
        QVERIFY(QCoro::waitFor(jam->createRoom({})));
        QTRY_VERIFY(jam->isInRoom());
        // The service's own account is empty, so the id comes from the server. It is needed to
        // address raw frames to this member and to look up what it sent.
        const QString me = jam->myUserId().value_or(QString());
        server.sendRaw(me, frame(QStringLiteral("PREPARE_TRACK"), {{QStringLiteral("track"), song(QStringLiteral("sc:7")).toJson()}, {QStringLiteral("positionMs"), 42000}}));
        QTRY_VERIFY(jam->isPreparingTrack());
        QTRY_COMPARE(server.receivedFrom(me, QStringLiteral("REPORT_READY")).size(), 1);
        QCOMPARE(server.receivedFrom(me, QStringLiteral("REPORT_READY")).first().value(QStringLiteral("positionMs")).toInteger(), 42000);
        QCOMPARE(player.calls, calls);
        QVERIFY(!jam->isPreparingTrack());
        QVERIFY(!jam->isSyncing());

        // A track object that cannot be read is dropped without a report.
        server.sendRaw(me, frame(QStringLiteral("PREPARE_TRACK"), {{QStringLiteral("track"), QJsonObject{{QStringLiteral("id"), QJsonArray{}}}}}));
        server.sendRaw(me, frame(QStringLiteral("PREPARE_TRACK"), {{QStringLiteral("positionMs"), 5}}));
        // Nothing is expected to happen, so the test waits a fixed time and then checks that the
        // count is still the one from the first preparation.
        QTest::qWait(400);
        QCOMPARE(server.receivedFrom(me, QStringLiteral("REPORT_READY")).size(), 1);
    }

    // The player takes 300 ms to load, and two start commands arrive in that time. Neither may
    // start it early; once it is loaded there is a single resume, and the anchor is 2222 from the
    // later command and not 1111.
    void commenceDuringPreparationWaits() {
        JamRoomServer server;
        server.setAnswerPings(false);
        QVERIFY(server.listen());
        ScriptedJamPlayer player;
        player.loadMs = 300;
        auto jam = service(&player, server.url(), false);
        QVERIFY(QCoro::waitFor(jam->createRoom({})));
        QTRY_VERIFY(jam->isInRoom());
        const QString me = jam->myUserId().value_or(QString());
        server.sendRaw(me, frame(QStringLiteral("PREPARE_TRACK"), {{QStringLiteral("track"), song().toJson()}, {QStringLiteral("positionMs"), 1000}}));
        server.sendRaw(me, frame(QStringLiteral("COMMENCE_PLAY"), {{QStringLiteral("startAtServerTimeMs"), m_clock.now - 10}, {QStringLiteral("positionMs"), 1111}}));
        server.sendRaw(me, frame(QStringLiteral("COMMENCE_PLAY"), {{QStringLiteral("startAtServerTimeMs"), m_clock.now - 5}, {QStringLiteral("positionMs"), 2222}}));
        // Half the loading time, so the service must still be preparing with the start commands
        // already sent.
        QTest::qWait(150);
        QVERIFY(jam->isPreparingTrack());
        QVERIFY(!player.calls.contains(QStringLiteral("resume")));
        QTRY_COMPARE(player.calls.count(QStringLiteral("resume")), 1);
        QCOMPARE(player.calls.first(), QStringLiteral("load:sc:1@1000"));
        QCOMPARE(server.receivedFrom(me, QStringLiteral("REPORT_READY")).size(), 1);
        QCOMPARE(jam->anchorPositionMs(), 2222);
        // Leaves time for a second resume from the first command, which the polling above would
        // not notice because it stops at the first one.
        QTest::qWait(200);
        QCOMPARE(player.calls.count(QStringLiteral("resume")), 1);
    }

    // A forced seek moves the player without pausing it, and the report confirms the requested
    // position.
    void forcedSeekReportsReady() {
        JamRoomServer server;
        server.setAnswerPings(false);
        QVERIFY(server.listen());
        ScriptedJamPlayer player;
        auto jam = service(&player, server.url());
        QVERIFY(QCoro::waitFor(jam->createRoom({})));
        QTRY_VERIFY(jam->isInRoom());
        const QString me = jam->myUserId().value_or(QString());
        server.sendRaw(me, frame(QStringLiteral("FORCE_SEEK"), {{QStringLiteral("positionMs"), 61000}}));
        QTRY_COMPARE(server.receivedFrom(me, QStringLiteral("REPORT_READY")).size(), 1);
        QCOMPARE(server.receivedFrom(me, QStringLiteral("REPORT_READY")).first().value(QStringLiteral("positionMs")).toInteger(), 61000);
        QCOMPARE(player.calls, QStringList{"seek:61000"});
    }

    // A stall report needs all three: being host, buffering for about three seconds, and some
    // distance from the last start. Each of the other rows takes away one of these and expects no
    // report.
    void bufferingReports_data() {
        QTest::addColumn<bool>("host");
        QTest::addColumn<qint64>("sinceStart");
        QTest::addColumn<int>("bufferForMs");
        QTest::addColumn<int>("stalls");
        QTest::newRow("host 3 s after the start") << true << qint64(3000) << 3300 << 0;
        QTest::newRow("host buffering 2 s") << true << qint64(10000) << 2000 << 0;
        QTest::newRow("host buffering 3 s") << true << qint64(10000) << 3300 << 1;
        QTest::newRow("guest buffering 3 s") << false << qint64(10000) << 3300 << 0;
    }
    // Two clocks are at work: sinceStart is added to the driven clock in one step, while
    // bufferForMs is really waited. That is why the service is made with the standard timer.
    void bufferingReports() {
        QFETCH(bool, host);
        QFETCH(qint64, sinceStart);
        QFETCH(int, bufferForMs);
        QFETCH(int, stalls);
        JamRoomServer server;
        server.setAnswerPings(false);
        QVERIFY(server.listen());
        ScriptedJamPlayer player;
        player.track = song();
        player.media = true;
        auto jam = service(&player, server.url(), false);
        QVERIFY(QCoro::waitFor(jam->createRoom({})));
        QTRY_VERIFY(jam->isInRoom());
        const QString me = jam->myUserId().value_or(QString());
        // Creating the room made this member its host. The guest row overrides that with a state
        // naming someone else, while the connection to the server stays the same.
        jam->receiveFrame(frame(QStringLiteral("ROOM_STATE"), roomPayload(host ? me : QStringLiteral("other"), QStringLiteral("playing"), m_clock.now, 0)));
        // The start lies 1 ms in the past, so playback begins at once and marks the moment from
        // which sinceStart counts.
        jam->receiveFrame(frame(QStringLiteral("COMMENCE_PLAY"), {{QStringLiteral("startAtServerTimeMs"), m_clock.now - 1}}));
        QVERIFY(player.playing);
        m_clock.now += sinceStart;
        player.position = 7000;
        player.buffer(true);
        QTest::qWait(bufferForMs);
        player.buffer(false);
        QTest::qWait(300);
        QCOMPARE(server.receivedFrom(me, QStringLiteral("REPORT_STALL")).size(), stalls);
        if (stalls) QCOMPARE(server.receivedFrom(me, QStringLiteral("REPORT_STALL")).first().value(QStringLiteral("positionMs")).toInteger(), 7000);
        // The room is playing, so the end of buffering is not reported as ready, whether or not a
        // stall was.
        QVERIFY(server.receivedFrom(me, QStringLiteral("REPORT_READY")).isEmpty());

        // While the room waits for members, the end of buffering is a ready report.
        jam->receiveFrame(frame(QStringLiteral("ROOM_STATE"), roomPayload(QStringLiteral("other"), QStringLiteral("buffering"), m_clock.now, 0)));
        player.position = 7100;
        // Buffering starts and ends with no time between, so readiness has no minimum duration,
        // unlike a stall. The host here is "other", so a guest reports it too.
        player.buffer(true);
        player.buffer(false);
        QTRY_COMPARE(server.receivedFrom(me, QStringLiteral("REPORT_READY")).size(), 1);
        QCOMPARE(server.receivedFrom(me, QStringLiteral("REPORT_READY")).first().value(QStringLiteral("positionMs")).toInteger(), 7100);
    }
};

// No window is needed, but the sockets and timers still need an event loop, which this macro's
// core application provides.
QTEST_GUILESS_MAIN(TestJamSync)
#include "tst_jam_sync.moc"
