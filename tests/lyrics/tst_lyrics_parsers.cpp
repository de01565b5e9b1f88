// The LRC parser and the user-lyrics import (TTML, word-timed LRC, LRC, plain text), on small texts
// and on the recorded files.
#include "core/lyrics/algorithms/lrc_parser.h"
#include "core/lyrics/algorithms/user_lyrics_parser.h"

#include "real_fixtures.h"
#include "xml_tree_text.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace sorvane;
using sorvane::test::readRealFixture;

// Checks the lyrics parsers in two ways: small texts against hand-written results, and recorded
// songs against times and texts read back from the same files. Most tests have a slot ending in
// _data that fills a table of rows, and the slot of the plain name then runs once for each row.
// For recorded TTML the expected lines come from regular expressions, so a mistake in the parser
// cannot repeat itself in the expectation. The XML readers are compared through a text dump of
// their trees, with errors turned into text as well. Times are whole milliseconds throughout.
Q_DECLARE_METATYPE(sorvane::ParsedLyrics)

namespace {

// Keeps the document's own order, so comparing the result with a list checks the number of lines
// and their order along with the times.
QList<qint64> starts(const ParsedLyrics& doc) {
    QList<qint64> out;
    for (const LyricLine& l : doc.lines) out.append(l.start);
    return out;
}

// The name is relative to the lyrics folder of the recordings. An empty result stands for a
// missing recording in quickXmlReaderAgrees, which skips such a row.
QString fixtureText(const char* name) {
    return QString::fromUtf8(readRealFixture(QStringLiteral("lyrics/") + QLatin1String(name)));
}

// "mm:ss.mmm" as the recorded files write it.
qint64 clock(const QString& t) {
    // Needs at least one colon, since part 1 is read without a check; a third part would be
    // ignored. "01:02.500" gives (1 * 60 + 2.5) * 1000 = 62500.
    const QStringList parts = t.split(QLatin1Char(':'));
    // Rounds rather than truncates, because a decimal such as 0.057 has no exact double and the
    // product may land just below the whole millisecond.
    return qRound64((parts.at(0).toDouble() * 60 + parts.at(1).toDouble()) * 1000);
}

// What a recorded TTML file says, read with patterns over its text rather than with the parser:
// every <p>'s times, its timed spans (a space after a span belongs to it), its translation and
// romanisation, and the same for its background-vocal span.
struct ExpectedLine {
    // A line without recorded times would stay at 0, which also sorts it to the front.
    qint64 start = 0, end = 0;
    QList<Syllable> words;
    // An empty string means the file has none; recordedTtml maps the parser's missing optionals to
    // empty strings before it compares.
    QString translation, roman, voice;
    bool backing = false;
};

QList<Syllable> spans(const QString& chunk) {
    // Matches a span only when begin and end are its first attributes, in that order, and it holds
    // no markup. Spans that start with ttm:role therefore never count as words. The text is taken
    // raw, so a character reference in it would not be decoded.
    static const QRegularExpression span(
        QStringLiteral("<span begin=\"([^\"]+)\" end=\"([^\"]+)\"[^>]*>([^<]*)</span>( *)"));
    QList<Syllable> out;
    auto it = span.globalMatch(chunk);
    while (it.hasNext()) {
        const auto m = it.next();
        // The spaces after the closing tag are added to the syllable's text, and joinsNext is set
        // because the parser reports TTML syllables as pieces to be put together without extra
        // spaces.
        out.append(Syllable{.text = m.captured(3) + m.captured(4), .start = clock(m.captured(1)),
                            .end = clock(m.captured(2)), .joinsNext = true});
    }
    return out;
}

QString roleText(const QString& chunk, const QString& role) {
    // Built on each call because the role is part of the pattern. The first span with the role
    // wins, and without a match captured(1) is empty, which ExpectedLine reads as absent.
    const QRegularExpression re(QStringLiteral("<span ttm:role=\"%1\"[^>]*>([^<]*)</span>").arg(role));
    return re.match(chunk).captured(1);
}

QList<ExpectedLine> expectedTtml(const QString& text) {
    // Needs begin, end and ttm:agent in this order. The lazy group stops at the first closing tag,
    // and the dot does not match a line break, so a paragraph has to stand on one physical line to
    // be found.
    static const QRegularExpression p(
        QStringLiteral("<p begin=\"([^\"]+)\" end=\"([^\"]+)\" ttm:agent=\"([^\"]+)\"[^>]*>(.*?)</p>"));
    // The group takes a run of childless spans and nothing else, so it can end at the closing tag
    // of the background span itself and not at that of the first inner span. Loose text or blanks
    // between the inner spans would prevent a match.
    static const QRegularExpression bg(
        QStringLiteral("<span ttm:role=\"x-bg\"[^>]*>((?:<span[^>]*>[^<]*</span>)*)</span>"));
    QList<ExpectedLine> out;
    auto it = p.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        QString body = m.captured(4);
        const auto b = bg.match(body);
        const QString bgChunk = b.captured(1);
        // The background part is cut out before the main line is read. Left in, its syllables
        // would be added to the main words, and its translation could be taken for the line's own.
        if (b.hasMatch()) body.remove(b.capturedStart(), b.capturedLength());
        out.append(ExpectedLine{.start = clock(m.captured(1)), .end = clock(m.captured(2)), .words = spans(body),
                                .translation = roleText(body, "x-translation"), .roman = roleText(body, "x-roman"),
                                .voice = m.captured(3)});
        if (b.hasMatch()) {
            // Must not be empty here, as the first and last pieces are edited in place. With a
            // single piece both edits hit the same text: "(ooh)" becomes "ooh)" and then "ooh".
            QList<Syllable> words = spans(bgChunk);
            words.first().text.remove(0, 1);  // "(" of the first and ")" of the last piece
            words.last().text.chop(1);
            // Start and end come from the syllables and not from the attributes of the background
            // span; the voice is that of the enclosing paragraph.
            out.append(ExpectedLine{.start = words.first().start, .end = words.last().end, .words = words,
                                    .translation = roleText(bgChunk, "x-translation"),
                                    .roman = roleText(bgChunk, "x-roman"), .voice = m.captured(3), .backing = true});
            // A main line ends no earlier than its background line.
            out[out.size() - 2].end = std::max(out[out.size() - 2].end, words.last().end);
        }
    }
    // Stable on purpose of the result: a main line is appended before its background line, and
    // when both start at the same time that order has to survive, since the parser's lines are
    // compared by index.
    std::stable_sort(out.begin(), out.end(), [](const ExpectedLine& a, const ExpectedLine& c) { return a.start < c.start; });
    return out;
}

// The tree as text, or why it could not be read: what the quick reader and the general one must agree on.
QString dump(const LyricsXmlNode& node) {
    // Set through the reference by xmlTreeText. A wrong parent link would not show in the printed
    // tree, so it replaces the whole dump with a text that no correct tree gives.
    bool parentsRight = true;
    const QString tree = test::xmlTreeText(node, parentsRight);
    return parentsRight ? tree : QStringLiteral("a child with the wrong parent");
}

