#pragma once

#include "core/models/soundcloud_user.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace sorvane {

// One timed comment on a SoundCloud track.
struct SoundCloudComment {
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString body MEMBER body)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt)
    Q_PROPERTY(QString formattedTimestamp READ formattedTimestampText)
    Q_PROPERTY(QString timeAgo READ timeAgoNow)

public:
    qint64 id = 0;
    QString body;                     // empty when absent
    QDateTime createdAt;              // invalid when absent
    std::optional<qint64> timestamp;  // milliseconds into the track
    std::optional<SoundCloudUser> user;

    static std::optional<SoundCloudComment> fromJson(const QJsonObject& json);

    // "m:ss"; std::nullopt without a timestamp above zero.
    std::optional<QString> formattedTimestamp() const;
    QString formattedTimestampText() const { return formattedTimestamp().value_or(QString()); }
    // "только что", "5 мин назад", … from the time elapsed until `now` (both in UTC).
    QString timeAgo(const QDateTime& now) const;
    QString timeAgoNow() const { return timeAgo(QDateTime::currentDateTimeUtc()); }
};

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::SoundCloudComment)
