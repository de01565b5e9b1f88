#pragma once

#include <memory>
#include <optional>
#include <string>

#include "conn.h"

namespace sorvane::nethelper {

// SOCKS5 (RFC 1928) CONNECT client; host names go to the proxy unresolved. With credentials it offers
// both no authentication and username/password (RFC 1929).
class Socks5Client {
public:
    // Builds the client from a parsed socks5 URL; the error text on failure.
    static std::optional<std::string> fromUrl(const Url& url, std::shared_ptr<Socks5Client>& out);
    ConnPtr dial(const std::string& address, Deadline deadline, std::string& error) const;

private:
    std::string proxyHost_, proxyPort_;
    bool auth_ = false;
    std::string user_, password_;
};

}  // namespace sorvane::nethelper
