/*
 * Mirrors the offline store's state for one track and turns a button press into a download or a
 * request to confirm deletion. Each change signal from the store leads to refresh(), which copies
 * the values and signals only when one differs. Deleting takes two steps: press() asks, and
 * confirmDelete() acts.
 */
#include "mini_download_state.h"

#include "core/storage/offline_manager.h"

#include <cmath>

namespace sorvane {

MiniDownloadState::MiniDownloadState(QObject* parent) : MiniDownloadState(&OfflineManager::instance(), parent) {}

MiniDownloadState::MiniDownloadState(OfflineManager* store, QObject* parent)
    : ObservableService(parent), m_store(store) {
    connect(m_store, &OfflineManager::changed, this, &MiniDownloadState::refresh);
}

void MiniDownloadState::setTrack(const Track& track) {
    if (track == m_track) return;
    m_track = track;
    // Sent before refresh(), so a slot run directly by this signal still reads the previous
    // track's download state.
    Q_EMIT trackChanged();
    refresh();
}

void MiniDownloadState::refresh() {
    const QString& id = m_track.id;
    // Without a track id the store is not asked, and the state falls back to not downloaded with
    // progress 0.
    const bool downloaded = !id.isEmpty() && m_store->isDownloaded(id);
    const bool downloading = !id.isEmpty() && m_store->isDownloading(id);
    const double progress = id.isEmpty() ? 0.0 : m_store->getDownloadProgress(id);
    if (downloaded == m_downloaded && downloading == m_downloading && progress == m_progress) return;
    m_downloaded = downloaded;
    m_downloading = downloading;
    m_progress = progress;
    Q_EMIT changed();
}

QString MiniDownloadState::tooltipFor(bool english, bool downloading, bool downloaded, double progress) {
    // A running download takes precedence over a finished one. The percentage is cut, not rounded,
    // so 0.999 shows 99 and 100 appears only at full progress.
    if (downloading) {
        const auto percent = static_cast<qint64>(std::trunc(progress * 100));
        return (english ? QStringLiteral("Downloading %1%") : QStringLiteral("Скачивание %1%")).arg(percent);
    }
    if (downloaded) return english ? QStringLiteral("Downloaded offline") : QStringLiteral("Скачано оффлайн");
    return english ? QStringLiteral("Download track") : QStringLiteral("Скачать трек");
}

QString MiniDownloadState::tooltip(bool english) const {
    return tooltipFor(english, m_downloading, m_downloaded, m_progress);
}

QString MiniDownloadState::confirmTitle(bool english) const {
    return english ? QStringLiteral("Track already downloaded offline") : QStringLiteral("Трек уже скачан оффлайн");
}

QString MiniDownloadState::confirmText(bool english) const {
    if (english)
        return QStringLiteral("Track \"%1\" is saved for offline listening.\nDelete file from device?").arg(m_track.title);
    return QStringLiteral("Трек \"%1\" сохранён для прослушивания без интернета.\nУдалить файл из памяти?").arg(m_track.title);
}

void MiniDownloadState::press() {
    // Presses during a download are ignored, so it is not requested twice.
    if (m_track.id.isEmpty() || m_downloading) return;
    if (m_downloaded) {
        Q_EMIT confirmDeleteRequested();
        return;
    }
    m_store->downloadTrack(m_track);
    Q_EMIT downloadStarted();
}

void MiniDownloadState::confirmDelete() {
    if (m_track.id.isEmpty()) return;
    m_store->deleteTrack(m_track.id);
}

}  // namespace sorvane
