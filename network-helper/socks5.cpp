#include "socks5.h"

#include <arpa/inet.h>

#include <algorithm>

namespace sorvane::nethelper {

namespace {

constexpr auto kConnectTimeout = std::chrono::seconds(10);

bool readN(Conn& c, unsigned char* buf, size_t n)
{
    while (n > 0) {
        ssize_t r = c.read(reinterpret_cast<char*>(buf), n);
        if (r <= 0)
            return false;
        buf += r;
        n -= size_t(r);
    }
    return true;
}

const char* replyText(unsigned char code)
{
    switch (code) {
    case 1: return "general SOCKS server failure";
    case 2: return "connection not allowed by ruleset";
    case 3: return "network unreachable";
    case 4: return "host unreachable";
    case 5: return "connection refused";
    case 6: return "TTL expired";
    case 7: return "command not supported";
    case 8: return "address type not supported";
    default: return "unknown error";
    }
}

}  // namespace

std::optional<std::string> Socks5Client::fromUrl(const Url& url, std::shared_ptr<Socks5Client>& out)
{
    auto c = std::make_shared<Socks5Client>();
    c->proxyHost_ = url.host;
    c->proxyPort_ = url.port.empty() ? "1080" : url.port;
    if (url.hasUserInfo) {
        if (url.user.empty() || url.user.size() > 255 || url.password.size() > 255)
            return std::string("user name must be 1 to 255 bytes and password at most 255 bytes");
        c->auth_ = true;
        c->user_ = url.user;
        c->password_ = url.password;
    }
    out = std::move(c);
    return std::nullopt;
}

ConnPtr Socks5Client::dial(const std::string& address, Deadline deadline, std::string& error) const
{
    std::string host, port;
    if (!splitHostPort(address, host, port)) {
        error = "invalid address " + address;
        return nullptr;
    }
    int portNum = -1;
    if (!port.empty() && port.size() <= 5 && std::all_of(port.begin(), port.end(), ::isdigit))
        portNum = std::stoi(port);
    if (portNum < 0 || portNum > 65535 || host.size() > 255) {
        error = "invalid address " + address;
        return nullptr;
    }
    auto connectBy = Clock::now() + kConnectTimeout;
    if (deadline && *deadline < connectBy)
        connectBy = *deadline;
    std::string dialError;
    ConnPtr c = dialTcp(proxyHost_, proxyPort_, connectBy, dialError);
    auto fail = [&](const std::string& why) -> ConnPtr {
        error = "socks connect tcp " + proxyHost_ + ":" + proxyPort_
                + "->" + address + ": " + why;
        if (c)
            c->close();
        return nullptr;
    };
    if (!c)
        return fail(dialError);
    c->setReadDeadline(deadline);

    std::string hello = auth_ ? std::string("\x05\x02\x00\x02", 4) : std::string("\x05\x01\x00", 3);
    if (!c->writeAll(hello))
        return fail("cannot write greeting");
    unsigned char m[2];
    if (!readN(*c, m, 2))
        return fail("cannot read greeting reply");
    if (m[0] != 5)
        return fail("unexpected protocol version " + std::to_string(m[0]));
    if (m[1] == 0xff)
        return fail("no acceptable authentication methods");
    if (m[1] == 2) {
        if (!auth_)
            return fail("proxy asked for a password, none given");
        std::string req;
        req += char(1);
        req += char(user_.size());
        req += user_;
        req += char(password_.size());
        req += password_;
        if (!c->writeAll(req))
            return fail("cannot write authentication request");
        unsigned char a[2];
        if (!readN(*c, a, 2))
            return fail("cannot read authentication reply");
        if (a[1] != 0)
            return fail("username/password authentication failed");
    } else if (m[1] != 0) {
        return fail("unsupported authentication method " + std::to_string(m[1]));
    }

    std::string req("\x05\x01\x00", 3);
    unsigned char ip[16];
    if (inet_pton(AF_INET, host.c_str(), ip) == 1) {
        req += char(1);
        req.append(reinterpret_cast<char*>(ip), 4);
    } else if (inet_pton(AF_INET6, host.c_str(), ip) == 1) {
        req += char(4);
        req.append(reinterpret_cast<char*>(ip), 16);
    } else {
        req += char(3);
        req += char(host.size());
        req += host;
    }
    req += char(portNum >> 8);
    req += char(portNum & 255);
    if (!c->writeAll(req))
        return fail("cannot write CONNECT request");
    unsigned char r[4];
    if (!readN(*c, r, 4))
        return fail("cannot read CONNECT reply");
    if (r[1] != 0)
        return fail(replyText(r[1]));
    size_t skip = 0;
    if (r[3] == 1)
        skip = 4;
    else if (r[3] == 4)
        skip = 16;
    else if (r[3] == 3) {
        unsigned char len;
        if (!readN(*c, &len, 1))
            return fail("cannot read CONNECT reply");
        skip = len;
    } else {
        return fail("unknown address type in reply");
    }
    unsigned char rest[258];
    if (!readN(*c, rest, skip + 2))
        return fail("cannot read CONNECT reply");
    c->setReadDeadline(std::nullopt);
    return c;
}

}  // namespace sorvane::nethelper
