#include "wireguard.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <sstream>

#include "config.h"

#include <openssl/crypto.h>

namespace sorvane::nethelper::wg {

namespace {

constexpr const char* kConstruction = "Noise_IKpsk2_25519_ChaChaPoly_BLAKE2s";
constexpr const char* kIdentifier = "WireGuard v1 zx2c4 Jason@zx2c4.com";
constexpr uint64_t kRekeyAfterMessages = 1ULL << 60;
constexpr uint64_t kRejectAfterMessages = ~0ULL - (1ULL << 13);
constexpr size_t kInitSize = 148, kResponseSize = 92, kCookieSize = 64, kTransportHeader = 16;
constexpr size_t kMaxQueued = 1024;
constexpr int kCookieRefreshSeconds = 120;
constexpr int kLoadThreshold = 64;  // initiations per second above which a valid mac2 is demanded
constexpr int kReplayWindow = 2048;

uint32_t rd32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void wr32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
uint64_t rd64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}
void wr64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Junk bytes need no secrecy, only speed.
uint64_t fastRandom()
{
    thread_local std::mt19937_64 gen{std::random_device{}()};
    return gen();
}
void junk(uint8_t* p, size_t n)
{
    for (size_t i = 0; i < n; i += 8) {
        uint64_t r = fastRandom();
        std::memcpy(p + i, &r, std::min<size_t>(8, n - i));
    }
}

struct Initial {
    uint8_t chain[32], hash[32];
    Initial()
    {
        hash_(chain, kConstruction);
        wg::hash(hash, chain, 32, kIdentifier, std::strlen(kIdentifier));
    }
    static void hash_(uint8_t* out, const char* s) { wg::hash(out, s, std::strlen(s)); }
};
const Initial& initial()
{
    static const Initial i;
    return i;
}

void mixHash(uint8_t h[32], const void* data, size_t n)
{
    hash(h, h, 32, data, n);
}

void labelKey(uint8_t out[32], const char* label, const Key& pub)
{
    hash(out, label, 8, pub.data(), 32);
}

bool parseEndpoint(const std::string& text, sockaddr_storage& ss, socklen_t& len)
{
    std::memset(&ss, 0, sizeof ss);
    std::string host, port;
    auto colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), ::isdigit) || std::stoi(port) > 65535)
        return false;
    uint16_t p = uint16_t(std::stoi(port));
    auto* s4 = reinterpret_cast<sockaddr_in*>(&ss);
    auto* s6 = reinterpret_cast<sockaddr_in6*>(&ss);
    if (inet_pton(AF_INET, host.c_str(), &s4->sin_addr) == 1) {
        s4->sin_family = AF_INET;
        s4->sin_port = htons(p);
        len = sizeof(sockaddr_in);
        return true;
    }
    if (inet_pton(AF_INET6, host.c_str(), &s6->sin6_addr) == 1) {
        s6->sin6_family = AF_INET6;
        s6->sin6_port = htons(p);
        len = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

bool parseInt(const std::string& v, long long lo, long long hi, long long& out)
{
    if (v.empty() || v.size() > 12 || !std::all_of(v.begin(), v.end(), ::isdigit))
        return false;
    out = std::stoll(v);
    return out >= lo && out <= hi;
}

bool parsePrefixBytes(const std::string& text, Prefix& p)
{
    std::string canonical, addr;
    if (!parsePrefix(text, canonical, &addr))
        return false;
    p.bits = std::stoi(canonical.substr(canonical.find('/') + 1));
    p.v6 = addr.find(':') != std::string::npos;
    std::memset(p.addr, 0, 16);
    return inet_pton(p.v6 ? AF_INET6 : AF_INET, addr.c_str(), p.addr) == 1;
}

}  // namespace

bool Prefix::contains(const uint8_t* ip, bool isV6) const
{
    if (isV6 != v6)
        return false;
    int full = bits / 8, rest = bits % 8;
    if (std::memcmp(ip, addr, size_t(full)) != 0)
        return false;
    if (rest == 0)
        return true;
    uint8_t mask = uint8_t(0xff << (8 - rest));
    return (ip[full] & mask) == (addr[full] & mask);
}

struct Keypair {
    std::unique_ptr<TransportCipher> sendC, recvC;
    uint32_t localIndex = 0, remoteIndex = 0;
    std::atomic<uint64_t> sendCounter{0};
    Clock::time_point created = Clock::now();
    bool initiator = false;
    // sliding replay window over the received counters
    uint64_t recvMax = 0;
    bool anyReceived = false;
    uint64_t window[kReplayWindow / 64] = {};

    bool acceptCounter(uint64_t c)
    {
        if (c >= kRejectAfterMessages)
            return false;
        if (!anyReceived || c > recvMax) {
            uint64_t shift = anyReceived ? c - recvMax : 1;
            if (shift >= kReplayWindow) {
                std::memset(window, 0, sizeof window);
            } else {
                for (uint64_t i = 1; i <= shift; ++i) {
                    uint64_t bit = (recvMax + i) % kReplayWindow;
                    window[bit / 64] &= ~(1ULL << (bit % 64));
                }
            }
            recvMax = c;
            anyReceived = true;
        } else if (recvMax - c >= kReplayWindow) {
            return false;
        }
        uint64_t bit = c % kReplayWindow;
        if (window[bit / 64] & (1ULL << (bit % 64)))
            return false;
        window[bit / 64] |= 1ULL << (bit % 64);
        return true;
    }
};

