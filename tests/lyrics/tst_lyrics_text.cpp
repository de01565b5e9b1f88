// The cleaner and the interludes, the matcher, and the ECMAScript pattern rules they rely on.
#include "core/lyrics/algorithms/ecma_text.h"
#include "core/lyrics/algorithms/lyrics_cleaner.h"
#include "core/lyrics/algorithms/lyrics_matcher.h"

#include <QTest>

using namespace sorvane;

namespace {

// The single syllable gets the same start and end as the line, so span checks and line checks
// agree. Times default to 0 because the cleaning rows compare text alone.
LyricLine line(const QString& text, qint64 start = 0, qint64 end = 0) {
    return LyricLine{.words = {Syllable{.text = text, .start = start, .end = end}}, .start = start, .end = end};
}

// Builds an untimed document with one line per string, leaving all other document fields at their
// defaults. Two calls with the same strings therefore compare equal, which cleanLines() uses to
// check its input.
ParsedLyrics doc(const QStringList& texts) {
    ParsedLyrics d;
    for (const QString& t : texts) d.lines.append(line(t));
    return d;
}

QStringList texts(const ParsedLyrics& d) {
    QStringList out;
    for (const LyricLine& l : d.lines) out << l.lineText();
    return out;
}

// Collects the syllable spans as pairs, so that one QCOMPARE checks both the number of syllables
// and each boundary.
QList<std::pair<qint64, qint64>> times(const LyricLine& l) {
    QList<std::pair<qint64, qint64>> out;
    for (const Syllable& s : l.words) out.append({s.start, s.end});
    return out;
}

}  // namespace

// QTest runs the private slots as tests and calls a slot ending in _data first to fill the table
// for its namesake. QFETCH looks columns up by name, so a column and the variable fetched from it
// must be spelled alike and have the same type.
class TestLyricsText : public QObject {
    Q_OBJECT
private slots:
    void ecmaDifferences_data();
    void ecmaDifferences();
    void trimming();

    void cleanLines_data();
    void cleanLines();
    void cleanKeepsWhatItCannotJudge();
    void typography();
    void interludes();

    void normalize_data();
    void normalize();
    void similarity();
    void artistSimilarity_data();
    void artistSimilarity();
    void artistTokens();
    void score_data();
    void score();
    void searchClean_data();
    void searchClean();
};

// Each row is a place where QRegularExpression alone would answer differently from ECMAScript.
void TestLyricsText::ecmaDifferences_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("matches");
    QTest::newRow("\\s takes NBSP") << "^a\\sb$" << false << "a\u00A0b" << true;
    // U+FEFF is a format character, not a Unicode separator, so even Unicode-aware PCRE classes
    // leave it out of \s, while ECMAScript lists it as white space.
    QTest::newRow("\\s takes U+FEFF") << "^a\\sb$" << false << "a\uFEFFb" << true;
    QTest::newRow("\\s takes U+3000 and U+2028") << "^a\\s+b$" << false << "a\u3000\u2028b" << true;
    // The opposite case: with Unicode properties switched on, PCRE's \s takes U+0085, which
    // ECMAScript does not count as white space. Neither PCRE mode alone gives the right set.
    QTest::newRow("\\s does not take U+0085") << "^a\\sb$" << false << "a\u0085b" << false;
    // The wider set must also work inside brackets, where a nested class cannot simply be pasted
    // in. The trailing hyphen has to stay a literal.
    QTest::newRow("\\s in a class") << "^a[\\s-]b$" << false << "a\u2007b" << true;
    QTest::newRow("\\d is ASCII only") << "^\\d$" << false << "٣" << false;
    // With é outside the word characters there is a boundary between é and f, so "ft" is found.
    // The artist splitting tested further down depends on this.
    QTest::newRow("\\b is ASCII: é is no word character") << "\\bft\\b" << false << "éft" << true;
    QTest::newRow("\\b is ASCII: letter before") << "\\bft\\b" << false << "aft" << false;
    // ECMAScript's dot refuses four characters: LF, CR, U+2028 and U+2029.
    QTest::newRow("dot stops at CR") << "^a.b$" << false << "a\rb" << false;
    QTest::newRow("dot stops at U+2029") << "^a.b$" << false << "a\u2029b" << false;
    // PCRE's plain dollar also matches just before a final line feed, which would make this row
    // true.
    QTest::newRow("dollar only at the very end") << "a$" << false << "a\n" << false;
    // Unicode case folding pairs U+017F with s and U+212A with k. ECMAScript without its Unicode
    // flag never folds a non-ASCII character onto an ASCII one, so both rows are false, while the
    // Cyrillic pair below still folds.
    QTest::newRow("long s is no s") << "^s$" << true << "\u017F" << false;
    QTest::newRow("Kelvin sign is no k") << "^k$" << true << "\u212A" << false;
    QTest::newRow("Cyrillic case folds") << "и" << true << "И" << true;
    // The subject is joined from parts because a lone surrogate cannot be written as an escape in
    // a string literal. It is invalid UTF-16, yet the dot must take it as one code unit instead of
    // the whole match failing.
    QTest::newRow("lone surrogate is one more unit") << "^a.b$" << false << QString("a") + QChar(0xD800) + "b" << true;
}

