#include "lyrics_cache.h"

#include "core/platform/app_paths.h"
#include "core/platform/json_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

namespace sorvane {
namespace {

struct CacheState {
    QString directory;  // empty until init has chosen one
    QHash<QString, ParsedLyrics> memory;
    QStringList order;  // recency, oldest first
    QHash<QString, QJsonObject> provenance;
    QHash<QString, QFuture<void>> writes;
};

CacheState& state() {
    static CacheState s;
    return s;
}

// One writer thread: the writes of a key reach the disk in the order of the puts.
QThreadPool& writer() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(2000);
        return p;
    }();
    return *pool;
}

QString fallbackDirectory() {
    return QDir::tempPath() + QStringLiteral("/sorvane_lyrics_cache");
}

void touch(const QString& key) {
    CacheState& s = state();
    s.order.removeOne(key);
    s.order.append(key);
}

void storeInMemory(const QString& key, const ParsedLyrics& lyrics) {
    CacheState& s = state();
    // Full: the oldest goes, even when the key itself is already held (and may be that oldest).
    if (s.memory.size() >= LyricsCache::kMemoryEntries && !s.order.isEmpty()) s.memory.remove(s.order.takeFirst());
    if (!s.memory.contains(key)) s.order.append(key);
    s.memory.insert(key, lyrics);
}

}  // namespace

QCoro::Task<> LyricsCache::init() {
    CacheState& s = state();
    if (!s.directory.isEmpty()) co_return;
    const QString preferred = AppPaths::cache() + QStringLiteral("/lyrics_cache");
    if (QDir().mkpath(preferred) && QFileInfo(preferred).isWritable()) {
        s.directory = preferred;
        co_return;
    }
    const QString fallback = fallbackDirectory();
    if (!QDir().mkpath(fallback)) throw std::runtime_error("cannot create the lyrics cache folder " + fallback.toStdString());
    s.directory = fallback;
}

QString LyricsCache::cacheDirectory() {
    const CacheState& s = state();
    if (!s.directory.isEmpty()) return s.directory;
    const QString fallback = fallbackDirectory();
    QDir().mkpath(fallback);
    return fallback;
}

QString LyricsCache::safeFilename(const QString& key) {
    quint64 h = 0xcbf29ce484222325ULL;
    for (QChar c : key) {
        h ^= c.unicode();
        h *= 0x100000001b3ULL;
    }
    QString safe;
    for (QChar c : key) {
        if (safe.size() == 20) break;
        const char16_t u = c.unicode();
        const bool keep = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
                          u == '-';
        safe += keep ? c : QLatin1Char('_');
    }
    // The hash as a signed 64-bit number in hexadecimal: "-" and the negation when the top bit is set.
    const QString hex = (h >> 63) ? QStringLiteral("-") + QString::number(~h + 1, 16) : QString::number(h, 16);
    return safe + QLatin1Char('_') + hex + QStringLiteral(".json");
}

QString LyricsCache::filePath(const QString& key) {
    return cacheDirectory() + QLatin1Char('/') + safeFilename(key);
}

void LyricsCache::put(const QString& key, const ParsedLyrics& lyrics, const QString& source,
                      bool preserveProvenance, bool saveToDisk) {
    if (lyrics.lines.isEmpty()) return;
    CacheState& s = state();
    if (!preserveProvenance) {
        s.provenance.insert(key, QJsonObject{{QStringLiteral("version"), 2},
                                             {QStringLiteral("source"), source},
                                             {QStringLiteral("savedAt"), QDateTime::currentMSecsSinceEpoch()}});
    }
    storeInMemory(key, lyrics);
    if (!saveToDisk) return;
    const auto it = s.provenance.constFind(key);
    const QJsonValue cache = it == s.provenance.constEnd() ? QJsonValue(QJsonValue::Null) : QJsonValue(*it);
    const QByteArray text = lyrics.toJsonText(QStringLiteral("cache"), cache);
    const QString path = filePath(key);
    // The single writer thread runs the writes in order, so the key's previous write has finished
    // (or failed) before this one starts; a failure is left for the next put to mend.
    s.writes.insert(key, QtConcurrent::run(&writer(), [path, text] { writeFileAtomically(path, text); }));
}

std::optional<ParsedLyrics> LyricsCache::get(const QString& key) {
    CacheState& s = state();
    if (const auto it = s.memory.constFind(key); it != s.memory.constEnd()) {
        touch(key);
        return *it;
    }
    QFile file(filePath(key));
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll());
    if (!json.isObject()) return std::nullopt;
    ParsedLyrics lyrics;
    try {
        lyrics = ParsedLyrics::fromJson(json.object());
    } catch (const LyricsFormatError&) {
        return std::nullopt;
    }
    const QJsonValue cache = json.object().value(QStringLiteral("cache"));
    s.provenance.insert(key, cache.isObject() ? cache.toObject() : QJsonObject());
    if (lyrics.lines.isEmpty()) return std::nullopt;
    put(key, lyrics, QString(), true, false);
    return lyrics;
}

std::optional<QJsonObject> LyricsCache::provenance(const QString& key) {
    const CacheState& s = state();
    const auto it = s.provenance.constFind(key);
    if (it == s.provenance.constEnd()) return std::nullopt;
    return *it;
}

std::optional<QString> LyricsCache::source(const QString& key) {
    const std::optional<QJsonObject> p = provenance(key);
    // A "source" that is not a text says nothing about where the lyrics came from.
    if (!p || !p->value(QStringLiteral("source")).isString()) return std::nullopt;
    return p->value(QStringLiteral("source")).toString();
}

bool LyricsCache::isAuthoritative(const QString& key) {
    const std::optional<QJsonObject> p = provenance(key);
    if (!p) return false;
    const QString from = p->value(QStringLiteral("source")).toString();
    if (from == QLatin1String("user")) return true;
    const QVariant version = p->value(QStringLiteral("version")).toVariant();
    if (!p->value(QStringLiteral("version")).isDouble() || version.toDouble() != 2) return false;
    if (from != QLatin1String("spicy")) return false;
    // A saved time that is not a whole number cannot show that the lyrics are fresh.
    const QVariant savedAt = p->value(QStringLiteral("savedAt")).toVariant();
    if (savedAt.typeId() != QMetaType::LongLong) return false;
    return QDateTime::currentMSecsSinceEpoch() - savedAt.toLongLong() < kSpicyFreshMs;
}

void LyricsCache::evict(const QString& key) {
    CacheState& s = state();
    s.memory.remove(key);
    s.order.removeOne(key);
    s.provenance.remove(key);
    // A pending write of the key would bring the file back after the delete.
    if (auto it = s.writes.find(key); it != s.writes.end()) it->waitForFinished();
    QFile::remove(filePath(key));
}

void LyricsCache::waitForWrites() {
    writer().waitForDone();
}

void LyricsCache::resetForTests() {
    waitForWrites();
    state() = CacheState{};
}

}  // namespace sorvane
