#pragma once

#include <QString>

#include <optional>

namespace sorvane {

// What a lyrics lookup asks for: built by the lyrics service from the playing track and handed, as
// a value, to every provider, the cleaner and the matcher.
struct TrackQuery {
    QString title;
    QString artist;            // may be empty
    qint64 durationMs = 0;     // 0 or less: unknown
    std::optional<QString> description;  // the SoundCloud description, for SoundCloud tracks
    std::optional<QString> spotifyId;    // only for tracks whose source is Spotify
    std::optional<QString> isrc;

    TrackQuery() = default;
    TrackQuery(QString title, QString artist, qint64 durationMs, std::optional<QString> description = std::nullopt,
               std::optional<QString> spotifyId = std::nullopt, std::optional<QString> isrc = std::nullopt);

    // "title|artist|duration|id": the identity of a query and the key of the lyrics cache.
    QString cacheKey() const;
    bool operator==(const TrackQuery&) const = default;
};

}  // namespace sorvane
