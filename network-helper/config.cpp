/*
 * Turns the text of a tunnel configuration into a TunnelConfig: address and DNS lists, an MTU, and
 * the key=value settings text for the engine. parseConfig reads line by line, keeps track of the
 * current section, checks each value with the small parsers here and appends the converted line to
 * one growing string. Peers are marked in that string by a private marker line, which reorderPeers
 * removes at the end while moving each peer's public key to the front. Errors come back as text at
 * the first bad line, and the caller's TunnelConfig is written only after every check has passed.
 */
#include "config.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "conn.h"
#include "crypto.h"

namespace sorvane::nethelper {

namespace {

// Bounds the memory one line can take. A line of exactly this many bytes is accepted, and the next
// byte before its newline makes parseConfig fail.
constexpr size_t kMaxLine = 1024 * 1024;

std::string trim(const std::string& s)
{
    const char* ws = " \t\r\n\v\f";
    auto b = s.find_first_not_of(ws);
    if (b == std::string::npos)
        return {};
    auto e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Empty items are kept: "a, ,b" gives "a", "" and "b", and an empty text gives one empty item. The
// callers depend on this, since the empty item then fails their address check and a blank list is
// refused.
std::vector<std::string> splitComma(const std::string& s)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        auto c = s.find(',', start);
        // With no comma left, c is npos and c - start is still far larger than the text, so substr
        // takes the rest.
        out.push_back(trim(s.substr(start, c - start)));
        if (c == std::string::npos)
            return out;
        start = c + 1;
    }
}

// Decodes groups of four characters into up to three bytes. "TQ==" has the values 19 and 16, so n
// is 19 << 18 | 16 << 12 = 5046272, whose top byte is 77, "M"; two pads suppress the other two
// bytes. `out` may hold a partial result when this returns false.
bool base64Decode(const std::string& in, std::string& out)
{
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    // Standard alphabet with its padding: a length that is not a multiple of four is malformed.
    if (in.size() % 4 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < in.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            char c = in[i + size_t(k)];
            if (c == '=') {
                // Padding is legal only as the third or fourth character of the last group.
                if (i + 4 != in.size() || k < 2)
                    return false;
                v[k] = 0;
                ++pad;
            } else {
                // Once a pad has been seen, a data character in the same group, as in "TQ=A", is
                // malformed.
                if (pad)
                    return false;
                v[k] = val(c);
                if (v[k] < 0)
                    return false;
            }
        }
        unsigned n = unsigned(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
        out += char(n >> 16);
        if (pad < 2)
            out += char((n >> 8) & 255);
        if (pad < 1)
            out += char(n & 255);
    }
    return true;
}

// How one configuration key is written for the engine: its name there and how its value is
// converted. Key32 becomes 64 hex digits, Truth becomes 0 or 1, and AsWritten keeps the trimmed
// text.
struct SettingKey {
    const char* settingsKey;
    enum Form { Key32, AsWritten, Truth } form;
};

// Keys are in lower case because parseConfig lowers a name before looking it up. A name that is
// neither here nor handled by its own branch there is an error, so a new plain setting needs an
// entry here, and a peer setting must also join the section check in parseConfig.
const std::map<std::string, SettingKey>& settingsTable()
{
    static const std::map<std::string, SettingKey> t = {
        {"privatekey", {"private_key", SettingKey::Key32}},
        {"listenport", {"listen_port", SettingKey::AsWritten}},
        {"publickey", {"public_key", SettingKey::Key32}},
        {"presharedkey", {"preshared_key", SettingKey::Key32}},
        {"persistentkeepalive", {"persistent_keepalive_interval", SettingKey::AsWritten}},
        {"jc", {"jc", SettingKey::AsWritten}},
        {"jmin", {"jmin", SettingKey::AsWritten}},
        {"jmax", {"jmax", SettingKey::AsWritten}},
        {"s1", {"s1", SettingKey::AsWritten}},
        {"s2", {"s2", SettingKey::AsWritten}},
        {"s3", {"s3", SettingKey::AsWritten}},
        {"s4", {"s4", SettingKey::AsWritten}},
        {"h1", {"h1", SettingKey::AsWritten}},
        {"h2", {"h2", SettingKey::AsWritten}},
        {"h3", {"h3", SettingKey::AsWritten}},
        {"h4", {"h4", SettingKey::AsWritten}},
        {"i1", {"i1", SettingKey::AsWritten}},
        {"i2", {"i2", SettingKey::AsWritten}},
        {"i3", {"i3", SettingKey::AsWritten}},
        {"i4", {"i4", SettingKey::AsWritten}},
        {"i5", {"i5", SettingKey::AsWritten}},
        {"headerprotectionkey", {"header_protection_key", SettingKey::Key32}},
        {"contentpaddingaddition", {"content_padding_addition", SettingKey::AsWritten}},
        {"randomtrailers", {"random_trailers", SettingKey::Truth}},
        {"disablecookies", {"disable_cookies", SettingKey::Truth}},
        {"rekeyaftertime", {"rekey_after_time", SettingKey::AsWritten}},
        {"rekeytimeout", {"rekey_timeout", SettingKey::AsWritten}},
        {"rejectaftertime", {"reject_after_time", SettingKey::AsWritten}},
        {"keepalivetimeout", {"keepalive_timeout", SettingKey::AsWritten}},
        {"maxhandshakeattempts", {"max_handshake_attempts", SettingKey::AsWritten}},
    };
    return t;
}

bool isHookKey(const std::string& k)
{
    return k == "preup" || k == "postup" || k == "predown" || k == "postdown" || k == "fwmark" || k == "saveconfig";
}

std::string reorderPeers(const std::string& api)
{
    const std::string marker = "peer_start\n";
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        auto m = api.find(marker, start);
        // The marker is a whole line of its own.
        while (m != std::string::npos && m != 0 && api[m - 1] != '\n')
            m = api.find(marker, m + 1);
        parts.push_back(api.substr(start, m == std::string::npos ? std::string::npos : m - start));
        if (m == std::string::npos)
            break;
        start = m + marker.size();
    }
    // The text before the first marker holds the interface settings and goes out unchanged. The
    // loop above pushes at least one part, so parts[0] exists even without a peer.
    std::string out = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) {
        std::istringstream lines(trim(parts[i]));
        std::string first, rest, line;
        while (std::getline(lines, line)) {
            if (line.rfind("public_key=", 0) == 0)
                first += line + "\n";
            else
                rest += line + "\n";
        }
        out += first + rest;
    }
    return out;
}

}  // namespace

