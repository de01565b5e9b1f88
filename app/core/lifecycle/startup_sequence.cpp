/*
 * Walks a table of start-up steps in two phases: runUntilFirstFrame awaits the Ordered and
 * Parallel ones, and startAfterFirstFrame launches the rest. Both start steps through guarded(),
 * which turns an exception into a log line. Steps without a call are passed over in both phases
 * and can be listed with absentSteps().
 */
#include "startup_sequence.h"

#include "core/allocator_policy/allocator_policy.h"

#include <QDebug>
#include <QTimer>

#include <chrono>
#include <exception>
#include <vector>

namespace sorvane {

StartupSequence::StartupSequence(QList<StartupStep> steps) : m_steps(std::move(steps)) {}

QStringList StartupSequence::absentSteps() const {
    QStringList names;
    for (const StartupStep& step : m_steps)
        if (!step.run) names << step.name;
    return names;
}

// Takes the step by value: the coroutine keeps its own copy, which a task nobody awaits still
// needs after the caller has returned.
QCoro::Task<> StartupSequence::guarded(StartupStep step) {
    try {
        co_await step.run();
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Startup]" << step.name << "failed:" << QString::fromUtf8(error.what());
    } catch (...) {
        qDebug().noquote() << "[Startup]" << step.name << "failed";
    }
}

QCoro::Task<> StartupSequence::runUntilFirstFrame() {
    const QList<StartupStep> steps = m_steps;
    // Each branch advances i itself, as a Parallel run uses up several entries: with Ordered,
    // Parallel, Parallel, Ordered, i goes 0, 1, 3, 4.
    for (qsizetype i = 0; i < steps.size();) {
        const StartupStep& step = steps[i];
        if (step.group == StartupGroup::AfterFirstFrame) {
            ++i;
            continue;
        }
        if (step.group == StartupGroup::Ordered) {
            if (step.run) co_await guarded(step);
            ++i;
            continue;
        }
        std::vector<QCoro::Task<>> group;
        for (; i < steps.size() && steps[i].group == StartupGroup::Parallel; ++i)
            if (steps[i].run) group.push_back(guarded(steps[i]));
        // The tasks already run; this only waits for the whole group before the next step.
        for (QCoro::Task<>& task : group) co_await task;
    }
}

void StartupSequence::startAfterFirstFrame() {
    if (m_afterFirstFrameStarted) return;
    m_afterFirstFrameStarted = true;
    for (const StartupStep& step : m_steps)
        if (step.group == StartupGroup::AfterFirstFrame && step.run) guarded(step);
    // The start-up's short-lived allocations (building the views, the first frames, reading the stores)
    // leave free pages inside the allocator's arenas; once it has settled they go back to the system.
    QTimer::singleShot(std::chrono::seconds(3), [] { allocator::settle(); });
}

}  // namespace sorvane
