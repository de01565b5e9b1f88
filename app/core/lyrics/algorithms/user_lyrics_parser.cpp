#include "user_lyrics_parser.h"

#include "core/lyrics/algorithms/ecma_text.h"
#include "core/lyrics/algorithms/lrc_parser.h"

#include <QFile>
#include <QHash>
#include <QStringTokenizer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <charconv>

#include <algorithm>
#include <cmath>

namespace sorvane {
namespace {

const QString kEmptyText = QStringLiteral("Текст пуст");
const QString kDamagedXml = QStringLiteral("Повреждённый XML/TTML");
const QString kRootExpected = QStringLiteral("Ожидается корневой элемент tt");
const QString kNoLines = QStringLiteral("В TTML нет строк текста");
const QString kInvalidTime = QStringLiteral("Некорректное время TTML: ");

using Node = LyricsXmlNode;

QString localName(QStringView qualified) {
    const qsizetype colon = qualified.lastIndexOf(QLatin1Char(':'));
    return (colon < 0 ? qualified : qualified.mid(colon + 1)).toString();
}

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Digits from `i` on; returns how many.
qsizetype skipDigits(QStringView t, qsizetype& i) {
    const qsizetype from = i;
    while (i < t.size() && isAsciiDigit(t.at(i))) ++i;
    return i - from;
}

// Dart-style double.parse: "[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?", or NaN/Infinity. Scanned by
// hand: every time attribute of a TTML file passes here, most of them clock times that fail it.
std::optional<double> readDecimal(const QString& text) {
    const QString t = trimText(text);
    if (t == QLatin1String("NaN")) return std::nan("");
    if (t == QLatin1String("Infinity") || t == QLatin1String("+Infinity")) return HUGE_VAL;
    if (t == QLatin1String("-Infinity")) return -HUGE_VAL;
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) ++i;
    qsizetype digits = skipDigits(t, i);
    if (i < t.size() && t.at(i) == QLatin1Char('.')) {
        ++i;
        digits += skipDigits(t, i);
    }
    if (digits == 0) return std::nullopt;
    if (i < t.size() && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) ++i;
        if (skipDigits(t, i) == 0) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok) return v;
    // toDouble refuses what overflows; the value is then infinite.
    return t.startsWith(QLatin1Char('-')) ? -HUGE_VAL : HUGE_VAL;
}

// "^(\d+(?:\.\d+)?)(ms|h|m|s|f|t)$": the number and the unit's milliseconds.
std::optional<std::pair<double, QString>> readWithUnit(const QString& t) {
    qsizetype i = 0;
    if (skipDigits(t, i) == 0) return std::nullopt;
    if (i < t.size() && t.at(i) == QLatin1Char('.')) {
        ++i;
        if (skipDigits(t, i) == 0) return std::nullopt;
    }
    const QString unit = t.mid(i);
    static const QStringList units = {QStringLiteral("ms"), QStringLiteral("h"), QStringLiteral("m"),
                                      QStringLiteral("s"),  QStringLiteral("f"), QStringLiteral("t")};
    if (!units.contains(unit)) return std::nullopt;
    return std::pair{t.left(i).toDouble(), unit};
}

double readDecimalOrFail(const QString& part) {
    const std::optional<double> v = readDecimal(part);
    if (!v) throw LyricsFormatError(QStringLiteral("Invalid double: ") + part);
    return *v;
}

qint64 readWholeOrFail(const QString& part) {
    QString t = trimText(part);
    bool negative = false;
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t = t.mid(1);
    }
    if (t.isEmpty()) throw LyricsFormatError(QStringLiteral("Invalid number: ") + part);
    const qint64 v = LrcParser::parseDigits(t);
    return negative ? -v : v;
}

qint64 addTimes(qint64 a, qint64 b, const QString& value) {
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) throw LyricsFormatError(kInvalidTime + trimText(value));
    return sum;
}

// ---- TTML ----

struct Target {
    QList<Syllable>* words;
    std::optional<QString>* translation;
    std::optional<QString>* roman;
};

struct Paragraph {
    QList<Syllable> words;
    std::optional<QString> translation;
    std::optional<QString> transliteration;
    std::optional<QString> voice;
    QList<LyricLine> backing;
};

struct TtmlReader {
    double frameRate = 30;
    double tickRate = 1;
    bool wordLevel = false;

