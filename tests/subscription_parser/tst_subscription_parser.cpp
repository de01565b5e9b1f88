// The subscription parser against hand-written expectations: one share link per scheme, the recorded
// subscription bodies and tunnel files, every document kind and the texts it must refuse.
#include "core/network_profile/routing_errors.h"
#include "core/subscription_parser/subscription_parser.h"

#include "real_fixtures.h"
#include "routing_error_text.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtTest>

using namespace sorvane::network;
using namespace Qt::StringLiterals;

namespace {

// The literal must be a JSON object. A syntax error ends the whole run through qFatal, so a typo
// in an expectation can't pass for a parser mismatch. A valid array would come back as an empty
// object. QJsonObject sorts its keys, so the order they are written in does not matter, but the
// order inside arrays does.
QJsonObject obj(const char* text) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    if (error.error != QJsonParseError::NoError) qFatal("bad expectation %s: %s", text, qPrintable(error.errorString()));
    return doc.object();
}

// Finds the server a profile stands for by matching p.tag, first in "outbounds", then in
// "endpoints". A section that is absent reads as an empty array, so either may be missing. The tag
// match matters for full configurations, where several servers share one document.
QJsonObject entryOf(const NetworkProfile& p) {
    for (const char* section : {"outbounds", "endpoints"})
        for (const QJsonValue& v : p.config.value(QLatin1String(section)).toArray())
            if (v.toObject().value(u"tag"_s) == p.tag) return v.toObject();
    // An empty object means no entry carries the tag. Compared with a filled expectation it fails
    // the test, so callers need no separate check.
    return {};
}

// Only the presence of the "endpoints" key decides, not its content. That is enough for
// single-link profiles, where links() also checks that the section holds exactly one entry.
QString sectionOf(const NetworkProfile& p) {
    return p.config.contains(u"endpoints"_s) ? u"endpoints"_s : u"outbounds"_s;
}

// Callers read the result as text: "no error" stands for work that finished, anything else is the
// message to compare.
QString errorOf(const std::function<void()>& work) { return sorvane::test::routingErrorOf(work); }

// Recorded bodies hold emoji and Cyrillic names, so the bytes are read as UTF-8. Callers check
// first that the recording exists.
QString fixtureText(const QString& relative) { return QString::fromUtf8(sorvane::test::readRealFixture(relative)); }

QString warn(const QString& scheme) {
    return u"Не удалось импортировать "_s + scheme + u": проверьте формат или импортируйте sing-box JSON"_s;
}

// The recorded .jsonc files with their // comments taken out, for the JSON reader.
QString withoutComments(const QString& text) {
    static const QRegularExpression comment(u"^\\s*//.*$|(?<=[,\\[{}\\]\"0-9el])\\s*//[^\\n]*$"_s,
                                            QRegularExpression::MultilineOption);
    // remove() edits the string in place, so it works on a copy of the const argument.
    return QString(text).remove(comment);
}

}  // namespace

// Checks the three entry points link(), parse() and decode64() against written expectations. Qt
// Test pairs a slot with the slot of the same name plus "_data": the latter fills a table, and the
// former runs once for each row and fetches the columns by name and type. A column renamed or
// retyped in one must change in the other too. Slots without a table build their input themselves.
// No state passes between slots, so each can run alone.
class TestSubscriptionParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void links_data();
    void links();
    void linkErrors_data();
    void linkErrors();
    void xrayVless_data();
    void xrayVless();
    void recordedBodies_data();
    void recordedBodies();
    void recordedProfiles_data();
    void recordedProfiles();
    void wireguardFiles_data();
    void wireguardFiles();
    void documents_data();
    void documents();
    void engineDocuments();
    void clashRecorded();
    void clashCases();
    void yamlAliasBombRefused();
    void decode64_data();
    void decode64();
    void certificateMarkAndMendedSlips();
};

