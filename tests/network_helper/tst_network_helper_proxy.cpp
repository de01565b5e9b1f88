// The local HTTP proxy's target rules and relay, over a loopback origin, and the SOCKS5 upstream
// through Debian's microsocks with the credentials handed over in the environment.
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "conn.h"
#include "helper_process.h"
#include "proxy.h"

using namespace sorvane::nethelper;

namespace {

int listenLoopback(quint16& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(fd, 1024);  // room for every connection of the cap test, queued in order
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    port = ntohs(sa.sin_port);
    return fd;
}

// A loopback origin: records what each connection sent, answers by mode.
struct Origin {
    enum Mode { Http, Echo, Silent, CloseAfterHello, LateData } mode = Http;
    quint16 port = 0;
    int fd = -1;
    std::mutex mu;
    std::string received;
    std::thread thread;
    std::atomic<bool> stop{false};

    explicit Origin(Mode m) : mode(m)
    {
        fd = listenLoopback(port);
        thread = std::thread([this] {
            for (;;) {
                int c = ::accept(fd, nullptr, nullptr);
                if (c < 0 || stop)
                    return;
                std::thread([this, c] { serve(c); }).detach();
            }
        });
    }
    ~Origin()
    {
        stop = true;
        ::shutdown(fd, SHUT_RDWR);
        thread.join();
        ::close(fd);
    }
    void serve(int c)
    {
        char buf[4096];
        std::string got;
        for (;;) {
            ssize_t r = ::recv(c, buf, sizeof buf, 0);
            if (r <= 0)
                break;
            got.append(buf, size_t(r));
            {
                std::lock_guard l(mu);
                received.append(buf, size_t(r));
            }
            if (mode == Echo) {
                ::send(c, buf, size_t(r), MSG_NOSIGNAL);
            } else if (mode == LateData) {
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                ::send(c, "late", 4, MSG_NOSIGNAL);
            } else if (mode == CloseAfterHello) {
                ::send(c, "bye", 3, MSG_NOSIGNAL);
                break;
            } else if (mode == Http && got.find("\r\n\r\n") != std::string::npos) {
                const char* resp = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Origin: yes\r\nX-Origin: twice\r\n\r\nhello";
                ::send(c, resp, strlen(resp), MSG_NOSIGNAL);
                got.clear();
            }
        }
        ::close(c);
    }
    std::string seen()
    {
        std::lock_guard l(mu);
        return received;
    }
};

// The proxy under test, dialling every target at the origin and remembering what was asked for.
struct LocalProxy {
    quint16 port = 0;
    std::unique_ptr<ProxyServer> server;
    std::mutex mu;
    std::vector<std::string> dialled;

    explicit LocalProxy(quint16 originPort)
    {
        int fd = listenLoopback(port);
        server = std::make_unique<ProxyServer>(fd, [this, originPort](const std::string& a, Deadline d, std::string& e) {
            {
                std::lock_guard l(mu);
                dialled.push_back(a);
            }
            return dialTcp("127.0.0.1", std::to_string(originPort), d, e);
        });
        server->serve();
    }
};

// Sends raw bytes to the proxy and reads until the connection ends or the time runs out.
QByteArray exchange(quint16 port, const QByteArray& request, int waitMs = 5000)
{
    std::string err;
    ConnPtr c = dialTcp("127.0.0.1", std::to_string(port), Clock::now() + std::chrono::seconds(5), err);
    if (!c)
        return {};
    c->writeAll(request.constData(), size_t(request.size()));
    c->setReadDeadline(Clock::now() + std::chrono::milliseconds(waitMs));
    QByteArray out;
    char buf[4096];
    for (;;) {
        ssize_t r = c->read(buf, sizeof buf);
        if (r <= 0)
            break;
        out.append(buf, int(r));
    }
    return out;
}

quint16 freePort()
{
    quint16 p;
    int fd = listenLoopback(p);
    ::close(fd);
    return p;
}

}  // namespace

class TestNetworkHelperProxy : public QObject {
    Q_OBJECT

private slots:
    void connectTargets_data();
    void connectTargets();
    void bytesBehindConnectGoFirst();
    void upstreamCloseEndsClient();
    void clientStopEndsUpstream();
    void plainTargets_data();
    void plainTargets();
    void forwardsWithoutProxyHeaders();
    void silentUpstreamGives502();
    void connectionsBeyondTheCapWait();
    void socksUpstreamWithHandedOverCredentials();
};

void TestNetworkHelperProxy::connectTargets_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("port 80") << QByteArray("example.com:80") << QByteArray("HTTP/1.1 400 Bad Request");
    QTest::newRow("port 0443") << QByteArray("example.com:0443") << QByteArray("HTTP/1.1 400 Bad Request");
    QTest::newRow("no port") << QByteArray("example.com") << QByteArray("HTTP/1.1 400 Bad Request");
    QTest::newRow("empty host") << QByteArray(":443") << QByteArray("HTTP/1.1 400 Bad Request");
    QTest::newRow("name") << QByteArray("music.example:443") << QByteArray("HTTP/1.1 200 Connection Established\r\n\r\n");
    QTest::newRow("ipv6 literal") << QByteArray("[2001:db8::1]:443") << QByteArray("HTTP/1.1 200 Connection Established\r\n\r\n");
}

