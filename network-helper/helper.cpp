#include "helper.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "config.h"
#include "proxy.h"
#include "socks5.h"
#include "tunnel.h"

namespace sorvane::nethelper {

namespace {

std::mutex vpnMu;
// Shared with the dial function, so that a request still in flight at a stop never dials a freed device.
std::shared_ptr<TunnelDevice> vpnDev;
int vpnListener = -1;
std::unique_ptr<ProxyServer> vpnServer;
std::string vpnProxyUrl;

// Where the routing service hands over SOCKS credentials, percent-encoded as in a URL, so that the
// password never stands on the command line.
constexpr const char* kSocksUserInfoVariable = "SORVANE_SOCKS_USERINFO";

void stopTunnelLocked()
{
    if (vpnServer) {
        vpnServer->close();  // also closes the listening socket
        vpnServer.reset();
        vpnListener = -1;
    }
    if (vpnListener >= 0) {
        ::close(vpnListener);
        vpnListener = -1;
    }
    if (vpnDev) {
        vpnDev->close();
        vpnDev.reset();
    }
    vpnProxyUrl.clear();
}

std::optional<std::string> readConfigFile(const std::string& path, TunnelConfig& cfg)
{
    std::ifstream f(path, std::ios::binary);
    if (!f.is_open())
        return "cannot open VPN config: open " + path + ": " + std::strerror(errno);
    return parseConfig(f, cfg);
}

}  // namespace

std::optional<std::string> startTunnel(const std::string& configPath, const std::string& socksUrl,
                                       std::string& error)
{
    std::lock_guard lock(vpnMu);
    stopTunnelLocked();

    std::unique_ptr<TunnelDevice> dev;
    std::shared_ptr<TunnelDevice> device;
    DialFunc dial;
    if (!configPath.empty()) {
        TunnelConfig cfg;
        if (auto e = readConfigFile(configPath, cfg)) {
            error = *e;
            return std::nullopt;
        }
        if (auto e = TunnelDevice::create(cfg, dev)) {
            error = "cannot create userspace tunnel: " + *e;
            return std::nullopt;
        }
        if (auto e = dev->applySettings(cfg.uapi)) {
            dev->close();
            error = "VPN engine rejected protocol parameters: " + *e;
            return std::nullopt;
        }
        if (auto e = dev->up()) {
            dev->close();
            error = "cannot start VPN: " + *e;
            return std::nullopt;
        }
        std::shared_ptr<TunnelDevice> shared = std::move(dev);
        dial = [shared](const std::string& a, Deadline d, std::string& err) { return shared->dial(a, d, err); };
        device = shared;
    } else if (socksUrl.empty()) {
        error = "either configPath or socksURL is required";
        return std::nullopt;
    } else {
        auto url = parseUrl(socksUrl);
        if (!url || url->scheme != "socks5" || url->host.empty()) {
            error = "SOCKS5 URL required";
            return std::nullopt;
        }
        if (!url->hasUserInfo) {
            if (const char* info = std::getenv(kSocksUserInfoVariable); info && *info) {
                if (!parseUserInfo(info, *url)) {
                    error = std::string("invalid SOCKS5 proxy: malformed ") + kSocksUserInfoVariable;
                    return std::nullopt;
                }
            }
        }
        std::shared_ptr<Socks5Client> client;
        if (auto e = Socks5Client::fromUrl(*url, client)) {
            error = "invalid SOCKS5 proxy: " + *e;
            return std::nullopt;
        }
        dial = [client](const std::string& a, Deadline d, std::string& err) { return client->dial(a, d, err); };
    }

    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 128) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        error = std::string("cannot bind local proxy: listen tcp 127.0.0.1:0: ") + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        if (device)
            device->close();
        return std::nullopt;
    }
    auto server = std::make_unique<ProxyServer>(fd, std::move(dial));
    vpnDev = std::move(device);
    vpnListener = fd;
    vpnServer = std::move(server);
    vpnProxyUrl = "http://127.0.0.1:" + std::to_string(ntohs(sa.sin_port));
    vpnServer->serve();
    return vpnProxyUrl;
}

std::optional<std::string> checkConfig(const std::string& configPath)
{
    TunnelConfig cfg;
    if (auto e = readConfigFile(configPath, cfg))
        return e;
    std::unique_ptr<TunnelDevice> dev;
    if (auto e = TunnelDevice::create(cfg, dev))
        return "cannot create userspace tunnel: " + *e;
    auto rejected = dev->applySettings(cfg.uapi);
    dev->close();
    if (rejected)
        return "VPN engine rejected protocol parameters: " + *rejected;
    return std::nullopt;
}

void stopTunnel()
{
    std::lock_guard lock(vpnMu);
    stopTunnelLocked();
}

std::optional<std::string> run(const std::string& configPath, const std::string& socksUrl, bool check)
{
    if (check && !configPath.empty())
        return checkConfig(configPath);
    std::string error;
    auto url = startTunnel(configPath, socksUrl, error);
    if (!url)
        return error;
    std::string line = "{\"proxy\":\"" + *url + "\"}\n";
    for (size_t done = 0; done < line.size();) {
        ssize_t w = ::write(STDOUT_FILENO, line.data() + done, line.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            std::string e = std::string("write /dev/stdout: ") + std::strerror(errno);
            stopTunnel();
            return e;
        }
        done += size_t(w);
    }
    char buf[4096];
    for (;;) {
        ssize_t r = ::read(STDIN_FILENO, buf, sizeof buf);
        if (r > 0 || (r < 0 && errno == EINTR))
            continue;
        break;  // end of input, or a failed read, which counts the same
    }
    stopTunnel();
    return std::nullopt;
}

}  // namespace sorvane::nethelper
