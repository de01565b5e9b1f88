/*
 * Exercises AudioStreamRelay over real loopback sockets: a client asks the relay for a wrapped
 * address, the relay asks an origin server, and the test compares what both ends saw. Fixture
 * holds one origin, one route and one relay, and the helpers play the client, either as raw bytes
 * (rawExchange) or through Qt's network stack (fetch). Client, relay and origin share one thread,
 * so a test has to wait in an event loop or nothing moves. Relay options are fixed at construction
 * and must be filled in before the Fixture is made.
 */
#include "core/stream_relay/audio_stream_relay.h"
#include "core/resolver/routed_stream_resolver.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <QCoroTask>

#include <memory>
#include <vector>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The i / 251 term breaks the 256-byte period that i * 31 alone would have, so data from the wrong
// offset shows up in a comparison. Byte 0 is 0, while byte 256 is 7936 + 1, which masks to 1.
QByteArray audioBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + i / 251) & 0xff);
    return bytes;
}

// An origin that honours single byte ranges, as the media hosts do.
FakeResponse rangedAnswer(const QByteArray& body, const RecordedRequest& request) {
    const QByteArray range = request.header("Range");
    FakeResponse r = FakeResponse::text(body, "audio/mpeg");
    r.headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
    if (range.isEmpty()) return r;
    static const QRegularExpression spec(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const auto m = spec.match(QString::fromLatin1(range));
    const qint64 size = body.size();
    qint64 from = 0;
    qint64 to = size - 1;
    // Without a first number the range is a suffix. For "bytes=-500" on 307200 bytes, from becomes
    // 306700 and to stays 307199. A suffix longer than the body is clamped to the start.
    if (m.captured(1).isEmpty()) {
        from = qMax<qint64>(0, size - m.captured(2).toLongLong());
    } else {
        from = m.captured(1).toLongLong();
        // The end of a range is inclusive and is cut to the last byte, so "bytes=0-99" yields 100
        // bytes and an end past the body is not an error.
        if (!m.captured(2).isEmpty()) to = qMin(size - 1, m.captured(2).toLongLong());
    }
    // A header that does not match also comes through the code above, because captured() gives
    // empty strings then; it is turned away here. A start at or past the end, such as 999999 of
    // 307200, gets 416 with the real size in Content-Range.
    if (!m.hasMatch() || from >= size) {
        FakeResponse bad = FakeResponse::withStatus(416);
        bad.headers.append(qMakePair(QByteArray("Content-Range"), QByteArray("bytes */" + QByteArray::number(size))));
        return bad;
    }
    r.status = 206;
    r.body = body.mid(from, to - from + 1);
    r.headers.append(qMakePair(QByteArray("Content-Range"), QByteArray("bytes " + QByteArray::number(from) + '-' + QByteArray::number(to) + '/' + QByteArray::number(size))));
    return r;
}

// A route whose readiness the test sets, and which sends the relay's upstream through `proxy` if given.
class TestRoute : public StreamRoute {
public:
    bool isReady = true;
    std::optional<quint16> proxyPort;
    // Counts configureClient calls, so a test can tell how often the relay set up a network
    // client.
    int configured = 0;
    bool ready() const override { return isReady; }
    // Without a proxyPort the client is left as it came. The port is read at the moment of the
    // call, so a later change has no effect on a client that is already configured.
    void configureClient(QNetworkAccessManager* client) override {
        ++configured;
        if (proxyPort) client->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), *proxyPort));
    }
};

// Sends raw bytes and collects the whole answer (the relay runs on this thread, so wait in an event loop).
QByteArray rawExchange(quint16 port, const QByteArray& bytes, int timeoutMs = 5000) {
    QTcpSocket socket;
    // A proxy set for the application or system must not come between the test and the relay.
    socket.setProxy(QNetworkProxy::NoProxy);
    QByteArray answer;
    QEventLoop loop;
    QObject::connect(&socket, &QTcpSocket::connected, [&] { socket.write(bytes); });
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    // Ends the wait early when the connection is refused or reset, instead of sitting out the
    // timeout.
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
    // On timeout the bytes collected so far are returned without any sign of it. Tests that care
    // whether the relay closed the connection measure the elapsed time too.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    socket.connectToHost(QHostAddress::LocalHost, port);
    loop.exec();
    // The loop can quit with bytes still in the socket's buffer, so they are collected here.
    answer += socket.readAll();
    return answer;
}

