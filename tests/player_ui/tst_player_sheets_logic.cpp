// The player sheets' rules without a scene: where each popover sits, the speed sheet's tempo
// arithmetic and preset highlight, the hold-to-repeat timing on a driven clock, the equalizer's value
// labels, the comment order, the download queue's texts and the download flight's path.
#include "core/models/soundcloud_comment.h"
#include "core/player_ui/hold_repeater.h"
#include "core/player_ui/player_sheets.h"
#include "real_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace sorvane;
namespace ps = sorvane::player_sheets;

// Checks the pure functions of the player sheets and the hold-to-repeat helper by passing in plain
// numbers and comparing the results. Qt Test runs the private slots, and a slot with a twin ending
// in _data runs once for each row that twin adds. QFETCH reads a row's inputs, and QTEST compares
// a result with the column it names, so the column names in the two functions must agree. The rows
// sit mostly on thresholds, so changing a limit in the player code means changing the rows on both
// sides of it. The hold tests set their own clock and call tick() themselves, except for one part
// that needs a running event loop.
class TestPlayerSheetsLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void equalizerPlacement_data();
    void equalizerPlacement();
    void downloadQueuePlacement_data();
    void downloadQueuePlacement();
    void commentsForm();

    void tempo_data();
    void tempo();
    void presetHighlight_data();
    void presetHighlight();
    void sleepRemaining_data();
    void sleepRemaining();
    void holdRepeatsAfterDelayAndStopsAtTheLimit();
    void shortTapStepsOnceAndReleaseStops();

    void gainLabels_data();
    void gainLabels();
    void percentLabelsAreExactSteps();
    void presetNames_data();
    void presetNames();

    void queueTexts();
    void queueDrop_data();
    void queueDrop();

    void commentOrder();
    void recordedCommentsSort();

    void downloadTexts_data();
    void downloadTexts();

    void flightPath();
    void flightLooks_data();
    void flightLooks();
};

// The right offset changes from 16 to 84 at a width of 700, and the bottom offset from 88 to 124
// at a height of 760. The two switches are independent: 600x900 takes the small right offset with
// the large bottom one.
void TestPlayerSheetsLogic::equalizerPlacement_data() {
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("right");
    QTest::addColumn<double>("bottom");
    QTest::addColumn<double>("maxWidth");
    QTest::addColumn<double>("maxHeight");
    QTest::newRow("1000x700") << 1000.0 << 700.0 << 84.0 << 88.0 << 520.0 << 560.0;
    QTest::newRow("1000x800") << 1000.0 << 800.0 << 84.0 << 124.0 << 520.0 << 560.0;
    // The height limit follows the window here: 500 - 88 - 24 = 388, and likewise 600 gives 488.
    // At 700 the same sum is 588, which the cap of 560 cuts.
    QTest::newRow("600x500") << 600.0 << 500.0 << 16.0 << 88.0 << 520.0 << 388.0;
    QTest::newRow("340 wide keeps 320") << 340.0 << 700.0 << 16.0 << 88.0 << 320.0 << 560.0;
    QTest::newRow("1000x600") << 1000.0 << 600.0 << 84.0 << 88.0 << 520.0 << 488.0;
    QTest::newRow("600x900") << 600.0 << 900.0 << 16.0 << 124.0 << 520.0 << 560.0;
    // 400 - 88 - 24 would be 288, so the floor of 320 decides.
    QTest::newRow("800x400 height floor") << 800.0 << 400.0 << 84.0 << 88.0 << 520.0 << 320.0;
    // This row and the next differ by one pixel each way and pin both thresholds as inclusive: 699
    // and 759 still take the small offsets, 700 and 760 the large ones.
    QTest::newRow("699 wide, 759 high") << 699.0 << 759.0 << 16.0 << 88.0 << 520.0 << 560.0;
    QTest::newRow("700 wide, 760 high") << 700.0 << 760.0 << 84.0 << 124.0 << 520.0 << 560.0;
}

