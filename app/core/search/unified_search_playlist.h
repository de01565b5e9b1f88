#pragma once

#include "core/models/soundcloud_playlist.h"
#include "core/models/sorvane_playlist.h"
#include "core/models/track.h"
#include "core/models/track_source.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace sorvane {

class SearchBackend;

// One playlist hit of any service. The loader reads the playlist's tracks through the backend it is
// given when the playlist page opens (the services of that moment, not of the search).
struct UnifiedSearchPlaylist {
    using Loader = std::function<QCoro::Task<TrackList>(SearchBackend&)>;

    QString title;
    QString subtitle;
    QString coverUrl;  // null when none
    qint64 trackCount = 0;
    TrackSource source = TrackSource::soundCloud;
    Loader loader;

    // One object of the Spotify playlist search answer.
    static UnifiedSearchPlaylist fromSpotify(const QJsonObject& map);
    // One object of the Yandex Music playlist search answer.
    static UnifiedSearchPlaylist fromYandex(const QJsonObject& map);
    static UnifiedSearchPlaylist fromSoundCloud(const SoundCloudPlaylist& playlist);
    static UnifiedSearchPlaylist fromSorvane(const SorvanePlaylist& playlist);
};

}  // namespace sorvane
