// The animated picture player: frame durations as decoded from real GIF files, time accumulated at the
// speed factor with a driven clock, the freeze rule (held on its frame, resumed without catching up),
// and the view's loads (one frame, a missing file, a path replaced before its load ends).
#include "gif_writer.h"
#include "temp_home.h"

#include "core/appearance/background_service.h"
#include "ui/widgets/gif_frame_player/gif_frame_player.h"
#include "ui/widgets/visualizer/audio_visualizer_item.h"

#include <QCoroTask>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <memory>

using namespace sorvane;

namespace {

// Frame specs pick their colour by position here: 0 is red, 1 green, 2 blue, 3 white, so a pixel's
// colour tells which frame is showing.
const QList<QColor> kPalette = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 255)};

// A clock moved by hand, in microseconds. The source captures this object by pointer, so each
// later write to `us` shows at the next reading without setting the source again.
struct Driven {
    qint64 us = 0;
    std::function<qint64()> source() {
        return [this] { return us; };
    }
};

}  // namespace

// Works at two levels: the decoder and GifFrameClock are called directly with plain numbers, then
// GifFramePlayerItem runs in a real view. Loads there end through the event loop, which is why
// statuses are awaited with QTRY macros rather than compared at once.
class TestGifFramePlayer : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;

    // Writes 8 by 6 pixel frames into the test's temporary home. Each spec is a palette index and
    // a delay in hundredths of a second, so {3, 7} is white for 70 ms. An empty string means the
    // write failed.
    QString gif(const QString& name, const QList<test::GifFrameSpec>& frames) {
        const QString path = m_home->file(name);
        if (!test::writeGif(path, 8, 6, kPalette, frames)) return {};
        return path;
    }

    // Reports the focus only. It freezes the animations just while pause-on-blur is on, so a
    // caller has to turn that setting on as well.
    void setFrozenByBlur(bool unfocused) {
        BackgroundService::instance().setWindowState(!unfocused, std::nullopt);
    }

    // The view in a window (the software scene graph), with `path`.
    std::unique_ptr<QQuickView> viewWith(const QString& path, GifFramePlayerItem** item) {
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(view->engine());
        component.setData("import QtQuick\nimport Sorvane\nGifFramePlayer { width: 80; height: 60 }\n",
                          QUrl(QStringLiteral("qrc:/gif_test.qml")));
        auto* root = qobject_cast<QQuickItem*>(component.create());
        // On a QML error `*item` is left unwritten, so callers start it at nullptr and check both
        // the view and the item.
        if (!root) {
            qWarning() << component.errorString();
            return nullptr;
        }
        // Both parents are needed: the QObject parent makes the view delete the root, the item
        // parent puts it in the scene to be drawn.
        root->setParent(view.get());
        root->setParentItem(view->contentItem());
        // The same 4:3 shape as the pictures from gif(), so one scaled to fit leaves no bars.
        view->resize(80, 60);
        *item = qobject_cast<GifFramePlayerItem*>(root->property("surface").value<QObject*>());
        root->setProperty("path", path);
        view->show();
        return view;
    }

