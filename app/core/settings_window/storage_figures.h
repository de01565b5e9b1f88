#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace sorvane::settings {

// What the storage page shows of the disk: the offline downloads (tracks in the manifest and the
// size of every file directly in the download folder) and the stream cache (files and their size),
// each unknown until first measured.
struct StorageFigures {
    int downloadedCount = 0;
    std::optional<qint64> downloadBytes;
    std::optional<int> cacheCount;
    std::optional<qint64> cacheBytes;
};

// "Saved: 3 tracks (1.5 MB)"; one digit after a point in both languages. While the folder is
// still being measured the size reads "…".
QString downloadsLine(const StorageFigures& figures, bool english);
// "Cached: 4 entries (2.0 KB)", or "Calculating cache size..." until first measured.
QString cacheLine(const StorageFigures& figures, bool english);
// What clearing the downloads did.
QString clearDownloadsMessage(bool cleared, bool english);
// What choosing another download folder did.
QString folderChangeMessage(bool changed, const QString& path, bool english);
inline constexpr const char* kCacheClearedMessage = "Кэш песен и потоков успешно очищен";

}  // namespace sorvane::settings
