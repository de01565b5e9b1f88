#include "tunnel.h"

#include <arpa/inet.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <set>

// Debian's lwIP options declare its locking hooks without C linkage of their own.
extern "C" {
#include "lwip/init.h"
#include "lwip/ip.h"
#include "lwip/netif.h"
#include "lwip/pbuf.h"
#include "lwip/tcp.h"
#include "lwip/tcpip.h"
#include "lwip/udp.h"
}
#include "wireguard.h"

namespace sorvane::nethelper {

namespace {

// lwIP keeps one stack per process; it is started once and every tunnel adds its own interface.
void ensureStack()
{
    static std::once_flag once;
    std::call_once(once, [] {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        tcpip_init(
            [](void* arg) {
                auto* st = static_cast<std::tuple<std::mutex*, std::condition_variable*, bool*>*>(arg);
                std::lock_guard l(*std::get<0>(*st));
                *std::get<2>(*st) = true;
                std::get<1>(*st)->notify_all();
            },
            new std::tuple<std::mutex*, std::condition_variable*, bool*>(&m, &cv, &done));
        std::unique_lock l(m);
        cv.wait(l, [&] { return done; });
    });
}

struct CoreLock {
    CoreLock() { LOCK_TCPIP_CORE(); }
    ~CoreLock() { UNLOCK_TCPIP_CORE(); }
};

bool waitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& l, const Deadline& d,
               const std::function<bool()>& pred)
{
    if (!d) {
        cv.wait(l, pred);
        return true;
    }
    return cv.wait_until(l, *d, pred);
}

// One TCP connection inside the tunnel, driven by lwIP's callbacks under the core lock.
struct TcpState {
    std::mutex m;
    std::condition_variable cv;
    tcp_pcb* pcb = nullptr;
    std::string rx;
    size_t rxStart = 0;
    bool connected = false, eof = false, failed = false, closed = false;
    err_t error = ERR_OK;
    unsigned long sentSeq = 0;
};

class TunnelConn : public Conn {
public:
    explicit TunnelConn(std::shared_ptr<TcpState> st) : st_(std::move(st)) {}
    ~TunnelConn() override { close(); }

    ssize_t read(char* buf, size_t n) override
    {
        size_t k = 0;
        {
            std::unique_lock l(st_->m);
            bool ready = waitUntil(st_->cv, l, deadline_, [&] {
                return st_->rx.size() > st_->rxStart || st_->eof || st_->failed || st_->closed;
            });
            if (!ready || st_->closed)
                return -1;
            if (st_->rx.size() > st_->rxStart) {
                k = std::min(n, st_->rx.size() - st_->rxStart);
                std::memcpy(buf, st_->rx.data() + st_->rxStart, k);
                st_->rxStart += k;
                if (st_->rxStart == st_->rx.size()) {
                    st_->rx.clear();
                    st_->rxStart = 0;
                }
            } else {
                return st_->eof ? 0 : -1;
            }
        }
        CoreLock core;
        std::lock_guard l(st_->m);
        for (size_t left = k; st_->pcb && left > 0;) {
            u16_t part = u16_t(std::min<size_t>(left, 0xffff));
            tcp_recved(st_->pcb, part);
            left -= part;
        }
        return ssize_t(k);
    }

    bool writeAll(const char* buf, size_t n) override
    {
        while (n > 0) {
            unsigned long seq;
            {
                CoreLock core;
                std::lock_guard l(st_->m);
                if (!st_->pcb || st_->failed || st_->closed)
                    return false;
                size_t room = tcp_sndbuf(st_->pcb);
                if (room > 0 && tcp_sndqueuelen(st_->pcb) < TCP_SND_QUEUELEN - 4) {
                    u16_t chunk = u16_t(std::min({room, n, size_t(0xffff)}));
                    err_t e = tcp_write(st_->pcb, buf, chunk, TCP_WRITE_FLAG_COPY);
                    if (e == ERR_OK) {
                        tcp_output(st_->pcb);
                        buf += chunk;
                        n -= chunk;
                        continue;
                    }
                    if (e != ERR_MEM)
                        return false;
                }
                tcp_output(st_->pcb);
                seq = st_->sentSeq;
            }
            std::unique_lock l(st_->m);
            st_->cv.wait_for(l, std::chrono::milliseconds(250), [&] {
                return st_->sentSeq != seq || st_->failed || st_->closed;
            });
        }
        return true;
    }