// Takes either reader as a callable and gives one string for both outcomes, so a single comparison
// covers trees and refusals. Exceptions of other types are not caught and fail the test.
template <typename Read>
QString treeOf(const QString& text, Read read) {
    try {
        // The tree returned by the reader is a temporary that lives until the end of this
        // statement, and dump has built its own string by then.
        return dump(*read(text));
    } catch (const LyricsFormatError& error) {
        return QStringLiteral("error: ") + error.message();
    }
}

}  // namespace

// Qt Test runs the private slots in the order of declaration and pairs each with the slot of the
// same name plus _data, if there is one. A renamed slot therefore needs its data slot renamed too,
// or it runs without its rows.
class TestLyricsParsers : public QObject {
    Q_OBJECT
private slots:
    void lrcTimes_data();
    void lrcTimes();
    void lrcLines();
    void lrcBadTagSpoilsItsLineOnly_data();
    void lrcBadTagSpoilsItsLineOnly();
    void lineBreakNormalisation_data();
    void lineBreakNormalisation();
    void hostileImportsAreBounded_data();
    void hostileImportsAreBounded();
    void splitWords();
    void recordedLrc();

    void importForms();
    void wordTimedLrc();
    void time_data();
    void time();
    void ttmlStructure();
    void ttmlTimingInheritance();
    void malformed_data();
    void malformed();
    void quickXmlReaderAgrees_data();
    void quickXmlReaderAgrees();
    void xmlTreeOutlivesItsText();
    void importFileCap();
    void recordedTtml_data();
    void recordedTtml();
    void recordedPrettyTtml();
    void recordedWordTimedLrc();
};

void TestLyricsParsers::lrcTimes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("start");  // -1: no line
    // The fraction is read by position and not as a count of milliseconds: .5 adds 500, .05 adds
    // 50 and .005 adds 5 to the 62000 of 01:02.
    QTest::newRow("one fraction digit") << "[01:02.5]x" << qint64(62500);
    QTest::newRow("two fraction digits") << "[01:02.05]x" << qint64(62050);
    QTest::newRow("three fraction digits") << "[01:02.005]x" << qint64(62005);
    QTest::newRow("four or more: first three") << "[01:02.12345]x" << qint64(62123);
    QTest::newRow("no fraction") << "[01:02]x" << qint64(62000);
    // Seconds are not limited to 59: 0 * 60000 + 75 * 1000 = 75000.
    QTest::newRow("seconds past 59") << "[00:75.00]x" << qint64(75000);
    QTest::newRow("long minutes") << "[120:00]x" << qint64(7200000);
    QTest::newRow("second colon breaks the tag") << "[1:2:3]x" << qint64(-1);
    QTest::newRow("comma fraction is no tag") << "[01:02,50]x" << qint64(-1);
    QTest::newRow("non-ASCII digits are no digits") << "[٠١:02]x" << qint64(-1);
    // Text in front of the tag is lost and the blank after it is trimmed, so this row expects the
    // same "x" as the others.
    QTest::newRow("tag anywhere in the line") << "intro [00:01.00] x" << qint64(1000);
}

void TestLyricsParsers::lrcTimes() {
    QFETCH(QString, text);
    QFETCH(qint64, start);
    const ParsedLyrics doc = LrcParser::parse(text);
    // A negative start is the table's mark for a text that has no valid tag and so gives an empty
    // document, not an error.
    if (start < 0) {
        QVERIFY(doc.isEmpty());
        return;
    }
    QCOMPARE(doc.lines.size(), 1);
    QCOMPARE(doc.lines.first().start, start);
    // With no later line to end it, a line lasts 4000 ms: a start of 62500 gives an end of 66500.
    QCOMPARE(doc.lines.first().end, start + 4000);
    QCOMPARE(doc.lines.first().lineText(), QStringLiteral("x"));
}

void TestLyricsParsers::lrcLines() {
    // Metadata tags, tag-only lines and blank texts give nothing.
    QVERIFY(LrcParser::parse("[ar:Someone]\n[00:10.00]\n[offset:500]").isEmpty());
    // The no-break space counts as blank too.
    QVERIFY(LrcParser::parse(" \n\t\u00A0").isEmpty());
    QVERIFY(LrcParser::parse("no tags at all").isEmpty());

    // A repeated line takes every tag; text between tags goes; a blank tag line between two lines
    // does not end the first one; equal times: the first ends where it starts.
    const ParsedLyrics doc = LrcParser::parse(
        "[ti:Title]\r\n[00:10.00][00:50.00]Chorus\r\n[00:20.00]\r\n[00:30.00]between[00:40.00] last  \r"
        "[00:40.00]same");
    // Sorted by start, though "Chorus" carries 10000 and 50000 on one physical line. The text
    // after the last tag goes to every tag before it, so "last" appears at 30000 and 40000 and
    // "between" is dropped. At the shared 40000 "last" stays ahead of "same", as in the file.
    QCOMPARE(starts(doc), (QList<qint64>{10000, 30000, 40000, 40000, 50000}));
    QStringList texts;
    QList<qint64> ends;
    for (const LyricLine& l : doc.lines) {
        texts << l.lineText();
        ends << l.end;
        // A line-synced line still has one word, which spans the whole line, so code that walks
        // words needs no special case for it.
        QCOMPARE(l.words.size(), 1);
        QCOMPARE(l.words.first().start, l.start);
        QCOMPARE(l.words.first().end, l.end);
    }
    QCOMPARE(texts, QStringList({"Chorus", "last", "last", "same", "Chorus"}));
    // Each line ends where the next one in sorted order starts. The first runs to 30000 because
    // the blank tag line at 20000 made no line, and the last gets 50000 + 4000.
    QCOMPARE(ends, (QList<qint64>{30000, 40000, 40000, 50000, 54000}));
    QVERIFY(doc.isSynced && !doc.wordLevel && doc.metadata.isEmpty());

    // Break tags and a literal backslash-n separate lines inside one physical line.
    QCOMPARE(starts(LrcParser::parse("[00:01]a<br/>[00:02]b<BR>[00:03]c<br >[00:04]d\\n[00:05]e")),
             (QList<qint64>{1000, 2000, 3000, 4000, 5000}));
}

// A number too long for a 64-bit time drops its line; the lines around it stay.
void TestLyricsParsers::lrcBadTagSpoilsItsLineOnly_data() {
    QTest::addColumn<QString>("bad");
    // Twenty digits are past 9223372036854775807, the largest signed 64-bit value, so the number
    // itself cannot be read.
    QTest::newRow("minutes") << "[99999999999999999999:00]x";
    QTest::newRow("seconds") << "[00:99999999999999999999]x";
    QTest::newRow("fraction") << "[00:00.99999999999999999999]x";
    // Here the minutes do fit into 64 bits and the overflow comes only from multiplying by 60000,
    // so checking the digits alone would let it through.
    QTest::newRow("minutes times 60000") << "[153722867280912931:00]x";
    // The valid first tag does not save the line: one bad tag drops it for both times.
    QTest::newRow("second of two tags") << "[00:02][99999999999999999999:00]x";
}

