// The network page as a user meets it, in the real application: opened from the search screen's
// "service settings and VPN" button after a search that every service failed, a subscription added
// from a loopback subscription server, a server picked, the engine mode started (the proxy engine
// library's stand-in) and stopped, then the SOCKS tunnel started through the network helper's
// stand-in and stopped, the status line and the badge following each step.
#include "journey_harness.h"

#include "core/network_routing/network_routing_service.h"
#include "core/network_routing/sing_box_engine.h"
#include "core/subscription_manager/subscription_manager.h"
#include "ui/screens/search_screen/search_screen_controller.h"
#include "ui/screens/settings_dialog/settings_dialog_controller.h"
#include "ui/theme/shell_language.h"

#include <QtTest>

#include <algorithm>

using namespace sorvane;
using namespace sorvane::test;
using sorvane::network::NetworkRoutingService;
using sorvane::network::SubscriptionManager;

class TestJourneyNetworkPage : public QObject {
    Q_OBJECT

    std::unique_ptr<JourneyApp> m_app;
    LoopbackHttpServer m_subscriptions;

    QString text(const QString& name) const {
        QQuickItem* item = m_app->find(name);
        return item ? item->property("text").toString() : QString();
    }
    bool shown(const QString& name) const {
        QQuickItem* item = m_app->find(name);
        return item && item->isVisible();
    }
    QString shownPage() const {
        QQuickItem* loader = m_app->find(QStringLiteral("settingsPageLoader"));
        auto* page = loader ? loader->property("item").value<QQuickItem*>() : nullptr;
        return page ? page->objectName() : QString();
    }
    // Scrolls the page so that the item stands near the top of the window, as a user would.
    void reveal(const QString& name) {
        QQuickItem* item = m_app->find(name);
        auto* scroll = m_app->find(QStringLiteral("settingsPageScroll"));
        QVERIFY(item && scroll);
        auto* content = scroll->property("contentItem").value<QQuickItem*>();
        QVERIFY(content);
        const double y = item->mapToItem(content, QPointF(0, 0)).y();
        const double range = std::max(0.0, scroll->property("contentHeight").toDouble() - scroll->height());
        scroll->setProperty("contentY", std::clamp(y - 120, 0.0, range));
        QVERIFY(m_app->waitInWindow(name));
        QTest::qWait(100);
    }
    bool clickShown(const QString& name) {
        reveal(name);
        return m_app->click(name);
    }
    void choose(const QString& dropdown, const QString& value) {
        QVERIFY(clickShown(dropdown + QStringLiteral("Field")));
        const QString entry = dropdown + QStringLiteral("_") + value;
        QVERIFY(m_app->waitInWindow(entry));
        QTest::qWait(150);  // the menu opens
        QVERIFY(m_app->click(entry));
        QTRY_VERIFY(!m_app->find(dropdown)->property("open").toBool());
    }
    void typeInto(const QString& name, const QString& value) {
        reveal(name);
        QQuickItem* field = m_app->find(name);
        QVERIFY(field);
        m_app->clickItem(field);
        QTRY_VERIFY(field->hasActiveFocus());
        m_app->type(value);
        QTRY_COMPARE(field->property("text").toString(), value);
    }

private Q_SLOTS:
    void initTestCase() {
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        network::SingBoxEngine::setLibraryDirectory(QStringLiteral(SORVANE_TEST_ENGINE_DIR));
        QVERIFY(m_subscriptions.listen());
        m_subscriptions.route("GET", QStringLiteral("/sub"), [](const RecordedRequest&) {
            FakeResponse r = FakeResponse::text("trojan://a@h1.example:443#Amsterdam\ntrojan://b@h2.example:443#Helsinki");
            r.headers.append(qMakePair(QByteArray("subscription-userinfo"), QByteArray("upload=1073741824; download=536870912; total=10737418240")));
            r.headers.append(qMakePair(QByteArray("profile-title"), QByteArray("Journey VPN")));
            return r;
        });
        m_app = std::make_unique<JourneyApp>();
        QVERIFY(m_app->startOnMainScreen());
        NetworkRoutingService::instance().setHelperProgram(QStringLiteral(SORVANE_HELPER_STANDIN));
    }
    void cleanupTestCase() {
        if (m_app) QCoro::waitFor(NetworkRoutingService::instance().stop());
        m_app.reset();
    }

