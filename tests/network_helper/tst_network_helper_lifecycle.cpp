// Starting, replacing, checking and stopping the helper's upstream in one process, and the engine's
// refusals of settings it does not carry. Every endpoint here is on loopback.
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "conn.h"
#include "helper.h"

using namespace sorvane::nethelper;

namespace {

const char* kConf = "[Interface]\nPrivateKey = TFlmmEUC7V7VtiDYLKsbP5rySTKLIZq1yn8lMqK83wo=\nAddress = 10.9.0.2/32\n"
                    "DNS = 10.9.0.1\n%1\n[Peer]\nPublicKey = vBN7qyUTb5lJtWYJ8LhbPio1Z4RcyBPGnqFBGn6O6Qg=\n"
                    "Endpoint = %2\nAllowedIPs = 10.9.0.0/24\n";

bool accepts(const std::string& url)
{
    std::string err;
    auto port = url.substr(url.rfind(':') + 1);
    return dialTcp("127.0.0.1", port, Clock::now() + std::chrono::seconds(2), err) != nullptr;
}

// A UDP port held for the test's life, so that the engine cannot have it.
struct HeldUdpPort {
    int fd = ::socket(AF_INET6, SOCK_DGRAM, 0);
    quint16 port = 0;
    HeldUdpPort()
    {
        int off = 0;
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        socklen_t len = sizeof sa;
        ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin6_port);
    }
    ~HeldUdpPort() { ::close(fd); }
};

}  // namespace

class TestNetworkHelperLifecycle : public QObject {
    Q_OBJECT

private slots:
    void secondStartReplacesFirst();
    void failedStartLeavesNothingRunning();
    void checkBindsNothing();
    void startFailures_data();
    void startFailures();
    void engineRefusals_data();
    void engineRefusals();

private:
    QString write(const QString& iface, const QString& endpoint = "127.0.0.1:9")
    {
        const QString path = dir.filePath(QString("c%1.conf").arg(++files));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QString(kConf).arg(iface, endpoint).toUtf8());
        return path;
    }
    QTemporaryDir dir;
    int files = 0;
};

void TestNetworkHelperLifecycle::secondStartReplacesFirst()
{
    std::string err;
    auto first = startTunnel("", "SOCKS5://127.0.0.1:9", err);
    QVERIFY2(first, err.c_str());
    QVERIFY(first->rfind("http://127.0.0.1:", 0) == 0);
    QVERIFY(accepts(*first));
    auto second = startTunnel(write("").toStdString(), "socks5h://not parsed", err);
    QVERIFY2(second, err.c_str());
    QVERIFY(*second != *first);
    QVERIFY(!accepts(*first));
    QVERIFY(accepts(*second));
    stopTunnel();
    QVERIFY(!accepts(*second));
}

void TestNetworkHelperLifecycle::failedStartLeavesNothingRunning()
{
    std::string err;
    auto running = startTunnel("", "socks5://127.0.0.1", err);
    QVERIFY(running);
    HeldUdpPort held;
    // The device is made and its settings taken; bringing it up fails on the port that is taken.
    auto failed = startTunnel(write("ListenPort = " + QString::number(held.port)).toStdString(), "", err);
    QVERIFY(!failed);
    QVERIFY2(err.rfind("cannot start VPN: listen udp :" + std::to_string(held.port), 0) == 0, err.c_str());
    QVERIFY(!accepts(*running));
    // The failed device let go of everything: the same file starts once the port is free.
    ::close(held.fd);
    held.fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    auto again = startTunnel(dir.filePath(QString("c%1.conf").arg(files)).toStdString(), "", err);
    QVERIFY2(again, err.c_str());
    stopTunnel();
}

void TestNetworkHelperLifecycle::checkBindsNothing()
{
    HeldUdpPort held;
    QVERIFY(!checkConfig(write("ListenPort = " + QString::number(held.port)).toStdString()));
    QCOMPARE(QString::fromStdString(checkConfig(write("", "nowhere.invalid:51820").toStdString()).value_or("")),
             "cannot resolve VPN endpoint");
}

