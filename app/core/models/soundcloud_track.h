#pragma once

#include "core/models/soundcloud_user.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace sorvane {

// A track as the SoundCloud API returns it. The whole object is kept in `raw` so that the client and
// the player can read what the record does not name (media transcodings, track authorisation).
struct SoundCloudTrack {
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(qint64 duration MEMBER duration)
    Q_PROPERTY(QString artworkUrl MEMBER artworkUrl)
    Q_PROPERTY(QString permalinkUrl MEMBER permalinkUrl)
    Q_PROPERTY(sorvane::SoundCloudUser user MEMBER user)

public:
    qint64 id = 0;
    QString title;
    QString description;   // null when none
    qint64 duration = 0;   // milliseconds
    QString artworkUrl;    // null when none
    QString waveformUrl;
    QString permalinkUrl;
    qint64 likesCount = 0;
    qint64 playbackCount = 0;
    QString genre;
    QDateTime createdAt;
    QString isrc;          // publisher metadata, null when none
    bool userFavorite = false;  // liked by the signed-in user
    SoundCloudUser user;
    QJsonObject raw;

    // std::nullopt when a member has a type that cannot be read.
    static std::optional<SoundCloudTrack> fromJson(const QJsonObject& json);
    // The raw object with the fields above written over it.
    QJsonObject toJson() const;

    bool operator==(const SoundCloudTrack& other) const = default;
};

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::SoundCloudTrack)