void TestLyricsText::ecmaDifferences() {
    QFETCH(QString, pattern);
    QFETCH(bool, caseInsensitive);
    QFETCH(QString, subject);
    QFETCH(bool, matches);
    const EcmaRegex re(pattern, caseInsensitive);
    // A pattern that fails to compile prints its translated PCRE form, which shows what the
    // translation made of it.
    QVERIFY2(re.isValid(), qPrintable(re.pcrePattern()));
    QCOMPARE(re.hasMatch(subject), matches);
}

void TestLyricsText::trimming() {
    // Trimming takes a wider set than \s: U+0085 goes here although the table above keeps it out
    // of \s.
    QCOMPARE(trimText("\uFEFF\u0085\u00A0 x \u3000\t"), QStringLiteral("x"));
    // The inner run of space, NBSP, U+2003 and space becomes one plain space, and the blanks at
    // both ends disappear.
    QCOMPARE(collapseSpaces("  a \u00A0\u2003 b\u0085"), QStringLiteral("a b"));
    // Offsets count UTF-16 units: the match after an emoji starts at unit 2.
    QCOMPARE(EcmaRegex("x").match("😀x").capturedStart(), 2);
    // NBSP and the double space each act as one separator, so no empty piece appears between "b"
    // and "c".
    QCOMPARE(EcmaRegex("\\s+").split("a\u00A0b  c"), QStringList({"a", "b", "c"}));
}

