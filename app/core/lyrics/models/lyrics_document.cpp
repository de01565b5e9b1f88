/*
 * Converts lyrics to JSON and back, from the document through its lines down to their syllables.
 * Writing has two routes: the toJson methods build Qt objects, while toJsonText appends the bytes
 * itself to keep a fixed key order, and it is the one the lyrics cache saves with. Reading starts
 * at ParsedLyrics::fromJson and passes each value through a reader that checks its type and throws
 * LyricsFormatError, which the cache's get treats as nothing found. The key names are repeated in
 * both writers and in the reader, so a new field has to be added to all three.
 */
#include "lyrics_document.h"

#include "core/lyrics/algorithms/ecma_text.h"
#include "core/platform/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>

#include <cmath>

namespace sorvane {
namespace {

// Readers: a key that is missing or null gives the default; any other type than the expected one
// fails the whole read.
[[noreturn]] void wrongType(const QString& key, const char* expected) {
    throw LyricsFormatError(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1String(expected)));
}

// No conversion is tried: 1 or "true" throws just as an object would, and only a missing or null
// key yields the fallback.
bool readBool(const QJsonObject& o, const QString& key, bool fallback) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return fallback;
    if (!v.isBool()) wrongType(key, "a truth value");
    return v.toBool();
}

// Gives whole milliseconds, with 0 for a missing or null key. Negative values pass through
// unchanged.
qint64 readTime(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return 0;
    if (!v.isDouble()) wrongType(key, "a number");
    const QVariant n = v.toVariant();
    // A number held as an integer is returned as it is, because a double would round values above
    // 2^53.
    if (n.typeId() == QMetaType::LongLong) return n.toLongLong();
    // Fractions are cut towards zero: 1234.9 gives 1234 and -0.5 gives 0.
    const double d = std::trunc(n.toDouble());
    // A number outside the 64-bit range has no meaning as a time; refuse it rather than wrap it.
    if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) wrongType(key, "a time in milliseconds");
    // The bound of 9.2e18 lies just under 2^63 (about 9.223e18), so this cast cannot overflow.
    return static_cast<qint64>(d);
}

std::optional<QString> readOptionalString(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString()) wrongType(key, "a text");
    return v.toString();
}

// A missing list and an empty one look the same to the caller. The type of the entries is left for
// the caller to check.
QJsonArray readArray(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) wrongType(key, "a list");
    return v.toArray();
}

// The ordered compact writer: QJsonObject sorts its keys, the file keeps them in the written order.
void appendString(QByteArray& out, const QString& s) { appendJsonString(out, s); }

// The key is copied without escaping, so pass only plain literals. The first member of an object
// needs first = true, or the object would open with a comma.
void appendKey(QByteArray& out, const char* key, bool first = false) {
    if (!first) out += ',';
    out += '"';
    out += key;
    out += "\":";
}

void appendBool(QByteArray& out, bool v) { out += v ? "true" : "false"; }

// Objects nested in the value go through QJsonDocument, so their own keys come out sorted; the
// fixed order holds only for the members written by hand here.
void appendValue(QByteArray& out, const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Object: out += QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact); break;
    case QJsonValue::Array: out += QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact); break;
    case QJsonValue::String: appendString(out, v.toString()); break;
    case QJsonValue::Bool: appendBool(out, v.toBool()); break;
    case QJsonValue::Double: {
        // Through a one-element array so that integers and reals are written as Qt writes them.
        const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
        // Drops the brackets of the helper array: "[12]" becomes "12".
        out += a.mid(1, a.size() - 2);
        break;
    }
    // Null and undefined both end up here, so a key already written always gets a value and the
    // JSON stays well formed.
    default: out += "null";
    }
}

void appendOptional(QByteArray& out, const std::optional<QString>& v) {
    if (v)
        appendString(out, *v);
    else
        out += "null";
}

void appendSyllable(QByteArray& out, const Syllable& s) {
    out += '{';
    appendKey(out, "text", true);
    appendString(out, s.text);
    appendKey(out, "joinsNext");
    appendBool(out, s.joinsNext);
    appendKey(out, "emphasis");
    appendBool(out, s.emphasis);
    appendKey(out, "start");
    out += QByteArray::number(s.start);
    appendKey(out, "end");
    out += QByteArray::number(s.end);
    out += '}';
}

void appendLine(QByteArray& out, const LyricLine& l) {
    out += '{';
    appendKey(out, "start", true);
    out += QByteArray::number(l.start);
    appendKey(out, "end");
    out += QByteArray::number(l.end);
    // An absent translation leaves its key out, while an absent transliteration or voice is
    // written as null. Both forms read back as no value, and LyricLine::toJson makes the same
    // distinction.
    if (l.translation) {
        appendKey(out, "translation");
        appendString(out, *l.translation);
    }
    appendKey(out, "transliteration");
    appendOptional(out, l.transliteration);
    appendKey(out, "voice");
    appendOptional(out, l.voice);
    appendKey(out, "backing");
    appendBool(out, l.backing);
    appendKey(out, "exactWhitespace");
    appendBool(out, l.exactWhitespace);
    appendKey(out, "interlude");
    appendBool(out, l.interlude);
    appendKey(out, "words");
    out += '[';
    for (qsizetype i = 0; i < l.words.size(); ++i) {
        if (i) out += ',';
        appendSyllable(out, l.words.at(i));
    }
    out += "]}";
}

QJsonValue optionalValue(const std::optional<QString>& v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

}  // namespace

QJsonObject Syllable::toJson() const {
    return {{QStringLiteral("text"), text},   {QStringLiteral("joinsNext"), joinsNext},
            {QStringLiteral("emphasis"), emphasis}, {QStringLiteral("start"), start},
            {QStringLiteral("end"), end}};
}

