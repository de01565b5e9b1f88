/*
 * Turns subscription text in several formats into server profiles plus warnings. parse() picks a
 * branch by the look of the text: a WireGuard .conf, JSON, Clash YAML, Base64 around another
 * document, or a list of links. A link is split by LinkUri::parse and query(), becomes one
 * outbound object in a branch for its scheme, and node() wraps that object into a one-server
 * configuration; some VLESS links go to xrayVless() instead. Bad input is reported by exceptions:
 * the loops over links, JSON arrays and Clash proxies turn them into warnings per item and throw
 * only when no profile is left. Nothing but constant tables and expressions is kept between calls.
 */
#include "core/subscription_parser/subscription_parser.h"

#include "core/network_profile/routing_errors.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <yaml-cpp/yaml.h>

#include <cctype>
#include <optional>

namespace sorvane::network {

namespace {

using namespace Qt::StringLiterals;

const QString kUnknownLink = u"Неизвестная ссылка"_s;
const QString kNoMethod = u"Нет метода шифрования"_s;
const QString kManyServers = u"Ссылка содержит несколько серверов; импортируйте JSON"_s;
const QString kTooBig = u"Подписка слишком большая или вложенная"_s;
const QString kEmptyOrHtml = u"Подписка пуста или вернула HTML вместо серверов"_s;
const QString kUnknownFormat = u"Неизвестный формат подписки. Нужны ссылки, Base64, sing-box JSON, Clash YAML или .conf"_s;
const QString kNoServers = u"Серверы не найдены"_s;
const QString kJsonNoServers = u"JSON не содержит серверов"_s;
const QString kNeedObject = u"Нужен объект sing-box JSON"_s;
const QString kNeedTags = u"В полной конфигурации нужны теги серверов"_s;
const QString kNoOutbounds = u"В JSON нет выходящих серверов"_s;
const QString kXrayNoServers = u"В Xray JSON нет серверов"_s;
const QString kClashNone = u"Поддерживаемые Clash-профили не найдены"_s;
const QString kJsonWarning = u"Один JSON-профиль не удалось прочитать"_s;
// Thrown inside the Clash loop just to leave the current proxy; the catch there adds this same
// text whatever the cause was.
const QString kClashWarning = u"Один Clash-профиль требует экспорта в sing-box JSON"_s;
const QString kPeerWithoutEndpoint = u"У пира в .conf нет Endpoint"_s;

// Takes the scheme alone, because the rest of a link can carry a password or a key that has no
// place in a warning.
QString linkWarning(const QString& scheme) {
    return u"Не удалось импортировать "_s + scheme + u": проверьте формат или импортируйте sing-box JSON"_s;
}

// Throws instead of putting replacement characters into the text. The Stateless flag makes a
// sequence cut off at the end count as an error rather than as a start to be continued by a later
// call.
QString strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object and the conversion runs when it is assigned to a QString, so
    // hasError() has a meaning only after this line. Declaring the variable with auto would break
    // the check.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) throw FormatError(u"Неверный UTF-8"_s);
    return text;
}

// Reads a decimal integer with an optional sign and blanks around it: " +8 " gives 8, while "",
// "-", "1.5", "0x10" and a number beyond 64 bits give nothing. The digits are compared with ASCII
// by hand, so digits of other scripts are refused too.
std::optional<qint64> tryInt(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    qsizetype i = (t[0] == u'+' || t[0] == u'-') ? 1 : 0;
    if (i == t.size()) return std::nullopt;
    for (qsizetype k = i; k < t.size(); ++k)
        if (t[k] < u'0' || t[k] > u'9') return std::nullopt;
    bool ok = false;
    // After the digit check the one failure left is overflow, for example 9223372036854775808.
    const qint64 value = t.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

// For fields without a sensible default: a missing or malformed number fails the whole link or
// file, where tryInt() lets the caller choose a fallback.
qint64 strictInt(const QString& text) {
    if (auto value = tryInt(text)) return *value;
    throw FormatError(u"Неверное число: "_s + text);
}

// An integer when it reads as one, else the text itself.
QJsonValue intOrText(const QString& text) {
    // "25" becomes the number 25; a range such as "10-20" stays text.
    if (auto value = tryInt(text)) return QJsonValue(*value);
    return text;
}

// The text form of a JSON value, as string interpolation would write it.
QString textForm(const QJsonValue& value) {
    // Lets callers treat 443 and "443" alike: VMess documents write the port either way, and YAML
    // map keys may be numbers. A missing value turns into the word "null", which strictInt() then
    // refuses.
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Null:
    case QJsonValue::Undefined: return u"null"_s;
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // A whole number is written without a fraction or an exponent, so 443.0 gives "443" and
        // can be read back by tryInt().
        if (d == static_cast<double>(static_cast<qint64>(d))) return QString::number(static_cast<qint64>(d));
        // Seventeen significant digits are enough to read the same double back.
        return QString::number(d, 'g', 17);
    }
    default: return QString::fromUtf8(exactJson(value));
    }
}

// A missing key and an explicit null both count as absent, so that defaults apply to both. An
// empty string is present.
bool present(const QJsonValue& value) { return !value.isUndefined() && !value.isNull(); }

bool isSpaceOrBom(QChar c) { return c.isSpace() || c == QChar(0xFEFF); }

// trimmed() would stop at a byte order mark, since U+FEFF is not white space to QChar; walking
// both ends by hand also removes marks mixed with blanks.
QString trimWithBom(const QString& text) {
    qsizetype start = 0, end = text.size();
    while (start < end && isSpaceOrBom(text[start])) ++start;
    while (end > start && isSpaceOrBom(text[end - 1])) --end;
    return text.mid(start, end - start);
}

// Empty pieces are kept: "a,,b" gives three entries and an empty text gives one empty string.
QJsonArray splitToArray(const QString& text, const QString& separator, bool trim = false) {
    QJsonArray out;
    for (QString piece : text.split(separator)) out.append(trim ? piece.trimmed() : piece);
    return out;
}

// The fallback stands in for a missing key, not for an empty value: "type=" yields "" and not the
// default.
QString lookup(const QueryMap& q, const QString& key, const QString& fallback = {}) {
    const auto it = q.constFind(key);
    return it == q.cend() ? fallback : *it;
}

// The order of the keys is their priority, and presence decides, not content: for sni, peer and
// serverName the query "sni=&peer=x" yields the empty sni.
std::optional<QString> firstPresent(const QueryMap& q, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const auto it = q.constFind(QString::fromLatin1(key));
        if (it != q.cend()) return *it;
    }
    return std::nullopt;
}

// A letter first, then letters, digits, '+', '-' or '.', as the URI standard has it; the plus is
// what lets "naive+https" through.
bool isSchemeChar(QChar c, bool first) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
    if (first) return false;
    return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// ---- YAML to JSON with the expanded size bounded: aliases share nodes in the YAML tree but are
// copied out here, so a small document of nested aliases would otherwise grow without limit.

// The expanded document may hold at most 64 MiB and at most sixteen times the text plus 1 MiB:
// anchors that templates reuse a few times fit, alias bombs do not.
struct YamlBudget {
    // An estimate in bytes, not a measured size. A text of 100 KiB may expand to 1600 + 1024 =
    // 2624 KiB, and the fixed cap takes over from slightly below 4 MiB of text.
    qint64 left;
    explicit YamlBudget(qint64 textBytes) : left(qMin(SubscriptionParser::kMaxBytes, 16 * textBytes + (1LL << 20))) {}
    // One budget object is passed by reference through the whole conversion, so a node reached
    // through ten aliases is charged ten times, just as it is copied ten times.
    void spend(qint64 bytes) {
        left -= bytes;
        if (left < 0) throw FormatError(kTooBig);
    }
};

bool allDigits(QStringView text, int base) {
    if (text.isEmpty()) return false;
    for (const QChar c : text) {
        // isxdigit() is defined for unsigned char values only, so a character outside ASCII is
        // swapped for 'z', which is no hex digit. For the smaller bases the upper bound moves with
        // the base: base 8 accepts '0' to '7'.
        const bool ok = base == 16 ? std::isxdigit(c.unicode() < 128 ? c.unicode() : 'z') != 0
                                   : c >= u'0' && c < QChar(u'0' + base);
        if (!ok) return false;
    }
    return true;
}