void TestLyricsParsers::lrcBadTagSpoilsItsLineOnly() {
    QFETCH(QString, bad);
    // On its own the bad line gives an empty document and no exception.
    QVERIFY(LrcParser::parse(bad).lines.isEmpty());
    const QString text = "[00:01]first\n" + bad + "\n[00:03]third";
    QCOMPARE(starts(LrcParser::parse(text)), (QList<qint64>{1000, 3000}));
    // The import hands line-tagged text on with the same outcome, so both entry points have to
    // agree here.
    QCOMPARE(starts(UserLyricsParser::parse(text)), (QList<qint64>{1000, 3000}));
    // The same in word-timed lyrics, for a bad word tag.
    const QString words = "[00:01]<00:01.0>a <00:01.5>b\n[00:02]<99999999999999999999:00>z\n[00:03]<00:03>c";
    const ParsedLyrics timed = UserLyricsParser::parse(words);
    QVERIFY(timed.wordLevel);
    // The whole second line goes, not just its bad word, and the rest of the document stays
    // word-timed.
    QCOMPARE(starts(timed), (QList<qint64>{1000, 3000}));
}

// The one-pass line break normalisation gives what the four replacements in turn give.
void TestLyricsParsers::lineBreakNormalisation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalised");
    QTest::newRow("all four") << "a<br>b<BR/>c<Br \t/>d\\ne\r\nf\rg" << "a\nb\nc\nd\ne\nf\ng";
    // Order matters when the kinds touch. Replacing the break tag first turns CR + tag into CR +
    // LF, which then counts as one break. A single pass has to look ahead from the CR to get one
    // line feed here and not two.
    QTest::newRow("CR before a break tag") << "a\r<br>b" << "a\nb";
    QTest::newRow("CR before backslash-n") << "a\r\\nb" << "a\nb";
    // The first CR stands alone and the second pairs with the LF, which makes two breaks.
    QTest::newRow("two CRs and LF") << "a\r\r\nb" << "a\n\nb";
    // The text holds two backslashes and an n. Only the second backslash pairs with the n, so the
    // first one stays in front of the line feed.
    QTest::newRow("backslash before backslash-n") << "a\\\\nb" << "a\\\nb";
    // White space is accepted before the slash but not after it, and a tag without its closing
    // bracket is left as it is.
    QTest::newRow("not a break tag") << "<br/ ><b r><br" << "<br/ ><b r><br";
}

void TestLyricsParsers::lineBreakNormalisation() {
    QFETCH(QString, text);
    // QTEST compares with the column of that name in the current row.
    QTEST(LrcParser::normalizeLineBreaks(text), "normalised");
}

// Import-sized texts (the picked-file cap) built to cost the most: the document stays within its
// line bound and the parse within linear work.
void TestLyricsParsers::hostileImportsAreBounded_data() {
    // The unit is repeated until the text is as long as an import may be; prefix and suffix stand
    // once at the ends, to make the repeated part belong to one line or one text.
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("short lines") << "[0:0]x\n" << "" << "";
    QTest::newRow("carriage returns") << "[0:0]x\r" << "" << "";
    // Every tag asks for a line of its own with the same text, so a single physical line could
    // yield as many lines as it has tags. Line breaks alone would be no measure for the bound.
    QTest::newRow("one line of tags") << "[0:0]" << "" << "x";
    QTest::newRow("empty lines") << "\r" << "[0:1]x" << "";
    QTest::newRow("word-timed lines") << "[0:0]<0:0>a\n" << "" << "";
    // The matching case for words: one line tag followed by word tags up to the cap, which tests
    // the limit of words in a line.
    QTest::newRow("one line of words") << "<0:0>a" << "[0:0]" << "";
}

void TestLyricsParsers::hostileImportsAreBounded() {
    QFETCH(QString, unit);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QString text = prefix;
    // A limit in bytes used as a length in UTF-16 units. The two agree here because the rows are
    // plain ASCII, with one byte for each character.
    const qsizetype size = UserLyricsParser::kMaxImportFileBytes;
    text.reserve(size);
    while (text.size() + unit.size() + suffix.size() <= size) text += unit;
    // The loop has kept room for the suffix, so the finished text is still no longer than the cap.
    text += suffix;
    // This local name hides the clock helper from above within this function.
    QElapsedTimer clock;
    clock.start();
    const ParsedLyrics doc = UserLyricsParser::parse(text);
    const qint64 elapsed = clock.elapsed();
    // The bounds cut the document short but do not empty it; without this check a parser that gave
    // up on such texts would pass.
    QVERIFY(!doc.lines.isEmpty());
    QVERIFY(doc.lines.size() <= LrcParser::kMaxLines);
    qsizetype syllables = 0;
    for (const LyricLine& line : doc.lines) syllables += line.words.size();
    QVERIFY(syllables <= LrcParser::kMaxLines * UserLyricsParser::kMaxWordsPerLine);
    // A wide limit that is there to catch work growing with the square of the length, not to
    // measure speed on a given machine.
    QVERIFY2(elapsed < 30000, qPrintable(QString::number(elapsed)));
}

void TestLyricsParsers::splitWords() {
    // The duration is shared by length: 2 and 5 units of 7 in 1000 ms. "hi" gets 2000 / 7, cut to
    // 285, and ends at 1285. The last piece takes the given end itself, so what rounding loses
    // does not leave a gap.
    const QList<Syllable> two = LrcParser::splitWords("hi there", 1000, 2000);
    QCOMPARE(two, (QList<Syllable>{Syllable{.text = "hi", .start = 1000, .end = 1285},
                                   Syllable{.text = "there", .start = 1285, .end = 2000}}));
    // A text with one piece comes back untouched, blanks included.
    QCOMPARE(LrcParser::splitWords(" one ", 5, 9), (QList<Syllable>{Syllable{.text = " one ", .start = 5, .end = 9}}));
    // Split at Unicode spaces too (NBSP, U+3000), weights in UTF-16 units.
    const QList<Syllable> three = LrcParser::splitWords("a\u00A0bb\u3000😀", 0, 500);
    // The weights are 1, 2 and 2, since the emoji is a surrogate pair. Of 500 ms each unit gets
    // 100, which puts the ends at 100, 300 and 500.
    QCOMPARE(three.size(), 3);
    QCOMPARE(three.at(0).end, 100);
    QCOMPARE(three.at(1).end, 300);
    QCOMPARE(three.at(2).end, 500);
    // End before start: every piece but the last has no duration.
    const QList<Syllable> back = LrcParser::splitWords("a b c", 900, 100);
    // The negative duration is taken as zero while sharing, yet the last piece still gets the
    // given end, so its end of 100 lies before its start of 900.
    QCOMPARE(back, (QList<Syllable>{Syllable{.text = "a", .start = 900, .end = 900},
                                    Syllable{.text = "b", .start = 900, .end = 900},
                                    Syllable{.text = "c", .start = 900, .end = 100}}));
    // A span of the whole 64-bit range does not overflow.
    const QList<Syllable> wide = LrcParser::splitWords("ab cd", INT64_MIN, INT64_MAX);
    // The span is 2^64 - 1, more than a signed 64-bit value holds. Half of it, cut to 2^63 - 1 and
    // added to the minimum of -2^63, gives -1.
    QCOMPARE(wide.at(0).end, qint64(-1));
}