struct Peer {
    Key publicKey{};
    uint8_t psk[32] = {};
    Key ss{};
    bool ssValid = false;
    uint8_t mac1Key[32], cookieKey[32];
    sockaddr_storage ep{};
    socklen_t epLen = 0;
    std::vector<Prefix> allowed;
    int persistentKeepalive = 0;

    // handshake in flight that we started
    bool initSent = false;
    uint32_t hsIndex = 0;
    Key hsEphemeral{};
    uint8_t hsChain[32], hsHash[32];
    uint8_t lastMac1[16] = {};

    std::shared_ptr<Keypair> current, previous, next;
    std::deque<std::string> queue;
    uint8_t lastTimestamp[12] = {};
    Clock::time_point lastInitReceived{};

    uint8_t cookie[16];
    bool haveCookie = false;
    Clock::time_point cookieAt{};

    bool handshakeInProgress = false;
    int attempts = 0;
    Clock::time_point lastInitSent{};
    int jitterMs = 0;
    Clock::time_point lastSent{}, lastHandshake{};
    bool needKeepalive = false;
    Clock::time_point dataReceivedAt{};
    bool awaitingReply = false;
    Clock::time_point dataSentAt{};
    bool everHandshook = false;
};

Engine::Engine(Deliver deliver) : deliver_(std::move(deliver))
{
    randomBytes(cookieSecret_, 32);
    cookieSecretAt_ = Clock::now();
    loadSecond_ = Clock::now();
}

Engine::~Engine()
{
    close();
}

uint32_t Engine::header(int kind) const
{
    uint32_t lo = obf_.hLow[kind], hi = obf_.hHigh[kind];
    return lo == hi ? lo : lo + uint32_t(fastRandom() % (uint64_t(hi) - lo + 1));
}

bool renderSpecial(const std::string& tmpl, uint32_t counter, std::string& out)
{
    out.clear();
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < tmpl.size() && isspace(static_cast<unsigned char>(tmpl[i])))
            ++i;
    };
    skipSpace();
    if (i == tmpl.size())
        return false;
    while (i < tmpl.size()) {
        if (tmpl[i] != '<')
            return false;
        auto end = tmpl.find('>', i);
        if (end == std::string::npos)
            return false;
        std::istringstream tag(tmpl.substr(i + 1, end - i - 1));
        std::string kind, arg, extra;
        tag >> kind >> arg >> extra;
        if (!extra.empty())
            return false;
        long long n = 0;
        if (kind == "b") {
            if (arg.size() < 4 || arg.rfind("0x", 0) != 0 || arg.size() % 2)
                return false;
            std::string hex = arg.substr(2);
            std::string bytes(hex.size() / 2, '\0');
            if (!fromHex(hex, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()))
                return false;
            out += bytes;
        } else if (kind == "r" || kind == "rc" || kind == "rd") {
            if (!parseInt(arg, 1, 1000, n))
                return false;
            for (long long k = 0; k < n; ++k) {
                uint64_t r = fastRandom();
                if (kind == "r")
                    out += char(r & 255);
                else if (kind == "rc")
                    out += "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"[r % 52];
                else
                    out += char('0' + r % 10);
            }
        } else if (kind == "c" || kind == "t") {
            if (!arg.empty())
                return false;
            uint32_t v = kind == "c" ? counter : uint32_t(time(nullptr));
            for (int k = 3; k >= 0; --k)
                out += char(v >> (8 * k));
        } else {
            return false;
        }
        i = end + 1;
        skipSpace();
    }
    return out.size() <= 1400;
}

