// The shell's views in a real Qt Quick scene: the sliding tab bar at stated times, the page stack
// keeping its pages, the main screen's wide/narrow switch, the title bar and the navigation rail.
#include "core/platform/settings_store.h"
#include "core/platform/window_manager.h"
#include "core/appearance/shell_appearance.h"
#include "core/theme/shell_metrics.h"
#include "animation_clock.h"
#include "temp_home.h"
#include "ui/screens/main_screen/main_screen_controller.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/indexed_stack_controller.h"
#include "ui/widgets/sliding_tabs_indicator.h"
#include "ui/widgets/sorvane_scroll_behavior.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <memory>

using namespace sorvane;

namespace {

class Scene {
public:
    Scene(const QByteArray& qml, QSize size = {800, 400}) {
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(size);
        view.setColor(Qt::black);
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport Sorvane\n" + qml, QUrl(QStringLiteral("qrc:/tests/Scene.qml")));
        if (component.isError()) qWarning().noquote() << component.errorString();
        root = qobject_cast<QQuickItem*>(component.create());
        if (!root) return;
        root->setParentItem(view.contentItem());
        view.show();
        ok = QTest::qWaitForWindowExposed(&view);
    }
    ~Scene() { delete root; }
    QQuickItem* find(const char* name) const { return root ? findItem(root, QString::fromLatin1(name)) : nullptr; }
    // Repeater delegates are visual children only, so walk the item tree.
    static QQuickItem* findItem(QQuickItem* item, const QString& name) {
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* hit = findItem(child, name)) return hit;
        return nullptr;
    }
    QQuickView view;
    QQuickItem* root = nullptr;
    bool ok = false;
};

QRectF geometryIn(QQuickItem* item, QQuickItem* ancestor) {
    return item->mapRectToItem(ancestor, QRectF(0, 0, item->width(), item->height()));
}

QQuickItem* tabAt(QQuickItem* tabs, int i) {
    QVariant item;
    QMetaObject::invokeMethod(tabs, "tabAt", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, i));
    return qvariant_cast<QQuickItem*>(item);
}

}  // namespace

class TestShellViews : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;

