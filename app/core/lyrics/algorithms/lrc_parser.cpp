#include "lrc_parser.h"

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

qint64 LrcParser::parseDigits(QStringView digits) {
    qint64 value = 0;
    for (QChar c : digits) {
        const int d = c.unicode() - '0';
        if (d < 0 || d > 9) tooLong(digits);
        if (__builtin_mul_overflow(value, qint64(10), &value) || __builtin_add_overflow(value, qint64(d), &value))
            tooLong(digits);
    }
    return value;
}

QString LrcParser::normalizeLineBreaks(const QString& text) {
    static const EcmaRegex br(QStringLiteral("<br\\s*/?>"), true);
    QString out = br.replaceAll(text, QStringLiteral("\n"));
    out.replace(QLatin1String("\\n"), QLatin1String("\n"));
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

ParsedLyrics LrcParser::parse(const QString& text) {
    if (isBlank(text)) return ParsedLyrics::empty();
    const QString normalised = normalizeLineBreaks(text);
    QList<LrcEntry> entries;
    for (const QString& piece : normalised.split(QLatin1Char('\n'))) {
        const QString line = trimText(piece);
        if (line.isEmpty()) continue;
        const QList<QRegularExpressionMatch> tags = timePattern().matches(line);
        if (tags.isEmpty()) continue;
        const QString lineText = trimText(line.mid(tags.last().capturedEnd()));
        if (lineText.isEmpty()) continue;
        for (const QRegularExpressionMatch& tag : tags) {
            const qint64 minutes = parseDigits(tag.capturedView(1));
            const qint64 seconds = parseDigits(tag.capturedView(2));
            qint64 fraction = 0;
            if (tag.capturedLength(3) > 0) {
                const QStringView digits = tag.capturedView(3);
                const qint64 whole = parseDigits(digits);
                fraction = digits.size() == 1 ? whole * 100
                         : digits.size() == 2 ? whole * 10
                         : digits.size() == 3 ? whole
                                              : parseDigits(digits.left(3));
            }
            // Minutes and seconds have no upper limit; a sum past the 64-bit range is as unusable as
            // a number that does not fit.
            qint64 time = 0;
            if (__builtin_mul_overflow(minutes, qint64(60000), &time)) tooLong(tag.capturedView(1));
            qint64 secondsMs = 0;
            if (__builtin_mul_overflow(seconds, qint64(1000), &secondsMs) ||
                __builtin_add_overflow(time, secondsMs, &time) || __builtin_add_overflow(time, fraction, &time))
                tooLong(tag.capturedView(2));
            entries.append({time, lineText});
        }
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
