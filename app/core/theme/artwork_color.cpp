/*
 * Maps a track id to a colour whose hue alone depends on the id.
 */
#include "artwork_color.h"

#include <cmath>

namespace sorvane {

quint32 stableTrackIdHash(const QString& trackId) {
    quint32 hash = 2166136261u;
    for (const QChar unit : trackId) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return hash;
}

QColor artworkColorForTrackId(const QString& trackId) {
    // The product stays below 2^40, so the double holds it exactly.
    double hue = std::fmod(static_cast<double>(stableTrackIdHash(trackId)) * 137.5, 360.0);
    if (hue < 0) hue += 360.0;
    return QColor::fromHslF(static_cast<float>(hue / 360.0), 0.75f, 0.6f, 1.0f);
}

}  // namespace sorvane
