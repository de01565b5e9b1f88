/*
 * Checks how a network profile gets its id, how it is written to and read from JSON, and what
 * engine configuration it yields for a local port. One test class covers the identity text, the
 * hash and the stored form, the other the sing-box and Xray documents made by engineConfig().
 * Inputs and expected values are mostly JSON literals that go through object() and are compared as
 * parsed values, or as exact bytes where the text itself matters. The main function at the end
 * runs both classes and joins their results into one exit code.
 */
#include "core/network_profile/network_profile.h"
#include "core/network_profile/routing_errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QCoreApplication>
#include <QTest>

using sorvane::network::NetworkProfile;

namespace {

// Malformed text, or a top level that is no object, gives an empty object and no error, so a
// typing slip in a literal shows up only as a failed comparison. Key order in a literal doesn't
// matter, since QJsonObject sorts its keys.
QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

}  // namespace

// Covers the id, the stored form and the kinds of value that are refused. Functions ending in
// _data supply the rows for the function of the same name.
class TestNetworkProfile : public QObject {
    Q_OBJECT
private slots:
    // Each id was computed by hand from the identity text (printf '%s' TEXT | sha256sum).
    void idIsByteExact_data() {
        // "outbound" is the input, "identity" the exact text that is hashed and "id" the hash in
        // hex. Checking text and hash apart tells whether a failure lies in building the text or
        // in hashing it.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("outbound");
        QTest::addColumn<QByteArray>("identity");
        QTest::addColumn<QString>("id");

        // The identity is a list of eight places: engine, name, type, server, port, user name,
        // uuid and peer addresses. What is absent becomes null, here the user name and the peers.
        // The password and the tls block are in the outbound but not in the identity.
        QTest::newRow("vless outbound")
            << "singbox" << "Server 1"
            << QByteArray(R"({"type":"vless","server":"example.com","server_port":443,"password":"p",)"
                          R"("uuid":"b831381d-6324-4d53-ad4f-8cda48b30811","tls":{"enabled":true}})")
            << QByteArray(R"(["singbox","Server 1","vless","example.com",443,null,"b831381d-6324-4d53-ad4f-8cda48b30811",null])")
            << "947ac5465cc5754a979d4a99669c20e3660b696d4c923c3f18141d549c226d42";
        // The last place holds the peers' addresses in the order given, and the public key is left
        // out. Swapping the two peers would therefore change the id.
        QTest::newRow("wireguard peers in order")
            << "singbox" << "WireGuard"
            << QByteArray(R"({"type":"wireguard","private_key":"k","peers":[{"address":"10.0.0.2/32","public_key":"a"},)"
                          R"({"address":"fd00::2/128"}]})")
            << QByteArray(R"(["singbox","WireGuard","wireguard",null,null,null,null,["10.0.0.2/32","fd00::2/128"]])")
            << "9d13654319d7bc2778168ece4717bae194de96528f1fd3562d2c43a214fe41bc";
        // Only the quotation mark, the reverse solidus and control characters are escaped; a port
        // given as a string stays a string.
        QTest::newRow("escapes and string port")
            << "singbox" << QString::fromUtf8("Сервер \"1\"\\ \n\t\x01/é")
            << QByteArray(R"({"type":"socks","server":"::1","server_port":"1080","username":"user"})")
            << QByteArray("[\"singbox\",\"\xd0\xa1\xd0\xb5\xd1\x80\xd0\xb2\xd0\xb5\xd1\x80 \\\"1\\\"\\\\ \\n\\t\\u0001/\xc3\xa9\","
                          "\"socks\",\"::1\",\"1080\",\"user\",null,null]")
            << "f668a17d80204bc3c9314e31084c1c27be7ea647fea75d0ef6f62152d89fec52";
        // A real number stays a real number.
        QTest::newRow("xray real port")
            << "xray" << "DE"
            << QByteArray(R"({"type":"Xray VLESS","server":"de.example.net","server_port":443.5,"uuid":"u"})")
            << QByteArray(R"(["xray","DE","Xray VLESS","de.example.net",443.5,null,"u",null])")
            << "ebf5de8bbfa833a6d8dd2448630a106a565dc69acce47039bcf6898719de7b57";
        // A peer without an address still takes its place, as [null], which differs from the plain
        // null of an outbound with no peers. An empty name stays an empty text and does not become
        // null.
        QTest::newRow("peer without address")
            << "singbox" << "" << QByteArray(R"({"type":"http","peers":[{"public_key":"a"}]})")
            << QByteArray(R"(["singbox","","http",null,null,null,null,[null]])")
            << "060af8c966925ef677293ed8147b3817ce423ba6616a82112a45b51fd529c35f";
    }
    void idIsByteExact() {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        QFETCH(QByteArray, outbound);
        QFETCH(QByteArray, identity);
        QFETCH(QString, id);
        // The same map goes to identityText() and to create(), so the text compared here and the
        // id compared below come from one input.
        const QJsonObject identityMap = object(outbound.constData());
        QCOMPARE(NetworkProfile::identityText(engine, name, identityMap), identity);
        const NetworkProfile profile = NetworkProfile::create(name, QJsonObject{{"outbounds", QJsonArray{identityMap}}},
                                                              QStringLiteral("proxy"), identityMap, engine);
        QCOMPARE(profile.id, id);
        QCOMPARE(profile.type, identityMap.value("type").toString());
        QCOMPARE(profile.engine, engine);
    }