void TestLyricsParsers::recordedLrc() {
    SORVANE_REQUIRE_REAL_FIXTURE("lyrics/amll_1778661245_en.lrc");
    const QString text = fixtureText("amll_1778661245_en.lrc");
    const ParsedLyrics doc = LrcParser::parse(text);
    const QStringList fileLines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Holds only while every non-empty line of the recording has one tag and some text. The loop
    // below also compares by index, so the file must already be in order of time.
    QCOMPARE(doc.lines.size(), fileLines.size());
    for (qsizetype i = 0; i < fileLines.size(); ++i) {
        const QString& line = fileLines.at(i);
        // The tag "[mm:ss.mmm]" is 11 characters long: the time is the 9 after the bracket, and
        // the text starts at 11.
        QCOMPARE(doc.lines.at(i).start, clock(line.mid(1, 9)));
        QCOMPARE(doc.lines.at(i).lineText(), line.mid(11).trimmed());
        QCOMPARE(doc.lines.at(i).end, i + 1 < fileLines.size() ? doc.lines.at(i + 1).start : doc.lines.at(i).start + 4000);
    }
    // The same song's TTML starts its lines (main and background) at the same times.
    SORVANE_REQUIRE_REAL_FIXTURE("lyrics/amll_1778661245_en.ttml");
    QCOMPARE(starts(UserLyricsParser::parse(fixtureText("amll_1778661245_en.ttml"))), starts(doc));
    // Through the import it is the same line-synced document.
    const ParsedLyrics imported = UserLyricsParser::parse(text);
    QCOMPARE(starts(imported), starts(doc));
    QVERIFY(imported.isSynced && !imported.wordLevel);
}

void TestLyricsParsers::importForms() {
    // Tag line without words: no lines, no error.
    QVERIFY(UserLyricsParser::parse("[00:05.00]").isEmpty());

    const ParsedLyrics plain = UserLyricsParser::parse("Hello\r\n\r\n  world  ");
    QCOMPARE(plain.lines.size(), 2);
    QCOMPARE(plain.lines.at(0).words.first().text, QStringLiteral("Hello"));
    // The word keeps the line's blanks as written; trimming happens in lineText. The empty line
    // between the two has made no line.
    QCOMPARE(plain.lines.at(1).words.first().text, QStringLiteral("  world  "));
    QCOMPARE(plain.lines.at(1).lineText(), QStringLiteral("world"));
    // Plain text has no times at all, so it must count neither as synced nor as having valid
    // timings.
    QVERIFY(!plain.isSynced && !plain.wordLevel && !plain.hasValidTimings());

    // Leading blanks then "<": TTML, even with LRC tags inside.
    const ParsedLyrics ttml =
        UserLyricsParser::parse("\n  <tt><body><p begin=\"1\" end=\"2\">[00:01.00]x</p></body></tt>");
    QCOMPARE(ttml.metadata.value("format").toString(), QStringLiteral("ttml"));
    // Once the text is taken as TTML, an LRC tag in it is ordinary text and stays.
    QCOMPARE(ttml.lines.first().lineText(), QStringLiteral("[00:01.00]x"));
    // A byte-order mark in front of the XML declaration (files saved by Windows editors).
    QCOMPARE(UserLyricsParser::parse("\uFEFF<?xml version=\"1.0\"?><tt><p begin=\"1\" end=\"2\">x</p></tt>").lines.size(), 1);
}

void TestLyricsParsers::wordTimedLrc() {
    // The closing tag has no text after it, so it adds no syllable and only gives "world" its end.
    const ParsedLyrics doc = UserLyricsParser::parse("[00:12.00]<00:12.00>Hel<00:12.40>lo <00:12.90>world<00:13.50>");
    QCOMPARE(doc.lines.size(), 1);
    const LyricLine& line = doc.lines.first();
    // Each syllable ends at the next tag. The blank after "lo" stays in its text, which is what
    // separates the words later.
    QCOMPARE(line.words, (QList<Syllable>{Syllable{.text = "Hel", .start = 12000, .end = 12400, .joinsNext = true},
                                          Syllable{.text = "lo ", .start = 12400, .end = 12900, .joinsNext = true},
                                          Syllable{.text = "world", .start = 12900, .end = 13500, .joinsNext = true}}));
    QCOMPARE(line.start, 12000);
    QCOMPARE(line.end, 13500);
    QVERIFY(line.exactWhitespace);
    // The pieces are put together as they are, "Hel" + "lo " + "world", so "Hello" is not torn
    // apart by an added space.
    QCOMPARE(line.lineText(), QStringLiteral("Hello world"));
    QVERIFY(doc.wordLevel && doc.isSynced);

    const ParsedLyrics open = UserLyricsParser::parse("[00:12]<00:12.00>Hel<00:12.40>lo <00:12.90>world");
    // Without a closing tag the last syllable has no known end and gets its own start, a duration
    // of zero. The 4000 ms of line-synced lyrics do not apply here.
    QCOMPARE(open.lines.first().words.last(), (Syllable{.text = "world", .start = 12900, .end = 12900, .joinsNext = true}));
    QCOMPARE(open.lines.first().end, 12900);

    // Lines keep file order; one without a line tag, or without word tags, goes; text before the
    // first word tag goes; a segment of spaces is a syllable.
    const ParsedLyrics mixed = UserLyricsParser::parse(
        "[00:20.00]lead <00:20.00>b<00:21.00> <00:21.50>c\n<00:01.00>no line tag\n[00:05.00]no word tags\n"
        "[00:02.5]<00:02.50>a<00:03.00>");
    // Not sorted, unlike line-synced LRC: 20000 stays ahead of 2500.
    QCOMPARE(starts(mixed), (QList<qint64>{20000, 2500}));
    QCOMPARE(mixed.lines.first().words.size(), 3);
    QCOMPARE(mixed.lines.first().words.at(1).text, QStringLiteral(" "));
    // The blank syllable supplies the space between "b" and "c", so dropping it as empty would
    // join the words.
    QCOMPARE(mixed.lines.first().lineText(), QStringLiteral("b c"));
}

