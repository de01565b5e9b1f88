// Tunnels end to end, in two network namespaces made for the test (nothing reaches the machine's own
// network): our helper, configured from a .conf, fetches pages through its local proxy across a tunnel
// to Debian's wireguard-go, and across an AmneziaWG tunnel to a second engine of ours, whose junk
// packets and headers a capture on the namespace's own link shows. Names resolve through a DNS server
// behind the tunnel.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include "helper_process.h"

namespace {

QString labId()
{
    return QString::number(getpid() % 100000);
}

bool runQuiet(const QString& program, const QStringList& args, QByteArray* out = nullptr, int timeoutMs = 60000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Why the machine cannot run these tests, or empty when it can.
QString missingFacility(const QStringList& programs)
{
    for (const auto& p : programs)
        if (QStandardPaths::findExecutable(p).isEmpty())
            return p + " is not installed (scripts/install-deps.sh installs it)";
    const QString probe = "snp" + labId();
    QByteArray out;
    if (!runQuiet("ip", {"netns", "add", probe}, &out))
        return "this machine cannot make network namespaces: " + QString::fromUtf8(out).trimmed();
    runQuiet("ip", {"netns", "del", probe});
    return {};
}

struct Lab {
    QString id = labId(), client, server;
    QTemporaryDir work;
    QByteArray log;
    bool up(const QString& kind, const QString& www)
    {
        QByteArray out;
        bool ok = runQuiet("bash", {SORVANE_NETNS_LAB, "up", id, kind, work.path(), www, SORVANE_WG_TUN_PEER}, &out);
        log = out;
        const QStringList names = QString::fromUtf8(out).trimmed().split('\n').last().split(' ');
        if (!ok || names.size() != 2)
            return false;
        client = names[0];
        server = names[1];
        return true;
    }
    ~Lab() { runQuiet("bash", {SORVANE_NETNS_LAB, "down", id}); }
    QString conf() const { return work.filePath("client.conf"); }
};

QByteArray fetch(const QString& netns, quint16 proxyPort, const QString& url, const QStringList& extra = {})
{
    QByteArray out;
    runQuiet("ip", QStringList{"netns", "exec", netns, "curl", "-sS", "--max-time", "20", "-x",
                               "http://127.0.0.1:" + QString::number(proxyPort), url} + extra,
             &out);
    return out;
}

quint32 le32(const QByteArray& b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
           | quint32(quint8(b[at + 3])) << 24;
}

struct Datagram {
    bool toServer;
    QByteArray payload;
};

// UDP payloads of an Ethernet capture file, in order, with their direction.
QList<Datagram> readCapture(const QString& path)
{
    QFile f(path);
    QList<Datagram> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QByteArray all = f.readAll();
    int at = 24;
    while (at + 16 <= all.size()) {
        quint32 incl = le32(all, at + 8);
        QByteArray frame = all.mid(at + 16, int(incl));
        at += 16 + int(incl);
        if (frame.size() < 42 || quint8(frame[12]) != 0x08 || quint8(frame[13]) != 0x00 || quint8(frame[23]) != 17)
            continue;
        int ihl = (quint8(frame[14]) & 15) * 4;
        int udp = 14 + ihl;
        quint16 dport = quint16(quint8(frame[udp + 2]) << 8 | quint8(frame[udp + 3]));
        out.append({dport == 51820, frame.mid(udp + 8)});
    }
    return out;
}

}  // namespace

class TestNetworkHelperTunnel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void wireguardGoInterop();
    void rekeysWithWireguardGo();
    void amneziaBackToBackOnTheWire();

private:
    QTemporaryDir www;
};

void TestNetworkHelperTunnel::initTestCase()
{
    QFile page(www.filePath("index.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<h1>behind the tunnel</h1>\n");
    page.close();
    QFile bulk(www.filePath("bulk.bin"));
    QVERIFY(bulk.open(QIODevice::WriteOnly));
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 131 + 7) & 255);
    for (int i = 0; i < 8; ++i)
        bulk.write(block);
    bulk.close();
}