// One accepted sing-box link per row. "name" is the expected display name, "section" the part of
// the configuration that must hold the entry, and "outbound" the full entry, with defaults the
// link never mentions. Values must follow the order of the addColumn calls.
void TestSubscriptionParser::links_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QJsonObject>("outbound");

    // Only the part before "@" is Base64 here, and host and port stay readable. The next row
    // encodes everything up to "#", host and port included, and must give the same kind of entry.
    QTest::newRow("ss base64 user-info") << u"ss://YWVzLTI1Ni1nY206WEtGS2wyclVMaklwNzQ=@145.239.6.202:8008#GB"_s << u"GB"_s
                                         << u"outbounds"_s
                                         << obj(R"({"type":"shadowsocks","server":"145.239.6.202","server_port":8008,
            "method":"aes-256-gcm","password":"XKFKl2rULjIp74","tag":"proxy"})");
    QTest::newRow("ss whole-link base64") << u"ss://YWVzLTEyOC1nY206cGFzc0AxLjIuMy40OjgzODg=#x"_s << u"x"_s << u"outbounds"_s
                                          << obj(R"({"type":"shadowsocks","server":"1.2.3.4","server_port":8388,
            "method":"aes-128-gcm","password":"pass","tag":"proxy"})");
    // The plugin value is percent-decoded and then cut at its first semicolon.
    // "obfs-local;obfs=http;obfs-host=a.b" gives the plugin "obfs-local", and the rest stays one
    // string in plugin_opts, its own semicolons kept.
    QTest::newRow("ss plugin") << u"ss://aes-128-gcm:pw@h.example:443?plugin=obfs-local%3Bobfs%3Dhttp%3Bobfs-host%3Da.b#n"_s
                               << u"n"_s << u"outbounds"_s
                               << obj(R"({"type":"shadowsocks","server":"h.example","server_port":443,"method":"aes-128-gcm",
            "password":"pw","plugin":"obfs-local","plugin_opts":"obfs=http;obfs-host=a.b","tag":"proxy"})");
    // The link has no port and no fragment: the port falls back to 443, the host is lowered, and
    // the two make the name "example.com:443". The packet encoding is added though the link does
    // not ask for it.
    QTest::newRow("vless reality") << u"vless://uuid-1@Example.COM?security=reality&pbk=KEY&sid=ab&fp=chrome&sni=www.x.com&flow=xtls-rprx-vision"_s
                                   << u"example.com:443"_s << u"outbounds"_s
                                   << obj(R"({"type":"vless","server":"example.com","server_port":443,"uuid":"uuid-1",
            "flow":"xtls-rprx-vision","packet_encoding":"xudp","tls":{"enabled":true,"server_name":"www.x.com",
            "utls":{"enabled":true,"fingerprint":"chrome"},"reality":{"enabled":true,"public_key":"KEY","short_id":"ab"}},
            "tag":"proxy"})");
    // core=xray does not move a WebSocket link to the other engine, which links() confirms by
    // requiring "singbox". The empty flow leaves no key behind, while the Xray form of a link
    // keeps it as an empty string.
    QTest::newRow("vless ws with core xray stays sing-box")
        << u"vless://u@h:80?type=ws&core=xray&path=%2Fws&host=cdn.h&flow=#w"_s << u"w"_s << u"outbounds"_s
        << obj(R"({"type":"vless","server":"h","server_port":80,"uuid":"u","packet_encoding":"xudp",
            "transport":{"type":"ws","path":"/ws","headers":{"Host":"cdn.h"}},"tag":"proxy"})");
    // A Reality key alone does not switch TLS on, security has to say so. Trojan in the next row
    // is the opposite case: it gets TLS with no security parameter at all.
    QTest::newRow("vless pbk without security has no tls") << u"vless://u@h:1?pbk=K#p"_s << u"p"_s << u"outbounds"_s
        << obj(R"({"type":"vless","server":"h","server_port":1,"uuid":"u","packet_encoding":"xudp","tag":"proxy"})");
    QTest::newRow("trojan without security still tls") << u"trojan://secret@t.example:8443#t"_s << u"t"_s << u"outbounds"_s
        << obj(R"({"type":"trojan","server":"t.example","server_port":8443,"password":"secret","tls":{"enabled":true},"tag":"proxy"})");
    // The link's "h2" becomes the transport type "http", and its host turns into a list. The
    // WebSocket rows instead put the host into a Host header as a plain string.
    QTest::newRow("trojan grpc h2") << u"trojan://p@h?type=h2&path=/x&host=a.b#g"_s << u"g"_s << u"outbounds"_s
        << obj(R"({"type":"trojan","server":"h","server_port":443,"password":"p","transport":{"type":"http","path":"/x","host":["a.b"]},
            "tls":{"enabled":true},"tag":"proxy"})");
    QTest::newRow("anytls") << u"anytls://pw@a.example:9443?sni=s.example#a"_s << u"a"_s << u"outbounds"_s
        << obj(R"({"type":"anytls","server":"a.example","server_port":9443,"password":"pw","tls":{"enabled":true,"server_name":"s.example"},"tag":"proxy"})");
    // "20000-30000,443" is split at the comma, and a range takes a colon in place of its dash,
    // giving "20000:30000" and "443". With server_ports present the entry has no server_port. The
    // up and down values become whole numbers.
    QTest::newRow("hy2 obfs and mport") << u"hy2://pw@h.example?obfs=salamander&obfs-password=op&mport=20000-30000,443&up=50&down=100#h"_s
        << u"h"_s << u"outbounds"_s
        << obj(R"({"type":"hysteria2","server":"h.example","password":"pw","tls":{"enabled":true},
            "obfs":{"type":"salamander","password":"op"},"up_mbps":50,"down_mbps":100,"server_ports":["20000:30000","443"],"tag":"proxy"})");
    // Both speeds end at 100, one because "x" is not a number, the other because it is missing.
    // Unlike the "up" of hysteria2, a bad value here is no error.
    QTest::newRow("hysteria defaults") << u"hysteria://h.example:8443?auth=a&upmbps=x&obfsParam=o#y"_s << u"y"_s << u"outbounds"_s
        << obj(R"({"type":"hysteria","server":"h.example","server_port":8443,"auth_str":"a","obfs":"o","up_mbps":100,"down_mbps":100,
            "tls":{"enabled":true},"tag":"proxy"})");
    // Flags are read as words: "1" gives true and "no" gives false. A flag the link names is
    // written even when false, so it can be told apart from one that was left out.
    QTest::newRow("tuic flags") << u"tuic://id:pw@t.example:10443?congestion_control=bbr&udp_over_stream=1&zero_rtt_handshake=no#t"_s
        << u"t"_s << u"outbounds"_s
        << obj(R"({"type":"tuic","server":"t.example","server_port":10443,"uuid":"id","password":"pw","tls":{"enabled":true},
            "congestion_control":"bbr","udp_over_stream":true,"zero_rtt_handshake":false,"tag":"proxy"})");
    QTest::newRow("juicity") << u"juicity://id:pw@j.example#j"_s << u"j"_s << u"outbounds"_s
        << obj(R"({"type":"juicity","server":"j.example","server_port":443,"uuid":"id","password":"pw","tls":{"enabled":true},"tag":"proxy"})");
    // The link gives no version, so 4 is filled in. The shadowtls link below names its version,
    // and that number is kept.
    QTest::newRow("snell") << u"snell://psk1@s.example:6000?obfs=http&obfs-host=b.example#s"_s << u"s"_s << u"outbounds"_s
        << obj(R"({"type":"snell","server":"s.example","server_port":6000,"psk":"psk1","version":4,"obfs_mode":"http","obfs_host":"b.example","tag":"proxy"})");
    QTest::newRow("shadowtls") << u"shadowtls://pw@st.example?version=2#s"_s << u"s"_s << u"outbounds"_s
        << obj(R"({"type":"shadowtls","server":"st.example","server_port":443,"password":"pw","version":2,"tls":{"enabled":true},"tag":"proxy"})");
    // The scheme itself carries the protocol version, and the port falls back to 1080. A user
    // without a password yields a username key and no password key.
    QTest::newRow("socks4a") << u"socks4a://u@s.example#s"_s << u"s"_s << u"outbounds"_s
        << obj(R"({"type":"socks","server":"s.example","server_port":1080,"username":"u","version":"4a","tag":"proxy"})");
    QTest::newRow("socks5 with password") << u"socks5://u:p@s.example:1081"_s << u"s.example:1081"_s << u"outbounds"_s
        << obj(R"({"type":"socks","server":"s.example","server_port":1081,"username":"u","password":"p","version":"5","tag":"proxy"})");
    // Both web schemes give an entry of type "http". The plain one defaults to port 80 without
    // TLS, the secure one to 443 with TLS.
    QTest::newRow("http plain") << u"http://h.example#p"_s << u"p"_s << u"outbounds"_s
        << obj(R"({"type":"http","server":"h.example","server_port":80,"tag":"proxy"})");
    QTest::newRow("https tls") << u"https://u:p@h.example?sni=x.example#p"_s << u"p"_s << u"outbounds"_s
        << obj(R"({"type":"http","server":"h.example","server_port":443,"username":"u","password":"p",
            "tls":{"enabled":true,"server_name":"x.example"},"tag":"proxy"})");
    // host_key is cut at its dash before each piece is decoded, which gives two keys. The order
    // counts, as a dash is also a letter of the URL-safe Base64 alphabet, and decoding first would
    // swallow the separator.
    QTest::newRow("ssh keys") << u"ssh://root:pw@s.example?private_key=a2V5&host_key=YQ-Yg&client_version=SSH-2.0-x#s"_s << u"s"_s
        << u"outbounds"_s
        << obj(R"({"type":"ssh","server":"s.example","server_port":22,"user":"root","password":"pw","client_version":"SSH-2.0-x",
            "private_key":"key","host_key":["a","b"],"tag":"proxy"})");
    QTest::newRow("trusttunnel") << u"tt://u:p@t.example?quic=true#t"_s << u"t"_s << u"outbounds"_s
        << obj(R"({"type":"trusttunnel","server":"t.example","server_port":443,"username":"u","password":"p","tls":{"enabled":true},
            "quic":true,"tag":"proxy"})");
    // The "+quic" suffix of the scheme sets the quic field, where the row above uses a query
    // parameter for the same thing.
    QTest::newRow("naive quic") << u"naive+quic://u:p@n.example?sni=s.example#n"_s << u"n"_s << u"outbounds"_s
        << obj(R"({"type":"naive","server":"n.example","server_port":443,"username":"u","password":"p",
            "tls":{"enabled":true,"server_name":"s.example"},"quic":true,"tag":"proxy"})");
    // The port parameter may repeat. The first single port, 3000, becomes server_port, and the
    // others go to server_ports as ranges, so 3001 turns into "3001-3001". Ranges keep their dash
    // here, unlike those of hysteria2. The protocol is written in capitals.
    QTest::newRow("mieru ports") << u"mierus://u:p@m.example?port=2000-2010&port=3000&port=3001&protocol=udp&multiplexing=MULTIPLEXING_LOW#m"_s
        << u"m"_s << u"outbounds"_s
        << obj(R"({"type":"mieru","server":"m.example","server_port":3000,"username":"u","password":"p","transport":"UDP",
            "server_ports":["2000-2010","3001-3001"],"multiplexing":"MULTIPLEXING_LOW","tag":"proxy"})");
    // Without a port 51820 is used, also in the name, and a missing address gets a default one.
    // "Jmin" and "jc" show that the case of parameter names does not matter. "1,2-3" is cut at
    // both commas and dashes into three numbers. The entry belongs to "endpoints", not
    // "outbounds".
    QTest::newRow("wg amnezia default port") << u"wg://PRIV@W.example?publickey=PUB&jc=4&Jmin=40&reserved=1,2-3&mtu=1280&keepalive=25"_s
        << u"w.example:51820"_s << u"endpoints"_s
        << obj(R"({"type":"wireguard","private_key":"PRIV","amnezia_wg":{"jc":4,"jmin":40},"mtu":1280,"address":["10.0.0.2/32"],
            "peers":[{"address":"w.example","port":51820,"public_key":"PUB","allowed_ips":["0.0.0.0/0","::/0"],
            "reserved":[1,2,3],"persistent_keepalive_interval":25}],"tag":"proxy"})");
    // The comma list of addresses is trimmed.
    QTest::newRow("wg address list trimmed") << u"wireguard://@w.example:51000?private_key=K&address=10.1.0.2/32,%20fd00::2/128#w"_s
        << u"w"_s << u"endpoints"_s
        << obj(R"({"type":"wireguard","private_key":"K","address":["10.1.0.2/32","fd00::2/128"],
            "peers":[{"address":"w.example","port":51000,"public_key":null,"allowed_ips":["0.0.0.0/0","::/0"]}],"tag":"proxy"})");
    // The link has no fragment, so the expected name has to come from the encoded body. Port and
    // alter_id must come out as numbers.
    QTest::newRow("vmess ws tls, empty alpn and fp dropped")
        << u"vmess://eyJ2IjoiMiIsImFkZCI6IjE3Mi42Ny43MS4xNjAiLCJwb3J0IjoiNDQzIiwiaWQiOiIwNTY0MWNmNS01OGQyLTRiYTQtYTlmMS1iM2NkYTBiMWZiMWQiLCJhaWQiOiIwIiwic2N5IjoiYXV0byIsIm5ldCI6IndzIiwidHlwZSI6Im5vbmUiLCJob3N0Ijoib2JkaWkuY2ZkIiwicGF0aCI6IlwvbGlua3dzIiwidGxzIjoidGxzIiwic25pIjoib2JkaWkuY2ZkIiwiYWxwbiI6IiIsImZwIjoiIiwicHMiOiJDRiJ9"_s
        << u"CF"_s << u"outbounds"_s
        << obj(R"({"type":"vmess","server":"172.67.71.160","server_port":443,"uuid":"05641cf5-58d2-4ba4-a9f1-b3cda0b1fb1d",
            "security":"auto","alter_id":0,"transport":{"type":"ws","path":"/linkws","headers":{"Host":"obdii.cfd"}},
            "tls":{"enabled":true,"server_name":"obdii.cfd"},"tag":"proxy"})");
    // {"add":"1.2.3.4","port":8080,"id":"i","aid":"x"}: no "ps", no "net", a non-numeric aid.
    QTest::newRow("vmess named after add") << u"vmess://eyJhZGQiOiIxLjIuMy40IiwicG9ydCI6ODA4MCwiaWQiOiJpIiwiYWlkIjoieCJ9"_s
        << u"1.2.3.4"_s << u"outbounds"_s
        << obj(R"({"type":"vmess","server":"1.2.3.4","server_port":8080,"uuid":"i","security":"auto","alter_id":0,"tag":"proxy"})");
    // The brackets around the IPv6 host are dropped and its letters lowered. The fragment is
    // percent-decoded as UTF-8, two escapes to each Cyrillic letter, so six escapes give three
    // letters.
    QTest::newRow("ipv6 host and utf-8 fragment") << u"trojan://p@[2001:DB8::1]:443#%D0%9C%D0%BE%D0%B9"_s << u"Мой"_s << u"outbounds"_s
        << obj(R"({"type":"trojan","server":"2001:db8::1","server_port":443,"password":"p","tls":{"enabled":true},"tag":"proxy"})");
    // hysteria2 with "mport" and no fragment is named after its own ports, not WireGuard's 51820.
    QTest::newRow("hy2 mport without fragment") << u"hy2://pw@h.example?mport=20000-30000"_s << u"h.example:20000-30000"_s
        << u"outbounds"_s
        << obj(R"({"type":"hysteria2","server":"h.example","password":"pw","tls":{"enabled":true},"server_ports":["20000:30000"],"tag":"proxy"})");
    // When both are given, the link's own port 443 serves only the name, and the entry holds just
    // the range from mport.
    QTest::newRow("hy2 mport with link port") << u"hy2://pw@h.example:443?mport=1000-2000"_s << u"h.example:443"_s << u"outbounds"_s
        << obj(R"({"type":"hysteria2","server":"h.example","password":"pw","tls":{"enabled":true},"server_ports":["1000:2000"],"tag":"proxy"})");
}

