#pragma once

#include "core/models/track.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace sorvane {

// A public playlist of another service, imported from its link and kept locally. `id` carries a
// prefix of the import's own ("yt_pl:", "dz_pl:", …) so ids of different services never meet.
struct UniversalImportedPlaylist {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString author MEMBER author)
    Q_PROPERTY(QString artworkUrl MEMBER artworkUrl)
    Q_PROPERTY(sorvane::TrackSource source MEMBER source)
    Q_PROPERTY(QString sourceUrl MEMBER sourceUrl)
    Q_PROPERTY(int trackCount READ trackCount)

public:
    QString id;
    QString title;
    QString description;
    QString author;      // null when the page names none
    QString artworkUrl;  // null when none
    TrackSource source = TrackSource::youtube;
    QString sourceUrl;   // the link it was imported from
    QDateTime importedAt;
    QList<Track> tracks;

    int trackCount() const { return static_cast<int>(tracks.size()); }

    static std::optional<UniversalImportedPlaylist> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::UniversalImportedPlaylist)
