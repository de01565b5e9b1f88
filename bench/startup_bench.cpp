// Start-up time of the player: milliseconds from starting the process to the first frame of the
// root view, over several cold starts in fresh homes. Usage: bench_startup [runs] [path-to-sorvane]
// Draws offscreen unless QT_QPA_PLATFORM says otherwise (run under xvfb-run for a real X server).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

struct Sample {
    qint64 processToFrameMs = -1;  // measured here, from the spawn
    qint64 entryToFrameMs = -1;    // the application's own "[Startup] First frame" figure
};

Sample runOnce(const QString& program) {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    env.insert("XDG_CACHE_HOME", home.path() + "/.cache");
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QRegularExpression line(R"(\[Startup\] First frame: (\d+) ms)");
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    Sample sample;
    QByteArray output;
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(50);
        output += process.readAll();
        const auto match = line.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            sample.processToFrameMs = clock.elapsed();
            sample.entryToFrameMs = match.captured(1).toLongLong();
            break;
        }
    }
    if (process.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        if (!process.waitForFinished(10000)) process.kill();
    }
    return sample;
}

qint64 median(std::vector<qint64> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(SORVANE_RUNNER_PATH);

    runOnce(program);  // warm the file cache, as a user's second start would be
    std::vector<qint64> process, entry;
    for (int i = 0; i < runs; ++i) {
        const Sample s = runOnce(program);
        if (s.processToFrameMs < 0) {
            std::fprintf(stderr, "run %d: no first frame within 60 s\n", i + 1);
            return 1;
        }
        process.push_back(s.processToFrameMs);
        entry.push_back(s.entryToFrameMs);
    }
    std::printf("startup (empty home, %d runs, platform %s)\n", runs,
                qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toLocal8Bit().constData());
    std::printf("  process start -> first frame: median %lld ms, min %lld ms, max %lld ms\n",
                static_cast<long long>(median(process)), static_cast<long long>(*std::min_element(process.begin(), process.end())),
                static_cast<long long>(*std::max_element(process.begin(), process.end())));
    std::printf("  application entry -> first frame: median %lld ms\n", static_cast<long long>(median(entry)));
    return 0;
}