private Q_SLOTS:
    void init() {
        m_home = std::make_unique<test::TempHome>();
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        ShellAppearance::instance().resetForTests();
    }
    void cleanup() { m_home.reset(); }

    // ---- sliding tabs

    void tabsIndicatorFollowsTheSelection() {
        Scene s("            SorvaneSlidingTabs {\n"
"                width: 700\n"
"                selectedIndex: 0\n"
"                items: [{ label: \"Все\", count: \"12\" }, { label: \"SoundCloud\" }, { label: \"YouTube Music\", count: \"3\" },\n"
"                        { label: \"Hitmo\" }]\n"
"                property int changedCount: 0\n"
"                property int lastChanged: -1\n"
"                onChanged: (index) => { changedCount++; lastChanged = index; }\n"
"            }\n");
        QVERIFY(s.ok);
        auto* indicator = s.root->property("indicator").value<SlidingTabsIndicator*>();
        QVERIFY(indicator);
        // No indicator before the first layout; then it appears under the tab without motion.
        QTRY_VERIFY(indicator->measured());
        QVERIFY(!indicator->running());
        auto tab = [&](int i) { return tabAt(s.root, i); };
        QQuickItem* stack = tab(0)->parentItem()->parentItem();
        const QRectF t0 = geometryIn(tab(0), stack), t2 = geometryIn(tab(2), stack);
        QCOMPARE(indicator->left(), t0.left());
        QCOMPARE(indicator->width(), t0.width());

        // Moving right: at the stated times the edges are where the motion puts them.
        s.root->setProperty("selectedIndex", 2);
        QTRY_VERIFY(indicator->running());
        indicator->animation().pause();
        const QRectF t2now = geometryIn(tab(2), stack);
        const shell::Span from{t0.left(), t0.width()}, to{t2now.left(), t2now.width()};
        QVERIFY(t2now.width() >= t2.width());  // the selected label is bold
        for (int ms : {0, 56, 140, 210, 250}) {
            indicator->animation().setCurrentTime(ms);
            const shell::Span want = shell::slidingIndicatorAt(from, to, ms / 280.0);
            QCOMPARE(indicator->left(), want.left);
            QCOMPARE(indicator->width(), want.width);
        }
        indicator->animation().setCurrentTime(56);
        QCOMPARE(indicator->left(), from.left);  // the trailing edge waits until 20 %
        indicator->animation().setCurrentTime(210);
        QCOMPARE(indicator->left() + indicator->width(), to.right());  // the leading edge is there at 75 %

        // Re-targeting mid-motion starts from what is drawn now; moving left the left edge leads.
        indicator->animation().setCurrentTime(140);
        const shell::Span drawn{indicator->left(), indicator->width()};
        s.root->setProperty("selectedIndex", 1);
        // The paused slide is replaced by a new one once the bar has measured.
        QTRY_COMPARE(indicator->animation().state(), QAbstractAnimation::Running);
        indicator->animation().pause();
        const QRectF t1now = geometryIn(tab(1), stack);
        indicator->animation().setCurrentTime(0);
        QCOMPARE(indicator->left(), drawn.left);
        indicator->animation().setCurrentTime(210);
        QCOMPARE(indicator->left(), t1now.left());
        QVERIFY(indicator->left() + indicator->width() > t1now.right());
        indicator->animation().setCurrentTime(280);
        QCOMPARE(indicator->left(), t1now.left());
        QCOMPARE(indicator->width(), t1now.width());

        // A selection outside the items leaves the indicator where it was.
        s.root->setProperty("selectedIndex", 9);
        QTest::qWait(50);
        QVERIFY(!indicator->running());
        QCOMPARE(indicator->left(), t1now.left());
    }

    void tabsTapAndChangingItems() {
        Scene s("            SorvaneSlidingTabs {\n"
"                width: 700\n"
"                selectedIndex: 1\n"
"                items: [{ label: \"Лайки\", count: \"9\" }, { label: \"Плейлисты\", count: \"9\" }, { label: \"Скачанные\" }]\n"
"                property int changedCount: 0\n"
"                property int lastChanged: -1\n"
"                onChanged: (index) => { changedCount++; lastChanged = index; }\n"
"            }\n");
        QVERIFY(s.ok);
        auto* indicator = s.root->property("indicator").value<SlidingTabsIndicator*>();
        QTRY_VERIFY(indicator->measured());
        auto tab = [&](int i) { return tabAt(s.root, i); };
        auto centre = [&](int i) { return tab(i)->mapToScene(QPointF(tab(i)->width() / 2, tab(i)->height() / 2)).toPoint(); };

        // Tapping the selected tab does nothing; another tab reports its index (the owner selects).
        QTest::mouseClick(&s.view, Qt::LeftButton, {}, centre(1));
        QCOMPARE(s.root->property("changedCount").toInt(), 0);
        QTest::mouseClick(&s.view, Qt::LeftButton, {}, centre(2));
        QCOMPARE(s.root->property("changedCount").toInt(), 1);
        QCOMPARE(s.root->property("lastChanged").toInt(), 2);
        QCOMPARE(s.root->property("selectedIndex").toInt(), 1);

        // A count growing from 9 to 10 with the same selection: the new width at once.
        const double before = indicator->width();
        QQmlExpression grow(s.view.engine()->rootContext(), s.root,
                            QStringLiteral("items = [{ label: \"Лайки\", count: \"9\" }, { label: \"Плейлисты\", count: \"10\" }, { label: \"Скачанные\" }]"));
        grow.evaluate();
        QTRY_VERIFY(indicator->width() > before);
        QVERIFY(!indicator->running());
        QCOMPARE(indicator->width(), tab(1)->width());

        // Another number of tabs: the indicator jumps without animation.
        QQmlExpression add(s.view.engine()->rootContext(), s.root,
                           QStringLiteral("items = [{ label: \"Новый\" }, { label: \"Лайки\", count: \"9\" }, { label: \"Плейлисты\", count: \"10\" }, { label: \"Скачанные\" }]"));
        add.evaluate();
        QTRY_COMPARE(indicator->left(), geometryIn(tab(1), tab(0)->parentItem()->parentItem()).left());
        QVERIFY(!indicator->running());
    }

    // ---- page stack

    void stackKeepsPagesAcrossSwitches() {
        Scene s("            AnimatedIndexedStack {\n"
"                width: 400; height: 300\n"
"                index: 0\n"
"                Flickable {\n"
"                    objectName: \"p0\"\n"
"                    contentHeight: 3000\n"
"                    Rectangle { width: 400; height: 3000; color: \"#334\" }\n"
"                }\n"
"                Item { objectName: \"p1\"; property int counter: 0 }\n"
"                Item { objectName: \"p2\" }\n"
"            }\n");
        QVERIFY(s.ok);
        auto* p0 = s.find("p0");
        auto* p1 = s.find("p1");
        auto* p2 = s.find("p2");
        QVERIFY(p0 && p1 && p2);
        QVERIFY(p0->isVisible());
        QVERIFY(!p1->isVisible());
        QVERIFY(!p2->isVisible());
        QCOMPARE(p0->width(), 400.0);
        p0->setProperty("contentY", 750);

        auto* ctl = s.root->property("controller").value<IndexedStackController*>();
        QVERIFY(ctl);
        s.root->setProperty("index", 1);
        QVERIFY(ctl->animating());
        ctl->animation().pause();
        ctl->animation().setCurrentTime(100);
        const double v = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(0.5);
        QCOMPARE(p1->opacity(), v);
        QCOMPARE(p1->y(), (1 - v) * 14);
        QCOMPARE(p1->scale(), 0.988 + 0.012 * v);
        QCOMPARE(p0->opacity(), 1 - v);
        QCOMPARE(p0->y(), -6 * v);
        QVERIFY(p0->isVisible());
        QVERIFY(!p0->isEnabled());  // the outgoing page takes no input
        QVERIFY(p1->isEnabled());
        ctl->animation().resume();
        QTRY_VERIFY(!p0->isVisible());
        QCOMPARE(p1->opacity(), 1.0);
        QCOMPARE(p1->y(), 0.0);
        p1->setProperty("counter", 5);

        // Back to the first page: the same object with its scroll position.
        s.root->setProperty("index", 0);
        QTRY_VERIFY(!ctl->animating());
        QCOMPARE(s.find("p0"), p0);
        QCOMPARE(p0->property("contentY").toDouble(), 750.0);
        QVERIFY(!p1->isVisible());
        QCOMPARE(p1->property("counter").toInt(), 5);
    }

    void stackSwitchesTwiceAndWithoutAnimations() {
        Scene s("            AnimatedIndexedStack {\n"
"                width: 400; height: 300\n"
"                index: 0\n"
"                Item { objectName: \"p0\" }\n"
"                Item { objectName: \"p1\" }\n"
"                Item { objectName: \"p2\" }\n"
"            }\n");
        QVERIFY(s.ok);
        auto* ctl = s.root->property("controller").value<IndexedStackController*>();
        auto* p0 = s.find("p0");
        auto* p1 = s.find("p1");
        auto* p2 = s.find("p2");
        s.root->setProperty("index", 1);
        QTest::qWait(40);
        s.root->setProperty("index", 2);
        // The page that was fading out is gone at once; the incoming one becomes the outgoing one.
        QVERIFY(!p0->isVisible());
        QVERIFY(p1->isVisible());
        QVERIFY(p2->isVisible());
        QCOMPARE(ctl->previousIndex(), 1);
        QCOMPARE(ctl->currentIndex(), 2);
        QTRY_VERIFY(!p1->isVisible());

        s.root->setProperty("animationsDisabled", true);
        s.root->setProperty("index", 0);
        QVERIFY(!ctl->animating());
        QVERIFY(p0->isVisible());
        QCOMPARE(p0->opacity(), 1.0);
        QVERIFY(!p2->isVisible());
    }

    // ---- main screen

    void wideAndNarrowAtTheStatedWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("800 is wide") << 800 << true;
        QTest::newRow("799 is narrow") << 799 << false;
        QTest::newRow("1120 is wide") << 1120 << true;
    }
    void wideAndNarrowAtTheStatedWidth() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        Scene s(QByteArray("MainScreen { width: ") + QByteArray::number(width) + "; height: 700; hasTrack: false }",
                {width, 700});
        QVERIFY(s.ok);
        QCOMPARE(s.root->property("wide").toBool(), wide);
        auto* rail = s.find("railItem0");
        QVERIFY(rail);
        QCOMPARE(rail->isVisible(), wide);
        // The bottom bar is built with the narrow layout only.
        QQuickItem* bottom = s.find("bottomBar");
        QCOMPARE(bottom != nullptr, !wide);
        if (bottom) QVERIFY(bottom->isVisible());
        QVERIFY(!s.root->property("playerBarShown").toBool());
        // With no track the player bar's panel is not built either.
        QVERIFY(!s.find("swipeSurface"));
        // Narrowed, a wide screen builds the bottom bar, which selects a tab; widened again it hides.
        if (wide) {
            s.view.resize(700, 700);
            s.root->setWidth(700);
            bottom = s.find("bottomBar");
            QVERIFY(bottom);
            QVERIFY(bottom->isVisible());
            QVERIFY(!rail->isVisible());
            auto* item = s.find("bottomItem2");
            QVERIFY(item);
            QTest::mouseClick(&s.view, Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
            QCOMPARE(s.root->property("selected").toInt(), 2);
            s.view.resize(width, 700);
            s.root->setWidth(width);
            QVERIFY(!bottom->isVisible());
            QVERIFY(rail->isVisible());
        }
    }

    void mainScreenTitlesAndPlayerBar() {
        Scene s("MainScreen { width: 760; height: 700; hasTrack: true; initialIndex: 2 }", {760, 700});
        QVERIFY(s.ok);
        auto* ctl = s.root->property("controller").value<MainScreenController*>();
        auto* title = s.find("titleBarTitle");
        QCOMPARE(title->property("text").toString(), QStringLiteral("Медиатека"));
        QMetaObject::invokeMethod(s.root, "setIndex", Q_ARG(QVariant, 3));
        QCOMPARE(ctl->selected(), 3);
        // Narrow: the title names the page under the player, and the player bar stays.
        QCOMPARE(title->property("text").toString(), QStringLiteral("Медиатека"));
        QVERIFY(s.root->property("playerBarShown").toBool());
        QVERIFY(s.find("nowPlaying")->isVisible());
        // Wide: the Player tab hides the player bar and titles the section "Player".
        s.view.resize(1000, 700);
        s.root->setWidth(1000);
        QVERIFY(s.root->property("wide").toBool());
        QVERIFY(!s.root->property("playerBarShown").toBool());
        QCOMPARE(title->property("text").toString(), QStringLiteral("Плеер"));
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        QCOMPARE(title->property("text").toString(), QStringLiteral("Player"));
    }

    // A page off stage is built the first time it is shown and kept from then on.
    void hiddenPagesAreBuiltWhenFirstShown() {
        // The now-playing view's first showing marks it as having a state while the selection is
        // being notified: that must not notify the selection again (a binding loop).
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop")));
        Scene s("MainScreen { width: 1000; height: 700; initialIndex: 0 }", {1000, 700});
        QVERIFY(s.ok);
        auto view = [&s](const char* page) { return s.find(page)->property("view").value<QQuickItem*>(); };
        QVERIFY(view("homePage"));
        QVERIFY(!view("searchPage"));
        QVERIFY(!view("libraryPage"));
        QVERIFY(!view("nowPlaying"));
        QMetaObject::invokeMethod(s.root, "setIndex", Q_ARG(QVariant, 1));
        QQuickItem* search = view("searchPage");
        QVERIFY(search);
        QMetaObject::invokeMethod(s.root, "setIndex", Q_ARG(QVariant, 0));
        QCOMPARE(view("searchPage"), search);
        QVERIFY(!view("libraryPage"));
        QMetaObject::invokeMethod(s.root, "setIndex", Q_ARG(QVariant, 3));
        QVERIFY(view("nowPlaying"));
        QMetaObject::invokeMethod(s.root, "setIndex", Q_ARG(QVariant, 2));
        QVERIFY(view("libraryPage"));
    }

    void tabChangesOfTheController() {
        // Narrow, Player open over Library, choosing Home: Home shows under the sliding view at once,
        // the tab changes when the slide-out ends, or after 550 ms.
        MainScreenController c;
        c.setWide(false);
        c.reset(2);
        c.setIndex(3);
        c.setNowPlayingHasState(true);
        QSignalSpy dismiss(&c, &MainScreenController::dismissRequested);
        QElapsedTimer clock;
        clock.start();
        c.setIndex(0);
        QCOMPARE(dismiss.count(), 1);
        QVERIFY(c.isClosingPlayer());
        QCOMPARE(c.narrowPage(), 0);
        QCOMPARE(c.selected(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(c.selected(), 0, 2000);
        QVERIFY(clock.elapsed() >= 540);
        QVERIFY(!c.isClosingPlayer());

        // When the slide-out reports its end first, the tab changes then.
        c.setIndex(3);
        c.setIndex(1);
        c.dismissFinished();
        QCOMPARE(c.selected(), 1);

        // Never shown: no slide, the tab changes at once.
        c.setIndex(3);
        c.setNowPlayingHasState(false);
        c.setIndex(2);
        QCOMPARE(c.selected(), 2);
        QVERIFY(!c.isClosingPlayer());

        // Wide: Search, then Player, then back returns to Search.
        MainScreenController w;
        w.reset(0);
        w.setIndex(1);
        w.setIndex(3);
        QVERIFY(w.handleBack() == false);
        QCOMPARE(w.selected(), 1);
        QVERIFY(w.handleBack());  // not on the Player tab: the back request may leave

        // Narrow back with a shown player slides it out first.
        MainScreenController n;
        n.setWide(false);
        n.reset(1);
        n.setIndex(3);
        n.setNowPlayingHasState(true);
        QSignalSpy back(&n, &MainScreenController::dismissRequested);
        QVERIFY(!n.handleBack());
        QCOMPARE(back.count(), 1);
        QVERIFY(n.isClosingPlayer());
        n.dismissFinished();
        QCOMPARE(n.selected(), 1);

        // Created on the Player tab: closing returns Home.
        MainScreenController p;
        p.reset(3);
        p.closePlayer();
        QCOMPARE(p.selected(), 0);
        // Selecting the current tab again changes nothing.
        QSignalSpy changed(&p, &MainScreenController::changed);
        p.setIndex(0);
        QCOMPARE(changed.count(), 0);
    }

    // ---- title bar and rail

    void titleBarReadsTheWindowOnce() {
        QQuickView host;
        host.resize(900, 600);
        WindowManager::instance().attach(&host);
        host.showMaximized();
        QTRY_VERIFY(WindowManager::instance().isMaximized());
        QQmlComponent component(host.engine());
        host.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        component.setData("import QtQuick\nimport Sorvane\nSorvaneTitleBar { width: parent ? parent.width : 0 }", QUrl(QStringLiteral("qrc:/tests/Bar.qml")));
        std::unique_ptr<QQuickItem> bar(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(bar, qPrintable(component.errorString()));
        bar->setParentItem(host.contentItem());
        QVERIFY(bar->property("isMaximized").toBool());
        auto* button = Scene::findItem(bar.get(), QStringLiteral("maximizeButton"));
        QCOMPARE(button->property("tooltip").toString(), QStringLiteral("Восстановить"));
        QVERIFY(button->property("icon").toString().endsWith(QStringLiteral("squares.svg")));
        QCOMPARE(bar->height(), 38.0);
        QTest::qWaitForWindowExposed(&host);
        auto click = [&](const char* name) {
            QQuickItem* item = Scene::findItem(bar.get(), QString::fromLatin1(name));
            QTest::mouseClick(&host, Qt::LeftButton, {}, item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
        };
        // Keep on top: the window's flag and the button's look follow the bar's own state.
        click("keepOnTopButton");
        QVERIFY(bar->property("isAlwaysOnTop").toBool());
        QVERIFY(WindowManager::instance().isAlwaysOnTop());
        QCOMPARE(Scene::findItem(bar.get(), QStringLiteral("keepOnTopButton"))->property("tooltip").toString(),
                 QStringLiteral("Открепить"));
        // Restore: the bar asks the window, so it does the right thing whatever it last stored.
        click("maximizeButton");
        QVERIFY(!bar->property("isMaximized").toBool());
        QTRY_VERIFY(!WindowManager::instance().isMaximized());
        QCOMPARE(button->property("tooltip").toString(), QStringLiteral("Развернуть"));
        WindowManager::instance().setAlwaysOnTop(false);
        WindowManager::instance().attach(nullptr);
    }

    void downloadQueueButton() {
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        Scene s("DownloadQueueButton { x: 100; y: 100 }");
        QVERIFY(s.ok);
        QCOMPARE(s.root->property("label").toString(), QStringLiteral("Downloads"));
        QCOMPARE(s.root->property("tooltip").toString(), QStringLiteral("Download Queue"));
        s.root->setProperty("count", 3);
        QCOMPARE(s.root->property("label").toString(), QStringLiteral("Downloading (3)"));
        QCOMPARE(s.root->property("tooltip").toString(), QStringLiteral("Queue: downloading 3"));
        QVERIFY(s.root->property("active").toBool());
        s.root->setProperty("count", 0);
        QCOMPARE(s.root->property("label").toString(), QStringLiteral("Downloads"));
        QVERIFY(!s.root->property("active").toBool());
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        QCOMPARE(s.root->property("label").toString(), QStringLiteral("Загрузки"));

        // Each landing restarts the bounce; the ripple shows only while it runs. The test drives the
        // animations' clock itself, so a busy machine cannot stretch the 650 ms.
        test::AnimationClock clock;
        auto painted = [&] { return s.root->property("ripple").toMap().value(QStringLiteral("painted")).toBool(); };
        QVERIFY(!painted());
        DownloadQueueNotifier::instance().triggerImpact();
        QVERIFY(s.root->property("impactRunning").toBool());
        clock.advanceBy(48);
        QVERIFY(painted());
        clock.advanceBy(252);  // 300 ms
        DownloadQueueNotifier::instance().triggerImpact();
        clock.advanceBy(500);  // 800 ms after the first, 500 after the restart
        QVERIFY(s.root->property("impactRunning").toBool());
        QVERIFY(painted());
        clock.advanceBy(200);  // 700 ms after the restart
        QVERIFY(!s.root->property("impactRunning").toBool());
        QVERIFY(!painted());
    }

    void navigationRail() {
        Scene s("SorvaneNavigationRail { height: 600; currentIndex: 3 }");
        QVERIFY(s.ok);
        auto* player = s.find("railItem3");
        auto* search = s.find("railItem1");
        auto* home = s.find("railItem0");
        QVERIFY(player->property("selected").toBool());
        QVERIFY(player->property("shownIcon").toString().endsWith(QStringLiteral("player_fill.svg")));
        s.root->setProperty("currentIndex", 1);
        QVERIFY(search->property("selected").toBool());
        QVERIFY(search->property("shownIcon").toString().endsWith(QStringLiteral("/search.svg")));
        QVERIFY(!player->property("selected").toBool());
        QCOMPARE(home->property("tooltip").toString(), QStringLiteral("Главная"));
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        QCOMPARE(home->property("tooltip").toString(), QStringLiteral("Home"));
        QCOMPARE(search->property("tooltip").toString(), QStringLiteral("Search"));
        // The order down the rail: Home, Player, Search, Library.
        QVERIFY(home->mapToScene({0, 0}).y() < player->mapToScene({0, 0}).y());
        QVERIFY(player->mapToScene({0, 0}).y() < search->mapToScene({0, 0}).y());
        QVERIFY(search->mapToScene({0, 0}).y() < s.find("railItem2")->mapToScene({0, 0}).y());
        QCOMPARE(player->mapToScene({0, 0}).y() - home->mapToScene({0, 0}).y(), 44.0 + 28.0);
    }

    void devBadgeAndLogoFraming() {
        {
            Scene s("SorvaneDevBadge { username: '  Lumen '; size: 14 }");
            QVERIFY(s.ok);
            QCOMPARE(s.root->width(), 0.0);  // no handles configured
        }
        SettingsStore::instance().setStringList(QString::fromLatin1(ShellAppearance::kDeveloperHandlesKey),
                                                {QStringLiteral("lumen")});
        {
            Scene s("Row { SorvaneDevBadge { objectName: 'dev'; username: '  Lumen '; size: 14 }\n"
                    "      SorvaneDevBadge { objectName: 'none'; size: 14 } }");
            QVERIFY(s.ok);
            QVERIFY(s.find("dev")->width() > 0);
            QVERIFY(s.find("dev")->property("isDev").toBool());
            QCOMPARE(s.find("none")->width(), 0.0);
        }
        Scene s("Row { SorvaneLogo { objectName: 'dark'; size: 26; ambientIconColor: '#202020' }\n"
                "      SorvaneLogo { objectName: 'light'; size: 26; ambientIconColor: '#f0f0f0' }\n"
                "      SorvaneLogo { objectName: 'plain'; size: 26 }\n"
                "      SorvaneLogo { objectName: 'forced'; size: 26; framed: false; ambientIconColor: '#000000' } }");
        QVERIFY(s.ok);
        // A dark icon colour means a light surface: framed even on a dark backdrop.
        QVERIFY(s.find("dark")->property("isFramed").toBool());
        QVERIFY(!s.find("light")->property("isFramed").toBool());
        QVERIFY(!s.find("plain")->property("isFramed").toBool());
        QVERIFY(!s.find("forced")->property("isFramed").toBool());
        QCOMPARE(s.find("plain")->property("cornerRadius").toDouble(), 0.22 * 26);
        ShellAppearance::instance().setBackground({}, /*backdropBright=*/true);
        QVERIFY(s.find("plain")->property("isFramed").toBool());
        QVERIFY(s.find("light")->property("isFramed").toBool());
    }

    void wheelOverAHorizontalRow() {
        Scene s("Flickable {\n"
                "  objectName: 'page'; width: 400; height: 300; contentHeight: 2000\n"
                "  boundsBehavior: Flickable.StopAtBounds\n"
                "  MouseWheelHorizontalScroll {\n"
                "    y: 20; width: 400; height: 80; controller: row\n"
                "    ListView { id: row; objectName: 'row'; anchors.fill: parent; orientation: ListView.Horizontal\n"
                "      model: 20; boundsBehavior: Flickable.StopAtBounds\n"
                "      delegate: Rectangle { width: 100; height: 80; color: index % 2 ? '#333' : '#555' } }\n"
                "  }\n"
                "}", {400, 300});
        QVERIFY(s.ok);
        auto* page = s.find("page");
        auto* row = s.find("row");
        auto wheel = [&](QPoint angle) {
            const QPointF pos(200, 60);
            QWheelEvent event(pos, s.view.mapToGlobal(pos.toPoint()), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&s.view, &event);
        };
        // A wheel notch towards the user moves the row along, not the page.
        wheel({0, -120});
        QTRY_VERIFY(row->property("contentX").toDouble() > 50);
        QTest::qWait(200);
        QCOMPARE(row->property("contentX").toDouble(), 0.7 * 100);
        QCOMPARE(page->property("contentY").toDouble(), 0.0);
        // A horizontal swipe moves it by 0.7 of the horizontal delta.
        wheel({-120, 0});
        QTRY_COMPARE(row->property("contentX").toDouble(), 140.0);
        // At the row's end the wheel is left to the page.
        row->setProperty("contentX", 20 * 100 - 400);
        wheel({0, -120});
        QTRY_VERIFY(page->property("contentY").toDouble() > 0);
        QCOMPARE(row->property("contentX").toDouble(), 1600.0);
    }

    void scrollingByMouseDragIsOff() {
        Scene s("Flickable {\n"
                "  objectName: 'list'; width: 300; height: 300; contentHeight: 3000\n"
                "  Rectangle { width: 300; height: 3000; color: '#222' }\n"
                "  MouseArea { objectName: 'row'; width: 300; height: 120; property int clicks: 0\n"
                "              onClicked: clicks++ }\n"
                "}", {300, 300});
        QVERIFY(s.ok);
        SorvaneScrollBehavior::instance().install(&s.view);
        auto* list = s.find("list");
        auto* row = s.find("row");
        auto mouseDrag = [&](int fromY) {
            QTest::mousePress(&s.view, Qt::LeftButton, {}, {150, fromY});
            for (int y = fromY; y > fromY - 200; y -= 20) QTest::mouseMove(&s.view, {150, y}, 16);
            QTest::mouseRelease(&s.view, Qt::LeftButton, {}, {150, fromY - 200});
        };
        // With the mouse: neither on the list's own area nor starting on a row inside it.
        mouseDrag(280);
        QTest::qWait(100);
        QCOMPARE(list->property("contentY").toDouble(), 0.0);
        mouseDrag(250);
        mouseDrag(110);
        QTest::qWait(100);
        QCOMPARE(list->property("contentY").toDouble(), 0.0);
        // Clicks still reach what lies in the list; the list stops hard at its ends.
        QTest::mouseClick(&s.view, Qt::LeftButton, {}, {150, 60});
        QCOMPARE(row->property("clicks").toInt(), 1);
        QCOMPARE(list->property("boundsBehavior").toInt(), 0);

        // A finger drags it.
        std::unique_ptr<QPointingDevice> owned(QTest::createTouchDevice());
        QPointingDevice* finger = owned.get();
        QTest::touchEvent(&s.view, finger).press(0, {150, 280});
        for (int y = 260; y >= 60; y -= 20) QTest::touchEvent(&s.view, finger).move(0, {150, y});
        QTest::touchEvent(&s.view, finger).release(0, {150, 60});
        QTRY_VERIFY(list->property("contentY").toDouble() > 50);
    }

    // A tap while a modal sheet slides away reaches the window under it; opened again, the sheet is
    // modal as before, and its barrier keeps taps from the window.
    void tapWhileAModalPopupCloses() {
        Scene s("import QtQuick.Controls\nItem {\n"
                "  width: 400; height: 300\n"
                "  MouseArea { objectName: 'behind'; anchors.fill: parent; property int clicks: 0; onClicked: clicks++ }\n"
                "  Item { objectName: 'holder'; property alias popup: sheet\n"
                "    Popup { id: sheet; parent: Overlay.overlay; x: 250; y: 0; width: 150; height: 300; modal: true\n"
                "            closePolicy: Popup.CloseOnEscape\n"
                "            exit: Transition { NumberAnimation { property: 'opacity'; from: 1; to: 0; duration: 1500 } } }\n"
                "  }\n"
                "}", {400, 300});
        QVERIFY(s.ok);
        SorvaneScrollBehavior::instance().install(&s.view);
        auto* behind = s.find("behind");
        auto* popup = s.find("holder")->property("popup").value<QObject*>();
        QVERIFY(behind && popup);
        QVERIFY(QMetaObject::invokeMethod(popup, "open"));
        QTRY_VERIFY(popup->property("opened").toBool());
        QTest::mouseClick(&s.view, Qt::LeftButton, {}, {60, 150});
        QCOMPARE(behind->property("clicks").toInt(), 0);  // the barrier holds while it is open

        QVERIFY(QMetaObject::invokeMethod(popup, "close"));
        QVERIFY(popup->property("visible").toBool());  // sliding away
        QTest::mouseClick(&s.view, Qt::LeftButton, {}, {60, 150});
        QCOMPARE(behind->property("clicks").toInt(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!popup->property("visible").toBool(), 4000);
        QVERIFY(popup->property("modal").toBool());
        QVERIFY(popup->property("dim").toBool());

        // Opened again, also while it was still closing.
        QVERIFY(QMetaObject::invokeMethod(popup, "open"));
        QTRY_VERIFY(popup->property("opened").toBool());
        QVERIFY(QMetaObject::invokeMethod(popup, "close"));
        QVERIFY(QMetaObject::invokeMethod(popup, "open"));
        QVERIFY(popup->property("modal").toBool());
        QTRY_VERIFY(popup->property("opened").toBool());
        QTest::mouseClick(&s.view, Qt::LeftButton, {}, {60, 150});
        QCOMPARE(behind->property("clicks").toInt(), 1);
    }

    void bottomBarTapsReportEveryIndex() {
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        Scene s("            SorvaneBottomBar {\n"
"                width: 400; currentIndex: 1\n"
"                property var taps: []\n"
"                onSelect: (index) => { taps = taps.concat([index]); }\n"
"            }\n", {400, 52});
        QVERIFY(s.ok);
        QCOMPARE(s.root->height(), 52.0);
        for (int i : {1, 3, 0}) {
            auto* item = s.find(QByteArray("bottomItem" + QByteArray::number(i)).constData());
            QTest::mouseClick(&s.view, Qt::LeftButton, {},
                              item->mapToScene({item->width() / 2, item->height() / 2}).toPoint());
        }
        const QVariantList taps = s.root->property("taps").toList();
        QCOMPARE(taps, (QVariantList{1, 3, 0}));  // the selected one too
    }

    // Every button and chip on the shared base: a click and the keyboard activate; a disabled (or busy) one
    // ignores clicks, and the buttons that dim when disabled do.
    void sharedButtons_data() {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QByteArray>("blocker");
        QTest::addColumn<bool>("dims");
        QTest::newRow("icon") << QByteArray("ShellIconButton { icon: 'close'; tooltip: 'Close'") << QByteArray("enabled")
                              << true;
        QTest::newRow("text disabled") << QByteArray("ShellTextButton { text: 'Retry'") << QByteArray("enabled") << true;
        QTest::newRow("text busy") << QByteArray("ShellTextButton { text: 'Retry'") << QByteArray("busy") << false;
        QTest::newRow("play pause") << QByteArray("PlayPauseButton { size: 32") << QByteArray("enabled") << false;
        QTest::newRow("heart") << QByteArray("BarHeartButton { tooltip: 'Like'") << QByteArray("enabled") << false;
        QTest::newRow("library chip") << QByteArray("LibraryChip { label: 'All'") << QByteArray("enabled") << false;
        QTest::newRow("wave chip") << QByteArray("WaveEngineChip { label: 'Own'") << QByteArray("enabled") << false;
    }
    void sharedButtons() {
        QFETCH(QByteArray, button);
        QFETCH(QByteArray, blocker);
        QFETCH(bool, dims);
        Scene s("Item {\n"
                "    width: 300; height: 120\n"
                "    property int clicks: 0\n"
                "    " + button + "; objectName: 'b'; x: 40; y: 40; onClicked: parent.clicks++ }\n"
                "}\n", {300, 120});
        QVERIFY(s.ok);
        QQuickItem* b = s.find("b");
        QVERIFY(b && b->width() > 0 && b->height() > 0);
        const QPoint centre = b->mapToScene({b->width() / 2, b->height() / 2}).toPoint();

        QTest::mouseClick(&s.view, Qt::LeftButton, {}, centre);
        QCOMPARE(s.root->property("clicks").toInt(), 1);

        s.view.requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&s.view));
        QTest::keyClick(&s.view, Qt::Key_Tab);
        QTRY_VERIFY(b->hasActiveFocus());
        QTest::keyClick(&s.view, Qt::Key_Space);
        QTest::keyClick(&s.view, Qt::Key_Return);
        QCOMPARE(s.root->property("clicks").toInt(), 3);

        b->setProperty(blocker.constData(), blocker == "busy");
        QTest::mouseClick(&s.view, Qt::LeftButton, {}, centre);
        QTest::keyClick(&s.view, Qt::Key_Space);
        QCOMPARE(s.root->property("clicks").toInt(), 3);
        if (dims) QVERIFY(b->opacity() < 1.0);
    }

    // A button's tooltip is built at the first hover and shows its text after the delay.
    void iconButtonTooltipOnHover_data() {
        QTest::addColumn<QByteArray>("button");
        QTest::newRow("icon") << QByteArray("ShellIconButton { icon: 'close'");
        QTest::newRow("heart") << QByteArray("BarHeartButton { size: 32");
    }
    void iconButtonTooltipOnHover() {
        QFETCH(QByteArray, button);
        Scene s("Item {\n"
                "    width: 300; height: 160\n"
                "    " + button + "; objectName: 'b'; tooltip: 'Close'; x: 120; y: 80 }\n"
                "}\n", {300, 160});
        QVERIFY(s.ok);
        QQuickItem* b = s.find("b");
        QVERIFY(b);
        const auto shownTip = [&]() -> QObject* {
            for (QObject* o : b->findChildren<QObject*>()) {
                if (o->inherits("QQuickToolTip")) return o;
            }
            return nullptr;
        };
        QVERIFY(!shownTip());
        QTest::mouseMove(&s.view, b->mapToScene({b->width() / 2, b->height() / 2}).toPoint());
        QTRY_VERIFY(shownTip());
        QObject* t = shownTip();
        QCOMPARE(t->property("text").toString(), QStringLiteral("Close"));
        QTRY_VERIFY(t->property("visible").toBool());
        QTest::mouseMove(&s.view, QPoint(5, 5));
        QTRY_VERIFY(!t->property("visible").toBool());
    }
};

QTEST_MAIN(TestShellViews)
#include "tst_shell_views.moc"
