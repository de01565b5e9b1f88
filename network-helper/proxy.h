#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "conn.h"

namespace sorvane::nethelper {

// Most client connections served at once; one more waits in the listen backlog until a slot frees.
constexpr int kMaxProxyConnections = 256;

// An HTTP/1.1 client transport that dials through the upstream and keeps idle connections for 30 s.
class HttpTransport {
public:
    explicit HttpTransport(DialFunc dial);
    ~HttpTransport();
    struct Pooled {
        ConnPtr conn;
        std::shared_ptr<BufferedReader> reader;
        Clock::time_point idleSince;
    };
    std::optional<Pooled> take(const std::string& hostPort);
    void put(const std::string& hostPort, Pooled p);
    const DialFunc& dial() const { return dial_; }
    void closeIdle();

private:
    void reap();
    DialFunc dial_;
    std::mutex mu_;
    std::condition_variable cv_;
    bool stopping_ = false;
    std::map<std::string, std::vector<Pooled>> idle_;
    std::thread reaper_;
};

// Copies both ways until either side ends, then closes both; the reader's buffered bytes go first.
void relay(ConnPtr down, std::shared_ptr<BufferedReader> reader, ConnPtr up);

// The local HTTP forward proxy on an already listening loopback socket.
class ProxyServer {
public:
    ProxyServer(int listenFd, DialFunc dial);
    ~ProxyServer();
    void serve();  // starts the accept loop on a thread of its own
    // Stops accepting and ends the connections it still owns (not those handed to a relay).
    void close();

    struct Shared;

private:
    int listenFd_;
    std::shared_ptr<Shared> shared_;
    std::thread acceptThread_;
};

}  // namespace sorvane::nethelper
