// Start-up time of the player: milliseconds from starting the process to the first frame of the
// root view, over several starts: the first-run setup and the main screen in a fresh home, the main
// screen's second start in a home that has started once (its caches filled), and the main screen of
// a home holding a 5,000-track local library; next to the floor, a bare Qt Quick window started the
// same way in the same run.
// Usage: bench_startup [runs] [path-to-sorvane] [library-tracks] [path-to-another-sorvane]
// With another program, each case alternates the two start for start (A B A B ...) and prints both
// medians and the median of the per-pair ratios, so that a before/after comparison holds on a busy
// machine. Draws offscreen unless QT_QPA_PLATFORM says otherwise (run under xvfb-run for a real X
// server). SORVANE_BENCH_CASES (comma-separated words) runs only the cases whose label holds one.
#include "bench_brief.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>

#ifdef SORVANE_BENCH_LIBRARY
#include "audio_fixtures.h"
#include "core/storage/local_library_manager.h"
#include "temp_home.h"

#include <QCoroTask>
#endif

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

struct Sample {
    qint64 processToFrameMs = -1;  // measured here, from the spawn
    qint64 entryToFrameMs = -1;    // the program's own "[Startup] First frame" figure
};

// The floor: a bare window with one rectangle, reporting its first frame as the player does.
int runFloor(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const QString qml = dir.filePath("Floor.qml");
    QFile file(qml);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write("import QtQuick\nRectangle { color: \"#0b0b10\" }\n");
    file.close();
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);  // else the empty root shrinks the window to nothing
    view.resize(1120, 760);
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &view,
        [&] {
            std::printf("[Startup] First frame: %lld ms\n", static_cast<long long>(clock.elapsed()));
            std::fflush(stdout);
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
    view.setSource(QUrl::fromLocalFile(qml));
    dir.remove();  // loaded (a local file loads at once); it is ended by a signal, which skips destructors
    view.show();
    return app.exec();
}

// A home for one start: the settings keep the API host choice from probing the real service; past
// the first-run setup, the home view is the main screen.
void prepareHome(const QString& home, bool setupDone) {
    const QString config = home + "/.config/Sorvane";
    QDir().mkpath(config);
    QFile settings(config + "/settings.json");
    if (settings.open(QIODevice::WriteOnly))
        settings.write(setupDone ? R"({"sorvane_routing_mode":"direct","sorvane_onboarding_completed":true})"
                                 : R"({"sorvane_routing_mode":"direct"})");
}

