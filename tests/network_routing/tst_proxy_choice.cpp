#include "core/network_routing/network_routing_service.h"
#include "core/platform/http_client.h"
#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>

using namespace sorvane;
using namespace sorvane::network;

namespace {

RoutingState state(const QString& mode, const QString& services, const QString& proxyAddress = {},
                   const QString& localProxy = {}, bool running = false) {
    RoutingState s;
    s.mode = mode;
    s.services = services.split(QLatin1Char(','), Qt::SkipEmptyParts);
    s.proxyAddress = proxyAddress;
    if (!localProxy.isEmpty()) s.proxy = QUrl(localProxy);
    s.helperRunning = running;
    return s;
}

// Restores the process's proxy variables (the test harness points them at a closed port).
class ProxyEnvironment {
public:
    ProxyEnvironment() {
        for (const char* name : kNames)
            if (qEnvironmentVariableIsSet(name)) m_saved.insert(name, qgetenv(name));
        for (const char* name : kNames) qunsetenv(name);
    }
    ~ProxyEnvironment() {
        for (const char* name : kNames) qunsetenv(name);
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) qputenv(it.key(), it.value());
    }

private:
    static constexpr const char* kNames[] = {"HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"};
    QHash<const char*, QByteArray> m_saved;
};

}  // namespace

class TestProxyChoice : public QObject {
    Q_OBJECT
private slots:
    void findProxyOverHostsModesAndSwitches_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("services");
        QTest::addColumn<QString>("proxyAddress");
        QTest::addColumn<QString>("localProxy");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");

