/*
 * Turns lyrics supplied as TTML, LRC with line or word times, or plain text into ParsedLyrics;
 * blank input and broken TTML throw LyricsFormatError. parse() normalises line breaks and picks
 * the format from the text itself. For TTML, parseXml() tries PlainXmlReader first and falls back
 * to QXmlStreamReader, both filling a TreeBuilder whose nodes are views into one shared storage.
 * parseTtml() then walks each paragraph with a TtmlReader that carries the document's frame and
 * tick rates. TTML and word-timed LRC both read their times through UserLyricsParser::time(),
 * which returns whole milliseconds.
 */
#include "user_lyrics_parser.h"

#include "core/lyrics/algorithms/ecma_text.h"
#include "core/lyrics/algorithms/lrc_parser.h"

#include <QFile>
#include <QHash>
#include <QStringTokenizer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QVarLengthArray>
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

// Names are compared by the part after the last colon: "ttm:role" gives "role", and "tt" stays as
// it is.
QStringView localName(QStringView qualified) {
    const qsizetype colon = qualified.lastIndexOf(u':');
    return colon < 0 ? qualified : qualified.sliced(colon + 1);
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
    // Digits on both sides of the point are added up, so "5." and ".5" pass while "." or a bare
    // sign fails at the check below.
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
    // A clock time such as "1:30" stops at the colon with text left over and gives none, which
    // sends time() on to its other forms.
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
    // The rest of the string is taken whole and must equal a unit, so "5ms" is not cut to "5m",
    // and "5 s" gives none.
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

// Used for the first three parts of a four-part time. The sign is taken off before parseDigits()
// sees the text and is put back on the result; a lone "+" or "-" leaves nothing to read and
// throws.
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

// A begin and a duration can each fit in 64 bits while their sum does not: 5e18 + 5e18 passes the
// limit of about 9.22e18. Signed overflow is undefined in C++, hence the checked addition. value
// serves the error message only.
qint64 addTimes(qint64 a, qint64 b, QStringView value) {
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) throw LyricsFormatError(kInvalidTime + trimText(value.toString()));
    return sum;
}

// ---- TTML ----

struct Target {
    // These pointers say where walk() puts what it finds: either a Paragraph's own fields or the
    // local variables of a background group. The same recursion can so fill both, and a Target
    // must not outlive what it points to.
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

// Reads the paragraphs of one document. The rates must be set from the root before the first time
// is read, and wordLevel is final only once every paragraph has been walked.
struct TtmlReader {
    double frameRate = 30;
    double tickRate = 1;
    bool wordLevel = false;

    qint64 time(QStringView v) const { return UserLyricsParser::time(v, frameRate, tickRate); }

    // A text node made only of these characters becomes empty and walk() drops it; inside a word
    // they would otherwise remain in the syllable's text.
    static bool isInvisible(char16_t u) { return u == 0x200B || u == 0x200E || u == 0x200F || u == 0x2060 || u == 0xFEFF; }

