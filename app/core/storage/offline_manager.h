#pragma once

#include "core/models/download_task.h"
#include "core/models/track.h"
#include "core/platform/http_client.h"
#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace sorvane {

// A playable address for a download, with the request headers its service wants.
struct OfflineStream {
    QString url;
    HttpHeaders headers;
};

// Stream resolution lives with the player; the offline store asks it through this.
class OfflineStreamResolver {
public:
    virtual ~OfflineStreamResolver() = default;
    // std::nullopt when the track has no stream.
    virtual QCoro::Task<std::optional<OfflineStream>> resolveForDownload(const Track& track) = 0;
};

// Offline downloads: one folder holding "manifest.json" and, per track, "<file-safe id>.<ext>" with an
// optional "<file-safe id>.jpg" cover. Downloads stream into "<name>.part" and are renamed when whole;
// every failure removes the partial file. What arrived is checked before it counts: an HLS playlist is
// fetched segment by segment into one file, a web page or a JSON answer is a failed download, and the
// file is named by the container its first bytes show (the content type and address only when they
// show none).
//
// manifest.json, version 1 (written atomically):
//   {"version": 1, "tracks": [{"id": "<track id>", "file": "<audio file name>",
//                              "artwork": "<cover file name>" | null, "size": <bytes>,
//                              "addedAt": "<ISO 8601>", "track": {<Track JSON>}}, …]}
// File names are plain names inside the folder; oldest download first.
class OfflineManager : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(int activeDownloadsCount READ activeDownloadsCount NOTIFY changed)
    Q_PROPERTY(int downloadedCount READ downloadedCount NOTIFY changed)
    Q_PROPERTY(QString downloadsPath READ downloadsPath NOTIFY changed)

public:
    static constexpr const char* kCustomPathKey = "sorvane_custom_downloads_path_v1";
    static constexpr const char* kAutoLikesKey = "sorvane_auto_download_likes";
    static constexpr const char* kAutoPlaylistsKey = "sorvane_auto_download_playlists";
    static constexpr const char* kAutoOnPlayKey = "sorvane_auto_download_on_play";
    static constexpr const char* kAutoCacheKey = "sorvane_auto_cache_played_tracks";
    static constexpr int kDefaultStallTimeoutMs = 30000;

    explicit OfflineManager(QObject* parent = nullptr);
    ~OfflineManager() override;

    static OfflineManager& instance();
    static void resetInstance();

    QCoro::Task<> init();

    void setStreamResolver(std::shared_ptr<OfflineStreamResolver> resolver) { m_resolver = std::move(resolver); }
    // A transfer that receives nothing for this long ends as failed.
    void setStallTimeoutMs(int ms) { m_stallTimeoutMs = ms; }

    // Letters, digits, '.', '-' and '_' kept, everything else '_'; no leading dots; at most 150 units.
    static QString fileSafeId(const QString& id);

    Q_INVOKABLE bool isDownloaded(const QString& id) const;
    Q_INVOKABLE bool isDownloading(const QString& id) const;
    Q_INVOKABLE double getDownloadProgress(const QString& id) const;
    int activeDownloadsCount() const { return static_cast<int>(m_inProgress.size()); }
    // The stored audio file of a downloaded track, empty when none.
    QString offlineFilePath(const QString& id) const;

    QList<DownloadTask> queue() const { return m_queue; }
    QList<Track> downloadedTracks() const;
    int downloadedCount() const { return static_cast<int>(m_manifest.size()); }
    qint64 totalBytes() const;
    // What totalBytes() counts, for a folder given by path (callable off the UI thread).
    static qint64 bytesInFolder(const QString& folder);
    QString downloadsPath() const { return m_folder; }
    bool setCustomDownloadsPath(const QString& path);

    bool autoDownloadLikes() const { return m_autoLikes; }
    bool autoDownloadPlaylists() const { return m_autoPlaylists; }
    bool autoDownloadOnPlay() const { return m_autoOnPlay; }
    bool autoCacheEnabled() const { return m_autoCache; }
    void setAutoDownloadLikes(bool value);
    void setAutoDownloadPlaylists(bool value);
    void setAutoDownloadOnPlay(bool value);
    void setAutoCacheEnabled(bool value);

    // Completes with true when the file is stored. `streamUrl` (with `headers`) skips stream resolution.
    QCoro::Task<bool> downloadTrack(Track track, QString streamUrl = {}, HttpHeaders headers = {});
    // Completes with false when a file of the track stays on disk or the manifest was not saved.
    QCoro::Task<bool> deleteTrack(QString id);
    // Completes with false when a track's files or the emptied manifest could not be removed or
    // written (what could be deleted is gone either way).
    QCoro::Task<bool> clearAll();

    // One playlist job at a time; a start while one runs does nothing.
    QCoro::Task<> downloadPlaylist(QList<Track> tracks, QString playlistId);
    bool isPlaylistDownloading(const QString& playlistId) const;
    // A playlist job of any id is running (a new one would be ignored).
    bool isAnyPlaylistDownloading() const { return m_playlistRunning; }
    bool isPlaylistFullyDownloaded(const QList<Track>& tracks) const;
    int playlistDoneCount() const { return m_playlistDone; }
    void cancelPlaylistDownload();

    void cancelTask(const QString& id);
    // Each answers how many tasks it cancelled or removed.
    int cancelAllDownloads();
    int clearFinishedTasks();
    // A failed or cancelled task is dropped and its track downloaded again as a new task at the head
    // of the queue; false when the task is not finished that way.
    bool retryTask(const QString& id);

private:
    struct Entry {
        QString id;
        QString file;
        QString artwork;
        qint64 size = 0;
        QDateTime addedAt;
        Track track;
    };
    struct TransferResult {
        bool ok = false;
        bool cancelled = false;
        QString error;
        QString contentType;
        QUrl finalUrl;  // after redirects
    };

    QString defaultFolder() const;
    void loadSettings();
    bool loadManifest();
    bool saveManifest();
    QString pathInFolder(const QString& name) const;
    const Entry* findEntry(const QString& id) const;
    QString legacyAudioFile(const QString& id) const;
    DownloadTask* findTask(const QString& id);
    void setProgress(const QString& key, double progress);
    void setAutoFlag(bool& flag, const char* key, bool value);
    QCoro::Task<TransferResult> transfer(QUrl url, HttpHeaders headers, QString partPath, QString progressKey,
                                         std::shared_ptr<DownloadCancelToken> token, bool append = false,
                                         double progressFrom = 0.2, double progressSpan = 0.74, int redirectsLeft = 8);
    // Replaces the playlist in `partPath` by its segments, fetched in order into the same file.
    QCoro::Task<TransferResult> transferHls(QUrl playlistUrl, HttpHeaders headers, QString partPath,
                                            QString progressKey, std::shared_ptr<DownloadCancelToken> token);
    QCoro::Task<QString> downloadArtwork(const Track& track, const QString& baseName);

    QNetworkAccessManager* m_client = nullptr;
    std::shared_ptr<OfflineStreamResolver> m_resolver;
    int m_stallTimeoutMs = kDefaultStallTimeoutMs;
    QString m_folder;
    QList<Entry> m_manifest;  // oldest first
    QList<DownloadTask> m_queue;  // newest first
    QSet<QString> m_inProgress;   // file-safe ids
    QHash<QString, double> m_progress;
    bool m_autoLikes = false;
    bool m_autoPlaylists = false;
    bool m_autoOnPlay = false;
    bool m_autoCache = false;
    bool m_playlistRunning = false;
    QString m_playlistId;
    int m_playlistDone = 0;
    bool m_initialized = false;
};

}  // namespace sorvane