void TestNetworkHelperTunnel::wireguardGoInterop()
{
    if (auto why = missingFacility({"ip", "wireguard-go", "wg", "dnsmasq", "curl", "python3"}); !why.isEmpty())
        QSKIP(qPrintable(why));
    Lab lab;
    QVERIFY2(lab.up("wireguard-go", www.path()), lab.log.constData());

    // The check takes the file without bringing anything up.
    QProcess check;
    check.start("ip", {"netns", "exec", lab.client, SORVANE_NETWORK_HELPER, "--check", "--config", lab.conf()});
    QVERIFY(check.waitForFinished(30000));
    QCOMPARE(check.exitCode(), 0);
    QVERIFY(check.readAllStandardOutput().isEmpty());

    HelperProcess h;
    QVERIFY2(h.start({"--config", lab.conf()}, lab.client), h.proc.readAllStandardError().constData());
    QCOMPARE(fetch(lab.client, h.port, "http://origin.test:8080/index.html"), QByteArray("<h1>behind the tunnel</h1>\n"));
    QCOMPARE(fetch(lab.client, h.port, "http://10.161.0.1:8080/index.html"), QByteArray("<h1>behind the tunnel</h1>\n"));
    QCOMPARE(fetch(lab.client, h.port, "http://[fd60::1]:8080/index.html"), QByteArray("<h1>behind the tunnel</h1>\n"));
    // A bulk body arrives whole.
    QByteArray size = fetch(lab.client, h.port, "http://origin.test:8080/bulk.bin", {"-o", "/dev/null", "-w", "%{size_download}"});
    QCOMPARE(size, QByteArray::number(8 << 20));
    // A name the tunnel's DNS server does not know fails as a failed tunnel request, not as an empty page.
    QByteArray unknown = fetch(lab.client, h.port, "http://nowhere.test:8080/", {"-i"});
    QVERIFY2(unknown.startsWith("HTTP/1.1 502 Bad Gateway"), unknown.constData());
    QByteArray wg;
    runQuiet("ip", {"netns", "exec", lab.server, "wg", "show", "wgs" + lab.id, "latest-handshakes"}, &wg);
    QVERIFY2(!wg.trimmed().endsWith("\t0"), wg.constData());
    QCOMPARE(h.stop(), 0);
}

// Seconds since the epoch of the server's latest handshake with our client.
static qint64 latestHandshake(const QString& server, const QString& id)
{
    QByteArray wg;
    runQuiet("ip", {"netns", "exec", server, "wg", "show", "wgs" + id, "latest-handshakes"}, &wg);
    return QString::fromUtf8(wg).trimmed().split('\t').value(1).toLongLong();
}

void TestNetworkHelperTunnel::rekeysWithWireguardGo()
{
    if (auto why = missingFacility({"ip", "wireguard-go", "wg", "dnsmasq", "curl", "python3"}); !why.isEmpty())
        QSKIP(qPrintable(why));
    Lab lab;
    QVERIFY2(lab.up("wireguard-go", www.path()), lab.log.constData());
    // Short key lives: a session older than 2 s is renewed on the next packet, and one older than 4 s is no
    // longer used at all, so traffic after it waits for a fresh handshake.
    QFile conf(lab.conf());
    QVERIFY(conf.open(QIODevice::ReadOnly));
    QByteArray text = conf.readAll().replace("MTU = 1420", "MTU = 1420\nRekeyAfterTime = 2\nRejectAfterTime = 4");
    conf.close();
    QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write(text);
    conf.close();
    HelperProcess h;
    QVERIFY2(h.start({"--config", lab.conf()}, lab.client), h.proc.readAllStandardError().constData());
    const QByteArray page("<h1>behind the tunnel</h1>\n");
    QCOMPARE(fetch(lab.client, h.port, "http://origin.test:8080/index.html"), page);
    const qint64 first = latestHandshake(lab.server, lab.id);
    QVERIFY(first > 0);
    QTest::qWait(2500);
    QCOMPARE(fetch(lab.client, h.port, "http://origin.test:8080/index.html"), page);
    QTRY_VERIFY_WITH_TIMEOUT(latestHandshake(lab.server, lab.id) > first, 5000);
    const qint64 second = latestHandshake(lab.server, lab.id);
    QTest::qWait(5000);
    QCOMPARE(fetch(lab.client, h.port, "http://origin.test:8080/index.html"), page);
    QTRY_VERIFY_WITH_TIMEOUT(latestHandshake(lab.server, lab.id) > second, 5000);
    QCOMPARE(h.stop(), 0);
}