// Going through binary and back gives one spelling per address: "2001:DB8:0::1" becomes
// "2001:db8::1". `canonical` is left alone on failure.
bool parseIp(const std::string& text, std::string& canonical)
{
    unsigned char b[16];
    char buf[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, text.c_str(), b) == 1) {
        canonical = inet_ntop(AF_INET, b, buf, sizeof buf);
        return true;
    }
    if (inet_pton(AF_INET6, text.c_str(), b) == 1) {
        canonical = inet_ntop(AF_INET6, b, buf, sizeof buf);
        return true;
    }
    return false;
}

bool parsePrefix(const std::string& text, std::string& canonical, std::string* addressOnly)
{
    auto slash = text.find('/');
    if (slash == std::string::npos)
        return false;
    std::string addr, bits = text.substr(slash + 1);
    if (!parseIp(text.substr(0, slash), addr))
        return false;
    // At most three digits, so stoi below can't overflow, and no leading zero: "0" passes while
    // "024" doesn't.
    if (bits.empty() || bits.size() > 3 || (bits.size() > 1 && bits[0] == '0'))
        return false;
    for (char c : bits)
        if (c < '0' || c > '9')
            return false;
    int n = std::stoi(bits);
    // Only an IPv6 text contains a colon, which picks the upper bound.
    if (n > (addr.find(':') != std::string::npos ? 128 : 32))
        return false;
    canonical = addr + "/" + std::to_string(n);
    if (addressOnly)
        *addressOnly = addr;
    return true;
}

