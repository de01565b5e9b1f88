#pragma once

#include "core/models/soundcloud_track.h"
#include "core/models/soundcloud_user.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace sorvane {

struct SoundCloudPlaylist {
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString artworkUrl MEMBER artworkUrl)
    Q_PROPERTY(qint64 trackCount MEMBER trackCount)
    Q_PROPERTY(sorvane::SoundCloudUser user MEMBER user)

public:
    qint64 id = 0;
    QString title;
    QString description;  // null when none
    QString artworkUrl;   // at 500×500; null when none
    qint64 trackCount = 0;
    SoundCloudUser user;
    QList<SoundCloudTrack> tracks;
    QJsonObject raw;

    // "Untitled Playlist" for a missing title; "track_count", else the number of embedded tracks.
    // Embedded entries that are not full track objects are skipped.
    static std::optional<SoundCloudPlaylist> fromJson(const QJsonObject& json);
};

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::SoundCloudPlaylist)