// Reads the three digits after "HTTP/1.1 ", which is nine characters long. An empty answer gives
// 0, which matches no expected status.
int statusOf(const QByteArray& answer) { return answer.mid(9, 3).toInt(); }

// One origin, route and relay wired together. The origin's handler captures this, so a Fixture
// must stay where it was built. The relay is declared last and is therefore destroyed first, while
// the origin is still there.
struct Fixture {
    TempHome home;
    LoopbackHttpServer origin;
    QByteArray body = audioBytes(300 * 1024);
    std::shared_ptr<TestRoute> route = std::make_shared<TestRoute>();
    AudioStreamRelay relay;

    explicit Fixture(AudioStreamRelay::Options options = {}) : relay(options) {
        // QVERIFY returns from the enclosing function on failure. Inside the lambda it leaves just
        // the lambda, and the constructor still sets up the route.
        [&] { QVERIFY(origin.listen()); }();
        // The body is read when a request arrives, not when the route is registered, so a test may
        // replace f.body after construction.
        origin.route("*", "/audio.mp3", [this](const RecordedRequest& r) { return rangedAnswer(body, r); });
        relay.setRoute(route);
    }
    // The query holds "secret" so that tests can check it reaches the origin but does not show in
    // the local address.
    QUrl wrapped(const HttpHeaders& headers = {{"Referer", "https://site.example/"}}) {
        return relay.wrap(origin.url("/audio.mp3?sig=secret"), headers);
    }
    // Host carries the port because the relay answers 403 without it. Any extra must consist of
    // whole header lines ending in CRLF, since the blank line that closes the head follows
    // directly.
    QByteArray requestFor(const QUrl& url, const QByteArray& method = "GET", const QByteArray& extra = {}) {
        return method + ' ' + url.path().toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(relay.port()) +
               "\r\n" + extra + "\r\n";
    }
    // Asks for `url` as a player would that then reads into a small buffer only (a paused engine).
    bool askWithSmallReadBuffer(QTcpSocket& socket, const QUrl& url) {
        socket.setProxy(QNetworkProxy::NoProxy);
        // Once 16 KiB are waiting unread, Qt stops taking data from the system socket. The system
        // buffers then fill up and the relay can no longer write, as with a paused player.
        socket.setReadBufferSize(16 * 1024);
        socket.connectToHost(QHostAddress::LocalHost, relay.port());
        if (!socket.waitForConnected(5000)) return false;
        socket.write(requestFor(url));
        return true;
    }
};

// The network manager is local, which works because waitFor returns after the request has
// finished. It spins the event loop meanwhile, letting the relay on this thread answer.
HttpResponse fetch(const QUrl& url, const HttpHeaders& headers = {}, const QByteArray& method = "GET") {
    QNetworkAccessManager client;
    client.setProxy(QNetworkProxy::NoProxy);
    HttpRequestOptions options;
    options.method = method;
    options.headers = headers;
    options.timeoutMs = 10000;
    return QCoro::waitFor(httpRequest(&client, url, options));
}

}  // namespace

