// The sounding lines of a document at a position: the rule the lyrics panel shows and the lyrics
// service keeps its current line and word by.
#include "core/lyrics/algorithms/sounding_lines.h"

#include <QTest>

using namespace sorvane;

namespace {

LyricLine line(qint64 start, qint64 end, const QString& text = QStringLiteral("la la"), const QString& voice = {},
               bool backing = false) {
    LyricLine l;
    l.words = {Syllable{.text = text, .start = start, .end = end}};
    l.start = start;
    l.end = end;
    // An empty argument leaves the optional voice unset, which is different from a voice with an
    // empty name.
    if (!voice.isEmpty()) l.voice = voice;
    l.backing = backing;
    return l;
}

// Two words splitting the line at its middle.
LyricLine twoWords(qint64 start, qint64 end) {
    // Starts from the one-syllable line and replaces its words, so the line's own times stay as
    // given. For 1000 to 2000 the words meet at 1500.
    LyricLine l = line(start, end);
    const qint64 middle = (start + end) / 2;
    l.words = {Syllable{.text = QStringLiteral("a"), .start = start, .end = middle},
               Syllable{.text = QStringLiteral("b"), .start = middle, .end = end}};
    return l;
}

}  // namespace

class TestSoundingLines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row walks through positions in order (a seek is a jump): the followed line at every step,
    // the sounding lines and the word at the last.
    void soundingLines_data() {
        QTest::addColumn<QList<LyricLine>>("lines");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<QList<qint64>>("walk");
        QTest::addColumn<QList<int>>("followed");
        QTest::addColumn<QList<int>>("active");
        QTest::addColumn<int>("word");
        // One syllable per line, with a second of silence between lines, so the word index is 0
        // whenever a line is followed.
        const QList<LyricLine> timed = {line(1000, 2000), line(3000, 4000), line(5000, 6000)};
        QTest::newRow("before the first line")
            << timed << true << QList<qint64>{999} << QList<int>{-1} << QList<int>{} << -1;
        QTest::newRow("inside a line") << timed << true << QList<qint64>{1500} << QList<int>{0} << QList<int>{0} << 0;
        // The 150 ms tail includes its last millisecond: a line ending at 2000 still sounds at
        // 2150 and is silent at 2151, where the next row begins.
        QTest::newRow("150 ms past the end still sounds")
            << timed << true << QList<qint64>{2150} << QList<int>{0} << QList<int>{0} << 0;
        QTest::newRow("gap: the last started line and its last word")
            << timed << true << QList<qint64>{2151, 2999} << QList<int>{0, 0} << QList<int>{} << 0;
        QTest::newRow("after the last line")
            << timed << true << QList<qint64>{600'000} << QList<int>{2} << QList<int>{} << 0;
        QTest::newRow("seek backwards") << timed << true << QList<qint64>{5500, 3500, 1500, 500}
                                        << QList<int>{2, 1, 0, -1} << QList<int>{} << -1;
        // The same gap with sync off gives -1 for both line and word, as the times of an unsynced
        // document cannot hold a place.
        QTest::newRow("unsynced: nothing followed in a gap")
            << timed << false << QList<qint64>{2500} << QList<int>{-1} << QList<int>{} << -1;

        const QList<LyricLine> words = {twoWords(1000, 2000), twoWords(3000, 4000)};
        // 1200 falls into the first word and 1700 into the second, past the middle at 1500.
        QTest::newRow("second word sounds")
            << words << true << QList<qint64>{1200, 1700} << QList<int>{0, 0} << QList<int>{0} << 1;
        // The start is inclusive: at exactly 3000 the second line is already followed, on its
        // first word.
        QTest::newRow("line started, before its first word ends")
            << words << true << QList<qint64>{3000} << QList<int>{1} << QList<int>{1} << 0;

        // An end of 0 and an end equal to the start both mean that no end is known. The middle
        // line counts as backing because of its parentheses.
        const QList<LyricLine> open = {line(1000, 0), line(2000, 0, QStringLiteral("(ooh)")), line(4000, 4000)};
        // The backing line at 2000 does not end the main line before it. Both sound until the next
        // main line at 4000, and the main one is followed.
        QTest::newRow("no end: until the next line of its kind")
            << open << true << QList<qint64>{3999} << QList<int>{0} << QList<int>{0, 1} << 0;
        QTest::newRow("no end: the next of its kind ends it")
            << open << true << QList<qint64>{4001} << QList<int>{2} << QList<int>{1, 2} << 0;
        // 1000 + 5200 = 6200 is the last sounding millisecond, again without a tail. One later the
        // line is silent but still followed.
        QTest::newRow("last open line lasts 5.2 s")
            << QList<LyricLine>{line(1000, 0)} << true << QList<qint64>{6200} << QList<int>{0} << QList<int>{0} << 0;
        QTest::newRow("last open line after 5.2 s")
            << QList<LyricLine>{line(1000, 0)} << true << QList<qint64>{6201} << QList<int>{0} << QList<int>{} << 0;

        const QList<LyricLine> duet = {line(1000, 3000, QStringLiteral("second"), QStringLiteral("v2")),
                                       line(1500, 3000, QStringLiteral("first"), QStringLiteral("v1"))};
        // At 1200 only the v2 line sounds and is followed. Once v1 joins at 1500 it takes over,
        // although it started later and stands second in the list.
        QTest::newRow("duet: the first voice is followed")
            << duet << true << QList<qint64>{1200, 2000} << QList<int>{0, 1} << QList<int>{0, 1} << 0;
        const QList<LyricLine> handOver = {line(1000, 2000, QStringLiteral("first"), QStringLiteral("v1")),
                                           line(1500, 4000, QStringLiteral("second"), QStringLiteral("v2"))};
        // The first voice sounds until 2150 with its tail, so at 2200 only the second is left to
        // follow.
        QTest::newRow("duet: the second voice once the first ends")
            << handOver << true << QList<qint64>{1800, 2200} << QList<int>{0, 1} << QList<int>{1} << 0;
        const QList<LyricLine> v2s = {line(1000, 3000, QStringLiteral("a"), QStringLiteral("v2")),
                                      line(1200, 3000, QStringLiteral("b"), QStringLiteral("v2"))};
        // With no first voice among the sounding lines, the earlier line is followed.
        QTest::newRow("all second voice: the first")
            << v2s << true << QList<qint64>{2000} << QList<int>{0} << QList<int>{0, 1} << 0;
        const QList<LyricLine> overlap = {line(1000, 3000, QStringLiteral("a")), line(2000, 4000, QStringLiteral("b"))};
        // At 2500 both sound and the earlier wins. At 3500 it is past its tail, which ended at
        // 3150.
        QTest::newRow("overlapping main lines: the earlier")
            << overlap << true << QList<qint64>{2500, 3500} << QList<int>{0, 1} << QList<int>{1} << 0;

        const QList<LyricLine> backing = {line(1000, 2000), line(2500, 3500, QStringLiteral("[hey]"))};
        QTest::newRow("only a backing line sounds")
            << backing << true << QList<qint64>{3000} << QList<int>{1} << QList<int>{1} << 0;
        const QList<LyricLine> under = {line(1000, 3000, QStringLiteral("(ooh)")),
                                        line(1500, 2500, QStringLiteral("main")),
                                        line(1800, 2600, QStringLiteral("marked"), QString(), true)};
        // At 1200 only "(ooh)" sounds. At 2000 all three do, and the main line wins. At 2700 its
        // tail has run out at 2650 while both backing lines still sound, so the earlier of them is
        // followed again.
        QTest::newRow("backing lines under a main line: the main line")
            << under << true << QList<qint64>{1200, 2000, 2700} << QList<int>{0, 1, 0} << QList<int>{0, 2} << 0;
    }
    void soundingLines() {
        QFETCH(QList<LyricLine>, lines);
        QFETCH(bool, synced);
        QFETCH(QList<qint64>, walk);
        QFETCH(QList<int>, followed);
        QFETCH(QList<int>, active);
        QFETCH(int, word);
        // The loop reads both lists with one index, so a row with unequal lengths must stop here
        // before it reads out of range.
        QCOMPARE(walk.size(), followed.size());
        // Declared outside the loop because the active lines and the word are compared after the
        // last step only.
        SoundingLines at;
        for (int i = 0; i < walk.size(); ++i) {
            // The qualified name is needed: inside the class, the plain name would find this test
            // slot instead of the function. Each call gets just the document and a position, so no
            // step can depend on the one before.
            at = sorvane::soundingLines(ParsedLyrics{.lines = lines, .isSynced = synced}, walk[i]);
            QVERIFY2(at.followed == followed[i],
                     qPrintable(QStringLiteral("at %1 ms: %2").arg(walk[i]).arg(at.followed)));
        }
        QCOMPARE(at.active, active);
        QCOMPARE(at.word, word);
    }

    void backingLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("backing");
        QTest::newRow("in parentheses, blanks around") << QStringLiteral("  (ooh) ") << false << true;
        QTest::newRow("in square brackets") << QStringLiteral("[hey]") << false << true;
        // The closing bracket must be of the same kind as the opening one.
        QTest::newRow("mixed brackets") << QStringLiteral("(ooh] ") << false << false;
        // Brackets count only when they enclose the whole text, apart from blanks around it.
        QTest::newRow("a bracket inside") << QStringLiteral("go (go) go") << false << false;
        QTest::newRow("marked by the provider") << QStringLiteral("words") << true << true;
    }
    void backingLines() {
        QFETCH(QString, text);
        QFETCH(bool, marked);
        QFETCH(bool, backing);
        // The times are mere filler here. The flag goes in as the line's backing mark, so the last
        // row is backing without any brackets.
        QCOMPARE(isBackingLine(line(0, 1, text, QString(), marked)), backing);
    }
};

QTEST_GUILESS_MAIN(TestSoundingLines)
#include "tst_sounding_lines.moc"
