/*
 * Turns a value from a view into a Track, trying the exact gadget type first and a map of fields
 * second.
 */
#include "track_value.h"

#include <QVariantMap>

namespace sorvane {

std::optional<Track> trackFromValue(const QVariant& value) {
    // canConvert alone would also accept types that merely convert to Track.
    if (value.canConvert<Track>() && value.metaType() == QMetaType::fromType<Track>()) return value.value<Track>();
    const QVariantMap map = value.toMap();
    if (map.isEmpty()) return std::nullopt;
    Track t;
    t.id = map.value(QStringLiteral("id")).toString();
    t.sourceId = map.value(QStringLiteral("sourceId")).toString();
    // A missing key reads as 0 here, and as empty text above.
    t.source = static_cast<TrackSource>(map.value(QStringLiteral("source")).toInt());
    t.title = map.value(QStringLiteral("title")).toString();
    t.artist = map.value(QStringLiteral("artist")).toString();
    t.duration = map.value(QStringLiteral("duration")).toLongLong();
    t.artworkUrl = map.value(QStringLiteral("artworkUrl")).toString();
    t.extra = map.value(QStringLiteral("extra")).toMap();
    return t;
}

}  // namespace sorvane
