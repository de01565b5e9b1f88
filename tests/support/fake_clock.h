#pragma once

#include "core/platform/clock.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace sorvane::test {

// A clock that moves only when the test says so: timers fire in time order, each at its own
// moment, and the ones a timer starts fire too when they fall inside the step. Whatever is still
// pending when the clock goes is run, so no waiting coroutine is left behind.
class FakeClock final : public Clock {
public:
    ~FakeClock() override { advanceBy(24LL * 3600 * 1000); }

    qint64 nowMs() const override { return m_now; }

    Cancel callAfter(qint64 ms, std::function<void()> fn) override {
        auto holder = std::make_shared<std::function<void()>>(std::move(fn));
        m_timers.push_back({m_now + std::max<qint64>(0, ms), m_sequence++, holder});
        return [holder] { *holder = nullptr; };
    }

    void advanceBy(qint64 ms) { advanceTo(m_now + ms); }
    // Moves in steps of `stepMs`, calling `after` once after each step.
    void advanceBy(qint64 ms, qint64 stepMs, const std::function<void()>& after) {
        const qint64 target = m_now + ms;
        while (m_now < target) {
            advanceTo(std::min(target, m_now + stepMs));
            after();
        }
    }
    void advanceTo(qint64 target) {
        for (;;) {
            auto next = std::min_element(m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) {
                return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
            });
            if (next == m_timers.end() || next->due > target) break;
            const Timer timer = *next;
            m_timers.erase(next);
            m_now = std::max(m_now, timer.due);
            if (*timer.fn) {
                const std::function<void()> fn = std::move(*timer.fn);
                *timer.fn = nullptr;
                fn();
            }
        }
        m_now = std::max(m_now, target);
    }
    int pendingTimers() const {
        return static_cast<int>(std::count_if(m_timers.begin(), m_timers.end(), [](const Timer& t) { return bool(*t.fn); }));
    }

private:
    struct Timer {
        qint64 due;
        quint64 sequence;
        std::shared_ptr<std::function<void()>> fn;
    };
    qint64 m_now = 1'800'000'000'000;
    quint64 m_sequence = 0;
    std::vector<Timer> m_timers;
};

}  // namespace sorvane::test