void TestLyricsParsers::time_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<double>("tickRate");
    QTest::addColumn<qint64>("ms");
    // 30 frames and 1 tick per second are the rates of the rows that do not test the rates.
    QTest::newRow("seconds") << "12.5" << 30.0 << 1.0 << qint64(12500);
    QTest::newRow("exponent") << " 1e1 " << 30.0 << 1.0 << qint64(10000);
    QTest::newRow("unit s") << "1.5s" << 30.0 << 1.0 << qint64(1500);
    QTest::newRow("unit ms") << "250ms" << 30.0 << 1.0 << qint64(250);
    QTest::newRow("unit m") << "2m" << 30.0 << 1.0 << qint64(120000);
    QTest::newRow("unit h") << "1h" << 30.0 << 1.0 << qint64(3600000);
    QTest::newRow("frames") << "15f" << 30.0 << 1.0 << qint64(500);
    // 5 / 10000000 s is 0.0005 ms, which rounds to 0. The next row has 5 / 10000 s, exactly half a
    // millisecond, and goes up to 1.
    QTest::newRow("ticks") << "5t" << 30.0 << 10000000.0 << qint64(0);
    QTest::newRow("ticks half away from zero") << "5t" << 30.0 << 10000.0 << qint64(1);
    QTest::newRow("minutes:seconds") << "01:02.5" << 30.0 << 1.0 << qint64(62500);
    QTest::newRow("hours:minutes:seconds") << "1:00:00" << 30.0 << 1.0 << qint64(3600000);
    // A fourth part counts frames: 1 s + 15 / 30 s = 1500 ms. At 25 frames the same text gives
    // 1600.
    QTest::newRow("with frames") << "00:00:01:15" << 30.0 << 1.0 << qint64(1500);
    QTest::newRow("with frames at 25") << "00:00:01:15" << 25.0 << 1.0 << qint64(1600);
    // A clock form may be negative, while a bare "-1" is refused, as the rows of malformed show.
    QTest::newRow("negative clock") << "-1:00" << 30.0 << 1.0 << qint64(-60000);
    QTest::newRow("no whole part") << ".5" << 30.0 << 1.0 << qint64(500);
    QTest::newRow("trailing point") << "12." << 30.0 << 1.0 << qint64(12000);
    QTest::newRow("hours with a fraction") << "1:02:03.5" << 30.0 << 1.0 << qint64(3723500);
    QTest::newRow("fraction of ms") << "2.5ms" << 30.0 << 1.0 << qint64(3);
    QTest::newRow("spaces around a clock") << " 00:01.25 " << 30.0 << 1.0 << qint64(1250);
    // Read in whole milliseconds up to three decimals, in doubles beyond: both give the same values.
    QTest::newRow("three decimals") << "59:59.999" << 30.0 << 1.0 << qint64(3599999);
    // 99 * 3600000 + 59 * 60000 + 59999 = 359999999.
    QTest::newRow("three parts, three decimals") << "99:59:59.999" << 30.0 << 1.0 << qint64(359999999);
    // Parts before the last may have a fraction: 1.5 * 60 + 30 = 120 s.
    QTest::newRow("a fraction in the first part") << "1.5:30" << 30.0 << 1.0 << qint64(120000);
    QTest::newRow("four decimals, half a ms") << "0.0005" << 30.0 << 1.0 << qint64(1);
    // Still below 2^53, so a double can hold the result exactly and both ways of reading must
    // agree to the last digit.
    QTest::newRow("twelve digits") << "999999999999.999" << 30.0 << 1.0 << qint64(999999999999999);
    QTest::newRow("ms with a fraction") << "250.5ms" << 30.0 << 1.0 << qint64(251);
    QTest::newRow("whole ms") << "007ms" << 30.0 << 1.0 << qint64(7);
}

void TestLyricsParsers::time() {
    QFETCH(QString, value);
    QFETCH(double, frameRate);
    QFETCH(double, tickRate);
    QFETCH(qint64, ms);
    QCOMPARE(UserLyricsParser::time(value, frameRate, tickRate), ms);
}

void TestLyricsParsers::ttmlStructure() {
    // The first paragraph has syllables, a background span and a translation and takes its voice
    // from the div. The second has nothing but a background span without times of its own. The
    // third has no visible syllable.
    const QString text = QStringLiteral(
        "<tt xmlns:ttm=\"m\"><head><metadata><songwriter> Ann </songwriter><songwriter> </songwriter>"
        "<songwriter>Bo</songwriter><iTunesMetadata><transliterations><transliteration>"
        "<text for=\"L1\"> ha ru </text></transliteration></transliterations><text for=\"L2\">not inside</text>"
        "</iTunesMetadata></metadata></head><body><div ttm:agent=\"v2000\">"
        // a space before the first span goes, a space between spans joins the first; invisible marks go
        "<p begin=\"1\" end=\"3\" itunes:key=\"L1\"> <span begin=\"1\" end=\"1.5\">Ha\u200B</span> "
        "<span begin=\"1.5\" end=\"2\">ru<!-- c --></span><span ttm:role=\"x-bg\" begin=\"2.5\" end=\"4\">"
        "<span begin=\"2.5\" end=\"4\">(ooh)</span><span ttm:role=\"x-translation\">у</span></span>"
        "<span ttm:role=\"x-translation\"> spring </span></p>"
        // only a background span: only the background line; agent of its own
        "<p begin=\"5\" end=\"6\" agent=\"v1\" key=\"L2\"><span ttm:role=\"x-bg\"><span begin=\"5\" end=\"6\">( la</span>"
        "<span begin=\"6\" end=\"7\">la )</span></span></p>"
        // blank line: dropped
        "<p begin=\"8\" end=\"9\">\u200B<span begin=\"8\" end=\"9\"> </span><![CDATA[cdata]]></p>"
        "</div></body></tt>");
    const ParsedLyrics doc = UserLyricsParser::parse(text);
    // The first paragraph gives two lines, main and background, the second one and the third none.
    // The loose CDATA text beside the blank timed span does not keep the third alive.
    QCOMPARE(doc.lines.size(), 3);
    const LyricLine& main = doc.lines.at(0);
    // The blank after the first span joins "Ha", the zero-width space is removed from it, and the
    // comment inside "ru" leaves no trace.
    QCOMPARE(main.words, (QList<Syllable>{Syllable{.text = "Ha ", .start = 1000, .end = 1500, .joinsNext = true},
                                          Syllable{.text = "ru", .start = 1500, .end = 2000, .joinsNext = true}}));
    QCOMPARE(main.start, 1000);
    QCOMPARE(main.end, 4000);  // reaches the end of its background line
    // The translation keeps its outer blanks, while the romanisation, found in the head through
    // the paragraph's key, is trimmed.
    QCOMPARE(main.translation, std::optional<QString>(" spring "));
    QCOMPARE(main.transliteration, std::optional<QString>("ha ru"));
    QCOMPARE(main.voice, std::optional<QString>("v2000"));
    QVERIFY(main.exactWhitespace && !main.backing);

    const LyricLine& bg = doc.lines.at(1);
    // The outer parentheses are taken off a background line.
    QCOMPARE(bg.lineText(), QStringLiteral("ooh"));
    QCOMPARE(bg.start, 2500);
    QCOMPARE(bg.end, 4000);
    QVERIFY(bg.backing && bg.exactWhitespace);
    // Taken from inside the background span; the main line's " spring " stands outside it, so the
    // two must not be mixed up.
    QCOMPARE(bg.translation, std::optional<QString>("у"));
    QCOMPARE(bg.voice, std::optional<QString>("v2000"));

    const LyricLine& alone = doc.lines.at(2);
    QVERIFY(alone.backing);
    // Just the parentheses go, the blanks next to them stay: "( la" gives " la" and "la )" gives
    // "la ".
    QCOMPARE(alone.words.first().text, QStringLiteral(" la"));
    QCOMPARE(alone.words.last().text, QStringLiteral("la "));
    QCOMPARE(alone.voice, std::optional<QString>("v1"));
    QCOMPARE(alone.start, 5000);
    // The end comes from the last syllable at 7 s, past the paragraph's own end at 6 s.
    QCOMPARE(alone.end, 7000);

    QVERIFY(doc.wordLevel && doc.isSynced);
    // The names are trimmed and the blank one is left out.
    QCOMPARE(doc.metadata.value("SongWriters").toArray(), (QJsonArray{"Ann", "Bo"}));
    QCOMPARE(doc.metadata.value("xml").toString(), text);
    // The exact set of keys, in the sorted order a JSON object gives, so an additional key would
    // fail here.
    QCOMPARE(doc.metadata.keys(), (QStringList{"SongWriters", "format", "xml"}));
}

