#pragma once

#include <memory>
#include <optional>
#include <string>

#include "config.h"
#include "conn.h"

namespace sorvane::nethelper {

// The userspace tunnel: the WireGuard/AmneziaWG engine on a virtual device whose packets feed the
// in-process TCP/IP stack. Errors are returned as their cause's text.
class TunnelDevice {
public:
    virtual ~TunnelDevice() = default;
    // Builds the stack from the tunnel's addresses, DNS servers and MTU, with the engine on it.
    static std::optional<std::string> create(const TunnelConfig& config, std::unique_ptr<TunnelDevice>& out);
    virtual std::optional<std::string> applySettings(const std::string& uapi) = 0;
    virtual std::optional<std::string> up() = 0;
    // Ends the engine, the stack and every connection through them.
    virtual void close() = 0;
    // Resolves the name through the tunnel's DNS servers and opens a TCP connection across the tunnel.
    virtual ConnPtr dial(const std::string& address, Deadline deadline, std::string& error) = 0;
};

}  // namespace sorvane::nethelper
