#pragma once

#include <QCoroTask>
#include <QtGlobal>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace sorvane {

// Time as a service sees it: the epoch clock and the timers that bound its waits. The system clock is
// the real one; tests hand in a clock they move by hand.
class Clock {
public:
    using Cancel = std::function<void()>;
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
    // Runs `fn` once, `ms` from now, on the calling thread's event loop. The answer cancels it; a
    // cancelled timer lets go of `fn` at once.
    virtual Cancel callAfter(qint64 ms, std::function<void()> fn) = 0;

    static Clock& system();
};

// A value that is set once and awaited by at most one coroutine, which resumes in the setter's call.
template <class T>
class OnceSlot {
public:
    OnceSlot() : m_state(std::make_shared<State>()) {}

    bool isFilled() const { return m_state->value.has_value(); }
    // False when it was filled before.
    bool fill(T value) const {
        if (m_state->value) return false;
        m_state->value.emplace(std::move(value));
        if (std::coroutine_handle<> waiter = std::exchange(m_state->waiter, {})) waiter.resume();
        return true;
    }

    struct Awaiter {
        std::shared_ptr<typename OnceSlot::State> state;
        bool await_ready() const noexcept { return state->value.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
        T await_resume() { return *state->value; }
    };
    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state;
};

// What a bounded wait gave: the value, the failure the task threw, or neither when the time ran out.
template <class T>
struct BoundedResult {
    std::optional<T> value;
    std::exception_ptr error;
    bool timedOut = false;
};

namespace detail {
template <class T>
QCoro::Task<> feedSlot(QCoro::Task<T> task, OnceSlot<BoundedResult<T>> slot, std::shared_ptr<Clock::Cancel> cancel) {
    BoundedResult<T> result;
    try {
        result.value.emplace(co_await std::move(task));
    } catch (...) {
        result.error = std::current_exception();
    }
    if (slot.isFilled()) co_return;  // the time ran out first: the late answer is dropped
    if (*cancel) (*cancel)();
    slot.fill(std::move(result));
}
}  // namespace detail

// Waits for `task` at most `ms` on `clock`. The task is not cancelled when the time runs out: it goes
// on and its late answer is dropped. A task that throws never escapes: its failure is in the result.
template <class T>
QCoro::Task<BoundedResult<T>> awaitWithin(Clock& clock, qint64 ms, QCoro::Task<T> task) {
    OnceSlot<BoundedResult<T>> slot;
    auto cancel = std::make_shared<Clock::Cancel>();
    *cancel = clock.callAfter(ms, [slot] { slot.fill(BoundedResult<T>{std::nullopt, nullptr, true}); });
    detail::feedSlot(std::move(task), slot, cancel);
    co_return co_await slot;
}

// Waits for `task` at most `ms` of the system clock: its value, or nothing when the time ran out (the
// task runs on and its late answer is dropped). A failure the task throws reaches the caller.
template <class T>
QCoro::Task<std::optional<T>> awaitWithin(QCoro::Task<T> task, qint64 ms) {
    BoundedResult<T> result = co_await awaitWithin(Clock::system(), ms > 0 ? ms : 1, std::move(task));
    if (result.error) std::rethrow_exception(result.error);
    co_return std::move(result.value);
}

// Sleeps `ms` on `clock`.
inline QCoro::Task<> sleepFor(Clock& clock, qint64 ms) {
    OnceSlot<bool> slot;
    clock.callAfter(ms, [slot] { slot.fill(true); });
    co_await slot;
}

}  // namespace sorvane
