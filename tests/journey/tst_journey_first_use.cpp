// What a new user meets in a fresh home past the setup, at the narrowest window the app allows: the
// player bar keeps its controls apart, local files are rescanned, each control answers in the window,
// and with the services down (answering errors, or not at all) every failure reads as one.
#include "journey_harness.h"

#include "core/localization/app_strings.h"
#include "core/player/audio_player_service.h"
#include "core/onboarding/onboarding_service.h"
#include "core/storage/local_library_manager.h"
#include "ui/screens/main_screen/main_screen_controller.h"
#include "ui/screens/search_screen/search_screen_controller.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/player_bar/player_bar_services.h"

#include <QTcpServer>
#include <QtTest>

using namespace sorvane;
using namespace sorvane::test;

class TestJourneyFirstUse : public QObject {
    Q_OBJECT

    std::unique_ptr<JourneyApp> m_app;
    LoopbackHttpServer m_failing;  // every service answering 503
    quint16 m_closedPort = 0;      // nothing listens: every connection is refused

    MainScreenController* mainController() const {
        QQuickItem* screen = m_app->find(QStringLiteral("mainScreen"));
        return screen ? screen->property("controller").value<MainScreenController*>() : nullptr;
    }
    QString textOf(const QString& name) const {
        QQuickItem* item = m_app->find(name);
        return item ? item->property("text").toString() : QString();
    }
    // Every request of the app, its own hosts included, goes to that port from now on.
    static void routeEverythingTo(quint16 port) {
        HttpClientFactory::setHostRewriteHook([port](const QUrl& url) {
            QUrl local(url);
            local.setScheme(QStringLiteral("http"));
            local.setHost(QStringLiteral("127.0.0.1"));
            local.setPort(port);
            return local;
        });
    }
    void libraryTab(int index) {
        QQuickItem* library = m_app->find(QStringLiteral("libraryScreen"));
        QVERIFY(library);
        QQuickItem* tab = JourneyApp::findIn(m_app->find(QStringLiteral("libraryTabs")), QStringLiteral("tab%1").arg(index));
        QVERIFY(tab);
        m_app->clickItem(tab);
        QTRY_COMPARE(library->property("controller").value<QObject*>()->property("selectedTab").toInt(), index);
    }
    QQuickItem* firstLibraryRow() const {
        QQuickItem* list = m_app->find(QStringLiteral("libraryTrackList"));
        QQuickItem* row = nullptr;
        if (list) QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 0));
        return row;
    }

