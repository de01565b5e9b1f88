/*
 * Plays a 30-second track through a real AudioPlayerService and checks that the QML lyrics view
 * follows it and that a tap on a row seeks the player. The lyrics service runs on a fake clock,
 * while the player and the window run in real time, so the checks on those two poll with timeouts.
 * The lyrics must be imported before the view gets its services, because the first index check
 * expects a line to be found.
 */
#include "fake_lyrics_clock.h"
#include "player_test_util.h"
#include "temp_home.h"

#include "core/lyrics/lyrics_service.h"
#include "core/player/audio_player_service.h"
#include "lyrics_panel_controller.h"
#include "ui/theme/shell_language.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace sorvane;

class TestLyricsPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void followsPlaybackAndSeeksOnTap() {
        test::TempHome home;
        test::disableFades();
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        AudioPlayerService player(test::nullOutput());
        const Track track = test::wavTrack(home.path(), QStringLiteral("Night Drive"), 30.0);
        PlayOptions options;
        options.queue = {track};
        options.index = 0;
        player.playTrack(track, options);
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying() && player.durationMs() > 0, 10000);

        test::FakeLyricsClock clock;
        LyricsService lyrics(LyricsService::Providers{}, clock);
        lyrics.updateTrack(track);
        // Takes the service past its lookup for this track, so that the text imported next is what
        // the panel shows.
        clock.advanceBy(5000);
        QString lrc;
        // Line i starts at 2i seconds, padded to two digits: i = 9 gives [00:18.00], and the last
        // line starts at 26 s, inside the track.
        for (int i = 0; i < 14; ++i) lrc += QStringLiteral("[00:%1.00]Line number %2\n").arg(i * 2, 2, 10, QLatin1Char('0')).arg(i);
        QVERIFY(lyrics.importLyricsText(lrc));

        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvane/ui/screens/lyrics/LyricsView.qml")));
        QVERIFY(view.rootObject());
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* ctl = view.rootObject()->property("controller").value<LyricsPanelController*>();
        ctl->setServices(&lyrics, &player);

        // The panel runs ahead of the reported position by its leads (770 ms in the full panel).
        QTRY_VERIFY_WITH_TIMEOUT(ctl->activeIndex() >= 0, 5000);
        // Polling may first see a later line than 0, so progress is measured from whatever index
        // was found.
        const int first = ctl->activeIndex();
        QTRY_VERIFY_WITH_TIMEOUT(ctl->activeIndex() > first, 5000);
        QVERIFY(ctl->isActive(ctl->activeIndex()));

        auto* list = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("lyricsList"));
        QVERIFY(list);
        QQuickItem* row = nullptr;
        // A list view returns null for a row it has no item for, so the call is repeated until row
        // 9 exists.
        QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 9)) && row);
        list->setProperty("contentY", row->y() - 100);
        QTest::qWait(100);
        const QPointF at = row->mapToScene(QPointF(40, row->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, {}, at.toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(player.positionMs() >= 18000 && player.positionMs() < 21000, 5000);
        QTRY_COMPARE(ctl->activeIndex(), 9);
        QVERIFY(!ctl->userScrolling());
    }
};

QTEST_MAIN(TestLyricsPanel)
#include "tst_lyrics_panel.moc"
