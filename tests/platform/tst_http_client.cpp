#include "core/platform/http_client.h"
#include "loopback_http_server.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTest>

using namespace sorvane;
using sorvane::test::FakeResponse;
using sorvane::test::LoopbackHttpServer;

class HttpClientTest : public QObject {
    Q_OBJECT

    LoopbackHttpServer* server = nullptr;
    QNetworkAccessManager* client = nullptr;

private Q_SLOTS:
    void init() {
        server = new LoopbackHttpServer(this);
        QVERIFY(server->listen());
        client = HttpClientFactory::create(this);
    }
    void cleanup() {
        HttpClientFactory::setHostRewriteHook({});
        HttpClientFactory::setProxyChoiceHook({});
        delete client;
        delete server;
    }

    void answersAsValues() {
        FakeResponse answer = FakeResponse::json(R"({"ok":true})");
        answer.headers.append(qMakePair(QByteArray("X-Test"), QByteArray("1")));
        server->route("POST", "/echo", answer);
        HttpRequestOptions options;
        options.method = "POST";
        options.body = "payload";
        options.headers = {{"Authorization", "OAuth abc"}};
        const HttpResponse r = QCoro::waitFor(httpRequest(client, server->url("/echo?q=1"), options));
        QVERIFY(r.ok());
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray(R"({"ok":true})"));
        QCOMPARE(r.header("x-test"), QByteArray("1"));
        const auto seen = server->requestsTo("/echo");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].body, QByteArray("payload"));
        QCOMPARE(seen[0].header("authorization"), QByteArray("OAuth abc"));
        QCOMPARE(seen[0].query.queryItemValue("q"), QStringLiteral("1"));
    }

    void failuresEndWithinTheirTimeOut_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<bool>("expectTimeout");
        QTest::newRow("server error") << 0 << 500 << false;
        QTest::newRow("rate limited") << 1 << 429 << false;
        QTest::newRow("stalled answer") << 2 << 0 << true;
        QTest::newRow("connection dropped") << 3 << 0 << false;
        QTest::newRow("body cut midway") << 4 << 200 << false;
        QTest::newRow("slow trickle past the limit") << 5 << 200 << true;
        QTest::newRow("redirect loop") << 6 << 302 << false;
    }
    void failuresEndWithinTheirTimeOut() {
        QFETCH(int, kind);
        QFETCH(int, expectedStatus);
        QFETCH(bool, expectTimeout);
        FakeResponse response;
        switch (kind) {
            case 0: response = FakeResponse::withStatus(500, "oops"); break;
            case 1: response = FakeResponse::withStatus(429); break;
            case 2: response.stall = true; break;
            case 3: response.closeConnection = true; break;
            case 4: response = FakeResponse::json(QByteArray(4000, 'x')); response.closeAfterBytes = 100; break;
            case 5:
                response = FakeResponse::json(QByteArray(2000, 'x'));
                response.chunkSize = 10;
                response.chunkDelayMs = 100;
                break;
            case 6: response = FakeResponse::redirect(server->url("/r").toString().toUtf8()); break;
        }
        server->route("GET", "/r", response);
        HttpRequestOptions options;
        options.timeoutMs = 800;
        QElapsedTimer clock;
        clock.start();
        const HttpResponse r = QCoro::waitFor(httpRequest(client, server->url("/r"), options));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!r.ok());
        QCOMPARE(r.timedOut, expectTimeout);
        if (expectedStatus) QCOMPARE(r.status, expectedStatus);
    }

    void hostRewriteAppliesToEveryClient() {
        server->route("GET", "/api/v1/health", FakeResponse::json("{}"));
        const QString target = server->host();
        HttpClientFactory::setHostRewriteHook([target](const QUrl& url) {
            if (url.host() != QLatin1String("api.sorvane.invalid")) return url;
            QUrl rewritten = url;
            rewritten.setScheme("http");
            rewritten.setHost("127.0.0.1");
            rewritten.setPort(target.section(':', 1).toInt());
            return rewritten;
        });
        QNetworkAccessManager* other = HttpClientFactory::create(this);
        const HttpResponse r =
            QCoro::waitFor(httpRequest(other, QUrl("https://api.sorvane.invalid/api/v1/health"), {}));
        QVERIFY(r.ok());
        QCOMPARE(server->requestsTo("/api/v1/health").size(), 1);
        delete other;
    }

    void proxyHookChoosesTheProxy() {
        // The fake acts as the HTTP proxy: it sees the absolute address of the request.
        server->route("*", "*", FakeResponse::text("via proxy"));
        const quint16 port = server->port();
        HttpClientFactory::setProxyChoiceHook([port](const QUrl& url) -> std::optional<QNetworkProxy> {
            if (url.host() == QLatin1String("music.service.invalid"))
                return QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", port);
            return std::nullopt;
        });
        const HttpResponse r = QCoro::waitFor(httpRequest(client, QUrl("http://music.service.invalid/track"), {}));
        QVERIFY(r.ok());
        QCOMPARE(r.body, QByteArray("via proxy"));
        QCOMPARE(server->requests().last().target, QByteArray("http://music.service.invalid/track"));
    }
};

QTEST_GUILESS_MAIN(HttpClientTest)
#include "tst_http_client.moc"