void TestPlayerSheetsLogic::equalizerPlacement() {
    QFETCH(double, w);
    QFETCH(double, h);
    const auto p = ps::equalizerPlacement(w, h);
    QTEST(p.right, "right");
    QTEST(p.bottom, "bottom");
    QTEST(p.maxWidth, "maxWidth");
    QTEST(p.maxHeight, "maxHeight");
}

// Width alone decides topRight, and 800 already counts as wide. The height limit is 100 less than
// the window, held between 440 and 680: 600 gives 500, and 900 gives 680 rather than 800.
void TestPlayerSheetsLogic::downloadQueuePlacement_data() {
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<bool>("topRight");
    QTest::addColumn<double>("maxWidth");
    QTest::addColumn<double>("maxHeight");
    QTest::newRow("wide") << 1200.0 << 900.0 << true << 520.0 << 680.0;
    QTest::newRow("800 is wide") << 800.0 << 600.0 << true << 520.0 << 500.0;
    QTest::newRow("799 is narrow") << 799.0 << 600.0 << false << 520.0 << 500.0;
    // Both floors act: 480 - 100 = 380 is raised to 440, and the width limit stays at 380 although
    // the window is only 360 wide.
    QTest::newRow("phone floors") << 360.0 << 480.0 << false << 380.0 << 440.0;
}

void TestPlayerSheetsLogic::downloadQueuePlacement() {
    QFETCH(double, w);
    QFETCH(double, h);
    const auto p = ps::downloadQueuePlacement(w, h);
    QTEST(p.topRight, "topRight");
    QTEST(p.maxWidth, "maxWidth");
    QTEST(p.maxHeight, "maxHeight");
    // The three margins have no columns because they must be the same in every row, whichever
    // corner or edge topRight selects.
    QCOMPARE(p.top, 44.0);
    QCOMPARE(p.right, 16.0);
    QCOMPARE(p.bottom, 16.0);
}

void TestPlayerSheetsLogic::commentsForm() {
    // The side sheet begins at exactly 700, the same width at which the equalizer's right offset
    // changes.
    QVERIFY(ps::commentsAsSideSheet(700));
    QVERIFY(!ps::commentsAsSideSheet(699));
}

// A rate of 1.0 stands for 120 BPM, so the range 0.5 to 2.0 maps to 60 to 240. The minus and plus
// columns say whether one more step is allowed, and each is false only at its own end of that
// range.
void TestPlayerSheetsLogic::tempo_data() {
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("bpm");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("minus");
    QTest::addColumn<bool>("plus");
    QTest::newRow("normal") << 1.0 << 120 << "1.00x" << true << true;
    QTest::newRow("slowest") << 0.5 << 60 << "0.50x" << false << true;
    QTest::newRow("fastest") << 2.0 << 240 << "2.00x" << true << false;
    QTest::newRow("1.004") << 1.004 << 120 << "1.00x" << true << true;
    // 0.5625 is 9/16, which a double holds exactly, so 0.5625 * 120 is exactly 67.5 and the row
    // really tests the tie. A rate such as 0.56 would give 67.2 and prove nothing about it.
    QTest::newRow("half up (67.5)") << 0.5625 << 68 << "0.56x" << true << true;
    QTest::newRow("nightcore") << 1.15 << 138 << "1.15x" << true << true;
}

void TestPlayerSheetsLogic::tempo() {
    QFETCH(double, rate);
    QFETCH(int, bpm);
    QCOMPARE(ps::bpmFor(rate), bpm);
    QTEST(ps::rateText(rate), "text");
    // The step checks take the BPM, not the rate. It equals bpmFor(rate) here, because a failed
    // QCOMPARE leaves the function before this line.
    QTEST(ps::bpmStepAllowed(bpm, -1), "minus");
    QTEST(ps::bpmStepAllowed(bpm, +1), "plus");
}

