#pragma once

#include <memory>

namespace sorvane::runner {

// The desktop keychain's first answer (its library and the six it loads, the bus connection, the
// Secret Service started on demand by the bus, the session's key exchange: 25-40 ms here, more when
// the service has to start) came in front of the first frame, as the start-up reads the stored
// sign-ins one after another. Begun on a thread of its own as the program starts, it is over by
// then: the keychain library keeps that one connection and session for every later call of the
// process, whichever thread makes it. The library is looked up rather than linked, as the keychain
// layer does itself; where it or a session bus is missing there is nothing to do. Nor is there when
// the Secret Service holds no entry of this program: the store then answers without that library.
class KeychainWarmup {
public:
    // Starts at once; null when there is nothing to warm.
    static std::unique_ptr<KeychainWarmup> start();
    // Cancels what is still under way (a Secret Service that never answers) and waits for the thread.
    ~KeychainWarmup();
    KeychainWarmup(const KeychainWarmup&) = delete;
    KeychainWarmup& operator=(const KeychainWarmup&) = delete;

    // Waits for the warm-up; true when the keychain's session was opened (false too when nothing of
    // this program is stored there).
    bool wait();

    struct Calls;

private:
    KeychainWarmup() = default;
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace sorvane::runner
