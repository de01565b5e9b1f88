// The tunnel configuration reader over its edge cases and the recorded real-world files, and the check
// of a file as far as the engine taking its settings.
#include <QTest>

#include <sstream>

#include "config.h"
#include "helper.h"
#include "real_fixtures.h"

using namespace sorvane::nethelper;

namespace {

const char* kPriv = "TFlmmEUC7V7VtiDYLKsbP5rySTKLIZq1yn8lMqK83wo=";
const char* kPrivHex = "4c5966984502ed5ed5b620d82cab1b3f9af249328b219ab5ca7f2532a2bcdf0a";
const char* kPub = "vBN7qyUTb5lJtWYJ8LhbPio1Z4RcyBPGnqFBGn6O6Qg=";
const char* kPubHex = "bc137bab25136f9949b56609f0b85b3e2a3567845cc813c69ea1411a7e8ee908";

// Names resolve without the network: one test name, and literals as they are.
std::optional<std::string> fakeResolve(const std::string& hostPort)
{
    if (hostPort == "vpn.test:51820")
        return std::string("198.51.100.7:51820");
    if (hostPort == "v6.test:443")
        return std::string("[2001:db8::7]:443");
    if (hostPort.rfind("192.0.2.", 0) == 0 || hostPort.rfind("[", 0) == 0)
        return resolveEndpointWithSystem(hostPort);
    return std::nullopt;
}

QString wrap(const QString& iface, const QString& peer)
{
    return QStringLiteral("[Interface]\nPrivateKey = %1\nAddress = 10.0.0.2/24\nDNS = 10.0.0.1\n%2\n[Peer]\n"
                          "PublicKey = %3\nEndpoint = 192.0.2.1:51820\nAllowedIPs = 0.0.0.0/0\n%4")
        .arg(kPriv, iface, kPub, peer);
}

}  // namespace

class TestNetworkHelperConfig : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void fields();
    void peerKeyLeadsItsBlock();
    void overlongLine();
    void realFiles_data();
    void realFiles();
};