std::optional<std::string> Engine::apply(const std::string& settings)
{
    Key priv{};
    bool havePriv = false;
    int listenPort = 0;
    Obfuscation obf;
    Timing timing;
    bool disableCookies = false;
    std::vector<std::unique_ptr<Peer>> peers;
    bool hSet[4] = {false, false, false, false};
    std::string specials[5];

    std::istringstream in(settings);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        auto eq = line.find('=');
        if (eq == std::string::npos)
            return "malformed settings line \"" + line + "\"";
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        auto bad = [&] { return std::optional<std::string>("invalid value for " + key + ": \"" + value + "\""); };
        long long n = 0;
        if (key == "public_key") {
            auto p = std::make_unique<Peer>();
            if (!fromHex(value, p->publicKey.data(), 32))
                return bad();
            for (auto& other : peers)
                if (other->publicKey == p->publicKey)
                    return "duplicate peer " + value;
            peers.push_back(std::move(p));
            continue;
        }
        if (!peers.empty()) {
            Peer& p = *peers.back();
            if (key == "preshared_key") {
                if (!fromHex(value, p.psk, 32))
                    return bad();
            } else if (key == "endpoint") {
                if (!parseEndpoint(value, p.ep, p.epLen))
                    return bad();
            } else if (key == "allowed_ip") {
                Prefix pre;
                if (!parsePrefixBytes(value, pre))
                    return bad();
                p.allowed.push_back(pre);
            } else if (key == "persistent_keepalive_interval") {
                if (!parseInt(value, 0, 65535, n))
                    return bad();
                p.persistentKeepalive = int(n);
            } else {
                return "unknown peer setting \"" + key + "\"";
            }
            continue;
        }
        if (key == "private_key") {
            if (!fromHex(value, priv.data(), 32))
                return bad();
            havePriv = true;
        } else if (key == "listen_port") {
            if (!parseInt(value, 0, 65535, n))
                return bad();
            listenPort = int(n);
        } else if (key == "jc") {
            if (!parseInt(value, 0, 128, n))
                return bad();
            obf.jc = int(n);
        } else if (key == "jmin" || key == "jmax") {
            if (!parseInt(value, 0, 1280, n))
                return bad();
            (key == "jmin" ? obf.jmin : obf.jmax) = int(n);
        } else if (key.size() == 2 && key[0] == 's' && key[1] >= '1' && key[1] <= '4') {
            if (!parseInt(value, 0, 1132, n))
                return bad();
            obf.s[key[1] - '1'] = int(n);
        } else if (key.size() == 2 && key[0] == 'h' && key[1] >= '1' && key[1] <= '4') {
            int k = key[1] - '1';
            auto dash = value.find('-');
            long long lo = 0, hi = 0;
            if (!parseInt(value.substr(0, dash), 1, 0xffffffffLL, lo)
                || !parseInt(dash == std::string::npos ? value.substr(0, dash) : value.substr(dash + 1), 1,
                             0xffffffffLL, hi)
                || hi < lo)
                return bad();
            obf.hLow[k] = uint32_t(lo);
            obf.hHigh[k] = uint32_t(hi);
            hSet[k] = true;
        } else if (key.size() == 2 && key[0] == 'i' && key[1] >= '1' && key[1] <= '5') {
            std::string probe;
            if (!renderSpecial(value, 0, probe))
                return bad();
            specials[key[1] - '1'] = value;
        } else if (key == "disable_cookies") {
            if (value != "0" && value != "1")
                return bad();
            disableCookies = value == "1";
        } else if (key == "rekey_after_time" || key == "rekey_timeout" || key == "reject_after_time"
                   || key == "keepalive_timeout" || key == "max_handshake_attempts") {
            if (!parseInt(value, 1, 86400, n))
                return bad();
            int v = int(n);
            if (key == "rekey_after_time")
                timing.rekeyAfterTime = v;
            else if (key == "rekey_timeout")
                timing.rekeyTimeout = v;
            else if (key == "reject_after_time")
                timing.rejectAfterTime = v;
            else if (key == "keepalive_timeout")
                timing.keepaliveTimeout = v;
            else
                timing.maxHandshakeAttempts = v;
        } else if (key == "random_trailers" || key == "content_padding_addition") {
            // Neither is carried by this engine; only their neutral values are taken.
            if (value != "0")
                return key + " is not supported by this tunnel engine";
        } else if (key == "header_protection_key") {
            return key + " is not supported by this tunnel engine";
        } else {
            return "unknown device setting \"" + key + "\"";
        }
    }
    if (obf.jc > 0 && obf.jmin > obf.jmax)
        return std::string("jmin must not exceed jmax");
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            if (obf.hLow[a] <= obf.hHigh[b] && obf.hLow[b] <= obf.hHigh[a])
                return "message type ranges h" + std::to_string(a + 1) + " and h" + std::to_string(b + 1)
                       + " overlap";
    if (kInitSize + size_t(obf.s[0]) == kResponseSize + size_t(obf.s[1]) && obf.hLow[0] == obf.hLow[1])
        return std::string("s1 and s2 make initiation and response the same size");
    if (timing.rejectAfterTime <= timing.rekeyAfterTime)
        return std::string("reject_after_time must exceed rekey_after_time");
    (void)hSet;
    for (auto& s : specials)
        if (!s.empty())
            obf.specials.push_back(s);

    std::lock_guard l(mu_);
    if (havePriv) {
        privateKey_ = priv;
        publicFromPrivate(privateKey_, publicKey_);
        havePrivate_ = true;
        labelKey(mac1Key_, "mac1----", publicKey_);
        labelKey(cookieKey_, "cookie--", publicKey_);
    }
    listenPort_ = listenPort;
    obf_ = obf;
    timing_ = timing;
    disableCookies_ = disableCookies;
    for (auto& p : peers) {
        labelKey(p->mac1Key, "mac1----", p->publicKey);
        labelKey(p->cookieKey, "cookie--", p->publicKey);
        p->ssValid = havePrivate_ && dh(privateKey_, p->publicKey, p->ss);
        if (!p->ssValid)
            return std::string("peer public key gives no shared secret with the private key");
    }
    peers_ = std::move(peers);
    return std::nullopt;
}

std::optional<std::string> Engine::up()
{
    if (!havePrivate_)
        return std::string("no private key");
    int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    bool v6 = fd >= 0;
    if (v6) {
        int off = 0;
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        sa.sin6_port = htons(uint16_t(listenPort_));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            ::close(fd);
            fd = -1;
            v6 = false;
        }
    }
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(uint16_t(listenPort_));
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
            std::string e = "listen udp :" + std::to_string(listenPort_) + ": " + std::strerror(errno);
            if (fd >= 0)
                ::close(fd);
            return e;
        }
    }
    int buf = 4 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buf, sizeof buf);
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buf, sizeof buf);
    fd_ = fd;
    v6Socket_ = v6;
    running_ = true;
    receiver_ = std::thread([this] { receiveLoop(); });
    timer_ = std::thread([this] { timerLoop(); });
    // A peer kept alive is reached at once, so its first keep-alive finds a session ready.
    std::lock_guard l(mu_);
    for (auto& p : peers_)
        if (p->persistentKeepalive > 0 && p->epLen && !p->handshakeInProgress) {
            p->handshakeInProgress = true;
            p->attempts = 0;
            sendInitiationLocked(*p, false);
        }
    return std::nullopt;
}