// Runs each link through link() and checks the whole profile: engine, tag, section, entry, type
// and id.
void TestSubscriptionParser::links() {
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(QString, section);
    QFETCH(QJsonObject, outbound);
    const NetworkProfile p = SubscriptionParser::link(line);
    QCOMPARE(p.name, name);
    QCOMPARE(p.engine, u"singbox"_s);
    QCOMPARE(p.tag, u"proxy"_s);
    QCOMPARE(sectionOf(p), section);
    // Exactly one entry is allowed, because entryOf() picks by tag and would not notice an extra
    // server next to it.
    QCOMPARE(p.config.value(section).toArray().size(), 1);
    // Comparing compact text puts the JSON itself into the failure message. It is still strict
    // about types: 443 and "443" differ.
    QCOMPARE(QString::fromUtf8(QJsonDocument(entryOf(p)).toJson(QJsonDocument::Compact)),
             QString::fromUtf8(QJsonDocument(outbound).toJson(QJsonDocument::Compact)));
    QCOMPARE(p.type, outbound.value(u"type"_s).toString());
    // The id is recomputed from the expected name and entry, not from the parsed ones. The parser
    // therefore has to derive it from the finished entry, with the "proxy" tag already in it.
    QCOMPARE(p.id, NetworkProfile::idFor(u"singbox"_s, name, outbound));
}

// Links that must fail, with the exact message. The word "other" accepts any failure, for cases
// where only the refusal matters.
void TestSubscriptionParser::linkErrors_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    const QString unsupported = u"Неподдерживаемый транспорт %1: импортируйте готовый JSON"_s;
    QTest::newRow("masque not a scheme") << u"masque://h.example"_s << u"Неизвестная ссылка"_s;
    // The scheme is known, but without a host the link gets the same message as an unknown scheme.
    QTest::newRow("no host") << u"hy2://#name"_s << u"Неизвестная ссылка"_s;
    QTest::newRow("ss without method") << u"ss://Og==@h.example:1#x"_s << u"Нет метода шифрования"_s;
    QTest::newRow("ss no colon after decoding") << u"ss://YWJj@h.example:1"_s << u"Нет метода шифрования"_s;
    // raw is not refused in every form: the row is about a link without core=xray, which stays
    // with sing-box, where this transport has no counterpart.
    QTest::newRow("vless raw without core") << u"vless://u@h?type=raw"_s << unsupported.arg(u"raw"_s);
    // {"add":"a","port":1,"id":"i","net":"kcp"}
    QTest::newRow("vmess kcp") << u"vmess://eyJhZGQiOiJhIiwicG9ydCI6MSwiaWQiOiJpIiwibmV0Ijoia2NwIn0="_s << unsupported.arg(u"kcp"_s);
    QTest::newRow("vmess not json") << u"vmess://bm90IGpzb24="_s << u"other"_s;
    // A speed that is not a whole number is an error for hysteria2 and the message repeats the
    // value, while the older hysteria scheme falls back to 100.
    QTest::newRow("hy2 up not integer") << u"hy2://p@h?up=fast"_s << u"Неверное число: fast"_s;
    // "%zz" is not a hexadecimal escape. A broken name is enough to refuse the link, even though
    // the server part is readable.
    QTest::newRow("bad percent escape") << u"trojan://p@h#%zz"_s << u"Illegal percent encoding in URI"_s;
    QTest::newRow("bad port") << u"trojan://p@h:44x"_s << u"Invalid port"_s;
    QTest::newRow("json link with two servers")
        << (u"json://"_s + QString::fromLatin1(QByteArray(R"([{"type":"socks","tag":"a","server":"h"},{"type":"socks","tag":"b","server":"h"}])").toBase64()))
        << u"Ссылка содержит несколько серверов; импортируйте JSON"_s;
}

void TestSubscriptionParser::linkErrors() {
    QFETCH(QString, line);
    QFETCH(QString, message);
    const QString got = errorOf([&] { SubscriptionParser::link(line); });
    // "other" is a marker of this table and not a message, so it must not reach the exact
    // comparison.
    if (message == u"other"_s) QVERIFY2(got != u"no error"_s, qPrintable(got));
    else QCOMPARE(got, message);
}

