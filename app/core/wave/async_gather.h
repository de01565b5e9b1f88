#pragma once

#include "core/platform/clock.h"
#include "core/platform/latch.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QList>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace sorvane {

namespace detail {

template <typename T>
struct GatherState {
    QList<std::optional<T>> results;
    qsizetype pending = 0;
    Latch latch;
};

template <typename T>
QCoro::Task<> gatherOne(QCoro::Task<T> task, std::shared_ptr<GatherState<T>> state, qsizetype index) {
    T value = co_await std::move(task);
    state->results[index] = std::move(value);
    if (--state->pending == 0) state->latch.release();
}

}  // namespace detail

// Runs the tasks side by side and completes when all have finished or `deadlineMs` has passed,
// whichever comes first. Results are in task order; a task that was too late gives std::nullopt (it
// still runs to its end, and its result is dropped).
template <typename T>
QCoro::Task<QList<std::optional<T>>> gatherWithin(std::vector<QCoro::Task<T>> tasks, int deadlineMs) {
    auto state = std::make_shared<detail::GatherState<T>>();
    state->results.resize(static_cast<qsizetype>(tasks.size()));
    state->pending = static_cast<qsizetype>(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i)
        detail::gatherOne<T>(std::move(tasks[i]), state, static_cast<qsizetype>(i));
    if (state->pending > 0)
        co_await qCoro(&state->latch, &Latch::done, std::chrono::milliseconds(qMax(1, deadlineMs)));
    co_return QList<std::optional<T>>(state->results);  // a copy: late tasks still write into the state
}

// One task with a deadline: awaitWithin (platform clock).

}  // namespace sorvane