void TestNetworkHelperLifecycle::startFailures_data()
{
    QTest::addColumn<QString>("socks");
    QTest::addColumn<QString>("userInfo");
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing") << "" << "" << "either configPath or socksURL is required";
    QTest::newRow("http") << "http://127.0.0.1:1080" << "" << "SOCKS5 URL required";
    QTest::newRow("socks5h") << "socks5h://127.0.0.1:1080" << "" << "SOCKS5 URL required";
    QTest::newRow("long user") << "socks5://" + QString(256, 'u') + ":p@127.0.0.1" << ""
                               << "invalid SOCKS5 proxy: user name must be 1 to 255 bytes and password at most 255 bytes";
    QTest::newRow("bad handed-over escape") << "socks5://127.0.0.1" << "u:%zz"
                                            << "invalid SOCKS5 proxy: malformed SORVANE_SOCKS_USERINFO";
}

void TestNetworkHelperLifecycle::startFailures()
{
    QFETCH(QString, socks);
    QFETCH(QString, userInfo);
    QFETCH(QString, error);
    if (userInfo.isEmpty())
        unsetenv("SORVANE_SOCKS_USERINFO");
    else
        setenv("SORVANE_SOCKS_USERINFO", userInfo.toUtf8().constData(), 1);
    std::string err;
    QVERIFY(!startTunnel("", socks.toStdString(), err));
    QCOMPARE(QString::fromStdString(err), error);
    unsetenv("SORVANE_SOCKS_USERINFO");
}

void TestNetworkHelperLifecycle::engineRefusals_data()
{
    QTest::addColumn<QString>("iface");
    QTest::addColumn<QString>("cause");  // empty: accepted
    QTest::newRow("amnezia set") << "Jc = 5\nJmin = 10\nJmax = 50\nS1 = 15\nS2 = 20\nS3 = 7\nS4 = 3\nH1 = 100-200\n"
                                    "H2 = 300\nH3 = 301\nH4 = 400-500\nI1 = <b 0xc0ffee><rc 8><rd 3><c><t>\nI5 = <r 64>"
                                 << "";
    QTest::newRow("timers") << "RekeyAfterTime = 60\nRejectAfterTime = 90\nRekeyTimeout = 2\nKeepaliveTimeout = 5\n"
                               "MaxHandshakeAttempts = 4\nDisableCookies = true\nRandomTrailers = 0\nContentPaddingAddition = 0"
                            << "";
    QTest::newRow("jc too many") << "Jc = 500" << "invalid value for jc: \"500\"";
    QTest::newRow("jmin over jmax") << "Jc = 2\nJmin = 60\nJmax = 50" << "jmin must not exceed jmax";
    QTest::newRow("overlapping types") << "H1 = 5-10\nH2 = 10" << "message type ranges h1 and h2 overlap";
    QTest::newRow("default type reused") << "H3 = 1" << "message type ranges h1 and h3 overlap";
    QTest::newRow("bad special") << "I1 = <x 4>" << "invalid value for i1: \"<x 4>\"";
    QTest::newRow("header protection") << "HeaderProtectionKey = TFlmmEUC7V7VtiDYLKsbP5rySTKLIZq1yn8lMqK83wo="
                                       << "header_protection_key is not supported by this tunnel engine";
    QTest::newRow("random trailers on") << "RandomTrailers = true" << "random_trailers is not supported by this tunnel engine";
    QTest::newRow("padding") << "ContentPaddingAddition = 16"
                             << "content_padding_addition is not supported by this tunnel engine";
    QTest::newRow("reject before rekey") << "RejectAfterTime = 100" << "reject_after_time must exceed rekey_after_time";
    QTest::newRow("listen port") << "ListenPort = 70000" << "invalid value for listen_port: \"70000\"";
}

void TestNetworkHelperLifecycle::engineRefusals()
{
    QFETCH(QString, iface);
    QFETCH(QString, cause);
    auto e = checkConfig(write(iface).toStdString());
    QCOMPARE(QString::fromStdString(e.value_or("")),
             cause.isEmpty() ? QString() : "VPN engine rejected protocol parameters: " + cause);
}

QTEST_GUILESS_MAIN(TestNetworkHelperLifecycle)
#include "tst_network_helper_lifecycle.moc"