void TestLyricsText::cleanLines_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QStringList>("kept");
    const QStringList verses{"one", "two", "three"};
    // A line near the top that names both title and artist is taken for a header. The verses after
    // it must come through in order.
    QTest::newRow("header dropped") << (QStringList{"Night Train - Red Lake"} + verses) << "Night Train"
                                    << "Red Lake" << verses;
    // Case is ignored and "red", the first word of "Red Lake", is enough for the artist.
    QTest::newRow("header by the artist's first word") << (QStringList{"NIGHT TRAIN (red)"} + verses)
                                                       << "Night Train" << "Red Lake" << verses;
    // With an artist known, a line holding just the title may be a sung line, so it is kept.
    QTest::newRow("title alone stays") << (QStringList{"Night Train"} + verses) << "Night Train" << "Red Lake"
                                       << (QStringList{"Night Train"} + verses);
    // The header rule looks only at the top: once three lines have been kept, the same text counts
    // as lyrics.
    QTest::newRow("header after three kept lines stays") << (verses + QStringList{"Night Train - Red Lake"})
                                                         << "Night Train" << "Red Lake"
                                                         << (verses + QStringList{"Night Train - Red Lake"});
    // With no artist to look for, a line that begins with the title and a space is dropped. Two
    // such lines in a row both go.
    QTest::newRow("no artist: title and a space is enough")
        << QStringList{"Night Train live", "Night Train again", "x"} << "Night Train" << "" << QStringList{"x"};
    // Seven of the nine lines go. Full-width and ASCII colons both work, and leading blanks do not
    // hide a credit. The bare word "Instrumental" stays, while the bracketed "(instrumental only)"
    // is a placeholder.
    QTest::newRow("credits and placeholders")
        << QStringList{"作词：某人", "Lyrics by: someone", "  Mixed by Bob", "曲: x", "Instrumental",
                       "(instrumental only)", "This song has no lyrics", "Composer：Kim", "line"}
        << "T" << "A" << QStringList{"Instrumental", "line"};
    QTest::newRow("credit words need the start of the line") << QStringList{"He was written by fate"} << "T" << "A"
                                                             << QStringList{"He was written by fate"};
    QTest::newRow("placeholder needs whole words") << QStringList{"nolyrics", "no lyricsmith"} << "T" << "A"
                                                   << QStringList{"nolyrics", "no lyricsmith"};
    // Tags are removed together with the dashes and blanks left at the edges. "[Chorus]" and "-
    // [Verse 1] -" end up empty and are dropped, while the middle line shrinks to "Hello".
    QTest::newRow("tags and dashes") << QStringList{"[Chorus]", "— Hello [x] —", "- [Verse 1] -"} << "T" << "A"
                                     << QStringList{"Hello"};
    // A document of credits alone does become empty, unlike the header-only document in
    // cleanKeepsWhatItCannotJudge(). The blank line does not survive either.
    QTest::newRow("only credits: no lines") << QStringList{"Written by A", "Produced by B", " "} << "T" << "A"
                                            << QStringList{};
}

void TestLyricsText::cleanLines() {
    QFETCH(QStringList, lines);
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(QStringList, kept);
    const ParsedLyrics input = doc(lines);
    const ParsedLyrics out = LyricsCleaner::clean(input, TrackQuery(title, artist, 0));
    QCOMPARE(texts(out), kept);
    QCOMPARE(input, doc(lines));  // the input is left as it was
}

void TestLyricsText::cleanKeepsWhatItCannotJudge() {
    const TrackQuery query("Night Train", "Red Lake", 0);
    // Only a header: the document comes back unchanged rather than empty.
    const ParsedLyrics header = doc({"Night Train - Red Lake"});
    // The comparison covers the whole document, not just its text.
    QCOMPARE(LyricsCleaner::clean(header, query), header);
    // A line whose tags strip to nothing still counts as kept for the header rule.
    QCOMPARE(texts(LyricsCleaner::clean(doc({"[Intro]", "[Verse]", "[Hook]", "Night Train - Red Lake"}), query)),
             QStringList({"Night Train - Red Lake"}));
    // Exact-whitespace lines keep their tags and typography; metadata and flags are carried.
    ParsedLyrics exact{.lines = {LyricLine{.words = {Syllable{.text = "[x] “a” — b…"}}, .exactWhitespace = true}},
                       .wordLevel = true,
                       .metadata = QJsonObject{{"format", "ttml"}},
                       .isSynced = false};
    const ParsedLyrics cleaned = LyricsCleaner::clean(exact, query);
    // The text holds a tag, curly quotes, a long dash and an ellipsis, each of which would change
    // in an ordinary line. Equality also covers wordLevel, metadata and isSynced, so a field lost
    // in copying fails here.
    QCOMPARE(cleaned, exact);
    // Syllables that strip to nothing go; translations are evened out, an empty one goes.
    const ParsedLyrics mixed{.lines = {LyricLine{.words = {Syllable{.text = "[x]", .start = 1, .end = 2},
                                                           Syllable{.text = "“Hi”", .start = 2, .end = 3,
                                                                    .joinsNext = true, .emphasis = true}},
                                                 .translation = QStringLiteral(" «Привет» "),
                                                 .voice = QStringLiteral("v2")},
                                       LyricLine{.words = {Syllable{.text = "ok"}}, .translation = QStringLiteral(" — ")}}};
    const ParsedLyrics out = LyricsCleaner::clean(mixed, query);
    // The tag syllable is gone, and the remaining one keeps its own times and flags: its start
    // stays at 2 and is not pulled back to 1 to fill the hole.
    QCOMPARE(out.lines.at(0).words,
             (QList<Syllable>{Syllable{.text = "\"Hi\"", .start = 2, .end = 3, .joinsNext = true, .emphasis = true}}));
    QCOMPARE(out.lines.at(0).translation, std::optional<QString>("\"Привет\""));
    QCOMPARE(out.lines.at(0).voice, std::optional<QString>("v2"));
    // Translations get typography and trimming but not the edge-dash removal of sung lines, so a
    // lone long dash becomes "-" and is kept.
    QCOMPARE(out.lines.at(1).translation, std::optional<QString>("-"));
    QVERIFY(LyricsCleaner::clean(ParsedLyrics::empty(), query).isEmpty());
}