    qint64 time(const QString& v) const { return UserLyricsParser::time(v, frameRate, tickRate); }

    static bool isInvisible(char16_t u) { return u == 0x200B || u == 0x200E || u == 0x200F || u == 0x2060 || u == 0xFEFF; }

    static QString stripInvisible(const QString& text) {
        // Most text has none: then the text itself, shared rather than copied.
        if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return isInvisible(c.unicode()); })) return text;
        QString out;
        out.reserve(text.size());
        for (QChar c : text) {
            if (isInvisible(c.unicode())) continue;
            out += c;
        }
        return out;
    }

    // The element's own begin and end: its attributes, else what it inherits.
    std::pair<qint64, qint64> ownTimes(const Node& el, qint64 begin, qint64 end) const {
        const auto b = UserLyricsParser::attr(el, QStringLiteral("begin"));
        const auto e = UserLyricsParser::attr(el, QStringLiteral("end"));
        const auto d = UserLyricsParser::attr(el, QStringLiteral("dur"));
        const qint64 ob = b ? time(*b) : begin;
        const qint64 oe = e ? time(*e) : d ? addTimes(time(*d), ob, *d) : end;
        return {ob, oe};
    }

    void walk(const Node& node, qint64 begin, qint64 end, const Target& target, Paragraph& p) {
        switch (node.kind) {
        case Node::Kind::Text: {
            const QString text = stripInvisible(node.text);
            if (text.isEmpty()) return;
            if (!isBlank(text)) {
                target.words->append(Syllable{.text = text, .start = begin, .end = end, .joinsNext = true});
            } else if (!target.words->isEmpty()) {
                const Syllable last = target.words->last();
                target.words->last() = Syllable{.text = last.text + text, .start = last.start, .end = last.end,
                                                .joinsNext = true, .emphasis = last.emphasis};
            }
            return;
        }
        case Node::Kind::Element: break;
        default: return;
        }
        const std::optional<QString> role = UserLyricsParser::attr(node, QStringLiteral("role"));
        if (role == QLatin1String("x-translation")) {
            *target.translation = node.innerText();
            return;
        }
        if (role == QLatin1String("x-roman")) {
            *target.roman = node.innerText();
            return;
        }
        const auto [ob, oe] = ownTimes(node, begin, end);
        if (node.name == QLatin1String("span") && UserLyricsParser::attr(node, QStringLiteral("begin")))
            wordLevel = true;
        if (role != QLatin1String("x-bg")) {
            for (const auto& child : node.children) walk(*child, ob, oe, target, p);
            return;
        }
        QList<Syllable> words;
        std::optional<QString> translation;
        std::optional<QString> roman;
        const Target group{&words, &translation, &roman};
        for (const auto& child : node.children) walk(*child, ob, oe, group, p);
        if (std::all_of(words.cbegin(), words.cend(), [](const Syllable& s) { return isBlank(s.text); })) return;
        if (trimLeft(words.first().text).startsWith(QLatin1Char('(')) &&
            trimRight(words.last().text).endsWith(QLatin1Char(')'))) {
            Syllable first = words.first();
            first.text.remove(first.text.indexOf(QLatin1Char('(')), 1);
            first.emphasis = false;
            words.first() = first;
            Syllable last = words.last();
            const qsizetype close = last.text.lastIndexOf(QLatin1Char(')'));
            if (close >= 0) last.text.remove(close, 1);
            last.emphasis = false;
            words.last() = last;
        }
        qint64 start = 0, finish = 0;
        bool any = false;
        for (const Syllable& s : words) {
            if (isBlank(s.text)) continue;
            start = any ? std::min(start, s.start) : s.start;
            finish = any ? std::max(finish, s.end) : s.end;
            any = true;
        }
        // "(" and ")" alone leave nothing after the brackets go: the group keeps its own times.
        if (!any) {
            start = ob;
            finish = oe;
        }
        p.backing.append(LyricLine{.words = words, .start = start, .end = finish, .translation = translation,
                                   .transliteration = roman, .voice = p.voice, .backing = true,
                                   .exactWhitespace = true});
    }
};

// The elements the reader looks at, in document order, gathered in one walk of the tree.
struct Collected {
    QList<const Node*> texts, paragraphs, writers;
};

