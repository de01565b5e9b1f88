#include "mpv_library.h"

#include <QDebug>
#include <QEvent>

#include <dlfcn.h>

#include <QFutureWatcher>
#include <QPromise>

#include <memory>
#include <mutex>
#include <thread>

namespace sorvane {

namespace {

struct Loaded {
    MpvApi api;
    bool ok = false;
    QString error;
};

Loaded load() {
    Loaded result;
    // The soname the headers were built against; the development link name as a fallback.
    void* handle = ::dlopen("libmpv.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!handle) handle = ::dlopen("libmpv.so", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        result.error = QString::fromLocal8Bit(::dlerror());
        return result;
    }
    bool all = true;
    auto bind = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(handle, name));
        if (!slot) {
            all = false;
            result.error = QStringLiteral("missing %1").arg(QLatin1String(name));
        }
    };
    MpvApi& a = result.api;
    bind(a.create, "mpv_create");
    bind(a.initialize, "mpv_initialize");
    bind(a.terminateDestroy, "mpv_terminate_destroy");
    bind(a.setOptionString, "mpv_set_option_string");
    bind(a.setProperty, "mpv_set_property");
    bind(a.setPropertyString, "mpv_set_property_string");
    bind(a.getPropertyString, "mpv_get_property_string");
    bind(a.observeProperty, "mpv_observe_property");
    bind(a.requestLogMessages, "mpv_request_log_messages");
    bind(a.setWakeupCallback, "mpv_set_wakeup_callback");
    bind(a.waitEvent, "mpv_wait_event");
    bind(a.command, "mpv_command");
    bind(a.commandAsync, "mpv_command_async");
    bind(a.commandNode, "mpv_command_node");
    bind(a.freeNodeContents, "mpv_free_node_contents");
    bind(a.free, "mpv_free");
    bind(a.errorString, "mpv_error_string");
    bind(a.renderContextCreate, "mpv_render_context_create");
    bind(a.renderContextFree, "mpv_render_context_free");
    bind(a.renderContextRender, "mpv_render_context_render");
    bind(a.renderContextSetUpdateCallback, "mpv_render_context_set_update_callback");
    bind(a.renderContextUpdate, "mpv_render_context_update");
    bind(a.renderContextReportSwap, "mpv_render_context_report_swap");
    // The library stays loaded for the life of the process (its threads may outlive any engine).
    result.ok = all;
    return result;
}

// The promise exists from the start, so an engine made before the load began still hears of its end;
// it is started when the load begins.
struct State {
    std::once_flag started;
    QPromise<Loaded> promise;
    QFuture<Loaded> future = promise.future();
    std::thread loader;
    // A process ending mid-load waits for it: the thread would settle a promise already destroyed.
    ~State() {
        if (loader.joinable()) loader.join();
    }
};

State& state() {
    static State s;
    return s;
}

void settle(Loaded loaded) {
    State& s = state();
    s.promise.addResult(std::move(loaded));
    s.promise.finish();
}

// Watches every event until the first input, then starts the load and goes.
class FirstInputPreload : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
        case QEvent::Wheel:
            if (!m_done) {
                m_done = true;
                MpvLibrary::preload();
                deleteLater();
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};

}  // namespace

void MpvLibrary::preloadAtFirstInput(QCoreApplication* app) {
    if (app) app->installEventFilter(new FirstInputPreload(app));
}

void MpvLibrary::preload() {
    std::call_once(state().started, [] {
        State& s = state();
        s.promise.start();
        s.loader = std::thread([] { settle(load()); });
    });
}

void MpvLibrary::waitForLoad() {
    State& s = state();
    if (s.future.isStarted()) s.future.waitForFinished();
}

bool MpvLibrary::isLoaded() { return state().future.isFinished(); }

QFuture<void> MpvLibrary::loaded() { return QFuture<void>(state().future); }

void MpvLibrary::whenLoaded(QObject* context, std::function<void()> then) {
    // The watcher lives with the context: the call comes on its thread, and never after it is gone.
    auto* watcher = new QFutureWatcher<Loaded>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, then = std::move(then)] {
        watcher->deleteLater();
        then();
    });
    watcher->setFuture(state().future);
}

const MpvApi* MpvLibrary::api() {
    State& s = state();
    // Nobody started the load yet: made here, on the caller's thread.
    std::call_once(s.started, [] {
        state().promise.start();
        settle(load());
    });
    s.future.waitForFinished();
    static const Loaded loaded = s.future.result();
    if (!loaded.ok) {
        static std::once_flag reported;
        std::call_once(reported, [&] { qDebug().noquote() << "[AudioPlayer] libmpv could not be loaded:" << loaded.error; });
        return nullptr;
    }
    return &loaded.api;
}

}  // namespace sorvane
