/*
 * Carries the fields of a lyrics query and folds them into one text identity, where title and
 * artist are compared lower-cased and trimmed.
 */
#include "track_query.h"

#include "core/lyrics/algorithms/ecma_text.h"

#include <utility>

namespace sorvane {

TrackQuery::TrackQuery(QString title, QString artist, qint64 durationMs, std::optional<QString> description,
                       std::optional<QString> spotifyId, std::optional<QString> isrc)
    : title(std::move(title)),
      artist(std::move(artist)),
      durationMs(durationMs),
      description(std::move(description)),
      spotifyId(std::move(spotifyId)),
      isrc(std::move(isrc)) {}

QString TrackQuery::cacheKey() const {
    // The Spotify id goes before the ISRC; with neither, the key ends in a bare bar, as in
    // "song|artist|180000|".
    const QString id = spotifyId ? *spotifyId : isrc ? *isrc : QString();
    return trimText(title.toLower()) + QLatin1Char('|') + trimText(artist.toLower()) + QLatin1Char('|') +
           QString::number(durationMs) + QLatin1Char('|') + id;
}

}  // namespace sorvane
