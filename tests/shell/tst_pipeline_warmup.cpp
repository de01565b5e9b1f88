// The pipeline warm-up: threads of the program fill Mesa's shader cache with what the main window's
// offscreen first frame compiles, and only on a cold cache of this build.
#include "temp_home.h"
#include "ui/shell/pipeline_warmup.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdlib>
#include <functional>
#include <memory>

using sorvane::PipelineWarmup;

namespace {

const QString kProgram = QStringLiteral(SORVANE_RUNNER_PATH);

// This process's shader cache: set before the first graphics context reads it.
QTemporaryDir& processCache() {
    static QTemporaryDir dir;
    return dir;
}

// The entries of a Mesa shader cache folder: one file per compiled shader or pipeline, named after
// its key, so the same compile has the same name in every cache.
QSet<QString> cacheEntries(const QString& dir) {
    QSet<QString> names;
    QDirIterator it(dir + "/mesa_shader_cache", QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (file.dir().dirName().size() == 2) names.insert(file.dir().dirName() + file.fileName());
    }
    return names;
}

// Waits until the cache has not grown for `quietMs` (the driver writes its entries from a thread of its
// own; on a loaded machine the frames after the first come late), 20 s at most. `poll` runs meanwhile.
QSet<QString> settledEntries(const QString& dir, int quietMs = 400, const std::function<void()>& poll = {}) {
    QSet<QString> last = cacheEntries(dir);
    QElapsedTimer clock, quiet;
    clock.start();
    quiet.start();
    while (clock.elapsed() < 20000 && quiet.elapsed() < quietMs) {
        if (poll) poll();
        else QThread::msleep(100);
        const QSet<QString> now = cacheEntries(dir);
        if (now != last) {
            last = now;
            quiet.restart();
        }
    }
    return last;
}

// Starts the real program, drawing through OpenGL on this X server, in a fresh home with its shader
// cache in `cache`, to its first frame, and closes it. It warms nothing itself, so what it leaves in
// the cache is what its frames compiled. False in `drew` when it did not draw.
QSet<QString> firstStartEntries(const QString& cache, const QList<QPair<QString, QString>>& extra, bool& drew) {
    QTemporaryDir home;
    QDir().mkpath(home.path() + "/.config/Sorvane");
    QFile settings(home.path() + "/.config/Sorvane/settings.json");
    if (settings.open(QIODevice::WriteOnly))
        settings.write(R"({"sorvane_routing_mode":"direct","sorvane_onboarding_completed":true})");
    settings.close();
    QProcessEnvironment env = sorvane::test::homeEnvironment(home.path());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QT_XCB_GL_INTEGRATION", "xcb_glx");
    env.remove("QT_QUICK_BACKEND");
    // Named, so the program keeps OpenGL on this X server's software rasteriser.
    env.insert("QSG_RHI_BACKEND", "opengl");
    env.insert("MESA_SHADER_CACHE_DIR", cache);
    env.insert("SORVANE_PIPELINE_WARMUP_SHARES", "0");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    for (const auto& [name, value] : extra) env.insert(name, value);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(kProgram, {});
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    drew = false;
    while (clock.elapsed() < 120000 && program.state() != QProcess::NotRunning && !drew) {
        program.waitForReadyRead(100);
        output += program.readAll();
        drew = output.contains("[Startup] First frame");
    }
    // The frames that follow the first compile too: wait until they stop adding to the cache.
    if (drew) settledEntries(cache, 1500, [&] {
        if (!program.waitForReadyRead(100)) QThread::msleep(100);
        output += program.readAll();
    });
    program.terminate();
    if (!program.waitForFinished(20000)) program.kill();
    if (!drew) qWarning().noquote() << output;
    return settledEntries(cache);
}

// Sets (or, given a null value, removes) one environment variable for its lifetime.
class EnvironmentGuard {
public:
    EnvironmentGuard(const QByteArray& name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value);
    }
    ~EnvironmentGuard() {
        if (m_had) qputenv(m_name, m_old);
        else qunsetenv(m_name);
    }

private:
    QByteArray m_name;
    bool m_had;
    QByteArray m_old;
};

}  // namespace

class PipelineWarmupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb") ||
            QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
            QSKIP("needs an X server and OpenGL (run under xvfb-run)");
    }

    // What the warm-up compiles is what the offscreen first frame of the main screen compiles. The
    // window's own frames (drawn into the window, a target of another format) are told apart by a
    // start on a scaled screen, which maps without the offscreen frame.
    void compilesWhatTheFirstFrameNeeds() {
        sorvane::test::TempHome home;
        QTemporaryDir windowOnly, full;
        bool drew = false;
        const QSet<QString> window = firstStartEntries(windowOnly.path(), {{"QT_SCALE_FACTOR", "1.5"}}, drew);
        QVERIFY(drew);
        const QSet<QString> both = firstStartEntries(full.path(), {}, drew);
        QVERIFY(drew);
        const QSet<QString> offscreenFrame = QSet<QString>(both).subtract(window);
        // The offscreen frame compiles a set of its own: without it there would be nothing to warm.
        QVERIFY2(offscreenFrame.size() >= 3, qPrintable(QString::number(offscreenFrame.size())));

        QQmlEngine engine;
        auto warmup = PipelineWarmup::startIfCold(engine);
        QVERIFY(warmup);
        QVERIFY(warmup->wait(std::chrono::seconds(60)));
        warmup.reset();
        const QSet<QString> warmed = settledEntries(processCache().path());
        const QSet<QString> missing = QSet<QString>(offscreenFrame).subtract(warmed);
        // Up to three of the frame's compiles (of nine here) differ from start to start and are not
        // reproduced by the scene; a warm-up that missed the frame's materials shows as most of them.
        QVERIFY2(missing.size() <= 3, qPrintable(QStringLiteral("%1 of the first frame's %2 compiles not warmed")
                                                     .arg(missing.size())
                                                     .arg(offscreenFrame.size())));
    }

    // A complete warm-up is recorded for this build: the next start warms nothing, a start of another
    // build does, and so does one whose driver cache has gone, or that another renderer draws.
    void warmedOncePerBuild() {
        sorvane::test::TempHome home;
        const QString cache = home.file("mesa");
        const EnvironmentGuard mesa("MESA_SHADER_CACHE_DIR", cache.toUtf8());
        QQmlEngine engine;
        const QString marker = QString::fromStdString(PipelineWarmup::markerPath());
        QVERIFY(marker.startsWith(home.path()));

        auto first = PipelineWarmup::startIfCold(engine);
        QVERIFY(first);
        QVERIFY(first->wait(std::chrono::seconds(60)));
        first.reset();
        QVERIFY(QFile::exists(marker));
        // This process's driver reads its cache folder once, so the folder is made here for the check.
        QDir().mkpath(cache + "/mesa_shader_cache");
        QVERIFY(!PipelineWarmup::startIfCold(engine));

        QFile record(marker);
        QVERIFY(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
        record.write("qt 6.0.0\nprogram 1 1.0\n");
        record.close();
        auto otherBuild = PipelineWarmup::startIfCold(engine);
        QVERIFY(otherBuild);
        QVERIFY(otherBuild->wait(std::chrono::seconds(60)));
        otherBuild.reset();
        QVERIFY(!PipelineWarmup::startIfCold(engine));

        QVERIFY(QDir(cache + "/mesa_shader_cache").removeRecursively());
        auto cacheGone = PipelineWarmup::startIfCold(engine);
        QVERIFY(cacheGone);
        QVERIFY(cacheGone->wait(std::chrono::seconds(60)));
    }

    // Nothing to warm: the driver keeps no cache, or the warm-up is turned off.
    void nothingWhereNothingIsKept_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("shader cache disabled") << QByteArray("MESA_SHADER_CACHE_DISABLE") << QByteArray("true");
        QTest::newRow("no warm-up threads") << QByteArray("SORVANE_PIPELINE_WARMUP_SHARES") << QByteArray("0");
    }
    void nothingWhereNothingIsKept() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        sorvane::test::TempHome home;
        const EnvironmentGuard row(name, value);
        QQmlEngine engine;
        QVERIFY(!PipelineWarmup::startIfCold(engine));
    }

    // The owner that stopped waiting hears when the warm-up is done, on its own thread, and so does
    // one that asks after it is done.
    void tellsWhenDone() {
        sorvane::test::TempHome home;
        QQmlEngine engine;
        auto warmup = PipelineWarmup::startIfCold(engine);
        QVERIFY(warmup);
        QObject context;
        QList<bool> onContextThread;
        warmup->whenDone(&context, [&] { onContextThread << (QThread::currentThread() == context.thread()); });
        QTRY_VERIFY_WITH_TIMEOUT(!onContextThread.isEmpty(), 60000);
        QVERIFY(warmup->wait(std::chrono::milliseconds(0)));
        warmup->whenDone(&context, [&] { onContextThread << (QThread::currentThread() == context.thread()); });
        QTRY_COMPARE(onContextThread, QList<bool>({true, true}));
        warmup.reset();
    }

    // A program that ends before the warm-up does waits for its threads and lets go of their
    // contexts; the record is left for a warm-up that drew.
    void endingBeforeItIsDone() {
        sorvane::test::TempHome home;
        QQmlEngine engine;
        auto warmup = PipelineWarmup::startIfCold(engine);
        QVERIFY(warmup);
        warmup.reset();
        QVERIFY(QFile::exists(QString::fromStdString(PipelineWarmup::markerPath())));
    }
};

int main(int argc, char** argv) {
    // Before the application object: the driver reads where its cache is once, with the first context.
    qputenv("MESA_SHADER_CACHE_DIR", processCache().path().toUtf8());
    QGuiApplication app(argc, argv);
    PipelineWarmupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pipeline_warmup.moc"
