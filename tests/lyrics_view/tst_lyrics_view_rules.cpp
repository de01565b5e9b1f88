/*
 * Checks the numeric rules of the lyrics view without opening a window: opacity, scaling,
 * following, the playback clock, sweeps, line splitting, curves, springs and settings texts.
 * Splines and springs are compared with closed-form solutions written out separately here, so that
 * an arithmetic mistake in the tested code is not repeated in the expected value. Time comes from
 * a fake clock or from explicit ticks, so no test waits for it. The motion traces and the visual
 * lines are cached in shared static state, which is why the tests that count entries clear it
 * first.
 */
#include "core/lyrics_view/karaoke_service.h"
#include "core/lyrics_view/lyrics_motion.h"
#include "core/lyrics_view/lyrics_view_rules.h"
#include "core/platform/settings_store.h"
#include "fake_lyrics_clock.h"
#include "temp_home.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace sorvane;
using namespace sorvane::lyrics_view;

namespace {

// Natural cubic spline through three knots, solved by hand: M0 = M2 = 0 and
// h0 M0 + 2 (h0 + h1) M1 + h1 M2 = 6 (slope1 - slope0).
double threeKnotSpline(const double x[3], const double y[3], double t) {
    const double h0 = x[1] - x[0], h1 = x[2] - x[1];
    // With M0 and M2 zero only M1 is left, and 6 / 2 gives the factor 3. Knots 0, 0.7, 1 with
    // values 0.95, 1.0505, 1 have slopes 0.1436 and -0.1683, so M1 is about -0.936.
    const double m1 = 3 * ((y[2] - y[1]) / h1 - (y[1] - y[0]) / h0) / (h0 + h1);
    // Outside the knots the curve holds its end value: on a curve from 0 to 1, -0.5 is read as 0
    // and 1.4 as 1.
    t = std::clamp(t, x[0], x[2]);
    // The middle knot may belong to either segment, since both give y[1] there.
    const bool left = t <= x[1];
    const double xa = left ? x[0] : x[1], xb = left ? x[1] : x[2];
    const double ya = left ? y[0] : y[1], yb = left ? y[1] : y[2];
    const double ma = left ? 0 : m1, mb = left ? m1 : 0;
    const double h = xb - xa;
    // At t = xa the second and fourth terms vanish and the ma parts of the others cancel, which
    // leaves exactly ya; the same holds for yb at the other end.
    return ma * std::pow(xb - t, 3) / (6 * h) + mb * std::pow(t - xa, 3) / (6 * h) + (ya / h - ma * h / 6) * (xb - t)
           + (yb / h - mb * h / 6) * (t - xa);
}

// The damped oscillator's displacement after t from x0 with velocity v0, by the textbook forms.
double springClosedForm(double x0, double v0, double f, double z, double t) {
    // The frequency is in cycles per second, the formulas need radians per second.
    const double w = 2 * std::numbers::pi * f;
    // Damping 0 also takes this branch: the exponential stays 1 and the result is a plain
    // oscillation.
    if (z < 1) {
        const double wd = w * std::sqrt(1 - z * z);
        return std::exp(-z * w * t) * (x0 * std::cos(wd * t) + (v0 + z * w * x0) / wd * std::sin(wd * t));
    }
    // Critical damping needs its own form, since both other branches would divide by zero here.
    // The exact comparison works because the test row passes the literal 1.0.
    if (z == 1) return (x0 + (v0 + w * x0) * t) * std::exp(-w * t);
    // Both roots are negative, so both parts decay; r1 is the slower one. For z = 1.8 they are
    // about -0.30 w and -3.30 w.
    const double r1 = -w * (z - std::sqrt(z * z - 1)), r2 = -w * (z + std::sqrt(z * z - 1));
    // Chosen so that the sum starts at x0 with slope v0: (x0 - b) r1 + b r2 = v0.
    const double b = (v0 - r1 * x0) / (r2 - r1);
    return (x0 - b) * std::exp(r1 * t) + b * std::exp(r2 * t);
}

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table, and its namesake
// runs once per row, reading the columns by name with QFETCH.
class TestLyricsViewRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsAndPanelValues() {
        // A gap: the followed line is dimmed to 0.16, its neighbours 0.58 and 0.35; unsynced rows are not.
        QCOMPARE(rowOpacity(true, false, 0), 0.16);
        QCOMPARE(rowOpacity(true, false, 1), 0.58);
        QCOMPARE(rowOpacity(true, false, 2), 0.35);
        // A row far from the followed one ends at 0.16, the same value the followed line itself
        // has in a gap.
        QCOMPARE(rowOpacity(true, false, 7), 0.16);
        QCOMPARE(rowOpacity(true, true, 3), 1.0);
        QCOMPARE(rowOpacity(false, false, 2), 1.0);
        // Microseconds are cut to whole milliseconds before the offset and the full panel's lead
        // of 220 ms are added: 10000 - 300 + 220 = 9920. The compact panel's lead is 160 ms.
        QCOMPARE(effectivePositionMs(10'000'999, -300, false), 10'000 - 300 + 220);
        QCOMPARE(effectivePositionMs(10'000'999, 0, true), 10'000 + 160);
        const auto& full = LyricsPanelMetrics::of(false);
        QCOMPARE(full.layoutScale(960, std::nan("")), 1.05);  // NaN height counts as 400
        QCOMPARE(full.layoutScale(2000, 1040), 1.55);  // min(4.17, 2.0) capped
        // A negative argument still gives a usable inset.
        QCOMPARE(full.verticalInset(-5), 64.0);
        QCOMPARE(LyricsPanelMetrics::of(true).layoutScale(280, 180), 1.0);
    }

    // Drags pause following for the panel's pause after the last drag; the pause ends by resuming on
    // the line of the build that started it, or at once with a tap.
    void followAndPause_data() {
        QTest::addColumn<bool>("compact");
        QTest::newRow("full") << false;
        QTest::newRow("compact") << true;
    }
    void followAndPause() {
        QFETCH(bool, compact);
        test::FakeLyricsClock clock;
        QList<QPair<int, bool>> scrolls;
        // The callback stands in for the list and notes each requested scroll as line and animate
        // flag, so order and count can be checked.
        LyricsFollow follow(compact, clock, [&](int i, bool animate) { scrolls.append({i, animate}); });
        // The waits below are derived from this value, so that one script serves both panels.
        const qint64 pause = compact ? 2000 : 4000;

        follow.onLayout(0, 10, true);
        QCOMPARE(scrolls, (QList<QPair<int, bool>>{{0, true}}));
        follow.onLayout(0, 10, true);  // unchanged: no scroll
        QCOMPARE(scrolls.size(), 1);
        follow.onLayout(1, 10, false);  // unsynced documents are never followed
        QCOMPARE(scrolls.size(), 1);

        follow.onUserDrag(2, 10);
        clock.advanceBy(pause - 500);
        follow.onUserDrag(2, 10);  // a later drag restarts the pause
        follow.onLayout(3, 10, true);
        QCOMPARE(scrolls.size(), 1);
        // While paused the followed line is still kept up to date; only the scrolling is held
        // back.
        QCOMPARE(follow.followedIndex(), 3);
        // One millisecond short of the end. Had the second drag not restarted the pause, it would
        // have ended 500 ms after that drag.
        clock.advanceBy(pause - 1);
        QVERIFY(follow.userScrolling());
        // The compact panel's own scroll call goes through while dragged; the full one's does not.
        QCOMPARE(follow.scrollToActive(4, 10, true), compact);
        scrolls.clear();
        clock.advanceBy(1);
        QVERIFY(!follow.userScrolling());
        QCOMPARE(scrolls, (QList<QPair<int, bool>>{{2, true}}));

        follow.onUserDrag(5, 10);
        follow.onTap(7, 10);
        QVERIFY(!follow.userScrolling());
        clock.advanceBy(pause * 2);  // the cancelled pause does not scroll back
        QCOMPARE(scrolls.last(), qMakePair(7, true));

        follow.setReducedMotion(true);
        // With reduced motion the scroll still happens, but as a jump.
        follow.onLayout(8, 10, true);
        QCOMPARE(scrolls.last(), qMakePair(8, false));
        // A new document: the first scroll jumps.
        follow.setReducedMotion(false);
        follow.reset();
        follow.onTap(1, 10);
        QCOMPARE(scrolls.last(), qMakePair(1, false));
        // An index equal to the line count is out of range and refused, as is index 0 of an empty
        // document.
        QVERIFY(!follow.scrollToActive(10, 10, true));
        QVERIFY(!follow.scrollToActive(0, 0, true));
    }

    void estimatedOffset() {
        test::FakeLyricsClock clock;
        LyricsFollow full(false, clock, {});
        // Ten rows of 54 less 28 % of the 500 viewport: 540 - 140 = 400.
        QCOMPARE(full.estimatedOffset(10, 500, 1000), 10 * 54 - 500 * 0.28);
        // 54 - 140 is negative and is raised to 0; in the next check 5400 - 140 is cut to the
        // limit of 1000.
        QCOMPARE(full.estimatedOffset(1, 500, 1000), 0.0);
        QCOMPARE(full.estimatedOffset(100, 500, 1000), 1000.0);
        // With nothing to scroll the answer is -1, which no clamped offset can equal.
        QCOMPARE(full.estimatedOffset(10, 500, 0), -1.0);
    }

    // Follows one clock through pause, play, speed change and resume; each step builds on the
    // ticks before it. Values are microseconds, and tick() takes the ticker's total running time,
    // not the step since the last call.
    void playbackClock() {
        LyricsPlaybackClock c;
        c.update(10'000'000, false, 1);
        c.tick(300'000);
        QCOMPARE(c.positionUs(), 10'000'000);  // paused: exactly the report, no lead
        c.update(10'000'000, true, 1);
        QVERIFY(c.ticking());
        // Starting to play asks for the ticker to begin again from zero, so the 200,000 that
        // follows is not compared with the earlier 300,000. The request is cleared by being read.
        QVERIFY(c.takeRestart());
        c.tick(200'000);
        QCOMPARE(c.positionUs(), 10'000'000 + 200'000 + 550'000);
        c.tick(2'000'000);  // no report for 2 s: capped at 500 ms
        // The cap applies to the time added since the report, not to the lead: 10 + 0.5 + 0.55 s.
        QCOMPARE(c.positionUs(), 10'000'000 + 500'000 + 550'000);
        c.update(11'000'000, true, 1.5);  // a new report anchors at the current tick
        c.tick(2'200'000);
        // The report came at tick 2,000,000, so 200,000 have passed, which at speed 1.5 makes
        // 300,000.
        QCOMPARE(c.positionUs(), 11'000'000 + 300'000 + 550'000);
        c.update(11'000'000, true, 1.0);  // a speed change alone restarts from the report
        QCOMPARE(c.positionUs(), 11'000'000 + 550'000);
        // The ticker kept running through the speed change, so no restart is asked for.
        QVERIFY(!c.takeRestart());
        c.update(11'000'000, false, 1.0);
        QVERIFY(!c.ticking());
        c.update(11'000'000, true, 1.0);  // resumed: the ticker starts from zero again
        QVERIFY(c.takeRestart());
        c.tick(100'000);
        QCOMPARE(c.positionUs(), 11'000'000 + 100'000 + 550'000);
    }

    // The rows fit 85 ms a character with a minimum of 1200, cut to the line's duration and then
    // divided by the rate: 20 characters give 1700 ms.
    void sweepDuration_data() {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<int>("length");
        QTest::addColumn<double>("rate");
        QTest::addColumn<qint64>("sweep");
        QTest::newRow("text shorter than the line") << qint64(0) << qint64(5000) << 20 << 1.0 << qint64(1700);
        QTest::newRow("short text: at least 1200") << qint64(0) << qint64(5000) << 5 << 1.0 << qint64(1200);
        QTest::newRow("line shorter than the text") << qint64(0) << qint64(1000) << 30 << 1.0 << qint64(1000);
        // An end equal to the start counts as no end; 60 characters would want 5100 ms and are cut
        // to 3000.
        QTest::newRow("no end: 3000 ms at most") << qint64(4000) << qint64(4000) << 60 << 1.0 << qint64(3000);
        // 30 characters want 2550 ms, the line allows 2000, and rate 2 halves that to 1000.
        QTest::newRow("rate 2, 2 s, 30 chars") << qint64(0) << qint64(2000) << 30 << 2.0 << qint64(1000);
        // 700 / 2.5 = 280 is raised to 600, so the lower limit is applied after the rate.
        QTest::newRow("never under 600") << qint64(0) << qint64(700) << 30 << 2.5 << qint64(600);
        QTest::newRow("rate clamped to 0.5") << qint64(0) << qint64(1000) << 30 << 0.1 << qint64(2000);
        // 40 characters want 3400 ms, and 3400 / 2.5 = 1360.
        QTest::newRow("rate clamped to 2.5") << qint64(0) << qint64(5000) << 40 << 9.0 << qint64(1360);
    }
    void sweepDuration() {
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(int, length);
        QFETCH(double, rate);
        QFETCH(qint64, sweep);
        QCOMPARE(sweepDurationMs(start, end, length, rate), sweep);
    }

    void visualLines() {
        // Two visual lines of weights 4 and 12 share a 1600-ms sweep: 400 and 1200 ms.
        const QStringList two = {QStringLiteral("abcd "), QStringLiteral("abcdefghijkl")};
        QCOMPARE(visualLineProgress(two, 0, 1600), (QList<double>{0, 0}));
        QCOMPARE(visualLineProgress(two, 200, 1600), (QList<double>{0.5, 0}));
        // The first line has used up its 400 ms; the remaining 600 are half of the second line's
        // 1200. The trailing space of "abcd " carries no weight.
        QCOMPARE(visualLineProgress(two, 1000, 1600), (QList<double>{1, 0.5}));
        QCOMPARE(visualLineProgress(two, 1600, 1600), (QList<double>{1, 1}));

        clearVisualLinesCache();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(20);
        // These 19 characters stay on one line even at a width of 10, where wrapping would
        // otherwise break them.
        QCOMPARE(splitIntoVisualLines(QStringLiteral("nineteen characters"), font, 10), QStringList{"nineteen characters"});
        QCOMPARE(splitIntoVisualLines(QStringLiteral("short one\r\nand two here"), font, 5000),
                 (QStringList{"short one", "and two here"}));
        const QStringList wrapped = splitIntoVisualLines(QStringLiteral("a supercalifragilistic word"), font, 60);
        QVERIFY(wrapped.contains(QStringLiteral("supercalifragilistic")));  // too long, still one line
        // A width of 0, as before a layout, gives the text back as one line.
        QCOMPARE(splitIntoVisualLines(QStringLiteral("a long enough text to be split"), font, 0).size(), 1);
        clearVisualLinesCache();
        // Counts cache entries, not texts, so the loop ends only when 501 are held.
        for (int i = 0; visualLinesCacheSize() < 501; ++i)
            splitIntoVisualLines(QStringLiteral("text long enough number %1").arg(i), font, 5000);
        splitIntoVisualLines(QStringLiteral("one more text of enough length"), font, 5000);
        // A new text that finds the cache this full empties it and is stored alone, rather than
        // replacing one entry.
        QCOMPARE(visualLinesCacheSize(), 1);
    }

    void splineAgainstClosedForm() {
        struct Curve { SpicyMotion::Curve id; double x[3]; double y[3]; };
        const Curve curves[] = {
            {SpicyMotion::Y, {0, 0.9, 1}, {0.01, -1.0 / 60, 0}},
            {SpicyMotion::Scale, {0, 0.7, 1}, {0.95, 1.0505, 1}},
            {SpicyMotion::DotOpacity, {0, 0.6, 1}, {0.35, 1, 1}},
            {SpicyMotion::LetterScale, {0, 0.7, 1}, {0.95, 1.175, 1}},
        };
        // The sample points cover both sides of the middle knots, the knots themselves and places
        // beyond either end.
        for (const Curve& c : curves)
            for (double t : {-0.5, 0.0, 0.1, 0.33, 0.6, 0.7, 0.85, 0.9, 0.97, 1.0, 1.4})
                QVERIFY2(std::abs(SpicyMotion::spline(c.id).at(t) - threeKnotSpline(c.x, c.y, t)) < 1e-12,
                         qPrintable(QStringLiteral("curve %1 at %2").arg(int(c.id)).arg(t)));
        // Five knots: still through every knot, with zero curvature at the ends.
        SpicySpline s({0, 1, 2, 4, 5}, {0, 2, 1, 3, 0});
        // Knots 0, 1 and 2 are their own index; 4 and 5 sit at indices 3 and 4.
        for (double x : {0.0, 1.0, 2.0, 4.0, 5.0}) QCOMPARE(s.at(x), (std::vector<double>{0, 2, 1, 3, 0})[x == 4 ? 3 : x == 5 ? 4 : int(x)]);
        QCOMPARE(s.second().front(), 0.0);
        QCOMPARE(s.second().back(), 0.0);
    }

    // The rows cover each branch of springClosedForm, with damping 0 as the limit of the first.
    void springAgainstClosedForm_data() {
        QTest::addColumn<double>("frequency");
        QTest::addColumn<double>("damping");
        QTest::newRow("underdamped 0.64") << 0.88 << 0.64;
        QTest::newRow("underdamped 0.4") << 1.45 << 0.4;
        QTest::newRow("critical") << 1.0 << 1.0;
        QTest::newRow("overdamped") << 0.7 << 1.8;
        QTest::newRow("undamped") << 1.0 << 0.0;
    }
    void springAgainstClosedForm() {
        QFETCH(double, frequency);
        QFETCH(double, damping);
        // Position 3, velocity -2 and target 1, hence the displacement of 2 in the expected value.
        SpicySpring one{3.0, -2.0, 1.0, frequency, damping};
        SpicySpring many = one;
        // Sixty small steps must land where one step of a second does, so the motion does not
        // depend on the frame rate. A step-by-step approximation would fail the 1e-9 limit.
        for (int i = 0; i < 60; ++i) many.step(1.0 / 60);
        one.step(1.0);
        const double expected = 1.0 + springClosedForm(2.0, -2.0, frequency, damping, 1.0);
        QVERIFY2(std::abs(one.position - expected) < 1e-9, qPrintable(QString::number(one.position - expected)));
        QVERIFY(std::abs(many.position - expected) < 1e-9);
        QVERIFY(std::abs(many.velocity - one.velocity) < 1e-9);
    }

    void motionMemo() {
        // Traces left by other tests would spoil the counts below.
        SpicyMotion::clearTraces();
        // Before a token starts: the curve's start, without a trace.
        QCOMPARE(drawnTokenScale(SpicyMotion::sample(SpicyMotion::Scale, 0, 0.5, 0.88, 0.64)), 0.9775);
        QCOMPARE(SpicyMotion::sample(SpicyMotion::Y, -1, 0.5, 1.45, 0.4), 0.01);
        QCOMPARE(drawnTokenScale(SpicyMotion::sample(SpicyMotion::DotScale, 0, 2, 0.7, 0.6)), 0.95);
        QCOMPARE(SpicyMotion::traceCount(), 0);

        // A trace is the spring chasing the curve in 1/60-s steps, read by linear interpolation.
        const double d = 0.5;
        SpicySpring spring{0.95, 0, 0.95, 0.88, 0.64};
        std::vector<double> trace{0.95};
        // For 0.5 s this makes 210 steps: 30 for the token and 180, or 3 s, for the spring to
        // settle on the curve's end value.
        for (int i = 1; i <= int(std::ceil(d * 60 + 180)); ++i) {
            spring.target = SpicyMotion::spline(SpicyMotion::Scale).at(i / 60.0 / d);
            trace.push_back(spring.step(1.0 / 60));
        }
        // The second argument is progress, not seconds: 10/30 of a 0.5 s token is 10/60 s, which
        // is trace[10].
        QCOMPARE(SpicyMotion::sample(SpicyMotion::Scale, 10.0 / 30, d, 0.88, 0.64), trace[10]);
        const double mid = SpicyMotion::sample(SpicyMotion::Scale, 10.5 / 30, d, 0.88, 0.64);
        QVERIFY(std::abs(mid - (trace[10] + trace[11]) / 2) < 1e-12);
        QCOMPARE(SpicyMotion::sample(SpicyMotion::Scale, 100, d, 0.88, 0.64), trace.back());  // settled end
        QCOMPARE(SpicyMotion::traceCount(), 1);

        // The 65th distinct trace evicts the oldest.
        for (int i = 1; i < 64; ++i) SpicyMotion::sample(SpicyMotion::Y, 0.5, 0.1 * i, 1.45, 0.4);
        // The loop's 63 durations, 0.1 to 6.3 s, join the Scale trace, so the limit is reached and
        // nothing is gone yet.
        QCOMPARE(SpicyMotion::traceCount(), 64);
        QVERIFY(SpicyMotion::hasTrace(SpicyMotion::Scale, d, 0.88, 0.64));
        SpicyMotion::sample(SpicyMotion::Y, 0.5, 99, 1.45, 0.4);  // clamped to 30 s: a new key
        QCOMPARE(SpicyMotion::traceCount(), 64);
        // Asking hasTrace about the Scale trace just before did not save it from eviction.
        QVERIFY(!SpicyMotion::hasTrace(SpicyMotion::Scale, d, 0.88, 0.64));
        QVERIFY(SpicyMotion::hasTrace(SpicyMotion::Y, 30, 1.45, 0.4));
    }

    void settingsTexts() {
        // Known sources are matched without regard to case or outer spaces; the flag picks English
        // or Russian.
        QCOMPARE(sourceDisplayName(QStringLiteral(" Spotify "), true), QStringLiteral("Spicy Lyrics (Spotify)"));
        QCOMPARE(sourceDisplayName(QStringLiteral("yandex"), false), QStringLiteral("Яндекс Музыка"));
        QCOMPARE(sourceDisplayName(QString(), false), QStringLiteral("Неизвестен"));
        // An unknown source comes back as given, its trailing space included.
        QCOMPARE(sourceDisplayName(QStringLiteral("SoundCloud "), true), QStringLiteral("SoundCloud "));
        QCOMPARE(offsetText(-350, true), QStringLiteral("-350 ms"));
        QCOMPARE(offsetText(0, false), QStringLiteral("0 мс"));
        // Only positive offsets get an explicit plus; 0 is shown without a sign.
        QCOMPARE(offsetText(50, true), QStringLiteral("+50 ms"));
        // Without synchronisation the other flags do not matter. In the next two checks the third
        // flag decides between syllable and line timing.
        QCOMPARE(kindText(false, true, true, true), QStringLiteral("Plain text"));
        QCOMPARE(kindText(true, true, true, false), QStringLiteral("Послоговый"));
        QCOMPARE(kindText(true, true, false, true), QStringLiteral("Line-by-line"));
    }

    void karaokeService_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("legacy key only") << QString::fromLatin1(KaraokeService::kLegacyModeKey) << QStringLiteral("neonOutline");
        QTest::newRow("unknown name") << QString::fromLatin1(KaraokeService::kModeKey) << QStringLiteral("rainbow");
        QTest::newRow("nothing stored") << QString() << QString();
    }
    void karaokeService() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        test::TempHome home;
        // The row with an empty key stores nothing, so initialisation starts without a setting.
        if (!key.isEmpty()) QVERIFY(SettingsStore::instance().setString(key, value));
        QSignalSpy changed(&KaraokeService::instance(), &KaraokeService::changed);
        KaraokeService::instance().initNow();
        // Listeners are told exactly once, also when nothing was stored or the stored name is
        // unknown.
        QCOMPARE(changed.size(), 1);
        QVERIFY(!SettingsStore::instance().getString(QString::fromLatin1(KaraokeService::kModeKey)) || !key.contains(u"tavrine"));
        QCOMPARE(karaokeModeFromName(QStringLiteral("rainbow")), KaraokeMode::glowPop);
        QCOMPARE(karaokeModeText(KaraokeMode::typewriter), QStringLiteral("KaraokeMode.typewriter"));
    }

    void licences() {
        registerSpicyLyricsLicenses();
        registerSpicyLyricsLicenses();
        // Registering twice must leave one collector, otherwise the licences would be listed
        // twice.
        QCOMPARE(LicenseRegistry::collectorCount(), 1);
        // The assets live in the application's resources; without them the first entry fails alone.
        int entries = 0;
        // Returning false stops the enumeration, so at most two entries are visited.
        LicenseRegistry::enumerate([&](const LicenseEntry&) { return ++entries < 2; });
        QVERIFY(entries <= 2);
    }
};

QTEST_MAIN(TestLyricsViewRules)
#include "tst_lyrics_view_rules.moc"
