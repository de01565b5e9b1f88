#pragma once

#include "core/platform/ordered_json.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace sorvane::network {

// One proxy server the user can pick: a complete document for one engine of the proxy engine
// library and the tag of the outbound (or endpoint) in it that carries the routed traffic. The id is
// a digest of a few identity fields, so parsing the same server again yields the same id.
class NetworkProfile {
public:
    QString id;
    QString name;
    QString type;
    QString engine = QStringLiteral("singbox");
    QJsonObject config;
    QString tag;

    // `outbound` is the identity map; its "type" (which must be a string, else TypeError) becomes
    // the profile's type.
    static NetworkProfile create(const QString& name, const QJsonObject& config, const QString& tag,
                                 const QJsonObject& outbound, const QString& engine = QStringLiteral("singbox"));

    // Keys "engine", "id", "name", "type", "config", "tag" in this order.
    OrderedMembers toJson() const;
    QByteArray toJsonText() const { return orderedJson(toJson()); }
    // The id is taken as stored. Throws TypeError when a field has the wrong kind or is missing.
    static NetworkProfile fromJson(const QJsonObject& map);

    // The eight identity values as compact JSON text, the input of the id digest.
    static QByteArray identityText(const QString& engine, const QString& name, const QJsonObject& outbound);
    static QString idFor(const QString& engine, const QString& name, const QJsonObject& outbound);

    // The document the engine runs: a deep copy of `config` with one loopback inbound on `port` and a
    // route from it to `tag`. Throws TypeError or FormatError for profiles the engine must not run.
    QJsonObject engineConfig(int port) const;

    bool operator==(const NetworkProfile&) const = default;
};

// Compact JSON that keeps each value's own form: strings escape only the quotation mark, the reverse
// solidus and control characters; integers in decimal, other real numbers as jsonReal writes them.
// (Qt's reader already stores an integral real such as 443.0 as the integer 443.)
QByteArray exactJson(const QJsonValue& value);

}  // namespace sorvane::network
