// The now-playing view in a real Qt Quick scene over a real player (libmpv, null output): the
// placeholder without a track, the desktop control rows acting on the player, the timeline seek, the
// next-up card, the track menu, the similar-tracks search against a fake search, the download button
// asking before it deletes, the mobile frame's drag to close, and the visualiser running only while
// playing.
#include "quick_items.h"
#include "loopback_http_server.h"
#include "player_test_util.h"
#include "temp_home.h"

#include "core/appearance/background_service.h"
#include "core/storage/offline_manager.h"
#include "core/visualizer/visualizer_settings.h"
#include "ui/screens/now_playing/now_playing_controller.h"
#include "ui/shell/navigation_service.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/player_bar/player_bar_services.h"
#include "ui/widgets/visualizer/audio_visualizer_item.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace sorvane;

namespace {

// Answers each resolve request with the one URL given at construction, whatever track is asked
// for, so that a download in the test goes to the loopback server. The coroutine never suspends,
// so the answer is ready at once.
class LoopbackStreams : public OfflineStreamResolver {
public:
    explicit LoopbackStreams(QString url) : m_url(std::move(url)) {}
    QCoro::Task<std::optional<OfflineStream>> resolveForDownload(const Track&) override { co_return OfflineStream{m_url, {}}; }
    QString m_url;
};

// Hosts one now-playing card in its own window and offers lookups and clicks by object name. A
// test makes its Scene as a local variable, so the window is gone before cleanup() takes the
// player away. Check ok first: card(), snackText() and controller() use root without a null check.
class Scene {
public:
    Scene(int width, int height) {
        // Has to come before setData(), because compiling the inline QML is what resolves its
        // import of Sorvane.
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(width, height);
        view.setColor(QColor(0x08, 0x08, 0x09));
        // The root item below has no size of its own, so it takes that of the window. This lets
        // the constructor's width and height pick the layout: the tests expect the right column at
        // 1280x800 and the portrait frame at 400x800.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(view.engine());
        // The scene is compiled from a string, and the qrc URL only gives it a base address and a
        // name in error messages.
        component.setData(R"(
import QtQuick
import Sorvane
Item {
    property alias card: card
    SorvaneNowPlayingCard {
        id: card
        objectName: "card"
        anchors.fill: parent
        isActive: true
    }
}
)",
                          QUrl(QStringLiteral("qrc:/tests/NowPlayingScene.qml")));
        // Errors are only printed here. The object is then not created, ok stays false, and the
        // test stops at its own check with the reason already in the log.
        if (component.isError()) qWarning().noquote() << component.errorString();
        root = qobject_cast<QQuickItem*>(component.create());
        if (!root) return;
        // The component is a local that dies with this constructor, so the finished item is handed
        // over without it. From here on the view owns root.
        view.setContent(QUrl(), nullptr, root);
        view.show();
        // Clicks and rendering need a window that is really on screen. A timeout leaves ok false.
        ok = QTest::qWaitForWindowExposed(&view);
    }
    // From the window's content, so that popups (parented to the overlay) are found too.
    QQuickItem* find(const char* name) const { return root ? sorvane::test::findVisibleItem(view.contentItem(), QString::fromLatin1(name)) : nullptr; }
    QQuickItem* card() const { return root->findChild<QQuickItem*>(QStringLiteral("card")); }
    // Turns a point on the item into window coordinates for the mouse functions. fx is the
    // fraction of the width, and the height is always the middle: for an item 200 wide, 0.25 gives
    // x = 50.
    QPoint centreOf(QQuickItem* item, double fx = 0.5) const {
        return item->mapToScene(QPointF(item->width() * fx, item->height() / 2)).toPoint();
    }
    // The item is looked up anew for each click, since the card may have rebuilt it. If it is not
    // visible, the failure is recorded under its name and only this helper returns; the calling
    // test carries on.
    void click(const char* name, double fx = 0.5) {
        QQuickItem* item = find(name);
        QVERIFY2(item, name);
        QTest::mouseClick(&view, Qt::LeftButton, {}, centreOf(item, fx));
    }
    // Searches by object name alone, without the visibility test of find(). Gives an empty string
    // while there is no snack bar, so callers can poll it.
    QString snackText() const {
        auto* snack = root->findChild<QQuickItem*>(QStringLiteral("nowPlayingSnack"));
        return snack ? snack->property("text").toString() : QString();
    }
    // Yields null when the property does not hold a controller of this type.
    NowPlayingController* controller() const {
        return qvariant_cast<NowPlayingController*>(card()->property("controller"));
    }

