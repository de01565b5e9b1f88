#include "keychain_warmup.h"

#include "core/platform/secret_store.h"

#include <dbus/dbus.h>
#include <dlfcn.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>

namespace sorvane::runner {

// The few calls of libsecret and GLib it takes, by their C signatures.
struct KeychainWarmup::Calls {
    using Object = void*;
    using Cancellable = void*;
    using Context = void*;
    struct Error;
    using Ready = void (*)(Object source, void* result, void* data);
    void (*backendGet)(int flags, Cancellable, Ready, void* data) = nullptr;
    Object (*backendGetFinish)(void* result, Error**) = nullptr;
    Cancellable (*cancellableNew)() = nullptr;
    void (*cancel)(Cancellable) = nullptr;
    Context (*contextNew)() = nullptr;
    void (*pushContext)(Context) = nullptr;
    void (*popContext)(Context) = nullptr;
    int (*iterate)(Context, int mayBlock) = nullptr;
    void (*contextUnref)(Context) = nullptr;
    void (*unref)(Object) = nullptr;
    void (*errorFree)(Error*) = nullptr;

    bool resolve(void* library) {
        const auto get = [library](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(library, name));
            return call != nullptr;
        };
        return get(backendGet, "secret_backend_get") && get(backendGetFinish, "secret_backend_get_finish") &&
               get(cancellableNew, "g_cancellable_new") && get(cancel, "g_cancellable_cancel") &&
               get(contextNew, "g_main_context_new") && get(pushContext, "g_main_context_push_thread_default") &&
               get(popContext, "g_main_context_pop_thread_default") && get(iterate, "g_main_context_iteration") &&
               get(contextUnref, "g_main_context_unref") && get(unref, "g_object_unref") &&
               get(errorFree, "g_error_free");
    }
};

struct KeychainWarmup::State {
    Calls calls;
    std::mutex mutex;
    Calls::Cancellable cancellable = nullptr;  // made by the thread, under the mutex
    bool stopping = false;
    Calls::Object backend = nullptr;  // held to the end, so that it stays the process's one
    std::thread thread;
};

namespace {

// libsecret's SECRET_BACKEND_OPEN_SESSION: the backend comes with its session for secrets.
constexpr int kOpenSession = 1 << 1;

struct Pending {
    KeychainWarmup::Calls* calls;
    bool done = false;
    KeychainWarmup::Calls::Object backend = nullptr;
    KeychainWarmup::Calls::Error* error = nullptr;
};

void onBackend(KeychainWarmup::Calls::Object, void* result, void* data) {
    auto* pending = static_cast<Pending*>(data);
    pending->backend = pending->calls->backendGetFinish(result, &pending->error);
    pending->done = true;
}

enum class Stored { None, Some, Unknown, Stopped };

// Whether the Secret Service holds any entry of this program, asked over the bus library the toolkit
// has loaded already. With none, every read of the start-up is answered without the keychain library
// (see SecretStore), and warming it would only load it. Polled in short steps, so that a stop request
// is seen while a service keeps the call waiting.
Stored entriesStored(const std::function<bool()>& stopping) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (!bus) {
        dbus_error_free(&error);
        return Stored::Unknown;
    }
    dbus_connection_set_exit_on_disconnect(bus, false);
    Stored result = Stored::Unknown;
    DBusMessage* search = dbus_message_new_method_call("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                       "org.freedesktop.Secret.Service", "SearchItems");
    DBusPendingCall* call = nullptr;
    if (search) {
        DBusMessageIter args;
        DBusMessageIter map;
        DBusMessageIter entry;
        dbus_message_iter_init_append(search, &args);
        dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{ss}", &map);
        dbus_message_iter_open_container(&map, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        const char* attribute = SecretStore::kServiceAttribute;
        const char* service = SecretStore::kServiceName;
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &attribute);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &service);
        dbus_message_iter_close_container(&map, &entry);
        dbus_message_iter_close_container(&args, &map);
        if (!dbus_connection_send_with_reply(bus, search, &call, int(SecretStore::kKeychainTimeout.count())))
            call = nullptr;
        dbus_message_unref(search);
    }
    if (call) {
        while (!dbus_pending_call_get_completed(call)) {
            if (stopping()) {
                result = Stored::Stopped;
                break;
            }
            if (!dbus_connection_read_write_dispatch(bus, 100)) break;
        }
        if (DBusMessage* reply = dbus_pending_call_get_completed(call) ? dbus_pending_call_steal_reply(call) : nullptr) {
            // (ao unlocked, ao locked)
            DBusMessageIter lists;
            if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN && dbus_message_iter_init(reply, &lists)) {
                result = Stored::None;
                do {
                    DBusMessageIter paths;
                    if (dbus_message_iter_get_arg_type(&lists) != DBUS_TYPE_ARRAY) {
                        result = Stored::Unknown;
                        break;
                    }
                    dbus_message_iter_recurse(&lists, &paths);
                    if (dbus_message_iter_get_arg_type(&paths) != DBUS_TYPE_INVALID) result = Stored::Some;
                } while (result == Stored::None && dbus_message_iter_next(&lists));
            }
            dbus_message_unref(reply);
        }
        dbus_pending_call_cancel(call);
        dbus_pending_call_unref(call);
    }
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return result;
}

}  // namespace

std::unique_ptr<KeychainWarmup> KeychainWarmup::start() {
    // Without an address the bus library would launch a bus of its own on the display; the keychain
    // layer decides that for itself, later, as before.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return nullptr;
    std::unique_ptr<KeychainWarmup> warmup(new KeychainWarmup);
    warmup->m_state = std::make_unique<State>();
    State* s = warmup->m_state.get();
    s->thread = std::thread([s] {
        const Stored stored = entriesStored([s] {
            std::lock_guard lock(s->mutex);
            return s->stopping;
        });
        if (stored == Stored::None || stored == Stored::Stopped) return;
        // Kept loaded: the keychain layer opens the same library later.
        void* library = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library || !s->calls.resolve(library)) return;
        Calls::Cancellable cancellable = nullptr;
        {
            std::lock_guard lock(s->mutex);
            if (s->stopping) return;
            cancellable = s->cancellable = s->calls.cancellableNew();
        }
        // The backend the password calls use (the keychain layer's lookups, stores and removals): the
        // library makes one per process and keeps it, with its session, for every later call. Asked
        // for on a main context of this thread's own, which is gone once it has answered.
        Calls::Context context = s->calls.contextNew();
        s->calls.pushContext(context);
        Pending pending{&s->calls};
        s->calls.backendGet(kOpenSession, cancellable, &onBackend, &pending);
        while (!pending.done) s->calls.iterate(context, 1);
        s->calls.popContext(context);
        s->calls.contextUnref(context);
        s->backend = pending.backend;
        if (pending.error) s->calls.errorFree(pending.error);
    });
    return warmup;
}

bool KeychainWarmup::wait() {
    if (m_state->thread.joinable()) m_state->thread.join();
    return m_state->backend != nullptr;
}

KeychainWarmup::~KeychainWarmup() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        if (m_state->cancellable) m_state->calls.cancel(m_state->cancellable);
    }
    if (m_state->thread.joinable()) m_state->thread.join();
    if (m_state->backend) m_state->calls.unref(m_state->backend);
    if (m_state->cancellable) m_state->calls.unref(m_state->cancellable);
}

}  // namespace sorvane::runner