void collect(const Node& node, Collected& out) {
    if (node.kind != Node::Kind::Element) return;
    if (node.name == QLatin1String("p")) out.paragraphs.append(&node);
    else if (node.name == QLatin1String("text")) out.texts.append(&node);
    else if (node.name == QLatin1String("songwriter")) out.writers.append(&node);
    for (const auto& child : node.children) collect(*child, out);
}

bool hasAncestor(const Node& node, const QString& name) {
    for (const Node* p = node.parent; p; p = p->parent)
        if (p->name == name) return true;
    return false;
}

ParsedLyrics parseTtml(const QString& text) {
    const std::unique_ptr<Node> root = UserLyricsParser::parseXml(text);
    if (root->name != QLatin1String("tt")) throw LyricsFormatError(kRootExpected);

    TtmlReader reader;
    if (const auto v = UserLyricsParser::attr(*root, QStringLiteral("frameRate")))
        reader.frameRate = readDecimal(*v).value_or(30);
    if (const auto v = UserLyricsParser::attr(*root, QStringLiteral("tickRate")))
        reader.tickRate = readDecimal(*v).value_or(1);

    QHash<QString, QString> transliterations;
    Collected elements;
    collect(*root, elements);
    for (const Node* t : std::as_const(elements.texts)) {
        const auto key = UserLyricsParser::attr(*t, QStringLiteral("for"));
        if (key && hasAncestor(*t, QStringLiteral("transliteration")))
            transliterations.insert(*key, trimText(t->innerText()));
    }

    QList<LyricLine> lines;
    for (const Node* pNode : std::as_const(elements.paragraphs)) {
        QList<const Node*> chain;
        for (const Node* n = pNode; n; n = n->parent) chain.prepend(n);
        qint64 begin = 0, end = 0;
        for (const Node* n : chain) {
            if (const auto b = UserLyricsParser::attr(*n, QStringLiteral("begin"))) begin = reader.time(*b);
            if (const auto e = UserLyricsParser::attr(*n, QStringLiteral("end")))
                end = reader.time(*e);
            else if (const auto d = UserLyricsParser::attr(*n, QStringLiteral("dur")))
                end = addTimes(reader.time(*d), begin, *d);
        }
        Paragraph p;
        for (const Node* n = pNode; n; n = n->parent) {
            if (const auto agent = UserLyricsParser::attr(*n, QStringLiteral("agent"))) {
                p.voice = agent;
                break;
            }
        }
        if (const auto key = UserLyricsParser::attr(*pNode, QStringLiteral("key")))
            if (const auto it = transliterations.constFind(*key); it != transliterations.constEnd())
                p.transliteration = *it;
        const Target main{&p.words, &p.translation, &p.transliteration};
        for (const auto& child : pNode->children) reader.walk(*child, begin, end, main, p);

        qint64 minStart = 0, maxEnd = 0;
        bool timed = false;
        for (const Syllable& s : p.words) {
            if (s.start >= s.end) continue;
            minStart = timed ? std::min(minStart, s.start) : s.start;
            maxEnd = timed ? std::max(maxEnd, s.end) : s.end;
            timed = true;
        }
        if (timed) {
            if (!UserLyricsParser::attr(*pNode, QStringLiteral("begin"))) begin = minStart;
            if (!UserLyricsParser::attr(*pNode, QStringLiteral("end")) &&
                !UserLyricsParser::attr(*pNode, QStringLiteral("dur")))
                end = maxEnd;
        }
        for (const LyricLine& bg : p.backing) end = std::max(end, bg.end);
        if (std::any_of(p.words.cbegin(), p.words.cend(), [](const Syllable& s) { return !isBlank(s.text); })) {
            lines.append(LyricLine{.words = p.words, .start = begin, .end = end, .translation = p.translation,
                                   .transliteration = p.transliteration, .voice = p.voice,
                                   .exactWhitespace = true});
        }
        lines.append(p.backing);
    }
    if (lines.isEmpty()) throw LyricsFormatError(kNoLines);
    // Stable: a main line stays ahead of the background lines that start with it.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const LyricLine& a, const LyricLine& b) { return a.start < b.start; });

    QJsonArray writers;
    for (const Node* w : std::as_const(elements.writers)) {
        const QString name = trimText(w->innerText());
        if (!name.isEmpty()) writers.append(name);
    }
    ParsedLyrics doc{.lines = lines, .wordLevel = reader.wordLevel};
    doc.isSynced = doc.hasValidTimings();
    doc.metadata.insert(QStringLiteral("format"), QStringLiteral("ttml"));
    doc.metadata.insert(QStringLiteral("xml"), text);
    doc.metadata.insert(QStringLiteral("SongWriters"), writers);
    return doc;
}