// A plain scalar resolved by YAML's core schema (null, booleans, integers, reals), else text.
QJsonValue yamlScalar(const YAML::Node& node) {
    // yaml-cpp marks a plain scalar with the tag "?" and a quoted one with "!". The next test
    // depends on this: a bare 443 becomes a number, while "443" in quotes stays text.
    const QString text = QString::fromStdString(node.Scalar());
    // Quoted or explicitly tagged scalars are texts.
    if (node.Tag() != "?") return text;
    if (text.isEmpty() || text == u"~"_s || text == u"null"_s || text == u"Null"_s || text == u"NULL"_s) return QJsonValue::Null;
    if (text == u"true"_s || text == u"True"_s || text == u"TRUE"_s) return true;
    if (text == u"false"_s || text == u"False"_s || text == u"FALSE"_s) return false;
    const QChar first = text[0];
    // The number forms below begin with a digit, a sign or a dot, so ordinary words leave here.
    // ".inf" and ".nan" get past this line but match no rule below and stay text, as JSON has no
    // such numbers.
    if (!(first.isDigit() || first == u'-' || first == u'+' || first == u'.')) return text;
    bool ok = false;
    const QStringView unsigned_ = (first == u'-' || first == u'+') ? QStringView(text).mid(1) : QStringView(text);
    if (allDigits(unsigned_, 10)) {
        // The sign was skipped only for the digit check; the conversion reads the full text. An
        // integer too large for 64 bits is kept as a double with less precision instead of being
        // refused.
        const qint64 v = text.toLongLong(&ok);
        return ok ? QJsonValue(v) : QJsonValue(text.toDouble());
    }
    // "0x1F" gives 31. On overflow control falls through, the expression for reals does not match
    // the 'x', and the value stays text.
    if (text.startsWith(u"0x"_s) && allDigits(QStringView(text).mid(2), 16)) {
        const qint64 v = text.mid(2).toLongLong(&ok, 16);
        if (ok) return QJsonValue(v);
    }
    // Octal needs the "0o" prefix: "0o17" gives 15, whereas "017" was already taken as decimal 17
    // by the digit rule above.
    if (text.startsWith(u"0o"_s) && allDigits(QStringView(text).mid(2), 8)) {
        const qint64 v = text.mid(2).toLongLong(&ok, 8);
        if (ok) return QJsonValue(v);
    }
    static const QRegularExpression floatRe(u"^[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?$"_s);
    if (floatRe.match(text).hasMatch()) return text.toDouble();
    return text;
}

// Copies a YAML tree into JSON values by recursion; the caller starts at depth 0 and shares one
// budget across the whole document.
QJsonValue yamlToJson(const YAML::Node& node, YamlBudget& budget, int depth) {
    // The check of the raw text does not bound this depth: anchors on successive lines can each
    // wrap the one before, so flat text can unfold into a deep tree.
    if (depth > 256) throw FormatError(kTooBig);
    // A charge per node, whatever it holds, so that many empty lists or nulls cost something too;
    // a scalar pays for its length on top.
    budget.spend(8);
    switch (node.Type()) {
    case YAML::NodeType::Undefined:
    case YAML::NodeType::Null: return QJsonValue::Null;
    case YAML::NodeType::Scalar:
        budget.spend(static_cast<qint64>(node.Scalar().size()));
        return yamlScalar(node);
    case YAML::NodeType::Sequence: {
        QJsonArray out;
        for (const YAML::Node& item : node) out.append(yamlToJson(item, budget, depth + 1));
        return out;
    }
    case YAML::NodeType::Map: {
        QJsonObject out;
        for (const auto& entry : node) {
            // A YAML key may be any node, but a JSON key must be text, so 443 becomes "443" and an
            // empty key "null". Keys that end up with the same text overwrite one another.
            const QJsonValue key = yamlToJson(entry.first, budget, depth + 1);
            out.insert(textForm(key), yamlToJson(entry.second, budget, depth + 1));
        }
        return out;
    }
    }
    return QJsonValue::Null;
}

// yaml-cpp parses nested collections recursively; a text nested deeper than any configuration would
// be (in brackets, in "- - -" on one line, or in indentation) must not reach it.
void checkYamlNesting(const QString& text) {
    // Estimates nesting from single characters without knowing quotes or comments, so a bracket
    // inside a quoted text counts as well. It has to run before YAML::Load, whose own recursion is
    // what it guards.
    int depth = 0;
    int compact = 0;
    int indent = 0;
    bool lineStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (lineStart && c == u' ') {
            // A deeper block level needs at least one more leading space, so limiting the spaces
            // limits the levels.
            if (++indent > 1024) throw FormatError(kTooBig);
            continue;
        }
        lineStart = false;
        if (c == u'[' || c == u'{') {
            if (++depth > 128) throw FormatError(kTooBig);
        } else if (c == u']' || c == u'}') {
            // Never drops below zero; otherwise stray closing brackets would make room for more
            // opening ones later.
            if (depth > 0) --depth;
        } else if (c == u'\n') {
            // Only the counts that belong to one line restart here. A bracketed collection may run
            // over several lines, so depth is carried on.
            compact = 0;
            indent = 0;
            lineStart = true;
        } else if ((c == u'-' || c == u'?' || c == u':') && i + 1 < text.size() && text[i + 1] == u' ') {
            // "- - - -": block collections opened on one line.
            if (++compact > 128) throw FormatError(kTooBig);
        }
    }
}

}  // namespace

// ---- URI

LinkUri LinkUri::parse(const QString& text) {
    LinkUri uri;
    qsizetype pos = 0;
    const qsizetype colon = text.indexOf(u':');
    if (colon > 0) {
        bool scheme = true;
        // One unfit character before the colon means there is no scheme, and the whole text is
        // then read from its start.
        for (qsizetype i = 0; i < colon && scheme; ++i) scheme = isSchemeChar(text[i], i == 0);
        if (scheme) {
            uri.scheme = text.left(colon).toLower();
            pos = colon + 1;
        }
    }
    // The fragment is cut first and the query next, because a server name or a parameter value may
    // itself hold '/', '?' or '@' that must not be taken for separators of the address.
    qsizetype hash = text.indexOf(u'#', pos);
    const QString beforeFragment = hash < 0 ? text.mid(pos) : text.mid(pos, hash - pos);
    if (hash >= 0) uri.fragment = text.mid(hash + 1);
    qsizetype question = beforeFragment.indexOf(u'?');
    QString hierarchy = question < 0 ? beforeFragment : beforeFragment.left(question);
    if (question >= 0) uri.query = beforeFragment.mid(question + 1);
    if (hierarchy.startsWith(u"//"_s)) {
        hierarchy = hierarchy.mid(2);
        qsizetype slash = hierarchy.indexOf(u'/');
        const QString authority = slash < 0 ? hierarchy : hierarchy.left(slash);
        uri.path = slash < 0 ? QString() : hierarchy.mid(slash);
        QString hostPort = authority;
        // The last '@' separates, so a password with a raw '@' survives: in "a@b@host" the user
        // part is "a@b".
        const qsizetype at = authority.lastIndexOf(u'@');
        if (at >= 0) {
            uri.userInfo = authority.left(at);
            hostPort = authority.mid(at + 1);
        }
        QString portText;
        // An IPv6 address has colons of its own, so its port is looked for after the closing
        // bracket: "[::1]:443" gives host "::1" and port 443.
        if (hostPort.startsWith(u'[')) {
            const qsizetype close = hostPort.indexOf(u']');
            if (close < 0) throw FormatError(u"Missing end `]` to match `[` in host"_s);
            uri.host = hostPort.mid(1, close - 1);
            const QString rest = hostPort.mid(close + 1);
            if (!rest.isEmpty()) {
                if (!rest.startsWith(u':')) throw FormatError(u"Invalid end of authority"_s);
                portText = rest.mid(1);
            }
        } else {
            const qsizetype portColon = hostPort.lastIndexOf(u':');
            uri.host = portColon < 0 ? hostPort : hostPort.left(portColon);
            if (portColon >= 0) portText = hostPort.mid(portColon + 1);
        }
        // "host:" with nothing after the colon counts as no port given.
        if (!portText.isEmpty()) {
            // toInt() alone would also take a sign, as in "+443"; its failure flag below covers
            // numbers too large for an int.
            for (const QChar c : portText)
                if (c < u'0' || c > u'9') throw FormatError(u"Invalid port"_s);
            bool ok = false;
            uri.port = portText.toInt(&ok);
            if (!ok || uri.port > 65535) throw FormatError(u"Invalid port"_s);
        }
        uri.host = percentDecode(uri.host).toLower();
    } else {
        uri.path = hierarchy;
    }
    // Every escape must be well formed, as a URI reader requires.
    percentDecode(uri.userInfo);
    percentDecode(uri.fragment);
    return uri;
}

// Plain percent decoding, not form decoding: a '+' stays a plus, which Base64 keys in a query rely
// on. Throws on a malformed escape and on escapes that do not add up to valid UTF-8, for example a
// lone "%FF".
QString percentDecode(const QString& text) {
    if (!text.contains(u'%')) return text;
    QByteArray bytes;
    // Works on bytes because one letter can be spread over several escapes: "%D0%A1" is a single
    // Cyrillic letter, so the text can be decoded only after the bytes are complete.
    const QByteArray utf8 = text.toUtf8();
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes += utf8[i];
            continue;
        }
        // The bounds test comes first in the condition, so a text ending in "%4" throws without
        // reading past the end.
        if (i + 2 >= utf8.size() || !std::isxdigit(static_cast<unsigned char>(utf8[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(utf8[i + 2])))
            throw FormatError(u"Illegal percent encoding in URI"_s);
        bytes += static_cast<char>(utf8.mid(i + 1, 2).toInt(nullptr, 16));
        i += 2;
    }
    return strictUtf8(bytes);
}

// ---- building blocks

