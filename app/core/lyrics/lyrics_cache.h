#pragma once

#include "core/lyrics/models/lyrics_document.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace sorvane {

// The lyrics found or imported so far: up to 64 documents in memory and one JSON file per key in
// the cache folder, each with its provenance (source and time), from which the service decides
// whether the cached lyrics are final. The key is TrackQuery::cacheKey(); the cache does not read it.
// UI thread only; file writes run on one background thread, in the order of the puts.
class LyricsCache {
public:
    static constexpr int kMemoryEntries = 64;
    static constexpr qint64 kSpicyFreshMs = 86'400'000;

    // Chooses and creates the cache folder; fails only when the fallback folder fails too.
    static QCoro::Task<> init();
    static std::optional<ParsedLyrics> get(const QString& key);
    static void put(const QString& key, const ParsedLyrics& lyrics, const QString& source,
                    bool preserveProvenance = false, bool saveToDisk = true);
    static std::optional<QString> source(const QString& key);
    static bool isAuthoritative(const QString& key);
    static void evict(const QString& key);

    // The folder in use: the one `init` chose, else the temporary fallback.
    static QString cacheDirectory();
    static QString safeFilename(const QString& key);
    static QString filePath(const QString& key);
    static std::optional<QJsonObject> provenance(const QString& key);
    // Blocks until every write started so far has reached the disk (shut-down, tests).
    static void waitForWrites();
    // Forgets the folder, the memory and the provenance, as a restarted process would.
    static void resetForTests();
};

}  // namespace sorvane
