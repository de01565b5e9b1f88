/*
 * Builds, stores and reads proxy server profiles and turns one into the document its engine runs.
 * The id is a SHA-256 digest of a fixed JSON array written by exactJson, so the exact text of that
 * array matters as much as its values. engineConfig works on a copy of the stored document,
 * replaces whatever decides where traffic enters and leaves, and throws the routing error types
 * for input it refuses.
 */
#include "core/network_profile/network_profile.h"

#include "core/network_profile/routing_errors.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>

namespace sorvane::network {

namespace {

const QString kInboundTag = QStringLiteral("sorvane-in");

// Writes a value recursively with no white space. QJsonObject iterates its members sorted by key,
// so equal objects give equal text whatever order they were built in.
void appendValue(QByteArray& out, const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: out += "null"; break;
    case QJsonValue::Bool: out += value.toBool() ? "true" : "false"; break;
    case QJsonValue::String: appendJsonString(out, value.toString()); break;
    case QJsonValue::Double: {
        const QVariant v = value.toVariant();
        // A number held as an integer comes back from toVariant as a LongLong and is written in
        // decimal, so 443 gives "443". Other numbers, such as 0.5, go to jsonReal.
        if (v.typeId() == QMetaType::LongLong) out += QByteArray::number(v.toLongLong());
        else out += jsonReal(value.toDouble());
        break;
    }
    case QJsonValue::Array: {
        out += '[';
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0) out += ',';
            appendValue(out, array.at(i));
        }
        out += ']';
        break;
    }
    case QJsonValue::Object: {
        out += '{';
        const QJsonObject object = value.toObject();
        bool first = true;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!first) out += ',';
            first = false;
            appendJsonString(out, it.key());
            out += ':';
            appendValue(out, it.value());
        }
        out += '}';
        break;
    }
    }
}

// A missing key reads as Undefined and therefore throws the same TypeError as a value of the wrong
// kind.
QString requireString(const QJsonObject& map, const QString& key) {
    const QJsonValue v = map.value(key);
    if (!v.isString()) throw TypeError(QStringLiteral("\"%1\" is not a String").arg(key));
    return v.toString();
}

}  // namespace

QByteArray exactJson(const QJsonValue& value) {
    QByteArray out;
    appendValue(out, value);
    return out;
}

// For engine "singbox", name "A" and an outbound with type "vless", server "h", server_port 443
// and uuid "u", the text is ["singbox","A","vless","h",443,null,"u",null]. Changing the order, the
// number of entries or the way a value is written changes the ids of the same servers.
QByteArray NetworkProfile::identityText(const QString& engine, const QString& name, const QJsonObject& outbound) {
    QJsonValue peerAddresses;  // null unless "peers" is a list
    if (const QJsonValue peers = outbound.value(QStringLiteral("peers")); peers.isArray()) {
        QJsonArray addresses;
        // A peer that is not an object, or has no address, still adds a null entry, so the other
        // addresses keep their positions.
        for (const QJsonValue& peer : peers.toArray()) addresses.append(peer.toObject().value(QStringLiteral("address")));
        peerAddresses = addresses;
    }
    // A missing key reads as Undefined, which is written as null.
    const QJsonArray identity{engine,
                              name,
                              outbound.value(QStringLiteral("type")),
                              outbound.value(QStringLiteral("server")),
                              outbound.value(QStringLiteral("server_port")),
                              outbound.value(QStringLiteral("username")),
                              outbound.value(QStringLiteral("uuid")),
                              peerAddresses};
    return exactJson(identity);
}

// The result is 64 lower-case hexadecimal characters.
QString NetworkProfile::idFor(const QString& engine, const QString& name, const QJsonObject& outbound) {
    return QString::fromLatin1(
        QCryptographicHash::hash(identityText(engine, name, outbound), QCryptographicHash::Sha256).toHex());
}

NetworkProfile NetworkProfile::create(const QString& name, const QJsonObject& config, const QString& tag,
                                      const QJsonObject& outbound, const QString& engine) {
    NetworkProfile profile;
    // Only the type and the id are derived from `outbound`; the map itself is not kept. `config`
    // is stored as given and is not compared with it.
    profile.type = requireString(outbound, QStringLiteral("type"));
    profile.id = idFor(engine, name, outbound);
    profile.name = name;
    profile.engine = engine;
    profile.config = config;
    profile.tag = tag;
    return profile;
}

OrderedMembers NetworkProfile::toJson() const {
    return {{QStringLiteral("engine"), engine}, {QStringLiteral("id"), id},     {QStringLiteral("name"), name},
            {QStringLiteral("type"), type},     {QStringLiteral("config"), config}, {QStringLiteral("tag"), tag}};
}

NetworkProfile NetworkProfile::fromJson(const QJsonObject& map) {
    NetworkProfile profile;
    const QJsonValue engine = map.value(QStringLiteral("engine"));
    // A profile stored without an engine, or with null there, is read as "singbox". A value of
    // another kind, such as a number, throws.
    if (engine.isUndefined() || engine.isNull()) profile.engine = QStringLiteral("singbox");
    else profile.engine = requireString(map, QStringLiteral("engine"));
    profile.id = requireString(map, QStringLiteral("id"));
    profile.name = requireString(map, QStringLiteral("name"));
    profile.type = requireString(map, QStringLiteral("type"));
    const QJsonValue config = map.value(QStringLiteral("config"));
    if (!config.isObject()) throw TypeError(QStringLiteral("\"config\" is not a Map"));
    profile.config = config.toObject();
    profile.tag = requireString(map, QStringLiteral("tag"));
    return profile;
}

