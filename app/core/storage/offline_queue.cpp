// The offline manager: the download queue and playlist downloads.
#include "core/storage/offline_manager.h"

#include <QDebug>
#include <QPointer>

#include <memory>

namespace sorvane {

// Ids match in either form, the file-safe trackId or the track's own id, so callers may pass
// whichever they hold. The pointer leads into m_queue and is good only until the queue is next
// changed; nullptr means no match.
DownloadTask* OfflineManager::findTask(const QString& id)
{
    for (DownloadTask& task : m_queue) {
        if (task.trackId == id || task.track.id == id)
            return &task;
    }
    return nullptr;
}

void OfflineManager::setProgress(const QString& key, double progress)
{
    m_progress.insert(key, progress);
    for (DownloadTask& task : m_queue) {
        if (task.trackId == key || fileSafeId(task.track.id) == key) {
            task.progress = progress;
            break;
        }
    }
    Q_EMIT changed();
}

// Tracks and id are taken by value because the coroutine can outlive the caller's arguments. One
// playlist runs at a time: a call made meanwhile returns at once and queues nothing.
QCoro::Task<> OfflineManager::downloadPlaylist(QList<Track> tracks, QString playlistId)
{
    if (m_playlistRunning)
        co_return;
    m_playlistRunning = true;
    m_playlistId = playlistId;
    QList<Track> pending;
    for (const Track& track : tracks) {
        if (!isDownloaded(track.id))
            pending.append(track);
    }
    m_playlistDone = 0;
    for (const Track& track : std::as_const(pending)) {
        const QString safe = fileSafeId(track.id);
        if (DownloadTask* existing = findTask(safe) ? findTask(safe) : findTask(track.id)) {
            // A cancelled or failed task starts again; a queued or running one is left to run.
            if (existing->status == DownloadTaskStatus::cancelled || existing->status == DownloadTaskStatus::failed
                || existing->status == DownloadTaskStatus::completed) {
                existing->status = DownloadTaskStatus::queued;
                existing->progress = 0;
                existing->error.clear();
                // transfer() ends as cancelled when its token is cancelled, so a restarted task
                // needs a fresh one.
                existing->cancelToken = std::make_shared<DownloadCancelToken>();
            }
            continue;
        }
        DownloadTask task;
        task.track = track;
        task.trackId = safe;
        task.status = DownloadTaskStatus::queued;
        // Prepending puts later tracks in front: A, B, C stand in the queue as C, B, A, while the
        // loop below still downloads A first.
        m_queue.prepend(task);
    }
    Q_EMIT changed();

    // The manager may be destroyed while a download is awaited; self shows this before a member is
    // touched again.
    QPointer<OfflineManager> self(this);
    for (const Track& track : std::as_const(pending)) {
        // cancelPlaylistDownload() takes effect here, between tracks; the one in transfer runs on.
        // The id is compared too, so a loop left from an earlier playlist stops once a different
        // one has started.
        if (!m_playlistRunning || m_playlistId != playlistId)
            break;
        if (DownloadTask* task = findTask(fileSafeId(track.id)); task && task->status == DownloadTaskStatus::cancelled)
            continue;
        co_await downloadTrack(track);
        if (!self)
            co_return;
        ++m_playlistDone;
        Q_EMIT changed();
    }
    // After a cancel these fields may already belong to another playlist, which this run must not
    // clear.
    if (m_playlistId == playlistId) {
        m_playlistRunning = false;
        m_playlistId.clear();
    }
    Q_EMIT changed();
}

bool OfflineManager::isPlaylistDownloading(const QString& playlistId) const
{
    return m_playlistRunning && m_playlistId == playlistId;
}

bool OfflineManager::isPlaylistFullyDownloaded(const QList<Track>& tracks) const
{
    // all_of() is true for an empty range, so an empty playlist would otherwise count as
    // downloaded.
    if (tracks.isEmpty())
        return false;
    return std::all_of(tracks.cbegin(), tracks.cend(), [this](const Track& t) { return isDownloaded(t.id); });
}

void OfflineManager::cancelPlaylistDownload()
{
    m_playlistRunning = false;
    m_playlistId.clear();
    Q_EMIT changed();
}

void OfflineManager::cancelTask(const QString& id)
{
    for (DownloadTask& task : m_queue) {
        if (task.trackId == id || task.track.id == id) {
            task.cancelToken->cancel();
            task.status = DownloadTaskStatus::cancelled;
            // The caller may have passed the track's own id, while progress is kept under the
            // file-safe one, so both forms are removed.
            m_inProgress.remove(task.trackId);
            m_progress.remove(task.trackId);
            break;
        }
    }
    m_inProgress.remove(id);
    m_progress.remove(id);
    Q_EMIT changed();
}

int OfflineManager::cancelAllDownloads()
{
    // Cleared before the tokens are cancelled, so that a playlist loop woken by an ended transfer
    // stops instead of taking its next track.
    m_playlistRunning = false;
    m_playlistId.clear();
    int cancelled = 0;
    for (DownloadTask& task : m_queue) {
        if (task.status == DownloadTaskStatus::queued || task.status == DownloadTaskStatus::downloading) {
            task.cancelToken->cancel();
            task.status = DownloadTaskStatus::cancelled;
            ++cancelled;
        }
    }
    m_inProgress.clear();
    m_progress.clear();
    qDebug().noquote() << "[OfflineManager] Cancelled " + QString::number(cancelled) + " downloads";
    Q_EMIT changed();
    return cancelled;
}

int OfflineManager::clearFinishedTasks()
{
    const auto removed = m_queue.removeIf([](const DownloadTask& task) {
        return task.status == DownloadTaskStatus::completed || task.status == DownloadTaskStatus::failed
            || task.status == DownloadTaskStatus::cancelled;
    });
    Q_EMIT changed();
    return static_cast<int>(removed);
}

bool OfflineManager::retryTask(const QString& id)
{
    const qsizetype at = [&] {
        for (qsizetype i = 0; i < m_queue.size(); ++i)
            if (m_queue[i].trackId == id || m_queue[i].track.id == id)
                return i;
        return qsizetype(-1);
    }();
    if (at < 0)
        return false;
    const DownloadTaskStatus status = m_queue[at].status;
    if (status != DownloadTaskStatus::failed && status != DownloadTaskStatus::cancelled)
        return false;
    // A copy, because removeAt() destroys the entry it comes from.
    const Track track = m_queue[at].track;
    m_queue.removeAt(at);
    downloadTrack(track);
    // True means that a retry was started, not that it succeeded.
    return true;
}

}  // namespace sorvane