QString SubscriptionParser::decode64(const QString& text) {
    // Accepts the variants found in links: white space inside, the URL alphabet with '-' and '_',
    // escaped '+', '/' and '=', and missing padding. The decoded bytes must be UTF-8 text, so
    // binary content throws as well.
    QString s;
    s.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace()) s += c;
    s.replace(u'-', u'+').replace(u'_', u'/');
    // Just these three escapes are undone; another '%' fails the alphabet check below.
    s.replace(u"%2B"_s, u"+"_s, Qt::CaseInsensitive)
        .replace(u"%2F"_s, u"/"_s, Qt::CaseInsensitive)
        .replace(u"%3D"_s, u"="_s, Qt::CaseInsensitive);
    qsizetype end = s.size();
    while (end > 0 && s[end - 1] == u'=') --end;
    if (s.size() - end > 2) throw FormatError(u"Неверный Base64"_s);
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = s[i];
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' ||
                        c == u'/';
        if (!ok) throw FormatError(u"Неверный Base64"_s);
    }
    // Four characters carry three bytes. One character left over holds six bits, too few for a
    // byte, so a length such as 5 can only be damaged input.
    if (end % 4 == 1) throw FormatError(u"Неверный Base64"_s);
    // The old padding was cut off and is rebuilt from the length: "QUI" becomes "QUI=" and decodes
    // to "AB".
    QByteArray body = s.left(end).toLatin1();
    while (body.size() % 4 != 0) body += '=';
    const auto decoded = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw FormatError(u"Неверный Base64"_s);
    return strictUtf8(*decoded);
}

// Names and values are decoded after the split, so an escaped "%26" inside a value does not end
// it. The first '=' separates, which keeps the padding of a Base64 value: "pbk=abc=" yields
// "abc=". Pieces without '=' are dropped. The map has one value per name; repeatedParameter()
// serves links that repeat one.
QueryMap SubscriptionParser::query(const QString& rawQuery) {
    QueryMap q;
    if (rawQuery.isEmpty()) return q;
    for (const QString& piece : rawQuery.split(u'&')) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq < 0) continue;
        q.insert(percentDecode(piece.left(eq)), percentDecode(piece.mid(eq + 1)));
    }
    return q;
}

// Returns the options wrapped under "tls", or an empty object when the link asks for no TLS, so
// that callers can merge the result without a test. Schemes that cannot run without TLS pass
// required as true.
QJsonObject SubscriptionParser::tls(const QueryMap& q, bool required) {
    const QString security = lookup(q, u"security"_s);
    if (!required && security != u"tls"_s && security != u"reality"_s && lookup(q, u"tls"_s) != u"1"_s) return {};
    QJsonObject tls{{u"enabled"_s, true}};
    if (auto sni = firstPresent(q, {"sni", "peer", "serverName"}); sni && !sni->isEmpty()) tls.insert(u"server_name"_s, *sni);
    if (lookup(q, u"insecure"_s) == u"1"_s || lookup(q, u"allowInsecure"_s) == u"1"_s ||
        lookup(q, u"allow_insecure"_s) == u"true"_s)
        tls.insert(u"insecure"_s, true);
    // An empty protocol name is not a valid ALPN entry, and an empty fingerprint names no client: the
    // empty "alpn" and "fp" many VMess links carry mean "none".
    QJsonArray alpn;
    for (const QString& piece : lookup(q, u"alpn"_s).split(u','))
        if (!piece.isEmpty()) alpn.append(piece);
    if (!alpn.isEmpty()) tls.insert(u"alpn"_s, alpn);
    if (!lookup(q, u"fp"_s).isEmpty())
        tls.insert(u"utls"_s, QJsonObject{{u"enabled"_s, true}, {u"fingerprint"_s, q.value(u"fp"_s)}});
    // A public key implies Reality even when security says something else, such as
    // "security=tls&pbk=K". In a link where TLS is optional, "pbk" alone does not get this far:
    // the first test has already returned.
    if (security == u"reality"_s || q.contains(u"pbk"_s)) {
        // A missing key is written as null instead of being left out.
        QJsonValue key = QJsonValue::Null;
        if (auto pbk = firstPresent(q, {"pbk", "publicKey"})) key = *pbk;
        tls.insert(u"reality"_s, QJsonObject{{u"enabled"_s, true},
                                             {u"public_key"_s, key},
                                             {u"short_id"_s, firstPresent(q, {"sid", "shortId"}).value_or(QString())}});
    }
    return {{u"tls"_s, tls}};
}

// Returns {"transport": {...}}, or an empty object for plain TCP. "type=ws&path=/a&host=h" gives
// type "ws", path "/a" and a Host header "h". Links name the kind in "type" and VMess documents in
// "net"; both arrive here as a QueryMap.
QJsonObject SubscriptionParser::transport(const QueryMap& q) {
    const QString kind = firstPresent(q, {"type", "net"}).value_or(u"tcp"_s);
    if (kind == u"tcp"_s || kind == u"none"_s) return {};
    static const QStringList supported{u"ws"_s, u"grpc"_s, u"http"_s, u"h2"_s, u"httpupgrade"_s};
    // Throwing makes the link loop add a warning; going on without the transport would yield a
    // profile that looks complete but does not match its server.
    if (!supported.contains(kind))
        throw FormatError(u"Неподдерживаемый транспорт "_s + kind + u": импортируйте готовый JSON"_s);
    QJsonObject t{{u"type"_s, kind == u"h2"_s ? u"http"_s : kind}};
    // For gRPC the path is not a field of its own; it serves below as the service name when
    // "serviceName" is missing.
    if (q.contains(u"path"_s) && kind != u"grpc"_s) t.insert(u"path"_s, q.value(u"path"_s));
    if (q.contains(u"host"_s)) {
        // WebSocket and HTTP upgrade carry the host as a request header, the HTTP transport as a
        // list of hosts.
        if (kind == u"ws"_s || kind == u"httpupgrade"_s) t.insert(u"headers"_s, QJsonObject{{u"Host"_s, q.value(u"host"_s)}});
        else t.insert(u"host"_s, QJsonArray{q.value(u"host"_s)});
    }
    if (kind == u"grpc"_s) t.insert(u"service_name"_s, firstPresent(q, {"serviceName", "path"}).value_or(QString()));
    return {{u"transport"_s, t}};
}

// Picks the AmneziaWG options out of a larger map and ignores other keys, so a whole link query or
// a whole [Interface] section can be passed in. An empty result tells the callers that this is
// ordinary WireGuard.
QJsonObject SubscriptionParser::amnezia(const QueryMap& map) {
    static const QStringList names{u"jc"_s, u"jmin"_s, u"jmax"_s, u"s1"_s, u"s2"_s, u"s3"_s, u"s4"_s, u"h1"_s, u"h2"_s,
                                   u"h3"_s, u"h4"_s, u"i1"_s, u"i2"_s, u"i3"_s, u"i4"_s, u"i5"_s,
                                   u"header_protection_key"_s, u"content_padding_addition"_s, u"rekey_after_time"_s,
                                   u"rekey_timeout"_s, u"reject_after_time"_s, u"keepalive_timeout"_s,
                                   u"max_handshake_attempts"_s, u"random_trailers"_s, u"disable_cookies"_s};
    QueryMap normal;
    // Both sides are compared in lower case without underscores, so "Jc", "HeaderProtectionKey"
    // and "header_protection_key" are found; the output uses the spelling of the list above.
    for (auto it = map.cbegin(); it != map.cend(); ++it) normal.insert(it.key().toLower().remove(u'_'), it.value());
    QJsonObject out;
    for (const QString& name : names) {
        const QString key = QString(name).remove(u'_');
        const auto it = normal.constFind(key);
        if (it == normal.cend()) continue;
        // The first letter chooses the kind: h1 to h4, i1 to i5 and the header key stay text even
        // when they look like numbers. A new name starting with 'h' or 'i' would fall under this
        // rule as well.
        if (name.startsWith(u'h') || name.startsWith(u'i')) {
            out.insert(name, *it);
        } else if (name == u"random_trailers"_s || name == u"disable_cookies"_s) {
            // Any other value, an empty one included, means false.
            static const QStringList yes{u"1"_s, u"true"_s, u"yes"_s, u"on"_s};
            out.insert(name, yes.contains(it->toLower()));
        } else {
            out.insert(name, intOrText(*it));
        }
    }
    return out;
}

// Wraps one outbound into a configuration that contains just this server. The tag is written back
// into the entry because the profile finds its server in the configuration by that tag.
NetworkProfile SubscriptionParser::node(QJsonObject outbound, const QString& name) {
    QJsonValue type = outbound.value(u"type"_s);
    // Two type names get the suffix "-client"; this must come before the lookup in endpointTypes,
    // which lists the long forms only.
    if (type == u"masque"_s) type = u"masque-client"_s;
    else if (type == u"openvpn"_s) type = u"openvpn-client"_s;
    outbound.insert(u"type"_s, type);
    const QJsonValue tagValue = outbound.value(u"tag"_s);
    // A missing tag becomes "proxy", but a tag of another type, null included, is an error.
    if (!tagValue.isUndefined() && !tagValue.isString()) throw TypeError(u"\"tag\" is not a String"_s);
    const QString tag = tagValue.isString() ? tagValue.toString() : u"proxy"_s;
    outbound.insert(u"tag"_s, tag);
    static const QStringList endpointTypes{u"wireguard"_s, u"masque-client"_s, u"openvpn-client"_s, u"openconnect"_s,
                                           u"tailscale"_s};
    // These tunnel types belong in the "endpoints" section of a sing-box configuration; other
    // types go to "outbounds".
    const QString section = endpointTypes.contains(type.toString()) ? u"endpoints"_s : u"outbounds"_s;
    return NetworkProfile::create(name, QJsonObject{{section, QJsonArray{outbound}}}, tag, outbound);
}

