/*
 * Checks the order in which a table of startup steps runs, and that a failing step does not hold
 * up the others. Ordered steps run one at a time, neighbouring parallel steps overlap and are
 * awaited together, and after-first-frame steps wait for a separate call. The steps are coroutines
 * that log start and end to a Journal, and the tests compare positions in that log.
 */
#include "core/lifecycle/startup_sequence.h"

#include <QCoroTimer>
#include <QTest>

#include <chrono>
#include <stdexcept>

using namespace sorvane;
using namespace std::chrono_literals;

namespace {

// Instrumented services: each records when it starts and when it finishes.
struct Journal {
    QStringList events;

    // With work at 0 the coroutine does not suspend, so start and end are logged back to back. It
    // captures this, so the Journal must outlive the steps.
    std::function<QCoro::Task<>()> service(const QString& name, std::chrono::milliseconds work = 0ms) {
        return [this, name, work]() -> QCoro::Task<> {
            events << name + " start";
            if (work > 0ms) co_await QCoro::sleepFor(work);
            events << name + " end";
        };
    }
    qsizetype at(const QString& event) const { return events.indexOf(event); }
};

}  // namespace

class StartupSequenceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void runsTheTableInItsOrder() {
        Journal j;
        using G = StartupGroup;
        // "offline" waits 60 ms and "library" 10 ms, so overlapping steps end in the reverse of
        // their table order.
        StartupSequence sequence({
            {"routing", G::Ordered, j.service("routing", 20ms)},
            {"offline", G::Parallel, j.service("offline", 60ms)},
            {"plugins", G::Parallel, {}},
            {"library", G::Parallel, j.service("library", 10ms)},
            {"onboarding", G::Parallel, j.service("onboarding")},
            {"themes", G::Ordered, j.service("themes", 10ms)},
            {"locale", G::Ordered, j.service("locale")},
            {"workshop", G::AfterFirstFrame, j.service("workshop", 30ms)},
        });
        // A row without a function is reported as absent, and the run goes on without it.
        QCOMPARE(sequence.absentSteps(), QStringList{"plugins"});
        QCoro::waitFor(sequence.runUntilFirstFrame());

        // An ordered step finishes before the next begins.
        QVERIFY(j.at("routing end") < j.at("offline start"));
        // The parallel group starts in table order without waiting ...
        QVERIFY(j.at("offline start") < j.at("library start"));
        QVERIFY(j.at("library start") < j.at("onboarding start"));
        QVERIFY(j.at("library start") < j.at("offline end"));
        // ... interleaves at its waits ...
        QVERIFY(j.at("library end") < j.at("offline end"));
        // ... and is awaited as one group before the next ordered step.
        QVERIFY(j.at("offline end") < j.at("themes start"));
        QVERIFY(j.at("themes end") < j.at("locale start"));
        // runUntilFirstFrame() leaves this group alone, even though it has returned.
        QVERIFY(!j.events.contains("workshop start"));

        sequence.startAfterFirstFrame();
        QVERIFY(j.events.contains("workshop start"));  // started ...
        QVERIFY(!j.events.contains("workshop end"));    // ... not waited for
        // A second call must not start the steps again.
        sequence.startAfterFirstFrame();
        QCOMPARE(j.events.count("workshop start"), 1);
        // Waits for the 30 ms step to end, since it still writes to j.
        QTRY_VERIFY(j.events.contains("workshop end"));
    }

    void aFailingStepDoesNotStopTheStart() {
        Journal j;
        using G = StartupGroup;
        StartupSequence sequence({
            {"broken", G::Parallel, []() -> QCoro::Task<> {
                 // Waiting first makes the step throw after it has been resumed, while "favorites"
                 // is still in its 10 ms wait.
                 co_await QCoro::sleepFor(5ms);
                 throw std::runtime_error("stored value has the wrong type");
             }},
            {"favorites", G::Parallel, j.service("favorites", 10ms)},
            {"locale", G::Ordered, j.service("locale")},
        });
        // The message carries the step name and the exception's what() text.
        QTest::ignoreMessage(QtDebugMsg, "[Startup] broken failed: stored value has the wrong type");
        QCoro::waitFor(sequence.runUntilFirstFrame());
        // The rest of the group finishes, and the ordered step after it still runs.
        QCOMPARE(j.events, (QStringList{"favorites start", "favorites end", "locale start", "locale end"}));
    }
};

QTEST_GUILESS_MAIN(StartupSequenceTest)
#include "tst_startup_sequence.moc"