void TestLyricsText::typography() {
    QCOMPARE(LyricsCleaner::normalizeTypography(""), QString());
    // Replacement goes character by character, with no trimming or collapsing: the plain space
    // after the ellipsis and the four special blanks give five spaces. Only the ellipsis grows,
    // from one character to three.
    QCOMPARE(LyricsCleaner::normalizeTypography("‘a’ ‛b‚ ´c` “d” „e‟ «f» —–− … \u00A0\u202F\u2007\uFEFF"),
             QStringLiteral("'a' 'b' 'c' \"d\" \"e\" \"f\" --- ...     "));
}

void TestLyricsText::interludes() {
    // The lines are given out of order on purpose. The result must be sorted by start before gaps
    // are measured, or the silence from 2000 to 6000 would not be seen.
    const ParsedLyrics two{.lines = {line("b", 6000, 8000), line("a", 0, 2000)}};
    const ParsedLyrics out = withInterludes(two);
    // One interlude joins the two lines. There is none at the opening, because "a" starts at 0.
    QCOMPARE(out.lines.size(), 3);
    const LyricLine& gap = out.lines.at(1);
    QVERIFY(gap.interlude && !gap.backing && !gap.exactWhitespace && !gap.translation);
    QCOMPARE(gap.start, 2000);
    QCOMPARE(gap.end, 6000);
    // The dots stop 550 ms before the gap does. Here the gap is 4000 ms, so each dot gets (4000 -
    // 550) / 3 = 1150 ms and the last ends at 5450.
    QCOMPARE(times(gap), (QList<std::pair<qint64, qint64>>{{2000, 3150}, {3150, 4300}, {4300, 5450}}));
    QCOMPARE(gap.lineText(), QStringLiteral("• • •"));
    QCOMPARE(texts(out).first(), QStringLiteral("a"));

    // The silence before the first line counts as a gap too, and 2999 ms is just too short. The
    // next case, at 3000 ms, gets its interlude.
    QCOMPARE(withInterludes(ParsedLyrics{.lines = {line("x", 2999, 4000)}}).lines.size(), 1);
    LyricLine voiced = line("x", 3000, 4000);
    voiced.voice = QStringLiteral("v2");
    const ParsedLyrics opening = withInterludes(ParsedLyrics{.lines = {voiced}});
    // (3000 - 550) / 3 is cut down to 816, and the last dot takes the remainder: it runs from 1632
    // to 2450, which is 818 ms.
    QCOMPARE(times(opening.lines.first()), (QList<std::pair<qint64, qint64>>{{0, 816}, {816, 1632}, {1632, 2450}}));
    // The interlude takes the voice of the line it leads into.
    QCOMPARE(opening.lines.first().voice, std::optional<QString>("v2"));

    // The gap counts from the latest end so far, not from the line before.
    const ParsedLyrics overlap{.lines = {line("long", 0, 10000), line("short", 2000, 3000), line("next", 11000, 12000)}};
    // Measured from the end of "short" the gap would be 8000 ms. "long" runs until 10000, so just
    // 1000 ms are silent and nothing is added.
    QCOMPARE(withInterludes(overlap).lines.size(), 3);

    // Unsynced or empty: the same document.
    const ParsedLyrics plain{.lines = {line("x", 0, 0), line("y", 9000, 9000)}, .isSynced = false};
    // The 9000 ms between these starts would earn an interlude in a synced document.
    QCOMPARE(withInterludes(plain), plain);
    QVERIFY(withInterludes(ParsedLyrics::empty()).isEmpty());
}

