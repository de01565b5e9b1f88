/*
 * Checks the HTTP client over real sockets on the loopback interface. A test scripts a route on
 * the fake server, sends with httpRequest, waits for the coroutine with QCoro::waitFor, then
 * compares the returned HttpResponse with the requests the server recorded. Failures come back as
 * fields of that response, so the tests inspect status, error, timedOut and tooLarge. Server and
 * client are rebuilt around each test function and data row, while the factory's hooks are static
 * state that cleanup has to clear.
 */
#include "core/platform/http_client.h"
#include "loopback_http_server.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace sorvane;
using sorvane::test::FakeResponse;
using sorvane::test::LoopbackHttpServer;

class HttpClientTest : public QObject {
    Q_OBJECT

    LoopbackHttpServer* server = nullptr;
    QNetworkAccessManager* client = nullptr;

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so the recorded
    // requests start empty and checks such as "exactly one request" hold for every row.
    void init() {
        server = new LoopbackHttpServer(this);
        QVERIFY(server->listen());
        client = HttpClientFactory::create(this);
    }
    void cleanup() {
        // The hooks belong to the factory and outlive the client. Left set, they would redirect
        // the requests of later tests, and the proxy hook would name the port of a deleted server.
        HttpClientFactory::setHostRewriteHook({});
        HttpClientFactory::setProxyChoiceHook({});
        // Both objects are also children of the test object. Deleting them here takes them off its
        // child list, so they are not deleted twice, and init can assign fresh ones.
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
        // The server sent "X-Test", so this also checks that the lookup ignores case, as HTTP
        // header names require.
        QCOMPARE(r.header("x-test"), QByteArray("1"));
        const auto seen = server->requestsTo("/echo");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].body, QByteArray("payload"));
        QCOMPARE(seen[0].header("authorization"), QByteArray("OAuth abc"));
        QCOMPARE(seen[0].query.queryItemValue("q"), QStringLiteral("1"));
    }

    // An expectedStatus of 0 means that the status is not compared. The last three rows do compare
    // one although the request fails: a status line may have arrived before the body broke off,
    // the time ran out or the redirects ended.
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
            // 2000 bytes in chunks of 10, one every 100 ms, take about 20 s against a limit of 800
            // ms. Data keeps arriving all the while, so only a limit on the whole exchange ends
            // this case; an idle time-out would not.
            case 5:
                response = FakeResponse::json(QByteArray(2000, 'x'));
                response.chunkSize = 10;
                response.chunkDelayMs = 100;
                break;
            // The route redirects to its own address, so the client meets the same 302 on every
            // hop until it gives up, and that 302 is the status it reports.
            case 6: response = FakeResponse::redirect(server->url("/r").toString().toUtf8()); break;
        }
        server->route("GET", "/r", response);
        HttpRequestOptions options;
        options.timeoutMs = 800;
        QElapsedTimer clock;
        clock.start();
        const HttpResponse r = QCoro::waitFor(httpRequest(client, server->url("/r"), options));
        // The bound is looser than the 800 ms limit to allow for a slow machine, yet far below the
        // 20 s the trickle would need.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!r.ok());
        QCOMPARE(r.timedOut, expectTimeout);
        if (expectedStatus) QCOMPARE(r.status, expectedStatus);
    }

    // The watch counts what got no answer or a server error; an answer the service gave is none.
    void failureWatchTellsNoAnswerFromAnAnswer_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("failed");
        QTest::newRow("found") << 0 << false;
        QTest::newRow("not found") << 1 << false;
        QTest::newRow("unauthorised") << 2 << false;
        QTest::newRow("service unavailable") << 3 << true;
        QTest::newRow("no answer in time") << 4 << true;
        QTest::newRow("connection dropped") << 5 << true;
        QTest::newRow("nothing listening") << 6 << true;
    }
    void failureWatchTellsNoAnswerFromAnAnswer() {
        QFETCH(int, kind);
        QFETCH(bool, failed);
        FakeResponse response = FakeResponse::json("[]");
        if (kind == 1) response = FakeResponse::withStatus(404);
        if (kind == 2) response = FakeResponse::withStatus(401);
        if (kind == 3) response = FakeResponse::withStatus(503);
        if (kind == 4) response.stall = true;
        if (kind == 5) response.closeConnection = true;
        server->route("GET", "/w", response);
        QUrl url = server->url("/w");
        // Listening on port 0 lets the system pick a free port. The probe closes it at the end of
        // this block, before the request goes out, so the connection is refused.
        if (kind == 6) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            url.setPort(probe.serverPort());
        }
        // The watch has to exist before the request, because it reports the failures that happen
        // after its construction.
        const NetworkFailureWatch before;
        HttpRequestOptions options;
        options.timeoutMs = 500;
        QCoro::waitFor(httpRequest(client, url, options));
        QCOMPARE(before.failed(), failed);
        // The failure text and the flag have to agree: the text is empty exactly when nothing
        // failed.
        QCOMPARE(before.failure().isEmpty(), !failed);
        // A watch started afterwards has seen nothing.
        QVERIFY(!NetworkFailureWatch().failed());
    }

    // Two fakes stand for two hosts: 127.0.0.1 and "localhost" on another port are other origins.
    void credentialsStayWithTheirOrigin_data() {
        QTest::addColumn<bool>("offHost");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("302 to another host") << true << 302 << QByteArray("GET");
        QTest::newRow("307 POST to another host") << true << 307 << QByteArray("POST");
        QTest::newRow("301 to another host") << true << 301 << QByteArray("GET");
        QTest::newRow("302 on the same host") << false << 302 << QByteArray("GET");
        QTest::newRow("308 POST on the same host") << false << 308 << QByteArray("POST");
    }
    // POST is used only with 307 and 308, which keep the method; the other statuses are sent with
    // GET. That is why one comparison of method and body fits all rows.
    void credentialsStayWithTheirOrigin() {
        QFETCH(bool, offHost);
        QFETCH(int, status);
        QFETCH(QByteArray, method);
        LoopbackHttpServer other;
        QVERIFY(other.listen());
        other.route("*", "/landing", FakeResponse::json(R"({"landed":true})"));
        server->route("*", "/landing", FakeResponse::json(R"({"landed":true})"));
        // The off-host target differs from the first server in both host name and port. The
        // same-host target is a bare path, so it also needs resolving against the request's
        // address.
        const QByteArray target = offHost ? "http://localhost:" + QByteArray::number(other.port()) + "/landing"
                                          : QByteArray("/landing");
        server->route("*", "/start", FakeResponse::redirect(target, status));
        HttpRequestOptions options;
        options.method = method;
        options.body = method == "POST" ? QByteArray("payload") : QByteArray();
        options.headers = {{"Authorization", "OAuth secret-token"},
                           {"Cookie", "sid=secret-cookie"},
                           {"Proxy-Authorization", "Basic c2VjcmV0"},
                           {"User-Agent", "SorvaneTest"}};
        const HttpResponse r = QCoro::waitFor(httpRequest(client, server->url("/start"), options));
        QVERIFY2(r.ok(), qPrintable(r.errorString));
        QCOMPARE(r.body, QByteArray(R"({"landed":true})"));
        // Both servers have a /landing route, so the count has to be taken from the one the
        // redirect points to.
        const auto landed = (offHost ? other : *server).requestsTo("/landing");
        QCOMPARE(landed.size(), 1);
        QCOMPARE(landed[0].method, method);  // 307/308 keep the method and the body
        QCOMPARE(landed[0].body, options.body);
        QCOMPARE(landed[0].header("user-agent"), QByteArray("SorvaneTest"));
        // Each credential header must be missing after a change of origin and present without one,
        // so a client that dropped them on every redirect would fail the same-host rows. The
        // User-Agent is no credential and survives both.
        QCOMPARE(landed[0].header("authorization").isEmpty(), offHost);
        QCOMPARE(landed[0].header("cookie").isEmpty(), offHost);
        QCOMPARE(landed[0].header("proxy-authorization").isEmpty(), offHost);
    }

    void seeOtherBecomesGetAndLoopsEnd() {
        server->route("POST", "/form", FakeResponse::redirect("/result", 303));
        server->route("GET", "/result", FakeResponse::json("{}"));
        HttpRequestOptions post;
        post.method = "POST";
        post.body = "a=1";
        post.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
        const HttpResponse r = QCoro::waitFor(httpRequest(client, server->url("/form"), post));
        QVERIFY(r.ok());
        // A 303 turns the POST into a GET, so the payload and the Content-Type describing it must
        // both be gone from the second request.
        QCOMPARE(server->requestsTo("/result").value(0).body, QByteArray());
        QVERIFY(server->requestsTo("/result").value(0).header("content-type").isEmpty());

        server->route("GET", "/loop", FakeResponse::redirect("/loop"));
        const HttpResponse loop = QCoro::waitFor(httpRequest(client, server->url("/loop"), {}));
        QCOMPARE(loop.error, QNetworkReply::TooManyRedirectsError);
        // The first request is not a redirect, hence the extra one: with a limit of 3 the server
        // would see 4 requests, and the fourth 302 would no longer be followed.
        QCOMPARE(server->requestsTo("/loop").size(), kMaxRedirects + 1);

        // A redirect must not leave HTTP: a file address ends in an error instead of being opened.
        server->route("GET", "/elsewhere", FakeResponse::redirect("file:///etc/passwd"));
        QCOMPARE(QCoro::waitFor(httpRequest(client, server->url("/elsewhere"), {})).error,
                 QNetworkReply::InsecureRedirectError);
        // An empty URL means that the redirect is refused, here because it would step down from
        // https to http. In the relative case "../z" climbs from /x/ to the root, which gives /z.
        QVERIFY(redirectTarget(QUrl("https://a.example/x"), 302, "http://a.example/y").isEmpty());
        QCOMPARE(redirectTarget(QUrl("https://a.example/x/y"), 302, "../z"), QUrl("https://a.example/z"));
    }

    void bodiesEndAtTheirLimit_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("ok");
        QTest::newRow("within the limit") << 0 << true;
        QTest::newRow("announced length over the limit") << 1 << false;
    }
    void bodiesEndAtTheirLimit() {
        QFETCH(int, kind);
        QFETCH(bool, ok);
        // Against the limit of 65536 bytes, 1000 fit and 200000 do not. The refused response must
        // hold no partial body that a caller could take for the whole.
        FakeResponse response = FakeResponse::json(QByteArray(kind == 0 ? 1000 : 200000, 'x'));
        server->route("GET", "/big", response);
        HttpRequestOptions options;
        options.maxBodyBytes = 64 * 1024;
        const HttpResponse r = QCoro::waitFor(httpRequest(client, server->url("/big"), options));
        QCOMPARE(r.ok(), ok);
        QCOMPARE(r.tooLarge, !ok);
        if (!ok) QVERIFY(r.body.isEmpty());
    }

    // A server that never stops sending: the reader stops at the limit, long before the time-out.
    void endlessBodyStopsAtTheLimit() {
        QTcpServer endless;
        QVERIFY(endless.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> sockets;
        connect(&endless, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* s = endless.nextPendingConnection();
            sockets.append(s);
            // Tops the socket's buffer up to 1 MiB and returns. Written data leaves only once the
            // event loop runs again, so without that bound the loop would never end; bytesWritten
            // then calls it for more.
            const auto feed = [s] {
                while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < (1 << 20))
                    s->write(QByteArray(64 * 1024, 'z'));
            };
            connect(s, &QTcpSocket::readyRead, s, [s, feed] {
                s->readAll();
                // Without a Content-Length the client cannot refuse the body in advance and has to
                // count the bytes as they come.
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n");
                feed();
            });
            connect(s, &QTcpSocket::bytesWritten, s, feed);
        });
        HttpRequestOptions options;
        options.timeoutMs = 20000;
        options.maxBodyBytes = 4 << 20;
        QElapsedTimer clock;
        clock.start();
        // The endless server lives in this same thread. waitFor runs an event loop while it waits,
        // which lets the server accept and feed the connection.
        const HttpResponse r = QCoro::waitFor(
            httpRequest(client, QUrl(QStringLiteral("http://127.0.0.1:%1/stream").arg(endless.serverPort())), options));
        QVERIFY(r.tooLarge);
        QVERIFY(!r.ok());
        QVERIFY(!r.timedOut);
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        // The sockets are children of the server. Deleting them first removes them from it, so its
        // destructor does not delete them again.
        qDeleteAll(sockets);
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
        // The .invalid domain is reserved and never resolves, so an answer can come only through
        // the rewrite.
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
        // The return type is spelled out because the two branches return different types. An empty
        // optional means that the hook names no proxy for that address.
        HttpClientFactory::setProxyChoiceHook([port](const QUrl& url) -> std::optional<QNetworkProxy> {
            if (url.host() == QLatin1String("music.service.invalid"))
                return QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", port);
            return std::nullopt;
        });
        // Plain http matters here: for https the client would ask the proxy for a CONNECT tunnel,
        // and the proxy would not see the address of the track.
        const HttpResponse r = QCoro::waitFor(httpRequest(client, QUrl("http://music.service.invalid/track"), {}));
        QVERIFY(r.ok());
        QCOMPARE(r.body, QByteArray("via proxy"));
        QCOMPARE(server->requests().last().target, QByteArray("http://music.service.invalid/track"));
    }
};

QTEST_GUILESS_MAIN(HttpClientTest)
#include "tst_http_client.moc"
