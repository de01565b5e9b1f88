// The network page and the subscriptions panel: their rules as plain code, and their controllers
// over the real routing service (the network helper's stand-in as its helper) and the real
// subscription store in a temporary home.
#include "core/file_picker/file_picker.h"
#include "core/network_routing/network_routing_service.h"
#include "core/subscription_manager/subscription_manager.h"
#include "core/platform/settings_store.h"
#include "core/settings_window/network_page_rules.h"
#include "loopback_http_server.h"
#include "routing_wait.h"
#include "temp_home.h"
#include "ui/screens/settings_dialog/network_page_controller.h"
#include "ui/screens/settings_dialog/network_subscriptions_controller.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace sorvane;
using namespace sorvane::network;
using namespace sorvane::settings;
using namespace sorvane::test;
using Usage = QList<QPair<QString, qint64>>;

namespace {

// Answers the paths it was given, one per pick.
class ScriptedPicker final : public FilePicker {
public:
    QStringList next;
    QList<QList<Filter>> asked;
    QCoro::Task<QStringList> pickFiles(QString, QList<Filter> filters, bool) override {
        asked << filters;
        FilePicker::setLastFailure({});
        co_return next.isEmpty() ? QStringList() : QStringList{next.takeFirst()};
    }
    QCoro::Task<QStringList> pickFolder(QString) override { co_return {}; }
};

QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    file.write(bytes);
    return path;
}

QString localDate(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds).toLocalTime().date().toString(Qt::ISODate); }

}  // namespace

class TestSettingsNetwork : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<ScriptedPicker> m_picker = std::make_shared<ScriptedPicker>();

    NetworkRoutingService& routing() { return NetworkRoutingService::instance(); }
    void bootRouting() {
        routing().setHelperProgram(QStringLiteral(SORVANE_HELPER_STANDIN));
        routing().setSubscriptions(SubscriptionManager::shared());
        test::waitOrThrow(routing().init());
    }
    // The routing service as after a restart of the application.
    void restartRouting() {
        test::waitOrThrow(routing().stop());
        routing().setSubscriptions(nullptr);
        NetworkRoutingService::resetInstance();
        bootRouting();
    }