void TestNetworkHelperConfig::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");  // empty: accepted

    QTest::newRow("minimal") << wrap("", "") << "";
    QTest::newRow("crlf") << wrap("", "").replace("\n", "\r\n") << "";
    QTest::newRow("address without prefix") << wrap("", "").replace("10.0.0.2/24", "10.0.0.2") << "invalid address";
    QTest::newRow("address outside interface") << wrap("", "Address = 10.0.0.3/32") << "address must be in Interface";
    QTest::newRow("dns outside interface") << wrap("", "DNS = 1.1.1.1") << "dns must be in Interface";
    QTest::newRow("allowedips trailing comma") << wrap("", "").replace("0.0.0.0/0", "0.0.0.0/0,") << "invalid AllowedIPs";
    QTest::newRow("allowedips in interface") << wrap("AllowedIPs = 1.0.0.0/8", "") << "AllowedIPs must be in Peer";
    QTest::newRow("empty dns") << wrap("", "").replace("DNS = 10.0.0.1", "DNS =") << "invalid dns";
    QTest::newRow("search domain in dns") << wrap("", "").replace("DNS = 10.0.0.1", "DNS = 10.0.0.1, corp.example")
                                          << "invalid dns";
    QTest::newRow("no dns") << wrap("", "").replace("DNS = 10.0.0.1\n", "") << "DNS address is required for remote name resolution";
    QTest::newRow("mtu 575") << wrap("MTU = 575", "") << "invalid MTU";
    QTest::newRow("mtu 9001") << wrap("MTU = 9001", "") << "invalid MTU";
    QTest::newRow("mtu word") << wrap("MTU = big", "") << "invalid MTU";
    QTest::newRow("mtu 576") << wrap("MTU = 576", "") << "";
    QTest::newRow("mtu 9000 in peer") << wrap("", "MTU = 9000") << "";
    QTest::newRow("hash cuts value") << wrap("", "").replace("DNS = 10.0.0.1", "DNS = 10.0.0.1#, bogus") << "";
    QTest::newRow("semicolon comment") << wrap("; Comment = x", "") << "";
    QTest::newRow("byte order mark") << "<BOM>" + wrap("", "") << "invalid configuration line";
    QTest::newRow("key before header") << "PrivateKey = x\n" + wrap("", "") << "invalid configuration line";
    QTest::newRow("line without equals") << wrap("Address", "") << "invalid configuration line";
    QTest::newRow("space inside brackets") << wrap("", "").replace("[Peer]", "[ Peer]") << "unsupported section";
    QTest::newRow("second interface") << wrap("", "").replace("[Peer]", "[Interface]\n[Peer]")
                                      << "one Interface section must precede Peers";
    QTest::newRow("interface after peer") << wrap("", "[Interface]") << "one Interface section must precede Peers";
    QTest::newRow("private key in peer") << wrap("", QString("PrivateKey = ") + kPriv) << "privatekey in wrong section";
    QTest::newRow("public key in interface") << wrap(QString("PublicKey = ") + kPub, "") << "publickey in wrong section";
    QTest::newRow("jc in peer") << wrap("", "Jc = 3") << "jc in wrong section";
    QTest::newRow("two private keys") << wrap(QString("PrivateKey = ") + kPriv, "")
                                      << "Address, one PrivateKey and at least one Peer are required";
    QTest::newRow("no private key") << wrap("", "").replace(QString("PrivateKey = ") + kPriv + "\n", "")
                                    << "Address, one PrivateKey and at least one Peer are required";
    QTest::newRow("no peer") << QString("[Interface]\nPrivateKey = %1\nAddress = 10.0.0.2/32\nDNS = 1.1.1.1\n").arg(kPriv)
                             << "Address, one PrivateKey and at least one Peer are required";
    QTest::newRow("hex key upper case") << wrap("", "").replace(kPriv, QString(kPrivHex).toUpper()) << "";
    QTest::newRow("base64 key without padding") << wrap("", "").replace(kPriv, QString(kPriv).chopped(1))
                                                << "invalid privatekey";
    QTest::newRow("short hex key") << wrap("", "").replace(kPriv, QString(kPrivHex).chopped(2)) << "invalid privatekey";
    QTest::newRow("bad truth value") << wrap("RandomTrailers = yes", "") << "invalid randomtrailers";
    QTest::newRow("postup") << wrap("PostUp = echo", "") << "postup is not supported in application-only tunnels; remove system hooks";
    QTest::newRow("empty fwmark in peer") << wrap("", "FwMark =") << "fwmark is not supported in application-only tunnels; remove system hooks";
    QTest::newRow("saveconfig") << wrap("SaveConfig = true", "") << "saveconfig is not supported in application-only tunnels; remove system hooks";
    QTest::newRow("table ignored") << wrap("Table = off", "Table = whatever") << "";
    QTest::newRow("endpoint in interface") << wrap("Endpoint = 192.0.2.1:1", "") << "Endpoint must be in Peer";
    QTest::newRow("endpoint without port") << wrap("", "").replace("192.0.2.1:51820", "192.0.2.1") << "cannot resolve VPN endpoint";
    QTest::newRow("endpoint unknown name") << wrap("", "").replace("192.0.2.1:51820", "nowhere.invalid:51820")
                                           << "cannot resolve VPN endpoint";
    QTest::newRow("unknown key") << wrap("Colour = red", "") << "unsupported config key: colour";
    QTest::newRow("duplicate public key") << wrap("", QString("PublicKey = ") + kPub) << "duplicate PublicKey";
    QTest::newRow("peer without allowed ips") << wrap("", "").replace("AllowedIPs = 0.0.0.0/0\n", "")
                                              << "Peer requires PublicKey, Endpoint and AllowedIPs";
    QTest::newRow("incomplete peer before next") << wrap("", "").replace("[Peer]", "[Peer]\n[Peer]")
                                                 << "Peer requires PublicKey, Endpoint and AllowedIPs";
}