void TestLyricsText::normalize_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normal");
    // Besides lower-casing, ё is folded to е, so both spellings of a title compare equal.
    QTest::newRow("yo and a video note") << "Ёлка (Official Video)" << "елка";
    QTest::newRow("feat. to ft.") << "Song feat. Someone" << "song ft. someone";
    QTest::newRow("bracketed featuring cut") << "Song (feat. Someone)" << "song";
    QTest::newRow("featuring") << "Song (Featuring X) [Live]" << "song";
    // A bracketed featuring note is cut only after some title text. At the very start the brackets
    // merely turn into blanks, which keeps the title from losing its beginning.
    QTest::newRow("leading (ft. kept") << "(ft. X) Song" << "ft. x song";
    QTest::newRow("length words, even inside titles") << "Full Moon" << "moon";
    QTest::newRow("10 hours loop") << "Rain 10 Hours LOOP" << "rain";
    // The closing and opening brackets side by side leave two blanks, which collapse into one.
    QTest::newRow("brackets to spaces, punctuation stays") << "A{b}[c] & d-e, f'g" << "a b c & d-e, f'g";
    QTest::newRow("Unicode spaces collapse") << "a\u00A0\u3000b" << "a b";
}

void TestLyricsText::normalize() {
    QFETCH(QString, text);
    QFETCH(QString, normal);
    QCOMPARE(LyricsMatcher::normalize(text), normal);
}

void TestLyricsText::similarity() {
    // Similarity is one minus the edit distance over the longer length: two edits over four units
    // give 0.5.
    QCOMPARE(LyricsMatcher::similarity("flaw", "lawn"), 0.5);
    QCOMPARE(LyricsMatcher::similarity("same", "same"), 1.0);
    // Two empty texts count as equal, a case the formula cannot answer because it would divide
    // zero by zero.
    QCOMPARE(LyricsMatcher::similarity("", ""), 1.0);
    QCOMPARE(LyricsMatcher::similarity("abc", ""), 0.0);
    // UTF-16 units: an emoji against a letter is two edits of two units.
    QCOMPARE(LyricsMatcher::similarity("😀", "a"), 0.0);
    QCOMPARE(LyricsMatcher::similarity("a😀", "a"), 1.0 - 2.0 / 3.0);
    QVERIFY(LyricsMatcher::hasVersionMarker("Song (LIVE at X)"));
    QVERIFY(LyricsMatcher::hasVersionMarker("Sped Up"));
    QVERIFY(!LyricsMatcher::hasVersionMarker("Song"));
}

