#pragma once

#include "core/network_profile/routing_errors.h"

#include <QString>

#include <functional>

namespace sorvane::test {

// The message of the routing error `work` raises; "other: " and the text for any other failure, and
// "no error" when it succeeds.
inline QString routingErrorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const network::RoutingError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QStringLiteral("other: ") + QString::fromUtf8(error.what());
    }
    return QStringLiteral("no error");
}

}  // namespace sorvane::test
