/*
 * Lets synchronous test code run a coroutine task to its end and receive its value or its
 * exception.
 */
#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace sorvane::test {

// QCoro::waitFor never returns when the task fails; this one rethrows the task's failure instead.
template <typename T>
T waitOrThrow(QCoro::Task<T> task) {
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        // The closure is a temporary that lives until waitFor returns, so the coroutine can use
        // its captures by reference.
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                co_await std::move(task);
            } catch (...) {
                failure = std::current_exception();
            }
        }());
        if (failure) std::rethrow_exception(failure);
    } else {
        // The optional spares T a default constructor; past the rethrow below it holds a value.
        std::optional<T> result;
        QCoro::waitFor([&]() -> QCoro::Task<> {
            try {
                result = co_await std::move(task);
            } catch (...) {
                failure = std::current_exception();
            }
        }());
        if (failure) std::rethrow_exception(failure);
        return std::move(*result);
    }
}

}  // namespace sorvane::test
