#pragma once

#include "core/models/track.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace sorvane {

struct SorvanePlaylistAuthor {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString username MEMBER username)
    Q_PROPERTY(QString displayName MEMBER displayName)
    Q_PROPERTY(QString avatarUrl MEMBER avatarUrl)

public:
    QString id;
    QString username = QStringLiteral("anonymous");
    QString displayName = QStringLiteral("Anonymous");
    QString avatarUrl;  // null when none

    static std::optional<SorvanePlaylistAuthor> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;

    bool operator==(const SorvanePlaylistAuthor& other) const = default;
};

// A playlist of the product's web service, or one kept only on this computer (`isOfflineOnly`).
// Cover and preview addresses are stored as the server gave them; the getters resolve them against
// the active API host.
struct SorvanePlaylist {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString coverUrl READ coverUrl)
    Q_PROPERTY(QStringList previewArtworks READ previewArtworks)
    Q_PROPERTY(bool isPublic MEMBER isPublic)
    Q_PROPERTY(bool isOfflineOnly MEMBER isOfflineOnly)
    Q_PROPERTY(qint64 likesCount MEMBER likesCount)
    Q_PROPERTY(qint64 trackCount MEMBER trackCount)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt)
    Q_PROPERTY(QDateTime updatedAt MEMBER updatedAt)
    Q_PROPERTY(sorvane::SorvanePlaylistAuthor author MEMBER author)
    Q_PROPERTY(bool isLikedByMe MEMBER isLikedByMe)
    Q_PROPERTY(bool isOwner MEMBER isOwner)

public:
    QString id;
    QString title = QStringLiteral("Untitled Playlist");
    QString description;
    QString rawCoverUrl;  // as stored, unresolved; null when none
    bool isPublic = true;
    bool isOfflineOnly = false;
    qint64 likesCount = 0;
    qint64 trackCount = 0;
    QStringList rawPreviewArtworks;  // as stored, unresolved
    QDateTime createdAt;
    QDateTime updatedAt;
    SorvanePlaylistAuthor author;
    bool isLikedByMe = false;
    bool isOwner = false;
    QList<Track> tracks;

    // Resolved by SorvaneApiConfig::resolveUrl; null when none is stored.
    QString coverUrl() const;
    QStringList previewArtworks() const;

    // By trimmed id, else by source and trimmed source id, else by lower-cased trimmed title and artist.
    bool containsTrack(const Track& track) const;

    struct Changes {
        std::optional<QString> title;
        std::optional<QString> description;
        std::optional<QString> coverUrl;
        std::optional<qint64> trackCount;
        std::optional<QList<Track>> tracks;
    };
    // A copy with the given fields replaced and `updatedAt` now; an offline-only copy is never public.
    SorvanePlaylist copyWith(const Changes& changes) const;

    // std::nullopt when a member has the wrong type (callers treat that as a failed reply).
    static std::optional<SorvanePlaylist> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::SorvanePlaylistAuthor)
Q_DECLARE_METATYPE(sorvane::SorvanePlaylist)
