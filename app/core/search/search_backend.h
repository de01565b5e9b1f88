#pragma once

#include "core/models/soundcloud_playlist.h"
#include "core/models/soundcloud_track.h"
#include "core/models/soundcloud_user.h"
#include "core/models/sorvane_playlist.h"
#include "core/models/track.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace sorvane {

class SoundCloudApi;
class SpotifyApi;
class YandexMusicApi;
class YouTubeMusicApi;

// One source's answer: its items, or why it failed (a null error means it answered). The service
// clients report a failure as an empty list, so an error here is the rare request that broke.
template <typename T>
struct SearchAnswer {
    QList<T> items;
    QString error;
    bool failed() const { return !error.isNull(); }
    static SearchAnswer failure(QString why) { return SearchAnswer{{}, why.isNull() ? QStringLiteral("") : why}; }
};

// The product's cloud playlists as the search needs them.
class SorvanePlaylistSearchService {
public:
    virtual ~SorvanePlaylistSearchService() = default;
    // At most 30 playlists for a non-blank query within 8 s; empty on any failure.
    virtual QCoro::Task<QList<SorvanePlaylist>> searchPlaylists(QString query) = 0;
    // Refreshes the popular public playlists (at most 20) that publicPlaylists() answers.
    virtual QCoro::Task<> fetchPublicPlaylists() = 0;
    virtual QList<SorvanePlaylist> publicPlaylists() const = 0;
    // The playlist with its tracks; std::nullopt when it cannot be read.
    virtual QCoro::Task<std::optional<SorvanePlaylist>> getPlaylistDetails(QString id) = 0;
};

// The product's user search: the answer's "users" objects, or the failure's text.
class SorvaneUserSearchService {
public:
    virtual ~SorvaneUserSearchService() = default;
    virtual QCoro::Task<SearchAnswer<QJsonObject>> searchUsers(QString query) = 0;
};

// Every request the search screen makes, one method per row of its plans. Implementations never
// throw; a failure is an answer with an error text.
class SearchBackend {
public:
    virtual ~SearchBackend() = default;

    virtual QCoro::Task<SearchAnswer<SoundCloudTrack>> soundCloudTracks(QString query, int limit) = 0;
    virtual QCoro::Task<SearchAnswer<Track>> yandexTracks(QString query, int limit) = 0;
    virtual QCoro::Task<SearchAnswer<Track>> spotifyTracks(QString query, int limit) = 0;
    virtual QCoro::Task<SearchAnswer<Track>> youTubeTracks(QString query, int limit) = 0;
    virtual QCoro::Task<SearchAnswer<SoundCloudUser>> soundCloudUsers(QString query, int limit) = 0;
    virtual QCoro::Task<SearchAnswer<SoundCloudUser>> yandexArtists(QString query, int limit) = 0;
    virtual QCoro::Task<SearchAnswer<SorvanePlaylist>> sorvanePlaylists(QString query) = 0;
    virtual QCoro::Task<SearchAnswer<SoundCloudPlaylist>> soundCloudPlaylists(QString query, int limit) = 0;
    virtual QCoro::Task<SearchAnswer<QJsonObject>> yandexPlaylists(QString query, int limit) = 0;
    virtual QCoro::Task<SearchAnswer<QJsonObject>> spotifyPlaylists(QString query, int limit) = 0;
    virtual QCoro::Task<SearchAnswer<QJsonObject>> communityUsers(QString query) = 0;
    virtual QCoro::Task<SearchAnswer<SorvanePlaylist>> sorvanePublicPlaylists() = 0;

    // The track loaders of playlist hits.
    virtual QCoro::Task<TrackList> spotifyPlaylistTracks(QString playlistId) = 0;
    virtual QCoro::Task<TrackList> yandexPlaylistTracks(QString kind, QString ownerUid) = 0;
    virtual QCoro::Task<TrackList> soundCloudPlaylistTracks(qint64 playlistId) = 0;
    virtual QCoro::Task<TrackList> sorvanePlaylistTracks(QString playlistId) = 0;
};

// The clients of the service tree at the moment of a request; any may be absent (not made yet, not
// signed in), and an absent client answers with nothing.
struct SearchClients {
    std::shared_ptr<SoundCloudApi> soundCloud;
    YandexMusicApi* yandex = nullptr;
    SpotifyApi* spotify = nullptr;
    YouTubeMusicApi* youTube = nullptr;
    SorvanePlaylistSearchService* playlists = nullptr;
    SorvaneUserSearchService* users = nullptr;
};

// The backend over the real service clients, read afresh through `clients` for every request.
class ClientSearchBackend : public SearchBackend {
public:
    using ClientsProvider = std::function<SearchClients()>;
    explicit ClientSearchBackend(ClientsProvider clients) : m_clients(std::move(clients)) {}

    QCoro::Task<SearchAnswer<SoundCloudTrack>> soundCloudTracks(QString query, int limit) override;
    QCoro::Task<SearchAnswer<Track>> yandexTracks(QString query, int limit) override;
    QCoro::Task<SearchAnswer<Track>> spotifyTracks(QString query, int limit) override;
    QCoro::Task<SearchAnswer<Track>> youTubeTracks(QString query, int limit) override;
    QCoro::Task<SearchAnswer<SoundCloudUser>> soundCloudUsers(QString query, int limit) override;
    QCoro::Task<SearchAnswer<SoundCloudUser>> yandexArtists(QString query, int limit) override;
    QCoro::Task<SearchAnswer<SorvanePlaylist>> sorvanePlaylists(QString query) override;
    QCoro::Task<SearchAnswer<SoundCloudPlaylist>> soundCloudPlaylists(QString query, int limit) override;
    QCoro::Task<SearchAnswer<QJsonObject>> yandexPlaylists(QString query, int limit) override;
    QCoro::Task<SearchAnswer<QJsonObject>> spotifyPlaylists(QString query, int limit) override;
    QCoro::Task<SearchAnswer<QJsonObject>> communityUsers(QString query) override;
    QCoro::Task<SearchAnswer<SorvanePlaylist>> sorvanePublicPlaylists() override;
    QCoro::Task<TrackList> spotifyPlaylistTracks(QString playlistId) override;
    QCoro::Task<TrackList> yandexPlaylistTracks(QString kind, QString ownerUid) override;
    QCoro::Task<TrackList> soundCloudPlaylistTracks(qint64 playlistId) override;
    QCoro::Task<TrackList> sorvanePlaylistTracks(QString playlistId) override;

private:
    ClientsProvider m_clients;
};

}  // namespace sorvane
