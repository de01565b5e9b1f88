// The helper's process contract, run against the built program: arguments, exit codes, the one JSON
// line on standard output and the one error line on standard error.
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "helper_process.h"

class TestNetworkHelperCli : public QObject {
    Q_OBJECT

private slots:
    void exitCases_data();
    void exitCases();
    void usageListsOptionsInOrder();
    void socksWithCheckServesAndEndsWithInput();
    void configWinsOverSocks();
    void closedInputStopsAtOnce();
};

struct Run {
    int code;
    QByteArray out, err;
};

static Run runHelper(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(SORVANE_NETWORK_HELPER), args);
    p.closeWriteChannel();
    if (!p.waitForFinished(20000))
        p.kill();
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

void TestNetworkHelperCli::exitCases_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("stderrPattern");  // empty: nothing on standard error

    QTest::newRow("no arguments") << QStringList{} << 0 << QString();
    QTest::newRow("first argument without hyphen") << QStringList{"run", "--config", "/x"} << 0 << QString();
    QTest::newRow("lone double hyphen") << QStringList{"--"} << 0 << QString();
    QTest::newRow("stops after double hyphen") << QStringList{"--", "--config", "/x"} << 0 << QString();
    QTest::newRow("stops at first non-option") << QStringList{"-check=false", "x", "--config", "/x"} << 0 << QString();
    QTest::newRow("empty values") << QStringList{"--config=", "-socks", ""} << 0 << QString();
    QTest::newRow("check alone") << QStringList{"--check"} << 1
                                 << QStringLiteral("^either configPath or socksURL is required\n$");
    QTest::newRow("check single hyphen") << QStringList{"-check"} << 1
                                         << QStringLiteral("^either configPath or socksURL is required\n$");
    QTest::newRow("undefined option") << QStringList{"--verbose"} << 2
                                      << QStringLiteral("^flag provided but not defined: -verbose\nUsage");
    QTest::newRow("missing value") << QStringList{"-socks"} << 2 << QStringLiteral("^flag needs an argument: -socks\nUsage");
    QTest::newRow("bad switch value") << QStringList{"--check=maybe"} << 2 << QStringLiteral("invalid boolean value");
    QTest::newRow("-h") << QStringList{"-h"} << 0 << QStringLiteral("^Usage of ");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QStringLiteral("^Usage of ");
    QTest::newRow("missing config file") << QStringList{"-config", "/nonexistent/x.conf"} << 1
                                         << QStringLiteral("^cannot open VPN config: .*no such file.*\n$");
    QTest::newRow("check missing config file") << QStringList{"--check", "--config=/nonexistent/x.conf"} << 1
                                               << QStringLiteral("^cannot open VPN config: ");
    QTest::newRow("socks5h scheme") << QStringList{"--socks", "socks5h://127.0.0.1:1080"} << 1
                                    << QStringLiteral("^SOCKS5 URL required\n$");
    QTest::newRow("http scheme") << QStringList{"--socks=http://127.0.0.1:1080"} << 1
                                 << QStringLiteral("^SOCKS5 URL required\n$");
    QTest::newRow("no host") << QStringList{"--socks=socks5://:1080"} << 1 << QStringLiteral("^SOCKS5 URL required\n$");
    QTest::newRow("not a URL") << QStringList{"--socks=127.0.0.1:1080"} << 1 << QStringLiteral("^SOCKS5 URL required\n$");
    QTest::newRow("bad port") << QStringList{"--socks=socks5://h:99999"} << 1 << QStringLiteral("^SOCKS5 URL required\n$");
}

void TestNetworkHelperCli::exitCases()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, stderrPattern);
    Run r = runHelper(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.out.isEmpty(), r.out.constData());
    if (stderrPattern.isEmpty())
        QVERIFY2(r.err.isEmpty(), r.err.constData());
    else
        QVERIFY2(QRegularExpression(stderrPattern, QRegularExpression::CaseInsensitiveOption)
                     .match(QString::fromUtf8(r.err))
                     .hasMatch(),
                 r.err.constData());
}

void TestNetworkHelperCli::usageListsOptionsInOrder()
{
    Run r = runHelper({"-help"});
    const QString err = QString::fromUtf8(r.err);
    int check = err.indexOf("-check"), config = err.indexOf("-config"), socks = err.indexOf("-socks");
    QVERIFY(check > 0 && check < config && config < socks);
    QVERIFY(err.contains("validate without starting"));
    QVERIFY(err.contains("WireGuard / AmneziaWG .conf"));
    QVERIFY(err.contains("upstream SOCKS5 URL (zapret tpws or proxy)"));
}

void TestNetworkHelperCli::socksWithCheckServesAndEndsWithInput()
{
    // No validation takes place: the SOCKS upstream is started and the port announced, already listening.
    HelperProcess h;
    QVERIFY2(h.start({"--check", "--socks", "SOCKS5://127.0.0.1:9"}), h.proc.readAllStandardError().constData());
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), h.port);
    QVERIFY(s.waitForConnected(5000));
    QCOMPARE(h.stop(), 0);
    QVERIFY(h.proc.readAllStandardOutput().isEmpty());  // the one line only
    QVERIFY(h.proc.readAllStandardError().isEmpty());
}

void TestNetworkHelperCli::configWinsOverSocks()
{
    QTemporaryDir dir;
    QFile f(dir.filePath("bad.conf"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Interface]\nPostUp = iptables -A x\n");
    f.close();
    Run r = runHelper({"--config", f.fileName(), "--socks", "not a url"});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QByteArray("postup is not supported in application-only tunnels; remove system hooks\n"));
}

void TestNetworkHelperCli::closedInputStopsAtOnce()
{
    QProcess p;
    p.start(QStringLiteral(SORVANE_NETWORK_HELPER), {"--socks", "socks5://127.0.0.1"});
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QRegularExpression("^\\{\"proxy\":\"http://127\\.0\\.0\\.1:\\d+\"\\}\n$")
                .match(QString::fromUtf8(p.readAllStandardOutput()))
                .hasMatch());
}

QTEST_GUILESS_MAIN(TestNetworkHelperCli)
#include "tst_network_helper_cli.moc"