void TestNetworkHelperConfig::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    std::string bytes = text.toStdString();
    if (bytes.rfind("<BOM>", 0) == 0)  // Qt drops a leading byte-order mark when it decodes
        bytes.replace(0, 5, "\xEF\xBB\xBF");
    std::istringstream in(bytes);
    TunnelConfig cfg;
    auto e = parseConfig(in, cfg, fakeResolve);
    QCOMPARE(QString::fromStdString(e.value_or("")), error);
}

void TestNetworkHelperConfig::fields()
{
    std::istringstream in(QString("[INTERFACE]\nprivatekey=%1\nAddress = 10.0.0.2/24, fd00::2/64 \nDNS = 10.0.0.1 , fd00::1\n"
                                  "ListenPort = 51000\nJc = 4\nS1 = 20\nH1 = 7\nI1 = <b 0x01><r 4>\nRandomTrailers = TRUE\n"
                                  "DisableCookies = False\nHeaderProtectionKey = %2\n"
                                  "[Peer]\nEndpoint = vpn.test:51820\nAllowedIPs = 10.0.0.9/24,::/0\nPresharedKey = %2\n"
                                  "PersistentKeepalive = 25\nPublicKey = %3\n")
                              .arg(kPriv, kPrivHex, kPub)
                              .toStdString());
    TunnelConfig cfg;
    auto e = parseConfig(in, cfg, fakeResolve);
    QVERIFY2(!e, e.value_or("").c_str());
    QCOMPARE(cfg.addresses, (std::vector<std::string>{"10.0.0.2", "fd00::2"}));
    QCOMPARE(cfg.dns, (std::vector<std::string>{"10.0.0.1", "fd00::1"}));
    QCOMPARE(cfg.mtu, 1280);
    const std::string expected = std::string("private_key=") + kPrivHex + "\nlisten_port=51000\njc=4\ns1=20\nh1=7\n"
                                 "i1=<b 0x01><r 4>\nrandom_trailers=1\ndisable_cookies=0\nheader_protection_key=" + kPrivHex +
                                 "\npublic_key=" + kPubHex + "\nendpoint=198.51.100.7:51820\nallowed_ip=10.0.0.9/24\n"
                                 "allowed_ip=::/0\npreshared_key=" + kPrivHex + "\npersistent_keepalive_interval=25\n";
    QCOMPARE(QString::fromStdString(cfg.uapi), QString::fromStdString(expected));
}

void TestNetworkHelperConfig::peerKeyLeadsItsBlock()
{
    std::istringstream in(QString("[Interface]\nPrivateKey = %1\nAddress = 10.0.0.2/32\nDNS = 10.0.0.1\n"
                                  "[Peer]\nEndpoint = v6.test:443\nAllowedIPs = 10.1.0.0/16\nPublicKey = %2\n"
                                  "[Peer]\nPublicKey = %1\nEndpoint = [2001:db8::1]:51820\nAllowedIPs = 10.2.0.0/16\n")
                              .arg(kPriv, kPub)
                              .toStdString());
    TunnelConfig cfg;
    auto e = parseConfig(in, cfg, fakeResolve);
    QVERIFY2(!e, e.value_or("").c_str());
    const std::string expected = std::string("private_key=") + kPrivHex + "\npublic_key=" + kPubHex +
                                 "\nendpoint=[2001:db8::7]:443\nallowed_ip=10.1.0.0/16\npublic_key=" + kPrivHex +
                                 "\nendpoint=[2001:db8::1]:51820\nallowed_ip=10.2.0.0/16\n";
    QCOMPARE(QString::fromStdString(cfg.uapi), QString::fromStdString(expected));
}