void TestPlayerSheetsLogic::presetHighlight_data() {
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("lit");  // the lit preset's name, empty for none
    QTest::newRow("1.0") << 1.0 << "Обычная";
    QTest::newRow("1.2 lies between") << 1.2 << "";
    QTest::newRow("0.85") << 0.85 << "Slowed";
    QTest::newRow("0.879 still slowed") << 0.879 << "Slowed";
    // The value is a little over the 0.88 in the row's name. Together with 0.879 above it brackets
    // the edge without depending on how a difference at the edge itself rounds in a double.
    QTest::newRow("0.88 no longer") << 0.8801 << "";
    QTest::newRow("1.25") << 1.25 << "Ускоренно";
    QTest::newRow("1.16 nightcore") << 1.16 << "Nightcore";
}

void TestPlayerSheetsLogic::presetHighlight() {
    QFETCH(double, rate);
    QFETCH(QString, lit);
    // Collects every lit preset instead of stopping at the first, so two presets whose ranges
    // overlap at one rate fail the test too.
    QStringList shown;
    for (const auto& p : ps::speedPresets())
        if (ps::presetHighlighted(rate, p.rate)) shown << p.name;
    QCOMPARE(shown, lit.isEmpty() ? QStringList() : QStringList{lit});
}

// Minutes are not folded into hours, so 75 minutes reads 75:00, and both parts are padded to two
// digits.
void TestPlayerSheetsLogic::sleepRemaining_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("75 min") << qint64(75 * 60000) << "75:00";
    QTest::newRow("5 min") << qint64(5 * 60000) << "05:00";
    QTest::newRow("5 s") << qint64(5000) << "00:05";
    // Part seconds are dropped, not rounded: 7900 ms shows 7, where rounding would show 8.
    QTest::newRow("7.9 s") << qint64(7900) << "00:07";
    QTest::newRow("none") << qint64(0) << "00:00";
}

void TestPlayerSheetsLogic::sleepRemaining() {
    QFETCH(qint64, ms);
    QTEST(ps::sleepRemainingText(ms), "text");
}

void TestPlayerSheetsLogic::holdRepeatsAfterDelayAndStopsAtTheLimit() {
    qint64 now = 1000;
    int minutes = 150;
    HoldRepeater hold;
    // The clock is a reference to the local variable, so time moves only where the test adds to
    // it, and tick() then runs whatever has come due.
    hold.setTimeSource([&] { return now; });
    hold.press([&] {
        // The limit lives in this callback, not in the repeater, which goes on calling it for as
        // long as the button is held.
        if (ps::minutesStepAllowed(minutes, +1)) minutes += 5;
    });
    QCOMPARE(minutes, 155);  // the press steps at once
    now += 299;
    hold.tick();
    QCOMPARE(minutes, 155);  // nothing before the delay and the first repeat
    now += 41;               // 340 ms: the first repeat
    hold.tick();
    QCOMPARE(minutes, 160);
    now += 40;
    hold.tick();
    QCOMPARE(minutes, 165);
    // The hold is now 500 ms old, so 1 + (500 - 300) / 40 = 6 steps are due in total. Three were
    // done, and one tick must run the other three: 150 + 6 * 5 = 180.
    now += 120;  // a late timer catches up: three steps due
    hold.tick();
    QCOMPARE(minutes, 180);
    // At 900 ms 16 steps are due, which would reach 230 if the callback did not refuse them at
    // 180. Reaching the limit does not end the hold; only release() does.
    now += 400;  // at the limit further steps do nothing
    hold.tick();
    QCOMPARE(minutes, 180);
    QVERIFY(hold.holding());
    hold.release();
    QVERIFY(!hold.holding());
}

