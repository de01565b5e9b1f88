#include "keychain_warmup.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <thread>

namespace sorvane::runner {

// The few calls of libsecret and GLib it takes, by their C signatures.
struct KeychainWarmup::Calls {
    using Service = void*;
    using Cancellable = void*;
    struct Error;
    Service (*serviceGetSync)(int flags, Cancellable, Error**) = nullptr;
    Cancellable (*cancellableNew)() = nullptr;
    void (*cancel)(Cancellable) = nullptr;
    void (*unref)(void*) = nullptr;
    void (*errorFree)(Error*) = nullptr;

    bool resolve(void* library) {
        serviceGetSync = reinterpret_cast<decltype(serviceGetSync)>(::dlsym(library, "secret_service_get_sync"));
        cancellableNew = reinterpret_cast<decltype(cancellableNew)>(::dlsym(library, "g_cancellable_new"));
        cancel = reinterpret_cast<decltype(cancel)>(::dlsym(library, "g_cancellable_cancel"));
        unref = reinterpret_cast<decltype(unref)>(::dlsym(library, "g_object_unref"));
        errorFree = reinterpret_cast<decltype(errorFree)>(::dlsym(library, "g_error_free"));
        return serviceGetSync && cancellableNew && cancel && unref && errorFree;
    }
};

struct KeychainWarmup::State {
    Calls calls;
    std::mutex mutex;
    Calls::Cancellable cancellable = nullptr;  // made by the thread, under the mutex
    bool stopping = false;
    bool opened = false;
    std::thread thread;
};

namespace {
// libsecret's SECRET_SERVICE_OPEN_SESSION: the service comes with its session for secrets.
constexpr int kOpenSession = 1 << 1;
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
        // Kept loaded: the keychain layer opens the same library later.
        void* library = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library || !s->calls.resolve(library)) return;
        Calls::Cancellable cancellable = nullptr;
        {
            std::lock_guard lock(s->mutex);
            if (s->stopping) return;
            cancellable = s->cancellable = s->calls.cancellableNew();
        }
        Calls::Error* error = nullptr;
        // The library keeps the service it made as the process's default one; this reference is ours.
        if (Calls::Service service = s->calls.serviceGetSync(kOpenSession, cancellable, &error)) {
            s->opened = true;
            s->calls.unref(service);
        }
        if (error) s->calls.errorFree(error);
    });
    return warmup;
}

bool KeychainWarmup::wait() {
    if (m_state->thread.joinable()) m_state->thread.join();
    return m_state->opened;
}

KeychainWarmup::~KeychainWarmup() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        if (m_state->cancellable) m_state->calls.cancel(m_state->cancellable);
    }
    if (m_state->thread.joinable()) m_state->thread.join();
    if (m_state->cancellable) m_state->calls.unref(m_state->cancellable);
}

}  // namespace sorvane::runner
