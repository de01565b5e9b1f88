#pragma once

#include "core/models/track_source.h"

#include <QObject>

namespace sorvane {

// The gate through which the player, the search screens and the settings ask whether a track
// source may be used. No source is held back at present.
class ExperimentalFeatures : public QObject {
    Q_OBJECT
public:
    static ExperimentalFeatures& instance();

    static bool allowsSource(TrackSource source);
    // For views: a TrackSource member name.
    Q_INVOKABLE bool allowsSourceNamed(const QString& sourceName) const;

private:
    ExperimentalFeatures() = default;
};

}  // namespace sorvane