// Accepts a key as base64 or as 64 hex digits and returns it as lower-case hex. The size test
// decides between them: 64 hex digits are also well-formed base64, but decode to 48 bytes, so they
// fall through to the hex reader.
bool decodeKey32(const std::string& text, std::string& hex)
{
    std::string raw;
    if (base64Decode(text, raw) && raw.size() == 32) {
        hex = wg::toHex(reinterpret_cast<const uint8_t*>(raw.data()), 32);
        return true;
    }
    uint8_t key[32];
    if (!wg::fromHex(text, key, 32))
        return false;
    hex = wg::toHex(key, 32);
    return true;
}

std::optional<std::string> resolveEndpointWithSystem(const std::string& hostPort)
{
    std::string host, port;
    if (!splitHostPort(hostPort, host, port) || host.empty() || port.empty())
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &res) != 0 || !res)
        return std::nullopt;
    // The first IPv4 result wins wherever it stands in the list; without one, the system's first
    // choice is used.
    const addrinfo* pick = res;
    for (const addrinfo* ai = res; ai; ai = ai->ai_next)
        if (ai->ai_family == AF_INET) {
            pick = ai;
            break;
        }
    char buf[INET6_ADDRSTRLEN];
    std::string out;
    if (pick->ai_family == AF_INET) {
        auto* sa = reinterpret_cast<const sockaddr_in*>(pick->ai_addr);
        out = joinHostPort(inet_ntop(AF_INET, &sa->sin_addr, buf, sizeof buf), ntohs(sa->sin_port));
    } else {
        auto* sa = reinterpret_cast<const sockaddr_in6*>(pick->ai_addr);
        out = joinHostPort(inet_ntop(AF_INET6, &sa->sin6_addr, buf, sizeof buf), ntohs(sa->sin6_port));
    }
    freeaddrinfo(res);
    return out;
}

