/*
 * Exercises the sign-in receiver end to end: a test starts an OAuthLoopbackServer, sends it HTTP
 * requests through probeGet, and reads what waitForCallback hands back. Server and client share
 * one thread, so QCoro::waitFor has to spin the event loop for either side to progress. The start
 * comes first where a request needs the state, because the state and the port are read from the
 * running server. The table-driven tests take their rows from the matching _data slot, and a
 * refused request shows up as a wait that ends in the timeout error.
 */
#include "core/auth/oauth_loopback_server.h"
#include "http_probe.h"

#include <QCoroTask>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace sorvane;
using namespace std::chrono_literals;
using sorvane::test::probeGet;
using sorvane::test::ProbeAnswer;

namespace {

// Sends one request while the receiver waits, and gives the answer and the result.
struct Exchange {
    ProbeAnswer answer;
    // After a refused request this holds the timeout error and neither a code nor a token.
    OAuthCallbackResult result;
};

// The probe is awaited to its end before waitForCallback is entered, so a callback that completes
// the sign-in has to be kept by the server until it is asked for. The byte arrays and the list are
// taken by value because a coroutine can outlive the caller's temporaries; the server is a
// reference and must outlive the task.
QCoro::Task<Exchange> sendWhileWaiting(OAuthLoopbackServer& server, QByteArray target, QByteArray host,
                                       QList<QByteArray> headers, std::chrono::milliseconds timeout) {
    Exchange exchange;
    exchange.answer = co_await probeGet(server.port(), target, host, headers);
    exchange.result = co_await server.waitForCallback(timeout);
    co_return exchange;
}

// One list for the whole process, built on first use. It keeps its lines between rows, so a test
// clears it before capturing.
QStringList& logLines() {
    static QStringList lines;
    return lines;
}
// Qt takes a plain function pointer as message handler, so this cannot capture a local list and
// writes to the shared one. While it is installed, messages are collected and not printed.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) { logLines() << message; }

// Rows are built before any server exists, so they carry the placeholder "{state}". Call this
// after start(), when the real state is known; a target without the placeholder comes back
// unchanged.
QByteArray withState(QByteArray target, const OAuthLoopbackServer& server) {
    return target.replace("{state}", server.state().toLatin1());
}

}  // namespace

class OAuthLoopbackServerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A strict start on a taken port fails; a lenient one takes the port the system gives.
    void binding_data() {
        QTest::addColumn<quint16>("port");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<bool>("occupied");
        QTest::addColumn<bool>("expectThrow");
        QTest::newRow("spotify port taken, strict") << quint16(8898) << true << true << true;
        // The port is held by another listener, so the start must succeed on a different, non-zero
        // port.
        QTest::newRow("google port taken, lenient") << quint16(8998) << false << true << false;
        QTest::newRow("spotify port free, strict") << quint16(8898) << true << false << false;
    }
    void binding() {
        QFETCH(quint16, port);
        QFETCH(bool, strict);
        QFETCH(bool, occupied);
        QFETCH(bool, expectThrow);
        QTcpServer squatter;
        // The other listener must hold the port before start() is tried, and it lives until the
        // test returns. The rows use fixed port numbers, so a program already on one of them fails
        // the test here.
        if (occupied) QVERIFY2(squatter.listen(QHostAddress::LocalHost, port), "the test needs the port free first");

        OAuthLoopbackServer server;
        // Before any start, port() reports the default and not zero.
        QCOMPARE(server.port(), quint16(8888));
        bool threw = false;
        quint16 bound = 0;
        try {
            bound = server.start(port, strict);
        } catch (const OAuthBindError&) {
            threw = true;
        }
        QCOMPARE(threw, expectThrow);
        // A failed start leaves nothing bound, so the port checks below do not apply.
        if (threw) {
            QVERIFY(!server.isListening());
            return;
        }
        QVERIFY(server.isListening());
        QCOMPARE(server.port(), bound);
        if (occupied)
            QVERIFY(bound != port && bound != 0);
        else
            QCOMPARE(bound, port);
        server.stop();
        QVERIFY(!server.isListening());
        // Listening again on the same port is the proof that the socket was really released,
        // beyond what isListening() reports.
        QTcpServer rebind;
        QVERIFY2(rebind.listen(QHostAddress::LocalHost, bound), "stop() frees the port");
    }

    void stateIsFreshAtEveryStart() {
        OAuthLoopbackServer server;
        // No fixed port is asked for, so the test does not depend on one being free.
        server.start(0);
        const QString first = server.state();
        // Started again without a stop() between: even then the old state must not carry over.
        server.start(0);
        QVERIFY(first.size() >= 32);
        QVERIFY(server.state() != first);
    }

    // One request while the receiver waits: the answer the browser gets, and whether it ends the wait.
    void requests_data() {
        // May hold "{state}", which is filled in once the server runs.
        QTest::addColumn<QByteArray>("target");
        // Empty leaves the Host header to the probe; otherwise it is a bare name that gets the
        // port added later.
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QList<QByteArray>>("headers");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("bodyHas");
        // False means the wait must run into its timeout, and the three columns after it are then
        // not read.
        QTest::addColumn<bool>("completes");
        // For code, token and error an empty string means the field must be absent from the
        // result.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("error");
        const QList<QByteArray> none;
        const QString ok = QString::fromUtf8("Авторизация прошла успешно!");
        QTest::newRow("code") << QByteArray("/login?code=abc&state={state}") << QByteArray() << none << 200 << ok << true
                              << "abc" << "" << "";
        QTest::newRow("denied") << QByteArray("/callback?error=access_denied&state={state}") << QByteArray() << none << 200
                                << QString::fromUtf8("Ошибка авторизации: access_denied") << true << "" << ""
                                << "access_denied";
        QTest::newRow("error with markup shown as text")
            << QByteArray("/callback?error=%3Cscript%3Ealert(1)%3C%2Fscript%3E&state={state}") << QByteArray() << none << 200
            << QString::fromUtf8("Ошибка авторизации: &lt;script&gt;alert(1)&lt;/script&gt;") << true << "" << ""
            << "<script>alert(1)</script>";
        // The value must be percent-decoded exactly once: "t%2B1%20x" becomes "t+1 x", and the
        // decoded plus must not turn into a space.
        QTest::newRow("token handed over by the page")
            << QByteArray("/token_received?access_token=t%2B1%20x&state={state}") << QByteArray() << none << 200
            << QString("OK") << true << "" << "t+1 x" << "";
        // Unlike a timeout, this ends with no error set: code, token and error are all absent.
        QTest::newRow("empty hand-over ends the wait with nothing")
            << QByteArray("/token_received?state={state}") << QByteArray() << none << 200 << QString("OK") << true << ""
            << "" << "";
        // Refused: they must not end or feed the sign-in.
        QTest::newRow("forged code without state") << QByteArray("/login?code=evil") << QByteArray() << none << 400
                                                   << QString() << false << "" << "" << "";
        QTest::newRow("forged code, wrong state") << QByteArray("/login?code=evil&state=guess") << QByteArray() << none
                                                  << 400 << QString() << false << "" << "" << "";
        QTest::newRow("forged token without state") << QByteArray("/token_received?access_token=evil") << QByteArray()
                                                    << none << 403 << QString() << false << "" << "" << "";
        // The state is right here, so the 403 has to come from the Origin and Sec-Fetch-Site
        // headers.
        QTest::newRow("token from another site's page")
            << QByteArray("/token_received?access_token=evil&state={state}") << QByteArray()
            << QList<QByteArray>{"Origin: https://evil.example", "Sec-Fetch-Site: cross-site"} << 403 << QString() << false
            << "" << "" << "";
        // State and path are right; the Host name alone makes the answer 421.
        QTest::newRow("rebound host name") << QByteArray("/login?code=abc&state={state}") << QByteArray("evil.example")
                                           << none << 421 << QString() << false << "" << "" << "";
        QTest::newRow("favicon") << QByteArray("/favicon.ico") << QByteArray() << none << 404 << QString() << false << ""
                                 << "" << "";
        // The implicit grant: the token is in the fragment, which the browser keeps to itself.
        QTest::newRow("redirect without query") << QByteArray("/callback") << QByteArray() << none << 200
                                                << QString("/token_received?access_token=") << false << "" << "" << "";
    }
    void requests() {
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, host);
        QFETCH(QList<QByteArray>, headers);
        QFETCH(bool, completes);
        OAuthLoopbackServer server;
        server.start(0);
        // The port is known only after the start. With port 50000, "evil.example" becomes
        // "evil.example:50000", so the name is the one wrong part.
        if (!host.isEmpty()) host += ':' + QByteArray::number(server.port());

        logLines().clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        // For a completing row 5000 ms is just an upper limit, since the wait ends with the
        // callback. A refused row spends its full 300 ms, which is why that value is short.
        const Exchange exchange =
            QCoro::waitFor(sendWhileWaiting(server, withState(target, server), host, headers, completes ? 5000ms : 300ms));
        // Restored before the first check, because a failing QVERIFY returns at once and would
        // leave the capture installed for later tests.
        qInstallMessageHandler(previous);

        // The path is logged, never the query with its code, token or state.
        const QByteArray path = target.contains('?') ? target.left(target.indexOf('?')) : target;
        // contains() on a string list compares whole lines, so "/login?code=abc" must be logged as
        // exactly "GET /login" after the prefix.
        QVERIFY2(logLines().contains(QStringLiteral("[OAuthLoopbackServer] Received request: GET ") + QString::fromLatin1(path)),
                 qPrintable(logLines().join('\n')));
        for (const QString& line : logLines()) QVERIFY2(!line.contains('?') && !line.contains(server.state()), qPrintable(line));

        QTEST(exchange.answer.status, "status");
        QFETCH(QString, bodyHas);
        if (!bodyHas.isEmpty()) QVERIFY2(QString::fromUtf8(exchange.answer.body).contains(bodyHas), exchange.answer.body.left(300));
        QVERIFY(!exchange.answer.head.toLower().contains("access-control-allow-origin"));
        // Holds for both outcomes: a finished wait closes the listener whether it got a callback
        // or timed out.
        QVERIFY(!server.isListening());
        const OAuthCallbackResult& result = exchange.result;
        if (!completes) {
            QCOMPARE(result.error, std::optional<QString>(OAuthLoopbackServer::timeoutMessage()));
            QVERIFY(!result.code && !result.accessToken);
            return;
        }
        QFETCH(QString, code);
        QFETCH(QString, token);
        QFETCH(QString, error);
        // Value and presence are checked in pairs, because value_or() alone cannot tell an absent
        // field from an empty one.
        QCOMPARE(result.code.value_or(QString()), code);
        QCOMPARE(result.code.has_value(), !code.isEmpty());
        QCOMPARE(result.accessToken.value_or(QString()), token);
        QCOMPARE(result.accessToken.has_value(), !token.isEmpty());
        QCOMPARE(result.error.value_or(QString()), error);
        QCOMPARE(result.error.has_value(), !error.isEmpty());
    }

    // The page's script is what forwards a fragment token: it must send the state along.
    void confirmationPageForwardsTheFragmentState() {
        const QString page = QString::fromUtf8(OAuthLoopbackServer::buildConfirmationHtml(true, QStringLiteral("m")));
        QVERIFY(page.contains(QLatin1String("lang=\"ru\"")));
        QVERIFY(page.contains(QString::fromUtf8("<title>Успешная авторизация — Sorvane</title>")));
        // The script is not run here; its source text is checked for the part that appends the
        // state.
        QVERIFY(page.contains(QLatin1String("'&state=' + encodeURIComponent(state)")));
        for (const char* id : {"id=\"box\"", "id=\"icon\"", "id=\"title\"", "id=\"msg\""}) QVERIFY(page.contains(QLatin1String(id)));
        const QString failure = QString::fromUtf8(OAuthLoopbackServer::buildConfirmationHtml(false, QStringLiteral("m")));
        QVERIFY(failure.contains(QString::fromUtf8("✕")) && failure.contains(QLatin1String("#ef4444")));
        QVERIFY(failure.contains(QString::fromUtf8("<title>Ошибка авторизации — Sorvane</title>")));
    }

    // A forged callback before the real one neither ends the wait nor wins; a later one changes nothing.
    void firstGenuineCallbackWins() {
        OAuthLoopbackServer server;
        server.start(0);
        const QByteArray state = server.state().toLatin1();
        // Each probe is finished before the next begins, which fixes the order in which the server
        // sees them.
        QCOMPARE(QCoro::waitFor(probeGet(server.port(), "/login?code=forged")).status, 400);
        QCOMPARE(QCoro::waitFor(probeGet(server.port(), "/favicon.ico")).status, 404);
        QCOMPARE(QCoro::waitFor(probeGet(server.port(), "/login?code=first&state=" + state)).status, 200);
        const ProbeAnswer second = QCoro::waitFor(probeGet(server.port(), "/login?code=second&state=" + state));
        // The late callback still gets a normal answer; that it was ignored shows only in the
        // result below.
        QCOMPARE(second.status, 200);
        const OAuthCallbackResult result = QCoro::waitFor(server.waitForCallback(5000ms));
        QCOMPARE(result.code, std::optional<QString>(QStringLiteral("first")));
        QVERIFY(!result.error);
    }

    // Hundreds of idle local connections and one that sends a byte at a time: the receiver holds at
    // most its cap, closes the slow ones at the head deadline, and the browser's callback still wins.
    void idleConnectionsCannotStarveTheCallback() {
        OAuthLoopbackServer server;
        server.start(0);
        // The slow client sends one byte per 100 ms, so its 50-byte head would need about 5 s. A
        // 1.5 s deadline cuts it after roughly 15 bytes.
        server.setHeadTimeout(1500ms);
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 300; ++i) {
            idle.push_back(std::make_unique<QTcpSocket>());
            // Returns at once; the connections are made later, while the QTRY macros run the event
            // loop.
            idle.back()->connectToHost(QHostAddress::LocalHost, server.port());
        }
        auto trickler = std::make_unique<QTcpSocket>();
        trickler->connectToHost(QHostAddress::LocalHost, server.port());
        QTimer drip;
        const QByteArray head = "GET /login?code=slow HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        int sent = 0;
        // The socket is the context object, so the connection goes away with it. The state check
        // stops the writes once the server has closed the connection.
        connect(&drip, &QTimer::timeout, trickler.get(), [&] {
            if (trickler->state() == QAbstractSocket::ConnectedState && sent < head.size()) trickler->write(head.mid(sent++, 1));
        });
        drip.start(100);
        // Connected or already closed both count, since connections over the cap need not stay
        // open.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(idle.cbegin(), idle.cend(), [](const auto& s) {
                                     return s->state() != QAbstractSocket::ConnectingState;
                                 }), 20000);
        QVERIFY(server.pendingConnections() <= OAuthLoopbackServer::kMaxPendingConnections);
        // Those left are cut at their deadline, the slow one long before its head is through.
        QTRY_COMPARE_WITH_TIMEOUT(server.pendingConnections(), 0, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(trickler->state(), QAbstractSocket::UnconnectedState, 5000);
        // Shows that the deadline ended the connection, not the arrival of a full head.
        QVERIFY(sent < head.size());

        const QByteArray state = server.state().toLatin1();
        const ProbeAnswer answer = QCoro::waitFor(probeGet(server.port(), "/login?code=real&state=" + state));
        QCOMPARE(answer.status, 200);
        const OAuthCallbackResult result = QCoro::waitFor(server.waitForCallback(5000ms));
        QCOMPARE(result.code, std::optional<QString>(QStringLiteral("real")));
    }

    void timeoutClosesTheListener() {
        OAuthLoopbackServer server;
        const quint16 port = server.start(0);
        const OAuthCallbackResult result = QCoro::waitFor(server.waitForCallback(100ms));
        QCOMPARE(result.error, std::optional<QString>(QString::fromUtf8("Время ожидания авторизации истекло")));
        QVERIFY(!result.code && !result.accessToken);
        QVERIFY(!server.isListening());
        // The probe reports status 0 when it gets no answer, as here on the closed port.
        QCOMPARE(QCoro::waitFor(probeGet(port, "/login?code=late")).status, 0);
    }

    void waitingStartsTheDefaultListener() {
        OAuthLoopbackServer server;
        // start() is not called in this test. The zero timer fires once waitFor runs the event
        // loop, so it looks at the server in the middle of the wait; afterwards the listener would
        // be closed again.
        QTimer::singleShot(0, &server, [&server] { QVERIFY(server.isListening()); });
        const OAuthCallbackResult result = QCoro::waitFor(server.waitForCallback(50ms));
        QVERIFY(result.error);
    }
};

QTEST_GUILESS_MAIN(OAuthLoopbackServerTest)
#include "tst_oauth_loopback_server.moc"