void TestNetworkHelperProxy::connectTargets()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, answer);
    Origin origin(Origin::Echo);
    LocalProxy proxy(origin.port);
    QByteArray got = exchange(proxy.port, "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n\r\n", 1000);
    QVERIFY2(got.startsWith(answer), got.constData());
    if (answer.contains("400")) {
        QVERIFY(got.endsWith("\r\n\r\nHTTPS target required\n"));
        QVERIFY(got.contains("Content-Type: text/plain; charset=utf-8"));
        QVERIFY(proxy.dialled.empty());
    } else {
        QCOMPARE(proxy.dialled, std::vector<std::string>{target.toStdString()});  // unresolved, as written
    }
}

void TestNetworkHelperProxy::bytesBehindConnectGoFirst()
{
    Origin origin(Origin::Echo);
    LocalProxy proxy(origin.port);
    QByteArray got = exchange(proxy.port, "CONNECT a.example:443 HTTP/1.1\r\n\r\nearly-bytes", 1500);
    QCOMPARE(got, QByteArray("HTTP/1.1 200 Connection Established\r\n\r\nearly-bytes"));
    QCOMPARE(origin.seen(), std::string("early-bytes"));
}

void TestNetworkHelperProxy::upstreamCloseEndsClient()
{
    Origin origin(Origin::CloseAfterHello);
    LocalProxy proxy(origin.port);
    QElapsedTimer t;
    t.start();
    // The read runs until the connection ends: the origin's close must end it well before the wait.
    QByteArray got = exchange(proxy.port, "CONNECT a.example:443 HTTP/1.1\r\n\r\nhi", 20000);
    QVERIFY(got.endsWith("bye"));
    QVERIFY(t.elapsed() < 10000);
}

