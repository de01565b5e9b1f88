#pragma once

#include "core/models/track_source.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace sorvane {

// The artist and user record of every service, not only SoundCloud (`source` tells which).
struct SoundCloudUser {
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString username MEMBER username)
    Q_PROPERTY(QString avatarUrl MEMBER avatarUrl)
    Q_PROPERTY(QString permalinkUrl MEMBER permalinkUrl)
    Q_PROPERTY(QVariant followersCount READ followersCountValue)
    Q_PROPERTY(bool verified MEMBER verified)
    Q_PROPERTY(sorvane::TrackSource source MEMBER source)
    Q_PROPERTY(QString sourceDisplayName READ sourceDisplayName)

public:
    qint64 id = 0;
    QString username;
    QString avatarUrl;     // null when the record had none
    QString permalinkUrl;  // profile address
    std::optional<qint64> followersCount;
    bool verified = false;
    TrackSource source = TrackSource::soundCloud;

    SoundCloudUser() = default;
    SoundCloudUser(qint64 id, QString username, QString avatarUrl = {}, QString permalinkUrl = {},
                   TrackSource source = TrackSource::soundCloud)
        : id(id), username(std::move(username)), avatarUrl(std::move(avatarUrl)),
          permalinkUrl(std::move(permalinkUrl)), source(source)
    {
    }

    QVariant followersCountValue() const { return followersCount ? QVariant(*followersCount) : QVariant(); }
    QString sourceDisplayName() const { return TrackSourceExtension::displayName(source); }

    // The SoundCloud API's user object (and our own stored form, which adds "source"). "Unknown Artist"
    // stands in for a missing name; SoundCloud's "-large" avatars are read at 500×500. std::nullopt
    // when a member has a type that cannot be read.
    static std::optional<SoundCloudUser> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    bool operator==(const SoundCloudUser& other) const = default;
};

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::SoundCloudUser)