// Builds an Xray configuration instead of a sing-box one, for the VLESS links that link() sends
// here. The last argument of create() marks the profile with "xray".
NetworkProfile SubscriptionParser::xrayVless(const LinkUri& uri) {
    const QueryMap q = query(uri.query);
    const int port = uri.port >= 0 ? uri.port : 443;
    // "splithttp" is the former name of "xhttp"; with one name the choice of settings below needs
    // a single case.
    QString network = lookup(q, u"type"_s, u"tcp"_s);
    if (network == u"splithttp"_s) network = u"xhttp"_s;
    const QString security = lookup(q, u"security"_s, u"none"_s);
    QJsonObject stream{{u"network"_s, network}, {u"security"_s, security}};
    if (security == u"tls"_s || security == u"reality"_s) {
        QJsonObject settings{{u"serverName"_s, lookup(q, u"sni"_s)}, {u"fingerprint"_s, lookup(q, u"fp"_s, u"chrome"_s)}};
        if (security == u"reality"_s) {
            settings.insert(u"publicKey"_s, lookup(q, u"pbk"_s));
            settings.insert(u"shortId"_s, lookup(q, u"sid"_s));
            settings.insert(u"spiderX"_s, lookup(q, u"spx"_s));
            stream.insert(u"realitySettings"_s, settings);
        } else {
            if (q.contains(u"alpn"_s)) settings.insert(u"alpn"_s, splitToArray(q.value(u"alpn"_s), u","_s));
            if (lookup(q, u"allowInsecure"_s) == u"1"_s) settings.insert(u"allowInsecure"_s, true);
            stream.insert(u"tlsSettings"_s, settings);
        }
    }
    if (network == u"xhttp"_s) {
        QJsonObject x{{u"path"_s, lookup(q, u"path"_s, u"/"_s)},
                      {u"host"_s, lookup(q, u"host"_s)},
                      {u"mode"_s, lookup(q, u"mode"_s, u"auto"_s)}};
        // "extra" is a JSON document inside a parameter and was percent-decoded by query(). If it
        // does not parse, the link fails rather than losing these settings silently.
        if (q.contains(u"extra"_s)) {
            QJsonParseError error;
            const QByteArray extra = q.value(u"extra"_s).toUtf8();
            const QJsonDocument doc = QJsonDocument::fromJson(extra, &error);
            if (error.error != QJsonParseError::NoError) throw FormatError(error.errorString());
            x.insert(u"extra"_s, doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
        }
        stream.insert(u"xhttpSettings"_s, x);
    } else if (network == u"ws"_s) {
        QJsonObject ws{{u"path"_s, lookup(q, u"path"_s, u"/"_s)}};
        if (q.contains(u"host"_s)) ws.insert(u"headers"_s, QJsonObject{{u"Host"_s, q.value(u"host"_s)}});
        stream.insert(u"wsSettings"_s, ws);
    } else if (network == u"grpc"_s) {
        stream.insert(u"grpcSettings"_s, QJsonObject{{u"serviceName"_s, lookup(q, u"serviceName"_s)},
                                                     {u"multiMode"_s, lookup(q, u"mode"_s) == u"multi"_s}});
    } else if (network == u"kcp"_s) {
        stream.insert(u"kcpSettings"_s, QJsonObject{{u"seed"_s, lookup(q, u"seed"_s)},
                                                    {u"header"_s, QJsonObject{{u"type"_s, lookup(q, u"headerType"_s, u"none"_s)}}}});
    }
    const QString userId = percentDecode(uri.userInfo);
    QJsonObject user{{u"id"_s, userId}, {u"encryption"_s, lookup(q, u"encryption"_s, u"none"_s)}};
    if (q.contains(u"flow"_s)) user.insert(u"flow"_s, q.value(u"flow"_s));
    const QJsonObject outbound{
        {u"protocol"_s, u"vless"_s},
        {u"tag"_s, u"proxy"_s},
        {u"settings"_s,
         QJsonObject{{u"vnext"_s, QJsonArray{QJsonObject{{u"address"_s, uri.host}, {u"port"_s, port}, {u"users"_s, QJsonArray{user}}}}}}},
        {u"streamSettings"_s, stream}};
    const QString fragment = percentDecode(uri.fragment);
    // Without a fragment the name is the bare host; unlike link(), no port is added.
    const QString name = fragment.isEmpty() ? uri.host : fragment;
    // The user id is part of the identity: servers that differ only in it are distinct servers.
    const QJsonObject identity{{u"type"_s, u"Xray VLESS"_s}, {u"server"_s, uri.host}, {u"server_port"_s, port}, {u"uuid"_s, userId}};
    return NetworkProfile::create(name, QJsonObject{{u"outbounds"_s, QJsonArray{outbound}}}, u"proxy"_s, identity,
                                  u"xray"_s);
}

// ---- one link

namespace {

// Maps a link scheme to the sing-box type and the port used when the link gives none. Several
// schemes share a type, and their differences, such as the SOCKS version, are read from the scheme
// again later.
struct SchemeRow {
    const char* scheme;
    const char* type;
    int defaultPort;  // 0: none
};

// Schemes are in lower case to match LinkUri::parse. "vmess", "json" and "throne" are missing
// because link() handles them before the lookup. WireGuard has 0 since its port belongs to the
// peer, where addWireGuard() supplies the default.
constexpr SchemeRow kSchemes[] = {
    {"socks", "socks", 1080},        {"socks5", "socks", 1080},     {"socks4", "socks", 1080},
    {"socks4a", "socks", 1080},      {"http", "http", 80},          {"https", "http", 443},
    {"ss", "shadowsocks", 443},      {"vless", "vless", 443},       {"trojan", "trojan", 443},
    {"anytls", "anytls", 443},       {"tuic", "tuic", 443},         {"hysteria", "hysteria", 443},
    {"hysteria2", "hysteria2", 443}, {"hy2", "hysteria2", 443},     {"juicity", "juicity", 443},
    {"ssh", "ssh", 22},              {"shadowtls", "shadowtls", 443}, {"snell", "snell", 443},
    {"mieru", "mieru", 443},         {"mierus", "mieru", 443},      {"tt", "trusttunnel", 443},
    {"naive+https", "naive", 443},   {"naive+quic", "naive", 443},  {"wg", "wireguard", 0},
    {"wireguard", "wireguard", 0},
};

// Returns a pointer into the constant table, or null for an unknown scheme.
const SchemeRow* schemeRow(const QString& scheme) {
    for (const SchemeRow& row : kSchemes)
        if (scheme == QLatin1String(row.scheme)) return &row;
    return nullptr;
}

// A key already in the target is overwritten, and merging an empty object changes nothing; tls()
// and transport() depend on the latter.
void merge(QJsonObject& into, const QJsonObject& from) {
    for (auto it = from.begin(); it != from.end(); ++it) into.insert(it.key(), it.value());
}

// The port values of a mieru link: every "port" parameter, repeated ones included.
QStringList repeatedParameter(const QString& rawQuery, const QString& key) {
    QStringList values;
    if (rawQuery.isEmpty()) return values;
    for (const QString& piece : rawQuery.split(u'&')) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq >= 0 && percentDecode(piece.left(eq)) == key) values << percentDecode(piece.mid(eq + 1));
    }
    return values;
}

NetworkProfile vmessLink(const QString& line) {
    const QString decoded = SubscriptionParser::decode64(line.mid(8));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(decoded.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) throw FormatError(error.errorString());
    if (!doc.isObject()) throw FormatError(u"VMess: нужен JSON-объект"_s);
    const QJsonObject j = doc.object();
    // The port may be a number or a text and is required: when missing it reads as "null" and
    // strictInt() throws. The cipher and the alter id have defaults, "auto" and 0.
    QJsonObject out{{u"type"_s, u"vmess"_s},
                    {u"server"_s, j.value(u"add"_s)},
                    {u"server_port"_s, strictInt(textForm(j.value(u"port"_s)))},
                    {u"uuid"_s, j.value(u"id"_s)},
                    {u"security"_s, present(j.value(u"scy"_s)) ? j.value(u"scy"_s) : QJsonValue(u"auto"_s)},
                    {u"alter_id"_s, present(j.value(u"aid"_s)) ? tryInt(textForm(j.value(u"aid"_s))).value_or(0) : 0}};
    QueryMap t;
    // The fields are copied into a QueryMap so that transport() and tls() can treat them like link
    // parameters; absent ones are left out so that the defaults there apply.
    for (const char* key : {"net", "path", "host"})
        if (present(j.value(QLatin1String(key)))) t.insert(QString::fromLatin1(key), textForm(j.value(QLatin1String(key))));
    merge(out, SubscriptionParser::transport(t));
    if (j.value(u"tls"_s) == u"tls"_s) {
        QueryMap q{{u"security"_s, u"tls"_s}};
        for (const char* key : {"sni", "alpn", "fp"})
            if (present(j.value(QLatin1String(key)))) q.insert(QString::fromLatin1(key), textForm(j.value(QLatin1String(key))));
        merge(out, SubscriptionParser::tls(q));
    }
    const QJsonValue ps = j.value(u"ps"_s);
    if (present(ps) && !ps.isString()) throw TypeError(u"\"ps\" is not a String"_s);
    return SubscriptionParser::node(out, ps.isString() ? ps.toString() : textForm(j.value(u"add"_s)));
}

