#include "animation_clock.h"
#include "fake_lyrics_clock.h"
#include "player_test_util.h"
#include "temp_home.h"

#include "core/lyrics_service/lyrics_service.h"
#include "core/lyrics_view/karaoke_service.h"
#include "core/player/audio_player_service.h"
#include "karaoke_line_item.h"
#include "lyrics_panel_controller.h"
#include "ui/theme/shell_language.h"

#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <cmath>

using namespace sorvane;

namespace {

// The full panel (900 × 600) in `view`, showing `lyrics`; null when it did not load or show.
LyricsPanelController* showPanel(QQuickView& view, LyricsService& lyrics, AudioPlayerService* player = nullptr) {
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvane/ui/screens/lyrics/LyricsView.qml")));
    if (!view.rootObject()) return nullptr;
    view.resize(900, 600);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) return nullptr;
    auto* ctl = view.rootObject()->property("controller").value<LyricsPanelController*>();
    if (ctl) ctl->setServices(&lyrics, player);
    return ctl;
}

// A home, the English texts, and a lyrics service on a fake clock past its lookup for a track that
// nothing finds lyrics for, so that what the test imports is what the panel shows.
struct PanelRig {
    test::TempHome home;
    test::FakeLyricsClock clock;
    LyricsService lyrics{LyricsService::Providers{}, clock};
    PanelRig() {
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        lyrics.updateTrack(Track(QStringLiteral("sc_1"), QStringLiteral("1"), TrackSource::soundCloud,
                                 QStringLiteral("Night Drive"), QStringLiteral("Band"), 60000));
        clock.advanceBy(5000);
    }
};

}  // namespace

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
        clock.advanceBy(5000);
        QString lrc;
        for (int i = 0; i < 14; ++i) lrc += QStringLiteral("[00:%1.00]Line number %2\n").arg(i * 2, 2, 10, QLatin1Char('0')).arg(i);
        QVERIFY(lyrics.importLyricsText(lrc));

        QQuickView view;
        auto* ctl = showPanel(view, lyrics, &player);
        QVERIFY(ctl);

        // The panel runs ahead of the reported position by its leads (770 ms in the full panel).
        QTRY_VERIFY_WITH_TIMEOUT(ctl->activeIndex() >= 0, 5000);
        const int first = ctl->activeIndex();
        QTRY_VERIFY_WITH_TIMEOUT(ctl->activeIndex() > first, 5000);
        QVERIFY(ctl->isActive(ctl->activeIndex()));

        auto* list = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("lyricsList"));
        QVERIFY(list);
        QQuickItem* row = nullptr;
        QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 9)) && row);
        list->setProperty("contentY", row->y() - 100);
        QTest::qWait(100);
        const QPointF at = row->mapToScene(QPointF(40, row->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, {}, at.toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(player.positionMs() >= 18000 && player.positionMs() < 21000, 5000);
        QTRY_COMPARE(ctl->activeIndex(), 9);
        QVERIFY(!ctl->userScrolling());
    }

    // The line that starts sounding and the one that stops ease between their looks over 240 ms
    // (ease-out cubic) instead of switching at once; halfway the drawing lies between the two looks.
    void textStyleEasesBetweenLooks() {
        PanelRig rig;
        LyricsService& lyrics = rig.lyrics;
        QString lrc;
        for (int i = 0; i < 14; ++i) lrc += QStringLiteral("[00:%1.00]Line number %2\n").arg(i * 2, 2, 10, QLatin1Char('0')).arg(i);
        QVERIFY(lyrics.importLyricsText(lrc));

        QQuickView view;
        auto* ctl = showPanel(view, lyrics);
        QVERIFY(ctl);
        // Paused at 4 s; with the full panel's lead the third line sounds.
        ctl->setPlayback(4'000'000, false, 1);
        QTRY_COMPARE(ctl->activeIndex(), 2);
        auto* list = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("lyricsList"));
        QVERIFY(list);
        const auto lineOf = [&](int index) -> KaraokeLineItem* {
            QQuickItem* row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, index));
            return row ? row->findChild<KaraokeLineItem*>(QStringLiteral("karaokeLine")) : nullptr;
        };
        QTRY_VERIFY(lineOf(2) && lineOf(3));
        KaraokeLineItem* leaving = lineOf(2);
        KaraokeLineItem* coming = lineOf(3);
        QTRY_COMPARE(leaving->styleMix(), 1.0);
        QCOMPARE(coming->styleMix(), 0.0);

        {
            test::AnimationClock animations;
            ctl->setPlayback(6'000'000, false, 1);
            QCOMPARE(ctl->activeIndex(), 3);
            QVERIFY(coming->active() && !leaving->active());
            animations.advanceBy(120);
            // Ease-out cubic at half the time: 1 - 0.5^3.
            QVERIFY2(std::abs(coming->styleMix() - 0.875) < 0.05, qPrintable(QString::number(coming->styleMix())));
            QVERIFY2(std::abs(leaving->styleMix() - 0.125) < 0.05, qPrintable(QString::number(leaving->styleMix())));
            animations.advanceBy(140);
            QCOMPARE(coming->styleMix(), 1.0);
            QCOMPARE(leaving->styleMix(), 0.0);
        }

        // The sounding line not yet sung is dimmer than at rest; halfway it is in between.
        const auto inkAt = [&](double mix) {
            coming->setStyleMix(mix);
            QImage image(coming->size().toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            coming->paint(&painter);
            painter.end();
            qint64 ink = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) ink += qAlpha(image.pixel(x, y));
            return ink;
        };
        const qint64 rest = inkAt(0), half = inkAt(0.5), sounding = inkAt(1);
        QVERIFY2(rest > half && half > sounding, qPrintable(QStringLiteral("%1 %2 %3").arg(rest).arg(half).arg(sounding)));
    }

    // A sounding word-timed line repaints while a word is sung, not while it rests between words (its
    // springs settled, the next word not begun); what it repaints in parts (here a long word's letters,
    // which grow past their boxes) is what a whole repaint draws. Time is the reported position, frames
    // are rendered by hand.
    void soundingLineRepaintsOnlyWhatMoves() {
        PanelRig rig;
        LyricsService& lyrics = rig.lyrics;
        const QString ttml = QStringLiteral(
            "<tt xmlns=\"http://www.w3.org/ns/ttml\" xmlns:ttm=\"http://www.w3.org/ns/ttml#metadata\">"
            "<head><metadata><ttm:agent type=\"person\" xml:id=\"v1\"/></metadata></head><body><div>"
            "<p begin=\"00:01.000\" end=\"00:08.000\" ttm:agent=\"v1\"><span begin=\"00:01.000\" end=\"00:01.400\">Hold </span>"
            "<span begin=\"00:01.400\" end=\"00:01.800\">on </span><span begin=\"00:06.000\" end=\"00:07.400\">fjord</span></p>"
            "<p begin=\"00:09.000\" end=\"00:11.000\" ttm:agent=\"v1\"><span begin=\"00:09.000\" end=\"00:11.000\">Later</span></p>"
            "</div></body></tt>");
        QVERIFY(lyrics.importLyricsText(ttml));
        QVERIFY(lyrics.wordLevel());

        test::AnimationClock animations;
        QQuickView view;
        view.setColor(QColor(0x12, 0x16, 0x1c));  // the white lines on the panel's dark
        auto* ctl = showPanel(view, lyrics);
        QVERIFY(ctl);
        // Paused reports move the panel to the reported position plus its lead.
        const auto showAt = [&](qint64 panelMs) {
            ctl->setPlayback((panelMs - 220) * 1000, false, 1);
            QCOMPARE(ctl->positionMs(), panelMs);
            (void)view.grabWindow();
        };
        showAt(3000);
        QCOMPARE(ctl->activeIndex(), 0);
        animations.advanceBy(400);  // the sounding look eased in
        (void)view.grabWindow();

        const auto paintsOver = [&](qint64 fromMs, qint64 toMs) {
            const qint64 before = LyricsPanelController::paintedLines();
            for (qint64 at = fromMs; at <= toMs; at += 16) showAt(at);
            return LyricsPanelController::paintedLines() - before;
        };
        showAt(3500);  // the last springs of "on" have settled below a drawn step
        QCOMPARE(paintsOver(3516, 5500), 0);
        const qint64 sung = paintsOver(6000, 6700);
        QVERIFY2(sung >= 20, qPrintable(QString::number(sung)));

        const QImage inParts = view.grabWindow();
        QQuickItem* list = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("lyricsList"));
        QQuickItem* row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 0));
        QVERIFY(row);
        auto* line = row->findChild<KaraokeLineItem*>(QStringLiteral("karaokeLine"));
        QVERIFY(line && line->active());
        line->update();
        QCOMPARE(view.grabWindow(), inParts);
    }

    // The full AGPL-3.0 text ships with the lyrics rendering's licences, not only its header.
    void agplTextIsWhole() {
        registerSpicyLyricsLicenses();
        QString agpl;
        LicenseRegistry::enumerate([&](const LicenseEntry& entry) {
            if (entry.text.contains(u"GNU AFFERO GENERAL PUBLIC LICENSE")) agpl = entry.text;
            return true;
        });
        QVERIFY(agpl.contains(u"13. Remote Network Interaction; Use with the GNU General Public License."));
        QVERIFY(agpl.contains(u"END OF TERMS AND CONDITIONS"));
        QVERIFY(agpl.size() > 30000);
    }
};

QTEST_MAIN(TestLyricsPanel)
#include "tst_lyrics_panel.moc"
