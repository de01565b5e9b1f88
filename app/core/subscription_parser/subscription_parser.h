#pragma once

#include "core/network_profile/network_profile.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace sorvane::network {

// What one subscription text held: the profiles in document order, no two sharing an id, and one
// warning per entry that had to be skipped.
struct SubscriptionParseResult {
    QList<NetworkProfile> profiles;
    QStringList warnings;
};

// A share link split the way the link readers need it. Lenient like the links in the wild: only a
// bad port, an unclosed IPv6 bracket or a malformed percent escape makes it unreadable.
struct LinkUri {
    QString scheme;    // lower case
    QString host;      // lower case, IPv6 without brackets
    int port = -1;     // -1 when the link has none
    QString userInfo;  // raw
    QString query;     // raw, still encoded
    QString fragment;  // raw
    QString path;

    static LinkUri parse(const QString& text);  // FormatError when unreadable
};

using QueryMap = QMap<QString, QString>;

// Turns proxy subscription texts (share links, Base64 bodies, sing-box and Xray JSON, Clash YAML,
// WireGuard/AmneziaWG .conf files) into profiles. Pure: no state, no input or output.
//
// Detection of a whole text, first match wins: size and depth cap; empty or HTML; a .conf with
// [Interface] and [Peer]; JSON; YAML with a top-level "proxies:"; Base64 (no "://"), parsed again one
// layer deeper; otherwise one share link per line.
class SubscriptionParser {
public:
    static constexpr qint64 kMaxBytes = 64LL << 20;
    static constexpr int kMaxDepth = 4;

    // FormatError on bad Base64 or bad UTF-8.
    static QString decode64(const QString& text);
    // FormatError when the text holds no usable profile; the JSON and YAML readers' errors and wrongly
    // typed documents (TypeError) pass through.
    static SubscriptionParseResult parse(const QString& text, int depth = 0);

    // One trimmed, non-empty share link.
    static NetworkProfile link(const QString& line);

    static QueryMap query(const QString& rawQuery);
    static QJsonObject tls(const QueryMap& q, bool required = false);
    static QJsonObject transport(const QueryMap& q);
    static QJsonObject amnezia(const QueryMap& map);
    static NetworkProfile node(QJsonObject outbound, const QString& name);
    static NetworkProfile xrayVless(const LinkUri& uri);

    static SubscriptionParseResult json(const QJsonValue& value);
    static SubscriptionParseResult clash(const QString& text);
    static SubscriptionParseResult wireguard(const QString& text);
    static QList<NetworkProfile> dedupe(const QList<NetworkProfile>& profiles);
};

// Whether the provider turned certificate checks off for this profile's server (insecure,
// allowInsecure, skip-cert-verify). Such profiles are kept; the panel marks them.
bool skipsCertificateCheck(const NetworkProfile& profile);

// Strict percent decoding as UTF-8; "+" stays a plus sign. FormatError on a malformed escape.
QString percentDecode(const QString& text);

}  // namespace sorvane::network
