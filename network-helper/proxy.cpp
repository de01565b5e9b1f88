#include "proxy.h"

#include <semaphore>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace sorvane::nethelper {

namespace {

constexpr auto kHeaderTimeout = std::chrono::seconds(10);
constexpr auto kConnectDialTimeout = std::chrono::seconds(15);
constexpr auto kResponseHeaderTimeout = std::chrono::seconds(15);
constexpr auto kIdleConnTimeout = std::chrono::seconds(30);
constexpr auto kTransportDialTimeout = std::chrono::seconds(30);
constexpr size_t kMaxHeaderBytes = 1 << 20;

using Headers = std::vector<std::pair<std::string, std::string>>;

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s)
{
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::optional<std::string> header(const Headers& h, const std::string& name)
{
    for (const auto& [k, v] : h)
        if (lower(k) == name)
            return v;
    return std::nullopt;
}

bool hasToken(const Headers& h, const std::string& name, const std::string& token)
{
    for (const auto& [k, v] : h) {
        if (lower(k) != name)
            continue;
        std::string l = lower(v);
        size_t start = 0;
        for (;;) {
            auto c = l.find(',', start);
            if (trim(l.substr(start, c - start)) == token)
                return true;
            if (c == std::string::npos)
                break;
            start = c + 1;
        }
    }
    return false;
}

const char* reasonPhrase(int code)
{
    switch (code) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Request Entity Too Large";
    case 416: return "Requested Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return nullptr;
    }
}

bool writeError(Conn& c, int code, const std::string& message)
{
    std::string body = message + "\n";
    std::string r = "HTTP/1.1 " + std::to_string(code) + " " + reasonPhrase(code)
                    + "\r\nContent-Type: text/plain; charset=utf-8\r\nX-Content-Type-Options: nosniff\r\n"
                      "Content-Length: "
                    + std::to_string(body.size()) + "\r\n\r\n" + body;
    return c.writeAll(r);
}

// Reads header lines up to the empty one; false on a malformed or over-long head.
bool readHeaders(BufferedReader& r, Headers& out, size_t& budget)
{
    std::string line;
    bool tooLong = false;
    for (;;) {
        if (!r.readLine(line, budget, tooLong))
            return false;
        if (line.size() + 2 > budget)
            return false;
        budget -= line.size() + 2;
        if (line.empty())
            return true;
        if (line[0] == ' ' || line[0] == '\t')
            return false;
        auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            return false;
        std::string name = line.substr(0, colon);
        if (name.find_first_of(" \t") != std::string::npos)
            return false;
        out.emplace_back(name, trim(line.substr(colon + 1)));
    }
}

struct BodyFraming {
    enum Kind { None, Length, Chunked, UntilClose } kind = None;
    unsigned long long length = 0;
};

bool parseLength(const std::string& v, unsigned long long& n)
{
    if (v.empty() || v.size() > 19 || !std::all_of(v.begin(), v.end(), ::isdigit))
        return false;
    n = std::stoull(v);
    return true;
}

// Copies a body of the given framing from `in` to `out`; chunked bodies are copied as they are framed.
bool copyBody(BufferedReader& in, Conn& out, const BodyFraming& f)
{
    std::vector<char> buf(64 * 1024);
    if (f.kind == BodyFraming::Length) {
        unsigned long long left = f.length;
        while (left > 0) {
            ssize_t r = in.read(buf.data(), size_t(std::min<unsigned long long>(left, buf.size())));
            if (r <= 0)
                return false;
            if (!out.writeAll(buf.data(), size_t(r)))
                return false;
            left -= static_cast<unsigned long long>(r);
        }
        return true;
    }
    if (f.kind == BodyFraming::UntilClose) {
        for (;;) {
            ssize_t r = in.read(buf.data(), buf.size());
            if (r == 0)
                return true;
            if (r < 0)
                return false;
            if (!out.writeAll(buf.data(), size_t(r)))
                return false;
        }
    }
    if (f.kind == BodyFraming::Chunked) {
        std::string line;
        bool tooLong;
        for (;;) {
            if (!in.readLine(line, 4096, tooLong))
                return false;
            std::string size = trim(line.substr(0, line.find(';')));
            if (size.empty() || size.size() > 15 || !std::all_of(size.begin(), size.end(), ::isxdigit))
                return false;
            unsigned long long n = std::stoull(size, nullptr, 16);
            if (!out.writeAll(line + "\r\n"))
                return false;
            if (n == 0) {
                for (;;) {  // trailers up to the empty line
                    if (!in.readLine(line, 64 * 1024, tooLong))
                        return false;
                    if (!out.writeAll(line + "\r\n"))
                        return false;
                    if (line.empty())
                        return true;
                }
            }
            if (!copyBody(in, out, BodyFraming{BodyFraming::Length, n + 2}))
                return false;
        }
    }
    return true;
}

