// What the real program has loaded by its first frame: neither the media engine nor the embedded
// browser (each with its own hundred libraries) is on the way to it, and neither comes in later on
// its own: the media engine waits for the user's first input or play. And how many threads the
// software rasteriser draws with.
#include "temp_home.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <thread>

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

// Threads of the process whose name starts with the prefix.
int threadsNamed(qint64 pid, const QByteArray& prefix) {
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task) + "/comm");
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith(prefix)) ++count;
    }
    return count;
}

// Where each thread of a program that did not get to its first frame waits: the debugger's stacks
// where one is installed, else each thread's name and kernel wait channel.
QByteArray whereItWaits(qint64 pid) {
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start(QStringLiteral("gdb"), {"-p", QString::number(pid), "-batch", "-nx", "-ex", "thread apply all bt 25"});
    if (gdb.waitForStarted() && gdb.waitForFinished(30000) && gdb.exitCode() == 0) return gdb.readAll();
    QByteArray out;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task) + "/comm"), wchan(tasks.filePath(task) + "/wchan");
        if (comm.open(QIODevice::ReadOnly) && wchan.open(QIODevice::ReadOnly))
            out += task.toLatin1() + ' ' + comm.readAll().trimmed() + ": " + wchan.readAll() + '\n';
    }
    return out;
}

void writeSettings(const QTemporaryDir& dir, bool setupDone) {
    QDir().mkpath(dir.path() + "/.config/Sorvane");
    QFile settings(dir.path() + "/.config/Sorvane/settings.json");
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(setupDone ? R"({"sorvane_routing_mode":"direct","sorvane_onboarding_completed":true})"
                             : R"({"sorvane_routing_mode":"direct"})");
}

void stopProgram(QProcess& runner) {
    ::kill(static_cast<pid_t>(runner.processId()), SIGTERM);
    QVERIFY(runner.waitForFinished(15000));
    QCOMPARE(runner.exitCode(), 0);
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
        writeSettings(dir, setupDone);

        const QProcessEnvironment env = sorvane::test::offscreenHomeEnvironment(dir.path());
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
        if (atFirstFrame.isEmpty()) {
            // Whole, to standard error: a test message is cut short.
            std::fprintf(stderr, "The program's output:\n%s\n", output.constData());
            if (runner.state() == QProcess::Running)
                std::fprintf(stderr, "Its threads:\n%s\n", whereItWaits(runner.processId()).constData());
        }
        QVERIFY2(!atFirstFrame.isEmpty(), "no first frame: the program's output and threads are above");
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

        stopProgram(runner);
    }

    // Under Mesa's software rasteriser the window draws with at most eight threads, not one per core,
    // unless the user chose their number.
    void softwareRasterThreads_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("expected");
        QTest::newRow("left to the program") << QString() << int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
        QTest::newRow("set by the user") << QStringLiteral("2") << 2;
    }
    void softwareRasterThreads() {
        QFETCH(QString, chosen);
        QFETCH(int, expected);
        if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X display (the test command gives one)");
        QTemporaryDir dir;
        writeSettings(dir, true);
        QProcessEnvironment env = sorvane::test::homeEnvironment(dir.path());
        // Drawn through OpenGL on the tests' X server, not by the software scene graph they default to.
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_XCB_GL_INTEGRATION", "xcb_glx");
        env.remove("QT_QUICK_BACKEND");
        // Named, so the program keeps OpenGL on this X server's software rasteriser.
        env.insert("QSG_RHI_BACKEND", "opengl");
        // The GL driver keeps its allocations to the end of the process.
        env.insert("ASAN_OPTIONS", "detect_leaks=0:detect_odr_violation=0");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        env.remove("LP_NUM_THREADS");
        if (!chosen.isEmpty()) env.insert("LP_NUM_THREADS", chosen);
        QProcess runner;
        runner.setProcessEnvironment(env);
        runner.setProcessChannelMode(QProcess::MergedChannels);
        runner.start(SORVANE_RUNNER_PATH, {});
        QVERIFY(runner.waitForStarted());
        QByteArray output;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 30000 && runner.state() == QProcess::Running && !output.contains("[Startup] First frame:")) {
            runner.waitForReadyRead(20);
            output += runner.readAll();
        }
        QVERIFY2(output.contains("[Startup] First frame:"), output.constData());
        const int threads = threadsNamed(runner.processId(), "llvmpipe-");
        stopProgram(runner);
        if (threads == 0) QSKIP("the display's OpenGL is not Mesa's software rasteriser");
        QCOMPARE(threads, expected);
    }
};

QTEST_GUILESS_MAIN(StartupLibrariesTest)
#include "tst_startup_libraries.moc"