    // The two profiles differ in password, transport, configuration and tag yet share an id. A
    // change of name or engine alone gives another one. Code that looks profiles up by id must
    // expect two that differ only in such details to collide.
    void idIgnoresWhatIsOutsideTheIdentity() {
        const QJsonObject a = object(R"({"type":"trojan","server":"h","server_port":443,"password":"one",
                                          "transport":{"type":"ws"},"tls":{"enabled":true}})");
        // A QJsonObject is a value, so the edits to b leave a as it was.
        QJsonObject b = a;
        b["password"] = "two";
        b.remove("transport");
        const NetworkProfile first = NetworkProfile::create("n", QJsonObject{{"dns", 1}}, "proxy", a);
        const NetworkProfile second = NetworkProfile::create("n", QJsonObject{}, "other", b);
        QCOMPARE(first.id, second.id);
        QVERIFY(NetworkProfile::create("n2", QJsonObject{}, "proxy", a).id != first.id);
        QVERIFY(NetworkProfile::create("n", QJsonObject{}, "proxy", a, "xray").id != first.id);
    }

    // A number as the type and a missing type are refused alike, since neither is a text.
    void createRejectsANonStringType() {
        QVERIFY_THROWS_EXCEPTION(sorvane::network::TypeError,
                                 NetworkProfile::create("n", {}, "proxy", object(R"({"type":5})")));
        QVERIFY_THROWS_EXCEPTION(sorvane::network::TypeError, NetworkProfile::create("n", {}, "proxy", {}));
    }

    void jsonRoundTripKeepsOrderAndId() {
        const NetworkProfile profile = NetworkProfile::create(
            "Node", object(R"({"outbounds":[{"type":"vless","tag":"proxy"}]})"), "proxy",
            object(R"({"type":"vless","server":"s"})"));
        const QByteArray text = profile.toJsonText();
        // The id lies between the checked start and end, so the text is matched from both sides
        // without repeating a hash. The outer keys have a fixed order that is not alphabetical,
        // while the keys inside "config" come out sorted: "type","tag" goes in and "tag","type"
        // comes out.
        QVERIFY2(text.startsWith(R"({"engine":"singbox","id":")"), text);
        QVERIFY2(text.endsWith(R"(","name":"Node","type":"vless","config":{"outbounds":[{"tag":"proxy","type":"vless"}]},"tag":"proxy"})"),
                 text);
        const NetworkProfile back = NetworkProfile::fromJson(QJsonDocument::fromJson(text).object());
        // Compares whole profiles, so a field that equality covers and the text loses would show
        // here.
        QCOMPARE(back, profile);

        // The id is taken as stored, not recomputed.
        QJsonObject stored = QJsonDocument::fromJson(text).object();
        stored["id"] = "kept";
        // A stored profile without an engine reads as sing-box, and the null set further down
        // counts as missing too. A number in that place is an error, as a row of
        // fromJsonRejectsWrongKinds_data() shows.
        stored.remove("engine");
        const NetworkProfile read = NetworkProfile::fromJson(stored);
        QCOMPARE(read.id, QStringLiteral("kept"));
        QCOMPARE(read.engine, QStringLiteral("singbox"));
        stored["engine"] = QJsonValue::Null;
        QCOMPARE(NetworkProfile::fromJson(stored).engine, QStringLiteral("singbox"));
    }

    // Each row spoils one key of an otherwise complete object, so the exception can only come from
    // that key. No row leaves out the engine, because that is allowed.
    void fromJsonRejectsWrongKinds_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("config missing") << QByteArray(R"({"id":"i","name":"n","type":"t","tag":"p"})");
        QTest::newRow("config a list") << QByteArray(R"({"id":"i","name":"n","type":"t","tag":"p","config":[]})");
        QTest::newRow("id a number") << QByteArray(R"({"id":1,"name":"n","type":"t","tag":"p","config":{}})");
        QTest::newRow("tag missing") << QByteArray(R"({"id":"i","name":"n","type":"t","config":{}})");
        QTest::newRow("engine a number") << QByteArray(R"({"engine":2,"id":"i","name":"n","type":"t","tag":"p","config":{}})");
    }
    void fromJsonRejectsWrongKinds() {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(sorvane::network::TypeError, NetworkProfile::fromJson(object(json.constData())));
    }
};