void addWireGuard(QJsonObject& out, const LinkUri& uri, const QueryMap& q, const QString& userinfo) {
    // link() filled in both fields for an ordinary outbound. A WireGuard endpoint names its server
    // inside the peer, so they are removed here and written there.
    out.remove(u"server"_s);
    out.remove(u"server_port"_s);
    // The key in front of the '@' goes before the one in the query; with neither, null is stored.
    QJsonValue privateKey = QJsonValue::Null;
    if (!userinfo.isEmpty()) privateKey = userinfo;
    else if (auto key = firstPresent(q, {"private_key", "privatekey"})) privateKey = *key;
    out.insert(u"private_key"_s, privateKey);
    if (const QJsonObject a = SubscriptionParser::amnezia(q); !a.isEmpty()) out.insert(u"amnezia_wg"_s, a);
    if (q.contains(u"mtu"_s)) out.insert(u"mtu"_s, strictInt(q.value(u"mtu"_s)));
    // Addresses are trimmed: "a, b" is two addresses, not one with a leading blank.
    out.insert(u"address"_s, splitToArray(lookup(q, u"address"_s, u"10.0.0.2/32"_s), u","_s, true));
    QJsonObject peer{{u"address"_s, uri.host}, {u"port"_s, uri.port >= 0 ? uri.port : 51820}};
    QJsonValue publicKey = QJsonValue::Null;
    if (auto key = firstPresent(q, {"publickey", "public_key", "peer_public_key"})) publicKey = *key;
    peer.insert(u"public_key"_s, publicKey);
    peer.insert(u"allowed_ips"_s, QJsonArray{u"0.0.0.0/0"_s, u"::/0"_s});
    if (auto psk = firstPresent(q, {"presharedkey", "pre_shared_key", "preshared_key", "psk"})) peer.insert(u"pre_shared_key"_s, *psk);
    // Three byte values separated by commas or hyphens: "1,2,3" and "1-2-3" both give [1,2,3]. A
    // piece that is not a number fails the link.
    if (q.contains(u"reserved"_s)) {
        QJsonArray reserved;
        static const QRegularExpression separators(u"[,-]"_s);
        for (const QString& piece : q.value(u"reserved"_s).split(separators)) reserved.append(strictInt(piece));
        peer.insert(u"reserved"_s, reserved);
    }
    if (auto keepalive = firstPresent(q, {"persistent_keepalive_interval", "persistent_keepalive", "keepalive"}))
        peer.insert(u"persistent_keepalive_interval"_s, intOrText(*keepalive));
    out.insert(u"peers"_s, QJsonArray{peer});
}

// Handles the types without a branch of their own in link(): socks, http, ssh, trusttunnel, naive
// and mieru. User and password come from the part before the '@'.
void addCommon(QJsonObject& out, const QString& type, const LinkUri& uri, const QueryMap& q, const QString& user,
               const QString& pass) {
    if (!user.isEmpty()) out.insert(type == u"ssh"_s ? u"user"_s : u"username"_s, user);
    if (!pass.isEmpty()) out.insert(u"password"_s, pass);
    if (type == u"socks"_s) {
        out.insert(u"version"_s, uri.scheme == u"socks4a"_s ? u"4a"_s : uri.scheme == u"socks4"_s ? u"4"_s : u"5"_s);
    } else if (type == u"ssh"_s) {
        // Runs after the user part was stored, so "user" and "password" from the query replace it.
        for (const char* key : {"user", "password", "private_key_path", "private_key_passphrase", "client_version"})
            if (q.contains(QLatin1String(key))) out.insert(QLatin1String(key), q.value(QLatin1String(key)));
        if (q.contains(u"private_key"_s)) out.insert(u"private_key"_s, SubscriptionParser::decode64(q.value(u"private_key"_s)));
        for (const char* key : {"host_key", "host_key_algorithms"}) {
            if (!q.contains(QLatin1String(key))) continue;
            QJsonArray pieces;
            // The hyphen separates the pieces, each of which is Base64 by itself; it therefore
            // cannot serve as a Base64 character here.
            for (const QString& piece : q.value(QLatin1String(key)).split(u'-')) pieces.append(SubscriptionParser::decode64(piece));
            out.insert(QLatin1String(key), pieces);
        }
    } else if (type == u"http"_s) {
        if (uri.scheme == u"https"_s) merge(out, SubscriptionParser::tls(q, true));
    } else if (type == u"trusttunnel"_s) {
        merge(out, SubscriptionParser::tls(q, true));
        out.insert(u"quic"_s, lookup(q, u"quic"_s) == u"true"_s);
    } else if (type == u"naive"_s) {
        QJsonObject tls{{u"enabled"_s, true}};
        if (q.contains(u"sni"_s)) tls.insert(u"server_name"_s, q.value(u"sni"_s));
        out.insert(u"tls"_s, tls);
        out.insert(u"quic"_s, uri.scheme == u"naive+quic"_s);
    } else if (type == u"mieru"_s) {
        out.insert(u"transport"_s, firstPresent(q, {"protocol", "transport"}).value_or(u"TCP"_s).toUpper());
        const QStringList ports = repeatedParameter(uri.query, u"port"_s);
        if (!ports.isEmpty()) {
            // "port=2000&port=3000-3010&port=4000" gives server_port 2000 and server_ports
            // ["3000-3010", "4000-4000"]: the first single port is the main one, and further ones
            // are written as ranges of one. With ranges only, the default port set by link() has
            // to go.
            QStringList singles, ranges;
            for (const QString& p : ports) (p.contains(u'-') ? ranges : singles) << p;
            if (!singles.isEmpty()) out.insert(u"server_port"_s, strictInt(singles.first()));
            else out.remove(u"server_port"_s);
            QJsonArray list;
            for (const QString& r : ranges) list.append(r);
            for (qsizetype i = 1; i < singles.size(); ++i) list.append(singles[i] + u'-' + singles[i]);
            if (!list.isEmpty()) out.insert(u"server_ports"_s, list);
        }
        if (q.contains(u"multiplexing"_s)) out.insert(u"multiplexing"_s, q.value(u"multiplexing"_s));
        if (q.contains(u"traffic-pattern"_s)) out.insert(u"traffic_pattern"_s, q.value(u"traffic-pattern"_s));
    }
}

}  // namespace