// VLESS links that must become Xray profiles. The transports splithttp, xhttp and kcp, or an
// encryption other than "none", lead there. The expected object has Xray's own layout, with the
// server under settings.vnext and the transport under streamSettings.
void TestSubscriptionParser::xrayVless_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QJsonObject>("outbound");
    // The older transport name is written as "xhttp". Path "/", an empty host, mode "auto", port
    // 443 and encryption "none" are all filled in, as the link gives none of them.
    QTest::newRow("splithttp defaults") << u"vless://id1@x.example?type=splithttp#X"_s << u"X"_s
        << obj(R"({"protocol":"vless","tag":"proxy","settings":{"vnext":[{"address":"x.example","port":443,
            "users":[{"id":"id1","encryption":"none"}]}]},"streamSettings":{"network":"xhttp","security":"none",
            "xhttpSettings":{"path":"/","host":"","mode":"auto"}}})");
    // Missing Reality values are written as empty strings, only the fingerprint falls back to
    // "chrome". An empty flow stays in the user record. "extra" is percent-decoded and then
    // parsed, so it lands as an object and not as text. Without a fragment the name is the host
    // alone, with no ":8443" as a sing-box link would have.
    QTest::newRow("reality without fp and pbk, empty flow kept") << u"vless://id2@r.example:8443?type=xhttp&security=reality&flow=&extra=%7B%22a%22%3A1%7D"_s
        << u"r.example"_s
        << obj(R"({"protocol":"vless","tag":"proxy","settings":{"vnext":[{"address":"r.example","port":8443,
            "users":[{"id":"id2","encryption":"none","flow":""}]}]},"streamSettings":{"network":"xhttp","security":"reality",
            "realitySettings":{"serverName":"","fingerprint":"chrome","publicKey":"","shortId":"","spiderX":""},
            "xhttpSettings":{"path":"/","host":"","mode":"auto","extra":{"a":1}}}})");
    // The alpn list is cut at its comma into two entries, and allowInsecure=1 becomes true. The
    // kcp header type is "none" unless the link says otherwise.
    QTest::newRow("encryption kcp tls") << u"vless://id3@k.example:1?type=kcp&seed=s&security=tls&alpn=h2,h3&allowInsecure=1&encryption=mlkem#K"_s << u"K"_s
        << obj(R"({"protocol":"vless","tag":"proxy","settings":{"vnext":[{"address":"k.example","port":1,
            "users":[{"id":"id3","encryption":"mlkem"}]}]},"streamSettings":{"network":"kcp","security":"tls",
            "tlsSettings":{"serverName":"","fingerprint":"chrome","alpn":["h2","h3"],"allowInsecure":true},
            "kcpSettings":{"seed":"s","header":{"type":"none"}}}})");
    // The encryption value alone sends this link to Xray, since grpc by itself is a transport
    // sing-box profiles also use. mode=multi becomes the boolean multiMode.
    QTest::newRow("tcp with core xray, grpc") << u"vless://id4@g.example?type=grpc&encryption=x&serviceName=svc&mode=multi#G"_s << u"G"_s
        << obj(R"({"protocol":"vless","tag":"proxy","settings":{"vnext":[{"address":"g.example","port":443,
            "users":[{"id":"id4","encryption":"x"}]}]},"streamSettings":{"network":"grpc","security":"none",
            "grpcSettings":{"serviceName":"svc","multiMode":true}}})");
}

void TestSubscriptionParser::xrayVless() {
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(QJsonObject, outbound);
    const NetworkProfile p = SubscriptionParser::link(line);
    QCOMPARE(p.engine, u"xray"_s);
    QCOMPARE(p.type, u"Xray VLESS"_s);
    QCOMPARE(p.name, name);
    QCOMPARE(p.tag, u"proxy"_s);
    // The whole configuration is compared, so a key beside "outbounds" would fail as well. The
    // outer parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(p.config, (QJsonObject{{u"outbounds"_s, QJsonArray{outbound}}}));
}

// For each recorded body, the number of profiles left after duplicates collapse and the warnings
// in the order of their lines. Equal warnings are listed as often as they occur.
void TestSubscriptionParser::recordedBodies_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("profiles");
    QTest::addColumn<QStringList>("warnings");
    // Duplicated lines collapse; links without a host are warnings.
    QTest::newRow("hysteria2 base64") << u"subscriptions/barry-far_hysteria2_sub_base64.txt"_s << 6
                                      << QStringList{warn(u"hy2"_s), warn(u"hy2"_s)};
    QTest::newRow("tuic base64") << u"subscriptions/barry-far_tuic_sub_base64.txt"_s << 4 << QStringList{};
    QTest::newRow("vmess") << u"subscriptions/barry-far_vmess_decoded_selection.txt"_s << 23 << QStringList{};
    QTest::newRow("trojan") << u"subscriptions/barry-far_trojan_decoded_selection.txt"_s << 12 << QStringList{};
    QTest::newRow("ss") << u"subscriptions/epodonios_ss_decoded_selection.txt"_s << 8 << QStringList{};
    // The bare "hy2://" line and the two vless links whose "encryption" is not "none" (Xray) parse or warn.
    QTest::newRow("mixed head") << u"subscriptions/epodonios_all_configs_head_selection.txt"_s << 8 << QStringList{warn(u"hy2"_s)};
}

void TestSubscriptionParser::recordedBodies() {
    QFETCH(QString, file);
    QFETCH(int, profiles);
    QFETCH(QStringList, warnings);
    SORVANE_REQUIRE_REAL_FIXTURE(file);
    const SubscriptionParseResult r = SubscriptionParser::parse(fixtureText(file));
    QCOMPARE(r.profiles.size(), profiles);
    QCOMPARE(r.warnings, warnings);
    QSet<QString> ids;
    for (const NetworkProfile& p : r.profiles) ids.insert(p.id);
    // The set drops repeated ids, so its size matches the count only if all ids differ.
    QCOMPARE(ids.size(), profiles);
}

