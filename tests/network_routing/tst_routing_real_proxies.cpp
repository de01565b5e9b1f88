#include "core/network_routing/network_routing_service.h"
#include "core/network_profile/routing_errors.h"
#include "core/platform/http_client.h"
#include "core/platform/settings_store.h"
#include "loopback_http_server.h"
#include "routing_wait.h"
#include "temp_home.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace sorvane;
using namespace sorvane::network;

namespace {

quint16 pickPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

// A Debian server started on a loopback port of ours; a port taken in between makes it try another.
class LoopbackServer {
public:
    ~LoopbackServer() { stop(); }
    bool start(const QString& program, std::function<QStringList(quint16)> arguments) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = pickPort();
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(program, arguments(port));
            if (!process.waitForStarted()) return false;
            QDeadlineTimer deadline(10000);
            while (!deadline.hasExpired() && process.state() == QProcess::Running && !accepts(port))
                QTest::qWait(20);
            if (process.state() == QProcess::Running && accepts(port)) return true;
            stop();
        }
        return false;
    }
    void stop() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    QProcess process;
    quint16 port = 0;
};

}  // namespace

class TestRoutingRealProxies : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::LoopbackHttpServer> m_origin;
    QNetworkAccessManager* m_client = nullptr;

    NetworkRoutingService& routing() { return NetworkRoutingService::instance(); }

    HttpResponse get(const QString& path) {
        HttpRequestOptions options;
        options.timeoutMs = 15000;
        return QCoro::waitFor(httpRequest(m_client, m_origin->url(path), options));
    }
    QByteArray lastVia() const { return m_origin->requests().last().header("Via"); }

    bool startTinyproxy(LoopbackServer& server, const QByteArray& extra = {}) {
        const QString config = m_dir->filePath(QStringLiteral("tinyproxy-%1.conf").arg(reinterpret_cast<quintptr>(&server)));
        return server.start(QStringLiteral("tinyproxy"), [config, extra](quint16 port) {
            QFile file(config);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write("Port " + QByteArray::number(port) +
                       "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nAllow 127.0.0.1\nLogLevel Critical\n" + extra);
            file.close();
            return QStringList{QStringLiteral("-d"), QStringLiteral("-c"), config};
        });
    }

