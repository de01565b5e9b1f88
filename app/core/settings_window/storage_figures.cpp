/*
 * Turns measured storage figures and the outcome of storage actions into the sentences the user
 * reads, in English or Russian. The functions keep no state and measure nothing: a figure not yet
 * known arrives as an empty optional and is replaced by a placeholder.
 */
#include "storage_figures.h"

namespace sorvane::settings {

namespace {
// QString::number ignores the user's locale, which keeps the decimal point the same in both
// languages.
QString oneDecimal(double value) { return QString::number(value, 'f', 1); }
}  // namespace

QString downloadsLine(const StorageFigures& f, bool english) {
    // The conversion to double comes before the division, or the fraction would be lost: 1572864
    // bytes give "1.5", not 1. A measured size of zero reads "0.0", which differs from the unknown
    // "…".
    const QString size = f.downloadBytes ? oneDecimal(double(*f.downloadBytes) / 1048576.0) : QStringLiteral("…");
    return english ? QStringLiteral("Saved: %1 tracks (%2 MB)").arg(f.downloadedCount).arg(size)
                   : QStringLiteral("Сохранено: %1 треков (%2 МБ)").arg(f.downloadedCount).arg(size);
}

QString cacheLine(const StorageFigures& f, bool english) {
    // The byte size alone decides whether the cache counts as measured; if only the count is
    // missing, the line shows 0 entries.
    if (!f.cacheBytes)
        return english ? QStringLiteral("Calculating cache size...") : QStringLiteral("Вычисление размера кэша...");
    const QString size = oneDecimal(double(*f.cacheBytes) / 1024.0);
    const int count = f.cacheCount.value_or(0);
    return english ? QStringLiteral("Cached: %1 entries (%2 KB)").arg(count).arg(size)
                   : QStringLiteral("Кэшировано: %1 записей (%2 КБ)").arg(count).arg(size);
}

QString clearDownloadsMessage(bool cleared, bool english) {
    if (cleared) return english ? QStringLiteral("All downloads cleared") : QStringLiteral("Все загрузки очищены");
    return english ? QStringLiteral("Some downloads could not be deleted")
                   : QStringLiteral("Не удалось удалить часть загрузок");
}

QString folderChangeMessage(bool changed, const QString& path, bool english) {
    // The path is appended rather than passed through arg(), so percent signs in a folder name
    // stay as they are. On failure the path is not shown.
    if (changed)
        return (english ? QStringLiteral("Download folder updated: ") : QStringLiteral("Папка загрузок изменена: ")) + path;
    return english ? QStringLiteral("Failed to set folder") : QStringLiteral("Не удалось установить папку");
}

}  // namespace sorvane::settings
