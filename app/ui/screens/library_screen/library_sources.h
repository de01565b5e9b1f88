#pragma once

#include "core/auth/youtube_playlist_item.h"
#include "core/models/soundcloud_playlist.h"
#include "core/models/soundcloud_track.h"
#include "core/models/track.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

namespace sorvane {

// What the library screen reads of the music services: the four sign-in states and each service's
// likes and playlists. The screen's own implementation reads the service tree; tests hand in theirs.
class LibrarySources : public QObject {
    Q_OBJECT
public:
    struct SignIns {
        bool soundCloud = false;
        bool yandex = false;
        bool spotify = false;
        bool youTube = false;
        bool operator==(const SignIns&) const = default;
    };
    template <class Likes, class Playlists>
    struct Library {
        QList<Likes> likes;
        QList<Playlists> playlists;
    };
    using SoundCloudLibrary = Library<SoundCloudTrack, SoundCloudPlaylist>;
    using JsonLibrary = Library<Track, QJsonObject>;

    using QObject::QObject;

    virtual SignIns signIns() const = 0;
    // Each load starts its two requests together and never throws; a service not signed in is not asked.
    virtual QCoro::Task<SoundCloudLibrary> loadSoundCloud() = 0;
    virtual QCoro::Task<JsonLibrary> loadYandex() = 0;
    virtual QCoro::Task<JsonLibrary> loadSpotify() = 0;
    // YouTube keeps its playlists itself; only the likes come back.
    virtual QCoro::Task<TrackList> loadYouTubeLikes() = 0;
    virtual QCoro::Task<> loadCloudPlaylists() = 0;

    // A playlist's tracks, read when its page or its download asks.
    virtual QCoro::Task<TrackList> yandexPlaylistTracks(QString kind, QString uid) = 0;
    virtual QCoro::Task<TrackList> spotifyPlaylistTracks(QString id) = 0;
    // The YouTube account's playlists (imported ones first) as its sign-in service holds them, and the
    // tracks of one; nothing unless a source has a YouTube sign-in.
    virtual QList<YouTubePlaylistItem> youTubePlaylists() const { return {}; }
    virtual QCoro::Task<TrackList> youTubePlaylistTracks(QString id) {
        Q_UNUSED(id);
        co_return {};
    }

Q_SIGNALS:
    // A sign-in service notified (any change; the screen compares the states itself).
    void signInNotified();
};

// The sources of the application's service tree.
class ServiceTreeLibrarySources : public LibrarySources {
    Q_OBJECT
public:
    explicit ServiceTreeLibrarySources(QObject* parent = nullptr);

    SignIns signIns() const override;
    QCoro::Task<SoundCloudLibrary> loadSoundCloud() override;
    QCoro::Task<JsonLibrary> loadYandex() override;
    QCoro::Task<JsonLibrary> loadSpotify() override;
    QCoro::Task<TrackList> loadYouTubeLikes() override;
    QCoro::Task<> loadCloudPlaylists() override;
    QCoro::Task<TrackList> yandexPlaylistTracks(QString kind, QString uid) override;
    QCoro::Task<TrackList> spotifyPlaylistTracks(QString id) override;
    QList<YouTubePlaylistItem> youTubePlaylists() const override;
    QCoro::Task<TrackList> youTubePlaylistTracks(QString id) override;
};

}  // namespace sorvane