// A missing text becomes an empty string instead of an error, so an empty object still gives a
// syllable, timed 0 to 0.
Syllable Syllable::fromJson(const QJsonObject& o) {
    return Syllable{
        .text = readOptionalString(o, QStringLiteral("text")).value_or(QString()),
        .start = readTime(o, QStringLiteral("start")),
        .end = readTime(o, QStringLiteral("end")),
        .joinsNext = readBool(o, QStringLiteral("joinsNext"), false),
        .emphasis = readBool(o, QStringLiteral("emphasis"), false),
    };
}

// Joins the syllables into display text. "Hel" with joinsNext, then "lo" and "world" without it,
// give "Hello world". A syllable already ending in a space gets no second one, and with
// exactWhitespace no space is added at all; trimText runs on the result in either mode.
QString LyricLine::lineText() const {
    QString out;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const Syllable& s = words.at(i);
        out += s.text;
        if (!exactWhitespace && !s.joinsNext && i + 1 < words.size() && !s.text.endsWith(QLatin1Char(' ')))
            out += QLatin1Char(' ');
    }
    return trimText(out);
}

QJsonObject LyricLine::toJson() const {
    QJsonArray list;
    for (const Syllable& s : words) list.append(s.toJson());
    QJsonObject o{{QStringLiteral("start"), start},
                  {QStringLiteral("end"), end},
                  {QStringLiteral("transliteration"), optionalValue(transliteration)},
                  {QStringLiteral("voice"), optionalValue(voice)},
                  {QStringLiteral("backing"), backing},
                  {QStringLiteral("exactWhitespace"), exactWhitespace},
                  {QStringLiteral("interlude"), interlude},
                  {QStringLiteral("words"), list}};
    if (translation) o.insert(QStringLiteral("translation"), *translation);
    return o;
}

// Entries of "words" that are not objects are skipped, but an object with a field of the wrong
// type throws, and that abandons the whole document, not just this line.
LyricLine LyricLine::fromJson(const QJsonObject& o) {
    QList<Syllable> list;
    for (const QJsonValue& v : readArray(o, QStringLiteral("words")))
        if (v.isObject()) list.append(Syllable::fromJson(v.toObject()));
    return LyricLine{
        .words = list,
        .start = readTime(o, QStringLiteral("start")),
        .end = readTime(o, QStringLiteral("end")),
        .translation = readOptionalString(o, QStringLiteral("translation")),
        .transliteration = readOptionalString(o, QStringLiteral("transliteration")),
        .voice = readOptionalString(o, QStringLiteral("voice")),
        .backing = readBool(o, QStringLiteral("backing"), false),
        .exactWhitespace = readBool(o, QStringLiteral("exactWhitespace"), false),
        .interlude = readBool(o, QStringLiteral("interlude"), false),
    };
}

// One line with start before end is enough. Lines timed 0 to 0, as missing times are read, do not
// count, nor are the syllables' own times looked at; without lines the answer is false.
bool ParsedLyrics::hasValidTimings() const {
    for (const LyricLine& l : lines)
        if (l.start < l.end) return true;
    return false;
}

// One shared instance, built on first use and kept until the program ends, so callers may hold the
// reference.
const ParsedLyrics& ParsedLyrics::empty() {
    static const ParsedLyrics kEmpty;
    return kEmpty;
}

QJsonObject ParsedLyrics::toJson() const {
    QJsonArray list;
    for (const LyricLine& l : lines) list.append(l.toJson());
    return {{QStringLiteral("metadata"), metadata},
            {QStringLiteral("wordLevel"), wordLevel},
            {QStringLiteral("isSynced"), isSynced},
            {QStringLiteral("lines"), list}};
}

// With an empty extraKey no extra member is written. Otherwise it follows "lines", as in
// {"metadata":{},"wordLevel":false,"isSynced":true,"lines":[],"cache":null}. It must differ from
// the four fixed keys, or the object would hold the same key twice. ParsedLyrics::fromJson ignores
// it; the cache reads its "cache" member from the same object separately.
QByteArray ParsedLyrics::toJsonText(const QString& extraKey, const QJsonValue& extraValue) const {
    QByteArray out;
    out += '{';
    appendKey(out, "metadata", true);
    appendValue(out, QJsonValue(metadata));
    appendKey(out, "wordLevel");
    appendBool(out, wordLevel);
    appendKey(out, "isSynced");
    appendBool(out, isSynced);
    appendKey(out, "lines");
    out += '[';
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i) out += ',';
        appendLine(out, lines.at(i));
    }
    out += ']';
    if (!extraKey.isEmpty()) {
        out += ',';
        appendString(out, extraKey);
        out += ':';
        appendValue(out, extraValue);
    }
    out += '}';
    return out;
}

ParsedLyrics ParsedLyrics::fromJson(const QJsonObject& o) {
    const QJsonValue meta = o.value(QStringLiteral("metadata"));
    // Checked by hand because toObject below would quietly turn a wrong type into an empty object.
    // Missing or null metadata does become an empty object.
    if (!meta.isUndefined() && !meta.isNull() && !meta.isObject()) wrongType(QStringLiteral("metadata"), "an object");
    QList<LyricLine> list;
    for (const QJsonValue& v : readArray(o, QStringLiteral("lines")))
        if (v.isObject()) list.append(LyricLine::fromJson(v.toObject()));
    // isSynced is the one flag that defaults to true: a document that does not mention it counts
    // as synced.
    return ParsedLyrics{
        .lines = list,
        .wordLevel = readBool(o, QStringLiteral("wordLevel"), false),
        .metadata = meta.toObject(),
        .isSynced = readBool(o, QStringLiteral("isSynced"), true),
    };
}

}  // namespace sorvane