// The engine documents.
class TestEngineConfig : public QObject {
    Q_OBJECT
private slots:
    void singBoxKeepsOnlyTheLocalInboundAndRoute() {
        const QJsonObject document = object(R"({
            "log": {"level": "debug"},
            "dns": {"servers": [{"address": "1.1.1.1"}]},
            "inbounds": [{"type": "tun", "tag": "tun-in"}, {"type": "mixed", "listen": "0.0.0.0", "listen_port": 2080}],
            "outbounds": [{"type": "vless", "tag": "node-a"}, {"type": "direct", "tag": "direct"}],
            "route": {"rules": [{"domain": "x", "outbound": "direct"}], "final": "direct",
                      "auto_detect_interface": true, "default_interface": "eth0", "rule_set": [{"tag": "geo"}]},
            "experimental": {"clash_api": {}}, "services": [], "certificate": {}})");
        // The tag "node-a" differs from the document's final outbound "direct", so the route check
        // below proves that the target comes from the profile.
        const NetworkProfile profile = NetworkProfile::create("A", document, "node-a", object(R"({"type":"vless"})"));
        const QJsonObject config = profile.engineConfig(40111);
        QCOMPARE(config.value("log").toObject(), object(R"({"disabled":true})"));
        QCOMPARE(config.value("inbounds").toArray(),
                 QJsonArray{object(R"({"type":"mixed","tag":"sorvane-in","listen":"127.0.0.1","listen_port":40111,
                                       "set_system_proxy":false})")});
        // Of the old route only rule_set is left. The old rules, which could send traffic to
        // "direct", and the interface settings are gone, and both "final" and the single rule name
        // the profile's tag.
        QCOMPARE(config.value("route").toObject(),
                 object(R"({"final":"node-a","rule_set":[{"tag":"geo"}],
                            "rules":[{"inbound":["sorvane-in"],"action":"route","outbound":"node-a"}]})"));
        // Outbounds and DNS pass through unchanged, including the outbounds the new route no
        // longer names.
        QCOMPARE(config.value("outbounds"), document.value("outbounds"));
        QCOMPARE(config.value("dns"), document.value("dns"));
        for (const char* removed : {"experimental", "services", "certificate"}) QVERIFY(!config.contains(removed));
        // toVariant() gives LongLong for a number held as an integer, so a port stored as text
        // would fail here.
        QCOMPARE(config.value("inbounds").toArray().first().toObject().value("listen_port").toVariant().typeId(),
                 QMetaType::LongLong);
        // The stored document is untouched.
        QCOMPARE(profile.config, document);
    }

    // A profile may consist of an endpoint alone. The route is then built from nothing, and its
    // target "wg" is the tag of an endpoint, not of an outbound.
    void singBoxWithoutRouteOrOutbounds() {
        const NetworkProfile profile =
            NetworkProfile::create("W", object(R"({"endpoints":[{"type":"wireguard","tag":"wg"}]})"), "wg",
                                   object(R"({"type":"wireguard"})"));
        const QJsonObject config = profile.engineConfig(1080);
        QCOMPARE(config.value("route").toObject(),
                 object(R"({"final":"wg","rules":[{"inbound":["sorvane-in"],"action":"route","outbound":"wg"}]})"));
        // toArray() turns a missing key into an empty list too, so this holds whether the key is
        // absent or holds an empty list.
        QCOMPARE(config.value("outbounds").toArray(), QJsonArray{});
        QCOMPARE(config.value("endpoints").toArray(),
                 QJsonArray{object(R"({"type":"wireguard","tag":"wg","system":false,"on_demand":true})")});
    }

