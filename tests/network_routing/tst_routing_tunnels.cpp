#include "core/network_routing/network_routing_service.h"
#include "core/network_profile/routing_errors.h"
#include "core/network_routing/sing_box_engine.h"
#include "core/platform/http_client.h"
#include "core/platform/settings_store.h"
#include "loopback_http_server.h"
#include "routing_wait.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibrary>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace sorvane;
using namespace sorvane::network;

namespace {

class FakeSubscriptions final : public RoutingSubscriptions {
public:
    QCoro::Task<> init() override {
        ++inits;
        if (initFails) throw std::runtime_error("subscriptions.json: unexpected end of data");
        co_return;
    }
    std::optional<NetworkProfile> selected() const override { return profile; }
    QCoro::Task<> refreshDue() override {
        ++refreshes;
        co_return;
    }
    void setTunnelProxy(std::function<std::optional<QUrl>()> f) override { tunnelProxy = std::move(f); }
    void setOnSelectedChanged(std::function<QCoro::Task<>()> f) override { onSelectedChanged = std::move(f); }

    std::optional<NetworkProfile> profile;
    bool initFails = false;
    int inits = 0;
    int refreshes = 0;
    std::function<std::optional<QUrl>()> tunnelProxy;
    std::function<QCoro::Task<>()> onSelectedChanged;
};

QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    file.write(bytes);
    return path;
}

// The engine stand-in's view of the requests it got.
QList<QJsonObject> engineRequests(int from) {
    QLibrary library(SingBoxEngine::libraryPath());
    library.load();
    auto stats = reinterpret_cast<void (*)(int*, int*, int*, int*)>(library.resolve("TestEngineStats"));
    auto request = reinterpret_cast<const char* (*)(int)>(library.resolve("TestEngineRequest"));
    int issued, freed, bad, count;
    stats(&issued, &freed, &bad, &count);
    QList<QJsonObject> out;
    for (int i = from; i < count; ++i) out << QJsonDocument::fromJson(request(i)).object();
    return out;
}
int engineRequestCount() { return static_cast<int>(engineRequests(0).size()); }
bool engineHolding() {
    QLibrary library(SingBoxEngine::libraryPath());
    library.load();
    return reinterpret_cast<bool (*)()>(library.resolve("TestEngineHolding"))();
}
void engineRelease() {
    QLibrary library(SingBoxEngine::libraryPath());
    library.load();
    reinterpret_cast<void (*)()>(library.resolve("TestEngineRelease"))();
}

// A start that notes its end (the arguments live in the coroutine's frame).
QCoro::Task<> startNoting(NetworkRoutingService* routing, bool* done) {
    co_await routing->start();
    *done = true;
}

