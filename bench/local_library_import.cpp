// Imports a generated folder of tagged FLAC files into the local library in a temporary home; imports
// the same folder again into a fresh library after adding one 1 GB sparse file and 100 garbage files
// (the second run should stay close to the first); then restarts the library and measures how long
// loading it takes. Usage: bench_local_library_import [files]
// Given a folder instead (e.g. the one another player indexed), only imports that folder: median of five.
#include "bench_brief.h"
#include "core/storage/local_library_manager.h"

#include "audio_fixtures.h"
#include "temp_home.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace sorvane;

// Times imports into an emptied library, either of a folder given by the user or of a generated
// one. With the generated folder each round imports it plain, adds files that cannot be read as
// audio and imports again, so the two medians show what such files cost. The library left by the
// last import is then loaded repeatedly to time a start. The exit code carries the checks: it is 0
// only if the counts came out as expected, however slow the runs were.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString given = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool ownFolder = QFileInfo(given).isDir();
    // The argument is a folder if one exists under that name, otherwise a file count. "2000" gives
    // 2000 files; text that is no number converts to 0 and is raised to 1.
    const int files = argc > 1 && !ownFolder ? std::max(1, given.toInt()) : benchBriefOr(5000, 100);
    test::TempHome home;
    const QString root = ownFolder ? LocalLibraryManager::normalizePath(given) : home.file("Music");

    // 100 files per album folder, 10 albums per artist folder; one short mono tone shared by all.
    QElapsedTimer timer;
    timer.start();
    const test::ToneSpec tone{8000, 1, 0.25, 440.0};
    for (int i = 0; i < files && !ownFolder; ++i) {
        // File 1234 goes to "Artist 1/Album 12/01234.flac" with track number 35.
        const int album = i / 100;
        const int artist = album / 10;
        const test::AudioTags tags{QStringLiteral("Track %1").arg(i), QStringLiteral("Artist %1").arg(artist),
                                   QStringLiteral("Album %1").arg(album), QStringLiteral("Genre"), 2020, i % 100 + 1};
        const QString path = QStringLiteral("%1/Artist %2/Album %3/%4.flac").arg(root).arg(artist).arg(album).arg(i, 5, 10, QLatin1Char('0'));
        if (!test::writeBytes(path, test::makeFlac(tone, tags))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    if (!ownFolder)
        std::printf("generated %d tagged FLAC files in %.2f s\n", files, timer.elapsed() / 1000.0);

    // Each call starts from nothing: the old instance goes, the saved library is deleted and only
    // then does init() run, so no earlier run's tracks are loaded. The clock covers addFolder
    // alone and the result is in seconds.
    const auto timedImport = [&]() {
        LocalLibraryManager::resetInstance();
        QFile::remove(LocalLibraryManager::instance().libraryFilePath());
        auto& library = LocalLibraryManager::instance();
        QCoro::waitFor(library.init());
        QElapsedTimer clock;
        clock.start();
        const LocalImportSummary summary = QCoro::waitFor(library.addFolder(root));
        return std::make_pair(summary, clock.nsecsElapsed() / 1e9);
    };
    // What a real music folder may also hold: a huge file that is no audio, and files of noise.
    const QString huge = root + QStringLiteral("/huge.mp3");
    const QString noiseFolder = root + QStringLiteral("/Noise");
    const auto addExtras = [&] {
        QFile file(huge);
        // Growing an empty file by resize writes no data, so on file systems with sparse files the
        // gigabyte takes up almost no disk space.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(1LL << 30)) return false;
        // The fixed seed makes the same noise in each round, so the rounds stay comparable.
        QRandomGenerator noise(19);
        const QStringList extensions{".mp3", ".flac", ".m4a", ".ogg", ".opus", ".wav", ".aiff", ".ape"};
        for (int i = 0; i < 100; ++i) {
            // Sizes run from 4,096 to 64,095 bytes. The eight extensions take turns, so the first
            // four get 13 files and the others 12.
            QByteArray bytes(4096 + noise.bounded(60000), Qt::Uninitialized);
            for (char& b : bytes) b = static_cast<char>(noise.bounded(256));
            if (!test::writeBytes(QStringLiteral("%1/%2%3").arg(noiseFolder).arg(i).arg(extensions[i % extensions.size()]), bytes))
                return false;
        }
        return true;
    };
    const auto removeExtras = [&] { return QFile::remove(huge) && QDir(noiseFolder).removeRecursively(); };

    // Runs alternate, so that both see the same machine; medians of five.
    const int kRuns = benchBriefOr(5, 1);
    // A given folder is only imported; the extra files are never written into it.
    if (ownFolder) {
        std::vector<double> seconds;
        LocalImportSummary summary;
        for (int run = 0; run < kRuns; ++run) {
            const auto [s, elapsed] = timedImport();
            summary = s;
            seconds.push_back(elapsed);
        }
        std::sort(seconds.begin(), seconds.end());
        // The times are sorted, so with five runs index 2 is the median and the front is the best.
        std::printf("import of %s: %d added, %d failed; median of %d: %.3f s = %.0f files/s (best %.3f s)\n",
                    qPrintable(root), summary.added, summary.failed, kRuns, seconds[kRuns / 2],
                    summary.added / seconds[kRuns / 2], seconds.front());
        LocalLibraryManager::resetInstance();
        return summary.added > 0 ? 0 : 1;
    }
    std::vector<double> plain, withExtras;
    LocalImportSummary first, summary;
    for (int run = 0; run < kRuns; ++run) {
        const auto [a, aSeconds] = timedImport();
        if (!addExtras()) {
            std::fprintf(stderr, "cannot add the sparse and garbage files\n");
            return 1;
        }
        const auto [b, bSeconds] = timedImport();
        // The next plain import needs the folder without the extras. After the last round no
        // import follows, so they may stay.
        if (run < kRuns - 1) removeExtras();
        // The counts are those of the last round, while the times become medians over all rounds.
        first = a;
        summary = b;
        plain.push_back(aSeconds);
        withExtras.push_back(bSeconds);
    }
    std::sort(plain.begin(), plain.end());
    std::sort(withExtras.begin(), withExtras.end());
    const double plainSeconds = plain[kRuns / 2];
    const double extraSeconds = withExtras[kRuns / 2];
    std::printf("import: %d added, %d already present, %d failed; median of %d: %.3f s = %.0f files/s\n", first.added,
                first.alreadyPresent, first.failed, kRuns, plainSeconds, first.added / plainSeconds);
    std::printf("import with a 1 GB sparse file and 100 garbage files: %d added, %d failed; median of %d: %.3f s = %.0f files/s\n",
                summary.added, summary.failed, kRuns, extraSeconds, summary.added / extraSeconds);
    // 1.00 means the extras cost nothing; 2.0 s plain and 2.2 s with them gives 1.10.
    std::printf("second run / first run (medians): %.2f\n", extraSeconds / plainSeconds);
    auto& library = LocalLibraryManager::instance();
    // Size of the file saved by the last import, the one the loads below read.
    const qint64 libraryBytes = QFileInfo(library.libraryFilePath()).size();

    std::vector<double> loads;
    for (int run = 0; run < kRuns; ++run) {
        test::TempHome::restart();
        // Without a new instance init() would not start from the file. The clock starts after
        // this, so it covers the load alone.
        LocalLibraryManager::resetInstance();
        auto& reloaded = LocalLibraryManager::instance();
        timer.restart();
        QCoro::waitFor(reloaded.init());
        loads.push_back(timer.nsecsElapsed() / 1e6);
        // A differing count means the saved file does not give back what the import reported, and
        // a load time for it would say nothing.
        if (reloaded.count() != summary.added) {
            std::fprintf(stderr, "reload found %d tracks, expected %d\n", reloaded.count(), summary.added);
            return 1;
        }
    }
    std::sort(loads.begin(), loads.end());
    std::printf("start-up load of %d tracks (%.1f MB library file): median %.1f ms, best %.1f ms, worst %.1f ms\n",
                summary.added, libraryBytes / 1e6, loads[loads.size() / 2], loads.front(), loads.back());
    // Drops the manager while the temporary home still exists.
    LocalLibraryManager::resetInstance();
    // 101 is the huge file plus the 100 noise files: each has to be counted as failed, and the
    // number of tracks added must be the same with and without them.
    return first.failed == 0 && summary.added == first.added && summary.failed == 101 ? 0 : 1;
}
