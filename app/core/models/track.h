#pragma once

#include "core/models/soundcloud_track.h"
#include "core/models/soundcloud_user.h"
#include "core/models/track_source.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace sorvane {

// The one track record of the whole application. Ids are a service prefix, a colon and the service's
// own id ("sc:", "ym:", "sp:", "hitmo:", "youtube:", "local:"); the service's own id is `sourceId`
// (for a local track the file path). Texts that may be "none" are null QStrings.
struct Track {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString sourceId MEMBER sourceId)
    Q_PROPERTY(sorvane::TrackSource source MEMBER source)
    Q_PROPERTY(QString sourceDisplayName READ sourceDisplayName)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString artist MEMBER artist)
    Q_PROPERTY(QString album MEMBER album)
    Q_PROPERTY(qint64 duration MEMBER duration)
    Q_PROPERTY(QString formattedDuration READ formattedDuration)
    Q_PROPERTY(QString isrc MEMBER isrc)
    Q_PROPERTY(QString artworkUrl MEMBER artworkUrl)
    Q_PROPERTY(QString highResArtworkUrl READ highResArtworkUrl)
    Q_PROPERTY(QString waveformUrl MEMBER waveformUrl)
    Q_PROPERTY(QString permalinkUrl MEMBER permalinkUrl)
    Q_PROPERTY(qint64 likesCount MEMBER likesCount)
    Q_PROPERTY(qint64 playbackCount MEMBER playbackCount)
    Q_PROPERTY(QString genre MEMBER genre)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt)
    Q_PROPERTY(bool isLiked MEMBER isLiked)
    Q_PROPERTY(bool isExplicit MEMBER isExplicit)
    Q_PROPERTY(QVariantMap extra MEMBER extra)
    Q_PROPERTY(sorvane::SoundCloudUser user READ user)

public:
    QString id;
    QString sourceId;
    TrackSource source = TrackSource::soundCloud;
    QString title;
    QString artist;
    QString album;        // null when none
    qint64 duration = 0;  // whole milliseconds
    QString isrc;         // null when none
    QString artworkUrl;   // as the service gave it, unresolved; null when none
    QString waveformUrl;
    QString permalinkUrl;
    qint64 likesCount = 0;
    qint64 playbackCount = 0;
    QString genre;
    QDateTime createdAt;
    bool isLiked = false;
    bool isExplicit = false;
    // The SoundCloud record the track was made from, when it was.
    std::shared_ptr<const SoundCloudTrack> soundCloudTrack;
    // Keys read across the app: "localArtworkPath", "artistId", "cloudAudioUrl", "directUrl".
    QVariantMap extra;

    Track() = default;
    Track(QString id, QString sourceId, TrackSource source, QString title, QString artist, qint64 duration)
        : id(std::move(id)), sourceId(std::move(sourceId)), source(source), title(std::move(title)),
          artist(std::move(artist)), duration(duration)
    {
    }

    static Track fromSoundCloud(const SoundCloudTrack& track);

    // The uploader: the raw SoundCloud record's user, else a user made of the artist text.
    SoundCloudUser user() const;
    // The artwork at its large size as an absolute address, a derived cover, or a null QString.
    QString highResArtworkUrl() const;
    // "m:ss" (minutes not padded).
    QString formattedDuration() const;
    // `sourceId` as a whole number, else a non-negative number derived from a fixed hash of `id`.
    qint64 numericId() const;
    QString sourceDisplayName() const { return TrackSourceExtension::displayName(source); }

    // Equal ids, or equal non-empty source ids.
    bool isSameTrack(const Track& other) const;

    // Both key forms (snake_case and camelCase) are written; fromJson reads either and tolerates
    // missing members, and answers std::nullopt for a member it cannot read.
    QJsonObject toJson() const;
    // The form the stores keep on disk: as toJson(), with the raw SoundCloud record written once
    // (under "soundCloudTrack") instead of under both key forms. fromJson reads either.
    QJsonObject toStoredJson() const;
    static std::optional<Track> fromJson(const QJsonObject& json);
    static std::optional<Track> fromJson(const QJsonValue& json);

    // "local:" followed by the SHA-1 (hex) of the file path.
    static QString localId(const QString& filePath);
    // The id without its service prefix ("sc:123" → "123"); the id itself when it has none.
    static QString withoutPrefix(const QString& id);

    bool operator==(const Track& other) const = default;
};

using TrackList = QList<Track>;

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::Track)