void Engine::close()
{
    if (running_.exchange(false)) {
        ::shutdown(fd_, SHUT_RDWR);
        timerCv_.notify_all();
        if (receiver_.joinable())
            receiver_.join();
        if (timer_.joinable())
            timer_.join();
        ::close(fd_);
        fd_ = -1;
    }
    std::lock_guard l(mu_);
    for (auto& p : peers_) {
        p->current.reset();
        p->previous.reset();
        p->next.reset();
        p->queue.clear();
    }
    indices_.clear();
}

bool Engine::hasSession() const
{
    std::lock_guard l(mu_);
    for (auto& p : peers_)
        if (p->current)
            return true;
    return false;
}

void Engine::handshakeNow()
{
    std::lock_guard l(mu_);
    for (auto& p : peers_)
        if (p->epLen && !p->handshakeInProgress) {
            p->handshakeInProgress = true;
            p->attempts = 0;
            sendInitiationLocked(*p, false);
        }
}

uint32_t Engine::newIndex()
{
    for (;;) {
        uint32_t i;
        randomBytes(&i, 4);
        if (!indices_.count(i))
            return i;
    }
}

void Engine::sendTo(const sockaddr_storage& to, socklen_t len, const uint8_t* data, size_t n)
{
    if (fd_ < 0 || len == 0)
        return;
    if (v6Socket_ && to.ss_family == AF_INET) {
        auto* s4 = reinterpret_cast<const sockaddr_in*>(&to);
        sockaddr_in6 m{};
        m.sin6_family = AF_INET6;
        m.sin6_port = s4->sin_port;
        m.sin6_addr.s6_addr[10] = 0xff;
        m.sin6_addr.s6_addr[11] = 0xff;
        std::memcpy(&m.sin6_addr.s6_addr[12], &s4->sin_addr, 4);
        ::sendto(fd_, data, n, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&m), sizeof m);
        return;
    }
    ::sendto(fd_, data, n, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), len);
}

void Engine::sendRaw(const Peer& p, const uint8_t* data, size_t n)
{
    sendTo(p.ep, p.epLen, data, n);
}

void Engine::sendInitiationLocked(Peer& p, bool retry)
{
    if (!p.epLen || !p.ssValid)
        return;
    auto now = Clock::now();
    if (p.initSent)
        indices_.erase(p.hsIndex);
    p.hsIndex = newIndex();
    indices_[p.hsIndex] = &p;

    std::vector<uint8_t> pkt(size_t(obf_.s[0]) + kInitSize);
    junk(pkt.data(), size_t(obf_.s[0]));
    uint8_t* m = pkt.data() + obf_.s[0];
    wr32(m, header(0));
    wr32(m + 4, p.hsIndex);
    uint8_t c[32], h[32], k[32];
    std::memcpy(c, initial().chain, 32);
    std::memcpy(h, initial().hash, 32);
    mixHash(h, p.publicKey.data(), 32);
    generatePrivate(p.hsEphemeral);
    Key ephPub;
    publicFromPrivate(p.hsEphemeral, ephPub);
    std::memcpy(m + 8, ephPub.data(), 32);
    kdf(c, nullptr, nullptr, c, ephPub.data(), 32);
    mixHash(h, ephPub.data(), 32);
    Key shared;
    if (!dh(p.hsEphemeral, p.publicKey, shared))
        return;
    kdf(c, k, nullptr, c, shared.data(), 32);
    aeadSeal(m + 40, k, 0, publicKey_.data(), 32, h, 32);
    mixHash(h, m + 40, 48);
    kdf(c, k, nullptr, c, p.ss.data(), 32);
    uint8_t ts[12];
    tai64n(ts);
    aeadSeal(m + 88, k, 0, ts, 12, h, 32);
    mixHash(h, m + 88, 28);
    std::memcpy(p.hsChain, c, 32);
    std::memcpy(p.hsHash, h, 32);
    mac16(m + 116, p.mac1Key, 32, m, 116);
    std::memcpy(p.lastMac1, m + 116, 16);
    if (p.haveCookie && now - p.cookieAt < std::chrono::seconds(kCookieRefreshSeconds - 5))
        mac16(m + 132, p.cookie, 16, m, 132);
    else
        std::memset(m + 132, 0, 16);
    p.initSent = true;
    p.lastInitSent = now;
    p.jitterMs = int(fastRandom() % 334);
    if (retry)
        ++p.attempts;

    // The obfuscation's decoys go first: the special packets, then the junk.
    std::string special;
    for (const auto& t : obf_.specials)
        if (renderSpecial(t, ++specialCounter_, special))
            sendRaw(p, reinterpret_cast<const uint8_t*>(special.data()), special.size());
    for (int i = 0; i < obf_.jc; ++i) {
        size_t len = size_t(obf_.jmin) + (obf_.jmax > obf_.jmin ? fastRandom() % size_t(obf_.jmax - obf_.jmin + 1) : 0);
        std::vector<uint8_t> j(len);
        junk(j.data(), len);
        sendRaw(p, j.data(), len);
    }
    sendRaw(p, pkt.data(), pkt.size());
    p.lastSent = now;
}

