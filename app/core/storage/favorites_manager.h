#pragma once

#include "core/models/soundcloud_track.h"
#include "core/models/track.h"
#include "core/platform/observable_service.h"
#include "core/storage/like_sync_clients.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>

namespace sorvane {

class CollectionFile;

// The liked and disliked tracks. Likes are kept in the order they were made and shown newest first,
// in a file of their own ("sorvane_favorite_tracks_v2.json", see CollectionFile); the disliked ids are
// a setting.
class FavoritesManager : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    static constexpr const char* kLikesKey = "sorvane_favorite_tracks_v2";
    static constexpr const char* kDislikesKey = "sorvane_disliked_tracks_v1";

    explicit FavoritesManager(QObject* parent = nullptr);
    ~FavoritesManager() override;

    static FavoritesManager& instance();
    static void resetInstance();

    QCoro::Task<> init();
    bool isInitialized() const { return m_initialized; }

    Q_INVOKABLE bool isLiked(const QString& id) const;
    Q_INVOKABLE bool isDisliked(const QString& id) const;
    // Newest like first; a new list each call.
    QList<Track> favorites() const;
    int count() const { return static_cast<int>(m_order.size()); }

    // Completes with the new liked state.
    QCoro::Task<bool> toggleLike(Track track, LikeSyncClients clients = {});
    // Completes with the new disliked state.
    QCoro::Task<bool> toggleDislike(Track track, YandexLikeSync* ymApi = nullptr);

    // Adds the service's likes that are not liked yet as the newest likes, in list order.
    void syncWithCloudLikes(QList<SoundCloudTrack> tracks);
    void syncWithUnifiedTracks(QList<Track> tracks);
    // Writes a pending save of the likes now.
    bool flush();

private:
    bool containsLike(const QString& id) const { return m_liked.contains(id); }
    void addLike(Track track);
    void removeLike(const QString& id);
    void saveLikes();
    void saveDislikes();
    void loadLikes();
    void loadDislikes();
    void ensureLoaded();
    CollectionFile& likesFile();

    QHash<QString, Track> m_liked;
    QStringList m_order;  // oldest like first
    QSet<QString> m_disliked;
    bool m_initialized = false;
    std::unique_ptr<CollectionFile> m_likesFile;
};

}  // namespace sorvane
