#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace sorvane {

// How a start-up step runs relative to its neighbours.
enum class StartupGroup {
    // Finishes before the next step begins.
    Ordered,
    // A run of adjacent Parallel steps is started one after another without waiting and then awaited as
    // one group; they interleave only at their own waits.
    Parallel,
    // Started without waiting once the first frame has been drawn.
    AfterFirstFrame,
};

struct StartupStep {
    QString name;     // e.g. "OfflineManager.init"
    StartupGroup group = StartupGroup::Ordered;
    // Empty while the service of this step is not part of the build: the step is skipped.
    std::function<QCoro::Task<>()> run;
};

// Runs a start-up table. Every step is guarded: a step that throws is logged and the start goes on, so
// no single service can keep the window from opening.
class StartupSequence {
public:
    explicit StartupSequence(QList<StartupStep> steps);

    const QList<StartupStep>& steps() const { return m_steps; }
    // Names of the steps without a call.
    QStringList absentSteps() const;

    // Every Ordered and Parallel step, in table order.
    QCoro::Task<> runUntilFirstFrame();
    // Starts the AfterFirstFrame steps without waiting for them; only the first call does anything.
    void startAfterFirstFrame();

private:
    static QCoro::Task<> guarded(StartupStep step);

    QList<StartupStep> m_steps;
    bool m_afterFirstFrameStarted = false;
};

}  // namespace sorvane