// "index" counts from 0 in the parsed result, after refused and repeated lines are gone, so it can
// be lower than the position in the file. A change in duplicate handling shifts these rows.
void TestSubscriptionParser::recordedProfiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QJsonObject>("outbound");
    const QString hy2 = u"subscriptions/barry-far_hysteria2_sub_base64.txt"_s;
    QTest::newRow("hy2 insecure") << hy2 << 0 << u"singbox"_s << u"🇦🇺AU | hy2 | @TUICity | 6"_s
        << obj(R"({"type":"hysteria2","server":"170.64.183.54","server_port":33939,"password":"miaoge110.",
            "tls":{"enabled":true,"server_name":"www.bing.com","insecure":true},"tag":"proxy"})");
    // An odd host is taken as it stands. The empty password stays as an empty string, and the
    // missing port becomes 443.
    QTest::newRow("hy2 host with ampersand") << hy2 << 2 << u"singbox"_s << u"🏳️XX | hy2 | @TUICity | 16"_s
        << obj(R"({"type":"hysteria2","server":"steki1&","server_port":443,"password":"","tls":{"enabled":true},"tag":"proxy"})");
    QTest::newRow("hy2 without fragment") << hy2 << 5 << u"singbox"_s << u"66.135.28.59:443"_s
        << obj(R"({"type":"hysteria2","server":"66.135.28.59","server_port":443,"password":"f6e4b19a3110d19d",
            "tls":{"enabled":true,"server_name":"www.apple.com","insecure":true},"tag":"proxy"})");
    // The spelling allow_insecure is not read, so the entry has no insecure key and the
    // certificate is still checked. The spellings that do count are insecure and allowInsecure.
    QTest::newRow("tuic allow_insecure=1 is not insecure") << u"subscriptions/barry-far_tuic_sub_base64.txt"_s << 0 << u"singbox"_s
        << u"🇺🇸US | tuic | @TUICity | 5"_s
        << obj(R"({"type":"tuic","server":"38.6.227.43","server_port":54009,"uuid":"c12fd04c-2099-4016-a97c-26c0ae2c7d0b",
            "password":"c12fd04c-2099-4016-a97c-26c0ae2c7d0b","tls":{"enabled":true,"server_name":"www.bing.com","alpn":["h3"]},
            "congestion_control":"bbr","udp_relay_mode":"native","tag":"proxy"})");
    const QString vmess = u"subscriptions/barry-far_vmess_decoded_selection.txt"_s;
    QTest::newRow("vmess tcp") << vmess << 0 << u"singbox"_s << u"D-BROWN-1025"_s
        << obj(R"({"type":"vmess","server":"157.245.4.170","server_port":8881,"uuid":"db5afae4-ac23-41a6-8378-f307a9a47436",
            "security":"auto","alter_id":0,"tag":"proxy"})");
    // Entries 9, 14 and 19 of the file repeat earlier servers and are dropped: index 20 is the file's 23rd link.
    QTest::newRow("vmess ws plain") << vmess << 19 << u"singbox"_s << u"🇺🇸US | 🟢 | vmess | @mftizi | 0"_s
        << obj(R"({"type":"vmess","server":"cfcdn3.sanfencdn9.com","server_port":80,"uuid":"7e1d0a3d-8d0d-46b9-83bf-0eac8cf895c6",
            "security":"auto","alter_id":0,"transport":{"type":"ws","path":"/video/ibCT6z55","headers":{"Host":"agzbjszujp4.yofnhkfc.xyz"}},
            "tag":"proxy"})");
    // A non-zero alter_id is carried over as a number, while a missing or unreadable one gives 0.
    QTest::newRow("vmess aid 64") << vmess << 20 << u"singbox"_s << u"🇨🇳CN | 🟢 | vmess | @mftizi | 1"_s
        << obj(R"({"type":"vmess","server":"183.236.51.23","server_port":54104,"uuid":"418048af-a293-4b99-9b0c-98ca3580dd24",
            "security":"auto","alter_id":64,"tag":"proxy"})");
    const QString trojan = u"subscriptions/barry-far_trojan_decoded_selection.txt"_s;
    QTest::newRow("trojan alpn") << trojan << 0 << u"singbox"_s << u"🇸🇪SE | trojan | @PrivateVPNs | 3"_s
        << obj(R"({"type":"trojan","server":"13.49.50.173","server_port":22222,"password":"telegram-id-privatevpns",
            "tls":{"enabled":true,"server_name":"trojan.miwan.co.uk","alpn":["http/1.1"]},"tag":"proxy"})");
    // Even an explicit security=none does not take TLS away from a trojan server.
    QTest::newRow("trojan security none keeps tls") << trojan << 4 << u"singbox"_s << u"🇺🇸US | trojan | @FAKEOFTVC | 3"_s
        << obj(R"({"type":"trojan","server":"31.220.22.201","server_port":24573,"password":"b9pEaF9fBh","tls":{"enabled":true},"tag":"proxy"})");
    QTest::newRow("trojan ws") << trojan << 5 << u"singbox"_s << u"🇨🇦CA | trojan | @kingofilter | 7"_s
        << obj(R"({"type":"trojan","server":"104.16.123.175","server_port":2083,"password":"qG9K8AGnn9XH5jUqeFu96g",
            "transport":{"type":"ws","path":"/","headers":{"Host":"cdn13.cdn2cdn.com"}},
            "tls":{"enabled":true,"server_name":"cdn13.cdn2cdn.com"},"tag":"proxy"})");
    // An empty service name is still written, so the transport object keeps both of its keys.
    QTest::newRow("trojan grpc") << trojan << 9 << u"singbox"_s << u"🔒 TR-GRPC-TLS 🇩🇪 DE-95.164.68.116:443 📡 PING-091.18-MS"_s
        << obj(R"({"type":"trojan","server":"95.164.68.116","server_port":443,"password":"0453eb8b-8b3a-42c5-9040-cb1495279898",
            "transport":{"type":"grpc","service_name":""},"tls":{"enabled":true,"server_name":"cdn.appsflyer.com"},"tag":"proxy"})");
    // The percent-encoded alpn has to give the same list as the plain one in the first trojan row.
    QTest::newRow("trojan encoded alpn") << trojan << 10 << u"singbox"_s << u"🔒 TR-TCP-TLS 🇩🇪 DE-52.58.35.151:22222 📡 PING-091.29-MS"_s
        << obj(R"({"type":"trojan","server":"52.58.35.151","server_port":22222,"password":"telegram-id-directvpn",
            "tls":{"enabled":true,"server_name":"trojan.miwan.co.uk","alpn":["http/1.1"]},"tag":"proxy"})");
    const QString ss = u"subscriptions/epodonios_ss_decoded_selection.txt"_s;
    // A user-info that decodes to "uuid:" has a method (the uuid) as far as the link goes.
    QTest::newRow("ss uuid colon") << ss << 0 << u"singbox"_s << u"🇮🇹IT | 🟢 | ss | @DeamNet_Proxy | 1"_s
        << obj(R"({"type":"shadowsocks","server":"f41.maryam1500.top","server_port":2096,"method":"16747acc-95c8-44ba-9b66-3d8a0c035347",
            "password":"","tag":"proxy"})");
    // The host is expected without brackets, as in the trojan link with an IPv6 address.
    QTest::newRow("ss ipv6") << ss << 5 << u"singbox"_s << u"❔XX | 🟢 | ss | @ROMAX_VPN | 7"_s
        << obj(R"({"type":"shadowsocks","server":"2a12:5940:5237::2","server_port":7261,"method":"chacha20-ietf-poly1305",
            "password":"pZxiO94Uiy3g2ryGkUgVyq","tag":"proxy"})");
    QTest::newRow("ss none") << ss << 6 << u"singbox"_s << u"🔄 LATEST-UPDATE 📅 FRI-17-FARVARDIN-1403 🕑 07:17"_s
        << obj(R"({"type":"shadowsocks","server":"127.0.0.1","server_port":1080,"method":"none",
            "password":"aaccabb-baac-baca-bacd-cbabccbaacab","tag":"proxy"})");
    const QString head = u"subscriptions/epodonios_all_configs_head_selection.txt"_s;
    QTest::newRow("vless grpc tls") << head << 2 << u"singbox"_s << u"🇮🇷IR | 🔴 | vless | @EliV2ray | 3"_s
        << obj(R"({"type":"vless","server":"2.189.59.2","server_port":443,"uuid":"595aabd5-6924-4c59-bbd9-cf83dabe7ab6",
            "packet_encoding":"xudp","transport":{"type":"grpc","service_name":"Channel:@UnlimitedDev"},
            "tls":{"enabled":true,"server_name":"mci.unlimiteddev-vpn.Com.","utls":{"enabled":true,"fingerprint":"chrome"}},"tag":"proxy"})");
    // The query-like "?ed=80" belongs to the WebSocket path and is not cut off. The mixed case and
    // the trailing dot of the Host header are kept too, since lowering applies to the server
    // address only.
    QTest::newRow("vless ws odd id and path") << head << 4 << u"singbox"_s << u"🇸🇪SE | 🔴 | vless | @EliV2ray | 6"_s
        << obj(R"({"type":"vless","server":"tg.eliv2ray.io","server_port":80,"uuid":"--JOIN--ELiV2RAY-","packet_encoding":"xudp",
            "transport":{"type":"ws","path":"/@ELiV2RAY-ELiV2RAY-@ELiV2RAY,F1.V2ray.lV?ed=80","headers":{"Host":"f1.ELeNa-clOuDflARe.cOm."}},
            "tag":"proxy"})");
}

void TestSubscriptionParser::recordedProfiles() {
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(QString, engine);
    QFETCH(QString, name);
    QFETCH(QJsonObject, outbound);
    SORVANE_REQUIRE_REAL_FIXTURE(file);
    const SubscriptionParseResult r = SubscriptionParser::parse(fixtureText(file));
    // A failed QVERIFY leaves the function, so at() below is not reached with an index past the
    // end.
    QVERIFY(index < r.profiles.size());
    const NetworkProfile& p = r.profiles.at(index);
    QCOMPARE(p.engine, engine);
    QCOMPARE(p.name, name);
    QCOMPARE(QString::fromUtf8(QJsonDocument(entryOf(p)).toJson(QJsonDocument::Compact)),
             QString::fromUtf8(QJsonDocument(outbound).toJson(QJsonDocument::Compact)));
}

// The error column has three forms: empty for a file that parses, "any" for any failure, and
// otherwise the beginning of the message. An empty endpoint on a file that parses limits the check
// to name, tag and type.
void TestSubscriptionParser::wireguardFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");  // empty: parses
    QTest::addColumn<QJsonObject>("endpoint");
    const QJsonObject none;
    // Besides the values of the file, the entry holds fixed ones: system is false and the resolver
    // is "bootstrap". The network "::0/0" is kept as written, and a keepalive of 0 is written and
    // not dropped.
    QTest::newRow("working") << u"wireguard/wireguard-android_working.conf"_s << QString()
        << obj(R"({"type":"wireguard","tag":"wireguard","system":false,"private_key":"TFlmmEUC7V7VtiDYLKsbP5rySTKLIZq1yn8lMqK83wo=",
            "address":["192.0.2.2/32","2001:db8:ffff:ffff:ffff:ffff:ffff:ffff/128"],"domain_resolver":"bootstrap",
            "peers":[{"address":"192.0.2.1","port":51820,"public_key":"vBN7qyUTb5lJtWYJ8LhbPio1Z4RcyBPGnqFBGn6O6Qg=",
            "allowed_ips":["0.0.0.0/0","::0/0"],"persistent_keepalive_interval":0}]})");
    // The real message goes on with the offending value, which is why only its start is given.
    QTest::newRow("invalid number") << u"wireguard/wireguard-android_invalid-number.conf"_s << u"Неверное число: "_s << none;
    QTest::newRow("server side, no endpoint") << u"wireguard/sing-box_test_wireguard.conf"_s << u"У пира в .conf нет Endpoint"_s << none;
    QTest::newRow("missing section") << u"wireguard/wireguard-android_missing-section.conf"_s
                                     << u"any"_s << none;
    QTest::newRow("unknown attribute still reads") << u"wireguard/wireguard-android_unknown-attribute.conf"_s << QString() << QJsonObject();
    QTest::newRow("syntax error: empty endpoint") << u"wireguard/wireguard-android_syntax-error.conf"_s << u"У пира в .conf нет Endpoint"_s << none;
}

