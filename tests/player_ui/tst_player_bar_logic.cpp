// The player bar's logic: the swipe decision and its slides, the seek rules of the three sliders,
// the wave painter's geometry, and that position updates reach only the progress watch.
#include "loopback_http_server.h"
#include "player_test_util.h"
#include "temp_home.h"

#include "core/player_ui/mini_download_state.h"
#include "core/player_ui/playback_progress.h"
#include "core/player_ui/player_bar_actions.h"
#include "core/player_ui/player_chrome.h"
#include "core/player_ui/seek_gesture.h"
#include "core/player_ui/seek_math.h"
#include "core/player_ui/swipe_controller.h"
#include "core/storage/favorites_manager.h"
#include "core/storage/offline_manager.h"

#include <QCoroTask>
#include <QFile>

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using namespace sorvane;
using namespace sorvane::player_ui;
using Decision = SwipeController::Decision;

namespace {

// Hands out one fixed address for whatever track is asked about, so the real download code runs
// unchanged but fetches from the test's own local server.
class LoopbackStreams : public OfflineStreamResolver {
public:
    explicit LoopbackStreams(QString url) : m_url(std::move(url)) {}
    QCoro::Task<std::optional<OfflineStream>> resolveForDownload(const Track&) override {
        // There is nothing to wait for, so the coroutine ends at once. The address is copied into
        // the result, and the second member stays empty.
        co_return OfflineStream{m_url, {}};
    }
    QString m_url;
};

}  // namespace

// Test data columns carry these enums as Qt metatypes. The macro specialises a template, so it has
// to stand outside the anonymous namespace, use the full names, and come before the first
// addColumn that needs it.
Q_DECLARE_METATYPE(sorvane::SwipeController::Decision)
Q_DECLARE_METATYPE(sorvane::SeekGesture::Kind)

class TestPlayerBarLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---------------------------------------------------------------- swipe

    void swipeDecision_data() {
        // The rows fix both the limits and their order. Offset and velocity each have a limit that
        // must be passed, not just met (40 px and 260 px/s), and the left side wins when the two
        // disagree: +50 with -300 goes left by velocity, -50 with +300 goes left by offset.
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<Decision>("decision");
        QTest::newRow("slow release at -41") << -41.0 << 0.0 << Decision::SwipeLeft;
        // Both values point left but neither passes its own limit. They are judged apart and never
        // added up, so the panel snaps back.
        QTest::newRow("slow release at -39") << -39.0 << -200.0 << Decision::SnapBack;
        QTest::newRow("exactly -40 stays") << -40.0 << 0.0 << Decision::SnapBack;
        QTest::newRow("exactly +40 stays") << 40.0 << 0.0 << Decision::SnapBack;
        QTest::newRow("slow release at +41") << 41.0 << 0.0 << Decision::SwipeRight;
        QTest::newRow("left fling after a few pixels") << 3.0 << -261.0 << Decision::SwipeLeft;
        QTest::newRow("right fling after a few pixels") << -3.0 << 261.0 << Decision::SwipeRight;
        QTest::newRow("exactly 260 px/s stays") << 0.0 << 260.0 << Decision::SnapBack;
        QTest::newRow("+50 with a left fling goes left") << 50.0 << -300.0 << Decision::SwipeLeft;
        QTest::newRow("-50 with a right fling goes left") << -50.0 << 300.0 << Decision::SwipeLeft;
        QTest::newRow("rest") << 0.0 << 0.0 << Decision::SnapBack;
    }
    void swipeDecision() {
        QFETCH(double, offset);
        QFETCH(double, velocity);
        // Reading the column as Decision works only while the type here is the same as the one
        // given to addColumn; QFETCH stops the test on a mismatch.
        QFETCH(Decision, decision);
        QCOMPARE(SwipeController::decide(offset, velocity), decision);
    }

    // The panel lags the pointer; a release past the threshold slides out to the travel, runs the
    // action once, then slides in from the other edge.
    void swipeSlidesOutActsAndSlidesBackIn_data() {
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<double>("pointerDx");
        QTest::addColumn<bool>("left");
        QTest::addColumn<double>("travel");
        // The pointer distance is chosen just past the limit once damped: -43.2 * 0.95 = -41.04,
        // which is beyond -40. With a smaller drag the zero velocity release below would snap back
        // and no action would come.
        QTest::newRow("left in a 900 px window") << 900.0 << -43.2 << true << 900.0;
        // A width of 0 stands for an unknown window, and the slide then uses a travel of 350 px.
        // The drag still passes the limit: 60 * 0.95 = 57.
        QTest::newRow("right without a window size") << 0.0 << 60.0 << false << 350.0;
    }
    void swipeSlidesOutActsAndSlidesBackIn() {
        QFETCH(double, windowWidth);
        QFETCH(double, pointerDx);
        QFETCH(bool, left);
        QFETCH(double, travel);
        SwipeController swipe;
        swipe.setWindowWidth(windowWidth);
        QSignalSpy lefts(&swipe, &SwipeController::swipedLeft);
        QSignalSpy rights(&swipe, &SwipeController::swipedRight);
        // Keeps every announced offset in order, because the jump from one edge to the other is
        // over too quickly to be polled from outside.
        QList<double> offsets;
        connect(&swipe, &SwipeController::offsetChanged, this, [&] { offsets << swipe.offset(); });

        swipe.dragUpdate(-100);  // not dragging: ignored
        QCOMPARE(swipe.offset(), 0.0);
        swipe.dragStart();
        // Two half moves show that the argument is the movement since the last update, not the
        // distance from the start: the damped halves must add up to 0.95 * pointerDx.
        swipe.dragUpdate(pointerDx / 2);
        swipe.dragUpdate(pointerDx / 2);
        QVERIFY(std::abs(swipe.offset() - 0.95 * pointerDx) < 1e-9);
        // Zero velocity leaves the decision to the distance alone.
        swipe.dragEnd(0);
        QVERIFY(!swipe.dragging());
        QVERIFY(swipe.animating());
        // Waiting on the sum ends the wait for a swipe to either side, so a wrong direction fails
        // at the next check instead of running into the timeout.
        QTRY_COMPARE_WITH_TIMEOUT(lefts.count() + rights.count(), 1, 2000);
        QCOMPARE(lefts.count(), left ? 1 : 0);
        QTRY_VERIFY_WITH_TIMEOUT(!swipe.animating(), 2000);
        QCOMPARE(swipe.offset(), 0.0);
        // Out to the travel on the swipe's side, then in from the opposite side.
        const double outEnd = left ? -travel : travel;
        // The search is for the exact number, so the exit has to announce the travel itself as its
        // last value and not a value close to it.
        const qsizetype outAt = offsets.indexOf(outEnd);
        QVERIFY2(outAt >= 0, "the exit reaches the travel");
        // The very next offset must be the opposite edge, for example -900 followed directly by
        // +900. A value in between would show the panel running back across the window.
        QCOMPARE(offsets.value(outAt + 1), -outEnd);
        // A second action could only show up later, so the event loop runs on for a while before
        // the count is read again.
        QTest::qWait(300);
        QCOMPARE(lefts.count() + rights.count(), 1);
    }

    void snapBackRunsNoAction() {
        SwipeController swipe;
        QSignalSpy lefts(&swipe, &SwipeController::swipedLeft);
        swipe.dragStart();
        swipe.dragUpdate(-41.0);  // -38.95 after the drag factor
        // The raw -41 px would pass the 40 px limit; the damped -38.95 px does not, and -200 px/s
        // is under the velocity limit too. The decision therefore has to use the offset as shown,
        // not the pointer's distance.
        swipe.dragEnd(-200);
        QTRY_VERIFY_WITH_TIMEOUT(!swipe.animating(), 2000);
        QCOMPARE(swipe.offset(), 0.0);
        QCOMPARE(lefts.count(), 0);
    }

    void dragStartDuringExitCancelsTheAction() {
        SwipeController swipe;
        swipe.setWindowWidth(1000);
        QSignalSpy lefts(&swipe, &SwipeController::swipedLeft);
        QSignalSpy rights(&swipe, &SwipeController::swipedRight);
        swipe.dragStart();
        swipe.dragUpdate(-10);
        // The offset is only -9.5 px here, so it is the velocity that starts the exit.
        swipe.dragEnd(-900);
        // The pause has to end inside the exit: late enough for the panel to have moved, early
        // enough that the action has not run. The two checks after it confirm that the slide is
        // still under way and past the -9.5 px of the release.
        QTest::qWait(90);
        QVERIFY(swipe.animating());
        const double caught = swipe.offset();
        QVERIFY(caught < -9.5);
        swipe.dragStart();
        QVERIFY(!swipe.animating());
        // Gives an action that was still waiting for the end of the exit time to appear before the
        // counts are read.
        QTest::qWait(500);
        QCOMPARE(lefts.count() + rights.count(), 0);
        // The panel stays where the finger takes it.
        QCOMPARE(swipe.offset(), caught);
        swipe.dragUpdate(20);
        // The new drag adds to the offset where the slide was caught, damped as before: 20 * 0.95
        // = 19.
        QCOMPARE(swipe.offset(), caught + 19.0);
    }

    void dragStartDuringEntryKeepsTheOneAction() {
        SwipeController swipe;
        swipe.setWindowWidth(600);
        QSignalSpy lefts(&swipe, &SwipeController::swipedLeft);
        swipe.dragStart();
        // No movement at all before the release: velocity alone is enough for a swipe.
        swipe.dragEnd(-400);
        QTRY_COMPARE_WITH_TIMEOUT(lefts.count(), 1, 2000);
        // The action has run, so the panel is now sliding in. The short pause catches it on the
        // way, before the entry has ended.
        QTest::qWait(60);
        QVERIFY(swipe.animating());
        swipe.dragStart();
        swipe.dragEnd(0);  // snaps back from wherever the entry was stopped
        QTRY_VERIFY_WITH_TIMEOUT(!swipe.animating(), 2000);
        QCOMPARE(swipe.offset(), 0.0);
        // Stopping the entry must neither repeat the action nor keep the panel away from its
        // resting place.
        QCOMPARE(lefts.count(), 1);
    }

    void removalDuringExitRunsNothing() {
        // Lives on the heap so that it can be deleted in the middle of its exit. The counter
        // belongs to the test and outlives it.
        auto* swipe = new SwipeController;
        int actions = 0;
        connect(swipe, &SwipeController::swipedLeft, this, [&] { ++actions; });
        swipe->dragStart();
        swipe->dragEnd(-500);
        QTest::qWait(50);
        delete swipe;
        // Runs the event loop well past the deletion, so that anything the exit had left scheduled
        // would get its turn and be counted.
        QTest::qWait(400);
        QCOMPARE(actions, 0);
    }

    // ---------------------------------------------------------------- seek arithmetic

    void seekTargets_data() {
        // The same fraction gives two targets: the bar cuts to whole milliseconds, the timeline
        // rounds. Half of 3001 ms is 1500.5, so 1500 for the bar and 1501 for the timeline.
        QTest::addColumn<double>("fraction");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("bar");
        QTest::addColumn<qint64>("timeline");
        QTest::newRow("half of 3001 ms") << 0.5 << qint64(3001) << qint64(1500) << qint64(1501);
        QTest::newRow("just under the end") << 0.9999 << qint64(1000) << qint64(999) << qint64(1000);
        QTest::newRow("a third") << 1.0 / 3 << qint64(200000) << qint64(66666) << qint64(66667);
        QTest::newRow("the end") << 1.0 << qint64(183250) << qint64(183250) << qint64(183250);
        QTest::newRow("the start") << 0.0 << qint64(183250) << qint64(0) << qint64(0);
        // Without a known duration each target is the start, whatever the fraction.
        QTest::newRow("unknown duration") << 0.7 << qint64(0) << qint64(0) << qint64(0);
    }
    void seekTargets() {
        QFETCH(double, fraction);
        QFETCH(qint64, duration);
        QFETCH(qint64, bar);
        QFETCH(qint64, timeline);
        QCOMPARE(barSeekTargetMs(fraction, duration), bar);
        QCOMPARE(timelineSeekTargetMs(fraction, duration), timeline);
    }

    void progressAndTimes() {
        // A duration of zero gives 0 and is not divided by; a position past the end is held at 1.
        QCOMPARE(progressOf(500, 0), 0.0);
        QCOMPARE(progressOf(1500, 3000), 0.5);
        QCOMPARE(progressOf(5000, 3000), 1.0);
        QCOMPARE(formatDuration(0), QStringLiteral("0:00"));
        // Negative times read as zero. Seconds are cut, not rounded, so 999 ms is still 0:00, and
        // minutes run on past the hour: 4500 s is 75:00.
        QCOMPARE(formatDuration(-20), QStringLiteral("0:00"));
        QCOMPARE(formatDuration(999), QStringLiteral("0:00"));
        QCOMPARE(formatDuration(185000), QStringLiteral("3:05"));
        QCOMPARE(formatDuration(4500000), QStringLiteral("75:00"));
    }

    void sliderChoiceByStyle_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("touchHeight");
        QTest::newRow("thin") << "thin" << "studio" << 10.0;
        QTest::newRow("normal") << "normal" << "studio" << 18.0;
        QTest::newRow("smooth") << "smooth" << "studio" << 16.0;
        // A style that is not known falls back to the studio slider with a touch height of 16, the
        // same as smooth.
        QTest::newRow("unknown") << "retro" << "studio" << 16.0;
        QTest::newRow("wave") << "wave" << "wave" << 16.0;
        QTest::newRow("capsule") << "capsule" << "capsule" << 16.0;
    }
    void sliderChoiceByStyle() {
        QFETCH(QString, style);
        QFETCH(QString, kind);
        QFETCH(double, touchHeight);
        QCOMPARE(progressControlKind(style), kind);
        QCOMPARE(studioTouchHeight(style), touchHeight);
    }

    // Taps and drags of each slider: the fractions reported and when.
    void gestures_data() {
        // All three kinds run through the same script below, so whatever it expects is behaviour
        // they share.
        QTest::addColumn<SeekGesture::Kind>("kind");
        QTest::newRow("studio") << SeekGesture::Kind::Studio;
        QTest::newRow("capsule") << SeekGesture::Kind::Capsule;
        QTest::newRow("wave") << SeekGesture::Kind::Wave;
    }
    void gestures() {
        QFETCH(SeekGesture::Kind, kind);
        SeekGesture g;
        g.setKind(kind);
        QList<double> seeks;
        connect(&g, &SeekGesture::seekRequested, this, [&](double f) { seeks << f; });

        // Taps report at once, as the pointer's x over the width, held to 0..1: -5 / 200 becomes
        // 0, 250 / 200 becomes 1, and 50 / 200 is 0.25.
        g.tapDown(-5, 200);
        g.tapDown(250, 200);
        g.tapDown(50, 200);
        g.tapDown(50, 0);  // no width: ignored
        QCOMPARE(seeks, (QList<double>{0.0, 1.0, 0.25}));
        QVERIFY(!g.hasPending());

        seeks.clear();
        g.dragStart(20, 200);
        g.dragUpdate(120, 200);
        g.dragUpdate(-40, 200);
        g.dragUpdate(300, 200);
        // While dragging, the fraction is only held back as pending; one seek goes out at the end,
        // with the last value. That is 300 / 200, held to 1.0.
        QVERIFY(seeks.isEmpty());
        QVERIFY(g.hasPending());
        QCOMPARE(g.shown(0.1), 1.0);  // the thumb follows the pointer
        g.dragEnd();
        QCOMPARE(seeks, (QList<double>{1.0}));
        // With the pending value gone, the shown fraction is again the playback fraction passed
        // in.
        QCOMPARE(g.shown(0.1), 0.1);

        seeks.clear();
        g.dragStart(20, 200);
        g.dragUpdate(150, 200);
        g.dragCancel();
        QVERIFY(seeks.isEmpty());
        QVERIFY(!g.hasPending());
        QVERIFY(!g.dragging());
        QCOMPARE(g.shown(0.4), 0.4);
        // An end that arrives after a cancel must not report the dropped 150 / 200 = 0.75.
        g.dragEnd();
        QVERIFY(seeks.isEmpty());
    }

    void capsuleTapLeavesTheDragAlone() {
        SeekGesture g;
        g.setKind(SeekGesture::Kind::Capsule);
        QList<double> seeks;
        connect(&g, &SeekGesture::seekRequested, this, [&](double f) { seeks << f; });
        // Leaves 100 / 200 = 0.5 pending. The tap that follows reports its own 20 / 200 = 0.1 and
        // must not touch that value or end the drag.
        g.dragStart(100, 200);
        g.tapDown(20, 200);
        QCOMPARE(seeks, (QList<double>{0.1}));
        QVERIFY(g.dragging());
        QCOMPARE(g.pendingFraction(), 0.5);
        // A start without a width is ignored, so the earlier pending fraction survives.
        g.dragStart(10, 0);
        QCOMPARE(g.pendingFraction(), 0.5);
    }

    void sliderGeometry() {
        // The studio thumb stays on the track: at 100 % its right edge touches the end.
        QCOMPARE(studioThumbLeft(1.0, 300, 12) + 12, 300.0);
        QCOMPARE(studioThumbLeft(0.0, 300, 12), 0.0);
        // In the middle the 8 px thumb is centred on 150, which puts its left edge at 146.
        QCOMPARE(studioThumbLeft(0.5, 300, 8), 146.0);
        // The capsule's edge mark hides within 6 px of either end.
        QVERIFY(!capsuleEdgeMarkVisible(6, 300));
        // The limits themselves still hide the mark: on a width of 300 it shows only above 6 and
        // below 294.
        QVERIFY(capsuleEdgeMarkVisible(6.5, 300));
        QVERIFY(!capsuleEdgeMarkVisible(294, 300));
        // Marks keep inside the rounded ends: no inset along the straight part, the whole radius at
        // the very end, and the circle's own inset in between (34 px high: radius 17).
        QCOMPARE(capsuleEndInset(17, 20, 300, 34), 0.0);
        // The right end curves from 300 - 17 = 283 on, so a mark whose right edge is exactly there
        // still needs no inset.
        QCOMPARE(capsuleEndInset(280, 283, 300, 34), 0.0);
        QCOMPARE(capsuleEndInset(0, 3, 300, 34), 17.0);
        QCOMPARE(capsuleEndInset(297, 300, 300, 34), 17.0);
        // The mark's outer edge decides. At x = 4 it is 13 px from the circle's centre at 17,
        // giving 17 - sqrt(289 - 169), about 6.05. On the right the outer edge 293 is 10 px from
        // the centre at 283, giving about 3.25.
        QCOMPARE(capsuleEndInset(4, 7, 300, 34), 17.0 - std::sqrt(17.0 * 17.0 - 13.0 * 13.0));
        QCOMPARE(capsuleEndInset(290, 293, 300, 34), 17.0 - std::sqrt(17.0 * 17.0 - 10.0 * 10.0));
        QCOMPARE(capsuleShownFraction(0.6, 0.5), 0.3);
        QCOMPARE(capsuleShownFraction(0.6, 1.0), 0.6);
        QCOMPARE(capsuleHoverBubbleLeft(0.0, 300), 0.0);
        // The bubble stops 48 px before the end, and halfway its left edge is at 150 - 24 = 126,
        // so a 48 px bubble stays inside the capsule.
        QCOMPARE(capsuleHoverBubbleLeft(1.0, 300), 252.0);
        QCOMPARE(capsuleHoverBubbleLeft(0.5, 300), 126.0);
        // The text colour follows the accent's brightness: black on the light green, white on the
        // dark violet.
        QCOMPARE(onAccentColor(QColor(0x2E, 0xD9, 0x70)), QColor(Qt::black));
        QCOMPARE(onAccentColor(QColor(0x3B, 0x2A, 0x8C)), QColor(Qt::white));
    }

    void waveGeometry() {
        // Nothing played: no wave, the thumb at the left edge, the rest from 6 px.
        auto g = squigglyGeometry(0.0, 200, 20, 1.0, 2.2);
        QVERIFY(g.played.isEmpty());
        QCOMPARE(g.thumb.center().x(), 0.0);
        QVERIFY(g.hasRemaining);
        // The remaining line keeps 6 px clear of the played end and lies on the middle of the
        // height, 20 / 2 = 10.
        QCOMPARE(g.remainingFrom, QPointF(6, 10));
        QCOMPARE(g.remainingTo, QPointF(200, 10));
        QCOMPARE(g.thumb.size(), QSizeF(6.5, 22));

        // All played: no remaining line.
        g = squigglyGeometry(1.0, 200, 20, 0.0, 2.2);
        QVERIFY(!g.hasRemaining);
        // Within 6 px of the end the remaining line has no length and is not drawn.
        QVERIFY(!squigglyGeometry(0.98, 200, 20, 0, 0).hasRemaining);

        // A point every 2 px and one exactly at the played end, on the wave.
        g = squigglyGeometry(0.5, 101, 20, 0.3, 2.2);
        // The path starts on the middle line whatever the phase; the wave itself would be at 10 +
        // sin(0.3) * 2.2, about 10.65, at x = 0. The width of 101 puts the played end at 50.5, off
        // the 2 px grid, so the last point has to be added for it.
        QCOMPARE(g.played.first(), QPointF(0, 10));
        QCOMPARE(g.played.last().x(), 50.5);
        // Because of the extra starting point, the sample for x = 2 has index 2 and not 1.
        QCOMPARE(g.played[2].x(), 2.0);
        for (const QPointF& p : g.played) QVERIFY(std::abs(p.y() - 10) <= 2.2 + 1e-9);
        // The expected height is worked out afresh from the wavelength of 18 px, the phase and the
        // amplitude. The thumb must sit on the same point, or it would come away from the end of
        // the wave.
        const double endY = 10 + std::sin(2 * M_PI * 50.5 / 18 + 0.3) * 2.2;
        QVERIFY(std::abs(g.played.last().y() - endY) < 1e-9);
        QVERIFY(std::abs(g.thumb.center().y() - endY) < 1e-9);

        // Paused: flat.
        g = squigglyGeometry(0.5, 100, 20, 2.0, 0.0);
        // With an amplitude of 0 the phase no longer matters.
        for (const QPointF& p : g.played) QCOMPARE(p.y(), 10.0);
        QCOMPARE(g.thumb.center(), QPointF(50, 10));
    }

    void waveRepaintRule() {
        SquigglyPaintInputs a{0.4, 1.0, 2.2, QColor(255, 255, 255, 41)};
        SquigglyPaintInputs b = a;
        QVERIFY(!squigglyShouldRepaint(b, a));
        // The comparison has no tolerance, so even a phase change of 0.0001 asks for a repaint.
        // Leaving out small movements has to happen before the values get here.
        b.phase = 1.0001;
        QVERIFY(squigglyShouldRepaint(b, a));
        b = a;
        b.inactiveColor = QColor(255, 0, 0);
        QVERIFY(squigglyShouldRepaint(b, a));
        b = a;
        // NaN is not equal to itself, so two inputs that both hold it still count as different and
        // are painted again.
        b.progress = std::numeric_limits<double>::quiet_NaN();
        a.progress = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(squigglyShouldRepaint(b, a));
    }

    // ---------------------------------------------------------------- download button, menu

    void downloadTooltip_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("downloading");
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("text");
        // The percentage is cut, not rounded: 0.429 reads 42 and 0.999 reads 99, so 100% does not
        // appear while the download is still running.
        QTest::newRow("downloading, truncated") << true << true << false << 0.429 << "Downloading 42%";
        QTest::newRow("скачивание") << false << true << false << 0.999 << "Скачивание 99%";
        QTest::newRow("downloaded") << true << false << true << 1.0 << "Downloaded offline";
        QTest::newRow("скачано") << false << false << true << 1.0 << "Скачано оффлайн";
        QTest::newRow("idle") << true << false << false << 0.0 << "Download track";
        QTest::newRow("скачать") << false << false << false << 0.0 << "Скачать трек";
    }
    void downloadTooltip() {
        QFETCH(bool, english);
        QFETCH(bool, downloading);
        QFETCH(bool, downloaded);
        QFETCH(double, progress);
        QFETCH(QString, text);
        QCOMPARE(MiniDownloadState::tooltipFor(english, downloading, downloaded, progress), text);
    }

    void menuTexts() {
        Track t(QStringLiteral("sc:1"), QStringLiteral("1"), TrackSource::soundCloud, QStringLiteral("Night Drive"),
                QStringLiteral("Lumen"), 1000);
        QCOMPARE(PlayerBarActions::copyText(t), QStringLiteral("Night Drive - Lumen"));
        QCOMPARE(PlayerBarActions::artistNameFor(t), QStringLiteral("Lumen"));
        // With no artist on the track, the name comes from the track's user instead.
        t.artist.clear();
        QCOMPARE(PlayerBarActions::artistNameFor(t), t.user().username);
    }

    void artworkChoice_data() {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<bool>("hasLocal");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<bool>("overrideAll");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("gif");
        using K = ArtworkChoice::Kind;
        // The rows fix the order of choice: a custom cover that overrides all, then the local
        // file, then the track's own address, then the custom cover, and last the placeholder.
        const QString url = QStringLiteral("https://i1.sndcdn.com/artworks-1-t500x500.jpg");
        QTest::newRow("own artwork") << url << false << "" << false << int(K::Url) << false;
        QTest::newRow("local file first") << url << true << "" << false << int(K::LocalFile) << false;
        QTest::newRow("nothing") << "" << false << "" << false << int(K::Placeholder) << false;
        // The upper case ending checks that a GIF is recognised whatever the case of its
        // extension.
        QTest::newRow("custom for a bare track") << "" << false << "/c/cover.GIF" << false << int(K::CustomCover) << true;
        QTest::newRow("own artwork beats custom") << url << false << "/c/cover.png" << false << int(K::Url) << false;
        QTest::newRow("custom overrides all") << url << true << "/c/cover.png" << true << int(K::CustomCover) << false;
    }
    void artworkChoice() {
        QFETCH(QString, remote);
        QFETCH(bool, hasLocal);
        QFETCH(QString, custom);
        QFETCH(bool, overrideAll);
        QFETCH(int, kind);
        QFETCH(bool, gif);
        Track t(QStringLiteral("ym:1"), QStringLiteral("1"), TrackSource::yandex, QStringLiteral("T"), QStringLiteral("A"), 1);
        t.artworkUrl = remote;
        // The local artwork is found through this key in the track's extra data, so the key here
        // has to match the one chooseArtwork reads.
        if (hasLocal) t.extra.insert(QStringLiteral("localArtworkPath"), QStringLiteral("/art/1.jpg"));
        const ArtworkChoice c = PlayerBarActions::chooseArtwork(t, custom, overrideAll);
        QCOMPARE(int(c.kind), kind);
        QCOMPARE(c.customIsGif, gif);
        // The fallback depends only on whether a custom cover is set, not on which kind was
        // chosen.
        QCOMPARE(c.fallbackToCustom, !custom.isEmpty());
    }

    // The button's three looks follow the store; the ring has no value until 5 %; a stored track is
    // only deleted after the confirmation.
    void downloadButtonFollowsTheStoreAndConfirmsDeletes() {
        // Declared first and so destroyed last: the server and the button's state are gone before
        // the temporary home is.
        test::TempHome home;
        test::LoopbackHttpServer server;
        QVERIFY(server.listen());
        // 256 KiB in pieces of 8 KiB is 32 pieces of about 3.1 % each, sent 15 ms apart. The first
        // stays under the ring's 5 % and the second passes it, and the whole takes about half a
        // second, which leaves time to see both looks and to press again.
        test::FakeResponse slow = test::FakeResponse::text(QByteArray(256 * 1024, 'x'), "audio/mpeg");
        slow.chunkSize = 8 * 1024;
        slow.chunkDelayMs = 15;
        server.route("GET", "/stream/7", slow);
        OfflineManager& offline = OfflineManager::instance();
        QCoro::waitFor(offline.init());
        offline.setStreamResolver(std::make_shared<LoopbackStreams>(server.url("/stream/7").toString()));

        Track t(QStringLiteral("sc:7"), QStringLiteral("7"), TrackSource::soundCloud, QStringLiteral("Night Drive"),
                QStringLiteral("Lumen"), 180000);
        MiniDownloadState state;
        state.setTrack(t);
        QVERIFY(!state.downloaded() && !state.downloading());
        QCOMPARE(state.tooltip(true), QStringLiteral("Download track"));

        bool sawSpinning = false, sawValue = false;
        // The flags only collect what was seen at some point during the download; they are checked
        // after it has ended, so no single moment has to be hit.
        connect(&state, &MiniDownloadState::changed, this, [&] {
            if (!state.downloading()) return;
            if (state.progress() <= 0.05) sawSpinning |= !state.ringDeterminate();
            else sawValue |= state.ringDeterminate();
        });
        QSignalSpy started(&state, &MiniDownloadState::downloadStarted);
        QSignalSpy confirm(&state, &MiniDownloadState::confirmDeleteRequested);
        // One press method serves all states: it starts a download, does nothing during one, and
        // asks for confirmation once the track is stored.
        state.press();
        QCOMPARE(started.count(), 1);
        QTRY_VERIFY(state.downloading());
        state.press();  // disabled while downloading
        QCOMPARE(started.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(state.downloaded(), 15000);
        QVERIFY(sawSpinning);
        QVERIFY(sawValue);
        QCOMPARE(state.tooltip(false), QStringLiteral("Скачано оффлайн"));

        const QString file = offline.offlineFilePath(t.id);
        QVERIFY(QFile::exists(file));
        state.press();
        QCOMPARE(confirm.count(), 1);
        QCOMPARE(started.count(), 1);
        QVERIFY(QFile::exists(file));  // "Keep" is just closing the dialog
        QCOMPARE(state.confirmText(true),
                 QStringLiteral("Track \"Night Drive\" is saved for offline listening.\nDelete file from device?"));
        QCOMPARE(state.confirmText(false),
                 QStringLiteral("Трек \"Night Drive\" сохранён для прослушивания без интернета.\nУдалить файл из памяти?"));
        state.confirmDelete();
        // The deletion finishes later than the call, so the test waits for the state to change
        // before it looks for the file.
        QTRY_VERIFY(!state.downloaded());
        QVERIFY(!QFile::exists(file));
        // The manager is a single shared instance that outlives this test, while the server the
        // resolver points to ends with it, so the resolver is taken out again.
        offline.setStreamResolver({});
    }

    // A dislike from the menu skips while the bar is shown; removing a dislike never skips.
    void dislikeSkipsOnlyWhenNowDisliked() {
        test::TempHome home;
        test::disableFades();
        QCoro::waitFor(FavoritesManager::instance().init());
        AudioPlayerService player(test::nullOutput());
        TrackList queue{test::wavTrack(home.path(), "a", 5.0), test::wavTrack(home.path(), "b", 5.0),
                        test::wavTrack(home.path(), "c", 5.0)};
        PlayOptions options;
        options.queue = queue;
        options.index = 0;
        player.playTrack(queue[0], options);
        // A skip can only be seen against a track that is really playing, so the toggles wait for
        // that.
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 8000);
        PlayerBarActions actions;

        bool shown = false;
        // The result is the new state, true for disliked. Whether the bar is shown is asked
        // through the callback, which reads the local flag by reference.
        QVERIFY(QCoro::waitFor(actions.toggleDislike(queue[0], &player, [&] { return shown; })));
        // That no skip happens can only be seen by giving one time to happen.
        QTest::qWait(300);
        QCOMPARE(player.currentTrack()->id, queue[0].id);  // the bar was gone: no skip
        // This second toggle removes the dislike. The bar counts as shown here, so only the
        // direction of the change can hold the skip back.
        QVERIFY(!QCoro::waitFor(actions.toggleDislike(queue[0], &player, [] { return true; })));
        QTest::qWait(300);
        QCOMPARE(player.currentTrack()->id, queue[0].id);
        shown = true;
        QVERIFY(QCoro::waitFor(actions.toggleDislike(queue[0], &player, [&] { return shown; })));
        QTRY_COMPARE_WITH_TIMEOUT(player.currentTrack()->id, queue[1].id, 5000);
        QVERIFY(FavoritesManager::instance().isDisliked(queue[0].id));
    }

    // ---------------------------------------------------------------- the watches on a real player

    // While a track plays, position updates reach the progress watch and nothing else; a transport
    // change reaches the chrome once and not the progress.
    void positionTicksReachOnlyTheProgressWatch() {
        test::TempHome home;
        test::disableFades();
        AudioPlayerService player(test::nullOutput());
        PlayerChrome chrome;
        PlaybackProgress progress;
        chrome.setPlayer(&player);
        progress.setPlayer(&player);
        QVERIFY(!chrome.hasTrack());

        // Both tracks must outlast the measuring below; if the first ended meanwhile, the change
        // of track would reach the chrome and spoil its count.
        TrackList queue{test::wavTrack(home.path(), "one", 4.0), test::wavTrack(home.path(), "two", 4.0)};
        PlayOptions options;
        options.queue = queue;
        options.index = 0;
        player.playTrack(queue[0], options);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && player.positionMs() > 200, 8000);
        // The duration may become known only after playback has started. Its arrival would count
        // as a chrome change, so it has to be in before the counts are taken.
        QTRY_COMPARE_WITH_TIMEOUT(chrome.durationMs(), qint64(4000), 3000);
        QCOMPARE(chrome.trackId(), queue[0].id);
        QCOMPARE(chrome.queueLength(), 2);
        QCOMPARE(chrome.firstQueueItemId(), queue[0].id);
        QVERIFY(chrome.isPlaying());

        const int chromeBefore = chrome.notifyCount();
        const int progressBefore = progress.notifyCount();
        int playerNotifications = 0;
        connect(&player, &AudioPlayerService::changed, this, [&] { ++playerNotifications; });
        const qint64 positionBefore = progress.positionMs();
        QTest::qWait(900);
        // Shows that the player did notify during the 900 ms, at least about every 150 ms. Without
        // this, an unchanged chrome count would prove nothing.
        QVERIFY2(playerNotifications >= 6, qPrintable(QString::number(playerNotifications)));
        QCOMPARE(chrome.notifyCount(), chromeBefore);
        QVERIFY2(progress.notifyCount() - progressBefore >= 6, qPrintable(QString::number(progress.notifyCount())));
        QVERIFY(progress.positionMs() > positionBefore);
        QVERIFY(progress.progress() > 0 && progress.progress() < 1);

        player.pause();
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isPlaying(), 3000);
        // Lets the last notifications of the pause arrive, so that the new starting counts belong
        // to a player at rest.
        QTest::qWait(200);
        const int pausedChrome = chrome.notifyCount();
        const int pausedProgress = progress.notifyCount();
        chrome.toggleShuffle();
        // Checked before the volume is set, so that the one extra notification can only come from
        // the shuffle.
        QCOMPARE(chrome.notifyCount(), pausedChrome + 1);
        QVERIFY(chrome.isShuffle());
        chrome.setVolume(40);
        QCOMPARE(chrome.volume(), 40.0);
        QCOMPARE(progress.notifyCount(), pausedProgress);

        // The bar's seek cuts to whole milliseconds of the duration.
        progress.seekFraction(0.5);
        // Half of 4000 ms is 2000 ms. The player is paused, so the position stays there once the
        // seek has landed, and 150 ms of tolerance is enough.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(progress.positionMs() - 2000) < 150, 3000);
    }
};

// These tests need an event loop for timers, sockets and coroutines but no windows, so a core
// application without a GUI is enough. The moc file included next needs the full class definition
// and must stay below it.
QTEST_GUILESS_MAIN(TestPlayerBarLogic)
#include "tst_player_bar_logic.moc"