// Wraps a close-delimited body in chunks for a client that keeps its connection.
bool copyAsChunks(BufferedReader& in, Conn& out)
{
    std::vector<char> buf(64 * 1024);
    for (;;) {
        ssize_t r = in.read(buf.data(), buf.size());
        if (r < 0)
            return false;
        if (r == 0)
            return out.writeAll("0\r\n\r\n");
        char head[32];
        snprintf(head, sizeof head, "%zx\r\n", size_t(r));
        if (!out.writeAll(head) || !out.writeAll(buf.data(), size_t(r)) || !out.writeAll("\r\n"))
            return false;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

HttpTransport::HttpTransport(DialFunc dial) : dial_(std::move(dial))
{
    reaper_ = std::thread([this] { reap(); });
}

HttpTransport::~HttpTransport()
{
    {
        std::lock_guard l(mu_);
        stopping_ = true;
    }
    cv_.notify_all();
    reaper_.join();
    closeIdle();
}

void HttpTransport::reap()
{
    std::unique_lock l(mu_);
    while (!stopping_) {
        cv_.wait_for(l, std::chrono::seconds(1));
        auto now = Clock::now();
        for (auto& [key, list] : idle_) {
            auto old = std::remove_if(list.begin(), list.end(), [&](Pooled& p) {
                if (now - p.idleSince < kIdleConnTimeout)
                    return false;
                p.conn->close();
                return true;
            });
            list.erase(old, list.end());
        }
    }
}

std::optional<HttpTransport::Pooled> HttpTransport::take(const std::string& hostPort)
{
    std::lock_guard l(mu_);
    auto it = idle_.find(hostPort);
    if (it == idle_.end() || it->second.empty())
        return std::nullopt;
    Pooled p = std::move(it->second.back());
    it->second.pop_back();
    return p;
}

void HttpTransport::put(const std::string& hostPort, Pooled p)
{
    std::lock_guard l(mu_);
    if (stopping_) {
        p.conn->close();
        return;
    }
    p.idleSince = Clock::now();
    auto& list = idle_[hostPort];
    if (list.size() >= 2) {  // the usual two idle connections per host
        p.conn->close();
        return;
    }
    list.push_back(std::move(p));
}

void HttpTransport::closeIdle()
{
    std::lock_guard l(mu_);
    for (auto& [key, list] : idle_)
        for (auto& p : list)
            p.conn->close();
    idle_.clear();
}

// ---------------------------------------------------------------------------------------------------------------

void relay(ConnPtr down, std::shared_ptr<BufferedReader> reader, ConnPtr up)
{
    std::binary_semaphore done(0);
    std::thread copier([&] {
        std::vector<char> buf(64 * 1024);
        for (;;) {
            ssize_t r = reader->read(buf.data(), buf.size());
            if (r <= 0 || !up->writeAll(buf.data(), size_t(r)))
                break;
        }
        up->close();
        done.release();
    });
    std::vector<char> buf(64 * 1024);
    for (;;) {
        ssize_t r = up->read(buf.data(), buf.size());
        if (r <= 0 || !down->writeAll(buf.data(), size_t(r)))
            break;
    }
    down->close();
    done.acquire();
    copier.join();
    up->close();
    down->close();
}

// ---------------------------------------------------------------------------------------------------------------

struct ProxyServer::Shared {
    explicit Shared(DialFunc d) : dial(d), transport(std::move(d)) {}
    DialFunc dial;
    HttpTransport transport;
    std::counting_semaphore<kMaxProxyConnections> slots{kMaxProxyConnections};
    std::mutex mu;
    std::map<unsigned long, ConnPtr> owned;  // connections still under the server, not handed to a relay
    unsigned long nextId = 0;
    std::atomic<bool> stopping{false};

    void serveConnection(unsigned long id, ConnPtr conn);
    // Returns whether the client connection stays open for another request.
    bool forward(BufferedReader& reader, Conn& client, const std::string& method, const std::string& target,
                 const std::string& version, Headers& headers);
    void release(unsigned long id)
    {
        std::lock_guard l(mu);
        owned.erase(id);
    }
};

ProxyServer::ProxyServer(int listenFd, DialFunc dial)
    : listenFd_(listenFd), shared_(std::make_shared<Shared>(std::move(dial)))
{
}

ProxyServer::~ProxyServer()
{
    close();
}

void ProxyServer::serve()
{
    auto shared = shared_;
    int fd = listenFd_;
    acceptThread_ = std::thread([shared, fd] {
        for (;;) {
            shared->slots.acquire();
            int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) {
                shared->slots.release();
                if (shared->stopping)
                    return;
                if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE)
                    continue;
                return;
            }
            auto conn = std::make_shared<FdConn>(c);
            unsigned long id;
            {
                std::lock_guard l(shared->mu);
                id = shared->nextId++;
                shared->owned[id] = conn;
            }
            std::thread([shared, id, conn] {
                shared->serveConnection(id, conn);
                shared->slots.release();
            }).detach();
        }
    });
}