void TestNetworkHelperTunnel::amneziaBackToBackOnTheWire()
{
    if (auto why = missingFacility({"ip", "wg", "dnsmasq", "curl", "python3", "tcpdump"}); !why.isEmpty())
        QSKIP(qPrintable(why));
    Lab lab;
    QVERIFY2(lab.up("awg", www.path()), lab.log.constData());
    const QString pcap = lab.work.filePath("wire.pcap");
    QProcess dump;
    dump.start("ip", {"netns", "exec", lab.client, "tcpdump", "-i", "va" + lab.id, "-Z", "root", "--immediate-mode", "-U", "-n", "-w", pcap, "udp"});
    QVERIFY(dump.waitForStarted());
    // tcpdump says when it listens.
    QElapsedTimer t;
    t.start();
    QByteArray dumpLog;
    while (!dumpLog.contains("listening") && dump.state() == QProcess::Running && t.elapsed() < 10000) {
        dump.waitForReadyRead(100);
        dumpLog += dump.readAllStandardError();
    }

    HelperProcess h;
    QVERIFY2(h.start({"--config", lab.conf()}, lab.client), h.proc.readAllStandardError().constData());
    QCOMPARE(fetch(lab.client, h.port, "http://origin.test:8080/index.html"), QByteArray("<h1>behind the tunnel</h1>\n"));
    QCOMPARE(fetch(lab.client, h.port, "http://[fd60::1]:8080/index.html"), QByteArray("<h1>behind the tunnel</h1>\n"));
    QCOMPARE(h.stop(), 0);
    dump.terminate();
    QVERIFY(dump.waitForFinished(10000));

    const auto packets = readCapture(pcap);
    dumpLog += dump.readAllStandardError();
    QVERIFY2(packets.size() > 8, (dumpLog + " packets: " + QByteArray::number(packets.size()) + " bytes: "
                                  + QByteArray::number(QFileInfo(pcap).size())).constData());
    // Before the initiation: the special packet, then four junk packets of 40 to 90 bytes.
    QVERIFY(packets[0].toServer && packets[0].payload.startsWith("SVN0") && packets[0].payload.size() == 4 + 12 + 4 + 4);
    for (int i = 1; i <= 4; ++i) {
        QVERIFY(packets[i].toServer);
        QVERIFY2(packets[i].payload.size() >= 40 && packets[i].payload.size() <= 90, qPrintable(QString::number(i)));
    }
    // The initiation: 33 junk bytes, then the message with its own type value.
    QCOMPARE(packets[5].payload.size(), 33 + 148);
    QCOMPARE(le32(packets[5].payload, 33), 1020304u);
    // The response: 47 junk bytes and its type.
    int response = -1;
    for (int i = 6; i < packets.size() && response < 0; ++i)
        if (!packets[i].toServer)
            response = i;
    QVERIFY(response > 0);
    QCOMPARE(packets[response].payload.size(), 47 + 92);
    QCOMPARE(le32(packets[response].payload, 47), 2030405u);
    // No message on the wire carries a plain WireGuard type.
    int transport = 0;
    for (const auto& d : packets) {
        if (d.payload.size() >= 32 && le32(d.payload, 0) == 4050607u)
            ++transport;
        QVERIFY(le32(d.payload, 0) > 4 || d.payload.size() < 148);
    }
    QVERIFY(transport > 2);
}

QTEST_GUILESS_MAIN(TestNetworkHelperTunnel)
#include "tst_network_helper_tunnel.moc"
