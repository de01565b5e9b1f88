#pragma once

#include "core/models/sorvane_playlist.h"
#include "core/models/track.h"
#include "core/platform/http_client.h"
#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace sorvane {

class OfflineManager;

// What the product's audio storage holds of a set of digests.
struct StorageCheckResult {
    QSet<QString> existing;
    QSet<QString> missing;
};

// The user's playlists on the product's web service ("cloud playlists") and the playlists kept only on
// this computer ("offline playlists"), with their track membership and the upload of local audio to
// the product's storage. Every address comes from SorvaneApiConfig at the moment of the request and the
// bearer token from SorvaneAccountService. No operation throws: network, reply, file and storage
// failures give the operation's failure value (none, false, an empty list) and a log line.
//
// Stored here:
//   "sorvane_offline_playlists_v1"   the offline playlists as one JSON array (newest first)
//   "sorvane_pl_sigs_<playlist id>"  per playlist, the track signatures that answer membership before
//                                    the playlist's tracks are loaded ("/" and "%" in the id escaped)
class SorvanePlaylistService : public sorvane::ObservableService {
    Q_OBJECT
    // For views: playlists as SorvanePlaylist gadgets (offline ones first).
    Q_PROPERTY(QVariantList myPlaylists READ myPlaylistsValue NOTIFY changed)
    Q_PROPERTY(QVariantList publicPlaylists READ publicPlaylistsValue NOTIFY changed)
    Q_PROPERTY(QVariantList searchResults READ searchResultsValue NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)

public:
    static constexpr const char* kOfflineKey = "sorvane_offline_playlists_v1";
    static constexpr const char* kSignaturePrefix = "sorvane_pl_sigs_";

    static constexpr int kListTimeoutMs = 10000;
    static constexpr int kSearchTimeoutMs = 8000;
    static constexpr int kAddTracksTimeoutMs = 30000;
    static constexpr int kStorageCheckTimeoutMs = 15000;
    static constexpr int kUploadTimeoutMs = 180000;

    // A status text and a fraction from 0 to 1; called synchronously, at most once per step.
    using ProgressCallback = std::function<void(const QString& status, double fraction)>;

    static SorvanePlaylistService& instance();
    // Drops the process-wide instance (a restart in tests); nothing of it may still be running.
    static void resetInstance();

    // The offline manager whose auto-download setting applies to tracks added to cloud playlists;
    // OfflineManager::instance() when none is set.
    void setOfflineManager(OfflineManager* manager) { m_offline = manager; }

    // Loads the signature sets and the offline playlists, then (signed in) the account's playlists and
    // the community's public ones.
    QCoro::Task<> init();

    // Copies: all offline playlists, then all server playlists.
    QList<SorvanePlaylist> myPlaylists() const;
    QList<SorvanePlaylist> offlinePlaylists() const { return m_offlinePlaylists; }
    QList<SorvanePlaylist> serverPlaylists() const { return m_myPlaylists; }
    QList<SorvanePlaylist> publicPlaylists() const { return m_publicPlaylists; }
    QList<SorvanePlaylist> searchResults() const { return m_searchResults; }
    // One own playlist (offline or server) by id, as last loaded.
    std::optional<SorvanePlaylist> playlist(const QString& id) const;
    bool isOfflinePlaylist(const QString& id) const;
    const std::optional<QString>& error() const { return m_error; }

    QVariantList myPlaylistsValue() const;
    QVariantList publicPlaylistsValue() const;
    QVariantList searchResultsValue() const;
    QString errorText() const { return m_error.value_or(QString()); }

    QCoro::Task<> fetchPublicPlaylists();
    // Empty for a blank query (clearing the results, nothing sent) and on failure (results kept).
    QCoro::Task<QList<SorvanePlaylist>> searchPlaylists(QString query);
    // An offline playlist at once; else the server's copy with its tracks, or none.
    QCoro::Task<std::optional<SorvanePlaylist>> getPlaylistDetails(QString id);
    QCoro::Task<> fetchMyPlaylists();
    QCoro::Task<std::optional<SorvanePlaylist>> createPlaylist(QString title, std::optional<QString> description,
                                                               std::optional<QString> coverUrl, bool isPublic);
    QCoro::Task<SorvanePlaylist> createOfflinePlaylist(QString title, std::optional<QString> description,
                                                       std::optional<QString> coverUrl,
                                                       QList<Track> initialTracks = {});
    // Values left as none stay as they are. The public flag is ignored for an offline playlist.
    QCoro::Task<bool> updatePlaylist(QString id, std::optional<QString> coverUrl,
                                     std::optional<QString> title = std::nullopt,
                                     std::optional<QString> description = std::nullopt,
                                     std::optional<bool> isPublic = std::nullopt);
    QCoro::Task<bool> deletePlaylist(QString id);
    // A public cloud playlist made of the streaming tracks of another playlist (local files left out).
    QCoro::Task<std::optional<SorvanePlaylist>> publishPlaylistToSorvane(QString title,
                                                                         std::optional<QString> description,
                                                                         std::optional<QString> coverUrl,
                                                                         QList<Track> tracks);

