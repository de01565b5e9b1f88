#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace sorvane::nethelper {

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;

// A byte stream: an operating-system socket or a TCP connection inside the tunnel.
class Conn {
public:
    virtual ~Conn() = default;
    // Bytes read, 0 at the end of the stream, -1 on an error or when the read deadline passed.
    virtual ssize_t read(char* buf, size_t n) = 0;
    virtual bool writeAll(const char* buf, size_t n) = 0;
    // Ends the connection both ways and wakes a read or write blocked in another thread; idempotent.
    virtual void close() = 0;
    virtual void setReadDeadline(Deadline) {}
    bool writeAll(const std::string& s) { return writeAll(s.data(), s.size()); }
};
using ConnPtr = std::shared_ptr<Conn>;

// Opens a TCP connection to "host:port" through the running upstream; on failure returns null and
// sets `error`. The deadline bounds the whole attempt, name resolution included.
using DialFunc = std::function<ConnPtr(const std::string& address, Deadline deadline, std::string& error)>;

class FdConn : public Conn {
public:
    explicit FdConn(int fd);
    ~FdConn() override;
    ssize_t read(char* buf, size_t n) override;
    bool writeAll(const char* buf, size_t n) override;
    void close() override;
    void setReadDeadline(Deadline d) override { readDeadline_ = d; }
    int fd() const { return fd_; }

private:
    int fd_;
    std::atomic<bool> closed_{false};
    Deadline readDeadline_;
};

// Splits "host:port" or "[v6]:port" the way URL authorities are written; false when it does not split.
bool splitHostPort(const std::string& authority, std::string& host, std::string& port);
std::string joinHostPort(const std::string& host, uint16_t port);
bool isIpLiteral(const std::string& host);

// A plain TCP connection through the operating system, each address of the name tried in turn.
ConnPtr dialTcp(const std::string& host, const std::string& port, Deadline deadline, std::string& error);

// Reads through a buffer so that bytes a client sent behind its request are kept for whoever reads next.
class BufferedReader {
public:
    explicit BufferedReader(ConnPtr conn) : conn_(std::move(conn)) {}
    // One line without its "\r\n" or "\n"; false at the end, on an error or past `limit` bytes.
    bool readLine(std::string& line, size_t limit, bool& tooLong);
    ssize_t read(char* buf, size_t n);
    bool readExact(char* buf, size_t n);
    size_t buffered() const { return end_ - start_; }
    const ConnPtr& conn() const { return conn_; }

private:
    bool fill();
    ConnPtr conn_;
    std::string buf_ = std::string(64 * 1024, '\0');
    size_t start_ = 0, end_ = 0;
};

// The parts of a URL of the form scheme://[userinfo@]host[:port][/path][?query], decoded.
struct Url {
    std::string scheme;  // lower case
    bool hasUserInfo = false;
    std::string user, password;  // percent-decoded
    bool hasPassword = false;
    std::string host;            // without brackets
    std::string port;            // empty when absent
    std::string requestUri = "/";  // path and query as written
};
std::optional<Url> parseUrl(const std::string& text);
// Decodes "%XX" escapes; false on a malformed escape.
bool percentDecode(const std::string& in, std::string& out);
// Splits percent-encoded "user[:password]" as it stands in a URL.
bool parseUserInfo(const std::string& encoded, Url& url);

}  // namespace sorvane::nethelper
