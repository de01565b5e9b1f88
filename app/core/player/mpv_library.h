#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QObject>

#include <mpv/client.h>
#include <mpv/render.h>

#include <functional>

namespace sorvane {

// The libmpv calls the engine makes, reached through the library loaded at run time. Linked, libmpv
// and the two hundred libraries it needs would be loaded and set up before the program's first
// line, and every symbol look-up of the start-up (Qt's plugins, lazy binding) would search them too.
// Loaded on a thread of its own at the user's first press, key or wheel turn in the program (a first
// play comes after one, while the load is under way) or at the first play, whichever comes first: a
// program not yet used holds none of them (about 35 MiB).
struct MpvApi {
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminateDestroy = nullptr;
    decltype(&::mpv_set_option_string) setOptionString = nullptr;
    decltype(&::mpv_set_property) setProperty = nullptr;
    decltype(&::mpv_set_property_string) setPropertyString = nullptr;
    decltype(&::mpv_get_property_string) getPropertyString = nullptr;
    decltype(&::mpv_observe_property) observeProperty = nullptr;
    decltype(&::mpv_request_log_messages) requestLogMessages = nullptr;
    decltype(&::mpv_set_wakeup_callback) setWakeupCallback = nullptr;
    decltype(&::mpv_wait_event) waitEvent = nullptr;
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_command_async) commandAsync = nullptr;
    decltype(&::mpv_command_node) commandNode = nullptr;
    decltype(&::mpv_free_node_contents) freeNodeContents = nullptr;
    decltype(&::mpv_free) free = nullptr;
    decltype(&::mpv_error_string) errorString = nullptr;
    // The render API, for a video drawn into the window's own scene (the video backdrop).
    decltype(&::mpv_render_context_create) renderContextCreate = nullptr;
    decltype(&::mpv_render_context_free) renderContextFree = nullptr;
    decltype(&::mpv_render_context_render) renderContextRender = nullptr;
    decltype(&::mpv_render_context_set_update_callback) renderContextSetUpdateCallback = nullptr;
    decltype(&::mpv_render_context_update) renderContextUpdate = nullptr;
    decltype(&::mpv_render_context_report_swap) renderContextReportSwap = nullptr;
};

class MpvLibrary {
public:
    // Starts loading in the background; later calls do nothing.
    static void preload();
    // Starts loading at the first input event (press, key, touch, wheel) `app` delivers.
    static void preloadAtFirstInput(QCoreApplication* app);
    // The calls, once loaded: waits for a load in progress, or loads on the calling thread when none
    // has started. Null when libmpv could not be loaded, with the reason in the debug log.
    static const MpvApi* api();
    // Blocks while a load is under way; returns at once when none began or it has ended.
    static void waitForLoad();
    // Whether the load has ended (either way).
    static bool isLoaded();
    // Ends with the load (started or not), for awaiting it without blocking.
    static QFuture<void> loaded();
    // Runs `then` on `context`'s thread once the load has ended (soon when it already has); does not
    // start it. Dropped when `context` is gone by then.
    static void whenLoaded(QObject* context, std::function<void()> then);
};

}  // namespace sorvane
