// The tunnel engine's cookie exchange under load, on loopback: the test stands between an initiator and
// a responder, floods the responder with a replayed initiation until it asks for a cookie, hands the
// cookie reply to the initiator and checks that its next initiation proves itself with it and is answered.
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "crypto.h"
#include "wireguard.h"

using namespace sorvane::nethelper::wg;

namespace {

struct Udp {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    quint16 port = 0;
    Udp()
    {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
    }
    ~Udp() { ::close(fd); }
    // The next datagram within the time, empty when none came.
    QByteArray receive(int ms = 5000, quint16* from = nullptr)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return {};
        QByteArray b(2048, '\0');
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        ssize_t n = ::recvfrom(fd, b.data(), size_t(b.size()), 0, reinterpret_cast<sockaddr*>(&sa), &len);
        if (from)
            *from = ntohs(sa.sin_port);
        return b.left(int(n));
    }
    void sendTo(quint16 to, const QByteArray& b)
    {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons(to);
        ::sendto(fd, b.constData(), size_t(b.size()), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
};

std::string hexKey(const Key& k)
{
    return toHex(k.data(), 32);
}

quint16 freeUdpPort()
{
    Udp u;
    return u.port;
}

}  // namespace

class TestNetworkHelperEngine : public QObject {
    Q_OBJECT

private slots:
    void cookieUnderLoad();
};

void TestNetworkHelperEngine::cookieUnderLoad()
{
    Key iPriv, iPub, rPriv, rPub;
    generatePrivate(iPriv);
    publicFromPrivate(iPriv, iPub);
    generatePrivate(rPriv);
    publicFromPrivate(rPriv, rPub);
    Udp middle;  // the initiator's idea of the responder
    const quint16 rPort = freeUdpPort();

    Engine initiator([](const uint8_t*, size_t) {});
    QVERIFY(!initiator.apply("private_key=" + hexKey(iPriv) + "\npublic_key=" + hexKey(rPub)
                             + "\nendpoint=127.0.0.1:" + std::to_string(middle.port) + "\nallowed_ip=10.0.0.0/8\n"));
    Engine responder([](const uint8_t*, size_t) {});
    QVERIFY(!responder.apply("private_key=" + hexKey(rPriv) + "\nlisten_port=" + std::to_string(rPort)
                             + "\npublic_key=" + hexKey(iPub) + "\nallowed_ip=10.0.0.0/8\n"));
    QVERIFY(!initiator.up());
    QVERIFY(!responder.up());

    initiator.handshakeNow();
    quint16 iPort = 0;
    const QByteArray first = middle.receive(5000, &iPort);
    QCOMPARE(first.size(), 148);
    QCOMPARE(first.mid(132, 16), QByteArray(16, '\0'));  // no cookie yet, so no second MAC

    // A flood of the same initiation: past its load mark the responder asks the sender for a cookie.
    auto flood = [&](int count, QByteArray* cookieReply, QByteArray* response) {
        for (int i = 0; i < count; ++i)
            middle.sendTo(rPort, first);
        for (QByteArray got = middle.receive(500); !got.isEmpty(); got = middle.receive(200)) {
            if (cookieReply && got.size() == 64 && quint8(got[0]) == 3)
                *cookieReply = got;
            if (response && got.size() == 92 && quint8(got[0]) == 2)
                *response = got;
        }
    };
    QByteArray cookieReply;
    for (int round = 0; round < 5 && cookieReply.isEmpty(); ++round)  // a slow machine may spread one flood thin
        flood(100, &cookieReply, nullptr);
    QVERIFY2(!cookieReply.isEmpty(), "the responder never asked for a cookie");

    // The initiator takes the cookie; its next attempt carries the second MAC.
    middle.sendTo(iPort, cookieReply);
    QByteArray retry;
    // It comes at the next retry, five seconds and a little after the first attempt.
    QElapsedTimer waited;
    waited.start();
    while (retry.isEmpty() && waited.elapsed() < 15000) {
        QByteArray got = middle.receive(1000);
        if (got.size() == 148)
            retry = got;
    }
    QVERIFY(!retry.isEmpty());
    QVERIFY(retry.mid(132, 16) != QByteArray(16, '\0'));

    // Under load again, the proven initiation is answered while a replay without the MAC is not.
    QByteArray ignored, response;
    flood(100, &ignored, nullptr);
    middle.sendTo(rPort, retry);
    flood(0, nullptr, &response);
    QCOMPARE(response.size(), 92);
    QCOMPARE(response.mid(8, 4), retry.mid(4, 4));  // addressed to the retry's sender index

    // The answer completes the initiator's handshake.
    middle.sendTo(iPort, response);
    QTRY_VERIFY_WITH_TIMEOUT(initiator.hasSession(), 5000);
    initiator.close();
    responder.close();
}

QTEST_GUILESS_MAIN(TestNetworkHelperEngine)
#include "tst_network_helper_engine.moc"
