#pragma once

#include "core/web_clients/soundcloud_api.h"
#include "core/models/track.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

namespace sorvane {

class HitmoApi;
class SpotifyApi;
class YandexMusicApi;
class YouTubeMusicApi;

// The music services as the recommenders search them.
class WaveCatalog {
public:
    virtual ~WaveCatalog() = default;
    // Tracks of `source` for the text (an artist name, or an artist and a title), at most `limit`.
    virtual QCoro::Task<QList<Track>> search(TrackSource source, QString query, int limit) = 0;
    // What the track's own service relates to it; empty where the service offers nothing of the kind.
    virtual QCoro::Task<QList<Track>> related(Track track, int limit) = 0;
    // Whether related() can answer for tracks of `source`.
    virtual bool hasRelated(TrackSource source) const = 0;
};

// The catalogue over the real service clients. A client that is not set gives nothing.
class ServiceWaveCatalog : public WaveCatalog {
public:
    ServiceWaveCatalog() = default;

    // The SoundCloud client is a plain value the service tree makes anew at every sign-in change.
    void setSoundCloud(std::optional<SoundCloudApi> api) { m_soundCloud = std::move(api); }
    void setYandex(YandexMusicApi* api);
    void setSpotify(SpotifyApi* api);
    void setYouTube(YouTubeMusicApi* api) { m_youTube = api; }
    void setHitmo(HitmoApi* api) { m_hitmo = api; }

    QCoro::Task<QList<Track>> search(TrackSource source, QString query, int limit) override;
    QCoro::Task<QList<Track>> related(Track track, int limit) override;
    bool hasRelated(TrackSource source) const override;

private:
    std::optional<SoundCloudApi> m_soundCloud;
    QPointer<YandexMusicApi> m_yandex;
    QPointer<SpotifyApi> m_spotify;
    YouTubeMusicApi* m_youTube = nullptr;
    HitmoApi* m_hitmo = nullptr;
};

}  // namespace sorvane
