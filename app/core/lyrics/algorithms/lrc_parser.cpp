#include "lrc_parser.h"

#include <QStringTokenizer>

#include <algorithm>

namespace sorvane {
namespace {

struct LrcEntry {
    qint64 time;
    QString text;
};

[[noreturn]] void tooLong(QStringView digits) {
    throw LyricsFormatError(QStringLiteral("Invalid number: ") + digits.toString());
}

}  // namespace

const QString LrcParser::kTimePattern = QStringLiteral("\\[(\\d+):(\\d+)(?:\\.(\\d+))?\\]");

const EcmaRegex& LrcParser::timePattern() {
    static const EcmaRegex pattern(kTimePattern);
    return pattern;
}

std::optional<qint64> LrcParser::digitsValue(QStringView digits) {
    qint64 value = 0;
    for (QChar c : digits) {
        const int d = c.unicode() - '0';
        if (d < 0 || d > 9) return std::nullopt;
        if (__builtin_mul_overflow(value, qint64(10), &value) || __builtin_add_overflow(value, qint64(d), &value))
            return std::nullopt;
    }
    return value;
}

qint64 LrcParser::parseDigits(QStringView digits) {
    const std::optional<qint64> value = digitsValue(digits);
    if (!value) tooLong(digits);
    return *value;
}

std::optional<qint64> LrcParser::tagTime(const QRegularExpressionMatch& tag) {
    const std::optional<qint64> minutes = digitsValue(tag.capturedView(1));
    const std::optional<qint64> seconds = digitsValue(tag.capturedView(2));
    if (!minutes || !seconds) return std::nullopt;
    qint64 fraction = 0;
    if (tag.capturedLength(3) > 0) {
        const QStringView digits = tag.capturedView(3);
        // Of four or more digits only the first three count, so a long fraction is no overflow.
        const std::optional<qint64> whole = digitsValue(digits.left(3));
        if (!whole || !digitsValue(digits)) return std::nullopt;
        fraction = digits.size() == 1 ? *whole * 100 : digits.size() == 2 ? *whole * 10 : *whole;
    }
    // Minutes and seconds have no upper limit; a sum past the 64-bit range is as unusable as a
    // number that does not fit.
    qint64 time = 0;
    qint64 secondsMs = 0;
    if (__builtin_mul_overflow(*minutes, qint64(60000), &time) || __builtin_mul_overflow(*seconds, qint64(1000), &secondsMs) ||
        __builtin_add_overflow(time, secondsMs, &time) || __builtin_add_overflow(time, fraction, &time))
        return std::nullopt;
    return time;
}

QString LrcParser::normalizeLineBreaks(const QString& text) {
    // One pass with the result of the four replacements in turn ("<br\s*/?>" in any case, a
    // backslash and n, CR LF, CR): a break made by the first two joins a CR before it as CR LF does.
    QString out;
    // Characters that stay are copied a run at a time: a whole lyrics file passes here.
    const qsizetype n = text.size();
    qsizetype run = 0;
    const auto lineFeed = [&](qsizetype at) {
        if (out.capacity() == 0) out.reserve(n);
        out.append(QStringView(text).sliced(run, at - run));
        if (!out.isEmpty() && out.back() == QLatin1Char('\r'))
            out.back() = QLatin1Char('\n');
        else
            out.append(QLatin1Char('\n'));
    };
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < n; ++i) {
        // Most characters start none of the four.
        if (chars[i] != u'<' && chars[i] != u'\\' && chars[i] != u'\n') continue;
        const QChar c = text.at(i);
        if (c == QLatin1Char('<') && i + 2 < n && text.at(i + 1).toLower() == QLatin1Char('b') &&
            text.at(i + 2).toLower() == QLatin1Char('r')) {
            qsizetype j = i + 3;
            while (j < n && isEcmaSpace(text.at(j))) ++j;
            if (j < n && text.at(j) == QLatin1Char('/')) ++j;
            if (j < n && text.at(j) == QLatin1Char('>')) {
                lineFeed(i);
                i = j;
                run = j + 1;
                continue;
            }
        }
        if (c == QLatin1Char('\\') && i + 1 < n && text.at(i + 1) == QLatin1Char('n')) {
            lineFeed(i);
            ++i;
            run = i + 1;
        } else if (c == QLatin1Char('\n')) {
            // Unchanged unless a CR goes before it, which it then takes the place of.
            if (i > 0 && text.at(i - 1) == QLatin1Char('\r')) {
                lineFeed(i);
                run = i + 1;
            }
        }
    }
    // Nothing to change, as in most files: the text itself, shared rather than copied.
    if (out.isEmpty() && !QStringView(text).contains(QLatin1Char('\r'))) return text;
    out.append(QStringView(text).sliced(run));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

ParsedLyrics LrcParser::parse(const QString& text) {
    if (isBlank(text)) return ParsedLyrics::empty();
    const QString normalised = normalizeLineBreaks(text);
    QList<LrcEntry> entries;
    QList<qint64> times;
    for (const QStringView piece : qTokenize(normalised, u'\n')) {
        if (entries.size() >= kMaxLines) break;
        const QString line = trimText(piece.toString());
        if (line.isEmpty()) continue;
        // One tag at a time: a line of a million tags costs no more memory than one of a few.
        times.clear();
        bool usable = true;
        qsizetype textFrom = -1;
        for (auto tags = timePattern().globalMatch(line); tags.hasNext();) {
            const QRegularExpressionMatch tag = tags.next();
            textFrom = tag.capturedEnd();
            const std::optional<qint64> time = tagTime(tag);
            if (!time) usable = false;  // one unreadable tag spoils its line, not the file
            if (usable && entries.size() + times.size() < kMaxLines) times.append(*time);
        }
        if (textFrom < 0 || !usable) continue;
        const QString lineText = trimText(line.mid(textFrom));
        if (lineText.isEmpty()) continue;
        for (const qint64 time : std::as_const(times)) entries.append({time, lineText});
    }
    if (entries.isEmpty()) return ParsedLyrics::empty();
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LrcEntry& a, const LrcEntry& b) { return a.time < b.time; });
    QList<LyricLine> lines;
    lines.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const qint64 start = entries.at(i).time;
        const qint64 end = i + 1 < entries.size() ? entries.at(i + 1).time
                                                  : (start > INT64_MAX - 4000 ? INT64_MAX : start + 4000);
        lines.append(LyricLine{
            .words = {Syllable{.text = entries.at(i).text, .start = start, .end = end}},
            .start = start,
            .end = end,
        });
    }
    return ParsedLyrics{.lines = lines, .wordLevel = false, .metadata = {}, .isSynced = true};
}

QList<Syllable> LrcParser::splitWords(const QString& text, qint64 start, qint64 end) {
    static const EcmaRegex spaces(QStringLiteral("\\s+"));
    const QStringList words = spaces.split(trimText(text));
    if (words.size() < 2) return {Syllable{.text = text, .start = start, .end = end}};
    QList<qint64> weights;
    qint64 total = 0;
    for (const QString& w : words) {
        weights.append(std::max<qint64>(1, w.size()));
        total += weights.last();
    }
    // The span is at most 2^64; weight × span is taken in 128 bits.
    const __int128 span = end > start ? static_cast<__int128>(end) - start : 0;
    QList<Syllable> out;
    qint64 cursor = start;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const bool last = i + 1 == words.size();
        const qint64 pieceEnd = last ? end : static_cast<qint64>(cursor + weights.at(i) * span / total);
        out.append(Syllable{.text = words.at(i), .start = cursor, .end = pieceEnd});
        cursor = pieceEnd;
    }
    return out;
}

}  // namespace sorvane