private slots:
    void init() {
        m_home = std::make_unique<test::TempHome>();
        m_dir = std::make_unique<QTemporaryDir>();
        // The origin stands for YouTube on a loopback address the rules do not treat as local.
        m_origin = std::make_unique<test::LoopbackHttpServer>();
        QVERIFY(m_origin->listen(QHostAddress("127.0.0.2")));
        m_origin->route("GET", "/youtubei/v1/player", test::FakeResponse::json(R"({"playable":true})"));
        m_origin->route("GET", "/vi/cover.jpg", test::FakeResponse::text("art"));
        SettingsStore::instance().setString("sorvane_youtube_host", QStringLiteral("http://%1").arg(m_origin->host()));
        routing().setHelperProgram(QStringLiteral(SORVANE_HELPER_STANDIN));
        test::waitOrThrow(routing().init());
        routing().install();
        m_client = HttpClientFactory::create(this);
    }

    void cleanup() {
        delete m_client;
        m_client = nullptr;
        test::waitOrThrow(routing().stop());
        NetworkRoutingService::resetInstance();
        m_origin.reset();
        m_dir.reset();
        m_home.reset();
    }

    void httpModeGoesThroughTinyproxy() {
        if (QStandardPaths::findExecutable("tinyproxy").isEmpty()) QSKIP("tinyproxy is not installed");
        LoopbackServer proxy;
        QVERIFY(startTinyproxy(proxy));
        routing().setMode("http");
        routing().setProxyAddress(QStringLiteral("127.0.0.1:%1").arg(proxy.port));
        test::waitOrThrow(routing().start());
        QVERIFY(routing().statusText().isEmpty());

        const HttpResponse routed = get("/youtubei/v1/player");
        QVERIFY2(routed.ok(), qPrintable(routed.errorString));
        QVERIFY2(lastVia().contains("tinyproxy"), lastVia());
        // Cover art on the same host goes direct.
        QCOMPARE(get("/vi/cover.jpg").body, QByteArray("art"));
        QCOMPARE(lastVia(), QByteArray());
        // So does everything in mode "direct", at the next request.
        routing().setMode("direct");
        QVERIFY(get("/youtubei/v1/player").ok());
        QCOMPARE(lastVia(), QByteArray());
    }

    // The proxy's user information answers its challenge; wrong credentials fail, and fail quickly.
    void httpModeAnswersTheProxysChallenge() {
        if (QStandardPaths::findExecutable("tinyproxy").isEmpty()) QSKIP("tinyproxy is not installed");
        LoopbackServer proxy;
        QVERIFY(startTinyproxy(proxy, "BasicAuth listener p-ss_w.rd\n"));
        routing().setMode("http");
        routing().setProxyAddress(QStringLiteral("http://listener:p%2Dss_w.rd@127.0.0.1:%1").arg(proxy.port));
        const HttpResponse routed = get("/youtubei/v1/player");
        QVERIFY2(routed.ok(), qPrintable(routed.errorString));
        QVERIFY(lastVia().contains("tinyproxy"));

        const int seen = m_origin->requestCount();
        routing().setProxyAddress(QStringLiteral("http://listener:wrong@127.0.0.1:%1").arg(proxy.port));
        QElapsedTimer clock;
        clock.start();
        const HttpResponse refused = get("/youtubei/v1/player");
        QVERIFY(!refused.ok());
        // tinyproxy refuses a forwarded request with 401 (407 for a tunnel).
        QVERIFY2(refused.status == 401 || refused.status == 407 ||
                     refused.error == QNetworkReply::ProxyAuthenticationRequiredError,
                 qPrintable(QStringLiteral("%1 %2").arg(refused.status).arg(refused.errorString)));
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(m_origin->requestCount(), seen);
    }

    // Mode "socks": the helper forwards through a real SOCKS5 server that checks the password, which
    // reaches the helper through its environment.
    void socksModeGoesThroughMicrosocks_data() {
        QTest::addColumn<QString>("helper");
        QTest::addColumn<bool>("marksVia");
        QTest::newRow("stand-in helper") << QStringLiteral(SORVANE_HELPER_STANDIN) << true;
#ifdef SORVANE_NETWORK_HELPER
        QTest::newRow("network helper") << QStringLiteral(SORVANE_NETWORK_HELPER) << false;
#endif
    }
    void socksModeGoesThroughMicrosocks() {
        QFETCH(QString, helper);
        QFETCH(bool, marksVia);
        if (QStandardPaths::findExecutable("microsocks").isEmpty()) QSKIP("microsocks is not installed");
        if (!QFileInfo(helper).isExecutable()) QSKIP("the helper is not built");
        routing().setHelperProgram(helper);
        LoopbackServer socks;
        QVERIFY(socks.start(QStringLiteral("microsocks"), [](quint16 port) {
            return QStringList{"-i", "127.0.0.1", "-p", QString::number(port), "-u", "listener", "-P", "s3cret!:x"};
        }));
        routing().setMode("socks");
        routing().setProxyAddress(QStringLiteral("socks5://listener:s3cret%21%3Ax@127.0.0.1:%1").arg(socks.port));
        test::waitOrThrow(routing().start());
        QVERIFY2(routing().ready(), qPrintable(routing().statusText()));

        const HttpResponse routed = get("/youtubei/v1/player");
        QVERIFY2(routed.ok(), qPrintable(routed.errorString));
        QCOMPARE(routed.body, QByteArray(R"({"playable":true})"));
        if (marksVia) QCOMPARE(lastVia(), QByteArray("1.1 sorvane-network-standin"));
        QCOMPARE(get("/vi/cover.jpg").body, QByteArray("art"));
        QCOMPARE(lastVia(), QByteArray());

        // A wrong password is refused by the SOCKS server: the routed request fails, none goes direct.
        routing().setProxyAddress(QStringLiteral("socks5://listener:wrong@127.0.0.1:%1").arg(socks.port));
        test::waitOrThrow(routing().start());
        QVERIFY(routing().ready());
        const int seen = m_origin->requestCount();
        QVERIFY(!get("/youtubei/v1/player").ok());
        QCOMPARE(m_origin->requestCount(), seen);
    }

    // A tunnel configuration is validated by the network helper's own check before it is stored.
    void importConfigAsksTheNetworkHelper() {
#ifndef SORVANE_NETWORK_HELPER
        QSKIP("the network helper is not built in this tree");
#else
        routing().setHelperProgram(QStringLiteral(SORVANE_NETWORK_HELPER));
        QFile good(m_dir->filePath("home.conf"));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write("[Interface]\nPrivateKey = " + QByteArray(32, '\x11').toBase64() + "\nAddress = 10.0.0.2/32\nDNS = 10.0.0.1\n\n[Peer]\nPublicKey = " +
                   QByteArray(32, '\x22').toBase64() + "\nEndpoint = 127.0.0.1:51820\nAllowedIPs = 0.0.0.0/0\n");
        good.close();
        QFile bad(m_dir->filePath("broken.conf"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("[Interface]\nAddress = x\n");
        bad.close();

        try {
            test::waitOrThrow(routing().importConfig(bad.fileName()));
            QFAIL("the helper accepted a broken configuration");
        } catch (const FormatError& error) {
            QVERIFY2(!error.message().isEmpty() && !error.message().contains('\n'), qPrintable(error.message()));
        }
        QVERIFY(!routing().configPath());

        test::waitOrThrow(routing().importConfig(good.fileName()));
        QCOMPARE(routing().configName(), QStringLiteral("home.conf"));
        QCOMPARE(routing().mode(), QStringLiteral("vpn"));
        QFile stored(*routing().configPath());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(good.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), good.readAll());
#endif
    }
};

QTEST_GUILESS_MAIN(TestRoutingRealProxies)
#include "tst_routing_real_proxies.moc"
