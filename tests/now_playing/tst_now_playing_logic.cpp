// The now-playing view's rules as tables: layout choice, desktop geometry with its lyrics animation,
// the drag-to-close decision, the mobile sizes, the next-up entry and the similar-tracks filter.
#include "core/now_playing/now_playing_layout.h"
#include "core/now_playing/now_playing_queue.h"

#include <QtTest>

using namespace sorvane;
using namespace sorvane::now_playing;

Q_DECLARE_METATYPE(sorvane::now_playing::Layout)
Q_DECLARE_METATYPE(sorvane::now_playing::DragEnd)

namespace {
Track track(const QString& id, const QString& title, const QString& artist = QStringLiteral("A")) {
    return Track(id, id, TrackSource::local, title, artist, 1000);
}
SoundCloudTrack scTrack(qint64 id) {
    SoundCloudTrack t;
    t.id = id;
    t.title = QStringLiteral("sc %1").arg(id);
    return t;
}
}  // namespace

class TestNowPlayingLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutChoice_data() {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<Layout>("layout");
        QTest::newRow("700 wide is desktop") << 700.0 << 400.0 << Layout::Desktop;
        QTest::newRow("699 wide is mobile") << 699.0 << 900.0 << Layout::Portrait;
        QTest::newRow("650x549 landscape") << 650.0 << 549.0 << Layout::Landscape;
        QTest::newRow("650x550 portrait") << 650.0 << 550.0 << Layout::Portrait;
        QTest::newRow("400x500 portrait") << 400.0 << 500.0 << Layout::Portrait;
        QTest::newRow("square is portrait") << 500.0 << 500.0 << Layout::Portrait;
    }
    void layoutChoice() {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(Layout, layout);
        QCOMPARE(layoutFor(w, h), layout);
    }

    // The worked values of the desktop canvas, at both ends of the lyrics animation and at the clamps.
    void desktopGeometry_data() {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("canvasW");
        QTest::addColumn<double>("canvasH");
        QTest::addColumn<double>("contentW");
        QTest::addColumn<double>("artwork");
        QTest::addColumn<double>("left");
        QTest::newRow("1280x800 controls") << 1280.0 << 800.0 << 0.0 << 1.28 << 1000.0 << 625.0 << 904.0 << 262.5 << 340.0;
        QTest::newRow("1280x800 lyrics") << 1280.0 << 800.0 << 1.0 << 1.28 << 1000.0 << 625.0 << 904.0 << 225.0 << 430.0;
        QTest::newRow("1920x1080 controls") << 1920.0 << 1080.0 << 0.0 << 1.3 << 1476.923 << 830.769 << 980.0 << 348.923
                                            << 348.923;
        QTest::newRow("2000x1240 upper clamp") << 2000.0 << 1240.0 << 0.0 << 1.3 << 1538.462 << 953.846 << 980.0
                                               << 360.0 << 360.0;
        QTest::newRow("700x310 lower clamp") << 700.0 << 310.0 << 0.0 << 0.6 << 1166.667 << 516.667 << 980.0 << 217.0
                                             << 340.0;
    }
    void desktopGeometry() {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(double, a);
        QFETCH(double, scale);
        QFETCH(double, canvasW);
        QFETCH(double, canvasH);
        QFETCH(double, contentW);
        QFETCH(double, artwork);
        QFETCH(double, left);
        const DesktopGeometry g = now_playing::desktopGeometry(w, h, a);
        const auto check = [](const char* what, double got, double want) {
            if (std::abs(got - want) < 0.01) return true;
            qWarning("%s: %f, expected %f", what, got, want);
            return false;
        };
        QVERIFY(check("scale", g.scale, scale));
        QVERIFY(check("canvas width", g.canvasWidth, canvasW));
        QVERIFY(check("canvas height", g.canvasHeight, canvasH));
        QVERIFY(check("content width", g.contentWidth, contentW));
        QVERIFY(check("artwork", g.artwork, artwork));
        QVERIFY(check("left column", g.leftWidth, left));
    }

    void dragDecision_data() {
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("velocity");
        QTest::addColumn<bool>("lyrics");
        QTest::addColumn<DragEnd>("end");
        QTest::newRow("110 px at 350 px/s snaps back") << 110.0 << 350.0 << false << DragEnd::SnapBack;
        QTest::newRow("111 px without lyrics dismisses") << 111.0 << 0.0 << false << DragEnd::Dismiss;
        QTest::newRow("fast flick dismisses") << 20.0 << 351.0 << false << DragEnd::Dismiss;
        QTest::newRow("lyrics, 150 px closes the lyrics") << 150.0 << 0.0 << true << DragEnd::CloseLyrics;
        QTest::newRow("lyrics, 180 px dismisses") << 180.0 << 0.0 << true << DragEnd::Dismiss;
        QTest::newRow("lyrics, 20 px at 500 px/s dismisses") << 20.0 << 500.0 << true << DragEnd::Dismiss;
        QTest::newRow("lyrics, 20 px at 400 px/s closes the lyrics") << 20.0 << 400.0 << true << DragEnd::CloseLyrics;
        QTest::newRow("lyrics, small pull snaps back") << 60.0 << 100.0 << true << DragEnd::SnapBack;
    }
    void dragDecision() {
        QFETCH(double, distance);
        QFETCH(double, velocity);
        QFETCH(bool, lyrics);
        QFETCH(DragEnd, end);
        QCOMPARE(dragEnd(distance, velocity, lyrics), end);
    }

    void dragFollowsTheFinger() {
        QCOMPARE(dragStep(0, 80, 800), 0.1);
        QCOMPARE(dragStep(0.05, -200, 800), 0.0);  // never above the top
        QCOMPARE(dragStep(0.95, 200, 800), 1.0);
        QCOMPARE(dragStep(0.3, 50, 0), 0.3);       // no screen height: no move
        QCOMPARE(frameCornerRadius(0), 0.0);
        QCOMPARE(frameCornerRadius(0.125), 14.0);
        QCOMPARE(frameCornerRadius(0.6), 28.0);
    }

    void mobileSizes() {
        QCOMPARE(portraitArtwork(400, 800, false), 304.0);
        QCOMPARE(portraitArtwork(400, 800, true), 150.0);
        QCOMPARE(portraitMiniLyricsHeight(800), 130.0);
        QVERIFY(qFuzzyCompare(portraitArtwork(320, 480, false), 182.4));
        QVERIFY(qFuzzyCompare(portraitMiniLyricsHeight(480), 86.4));
        QCOMPARE(landscapeArtwork(500), 240.0);
        QCOMPARE(landscapeArtwork(180), 140.0);
    }

    void colours() {
        QCOMPARE(accentColor(true), QColor::fromRgba(0xFF17171A));
        QCOMPARE(accentColor(false), QColor::fromRgba(0xFFA3A3A8));
        const QColor solid = backgroundColor(true, 0.35);
        QCOMPARE(solid.rgb(), QColor::fromRgba(0xFF080809).rgb());
        QVERIFY(std::abs(solid.alphaF() - 0.35) < 0.01);
        QCOMPARE(backgroundColor(false, 2.0).alphaF(), 1.0f);
        QCOMPARE(backgroundColor(false, 1).rgb(), QColor::fromRgba(0xFF09090C).rgb());
    }

    void slideCurveEnds() {
        QCOMPARE(slideCurve(0), 0.0);
        QCOMPARE(slideCurve(1), 1.0);
        // Fast start, long gentle end.
        QVERIFY(slideCurve(0.25) > 0.6);
    }

    void nextUpEntry() {
        const TrackList queue{track("a", "One"), track("b", "Two"), track("c", "Three")};
        QCOMPARE(nextUp(queue, 0, false)->id, QStringLiteral("b"));
        QCOMPARE(nextUp(queue, 0, true)->id, QStringLiteral("b"));
        QVERIFY(!nextUp(queue, 2, false));
        // At the end with repeat-one the current track plays again, so it is the one named.
        QCOMPARE(nextUp(queue, 2, true)->id, QStringLiteral("c"));
        QVERIFY(!nextUp({}, -1, true));
    }

    void nextUpLineFallsBack() {
        Track t = track("x", "Lone", QString());
        QCOMPARE(nextUpLine(t), QStringLiteral("Lone • Sorvane"));
        QCOMPARE(nextUpLine(track("y", "Duet", QStringLiteral("Mira"))), QStringLiteral("Duet • Mira"));
    }

    void queueLink() {
        QCOMPARE(queueLinkText(0), QStringLiteral("Queue is empty"));
        QCOMPARE(queueLinkText(1), QStringLiteral("Queue (1 tracks)"));
        QCOMPARE(queueLinkText(12), QStringLiteral("Queue (12 tracks)"));
    }

    void similarQueryAndFilter() {
        Track current = Track::fromSoundCloud(scTrack(7));
        current.artist = QStringLiteral("Mira");
        QCOMPARE(similarQuery(current), QStringLiteral("Mira"));
        current.genre = QStringLiteral("synthwave");
        QCOMPARE(similarQuery(current), QStringLiteral("synthwave"));

        const Track queued = Track::fromSoundCloud(scTrack(9));
        // The track itself, a repeat within the results and a track already queued are dropped.
        const QList<SoundCloudTrack> results{scTrack(7), scTrack(8), scTrack(9), scTrack(8), scTrack(10)};
        const TrackList kept = similarToAppend(results, current, {current, queued});
        QStringList ids;
        for (const Track& t : kept) ids << t.id;
        QCOMPARE(ids, (QStringList{Track::fromSoundCloud(scTrack(8)).id, Track::fromSoundCloud(scTrack(10)).id}));
    }
};

QTEST_GUILESS_MAIN(TestNowPlayingLogic)
#include "tst_now_playing_logic.moc"