QString recorded(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class TestRoutingTunnels : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;

    NetworkRoutingService& routing() { return NetworkRoutingService::instance(); }

    QString tunnelConf(const QByteArray& content) {
        return writeFile(m_dir->filePath(QStringLiteral("my-tunnel.conf")), content);
    }
    void importAndStart(const QByteArray& content) {
        test::waitOrThrow(routing().importConfig(tunnelConf(content)));
        test::waitOrThrow(routing().start());
    }

private slots:
    void initTestCase() { SingBoxEngine::setLibraryDirectory(QStringLiteral(SORVANE_TEST_ENGINE_DIR)); }

    void init() {
        m_home = std::make_unique<test::TempHome>();
        m_dir = std::make_unique<QTemporaryDir>();
        routing().setHelperProgram(QStringLiteral(SORVANE_HELPER_STANDIN));
        test::waitOrThrow(routing().init());
        routing().install();
    }

    void cleanup() {
        if (NetworkRoutingService* current = &routing()) {
            test::waitOrThrow(current->stop());
            current->setSubscriptions(nullptr);
        }
        NetworkRoutingService::resetInstance();
        m_dir.reset();
        m_home.reset();
    }

    void vpnWithoutConfigurationFails() {
        routing().setMode("vpn");
        QTest::ignoreMessage(QtDebugMsg, "[NetworkRouting] Start failed mode=vpn processTun=false error=StateError");
        test::waitOrThrow(routing().start());
        QCOMPARE(routing().statusText(), QStringLiteral("Bad state: Сначала импортируйте .conf"));
        QVERIFY(!routing().ready());
        QVERIFY(!routing().busy());
    }

    void importKeepsTheOldConfigurationWhenTheNewOneIsInvalid() {
        test::waitOrThrow(routing().importConfig(tunnelConf("[Interface]\nserve\n")));
        const QString stored = QDir(NetworkRoutingService::networkFolder()).filePath("tunnel.conf");
        QCOMPARE(*routing().configPath(), stored);
        QCOMPARE(routing().configName(), QStringLiteral("my-tunnel.conf"));
        QCOMPARE(routing().mode(), QStringLiteral("vpn"));
        QCOMPARE(SettingsStore::instance().getString("network_config_path"), stored);
        QCOMPARE(recorded(stored), QStringLiteral("[Interface]\nserve\n"));

        routing().setMode("direct");
        const QString bad = writeFile(m_dir->filePath("bad.conf"), "[Interface]\ninvalid\n");
        try {
            test::waitOrThrow(routing().importConfig(bad));
            QFAIL("an invalid file was accepted");
        } catch (const FormatError& error) {
            QCOMPARE(error.shownText(), QStringLiteral("FormatException: line 1: invalid section [Peer"));
        }
        QVERIFY(!QFile::exists(QDir(NetworkRoutingService::networkFolder()).filePath("candidate.conf")));
        QCOMPARE(recorded(stored), QStringLiteral("[Interface]\nserve\n"));
        QCOMPARE(routing().mode(), QStringLiteral("direct"));
        QCOMPARE(routing().configName(), QStringLiteral("my-tunnel.conf"));
    }

    // The tunnel runs, carries a routed request to the origin, and stops.
    void vpnStartsCarriesAndStops() {
        test::LoopbackHttpServer origin;
        QVERIFY(origin.listen(QHostAddress("127.0.0.2")));
        origin.route("GET", "/watch", test::FakeResponse::text("through the tunnel"));
        SettingsStore::instance().setString("sorvane_youtube_host", QStringLiteral("http://%1").arg(origin.host()));

        importAndStart("serve");
        QVERIFY(routing().ready());
        QVERIFY(routing().statusText().isEmpty());
        QVERIFY(routing().helperProcess());
        const QUrl proxy = *routing().proxy();
        QCOMPARE(proxy.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(routing().findProxy(origin.url("/watch")), QStringLiteral("PROXY 127.0.0.1:%1").arg(proxy.port()));

        QNetworkAccessManager* client = HttpClientFactory::create(this);
        const HttpResponse response = QCoro::waitFor(httpRequest(client, origin.url("/watch")));
        QCOMPARE(response.body, QByteArray("through the tunnel"));
        QCOMPARE(origin.requests().last().header("Via"), QByteArray("1.1 sorvane-network-standin"));
        // Cover art on the same host goes direct.
        origin.route("GET", "/cover.jpg", test::FakeResponse::text("art"));
        QCOMPARE(QCoro::waitFor(httpRequest(client, origin.url("/cover.jpg"))).body, QByteArray("art"));
        QCOMPARE(origin.requests().last().header("Via"), QByteArray());

        QPointer<QProcess> helper = routing().helperProcess();
        test::waitOrThrow(routing().stop());
        QVERIFY(!routing().ready());
        QTRY_VERIFY(!helper);
        QVERIFY(routing().statusText().isEmpty());
        QCOMPARE(routing().findProxy(origin.url("/watch")), QStringLiteral("DIRECT"));
        delete client;
    }

    void helperEndingIsTheStatus_data() {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("status");
        QTest::newRow("error line, exit code 1") << QByteArray("fail  handshake did not complete  ")
                                                 << "handshake did not complete";
        QTest::newRow("silent exit") << QByteArray("quiet-exit") << "Сетевой шлюз остановлен";
        QTest::newRow("line that is no JSON") << QByteArray("bad-line") << "";
    }
    void helperEndingIsTheStatus() {
        QFETCH(QByteArray, config);
        QFETCH(QString, status);
        importAndStart(config);
        QVERIFY(!routing().ready());
        QVERIFY(!routing().helperProcess());
        if (status.isEmpty()) QVERIFY2(routing().statusText().startsWith("FormatException: "), qPrintable(routing().statusText()));
        else QCOMPARE(routing().statusText(), status);
    }

    void socksWithoutAddressEndsTheHelperAtOnce() {
        routing().setMode("socks");
        routing().setProxyAddress("");
        test::waitOrThrow(routing().start());
        QCOMPARE(routing().statusText(), QStringLiteral("Сетевой шлюз остановлен"));
        QVERIFY(!routing().ready());
    }

    // The password reaches the helper through its environment; its command line never holds it.
    void socksUserInfoStaysOffTheCommandLine() {
        const QString record = m_dir->filePath("helper.record");
        qputenv("STANDIN_RECORD", record.toUtf8());
        routing().setMode("socks");
        routing().setProxyAddress("socks5://listener:p%40ss%3Aword@127.0.0.1:1");
        test::waitOrThrow(routing().start());
        qunsetenv("STANDIN_RECORD");
        QVERIFY2(routing().ready(), qPrintable(routing().statusText()));
        const QString seen = recorded(record);
        QVERIFY2(seen.contains("args=--socks socks5://127.0.0.1:1\n"), qPrintable(seen));
        QVERIFY2(seen.contains("userinfo=listener:p%40ss%3Aword\n"), qPrintable(seen));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(routing().helperProcess()->processId()));
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        QVERIFY(!cmdline.readAll().contains("p%40ss"));
    }

    void helperEndingWhileRunningIsReported() {
        importAndStart("serve");
        QVERIFY(routing().ready());
        int notices = 0;
        connect(&routing(), &NetworkRoutingService::changed, this, [&notices] { ++notices; });
        routing().helperProcess()->kill();
        QTRY_VERIFY(!routing().ready());
        QCOMPARE(routing().statusText(), QStringLiteral("Сетевой шлюз остановлен"));
        QVERIFY(notices >= 1);
        QVERIFY(!routing().proxy());
    }

    // The window's close stops a start that waits for the helper's line: no status, nothing left.
    void stopDuringStartAbandonsIt() {
        test::waitOrThrow(routing().importConfig(tunnelConf("no-line")));
        bool done = false;
        auto starting = startNoting(&routing(), &done);
        QVERIFY(routing().busy());
        QTRY_VERIFY(routing().helperProcess());
        QPointer<QProcess> helper = routing().helperProcess();
        // A second start while the first runs returns at once.
        bool secondDone = false;
        auto second = startNoting(&routing(), &secondDone);
        QVERIFY(secondDone);
        test::waitOrThrow(routing().stop());
        QTRY_VERIFY(done);
        QVERIFY(!routing().busy());
        QVERIFY(!routing().ready());
        QVERIFY(routing().statusText().isEmpty());
        QTRY_VERIFY(!helper);
    }

    void tpwsArgumentsAreChecked_data() {
        QTest::addColumn<QString>("args");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("default") << "--split-pos=1" << true;
        QTest::newRow("several, extra space") << "  --split-pos=2   --disorder\t--hostcase " << true;
        QTest::newRow("daemon with a value") << "--daemon=1" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("single hyphen") << "-d" << false;
        QTest::newRow("port") << "--split-pos=1 --port=80" << false;
        QTest::newRow("port prefix") << "--portx" << false;
        QTest::newRow("bind address") << "--bind-addr=0.0.0.0" << false;
        QTest::newRow("daemon") << "--daemon" << false;
        QTest::newRow("no hyphen") << "split" << false;
    }
    void tpwsArgumentsAreChecked() {
        QFETCH(QString, args);
        QFETCH(bool, accepted);
        try {
            tpwsArguments(args);
            QVERIFY(accepted);
        } catch (const FormatError& error) {
            QVERIFY(!accepted);
            QCOMPARE(error.message(), QStringLiteral("Только параметры tpws; bind, port и daemon задаёт приложение"));
        }
    }

    void zapretRunsTpwsBehindTheHelper() {
        if (QStandardPaths::findExecutable("microsocks").isEmpty()) QSKIP("microsocks is not installed");
        const QString tpws = writeFile(m_dir->filePath("tpws"),
                                       "#!/bin/sh\n"
                                       "for a in \"$@\"; do case \"$a\" in --port=*) port=\"${a#--port=}\";; esac; done\n"
                                       "printf '%s\\n' \"$*\" >> \"$0.args\"\n"
                                       "exec microsocks -i 127.0.0.1 -p \"$port\"\n");
        QFile::setPermissions(tpws, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString record = m_dir->filePath("helper.record");
        qputenv("STANDIN_RECORD", record.toUtf8());
        routing().setMode("zapret");
        routing().setTpwsPath(tpws);
        routing().setTpwsArgs(" --split-pos=2  --disorder ");
        test::waitOrThrow(routing().start());
        qunsetenv("STANDIN_RECORD");
        QVERIFY2(routing().ready(), qPrintable(routing().statusText()));
        const QString args = recorded(tpws + ".args").trimmed();
        const QRegularExpressionMatch match =
            QRegularExpression("^--socks --bind-addr=127\\.0\\.0\\.1 --port=(\\d+) --split-pos=2 --disorder$").match(args);
        QVERIFY2(match.hasMatch(), qPrintable(args));
        QVERIFY2(recorded(record).contains("args=--socks socks5://127.0.0.1:" + match.captured(1) + "\n"), qPrintable(recorded(record)));

        // Through the whole chain: client, helper, tpws's SOCKS port, origin.
        test::LoopbackHttpServer origin;
        QVERIFY(origin.listen(QHostAddress("127.0.0.2")));
        origin.route("GET", "/track", test::FakeResponse::text("via zapret"));
        SettingsStore::instance().setString("sorvane_soundcloud_api_host", QStringLiteral("http://%1").arg(origin.host()));
        QNetworkAccessManager* client = HttpClientFactory::create(this);
        QCOMPARE(QCoro::waitFor(httpRequest(client, origin.url("/track"))).body, QByteArray("via zapret"));
        QCOMPARE(origin.requests().last().header("Via"), QByteArray("1.1 sorvane-network-standin"));
        delete client;

        // tpws ending takes the helper with it.
        QPointer<QProcess> helper = routing().helperProcess();
        routing().tpwsProcess()->kill();
        QTRY_VERIFY(!routing().ready());
        QTRY_VERIFY(!helper);
        QCOMPARE(routing().statusText(), QStringLiteral("Сетевой шлюз остановлен"));
        QVERIFY(!routing().tpwsProcess());
    }

    void zapretFailures() {
        routing().setMode("zapret");
        test::waitOrThrow(routing().start());
        QCOMPARE(routing().statusText(), QStringLiteral("Bad state: Выберите исполняемый файл tpws из zapret"));

        // A tool that never opens its port.
        const QString mute = writeFile(m_dir->filePath("mute-tpws"), "#!/bin/sh\nexec sleep 60\n");
        QFile::setPermissions(mute, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        routing().setTpwsPath(mute);
        test::waitOrThrow(routing().start());
        QCOMPARE(routing().statusText(), QStringLiteral("Bad state: tpws не открыл локальный SOCKS-порт"));
        QVERIFY(!routing().tpwsProcess());

        routing().setTpwsPath(m_dir->filePath("no-such-tpws"));
        test::waitOrThrow(routing().start());
        QVERIFY2(!routing().statusText().isEmpty() && !routing().statusText().startsWith("Bad state"),
                 qPrintable(routing().statusText()));
        QVERIFY(!routing().tpwsProcess());

        routing().setTpwsArgs("--port=1");
        test::waitOrThrow(routing().start());
        QCOMPARE(routing().statusText(),
                 QStringLiteral("FormatException: Только параметры tpws; bind, port и daemon задаёт приложение"));
    }

    void missingHelperIsReported() {
        routing().setHelperProgram({});
        routing().setMode("socks");
        routing().setProxyAddress("socks5://127.0.0.1:1");
        test::waitOrThrow(routing().start());
        QCOMPARE(routing().statusText(), QStringLiteral("Bad state: Движок VPN отсутствует в сборке: sorvane-network"));
    }

    void httpModeStartsNothing() {
        routing().setMode("http");
        routing().setProxyAddress("https://proxy.example:3128");
        test::waitOrThrow(routing().start());
        QCOMPARE(routing().statusText(), QStringLiteral("FormatException: Укажите HTTP-прокси: http://host:port"));
        routing().setProxyAddress("proxy.example:3128");
        QTest::ignoreMessage(QtDebugMsg, "[NetworkRouting] Started mode=http processTun=false ready=false directPort=null");
        test::waitOrThrow(routing().start());
        QVERIFY(routing().statusText().isEmpty());
        QVERIFY(!routing().ready());
        QCOMPARE(SettingsStore::instance().getString("network_proxy"), QStringLiteral("proxy.example:3128"));
    }

    // Mode "singbox": the selected profile's engine document is checked, then started.
    void singboxRunsTheSelectedProfile() {
        auto subscriptions = std::make_shared<FakeSubscriptions>();
        routing().setSubscriptions(subscriptions);
        routing().setMode("singbox");
        test::waitOrThrow(routing().save());
        NetworkRoutingService::resetInstance();
        routing().setSubscriptions(subscriptions);
        test::waitOrThrow(routing().init());
        QVERIFY(subscriptions->tunnelProxy && subscriptions->onSelectedChanged);
        QCOMPARE(subscriptions->inits, 1);
        QTRY_COMPARE(subscriptions->refreshes, 1);

        test::waitOrThrow(routing().start());
        QCOMPARE(routing().statusText(), QStringLiteral("Bad state: Добавьте подписку и выберите сервер"));

        subscriptions->profile = NetworkProfile::create(
            "Node", QJsonDocument::fromJson(R"({"outbounds":[{"type":"vless","tag":"proxy"}]})").object(), "proxy",
            QJsonDocument::fromJson(R"({"type":"vless","server":"s","server_port":443})").object());
        const int before = engineRequestCount();
        test::waitOrThrow(routing().start());
        QVERIFY2(routing().ready(), qPrintable(routing().statusText()));
        QVERIFY(routing().engineRunning());
        const QList<QJsonObject> sent = engineRequests(before);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].value("action").toString(), QStringLiteral("check"));
        QCOMPARE(sent[1].value("action").toString(), QStringLiteral("start"));
        const QJsonObject inbound = sent[1].value("config").toObject().value("inbounds").toArray().first().toObject();
        QCOMPARE(*routing().proxy(), QUrl(QStringLiteral("http://127.0.0.1:%1").arg(inbound.value("listen_port").toInt())));
        QCOMPARE(*subscriptions->tunnelProxy(), *routing().proxy());
        QTRY_COMPARE(subscriptions->refreshes, 2);

        // The store drops its selection: the engine stops.
        subscriptions->profile.reset();
        test::waitOrThrow(subscriptions->onSelectedChanged());
        QVERIFY(!routing().ready());
        const QList<QJsonObject> stopped = engineRequests(before + 2);
        QCOMPARE(stopped.size(), 1);
        QCOMPARE(QJsonDocument(stopped[0]).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"action":"stop","config":null,"engine":"singbox"})"));
    }

    void singboxStopDuringTheEnginesWork_data() {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("during check: never started") << "check" << QStringList{"check"};
        QTest::newRow("during start: stopped at once") << "start" << QStringList{"check", "start", "stop"};
    }
    void singboxStopDuringTheEnginesWork() {
        QFETCH(QString, held);
        QFETCH(QStringList, actions);
        auto subscriptions = std::make_shared<FakeSubscriptions>();
        subscriptions->profile = NetworkProfile::create(
            "Node", QJsonObject{{"holdAction", held}, {"outbounds", QJsonArray{}}}, "proxy", QJsonObject{{"type", "vless"}});
        routing().setSubscriptions(subscriptions);
        routing().setMode("singbox");
        const int before = engineRequestCount();
        bool done = false;
        auto starting = startNoting(&routing(), &done);
        QTRY_VERIFY(engineHolding());
        test::waitOrThrow(routing().stop());
        engineRelease();
        QTRY_VERIFY(done);
        QVERIFY(!routing().ready());
        QVERIFY(!routing().engineRunning());
        QVERIFY(routing().statusText().isEmpty());
        QStringList seen;
        for (const QJsonObject& request : engineRequests(before)) seen << request.value("action").toString();
        QCOMPARE(seen, actions);
    }

    void singboxStoreFailureIsTheStatus() {
        auto subscriptions = std::make_shared<FakeSubscriptions>();
        subscriptions->initFails = true;
        SettingsStore::instance().setString("network_mode", "singbox");
        NetworkRoutingService::resetInstance();
        routing().setSubscriptions(subscriptions);
        test::waitOrThrow(routing().init());
        QCOMPARE(routing().statusText(), QStringLiteral("Не удалось прочитать сохранённые подписки"));
        QVERIFY(subscriptions->onSelectedChanged);
    }
};

QTEST_GUILESS_MAIN(TestRoutingTunnels)
#include "tst_routing_tunnels.moc"
