/*
 * Checks that shutdown runs its steps in order, within time limits, and still exits with 0 when a
 * step hangs or throws. Two tests replace the hooks with ones that log to a Recorder, so order and
 * timing can be compared; the third uses real child processes and a real settings file. Stops that
 * were given up go on running after run() returns, so those tests wait for them before the locals
 * they write to go out of scope.
 */
#include "core/lifecycle/child_processes.h"
#include "core/lifecycle/shutdown_sequence.h"
#include "core/platform/settings_store.h"
#include "temp_home.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <chrono>
#include <csignal>

using namespace sorvane;
using namespace std::chrono_literals;

namespace {

// Logs hook calls in order. The hooks capture this, so the Recorder must outlive the sequence and
// its late stops.
struct Recorder {
    QStringList events;
    QElapsedTimer clock;
    // Stays -1 if the children hook is not reached, which fails the lower bound in
    // stopsAreBounded().
    qint64 stopsEndedAtMs = -1;
    int exitCode = -1;

    // Leaves stopNetwork and stopPlayer empty for the test to fill in. The clock starts here, so
    // call it right before run().
    ShutdownSequence::Hooks hooks() {
        clock.start();
        ShutdownSequence::Hooks h;
        h.hideWindow = [this] { events << "hide"; };
        h.disposeDiscord = [this] { events << "discord"; };
        h.stopOverlay = [this] { events << "overlay"; };
        // This hook is the first step after the stops, so its time tells how long they were waited
        // for.
        h.endChildProcesses = [this] {
            stopsEndedAtMs = clock.elapsed();
            events << "children";
        };
        h.flushSettings = [this] { events << "flush"; };
        h.destroyWindow = [this] { events << "destroy"; };
        // Records the code instead of ending the process, so run() can return to the test.
        h.exitProcess = [this](int code) {
            events << "exit";
            exitCode = code;
        };
        return h;
    }
};

// Builds a stop that logs its start, waits without blocking the event loop, then logs its end. It
// holds r by reference.
std::function<QCoro::Task<>()> slowStop(Recorder& r, const QString& name, std::chrono::milliseconds work) {
    return [&r, name, work]() -> QCoro::Task<> {
        r.events << name + " start";
        co_await QCoro::sleepFor(work);
        r.events << name + " end";
    };
}

}  // namespace

class ShutdownTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stopsAreBounded_data() {
        QTest::addColumn<int>("networkMs");
        QTest::addColumn<int>("playerMs");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        // The stops overlap, so about 30 ms is expected; the bounds leave slack on both sides.
        QTest::newRow("quick stops") << 20 << 30 << 20 << 250;
        QTest::newRow("network stop hangs: given up at 400 ms") << 1500 << 30 << 400 << 580;
        QTest::newRow("player stop hangs: step ends at 600 ms") << 20 << 1500 << 600 << 800;
        // The limits overlap instead of adding up: with both stops hanging the step ends near 600
        // ms, not 400 + 600.
        QTest::newRow("both hang") << 1500 << 1500 << 600 << 800;
    }
    void stopsAreBounded() {
        QFETCH(int, networkMs);
        QFETCH(int, playerMs);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        Recorder r;
        ShutdownSequence::Hooks hooks = r.hooks();
        hooks.stopNetwork = slowStop(r, "network", std::chrono::milliseconds(networkMs));
        hooks.stopPlayer = slowStop(r, "player", std::chrono::milliseconds(playerMs));
        QCoro::waitFor(ShutdownSequence::run(std::move(hooks)));

        QVERIFY2(r.stopsEndedAtMs >= minMs && r.stopsEndedAtMs <= maxMs, qPrintable(QString::number(r.stopsEndedAtMs)));
        QCOMPARE(r.events.mid(0, 2), (QStringList{"hide", "overlay"}));
        // The three stops start together, before any of them ends.
        QVERIFY(r.events.indexOf("player start") < r.events.indexOf("children"));
        QVERIFY(r.events.indexOf("network start") < r.events.indexOf("player start"));
        QVERIFY(r.events.contains("discord"));
        // Only the four events from "children" on are compared, so an end logged later by a
        // hanging stop does not matter.
        const QStringList tail = r.events.mid(r.events.indexOf("children"));
        QCOMPARE(tail.mid(0, 4), (QStringList{"children", "flush", "destroy", "exit"}));
        QCOMPARE(r.exitCode, 0);
        QVERIFY(!ShutdownSequence::isRunning());
        // Late finishers of a given-up stop end quietly.
        QTRY_VERIFY_WITH_TIMEOUT(r.events.contains("network end") && r.events.contains("player end"), 3000);
    }

    // Network and player stops are left empty and the Discord hook throws. The other steps still
    // run in order, and "discord" is missing because the throwing hook replaced the one that logs
    // it.
    void noPlayerYetStillExitsWithZero() {
        Recorder r;
        ShutdownSequence::Hooks hooks = r.hooks();
        hooks.disposeDiscord = [] { throw std::runtime_error("not connected"); };
        QCoro::waitFor(ShutdownSequence::run(std::move(hooks)));
        QCOMPARE(r.events, (QStringList{"hide", "overlay", "children", "flush", "destroy", "exit"}));
        QCOMPARE(r.exitCode, 0);
    }

    // Sets only stopNetwork and exitProcess. The test thus relies on the sequence itself ending
    // the children and flushing the settings when those hooks are empty.
    void childProcessesAreGoneAndSettingsWrittenBeforeExit() {
        test::TempHome home;
        // One child that ends on SIGTERM and one that ignores it.
        QProcess polite, stubborn;
        polite.start("sleep", {"60"});
        // An empty trap makes the shell ignore SIGTERM, and the loop keeps it alive, so only
        // SIGKILL ends it.
        stubborn.start("sh", {"-c", "trap '' TERM; while :; do sleep 0.05; done"});
        QVERIFY(polite.waitForStarted());
        QVERIFY(stubborn.waitForStarted());
        QTest::qWait(100);  // let the shell install its trap
        QVERIFY(ChildProcesses::running().contains(pid_t(polite.processId())));
        QVERIFY(ChildProcesses::running().contains(pid_t(stubborn.processId())));

        SettingsStore::instance().setString("sorvane_app_language_v1", "en");
        // With the file gone, finding it at exit proves that shutdown wrote it.
        QFile::remove(SettingsStore::instance().filePath());  // the flush must write it again

        bool childrenGoneAtExit = false;
        bool settingsOnDiskAtExit = false;
        ShutdownSequence::Hooks hooks;
        bool networkStopEnded = false;
        hooks.stopNetwork = [&]() -> QCoro::Task<> {  // hangs past its limit
            co_await QCoro::sleepFor(1500ms);
            networkStopEnded = true;
        };
        // Samples both states at the moment of exit; checking after run() would not prove the
        // order.
        hooks.exitProcess = [&](int) {
            childrenGoneAtExit = ChildProcesses::running().isEmpty();
            settingsOnDiskAtExit = QFile::exists(SettingsStore::instance().filePath());
        };
        // The count is 1 because the sleep process ends on SIGTERM and only the shell has to be
        // killed.
        QTest::ignoreMessage(QtDebugMsg, "[Shutdown] Killed 1 child process(es) that did not exit");
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(ShutdownSequence::run(std::move(hooks)));
        // Less than the 1500 ms of the network stop, so run() did not wait for it to end.
        QVERIFY(clock.elapsed() < 1500);
        QVERIFY(childrenGoneAtExit);
        QVERIFY(settingsOnDiskAtExit);
        QVERIFY(polite.waitForFinished(2000));
        QVERIFY(stubborn.waitForFinished(2000));
        // QProcess reports CrashExit for a process ended by a signal.
        QCOMPARE(stubborn.exitStatus(), QProcess::CrashExit);  // killed
        test::TempHome::restart();
        QCOMPARE(SettingsStore::instance().getString("sorvane_app_language_v1"), std::optional<QString>("en"));
        // The stop still writes to a local of this test, so the test must not return before it
        // ends.
        QTRY_VERIFY_WITH_TIMEOUT(networkStopEnded, 3000);
    }
};

QTEST_GUILESS_MAIN(ShutdownTest)
#include "tst_shutdown.moc"