void TestPlayerSheetsLogic::shortTapStepsOnceAndReleaseStops() {
    qint64 now = 0;
    int bpm = 120;
    HoldRepeater hold;
    hold.setTimeSource([&] { return now; });
    hold.press([&] { ++bpm; });
    // 120 ms is inside the 300 ms delay, so this tick adds nothing to the step made by the press.
    now += 120;
    hold.tick();
    hold.release();
    // Had the release not ended the hold, this gap would bring over a hundred steps in the next
    // tick.
    now += 5000;
    hold.tick();
    QCOMPARE(bpm, 121);

    // A fresh press counts from its own time.
    hold.press([&] { --bpm; });
    now += 1000;  // 1 + (1000 − 300) / 40 = 18 steps
    hold.tick();
    QCOMPARE(bpm, 121 - 18);
    // The count belongs to the current press: the single step of the first press is not included,
    // otherwise this would be 19.
    QCOMPARE(hold.stepsDone(), 18);

    // The real timers drive it the same way.
    HoldRepeater live;
    int steps = 0;
    live.press([&] { ++steps; });
    // The wait runs the event loop, which the timers need in order to fire. By the same timing the
    // third step is due at 300 + 2 * 40 = 380 ms, so the timeout leaves plenty of room for a slow
    // machine.
    QTRY_VERIFY_WITH_TIMEOUT(steps >= 3, 2000);
    live.release();
    const int stopped = steps;
    // 150 ms is longer than three repeat intervals, so a timer still running after the release
    // would change the count.
    QTest::qWait(150);
    QCOMPARE(steps, stopped);
}

// The label rounds halves away from zero, 4.5 to +5 and -1.5 to -2, and puts a plus sign on
// positive results. Highlighting looks at the unrounded gain instead and begins just beyond 0.1,
// so 0.11 stands out although its label is 0.
void TestPlayerSheetsLogic::gainLabels_data() {
    QTest::addColumn<double>("gain");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("standsOut");
    QTest::newRow("4.5") << 4.5 << "+5" << true;
    QTest::newRow("-1.5") << -1.5 << "-2" << true;
    QTest::newRow("-1") << -1.0 << "-1" << true;
    QTest::newRow("zero") << 0.0 << "0" << false;
    QTest::newRow("0.1 dims") << 0.1 << "0" << false;
    QTest::newRow("0.11 lights") << 0.11 << "0" << true;
    // Rounds to zero from below and must not show as -0.
    QTest::newRow("-0.4") << -0.4 << "0" << true;
    QTest::newRow("+12") << 12.0 << "+12" << true;
    QTest::newRow("-12") << -12.0 << "-12" << true;
}

void TestPlayerSheetsLogic::gainLabels() {
    QFETCH(double, gain);
    QTEST(ps::gainLabel(gain), "label");
    QTEST(ps::gainStandsOut(gain), "standsOut");
}

void TestPlayerSheetsLogic::percentLabelsAreExactSteps() {
    // The sliders move in steps of 0.05 that a double cannot hold exactly.
    double level = 0;
    // Adding 0.05 each time, rather than computing step * 0.05, lets the rounding error build up
    // as it would over repeated moves. A level that lands just under a step must still show that
    // step.
    for (int step = 0; step <= 20; ++step) {
        QCOMPARE(ps::percentLabel(level), QString::number(step * 5) + QLatin1Char('%'));
        level += 0.05;
    }
    QCOMPARE(ps::percentLabel(0.35), QStringLiteral("35%"));
    // The tolerance for such errors must stay tiny: 99.9 is cut to 99, since plain rounding would
    // claim 100%.
    QCOMPARE(ps::percentLabel(0.999), QStringLiteral("99%"));
}

void TestPlayerSheetsLogic::presetNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    QTest::newRow("flat") << "Плоский" << "Flat" << "Плоский";
    QTest::newRow("bass boost") << "Bass Boost" << "Bass Boost" << "Усиление баса";
    QTest::newRow("rock") << "Рок" << "Rock" << "Рок";
    QTest::newRow("treble") << "Высокие частоты" << "Treble Boost" << "Высокие частоты";
    // A name that is not in the table comes back unchanged in both languages.
    QTest::newRow("unknown") << "Пользовательский" << "Пользовательский" << "Пользовательский";
}