void TestSubscriptionParser::wireguardFiles() {
    QFETCH(QString, file);
    QFETCH(QString, error);
    QFETCH(QJsonObject, endpoint);
    SORVANE_REQUIRE_REAL_FIXTURE(file);
    const QString text = fixtureText(file);
    if (!error.isEmpty()) {
        const QString got = errorOf([&] { SubscriptionParser::parse(text); });
        QVERIFY2(got != u"no error"_s, qPrintable(file));
        // Only the start of the message is compared, so a row may leave out the value that follows
        // the colon.
        if (error != u"any"_s) QVERIFY2(got.startsWith(error), qPrintable(got));
        return;
    }
    const SubscriptionParseResult r = SubscriptionParser::parse(text);
    QCOMPARE(r.profiles.size(), 1);
    const NetworkProfile& p = r.profiles.first();
    QCOMPARE(p.name, u"WireGuard"_s);
    QCOMPARE(p.tag, u"wireguard"_s);
    QCOMPARE(p.type, u"wireguard"_s);
    QJsonObject got = entryOf(p);
    // Rows without an expected endpoint end here, after the name and type checks.
    if (endpoint.isEmpty()) return;
    // A tunnel file also yields a dns section, and queries without a more specific rule must go to
    // the server tagged "tunnel-dns".
    QCOMPARE(p.config.value(u"dns"_s).toObject().value(u"final"_s).toString(), u"tunnel-dns"_s);
    QCOMPARE(QString::fromUtf8(QJsonDocument(got).toJson(QJsonDocument::Compact)),
             QString::fromUtf8(QJsonDocument(endpoint).toJson(QJsonDocument::Compact)));
}

// Whole texts for parse(). When "error" is filled, documents() ignores the names and warnings of
// the row.
void TestSubscriptionParser::documents_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");  // or the one error message
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("error");
    auto b64 = [](const QString& s) { return QString::fromLatin1(s.toUtf8().toBase64()); };
    // The middle line has an unknown scheme. It must cost one warning and leave both neighbours
    // intact, however the text is wrapped.
    const QString three = u"trojan://a@h1#one\nfoo://x\ntrojan://b@h2#two"_s;
    QTest::newRow("base64 of three links, one broken") << b64(three) << QStringList{u"one"_s, u"two"_s} << QStringList{warn(u"foo"_s)} << QString();
    QTest::newRow("base64 in base64") << b64(b64(three)) << QStringList{u"one"_s, u"two"_s} << QStringList{warn(u"foo"_s)} << QString();
    // Two layers of Base64 open and five do not, so the unwrapping is bounded. These rows do not
    // fix the exact limit between them.
    QTest::newRow("five layers") << b64(b64(b64(b64(b64(three))))) << QStringList{} << QStringList{}
                                 << u"Неизвестный формат подписки. Нужны ссылки, Base64, sing-box JSON, Clash YAML или .conf"_s;
    // The byte order mark has to go before the text can be seen as JSON. The object has no tag, so
    // the profile is named after its type.
    QTest::newRow("bom then json") << (QChar(0xFEFF) + u"{\"type\":\"socks\",\"server\":\"h\",\"server_port\":1}"_s)
                                   << QStringList{u"socks"_s} << QStringList{} << QString();
    QTest::newRow("html") << u"  <html><body>blocked</body></html>"_s << QStringList{} << QStringList{}
                          << u"Подписка пуста или вернула HTML вместо серверов"_s;
    // A mark and blanks alone count as empty and share the message with an HTML page.
    QTest::newRow("empty") << QString(QChar(0xFEFF)) + u"  \n"_s << QStringList{} << QStringList{} << u"Подписка пуста или вернула HTML вместо серверов"_s;
    // Comment lines are skipped without a warning, even if they look like links. The text is not
    // empty, so the message differs from that of the row above.
    QTest::newRow("comments only") << u"# a://b\n#x://y"_s << QStringList{} << QStringList{} << u"Серверы не найдены"_s;
    // With no server to return, the only warning becomes the error itself. Beside a good link the
    // same line would stay a warning.
    QTest::newRow("only an unknown scheme") << u"foo://bar"_s << QStringList{} << QStringList{} << warn(u"foo"_s);
    // The port is not a number, so the line cannot be read as a link and the warning uses the word
    // for "unknown" in place of a scheme.
    QTest::newRow("unreadable line") << u"trojan://p@h#a\nx://h:bad"_s << QStringList{u"a"_s} << QStringList{warn(u"неизвестный"_s)} << QString();
    // Windows line ends and blank lines are accepted, and a repeated link disappears without a
    // warning.
    QTest::newRow("duplicate links") << u"trojan://a@h#n\r\n\r\ntrojan://a@h#n"_s << QStringList{u"n"_s} << QStringList{} << QString();
    QTest::newRow("warnings are kept twice") << u"foo://a\ntrojan://a@h#n\nfoo://a"_s << QStringList{u"n"_s}
                                             << QStringList{warn(u"foo"_s), warn(u"foo"_s)} << QString();
    QTest::newRow("not base64") << u"@@@@"_s << QStringList{} << QStringList{}
                                << u"Неизвестный формат подписки. Нужны ссылки, Base64, sing-box JSON, Clash YAML или .conf"_s;
    // An element that is not an object costs one warning, and the rest of the list is still read.
    QTest::newRow("json scalar list") << u"[1, {\"type\":\"http\",\"tag\":\"t\",\"server\":\"h\"}]"_s << QStringList{u"t"_s}
                                      << QStringList{u"Один JSON-профиль не удалось прочитать"_s} << QString();
    QTest::newRow("json empty list") << u"[]"_s << QStringList{} << QStringList{} << u"JSON не содержит серверов"_s;
    // One server without a tag refuses the whole document, although "a" is tagged. Profiles of a
    // full configuration point at their server by tag, so an untagged one could not be addressed.
    QTest::newRow("full config without a tag") << u"{\"outbounds\":[{\"type\":\"direct\",\"tag\":\"d\"},{\"type\":\"vless\",\"tag\":\"a\"},{\"type\":\"vless\"}]}"_s
                                               << QStringList{} << QStringList{} << u"В полной конфигурации нужны теги серверов"_s;
    // A direct outbound is not a server, so the document counts as having none. The Xray row below
    // says the same for "freedom".
    QTest::newRow("full config without servers") << u"{\"outbounds\":[{\"type\":\"direct\",\"tag\":\"d\"}]}"_s << QStringList{}
                                                 << QStringList{} << u"В JSON нет выходящих серверов"_s;
    QTest::newRow("xray without servers") << u"{\"outbounds\":[{\"protocol\":\"freedom\"}]}"_s << QStringList{} << QStringList{}
                                          << u"В Xray JSON нет серверов"_s;
    QTest::newRow("conf with interface but no peer falls to base64") << u"[Interface]\nPrivateKey = abc\n"_s << QStringList{}
        << QStringList{} << u"other"_s;
    // The name keeps the word "masque" from the document, although engineDocuments() shows that
    // the type itself is renamed.
    QTest::newRow("json link") << (u"json://"_s + b64(u"{\"type\":\"masque\",\"server\":\"m\"}"_s)) << QStringList{u"masque"_s}
                               << QStringList{} << QString();
}

