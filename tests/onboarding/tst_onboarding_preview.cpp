/*
 * Checks LivePreviewState, the model behind the onboarding's player preview, together with the
 * formatClock helper, without any user interface. Each stateful test starts from a new
 * LivePreviewState, calls its transport, seek, mode or drag methods and reads the getters back.
 * The demo tracks and lyrics modes are static lists of QVariantMap, so they are checked by key.
 * Track lengths are whole seconds and link the tests: the 243 seconds of the first track appear as
 * "4:03" in the initial state and in the clock rows.
 */
#include "core/onboarding/live_preview_state.h"
#include "core/onboarding/onboarding_texts.h"

#include <QTest>

using namespace sorvane;

class TestOnboardingPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initialState() {
        LivePreviewState p;
        QVERIFY(p.playing());
        QCOMPARE(p.lyricsMode(), 1);
        QCOMPARE(p.positionText(), QStringLiteral("1:42"));
        QCOMPARE(p.durationText(), QStringLiteral("4:03"));
    }

    void demoDataShape() {
        const QVariantList tracks = LivePreviewState::demoTracks();
        QCOMPARE(tracks.size(), 3);
        const int durations[] = {243, 230, 257};
        const int wordCounts[] = {12, 9, 11};
        for (int i = 0; i < 3; ++i) {
            const QVariantMap t = tracks.at(i).toMap();
            QCOMPARE(t.value("duration").toInt(), durations[i]);
            QCOMPARE(t.value("lrc").toStringList().size(), 4);
            const QStringList words = t.value("spicyWords").toStringList();
            QCOMPARE(words.size(), wordCounts[i]);
            // Each word list holds exactly one bullet entry, and it is counted in the totals
            // above.
            QCOMPARE(words.count(QStringLiteral("•")), 1);
            // At least one word of each track must match the highlight list exactly, or that track
            // would show no highlighted word.
            QVERIFY(std::any_of(words.begin(), words.end(), LivePreviewState::isHighlightWord));
        }
        // Exact, case-sensitive matches only.
        QVERIFY(LivePreviewState::isHighlightWord(QStringLiteral("neon")));
        QVERIFY(!LivePreviewState::isHighlightWord(QStringLiteral("Neon")));
    }

    void trackButtonsWrapAndRewind() {
        LivePreviewState p;
        // Going back from index 0 wraps to the last of three tracks, whose 257 seconds read as
        // 4:17.
        p.previousTrack();
        QCOMPARE(p.trackIndex(), 2);
        QCOMPARE(p.positionText(), QStringLiteral("0:00"));
        QCOMPARE(p.durationText(), QStringLiteral("4:17"));
        // Moves progress to 0.5 first, so the 0.0 expected after nextTrack() proves a rewind and
        // not an untouched start value. The same call wraps index 2 to 0.
        p.seekAt(50, 100);
        p.nextTrack();
        QCOMPARE(p.trackIndex(), 0);
        QCOMPARE(p.progress(), 0.0);
    }

    void seekClamps_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("progress");
        // The x values are measured against a width of 200: 50 / 200 gives 0.25, while 260 / 200
        // would be 1.3 and is held at 1.0.
        QTest::newRow("left edge") << 0.0 << 0.0;
        QTest::newRow("right edge") << 200.0 << 1.0;
        QTest::newRow("dragged past the left") << -40.0 << 0.0;
        QTest::newRow("dragged past the right") << 260.0 << 1.0;
        QTest::newRow("a quarter") << 50.0 << 0.25;
    }
    void seekClamps() {
        QFETCH(double, x);
        QFETCH(double, progress);
        LivePreviewState p;
        p.seekAt(x, 200);
        QCOMPARE(p.progress(), progress);
    }

    void repeatAndLyricsModesCycle() {
        LivePreviewState p;
        // Three repeat modes go round: 0, 1, 2 and back to 0.
        p.cycleRepeat();
        p.cycleRepeat();
        QCOMPARE(p.repeatMode(), 2);
        p.cycleRepeat();
        QCOMPARE(p.repeatMode(), 0);
        // The mode badge opens the panel on the next mode; after "trans" comes "lrc".
        p.selectLyricsMode(4);
        QVERIFY(!p.lyricsOpen());
        p.advanceLyricsMode();
        QCOMPARE(p.lyricsMode(), 0);
        QVERIFY(p.lyricsOpen());
        QCOMPARE(LivePreviewState::lyricsModes(true).at(0).toMap().value("id").toString(), QStringLiteral("lrc"));
        // Passing false gives the Russian titles.
        QCOMPARE(LivePreviewState::lyricsModes(false).at(4).toMap().value("title").toString(),
                 QStringLiteral("Синхронный перевод"));
    }

    // Hiding and restoring keeps the dragged position; the drag is unbounded.
    void dragHideRestore() {
        LivePreviewState p;
        p.dragBy(-900, 35);
        p.hide();
        p.restore();
        QCOMPARE(p.offset(), QPointF(-900, 35));
        p.resetOffset();
        QCOMPARE(p.offset(), QPointF());
    }

    void clock_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "0:00";
        QTest::newRow("under a minute") << 9 << "0:09";
        QTest::newRow("minutes") << 243 << "4:03";
        // Minutes do not roll over into hours: 3725 = 62 * 60 + 5.
        QTest::newRow("over an hour") << 3725 << "62:05";
    }
    void clock() {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(onboarding::formatClock(seconds), text);
    }
};

QTEST_GUILESS_MAIN(TestOnboardingPreview)
#include "tst_onboarding_preview.moc"
