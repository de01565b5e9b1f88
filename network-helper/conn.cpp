/*
 * Provides the byte streams and address parsing used for network connections. dialTcp resolves a
 * name, tries its addresses under one deadline and hands the connected socket to an FdConn, which
 * owns it from then on. BufferedReader sits on top of a connection and serves leftover bytes
 * before reading more, so once it is in use, reads should go through it. The URL and host helpers
 * work on text alone and report malformed input through their return value.
 */
#include "conn.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace sorvane::nethelper {

namespace {

// Converts a deadline to a poll timeout: -1 waits without limit, 0 means it has passed. The cap of
// 1 << 30 ms, about twelve days, keeps the value within int.
int msUntil(const Deadline& d)
{
    if (!d)
        return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*d - Clock::now()).count();
    return left <= 0 ? 0 : int(std::min<long long>(left, 1 << 30));
}

}  // namespace

FdConn::FdConn(int fd) : fd_(fd)
{
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// The descriptor is released only here; close() merely shuts the socket down. Its number therefore
// can't be reused for another file while a thread that holds this object is still blocked on it.
FdConn::~FdConn()
{
    ::close(fd_);
}

ssize_t FdConn::read(char* buf, size_t n)
{
    if (closed_)
        return -1;
    if (readDeadline_) {
        pollfd p{fd_, POLLIN, 0};
        for (;;) {
            // The remaining time is worked out again on each pass, so signals that interrupt the
            // wait don't extend it.
            int r = ::poll(&p, 1, msUntil(readDeadline_));
            if (r > 0)
                break;
            if (r == 0 || errno != EINTR)
                return -1;
        }
    }
    for (;;) {
        ssize_t r = ::recv(fd_, buf, n, 0);
        // A shutdown from close() wakes recv with 0, which would look like an ordinary end of
        // stream; the flag turns it into an error.
        if (r >= 0)
            return closed_ ? -1 : r;
        if (errno != EINTR)
            return -1;
    }
}

// send may take only part of the data, so the loop continues from where it stopped. After a false
// return, some bytes may already have gone out.
bool FdConn::writeAll(const char* buf, size_t n)
{
    while (n > 0) {
        if (closed_)
            return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE,
        // which by default ends the process.
        ssize_t w = ::send(fd_, buf, n, MSG_NOSIGNAL);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        buf += w;
        n -= size_t(w);
    }
    return true;
}

void FdConn::close()
{
    // The exchange lets only the first caller shut down, even when several threads close at once.
    if (!closed_.exchange(true))
        ::shutdown(fd_, SHUT_RDWR);
}

// "[::1]:80" gives "::1" and "80", while "::1:80" is refused because its split would be ambiguous.
// Either part may come back empty, so callers that need both must check, as
// resolveEndpointWithSystem does. The outputs may be changed even when the result is false.
bool splitHostPort(const std::string& a, std::string& host, std::string& port)
{
    if (!a.empty() && a[0] == '[') {
        auto end = a.find(']');
        if (end == std::string::npos || end + 1 >= a.size() || a[end + 1] != ':')
            return false;
        host = a.substr(1, end - 1);
        port = a.substr(end + 2);
        return host.find_first_of("[]") == std::string::npos && port.find_first_of(":[]") == std::string::npos;
    }
    auto colon = a.rfind(':');
    if (colon == std::string::npos)
        return false;
    host = a.substr(0, colon);
    port = a.substr(colon + 1);
    // More colons need brackets.
    return host.find_first_of(":[]") == std::string::npos && port.find_first_of("[]") == std::string::npos;
}

std::string joinHostPort(const std::string& host, uint16_t port)
{
    if (host.find(':') != std::string::npos)
        return "[" + host + "]:" + std::to_string(port);
    return host + ":" + std::to_string(port);
}

bool isIpLiteral(const std::string& host)
{
    unsigned char b[16];
    return inet_pton(AF_INET, host.c_str(), b) == 1 || inet_pton(AF_INET6, host.c_str(), b) == 1;
}

ConnPtr dialTcp(const std::string& host, const std::string& port, Deadline deadline, std::string& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &res);
    if (rc != 0) {
        error = "lookup " + host + ": " + gai_strerror(rc);
        return nullptr;
    }
    // The prefix is set before the attempts, completed with the last failure at the end, and
    // cleared on success.
    error = "dial tcp " + host + ":" + port + ": ";
    std::string last = "no address";
    for (addrinfo* ai = res; ai; ai = ai->ai_next) {
        // Non-blocking, so that connect returns at once and the wait can be bounded by poll.
        int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0) {
            last = strerror(errno);
            continue;
        }
        int r = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (r < 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int pr;
            do
                pr = ::poll(&p, 1, msUntil(deadline));
            while (pr < 0 && errno == EINTR);
            if (pr == 0) {
                ::close(fd);
                last = "i/o timeout";
                // The deadline is shared by all addresses, so once it has passed there is no time
                // left for the next one.
                break;
            }
            // Poll reports only that the attempt has ended; SO_ERROR says how. Copying it to errno
            // lets the failure path below serve both immediate and delayed errors.
            int soerr = 0;
            socklen_t len = sizeof soerr;
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &len);
            r = soerr ? -1 : 0;
            errno = soerr;
        }
        if (r < 0) {
            last = strerror(errno);
            ::close(fd);
            continue;
        }
        // FdConn expects a blocking socket: its read and writeAll would take EAGAIN for a failure.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        freeaddrinfo(res);
        error.clear();
        return std::make_shared<FdConn>(fd);
    }
    freeaddrinfo(res);
    error += last;
    return nullptr;
}