    QQuickView view;
    // Owned by the view after setContent(); null if the QML could not be created.
    QQuickItem* root = nullptr;
    // True only when the item was created and the window was exposed.
    bool ok = false;
};

// A missing item reads as empty text, so a QTRY comparison can keep polling while the item is
// being created or replaced.
QString textOf(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }

}  // namespace

class TestNowPlayingView : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    // Declared after m_home and therefore destroyed before it, the same order that cleanup()
    // follows.
    std::unique_ptr<AudioPlayerService> m_player;
    TrackList m_queue;

    // Makes two tracks, starts the first and returns once it plays with a known length. Loading is
    // asynchronous, so without the wait a test could click on controls of a player that has
    // nothing loaded yet. The tests rely on the order: "Night Drive" is index 0 and "Second Light"
    // is index 1.
    void playQueue(double seconds = 20.0) {
        m_queue = {test::wavTrack(m_home->path(), "Night Drive", seconds),
                   test::wavTrack(m_home->path(), "Second Light", seconds, 660)};
        PlayOptions options;
        options.queue = m_queue;
        options.index = 0;
        m_player->playTrack(m_queue[0], options);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isPlaying() && m_player->durationMs() > 0, 10000);
    }

private Q_SLOTS:
    // Runs before each test. The temporary home comes first so that it is in place when the player
    // and the settings are used, and the player is registered before a Scene is built on it.
    void init() {
        m_home = std::make_unique<test::TempHome>();
        test::disableFades();
        // The tests compare literal English texts such as "No tracks next", so the language must
        // not depend on the machine.
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        VisualizerSettings::instance().setStyle(QStringLiteral("bars"));
        m_player = std::make_unique<AudioPlayerService>(test::nullOutput());
        // The service gets a plain pointer while m_player keeps ownership, which is why cleanup()
        // has to withdraw it again.
        PlayerBarServices::instance().setPlayer(m_player.get());
    }
    // Runs after failed tests too. The search override goes first because it may hold references
    // to locals of a test that has ended. The service then loses its pointer before the player is
    // destroyed, and the home goes last, when no player can still have a file in it open.
    void cleanup() {
        NowPlayingController::setSearchOverride({});
        PlayerBarServices::instance().setPlayer(nullptr);
        m_player.reset();
        m_home.reset();
    }

    void placeholderWithoutATrack() {
        // init() has registered a player, but nothing was played, so the card has no current
        // track.
        Scene scene(1280, 800);
        QVERIFY(scene.ok);
        QVERIFY(scene.find("noTrackPlaceholder"));
        QVERIFY(!scene.find("rightControls"));
        QVERIFY(!scene.find("mobileFrame"));
    }

    // The right column's transport and secondary rows act on the real player; sheets go through the
    // navigation service.
    void desktopControlRows() {
        playQueue();
        Scene scene(1280, 800);
        QVERIFY(scene.ok);
        QTRY_VERIFY(scene.find("rightControls"));
        QCOMPARE(textOf(scene.find("npTitleText")), QStringLiteral("Night Drive"));

        // Throughout this test a click waits for its effect on the player before the next one
        // follows. State changes arrive asynchronously, and a second click on a toggle could
        // otherwise act on the old state.
        scene.click("npPlayPauseButton");
        QTRY_VERIFY(!m_player->isPlaying());
        scene.click("npPlayPauseButton");
        QTRY_VERIFY(m_player->isPlaying());

        scene.click("npRepeatButton");
        QTRY_VERIFY(m_player->isRepeatOne());
        scene.click("npRepeatButton");
        QTRY_VERIFY(!m_player->isRepeatOne());
        scene.click("npShuffleButton");
        QTRY_VERIFY(m_player->isShuffle());
        scene.click("npShuffleButton");
        QTRY_VERIFY(!m_player->isShuffle());

        // Shuffle is off again at this point, so the next entry is the one at index 1.
        QCOMPARE(textOf(scene.find("nextUpLine")), QStringLiteral("Second Light • Tester"));
        scene.click("npNextButton");
        QTRY_COMPARE(m_player->currentIndex(), 1);
        QTRY_COMPARE(textOf(scene.find("npTitleText")), QStringLiteral("Second Light"));
        // Last entry: nothing next, until repeat-one names the current track.
        QTRY_COMPARE(textOf(scene.find("nextUpTitle")), QStringLiteral("No tracks next"));
        scene.click("npRepeatButton");
        QTRY_COMPARE(textOf(scene.find("nextUpLine")), QStringLiteral("Second Light • Tester"));
        // Repeat-one is switched off again so that Previous is tested in the normal mode, going
        // from index 1 back to 0.
        scene.click("npRepeatButton");
        scene.click("npPreviousButton");
        QTRY_COMPARE(m_player->currentIndex(), 0);

        // The spies are connected before the clicks, since a signal sent earlier would not be
        // counted. The card only asks for the sheets; the test checks the requests, not the sheets
        // themselves.
        QSignalSpy equalizer(&NavigationService::instance(), &NavigationService::equalizerRequested);
        QSignalSpy speed(&NavigationService::instance(), &NavigationService::speedAndSleepTimerRequested);
        scene.click("npEqualizerButton");
        scene.click("npSpeedButton");
        QCOMPARE(equalizer.count(), 1);
        QCOMPARE(speed.count(), 1);
        // A local track has no comments button; the lyrics toggle is there only with the lyrics view.
        QVERIFY(!scene.find("npCommentsButton"));
        QCOMPARE(scene.find("lyricsToggle") != nullptr, scene.card()->property("lyricsAvailable").toBool());

        QQuickItem* volume = scene.find("npVolumeSlider");
        QVERIFY(volume);
        // A quarter of the slider's width should give a volume of about 25. The exact pixel
        // depends on the slider's geometry, so any value strictly between 19 and 31 passes.
        QTest::mouseClick(&scene.view, Qt::LeftButton, {}, scene.centreOf(volume, 0.25));
        QTRY_VERIFY(std::abs(m_player->volume() - 25) < 6);

        // The vocal-parts chip flips the player-interface setting.
        QObject* playerUi = scene.controller()->playerUi();
        // The starting value is read instead of assumed. The first click must invert it and the
        // second restore it, so the setting ends as it began.
        const bool vocals = playerUi->property("splitDualVocals").toBool();
        scene.click("vocalPartsChip");
        QTRY_COMPARE(playerUi->property("splitDualVocals").toBool(), !vocals);
        scene.click("vocalPartsChip");
        QTRY_COMPARE(playerUi->property("splitDualVocals").toBool(), vocals);
    }

    // A click at half the timeline seeks to half the track, rounded to whole milliseconds.
    void timelineSeeks() {
        playQueue(20.0);
        Scene scene(1280, 800);
        QVERIFY(scene.ok);
        QTRY_VERIFY(scene.find("nowPlayingSlider"));
        QQuickItem* slider = scene.find("nowPlayingSlider");
        // The track lasts 20 s, so its middle is 10000 ms. Playback goes on while the position is
        // polled, hence the margin: anything strictly between 9300 and 10700 passes, and the
        // position just after the start does not.
        QTest::mouseClick(&scene.view, Qt::LeftButton, {}, scene.centreOf(slider, 0.5));
        QTRY_VERIFY2(std::abs(m_player->positionMs() - 10000) < 700, qPrintable(QString::number(m_player->positionMs())));
    }

    // The menu lists six items for a track that is not downloaded, and "Remove from queue" removes
    // its first occurrence.
    void trackMenuRemovesFromQueue() {
        playQueue();
        Scene scene(1280, 800);
        QVERIFY(scene.ok);
        QTRY_VERIFY(scene.find("trackMenuButton"));
        // Asked from the controller directly, without opening the menu. The value of an item is
        // also part of its object name on screen: remove_queue appears as menuItem_remove_queue.
        const QVariantList items = scene.controller()->menuItems(m_queue[0]);
        QCOMPARE(items.size(), 6);
        QCOMPARE(items.first().toMap().value(QStringLiteral("value")).toString(), QStringLiteral("remove_queue"));
        scene.click("trackMenuButton");
        // The menu opens as a popup, so its entry has to be awaited before it can be clicked.
        QTRY_VERIFY(scene.find("menuItem_remove_queue"));
        scene.click("menuItem_remove_queue");
        QTRY_COMPARE(m_player->queue().size(), 1);
        // The removed entry was the current one at index 0, so "Second Light" must now be first.
        QCOMPARE(m_player->queue().first().id, m_queue[1].id);
        QTRY_COMPARE(scene.snackText(), QStringLiteral("Removed from queue"));
    }

    // Similar tracks: results without the track itself and without repeats are appended once; a
    // second tap during the search is ignored.
    void similarTracksAppendOnce() {
        playQueue();
        int searches = 0;
        QString query;
        // Stands in for the network search, counting calls and keeping the query. It returns ids
        // 41, 42 and 41, the repeat being there on purpose. The captured locals are held by
        // reference, so cleanup() must drop the override once the test is over.
        NowPlayingController::setSearchOverride([&](QString q, int limit) -> QCoro::Task<QList<SoundCloudTrack>> {
            ++searches;
            query = q;
            QList<SoundCloudTrack> out;
            for (qint64 id : {41, 42, 41}) {
                SoundCloudTrack t;
                t.id = id;
                t.title = QStringLiteral("Similar %1").arg(id);
                out << t;
            }
            co_return out.mid(0, limit);
        });
        Scene scene(1280, 800);
        QVERIFY(scene.ok);
        QTRY_VERIFY(scene.find("similarButton"));
        scene.click("similarButton");
        // Two tracks were queued; 41 and 42 join them and the second 41 is dropped, which makes
        // four.
        QTRY_COMPARE(m_player->queue().size(), 4);
        QCOMPARE(searches, 1);
        // The search text is the artist of the current track.
        QCOMPARE(query, QStringLiteral("Tester"));
        QTRY_COMPARE(scene.snackText(),
                     QStringLiteral("Added 2 similar tracks to queue"));
        // Asking again finds only tracks already queued.
        scene.click("similarButton");
        // The fake returns the same three ids, all of them queued by now. The changed snack text
        // shows that the second search has ended, so the queue size checked next is final.
        QTRY_COMPARE(scene.snackText(), QStringLiteral("No similar tracks found"));
        QCOMPARE(m_player->queue().size(), 4);
    }

    // The user's own file has nothing to download: its button is off. A streamed track once
    // downloaded plays from its copy, and its button asks before deleting; the file stays until the
    // user confirms.
    void downloadButtonAsksBeforeDeleting() {
        playQueue();
        test::ToneSpec tone;
        tone.seconds = 20.0;
        test::LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route("GET", "/stream/1", test::FakeResponse::text(test::makeWav(tone), "audio/wav"));
        OfflineManager& offline = OfflineManager::instance();
        // The manager is a singleton that outlives this test, so it is initialised here, with the
        // temporary home already in place.
        QCoro::waitFor(offline.init());
        offline.setStreamResolver(std::make_shared<LoopbackStreams>(server.url("/stream/1").toString()));

        Scene scene(1280, 800);
        QVERIFY(scene.ok);
        QTRY_VERIFY(scene.find("npDownloadButton"));
        QVERIFY(!scene.find("npDownloadButton")->isEnabled());
        // Clicking a disabled button must do nothing. There is no event to wait for, so the test
        // allows a fixed 200 ms before looking.
        scene.click("npDownloadButton");
        QTest::qWait(200);
        QVERIFY(!offline.isDownloaded(m_queue[0].id));

        // A SoundCloud track, unlike the two local files. Its length of 20000 ms matches the 20 s
        // tone that the server sends.
        const Track streamed(QStringLiteral("sc:901"), QStringLiteral("901"), TrackSource::soundCloud,
                             QStringLiteral("Streamed Song"), QStringLiteral("Tester"), 20000);
        QVERIFY(QCoro::waitFor(offline.downloadTrack(streamed)));
        QVERIFY(offline.isDownloaded(streamed.id));
        // Fetched while the copy exists, because the path is needed again after the deletion to
        // check that the file is gone.
        const QString file = offline.offlineFilePath(streamed.id);
        QVERIFY(QFile::exists(file));
        PlayOptions options;
        options.queue = {streamed};
        options.index = 0;
        m_player->playTrack(streamed, options);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->currentTrack() && m_player->currentTrack()->id == streamed.id, 10000);
        // The same button that was off for the local file must switch on when the current track
        // changes.
        QTRY_VERIFY(scene.find("npDownloadButton") && scene.find("npDownloadButton")->isEnabled());
        // The menu offers the delete item as well.
        QCOMPARE(scene.controller()->menuItems(streamed).size(), 7);

        scene.click("npDownloadButton");
        // The dialog is looked up as a QObject because a popup is not an item itself. Its opened
        // property turns true only after the opening transition has ended.
        QTRY_VERIFY(scene.view.contentItem()->findChild<QObject*>(QStringLiteral("nowPlayingDeleteConfirm"))
                        ->property("opened").toBool());
        // Gives a deletion that did not wait for the answer time to show itself before the file is
        // checked.
        QTest::qWait(200);
        QVERIFY(QFile::exists(file));
        QVERIFY(offline.isDownloaded(streamed.id));
        QQuickItem* deleteButton = nullptr;
        // The assignment inside the macro keeps the item found by the last poll; the extra
        // parentheses mark it as intended.
        QTRY_VERIFY((deleteButton = scene.find("npDeleteButton")));
        QTest::mouseClick(&scene.view, Qt::LeftButton, {}, scene.centreOf(deleteButton));
        QTRY_VERIFY(!offline.isDownloaded(streamed.id));
        QVERIFY(!QFile::exists(file));
        // The manager lives on, while the server this resolver points to ends with the function.
        offline.setStreamResolver({});
    }

    // The portrait frame: a short pull snaps back, a long one closes the view through the
    // navigation service.
    void dragToClose() {
        playQueue();
        Scene scene(400, 800);
        QVERIFY(scene.ok);
        QTRY_VERIFY(scene.find("mobilePortrait"));
        QQuickItem* card = scene.card();
        // slide is 0 when the card rests fully open and 1 when it is closed. Waiting for 0 keeps
        // the drag from starting during a movement.
        QTRY_COMPARE(card->property("slide").toDouble(), 0.0);
        QSignalSpy closed(&NavigationService::instance(), &NavigationService::closeNowPlayingRequested);

        // Presses at (200, 300), moves down in equal steps and releases at the full distance. The
        // 60 ms before each event keep the pull slow: 60 pixels in 6 steps move 10 pixels at a
        // time, 260 in 10 steps move 26.
        auto pull = [&](int distance, int steps) {
            QPoint at(200, 300);
            QTest::mousePress(&scene.view, Qt::LeftButton, {}, at);
            for (int i = 1; i <= steps; ++i) {
                QTest::mouseMove(&scene.view, at + QPoint(0, distance * i / steps), 60);
            }
            QTest::mouseRelease(&scene.view, Qt::LeftButton, {}, at + QPoint(0, distance), 60);
        };
        pull(60, 6);
        QTRY_COMPARE(card->property("slide").toDouble(), 0.0);
        QCOMPARE(closed.count(), 0);

        // 260 of the window's 800 pixels, about a third of the height, against 60 in the pull that
        // snapped back.
        pull(260, 10);
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(card->property("slide").toDouble(), 1.0);
    }

    // The strip moves while playing and stops by itself once paused and at rest.
    void visualiserRunsOnlyWhilePlaying() {
        playQueue();
        Scene scene(1280, 800);
        QVERIFY(scene.ok);
        AudioVisualizerItem* strip = nullptr;
        // The cast gives null until the strip exists and is visible, so this also waits for it.
        QTRY_VERIFY((strip = qobject_cast<AudioVisualizerItem*>(scene.find("rightVisualizer"))));
        QTRY_VERIFY(strip->running());
        // running() is only a state; a growing tick count shows that the strip is really being
        // advanced.
        QTRY_VERIFY(strip->tickCount() > 10);
        // The user's pause of the animations, and power saving while the window is unfocused, hold it
        // still; it moves on afterwards.
        BackgroundService& background = BackgroundService::instance();
        QCoro::waitFor(background.setBackgroundPaused(true));
        QTRY_VERIFY(!strip->running());
        QCoro::waitFor(background.setBackgroundPaused(false));
        QTRY_VERIFY(strip->running());
        // This setting takes effect only together with an unfocused window, so the strip stops
        // after the next call and not here. The setting is turned off again further down, so that
        // only the player decides in the last part.
        QCoro::waitFor(background.setPauseAnimationsOnBlur(true));
        background.setWindowState(false, std::nullopt);
        QTRY_VERIFY(!strip->running());
        background.setWindowState(true, std::nullopt);
        QTRY_VERIFY(strip->running());
        QCoro::waitFor(background.setPauseAnimationsOnBlur(false));
        m_player->pause();
        QTRY_VERIFY(!m_player->isPlaying());
        // After the pause the levels first have to sink to rest, which takes time, hence the limit
        // of 6 s. On failure the message shows the ticks, whether the model has settled and its
        // highest level.
        QTRY_VERIFY2_WITH_TIMEOUT(!strip->running(), qPrintable(QStringLiteral("ticks %1, settled %2, loudest %3")
                                                                   .arg(strip->tickCount())
                                                                   .arg(strip->model().settled())
                                                                   .arg(*std::max_element(strip->model().levels().begin(),
                                                                                          strip->model().levels().end()))),
                                  6000);
        // Once stopped, the strip must not tick at all: the count has to be the same 300 ms later.
        const int ticks = strip->tickCount();
        QTest::qWait(300);
        QCOMPARE(strip->tickCount(), ticks);
        // With the style "none" the strip leaves the scene altogether. The settings object is
        // shared by all tests, so the style is put back afterwards.
        VisualizerSettings::instance().setStyle(QStringLiteral("none"));
        QTRY_VERIFY(!scene.find("rightVisualizer"));
        VisualizerSettings::instance().setStyle(QStringLiteral("bars"));
    }
};

// The tests open windows, so they need the GUI application this macro creates. The test class is
// declared in this source file, which is why its moc output is included below.
QTEST_MAIN(TestNowPlayingView)
#include "tst_now_playing_view.moc"
