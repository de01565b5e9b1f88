// Parse time of the largest recorded TTML and LRC files, next to reading the same bytes from the
// file into text, which is what an import does before it parses. Each figure is the median over
// batches of one operation's time.
#include "core/lyrics/algorithms/lrc_parser.h"
#include "core/lyrics/algorithms/lyrics_cleaner.h"
#include "core/lyrics/algorithms/user_lyrics_parser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace sorvane;

namespace {

// Median time of one call in microseconds: batches of `perBatch` calls for about half a second.
double medianMicros(const std::function<void()>& op) {
    for (int i = 0; i < 50; ++i) op();  // warm caches and the patterns compiled on first use
    QElapsedTimer probe;
    probe.start();
    for (int i = 0; i < 100; ++i) op();
    const double once = std::max<double>(probe.nsecsElapsed() / 100.0, 50.0);
    const int perBatch = std::max(1, int(2e6 / once));  // ~2 ms a batch
    std::vector<double> batches;
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < 500 || batches.size() < 15) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < perBatch; ++i) op();
        batches.push_back(t.nsecsElapsed() / 1000.0 / perBatch);
    }
    std::nth_element(batches.begin(), batches.begin() + batches.size() / 2, batches.end());
    return batches[batches.size() / 2];
}

QString largest(const QString& dir, const QString& suffix) {
    QString best;
    qint64 size = -1;
    for (const QFileInfo& f : QDir(dir).entryInfoList({QStringLiteral("*.") + suffix}, QDir::Files)) {
        if (f.size() > size) {
            size = f.size();
            best = f.filePath();
        }
    }
    return best;
}

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

volatile qsizetype g_sink = 0;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_RECORDED_LYRICS);
    const QString ttml = largest(dir, QStringLiteral("ttml"));
    const QString lrc = largest(dir, QStringLiteral("lrc"));
    if (ttml.isEmpty() || lrc.isEmpty()) {
        std::fprintf(stderr, "no recorded .ttml and .lrc files in %s\n", qPrintable(dir));
        return 1;
    }
    std::printf("lyrics_parse (median time of one call, %s build):\n",
#ifdef NDEBUG
                "optimised"
#else
                "debug"
#endif
    );
    const auto row = [](const char* what, const QString& path, double readUs, double parseUs, int lines) {
        std::printf("  %-34s %6lld bytes, %3d lines: read %8.1f us   parse %8.1f us   (%.1fx the read)\n", what,
                    QFileInfo(path).size(), lines, readUs, parseUs, parseUs / readUs);
    };

    const QString ttmlText = readText(ttml);
    const double ttmlRead = medianMicros([&] { g_sink = g_sink + readText(ttml).size(); });
    const double ttmlParse = medianMicros([&] { g_sink = g_sink + UserLyricsParser::parse(ttmlText).lines.size(); });
    row(qPrintable(QStringLiteral("TTML ") + QFileInfo(ttml).fileName()), ttml, ttmlRead, ttmlParse,
        int(UserLyricsParser::parse(ttmlText).lines.size()));

    const QString lrcText = readText(lrc);
    const double lrcRead = medianMicros([&] { g_sink = g_sink + readText(lrc).size(); });
    const double lrcParse = medianMicros([&] { g_sink = g_sink + LrcParser::parse(lrcText).lines.size(); });
    row(qPrintable(QStringLiteral("LRC ") + QFileInfo(lrc).fileName()), lrc, lrcRead, lrcParse,
        int(LrcParser::parse(lrcText).lines.size()));
    const double lrcImport = medianMicros([&] { g_sink = g_sink + UserLyricsParser::parse(lrcText).lines.size(); });
    row("  the same through the import", lrc, lrcRead, lrcImport, int(UserLyricsParser::parse(lrcText).lines.size()));

    // What the service adds before a parsed TTML is shown: the interlude step (cleaning is skipped
    // for imports) and the cache file's text.
    const ParsedLyrics doc = UserLyricsParser::parse(ttmlText);
    const double interludes = medianMicros([&] { g_sink = g_sink + withInterludes(doc).lines.size(); });
    const double json = medianMicros([&] { g_sink = g_sink + doc.toJsonText().size(); });
    std::printf("  TTML document: interludes %.1f us, cache file text %.1f us (%lld bytes)\n", interludes, json,
                qint64(doc.toJsonText().size()));
    return 0;
}