// The engine name "xray" takes the first branch, and every other name is handled as a sing-box
// document. In both, `tag` must name an outbound or endpoint of the document, because the new
// route points at it; this method does not check that it does.
QJsonObject NetworkProfile::engineConfig(int port) const {
    // A copy of the document: QJsonObject copies on write, so the stored profile never changes.
    QJsonObject doc = config;
    if (engine == QLatin1String("xray")) {
        // These sections are dropped whole, so the profile's own settings for them do not reach
        // the engine.
        for (const char* key : {"api", "stats", "reverse", "metrics"}) doc.remove(QLatin1String(key));
        doc.insert(QStringLiteral("log"), QJsonObject{{QStringLiteral("loglevel"), QStringLiteral("none")}});
        // Replaces all inbounds of the profile with a single HTTP one on the loopback address, so
        // the profile cannot open other listeners through this list.
        doc.insert(QStringLiteral("inbounds"), QJsonArray{QJsonObject{{QStringLiteral("tag"), kInboundTag},
                                                                      {QStringLiteral("listen"), QStringLiteral("127.0.0.1")},
                                                                      {QStringLiteral("port"), port},
                                                                      {QStringLiteral("protocol"), QStringLiteral("http")},
                                                                      {QStringLiteral("settings"), QJsonObject{}}}});
        // The profile's routing section is replaced, not merged. Its one rule sends what enters by
        // kInboundTag to `tag`, so the tag here and the tag of the inbound above must stay the
        // same.
        doc.insert(QStringLiteral("routing"),
                   QJsonObject{{QStringLiteral("domainStrategy"), QStringLiteral("AsIs")},
                               {QStringLiteral("rules"), QJsonArray{QJsonObject{
                                                             {QStringLiteral("type"), QStringLiteral("field")},
                                                             {QStringLiteral("inboundTag"), QJsonArray{kInboundTag}},
                                                             {QStringLiteral("outboundTag"), tag}}}}});
        return doc;
    }

    for (const char* key : {"experimental", "services", "certificate"}) doc.remove(QLatin1String(key));
    doc.insert(QStringLiteral("log"), QJsonObject{{QStringLiteral("disabled"), true}});
    // A "mixed" inbound accepts both HTTP and SOCKS on one port. With set_system_proxy false the
    // engine leaves the desktop's proxy settings alone.
    doc.insert(QStringLiteral("inbounds"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("mixed")},
                                                                  {QStringLiteral("tag"), kInboundTag},
                                                                  {QStringLiteral("listen"), QStringLiteral("127.0.0.1")},
                                                                  {QStringLiteral("listen_port"), port},
                                                                  {QStringLiteral("set_system_proxy"), false}}});

    if (doc.contains(QStringLiteral("endpoints"))) {
        const QJsonValue endpoints = doc.value(QStringLiteral("endpoints"));
        if (!endpoints.isArray()) throw TypeError(QStringLiteral("\"endpoints\" is not a List"));
        QJsonArray adjusted;
        for (const QJsonValue& entry : endpoints.toArray()) {
            if (!entry.isObject()) throw TypeError(QStringLiteral("an endpoint is not a Map"));
            QJsonObject endpoint = entry.toObject();
            const QString type = requireString(endpoint, QStringLiteral("type"));
            // The suffix decides, so "openvpn-server" is refused while "openvpn-client" goes on.
            if (type.endsWith(QLatin1String("-server")))
                throw FormatError(QStringLiteral("Нужен клиентский профиль, а не VPN-сервер"));
            // The engine must not create a system network interface.
            endpoint.insert(QStringLiteral("system"), false);
            static const QStringList onDemand{QStringLiteral("wireguard"), QStringLiteral("openvpn-client"),
                                              QStringLiteral("openconnect"), QStringLiteral("masque-client")};
            if (onDemand.contains(type)) endpoint.insert(QStringLiteral("on_demand"), true);
            if (type == QLatin1String("tailscale"))
                throw FormatError(QStringLiteral(
                    "Tailscale требует отдельного входа в аккаунт; импорт готовой сессии не поддерживается"));
            // `endpoint` is a copy of the array's element, so the changes take effect only through
            // `adjusted`, which replaces the list after the loop.
            adjusted.append(endpoint);
        }
        doc.insert(QStringLiteral("endpoints"), adjusted);
    }

    // A missing or null route is accepted: toObject then gives an empty object, and the keys below
    // are added to it.
    const QJsonValue routeValue = doc.value(QStringLiteral("route"));
    if (!routeValue.isUndefined() && !routeValue.isNull() && !routeValue.isObject())
        throw TypeError(QStringLiteral("\"route\" is not a Map"));
    QJsonObject route = routeValue.toObject();
    // Unlike the xray branch, this keeps the remaining keys of the profile's route. `final` and
    // the single rule both lead to `tag`, so traffic that matches no rule takes the same way out.
    route.insert(QStringLiteral("final"), tag);
    route.remove(QStringLiteral("auto_detect_interface"));
    route.remove(QStringLiteral("default_interface"));
    route.insert(QStringLiteral("rules"), QJsonArray{QJsonObject{{QStringLiteral("inbound"), QJsonArray{kInboundTag}},
                                                                 {QStringLiteral("action"), QStringLiteral("route")},
                                                                 {QStringLiteral("outbound"), tag}}});
    doc.insert(QStringLiteral("route"), route);
    // A profile whose tag names an endpoint may come without outbounds; the engine then gets an
    // empty list in place of a missing or null one.
    if (doc.value(QStringLiteral("outbounds")).isUndefined() || doc.value(QStringLiteral("outbounds")).isNull())
        doc.insert(QStringLiteral("outbounds"), QJsonArray{});
    return doc;
}

}  // namespace sorvane::network