void TestSubscriptionParser::documents() {
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QStringList, warnings);
    QFETCH(QString, error);
    if (!error.isEmpty()) {
        const QString got = errorOf([&] { SubscriptionParser::parse(text); });
        if (error == u"other"_s) QVERIFY2(got != u"no error"_s, qPrintable(got));
        else QCOMPARE(got, error);
        return;
    }
    const SubscriptionParseResult r = SubscriptionParser::parse(text);
    QStringList got;
    for (const NetworkProfile& p : r.profiles) got << p.name;
    // The order counts too: profiles must come out in the order of the text.
    QCOMPARE(got, names);
    QCOMPARE(r.warnings, warnings);
}

void TestSubscriptionParser::engineDocuments() {
    // A single masque object is renamed and lands in "endpoints".
    const NetworkProfile masque = SubscriptionParser::parse(u"{\"type\":\"masque\",\"server\":\"m\"}"_s).profiles.first();
    QCOMPARE(masque.type, u"masque-client"_s);
    QVERIFY(masque.config.contains(u"endpoints"_s));

    // A full sing-box configuration: both servers share the one document, named after their tags.
    const SubscriptionParseResult full = SubscriptionParser::parse(
        u"{\"dns\":{},\"outbounds\":[{\"type\":\"direct\",\"tag\":\"d\"},{\"type\":\"block\",\"tag\":\"b\"},"
        "{\"type\":\"vless\",\"tag\":\"a\",\"server\":\"h\"}],\"endpoints\":[{\"type\":\"wireguard\",\"tag\":\"w\"}]}"_s);
    QCOMPARE(full.profiles.size(), 2);
    QCOMPARE(full.profiles[0].name, u"a"_s);
    QCOMPARE(full.profiles[1].tag, u"w"_s);
    // The documents are equal, so the tag alone tells which server a profile selects.
    QCOMPARE(full.profiles[0].config, full.profiles[1].config);
    QVERIFY(full.profiles[0].config.contains(u"dns"_s));

    // Xray: untagged servers are numbered, in the document too.
    const SubscriptionParseResult xray = SubscriptionParser::parse(
        u"{\"outbounds\":[{\"protocol\":\"vless\",\"settings\":{\"vnext\":[{\"address\":\"a\",\"port\":1}]}},"
        "{\"protocol\":\"freedom\"},{\"protocol\":\"trojan\",\"settings\":{\"servers\":[{\"address\":\"b\",\"port\":2}]}}]}"_s);
    QCOMPARE(xray.profiles.size(), 2);
    QCOMPARE(xray.profiles[0].tag, u"xray-proxy-0"_s);
    // Numbers count servers and not positions. The trojan outbound is third in the list, but
    // "freedom" before it is skipped, so it gets 1 and not 2.
    QCOMPARE(xray.profiles[1].tag, u"xray-proxy-1"_s);
    QCOMPARE(xray.profiles[1].type, u"Xray trojan"_s);
    QCOMPARE(xray.profiles[0].engine, u"xray"_s);
    const QJsonArray outbounds = xray.profiles[1].config.value(u"outbounds"_s).toArray();
    // The given tags must also stand in the stored document, or the profile's tag would point at
    // nothing. Positions 0 and 2 are checked, the two servers around "freedom".
    QCOMPARE(outbounds[0].toObject().value(u"tag"_s).toString(), u"xray-proxy-0"_s);
    QCOMPARE(outbounds[2].toObject().value(u"tag"_s).toString(), u"xray-proxy-1"_s);
    // For a server out of an Xray document the id comes from the engine, the generated name and a
    // short record of type, address and port, not from the full outbound.
    QCOMPARE(xray.profiles[1].id,
             NetworkProfile::idFor(u"xray"_s, u"xray-proxy-1"_s,
                                   obj(R"({"type":"Xray trojan","server":"b","server_port":2})")));

    // The recorded engine examples: strict JSON parses; JSONC is refused by the JSON reader, and
    // without its comments reads as its documents say.
    // The recorded hysteria2 example leaves its only server untagged: a full configuration needs tags.
    const QString hy2 = u"subscriptions/singbox_examples_hysteria2_client.json"_s;
    // A missing recording only leaves out this one check, while the two recordings below are
    // needed together.
    if (!sorvane::test::realFixture(hy2).isEmpty())
        QCOMPARE(errorOf([&] { SubscriptionParser::parse(fixtureText(hy2)); }), u"В полной конфигурации нужны теги серверов"_s);
    const QString reality = u"subscriptions/singbox_examples_vless_reality_client.jsonc"_s;
    const QString xrayFile = u"subscriptions/xray_examples_vless_vision_reality_client.jsonc"_s;
    // QSKIP leaves the function, so these checks stand last and everything above has already run.
    if (sorvane::test::realFixture(reality).isEmpty() || sorvane::test::realFixture(xrayFile).isEmpty())
        QSKIP("recorded engine examples missing");
    QVERIFY(errorOf([&] { SubscriptionParser::parse(fixtureText(reality)); }) != u"no error"_s);
    const SubscriptionParseResult sb = SubscriptionParser::parse(withoutComments(fixtureText(reality)));
    QCOMPARE(sb.profiles.size(), 1);
    QCOMPARE(sb.profiles[0].type, u"vless"_s);
    QCOMPARE(sb.profiles[0].engine, u"singbox"_s);
    const SubscriptionParseResult xr = SubscriptionParser::parse(withoutComments(fixtureText(xrayFile)));
    QCOMPARE(xr.profiles.size(), 1);
    QCOMPARE(xr.profiles[0].engine, u"xray"_s);
    QCOMPARE(xr.profiles[0].type, u"Xray vless"_s);
}

void TestSubscriptionParser::clashRecorded() {
    const QString file = u"subscriptions/clash_mihomo_docs_config.yaml"_s;
    SORVANE_REQUIRE_REAL_FIXTURE(file);
    const SubscriptionParseResult r = SubscriptionParser::parse(fixtureText(file));
    // 31 proxies: ssr, wireguard, the plugin, dialer-proxy and h2/http-network ones are left for sing-box JSON.
    QCOMPARE(r.profiles.size(), 24);
    // 24 profiles and 7 warnings add up to the 31 proxies, so none of them vanishes silently.
    QCOMPARE(r.warnings.size(), 7);
    QCOMPARE(r.profiles[0].name, u"socks"_s);
    QCOMPARE(entryOf(r.profiles[0]), obj(R"({"type":"socks","server":"server","server_port":443,"version":"5","tag":"proxy"})"));
    QCOMPARE(entryOf(r.profiles[1]), obj(R"({"type":"http","server":"server","server_port":443,"tag":"proxy"})"));
    // Looks a proxy up by name, so the checks below do not depend on its position. An unknown name
    // gives an empty object, which fails the comparison.
    const auto named = [&](const QString& name) {
        for (const NetworkProfile& p : r.profiles)
            if (p.name == name) return entryOf(p);
        return QJsonObject();
    };
    // Unlike a VLESS share link, a Clash entry gets no packet encoding added.
    QCOMPARE(named(u"vless-reality-vision"_s), obj(R"({"type":"vless","server":"server","server_port":443,"uuid":"uuid",
        "flow":"xtls-rprx-vision","tls":{"enabled":true,"server_name":"www.microsoft.com",
        "utls":{"enabled":true,"fingerprint":"chrome"},"reality":{"enabled":true,"public_key":"xxx","short_id":"xxx"}},"tag":"proxy"})"));
    QCOMPARE(named(u"vless-reality-grpc"_s), obj(R"({"type":"vless","server":"server","server_port":443,"uuid":"uuid",
        "tls":{"enabled":true,"server_name":"testingcf.jsdelivr.net","utls":{"enabled":true,"fingerprint":"chrome"},
        "reality":{"enabled":true,"public_key":"CrrQSjAG_YkHLwvM2M-7XkKJilgL5upBKCp0od0tLhE","short_id":"10f897e26c4b9478"}},
        "transport":{"type":"grpc","service_name":"grpc"},"tag":"proxy"})"));
    // The warning is the same for each refused proxy and names neither the proxy nor the reason.
    for (const QString& w : r.warnings) QCOMPARE(w, u"Один Clash-профиль требует экспорта в sing-box JSON"_s);
    QStringList types;
    for (const NetworkProfile& p : r.profiles) {
        types << p.type;
        QCOMPARE(p.tag, u"proxy"_s);
        QVERIFY2(p.type != u"wireguard"_s, "wireguard proxies are rejected");
    }
    // At least one profile of each type has to come through, whatever its position. The type is
    // passed as the message to show which one is missing.
    for (const char* type : {"shadowsocks", "vmess", "vless", "trojan", "hysteria2", "tuic"})
        QVERIFY2(types.contains(QLatin1String(type)), type);
}