void Engine::sendKeepaliveLocked(Peer& p)
{
    auto kp = p.current;
    if (!kp) {
        if (!p.handshakeInProgress) {
            p.handshakeInProgress = true;
            p.attempts = 0;
            sendInitiationLocked(p, false);
        }
        return;
    }
    sendDataLocked(p, kp, nullptr, 0);
}

void Engine::sendDataLocked(Peer& p, std::shared_ptr<Keypair> kp, const uint8_t* packet, size_t n)
{
    uint64_t counter = kp->sendCounter++;
    size_t padded = n == 0 ? 0 : std::max(n, std::min(size_t(mtu), (n + 15) & ~size_t(15)));
    size_t prefix = size_t(obf_.s[3]);
    std::vector<uint8_t> buf(prefix + kTransportHeader + padded + 16);
    junk(buf.data(), prefix);
    uint8_t* m = buf.data() + prefix;
    wr32(m, header(3));
    wr32(m + 4, kp->remoteIndex);
    wr64(m + 8, counter);
    std::vector<uint8_t> plain(padded, 0);
    if (n)
        std::memcpy(plain.data(), packet, n);
    kp->sendC->seal(m + kTransportHeader, counter, plain.data(), padded);
    sendRaw(p, buf.data(), buf.size());
    auto now = Clock::now();
    p.lastSent = now;
    p.needKeepalive = false;
    if (n && !p.awaitingReply) {
        p.awaitingReply = true;
        p.dataSentAt = now;
    }
}

Peer* Engine::peerFor(const uint8_t* packet, size_t n)
{
    if (n < 20)
        return nullptr;
    bool v6 = (packet[0] >> 4) == 6;
    if (v6 && n < 40)
        return nullptr;
    const uint8_t* dst = v6 ? packet + 24 : packet + 16;
    Peer* best = nullptr;
    int bestBits = -1;
    for (auto& p : peers_)
        for (const auto& a : p->allowed)
            if (a.bits > bestBits && a.contains(dst, v6)) {
                best = p.get();
                bestBits = a.bits;
            }
    return best;
}

void Engine::send(const uint8_t* packet, size_t n)
{
    std::unique_lock l(mu_);
    if (!running_)
        return;
    Peer* p = peerFor(packet, n);
    if (!p)
        return;
    auto kp = p->current;
    auto now = Clock::now();
    bool usable = kp && now - kp->created < std::chrono::seconds(timing_.rejectAfterTime)
                  && kp->sendCounter.load() < kRejectAfterMessages;
    if (!usable) {
        if (p->queue.size() >= kMaxQueued)
            p->queue.pop_front();
        p->queue.emplace_back(reinterpret_cast<const char*>(packet), n);
        if (!p->handshakeInProgress) {
            p->handshakeInProgress = true;
            p->attempts = 0;
            sendInitiationLocked(*p, false);
        }
        return;
    }
    if (kp->initiator && !p->handshakeInProgress
        && (now - kp->created >= std::chrono::seconds(timing_.rekeyAfterTime)
            || kp->sendCounter.load() >= kRekeyAfterMessages)) {
        p->handshakeInProgress = true;
        p->attempts = 0;
        sendInitiationLocked(*p, false);
    }
    sendDataLocked(*p, kp, packet, n);
}

void Engine::flushQueueLocked(Peer& p)
{
    auto kp = p.current;
    if (!kp)
        return;
    bool any = !p.queue.empty();
    while (!p.queue.empty()) {
        const std::string& q = p.queue.front();
        sendDataLocked(p, kp, reinterpret_cast<const uint8_t*>(q.data()), q.size());
        p.queue.pop_front();
    }
    if (!any && kp->initiator)
        sendDataLocked(p, kp, nullptr, 0);  // confirms the session to the responder
}

int Engine::classify(const uint8_t* data, size_t n, size_t& offset) const
{
    auto inRange = [&](int kind, size_t at) {
        uint32_t t = rd32(data + at);
        return t >= obf_.hLow[kind] && t <= obf_.hHigh[kind];
    };
    if (n == size_t(obf_.s[0]) + kInitSize && inRange(0, size_t(obf_.s[0]))) {
        offset = size_t(obf_.s[0]);
        return 0;
    }
    if (n == size_t(obf_.s[1]) + kResponseSize && inRange(1, size_t(obf_.s[1]))) {
        offset = size_t(obf_.s[1]);
        return 1;
    }
    if (n == size_t(obf_.s[2]) + kCookieSize && inRange(2, size_t(obf_.s[2]))) {
        offset = size_t(obf_.s[2]);
        return 2;
    }
    if (n >= size_t(obf_.s[3]) + kTransportHeader + 16 && inRange(3, size_t(obf_.s[3]))) {
        offset = size_t(obf_.s[3]);
        return 3;
    }
    return -1;
}