void TestNetworkHelperConfig::overlongLine()
{
    std::string text = wrap("", "").toStdString();
    TunnelConfig cfg;
    std::istringstream fits(text + "; " + std::string(1024 * 1024 - 2, 'x') + "\n");
    QVERIFY(!parseConfig(fits, cfg, fakeResolve));
    std::istringstream tooLong(text + "; " + std::string(1024 * 1024, 'x') + "\n");
    auto e = parseConfig(tooLong, cfg, fakeResolve);
    QVERIFY(e && e->find("too long") != std::string::npos);
}

void TestNetworkHelperConfig::realFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("parseError");
    QTest::addColumn<QString>("checkError");  // of the whole check, engine included

    const QString engine = QStringLiteral("VPN engine rejected protocol parameters: ");
    QTest::newRow("working") << "wireguard-android_working.conf" << "" << "";
    QTest::newRow("two peers") << "wireguard-android_working_multiple_peers.conf" << "" << "";
    QTest::newRow("broken key") << "wireguard-android_broken.conf" << "invalid privatekey" << "invalid privatekey";
    QTest::newRow("short public key") << "wireguard-android_invalid-key.conf" << "invalid publickey" << "invalid publickey";
    QTest::newRow("bad number") << "wireguard-android_invalid-number.conf" << ""
                                << engine + "invalid value for persistent_keepalive_interval: \"0L\"";
    QTest::newRow("bad dns") << "wireguard-android_invalid-value.conf" << "invalid dns" << "invalid dns";
    QTest::newRow("no public key") << "wireguard-android_missing-attribute.conf"
                                   << "Peer requires PublicKey, Endpoint and AllowedIPs"
                                   << "Peer requires PublicKey, Endpoint and AllowedIPs";
    QTest::newRow("no interface") << "wireguard-android_missing-section.conf"
                                  << "Address, one PrivateKey and at least one Peer are required"
                                  << "Address, one PrivateKey and at least one Peer are required";
    QTest::newRow("empty endpoint") << "wireguard-android_syntax-error.conf" << "cannot resolve VPN endpoint"
                                    << "cannot resolve VPN endpoint";
    QTest::newRow("unknown key") << "wireguard-android_unknown-attribute.conf"
                                 << "unsupported config key: dontletthefeelingfade"
                                 << "unsupported config key: dontletthefeelingfade";
    QTest::newRow("unknown section") << "wireguard-android_unknown-section.conf" << "unsupported section"
                                     << "unsupported section";
    QTest::newRow("server side") << "sing-box_test_wireguard.conf" << "Peer requires PublicKey, Endpoint and AllowedIPs"
                                 << "Peer requires PublicKey, Endpoint and AllowedIPs";
}

void TestNetworkHelperConfig::realFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, parseError);
    QFETCH(QString, checkError);
    const QString rel = "wireguard/" + file;
    SORVANE_REQUIRE_REAL_FIXTURE(rel);
    std::istringstream in(sorvane::test::readRealFixture(rel).toStdString());
    TunnelConfig cfg;
    auto e = parseConfig(in, cfg, fakeResolve);
    QCOMPARE(QString::fromStdString(e.value_or("")), parseError);
    if (!e) {
        QCOMPARE(cfg.addresses, (std::vector<std::string>{"192.0.2.2", "2001:db8:ffff:ffff:ffff:ffff:ffff:ffff"}));
        QCOMPARE(cfg.dns, std::vector<std::string>{"192.0.2.0"});
        QVERIFY(cfg.uapi.rfind("private_key=4c5966", 0) == 0);
        QVERIFY(cfg.uapi.find("\npublic_key=bc137bab") != std::string::npos);
        QVERIFY(cfg.uapi.find("\nallowed_ip=::/0\n") != std::string::npos);
    }
    // The check resolves nothing here (the endpoints are literals) and sends nothing.
    auto c = checkConfig(sorvane::test::realFixture(rel).toStdString());
    QCOMPARE(QString::fromStdString(c.value_or("")), checkError);
}

QTEST_GUILESS_MAIN(TestNetworkHelperConfig)
#include "tst_network_helper_config.moc"