    void close() override
    {
        CoreLock core;
        std::lock_guard l(st_->m);
        if (st_->closed)
            return;
        st_->closed = true;
        if (st_->pcb) {
            tcp_arg(st_->pcb, nullptr);
            tcp_recv(st_->pcb, nullptr);
            tcp_sent(st_->pcb, nullptr);
            tcp_err(st_->pcb, nullptr);
            if (tcp_close(st_->pcb) != ERR_OK)
                tcp_abort(st_->pcb);
            st_->pcb = nullptr;
        }
        st_->cv.notify_all();
    }

    void setReadDeadline(Deadline d) override { deadline_ = d; }

private:
    std::shared_ptr<TcpState> st_;
    Deadline deadline_;
};

err_t onRecv(void* arg, tcp_pcb* pcb, pbuf* p, err_t err)
{
    auto* st = static_cast<TcpState*>(arg);
    if (!st) {
        if (p)
            pbuf_free(p);
        return ERR_OK;
    }
    std::lock_guard l(st->m);
    if (!p) {
        st->eof = true;
    } else {
        size_t old = st->rx.size();
        st->rx.resize(old + p->tot_len);
        pbuf_copy_partial(p, st->rx.data() + old, p->tot_len, 0);
        pbuf_free(p);
    }
    st->cv.notify_all();
    return ERR_OK;
}

err_t onSent(void* arg, tcp_pcb*, u16_t)
{
    if (auto* st = static_cast<TcpState*>(arg)) {
        std::lock_guard l(st->m);
        ++st->sentSeq;
        st->cv.notify_all();
    }
    return ERR_OK;
}

void onErr(void* arg, err_t err)
{
    if (auto* st = static_cast<TcpState*>(arg)) {
        std::lock_guard l(st->m);
        st->pcb = nullptr;  // lwIP has freed it
        st->failed = true;
        st->error = err;
        st->cv.notify_all();
    }
}

err_t onConnected(void* arg, tcp_pcb*, err_t err)
{
    if (auto* st = static_cast<TcpState*>(arg)) {
        std::lock_guard l(st->m);
        st->connected = true;
        st->cv.notify_all();
    }
    return ERR_OK;
}

const char* lwipErrorText(err_t e)
{
    switch (e) {
    case ERR_RST: return "connection reset by peer";
    case ERR_ABRT: return "connection aborted";
    case ERR_CLSD: return "connection closed";
    case ERR_RTE: return "no route to host";
    case ERR_TIMEOUT: return "connection timed out";
    default: return "connection refused";
    }
}

bool toLwipAddr(const std::string& text, ip_addr_t& out)
{
    return ipaddr_aton(text.c_str(), &out) != 0;
}

// A DNS question for A or AAAA records.
std::string dnsQuery(uint16_t id, const std::string& name, uint16_t type)
{
    std::string q;
    q += char(id >> 8);
    q += char(id & 255);
    q += std::string("\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10);
    size_t start = 0;
    std::string n = name;
    if (!n.empty() && n.back() == '.')
        n.pop_back();
    while (start <= n.size()) {
        auto dot = n.find('.', start);
        std::string label = n.substr(start, dot - start);
        if (label.empty() || label.size() > 63)
            return {};
        q += char(label.size());
        q += label;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    q += '\0';
    q += char(type >> 8);
    q += char(type & 255);
    q += std::string("\x00\x01", 2);
    return q;
}

bool skipName(const std::string& m, size_t& i)
{
    for (int guard = 0; guard < 128; ++guard) {
        if (i >= m.size())
            return false;
        uint8_t len = uint8_t(m[i]);
        if ((len & 0xc0) == 0xc0) {
            i += 2;
            return i <= m.size();
        }
        ++i;
        if (len == 0)
            return true;
        i += len;
    }
    return false;
}

// Addresses of the answer's A or AAAA records; `rcode` is set from the header.
std::vector<std::string> dnsAnswers(const std::string& m, uint16_t id, uint16_t type, int& rcode)
{
    std::vector<std::string> out;
    rcode = -1;
    if (m.size() < 12 || (uint8_t(m[0]) << 8 | uint8_t(m[1])) != id || !(uint8_t(m[2]) & 0x80))
        return out;
    rcode = uint8_t(m[3]) & 15;
    int qd = uint8_t(m[4]) << 8 | uint8_t(m[5]);
    int an = uint8_t(m[6]) << 8 | uint8_t(m[7]);
    size_t i = 12;
    for (int q = 0; q < qd; ++q) {
        if (!skipName(m, i))
            return out;
        i += 4;
    }
    for (int a = 0; a < an; ++a) {
        if (!skipName(m, i) || i + 10 > m.size())
            return out;
        uint16_t t = uint16_t(uint8_t(m[i]) << 8 | uint8_t(m[i + 1]));
        uint16_t len = uint16_t(uint8_t(m[i + 8]) << 8 | uint8_t(m[i + 9]));
        i += 10;
        if (i + len > m.size())
            return out;
        char buf[INET6_ADDRSTRLEN];
        if (t == type && type == 1 && len == 4)
            out.emplace_back(inet_ntop(AF_INET, m.data() + i, buf, sizeof buf));
        else if (t == type && type == 28 && len == 16)
            out.emplace_back(inet_ntop(AF_INET6, m.data() + i, buf, sizeof buf));
        i += len;
    }
    return out;
}

struct UdpWait {
    std::mutex m;
    std::condition_variable cv;
    std::string reply;
    bool got = false;
};

class LwipTunnel : public TunnelDevice {
public:
    LwipTunnel() : engine_([this](const uint8_t* p, size_t n) { input(p, n); }) {}
    ~LwipTunnel() override { close(); }

    std::optional<std::string> build(const TunnelConfig& cfg)
    {
        ensureStack();
        dns_ = cfg.dns;
        engine_.mtu = cfg.mtu;
        std::vector<ip4_addr_t> v4;
        std::vector<ip6_addr_t> v6;
        for (const auto& a : cfg.addresses) {
            ip_addr_t addr;
            if (!toLwipAddr(a, addr))
                return "address " + a + " is not usable";
            if (IP_IS_V4(&addr))
                v4.push_back(*ip_2_ip4(&addr));
            else
                v6.push_back(*ip_2_ip6(&addr));
        }
        for (const auto& d : cfg.dns) {
            ip_addr_t addr;
            if (!toLwipAddr(d, addr))
                return "DNS server " + d + " is not usable";
        }
        if (v6.size() > LWIP_IPV6_NUM_ADDRESSES)
            return "more than " + std::to_string(LWIP_IPV6_NUM_ADDRESSES) + " IPv6 addresses";
        if (cfg.mtu < 576 || cfg.mtu > 9000)
            return "MTU " + std::to_string(cfg.mtu) + " out of range";
        CoreLock core;
        // The first IPv4 address (if any) and every IPv6 address sit on the main interface; further IPv4
        // addresses get interfaces of their own, since an lwIP interface holds one.
        size_t count = std::max<size_t>(1, v4.size());
        netifs_.resize(count);
        for (size_t i = 0; i < count; ++i) {
            auto nif = std::make_unique<netif>();
            std::memset(nif.get(), 0, sizeof(netif));
            ip4_addr_t ip = i < v4.size() ? v4[i] : ip4_addr_t{0};
            ip4_addr_t mask, gw{0};
            IP4_ADDR(&mask, 255, 255, 255, 255);
            if (!netif_add(nif.get(), &ip, &mask, &gw, this, &LwipTunnel::initNetif, ip_input))
                return std::string("the stack refused the interface");
            netifs_[i] = std::move(nif);
        }
        netif* main = netifs_[0].get();
        for (const auto& a : v6) {
            s8_t idx = -1;
            if (netif_add_ip6_address(main, &a, &idx) != ERR_OK || idx < 0)
                return std::string("the stack refused an IPv6 address");
            netif_ip6_addr_set_state(main, idx, IP6_ADDR_PREFERRED);
        }
        return std::nullopt;
    }

    std::optional<std::string> applySettings(const std::string& uapi) override { return engine_.apply(uapi); }

    std::optional<std::string> up() override
    {
        if (auto e = engine_.up())
            return e;
        CoreLock core;
        for (auto& nif : netifs_) {
            netif_set_up(nif.get());
            netif_set_link_up(nif.get());
#if LWIP_IPV6
            nif->rs_count = 0;  // no router solicitations into the tunnel
#endif
        }
        netif_set_default(netifs_[0].get());
        isUp_ = true;
        return std::nullopt;
    }

    void close() override
    {
        if (closed_)
            return;
        closed_ = true;
        engine_.close();
        CoreLock core;
        std::lock_guard l(connsMu_);
        for (auto& weak : conns_) {
            if (auto st = weak.lock()) {
                std::lock_guard sl(st->m);
                if (st->pcb) {
                    tcp_arg(st->pcb, nullptr);
                    tcp_abort(st->pcb);
                    st->pcb = nullptr;
                }
                st->failed = true;
                st->cv.notify_all();
            }
        }
        conns_.clear();
        for (auto& nif : netifs_)
            if (nif)
                netif_remove(nif.get());
        netifs_.clear();
    }

    ConnPtr dial(const std::string& address, Deadline deadline, std::string& error) override
    {
        std::string host, port;
        if (!splitHostPort(address, host, port)) {
            error = "dial tcp " + address + ": missing port in address";
            return nullptr;
        }
        long portNum = -1;
        if (!port.empty() && port.size() <= 5 && std::all_of(port.begin(), port.end(), ::isdigit))
            portNum = std::stol(port);
        if (portNum < 0 || portNum > 65535) {
            error = "dial tcp " + address + ": invalid port";
            return nullptr;
        }
        std::vector<std::string> addrs;
        if (isIpLiteral(host)) {
            addrs.push_back(host);
        } else {
            addrs = resolve(host, deadline, error);
            if (addrs.empty())
                return nullptr;
        }
        for (const auto& a : addrs) {
            if (auto c = connect(a, uint16_t(portNum), deadline, error))
                return c;
            if (deadline && Clock::now() >= *deadline)
                break;
        }
        error = "dial tcp " + address + ": " + error;
        return nullptr;
    }

private:
    static err_t initNetif(netif* nif)
    {
        auto* self = static_cast<LwipTunnel*>(nif->state);
        nif->name[0] = 'w';
        nif->name[1] = 'g';
        nif->mtu = u16_t(self->engine_.mtu);
        nif->output = [](netif* n, pbuf* p, const ip4_addr_t*) { return static_cast<LwipTunnel*>(n->state)->output(p); };
#if LWIP_IPV6
        nif->output_ip6 = [](netif* n, pbuf* p, const ip6_addr_t*) {
            return static_cast<LwipTunnel*>(n->state)->output(p);
        };
#endif
        nif->flags = 0;
        return ERR_OK;
    }

    err_t output(pbuf* p)
    {
        thread_local std::vector<uint8_t> buf;
        buf.resize(p->tot_len);
        pbuf_copy_partial(p, buf.data(), p->tot_len, 0);
        engine_.send(buf.data(), buf.size());
        return ERR_OK;
    }

    // A packet from the tunnel into the stack.
    void input(const uint8_t* data, size_t n)
    {
        pbuf* p = pbuf_alloc(PBUF_RAW, u16_t(n), PBUF_RAM);
        if (!p)
            return;
        pbuf_take(p, data, u16_t(n));
        CoreLock core;
        if (!isUp_ || netifs_.empty() || netifs_[0]->input(p, netifs_[0].get()) != ERR_OK)
            pbuf_free(p);
    }

    ConnPtr connect(const std::string& ip, uint16_t port, Deadline deadline, std::string& error)
    {
        ip_addr_t addr;
        if (!toLwipAddr(ip, addr)) {
            error = "invalid address " + ip;
            return nullptr;
        }
        auto st = std::make_shared<TcpState>();
        {
            CoreLock core;
            tcp_pcb* pcb = tcp_new_ip_type(IP_IS_V6(&addr) ? IPADDR_TYPE_V6 : IPADDR_TYPE_V4);
            if (!pcb) {
                error = "out of memory";
                return nullptr;
            }
            st->pcb = pcb;
            tcp_arg(pcb, st.get());
            tcp_recv(pcb, onRecv);
            tcp_sent(pcb, onSent);
            tcp_err(pcb, onErr);
            tcp_nagle_disable(pcb);
            if (tcp_connect(pcb, &addr, port, onConnected) != ERR_OK) {
                tcp_arg(pcb, nullptr);
                tcp_abort(pcb);
                st->pcb = nullptr;
                error = "no route to host";
                return nullptr;
            }
            std::lock_guard l(connsMu_);
            conns_.remove_if([](const std::weak_ptr<TcpState>& w) { return w.expired(); });
            conns_.push_back(st);
        }
        auto conn = std::make_shared<TunnelConn>(st);
        std::unique_lock l(st->m);
        bool ok = waitUntil(st->cv, l, deadline, [&] { return st->connected || st->failed; });
        if (ok && st->connected && !st->failed)
            return conn;
        error = !ok ? "i/o timeout" : lwipErrorText(st->error);
        l.unlock();
        conn->close();
        return nullptr;
    }

    std::vector<std::string> resolve(const std::string& host, Deadline deadline, std::string& error)
    {
        std::string why = "no such host";
        for (uint16_t type : {uint16_t(1), uint16_t(28)}) {
            for (const auto& server : dns_) {
                for (int attempt = 0; attempt < 2; ++attempt) {
                    auto d = Clock::now() + std::chrono::seconds(2);
                    if (deadline && *deadline < d)
                        d = *deadline;
                    int rcode = -1;
                    auto answers = query(server, host, type, d, rcode);
                    if (!answers.empty())
                        return answers;
                    if (rcode >= 0) {  // an answer, though without addresses of this kind
                        if (rcode == 3)
                            why = "no such host";
                        break;
                    }
                    why = "i/o timeout";
                    if (deadline && Clock::now() >= *deadline) {
                        error = "lookup " + host + ": " + why;
                        return {};
                    }
                }
            }
        }
        error = "lookup " + host + ": " + why;
        return {};
    }

    std::vector<std::string> query(const std::string& server, const std::string& host, uint16_t type,
                                   Clock::time_point deadline, int& rcode)
    {
        uint16_t id;
        wg::randomBytes(&id, 2);
        std::string q = dnsQuery(id, host, type);
        ip_addr_t addr;
        if (q.empty() || !toLwipAddr(server, addr))
            return {};
        auto wait = std::make_shared<UdpWait>();
        udp_pcb* pcb;
        {
            CoreLock core;
            pcb = udp_new_ip_type(IP_IS_V6(&addr) ? IPADDR_TYPE_V6 : IPADDR_TYPE_V4);
            if (!pcb)
                return {};
            udp_recv(
                pcb,
                [](void* arg, udp_pcb*, pbuf* p, const ip_addr_t*, u16_t) {
                    auto* w = static_cast<UdpWait*>(arg);
                    std::lock_guard l(w->m);
                    if (!w->got) {
                        w->reply.resize(p->tot_len);
                        pbuf_copy_partial(p, w->reply.data(), p->tot_len, 0);
                        w->got = true;
                        w->cv.notify_all();
                    }
                    pbuf_free(p);
                },
                wait.get());
            pbuf* p = pbuf_alloc(PBUF_TRANSPORT, u16_t(q.size()), PBUF_RAM);
            pbuf_take(p, q.data(), u16_t(q.size()));
            udp_sendto(pcb, p, &addr, 53);
            pbuf_free(p);
        }
        std::string reply;
        {
            std::unique_lock l(wait->m);
            wait->cv.wait_until(l, deadline, [&] { return wait->got; });
            reply = wait->reply;
        }
        {
            CoreLock core;
            udp_remove(pcb);
        }
        return dnsAnswers(reply, id, type, rcode);
    }

    wg::Engine engine_;
    std::vector<std::unique_ptr<netif>> netifs_;
    std::vector<std::string> dns_;
    std::mutex connsMu_;
    std::list<std::weak_ptr<TcpState>> conns_;
    bool isUp_ = false;
    bool closed_ = false;
};

}  // namespace

std::optional<std::string> TunnelDevice::create(const TunnelConfig& config, std::unique_ptr<TunnelDevice>& out)
{
    auto t = std::make_unique<LwipTunnel>();
    if (auto e = t->build(config)) {
        t->close();
        return e;
    }
    out = std::move(t);
    return std::nullopt;
}

}  // namespace sorvane::nethelper
