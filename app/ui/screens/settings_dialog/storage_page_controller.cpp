/*
 * Feeds the storage page from a cached set of figures and passes its actions on to the offline
 * store, the stream cache resolver and the folder picker. Folder sizes are measured by coroutines
 * that run the listing on a worker thread, then resume to write the shared figures and emit
 * changed(). Each measurement takes a generation number, so only the newest of its kind may write
 * its result. Settings and paths are not kept here: getters read them from the store at each call.
 * The outcome of a user's action goes out through message().
 */
#include "storage_page_controller.h"

#include "core/file_picker/file_picker.h"
#include "core/resolver/audio_fallback_resolver.h"
#include "core/storage/offline_manager.h"
#include "ui/theme/shell_language.h"

#include <QCoroFuture>
#include <QDesktopServices>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent>

namespace sorvane {

using namespace settings;

// The track count is available at once, while the byte size arrives when the measurement ends.
// Cache figures are not requested here, so they wait for reloadCacheFigures() or clearCache(). A
// language change is forwarded as changed() because the text lines depend on english().
StoragePageController::StoragePageController(QObject* parent) : QObject(parent) {
    m_figures.downloadedCount = OfflineManager::instance().downloadedCount();
    connect(&OfflineManager::instance(), &OfflineManager::changed, this, &StoragePageController::onStoreChanged);
    connect(&ShellLanguage::instance(), &ShellLanguage::changed, this, &StoragePageController::changed);
    measureDownloads();
}

bool StoragePageController::english() const { return ShellLanguage::instance().isEn(); }

// The settings:: prefix is needed here and below: unqualified, the name would find the member
// function itself.
QString StoragePageController::downloadsLine() const { return settings::downloadsLine(m_figures, english()); }
QString StoragePageController::cacheLine() const { return settings::cacheLine(m_figures, english()); }
QString StoragePageController::downloadsPath() const { return OfflineManager::instance().downloadsPath(); }
bool StoragePageController::autoDownloadLikes() const { return OfflineManager::instance().autoDownloadLikes(); }
bool StoragePageController::autoDownloadPlaylists() const { return OfflineManager::instance().autoDownloadPlaylists(); }
bool StoragePageController::autoDownloadOnPlay() const { return OfflineManager::instance().autoDownloadOnPlay(); }
bool StoragePageController::autoCacheEnabled() const { return OfflineManager::instance().autoCacheEnabled(); }

void StoragePageController::onStoreChanged() {
    // The store notifies at every step of a download; the folder is listed again only when what it
    // holds or where it is changed.
    const OfflineManager& store = OfflineManager::instance();
    // Must be compared before the next line overwrites the old count. Going from 12 tracks to 13
    // starts a measurement; a progress step that stays at 12 in the same folder only emits
    // changed().
    const bool contentChanged = store.downloadedCount() != m_figures.downloadedCount || store.downloadsPath() != m_measuredFolder;
    m_figures.downloadedCount = store.downloadedCount();
    Q_EMIT changed();
    if (contentChanged) measureDownloads();
}

QCoro::Task<> StoragePageController::measureDownloads() {
    QPointer<StoragePageController> self(this);
    const quint64 generation = ++m_downloadGeneration;
    const QString folder = OfflineManager::instance().downloadsPath();
    // Recorded before the wait, so store notifications arriving meanwhile don't see a different
    // folder and start the same measurement again.
    m_measuredFolder = folder;
    const qint64 bytes = co_await QtConcurrent::run(&OfflineManager::bytesInFolder, folder);
    // The controller may be gone after the wait, so self is tested before any member is read. With
    // calls 1 and 2 overlapping, call 1 resumes to find the counter at 2 and drops its result,
    // whichever finishes first.
    if (!self || generation != m_downloadGeneration) co_return;
    m_figures.downloadBytes = bytes;
    Q_EMIT changed();
}

QCoro::Task<> StoragePageController::reloadCacheFigures() {
    QPointer<StoragePageController> self(this);
    const quint64 generation = ++m_cacheGeneration;
    const QString folder = AudioFallbackResolver::instance().persistentCacheDir();
    const AudioFallbackResolver::CacheFigures measured =
        co_await QtConcurrent::run(&AudioFallbackResolver::measureCacheFolder, folder);
    if (!self || generation != m_cacheGeneration) co_return;
    m_figures.cacheBytes = measured.bytes;
    m_figures.cacheCount = measured.count;
    Q_EMIT changed();
}

QCoro::Task<> StoragePageController::clearDownloads() {
    // No wait separates this test from setting the flag, so a second request during a clearing
    // ends here.
    if (m_clearingDownloads) co_return;
    QPointer<StoragePageController> self(this);
    m_clearingDownloads = true;
    Q_EMIT changed();
    const bool cleared = co_await OfflineManager::instance().clearAll();
    if (!self) co_return;
    m_clearingDownloads = false;
    Q_EMIT changed();
    Q_EMIT message(clearDownloadsMessage(cleared, english()), cleared);
    // Measured again after a failure too, since the figures should match whatever is left in the
    // folder.
    co_await measureDownloads();
}

QCoro::Task<> StoragePageController::clearCache() {
    if (m_clearingCache) co_return;
    m_clearingCache = true;
    ++m_cacheGeneration;  // a measurement still running would bring back the old figures
    Q_EMIT changed();
    AudioFallbackResolver::instance().clearCache();
    // Zero counts as a known figure, so cacheKnown() becomes true even if the cache was never
    // measured.
    m_figures.cacheBytes = 0;
    m_figures.cacheCount = 0;
    m_clearingCache = false;
    Q_EMIT changed();
    Q_EMIT message(QString::fromUtf8(kCacheClearedMessage), true);
    co_return;
}

QCoro::Task<> StoragePageController::changeFolder() {
    QPointer<StoragePageController> self(this);
    const QString title = english() ? QStringLiteral("Download Location") : QStringLiteral("Папка для сохранения музыки");
    const QStringList chosen = co_await FilePicker::instance().pickFolder(title);
    if (!self) co_return;
    if (chosen.isEmpty() || chosen.first().trimmed().isEmpty()) {
        // An empty choice without a recorded failure is treated as a cancelled picker and stays
        // silent.
        if (!FilePicker::lastFailure().isEmpty())
            Q_EMIT message(english() ? QStringLiteral("Could not open the folder picker")
                                     : QStringLiteral("Не удалось открыть окно выбора папки"),
                           false);
        co_return;
    }
    const QString path = chosen.first();
    // No measurement is started here: when the store's changed() arrives with a different path,
    // onStoreChanged() does it.
    const bool ok = OfflineManager::instance().setCustomDownloadsPath(path);
    Q_EMIT message(folderChangeMessage(ok, path, english()), ok);
}

void StoragePageController::openFolder() {
    const QString path = downloadsPath();
    if (path.isEmpty()) return;
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        Q_EMIT message(english() ? QStringLiteral("Could not open the file manager")
                                 : QStringLiteral("Не удалось открыть файловый менеджер"),
                       false);
}

// These setters don't emit changed() themselves; the page rereads the values when the store's own
// signal comes through onStoreChanged().
void StoragePageController::setAutoDownloadLikes(bool value) { OfflineManager::instance().setAutoDownloadLikes(value); }
void StoragePageController::setAutoDownloadPlaylists(bool value) {
    OfflineManager::instance().setAutoDownloadPlaylists(value);
}
void StoragePageController::setAutoDownloadOnPlay(bool value) { OfflineManager::instance().setAutoDownloadOnPlay(value); }
void StoragePageController::setAutoCacheEnabled(bool value) { OfflineManager::instance().setAutoCacheEnabled(value); }

}  // namespace sorvane