    // "system" is forced to false for each accepted kind, even where the input says true, while
    // "on_demand" is added for the client kinds and not for "other".
    void endpointsAreAdjustedOrRefused_data() {
        QTest::addColumn<QByteArray>("endpoints");
        QTest::addColumn<QByteArray>("expected");  // the adjusted list, or the failure text
        QTest::newRow("on demand kinds")
            << QByteArray(R"([{"type":"openvpn-client"},{"type":"openconnect"},{"type":"masque-client"},{"type":"other","system":true}])")
            << QByteArray(R"([{"type":"openvpn-client","system":false,"on_demand":true},{"type":"openconnect","system":false,"on_demand":true},)"
                          R"({"type":"masque-client","system":false,"on_demand":true},{"type":"other","system":false}])");
        // One server endpoint refuses the whole profile, although the first entry would be
        // accepted by itself.
        QTest::newRow("server endpoint") << QByteArray(R"([{"type":"wireguard"},{"type":"wireguard-server"}])")
                                         << QByteArray("FormatException: Нужен клиентский профиль, а не VPN-сервер");
        QTest::newRow("tailscale")
            << QByteArray(R"([{"type":"tailscale"}])")
            << QByteArray("FormatException: Tailscale требует отдельного входа в аккаунт; импорт готовой сессии не поддерживается");
        // This row and the next give a wrong kind of value, which ends in a TypeError and not in a
        // RoutingError with a text to show.
        QTest::newRow("type not a text") << QByteArray(R"([{"type":7}])") << QByteArray("type error");
        QTest::newRow("not a list") << QByteArray(R"({"type":"wireguard"})") << QByteArray("type error");
    }
    void endpointsAreAdjustedOrRefused() {
        QFETCH(QByteArray, endpoints);
        QFETCH(QByteArray, expected);
        // The fields are set directly, because engineConfig() is tested here with just a tag and a
        // configuration; create() would also demand an identity map with a type.
        NetworkProfile profile;
        profile.tag = "proxy";
        profile.config = object("{\"endpoints\":" + endpoints + "}");
        // A row passes by one of three ways: the adjusted list, a TypeError or a RoutingError with
        // the expected text. If a row that expects a failure returned normally, its text would not
        // parse as JSON and the comparison would fail.
        try {
            const QJsonObject config = profile.engineConfig(1);
            QCOMPARE(QJsonDocument(config.value("endpoints").toArray()).toJson(QJsonDocument::Compact),
                     QJsonDocument::fromJson(expected).toJson(QJsonDocument::Compact));
        } catch (const sorvane::network::TypeError&) {
            QCOMPARE(expected, QByteArray("type error"));
        } catch (const sorvane::network::RoutingError& error) {
            QCOMPARE(error.shownText().toUtf8(), expected);
        }
    }

    // Unlike the sing-box route, the routing section is replaced as a whole: "IPIfNonMatch"
    // becomes "AsIs" and the "block" rule disappears. "policy" stays although its neighbours are
    // removed.
    void xrayDropsTheControlSections() {
        const QJsonObject document = object(R"({
            "api": {"tag": "api"}, "stats": {}, "reverse": {}, "metrics": {}, "policy": {"levels": {}},
            "log": {"loglevel": "debug"}, "dns": {"servers": ["8.8.8.8"]},
            "inbounds": [{"port": 10808, "protocol": "socks"}],
            "outbounds": [{"protocol": "vless", "tag": "xray-proxy-1"}],
            "routing": {"domainStrategy": "IPIfNonMatch", "rules": [{"type": "field", "outboundTag": "block"}]}})");
        // The last argument selects the Xray form of the document; without it the engine is
        // sing-box.
        NetworkProfile profile = NetworkProfile::create("X", document, "xray-proxy-1",
                                                        object(R"({"type":"vless"})"), "xray");
        const QJsonObject config = profile.engineConfig(40222);
        for (const char* removed : {"api", "stats", "reverse", "metrics"}) QVERIFY(!config.contains(removed));
        QCOMPARE(config.value("log").toObject(), object(R"({"loglevel":"none"})"));
        // The document's SOCKS inbound on 10808 is replaced by an HTTP one on the loopback
        // address, so callers speak to a local HTTP proxy.
        QCOMPARE(config.value("inbounds").toArray(),
                 QJsonArray{object(R"({"tag":"sorvane-in","listen":"127.0.0.1","port":40222,"protocol":"http","settings":{}})")});
        QCOMPARE(config.value("routing").toObject(),
                 object(R"({"domainStrategy":"AsIs","rules":[{"type":"field","inboundTag":["sorvane-in"],"outboundTag":"xray-proxy-1"}]})"));
        QCOMPARE(config.value("outbounds"), document.value("outbounds"));
        QCOMPARE(config.value("dns"), document.value("dns"));
        QCOMPARE(config.value("policy"), document.value("policy"));
        // engineConfig() builds a new document and leaves the stored one alone, so it can be
        // called again with another port.
        QCOMPARE(profile.config, document);
    }
};

// Written out because QTEST_MAIN runs a single class. The application object is made first and
// outlives both test objects.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        TestNetworkProfile profile;
        // qExec() returns the number of failures. Joining with |= keeps the code non-zero if
        // either class fails, but it is no sum: 1 and 3 give 3.
        status |= QTest::qExec(&profile, argc, argv);
    }
    {
        TestEngineConfig engine;
        status |= QTest::qExec(&engine, argc, argv);
    }
    return status;
}

#include "tst_network_profile.moc"