// Holds no data of its own: each test builds its Fixture on the stack, so tests do not affect one
// another. Qt Test runs a slot once per row of the _data slot with the same name.
class AudioStreamRelayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The engine's ranges reach the origin and the origin's answer comes back byte for byte.
    void forwardsRanges_data() {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("length");
        const qint64 size = 300 * 1024;
        QTest::newRow("whole file") << QByteArray() << 200 << qint64(0) << size;
        QTest::newRow("first bytes") << QByteArray("bytes=0-99") << 206 << qint64(0) << qint64(100);
        QTest::newRow("open end (seek)") << QByteArray("bytes=200000-") << 206 << qint64(200000) << size - 200000;
        // The last 500 of 307200 bytes, so the body has to match the source from offset 306700.
        QTest::newRow("suffix") << QByteArray("bytes=-500") << 206 << size - 500 << qint64(500);
        QTest::newRow("past the end") << QByteArray("bytes=999999-") << 416 << qint64(0) << qint64(0);
    }
    void forwardsRanges() {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(qint64, from);
        QFETCH(qint64, length);
        Fixture f;
        const QUrl url = f.wrapped();
        QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(!url.toString().contains("secret"));
        HttpHeaders headers;
        if (!range.isEmpty()) headers.append({"Range", range});
        const HttpResponse response = fetch(url, headers);
        QCOMPARE(response.status, status);
        if (status == 416) {
            // 307200 is 300 * 1024, the size of the Fixture's default body.
            QCOMPARE(response.header("Content-Range"), QByteArray("bytes */307200"));
        } else {
            QCOMPARE(response.body.size(), length);
            QVERIFY(response.body == f.body.mid(from, length));
            QCOMPARE(response.header("Content-Length").toLongLong(), length);
            QCOMPARE(response.header("Accept-Ranges"), QByteArray("bytes"));
            QCOMPARE(response.header("Content-Type"), QByteArray("audio/mpeg"));
        }
        // One client request must cause exactly one upstream request, with no probe or retry
        // besides it.
        QCOMPARE(f.origin.requestCount(), 1);
        const RecordedRequest sent = f.origin.requests().first();
        // In the "whole file" row both sides are empty, which shows that the relay adds no Range
        // of its own.
        QCOMPARE(sent.header("Range"), range);
        QCOMPARE(sent.header("Referer"), QByteArray("https://site.example/"));
        // Host must name the origin, not the relay's own address that the client had sent.
        QCOMPARE(sent.header("Host"), f.origin.host().toLatin1());
        QCOMPARE(sent.query.queryItemValue("sig"), QStringLiteral("secret"));
    }

    void headIsForwardedWithoutBody() {
        Fixture f;
        // A raw socket is used because an HTTP client could hide stray body bytes after a HEAD
        // answer. Here the answer has to end with the blank line, although Content-Length still
        // gives the full size.
        const QByteArray answer = rawExchange(f.relay.port(), f.requestFor(f.wrapped(), "HEAD"));
        QCOMPARE(statusOf(answer), 200);
        QVERIFY(answer.contains("Content-Length: 307200"));
        QVERIFY(answer.endsWith("\r\n\r\n"));
        QCOMPARE(f.origin.requests().value(0).method, QByteArray("HEAD"));
    }

    // The upstream request goes through the route's proxy, never straight to the origin.
    void upstreamTakesTheRoute() {
        Fixture f;
        LoopbackHttpServer proxy;
        QVERIFY(proxy.listen());
        // The proxy server answers by itself instead of passing the request on, so the origin's
        // count has to stay at 0.
        proxy.route("GET", "/audio.mp3", [&f](const RecordedRequest& r) { return rangedAnswer(f.body, r); });
        f.route->proxyPort = proxy.port();
        // The Fixture's constructor has already set this route without a proxy port. Setting it
        // again follows the change of port, and the test expects one configureClient call over
        // both.
        f.relay.setRoute(f.route);
        const HttpResponse response = fetch(f.wrapped(), {{"Range", "bytes=10-19"}});
        QCOMPARE(response.status, 206);
        QVERIFY(response.body == f.body.mid(10, 10));
        QCOMPARE(f.origin.requestCount(), 0);
        QCOMPARE(proxy.requestCount(), 1);
        // Absolute form: the proxy was asked for the origin's address.
        QVERIFY(proxy.requests().first().target.startsWith("http://" + f.origin.host().toLatin1() + "/audio.mp3"));
        QCOMPARE(f.route->configured, 1);
    }

    // Every refused request is answered by the relay alone: the origin never hears of it.
    void refusesBadRequests_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown token") << QByteArray("unknown token") << 404;
        QTest::newRow("root path") << QByteArray("root") << 404;
        QTest::newRow("traversal") << QByteArray("traversal") << 404;
        QTest::newRow("foreign host") << QByteArray("foreign host") << 403;
        QTest::newRow("host without port") << QByteArray("host without port") << 403;
        QTest::newRow("missing host") << QByteArray("missing host") << 400;
        QTest::newRow("two hosts") << QByteArray("two hosts") << 400;
        QTest::newRow("garbage line") << QByteArray("garbage line") << 400;
        QTest::newRow("absolute target") << QByteArray("absolute target") << 400;
        QTest::newRow("bad version") << QByteArray("bad version") << 400;
        QTest::newRow("bare line feeds") << QByteArray("bare line feeds") << 400;
        QTest::newRow("header without colon") << QByteArray("header without colon") << 400;
        // A CR inside a forwarded header would reach the origin as a header of the client's making.
        QTest::newRow("range with CR") << QByteArray("range with CR") << 400;
        QTest::newRow("if-range with CR") << QByteArray("if-range with CR") << 400;
        QTest::newRow("other header with CR") << QByteArray("other header with CR") << 400;
        QTest::newRow("post") << QByteArray("post") << 405;
        QTest::newRow("long request line") << QByteArray("long request line") << 414;
        QTest::newRow("huge head") << QByteArray("huge head") << 431;
    }
    // Builds one faulty request per row, each apart from the good form in one respect, so that the
    // status can be put down to that fault. The strings here must match those in the _data slot
    // exactly.
    void refusesBadRequests() {
        QFETCH(QByteArray, kind);
        QFETCH(int, status);
        Fixture f;
        const QUrl url = f.wrapped();
        const QByteArray path = url.path().toLatin1();
        const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(f.relay.port()) + "\r\n";
        QByteArray request;
        if (kind == "unknown token") request = "GET /stream/AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA HTTP/1.1\r\n" + host + "\r\n";
        if (kind == "root") request = "GET / HTTP/1.1\r\n" + host + "\r\n";
        if (kind == "traversal") request = "GET /stream/../audio.mp3 HTTP/1.1\r\n" + host + "\r\n";
        // Path and port are right and the name alone is foreign: a valid token does not help a
        // request that arrived under another host name. A missing or doubled Host counts as
        // malformed instead and gets 400.
        if (kind == "foreign host") request = "GET " + path + " HTTP/1.1\r\nHost: rebound.example:" + QByteArray::number(f.relay.port()) + "\r\n\r\n";
        if (kind == "host without port") request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        if (kind == "missing host") request = "GET " + path + " HTTP/1.1\r\n\r\n";
        if (kind == "two hosts") request = "GET " + path + " HTTP/1.1\r\n" + host + host + "\r\n";
        if (kind == "garbage line") request = "GARBAGE\r\n" + host + "\r\n";
        if (kind == "absolute target") request = "GET http://127.0.0.1" + path + " HTTP/1.1\r\n" + host + "\r\n";
        if (kind == "bad version") request = "GET " + path + " HTTP/2.0\r\n" + host + "\r\n";
        // chopped(2) takes the CRLF off the Host line, so the request line and Host end in a lone
        // LF. The CRLF pair at the end still closes the head, so the relay has a complete request
        // to judge.
        if (kind == "bare line feeds") request = "GET " + path + " HTTP/1.1\n" + host.chopped(2) + "\n\r\n\r\n";
        if (kind == "header without colon") request = "GET " + path + " HTTP/1.1\r\n" + host + "Range bytes=0-1\r\n\r\n";
        if (kind == "range with CR") request = "GET " + path + " HTTP/1.1\r\n" + host + "Range: bytes=0-\r X-Smuggled: 1\r\n\r\n";
        if (kind == "if-range with CR") request = "GET " + path + " HTTP/1.1\r\n" + host + "Range: bytes=0-1\r\nIf-Range: x\rX-Smuggled: 1\r\n\r\n";
        if (kind == "other header with CR") request = "GET " + path + " HTTP/1.1\r\n" + host + "User-Agent: a\r\rX-Smuggled: 1\r\n\r\n";
        if (kind == "post") request = "POST " + path + " HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n";
        // The 5000 bytes sit in the request line and give 414. In the next row the line is short
        // and 20000 bytes sit in a header, which gives 431.
        if (kind == "long request line") request = "GET " + path + "?" + QByteArray(5000, 'a') + " HTTP/1.1\r\n" + host + "\r\n";
        if (kind == "huge head") request = "GET " + path + " HTTP/1.1\r\n" + host + "X-Pad: " + QByteArray(20000, 'b') + "\r\n\r\n";
        // Catches a row whose kind has no matching branch above.
        QVERIFY(!request.isEmpty());
        const QByteArray answer = rawExchange(f.relay.port(), request);
        QCOMPARE(statusOf(answer), status);
        QVERIFY(answer.contains("Content-Length: 0"));
        QCOMPARE(f.origin.requestCount(), 0);
        // The relay still serves its own addresses afterwards.
        QCOMPARE(statusOf(rawExchange(f.relay.port(), f.requestFor(url))), 200);
    }

    // A client that opens a connection and never finishes its request is dropped.
    void idleClientIsDropped() {
        AudioStreamRelay::Options options;
        options.idleTimeoutMs = 300;
        Fixture f(options);
        f.wrapped();
        QElapsedTimer clock;
        clock.start();
        // Not even the first line is complete, so the idle timeout of 300 ms is what produces the
        // 408. The limit of 3000 ms below lies under rawExchange's own 5000 ms, which shows that
        // the relay ended the wait.
        const QByteArray answer = rawExchange(f.relay.port(), "GET /stream/");
        QCOMPARE(statusOf(answer), 408);
        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(f.origin.requestCount(), 0);
    }

    // An origin that stalls ends the relay's response instead of hanging the engine.
    void stalledUpstreamEndsTheResponse_data() {
        QTest::addColumn<bool>("beforeHead");
        QTest::newRow("no answer at all") << true;
        QTest::newRow("stops mid-body") << false;
    }
    void stalledUpstreamEndsTheResponse() {
        QFETCH(bool, beforeHead);
        AudioStreamRelay::Options options;
        options.idleTimeoutMs = 400;
        Fixture f(options);
        f.origin.route("GET", "/audio.mp3", [&f, beforeHead](const RecordedRequest&) {
            FakeResponse r = FakeResponse::text(f.body, "audio/mpeg");
            if (beforeHead) {
                r.stall = true;
            } else {
                r.chunkSize = 64 * 1024;
                // The first 64 KiB go out and the next piece is a minute away, far beyond the idle
                // timeout of 400 ms.
                r.chunkDelayMs = 60000;
            }
            return r;
        });
        QElapsedTimer clock;
        clock.start();
        // Given 10000 ms here, so an elapsed time under 5000 ms means the relay closed the
        // connection and not the helper's timer.
        const QByteArray answer = rawExchange(f.relay.port(), f.requestFor(f.wrapped()), 10000);
        QVERIFY2(clock.elapsed() < 5000, "the relay waited on the stalled origin");
        if (beforeHead) {
            QCOMPARE(statusOf(answer), 504);
        } else {
            QCOMPARE(statusOf(answer), 200);
            const qsizetype bodyStart = answer.indexOf("\r\n\r\n") + 4;
            // The 200 has already been sent when the origin stalls, so the failure can show only
            // as a short body: at least the first 64 KiB, but less than the full 300 KiB.
            QVERIFY(answer.size() - bodyStart < f.body.size());
            QVERIFY(answer.size() - bodyStart >= 64 * 1024);
        }
        // The relay drops its side of a connection through the event loop, possibly after the
        // client has seen the end, hence the retry.
        QTRY_COMPARE(f.relay.activeConnections(), 0);
    }

    // A reader that stalls for a while (a paused engine) holds the upstream back, then gets every byte.
    void slowReaderStillGetsEveryByte() {
        AudioStreamRelay::Options options;
        options.highWaterBytes = 64 * 1024;
        Fixture f(options);
        // 24 MiB is far more than the 64 KiB high-water mark and the 16 KiB read buffer, so the
        // pause really does back up.
        f.body = audioBytes(24 * 1024 * 1024);
        const QUrl url = f.wrapped();
        QTcpSocket socket;
        QVERIFY(f.askWithSmallReadBuffer(socket, url));
        // The reader takes nothing more for 1.5 seconds. The relay must treat this as a pause and
        // keep the connection, not count it as dead or finished.
        QTest::qWait(1500);
        QCOMPARE(f.relay.activeConnections(), 1);
        // Reading now: the whole file still arrives intact.
        QByteArray answer;
        QElapsedTimer clock;
        clock.start();
        // Zero means an unlimited buffer, so the socket starts reading again.
        socket.setReadBufferSize(0);
        // The relay closes the connection after the last byte, and this ends the loop. The 20
        // second limit stops it if that does not happen; the size check then fails.
        while (clock.elapsed() < 20000 && socket.state() == QAbstractSocket::ConnectedState) {
            QTest::qWait(5);
            answer += socket.readAll();
        }
        answer += socket.readAll();
        const qsizetype bodyStart = answer.indexOf("\r\n\r\n") + 4;
        QCOMPARE(answer.size() - bodyStart, qsizetype(f.body.size()));
        QVERIFY(answer.mid(bodyStart) == f.body);
    }

    // While the reader reads nothing, the relay takes from upstream little more than its bounds and the
    // sockets' own buffers, not the whole file.
    void stalledReaderBoundsWhatIsPulled() {
        AudioStreamRelay::Options options;
        options.highWaterBytes = 64 * 1024;
        Fixture f(options);
        // An origin that writes as fast as its socket takes the bytes, so what it got rid of is what
        // the relay side pulled (or the kernel holds).
        constexpr qint64 size = 64LL * 1024 * 1024;
        // The size is a whole multiple of the piece (1024 times 64 KiB), so feed stops at exactly
        // the announced Content-Length.
        constexpr qint64 piece = 64 * 1024;
        const QByteArray bytes = audioBytes(piece);
        QTcpServer origin;
        QVERIFY(origin.listen(QHostAddress::LocalHost));
        // A QPointer turns null when the socket is deleted, so feed and the checks below can tell
        // that the connection is gone.
        QPointer<QTcpSocket> served;
        qint64 queued = 0;
        // Tops up while less than one piece is waiting, which keeps Qt's own write buffer below
        // about 128 KiB. Without this bound the whole file would be queued in memory at once, and
        // the count of bytes sent would say little.
        auto feed = [&] {
            while (served && served->bytesToWrite() < piece && queued < size) {
                served->write(bytes);
                queued += piece;
            }
        };
        QObject::connect(&origin, &QTcpServer::newConnection, [&] {
            served = origin.nextPendingConnection();
            QObject::connect(served, &QTcpSocket::readyRead, [&] {
                // The body starts once, after the end of a request head has been seen; further
                // input is ignored when something is already queued.
                if (!served->readAll().contains("\r\n\r\n") || queued > 0) return;
                served->write("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nContent-Length: " + QByteArray::number(size) + "\r\n\r\n");
                feed();
            });
            // Each write that gets through makes room, so feed runs again until the reader's stall
            // has worked its way back here.
            QObject::connect(served, &QTcpSocket::bytesWritten, feed);
        });
        const QUrl url = f.relay.wrap(QUrl(QStringLiteral("http://127.0.0.1:%1/long.mp3").arg(origin.serverPort())));
        QTcpSocket reader;
        QVERIFY(f.askWithSmallReadBuffer(reader, url));
        QTRY_VERIFY(served && queued > 0);
        QTest::qWait(1500);
        QVERIFY(served);
        // What Qt still holds has not left the origin, so it is subtracted. The limit of a
        // quarter, 16 MiB, leaves ample room for system socket buffers and still rules out pulling
        // the whole 64 MiB.
        const qint64 sent = queued - served->bytesToWrite();
        QVERIFY2(sent < size / 4, qPrintable(QStringLiteral("%1 bytes left the origin").arg(sent)));
    }

    void addressesAreUnguessableAndOwned() {
        Fixture f;
        const QUrl a = f.wrapped();
        const QUrl b = f.relay.wrap(f.origin.url("/other.mp3"));
        QVERIFY(a != b);
        QCOMPARE(f.wrapped(), a);  // the same stream keeps its address
        // The token is 43 characters from an alphabet of 64, and nothing of the origin's path or
        // query appears in it.
        static const QRegularExpression shape(QStringLiteral("^/stream/[A-Za-z0-9_-]{43}$"));
        QVERIFY(shape.match(a.path()).hasMatch());
        // An address that is neither http nor https gives an invalid QUrl, which callers have to
        // check for.
        QVERIFY(!f.relay.wrap(QUrl(QStringLiteral("file:///etc/passwd"))).isValid());
        QVERIFY(!f.relay.wrap(QUrl(QStringLiteral("ftp://host/x"))).isValid());

        f.relay.release(a);
        QCOMPARE(statusOf(rawExchange(f.relay.port(), f.requestFor(a))), 404);
        QCOMPARE(f.origin.requestCount(), 0);
        // The second stream must outlive the release of the first. No route is set for /other.mp3,
        // so the test looks at whether the request arrived and not at its answer.
        rawExchange(f.relay.port(), f.requestFor(b));
        QCOMPARE(f.origin.requestsTo("/other.mp3").size(), 1);
        // Nothing but the loopback interface answers.
        for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
            // Just IPv4 loopback is skipped. The IPv6 loopback address stays in the loop and has
            // to refuse the connection like any outside interface.
            if (address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol) continue;
            QTcpSocket other;
            other.setProxy(QNetworkProxy::NoProxy);
            other.connectToHost(address, f.relay.port());
            QTRY_VERIFY(other.state() == QAbstractSocket::UnconnectedState);
            QCOMPARE(other.error(), QAbstractSocket::ConnectionRefusedError);
        }
        f.relay.stop();
        QVERIFY(!f.relay.isRunning());
        // The second stream was not released, so a count of 0 shows that stop() drops the
        // remaining addresses as well.
        QCOMPARE(f.relay.streamCount(), 0);
    }

    // Only while the route is ready do streams take the relay; files never do.
    // Idle sockets past the cap get 503 at once; a freed place serves again.
    void connectionsAreCapped() {
        AudioStreamRelay::Options options;
        options.maxConnections = 3;
        Fixture f(options);
        const QUrl url = f.wrapped();
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < options.maxConnections; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            idle.back()->setProxy(QNetworkProxy::NoProxy);
            idle.back()->connectToHost(QHostAddress::LocalHost, f.relay.port());
            QVERIFY(idle.back()->waitForConnected(2000));
        }
        // waitForConnected returns when the system has completed the handshake, which can be
        // before the relay accepts the socket. The cap can be tested once all three are counted.
        QTRY_COMPARE(f.relay.activeConnections(), options.maxConnections);
        QCOMPARE(statusOf(rawExchange(f.relay.port(), f.requestFor(url))), 503);
        // The refused fourth connection must not take a place or push out one of the waiting
        // three.
        QCOMPARE(f.relay.activeConnections(), options.maxConnections);
        idle.front()->abort();
        // The relay learns of the abort through the event loop. Asking again before the count is
        // down to 2 could still give 503.
        QTRY_COMPARE(f.relay.activeConnections(), options.maxConnections - 1);
        QCOMPARE(statusOf(rawExchange(f.relay.port(), f.requestFor(url))), 200);
    }

    // A line break in what the relay forwards would let its sender add headers of its own.
    void lineBreaksAreRefused_data() {
        QTest::addColumn<QByteArray>("upstreamHead");  // empty: the stream's own headers carry it
        QTest::newRow("stream header value") << QByteArray();
        QTest::newRow("reason phrase with CR") << QByteArray("HTTP/1.1 200 OK\rSet-Cookie: evil=1\r\nContent-Length: 3\r\n\r\n");
        QTest::newRow("content type with CR")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\rSet-Cookie: evil=1\r\nContent-Length: 3\r\n\r\n");
    }
    void lineBreaksAreRefused() {
        QFETCH(QByteArray, upstreamHead);
        Fixture f;
        if (upstreamHead.isEmpty()) {
            // ignoreMessage also demands the message: the test fails if it is not logged.
            QTest::ignoreMessage(QtDebugMsg, "[AudioStreamRelay] Refused stream headers holding a line break");
            QVERIFY(!f.relay.wrap(f.origin.url("/audio.mp3"), {{"Cookie", "a=1\r\nX-Injected: 1"}}).isValid());
            // The rule covers header names as well as values, and a lone LF is enough to be
            // refused.
            QVERIFY(!f.relay.wrap(f.origin.url("/audio.mp3"), {{"X-A\nB", "1"}}).isValid());
            return;
        }
        // A plain QTcpServer sends the head exactly as written, including the stray CR. The three
        // bytes "abc" match its Content-Length, so the line break is the one thing wrong with the
        // answer.
        QTcpServer upstream;
        QVERIFY(upstream.listen(QHostAddress::LocalHost));
        connect(&upstream, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* s = upstream.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [s, upstreamHead] {
                s->readAll();
                s->write(upstreamHead + "abc");
                s->disconnectFromHost();
            });
        });
        const QUrl url = f.relay.wrap(QUrl(QStringLiteral("http://127.0.0.1:%1/a.mp3").arg(upstream.serverPort())));
        QTest::ignoreMessage(QtDebugMsg, "[AudioStreamRelay] Upstream head holds a line break, refused");
        const QByteArray answer = rawExchange(f.relay.port(), f.requestFor(url));
        // The whole answer is replaced by a 502 and not passed on with the bad header cleaned up,
        // so no part of "evil" may reach the client.
        QCOMPARE(statusOf(answer), 502);
        QVERIFY(!answer.contains("evil"));
    }

    // The stream's cookies go to its own host only, also after a redirect.
    void redirectsKeepCredentialsOnTheirHost_data() {
        QTest::addColumn<bool>("offHost");
        QTest::newRow("to another host") << true;
        QTest::newRow("on the same host") << false;
    }
    void redirectsKeepCredentialsOnTheirHost() {
        QFETCH(bool, offHost);
        Fixture f;
        LoopbackHttpServer other;
        QVERIFY(other.listen());
        other.route("*", "/audio.mp3", [&](const RecordedRequest& r) { return rangedAnswer(f.body, r); });
        // The off-host target is a full URL on the second server. The other is a bare path, which
        // resolves against the origin that sent the redirect.
        const QByteArray target = offHost ? "http://localhost:" + QByteArray::number(other.port()) + "/audio.mp3"
                                          : QByteArray("/audio.mp3");
        f.origin.route("*", "/moved.mp3", FakeResponse::redirect(target, 302));
        const QUrl url = f.relay.wrap(f.origin.url("/moved.mp3"), {{"Cookie", "sid=secret"}, {"Referer", "https://site.example/"}});
        const HttpResponse response = fetch(url, {{"Range", "bytes=0-99"}});
        QCOMPARE(response.status, 206);
        QCOMPARE(response.body, f.body.left(100));
        // Exactly one request may land on the final server. Range and Referer must survive the
        // redirect in both rows, or the client would get the wrong bytes.
        const auto landed = (offHost ? other : f.origin).requestsTo("/audio.mp3");
        QCOMPARE(landed.size(), 1);
        QCOMPARE(landed[0].header("Range"), QByteArray("bytes=0-99"));
        QCOMPARE(landed[0].header("Referer"), QByteArray("https://site.example/"));
        // One check serves both rows: the cookie has to be missing when offHost is true and
        // present when it is false.
        QCOMPARE(landed[0].header("Cookie").isEmpty(), offHost);
    }

    void routedChoiceFollowsTheRoute() {
        Fixture f;
        // Hands out whatever choice currently holds, so the test can change the inner answer
        // between calls and see what the wrapper makes of it.
        class Fixed : public StreamResolver {
        public:
            StreamChoice choice;
            QCoro::Task<std::optional<StreamChoice>> resolve(Track, StreamRequest) override {
                co_return std::optional<StreamChoice>(choice);  // a copy: QCoro moves from lvalues
            }
            void forget(const QString&) override {}
            std::optional<StreamChoice> cached(const QString&) const override { return choice; }
        };
        auto inner = std::make_shared<Fixed>();
        inner->choice = StreamChoice{f.origin.url("/audio.mp3"), {{"Referer", "https://site.example/"}}, StreamOrigin::fallback};
        RoutedStreamResolver routed(inner, f.relay);

        f.route->isReady = false;
        auto direct = QCoro::waitFor(routed.resolve(Track{}, {}));
        // With the route not ready the choice passes through untouched, still with the one header
        // that the player then has to send itself.
        QCOMPARE(direct->url, inner->choice.url);
        QCOMPARE(direct->headers.size(), 1);

        f.route->isReady = true;
        auto relayed = QCoro::waitFor(routed.resolve(Track{}, {}));
        QCOMPARE(relayed->url.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(relayed->url.port(), int(f.relay.port()));
        QVERIFY(relayed->headers.isEmpty());  // the relay adds them upstream
        // cached() reports the inner choice with its real URL even while the route is ready;
        // resolve is the one that swaps in the relay address.
        QCOMPARE(routed.cached(QString())->url, inner->choice.url);
        const HttpResponse response = fetch(relayed->url);
        QCOMPARE(response.status, 200);
        QCOMPARE(f.origin.requests().first().header("Referer"), QByteArray("https://site.example/"));

        // No file is written at this path: the test looks at the URL alone. The route is still
        // ready here, so it is the local scheme that keeps the choice off the relay.
        inner->choice.url = QUrl::fromLocalFile(f.home.file("song.mp3"));
        QVERIFY(QCoro::waitFor(routed.resolve(Track{}, {}))->url.isLocalFile());
    }
};

QTEST_GUILESS_MAIN(AudioStreamRelayTest)
#include "tst_audio_stream_relay.moc"