    static QString stripInvisible(QStringView text) {
        if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return isInvisible(c.unicode()); })) return text.toString();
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
        // An end wins over a dur, and dur counts from the element's own begin, so begin is settled
        // first. With begin="2s" and dur="1.5s" the result is 2000 and 3500. Own times replace
        // inherited ones and are not added to them.
        const auto b = UserLyricsParser::attr(el, u"begin");
        const auto e = UserLyricsParser::attr(el, u"end");
        const auto d = UserLyricsParser::attr(el, u"dur");
        const qint64 ob = b ? time(*b) : begin;
        const qint64 oe = e ? time(*e) : d ? addTimes(time(*d), ob, *d) : end;
        return {ob, oe};
    }

    // Goes through the tree in document order, handing down the times in force. Text becomes
    // syllables in target, and a background group becomes a finished line in p.backing. The
    // recursion is bounded because both XML readers refuse nesting beyond kMaxXmlDepth.
    void walk(const Node& node, qint64 begin, qint64 end, const Target& target, Paragraph& p) {
        switch (node.kind) {
        case Node::Kind::Text: {
            const QString text = stripInvisible(node.text);
            if (text.isEmpty()) return;
            if (!isBlank(text)) {
                target.words->append(Syllable{.text = text, .start = begin, .end = end, .joinsNext = true});
            } else if (!target.words->isEmpty()) {
                // White space between two spans is added to the syllable before it: the spans
                // "Hel" and "lo", a space, then "you" give "Hel", "lo " and "you", with their
                // times unchanged. White space ahead of the first syllable, such as indentation,
                // is dropped.
                const Syllable last = target.words->last();
                target.words->last() = Syllable{.text = last.text + text, .start = last.start, .end = last.end,
                                                .joinsNext = true, .emphasis = last.emphasis};
            }
            return;
        }
        case Node::Kind::Element: break;
        default: return;
        }
        const std::optional<QStringView> role = UserLyricsParser::attr(node, u"role");
        // This role and x-roman return before ownTimes(), so walk() reads no time attribute on
        // them or below them. When a role occurs twice, the last one stays.
        if (role == u"x-translation") {
            *target.translation = node.innerText();
            return;
        }
        if (role == u"x-roman") {
            *target.roman = node.innerText();
            return;
        }
        const auto [ob, oe] = ownTimes(node, begin, end);
        // A begin is what counts; a span with only an end or a role leaves wordLevel alone.
        if (node.name == u"span" && UserLyricsParser::attr(node, u"begin"))
            wordLevel = true;
        if (role != u"x-bg") {
            for (const Node* child : node.children) walk(*child, ob, oe, target, p);
            return;
        }
        // The group collects into variables of its own, so its words and translation do not land
        // on the main line. p is still passed on, so a group nested in this one becomes a separate
        // backing line ahead of the outer one.
        QList<Syllable> words;
        std::optional<QString> translation;
        std::optional<QString> roman;
        const Target group{&words, &translation, &roman};
        for (const Node* child : node.children) walk(*child, ob, oe, group, p);
        // all_of is true for an empty list as well, so past this point words has at least one
        // entry with visible text, as first() and last() below require.
        if (std::all_of(words.cbegin(), words.cend(), [](const Syllable& s) { return isBlank(s.text); })) return;
        // Brackets go only when they enclose the whole group: "(ooh " and "yeah)" become "ooh "
        // and "yeah", while a "(" without its partner stays. White space at the ends is ignored by
        // the test but kept in the text.
        if (trimLeft(words.first().text).startsWith(QLatin1Char('(')) &&
            trimRight(words.last().text).endsWith(QLatin1Char(')'))) {
            Syllable first = words.first();
            first.text.remove(first.text.indexOf(QLatin1Char('(')), 1);
            first.emphasis = false;
            words.first() = first;
            // Read from the list only after the first one was stored: for a single syllable
            // "(ooh)" both are the same entry, and a copy taken earlier would bring the "(" back.
            Syllable last = words.last();
            const qsizetype close = last.text.lastIndexOf(QLatin1Char(')'));
            if (close >= 0) last.text.remove(close, 1);
            last.emphasis = false;
            words.last() = last;
        }
        // The line lasts from the earliest start to the latest end of its visible syllables, even
        // if the span's own attributes differ. Taking a bracket away can leave a syllable blank,
        // and such ones do not count.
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
        // The backing flag lets isBackingLine() recognise the line now that its brackets are gone.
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
    if (node.name == u"p") out.paragraphs.append(&node);
    else if (node.name == u"text") out.texts.append(&node);
    else if (node.name == u"songwriter") out.writers.append(&node);
    for (const Node* child : node.children) collect(*child, out);
}

// Only the enclosing elements are tested, not the node itself.
bool hasAncestor(const Node& node, QStringView name) {
    for (const Node* p = node.parent; p; p = p->parent)
        if (p->name == name) return true;
    return false;
}