Sample runOnce(const QString& program, const QStringList& arguments, const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_STATE_HOME", home + "/.local/state");
    if (!env.contains("QT_QPA_PLATFORM")) env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QRegularExpression line(R"(\[Startup\] First frame: (\d+) ms)");
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    Sample sample;
    QByteArray output;
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(20);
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

double medianRatio(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void printRow(const char* label, const std::vector<qint64>& process, const std::vector<qint64>& entry) {
    std::printf("  %-40s process start -> first frame: median %4lld ms (min %lld, max %lld); entry -> first frame: median %lld ms\n",
                label, static_cast<long long>(median(process)),
                static_cast<long long>(*std::min_element(process.begin(), process.end())),
                static_cast<long long>(*std::max_element(process.begin(), process.end())),
                static_cast<long long>(median(entry)));
}

// Runs `runs` starts (after one warm-up) and prints one row; with `other`, the two programs take
// turns and a second row and the paired ratio follow. False when a start never drew.
bool wanted(const char* label) {
    const QStringList only = qEnvironmentVariable("SORVANE_BENCH_CASES").split(u',', Qt::SkipEmptyParts);
    return only.isEmpty() || std::any_of(only.begin(), only.end(), [&](const QString& w) {
               return QString::fromLatin1(label).contains(w);
           });
}

bool measure(const char* label, int runs, const QString& program, const QStringList& arguments,
             const std::function<QString(const QString&)>& home, const QString& other = {}) {
    if (!wanted(label)) return true;
    runOnce(program, arguments, home(program));  // warm the file cache, as a user's second start would be
    if (!other.isEmpty()) runOnce(other, arguments, home(other));
    std::vector<qint64> process, entry, otherProcess, otherEntry;
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        const Sample s = runOnce(program, arguments, home(program));
        const Sample o = other.isEmpty() ? Sample{} : runOnce(other, arguments, home(other));
        if (s.processToFrameMs < 0 || (!other.isEmpty() && o.processToFrameMs < 0)) {
            std::fprintf(stderr, "%s, run %d: no first frame within 60 s\n", label, i + 1);
            return false;
        }
        process.push_back(s.processToFrameMs);
        entry.push_back(s.entryToFrameMs);
        if (other.isEmpty()) continue;
        otherProcess.push_back(o.processToFrameMs);
        otherEntry.push_back(o.entryToFrameMs);
        ratios.push_back(double(s.processToFrameMs) / double(std::max<qint64>(1, o.processToFrameMs)));
    }
    printRow(label, process, entry);
    if (!other.isEmpty()) {
        printRow(QByteArray(label).append(" [other]").constData(), otherProcess, otherEntry);
        std::printf("  %-40s paired ratio this/other, process start -> first frame: median %.2f\n", "", medianRatio(ratios));
    }
    std::fflush(stdout);
    return true;
}

#ifdef SORVANE_BENCH_LIBRARY
// A home whose local library holds `tracks` imported tagged files (made once, reused by every start).
bool buildLibraryHome(const QString& home, int tracks) {
    // This process's folders point at the home (the started players get their own environment).
    const QList<QPair<const char*, QString>> layout = {
        {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}, {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CACHE_HOME", home + "/.cache"}, {"XDG_STATE_HOME", home + "/.local/state"}};
    for (const auto& [name, path] : layout) {
        QDir().mkpath(path);
        qputenv(name, path.toUtf8());
    }
    sorvane::test::TempHome::restart();
    const QString root = home + "/Music";
    const sorvane::test::ToneSpec tone{8000, 1, 0.1, 440.0};
    for (int i = 0; i < tracks; ++i) {
        const int album = i / 100;
        const sorvane::test::AudioTags tags{QStringLiteral("Track %1").arg(i), QStringLiteral("Artist %1").arg(album / 10),
                                            QStringLiteral("Album %1").arg(album), QStringLiteral("Genre"), 2020, i % 100 + 1};
        const QString path = QStringLiteral("%1/Album %2/%3.flac").arg(root).arg(album).arg(i, 5, 10, QLatin1Char('0'));
        if (!sorvane::test::writeBytes(path, sorvane::test::makeFlac(tone, tags))) return false;
    }
    auto& library = sorvane::LocalLibraryManager::instance();
    QCoro::waitFor(library.init());
    const auto summary = QCoro::waitFor(library.addFolder(root));
    sorvane::LocalLibraryManager::resetInstance();
    sorvane::test::TempHome::restart();
    return summary.added == tracks;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--floor") == 0) return runFloor(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : benchBriefOr(7, 1);
    const QString program = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(SORVANE_RUNNER_PATH);
    const int libraryTracks = argc > 3 ? std::max(1, atoi(argv[3])) : benchBriefOr(5000, 100);
    const QString other = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();

    std::printf("startup (%d runs each, platform %s)\n", runs,
                qEnvironmentVariable("QT_QPA_PLATFORM", "offscreen").toLocal8Bit().constData());
    std::vector<std::unique_ptr<QTemporaryDir>> homes;
    auto freshHome = [&homes](bool setupDone) {
        homes.push_back(std::make_unique<QTemporaryDir>());
        prepareHome(homes.back()->path(), setupDone);
        return homes.back()->path();
    };
    if (!measure("floor (bare Qt Quick window)", runs, QCoreApplication::applicationFilePath(), {"--floor"},
                 [&](const QString&) { return freshHome(false); }))
        return 1;
    if (!measure("player, first-run setup, fresh home", runs, program, {},
                 [&](const QString&) { return freshHome(false); }, other))
        return 1;
    if (!measure("player, main screen, fresh home", runs, program, {}, [&](const QString&) { return freshHome(true); },
                 other))
        return 1;
    // A home of the program's own, started once before (its shader and effect caches written); the
    // floor's own second start beside it.
    const auto startedHome = [&](const QStringList& arguments) {
        return [&, arguments](const QString& which) {
            const QString home = freshHome(true);
            runOnce(which, arguments, home);
            return home;
        };
    };
    if (!measure("floor, second start", runs, QCoreApplication::applicationFilePath(), {"--floor"},
                 startedHome({"--floor"})))
        return 1;
    if (!measure("player, main screen, second start", runs, program, {}, startedHome({}), other)) return 1;
#ifdef SORVANE_BENCH_LIBRARY
    if (!wanted("library")) return 0;
    QTemporaryDir libraryHome;
    QElapsedTimer clock;
    clock.start();
    if (!buildLibraryHome(libraryHome.path(), libraryTracks)) {
        std::fprintf(stderr, "could not build the %d-track library\n", libraryTracks);
        return 1;
    }
    prepareHome(libraryHome.path(), true);
    std::printf("  (library of %d tracks built in %.1f s)\n", libraryTracks, clock.elapsed() / 1000.0);
    const QByteArray label = QStringLiteral("player, main screen, %1-track library").arg(libraryTracks).toUtf8();
    if (!measure(label.constData(), runs, program, {}, [&](const QString&) { return libraryHome.path(); }, other)) return 1;
#else
    std::printf("  (library case not built: needs the storage and test support libraries)\n");
#endif
    return 0;
}