    // A search every service fails offers the service settings; the button opens the network page.
    void openThePageFromTheSearch() {
        QTest::qWait(200);
        QVERIFY(m_app->click(QStringLiteral("railItem1")));
        QVERIFY(m_app->waitFor(QStringLiteral("searchField")));
        QQuickItem* field = m_app->find(QStringLiteral("searchField"));
        m_app->clickItem(field);
        QTRY_VERIFY(field->hasActiveFocus());
        m_app->type(QStringLiteral("offline"));
        QVERIFY(m_app->waitInWindow(QStringLiteral("serviceSettingsButton"), 25000));
        QTest::qWait(300);
        QVERIFY(m_app->click(QStringLiteral("serviceSettingsButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("settingsDialog")));
        QTRY_COMPARE(shownPage(), QStringLiteral("settingsNetworkPage"));
        QTest::qWait(250);
        QCOMPARE(m_app->find(QStringLiteral("networkTitle"))->property("title").toString(),
                 QString::fromUtf8("Сеть и обход блокировок"));
        QVERIFY(!shown(QStringLiteral("networkActiveBadge")));
        QVERIFY(!shown(QStringLiteral("networkSubscriptions")));
    }

    // The engine mode with no server yet: the start says what is missing.
    void startingWithoutAServerSaysSo() {
        choose(QStringLiteral("networkModeDropdown"), QStringLiteral("singbox"));
        QTRY_COMPARE(NetworkRoutingService::instance().mode(), QStringLiteral("singbox"));
        QVERIFY(m_app->waitInWindow(QStringLiteral("subscriptionInput")));
        QVERIFY(clickShown(QStringLiteral("networkApplyButton")));
        QTRY_COMPARE(text(QStringLiteral("networkStatusLine")), QString::fromUtf8("Bad state: Добавьте подписку и выберите сервер"));
        QVERIFY(!shown(QStringLiteral("networkStopButton")));
    }

    // The subscription address typed and added: its card with the servers and the traffic.
    void addASubscriptionFromTheServer() {
        const QString address = m_subscriptions.url(QStringLiteral("/sub")).toString();
        typeInto(QStringLiteral("subscriptionInput"), address);
        QVERIFY(clickShown(QStringLiteral("subscriptionAddButton")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("subscriptionCard_0")), 15000);
        QTRY_COMPARE(text(QStringLiteral("subscriptionTitle_0")), QString::fromUtf8("Journey VPN · 2 серверов"));
        QCOMPARE(text(QStringLiteral("subscriptionUsage_0")), QString::fromUtf8("1.5 / 10.0 ГБ"));
        QVERIFY(text(QStringLiteral("subscriptionUpdated_0")).startsWith(QString::fromUtf8("Обновлено: ")));
        QCOMPARE(text(QStringLiteral("subscriptionInput")), QString());
        QVERIFY(shown(QStringLiteral("subscriptionRefresh_0")));
    }

    // The second server picked from the card's drop-down.
    void pickAServer() {
        SubscriptionManager& store = SubscriptionManager::instance();
        const QString second = store.groups().first()->profiles.at(1).id;
        choose(QStringLiteral("subscriptionServer_0"), second);
        QTRY_COMPARE(store.selectedProfileId().value_or(QString()), second);
    }

    // Apply & Start runs the engine: the badge and Stop appear, the old status goes; Stop ends it.
    void startAndStopTheEngine() {
        QVERIFY(clickShown(QStringLiteral("networkApplyButton")));
        QTRY_VERIFY_WITH_TIMEOUT(NetworkRoutingService::instance().ready(), 15000);
        QTRY_VERIFY(shown(QStringLiteral("networkActiveBadge")));
        QVERIFY(shown(QStringLiteral("networkStopButton")));
        QCOMPARE(text(QStringLiteral("networkStatusLine")), QString());
        QVERIFY(NetworkRoutingService::instance().engineRunning());
        QVERIFY(clickShown(QStringLiteral("networkStopButton")));
        QTRY_VERIFY(!NetworkRoutingService::instance().ready());
        QTRY_VERIFY(!shown(QStringLiteral("networkActiveBadge")));
        QVERIFY(!shown(QStringLiteral("networkStopButton")));
    }

    // The SOCKS tunnel through the network helper: the typed address, started and stopped.
    void startAndStopTheSocksTunnel() {
        // The address typed in mode "http" stays in the one field when the mode becomes "socks"; an
        // address the helper cannot reach still starts it, as it forwards each request when it comes.
        choose(QStringLiteral("networkModeDropdown"), QStringLiteral("http"));
        QTRY_VERIFY(!shown(QStringLiteral("networkSubscriptions")));
        QVERIFY(shown(QStringLiteral("networkProxyField")));
        QCOMPARE(m_app->find(QStringLiteral("networkProxyFieldInput"))->property("placeholderText").toString(),
                 QStringLiteral("http://127.0.0.1:8080"));
        typeInto(QStringLiteral("networkProxyFieldInput"), QStringLiteral("socks5://127.0.0.1:1"));
        choose(QStringLiteral("networkModeDropdown"), QStringLiteral("socks"));
        QTRY_COMPARE(NetworkRoutingService::instance().mode(), QStringLiteral("socks"));
        QCOMPARE(text(QStringLiteral("networkProxyFieldInput")), QStringLiteral("socks5://127.0.0.1:1"));
        QCOMPARE(m_app->find(QStringLiteral("networkProxyFieldInput"))->property("placeholderText").toString(),
                 QStringLiteral("socks5://127.0.0.1:1080"));
        // Not in effect before Apply & Start.
        QVERIFY(NetworkRoutingService::instance().proxyAddress() != QStringLiteral("socks5://127.0.0.1:1"));
        QVERIFY(clickShown(QStringLiteral("networkApplyButton")));
        QTRY_VERIFY_WITH_TIMEOUT(NetworkRoutingService::instance().ready(), 20000);
        QVERIFY(NetworkRoutingService::instance().helperProcess());
        QTRY_VERIFY(shown(QStringLiteral("networkActiveBadge")));
        QCOMPARE(NetworkRoutingService::instance().proxyAddress(), QStringLiteral("socks5://127.0.0.1:1"));
        QPointer<QProcess> helper = NetworkRoutingService::instance().helperProcess();
        QVERIFY(clickShown(QStringLiteral("networkStopButton")));
        QTRY_VERIFY(!shown(QStringLiteral("networkActiveBadge")));
        QTRY_VERIFY_WITH_TIMEOUT(!helper || helper->state() == QProcess::NotRunning, 10000);
    }
};

QTEST_MAIN(TestJourneyNetworkPage)
#include "tst_journey_network_page.moc"
