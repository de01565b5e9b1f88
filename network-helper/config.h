#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::nethelper {

struct TunnelConfig {
    std::vector<std::string> addresses;  // canonical address texts, prefix length dropped
    std::vector<std::string> dns;
    int mtu = 1280;
    std::string uapi;  // the engine's settings text, key=value lines
};

// Resolves a UDP "host:port" to "address:port" (IPv6 in brackets), preferring IPv4; nullopt on failure.
using EndpointResolver = std::function<std::optional<std::string>(const std::string& hostPort)>;
std::optional<std::string> resolveEndpointWithSystem(const std::string& hostPort);

// Reads a WireGuard/AmneziaWG .conf text. Returns the error text, or nothing on success.
std::optional<std::string> parseConfig(std::istream& in, TunnelConfig& out,
                                       const EndpointResolver& resolve = resolveEndpointWithSystem);

// Helpers shared with the engine's settings reader.
bool parsePrefix(const std::string& text, std::string& canonical, std::string* addressOnly = nullptr);
bool parseIp(const std::string& text, std::string& canonical);
bool decodeKey32(const std::string& text, std::string& hex);

}  // namespace sorvane::nethelper