void TestLyricsParsers::ttmlTimingInheritance() {
    // A <p> without times takes its parent's, unless its syllables carry valid ones; "dur" counts
    // from the begin reached at that element; spans without "begin" do not make it word-level.
    const ParsedLyrics doc = UserLyricsParser::parse(
        "<tt><body><div begin=\"10\" end=\"20\">"
        "<p><span>whole line</span></p>"
        "<p><span begin=\"11\" end=\"12\">a</span><span begin=\"12\" end=\"13\">b</span></p>"
        "<p begin=\"14\"><span begin=\"15\" end=\"16\">c</span></p>"
        "</div><div begin=\"30\" dur=\"2\"><p>d</p></div></body></tt>");
    QList<std::pair<qint64, qint64>> times;
    for (const LyricLine& l : doc.lines) times.append({l.start, l.end});
    // The first paragraph takes 10 to 20 from its div, and the second takes 11 to 13 from its
    // syllables. The third has a begin of 14 but ends with its syllable at 16, not with the div at
    // 20. The last gets 30 + 2 from "dur".
    QCOMPARE(times, (QList<std::pair<qint64, qint64>>{{10000, 20000}, {11000, 13000}, {14000, 16000}, {30000, 32000}}));
    // Some paragraphs here have no timed syllables; those that have them are enough to make the
    // document word-level.
    QVERIFY(doc.wordLevel);
    QVERIFY(!UserLyricsParser::parse("<tt><p begin=\"1\" end=\"2\"><span>x</span></p></tt>").wordLevel);
    // Frame rate from the root.
    QCOMPARE(UserLyricsParser::parse("<tt ttp:frameRate=\"25\"><p begin=\"25f\" end=\"50f\">x</p></tt>").lines.first().end,
             2000);
    // Untimed TTML is not synced.
    QVERIFY(!UserLyricsParser::parse("<tt><p>x</p></tt>").isSynced);
}

void TestLyricsParsers::malformed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // One message covers text that is not well-formed as well as text over the depth and length
    // limits, so those rows cannot be told apart by their message.
    const QString damaged = QStringLiteral("Повреждённый XML/TTML");
    QTest::newRow("blank") << " \r\n\t " << "Текст пуст";
    // The text is not empty before the line breaks are normalised, so it passes the blank check
    // and ends as a document without lines.
    QTest::newRow("only break tags: blank lines, no error") << "\uFEFF<br/>\\n" << "";
    QTest::newRow("unclosed") << "<tt><body><p>x" << damaged;
    QTest::newRow("mismatched tags") << "<tt><p>x</span></tt>" << damaged;
    QTest::newRow("content after the root") << "<tt><p begin=\"1\" end=\"2\">x</p></tt><tt/>" << damaged;
    // XML itself knows just five named entities, and this HTML one is not among them.
    QTest::newRow("undeclared entity") << "<tt><p begin=\"1\" end=\"2\">&nbsp;</p></tt>" << damaged;
    QTest::newRow("internal entities")
        << "<!DOCTYPE tt [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
           "<tt><p begin=\"1\" end=\"2\">&b;&b;&b;</p></tt>"
        << damaged;
    QTest::newRow("external entity") << "<!DOCTYPE tt [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><tt><p>&x;</p></tt>"
                                     << damaged;
    // A document type is refused even when it declares nothing, so the rows above with entities do
    // not depend on how an entity would be expanded.
    QTest::newRow("bare doctype") << "<!DOCTYPE tt><tt><p begin=\"1\" end=\"2\">x</p></tt>" << damaged;
    // The tags are balanced, so the depth is the one thing that can make this text fail.
    QTest::newRow("too deep") << QString("<tt>") + QString("<span>").repeated(300) + "x" +
                                     QString("</span>").repeated(300) + "</tt>"
                              << damaged;
    // The blanks alone reach the limit and the two tags take the text past it; apart from its
    // length it is well-formed.
    QTest::newRow("too long") << QString("<tt>") + QString(UserLyricsParser::kMaxXmlLength, QLatin1Char(' ')) + "</tt>"
                              << damaged;
    QTest::newRow("other root") << "<?xml version=\"1.0\"?><html><p>x</p></html>" << "Ожидается корневой элемент tt";
    QTest::newRow("no lines") << "<tt><body><p begin=\"1\" end=\"2\"> \u200B </p></body></tt>" << "В TTML нет строк текста";
    QTest::newRow("five clock parts") << "<tt><p begin=\"1:2:3:4:5\">x</p></tt>" << "Некорректное время TTML: 1:2:3:4:5";
    // The message quotes the value with its outer blanks trimmed.
    QTest::newRow("negative seconds") << "<tt><p begin=\" -1 \">x</p></tt>" << "Некорректное время TTML: -1";
    QTest::newRow("clock part not a number") << "<tt><p begin=\"aa:10\">x</p></tt>" << "Invalid double: aa";
    // With four parts the leading ones are read as whole numbers, which gives another message than
    // the "Invalid double" of the shorter clock forms.
    QTest::newRow("frame part too long") << "<tt><p begin=\"99999999999999999999:0:0:0\">x</p></tt>"
                                         << "Invalid number: 99999999999999999999";
    // Division by a rate of zero gives no finite time, so it must end as an error before it is
    // turned into an integer.
    QTest::newRow("zero frame rate") << "<tt frameRate=\"0\"><p begin=\"15f\">x</p></tt>" << "Некорректное время TTML: 15f";
    QTest::newRow("time past 64 bits") << "<tt><p begin=\"1e300\">x</p></tt>" << "Некорректное время TTML: 1e300";
    QTest::newRow("word tag time") << "[00:01]<1:2:3:4:5>x" << "";  // the word tag pattern never reads it: no line
}

