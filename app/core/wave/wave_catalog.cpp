/*
 * Sends a search or a related-tracks request to the client of the matching service and gives the
 * answer back as a list of Track. Blank input, a limit below 1 or a client that is not set ends in
 * an empty list before any request is made. SoundCloud results are converted one by one, while the
 * other clients already return Track.
 */
#include "wave_catalog.h"

#include "core/web_clients/hitmo_api.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/web_clients/youtube_music_api.h"

namespace sorvane {

// The member is a QPointer, so the null test before each call also covers a client deleted in the
// meantime.
void ServiceWaveCatalog::setYandex(YandexMusicApi* api) { m_yandex = api; }
void ServiceWaveCatalog::setSpotify(SpotifyApi* api) { m_spotify = api; }

QCoro::Task<QList<Track>> ServiceWaveCatalog::search(TrackSource source, QString query, int limit) {
    query = query.trimmed();
    if (query.isEmpty() || limit <= 0) co_return {};
    switch (source) {
    case TrackSource::soundCloud: {
        if (!m_soundCloud) co_return {};
        // The coroutine works on its own copy, because setSoundCloud() may replace or clear the
        // member while the request is pending.
        const SoundCloudApi api = *m_soundCloud;
        const QList<SoundCloudTrack> found = co_await api.searchTracks(query, limit);
        QList<Track> tracks;
        for (const SoundCloudTrack& t : found) tracks.append(Track::fromSoundCloud(t));
        co_return tracks;
    }
    case TrackSource::yandex:
        if (!m_yandex) co_return {};
        co_return co_await m_yandex->searchTracks(query, limit);
    case TrackSource::spotify:
        if (!m_spotify) co_return {};
        co_return co_await m_spotify->searchTracks(query, limit);
    case TrackSource::youtube:
        if (!m_youTube) co_return {};
        co_return co_await m_youTube->searchTracks(query, limit);
    case TrackSource::hitmo:
        if (!m_hitmo) co_return {};
        co_return co_await m_hitmo->searchTracks(query, limit);
    default:
        co_return {};
    }
}

bool ServiceWaveCatalog::hasRelated(TrackSource source) const {
    // Must name the same sources as the branches of related(), or callers would ask in vain or not
    // at all.
    return (source == TrackSource::soundCloud && m_soundCloud) || (source == TrackSource::youtube && m_youTube);
}

QCoro::Task<QList<Track>> ServiceWaveCatalog::related(Track track, int limit) {
    if (limit <= 0 || track.sourceId.isEmpty()) co_return {};
    if (track.source == TrackSource::soundCloud && m_soundCloud) {
        bool ok = false;
        const qint64 id = track.sourceId.toLongLong(&ok);
        // The id is kept as text but requested as a number: "abc", "0" or a value beyond 64 bits
        // gives an empty list.
        if (!ok || id <= 0) co_return {};
        const SoundCloudApi api = *m_soundCloud;
        const QList<SoundCloudTrack> found = co_await api.getRelatedTracks(id, limit);
        QList<Track> tracks;
        for (const SoundCloudTrack& t : found) tracks.append(Track::fromSoundCloud(t));
        co_return tracks;
    }
    if (track.source == TrackSource::youtube && m_youTube) co_return co_await m_youTube->getRelatedTracks(track.sourceId, limit);
    co_return {};
}

}  // namespace sorvane
