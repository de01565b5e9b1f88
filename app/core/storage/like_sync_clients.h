#pragma once

#include <QCoroTask>
#include <QString>

namespace sorvane {

// What the stores need of the music service clients to mirror a like or a dislike to the track's own
// service. The clients implement these; a store given no client keeps the change local. Each call
// completes with false (or throws) when the service refused or could not be reached.
class SoundCloudLikeSync {
public:
    virtual ~SoundCloudLikeSync() = default;
    virtual QCoro::Task<bool> setTrackLiked(qint64 trackId, bool liked) = 0;
};

class YandexLikeSync {
public:
    virtual ~YandexLikeSync() = default;
    virtual QCoro::Task<bool> setTrackLiked(const QString& trackId, bool liked) = 0;
    virtual QCoro::Task<bool> setTrackDisliked(const QString& trackId, bool disliked) = 0;
};

class SpotifyLikeSync {
public:
    virtual ~SpotifyLikeSync() = default;
    virtual QCoro::Task<bool> setTrackSaved(const QString& trackId, bool saved) = 0;
};

// The named clients of FavoritesManager::toggleLike; any may be absent.
struct LikeSyncClients {
    SoundCloudLikeSync* scApi = nullptr;
    YandexLikeSync* ymApi = nullptr;
    SpotifyLikeSync* spApi = nullptr;
};

}  // namespace sorvane