// Order matters: the rates come first, then the transliteration table, then the paragraphs that
// need both, and sorting last. A paragraph time that cannot be read fails the whole document,
// unlike in word-timed LRC, where it costs one line.
ParsedLyrics parseTtml(const QString& text) {
    const LyricsXmlTree root = UserLyricsParser::parseXml(text);
    if (root->name != u"tt") throw LyricsFormatError(kRootExpected);

    TtmlReader reader;
    // A rate that is no number falls back to the default instead of failing. A rate of 0 is kept,
    // and a time counted in it then makes time() throw.
    if (const auto v = UserLyricsParser::attr(*root, u"frameRate")) reader.frameRate = readDecimal(v->toString()).value_or(30);
    if (const auto v = UserLyricsParser::attr(*root, u"tickRate")) reader.tickRate = readDecimal(v->toString()).value_or(1);

    QHash<QString, QString> transliterations;
    Collected elements;
    collect(*root, elements);
    // Filled before the paragraphs, which look their text up by key. When the same key occurs
    // twice, the later text replaces the earlier one.
    for (const Node* t : std::as_const(elements.texts)) {
        const auto key = UserLyricsParser::attr(*t, u"for");
        if (key && hasAncestor(*t, u"transliteration")) transliterations.insert(key->toString(), trimText(t->innerText()));
    }

    QList<LyricLine> lines;
    lines.reserve(elements.paragraphs.size());
    for (const Node* pNode : std::as_const(elements.paragraphs)) {
        // The chain is gathered from the paragraph up and read from the root down, so the nearest
        // element has the last word. A div with begin="10s" around a p with begin="12s" gives
        // 12000, not 22000.
        QVarLengthArray<const Node*, 16> chain;
        for (const Node* n = pNode; n; n = n->parent) chain.append(n);
        qint64 begin = 0, end = 0;
        for (auto it = chain.crbegin(); it != chain.crend(); ++it) {
            const Node* n = *it;
            // begin is updated before dur is read, because dur counts from it: begin="12s" with
            // dur="3s" on one element ends at 15000. An element with only a begin keeps the end
            // inherited from above.
            if (const auto b = UserLyricsParser::attr(*n, u"begin")) begin = reader.time(*b);
            if (const auto e = UserLyricsParser::attr(*n, u"end"))
                end = reader.time(*e);
            else if (const auto d = UserLyricsParser::attr(*n, u"dur"))
                end = addTimes(reader.time(*d), begin, *d);
        }
        Paragraph p;
        // The nearest agent wins, the paragraph's own before that of an enclosing element. It must
        // be settled ahead of the walk, since background lines copy p.voice as they are made.
        for (const Node* n = pNode; n; n = n->parent) {
            if (const auto agent = UserLyricsParser::attr(*n, u"agent")) {
                p.voice = agent->toString();
                break;
            }
        }
        // This is a starting value: an x-roman element met by the walk writes to the same field
        // and replaces it.
        if (!transliterations.isEmpty())
            if (const auto key = UserLyricsParser::attr(*pNode, u"key"))
                if (const auto it = transliterations.constFind(key->toString()); it != transliterations.constEnd())
                    p.transliteration = *it;
        const Target main{&p.words, &p.translation, &p.transliteration};
        p.words.reserve(qsizetype(pNode->children.size()));
        for (const Node* child : pNode->children) reader.walk(*child, begin, end, main, p);

        qint64 minStart = 0, maxEnd = 0;
        bool timed = false;
        // Syllables without a length are passed over; a word with no times at all would otherwise
        // pull minStart down to 0.
        for (const Syllable& s : p.words) {
            if (s.start >= s.end) continue;
            minStart = timed ? std::min(minStart, s.start) : s.start;
            maxEnd = timed ? std::max(maxEnd, s.end) : s.end;
            timed = true;
        }
        // The paragraph's own attributes outrank its words, but times it merely inherited give way
        // to them. A p without attributes in a div starting at 0, with words from 4000 to 6500,
        // becomes 4000 to 6500.
        if (timed) {
            if (!UserLyricsParser::attr(*pNode, u"begin")) begin = minStart;
            if (!UserLyricsParser::attr(*pNode, u"end") && !UserLyricsParser::attr(*pNode, u"dur"))
                end = maxEnd;
        }
        // The main line is stretched to cover its background lines: an end of 8000 with a backing
        // line until 9200 becomes 9200, even if the 8000 was written on the paragraph.
        for (const LyricLine& bg : p.backing) end = std::max(end, bg.end);
        // A paragraph holding nothing but a background group gives no main line, only the backing
        // lines appended below.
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
    // hasValidTimings() is asked of the document itself, so the lines have to be in place first.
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
    // Each tag's text runs to the next tag. From "[00:01.00]<00:01.00>Hi <00:01.50>you<00:02.00>"
    // come "Hi " at 1000 to 1500 and "you" at 1500 to 2000; the closing tag has no text, adds no
    // syllable and only supplies the end of "you".
    for (qsizetype i = 0; i < tags.size(); ++i) {
        const bool last = i + 1 == tags.size();
        const qsizetype from = tags.at(i).capturedEnd();
        const qsizetype to = last ? line.size() : tags.at(i + 1).capturedStart();
        if (to <= from) continue;
        const qint64 start = UserLyricsParser::time(tags.at(i).captured(1));
        // Without a closing tag nothing says when the last word ends, so its end equals its start,
        // and the line's end below takes that value too.
        const qint64 end = last ? start : UserLyricsParser::time(tags.at(i + 1).captured(1));
        words.append(Syllable{.text = line.mid(from, to - from), .start = start, .end = end, .joinsNext = true});
    }
    if (words.isEmpty()) return std::nullopt;
    // When the line tag has no fraction, a zero stands in for it: minutes "01" and seconds "05"
    // are put together as "01:05.0", which gives 65000.
    const QString fraction = lineTag.capturedLength(3) > 0 ? lineTag.captured(3) : QStringLiteral("0");
    const qint64 start = UserLyricsParser::time(lineTag.captured(1) + QLatin1Char(':') + lineTag.captured(2) +
                                                QLatin1Char('.') + fraction);
    return LyricLine{.words = words, .start = start, .end = words.last().end, .exactWhitespace = true};
}

ParsedLyrics parseWordTimedLrc(const QString& text) {
    QList<LyricLine> lines;
    // Lines stay in file order and are not sorted here. One without a line tag, or with a line tag
    // but no word tags, adds nothing.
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

// Each line becomes a single syllable with the line's own start and end, so the result has the
// same words structure as word-timed text.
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

// Keeps each non-blank line as it stands, spaces at both ends included. No time is set, which is
// why isSynced is false.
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
    if (kind == Kind::Text || kind == Kind::CData) return text.toString();
    QString out;
    for (const Node* child : children) out += child->innerText();
    return out;
}

// Names were stored without their prefix, so "role" also finds "ttm:role". If two attributes share
// the local part, the first in the file wins. An attribute that is present but empty still counts
// as found, which for a time means an error rather than the inherited value.
std::optional<QStringView> UserLyricsParser::attr(const LyricsXmlNode& element, QStringView name) {
    for (const auto& [key, value] : element.attributes)
        if (key == name) return value;
    return std::nullopt;
}

namespace {

// What every view of a parsed tree points into, and the nodes themselves. A node holds no string
// of its own: names, values and text are views of the document's text, or of the decoded text of
// what held a reference, so reading a file allocates a handful of arrays rather than every piece.
struct XmlStorage {
    QString source;
    std::vector<QString> owned;  // their data does not move as the vector grows
    std::vector<Node> nodes;     // the root first, then document order
    std::vector<LyricsXmlAttribute> attributes;
    std::vector<Node*> children;
};

// Builds a tree in document order. Until finish() the nodes refer to each other by index; then each
// node's children and attributes become spans of one array each.
class TreeBuilder {
public:
    TreeBuilder(const QString& source, qsizetype length) : m_store(std::make_shared<XmlStorage>()) {
        // Views must not outlive the text: text over someone else's buffer is copied once.
        m_store->source = source.data_ptr().isMutable() ? source : QString(source.constData(), source.size());
        // Room for a node every 24 characters, which a word-timed file comes near.
        const qsizetype guess = std::min<qsizetype>(length / 24 + 4, 1 << 16);
        // The guess only saves regrowth: 2400 characters make room for 104 nodes, and 65536 is the
        // ceiling. A document with more still fits, because the vectors grow.
        m_store->nodes.reserve(size_t(guess));
        m_links.reserve(size_t(guess));
        m_store->attributes.reserve(size_t(guess));
    }

    QStringView source() const { return m_store->source; }
    // Keeps a string alive as long as the storage and returns a view of it, for text that is no
    // slice of the source, such as decoded references.
    QStringView own(QString text) {
        m_store->owned.push_back(std::move(text));
        return m_store->owned.back();
    }
    // Links are never removed, so this stays true after the root closes; hasRoot() without
    // hasOpen() means the root element is complete.
    bool hasRoot() const { return !m_links.empty(); }
    bool hasOpen() const { return m_current >= 0; }

    // add() takes m_current as the parent, so m_current may change only after it. The attribute
    // start is noted here because all elements share one attribute array.
    void open(QStringView name) {
        const int i = add(Node::Kind::Element);
        m_store->nodes[size_t(i)].name = name;
        m_links[size_t(i)].attributeBegin = m_store->attributes.size();
        m_current = i;
    }
    // Of the element just opened, before its first child.
    void attribute(QStringView name, QStringView value) {
        m_store->attributes.push_back({name, value});
        ++m_links[size_t(m_current)].attributeCount;
    }
    // Closing the root sets m_current to -1, its parent, which turns hasOpen() false. An element
    // must be open when this is called.
    void close() { m_current = m_links[size_t(m_current)].parent; }
    // A text, character-data or placeholder child of the open element.
    void leaf(Node::Kind kind, QStringView text = {}) { m_store->nodes[size_t(add(kind))].text = text; }
    // Text that follows a text child directly joins it.
    void appendText(QStringView text) {
        const int last = m_links[size_t(m_current)].lastChild;
        if (last >= 0 && m_store->nodes[size_t(last)].kind == Node::Kind::Text) {
            Node& node = m_store->nodes[size_t(last)];
            QString joined = node.text.toString();
            joined += text;
            node.text = own(std::move(joined));
            return;
        }
        leaf(Node::Kind::Text, text);
    }

    // Comes after the last node: the pointers and spans made here would dangle if the vectors grew
    // again. At least one node must exist, which both callers ensure by requiring hasRoot().
    LyricsXmlTree finish() {
        XmlStorage& s = *m_store;
        size_t total = 0;
        // Counts become offsets into one child array. For a root with children a, b and c, where b
        // holds b1 and b2, the root gets slots 0 to 2 and b gets slots 3 and 4.
        for (Links& l : m_links) {
            l.childBegin = total;
            total += l.childCount;
        }
        s.children.resize(total);
        // Node 0 is the root and has no parent, so the loop starts at 1. Nodes lie in document
        // order and filled counts up per parent, so siblings keep their order: the example above
        // ends as a, b, c, b1, b2.
        for (size_t i = 1; i < m_links.size(); ++i) {
            Links& parent = m_links[size_t(m_links[i].parent)];
            s.children[parent.childBegin + parent.filled++] = &s.nodes[i];
            s.nodes[i].parent = &s.nodes[size_t(m_links[i].parent)];
        }
        for (size_t i = 0; i < m_links.size(); ++i) {
            const Links& l = m_links[i];
            s.nodes[i].children = std::span<Node* const>(s.children.data() + l.childBegin, l.childCount);
            s.nodes[i].attributes = std::span<const LyricsXmlAttribute>(s.attributes.data() + l.attributeBegin, l.attributeCount);
        }
        return LyricsXmlTree(m_store, &s.nodes.front());
    }

private:
    // Relations are kept by index while building, because an index stays right when the node
    // vector moves to a larger block and a pointer would not.
    struct Links {
        int parent = -1;
        int lastChild = -1;
        size_t childCount = 0;
        size_t childBegin = 0;
        size_t filled = 0;
        size_t attributeBegin = 0;
        size_t attributeCount = 0;
    };

    // Nodes and links are pushed together, so one index serves both vectors. With nothing open the
    // parent becomes -1, which fits the root alone; the readers check hasOpen() before they add a
    // leaf.
    int add(Node::Kind kind) {
        const int i = int(m_store->nodes.size());
        Node node;
        node.kind = kind;
        m_store->nodes.push_back(node);
        Links links;
        links.parent = m_current;
        m_links.push_back(links);
        if (m_current >= 0) {
            ++m_links[size_t(m_current)].childCount;
            m_links[size_t(m_current)].lastChild = i;
        }
        return i;
    }

    std::shared_ptr<XmlStorage> m_store;
    std::vector<Links> m_links;
    int m_current = -1;
};

// The plain form lyrics files take (elements, attributes, text, the predefined entities and character
// references, comments, an XML declaration), read in one pass over the text: QXmlStreamReader spends
// most of a TTML parse on it. Anything else or anything doubtful (a DTD, CDATA, an instruction, a
// name or character outside the simple set, white space a reader would normalise in an attribute,
// an error) gives none, and the general reader takes the document from the start, so it decides
// every case this one is not sure of.
class PlainXmlReader {
public:
    // The text must be a view of the tree's own source, because nodes keep slices of it.
    PlainXmlReader(QStringView text, TreeBuilder& tree) : m_text(text), m_tree(tree) {}

    // A false can come after part of the tree has been built, so the caller has to drop that tree
    // and start over with an empty one.
    bool read() {
        if (startsWith(u"<?xml") && !declaration()) return false;  // only ever first
        int depth = 0;
        QStringView pending;  // text of the open element not yet made a node
        // Waiting text must be flushed before the tree opens or closes an element, or it would
        // land in the wrong one. For "<p>a<b>" the "a" becomes a child of p before b is opened.
        const auto flushText = [&] {
            if (pending.isEmpty() || !m_tree.hasOpen()) return;
            m_tree.leaf(Node::Kind::Text, pending);
            pending = {};
        };
        while (m_at < m_text.size()) {
            const QChar c = m_text.at(m_at);
            if (c != u'<') {
                if (!m_tree.hasOpen()) {
                    if (!isSpace(c)) return false;
                    ++m_at;
                    continue;
                }
                QStringView run;
                if (!text(run)) return false;
                if (pending.isEmpty()) {
                    pending = run;
                } else {
                    QString joined = pending.toString();
                    joined += run;
                    pending = m_tree.own(std::move(joined));
                }
                continue;
            }
            if (startsWith(u"<!--")) {
                // A comment inside an element leaves a placeholder, so the text before and after
                // it stays two nodes, as in the general reader's tree. Outside the root it leaves
                // nothing.
                if (!comment()) return false;
                if (m_tree.hasOpen()) {
                    flushText();
                    m_tree.leaf(Node::Kind::Other);
                }
                continue;
            }
            if (startsWith(u"</")) {
                if (!m_tree.hasOpen()) return false;
                m_at += 2;
                QStringView qualified;
                // The end tag must repeat the start tag with its prefix, so m_open keeps full
                // names although the tree stores local ones. Empty elements are closed at once and
                // do not enter m_open, which keeps it in step with the open elements.
                if (!name(qualified) || qualified != m_open.last()) return false;
                skipSpace();
                if (!consume(u'>')) return false;
                flushText();
                m_open.removeLast();
                m_tree.close();
                --depth;
                if (!m_tree.hasOpen()) skipSpace();
                continue;
            }
            if (m_at + 1 < m_text.size() && (m_text.at(m_at + 1) == u'!' || m_text.at(m_at + 1) == u'?'))
                return false;  // a DTD, CDATA or an instruction: for the general reader
            if (m_tree.hasRoot() && !m_tree.hasOpen()) return false;  // a second root
            ++m_at;
            // The general reader has the same limit and throws there, so a document nested too
            // deeply is refused and not read another way.
            if (++depth > UserLyricsParser::kMaxXmlDepth) return false;
            flushText();
            QStringView qualified, local;
            if (!name(qualified, &local)) return false;
            m_tree.open(local);
            bool empty = false;
            QVarLengthArray<QStringView, 8> seen;
            while (true) {
                const bool spaced = skipSpace();
                if (consume(u'>')) break;
                if (startsWith(u"/>")) {
                    m_at += 2;
                    empty = true;
                    break;
                }
                QStringView key, localKey;
                // An attribute needs white space before it, and a repeated name fails. Full names
                // are compared, so "begin" next to "x:begin" is accepted and both are stored as
                // "begin".
                if (!spaced || !name(key, &localKey) || seen.contains(key)) return false;
                seen.append(key);
                skipSpace();
                if (!consume(u'=')) return false;
                skipSpace();
                QStringView value;
                if (!attributeValue(value)) return false;
                m_tree.attribute(localKey, value);
            }
            if (empty) {
                m_tree.close();
                --depth;
                if (!m_tree.hasOpen()) skipSpace();
            } else {
                m_open.append(qualified);
            }
        }
        return !m_tree.hasOpen() && m_tree.hasRoot();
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
        // i is moved onto the second half of a surrogate pair, so the caller's own increment then
        // steps past the whole character.
        const char16_t u = m_text.at(i).unicode();
        if (u >= 0x20 && u < 0xD800) return true;
        if (u == 0x9 || u == 0xA || u == 0xD) return true;
        if (u >= 0xE000) return u <= 0xFFFD;
        if (u >= 0xDC00 || u < 0xD800) return false;
        if (i + 1 >= m_text.size() || !m_text.at(i + 1).isLowSurrogate()) return false;
        ++i;
        return true;
    }
    // Inline: every tag asks it a few times.
    template <size_t N>
    bool startsWith(const char16_t (&what)[N]) const {
        // N counts the literal's terminating zero, which is not part of the text: it is 6 for
        // "<?xml".
        constexpr qsizetype length = qsizetype(N) - 1;
        if (m_text.size() - m_at < length) return false;
        for (qsizetype i = 0; i < length; ++i)
            if (m_text.at(m_at + i).unicode() != what[i]) return false;
        return true;
    }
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
    // "name" or "prefix:name", ASCII only; `local` is the part after the prefix.
    bool name(QStringView& out, QStringView* local = nullptr) {
        // On "ttm:role" out receives the full name and local receives "role"; without a colon the
        // two are equal. A second colon, or one not followed by a letter or underscore, fails.
        const qsizetype from = m_at;
        qsizetype localFrom = from;
        int colons = 0;
        if (m_at >= m_text.size() || !isNameStart(m_text.at(m_at))) return false;
        ++m_at;
        while (m_at < m_text.size()) {
            const QChar c = m_text.at(m_at);
            if (c == u':') {
                if (++colons > 1 || m_at + 1 >= m_text.size() || !isNameStart(m_text.at(m_at + 1))) return false;
                localFrom = m_at + 1;
            } else if (!isNameChar(c)) {
                break;
            }
            ++m_at;
        }
        out = m_text.sliced(from, m_at - from);
        if (local) *local = m_text.sliced(localFrom, m_at - localFrom);
        return true;
    }
    // After "&": a predefined entity or a character reference to a character other than white space.
    bool reference(QString& out) {
        const qsizetype semicolon = m_text.indexOf(u';', m_at);
        // At most ten characters may stand between "&" and ";". That leaves room for "#x10FFFF"
        // and keeps a stray "&" from pairing with a distant semicolon.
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
            // Works digit by digit: "#x41" gives 4, then 4 * 16 + 1 = 65, the letter A. Testing
            // the limit after each digit keeps code at or below 0x10FFFF, so the next step cannot
            // overflow 32 bits.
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
    // A value or a text run: a view of the document unless it held a reference, which only then
    // needs a decoded copy.
    struct Piece {
        qsizetype from;
        QString decoded;
        bool hasReference = false;
    };
    // The first reference copies everything read so far, from the piece's start to the "&", into
    // decoded. Before later ones the callers add the plain run in between themselves.
    bool reference(Piece& piece, qsizetype runEnd) {
        if (!piece.hasReference) {
            piece.decoded = m_text.sliced(piece.from, runEnd - piece.from).toString();
            piece.hasReference = true;
        }
        return reference(piece.decoded);
    }
    // Without a reference the result is a slice of the document and nothing is copied. Otherwise
    // the plain characters after the last reference, from run to end, are still missing and are
    // added first.
    QStringView finish(Piece& piece, qsizetype end, qsizetype run) {
        if (!piece.hasReference) return m_text.sliced(piece.from, end - piece.from);
        piece.decoded += m_text.sliced(run, end - run);
        return m_tree.own(std::move(piece.decoded));
    }
    bool attributeValue(QStringView& out) {
        if (m_at >= m_text.size()) return false;
        const QChar quote = m_text.at(m_at);
        if (quote != u'"' && quote != u'\'') return false;
        ++m_at;
        // run marks where plain characters not yet in decoded begin. For "a&amp;b" the reference
        // puts "a" and then "&" into decoded, run moves to "b", and finish() adds that, giving
        // "a&b".
        Piece piece{m_at, {}};
        qsizetype run = m_at;
        while (true) {
            if (m_at >= m_text.size()) return false;
            const QChar c = m_text.at(m_at);
            if (c == quote) {
                out = finish(piece, m_at, run);
                ++m_at;
                return true;
            }
            if (c == u'<' || c == u'\t' || c == u'\n' || c == u'\r') return false;  // white space is normalised
            if (c == u'&') {
                if (piece.hasReference) piece.decoded += m_text.sliced(run, m_at - run);
                const qsizetype at = m_at++;
                if (!reference(piece, at)) return false;
                run = m_at;
                continue;
            }
            if (!validChar(m_at)) return false;
            ++m_at;
        }
    }
    // Text up to the next "<".
    bool text(QStringView& out) {
        Piece piece{m_at, {}};
        qsizetype run = m_at;
        while (m_at < m_text.size()) {
            const QChar c = m_text.at(m_at);
            if (c == u'<') break;
            if (c == u'&') {
                if (piece.hasReference) piece.decoded += m_text.sliced(run, m_at - run);
                const qsizetype at = m_at++;
                if (!reference(piece, at)) return false;
                run = m_at;
                continue;
            }
            if (c == u'\r') return false;  // line ends are normalised
            // XML does not allow "]]>" in plain text, so this is left to the general reader.
            if (c == u'>' && m_at >= 2 && m_text.at(m_at - 1) == u']' && m_text.at(m_at - 2) == u']') return false;
            if (!validChar(m_at)) return false;
            ++m_at;
        }
        out = finish(piece, m_at, run);
        return true;
    }
    bool comment() {
        // XML allows "--" in a comment only as part of its end, so the first one found must be
        // followed by ">". The search starts behind "<!--", so the opening dashes do not count.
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
        // The pattern is anchored at both ends, so "<?xml-stylesheet ...?>", which also begins
        // with "<?xml", fails it, as does an encoding other than UTF-8.
        if (!form.match(m_text.sliced(m_at, end - m_at).toString()).hasMatch()) return false;
        m_at = end + 2;
        return true;
    }

    QStringView m_text;
    TreeBuilder& m_tree;
    qsizetype m_at = 0;
    QVarLengthArray<QStringView, 32> m_open;  // qualified names of the open elements
};

}  // namespace

LyricsXmlTree UserLyricsParser::parseXml(const QString& input) {
    if (input.size() > kMaxXmlLength) throw LyricsFormatError(kDamagedXml);
    TreeBuilder tree(input, input.size());
    // A byte-order mark is encoding noise in front of the declaration, not content.
    QStringView text = tree.source();
    if (text.startsWith(QChar(0xFEFF))) text = text.sliced(1);
    // When the fast reader gives up, the tree begun here is dropped and the second reader starts
    // from the unchanged input with a tree of its own.
    if (PlainXmlReader(text, tree).read()) return tree.finish();
    return parseXmlWithReader(input);
}

LyricsXmlTree UserLyricsParser::parseXmlWithReader(const QString& input) {
    if (input.size() > kMaxXmlLength) throw LyricsFormatError(kDamagedXml);
    QXmlStreamReader xml(input.startsWith(QChar(0xFEFF)) ? input.mid(1) : input);
    // Prefixes need no declarations here: names are matched by their local part.
    xml.setNamespaceProcessing(false);
    // Every piece the reader hands over is its own copy: the tree keeps it.
    TreeBuilder tree(QString(), input.size());
    QHash<QString, QStringView> names;  // one copy of each name
    const auto nameOf = [&](QStringView qualified) {
        const QStringView local = localName(qualified);
        auto it = names.constFind(local.toString());
        if (it == names.constEnd()) it = names.insert(local.toString(), tree.own(local.toString()));
        return *it;
    };
    int depth = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
        // A DTD ends the reading at once, so entities that a document declares for itself are not
        // expanded.
        case QXmlStreamReader::Invalid:
            throw LyricsFormatError(kDamagedXml);
        case QXmlStreamReader::StartElement: {
            if (++depth > kMaxXmlDepth) throw LyricsFormatError(kDamagedXml);
            tree.open(nameOf(xml.qualifiedName()));
            for (const QXmlStreamAttribute& a : xml.attributes())
                tree.attribute(nameOf(a.qualifiedName()), tree.own(a.value().toString()));
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (tree.hasOpen()) tree.close();
            break;
        case QXmlStreamReader::Characters: {
            if (!tree.hasOpen()) break;  // white space around the root
            // Character data keeps a kind of its own and is not joined with its neighbours. Plain
            // text may arrive in several pieces, which appendText() puts together.
            if (xml.isCDATA()) tree.leaf(Node::Kind::CData, tree.own(xml.text().toString()));
            else tree.appendText(tree.own(xml.text().toString()));
            break;
        }
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            if (tree.hasOpen()) tree.leaf(Node::Kind::Other);
            break;
        default: break;
        }
    }
    // atEnd() is true after an error as well, so leaving the loop does not by itself mean that the
    // document was whole.
    if (xml.hasError() || !tree.hasRoot()) throw LyricsFormatError(kDamagedXml);
    return tree.finish();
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
    // "ms" is tested ahead of "s", since it ends in "s" too and would otherwise leave an "m" among
    // the digits.
    if (n > 2 && buf[n - 2] == 'm' && buf[n - 1] == 's') {
        factor = 1;
        n -= 2;
        unit = true;
    } else if (n > 1 && buf[n - 1] == 's') {
        n -= 1;
        unit = true;
    }
    // In whole units of 1/1000 of the factor while every part has at most three decimals: then the
    // time is a whole number of milliseconds, which the reading in doubles below rounds to as well,
    // and no decimal conversion is needed (the times of files are nearly all of this form).
    qint64 exact = 0;
    bool whole = true;
    double total = 0;
    int parts = 0;
    qsizetype from = 0;
    // If the text ends in a colon, from equals n and one more, empty part is read and refused for
    // lack of digits. After a complete last part from is n + 1 and the loop ends.
    while (from <= n) {
        qsizetype i = from, digits = 0, fraction = -1;
        qint64 milli = 0;
        while (i < n && buf[i] != ':') {
            if (buf[i] == '.') {
                if (fraction >= 0 || digits == 0) return std::nullopt;
                fraction = 0;
            } else if (buf[i] >= '0' && buf[i] <= '9') {
                fraction >= 0 ? ++fraction : ++digits;
                // A part is collected as one whole number with the point left out: "02.5" gives 25
                // here and is padded to 2500 below. Past 12 whole or 3 fraction digits collecting
                // stops and the reading in doubles takes over.
                if (digits <= 12 && fraction <= 3) milli = milli * 10 + (buf[i] - '0');
            } else {
                return std::nullopt;
            }
            ++i;
        }
        if (digits == 0 || fraction == 0) return std::nullopt;
        if (++parts > 3) return std::nullopt;
        if (whole && digits <= 12 && fraction <= 3) {
            // Padding brings each part to thousandths: "1:02.5" gives 1000, then 1000 * 60 + 2500
            // = 62500. With up to 12 whole digits in each of three parts the sum stays under
            // 3.7e18 and fits in 64 bits.
            for (qsizetype f = std::max<qsizetype>(fraction, 0); f < 3; ++f) milli *= 10;
            exact = exact * 60 + milli;
        } else {
            whole = false;
        }
        from = i + 1;
    }
    if (unit && parts != 1) return std::nullopt;
    // Below 2^50 the doubles' error stays far under the half a millisecond rounding would notice.
    if (whole && exact < (qint64(1) << 50)) {
        // For seconds and clock times exact already is in milliseconds. For "250ms" it is 250000
        // and is divided by 1000; "250.5ms" leaves a remainder and goes on to the doubles.
        if (factor == 1000) return double(exact);
        if (exact % 1000 == 0) return double(exact / 1000);
    }
    for (from = 0; from <= n;) {
        qsizetype i = from;
        while (i < n && buf[i] != ':') ++i;
        double part = 0;
        if (std::from_chars(buf + from, buf + i, part).ptr != buf + i) return std::nullopt;
        total = total * 60 + part;
        from = i + 1;
    }
    return total * factor;
}

}  // namespace

