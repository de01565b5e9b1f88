/*
 * Drives OnboardingFlow through moves between steps and through completion, watching its return
 * values, getters and signals. Each test builds its own flow, but completion is recorded in the
 * process-wide OnboardingService, so that singleton is reset before each run. Tests that call
 * complete() first create a TempHome, and they block on the coroutine with QCoro::waitFor, which
 * keeps the event loop turning. Spies are attached after any starting move, so they count what
 * follows it.
 */
#include "core/onboarding/onboarding_service.h"
#include "core/onboarding/onboarding_flow.h"
#include "core/platform/settings_store.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace sorvane;

class TestOnboardingFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test function and each data row, so a completion flag held in
    // memory by one run is not seen by the next.
    void init() { OnboardingService::resetInstance(); }

    void goToStep_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("shown");
        QTest::newRow("forward one") << 0 << 1 << true << 1;
        QTest::newRow("jump over several") << 1 << 5 << true << 5;
        QTest::newRow("back to the start") << 4 << 0 << true << 0;
        QTest::newRow("same step") << 3 << 3 << true << 3;
        // A refused move keeps the old step, so in this row and the next the shown step equals the
        // starting one.
        QTest::newRow("below the first") << 0 << -1 << false << 0;
        QTest::newRow("past the last") << 5 << 6 << false << 5;
    }
    void goToStep() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, accepted);
        QFETCH(int, shown);
        OnboardingFlow flow;
        flow.goToStep(from);
        QSignalSpy changed(&flow, &OnboardingFlow::currentStepChanged);
        QSignalSpy animate(&flow, &OnboardingFlow::animateToStep);
        QCOMPARE(flow.goToStep(to), accepted);
        QCOMPARE(flow.currentStep(), shown);
        // The condition reads as (accepted && from != to) ? 1 : 0. Row "same step" (3 to 3) is
        // accepted, yet gives no change signal and one animation.
        QCOMPARE(changed.count(), accepted && from != to ? 1 : 0);
        // The dot of the shown step still animates (to the page already shown), one animation per move.
        QCOMPARE(animate.count(), accepted ? 1 : 0);
        // A refused move leaves the spy empty, and first() must not be called on an empty list.
        if (accepted) QCOMPARE(animate.first().first().toInt(), to);
    }

    void controlsPerStep() {
        OnboardingFlow flow;
        for (int step = 0; step < OnboardingFlow::kStepCount; ++step) {
            flow.goToStep(step);
            QCOMPARE(flow.hasBack(), step > 0);
            // The literal 5 is the last step, which ties these expectations to six steps, 0 to 5.
            QCOMPARE(flow.hasSkip(), step < 5);
            QCOMPARE(flow.hasContinue(), step < 5);
        }
        flow.goToStep(0);
        QVERIFY(!flow.back());
        flow.goToStep(5);
        QVERIFY(!flow.next());
        QCOMPARE(flow.currentStep(), 5);
    }

    // Completion stores the flag, and a restarted program reads it back.
    void completeStoresFlagAndLeaves() {
        test::TempHome home;
        OnboardingFlow flow;
        flow.goToStep(2);
        QSignalSpy leave(&flow, &OnboardingFlow::leaveRequested);
        QVERIFY(QCoro::waitFor(flow.complete()));
        QVERIFY(OnboardingService::instance().isCompleted());
        QCOMPARE(leave.count(), 1);
        QCOMPARE(flow.currentStep(), 2);

        test::TempHome::restart();
        OnboardingService::resetInstance();
        // The new instance knows nothing until init() has run. Checking this first shows that the
        // later true comes from storage and not from memory.
        QVERIFY(!OnboardingService::instance().isCompleted());
        QCoro::waitFor(OnboardingService::instance().init());
        QVERIFY(OnboardingService::instance().isCompleted());
        QCOMPARE(SettingsStore::instance().getBool(QStringLiteral("sorvane_onboarding_completed")), std::optional<bool>(true));
    }

    void finishActionRunsInsteadOfLeaving() {
        test::TempHome home;
        OnboardingFlow flow;
        int runs = 0;
        // A failing QVERIFY returns from the lambda alone, before ++runs, so the comparison of
        // runs in the test body would fail as well.
        flow.setOnFinish([&runs] {
            // The flag is stored before the action runs.
            QVERIFY(OnboardingService::instance().isCompleted());
            ++runs;
        });
        QSignalSpy leave(&flow, &OnboardingFlow::leaveRequested);
        QCoro::waitFor(flow.complete());
        QCOMPARE(runs, 1);
        QCOMPARE(leave.count(), 0);
    }

    void throwingFinishActionIsLoggedAndLeaves() {
        test::TempHome home;
        OnboardingFlow flow;
        flow.setOnFinish([] { throw std::runtime_error("route gone"); });
        QSignalSpy leave(&flow, &OnboardingFlow::leaveRequested);
        // Must be registered before the message is logged. QtTest also fails the test if the
        // announced message never comes.
        QTest::ignoreMessage(QtDebugMsg, "OnboardingScreen onFinish error: route gone");
        QCoro::waitFor(flow.complete());
        QCOMPARE(leave.count(), 1);
        QVERIFY(OnboardingService::instance().isCompleted());
    }

    // A second tap while the first completion runs must not leave (pop) twice.
    void secondCompletionWhileRunningIsIgnored() {
        test::TempHome home;
        OnboardingFlow flow;
        int runs = 0;
        // Starts as true so that the later check passes only if the inner call really returned
        // false.
        bool second = true;
        flow.setOnFinish([&] {
            ++runs;
            // Calls complete() from inside the action of the outer call. If it were not refused,
            // the action would call itself again and runs would pass 1.
            second = QCoro::waitFor(flow.complete());
        });
        QCoro::waitFor(flow.complete());
        QCOMPARE(runs, 1);
        QVERIFY(!second);
        QVERIFY(!flow.isCompleting());
        // Once finished, it can run again (the setup opened a second time).
        QVERIFY(QCoro::waitFor(flow.complete()));
        QCOMPARE(runs, 2);
    }
};

QTEST_GUILESS_MAIN(TestOnboardingFlow)
#include "tst_onboarding_flow.moc"
