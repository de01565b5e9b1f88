#pragma once

#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "crypto.h"

namespace sorvane::nethelper::wg {

using Clock = std::chrono::steady_clock;

struct Prefix {
    uint8_t addr[16] = {};
    int bits = 0;
    bool v6 = false;
    bool contains(const uint8_t* ip, bool isV6) const;
};

// The obfuscation of AmneziaWG: junk packets before a handshake, random prefixes on each message kind and
// message-type values of its own. Zero values mean plain WireGuard.
struct Obfuscation {
    int jc = 0, jmin = 0, jmax = 0;
    int s[4] = {0, 0, 0, 0};                  // prefix bytes: initiation, response, cookie reply, transport
    uint32_t hLow[4] = {1, 2, 3, 4};          // message type ranges
    uint32_t hHigh[4] = {1, 2, 3, 4};
    std::vector<std::string> specials;        // I1..I5 templates, in order, empty ones skipped
};

struct Timing {
    int rekeyAfterTime = 120, rejectAfterTime = 180, rekeyTimeout = 5, keepaliveTimeout = 10;
    int maxHandshakeAttempts = 18;  // 90 s of attempts at the 5 s rekey time-out
};

struct Keypair;
struct Peer;

// One WireGuard/AmneziaWG device: its UDP socket, its peers, their handshakes, keys and timers. Plain IP
// packets go in through `send` and come out through the delivery callback.
class Engine {
public:
    using Deliver = std::function<void(const uint8_t* packet, size_t n)>;
    explicit Engine(Deliver deliver);
    ~Engine();

    // Applies the key=value settings text; the error text on refusal. Opens no socket.
    std::optional<std::string> apply(const std::string& settings);
    // Binds the UDP socket and starts the receive and timer threads.
    std::optional<std::string> up();
    void close();
    // Routes a plain IP packet to the peer whose allowed IPs hold its destination and sends it.
    void send(const uint8_t* packet, size_t n);
    // Starts a handshake with every peer now, instead of waiting for the first packet.
    void handshakeNow();
    int mtu = 1420;

    // Observed state, for tests and the benchmark.
    bool hasSession() const;
    double lastHandshakeSeconds() const { return lastHandshakeMs_ / 1000.0; }

private:
    friend struct Peer;
    void receiveLoop();
    void timerLoop();
    void handleDatagram(uint8_t* data, size_t n, const sockaddr_storage& from, socklen_t fromLen);
    void handleInitiation(const uint8_t* msg, const sockaddr_storage& from, socklen_t fromLen);
    void handleResponse(const uint8_t* msg, const sockaddr_storage& from, socklen_t fromLen);
    void handleCookie(const uint8_t* msg);
    void handleTransport(uint8_t* msg, size_t n, const sockaddr_storage& from, socklen_t fromLen);
    void sendInitiationLocked(Peer& p, bool retry);
    void sendKeepaliveLocked(Peer& p);
    void sendDataLocked(Peer& p, std::shared_ptr<Keypair> kp, const uint8_t* packet, size_t n);
    void flushQueueLocked(Peer& p);
    void sendRaw(const Peer& p, const uint8_t* data, size_t n);
    void sendTo(const sockaddr_storage& to, socklen_t len, const uint8_t* data, size_t n);
    bool checkMacs(const uint8_t* msg, size_t macOffset, const sockaddr_storage& from, socklen_t fromLen,
                   bool& needCookie);
    void sendCookieReply(const uint8_t* msg, size_t macOffset, uint32_t senderIndex, const sockaddr_storage& from,
                         socklen_t fromLen);
    uint32_t newIndex();
    uint32_t header(int kind) const;
    int classify(const uint8_t* data, size_t n, size_t& offset) const;
    Peer* peerFor(const uint8_t* packet, size_t n);

    Deliver deliver_;
    mutable std::mutex mu_;
    Key privateKey_{}, publicKey_{};
    bool havePrivate_ = false;
    uint8_t mac1Key_[32], cookieKey_[32];
    int listenPort_ = 0;
    Obfuscation obf_;
    Timing timing_;
    bool disableCookies_ = false;
    std::vector<std::unique_ptr<Peer>> peers_;
    std::map<uint32_t, Peer*> indices_;
    int fd_ = -1;
    bool v6Socket_ = false;
    std::atomic<bool> running_{false};
    std::thread receiver_, timer_;
    std::condition_variable timerCv_;
    uint8_t cookieSecret_[32];
    Clock::time_point cookieSecretAt_;
    int handshakesThisSecond_ = 0;
    Clock::time_point loadSecond_;
    std::atomic<long> lastHandshakeMs_{0};
    uint32_t specialCounter_ = 0;
};

// Produces one special packet from an I1..I5 template; false when the template is malformed.
bool renderSpecial(const std::string& tmpl, uint32_t counter, std::string& out);

}  // namespace sorvane::nethelper::wg