void TestPlayerSheetsLogic::presetNames() {
    QFETCH(QString, name);
    QTEST(ps::localizePresetName(name, true), "english");
    QTEST(ps::localizePresetName(name, false), "russian");
}

void TestPlayerSheetsLogic::queueTexts() {
    QCOMPARE(ps::queueCountText(1, true), QStringLiteral("1 track"));
    QCOMPARE(ps::queueCountText(0, true), QStringLiteral("0 tracks"));
    QCOMPARE(ps::queueCountText(3, true), QStringLiteral("3 tracks"));
    // Russian uses one noun form for every count, while English has a singular for exactly 1 and
    // the plural for 0.
    QCOMPARE(ps::queueCountText(1, false), QStringLiteral("1 треков"));
    QCOMPARE(ps::queueCountText(0, false), QStringLiteral("0 треков"));
}

// The target is an index held within 0 to size - 1, so 9 in a list of 4 becomes 3 and -3 becomes
// 0. The result -1 means no move: either the row is dropped on its own place or the source index
// does not exist.
void TestPlayerSheetsLogic::queueDrop_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("target");
    QTest::newRow("down") << 0 << 2 << 4 << 2;
    QTest::newRow("up") << 3 << 1 << 4 << 1;
    QTest::newRow("own place") << 2 << 2 << 4 << -1;
    QTest::newRow("below the end") << 1 << 9 << 4 << 3;
    QTest::newRow("above the top") << 2 << -3 << 4 << 0;
    QTest::newRow("no row") << 5 << 1 << 4 << -1;
}

void TestPlayerSheetsLogic::queueDrop() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, size);
    QTEST(ps::queueDropTarget(from, to, size), "target");
}

namespace {
SoundCloudComment comment(qint64 id, std::optional<qint64> timestamp, const QString& created) {
    SoundCloudComment c;
    c.id = id;
    c.timestamp = timestamp;
    // An empty string leaves createdAt as it was constructed, which gives the sorting a comment
    // without a date.
    if (!created.isEmpty()) c.createdAt = QDateTime::fromString(created, Qt::ISODate);
    return c;
}
QList<qint64> ids(const QList<SoundCloudComment>& list) {
    QList<qint64> out;
    for (const auto& c : list) out << c.id;
    return out;
}
}  // namespace

void TestPlayerSheetsLogic::commentOrder() {
    const QList<SoundCloudComment> loaded{
        comment(1, 130000, "2024-05-01T10:00:00Z"),  // 2:10
        comment(2, std::nullopt, "2024-06-01T10:00:00Z"),
        comment(3, 40000, ""),                       // 0:40, no date
        comment(4, 0, "2024-05-20T10:00:00Z"),       // 0 ms: no chip, but a position
    };
    // By position the order is 0, 40000, 130000 ms and then the comment without one. The
    // parentheses around the list are needed because the macro would otherwise split its arguments
    // at the commas inside the braces.
    QCOMPARE(ids(ps::sortComments(loaded, true)), (QList<qint64>{4, 3, 1, 2}));
    // Newest first: 1 June, 20 May, 1 May, and the comment without a date last.
    QCOMPARE(ids(ps::sortComments(loaded, false)), (QList<qint64>{2, 4, 1, 3}));
    QVERIFY(!loaded[3].formattedTimestamp().has_value());
    QCOMPARE(comment(5, 65000, "").formattedTimestampText(), QStringLiteral("1:05"));
    // Minutes run past 59 here as well: 4500000 / 60000 = 75.
    QCOMPARE(comment(6, 4500000, "").formattedTimestampText(), QStringLiteral("75:00"));
    QCOMPARE(ps::avatarLetter(QStringLiteral("SoundCloud User")), QStringLiteral("S"));
    QCOMPARE(ps::avatarLetter(QStringLiteral("émile")), QStringLiteral("É"));
    QCOMPARE(ps::avatarLetter(QString()), QStringLiteral("?"));
}