qint64 UserLyricsParser::time(QStringView value, double frameRate, double tickRate) {
    if (const std::optional<double> ms = commonTimeMs(value)) {
        const double rounded = std::round(*ms);
        // Casting a double outside the qint64 range is undefined, so the limit sits just under
        // 2^63, about 9.22e18. A larger value falls through to the general reading, which throws.
        if (std::isfinite(rounded) && std::fabs(rounded) < 9.2e18) return static_cast<qint64>(rounded);
    }
    const QString v = trimText(value.toString());
    double ms = 0;
    // A bare number means seconds: "12.5" is 12500. A negative or non-finite one skips this
    // branch, matches no later form either and ends in the throw.
    if (const std::optional<double> seconds = readDecimal(v); seconds && std::isfinite(*seconds) && *seconds >= 0) {
        ms = *seconds * 1000;
    } else if (const auto withUnit = readWithUnit(v)) {
        const auto& [n, unit] = *withUnit;
        // At a frame rate of 25 one frame lasts 40 ms, so "100f" is 4000.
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
            // Each step multiplies the earlier parts by 60: "1:02:03.5" runs through 1, 62 and
            // 3723.5 and gives 3723500.
            for (const QString& part : parts) total = total * 60 + readDecimalOrFail(part);
            ms = total * 1000;
        } else if (parts.size() == 4) {
            // The fourth part counts frames: at a rate of 24, "01:00:00:12" is 3600 seconds plus
            // 12 / 24, so 3600500.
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

// The order of the tests decides. Text that starts with "<" counts as XML and does not fall back
// to another format when that fails. Otherwise a line time anywhere makes it LRC, and a single
// word tag anywhere makes it word-timed.
ParsedLyrics UserLyricsParser::parse(const QString& input) {
    if (isBlank(input)) throw LyricsFormatError(kEmptyText);
    // Done before a format is chosen, because the line readers split on the newline alone and
    // PlainXmlReader gives up at a carriage return in text.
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
    // Refuses a file by its reported size before any of it is read into memory.
    if (file.size() > kMaxImportFileBytes) throw LyricsFormatError(QStringLiteral("Файл слишком большой: ") + path);
    // The size can change between the check and the read; never read past the bound.
    const QByteArray bytes = file.read(kMaxImportFileBytes + 1);
    // Asking for one byte more than allowed is what makes a file over the bound show here; one of
    // exactly the allowed size passes.
    if (bytes.size() > kMaxImportFileBytes) throw LyricsFormatError(QStringLiteral("Файл слишком большой: ") + path);
    // Bytes that are not valid UTF-8 become replacement characters and raise no error.
    return QString::fromUtf8(bytes);
}

}  // namespace sorvane