        const QString yt = QStringLiteral("youtube,soundCloud");
        const QString http = QStringLiteral("proxy.example:3128");
        const QString local = QStringLiteral("http://127.0.0.1:40123");
        // mode http, the typed proxy
        QTest::newRow("http: youtube routed, address without scheme")
            << "http" << yt << http << "" << false << "https://www.youtube.com/watch?v=x" << "PROXY proxy.example:3128";
        QTest::newRow("http: youtube music subdomain") << "http" << yt << http << "" << false
                                                       << "https://music.youtube.com/youtubei/v1/search" << "PROXY proxy.example:3128";
        QTest::newRow("http: video delivery host") << "http" << yt << http << "" << false
                                                   << "https://rr3---sn-abc.googlevideo.com/videoplayback" << "PROXY proxy.example:3128";
        QTest::newRow("http: short links") << "http" << yt << http << "" << false << "https://youtu.be/x" << "PROXY proxy.example:3128";
        QTest::newRow("http: internal api host") << "http" << yt << http << "" << false
                                                 << "https://youtubei.googleapis.com/youtubei/v1/player" << "PROXY proxy.example:3128";
        QTest::newRow("http: google api /youtube/") << "http" << yt << http << "" << false
                                                    << "https://www.googleapis.com/youtube/v3/videos" << "PROXY proxy.example:3128";
        QTest::newRow("http: google api elsewhere") << "http" << yt << http << "" << false
                                                    << "https://www.googleapis.com/drive/v3/files" << "DIRECT";
        QTest::newRow("http: a domain that only ends alike") << "http" << yt << http << "" << false
                                                             << "https://notyoutube.com/" << "DIRECT";
        QTest::newRow("http: soundcloud api") << "http" << yt << http << "" << false
                                              << "https://api-v2.soundcloud.com/search" << "PROXY proxy.example:3128";
        QTest::newRow("http: soundcloud hls cdn") << "http" << yt << http << "" << false
                                                  << "https://cf-hls-media.sndcdn.com/playlist/x.m3u8" << "PROXY proxy.example:3128";
        QTest::newRow("http: soundcloud image cdn") << "http" << yt << http << "" << false
                                                    << "https://i1.sndcdn.com/x" << "DIRECT";
        QTest::newRow("http: cover art goes direct") << "http" << yt << http << "" << false
                                                     << "https://i.ytimg.youtube.com/vi/x/hq.JPG" << "DIRECT";
        QTest::newRow("http: avatar goes direct") << "http" << yt << http << "" << false
                                                  << "https://api-v2.soundcloud.com/users/1/avatar" << "DIRECT";
        QTest::newRow("http: image proxy goes direct") << "http" << yt << http << "" << false
                                                       << "https://www.youtube.com/proxy/image?u=1" << "DIRECT";
        QTest::newRow("http: yandex not switched on") << "http" << yt << http << "" << false
                                                      << "https://api.music.yandex.net/search" << "DIRECT";
        QTest::newRow("http: yandex switched on") << "http" << "yandex" << http << "" << false
                                                  << "https://api.music.yandex.net/search" << "PROXY proxy.example:3128";
        QTest::newRow("http: spotify cdn switched on") << "http" << "spotify" << http << "" << false
                                                       << "https://audio-ak.scdn.co/x" << "PROXY proxy.example:3128";
        QTest::newRow("http: an unrouted service") << "http" << "youtube,soundCloud,yandex,spotify" << http << "" << false
                                                   << "https://rus.hitmotop.com/search" << "DIRECT";
        QTest::newRow("http: own host even when switched on") << "http" << "youtube,sorvane" << http << "" << false
                                                              << "https://api.sorvane.app/api/v1/me" << "DIRECT";
        QTest::newRow("http: lyric api") << "http" << yt << http << "" << false
                                         << "https://api.spicylyrics.org/query" << "DIRECT";
        QTest::newRow("http: private network") << "http" << yt << http << "" << false << "http://192.168.1.5/x" << "DIRECT";
        QTest::newRow("http: https proxy means direct") << "http" << yt << "https://proxy.example:3128" << "" << false
                                                        << "https://www.youtube.com/" << "DIRECT";
        QTest::newRow("http: socks proxy means direct") << "http" << yt << "socks5://proxy.example:1080" << "" << false
                                                        << "https://www.youtube.com/" << "DIRECT";
        QTest::newRow("http: empty address") << "http" << yt << "  " << "" << false << "https://www.youtube.com/" << "DIRECT";
        QTest::newRow("http: no port means 80") << "http" << yt << "http://proxy.example" << "" << false
                                                << "https://www.youtube.com/" << "PROXY proxy.example:80";
        QTest::newRow("http: port 0") << "http" << yt << "http://proxy.example:0" << "" << false
                                      << "https://www.youtube.com/" << "DIRECT";
        // proxy texts
        QTest::newRow("ipv6 proxy in brackets") << "http" << yt << "http://[fd00::5]:8080" << "" << false
                                                << "https://www.youtube.com/" << "PROXY [fd00::5]:8080";
        QTest::newRow("percent-encoded user info decoded") << "http" << yt << "http://a%40b:p%20w@proxy.example:8080" << ""
                                                           << false << "https://www.youtube.com/" << "PROXY a@b:p w@proxy.example:8080";
        QTest::newRow("semicolon in user name: dead proxy") << "http" << yt << "http://us%3Ber:pw@proxy.example:8080" << ""
                                                            << false << "https://www.youtube.com/" << "PROXY 127.0.0.1:9";
        QTest::newRow("raw semicolon: dead proxy") << "http" << yt << "http://us;er:pw@proxy.example:8080" << "" << false
                                                   << "https://www.youtube.com/" << "PROXY 127.0.0.1:9";
        QTest::newRow("line feed in password: dead proxy") << "http" << yt << "http://user:p%0Aw@proxy.example:8080" << ""
                                                           << false << "https://www.youtube.com/" << "PROXY 127.0.0.1:9";
        QTest::newRow("carriage return: dead proxy") << "http" << yt << "http://user%0D:pw@proxy.example:8080" << "" << false
                                                     << "https://www.youtube.com/" << "PROXY 127.0.0.1:9";
        // tunnel modes
        QTest::newRow("vpn not running: direct") << "vpn" << yt << "" << local << false << "https://www.youtube.com/" << "DIRECT";
        QTest::newRow("vpn ready: local proxy") << "vpn" << yt << "" << local << true << "https://www.youtube.com/"
                                                << "PROXY 127.0.0.1:40123";
        QTest::newRow("vpn ready, cover art direct") << "vpn" << yt << "" << local << true
                                                     << "https://www.youtube.com/thumb.webp" << "DIRECT";
        QTest::newRow("zapret ready, soundcloud") << "zapret" << yt << "" << local << true
                                                  << "https://soundcloud.com/x" << "PROXY 127.0.0.1:40123";
        QTest::newRow("socks running, line not read yet") << "socks" << yt << "socks5://h:1" << "" << true
                                                          << "https://www.youtube.com/" << "DIRECT";
        QTest::newRow("direct mode") << "direct" << yt << http << local << true << "https://www.youtube.com/" << "DIRECT";
    }
    void findProxyOverHostsModesAndSwitches() {
        QFETCH(QString, mode);
        QFETCH(QString, services);
        QFETCH(QString, proxyAddress);
        QFETCH(QString, localProxy);
        QFETCH(bool, running);
        QFETCH(QString, url);
        QFETCH(QString, expected);
        const RoutingState s = state(mode, services, proxyAddress, localProxy, running);
        QCOMPARE(NetworkRoutingService::findProxy(s, QUrl(url)), expected);
    }

    void engineRunningCountsAsRunning() {
        RoutingState s = state("singbox", "youtube", {}, "http://127.0.0.1:5000");
        QCOMPARE(NetworkRoutingService::findProxy(s, QUrl("https://www.youtube.com/")), QStringLiteral("DIRECT"));
        s.engineRunning = true;
        QCOMPARE(NetworkRoutingService::findProxy(s, QUrl("https://www.youtube.com/")), QStringLiteral("PROXY 127.0.0.1:5000"));
    }

    void systemModeReadsTheFirstVariableSet() {
        ProxyEnvironment environment;
        const RoutingState s = state("system", "youtube");
        const QUrl routed("https://www.youtube.com/");
        QCOMPARE(NetworkRoutingService::findProxy(s, routed), QStringLiteral("DIRECT"));
        qputenv("http_proxy", "http://lower.example:8080");
        QCOMPARE(NetworkRoutingService::findProxy(s, routed), QStringLiteral("PROXY lower.example:8080"));
        // The first variable present decides, usable or not.
        qputenv("HTTP_PROXY", "http://upper.example:3128");
        qputenv("HTTPS_PROXY", "https://secure.example:443");
        QCOMPARE(NetworkRoutingService::findProxy(s, routed), QStringLiteral("DIRECT"));
        qunsetenv("HTTPS_PROXY");
        QCOMPARE(NetworkRoutingService::findProxy(s, routed), QStringLiteral("PROXY upper.example:3128"));
        QCOMPARE(NetworkRoutingService::findProxy(s, QUrl("https://example.org/")), QStringLiteral("DIRECT"));
    }

    void proxyTextBecomesTheClientsProxy() {
        const QNetworkProxy direct = NetworkRoutingService::networkProxy(QStringLiteral("DIRECT"));
        QCOMPARE(direct.type(), QNetworkProxy::NoProxy);
        const QNetworkProxy withInfo = NetworkRoutingService::networkProxy(QStringLiteral("PROXY a@b:p:w@proxy.example:8080"));
        QCOMPARE(withInfo.type(), QNetworkProxy::HttpProxy);
        QCOMPARE(withInfo.hostName(), QStringLiteral("proxy.example"));
        QCOMPARE(withInfo.port(), quint16(8080));
        QCOMPARE(withInfo.user(), QStringLiteral("a@b"));
        QCOMPARE(withInfo.password(), QStringLiteral("p:w"));
        const QNetworkProxy v6 = NetworkRoutingService::networkProxy(QStringLiteral("PROXY [fd00::5]:8080"));
        QCOMPARE(v6.hostName(), QStringLiteral("fd00::5"));
        QVERIFY(v6.user().isEmpty());
    }

    void userInfoSplitsOffTheAuthorityOnly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("info");
        QTest::newRow("socks with info") << "socks5://u:p%40ss@h.example:1080" << "socks5://h.example:1080" << "u:p%40ss";
        QTest::newRow("no scheme") << "u:p@h.example:3128" << "h.example:3128" << "u:p";
        QTest::newRow("at sign in the path") << "http://h.example:1/a@b" << "http://h.example:1/a@b" << "";
        QTest::newRow("none") << "socks5://h.example:1080" << "socks5://h.example:1080" << "";
        QTest::newRow("at sign in the password") << "socks5://u:p@w@h:1" << "socks5://h:1" << "u:p@w";
    }
    void userInfoSplitsOffTheAuthorityOnly() {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QFETCH(QString, info);
        const auto [a, i] = NetworkRoutingService::splitUserInfo(text);
        QCOMPARE(a, address);
        QCOMPARE(i, info);
    }

    // The stored list loses "sorvane"; the proxy's user information goes to the protected store and
    // comes back from it after a restart.
    void settingsRoundTripKeepsTheSecretOutOfTheSettings() {
        test::TempHome home;
        SettingsStore::instance().setStringList("network_services", {"sorvane", "spotify", "youtube"});
        SettingsStore::instance().setString("network_mode", "http");
        SettingsStore::instance().setString("network_proxy", "http://old:secret@proxy.example:3128");
        auto& routing = NetworkRoutingService::instance();
        QCoro::waitFor(routing.init());
        QCOMPARE(routing.services(), QStringList({"spotify", "youtube"}));
        QCOMPARE(routing.mode(), QStringLiteral("http"));
        // A stored address that still carries its user information is read unchanged ...
        QCOMPARE(routing.proxyAddress(), QStringLiteral("http://old:secret@proxy.example:3128"));
        routing.setServiceRouted("sorvane", true);
        QCoro::waitFor(routing.save());
        // ... and the next save moves it into the protected store.
        QCOMPARE(SettingsStore::instance().getString("network_proxy"), QStringLiteral("http://proxy.example:3128"));
        QCOMPARE(SettingsStore::instance().getStringList("network_services"), QStringList({"spotify", "youtube"}));
        QCOMPARE(SettingsStore::instance().getBool("network_process_tun"), false);
        QVERIFY(!SettingsStore::instance().contains("network_config_path"));
        QVERIFY(SettingsStore::instance().flush());
        QFile settingsFile(SettingsStore::instance().filePath());
        QVERIFY(settingsFile.open(QIODevice::ReadOnly));
        QVERIFY(!settingsFile.readAll().contains("secret"));

        NetworkRoutingService::resetInstance();
        test::TempHome::restart();
        auto& again = NetworkRoutingService::instance();
        QCoro::waitFor(again.init());
        QCOMPARE(again.proxyAddress(), QStringLiteral("http://old:secret@proxy.example:3128"));
        QCOMPARE(again.tpwsArgs(), QStringLiteral("--split-pos=1"));

        // Without user information the protected entry goes.
        again.setProxyAddress("http://proxy.example:3128");
        QCoro::waitFor(again.save());
        QVERIFY(!QCoro::waitFor(SecretStore::instance().read(NetworkRoutingService::kProxyUserInfoSecret)));
        NetworkRoutingService::resetInstance();
    }

    // A stalled proxy tunnel ends at the connection time-out, long before the request's own limit.
    void connectTimeOutEndsAStalledTunnel() {
        test::TempHome home;
        test::LoopbackHttpServer proxy;
        QVERIFY(proxy.listen());
        {
            test::FakeResponse stall;
            stall.stall = true;
            proxy.setFallback([stall](const test::RecordedRequest&) { return stall; });
        }
        auto& routing = NetworkRoutingService::instance();
        QCoro::waitFor(routing.init());
        routing.install();
        routing.setMode("http");
        routing.setProxyAddress(QStringLiteral("http://%1").arg(proxy.host()));
        QNetworkAccessManager* client = HttpClientFactory::create(this);
        HttpRequestOptions options;
        options.timeoutMs = 60000;
        QElapsedTimer clock;
        clock.start();
        const HttpResponse response = QCoro::waitFor(httpRequest(client, QUrl("https://www.youtube.com/"), options));
        QVERIFY(!response.ok());
        // A coarse timer may fire up to 5 % early.
        QVERIFY2(clock.elapsed() >= NetworkRoutingService::kConnectTimeoutMs * 95 / 100 - 50,
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!proxy.requests().isEmpty());
        QCOMPARE(proxy.requests().first().method, QByteArray("CONNECT"));
        delete client;
        NetworkRoutingService::resetInstance();
    }
};

QTEST_GUILESS_MAIN(TestProxyChoice)
#include "tst_proxy_choice.moc"
