/*
 * Filters a lyrics document line by line and, as a separate step, fills its long pauses with
 * marker lines. In clean a line first has to pass the credit and placeholder patterns, then the
 * test for a title and artist header, and only then are its syllables tidied; a line with no
 * syllable left is dropped. withInterludes works from the line times alone, on a sorted copy. Both
 * hand back a new document or the one they were given.
 */
#include "lyrics_cleaner.h"

#include <algorithm>

namespace sorvane {
namespace {

// Lower-cased, every run of characters that are neither letters nor digits (whole code points, so a
// letter outside the BMP counts as one) made one space, trimmed.
QString normalizeText(const QString& text) {
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size());
    bool inRun = false;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        char32_t cp = lower.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < lower.size() && lower.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(lower.at(i), lower.at(i + 1));
            units = 2;
        }
        // Punctuation separates words here, so "Don't Stop!" becomes "don t stop". Title, artist
        // and line all go through this function, which is what makes them comparable. A lone
        // surrogate counts as a separator.
        if (QChar::isLetterOrNumber(cp)) {
            out += QStringView(lower).mid(i, units);
            inRun = false;
        } else if (!inRun) {
            out += QLatin1Char(' ');
            inRun = true;
        }
        i += units - 1;
    }
    return trimText(out);
}

bool isEdgeCharacter(QChar c) {
    return isTrimSpace(c) || isEcmaSpace(c) || c == QLatin1Char('-') || c.unicode() == 0x2013 || c.unicode() == 0x2014;
}

// Dashes go only at the ends: "- uh-huh -" becomes "uh-huh", and a text of nothing but dashes and
// spaces becomes empty.
QString stripEdges(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && isEdgeCharacter(text.at(b))) ++b;
    while (e > b && isEdgeCharacter(text.at(e - 1))) --e;
    return trimText(text.mid(b, e - b));
}

// Gives none when no syllable has text left, which tells clean to drop the line. A line marked
// exactWhitespace is passed on untouched.
std::optional<LyricLine> stripTags(const LyricLine& line) {
    if (line.exactWhitespace) return line;
    QList<Syllable> words;
    for (const Syllable& s : line.words) {
        // The edges come last because removing a tag can expose them: "[Chorus] - Hey" becomes " -
        // Hey" and then "Hey". The pattern sees one syllable at a time, so a tag has to open and
        // close within it.
        const QString text = stripEdges(LyricsCleaner::inlineTagPattern().removeAll(
            LyricsCleaner::normalizeTypography(s.text)));
        if (text.isEmpty()) continue;
        if (text == s.text) {
            words.append(s);
        } else {
            words.append(Syllable{.text = text, .start = s.start, .end = s.end, .joinsNext = s.joinsNext,
                                  .emphasis = s.emphasis});
        }
    }
    if (words.isEmpty()) return std::nullopt;
    LyricLine out = line;
    out.words = words;
    // The translation gets the typography and the trim but keeps its bracketed parts; a blank one
    // becomes none.
    if (line.translation) {
        const QString t = trimText(LyricsCleaner::normalizeTypography(*line.translation));
        out.translation = t.isEmpty() ? std::nullopt : std::optional<QString>(t);
    }
    return out;
}

}  // namespace

// The long labels count with or without a colon. The short ones, such as 词 or 曲, need it, because
// an ordinary line may begin with the same character.
const EcmaRegex& LyricsCleaner::creditLinePattern() {
    static const EcmaRegex pattern(
        QStringLiteral("^\\s*(?:(?:written by|words by|lyrics by|music by|composed by|composer|produced by|"
                       "producer|performed by|songwriter|song written by|guitar by|mix(?:ed)? by|"
                       "master(?:ed)? by|recorded by|engineered by|arranged by|arranger|作詞|作词|作曲|編曲|"
                       "编曲|填詞|填词|演唱|制作人|プロデュース)[:：]?|(?:作|编|編|填)?(?:词|詞|曲|歌)[:：]).*"),
        true);
    return pattern;
}

// The phrase may stand anywhere in the line but must end at a word boundary: "no vocals" matches,
// "no vocalist" does not.
const EcmaRegex& LyricsCleaner::placeholderLinePattern() {
    static const EcmaRegex pattern(
        QStringLiteral(".*\\b(?:without lyrics|no lyrics|instrumental version|instrumental only|no vocals?|"
                       "music only)\\b.*"),
        true);
    return pattern;
}

const EcmaRegex& LyricsCleaner::inlineTagPattern() {
    static const EcmaRegex pattern(QStringLiteral("\\[[^\\]]*\\]"), true);
    return pattern;
}