// ---- word-timed LRC ----

// One word-timed line, none when it has no syllable. Throws LyricsFormatError for a time that does
// not fit.
std::optional<LyricLine> wordTimedLine(const QString& line, const QRegularExpressionMatch& lineTag) {
    static const EcmaRegex wordTag(QStringLiteral("<(\\d+:\\d+(?:\\.\\d+)?)>"));
    QList<QRegularExpressionMatch> tags;
    for (auto it = wordTag.globalMatch(line); it.hasNext() && tags.size() < UserLyricsParser::kMaxWordsPerLine;)
        tags.append(it.next());
    if (tags.isEmpty()) return std::nullopt;
    QList<Syllable> words;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const bool last = i + 1 == tags.size();
        const qsizetype from = tags.at(i).capturedEnd();
        const qsizetype to = last ? line.size() : tags.at(i + 1).capturedStart();
        if (to <= from) continue;
        const qint64 start = UserLyricsParser::time(tags.at(i).captured(1));
        const qint64 end = last ? start : UserLyricsParser::time(tags.at(i + 1).captured(1));
        words.append(Syllable{.text = line.mid(from, to - from), .start = start, .end = end, .joinsNext = true});
    }
    if (words.isEmpty()) return std::nullopt;
    const QString fraction = lineTag.capturedLength(3) > 0 ? lineTag.captured(3) : QStringLiteral("0");
    const qint64 start = UserLyricsParser::time(lineTag.captured(1) + QLatin1Char(':') + lineTag.captured(2) +
                                                QLatin1Char('.') + fraction);
    return LyricLine{.words = words, .start = start, .end = words.last().end, .exactWhitespace = true};
}

ParsedLyrics parseWordTimedLrc(const QString& text) {
    QList<LyricLine> lines;
    for (const QStringView piece : qTokenize(text, u'\n')) {
        if (lines.size() >= LrcParser::kMaxLines) break;
        const QString line = piece.toString();
        const QRegularExpressionMatch lineTag = LrcParser::timePattern().match(line);
        if (!lineTag.hasMatch()) continue;
        try {
            if (std::optional<LyricLine> timed = wordTimedLine(line, lineTag)) lines.append(std::move(*timed));
        } catch (const LyricsFormatError&) {
            // A time that does not fit spoils its line only.
        }
    }
    return ParsedLyrics{.lines = lines, .wordLevel = true, .metadata = {}, .isSynced = true};
}

ParsedLyrics parseLineLrc(const QString& text) {
    const ParsedLyrics parsed = LrcParser::parse(text);
    QList<LyricLine> lines;
    lines.reserve(parsed.lines.size());
    for (const LyricLine& l : parsed.lines)
        lines.append(LyricLine{.words = {Syllable{.text = l.lineText(), .start = l.start, .end = l.end}},
                               .start = l.start,
                               .end = l.end});
    return ParsedLyrics{.lines = lines, .wordLevel = false, .metadata = {}, .isSynced = true};
}

ParsedLyrics parsePlain(const QString& text) {
    QList<LyricLine> lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (isBlank(line)) continue;
        lines.append(LyricLine{.words = {Syllable{.text = line}}});
    }
    return ParsedLyrics{.lines = lines, .wordLevel = false, .metadata = {}, .isSynced = false};
}

}  // namespace

QString LyricsXmlNode::innerText() const {
    if (kind == Kind::Text || kind == Kind::CData) return text;
    QString out;
    for (const auto& child : children) out += child->innerText();
    return out;
}

std::optional<QString> UserLyricsParser::attr(const LyricsXmlNode& element, const QString& name) {
    for (const auto& [key, value] : element.attributes)
        if (key == name) return value;
    return std::nullopt;
}

namespace {

// The plain form lyrics files take (elements, attributes, text, the predefined entities and character
// references, comments, an XML declaration), read in one pass over the text: QXmlStreamReader spends
// most of a TTML parse on it. Anything else or anything doubtful (a DTD, CDATA, an instruction, a
// name or character outside the simple set, white space a reader would normalise in an attribute,
// an error) gives none, and the general reader takes the document from the start, so it decides
// every case this one is not sure of.
class PlainXmlReader {
public:
    explicit PlainXmlReader(QStringView text) : m_text(text) {}

