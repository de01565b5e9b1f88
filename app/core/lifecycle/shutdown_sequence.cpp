#include "shutdown_sequence.h"

#include "core/lifecycle/child_processes.h"
#include "core/platform/deferred_file_writer.h"
#include "core/platform/settings_store.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDebug>
#include <QObject>
#include <QTimer>

#include <memory>

namespace sorvane {
namespace {

bool g_running = false;

// Counts the tasks still running; emits done() when the last one ends.
class Countdown : public QObject {
    Q_OBJECT
public:
    int pending = 0;
    void finishOne() {
        if (--pending == 0) Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

template <class F>
void guardedCall(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& error) {
        qDebug().noquote() << "[Shutdown]" << what << "failed:" << QString::fromUtf8(error.what());
    } catch (...) {
        qDebug().noquote() << "[Shutdown]" << what << "failed";
    }
}

// Runs `task` and reports its end to `countdown`, whatever way it ends. The countdown may be waited
// for no longer; the shared pointer keeps it alive for a late finisher.
QCoro::Task<> tracked(std::function<QCoro::Task<>()> task, std::shared_ptr<Countdown> countdown) {
    try {
        co_await task();
    } catch (...) {
    }
    countdown->finishOne();
}

// Until the countdown is done, at most `limitMs` (a precise timer: a coarse one may end 5 % early).
QCoro::Task<> awaitCountdown(std::shared_ptr<Countdown> countdown, int limitMs) {
    if (countdown->pending <= 0) co_return;
    QTimer limit;
    limit.setTimerType(Qt::PreciseTimer);
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, countdown.get(), &Countdown::done);
    limit.start(limitMs);
    co_await qCoro(countdown.get(), &Countdown::done);
}

QCoro::Task<> bounded(std::function<QCoro::Task<>()> task, int limitMs) {
    auto countdown = std::make_shared<Countdown>();
    countdown->pending = 1;
    tracked(std::move(task), countdown);
    co_await awaitCountdown(countdown, limitMs);
}

}  // namespace

bool ShutdownSequence::isRunning() { return g_running; }

QCoro::Task<> ShutdownSequence::run(Hooks hooks) {
    if (g_running) co_return;
    g_running = true;

    if (hooks.hideWindow) guardedCall("hide window", hooks.hideWindow);
    if (hooks.stopOverlay) guardedCall("stop overlay", hooks.stopOverlay);

    auto countdown = std::make_shared<Countdown>();
    std::vector<std::function<QCoro::Task<>()>> tasks;
    if (hooks.stopNetwork)
        tasks.push_back([stop = hooks.stopNetwork]() -> QCoro::Task<> { co_await bounded(stop, kNetworkStopLimitMs); });
    if (hooks.stopPlayer) tasks.push_back(hooks.stopPlayer);
    if (hooks.disposeDiscord)
        tasks.push_back([dispose = hooks.disposeDiscord]() -> QCoro::Task<> {
            dispose();
            co_return;
        });
    countdown->pending = static_cast<int>(tasks.size());
    for (auto& task : tasks) tracked(task, countdown);
    co_await awaitCountdown(countdown, kStopLimitMs);

    // Past this point nothing waits on the network: what a stop left running is ended here, and
    // settings a service wrote in its stop reach the disk before the process goes.
    guardedCall("end child processes", hooks.endChildProcesses ? hooks.endChildProcesses : [] {
        if (const int killed = ChildProcesses::terminateAll(kChildGraceMs))
            qDebug().noquote() << "[Shutdown] Killed" << killed << "child process(es) that did not exit";
    });
    guardedCall("flush settings", hooks.flushSettings ? hooks.flushSettings : [] {
        SettingsStore::instance().flush();
        DeferredFileWriter::flushAll();  // the stores' own files
    });
    if (hooks.destroyWindow) guardedCall("destroy window", hooks.destroyWindow);
    guardedCall("exit", [&] {
        if (hooks.exitProcess)
            hooks.exitProcess(0);
        else
            QCoreApplication::exit(0);
    });
    g_running = false;
}

}  // namespace sorvane

#include "shutdown_sequence.moc"