// Turns one link into one profile or throws; parse() makes a warning of the exception. The first
// three prefixes are tested on the raw line, because what follows them is encoded text and not an
// address.
NetworkProfile SubscriptionParser::link(const QString& line) {
    if (line.startsWith(u"vmess://"_s)) return vmessLink(line);
    if (line.startsWith(u"json://"_s) || line.startsWith(u"throne://add/"_s)) {
        QString payload;
        if (line.startsWith(u"json://"_s)) {
            const qsizetype hash = line.indexOf(u'#');
            const QString fragment = hash < 0 ? QString() : line.mid(hash + 1);
            payload = fragment.isEmpty() ? line.mid(7) : fragment;
        } else {
            payload = line.mid(13);
        }
        const SubscriptionParseResult nested = parse(decode64(percentDecode(payload)), 0);
        if (nested.profiles.size() > 1) throw FormatError(kManyServers);
        // first() needs no test for an empty list: parse() throws when it finds no server.
        return nested.profiles.first();
    }
    LinkUri uri = LinkUri::parse(line);
    // Older Shadowsocks links encode everything up to the '#', for example
    // "method:password@host:8388", so no '@' is visible. The decoded link is put together and
    // parsed again.
    if (uri.scheme == u"ss"_s && uri.userInfo.isEmpty()) {
        const qsizetype hash = line.indexOf(u'#');
        // Cut from the line and not taken from uri.host, which has been lower-cased and would no
        // longer decode to the same bytes.
        const QString encoded = hash < 0 ? line.mid(5) : line.mid(5, hash - 5);
        QString again = u"ss://"_s + decode64(encoded);
        if (hash >= 0) again += u'#' + line.mid(hash + 1);
        uri = LinkUri::parse(again);
    }
    const QueryMap q = query(uri.query);
    const QString userinfo = percentDecode(uri.userInfo);
    // Split at the first colon, so the password may contain more of them. Types with a single
    // secret use the whole userinfo instead.
    const qsizetype colon = userinfo.indexOf(u':');
    const QString user = colon < 0 ? userinfo : userinfo.left(colon);
    const QString pass = colon < 0 ? QString() : userinfo.mid(colon + 1);

    if (uri.scheme == u"vless"_s) {
        const QString type = lookup(q, u"type"_s);
        static const QStringList withCore{u"xhttp"_s, u"splithttp"_s, u"kcp"_s, u"raw"_s, u"tcp"_s};
        static const QStringList xrayOnly{u"xhttp"_s, u"splithttp"_s, u"kcp"_s};
        // Xray is needed for xhttp and kcp, which transport() refuses, and for an encryption other
        // than "none", which the sing-box branch below does not write. "core=xray" counts only
        // together with one of the listed types; a link without "type" stays with sing-box.
        const bool xray = (withCore.contains(type) && lookup(q, u"core"_s) == u"xray"_s) || xrayOnly.contains(type) ||
                          (q.contains(u"encryption"_s) && q.value(u"encryption"_s) != u"none"_s);
        if (xray) return xrayVless(uri);
    }

    const SchemeRow* row = schemeRow(uri.scheme);
    if (!row || uri.host.isEmpty()) throw FormatError(kUnknownLink);
    const QString type = QString::fromLatin1(row->type);
    QJsonObject out{{u"type"_s, type}, {u"server"_s, uri.host}};
    // The default port of the scheme; the WireGuard, hysteria2 and mieru code may remove or
    // replace this field later.
    out.insert(u"server_port"_s, uri.port >= 0 ? uri.port : row->defaultPort);

    if (type == u"shadowsocks"_s) {
        // The user part is either plain "method:password" or Base64 of it. Base64 has no colon, so
        // a colon settles which.
        const QString c = userinfo.contains(u':') ? userinfo : decode64(userinfo);
        const qsizetype at = c.indexOf(u':');
        // Covers both a missing colon (-1) and an empty method (0).
        if (at < 1) throw FormatError(kNoMethod);
        out.insert(u"method"_s, c.left(at));
        out.insert(u"password"_s, c.mid(at + 1));
        if (q.contains(u"plugin"_s)) {
            // "name;a=1;b=2" becomes plugin "name" with the options "a=1;b=2". split() returns at
            // least one piece, so takeFirst() has something to take.
            QStringList pieces = q.value(u"plugin"_s).split(u';');
            out.insert(u"plugin"_s, pieces.takeFirst());
            out.insert(u"plugin_opts"_s, pieces.join(u';'));
        }
    } else if (type == u"vless"_s) {
        out.insert(u"uuid"_s, userinfo);
        if (!lookup(q, u"flow"_s).isEmpty()) out.insert(u"flow"_s, q.value(u"flow"_s));
        out.insert(u"packet_encoding"_s, lookup(q, u"packetEncoding"_s, u"xudp"_s));
        merge(out, transport(q));
        merge(out, tls(q));
    } else if (type == u"trojan"_s) {
        out.insert(u"password"_s, userinfo);
        merge(out, transport(q));
        merge(out, tls(q, true));
    } else if (type == u"anytls"_s) {
        out.insert(u"password"_s, userinfo);
        merge(out, tls(q, true));
    } else if (type == u"tuic"_s || type == u"juicity"_s) {
        out.insert(u"uuid"_s, user);
        out.insert(u"password"_s, pass);
        merge(out, tls(q, true));
        if (type == u"tuic"_s) {
            for (const char* key : {"congestion_control", "udp_relay_mode", "heartbeat"})
                if (q.contains(QLatin1String(key))) out.insert(QLatin1String(key), q.value(QLatin1String(key)));
            for (const char* key : {"udp_over_stream", "zero_rtt_handshake"})
                if (q.contains(QLatin1String(key)))
                    out.insert(QLatin1String(key), q.value(QLatin1String(key)) == u"true"_s || q.value(QLatin1String(key)) == u"1"_s);
        }
    } else if (type == u"hysteria2"_s) {
        out.insert(u"password"_s, userinfo);
        merge(out, tls(q, true));
        if (q.contains(u"obfs"_s) && q.value(u"obfs"_s) != u"none"_s)
            out.insert(u"obfs"_s, QJsonObject{{u"type"_s, q.value(u"obfs"_s)}, {u"password"_s, lookup(q, u"obfs-password"_s)}});
        if (q.contains(u"up"_s)) out.insert(u"up_mbps"_s, strictInt(q.value(u"up"_s)));
        if (q.contains(u"down"_s)) out.insert(u"down_mbps"_s, strictInt(q.value(u"down"_s)));
        // Port hopping replaces the single port. The configuration writes a range with a colon, so
        // "20000-30000,443" becomes ["20000:30000", "443"].
        if (q.contains(u"mport"_s)) {
            out.remove(u"server_port"_s);
            QJsonArray ports;
            for (QString piece : q.value(u"mport"_s).split(u',')) ports.append(piece.replace(u'-', u':'));
            out.insert(u"server_ports"_s, ports);
        }
        if (q.contains(u"hop_interval"_s)) out.insert(u"hop_interval"_s, q.value(u"hop_interval"_s));
    } else if (type == u"hysteria"_s) {
        if (q.contains(u"auth"_s)) out.insert(u"auth_str"_s, q.value(u"auth"_s));
        if (q.contains(u"obfsParam"_s)) out.insert(u"obfs"_s, q.value(u"obfsParam"_s));
        // A missing or unreadable rate becomes 100 here, while hysteria2 leaves the field out when
        // missing and fails on an unreadable one.
        out.insert(u"up_mbps"_s, tryInt(lookup(q, u"upmbps"_s)).value_or(100));
        out.insert(u"down_mbps"_s, tryInt(lookup(q, u"downmbps"_s)).value_or(100));
        merge(out, tls(q, true));
    } else if (type == u"snell"_s) {
        out.insert(u"psk"_s, userinfo);
        out.insert(u"version"_s, tryInt(lookup(q, u"version"_s)).value_or(4));
        if (q.contains(u"obfs"_s)) out.insert(u"obfs_mode"_s, q.value(u"obfs"_s));
        if (q.contains(u"obfs-host"_s)) out.insert(u"obfs_host"_s, q.value(u"obfs-host"_s));
    } else if (type == u"shadowtls"_s) {
        out.insert(u"password"_s, userinfo);
        out.insert(u"version"_s, tryInt(lookup(q, u"version"_s)).value_or(3));
        merge(out, tls(q, true));
    } else if (type == u"wireguard"_s) {
        addWireGuard(out, uri, q, userinfo);
    } else {
        addCommon(out, type, uri, q, user, pass);
    }

    QString name = percentDecode(uri.fragment);
    if (name.isEmpty()) {
        // Without a single port the name shows the link's own port text: the port of the link, else
        // its port list (hysteria2 "mport", mieru ranges); 51820 is only WireGuard's default.
        QString port;
        if (out.contains(u"server_port"_s)) port = QString::number(out.value(u"server_port"_s).toInteger());
        else if (type == u"wireguard"_s) port = QString::number(uri.port >= 0 ? uri.port : 51820);
        else if (uri.port >= 0) port = QString::number(uri.port);
        else if (type == u"hysteria2"_s) port = q.value(u"mport"_s);
        else port = repeatedParameter(uri.query, u"port"_s).join(u',');
        name = uri.host + u':' + port;
    }
    return node(out, name);
}

// ---- documents

QList<NetworkProfile> SubscriptionParser::dedupe(const QList<NetworkProfile>& profiles) {
    // Keeps the first profile of each id and the order of the list, so a server listed twice keeps
    // the name it had first.
    QList<NetworkProfile> out;
    QSet<QString> seen;
    for (const NetworkProfile& profile : profiles)
        if (!seen.contains(profile.id)) {
            seen.insert(profile.id);
            out << profile;
        }
    return out;
}

SubscriptionParseResult SubscriptionParser::parse(const QString& input, int depth) {
    // UTF-8 takes at most three bytes per UTF-16 unit: count the bytes only when that could pass the cap.
    if (depth > kMaxDepth || input.size() > kMaxBytes || (input.size() * 3 > kMaxBytes && input.toUtf8().size() > kMaxBytes))
        throw FormatError(kTooBig);
    QString text = trimWithBom(input);
    if (const qsizetype bom = text.indexOf(QChar(0xFEFF)); bom >= 0) text.remove(bom, 1);
    // A text starting with '<' is taken for a web page, for example a login or error page sent in
    // place of the subscription.
    if (text.isEmpty() || text.startsWith(u'<')) throw FormatError(kEmptyOrHtml);
    const QString lower = text.toLower();
    // Must come before the JSON test: a .conf file starts with "[Interface]", and its bracket
    // would pass for a JSON array.
    if (lower.contains(u"[interface]"_s) && lower.contains(u"[peer]"_s)) return wireguard(text);
    if (text.startsWith(u'{') || text.startsWith(u'[')) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError) throw FormatError(error.errorString());
        return json(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
    }
    // Multiline, so "proxies:" may stand at the start of a later line; an indented one does not
    // match.
    static const QRegularExpression clashRe(u"^proxies\\s*:"_s, QRegularExpression::MultilineOption);
    if (clashRe.match(text).hasMatch()) return clash(text);
    // The formats tested above are excluded by now, so a text without "://" can only be Base64.
    // The decoded text goes through the full detection again, one level deeper, until kMaxDepth
    // stops it. Failures inside are replaced by the message about unknown formats.
    if (!text.contains(u"://"_s)) {
        try {
            return parse(decode64(text), depth + 1);
        } catch (const std::exception&) {
            throw FormatError(kUnknownFormat);
        }
    }
    SubscriptionParseResult result;
    static const QRegularExpression lineBreaks(u"[\\r\\n]+"_s);
    // Blank lines and lines starting with '#' are skipped, and one bad link costs a warning and
    // not the subscription.
    for (const QString& piece : text.split(lineBreaks)) {
        const QString line = piece.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        try {
            result.profiles << link(line);
        } catch (const std::exception&) {
            QString scheme;
            // The line is parsed again just to name its scheme. This can throw too, perhaps for
            // the reason the link failed, hence the inner catch.
            try {
                scheme = LinkUri::parse(line).scheme;
            } catch (const std::exception&) {
                scheme = u"неизвестный"_s;
            }
            result.warnings << linkWarning(scheme);
        }
    }
    // With no profile to return, the warnings would be lost with the result, so they become the
    // text of the exception.
    if (result.profiles.isEmpty()) throw FormatError(result.warnings.isEmpty() ? kNoServers : result.warnings.join(u'\n'));
    result.profiles = dedupe(result.profiles);
    return result;
}