    std::unique_ptr<Node> read() {
        if (startsWith(u"<?xml") && !declaration()) return nullptr;  // only ever first
        std::unique_ptr<Node> root;
        Node* current = nullptr;
        int depth = 0;
        QString pending;  // text of the open element not yet made a node
        const auto flushText = [&] {
            if (pending.isEmpty() || !current) return;
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::Text;
            node->text = std::move(pending);
            node->parent = current;
            current->children.push_back(std::move(node));
            pending = QString();
        };
        while (m_at < m_text.size()) {
            const QChar c = m_text.at(m_at);
            if (c != u'<') {
                if (!current) {
                    if (!isSpace(c)) return nullptr;
                    ++m_at;
                    continue;
                }
                if (!text(pending)) return nullptr;
                continue;
            }
            if (startsWith(u"<!--")) {
                if (!comment()) return nullptr;
                if (current) {
                    flushText();
                    auto node = std::make_unique<Node>();
                    node->parent = current;
                    current->children.push_back(std::move(node));
                }
                continue;
            }
            if (startsWith(u"</")) {
                if (!current) return nullptr;
                m_at += 2;
                QStringView qualified;
                if (!name(qualified) || qualified != m_open.last()) return nullptr;
                skipSpace();
                if (!consume(u'>')) return nullptr;
                flushText();
                m_open.removeLast();
                current = current->parent;
                --depth;
                if (!current) skipSpace();
                continue;
            }
            if (m_at + 1 < m_text.size() && (m_text.at(m_at + 1) == u'!' || m_text.at(m_at + 1) == u'?'))
                return nullptr;  // a DTD, CDATA or an instruction: for the general reader
            if (root && !current) return nullptr;  // a second root
            ++m_at;
            if (++depth > UserLyricsParser::kMaxXmlDepth) return nullptr;
            flushText();
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::Element;
            QStringView qualified;
            if (!name(qualified)) return nullptr;
            node->name = shared(qualified);
            node->attributes.reserve(4);
            bool empty = false;
            QList<QStringView> seen;
            while (true) {
                const bool spaced = skipSpace();
                if (consume(u'>')) break;
                if (startsWith(u"/>")) {
                    m_at += 2;
                    empty = true;
                    break;
                }
                QStringView key;
                if (!spaced || !name(key) || seen.contains(key)) return nullptr;
                seen.append(key);
                skipSpace();
                if (!consume(u'=')) return nullptr;
                skipSpace();
                QString value;
                if (!attributeValue(value)) return nullptr;
                node->attributes.append({shared(key), std::move(value)});
            }
            Node* raw = node.get();
            if (current) {
                node->parent = current;
                current->children.push_back(std::move(node));
            } else {
                root = std::move(node);
            }
            if (empty) {
                --depth;
                if (!current) skipSpace();
            } else {
                m_open.append(qualified);
                current = raw;
            }
        }
        if (current || !root) return nullptr;
        return root;
    }

private:
    static bool isSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
    static bool isNameStart(QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
    }
    static bool isNameChar(QChar c) {
        const char16_t u = c.unicode();
        return isNameStart(c) || (u >= '0' && u <= '9') || u == '-' || u == '.';
    }
    // A character XML allows in text; a surrogate only as half of a pair.
    bool validChar(qsizetype& i) const {
        const char16_t u = m_text.at(i).unicode();
        if (u >= 0x20 && u < 0xD800) return true;
        if (u == 0x9 || u == 0xA || u == 0xD) return true;
        if (u >= 0xE000) return u <= 0xFFFD;
        if (u >= 0xDC00 || u < 0xD800) return false;
        if (i + 1 >= m_text.size() || !m_text.at(i + 1).isLowSurrogate()) return false;
        ++i;
        return true;
    }
    bool startsWith(QStringView what) const { return m_text.sliced(m_at).startsWith(what); }
    bool consume(QChar c) {
        if (m_at < m_text.size() && m_text.at(m_at) == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool skipSpace() {
        const qsizetype from = m_at;
        while (m_at < m_text.size() && isSpace(m_text.at(m_at))) ++m_at;
        return m_at > from;
    }
    // "name" or "prefix:name", ASCII only.
    bool name(QStringView& out) {
        const qsizetype from = m_at;
        int colons = 0;
        if (m_at >= m_text.size() || !isNameStart(m_text.at(m_at))) return false;
        ++m_at;
        while (m_at < m_text.size()) {
            const QChar c = m_text.at(m_at);
            if (c == u':') {
                if (++colons > 1 || m_at + 1 >= m_text.size() || !isNameStart(m_text.at(m_at + 1))) return false;
            } else if (!isNameChar(c)) {
                break;
            }
            ++m_at;
        }
        out = m_text.sliced(from, m_at - from);
        return true;
    }
    // After "&": a predefined entity or a character reference to a character other than white space.
    bool reference(QString& out) {
        const qsizetype semicolon = m_text.indexOf(u';', m_at);
        if (semicolon < 0 || semicolon - m_at > 10) return false;
        const QStringView ref = m_text.sliced(m_at, semicolon - m_at);
        m_at = semicolon + 1;
        if (ref == u"lt") out += u'<';
        else if (ref == u"gt") out += u'>';
        else if (ref == u"amp") out += u'&';
        else if (ref == u"quot") out += u'"';
        else if (ref == u"apos") out += u'\'';
        else if (ref.startsWith(u'#')) {
            const bool hex = ref.size() > 1 && ref.at(1) == u'x';
            const QStringView digits = ref.sliced(hex ? 2 : 1);
            if (digits.isEmpty()) return false;
            char32_t code = 0;
            for (QChar d : digits) {
                const int v = d.isDigit() && d.unicode() <= '9' ? d.unicode() - '0'
                            : hex && d.unicode() >= 'a' && d.unicode() <= 'f' ? d.unicode() - 'a' + 10
                            : hex && d.unicode() >= 'A' && d.unicode() <= 'F' ? d.unicode() - 'A' + 10
                                                                               : -1;
                if (v < 0) return false;
                code = code * (hex ? 16 : 10) + char32_t(v);
                if (code > 0x10FFFF) return false;
            }
            if (code < 0x21 || (code >= 0xD800 && code < 0xE000) || code == 0xFFFE || code == 0xFFFF) return false;
            out += QStringView(QChar::fromUcs4(code));
        } else {
            return false;
        }
        return true;
    }
    bool attributeValue(QString& out) {
        if (m_at >= m_text.size()) return false;
        const QChar quote = m_text.at(m_at);
        if (quote != u'"' && quote != u'\'') return false;
        ++m_at;
        qsizetype run = m_at;
        while (true) {
            if (m_at >= m_text.size()) return false;
            const QChar c = m_text.at(m_at);
            if (c == quote) {
                out += m_text.sliced(run, m_at - run);
                ++m_at;
                return true;
            }
            if (c == u'<' || c == u'\t' || c == u'\n' || c == u'\r') return false;  // white space is normalised
            if (c == u'&') {
                out += m_text.sliced(run, m_at - run);
                ++m_at;
                if (!reference(out)) return false;
                run = m_at;
                continue;
            }
            if (!validChar(m_at)) return false;
            ++m_at;
        }
    }
    // Text up to the next "<".
    bool text(QString& out) {
        qsizetype run = m_at;
        while (m_at < m_text.size()) {
            const QChar c = m_text.at(m_at);
            if (c == u'<') break;
            if (c == u'&') {
                out += m_text.sliced(run, m_at - run);
                ++m_at;
                if (!reference(out)) return false;
                run = m_at;
                continue;
            }
            if (c == u'\r') return false;  // line ends are normalised
            if (c == u'>' && m_at >= 2 && m_text.at(m_at - 1) == u']' && m_text.at(m_at - 2) == u']') return false;
            if (!validChar(m_at)) return false;
            ++m_at;
        }
        out += m_text.sliced(run, m_at - run);
        return true;
    }
    bool comment() {
        const qsizetype end = m_text.indexOf(u"--", m_at + 4);
        if (end < 0 || end + 2 >= m_text.size() || m_text.at(end + 2) != u'>') return false;
        for (qsizetype i = m_at + 4; i < end; ++i)
            if (!validChar(i)) return false;
        m_at = end + 3;
        return true;
    }
    // Only '<?xml version="1.x"?>', with 'encoding="UTF-8"' and a 'standalone' at most.
    bool declaration() {
        const qsizetype end = m_text.indexOf(u"?>", m_at);
        if (end < 0) return false;
        static const QRegularExpression form(QStringLiteral(
            "^<\\?xml[ \\t\\n]+version[ \\t\\n]*=[ \\t\\n]*([\"'])1\\.[0-9]+\\1"
            "([ \\t\\n]+encoding[ \\t\\n]*=[ \\t\\n]*([\"'])[Uu][Tt][Ff]-8\\3)?"
            "([ \\t\\n]+standalone[ \\t\\n]*=[ \\t\\n]*([\"'])(yes|no)\\5)?[ \\t\\n]*$"));
        if (!form.match(m_text.sliced(m_at, end - m_at).toString()).hasMatch()) return false;
        m_at = end + 2;
        return true;
    }

    // The local name of a qualified one, one string for each: a file has a handful of names.
    QString shared(QStringView qualified) {
        const qsizetype colon = qualified.lastIndexOf(u':');
        const QStringView local = colon < 0 ? qualified : qualified.sliced(colon + 1);
        auto it = m_names.find(local);  // keys are views of the text, which outlives the reader
        if (it == m_names.end()) it = m_names.insert(local, local.toString());
        return *it;
    }

    QStringView m_text;
    qsizetype m_at = 0;
    QHash<QStringView, QString> m_names;
    QList<QStringView> m_open;  // qualified names of the open elements
};

}  // namespace

std::unique_ptr<LyricsXmlNode> UserLyricsParser::parseXml(const QString& input) {
    if (input.size() > kMaxXmlLength) throw LyricsFormatError(kDamagedXml);
    // A byte-order mark is encoding noise in front of the declaration, not content.
    QStringView text(input);
    if (text.startsWith(QChar(0xFEFF))) text = text.sliced(1);
    if (std::unique_ptr<Node> root = PlainXmlReader(text).read()) return root;
    return parseXmlWithReader(input);
}

std::unique_ptr<LyricsXmlNode> UserLyricsParser::parseXmlWithReader(const QString& input) {
    if (input.size() > kMaxXmlLength) throw LyricsFormatError(kDamagedXml);
    QXmlStreamReader xml(input.startsWith(QChar(0xFEFF)) ? input.mid(1) : input);
    // Prefixes need no declarations here: names are matched by their local part.
    xml.setNamespaceProcessing(false);
    std::unique_ptr<Node> root;
    Node* current = nullptr;
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::Invalid:
            throw LyricsFormatError(kDamagedXml);
        case QXmlStreamReader::StartElement: {
            if (++depth > kMaxXmlDepth) throw LyricsFormatError(kDamagedXml);
            auto node = std::make_unique<Node>();
            node->kind = Node::Kind::Element;
            node->name = localName(xml.qualifiedName());
            for (const QXmlStreamAttribute& a : xml.attributes())
                node->attributes.append({localName(a.qualifiedName()), a.value().toString()});
            Node* raw = node.get();
            if (current) {
                node->parent = current;
                current->children.push_back(std::move(node));
            } else {
                root = std::move(node);
            }
            current = raw;
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (current) current = current->parent;
            break;
        case QXmlStreamReader::Characters: {
            if (!current) break;  // white space around the root
            const bool cdata = xml.isCDATA();
            if (!cdata && !current->children.empty() && current->children.back()->kind == Node::Kind::Text) {
                current->children.back()->text += xml.text();
                break;
            }
            auto node = std::make_unique<Node>();
            node->kind = cdata ? Node::Kind::CData : Node::Kind::Text;
            node->text = xml.text().toString();
            node->parent = current;
            current->children.push_back(std::move(node));
            break;
        }
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            if (current) {
                auto node = std::make_unique<Node>();
                node->parent = current;
                current->children.push_back(std::move(node));
            }
            break;
        default: break;
        }
    }
    if (xml.hasError() || !root) throw LyricsFormatError(kDamagedXml);
    return root;
}

namespace {

// "SS.fff", "MM:SS.fff", "HH:MM:SS.fff", "SS.fffs" and "NNNms", each number \d+(\.\d+)?, read without a
// temporary string: every timed element of a file passes here. Anything else (signs, exponents, white space, frames,
// ticks) is none, for the general reading below, which gives these forms the same values.
std::optional<double> commonTimeMs(QStringView v) {
    char buf[48];
    qsizetype n = v.size();
    if (n == 0 || n >= qsizetype(sizeof buf)) return std::nullopt;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = v.at(i).unicode();
        if (c > 0x7f) return std::nullopt;
        buf[i] = char(c);
    }
    double factor = 1000;
    bool unit = false;
    if (n > 2 && buf[n - 2] == 'm' && buf[n - 1] == 's') {
        factor = 1;
        n -= 2;
        unit = true;
    } else if (n > 1 && buf[n - 1] == 's') {
        n -= 1;
        unit = true;
    }
    double total = 0;
    int parts = 0;
    qsizetype from = 0;
    while (from <= n) {
        qsizetype i = from, digits = 0, fraction = -1;
        while (i < n && buf[i] != ':') {
            if (buf[i] == '.') {
                if (fraction >= 0 || digits == 0) return std::nullopt;
                fraction = 0;
            } else if (buf[i] >= '0' && buf[i] <= '9') {
                fraction >= 0 ? ++fraction : ++digits;
            } else {
                return std::nullopt;
            }
            ++i;
        }
        if (digits == 0 || fraction == 0) return std::nullopt;
        double part = 0;
        if (std::from_chars(buf + from, buf + i, part).ptr != buf + i) return std::nullopt;
        total = total * 60 + part;
        if (++parts > 3) return std::nullopt;
        from = i + 1;
    }
    if (unit && parts != 1) return std::nullopt;
    return total * factor;
}

}  // namespace