    // ---- membership
    // Offline playlists take any track (duplicates skipped); cloud playlists refuse local files.
    QCoro::Task<bool> addTracksToPlaylist(QString playlistId, QList<Track> tracks, ProgressCallback onProgress = {});
    QCoro::Task<bool> removeTrackFromPlaylistByTrack(QString playlistId, Track track);
    // Synchronous, in memory only: the playlists' track lists, then the stored signature sets.
    bool isTrackInPlaylist(const QString& playlistId, const Track& track) const;
    bool isTrackInAnyPlaylist(const Track& track) const;
    // The same for views (a Track or a map of its fields).
    Q_INVOKABLE bool isInPlaylist(const QString& playlistId, const QVariant& track) const;
    Q_INVOKABLE bool isInAnyPlaylist(const QVariant& track) const;

    // ---- audio storage
    // Lower-case hexadecimal SHA-256 of the file's bytes, read as a stream off the UI thread; none when
    // the file cannot be read.
    static QCoro::Task<std::optional<QString>> calculateFileSha256(QString filePath);
    QCoro::Task<StorageCheckResult> checkStorageHashes(QStringList hashes);
    // The cloud audio address of the uploaded file, or none. `onProgress` gets the share of the file sent.
    QCoro::Task<std::optional<QString>> uploadLocalAudioFile(QString filePath, QString hash,
                                                             std::function<void(double)> onProgress = {});
    // Local files of `tracks` put into the storage (hashed, checked, uploaded when missing) and taken
    // into the cloud playlist as copies that play from the storage; the other tracks go as they are.
    // Nothing is added unless every file made it.
    QCoro::Task<bool> uploadAndAddTracksToPlaylist(QString playlistId, QList<Track> tracks,
                                                   ProgressCallback onProgress = {});

    // ---- helpers shared with views and tests
    // "id:…", "src:<source>:…", "meta:<title>:::<artist>" — up to three.
    static QStringList extractSignatures(const Track& track);
    // A file on this computer: source local, or a source id that is not an address and names a file.
    static bool isLocalFile(const Track& track);
    // The copy of a local track that a cloud playlist keeps once its file is in the storage.
    static Track cloudCopy(const Track& track, const QString& hash, const QString& cloudAudioUrl);
    // The settings key of a playlist's signature set, and the id back from a key.
    static QString signatureKey(const QString& playlistId);
    static std::optional<QString> playlistIdFromSignatureKey(const QString& key);

private:
    SorvanePlaylistService();

    SorvanePlaylist* findOffline(const QString& id);
    const SorvanePlaylist* findOffline(const QString& id) const;
    void loadTrackSignaturesFromStorage();
    void loadOfflinePlaylistsFromStorage();
    bool saveOfflinePlaylistsToStorage();
    void saveTrackSignatures(const QString& playlistId);
    void addSignatures(const QString& playlistId, const QList<Track>& tracks);
    void replaceSignatures(const QString& playlistId, const QList<Track>& tracks);
    void removeSignatures(const QString& playlistId, const QList<Track>& tracks);
    // Covers picked from a file for a server playlist stay on this computer and are shown in its place.
    void applyLocalCover(SorvanePlaylist& playlist) const;
    void applyLocalCovers(QList<SorvanePlaylist>& list) const;
    void setLocalCover(const QString& playlistId, const std::optional<QString>& path);
    // The first track of a loaded server playlist that stands for `track`.
    std::optional<Track> cachedMatch(const QString& playlistId, const Track& track) const;
    void replaceLoaded(const SorvanePlaylist& playlist);
    HttpHeaders headers(const QUrl& url) const;
    bool hasToken() const;
    QCoro::Task<HttpResponse> send(QByteArray method, QUrl url, QByteArray body, int timeoutMs, bool needsToken);
    static QUrl playlistUrl(const QString& suffix, const QList<QPair<QString, QString>>& query = {});
    void setError(std::optional<QString> text) { m_error = std::move(text); }
    OfflineManager& offline() const;

    QNetworkAccessManager* m_client;
    OfflineManager* m_offline = nullptr;
    QList<SorvanePlaylist> m_offlinePlaylists;
    QList<SorvanePlaylist> m_myPlaylists;
    QList<SorvanePlaylist> m_publicPlaylists;
    QList<SorvanePlaylist> m_searchResults;
    // Per playlist id, its signatures in insertion order.
    QHash<QString, QStringList> m_trackSignatures;
    QHash<QString, QString> m_localCovers;
    std::optional<QString> m_error;
};

}  // namespace sorvane
