#include "core/account/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace sorvane::account {

namespace {

// A value alone, through a one-element array (QJsonDocument writes only objects and arrays).
QByteArray encodeValue(const QJsonValue& value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

}  // namespace

QByteArray orderedJson(const OrderedMembers& members) {
    QByteArray out = "{";
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0) out += ',';
        out += encodeValue(members[i].first);
        out += ':';
        out += encodeValue(members[i].second);
    }
    out += '}';
    return out;
}

}  // namespace sorvane::account
