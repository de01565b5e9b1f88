/*
 * Reads the library's likes, playlists and sign-in states from the services of the application's
 * tree and from two singletons. The constructor turns entry changes of four sign-in services into
 * signInNotified, after which a listener can ask signIns() for fresh states. The tree-based loads
 * are coroutines that give back an empty result when there is no tree or no client. Nothing is
 * kept here between calls: the methods look their service up again.
 */
#include "library_sources.h"

#include "core/auth/auth_service.h"
#include "core/web_clients/soundcloud_api.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/auth/spotify_auth_service.h"
#include "core/cloud_playlists/sorvane_playlist_service.h"
#include "core/auth/yandex_auth_service.h"
#include "core/auth/youtube_auth_service.h"
#include "core/service_tree/service_tree.h"

namespace sorvane {
namespace {

// Must name the services signIns() reads: a change of one missing here would not reach
// signInNotified.
const QStringList& signInEntries() {
    static const QStringList entries{ServiceTree::nameOf<AuthService>(), ServiceTree::nameOf<YandexAuthService>(),
                                     ServiceTree::nameOf<SpotifyAuthService>(), ServiceTree::nameOf<YouTubeAuthService>()};
    return entries;
}

}  // namespace

ServiceTreeLibrarySources::ServiceTreeLibrarySources(QObject* parent) : LibrarySources(parent) {
    // Without a current tree nothing is connected, so the tree has to exist before this object for
    // its changes to be heard.
    if (ServiceTree* tree = ServiceTree::current())
        connect(tree, &ServiceTree::entryChanged, this, [this](const QString& type) {
            if (signInEntries().contains(type)) Q_EMIT signInNotified();
        });
}

LibrarySources::SignIns ServiceTreeLibrarySources::signIns() const {
    // A flag stays false when there is no tree or no such entry to peek at.
    SignIns s;
    ServiceTree* tree = ServiceTree::current();
    if (!tree) return s;
    if (auto* sc = tree->peek<AuthService>()) s.soundCloud = sc->isAuthenticated();
    if (auto* ym = tree->peek<YandexAuthService>()) s.yandex = ym->isAuthenticated();
    // Spotify's state is the presence of an access token; the other three answer
    // isAuthenticated().
    if (auto* sp = tree->peek<SpotifyAuthService>())
        s.spotify = sp->accessToken().has_value();
    if (auto* yt = tree->peek<YouTubeAuthService>()) s.youTube = yt->isAuthenticated();
    return s;
}

QCoro::Task<LibrarySources::SoundCloudLibrary> ServiceTreeLibrarySources::loadSoundCloud() {
    ServiceTree* tree = ServiceTree::current();
    SoundCloudApi* api = tree ? tree->get<SoundCloudApi>() : nullptr;
    if (!api) co_return {};
    // Both calls come before the first co_await: a QCoro task runs as soon as it is created, so
    // the requests overlap. If one takes 300 ms and the other 500 ms, the load takes about 500 ms,
    // not 800. The loads below rely on the same order.
    auto likes = api->getUserLikes();
    auto playlists = api->getUserPlaylists();
    SoundCloudLibrary out;
    out.likes = co_await std::move(likes);
    out.playlists = co_await std::move(playlists);
    co_return out;
}

QCoro::Task<LibrarySources::JsonLibrary> ServiceTreeLibrarySources::loadYandex() {
    ServiceTree* tree = ServiceTree::current();
    QPointer<YandexMusicApi> api = tree ? tree->get<YandexMusicApi>() : nullptr;
    if (!api) co_return {};
    auto likes = api->getUserLikes();
    auto playlists = api->getUserPlaylists();
    JsonLibrary out;
    out.likes = co_await std::move(likes);
    out.playlists = co_await std::move(playlists);
    co_return out;
}

QCoro::Task<LibrarySources::JsonLibrary> ServiceTreeLibrarySources::loadSpotify() {
    ServiceTree* tree = ServiceTree::current();
    QPointer<SpotifyApi> api = tree ? tree->get<SpotifyApi>() : nullptr;
    if (!api) co_return {};
    auto saved = api->getUserSavedTracks();
    auto playlists = api->getUserPlaylists();
    JsonLibrary out;
    out.likes = co_await std::move(saved);
    out.playlists = co_await std::move(playlists);
    co_return out;
}

QCoro::Task<TrackList> ServiceTreeLibrarySources::loadYouTubeLikes() {
    // The playlists stay in the sign-in service, which notifies when they arrive.
    QPointer<YouTubeAuthService> youTube = &YouTubeAuthService::instance();
    auto likes = youTube->fetchLikedTracks();
    auto playlists = youTube->fetchUserPlaylists();
    TrackList liked = co_await std::move(likes);
    // The result is dropped, but awaiting it keeps the load open until both requests are done.
    co_await std::move(playlists);
    co_return liked;
}

QList<YouTubePlaylistItem> ServiceTreeLibrarySources::youTubePlaylists() const {
    ServiceTree* tree = ServiceTree::current();
    auto* youTube = tree ? tree->peek<YouTubeAuthService>() : nullptr;
    return youTube ? youTube->allPlaylists() : QList<YouTubePlaylistItem>();
}

// The id comes by value so that the coroutine's frame owns a copy; a reference could dangle while
// the request is pending.
QCoro::Task<TrackList> ServiceTreeLibrarySources::youTubePlaylistTracks(QString id) {
    co_return co_await YouTubeAuthService::instance().fetchPlaylistTracks(QString(id));
}

QCoro::Task<> ServiceTreeLibrarySources::loadCloudPlaylists() { co_await SorvanePlaylistService::instance().fetchMyPlaylists(); }

QCoro::Task<TrackList> ServiceTreeLibrarySources::yandexPlaylistTracks(QString kind, QString uid) {
    ServiceTree* tree = ServiceTree::current();
    QPointer<YandexMusicApi> api = tree ? tree->get<YandexMusicApi>() : nullptr;
    if (!api) co_return {};
    co_return co_await api->getPlaylistTracks(kind, uid);
}

QCoro::Task<TrackList> ServiceTreeLibrarySources::spotifyPlaylistTracks(QString id) {
    ServiceTree* tree = ServiceTree::current();
    QPointer<SpotifyApi> api = tree ? tree->get<SpotifyApi>() : nullptr;
    if (!api) co_return {};
    co_return co_await api->getPlaylistTracks(id);
}

}  // namespace sorvane
