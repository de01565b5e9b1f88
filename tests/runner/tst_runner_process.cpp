#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The runner as the user starts it: a real child process in a fresh home.
class RunnerProcessTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;

    QProcessEnvironment environment() const {
        return sorvane::test::offscreenHomeEnvironment(home.path());
    }

private Q_SLOTS:
    void startsDrawsAndEndsWithCodeZero() {
        QProcess runner;
        runner.setProcessEnvironment(environment());
        runner.setProcessChannelMode(QProcess::MergedChannels);
        runner.start(SORVANE_RUNNER_PATH, {"--anything", QString::fromUtf8("Кино")});
        QVERIFY(runner.waitForStarted());

        QByteArray output;
        const QRegularExpression firstFrame(R"(\[Startup\] First frame: (\d+) ms)");
        QTRY_VERIFY_WITH_TIMEOUT((output += runner.readAll(), firstFrame.match(QString::fromUtf8(output)).hasMatch()),
                                 30000);

        // The requests started after the first frame end first (here they fail at once: outside
        // traffic goes to a closed port). One still on its way when the program ends is never
        // resumed, which the leak checker reports as a leak of the program's own.
        QTest::qWait(2000);
        // A termination request takes the window's own close path.
        ::kill(static_cast<pid_t>(runner.processId()), SIGTERM);
        QVERIFY(runner.waitForFinished(15000));
        QCOMPARE(runner.exitStatus(), QProcess::NormalExit);
        QCOMPARE(runner.exitCode(), 0);

        QFile entry(home.path() + "/.local/share/applications/com.sorvane.sorvane.desktop");
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QVERIFY(entry.readAll().contains(QByteArray("Exec=\"") + SORVANE_RUNNER_PATH + "\""));
    }
};

QTEST_GUILESS_MAIN(RunnerProcessTest)
#include "tst_runner_process.moc"