// Handles an array of documents, a single outbound, a full sing-box configuration and an Xray
// configuration. Elements of an array are read independently and a bad one becomes a warning,
// whereas a bad entry inside one document rejects that document.
SubscriptionParseResult SubscriptionParser::json(const QJsonValue& value) {
    SubscriptionParseResult result;
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray()) {
            try {
                SubscriptionParseResult one = json(element);
                result.profiles << one.profiles;
                result.warnings << one.warnings;
            } catch (const std::exception&) {
                result.warnings << kJsonWarning;
            }
        }
        if (result.profiles.isEmpty()) throw FormatError(kJsonNoServers);
        result.profiles = dedupe(result.profiles);
        return result;
    }
    if (!value.isObject()) throw FormatError(kNeedObject);
    QJsonObject document = value.toObject();
    const QJsonValue outbounds = document.value(u"outbounds"_s);
    if (!outbounds.isUndefined() && !outbounds.isArray()) throw TypeError(u"\"outbounds\" is not a List"_s);
    // Xray outbounds name their kind in "protocol", sing-box ones in "type". One outbound with
    // "protocol" is enough to treat the document as Xray.
    bool xray = document.contains(u"protocol"_s) || document.contains(u"routing"_s);
    for (const QJsonValue& element : outbounds.toArray())
        if (element.isObject() && element.toObject().contains(u"protocol"_s)) xray = true;

    if (!xray) {
        // A document with its own "type" is a bare outbound and not a configuration, so node()
        // builds one around it.
        if (document.value(u"type"_s).isString()) {
            const QJsonValue tag = document.value(u"tag"_s);
            if (!tag.isUndefined() && !tag.isString()) throw TypeError(u"\"tag\" is not a String"_s);
            result.profiles << node(document, tag.isString() ? tag.toString() : document.value(u"type"_s).toString());
            return result;
        }
        const QJsonValue endpoints = document.value(u"endpoints"_s);
        if (!endpoints.isUndefined() && !endpoints.isArray()) throw TypeError(u"\"endpoints\" is not a List"_s);
        QJsonArray entries = outbounds.toArray();
        for (const QJsonValue& e : endpoints.toArray()) entries.append(e);
        // Entries of these types lead to no server and are not offered as profiles; they stay in
        // the document.
        static const QStringList skipped{u"direct"_s, u"block"_s, u"dns"_s, u"bridge"_s};
        for (const QJsonValue& e : entries) {
            if (!e.isObject()) throw TypeError(u"a server entry is not a Map"_s);
            const QJsonObject entry = e.toObject();
            if (skipped.contains(entry.value(u"type"_s).toString())) continue;
            const QJsonValue tag = entry.value(u"tag"_s);
            // The tag is how a profile points at its server inside the shared document, so one
            // cannot be invented for it at this point.
            if (!tag.isString() || tag.toString().isEmpty()) throw FormatError(kNeedTags);
            // The profile receives the whole document, so an entry that refers to another by tag,
            // such as a detour, still finds it.
            result.profiles << NetworkProfile::create(tag.toString(), document, tag.toString(), entry);
        }
        if (result.profiles.isEmpty()) throw FormatError(kNoOutbounds);
        result.profiles = dedupe(result.profiles);
        return result;
    }

    // A single Xray outbound is wrapped so that the loop below sees one shape.
    if (document.contains(u"protocol"_s)) document = QJsonObject{{u"outbounds"_s, QJsonArray{document}}};
    QJsonArray list = document.value(u"outbounds"_s).toArray();
    static const QStringList skipped{u"freedom"_s, u"blackhole"_s, u"dns"_s};
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list.at(i).isObject()) throw TypeError(u"an outbound is not a Map"_s);
        // This copy only describes the server to create(): it gains "type", "server" and
        // "server_port", which must not get into the configuration itself.
        QJsonObject copy = list.at(i).toObject();
        const QString protocol = textForm(copy.value(u"protocol"_s));
        if (skipped.contains(protocol)) continue;
        if (!present(copy.value(u"tag"_s))) {
            // Numbered by the profiles found so far, not by position: after a skipped "freedom"
            // entry the first server is "xray-proxy-0". The same tag goes into the list, or the
            // profile could not find its entry.
            const QString tag = u"xray-proxy-"_s + QString::number(result.profiles.size());
            copy.insert(u"tag"_s, tag);
            QJsonObject element = list.at(i).toObject();
            element.insert(u"tag"_s, tag);
            list.replace(i, element);
        }
        const QJsonValue tag = copy.value(u"tag"_s);
        if (!tag.isString()) throw TypeError(u"\"tag\" is not a String"_s);
        copy.insert(u"type"_s, u"Xray "_s + protocol);
        const QJsonObject settings = copy.value(u"settings"_s).toObject();
        // Some protocols list their servers under "vnext", others under "servers". The first
        // server supplies the address and port of the description.
        QJsonArray servers = settings.value(u"vnext"_s).toArray();
        if (!settings.value(u"vnext"_s).isArray()) servers = settings.value(u"servers"_s).toArray();
        if (!servers.isEmpty()) {
            const QJsonObject first = servers.first().toObject();
            copy.insert(u"server"_s, first.value(u"address"_s));
            copy.insert(u"server_port"_s, first.value(u"port"_s));
        }
        result.profiles << NetworkProfile::create(tag.toString(), document, tag.toString(), copy, u"xray"_s);
    }
    if (result.profiles.isEmpty()) throw FormatError(kXrayNoServers);
    // The document's own outbounds carry the tags given above; every profile holds that one document.
    document.insert(u"outbounds"_s, list);
    // The profiles were created while the list was still being tagged, so their configuration is
    // replaced now that it is complete.
    for (NetworkProfile& profile : result.profiles) profile.config = document;
    result.profiles = dedupe(result.profiles);
    return result;
}

