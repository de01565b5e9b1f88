#pragma once

#include <memory>

namespace sorvane {

// The one instance of an observable service (its static instance() and resetInstance()): made at the
// first read, dropped by reset() so that a test starts from nothing. Called from the service's own
// source file only, where `make` may reach a private constructor.
template <class T>
class ServiceInstance {
public:
    template <class Make>
    static T& get(Make make) {
        std::unique_ptr<T>& held = slot();
        if (!held) held.reset(make());
        return *held;
    }
    // Null before the first read and after reset().
    static T* peek() { return slot().get(); }
    static void reset() { slot().reset(); }

private:
    static std::unique_ptr<T>& slot() {
        static std::unique_ptr<T> held;
        return held;
    }
};

}  // namespace sorvane