// An ellipsis grows from one unit to three, so offsets into the input do not hold for the result.
QString LyricsCleaner::normalizeTypography(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case 0x2019: case 0x2018: case 0x201B: case 0x201A: case 0x00B4: case 0x0060:
            out += QLatin1Char('\'');
            break;
        case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x00AB: case 0x00BB:
            out += QLatin1Char('"');
            break;
        case 0x2014: case 0x2013: case 0x2212:
            out += QLatin1Char('-');
            break;
        case 0x2026:
            out += QLatin1String("...");
            break;
        case 0x00A0: case 0x202F: case 0x2007: case 0xFEFF:
            out += QLatin1Char(' ');
            break;
        default:
            out += c;
        }
    }
    return out;
}

ParsedLyrics LyricsCleaner::clean(const ParsedLyrics& lyrics, const TrackQuery& query) {
    if (lyrics.lines.isEmpty()) return lyrics;
    const QString title = normalizeText(query.title);
    const QString artist = normalizeText(query.artist);
    const QString firstWord = artist.isEmpty() ? QString() : artist.section(QLatin1Char(' '), 0, 0);
    QList<LyricLine> kept;
    int keptCount = 0;
    bool reachedHeaderTest = false;
    for (const LyricLine& line : lyrics.lines) {
        const QString text = trimText(line.lineText());
        if (text.isEmpty()) continue;
        if (creditLinePattern().hasMatch(text) || placeholderLinePattern().hasMatch(text)) continue;
        reachedHeaderTest = true;
        const QString normalised = normalizeText(line.lineText());
        // The title must be followed by more text: for "Hello" by "Adele Adkins" the line "Hello -
        // Adele" is a header, since the artist's first word is enough, while "Hello" alone stays.
        // Without an artist the title decides.
        const bool header = keptCount < 3 && !title.isEmpty() && normalised.startsWith(title + QLatin1Char(' ')) &&
                            (artist.isEmpty() || normalised.contains(artist) || normalised.contains(firstWord));
        if (header) continue;
        if (const std::optional<LyricLine> stripped = stripTags(line)) kept.append(*stripped);
        // Counts lines that got past the header test, even those stripTags emptied, so an
        // "[Intro]" line uses up one of the three places where a header is looked for.
        ++keptCount;
    }
    if (!kept.isEmpty()) {
        ParsedLyrics out = lyrics;
        out.lines = kept;
        return out;
    }
    // Nothing was kept. If some line was more than a credit or placeholder, as in a document of
    // tags only, the input is returned whole; otherwise the document keeps its other fields and
    // loses its lines.
    if (reachedHeaderTest) return lyrics;
    ParsedLyrics out = lyrics;
    out.lines.clear();
    return out;
}

ParsedLyrics withInterludes(const ParsedLyrics& lyrics) {
    if (!lyrics.isSynced || lyrics.lines.isEmpty()) return lyrics;
    QList<LyricLine> sorted = lyrics.lines;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const LyricLine& a, const LyricLine& b) { return a.start < b.start; });
    QList<LyricLine> out;
    out.reserve(sorted.size() + 4);
    qint64 prevEnd = 0;
    for (const LyricLine& line : sorted) {
        // The difference of two times may leave the 64-bit range only for nonsense times; treat it as
        // no gap.
        qint64 gap = 0;
        if (!__builtin_sub_overflow(line.start, prevEnd, &gap) && gap >= 3000) {
            // prevEnd is never negative and the gap is at least 3000, so this cannot overflow. The
            // dots end 550 ms before the next line: from 10000 to a start at 14550 the step is
            // 1333, and the last dot runs from 12666 to 14000, taking the remainder of the
            // division.
            const qint64 step = (line.start - 550 - prevEnd) / 3;
            QList<Syllable> dots;
            for (int k = 0; k < 3; ++k)
                dots.append(Syllable{.text = QStringLiteral("•"), .start = prevEnd + k * step,
                                     .end = k == 2 ? line.start - 550 : prevEnd + (k + 1) * step});
            out.append(LyricLine{.words = dots, .start = prevEnd, .end = line.start, .voice = line.voice,
                                 .interlude = true});
        }
        out.append(line);
        // A short line inside a longer one must not move the end back: after 0-9000 and 2000-4000,
        // a start at 9500 leaves a gap of 500, not 5500.
        prevEnd = std::max(prevEnd, line.end);
    }
    ParsedLyrics doc = lyrics;
    doc.lines = out;
    return doc;
}

}  // namespace sorvane
