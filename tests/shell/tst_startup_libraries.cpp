// What the real program has loaded by its first frame: neither the media engine nor the embedded
// browser (each with its own hundred libraries) is on the way to it, and neither comes in later on
// its own: the media engine waits for the user's first input or play.
#include "temp_home.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The shared objects mapped into the process now.
QStringList mappedLibraries(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    QStringList names;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.lastIndexOf('/');
        if (slash < 0 || !line.contains(".so")) continue;
        const QString name = QString::fromLocal8Bit(line.mid(slash + 1));
        if (!names.contains(name)) names << name;
    }
    return names;
}

bool anyStartsWith(const QStringList& names, const QString& prefix) {
    for (const QString& name : names)
        if (name.startsWith(prefix)) return true;
    return false;
}

}  // namespace

class StartupLibrariesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstFrameWithoutMediaEngineOrBrowser_data() {
        QTest::addColumn<bool>("setupDone");
        QTest::newRow("first-run setup") << false;
        QTest::newRow("main screen") << true;
    }
    void firstFrameWithoutMediaEngineOrBrowser() {
        QFETCH(bool, setupDone);
        QTemporaryDir dir;
        QDir().mkpath(dir.path() + "/.config/Sorvane");
        QFile settings(dir.path() + "/.config/Sorvane/settings.json");
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(setupDone ? R"({"sorvane_routing_mode":"direct","sorvane_onboarding_completed":true})"
                                 : R"({"sorvane_routing_mode":"direct"})");
        settings.close();

        QProcessEnvironment env = sorvane::test::homeEnvironment(dir.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess runner;
        runner.setProcessEnvironment(env);
        runner.setProcessChannelMode(QProcess::MergedChannels);
        runner.start(SORVANE_RUNNER_PATH, {});
        QVERIFY(runner.waitForStarted());

        // Read the moment the line arrives: the program stops at its first frame's report.
        const QRegularExpression firstFrame(R"(\[Startup\] First frame: \d+ ms)");
        QByteArray output;
        QElapsedTimer clock;
        clock.start();
        QStringList atFirstFrame;
        while (clock.elapsed() < 30000 && runner.state() == QProcess::Running) {
            runner.waitForReadyRead(5);
            output += runner.readAll();
            if (firstFrame.match(QString::fromUtf8(output)).hasMatch()) {
                ::kill(static_cast<pid_t>(runner.processId()), SIGSTOP);
                atFirstFrame = mappedLibraries(runner.processId());
                ::kill(static_cast<pid_t>(runner.processId()), SIGCONT);
                break;
            }
        }
        QVERIFY2(!atFirstFrame.isEmpty(), output.constData());
        QVERIFY2(anyStartsWith(atFirstFrame, "libQt6Quick.so"), qPrintable(atFirstFrame.join(' ')));
        QVERIFY2(!anyStartsWith(atFirstFrame, "libmpv.so"), qPrintable(atFirstFrame.join(' ')));
        QVERIFY2(!anyStartsWith(atFirstFrame, "libQt6WebEngineCore.so"), qPrintable(atFirstFrame.join(' ')));

        // Left alone (no input, no play), the program loads neither: a timed load would have come by now.
        QTest::qWait(3000);
        const QStringList settled = mappedLibraries(runner.processId());
        QVERIFY2(!anyStartsWith(settled, "libmpv.so"), qPrintable(settled.join(' ')));
        QVERIFY(!anyStartsWith(settled, "libQt6WebEngineCore.so"));
        // Nor has the start logged a fault of its views (a binding loop, an unknown property).
        output += runner.readAll();
        QVERIFY2(!output.contains("FrameworkError"), output.constData());

        ::kill(static_cast<pid_t>(runner.processId()), SIGTERM);
        QVERIFY(runner.waitForFinished(15000));
        QCOMPARE(runner.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(StartupLibrariesTest)
#include "tst_startup_libraries.moc"