void TestLyricsParsers::malformed() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    if (message.isEmpty()) {
        // Rows without a message check that parse returns normally; a document without lines is
        // fine.
        QVERIFY(UserLyricsParser::parse(text).lines.size() <= 1);
        return;
    }
    try {
        UserLyricsParser::parse(text);
        // Reached when parse returned without throwing.
        QFAIL("no error");
    } catch (const LyricsFormatError& error) {
        QCOMPARE(error.message(), message);
    }
}

void TestLyricsParsers::quickXmlReaderAgrees_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // For a missing recording the row is still added, with an empty text, and the test skips it.
    for (const char* file : {"amll_1778661245_en.ttml", "amll_ncm_2646989627_ko.ttml", "amll_1440904757_duet_trimmed.ttml",
                             "amll_test_compact.ttml", "amll_test_pretty.ttml"})
        QTest::newRow(file) << fixtureText(file) << true;
    QTest::newRow("declaration, namespaces, references, comments, empty elements")
        << "\uFEFF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- before -->\n<tt xmlns=\"a\" xmlns:tts=\"b\" tts:x='1'>"
           "<!-- c --><p begin=\"1\" end=\"2\">a &amp; b &#x41;&#66; &lt;&gt;&quot;&apos; <span>x</span> y</p><br/>"
           "текст 😀</tt>\n<!-- after -->\n"
        << true;
    // A value may hold a bare ">" and the other kind of quote, so the end of a tag cannot be found
    // by searching for the next ">".
    QTest::newRow("quotes and markup characters in values") << "<tt a=\"x&gt;y&quot;>\" b='\"' c=\"'\"><p>q</p></tt>" << true;
    // Left to the general reader: it must still read them as before.
    QTest::newRow("CDATA") << "<tt><p><![CDATA[<x> & y]]></p></tt>" << true;
    QTest::newRow("instruction") << "<tt><?pi x?><p>x</p></tt>" << true;
    QTest::newRow("line break in a value") << "<tt a=\"1\n2\"><p>x</p></tt>" << true;
    QTest::newRow("reference to a line break") << "<tt><p a=\"&#10;\">x&#10;y</p></tt>" << true;
    QTest::newRow("names beyond ASCII") << "<tt><строка a=\"1\">x</строка></tt>" << true;
    // Not a legal XML character, yet both readers are expected to let it pass inside a text.
    QTest::newRow("unpaired surrogate") << QString("<tt>") + QChar(0xD800) + "</tt>" << true;
    QTest::newRow("other declaration") << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><tt>é</tt>" << true;
    // Not XML: both refuse them.
    QTest::newRow("declaration after white space") << " <?xml version=\"1.0\"?><tt/>" << false;
    QTest::newRow("attribute twice") << "<tt a=\"1\" a=\"2\"/>" << false;
    QTest::newRow("no space between attributes") << "<tt a=\"1\"b=\"2\"/>" << false;
    QTest::newRow("CDATA end in text") << "<tt><p>a]]>b</p></tt>" << false;
    QTest::newRow("reference to NUL") << "<tt>&#0;</tt>" << false;
    QTest::newRow("control character") << QStringLiteral("<tt>a\u0001b</tt>") << false;
    QTest::newRow("double hyphen in a comment") << "<tt><!-- a -- b --></tt>" << false;
    QTest::newRow("text after the root") << "<tt/>x" << false;
    QTest::newRow("unquoted value") << "<tt a=1/>" << false;
    QTest::newRow("less-than in a value") << "<tt a=\"<\"/>" << false;
    // XML names are case-sensitive, so "P" does not close "p".
    QTest::newRow("end tag of another name") << "<tt><p>x</P></tt>" << false;
}

// The quick reader of the plain form gives the tree the general reader gives, and refuses what it refuses.
void TestLyricsParsers::quickXmlReaderAgrees() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    if (text.isEmpty()) QSKIP("recorded fixture missing");
    const QString quick = treeOf(text, &UserLyricsParser::parseXml);
    // Error texts are part of the string, so for refused input the two readers must also give the
    // same message.
    QCOMPARE(quick, treeOf(text, &UserLyricsParser::parseXmlWithReader));
    // Agreement is not enough: two readers that both refused a good text would pass the comparison
    // above.
    QCOMPARE(!quick.startsWith(QLatin1String("error: ")), valid);
}

// The tree's names, values and text are views: they must stay valid after the text they came from is
// gone or overwritten, whichever reader made them.
void TestLyricsParsers::xmlTreeOutlivesItsText() {
    // References are decoded in the tree, so "1 & 2" and "a<b" do not occur in the source as such
    // and need storage that the tree keeps alive.
    const QString expected = QStringLiteral("0tt[a=1 & 2;]{0p[begin=1.5;]{1[]a<b{}}}");
    for (const auto read : {&UserLyricsParser::parseXml, &UserLyricsParser::parseXmlWithReader}) {
        LyricsXmlTree tree;
        {
            QString text = QStringLiteral("<tt a=\"1 &amp; 2\"><p begin=\"1.5\">a&lt;b</p></tt>");
            // Gives the text a heap buffer of its own. The literal's static data would stay
            // readable after the block, and a view left pointing into it would go unnoticed.
            text.detach();
            tree = read(text);
        }
        QCOMPARE(dump(*tree), expected);
        // Text over a buffer the caller owns: the tree keeps a copy of its own.
        QByteArray buffer(QByteArrayLiteral("<tt a=\"1 &amp; 2\"><p begin=\"1.5\">a&lt;b</p></tt>"));
        // Widens byte by byte, which is right for ASCII content only.
        QList<char16_t> wide(buffer.cbegin(), buffer.cend());
        // fromRawData does not copy, so sharing this string is not enough to keep its characters:
        // the tree needs a deep copy.
        tree = read(QString::fromRawData(reinterpret_cast<const QChar*>(wide.constData()), wide.size()));
        // Overwriting the buffer makes a view into it show a row of "x" instead of still reading
        // correctly by luck.
        std::fill(wide.begin(), wide.end(), u'x');
        QCOMPARE(dump(*tree), expected);
        QCOMPARE(UserLyricsParser::attr(*tree->children[0], u"begin").value_or(QStringView()), u"1.5");
    }
}

void TestLyricsParsers::importFileCap() {
    QTemporaryDir dir;
    const QString small = dir.filePath("a.lrc");
    QFile f(small);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[00:01.00]Привет");
    // Closing flushes the data; until then the reader might see an empty file.
    f.close();
    QCOMPARE(UserLyricsParser::readImportFile(small), QStringLiteral("[00:01.00]Привет"));

    const QString big = dir.filePath("big.ttml");
    QFile b(big);
    QVERIFY(b.open(QIODevice::WriteOnly));
    // One byte over the limit, the smallest size that must be refused, set without writing any
    // content.
    QVERIFY(b.resize(UserLyricsParser::kMaxImportFileBytes + 1));
    b.close();
    QVERIFY_THROWS_EXCEPTION(LyricsFormatError, UserLyricsParser::readImportFile(big));
    // A file that cannot be opened gives the same exception type as one that is too big, so one
    // handler covers both.
    QVERIFY_THROWS_EXCEPTION(LyricsFormatError, UserLyricsParser::readImportFile(dir.filePath("missing.lrc")));
}