SubscriptionParseResult SubscriptionParser::clash(const QString& text) {
    // Has to precede YAML::Load, which would otherwise recurse through nesting of any depth.
    checkYamlNesting(text);
    QJsonValue root;
    try {
        const std::string utf8 = text.toStdString();
        const YAML::Node yaml = YAML::Load(utf8);
        // Based on the UTF-8 size, the same unit in which scalars are charged.
        YamlBudget budget(static_cast<qint64>(utf8.size()));
        root = yamlToJson(yaml, budget, 0);
    } catch (const YAML::Exception& error) {
        throw FormatError(QString::fromStdString(error.what()));
    }
    if (!root.isObject()) throw TypeError(u"the Clash document is not a Map"_s);
    SubscriptionParseResult result;
    const QJsonValue proxiesValue = root.toObject().value(u"proxies"_s);
    if (present(proxiesValue) && !proxiesValue.isArray()) throw TypeError(u"\"proxies\" is not a List"_s);
    // These types run over TLS whether or not the proxy says "tls: true".
    static const QStringList tlsTypes{u"trojan"_s, u"hysteria"_s, u"hysteria2"_s, u"tuic"_s, u"anytls"_s};
    for (const QJsonValue& value : proxiesValue.toArray()) {
        try {
            if (!value.isObject()) throw TypeError(u"a proxy is not a Map"_s);
            const QJsonObject p = value.toObject();
            const QJsonValue t = p.value(u"type"_s);
            // t keeps Clash's own name for the comparisons below, while type becomes the sing-box
            // name.
            QJsonValue type = t;
            if (t == u"ss"_s) type = u"shadowsocks"_s;
            else if (t == u"socks5"_s) type = u"socks"_s;
            QJsonObject out{{u"type"_s, type}, {u"server"_s, p.value(u"server"_s)}, {u"server_port"_s, p.value(u"port"_s)}};
            static const QList<QPair<const char*, const char*>> renames{
                {"cipher", "method"}, {"password", "password"}, {"uuid", "uuid"}, {"username", "username"},
                {"flow", "flow"},     {"alterId", "alter_id"},   {"udp-relay-mode", "udp_relay_mode"},
                {"congestion-controller", "congestion_control"}};
            // Values are copied with the JSON type they had in the YAML, and absent ones are left
            // out instead of being written as null.
            for (const auto& [from, to] : renames)
                if (present(p.value(QLatin1String(from)))) out.insert(QLatin1String(to), p.value(QLatin1String(from)));
            if (t == u"socks5"_s) out.insert(u"version"_s, u"5"_s);
            if (t == u"vmess"_s) out.insert(u"security"_s, present(p.value(u"cipher"_s)) ? p.value(u"cipher"_s) : QJsonValue(u"auto"_s));
            if (p.value(u"tls"_s) == QJsonValue(true) || tlsTypes.contains(t.toString())) {
                QJsonObject tls{{u"enabled"_s, true}};
                QJsonValue sni = present(p.value(u"servername"_s)) ? p.value(u"servername"_s) : p.value(u"sni"_s);
                if (sni.isString()) tls.insert(u"server_name"_s, sni);
                // Only the boolean counts; the quoted text "true" does not switch the check off.
                if (p.value(u"skip-cert-verify"_s) == QJsonValue(true)) tls.insert(u"insecure"_s, true);
                if (present(p.value(u"alpn"_s))) tls.insert(u"alpn"_s, p.value(u"alpn"_s));
                if (present(p.value(u"client-fingerprint"_s)))
                    tls.insert(u"utls"_s, QJsonObject{{u"enabled"_s, true}, {u"fingerprint"_s, p.value(u"client-fingerprint"_s)}});
                if (p.value(u"reality-opts"_s).isObject()) {
                    const QJsonObject r = p.value(u"reality-opts"_s).toObject();
                    tls.insert(u"reality"_s, QJsonObject{{u"enabled"_s, true},
                                                         {u"public_key"_s, r.value(u"public-key"_s)},
                                                         {u"short_id"_s, present(r.value(u"short-id"_s)) ? r.value(u"short-id"_s) : QJsonValue(QString())}});
                }
                out.insert(u"tls"_s, tls);
            }
            const QJsonValue network = p.value(u"network"_s);
            if (network == u"ws"_s) {
                const QJsonObject w = p.value(u"ws-opts"_s).toObject();
                QJsonObject ws{{u"type"_s, u"ws"_s}, {u"path"_s, present(w.value(u"path"_s)) ? w.value(u"path"_s) : QJsonValue(u"/"_s)}};
                if (present(w.value(u"headers"_s))) ws.insert(u"headers"_s, w.value(u"headers"_s));
                out.insert(u"transport"_s, ws);
            } else if (network == u"grpc"_s) {
                const QJsonValue service = p.value(u"grpc-opts"_s).toObject().value(u"grpc-service-name"_s);
                out.insert(u"transport"_s, QJsonObject{{u"type"_s, u"grpc"_s}, {u"service_name"_s, present(service) ? service : QJsonValue(QString())}});
            } else if (present(network) && network != u"tcp"_s) {
                // A transport without a branch here cannot be carried over, so the proxy becomes a
                // warning instead of a profile for plain TCP.
                throw FormatError(kClashWarning);
            }
            if (t == u"hysteria2"_s && present(p.value(u"obfs"_s)))
                out.insert(u"obfs"_s, QJsonObject{{u"type"_s, p.value(u"obfs"_s)}, {u"password"_s, p.value(u"obfs-password"_s)}});
            // A plugin, a chained proxy or a WireGuard entry has settings that this conversion
            // does not copy; the proxy is dropped with a warning.
            if (present(p.value(u"plugin"_s)) || present(p.value(u"dialer-proxy"_s)) || t == u"wireguard"_s)
                throw FormatError(kClashWarning);
            const QJsonValue name = p.value(u"name"_s);
            if (!name.isUndefined() && !name.isString()) throw TypeError(u"\"name\" is not a String"_s);
            result.profiles << node(out, name.isString() ? name.toString() : textForm(p.value(u"server"_s)));
        } catch (const std::exception&) {
            result.warnings << kClashWarning;
        }
    }
    if (result.profiles.isEmpty()) throw FormatError(kClashNone);
    result.profiles = dedupe(result.profiles);
    return result;
}

// Reads the file into sections, then builds one endpoint with all its peers. Unlike the link loop
// it makes no warnings: a peer without an endpoint or an unreadable number fails the whole file.
SubscriptionParseResult SubscriptionParser::wireguard(const QString& text) {
    struct Section {
        QString name;
        QueryMap keys;
    };
    QList<Section> sections;
    static const QRegularExpression lineBreaks(u"\\r\\n|\\r|\\n"_s);
    for (const QString& raw : text.split(lineBreaks)) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';')) continue;
        if (line.startsWith(u'[')) {
            // A comment after the header ("[Peer] # home") is not part of the section's name.
            QString name = line;
            const qsizetype comment = name.indexOf(QRegularExpression(u"[#;]"_s));
            if (comment >= 0) name = name.left(comment);
            sections << Section{name.trimmed().toLower(), {}};
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines before the first header, without '=' or with nothing in front of it are ignored.
        // The first '=' separates, so the padding at the end of a Base64 key stays in the value.
        if (eq < 1 || sections.isEmpty()) continue;
        sections.last().keys.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    // Pointers into the list are taken only after it has stopped growing, because an append can
    // move its entries.
    const Section* interface = nullptr;
    QList<const Section*> peers;
    for (const Section& section : sections) {
        // The first [Interface] section counts and later ones are ignored, while every [Peer] is
        // kept.
        if (section.name == u"[interface]"_s && !interface) interface = &section;
        if (section.name == u"[peer]"_s) peers << &section;
    }
    if (!interface) throw TypeError(u"В .conf нет секции [Interface]"_s);

    QJsonArray peerObjects;
    for (const Section* peer : peers) {
        const QueryMap& k = peer->keys;
        if (lookup(k, u"endpoint"_s).isEmpty()) throw FormatError(kPeerWithoutEndpoint);
        const LinkUri endpoint = LinkUri::parse(u"udp://"_s + k.value(u"endpoint"_s));
        QJsonObject object{{u"address"_s, endpoint.host}, {u"port"_s, endpoint.port >= 0 ? endpoint.port : 0}};
        object.insert(u"public_key"_s, k.contains(u"publickey"_s) ? QJsonValue(k.value(u"publickey"_s)) : QJsonValue::Null);
        if (k.contains(u"presharedkey"_s)) object.insert(u"pre_shared_key"_s, k.value(u"presharedkey"_s));
        // Without AllowedIPs the peer takes all traffic, IPv4 and IPv6.
        object.insert(u"allowed_ips"_s, splitToArray(lookup(k, u"allowedips"_s, u"0.0.0.0/0,::/0"_s), u","_s, true));
        if (k.contains(u"persistentkeepalive"_s))
            object.insert(u"persistent_keepalive_interval"_s, strictInt(k.value(u"persistentkeepalive"_s)));
        peerObjects.append(object);
    }
    const QueryMap& i = interface->keys;
    QJsonObject endpoint{{u"type"_s, u"wireguard"_s},
                         {u"tag"_s, u"wireguard"_s},
                         {u"system"_s, false},
                         {u"private_key"_s, i.contains(u"privatekey"_s) ? QJsonValue(i.value(u"privatekey"_s)) : QJsonValue::Null},
                         {u"address"_s, splitToArray(lookup(i, u"address"_s), u","_s, true)},
                         {u"peers"_s, peerObjects}};
    if (i.contains(u"mtu"_s)) endpoint.insert(u"mtu"_s, strictInt(i.value(u"mtu"_s)));
    const QJsonObject options = amnezia(i);
    if (!options.isEmpty()) endpoint.insert(u"amnezia_wg"_s, options);
    NetworkProfile profile = node(endpoint, options.isEmpty() ? u"WireGuard"_s : u"AmneziaWG"_s);
    if (i.contains(u"dns"_s)) {
        const QString server = i.value(u"dns"_s).split(u',').first().trimmed();
        // Qt's JSON values are copies, so the changed entry has to be put back into the array and
        // the array into the configuration.
        QJsonArray endpoints = profile.config.value(u"endpoints"_s).toArray();
        QJsonObject stored = endpoints.first().toObject();
        stored.insert(u"domain_resolver"_s, u"bootstrap"_s);
        endpoints.replace(0, stored);
        profile.config.insert(u"endpoints"_s, endpoints);
        profile.config.insert(
            u"dns"_s, QJsonObject{{u"servers"_s, QJsonArray{QJsonObject{{u"type"_s, u"local"_s}, {u"tag"_s, u"bootstrap"_s}},
                                                          QJsonObject{{u"type"_s, u"udp"_s},
                                                                      {u"tag"_s, u"tunnel-dns"_s},
                                                                      {u"server"_s, server},
                                                                      {u"detour"_s, u"wireguard"_s}}}},
                                  {u"final"_s, u"tunnel-dns"_s}});
    }
    SubscriptionParseResult result;
    result.profiles << profile;
    return result;
}

// Tells whether the profile's own server is reached without verifying its certificate. Both forms
// are looked up, "tls.insecure" of sing-box and "allowInsecure" of Xray, and only a boolean true
// counts.
bool skipsCertificateCheck(const NetworkProfile& profile) {
    for (const char* section : {"outbounds", "endpoints"}) {
        for (const QJsonValue& value : profile.config.value(QLatin1String(section)).toArray()) {
            const QJsonObject entry = value.toObject();
            // The configuration may hold a whole subscription document with many servers; a
            // setting on another entry must not mark this profile. If no entry has the tag, the
            // answer is false.
            if (entry.value(u"tag"_s).toString() != profile.tag) continue;
            if (entry.value(u"tls"_s).toObject().value(u"insecure"_s) == QJsonValue(true)) return true;
            const QJsonObject stream = entry.value(u"streamSettings"_s).toObject();
            if (stream.value(u"tlsSettings"_s).toObject().value(u"allowInsecure"_s) == QJsonValue(true)) return true;
        }
    }
    return false;
}

}  // namespace sorvane::network