void TestSubscriptionParser::clashCases() {
    // The raw string starts its lines at the margin because YAML reads indentation as structure.
    // The four proxies mix block and flow style: the first and last can be converted, while the
    // WireGuard one and the VLESS one over h2 cannot.
    const QString text = uR"(mixed-port: 7890
proxies:
  - name: "ss1"
    type: ss
    server: s.example
    port: 8388
    cipher: aes-128-gcm
    password: "pw"
  - {name: wg, type: wireguard, server: w.example, port: 51820}
  - name: v-h2
    type: vless
    server: v.example
    port: 443
    uuid: u
    network: h2
  - name: vm
    type: vmess
    server: m.example
    port: "443"
    uuid: id
    alterId: 0
    cipher: auto
    tls: true
    servername: sni.example
    skip-cert-verify: true
    network: ws
    ws-opts: {path: /p, headers: {Host: cdn.example}}
)"_s;
    const SubscriptionParseResult r = SubscriptionParser::parse(text);
    QCOMPARE(r.profiles.size(), 2);
    // Two equal warnings, one for each refused proxy.
    QCOMPARE(r.warnings, QStringList(2, u"Один Clash-профиль требует экспорта в sing-box JSON"_s));
    QCOMPARE(entryOf(r.profiles[0]), obj(R"({"type":"shadowsocks","server":"s.example","server_port":8388,"method":"aes-128-gcm",
        "password":"pw","tag":"proxy"})"));
    QCOMPARE(entryOf(r.profiles[1]), obj(R"({"type":"vmess","server":"m.example","server_port":"443","method":"auto","uuid":"id",
        "alter_id":0,"security":"auto","tls":{"enabled":true,"server_name":"sni.example","insecure":true},
        "transport":{"type":"ws","path":"/p","headers":{"Host":"cdn.example"}},"tag":"proxy"})"));
    // skip-cert-verify has to reach the place skipsCertificateCheck() looks at, so the mark works
    // for Clash servers as well as for links.
    QVERIFY(skipsCertificateCheck(r.profiles[1]));
}

void TestSubscriptionParser::yamlAliasBombRefused() {
    // Nine levels of ten aliases: a billion strings from a text of a few hundred bytes.
    QString text = u"a0: &a0 [\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\",\"lol\"]\n"_s;
    // Each level is a list of ten aliases to the level before. a0 stands for 10 strings, a1 for
    // 100, and a9 for 10 to the power of 10, while the text grows by just one short line per
    // level.
    for (int level = 1; level <= 9; ++level) {
        QStringList refs(10, u"*a"_s + QString::number(level - 1));
        // Both "%1" marks take the level and "%2" the joined aliases, so level 1 reads "a1: &a1
        // [*a0,*a0,...]".
        text += u"a%1: &a%1 [%2]\n"_s.arg(level).arg(refs.join(u','));
    }
    // The last level is used as a proxy entry, so the expansion lies in the part the parser has to
    // read.
    text += u"proxies:\n  - *a9\n"_s;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(errorOf([&] { SubscriptionParser::parse(text); }), u"Подписка слишком большая или вложенная"_s);
    // The right message alone could also come after a long expansion, so the time is limited too.
    // The bound is generous to leave room for slow machines.
    QVERIFY2(timer.elapsed() < 30000, "the aliases were expanded");
    // Deep flow nesting is refused before the YAML reader recurses into it.
    QCOMPARE(errorOf([&] { SubscriptionParser::parse(u"proxies: "_s + QString(100000, u'[')); }),
             u"Подписка слишком большая или вложенная"_s);
}

void TestSubscriptionParser::decode64_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");  // "!" for an error
    // Blanks and line breaks are dropped, also inside the text. "_" is the URL-safe form of "/",
    // and the six characters left have no padding, so this row needs all three allowances at once.
    QTest::newRow("url-safe with spaces") << u"  0J_Q\n sA"_s << u"Па"_s;
    QTest::newRow("plain") << u"aGVsbG8="_s << u"hello"_s;
    QTest::newRow("missing padding") << u"aGVsbG8"_s << u"hello"_s;
    // "%3D" is an escaped "=", as found in text copied out of a link.
    QTest::newRow("percent-escaped padding") << u"aGVsbG8%3D"_s << u"hello"_s;
    // Five characters are one group of four and one left over. A single character carries 6 bits,
    // less than a byte, so no padding can complete it.
    QTest::newRow("length 4n+1") << u"aGVsb"_s << u"!"_s;
    // A foreign character must be an error. Qt's plain Base64 reader skips such characters by
    // default and would return a wrong text.
    QTest::newRow("other characters") << u"aGV*bG8="_s << u"!"_s;
    // The Base64 itself is valid here, but its single byte is not UTF-8. This has to fail instead
    // of giving a replacement character.
    QTest::newRow("bad utf-8") << u"/w=="_s << u"!"_s;
}

void TestSubscriptionParser::decode64() {
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    if (decoded == u"!"_s) {
        QVERIFY(errorOf([&] { SubscriptionParser::decode64(text); }) != u"no error"_s);
        return;
    }
    QCOMPARE(SubscriptionParser::decode64(text), decoded);
}

// Covers the mark for servers whose certificate is not checked, and details of links and tunnel
// files that the tables leave out.
void TestSubscriptionParser::certificateMarkAndMendedSlips() {
    QVERIFY(skipsCertificateCheck(SubscriptionParser::link(u"hy2://p@h?insecure=1"_s)));
    QVERIFY(skipsCertificateCheck(SubscriptionParser::link(u"trojan://p@h?allowInsecure=1"_s)));
    // The same request in an Xray profile sits in other fields, so the mark must understand both
    // layouts.
    QVERIFY(skipsCertificateCheck(SubscriptionParser::link(u"vless://u@h?type=xhttp&security=tls&allowInsecure=1"_s)));
    // TLS alone does not set the mark, only an explicit request in the link does.
    QVERIFY(!skipsCertificateCheck(SubscriptionParser::link(u"trojan://p@h?sni=x"_s)));
    // Xray links that differ only in their user id stay two servers.
    const SubscriptionParseResult two =
        SubscriptionParser::parse(u"vless://id-a@x.example?type=xhttp#X\nvless://id-b@x.example?type=xhttp#X"_s);
    // Name, host and transport are equal, so the user id must count when duplicates are dropped,
    // or the second account would be lost.
    QCOMPARE(two.profiles.size(), 2);
    // "[Peer] # home" is still a peer section.
    const SubscriptionParseResult conf = SubscriptionParser::parse(
        u"[Interface]\nPrivateKey = k\nAddress = 10.0.0.2/32, fd00::2/128\nJc = 4\nJmin = 40\nDNS = 1.1.1.1, 8.8.8.8\n"
        "[Peer] # home\nPublicKey = p\nEndpoint = [2001:db8::1]:51820\n"_s);
    // The reference points into conf, which therefore has to stay a named local for as long as p
    // is used.
    const NetworkProfile& p = conf.profiles.first();
    // The Jc and Jmin keys change the name, a file without such keys is called "WireGuard".
    QCOMPARE(p.name, u"AmneziaWG"_s);
    const QJsonObject endpoint = entryOf(p);
    QCOMPARE(endpoint.value(u"peers"_s).toArray().size(), 1);
    // The endpoint is cut after the closing bracket, not at the first colon, so the whole IPv6
    // address survives without brackets or port.
    QCOMPARE(endpoint.value(u"peers"_s).toArray()[0].toObject().value(u"address"_s).toString(), u"2001:db8::1"_s);
    QCOMPARE(endpoint.value(u"address"_s).toArray(), (QJsonArray{u"10.0.0.2/32"_s, u"fd00::2/128"_s}));
    QCOMPARE(endpoint.value(u"amnezia_wg"_s).toObject(), obj(R"({"jc":4,"jmin":40})"));
    QCOMPARE(endpoint.value(u"domain_resolver"_s).toString(), u"bootstrap"_s);
    // The first address of the DNS line is expected in the second entry of the server list, so the
    // order of that list matters here.
    QCOMPARE(p.config.value(u"dns"_s).toObject().value(u"servers"_s).toArray()[1].toObject().value(u"server"_s).toString(),
             u"1.1.1.1"_s);
}

// Runs with a core application only, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSubscriptionParser)
#include "tst_subscription_parser.moc"
