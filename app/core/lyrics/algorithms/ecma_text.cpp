/*
 * Runs ECMAScript patterns on PCRE2 and supplies the white space rules that go with them. A
 * pattern is rewritten once, when its EcmaRegex is built; after that each search passes its text
 * through subject(), which masks single units without changing the length. Match offsets therefore
 * hold for the caller's text, and replaceAll and split cut from that text, not from the masked
 * copy. The free functions keep no state.
 */
#include "ecma_text.h"

namespace sorvane {
namespace {

// Members only, without brackets, so that translate can wrap them or drop them into a class that
// is already open.
const QString kSpaceMembers = QStringLiteral(
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}"
    "\\x{3000}\\x{FEFF}");
const QString kLineTerminators = QStringLiteral("\\n\\r\\x{2028}\\x{2029}");

}  // namespace

QString EcmaRegex::translate(const QString& p) {
    QString out;
    out.reserve(p.size() * 2);
    bool inClass = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        // An escape is consumed as a pair, so the \] in [\])] does not end the class.
        if (c == QLatin1Char('\\') && i + 1 < p.size()) {
            const QChar n = p.at(++i);
            switch (n.unicode()) {
            case 's':
                out += inClass ? kSpaceMembers : QStringLiteral("[") + kSpaceMembers + QStringLiteral("]");
                break;
            case 'S':
                out += QStringLiteral("[^") + kSpaceMembers + QStringLiteral("]");
                break;
            case 'd':
                out += inClass ? QStringLiteral("0-9") : QStringLiteral("[0-9]");
                break;
            case 'D':
                out += QStringLiteral("[^0-9]");
                break;
            case 'u':
                if (i + 4 < p.size()) {
                    out += QStringLiteral("\\x{") + p.mid(i + 1, 4) + QLatin1Char('}');
                    i += 4;
                    break;
                }
                [[fallthrough]];
            default:
                out += QLatin1Char('\\');
                out += n;
            }
            continue;
        }
        // Inside a class . and $ are plain characters, so they must not reach the translations
        // below.
        if (inClass) {
            if (c == QLatin1Char(']')) inClass = false;
            out += c;
            continue;
        }
        if (c == QLatin1Char('[')) {
            inClass = true;
            out += c;
            // A leading ']' or '^]' is literal in PCRE2 but closes an empty class in ECMAScript; the
            // patterns here never start a class that way.
        } else if (c == QLatin1Char('.')) {
            out += QStringLiteral("[^") + kLineTerminators + QLatin1Char(']');
        } else if (c == QLatin1Char('$')) {
            out += QStringLiteral("\\z");
        } else {
            out += c;
        }
    }
    return out;
}

EcmaRegex::EcmaRegex(const QString& ecmaPattern, bool caseInsensitive)
    : m_regex(translate(ecmaPattern), caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                      : QRegularExpression::NoPatternOption),
      m_caseInsensitive(caseInsensitive) {
    m_regex.optimize();
}

QString EcmaRegex::subject(const QString& text) const {
    // Masks the characters PCRE2 would treat differently; each stays one unit long.
    QString masked;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        bool replace = false;
        if (QChar::isHighSurrogate(u)) {
            // A proper pair is stepped over whole; otherwise its low half would be met alone on
            // the next pass and masked.
            if (i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                ++i;
                continue;
            }
            replace = true;
        } else if (QChar::isLowSurrogate(u)) {
            replace = true;
        } else if (m_caseInsensitive && (u == 0x017F || u == 0x212A)) {
            replace = true;
        }
        if (replace) {
            // Null until the first replacement, so a text with nothing to mask is returned shared,
            // not copied.
            if (masked.isNull()) masked = text;
            masked[i] = QChar(0xFFFD);
        }
    }
    return masked.isNull() ? text : masked;
}

bool EcmaRegex::hasMatch(const QString& text) const {
    return m_regex.match(subject(text)).hasMatch();
}

// Captured text comes from the masked subject and can hold U+FFFD where `text` has another
// character; where the exact characters matter, cut them from `text` by the offsets.
QRegularExpressionMatch EcmaRegex::match(const QString& text, qsizetype from) const {
    return m_regex.match(subject(text), from);
}

QList<QRegularExpressionMatch> EcmaRegex::matches(const QString& text) const {
    QList<QRegularExpressionMatch> out;
    auto it = globalMatch(text);
    while (it.hasNext()) out.append(it.next());
    return out;
}

QRegularExpressionMatchIterator EcmaRegex::globalMatch(const QString& text) const {
    return m_regex.globalMatch(subject(text));
}

// The replacement goes in literally: a \1 in it is not expanded.
QString EcmaRegex::replaceAll(const QString& text, const QString& replacement) const {
    const QList<QRegularExpressionMatch> found = matches(text);
    if (found.isEmpty()) return text;
    QString out;
    qsizetype last = 0;
    for (const QRegularExpressionMatch& m : found) {
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += replacement;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QStringList EcmaRegex::split(const QString& text) const {
    QStringList out;
    qsizetype last = 0;
    for (const QRegularExpressionMatch& m : matches(text)) {
        // An empty match is no separator; without this test a pattern that can match nothing would
        // cut between characters.
        if (m.capturedLength() == 0) continue;
        out.append(text.mid(last, m.capturedStart() - last));
        last = m.capturedEnd();
    }
    // The rest is added even when empty: "a," split at commas gives "a" and "", and an empty text
    // gives one empty piece.
    out.append(text.mid(last));
    return out;
}

// Holds the same characters as kSpaceMembers. Change both together, or collapseSpaces and the \s
// of the patterns no longer agree.
bool isEcmaSpace(QChar c) {
    switch (c.unicode()) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c.unicode() >= 0x2000 && c.unicode() <= 0x200A;
    }
}

bool isTrimSpace(QChar c) {
    return c.isSpace() || c.unicode() == 0xFEFF;
}

QString trimLeft(const QString& text) {
    qsizetype b = 0;
    while (b < text.size() && isTrimSpace(text.at(b))) ++b;
    return b == 0 ? text : text.mid(b);
}

QString trimRight(const QString& text) {
    qsizetype e = text.size();
    while (e > 0 && isTrimSpace(text.at(e - 1))) --e;
    return e == text.size() ? text : text.left(e);
}

QString trimText(const QString& text) {
    return trimLeft(trimRight(text));
}

bool isBlank(const QString& text) {
    for (QChar c : text)
        if (!isTrimSpace(c)) return false;
    return true;
}

QString collapseSpaces(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (QChar c : text) {
        if (isEcmaSpace(c)) {
            // The first space of a run stands for all of it: " a \t b " becomes " a b ", and the
            // trim at the end leaves "a b".
            if (!inRun) out += QLatin1Char(' ');
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    return trimText(out);
}

}  // namespace sorvane