// Handles comments, section headers, keys with their own rules, and finally the keys of
// settingsTable, in that order. Requirements that depend on the whole text wait until after the
// loop. Endpoints are resolved while reading, so with the default resolver a call can block on a
// name lookup.
std::optional<std::string> parseConfig(std::istream& in, TunnelConfig& out, const EndpointResolver& resolve)
{
    TunnelConfig cfg;
    std::string section;
    int interfaces = 0, peers = 0, privateKeys = 0;
    bool peerPublic = false, peerEndpoint = false, peerAllowed = false;
    std::string api;
    const auto& fields = settingsTable();
    bool haveMtu = false;

    // A peer is complete only when its section ends, so this is asked at the next header and again
    // at the end of the input.
    auto peerIncomplete = [&] { return section == "peer" && !(peerPublic && peerEndpoint && peerAllowed); };

    std::string raw;
    for (;;) {
        raw.clear();
        bool gotLine = false;
        char c;
        // Reading by character lets the length limit stop an overlong line before it is stored
        // whole. gotLine tells an empty line from the end of input, and a last line without a
        // newline still counts.
        while (in.get(c)) {
            gotLine = true;
            if (c == '\n')
                break;
            if (raw.size() >= kMaxLine)
                return "configuration line too long (over 1 MiB)";
            raw += c;
        }
        if (!gotLine)
            break;
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        // A "#" starts a comment anywhere in a line, but a ";" does so only at its beginning.
        std::string line = trim(raw.substr(0, raw.find('#')));
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            if (peerIncomplete())
                return "Peer requires PublicKey, Endpoint and AllowedIPs";
            // Strips brackets at both ends: in "[Peer]" b is 1 and the last other character is at
            // 4, so four characters remain.
            auto b = line.find_first_not_of("[]");
            std::string name = b == std::string::npos ? "" : line.substr(b, line.find_last_not_of("[]") - b + 1);
            section = lower(name);
            if (section == "interface") {
                if (interfaces > 0 || peers > 0)
                    return "one Interface section must precede Peers";
                ++interfaces;
            } else if (section == "peer") {
                api += "peer_start\n";
                peerPublic = peerEndpoint = peerAllowed = false;
                ++peers;
            } else {
                return "unsupported section";
            }
            continue;
        }
        // Splits at the first "=", so the padding at the end of a base64 key stays in the value.
        auto eq = line.find('=');
        if (eq == std::string::npos || section.empty())
            return "invalid configuration line";
        std::string key = lower(trim(line.substr(0, eq)));
        std::string value = trim(line.substr(eq + 1));

        // Repeated lines add to the lists. An address loses its prefix length here, though it must
        // have been written with one.
        if (key == "dns" || key == "address") {
            if (section != "interface")
                return key + " must be in Interface";
            for (const auto& item : splitComma(value)) {
                std::string canonical, addr;
                if (key == "dns") {
                    if (!parseIp(item, canonical))
                        return "invalid dns";
                    cfg.dns.push_back(canonical);
                } else {
                    if (!parsePrefix(item, canonical, &addr))
                        return "invalid address";
                    cfg.addresses.push_back(addr);
                }
            }
            continue;
        }
        if (key == "mtu") {
            bool digits = !value.empty();
            // One sign is allowed: "+1400" is accepted, while "-5" parses and then fails the range
            // check. An empty value has i equal to its size and is refused.
            size_t i = (value[0] == '+' || value[0] == '-') ? 1 : 0;
            if (i == value.size())
                digits = false;
            for (; i < value.size(); ++i)
                digits = digits && value[i] >= '0' && value[i] <= '9';
            long long v = 0;
            if (digits) {
                // A long run of digits passes the check above but makes stoll throw, which counts
                // as an invalid MTU.
                try {
                    v = std::stoll(value);
                } catch (...) {
                    digits = false;
                }
            }
            if (!digits || v < 576 || v > 9000)
                return "invalid MTU";
            cfg.mtu = int(v);
            haveMtu = true;
            continue;
        }
        if (key == "table")
            continue;
        if (isHookKey(key))
            return key + " is not supported in application-only tunnels; remove system hooks";
        if (key == "endpoint") {
            if (section != "peer")
                return "Endpoint must be in Peer";
            auto resolved = resolve(value);
            if (!resolved)
                return "cannot resolve VPN endpoint";
            api += "endpoint=" + *resolved + "\n";
            peerEndpoint = true;
            continue;
        }
        if (key == "allowedips") {
            if (section != "peer")
                return "AllowedIPs must be in Peer";
            for (const auto& item : splitComma(value)) {
                std::string canonical;
                if (!parsePrefix(item, canonical))
                    return "invalid AllowedIPs";
                api += "allowed_ip=" + canonical + "\n";
            }
            peerAllowed = true;
            continue;
        }
        auto f = fields.find(key);
        if (f == fields.end())
            return "unsupported config key: " + key;
        // The section is "interface" or "peer" by now, so one comparison catches both a peer key
        // in Interface and an interface key in Peer.
        bool peerKey = key == "publickey" || key == "presharedkey" || key == "persistentkeepalive";
        if (peerKey != (section == "peer"))
            return key + " in wrong section";
        std::string converted = value;
        if (f->second.form == SettingKey::Key32) {
            if (!decodeKey32(value, converted))
                return "invalid " + key;
        } else if (f->second.form == SettingKey::Truth) {
            std::string v = lower(value);
            if (v == "0" || v == "false")
                converted = "0";
            else if (v == "1" || v == "true")
                converted = "1";
            else
                return "invalid " + key;
        }
        if (key == "privatekey")
            ++privateKeys;
        // A second key in one section would be read by the engine as the start of another peer.
        if (key == "publickey") {
            if (peerPublic)
                return "duplicate PublicKey";
            peerPublic = true;
        }
        api += std::string(f->second.settingsKey) + "=" + converted + "\n";
    }
    // The loop ends alike at the end of input and on a read error; without this a truncated file
    // could pass as complete.
    if (in.bad())
        return "cannot read VPN config";
    if (peerIncomplete())
        return "Peer requires PublicKey, Endpoint and AllowedIPs";
    // Counting private keys lets one test refuse both a missing key and a repeated one.
    if (cfg.addresses.empty() || privateKeys != 1 || peers == 0)
        return "Address, one PrivateKey and at least one Peer are required";
    if (cfg.dns.empty())
        return "DNS address is required for remote name resolution";
    (void)haveMtu;
    cfg.uapi = reorderPeers(api);
    out = std::move(cfg);
    return std::nullopt;
}

}  // namespace sorvane::nethelper
