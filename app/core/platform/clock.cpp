/*
 * Implements the system clock with Qt's epoch time and one single-shot timer per callAfter().
 */
#include "core/platform/clock.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace sorvane {
namespace {

class SystemClock final : public Clock {
public:
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }

    Cancel callAfter(qint64 ms, std::function<void()> fn) override {
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QPointer<QTimer> guard(timer);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, fn = std::move(fn)] {
            // Deletion is deferred because the timer's connection owns this lambda and fn, which
            // must outlive the call.
            timer->deleteLater();
            fn();
        });
        // QTimer takes an int, so negative waits become 0 and huge ones are capped.
        timer->start(static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max())));
        // Never called from the timer's own answer (the slot it fills is filled already then).
        return [guard] { delete guard.data(); };
    }
};

}  // namespace

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

}  // namespace sorvane