private Q_SLOTS:
    // The temporary home comes first, so that it is in place when the new service instance
    // initialises. Resetting the instance keeps one test's pause and focus state out of the next.
    void init() {
        m_home = std::make_unique<test::TempHome>();
        BackgroundService::resetInstance();
        QCoro::waitFor(BackgroundService::instance().init());
    }
    // Undone in reverse: the service goes while its home still exists.
    void cleanup() {
        BackgroundService::resetInstance();
        m_home.reset();
    }

    void declaredDelaysBecomeFrameDurations() {
        // 0 and 10 ms mean "as fast as possible": 100 ms each; 20 ms stays.
        const QString path = gif("delays.gif", {{0, 0}, {1, 1}, {2, 2}, {3, 7}});
        const GifFrames frames = decodeAnimatedImage(path);
        QVERIFY2(frames.error.isEmpty(), qPrintable(frames.error));
        QCOMPARE(frames.images.size(), size_t(4));
        QCOMPARE(frames.durationsMs, (std::vector<int>{100, 100, 20, 70}));
        QCOMPARE(frames.images[1].pixelColor(2, 2), QColor(0, 255, 0));
        // An absent file has a flag of its own, apart from the error text an undecodable one
        // gives.
        QVERIFY(decodeAnimatedImage(m_home->file("absent.gif")).missing);
        QFile junk(m_home->file("junk.gif"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // The right signature with no picture behind it: recognising the format is not enough, the
        // decoder has to report an error and return no frames.
        junk.write("GIF89a this is not a picture");
        junk.close();
        const GifFrames broken = decodeAnimatedImage(junk.fileName());
        QVERIFY(broken.images.empty());
        QVERIFY(!broken.error.isEmpty());
    }

    // `kept` is in picture time, that is elapsed time times the speed, and the speed is held to
    // 0.1 .. 4.
    void accumulatesTimeAtTheSpeed_data() {
        QTest::addColumn<double>("speed");
        QTest::addColumn<qint64>("stepMs");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("kept");
        // Frames of 100 ms; after the recording tick, one step of `stepMs`.
        QTest::newRow("a hitch of 350 ms passes three frames, keeps 50") << 1.0 << qint64(350) << 3 << 50.0;
        // 50 ms at speed 2 is exactly 100: reaching the duration already moves on, with nothing
        // left over.
        QTest::newRow("speed 2 halves a frame") << 2.0 << qint64(50) << 1 << 0.0;
        QTest::newRow("speed 2 just short") << 2.0 << qint64(49) << 0 << 98.0;
        // 25 ms times 4 is 100, one frame; an unclamped 10 would give 250 and land on frame 2.
        QTest::newRow("speed 10 plays as 4") << 10.0 << qint64(25) << 1 << 0.0;
        QTest::newRow("speed 0.01 plays as 0.1") << 0.01 << qint64(1000) << 1 << 0.0;
        // 620 ms is six whole frames and 20 ms; six steps round five frames end on index 1.
        QTest::newRow("wraps from the last frame") << 1.0 << qint64(620) << 1 << 20.0;
    }
    void accumulatesTimeAtTheSpeed() {
        QFETCH(double, speed);
        QFETCH(qint64, stepMs);
        QFETCH(int, index);
        QFETCH(double, kept);
        GifFrameClock clock;
        clock.setDurations({100, 100, 100, 100, 100});
        // The first tick only records its time.
        QVERIFY(!clock.tick(5'000'000, speed, false));
        QCOMPARE(clock.index(), 0);
        QCOMPARE(clock.accumulatedMs(), 0.0);
        // The clock takes microseconds, the table milliseconds.
        clock.tick(5'000'000 + stepMs * 1000, speed, false);
        QCOMPARE(clock.index(), index);
        // An absolute tolerance, because QCOMPARE's comparison of doubles is relative and would
        // allow no rounding error at all against an expected 0.
        QVERIFY2(qAbs(clock.accumulatedMs() - kept) < 1e-6, qPrintable(QString::number(clock.accumulatedMs())));
    }

    void frozenTimeIsDroppedNotCaughtUp() {
        GifFrameClock clock;
        clock.setDurations({100, 100, 100});
        clock.tick(1000, 1, false);
        clock.tick(61'000, 1, false);  // 60 ms in
        QCOMPARE(clock.index(), 0);
        // Two seconds frozen: nothing moves, and they are not counted afterwards.
        QVERIFY(!clock.tick(1'061'000, 1, true));
        QVERIFY(!clock.tick(2'061'000, 1, true));
        QCOMPARE(clock.index(), 0);
        QCOMPARE(clock.accumulatedMs(), 60.0);
        // Counted from the last frozen tick, at 2'061'000: 60 + 40 = 100 ms. Frozen ticks
        // therefore still have to record their time; otherwise this step would be 2040 ms.
        QVERIFY(clock.tick(2'101'000, 1, false));  // 40 ms more finish the frame
        QCOMPARE(clock.index(), 1);
        QCOMPARE(clock.accumulatedMs(), 0.0);
        // A single frame never moves.
        GifFrameClock one;
        one.setDurations({100});
        one.tick(1, 1, false);
        QVERIFY(!one.tick(10'000'000, 1, false));
    }

    void viewPlaysUnderADrivenClockAndHoldsUnderTheFreezeRule() {
        const QString path = gif("three.gif", {{0, 10}, {1, 10}, {2, 10}});
        GifFramePlayerItem* item = nullptr;
        auto view = viewWith(path, &item);
        QVERIFY(view && item);
        Driven clock;
        item->setTimeSource(clock.source());
        QTRY_COMPARE(item->status(), QStringLiteral("playing"));
        QCOMPARE(item->frameCount(), 3);
        QVERIFY(item->ticking());
        clock.us = 1'000'000;
        item->tickNow();  // records
        // 150 ms uses up the 100 ms of frame 0 and leaves 50 in frame 1.
        clock.us += 150'000;
        item->tickNow();
        QCOMPARE(item->frameIndex(), 1);
        QCOMPARE(item->clock().accumulatedMs(), 50.0);

        // Unfocused under pause-on-blur: the ticker stops and the frame stays.
        QCoro::waitFor(BackgroundService::instance().setPauseAnimationsOnBlur(true));
        setFrozenByBlur(true);
        QVERIFY(BackgroundService::instance().animationsFrozen());
        QVERIFY(!item->ticking());
        // The ticker has stopped, so the tick is forced by hand: even then five seconds must not
        // move the frame.
        clock.us += 5'000'000;
        item->tickNow();
        QCOMPARE(item->frameIndex(), 1);
        // Refocused: the first tick records, then it goes on from 50 ms into frame 1.
        setFrozenByBlur(false);
        QVERIFY(item->ticking());
        clock.us += 1'000'000;
        item->tickNow();
        QCOMPARE(item->frameIndex(), 1);
        // 50 kept + 49 = 99 ms, one short of the frame's end; the next millisecond completes it.
        clock.us += 49'000;
        item->tickNow();
        QCOMPARE(item->frameIndex(), 1);
        clock.us += 1'000;
        item->tickNow();
        QCOMPARE(item->frameIndex(), 2);

        // The user's pause freezes it the same way; speed changes apply at the next tick without a reload.
        QCoro::waitFor(BackgroundService::instance().setBackgroundPaused(true));
        QVERIFY(!item->ticking());
        QCoro::waitFor(BackgroundService::instance().setBackgroundPaused(false));
        item->setPlaybackSpeed(4);
        clock.us += 10;
        item->tickNow();  // records
        // 25 ms at speed 4 is a whole 100 ms frame, so the last frame, 2, wraps to 0.
        clock.us += 25'000;
        item->tickNow();
        QCOMPARE(item->frameIndex(), 0);
        QCOMPARE(item->status(), QStringLiteral("playing"));
    }

    void drawsTheCurrentFrame() {
        const QString path = gif("colours.gif", {{0, 10}, {2, 10}});
        GifFramePlayerItem* item = nullptr;
        auto view = viewWith(path, &item);
        QVERIFY(view && item);
        Driven clock;
        item->setTimeSource(clock.source());
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QTRY_COMPARE(item->status(), QStringLiteral("playing"));
        // Grabbed anew at each try, since the frame may reach the scene later than the status
        // changes. The point is the centre of the 80 by 60 view.
        QTRY_COMPARE(view->grabWindow().pixelColor(40, 30), QColor(255, 0, 0));
        clock.us = 1;
        item->tickNow();
        clock.us += 100'000;
        item->tickNow();
        QTRY_COMPARE(view->grabWindow().pixelColor(40, 30), QColor(0, 0, 255));
    }

    void loadsOneFrameMissingFilesAndReplacedPaths() {
        const QString single = gif("single.gif", {{3, 0}});
        const QString many = gif("many.gif", {{0, 5}, {1, 5}, {2, 5}, {3, 5}});
        GifFramePlayerItem* item = nullptr;
        auto view = viewWith(single, &item);
        QVERIFY(view && item);
        QTRY_COMPARE(item->status(), QStringLiteral("still"));
        QVERIFY(!item->ticking());

        // A path replaced before its load ends: only the newest load's frames, with one ticker.
        QQuickItem* root = view->contentItem()->childItems().value(0);
        // Both paths are set with no event loop between them, so the first load cannot have been
        // delivered when the second replaces it.
        root->setProperty("path", m_home->file("absent.gif"));
        root->setProperty("path", many);
        QCOMPARE(item->status(), QStringLiteral("loading"));
        QTRY_COMPARE(item->status(), QStringLiteral("playing"));
        QCOMPARE(item->frameCount(), 4);
        // Time for a late result of the replaced load to arrive; it must not clear the four
        // frames.
        QTest::qWait(50);
        QCOMPARE(item->frameCount(), 4);

        // A failed load also drops the previous picture: no frames remain and the ticker stops.
        root->setProperty("path", m_home->file("absent.gif"));
        QTRY_COMPARE(item->status(), QStringLiteral("failed"));
        QCOMPARE(item->frameCount(), 0);
        QVERIFY(!item->ticking());
    }

    // The visualiser's picture: the user's, unless a theme overrides it; a GIF plays through the player,
    // fitted; a picture whose file is gone gives way to the drawn style.
    void visualiserPicture() {
        const QString path = gif("sprite.gif", {{0, 10}, {1, 10}});
        QCoro::waitFor(BackgroundService::instance().setVisualizerStyle(QStringLiteral("none")));
        QCoro::waitFor(BackgroundService::instance().setVisualizerImage(path, false));
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport Sorvane\nItem { width: 200; height: 52\n"
                          "  AudioVisualizer { objectName: \"strip\"; anchors.fill: parent; VisualizerPicture {} } }\n",
                          QUrl(QStringLiteral("qrc:/visualiser_picture_test.qml")));
        auto* root = qobject_cast<QQuickItem*>(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        root->setParent(&view);
        root->setParentItem(view.contentItem());
        view.resize(200, 52);
        view.show();
        auto* strip = root->findChild<AudioVisualizerItem*>(QStringLiteral("strip"));
        QVERIFY(strip);
        QCOMPARE(strip->picturePath(), path);
        QCOMPARE(strip->pulseScale(), 1.0);
        GifFramePlayerItem* player = root->findChild<GifFramePlayerItem*>();
        // Looked up again at each try, because the player may not exist until the event loop has
        // run. The assignment inside the condition leaves the found player in the variable for the
        // checks below.
        QTRY_VERIFY((player = root->findChild<GifFramePlayerItem*>()));
        QCOMPARE(player->fit(), QStringLiteral("contain"));
        QTRY_COMPARE(player->status(), QStringLiteral("playing"));
        // With overrides on and no picture of the theme's own, the path is empty: the user's
        // picture is not a fallback.
        strip->setUseThemeOverrides(true);
        QCOMPARE(strip->picturePath(), QString());
        // A path to an absent file counts as no picture, so `picturePath` comes back empty rather
        // than naming it.
        strip->setCustomImagePath(m_home->file("absent.png"));
        QCOMPARE(strip->picturePath(), QString());
        strip->setCustomImagePath(path);
        QCOMPARE(strip->picturePath(), path);
        QVERIFY(!strip->picturePulses());
        strip->setCustomImagePulse(true);
        QVERIFY(strip->picturePulses());
    }
};

// Supplies main() with the application object that windows need, and runs init and cleanup around
// each test and each data row. The include below is needed because the Q_OBJECT class is defined
// in a source file.
QTEST_MAIN(TestGifFramePlayer)
#include "tst_gif_frame_player.moc"