qint64 UserLyricsParser::time(const QString& value, double frameRate, double tickRate) {
    if (const std::optional<double> ms = commonTimeMs(value)) {
        const double rounded = std::round(*ms);
        if (std::isfinite(rounded) && std::fabs(rounded) < 9.2e18) return static_cast<qint64>(rounded);
    }
    const QString v = trimText(value);
    double ms = 0;
    if (const std::optional<double> seconds = readDecimal(v); seconds && std::isfinite(*seconds) && *seconds >= 0) {
        ms = *seconds * 1000;
    } else if (const auto withUnit = readWithUnit(v)) {
        const auto& [n, unit] = *withUnit;
        const double factor = unit == QLatin1String("ms") ? 1
                            : unit == QLatin1String("s")  ? 1000
                            : unit == QLatin1String("m")  ? 60000
                            : unit == QLatin1String("h")  ? 3600000
                            : unit == QLatin1String("f")  ? 1000 / frameRate
                                                          : 1000 / tickRate;
        ms = n * factor;
    } else {
        const QStringList parts = v.split(QLatin1Char(':'));
        if (parts.size() == 2 || parts.size() == 3) {
            double total = 0;
            for (const QString& part : parts) total = total * 60 + readDecimalOrFail(part);
            ms = total * 1000;
        } else if (parts.size() == 4) {
            const double whole = double(readWholeOrFail(parts.at(0))) * 3600 + double(readWholeOrFail(parts.at(1))) * 60 +
                                 double(readWholeOrFail(parts.at(2)));
            ms = (whole + readDecimalOrFail(parts.at(3)) / frameRate) * 1000;
        } else {
            throw LyricsFormatError(kInvalidTime + v);
        }
    }
    // A zero frame or tick rate, or a time past the 64-bit range, is no time at all.
    const double rounded = std::round(ms);
    if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.2e18) throw LyricsFormatError(kInvalidTime + v);
    return static_cast<qint64>(rounded);
}

ParsedLyrics UserLyricsParser::parse(const QString& input) {
    if (isBlank(input)) throw LyricsFormatError(kEmptyText);
    const QString text = LrcParser::normalizeLineBreaks(input);
    if (trimLeft(text).startsWith(QLatin1Char('<'))) return parseTtml(text);
    if (LrcParser::timePattern().hasMatch(text)) {
        static const EcmaRegex wordTag(QStringLiteral("<(\\d+:\\d+(?:\\.\\d+)?)>"));
        return wordTag.hasMatch(text) ? parseWordTimedLrc(text) : parseLineLrc(text);
    }
    return parsePlain(text);
}

QString UserLyricsParser::readImportFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw LyricsFormatError(QStringLiteral("Файл не читается: ") + path);
    if (file.size() > kMaxImportFileBytes) throw LyricsFormatError(QStringLiteral("Файл слишком большой: ") + path);
    // The size can change between the check and the read; never read past the bound.
    const QByteArray bytes = file.read(kMaxImportFileBytes + 1);
    if (bytes.size() > kMaxImportFileBytes) throw LyricsFormatError(QStringLiteral("Файл слишком большой: ") + path);
    return QString::fromUtf8(bytes);
}

}  // namespace sorvane
