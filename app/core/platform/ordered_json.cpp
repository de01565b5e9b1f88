/*
 * Writes JSON text by hand where member order matters, since QJsonObject sorts its keys.
 * orderedJson turns each value into text and passes the pairs to orderedJsonWritten, which joins
 * them in list order. The other functions produce single pieces of such text.
 */
#include "core/platform/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>

namespace sorvane {

// A value alone, through a one-element array (QJsonDocument writes only objects and arrays).
QByteArray jsonText(const QJsonValue& value) {
    // For the string a the wrapped text is ["a"], and dropping the first and last byte leaves "a"
    // with its quotes.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

void appendJsonString(QByteArray& out, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xf];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

QByteArray orderedJsonWritten(const WrittenMembers& members) {
    QByteArray out = "{";
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0) out += ',';
        out += jsonText(members[i].first);
        out += ':';
        // Inserted unchanged, so it must already be valid JSON; this is how a nested object can
        // keep its own order.
        out += members[i].second;
    }
    out += '}';
    return out;
}

QByteArray orderedJson(const OrderedMembers& members) {
    WrittenMembers written;
    written.reserve(members.size());
    for (const auto& [key, value] : members) written.append({key, jsonText(value)});
    return orderedJsonWritten(written);
}

QByteArray jsonReal(double value) {
    if (!std::isfinite(value)) return "null";
    // Keeps a whole number recognisable as a real: 3 is written "3.0", where the shortest form
    // would give "3". From 1e15 up the shortest form is used.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) return QByteArray::number(value, 'f', 1);
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

}  // namespace sorvane