void TestPlayerSheetsLogic::recordedCommentsSort() {
    SORVANE_REQUIRE_REAL_FIXTURE(QStringLiteral("soundcloud/track_comments.json"));
    const QJsonObject body = QJsonDocument::fromJson(test::readRealFixture(QStringLiteral("soundcloud/track_comments.json"))).object();
    QList<SoundCloudComment> comments;
    for (const QJsonValue& v : body.value(QStringLiteral("collection")).toArray())
        if (auto c = SoundCloudComment::fromJson(v.toObject())) comments << *c;
    // Entries that do not parse are skipped above, so the list could end up empty. The loops below
    // would then pass without comparing anything.
    QVERIFY(!comments.isEmpty());
    const auto byPosition = ps::sortComments(comments, true);
    // A missing position counts as the largest value, so the check also demands that such comments
    // come after all that have one. Equal neighbours are allowed.
    for (int i = 1; i < byPosition.size(); ++i)
        QVERIFY(byPosition[i - 1].timestamp.value_or(LLONG_MAX) <= byPosition[i].timestamp.value_or(LLONG_MAX));
    const auto newest = ps::sortComments(comments, false);
    for (int i = 1; i < newest.size(); ++i) QVERIFY(newest[i - 1].createdAt >= newest[i].createdAt);
}

void TestPlayerSheetsLogic::downloadTexts_data() {
    QTest::addColumn<int>("active");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("none en") << 0 << true << "All tracks saved for offline";
    QTest::newRow("none ru") << 0 << false << "Все треки сохранены для оффлайна";
    QTest::newRow("one en") << 1 << true << "Downloading 1 track";
    QTest::newRow("one ru") << 1 << false << "Загружается 1 трек";
    QTest::newRow("two en") << 2 << true << "Downloading 2 tracks";
    QTest::newRow("two ru") << 2 << false << "Загружается 2 треков";
}

void TestPlayerSheetsLogic::downloadTexts() {
    QFETCH(int, active);
    QFETCH(bool, english);
    QTEST(ps::downloadSubtitle(active, english), "subtitle");
    // These checks do not depend on the row, so they run in one row only. Wrapping the tag in a
    // QByteArray compares its text; two plain char pointers would compare addresses.
    if (QByteArray(QTest::currentDataTag()) == "one en") {
        // 1572864 bytes are 1.5 * 1024 * 1024. Unlike the subtitle, the footer keeps the plural
        // for a count of 1.
        QCOMPARE(ps::downloadFooter(1, 1572864, true), QStringLiteral("Total downloaded: 1 tracks (1.5 MB)"));
        QCOMPARE(ps::downloadFooter(3, 0, false), QStringLiteral("Всего скачано: 3 треков (0.0 МБ)"));
        // The percentage is cut, not rounded: 94.7 shows as 94%, so 100% appears only when the
        // download is complete.
        QCOMPARE(ps::downloadPercent(0.947), QStringLiteral("94%"));
        QCOMPARE(ps::downloadPercent(0.0), QStringLiteral("0%"));
        QCOMPARE(ps::downloadPercent(1.0), QStringLiteral("100%"));
    }
}