private slots:
    void initTestCase() {
        m_home = std::make_unique<test::TempHome>();
        FilePicker::setInstance(m_picker);
    }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        bootRouting();
    }
    void cleanup() {
        test::waitOrThrow(routing().stop());
        routing().setSubscriptions(nullptr);
        NetworkRoutingService::resetInstance();
        SubscriptionManager& store = SubscriptionManager::instance();
        for (const auto& group : store.groups()) test::waitOrThrow(store.remove(group->id));
        m_picker->next.clear();
        m_dir.reset();
    }

    void usageLine_data() {
        QTest::addColumn<Usage>("usage");
        QTest::addColumn<QString>("line");
        const qint64 gib = 1073741824;
        const qint64 future = QDateTime::currentSecsSinceEpoch() + 40 * 86400;
        QTest::newRow("nothing") << Usage{} << QString();
        QTest::newRow("used without total") << Usage{{"upload", gib}, {"download", gib / 2}, {"total", 0}}
                                            << QString::fromUtf8("1.5 / ∞ ГБ");
        QTest::newRow("download alone") << Usage{{"download", gib / 4}} << QString::fromUtf8("0.3 / ∞ ГБ");
        QTest::newRow("total without use") << Usage{{"total", 10 * gib}} << QString::fromUtf8("0.0 / 10.0 ГБ");
        QTest::newRow("expiry alone") << Usage{{"expire", future}} << QString::fromUtf8("до ") + localDate(future);
        QTest::newRow("expire 0 is no expiry") << Usage{{"upload", gib}, {"expire", 0}} << QString::fromUtf8("1.0 / ∞ ГБ");
        QTest::newRow("both") << Usage{{"upload", 3 * gib}, {"total", 50 * gib}, {"expire", future}}
                              << QString::fromUtf8("3.0 / 50.0 ГБ · до ") + localDate(future);
    }
    void usageLine() {
        QFETCH(Usage, usage);
        QFETCH(QString, line);
        QCOMPARE(subscriptionUsageLine(usage), line);
    }

    void intervalsAndModes() {
        QCOMPARE(refreshIntervals(24), (QList<int>{0, 1, 6, 12, 24, 48, 168}));
        QCOMPARE(refreshIntervals(72), (QList<int>{0, 1, 6, 12, 24, 48, 168, 72}));
        QCOMPARE(refreshIntervalLabel(0), QString::fromUtf8("Только вручную"));
        QCOMPARE(refreshIntervalLabel(72), QString::fromUtf8("Каждые 72 ч"));
        QStringList values;
        for (const NetworkModeEntry& entry : networkModes(true)) values << entry.value;
        QCOMPARE(values, (QStringList{"direct", "system", "singbox", "http", "socks", "vpn", "zapret"}));
        QCOMPARE(networkModes(false).at(6).title, QStringLiteral("Zapret (tpws)"));
        QCOMPARE(routedServices(false).at(2).label, QString::fromUtf8("Яндекс Музыка"));
    }

    // A mode picked on the page stops the running tunnel, is stored, and comes back after a restart;
    // the proxy address typed for it is stored by the start.
    void modeChangeStopsStoresAndReadsBack() {
        NetworkPageController page;
        test::waitOrThrow(page.chooseMode(QStringLiteral("socks")));
        QCOMPARE(routing().mode(), QStringLiteral("socks"));
        test::waitOrThrow(page.apply(QStringLiteral("  socks5://127.0.0.1:1  "), QStringLiteral(" --split-pos=2 ")));
        QVERIFY2(page.ready(), qPrintable(page.statusLine()));
        QCOMPARE(routing().proxyAddress(), QStringLiteral("socks5://127.0.0.1:1"));
        QPointer<QProcess> helper = routing().helperProcess();
        QVERIFY(helper);

        test::waitOrThrow(page.chooseMode(QStringLiteral("http")));
        QVERIFY(!page.ready());
        QTRY_VERIFY(!helper || helper->state() == QProcess::NotRunning);
        QCOMPARE(routing().mode(), QStringLiteral("http"));
        // Not started by the choice: no status, and mode "http" never shows the badge.
        QCOMPARE(page.statusLine(), QString());

        // A direct start succeeds without a local proxy: no badge.
        test::waitOrThrow(page.chooseMode(QStringLiteral("direct")));
        test::waitOrThrow(page.apply(QStringLiteral("socks5://127.0.0.1:1"), QStringLiteral("--split-pos=2")));
        QCOMPARE(page.statusLine(), QString());
        QVERIFY(!page.ready());
        test::waitOrThrow(page.chooseMode(QStringLiteral("http")));

        test::waitOrThrow(page.setServiceRouted(QStringLiteral("spotify"), true));
        test::waitOrThrow(page.setServiceRouted(QStringLiteral("soundCloud"), false));
        restartRouting();
        NetworkPageController after;
        QCOMPARE(after.mode(), QStringLiteral("http"));
        QCOMPARE(after.proxyAddress(), QStringLiteral("socks5://127.0.0.1:1"));
        QCOMPARE(after.tpwsArgs(), QStringLiteral("--split-pos=2"));
        QCOMPARE(routing().services(), (QStringList{"youtube", "spotify"}));
        // An https address in mode "http" is refused by the start, shown as the status.
        test::waitOrThrow(after.apply(QStringLiteral("https://127.0.0.1:3128"), QString()));
        QCOMPARE(after.statusLine(), QString::fromUtf8("FormatException: Укажите HTTP-прокси: http://host:port"));
        QVERIFY(!after.ready());
    }

    // A failed import stays in place of the status, also after a later start; a good one clears it
    // and switches to mode "vpn" without starting it.
    void importShowsItsFailureUntilAGoodImport() {
        NetworkPageController page;
        test::waitOrThrow(page.chooseMode(QStringLiteral("direct")));
        m_picker->next << writeFile(m_dir->filePath("bad.conf"), "[Interface]\ninvalid\n");
        test::waitOrThrow(page.importConfig());
        QCOMPARE(m_picker->asked.last().first().patterns, QStringList{"*.conf"});
        QVERIFY2(page.statusLine().startsWith(QStringLiteral("FormatException: ")), qPrintable(page.statusLine()));
        QCOMPARE(routing().mode(), QStringLiteral("direct"));

        // While a start runs, an import is refused with the state error's text.
        test::waitOrThrow(page.chooseMode(QStringLiteral("socks")));
        QCoro::Task<> starting = routing().start();
        QVERIFY(page.busy());
        test::waitOrThrow(page.importFrom(m_dir->filePath("bad.conf")));
        QCOMPARE(page.statusLine(), QString::fromUtf8("Bad state: Дождитесь завершения подключения"));
        test::waitOrThrow(std::move(starting));
        QCOMPARE(page.statusLine(), QString::fromUtf8("Bad state: Дождитесь завершения подключения"));

        m_picker->next << writeFile(m_dir->filePath("home.conf"), "[Interface]\nPrivateKey = x\n");
        test::waitOrThrow(page.importConfig());
        QCOMPARE(page.statusLine(), QString());
        QCOMPARE(page.mode(), QStringLiteral("vpn"));
        QCOMPARE(page.configName(), QStringLiteral("home.conf"));
        QVERIFY(!page.ready());
    }

    // A cancelled pick changes nothing; a chosen tpws is stored.
    void tpwsPick() {
        NetworkPageController page;
        test::waitOrThrow(page.pickTpws());
        QCOMPARE(page.tpwsPath(), QString());
        m_picker->next << QStringLiteral("/opt/zapret/tpws/tpws");
        test::waitOrThrow(page.pickTpws());
        QCOMPARE(page.tpwsPath(), QStringLiteral("/opt/zapret/tpws/tpws"));
        restartRouting();
        QCOMPARE(routing().tpwsPath(), QStringLiteral("/opt/zapret/tpws/tpws"));
    }

    // Pasted links that partly fail: the warnings in the panel's line and on the card, the field
    // emptied; a pasted group has no address (no refresh, no interval) but a server choice.
    void pastedLinksWithWarnings() {
        NetworkSubscriptionsController panel;
        test::waitOrThrow(panel.loaded());
        QSignalSpy taken(&panel, &NetworkSubscriptionsController::textTaken);
        QVERIFY(test::waitOrThrow(panel.add(QStringLiteral("trojan://a@h1.example#one\nfoo://broken\n"
                                                           "trojan://p@h2.example?allowInsecure=1#two"))));
        QCOMPARE(taken.size(), 1);
        QVERIFY(!panel.error().isEmpty());
        const QVariantMap card = panel.groups().value(0).toMap();
        QCOMPARE(card.value("warnings").toString(), panel.error());
        QVERIFY(!card.value("hasUrl").toBool());
        QVERIFY(card.value("title").toString().endsWith(QString::fromUtf8(" · 2 серверов")));
        const QVariantList profiles = card.value("profiles").toList();
        QCOMPARE(profiles.size(), 2);
        QCOMPARE(profiles.at(0).toMap().value("title").toString(), QStringLiteral("one (trojan)"));
        QVERIFY(!profiles.at(0).toMap().value("insecure").toBool());
        QVERIFY(profiles.at(1).toMap().value("insecure").toBool());
        QVERIFY(profiles.at(1).toMap().value("title").toString().startsWith(QString::fromUtf8("⚠ ")));
        // The first server is selected; picking the second marks the card.
        QCOMPARE(card.value("selectedProfile").toString(), profiles.at(0).toMap().value("value").toString());
        QVERIFY(!card.value("selectedInsecure").toBool());
        test::waitOrThrow(panel.select(card.value("id").toString(), profiles.at(1).toMap().value("value").toString()));
        QVERIFY(panel.groups().value(0).toMap().value("selectedInsecure").toBool());

        // A failed import keeps the field and shows the parser's own message; an operation the store
        // refuses shows the fixed text.
        QVERIFY(!test::waitOrThrow(panel.add(QStringLiteral("not a link at all"))));
        QCOMPARE(taken.size(), 1);
        QVERIFY(!panel.error().isEmpty());
        QVERIFY(panel.error() != QString::fromUtf8(NetworkSubscriptionsController::kFailedText));
        test::waitOrThrow(panel.setInterval(card.value("id").toString(), 200));
        QCOMPARE(panel.error(), QString::fromUtf8(NetworkSubscriptionsController::kFailedText));
        QVERIFY(!panel.busy());
    }

    // A subscription address: downloaded, with its usage, update time and interval entries; a failed
    // refresh shows the store's error on the card.
    void downloadedSubscription() {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        bool failing = false;
        server.route("GET", QStringLiteral("/sub"), [&](const RecordedRequest&) {
            if (failing) return FakeResponse::withStatus(500);
            FakeResponse r = FakeResponse::text("trojan://a@h1.example#one\ntrojan://b@h2.example#two");
            r.headers.append(qMakePair(QByteArray("subscription-userinfo"), QByteArray("upload=1073741824; download=536870912; total=0")));
            return r;
        });
        NetworkSubscriptionsController panel;
        test::waitOrThrow(panel.loaded());
        QVERIFY(test::waitOrThrow(panel.add(server.url(QStringLiteral("/sub")).toString())));
        QVariantMap card = panel.groups().value(0).toMap();
        QVERIFY(card.value("hasUrl").toBool());
        QCOMPARE(card.value("usage").toString(), QString::fromUtf8("1.5 / ∞ ГБ"));
        QVERIFY(card.value("updated").toString().startsWith(QString::fromUtf8("Обновлено: ")));
        QCOMPARE(card.value("intervals").toList().size(), 7);
        test::waitOrThrow(panel.setInterval(card.value("id").toString(), 6));
        QCOMPARE(panel.groups().value(0).toMap().value("interval").toInt(), 6);

        failing = true;
        test::waitOrThrow(panel.refresh(card.value("id").toString()));
        card = panel.groups().value(0).toMap();
        QVERIFY(!card.value("errorText").toString().isEmpty());
        QCOMPARE(panel.error(), QString::fromUtf8(NetworkSubscriptionsController::kFailedText));
        // The servers of the last good download stay.
        QCOMPARE(card.value("profiles").toList().size(), 2);
    }

    // A file above 64 MiB is refused before it is read; a small one becomes a group named after it.
    void fileImport() {
        NetworkSubscriptionsController panel;
        test::waitOrThrow(panel.loaded());
        QFile big(m_dir->filePath("huge.txt"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(70LL << 20));
        big.close();
        m_picker->next << big.fileName();
        test::waitOrThrow(panel.addFromFile());
        QCOMPARE(panel.error(), QString::fromUtf8("Файл слишком большой"));
        QVERIFY(panel.groups().isEmpty());
        QCOMPARE(m_picker->asked.last().first().patterns, (QStringList{"*.json", "*.yaml", "*.yml", "*.conf", "*.txt"}));

        m_picker->next << writeFile(m_dir->filePath("servers.txt"), "trojan://a@h1.example#one\n");
        test::waitOrThrow(panel.addFromFile());
        QCOMPARE(panel.error(), QString());
        QVERIFY(panel.groups().value(0).toMap().value("title").toString().startsWith(QStringLiteral("servers.txt · 1")));
    }

    // While a connection is being started the server choice does nothing; the rest still works.
    void serverChoiceWaitsWhileStarting() {
        NetworkSubscriptionsController panel;
        test::waitOrThrow(panel.loaded());
        QVERIFY(test::waitOrThrow(panel.add(QStringLiteral("trojan://a@h1.example#one\ntrojan://b@h2.example#two"))));
        const QVariantMap card = panel.groups().value(0).toMap();
        const QString second = card.value("profiles").toList().at(1).toMap().value("value").toString();
        routing().setMode(QStringLiteral("socks"));
        routing().setProxyAddress(QStringLiteral("socks5://127.0.0.1:1"));
        QCoro::Task<> starting = routing().start();
        QVERIFY(panel.routingBusy());
        test::waitOrThrow(panel.select(card.value("id").toString(), second));
        QVERIFY(panel.groups().value(0).toMap().value("selectedProfile").toString() != second);
        test::waitOrThrow(panel.setUpdateViaTunnel(true));
        QVERIFY(panel.updateViaTunnel());
        test::waitOrThrow(std::move(starting));
        test::waitOrThrow(panel.setUpdateViaTunnel(false));
    }
};

QTEST_GUILESS_MAIN(TestSettingsNetwork)
#include "tst_settings_network.moc"