void Engine::receiveLoop()
{
    std::vector<uint8_t> buf(65536);
    while (running_) {
        sockaddr_storage from{};
        socklen_t fromLen = sizeof from;
        ssize_t r = ::recvfrom(fd_, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (r < 0) {
            if (errno == EINTR || errno == ECONNREFUSED || errno == EAGAIN)
                continue;
            if (!running_)
                return;
            continue;
        }
        if (r == 0 && !running_)
            return;
        handleDatagram(buf.data(), size_t(r), from, fromLen);
    }
}

void Engine::handleDatagram(uint8_t* data, size_t n, const sockaddr_storage& from, socklen_t fromLen)
{
    size_t off = 0;
    switch (classify(data, n, off)) {
    case 0: handleInitiation(data + off, from, fromLen); break;
    case 1: handleResponse(data + off, from, fromLen); break;
    case 2: handleCookie(data + off); break;
    case 3: handleTransport(data + off, n - off, from, fromLen); break;
    default: break;  // junk, decoys or noise
    }
}

namespace {

void sourceBytes(const sockaddr_storage& from, std::string& out)
{
    out.clear();
    if (from.ss_family == AF_INET) {
        auto* s = reinterpret_cast<const sockaddr_in*>(&from);
        out.append(reinterpret_cast<const char*>(&s->sin_addr), 4);
        out.append(reinterpret_cast<const char*>(&s->sin_port), 2);
    } else {
        auto* s = reinterpret_cast<const sockaddr_in6*>(&from);
        out.append(reinterpret_cast<const char*>(&s->sin6_addr), 16);
        out.append(reinterpret_cast<const char*>(&s->sin6_port), 2);
    }
}

}  // namespace

bool Engine::checkMacs(const uint8_t* msg, size_t macOffset, const sockaddr_storage& from, socklen_t,
                       bool& needCookie)
{
    needCookie = false;
    uint8_t mac[16];
    mac16(mac, mac1Key_, 32, msg, macOffset);
    if (CRYPTO_memcmp(mac, msg + macOffset, 16) != 0)
        return false;
    if (disableCookies_)
        return true;
    auto now = Clock::now();
    if (now - loadSecond_ >= std::chrono::seconds(1)) {
        loadSecond_ = now;
        handshakesThisSecond_ = 0;
    }
    if (++handshakesThisSecond_ <= kLoadThreshold)
        return true;
    // Under load only a sender that proves its address with a fresh cookie is answered.
    if (now - cookieSecretAt_ >= std::chrono::seconds(kCookieRefreshSeconds)) {
        randomBytes(cookieSecret_, 32);
        cookieSecretAt_ = now;
    }
    std::string src;
    sourceBytes(from, src);
    uint8_t cookie[16];
    mac16(cookie, cookieSecret_, 32, src.data(), src.size());
    mac16(mac, cookie, 16, msg, macOffset + 16);
    if (CRYPTO_memcmp(mac, msg + macOffset + 16, 16) == 0)
        return true;
    needCookie = true;
    return false;
}

void Engine::sendCookieReply(const uint8_t* msg, size_t macOffset, uint32_t senderIndex,
                             const sockaddr_storage& from, socklen_t fromLen)
{
    std::string src;
    sourceBytes(from, src);
    uint8_t cookie[16];
    mac16(cookie, cookieSecret_, 32, src.data(), src.size());
    std::vector<uint8_t> pkt(size_t(obf_.s[2]) + kCookieSize);
    junk(pkt.data(), size_t(obf_.s[2]));
    uint8_t* m = pkt.data() + obf_.s[2];
    wr32(m, header(2));
    wr32(m + 4, senderIndex);
    randomBytes(m + 8, 24);
    xaeadSeal(m + 32, cookieKey_, m + 8, cookie, 16, msg + macOffset, 16);
    sendTo(from, fromLen, pkt.data(), pkt.size());
}

void Engine::handleInitiation(const uint8_t* msg, const sockaddr_storage& from, socklen_t fromLen)
{
    std::unique_lock l(mu_);
    if (!havePrivate_)
        return;
    bool needCookie = false;
    if (!checkMacs(msg, 116, from, fromLen, needCookie)) {
        if (needCookie)
            sendCookieReply(msg, 116, rd32(msg + 4), from, fromLen);
        return;
    }
    uint8_t c[32], h[32], k[32];
    std::memcpy(c, initial().chain, 32);
    std::memcpy(h, initial().hash, 32);
    mixHash(h, publicKey_.data(), 32);
    Key ephI;
    std::memcpy(ephI.data(), msg + 8, 32);
    kdf(c, nullptr, nullptr, c, ephI.data(), 32);
    mixHash(h, ephI.data(), 32);
    Key shared;
    if (!dh(privateKey_, ephI, shared))
        return;
    kdf(c, k, nullptr, c, shared.data(), 32);
    Key peerStatic;
    if (!aeadOpen(peerStatic.data(), k, 0, msg + 40, 48, h, 32))
        return;
    mixHash(h, msg + 40, 48);
    Peer* p = nullptr;
    for (auto& candidate : peers_)
        if (CRYPTO_memcmp(candidate->publicKey.data(), peerStatic.data(), 32) == 0)
            p = candidate.get();
    if (!p || !p->ssValid)
        return;
    kdf(c, k, nullptr, c, p->ss.data(), 32);
    uint8_t ts[12];
    if (!aeadOpen(ts, k, 0, msg + 88, 28, h, 32))
        return;
    mixHash(h, msg + 88, 28);
    auto now = Clock::now();
    if (std::memcmp(ts, p->lastTimestamp, 12) <= 0)
        return;  // replayed or older
    if (now - p->lastInitReceived < std::chrono::milliseconds(20))
        return;  // more than fifty a second from one peer
    std::memcpy(p->lastTimestamp, ts, 12);
    p->lastInitReceived = now;

    // The response.
    std::vector<uint8_t> pkt(size_t(obf_.s[1]) + kResponseSize);
    junk(pkt.data(), size_t(obf_.s[1]));
    uint8_t* m = pkt.data() + obf_.s[1];
    auto kp = std::make_shared<Keypair>();
    kp->localIndex = newIndex();
    kp->remoteIndex = rd32(msg + 4);
    kp->initiator = false;
    wr32(m, header(1));
    wr32(m + 4, kp->localIndex);
    wr32(m + 8, kp->remoteIndex);
    Key ephR, ephRPub;
    generatePrivate(ephR);
    publicFromPrivate(ephR, ephRPub);
    std::memcpy(m + 12, ephRPub.data(), 32);
    kdf(c, nullptr, nullptr, c, ephRPub.data(), 32);
    mixHash(h, ephRPub.data(), 32);
    if (!dh(ephR, ephI, shared))
        return;
    kdf(c, nullptr, nullptr, c, shared.data(), 32);
    if (!dh(ephR, p->publicKey, shared))
        return;
    kdf(c, nullptr, nullptr, c, shared.data(), 32);
    uint8_t t[32];
    kdf(c, t, k, c, p->psk, 32);
    mixHash(h, t, 32);
    aeadSeal(m + 44, k, 0, nullptr, 0, h, 32);
    mixHash(h, m + 44, 16);
    uint8_t sendKey[32], recvKey[32];
    kdf(recvKey, sendKey, nullptr, c, nullptr, 0);
    kp->sendC = std::make_unique<TransportCipher>(sendKey, true);
    kp->recvC = std::make_unique<TransportCipher>(recvKey, false);
    mac16(m + 60, p->mac1Key, 32, m, 60);
    if (p->haveCookie && now - p->cookieAt < std::chrono::seconds(kCookieRefreshSeconds - 5))
        mac16(m + 76, p->cookie, 16, m, 76);
    else
        std::memset(m + 76, 0, 16);
    if (p->next)
        indices_.erase(p->next->localIndex);
    p->next = kp;
    indices_[kp->localIndex] = p;
    std::memcpy(&p->ep, &from, sizeof from);
    p->epLen = fromLen;
    p->lastHandshake = now;
    p->everHandshook = true;
    sendRaw(*p, pkt.data(), pkt.size());
    p->lastSent = now;
}

void Engine::handleResponse(const uint8_t* msg, const sockaddr_storage& from, socklen_t fromLen)
{
    std::unique_lock l(mu_);
    bool needCookie = false;
    if (!checkMacs(msg, 60, from, fromLen, needCookie)) {
        if (needCookie)
            sendCookieReply(msg, 60, rd32(msg + 4), from, fromLen);
        return;
    }
    uint32_t receiver = rd32(msg + 8);
    auto it = indices_.find(receiver);
    if (it == indices_.end())
        return;
    Peer& p = *it->second;
    if (!p.initSent || p.hsIndex != receiver)
        return;
    uint8_t c[32], h[32], k[32];
    std::memcpy(c, p.hsChain, 32);
    std::memcpy(h, p.hsHash, 32);
    Key ephR;
    std::memcpy(ephR.data(), msg + 12, 32);
    kdf(c, nullptr, nullptr, c, ephR.data(), 32);
    mixHash(h, ephR.data(), 32);
    Key shared;
    if (!dh(p.hsEphemeral, ephR, shared))
        return;
    kdf(c, nullptr, nullptr, c, shared.data(), 32);
    if (!dh(privateKey_, ephR, shared))
        return;
    kdf(c, nullptr, nullptr, c, shared.data(), 32);
    uint8_t t[32];
    kdf(c, t, k, c, p.psk, 32);
    mixHash(h, t, 32);
    uint8_t empty[1];
    if (!aeadOpen(empty, k, 0, msg + 44, 16, h, 32))
        return;
    uint8_t sendKey[32], recvKey[32];
    kdf(sendKey, recvKey, nullptr, c, nullptr, 0);
    auto kp = std::make_shared<Keypair>();
    kp->localIndex = p.hsIndex;
    kp->remoteIndex = rd32(msg + 4);
    kp->initiator = true;
    kp->sendC = std::make_unique<TransportCipher>(sendKey, true);
    kp->recvC = std::make_unique<TransportCipher>(recvKey, false);
    auto now = Clock::now();
    lastHandshakeMs_ = long(std::chrono::duration_cast<std::chrono::milliseconds>(now - p.lastInitSent).count());
    if (p.previous && p.previous->localIndex != kp->localIndex)
        indices_.erase(p.previous->localIndex);
    p.previous = p.current;
    p.current = kp;
    p.initSent = false;
    p.handshakeInProgress = false;
    p.attempts = 0;
    p.lastHandshake = now;
    p.everHandshook = true;
    p.awaitingReply = false;
    std::memcpy(&p.ep, &from, sizeof from);
    p.epLen = fromLen;
    flushQueueLocked(p);
}

void Engine::handleCookie(const uint8_t* msg)
{
    std::unique_lock l(mu_);
    if (disableCookies_)
        return;
    auto it = indices_.find(rd32(msg + 4));
    if (it == indices_.end())
        return;
    Peer& p = *it->second;
    uint8_t cookie[16];
    if (!p.initSent || !xaeadOpen(cookie, p.cookieKey, msg + 8, msg + 32, 32, p.lastMac1, 16))
        return;
    std::memcpy(p.cookie, cookie, 16);
    p.haveCookie = true;
    p.cookieAt = Clock::now();
}

void Engine::handleTransport(uint8_t* msg, size_t n, const sockaddr_storage& from, socklen_t fromLen)
{
    uint32_t receiver = rd32(msg + 4);
    uint64_t counter = rd64(msg + 8);
    std::shared_ptr<Keypair> kp;
    Peer* p = nullptr;
    {
        std::lock_guard l(mu_);
        auto it = indices_.find(receiver);
        if (it == indices_.end())
            return;
        p = it->second;
        for (auto* cand : {&p->current, &p->previous, &p->next})
            if (*cand && (*cand)->localIndex == receiver)
                kp = *cand;
        if (!kp || Clock::now() - kp->created >= std::chrono::seconds(timing_.rejectAfterTime))
            return;
    }
    size_t sealedLen = n - kTransportHeader;
    uint8_t* plain = msg + kTransportHeader;  // opened in place
    if (!kp->recvC->open(plain, counter, msg + kTransportHeader, sealedLen))
        return;
    size_t plainLen = sealedLen - 16;
    {
        std::lock_guard l(mu_);
        if (!kp->acceptCounter(counter))
            return;
        auto now = Clock::now();
        if (p->next == kp) {
            if (p->previous)
                indices_.erase(p->previous->localIndex);
            p->previous = p->current;
            p->current = kp;
            p->next.reset();
            flushQueueLocked(*p);
        }
        std::memcpy(&p->ep, &from, sizeof from);
        p->epLen = fromLen;
        p->awaitingReply = false;
        if (plainLen > 0) {
            if (!p->needKeepalive) {
                p->needKeepalive = true;
                p->dataReceivedAt = now;
            }
        }
        if (kp->initiator && !p->handshakeInProgress
            && now - kp->created >= std::chrono::seconds(timing_.rejectAfterTime - timing_.keepaliveTimeout
                                                         - timing_.rekeyTimeout)) {
            p->handshakeInProgress = true;
            p->attempts = 0;
            sendInitiationLocked(*p, false);
        }
    }
    if (plainLen == 0)
        return;  // keep-alive
    // Only whole IP packets from the peer's own allowed addresses go in.
    size_t len = 0;
    const uint8_t* src = nullptr;
    bool v6 = false;
    if (plainLen >= 20 && (plain[0] >> 4) == 4) {
        len = size_t(plain[2]) << 8 | plain[3];
        src = plain + 12;
    } else if (plainLen >= 40 && (plain[0] >> 4) == 6) {
        len = (size_t(plain[4]) << 8 | plain[5]) + 40;
        src = plain + 8;
        v6 = true;
    } else {
        return;
    }
    if (len > plainLen || len < 20)
        return;
    bool allowed = false;
    {
        std::lock_guard l(mu_);
        for (const auto& a : p->allowed)
            if (a.contains(src, v6)) {
                allowed = true;
                break;
            }
    }
    if (allowed)
        deliver_(plain, len);
}

void Engine::timerLoop()
{
    std::unique_lock l(mu_);
    while (running_) {
        timerCv_.wait_for(l, std::chrono::milliseconds(100));
        if (!running_)
            return;
        auto now = Clock::now();
        const auto sec = [](int s) { return std::chrono::seconds(s); };
        for (auto& pp : peers_) {
            Peer& p = *pp;
            if (p.handshakeInProgress
                && now - p.lastInitSent >= sec(timing_.rekeyTimeout) + std::chrono::milliseconds(p.jitterMs)) {
                if (p.attempts + 1 >= timing_.maxHandshakeAttempts) {
                    // Give up until new traffic asks again.
                    p.handshakeInProgress = false;
                    p.queue.clear();
                } else {
                    sendInitiationLocked(p, true);
                }
            }
            if (p.needKeepalive && now - p.dataReceivedAt >= sec(timing_.keepaliveTimeout)) {
                p.needKeepalive = false;
                if (p.current)
                    sendDataLocked(p, p.current, nullptr, 0);
            }
            if (p.awaitingReply && now - p.dataSentAt >= sec(timing_.keepaliveTimeout + timing_.rekeyTimeout)) {
                p.awaitingReply = false;
                if (!p.handshakeInProgress) {
                    p.handshakeInProgress = true;
                    p.attempts = 0;
                    sendInitiationLocked(p, false);
                }
            }
            if (p.persistentKeepalive > 0 && now - p.lastSent >= sec(p.persistentKeepalive))
                sendKeepaliveLocked(p);
            if (p.everHandshook && now - p.lastHandshake >= sec(timing_.rejectAfterTime * 3)) {
                for (auto* k : {&p.current, &p.previous, &p.next})
                    if (*k) {
                        if (!(p.initSent && (*k)->localIndex == p.hsIndex))
                            indices_.erase((*k)->localIndex);
                        k->reset();
                    }
                p.everHandshook = false;
            }
        }
    }
}

}  // namespace sorvane::nethelper::wg
