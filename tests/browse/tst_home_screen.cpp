// The home screen in a real Qt Quick scene: its body states over the real home recommendation
// service (loopback SoundCloud and Yandex Music serving recorded answers), "play all" through the
// real player, and the search field that only leads to the search tab.
#include "home_rig.h"
#include "core/network_image/network_image_cache.h"
#include "core/player/audio_player_service.h"
#include "player_test_util.h"
#include "ui/screens/home_screen/home_screen_controller.h"
#include "ui/screens/home_screen/wave_banner_controller.h"
#include "ui/shell/navigation_service.h"
#include "ui/theme/shell_language.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

#include <clocale>
#include <memory>

using namespace sorvane;
using namespace sorvane::test;

namespace {

void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
    if (!item->isVisible()) return;
    if (item->objectName() == name) out.append(item);
    for (QQuickItem* child : item->childItems()) collect(child, name, out);
}
QList<QQuickItem*> findAll(QQuickItem* root, const char* name) {
    QList<QQuickItem*> out;
    collect(root, QString::fromLatin1(name), out);
    return out;
}
QQuickItem* find(QQuickItem* root, const char* name) { return findAll(root, name).value(0); }

}  // namespace

class HomeScreenTest : public QObject {
    Q_OBJECT

    QQuickView* m_view = nullptr;

    std::unique_ptr<QQuickItem> makeScreen() {
        QQmlComponent component(m_view->engine());
        component.setData("import QtQuick\nimport Sorvane\nHomeScreen { width: 1100; height: 1200 }", QUrl("qrc:/tests/Home.qml"));
        std::unique_ptr<QQuickItem> screen(qobject_cast<QQuickItem*>(component.create()));
        if (!screen) qWarning() << component.errorString();
        if (screen) screen->setParentItem(m_view->contentItem());
        return screen;
    }
    static HomeScreenController* controllerOf(QQuickItem* screen) {
        return screen->property("controller").value<HomeScreenController*>();
    }
    void click(QQuickItem* item) {
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_view, Qt::LeftButton, {}, at);
    }