void ProxyServer::close()
{
    if (shared_->stopping.exchange(true))
        return;
    ::shutdown(listenFd_, SHUT_RDWR);
    if (acceptThread_.joinable())
        acceptThread_.join();
    ::close(listenFd_);
    std::lock_guard l(shared_->mu);
    for (auto& [id, c] : shared_->owned)
        c->close();
    shared_->owned.clear();
    shared_->transport.closeIdle();
}

void ProxyServer::Shared::serveConnection(unsigned long id, ConnPtr conn)
{
    auto reader = std::make_shared<BufferedReader>(conn);
    for (;;) {
        conn->setReadDeadline(Clock::now() + kHeaderTimeout);
        std::string line;
        bool tooLong = false;
        if (!reader->readLine(line, kMaxHeaderBytes, tooLong)) {
            if (tooLong)
                writeError(*conn, 431, "Request Header Fields Too Large");
            break;
        }
        if (line.empty())  // a stray line break between requests
            continue;
        Headers headers;
        size_t budget = kMaxHeaderBytes;
        auto sp1 = line.find(' ');
        auto sp2 = sp1 == std::string::npos ? sp1 : line.find(' ', sp1 + 1);
        if (sp2 == std::string::npos || !readHeaders(*reader, headers, budget)) {
            writeError(*conn, 400, "Bad Request");
            break;
        }
        conn->setReadDeadline(std::nullopt);
        std::string method = line.substr(0, sp1);
        std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
        std::string version = line.substr(sp2 + 1);
        if (version.rfind("HTTP/1.", 0) != 0 || method.empty() || target.empty()) {
            writeError(*conn, 400, "Bad Request");
            break;
        }
        if (method == "CONNECT") {
            std::string host, port;
            if (!splitHostPort(target, host, port) || host.empty() || port != "443") {
                writeError(*conn, 400, "HTTPS target required");
                break;
            }
            std::string error;
            ConnPtr up = dial(target, Clock::now() + kConnectDialTimeout, error);
            if (!up) {
                writeError(*conn, 502, "Tunnel connection failed");
                break;
            }
            release(id);  // the connection now belongs to the relay
            if (!conn->writeAll("HTTP/1.1 200 Connection Established\r\n\r\n")) {
                up->close();
                conn->close();
                return;
            }
            if (stopping) {  // a stop that came while dialling
                up->close();
                conn->close();
                return;
            }
            relay(conn, reader, up);
            return;
        }
        if (!forward(*reader, *conn, method, target, version, headers))
            break;
    }
    conn->close();
    release(id);
}