void TestLyricsText::artistSimilarity_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<double>("similarity");
    QTest::newRow("containment") << "A, B" << "B" << 1.0;
    // Neither text contains the other, so the result comes from the shared token "beta".
    QTest::newRow("shared name") << "Alpha, Beta" << "Beta x Gamma" << 1.0;
    QTest::newRow("empty artist") << "Anyone" << "" << 1.0;
    // Normalizing leaves nothing of the note, so it counts like an empty artist, which matches
    // anyone.
    QTest::newRow("only a video note") << "x" << "(Official Video)" << 1.0;
    // The Russian conjunction is a separator without word boundaries. "вика" gives "в" and "ка",
    // "витя" gives "в" and "тя", and the shared "в" is enough for a full match.
    QTest::newRow("\"и\" splits inside words") << "Вика" << "Витя" << 1.0;
    // The tokens are "alpha" and ". beta" against "gamma" and "beta", so none is shared. Edit
    // distance then decides: 8 edits over the 14 units of the longer text.
    QTest::newRow("ft without its dot: no shared token") << "alpha ft. beta" << "gamma, beta" << 1.0 - 8.0 / 14.0;
    QTest::newRow("ft: containment still counts") << "alpha ft. beta" << "Beta" << 1.0;
    QTest::newRow("shared name behind a plus") << "a + h" << "z; h" << 1.0;
    QTest::newRow("unrelated") << "abcd" << "wxyz" << 0.0;
}

void TestLyricsText::artistSimilarity() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(double, similarity);
    // QCOMPARE compares doubles with a relative tolerance, but an expected 0.0 has to be met
    // exactly.
    QCOMPARE(LyricsMatcher::artistSimilarity(a, b), similarity);
}