// Unread bytes lie in [start_, end_) of a buffer whose size stays fixed. Adds to them with one
// read, and returns false at the end of the stream, on an error, or when the buffer is full of
// unread bytes.
bool BufferedReader::fill()
{
    if (start_ > 0 && start_ == end_)
        start_ = end_ = 0;
    if (end_ == buf_.size()) {
        if (start_ == 0)
            return false;
        std::memmove(buf_.data(), buf_.data() + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    ssize_t r = conn_->read(buf_.data() + end_, buf_.size() - end_);
    if (r <= 0)
        return false;
    end_ += size_t(r);
    return true;
}

// Collects a line that may span several fills. On false, tooLong separates an exceeded limit from
// an ended or failed stream, and `line` holds what had arrived so far.
bool BufferedReader::readLine(std::string& line, size_t limit, bool& tooLong)
{
    line.clear();
    tooLong = false;
    for (;;) {
        auto nl = std::find(buf_.begin() + long(start_), buf_.begin() + long(end_), '\n');
        size_t upto = size_t(nl - buf_.begin());
        line.append(buf_, start_, upto - start_);
        if (nl != buf_.begin() + long(end_)) {
            start_ = upto + 1;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        start_ = end_;
        if (line.size() > limit) {
            tooLong = true;
            return false;
        }
        if (!fill())
            return false;
    }
}

// Returns buffered bytes alone when there are any, even if fewer than n, so it doesn't block while
// data is at hand. With an empty buffer it reads straight into the caller's memory.
ssize_t BufferedReader::read(char* buf, size_t n)
{
    if (start_ < end_) {
        size_t k = std::min(n, end_ - start_);
        std::memcpy(buf, buf_.data() + start_, k);
        start_ += k;
        return ssize_t(k);
    }
    return conn_->read(buf, n);
}

bool BufferedReader::readExact(char* buf, size_t n)
{
    while (n > 0) {
        ssize_t r = read(buf, n);
        if (r <= 0)
            return false;
        buf += r;
        n -= size_t(r);
    }
    return true;
}

bool percentDecode(const std::string& in, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // Both digits must be present: "%4" fails, "%41" gives "A". The digit tests also keep stoi
        // from throwing. A "+" is left as it is.
        if (i + 2 >= in.size() || !isxdigit(static_cast<unsigned char>(in[i + 1]))
            || !isxdigit(static_cast<unsigned char>(in[i + 2])))
            return false;
        out += char(std::stoi(in.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return true;
}

// Splits before decoding, so an escaped colon stays in the user name: "a%3Ab:c" gives "a:b" and
// "c". "user:" has a password that is empty, unlike "user".
bool parseUserInfo(const std::string& encoded, Url& url)
{
    auto colon = encoded.find(':');
    url.hasUserInfo = true;
    url.hasPassword = colon != std::string::npos;
    if (!percentDecode(encoded.substr(0, colon), url.user))
        return false;
    if (url.hasPassword && !percentDecode(encoded.substr(colon + 1), url.password))
        return false;
    return true;
}

std::optional<Url> parseUrl(const std::string& text)
{
    Url u;
    auto sep = text.find("://");
    if (sep == std::string::npos || sep == 0)
        return std::nullopt;
    for (size_t i = 0; i < sep; ++i) {
        char c = text[i];
        bool ok = isalpha(static_cast<unsigned char>(c))
                  || (i > 0 && (isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'));
        if (!ok)
            return std::nullopt;
        u.scheme += char(tolower(static_cast<unsigned char>(c)));
    }
    // Checked over the whole text, so a raw line break can't reach requestUri, which is kept
    // undecoded.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ' ')
            return std::nullopt;
    std::string rest = text.substr(sep + 3);
    auto pathStart = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, pathStart);
    if (pathStart != std::string::npos) {
        std::string tail = rest.substr(pathStart);
        tail = tail.substr(0, tail.find('#'));
        if (tail.empty() || tail[0] == '?')
            tail = "/" + tail;
        u.requestUri = tail;
    }
    // The last "@" separates the host, so an unescaped one in a password survives: "u:p@ss@host"
    // has the password "p@ss".
    if (auto at = authority.rfind('@'); at != std::string::npos) {
        if (!parseUserInfo(authority.substr(0, at), u))
            return std::nullopt;
        authority = authority.substr(at + 1);
    }
    std::string host, port;
    if (!authority.empty() && authority[0] == '[') {
        auto end = authority.find(']');
        if (end == std::string::npos)
            return std::nullopt;
        host = authority.substr(1, end - 1);
        std::string after = authority.substr(end + 1);
        if (!after.empty()) {
            if (after[0] != ':')
                return std::nullopt;
            port = after.substr(1);
        }
        unsigned char b[16];
        if (inet_pton(AF_INET6, host.c_str(), b) != 1)
            return std::nullopt;
    } else {
        auto colon = authority.rfind(':');
        host = authority.substr(0, colon);
        if (colon != std::string::npos)
            port = authority.substr(colon + 1);
        if (host.find(':') != std::string::npos)
            return std::nullopt;
    }
    for (char c : port)
        if (!isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    // The length test runs first and keeps stoi within range.
    if (!port.empty() && (port.size() > 5 || std::stoi(port) > 65535))
        return std::nullopt;
    if (!percentDecode(host, u.host))
        return std::nullopt;
    u.port = port;
    return u;
}

}  // namespace sorvane::nethelper