private Q_SLOTS:
    void initTestCase() {
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        QVERIFY(m_failing.listen());
        m_failing.setFallback([](const RecordedRequest&) { return FakeResponse::withStatus(503); });
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            m_closedPort = probe.serverPort();
        }
        m_app = std::make_unique<JourneyApp>();
        QVERIFY(m_app->world.server.port() != 0);
        m_app->extraSettings.insert(QString::fromLatin1(OnboardingService::kCompletedKey), true);
        m_app->makeMusicFolder(2);
        // The narrowest window the app allows.
        QVERIFY(m_app->start(QSize(860, 700)));
        QVERIFY(m_app->waitFor(QStringLiteral("mainScreen"), 15000));
        QCOMPARE(m_app->view.width(), 860);
        // The launch's own rescan may take the folder's files first: either way both are in.
        const LocalImportSummary imported = QCoro::waitFor(LocalLibraryManager::instance().addFolder(m_app->musicFolder));
        QCOMPARE(imported.added + imported.alreadyPresent, 2);
        QTRY_COMPARE(LocalLibraryManager::instance().count(), 2);
    }
    void cleanupTestCase() { m_app.reset(); }

    // A local track played from the library's local tab; at 860 px the bar's controls stand apart,
    // inside the window, and its download button is off for the user's own file.
    void narrowestWindowKeepsThePlayerBarApart() {
        QVERIFY(m_app->click(QStringLiteral("railItem2")));
        QTRY_COMPARE(mainController()->selected(), 2);
        libraryTab(3);
        QTRY_VERIFY(firstLibraryRow());
        m_app->clickItem(JourneyApp::findIn(firstLibraryRow(), QStringLiteral("trackTileArea")));
        AudioPlayerService* player = PlayerBarServices::instance().player();
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTrack() && player->currentTrack()->source == TrackSource::local, 10000);
        QVERIFY(m_app->waitFor(QStringLiteral("playPauseButton"), 10000));

        const QStringList names{"likeButton", "playlistButton", "miniDownloadButton", "switchPlatformButton",
                                "playerBarMoreMenu", "shuffleButton", "previousButton", "playPauseButton", "nextButton",
                                "repeatButton", "jamPlayerButton", "equalizerButton", "queueButton", "expandButton",
                                "volumeSlider"};
        QQuickTest::qWaitForPolish(&m_app->view, 2000);
        QList<QPair<QString, QRectF>> shown;
        QQuickItem* barItem = m_app->find(QStringLiteral("playerBar"));
        QVERIFY(barItem);
        for (const QString& name : names)
            if (QQuickItem* item = JourneyApp::findIn(barItem, name); item && item->width() > 0)
                shown.append({name, item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))});
        QVERIFY2(shown.size() >= 8, qPrintable(QStringLiteral("only %1 bar controls shown").arg(shown.size())));
        const QRectF window(0, 0, m_app->view.width(), m_app->view.height());
        QString layout = QStringLiteral("bar %1, row %2;").arg(barItem->width()).arg(
            m_app->find(QStringLiteral("playerBarRow")) ? m_app->find(QStringLiteral("playerBarRow"))->width() : -1);
        for (const auto& [name, rect] : shown)
            layout += QStringLiteral(" %1 [%2..%3]").arg(name).arg(rect.left()).arg(rect.right());
        for (int i = 0; i < shown.size(); ++i) {
            QVERIFY2(window.contains(shown[i].second), qPrintable(shown[i].first + QStringLiteral(" leaves the window:") + layout));
            for (int j = i + 1; j < shown.size(); ++j) {
                // Half a pixel of rounding is no overlap.
                const QRectF a = shown[i].second.adjusted(0.5, 0.5, -0.5, -0.5);
                QVERIFY2(!a.intersects(shown[j].second.adjusted(0.5, 0.5, -0.5, -0.5)),
                         qPrintable(shown[i].first + QStringLiteral(" overlaps ") + shown[j].first + QStringLiteral(":") + layout));
            }
        }
        QQuickItem* download = JourneyApp::findIn(barItem, QStringLiteral("miniDownloadButton"));
        QVERIFY(download);
        QVERIFY2(!download->isEnabled(), "a local file offers no download");

        // A floating note of the window stands above the bar, its buttons uncovered.
        QQuickItem* snack = m_app->root()->findChild<QQuickItem*>(QStringLiteral("shellSnackBar"));
        QVERIFY(snack && snack->parentItem());
        QMetaObject::invokeMethod(snack->parentItem(), "show", Q_ARG(QVariant, QStringLiteral("A short note")), Q_ARG(QVariant, 3000));
        QTRY_VERIFY(snack->isVisible());
        QQuickTest::qWaitForPolish(&m_app->view, 2000);
        const QRectF note = snack->mapRectToScene(QRectF(0, 0, snack->width(), snack->height()));
        const QRectF bar = barItem->mapRectToScene(QRectF(0, 0, barItem->width(), barItem->height()));
        QVERIFY2(note.bottom() <= bar.top(), qPrintable(QStringLiteral("note ends at %1, bar starts at %2").arg(note.bottom()).arg(bar.top())));
    }

    // A file put in the folder later is found by the local tab's Refresh, which says so.
    void localRescanFindsANewFile() {
        AudioTags tags;
        tags.title = QStringLiteral("Journey Song New");
        tags.artist = QStringLiteral("Loopback Band");
        QVERIFY(writeTaggedWav(m_app->musicFolder + QStringLiteral("/Later/new.wav"), songTone(), tags));
        QVERIFY(m_app->click(QStringLiteral("refreshButton")));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("librarySnackBar")), QStringLiteral("Найдено новых треков: 1"), 15000);
        QTRY_COMPARE(textOf(QStringLiteral("libraryCountText")), QStringLiteral("3 треков"));
        QVERIFY(LocalLibraryManager::instance().isImported(m_app->musicFolder + QStringLiteral("/Later/new.wav")));
    }

    // The row's queue icon answers in the window.
    void rowQueueIconAnswers() {
        QTRY_VERIFY(firstLibraryRow());
        QQuickItem* queue = JourneyApp::findIn(firstLibraryRow(), QStringLiteral("tileAddToQueue"));
        QVERIFY(queue);
        m_app->clickItem(queue);
        QTRY_VERIFY(textOf(QStringLiteral("librarySnackBar")).endsWith(QStringLiteral("добавлен в очередь")));
    }

    // With the services answering errors, Refresh on the likes tab still answers, never silently.
    void libraryRefreshAnswersWhileServicesFail() {
        routeEverythingTo(m_failing.port());
        libraryTab(0);
        QTest::qWait(3100);  // the earlier note has gone
        QVERIFY(m_app->click(QStringLiteral("refreshButton")));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->find(QStringLiteral("librarySnackBar")), 15000);
        const QString text = textOf(QStringLiteral("librarySnackBar"));
        QVERIFY2(text.startsWith(QStringLiteral("Библиотека обновлена")) || text == AppStrings::networkFailure(), qPrintable(text));
    }

    // "Import via link" with the services answering errors: the failure, not "check the link is public".
    void importViaLinkWhileServicesFail() {
        libraryTab(1);
        QVERIFY(m_app->waitInWindow(QStringLiteral("importPlaylistPill")));
        QVERIFY(m_app->click(QStringLiteral("importPlaylistPill")));
        QVERIFY(m_app->waitInWindow(QStringLiteral("importLinkField")));
        QQuickItem* field = m_app->find(QStringLiteral("importLinkField"));
        m_app->clickItem(field);
        // The field's own text input takes the focus.
        QTRY_VERIFY(m_app->view.activeFocusItem() && field->isAncestorOf(m_app->view.activeFocusItem()));
        m_app->type(QStringLiteral("https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M"));
        QVERIFY(m_app->click(QStringLiteral("createPlaylistSubmit")));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("createPlaylistError")), AppStrings::networkFailure(), 20000);
        QVERIFY(m_app->click(QStringLiteral("createPlaylistClose")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("createPlaylistDialog")));
        QVERIFY(m_app->waitPopupsClosed());
    }

    // Nothing answers at all: "Go to artist" on the local track shows the failure with Retry, not
    // "no tracks"; the page's "Popular Tracks ›" leads to the search, whose service tab names the
    // failure instead of a typo.
    void artistOfALocalTrackOffline() {
        routeEverythingTo(m_closedPort);
        // Right after the last dialog closed, while it still slides away: one click is enough.
        QVERIFY(m_app->click(QStringLiteral("playerBarMoreMenu")));
        QVERIFY(m_app->waitFor(QStringLiteral("menuItem_artist")));
        QVERIFY(m_app->click(QStringLiteral("menuItem_artist")));
        QVERIFY(m_app->waitFor(QStringLiteral("artistRetry"), 20000));
        QVERIFY(!m_app->find(QStringLiteral("artistEmpty")));

        QVERIFY(m_app->waitInWindow(QStringLiteral("artistPopularHeading")));
        QVERIFY(m_app->click(QStringLiteral("artistPopularHeading")));
        QTRY_COMPARE(mainController()->selected(), 1);
        auto* search = m_app->find(QStringLiteral("searchScreen"))->property("controller").value<SearchScreenController*>();
        QVERIFY(search);
        QTRY_COMPARE_WITH_TIMEOUT(search->lastQuery(), QStringLiteral("Loopback Band"), 10000);
        QVariant soundCloud;
        QMetaObject::invokeMethod(m_app->find(QStringLiteral("sourcePillBar")), "tabAt", Q_RETURN_ARG(QVariant, soundCloud),
                                  Q_ARG(QVariant, 2));
        QVERIFY(soundCloud.value<QQuickItem*>());
        m_app->clickItem(soundCloud.value<QQuickItem*>());
        QTRY_COMPARE(search->selectedIndex(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(search->resultState(), QStringLiteral("empty"), 20000);
        QVERIFY(!search->sourceErrors().isEmpty());
        QTRY_COMPARE(textOf(QStringLiteral("emptyExplanation")),
                     QStringLiteral("Обнаружены проблемы с получением результатов от музыкальных сервисов:"));
    }

    // Home's Refresh with nothing answering says the service did not answer.
    void homeRefreshOffline() {
        QVERIFY(m_app->click(QStringLiteral("railItem0")));
        QTRY_COMPARE(mainController()->selected(), 0);
        QVERIFY(m_app->waitFor(QStringLiteral("homeRefreshButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->find(QStringLiteral("refreshBusy")), 20000);
        QVERIFY(m_app->click(QStringLiteral("homeRefreshButton")));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("homeNotice")), AppStrings::networkFailure(), 30000);
    }

    // The platform switcher with the services answering errors: the failure, not "no matching tracks".
    void platformSwitcherWhileServicesFail() {
        routeEverythingTo(m_failing.port());
        QVERIFY(m_app->click(QStringLiteral("switchPlatformButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("switcherSearch"), 10000));
        QVERIFY(m_app->click(QStringLiteral("switcherSearch")));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("switcherError")), AppStrings::networkFailure(), 20000);
        QVERIFY(!m_app->find(QStringLiteral("switcherNoMatch")));
        QVERIFY(m_app->click(QStringLiteral("switcherClose")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("switcherClose")));
    }

    // Now playing's Similar (its wide layout, the window made larger), with nothing answering: the
    // failure shows in the view.
    void similarOffline() {
        routeEverythingTo(m_closedPort);
        m_app->view.resize(1400, 900);
        QTRY_COMPARE(m_app->view.width(), 1400);
        QTRY_COMPARE(m_app->find(QStringLiteral("playerBar"))->width(), 1400.0);
        QVERIFY(m_app->click(QStringLiteral("expandButton")));
        QTRY_COMPARE(mainController()->selected(), 3);
        QVERIFY(m_app->waitFor(QStringLiteral("similarButton"), 10000));
        QQuickItem* similar = m_app->find(QStringLiteral("similarButton"));
        QVERIFY2(m_app->waitInWindow(QStringLiteral("similarButton"), 10000),
                 qPrintable(QStringLiteral("at %1,%2").arg(m_app->centreOf(similar).x()).arg(m_app->centreOf(similar).y())));
        QVERIFY(m_app->click(QStringLiteral("similarButton")));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("nowPlayingSnack")), AppStrings::networkFailure(), 20000);
    }

    // The lyrics panel, with nothing answering, for a track not looked up before: the services did
    // not answer, not "unavailable for this track".
    void lyricsOffline() {
        AudioPlayerService* player = PlayerBarServices::instance().player();
        const QString before = player->currentTrack() ? player->currentTrack()->id : QString();
        QVERIFY(m_app->waitInWindow(QStringLiteral("npNextButton")));
        QVERIFY(m_app->click(QStringLiteral("npNextButton")));
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTrack() && player->currentTrack()->id != before, 10000);
        QVERIFY(m_app->waitFor(QStringLiteral("lyricsToggle")));
        QVERIFY(m_app->click(QStringLiteral("lyricsToggle")));
        QVERIFY(m_app->waitFor(QStringLiteral("lyricsView")));
        QVERIFY(m_app->waitFor(QStringLiteral("lyricsEmptyTitle"), 20000));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(QStringLiteral("lyricsEmptyTitle")), QStringLiteral("Не удалось загрузить текст"), 8000);
        QVERIFY(textOf(QStringLiteral("lyricsEmptyDetail")).startsWith(QStringLiteral("Сервисы текстов не ответили")));
    }
};

QTEST_MAIN(TestJourneyFirstUse)
#include "tst_journey_first_use.moc"