private Q_SLOTS:
    void initTestCase() {
        SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/charts_trending.json");
        SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/search_tracks.json");
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        std::setlocale(LC_NUMERIC, "C");
    }
    void init() {
        m_view = new QQuickView;
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_view->resize(1100, 1200);
    }
    void cleanup() {
        delete m_view;
        m_view = nullptr;
        // Artwork asked for by the cards may still be on its way from the closed server.
        QTRY_VERIFY_WITH_TIMEOUT(NetworkImageCache::instance().idle(), 20000);
    }

    // The own wave's tune button opens the tune menu (built at that first opening) with its items; a
    // chosen item closes it, and the button opens it again.
    void tuneMenuOpens() {
        HomeScreenRig rig;
        AudioPlayerService player(nullOutput(), std::make_shared<LocalFileResolver>(rig.home->path()));
        auto screen = makeScreen();
        QVERIFY(screen);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
        auto* banner = screen->property("waveController").value<WaveBannerController*>();
        QVERIFY(banner);
        banner->setPlayer(&player);
        banner->chooseEngine(true);
        QTRY_VERIFY(find(screen.get(), "waveTuneButton"));
        QTest::qWait(200);  // the row places the button in its next polish, once it shows
        QVERIFY(!find(m_view->contentItem(), "tuneItem_mode:new"));
        for (int round = 0; round < 2; ++round) {
            click(find(screen.get(), "waveTuneButton"));
            QTRY_VERIFY(find(m_view->contentItem(), "tuneItem_mode:new"));
            QVERIFY(find(m_view->contentItem(), "tuneItem_action:reset"));
            QTRY_VERIFY(find(m_view->contentItem(), "tuneItem_mode:new")->height() > 0);
            QTest::qWait(250);  // the menu's open transition
            click(find(m_view->contentItem(), round == 0 ? "tuneItem_mode:new" : "tuneItem_mode:familiar"));
            QTRY_VERIFY(!find(m_view->contentItem(), "tuneItem_mode:new"));
        }
        banner->setPlayer(nullptr);
        // Its requests answered, so none lands in the next case.
        QTRY_COMPARE_WITH_TIMEOUT(controllerOf(screen.get())->bodyState(), QStringLiteral("sections"), 15000);
    }

    // Loading from the first frame, though the service is asked only once that frame is on screen,
    // then the sections; a forced refresh keeps them; a new home view within ten minutes shows them
    // at once.
    void bodyStates() {
        HomeScreenRig rig;
        rig.delayMs = 400;
        // Queued ahead of the screen's own wait for the first frame.
        struct AtFirstFrame { int frames = 0; bool asked = true; bool loadingShown = false; bool emptyShown = true; } first;
        QQuickItem* shown = nullptr;
        QObject watching;
        connect(m_view, &QQuickWindow::frameSwapped, &watching, [&] {
            if (first.frames++ > 0 || !shown) return;
            first.asked = rig.service->isLoading() || rig.soundCloud.requestCount() > 0;
            first.loadingShown = find(shown, "homeLoading") != nullptr && find(shown, "refreshBusy") != nullptr;
            first.emptyShown = find(shown, "homeEmptyState") != nullptr;
        }, Qt::QueuedConnection);
        auto screen = makeScreen();
        QVERIFY(screen);
        shown = screen.get();
        HomeScreenController* ctl = controllerOf(screen.get());
        QCOMPARE(ctl->bodyState(), QStringLiteral("loading"));
        QVERIFY(ctl->isLoading());
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
        QTRY_VERIFY(first.frames > 0);
        QVERIFY(!first.asked);
        QVERIFY(first.loadingShown);
        QVERIFY(!first.emptyShown);
        QTRY_VERIFY(rig.service->isLoading());
        QCOMPARE(ctl->bodyState(), QStringLiteral("loading"));
        QTRY_COMPARE_WITH_TIMEOUT(ctl->bodyState(), QStringLiteral("sections"), 15000);
        QTRY_VERIFY(!findAll(screen.get(), "homeSection").isEmpty());
        // A user without history gets the trending starter; the chart reached the banner too.
        QCOMPARE(find(screen.get(), "sectionTitle")->property("text").toString(),
                 rig.service->sections().first().localizedTitle(true));
        QTRY_VERIFY(!ctl->trending().isEmpty());
        QTRY_VERIFY(find(screen.get(), "trackCard"));
        QCOMPARE(find(screen.get(), "homeRefreshLabel")->property("text").toString(), QStringLiteral("Refresh"));
        // Once the page overflows it has its scroll bar, attached to the page (its size follows it).
        QQuickItem* scroller = find(screen.get(), "homeScroller");
        screen->setHeight(420);
        QTRY_VERIFY(scroller->property("scrollBar").value<QQuickItem*>());
        auto* bar = scroller->property("scrollBar").value<QQuickItem*>();
        QCOMPARE(bar->parentItem(), scroller);
        QTRY_VERIFY(bar->property("size").toReal() > 0 && bar->property("size").toReal() < 1);
        QVERIFY(bar->height() > 300);
        screen->setHeight(1200);

        click(find(screen.get(), "homeRefreshButton"));
        QTRY_VERIFY(rig.service->isLoading());
        QCOMPARE(ctl->bodyState(), QStringLiteral("sections"));
        QVERIFY(!findAll(screen.get(), "homeSection").isEmpty());
        QCOMPARE(find(screen.get(), "homeRefreshLabel")->property("text").toString(), QStringLiteral("Curating..."));
        QTRY_VERIFY_WITH_TIMEOUT(!rig.service->isLoading(), 15000);
        QTRY_COMPARE(find(screen.get(), "homeRefreshLabel")->property("text").toString(), QStringLiteral("Refresh"));

        screen.reset();
        QSignalSpy serviceChanged(rig.service.get(), &HomeRecommendationsService::changed);
        auto again = makeScreen();
        QCOMPARE(controllerOf(again.get())->bodyState(), QStringLiteral("sections"));
        QTest::qWait(300);
        QCOMPARE(serviceChanged.count(), 0);
        QVERIFY(!rig.service->isLoading());
    }

    // Nothing liked and the chart empty: the empty state, whose button forces a load.
    void emptyState() {
        HomeScreenRig rig;
        rig.empty = true;
        auto screen = makeScreen();
        QVERIFY(screen);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
        HomeScreenController* ctl = controllerOf(screen.get());
        QTRY_VERIFY(rig.soundCloud.requestCount() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!rig.service->isLoading(), 15000);
        QCOMPARE(ctl->bodyState(), QStringLiteral("empty"));
        QVERIFY(find(screen.get(), "homeEmptyState"));
        const int before = rig.soundCloud.requestCount();
        rig.empty = false;
        click(find(screen.get(), "fetchPopularButton"));
        QTRY_VERIFY(rig.soundCloud.requestCount() > before);
        QTRY_COMPARE_WITH_TIMEOUT(ctl->bodyState(), QStringLiteral("sections"), 15000);
    }

    // "Play all" plays the section's first track with the section as the queue.
    void playAll() {
        HomeScreenRig rig;
        disableFades();
        AudioPlayerService player(nullOutput(), std::make_shared<LocalFileResolver>(rig.home->path()));
        auto screen = makeScreen();
        QVERIFY(screen);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
        QTRY_VERIFY_WITH_TIMEOUT(find(screen.get(), "playAllButton"), 15000);
        const RecommendationSection section = rig.service->sections().first();
        click(find(screen.get(), "playAllButton"));
        QTRY_VERIFY(player.currentTrack());
        QCOMPARE(player.currentTrack()->id, section.tracks.first().id);
        QCOMPARE(player.queue().size(), section.tracks.size());
        QCOMPARE(player.currentIndex(), 0);
        screen.reset();
    }

    // The field leads to the search tab, by a click or Enter, and does nothing else.
    void searchFieldOpensSearch() {
        HomeScreenRig rig;
        auto screen = makeScreen();
        QVERIFY(screen);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
        QSignalSpy search(&NavigationService::instance(), &NavigationService::searchRequested);
        QSignalSpy any(&NavigationService::instance(), &NavigationService::requested);
        QQuickItem* field = find(screen.get(), "homeSearchField");
        QVERIFY(field);
        click(field);
        QCOMPARE(search.count(), 1);
        QCOMPARE(search.first().first().toString(), QString());
        QMetaObject::invokeMethod(field, "accepted");
        QCOMPARE(search.count(), 2);
        QCOMPARE(any.count(), 2);
    }
};

QTEST_MAIN(HomeScreenTest)
#include "tst_home_screen.moc"