void TestLyricsText::artistTokens() {
    // The input uses each separator once, in mixed case. The trailing commas and blanks must not
    // add an empty token.
    QCOMPARE(LyricsMatcher::artistTokens("A feat B VS c with D; e/f×g+h X i ft j, , "),
             (QSet<QString>{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
    // The dot after "ft" stays with the next name: the boundary after it fails before a space.
    QCOMPARE(LyricsMatcher::artistTokens("alpha ft. beta"), (QSet<QString>{"alpha", ". beta"}));
    // Word boundaries are ASCII: "x" between Cyrillic letters is a separator, inside Latin words not.
    QCOMPARE(LyricsMatcher::artistTokens("Боxвит"), (QSet<QString>{"бо", "в", "т"}));
    // Both neighbours of this "x" are ASCII letters, so there is no boundary and the name stays
    // whole.
    QCOMPARE(LyricsMatcher::artistTokens("Maxwell"), (QSet<QString>{"maxwell"}));
}

void TestLyricsText::score_data() {
    QTest::addColumn<QString>("queryTitle");
    QTest::addColumn<QString>("queryArtist");
    // Durations are in milliseconds. The rows wrap them in qint64 because QTest requires a
    // streamed value to have exactly its column's type, and a bare int would trip its assertion.
    QTest::addColumn<qint64>("queryDuration");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<int>("score");
    // The parts are at most 45 for the title, 30 for the artist and 25 for the duration.
    QTest::newRow("exact, same artist, 1 s apart") << "Song" << "Band" << qint64(200000) << "Song" << "Band"
                                                   << qint64(201000) << 100;
    QTest::newRow("exact, same artist, 2 s apart: still close") << "Song" << "Band" << qint64(200000) << "Song"
                                                                << "Band" << qint64(202000) << 100;
    // 7.5 s is half of the 15 s range, so half of 25 remains: 12.5, rounded to 13.
    QTest::newRow("duration scales below 15 s") << "Song" << "Band" << qint64(200000) << "Song" << "Band"
                                                << qint64(207500) << 45 + 30 + 13;
    QTest::newRow("duration 15 s apart: none") << "Song" << "Band" << qint64(200000) << "Song" << "Band"
                                               << qint64(215000) << 75;
    // Without the rejection this hit would still earn its 45 title points and part of the duration
    // points. An unrelated artist is tolerated only when the durations are close, as the next row
    // shows.
    QTest::newRow("unrelated artist, 3 s apart: rejected") << "Song" << "abcd" << qint64(200000) << "Song" << "wxyz"
                                                           << qint64(203000) << 0;
    QTest::newRow("unrelated artist, 2 s apart: kept") << "Song" << "abcd" << qint64(200000) << "Song" << "wxyz"
                                                       << qint64(202000) << 45 + 0 + 25;
    // "song" against "song live" has a similarity of only 4/9, but as a prefix it is raised: 0.85
    // of 45 is 38.25, rounded to 38. The marker found on one side only costs 10.
    QTest::newRow("prefix raised to 0.85, version marker") << "Song" << "Band" << qint64(0) << "Song (Live)" << "Band"
                                                           << qint64(0) << 38 + 30 - 10;
    QTest::newRow("marker in both: no penalty") << "Song (Live)" << "Band" << qint64(0) << "Song (Live)" << "Band"
                                                << qint64(0) << 75;
    // The hit's duration is of no use when the query has none, so the duration part is 0 and title
    // and artist give 75.
    QTest::newRow("no duration, artist decides") << "Song" << "Band" << qint64(0) << "Song" << "Band" << qint64(180000)
                                                 << 75;
    QTest::newRow("no duration, unrelated artist") << "Song" << "abcd" << qint64(0) << "Song" << "wxyz" << qint64(0)
                                                   << 0;
    QTest::newRow("title too far") << "Song" << "Band" << qint64(1000) << "Other" << "Band" << qint64(1000) << 0;
    // Two of ten units differ, so the title similarity is 0.8 and gives 36 points. The empty
    // artists match fully and give 30.
    QTest::newRow("title at the 0.55 bound") << "abcdefghij" << "" << qint64(0) << "abcdefghXY" << "" << qint64(0)
                                             << 36 + 30;
    // The hit title normalizes to nothing. It must score 0 although artist and duration agree, and
    // although an empty text is a prefix of any title.
    QTest::newRow("empty hit title") << "Song" << "Band" << qint64(1000) << "(Official Video)" << "Band"
                                     << qint64(1000) << 0;
}

void TestLyricsText::score() {
    QFETCH(QString, queryTitle);
    QFETCH(QString, queryArtist);
    QFETCH(qint64, queryDuration);
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(qint64, duration);
    QFETCH(int, score);
    // The query carries the wanted track, and the three loose arguments describe the hit being
    // judged.
    QCOMPARE(LyricsMatcher::score(TrackQuery(queryTitle, queryArtist, queryDuration), title, artist, duration), score);
}

void TestLyricsText::searchClean_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clean");
    QTest::newRow("featuring and remaster") << "Song (feat. Someone) - Remastered 2011" << "Song";
    QTest::newRow("official music video") << "Song [Official Music Video]" << "Song";
    // Only the word itself is cut, and the blank it leaves before the closing bracket goes too.
    QTest::newRow("edit word goes, brackets stay") << "Song (Radio Edit)" << "Song (Radio)";
    QTest::newRow("en dash live") << "Song – Live at Wembley" << "Song";
    QTest::newRow("remaster with year") << "Song (Remastered 2009) [HD]" << "Song";
    QTest::newRow("prod note, any case") << "Song [PROD. BY X]" << "Song";
    // The cut stops at the first closing bracket. A greedy match would swallow "(B)" as well.
    QTest::newRow("with note ends at the first bracket") << "Song (with A) (B)" << "Song (B)";
    QTest::newRow("extended and spaces") << "Song\u00A0 Extended  Mix" << "Song Mix";
    // Unlike normalize(), this keeps upper and lower case, as the cleaned text is still meant to
    // read like a title.
    QTest::newRow("nothing to clean") << "Смысл жизни" << "Смысл жизни";
}

void TestLyricsText::searchClean() {
    QFETCH(QString, text);
    QFETCH(QString, clean);
    QCOMPARE(LyricsMatcher::searchClean(text), clean);
}

// The tests need no window system, so this main creates a QCoreApplication. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLyricsText)
#include "tst_lyrics_text.moc"
