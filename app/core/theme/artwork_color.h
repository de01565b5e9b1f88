#pragma once

#include <QColor>
#include <QString>

namespace sorvane {

// The artwork colour of a track: a hue spread by the golden angle over a fixed hash of the id, at
// saturation 0.75 and lightness 0.6.
QColor artworkColorForTrackId(const QString& trackId);
// The hash behind it: FNV-1a over the id's UTF-16 units, the same in every process.
quint32 stableTrackIdHash(const QString& trackId);

}  // namespace sorvane