void TestPlayerSheetsLogic::flightPath() {
    const QPointF start(100, 500), end(900, 20);
    QCOMPARE(ps::flightPoint(start, end, 0), start);
    QCOMPARE(ps::flightPoint(start, end, 1), end);
    QCOMPARE(ps::flightPoint(start, end, -1), start);  // clamped
    // Rightwards: P1 = (220, 380), P2 = (700, 50); the midpoint of the curve.
    const QPointF mid = ps::flightPoint(start, end, 0.5);
    // The weights 1/8, 3/8, 3/8, 1/8 are those of a cubic Bezier curve at its middle. They give x
    // = 12.5 + 82.5 + 262.5 + 112.5 = 470, and the next line gives y = 226.25.
    QCOMPARE(mid.x(), 0.125 * 100 + 0.375 * 220 + 0.375 * 700 + 0.125 * 900);
    QCOMPARE(mid.y(), 0.125 * 500 + 0.375 * 380 + 0.375 * 50 + 0.125 * 20);
    // It rises above its start before heading to the target, which it reaches from below and left.
    QVERIFY(ps::flightPoint(start, end, 0.1).y() < start.y());
    const QPointF late = ps::flightPoint(start, end, 0.97);
    QVERIFY(late.x() < end.x());
    QVERIFY(late.y() > end.y());
    // Leftwards the bubble swings beyond the target and comes back.
    const QPointF leftEnd(100, 20);
    double minX = 1e9;
    // Samples 101 points for the leftmost x. A Bezier curve stays within the hull of its control
    // points, so a value below 100 is possible only if a control point lies left of the target.
    for (int i = 0; i <= 100; ++i) minX = std::min(minX, ps::flightPoint(QPointF(900, 500), leftEnd, i / 100.0).x());
    QVERIFY(minX < leftEnd.x());
    // The fallback target is 120 in from the given width, 1120 - 120 = 1000, at a fixed height of
    // 20.
    QCOMPARE(ps::flightFallbackEnd(1120), QPointF(1000, 20));
}

// The scale grows evenly from 0.7 to 1.15 over the first fifth, so 0.1 gives 0.925. From 0.9 it
// shrinks evenly from 0.7 to 0.25: at 0.96 that is 0.7 - 0.6 * 0.45 = 0.43.
void TestPlayerSheetsLogic::flightLooks_data() {
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("opacity");
    QTest::addColumn<bool>("burst");
    QTest::addColumn<bool>("trail");
    QTest::newRow("start") << 0.0 << 0.7 << 1.0 << true << false;
    QTest::newRow("0.1") << 0.1 << 0.925 << 1.0 << true << true;
    QTest::newRow("0.2 full size") << 0.2 << 1.15 << 1.0 << true << true;
    QTest::newRow("0.45 burst over") << 0.45 << 1.15 << 1.0 << false << true;
    QTest::newRow("0.9") << 0.9 << 0.7 << 1.0 << false << true;
    // The opacity of 0.5 here and 0 at the end fit a straight fade that starts at 0.92. The trail
    // is already hidden by this point.
    QTest::newRow("0.96 fading") << 0.96 << 0.43 << 0.5 << false << false;
    QTest::newRow("end") << 1.0 << 0.25 << 0.0 << false << false;
}

void TestPlayerSheetsLogic::flightLooks() {
    QFETCH(double, t);
    QFETCH(double, scale);
    QFETCH(double, opacity);
    // Uses an absolute tolerance because QCOMPARE's relative one for doubles is of no use where 0
    // is expected, as for the opacity in the last row.
    QVERIFY(qAbs(ps::flightScale(t) - scale) < 1e-9);
    QVERIFY(qAbs(ps::flightOpacity(t) - opacity) < 1e-9);
    QTEST(ps::flightBurst(t).visible, "burst");
    QTEST(ps::flightTrailVisible(t), "trail");
    if (t == 0.0) {
        const auto b = ps::flightBurst(0);
        QCOMPARE(b.outerRadius, 25.0);
        QCOMPARE(b.innerRadius, 15.0);
        QCOMPARE(b.outerBorderWidth, 2.0);
        QCOMPARE(ps::easeInOutCubic(0.5), 0.5);
        QCOMPARE(ps::easeInOutCubic(1), 1.0);
    }
}

// Creates a QCoreApplication only, so no display is needed, yet there is still an event loop for
// the timers and waits above.
QTEST_GUILESS_MAIN(TestPlayerSheetsLogic)
#include "tst_player_sheets_logic.moc"
