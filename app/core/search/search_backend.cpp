#include "core/search/search_backend.h"

#include "core/api/soundcloud_api.h"
#include "core/api/spotify_api.h"
#include "core/api/yandex_music_api.h"
#include "core/api/youtube_music_api.h"

#include <QPointer>

namespace sorvane {

namespace {

template <typename T>
SearchAnswer<T> answered(QList<T> items) {
    return SearchAnswer<T>{std::move(items), QString()};
}

}  // namespace

// Each request takes its own copy of the client handles before the first wait: the tree may replace
// the SoundCloud client (a new sign-in) while a search runs.

QCoro::Task<SearchAnswer<SoundCloudTrack>> ClientSearchBackend::soundCloudTracks(QString query, int limit) {
    const SearchClients c = m_clients();
    if (!c.soundCloud) co_return answered<SoundCloudTrack>({});
    auto api = c.soundCloud;
    auto items = co_await api->searchTracks(query, limit);
    co_return answered(std::move(items));
}

QCoro::Task<SearchAnswer<Track>> ClientSearchBackend::yandexTracks(QString query, int limit) {
    QPointer<YandexMusicApi> api = m_clients().yandex;
    if (!api) co_return answered<Track>({});
    auto items = co_await api->searchTracks(query, limit);
    co_return answered(std::move(items));
}

QCoro::Task<SearchAnswer<Track>> ClientSearchBackend::spotifyTracks(QString query, int limit) {
    QPointer<SpotifyApi> api = m_clients().spotify;
    if (!api) co_return answered<Track>({});
    auto items = co_await api->searchTracks(query, limit);
    co_return answered(std::move(items));
}

QCoro::Task<SearchAnswer<Track>> ClientSearchBackend::youTubeTracks(QString query, int limit) {
    YouTubeMusicApi* api = m_clients().youTube;
    if (!api) co_return answered<Track>({});
    auto items = co_await api->searchTracks(query, limit);
    co_return answered(std::move(items));
}

QCoro::Task<SearchAnswer<SoundCloudUser>> ClientSearchBackend::soundCloudUsers(QString query, int limit) {
    auto api = m_clients().soundCloud;
    if (!api) co_return answered<SoundCloudUser>({});
    auto items = co_await api->searchUsers(query, limit);
    co_return answered(std::move(items));
}

QCoro::Task<SearchAnswer<SoundCloudUser>> ClientSearchBackend::yandexArtists(QString query, int limit) {
    QPointer<YandexMusicApi> api = m_clients().yandex;
    if (!api) co_return answered<SoundCloudUser>({});
    auto items = co_await api->searchArtists(query, limit);
    co_return answered(std::move(items));
}

QCoro::Task<SearchAnswer<SorvanePlaylist>> ClientSearchBackend::sorvanePlaylists(QString query) {
    SorvanePlaylistSearchService* service = m_clients().playlists;
    if (!service) co_return answered<SorvanePlaylist>({});
    auto items = co_await service->searchPlaylists(query);
    co_return answered(std::move(items));
}

QCoro::Task<SearchAnswer<SoundCloudPlaylist>> ClientSearchBackend::soundCloudPlaylists(QString query, int limit) {
    auto api = m_clients().soundCloud;
    if (!api) co_return answered<SoundCloudPlaylist>({});
    auto items = co_await api->searchPlaylists(query, limit);
    co_return answered(std::move(items));
}

QCoro::Task<SearchAnswer<QJsonObject>> ClientSearchBackend::yandexPlaylists(QString query, int limit) {
    QPointer<YandexMusicApi> api = m_clients().yandex;
    if (!api) co_return answered<QJsonObject>({});
    auto items = co_await api->searchPlaylists(query, limit);
    co_return answered(std::move(items));
}

QCoro::Task<SearchAnswer<QJsonObject>> ClientSearchBackend::spotifyPlaylists(QString query, int limit) {
    QPointer<SpotifyApi> api = m_clients().spotify;
    if (!api) co_return answered<QJsonObject>({});
    auto items = co_await api->searchPlaylists(query, limit);
    co_return answered(std::move(items));
}

QCoro::Task<SearchAnswer<QJsonObject>> ClientSearchBackend::communityUsers(QString query) {
    SorvaneUserSearchService* service = m_clients().users;
    if (!service) co_return SearchAnswer<QJsonObject>::failure(QStringLiteral("user search unavailable"));
    auto answer = co_await service->searchUsers(query);
    co_return answer;
}

QCoro::Task<SearchAnswer<SorvanePlaylist>> ClientSearchBackend::sorvanePublicPlaylists() {
    SorvanePlaylistSearchService* service = m_clients().playlists;
    if (!service) co_return answered<SorvanePlaylist>({});
    co_await service->fetchPublicPlaylists();
    co_return answered(service->publicPlaylists());
}

QCoro::Task<TrackList> ClientSearchBackend::spotifyPlaylistTracks(QString playlistId) {
    QPointer<SpotifyApi> api = m_clients().spotify;
    if (!api) co_return TrackList{};
    auto tracks = co_await api->getPlaylistTracks(playlistId);
    co_return tracks;
}

QCoro::Task<TrackList> ClientSearchBackend::yandexPlaylistTracks(QString kind, QString ownerUid) {
    QPointer<YandexMusicApi> api = m_clients().yandex;
    if (!api) co_return TrackList{};
    auto tracks = co_await api->getPlaylistTracks(kind, ownerUid);
    co_return tracks;
}

QCoro::Task<TrackList> ClientSearchBackend::soundCloudPlaylistTracks(qint64 playlistId) {
    auto api = m_clients().soundCloud;
    if (!api) co_return TrackList{};
    const std::optional<SoundCloudPlaylist> playlist = co_await api->getPlaylist(playlistId);
    TrackList tracks;
    if (!playlist) co_return tracks;
    for (const SoundCloudTrack& t : playlist->tracks) tracks.append(Track::fromSoundCloud(t));
    co_return tracks;
}

QCoro::Task<TrackList> ClientSearchBackend::sorvanePlaylistTracks(QString playlistId) {
    SorvanePlaylistSearchService* service = m_clients().playlists;
    if (!service) co_return TrackList{};
    const std::optional<SorvanePlaylist> playlist = co_await service->getPlaylistDetails(playlistId);
    co_return playlist ? playlist->tracks : TrackList{};
}

}  // namespace sorvane