bool ProxyServer::Shared::forward(BufferedReader& reader, Conn& client, const std::string& method,
                                  const std::string& target, const std::string& version, Headers& headers)
{
    auto url = parseUrl(target);
    if (!url || url->scheme != "http" || url->host.empty()) {
        writeError(client, 400, "Absolute HTTP URL required");
        return !header(headers, "content-length") && !header(headers, "transfer-encoding");
    }
    BodyFraming reqBody;
    if (hasToken(headers, "transfer-encoding", "chunked")) {
        reqBody.kind = BodyFraming::Chunked;
    } else if (auto cl = header(headers, "content-length")) {
        if (!parseLength(*cl, reqBody.length)) {
            writeError(client, 400, "Bad Request");
            return false;
        }
        reqBody.kind = reqBody.length ? BodyFraming::Length : BodyFraming::None;
    }
    bool clientKeepAlive = version == "HTTP/1.1" ? !hasToken(headers, "connection", "close")
                                                 : hasToken(headers, "connection", "keep-alive");

    std::string authority = url->host.find(':') != std::string::npos ? "[" + url->host + "]" : url->host;
    std::string hostHeader = url->port.empty() ? authority : authority + ":" + url->port;
    std::string hostPort = authority + ":" + (url->port.empty() ? "80" : url->port);
    std::string head = method + " " + url->requestUri + " HTTP/1.1\r\nHost: " + hostHeader + "\r\n";
    for (const auto& [k, v] : headers) {
        std::string l = lower(k);
        if (l == "host" || l == "proxy-authorization" || l == "proxy-connection")
            continue;
        head += k + ": " + v + "\r\n";
    }
    head += "\r\n";

    // A kept-alive upstream connection may have been closed by its server meanwhile: a request without a
    // body is sent again once on a fresh connection.
    std::optional<HttpTransport::Pooled> up;
    Headers respHeaders;
    std::string statusLine;
    for (int attempt = 0;; ++attempt) {
        up = attempt == 0 ? transport.take(hostPort) : std::nullopt;
        bool reused = up.has_value();
        if (!up) {
            std::string error;
            ConnPtr c = dial(hostPort, Clock::now() + kTransportDialTimeout, error);
            if (!c) {
                writeError(client, 502, "Tunnel request failed");
                return false;
            }
            up = HttpTransport::Pooled{c, std::make_shared<BufferedReader>(c), {}};
        }
        bool ok = up->conn->writeAll(head);
        bool bodySent = ok && (reqBody.kind == BodyFraming::None || copyBody(reader, *up->conn, reqBody));
        if (!bodySent && !ok && reused && reqBody.kind == BodyFraming::None) {
            up->conn->close();
            continue;
        }
        if (!bodySent) {
            up->conn->close();
            writeError(client, 502, "Tunnel request failed");
            return false;
        }
        up->conn->setReadDeadline(Clock::now() + kResponseHeaderTimeout);
        bool got = false;
        for (;;) {
            bool tooLong;
            respHeaders.clear();
            size_t budget = kMaxHeaderBytes;
            if (!up->reader->readLine(statusLine, kMaxHeaderBytes, tooLong)
                || !readHeaders(*up->reader, respHeaders, budget))
                break;
            // Interim answers (100 Continue and the like) are not passed on.
            if (statusLine.size() >= 12 && statusLine[9] == '1' && statusLine.substr(9, 3) != "101")
                continue;
            got = true;
            break;
        }
        up->conn->setReadDeadline(std::nullopt);
        if (!got && reused && attempt == 0 && reqBody.kind == BodyFraming::None) {
            up->conn->close();
            continue;
        }
        if (!got) {
            up->conn->close();
            writeError(client, 502, "Tunnel request failed");
            return false;
        }
        break;
    }

    int code = 0;
    if (statusLine.rfind("HTTP/1.", 0) != 0 || statusLine.size() < 12
        || !std::all_of(statusLine.begin() + 9, statusLine.begin() + 12, ::isdigit)) {
        up->conn->close();
        writeError(client, 502, "Tunnel request failed");
        return false;
    }
    code = std::stoi(statusLine.substr(9, 3));
    std::string upstreamReason = statusLine.size() > 13 ? statusLine.substr(13) : "";

    BodyFraming respBody;
    bool upstreamClose = statusLine.rfind("HTTP/1.0", 0) == 0 ? !hasToken(respHeaders, "connection", "keep-alive")
                                                              : hasToken(respHeaders, "connection", "close");
    if (method == "HEAD" || code == 204 || code == 304 || code / 100 == 1) {
        respBody.kind = BodyFraming::None;
    } else if (hasToken(respHeaders, "transfer-encoding", "chunked")) {
        respBody.kind = BodyFraming::Chunked;
    } else if (auto cl = header(respHeaders, "content-length"); cl && parseLength(*cl, respBody.length)) {
        respBody.kind = BodyFraming::Length;
    } else {
        respBody.kind = BodyFraming::UntilClose;
        upstreamClose = true;
    }

    const char* reason = reasonPhrase(code);
    std::string out = "HTTP/1.1 " + std::to_string(code) + " " + (reason ? reason : upstreamReason) + "\r\n";
    for (const auto& [k, v] : respHeaders) {
        std::string l = lower(k);
        if (l == "transfer-encoding" || (l == "content-length" && respBody.kind != BodyFraming::Length
                                         && method != "HEAD"))
            continue;
        out += k + ": " + v + "\r\n";
    }
    bool chunkToClient = respBody.kind == BodyFraming::UntilClose && clientKeepAlive;
    if (respBody.kind == BodyFraming::Chunked || chunkToClient)
        out += "Transfer-Encoding: chunked\r\n";
    if (respBody.kind == BodyFraming::UntilClose && !clientKeepAlive)
        out += "Connection: close\r\n";
    out += "\r\n";
    bool ok = client.writeAll(out);
    if (ok) {
        if (chunkToClient)
            ok = copyAsChunks(*up->reader, client);
        else
            ok = copyBody(*up->reader, client, respBody);
    }
    if (ok && !upstreamClose && code != 101)
        transport.put(hostPort, std::move(*up));
    else
        up->conn->close();
    if (!ok)
        return false;
    bool closeClient = !clientKeepAlive || hasToken(respHeaders, "connection", "close")
                       || (respBody.kind == BodyFraming::UntilClose && !chunkToClient);
    return !closeClient;
}

}  // namespace sorvane::nethelper