void TestLyricsParsers::recordedTtml_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("background vocals and translations") << "amll_1778661245_en.ttml";
    QTest::newRow("background vocals, translations, romanisation") << "amll_ncm_2646989627_ko.ttml";
    QTest::newRow("duet") << "amll_1440904757_duet_trimmed.ttml";
    QTest::newRow("syllables with their own spaces, an untimed line") << "amll_test_compact.ttml";
}

void TestLyricsParsers::recordedTtml() {
    QFETCH(QString, file);
    SORVANE_REQUIRE_REAL_FIXTURE("lyrics/" + file);
    const QString text = QString::fromUtf8(readRealFixture("lyrics/" + file));
    const ParsedLyrics doc = UserLyricsParser::parse(text);
    const QList<ExpectedLine> expected = expectedTtml(text);
    // If the patterns matched nothing, there would be no line to check the parser against.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(doc.lines.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // Compared by index, which works because expectedTtml sorts its lines by start in the way
        // the parser orders them.
        const LyricLine& got = doc.lines.at(i);
        const ExpectedLine& want = expected.at(i);
        QCOMPARE(got.backing, want.backing);
        QCOMPARE(got.start, want.start);
        QCOMPARE(got.end, want.end);
        QCOMPARE(got.words, want.words);
        QCOMPARE(got.translation.value_or(QString()), want.translation);
        QCOMPARE(got.transliteration.value_or(QString()), want.roman);
        QCOMPARE(got.voice.value_or(QString()), want.voice);
        QVERIFY(got.exactWhitespace);
    }
    QVERIFY(doc.wordLevel);
    QVERIFY(doc.isSynced);
    QCOMPARE(doc.metadata.value("xml").toString(), text);
}

void TestLyricsParsers::recordedPrettyTtml() {
    // The indented file: the same lines and times as the compact one; the indentation between spans
    // joins the syllable before it.
    SORVANE_REQUIRE_REAL_FIXTURE("lyrics/amll_test_pretty.ttml");
    SORVANE_REQUIRE_REAL_FIXTURE("lyrics/amll_test_compact.ttml");
    const ParsedLyrics pretty = UserLyricsParser::parse(fixtureText("amll_test_pretty.ttml"));
    const ParsedLyrics compact = UserLyricsParser::parse(fixtureText("amll_test_compact.ttml"));
    QCOMPARE(pretty.lines.size(), compact.lines.size());
    for (qsizetype i = 0; i < compact.lines.size(); ++i) {
        const LyricLine& p = pretty.lines.at(i);
        const LyricLine& c = compact.lines.at(i);
        QCOMPARE(p.start, c.start);
        QCOMPARE(p.end, c.end);
        QCOMPARE(p.words.size(), c.words.size());
        for (qsizetype k = 0; k < c.words.size(); ++k) {
            QCOMPARE(p.words.at(k).start, c.words.at(k).start);
            QCOMPARE(p.words.at(k).end, c.words.at(k).end);
            // simplified drops the line breaks and indentation that the pretty file adds to a
            // syllable's end.
            QCOMPARE(p.words.at(k).text.simplified(), c.words.at(k).text.simplified());
        }
        // All white space is taken out, because the indentation may put a space where the compact
        // file has none.
        QCOMPARE(p.lineText().remove(QRegularExpression("\\s")), c.lineText().remove(QRegularExpression("\\s")));
    }
    // The untimed second line sorts first (start 0).
    QCOMPARE(compact.lines.at(0).lineText(), QStringLiteral("This is lyric for Apple- Music"));
    QCOMPARE(compact.lines.at(1).lineText(), QStringLiteral("This is a testing ttml syllable lyrics"));
}

void TestLyricsParsers::recordedWordTimedLrc() {
    // The exporter's word-timed LRC marks words with square tags ("[t]word[t]"), which is no
    // word-timed form of the import: every line ends in a tag, so nothing is left.
    SORVANE_REQUIRE_REAL_FIXTURE("lyrics/amll_1778661245_en.eslrc");
    const QString eslrc = fixtureText("amll_1778661245_en.eslrc");
    QVERIFY(UserLyricsParser::parse(eslrc).isEmpty());

    // Its words written as angle tags (the exporter's zero-time space tags dropped) is the import's
    // word-timed form. The exporter keeps only each word's end (a word starts where the one before
    // it ended), so the ends and each line's first start are the TTML's of the same song.
    QStringList converted;
    for (const QString& line : eslrc.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString words = line.mid(11);
        // Has to come before the brackets are changed, as it looks for the square form. Left in,
        // these tags would set word times back to zero.
        words.replace(QStringLiteral("[00:00.000]"), QString());
        words.replace(QLatin1Char('['), QLatin1Char('<')).replace(QLatin1Char(']'), QLatin1Char('>'));
        // The line's own time is repeated as the first word tag, because text before the first
        // word tag is dropped. "[00:10.000]Hi[00:10.500]" becomes
        // "[00:10.000]<00:10.000>Hi<00:10.500>".
        converted << line.left(11) + QLatin1Char('<') + line.mid(1, 9) + QLatin1Char('>') + words;
    }
    const ParsedLyrics doc = UserLyricsParser::parse(converted.join(QLatin1Char('\n')));
    SORVANE_REQUIRE_REAL_FIXTURE("lyrics/amll_1778661245_en.ttml");
    const ParsedLyrics ttml = UserLyricsParser::parse(fixtureText("amll_1778661245_en.ttml"));
    QVERIFY(doc.wordLevel);
    // Word-timed LRC keeps the order of the file while TTML lines are sorted, so the comparison by
    // index needs a recording that is already in order of time.
    QCOMPARE(doc.lines.size(), ttml.lines.size());
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const LyricLine& got = doc.lines.at(i);
        const LyricLine& want = ttml.lines.at(i);
        QCOMPARE(got.start, want.start);
        QCOMPARE(got.lineText(), want.lineText());
        QCOMPARE(got.words.size(), want.words.size());
        for (qsizetype k = 0; k < got.words.size(); ++k) {
            // Trimmed because the two formats may attach the blank between words to different
            // neighbours.
            QCOMPARE(got.words.at(k).text.trimmed(), want.words.at(k).text.trimmed());
            // The first word has the line's start; each later one begins at the end of the word
            // before it, even where the TTML has a pause between them.
            QCOMPARE(got.words.at(k).start, k == 0 ? want.words.at(k).start : want.words.at(k - 1).end);
            QCOMPARE(got.words.at(k).end, want.words.at(k).end);
        }
    }
}

// Makes a main function with a core application and no GUI, so the tests run without a display.
// The moc file is included after it because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestLyricsParsers)
#include "tst_lyrics_parsers.moc"