void TestNetworkHelperProxy::clientStopEndsUpstream()
{
    // No half-close: once the client stops sending, the upstream is closed and its late data never comes.
    Origin origin(Origin::LateData);
    LocalProxy proxy(origin.port);
    std::string err;
    ConnPtr c = dialTcp("127.0.0.1", std::to_string(proxy.port), Clock::now() + std::chrono::seconds(5), err);
    QVERIFY(c);
    c->writeAll(std::string("CONNECT a.example:443 HTTP/1.1\r\n\r\nping"));
    ::shutdown(std::static_pointer_cast<FdConn>(c)->fd(), SHUT_WR);
    c->setReadDeadline(Clock::now() + std::chrono::seconds(10));
    std::string got;
    char buf[256];
    for (ssize_t n; (n = c->read(buf, sizeof buf)) > 0;)
        got.append(buf, size_t(n));
    QCOMPARE(QString::fromStdString(got), QString("HTTP/1.1 200 Connection Established\r\n\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(origin.seen()), QString("ping"), 5000);
}

void TestNetworkHelperProxy::plainTargets_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("relative") << QByteArray("GET /index.html HTTP/1.1\r\nHost: a\r\n\r\n");
    QTest::newRow("https") << QByteArray("GET https://a.example/ HTTP/1.1\r\nHost: a\r\n\r\n");
    QTest::newRow("no host") << QByteArray("GET http:///x HTTP/1.1\r\nHost: a\r\n\r\n");
}

void TestNetworkHelperProxy::plainTargets()
{
    QFETCH(QByteArray, request);
    Origin origin(Origin::Http);
    LocalProxy proxy(origin.port);
    QByteArray got = exchange(proxy.port, request, 1000);
    QVERIFY2(got.startsWith("HTTP/1.1 400 Bad Request\r\n"), got.constData());
    QVERIFY(got.endsWith("\r\n\r\nAbsolute HTTP URL required\n"));
    QVERIFY(proxy.dialled.empty());
}

void TestNetworkHelperProxy::forwardsWithoutProxyHeaders()
{
    Origin origin(Origin::Http);
    LocalProxy proxy(origin.port);
    QByteArray got = exchange(proxy.port,
                              "GET http://music.example:8080/a?b=1 HTTP/1.1\r\nHost: ignored\r\nProxy-Authorization: Basic eDp5\r\n"
                              "Proxy-Connection: keep-alive\r\nX-Client: 1\r\nConnection: close\r\n\r\n",
                              3000);
    QVERIFY2(got.startsWith("HTTP/1.1 200 OK\r\n"), got.constData());
    QVERIFY(got.contains("X-Origin: yes\r\nX-Origin: twice\r\n"));
    QVERIFY(got.endsWith("\r\n\r\nhello"));
    const std::string seen = origin.seen();
    QVERIFY2(seen.rfind("GET /a?b=1 HTTP/1.1\r\nHost: music.example:8080\r\n", 0) == 0, seen.c_str());
    QVERIFY(seen.find("X-Client: 1") != std::string::npos);
    QVERIFY(seen.find("Proxy-") == std::string::npos);
    QCOMPARE(proxy.dialled, std::vector<std::string>{"music.example:8080"});
}

void TestNetworkHelperProxy::silentUpstreamGives502()
{
    Origin origin(Origin::Silent);
    LocalProxy proxy(origin.port);
    QElapsedTimer t;
    t.start();
    QByteArray got = exchange(proxy.port, "GET http://a.example/ HTTP/1.1\r\nHost: a.example\r\n\r\n", 30000);
    QVERIFY2(got.startsWith("HTTP/1.1 502 Bad Gateway\r\n"), got.constData());
    QVERIFY(got.contains("\r\n\r\nTunnel request failed\n"));
    QVERIFY(t.elapsed() >= 14000);
}

void TestNetworkHelperProxy::connectionsBeyondTheCapWait()
{
    Origin origin(Origin::Http);
    LocalProxy proxy(origin.port);
    std::vector<ConnPtr> held;
    std::string err;
    for (int i = 0; i < kMaxProxyConnections; ++i) {
        held.push_back(dialTcp("127.0.0.1", std::to_string(proxy.port), Clock::now() + std::chrono::seconds(5), err));
        QVERIFY(held.back());
    }
    ConnPtr extra = dialTcp("127.0.0.1", std::to_string(proxy.port), Clock::now() + std::chrono::seconds(5), err);
    QVERIFY(extra);  // the listen backlog takes it
    extra->writeAll(std::string("GET /x HTTP/1.1\r\nHost: a\r\n\r\n"));
    char buf[512];
    extra->setReadDeadline(Clock::now() + std::chrono::milliseconds(800));
    QCOMPARE(extra->read(buf, sizeof buf), ssize_t(-1));  // not served while every slot is taken
    held.front()->close();
    held.erase(held.begin());
    extra->setReadDeadline(Clock::now() + std::chrono::seconds(10));
    ssize_t n = extra->read(buf, sizeof buf);
    QVERIFY(n > 0);
    QVERIFY(std::string(buf, size_t(n)).rfind("HTTP/1.1 400 Bad Request", 0) == 0);
    for (auto& c : held)
        c->close();
}

void TestNetworkHelperProxy::socksUpstreamWithHandedOverCredentials()
{
    const QString microsocks = QStandardPaths::findExecutable("microsocks");
    if (microsocks.isEmpty())
        QSKIP("microsocks is not installed (scripts/install-deps.sh installs it)");
    Origin origin(Origin::Http);
    const quint16 socksPort = freePort();
    QProcess socks;
    socks.start(microsocks, {"-i", "127.0.0.1", "-p", QString::number(socksPort), "-u", "listener", "-P", "p@ss:word"});
    QVERIFY(socks.waitForStarted());
    // Ready once it accepts.
    std::string err;
    QElapsedTimer t;
    t.start();
    while (!dialTcp("127.0.0.1", std::to_string(socksPort), Clock::now() + std::chrono::seconds(1), err) && t.elapsed() < 10000)
        QTest::qWait(50);

    const QByteArray get = "GET http://127.0.0.1:" + QByteArray::number(origin.port) + "/ HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const QString url = "socks5://127.0.0.1:" + QString::number(socksPort);
    auto env = QProcessEnvironment::systemEnvironment();
    {
        HelperProcess h;  // no credentials: the proxy refuses, the request fails
        QVERIFY(h.start({"--socks", url}, {}, env));
        QVERIFY(exchange(h.port, get).startsWith("HTTP/1.1 502 Bad Gateway"));
        QCOMPARE(h.stop(), 0);
    }
    {
        env.insert("SORVANE_SOCKS_USERINFO", "listener:p%40ss%3Aword");
        HelperProcess h;
        QVERIFY(h.start({"--socks", url}, {}, env));
        QByteArray got = exchange(h.port, get);
        QVERIFY2(got.startsWith("HTTP/1.1 200 OK") && got.endsWith("hello"), got.constData());
        QCOMPARE(h.stop(), 0);
    }
    {
        env.insert("SORVANE_SOCKS_USERINFO", "wrong:creds");  // credentials in the URL win
        HelperProcess h;
        QVERIFY(h.start({"--socks", "socks5://listener:p%40ss%3Aword@127.0.0.1:" + QString::number(socksPort)}, {}, env));
        QVERIFY(exchange(h.port, get).startsWith("HTTP/1.1 200 OK"));
        QCOMPARE(h.stop(), 0);
    }
    socks.kill();
    socks.waitForFinished();
}

QTEST_GUILESS_MAIN(TestNetworkHelperProxy)
#include "tst_network_helper_proxy.moc"
