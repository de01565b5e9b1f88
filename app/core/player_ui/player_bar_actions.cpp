/*
 * Carries out the actions that reach past the bar. Likes and dislikes go through FavoritesManager,
 * which gets small adapters that turn a yes/no state into the matching call of a Yandex or Spotify
 * client. setClients builds the adapters, this object owns them, and the toggles lend them out as
 * plain pointers. The static helpers need no clients and work from the track alone.
 */
#include "player_bar_actions.h"

#include "core/catalog_clients/spotify_api.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/player/audio_player_service.h"
#include "core/storage/favorites_manager.h"
#include "core/storage/like_sync_clients.h"

namespace sorvane {

// The flag picks between a pair of client calls, and the client's own result is passed on. The
// client is watched, not owned: once it is deleted, both methods complete with false.
class PlayerBarActions::YandexSync : public YandexLikeSync {
public:
    explicit YandexSync(YandexMusicApi* api) : m_api(api) {}
    QCoro::Task<bool> setTrackLiked(const QString& trackId, bool liked) override {
        QPointer<YandexMusicApi> api = m_api;
        if (!api) co_return false;
        co_return liked ? co_await api->likeTrack(trackId) : co_await api->unlikeTrack(trackId);
    }
    QCoro::Task<bool> setTrackDisliked(const QString& trackId, bool disliked) override {
        QPointer<YandexMusicApi> api = m_api;
        if (!api) co_return false;
        co_return disliked ? co_await api->dislikeTrack(trackId) : co_await api->undislikeTrack(trackId);
    }
    QPointer<YandexMusicApi> m_api;
};

// Covers saving only, with no dislike counterpart, so toggleDislike passes just the Yandex
// adapter.
class PlayerBarActions::SpotifySync : public SpotifyLikeSync {
public:
    explicit SpotifySync(SpotifyApi* api) : m_api(api) {}
    QCoro::Task<bool> setTrackSaved(const QString& trackId, bool saved) override {
        QPointer<SpotifyApi> api = m_api;
        if (!api) co_return false;
        co_return saved ? co_await api->likeTrack(trackId) : co_await api->unlikeTrack(trackId);
    }
    QPointer<SpotifyApi> m_api;
};

PlayerBarActions::PlayerBarActions(QObject* parent) : QObject(parent) {}
// Defined here because the unique_ptr members need the complete adapter classes, which the header
// only declares.
PlayerBarActions::~PlayerBarActions() = default;

// Replaces and deletes the earlier adapters. A null client leaves a null adapter, which the
// toggles pass on as a null pointer.
void PlayerBarActions::setClients(YandexMusicApi* yandex, SpotifyApi* spotify) {
    m_yandex = yandex ? std::make_unique<YandexSync>(yandex) : nullptr;
    m_spotify = spotify ? std::make_unique<SpotifySync>(spotify) : nullptr;
}

QString PlayerBarActions::copyText(const Track& track) { return track.title + QStringLiteral(" - ") + track.artist; }

QString PlayerBarActions::artistNameFor(const Track& track) {
    return track.artist.isEmpty() ? track.user().username : track.artist;
}

// Order of choice: custom cover when it applies, local entry, remote address, placeholder. With a
// remote address and a custom path, the result is Url with fallbackToCustom set; with
// customCoverOverrideAll it is CustomCover.
ArtworkChoice PlayerBarActions::chooseArtwork(const Track& track, const QString& customCoverPath,
                                              bool customCoverOverrideAll) {
    ArtworkChoice choice;
    const QString local = track.extra.value(QStringLiteral("localArtworkPath")).toString();
    // The key's presence counts, not its value: an entry with an empty path still selects
    // LocalFile ahead of the remote address.
    const bool hasLocalEntry = track.extra.contains(QStringLiteral("localArtworkPath"));
    const QString remote = track.highResArtworkUrl();
    const bool hasCustom = !customCoverPath.isEmpty();
    const bool customApplies = hasCustom && (customCoverOverrideAll || (remote.isEmpty() && !hasLocalEntry));
    choice.fallbackToCustom = hasCustom;
    if (customApplies) {
        choice.kind = ArtworkChoice::Kind::CustomCover;
        choice.source = customCoverPath;
    } else if (hasLocalEntry) {
        choice.kind = ArtworkChoice::Kind::LocalFile;
        choice.source = local;
    } else if (!remote.isEmpty()) {
        choice.kind = ArtworkChoice::Kind::Url;
        choice.source = remote;
    }
    // Describes the custom path whichever kind was chosen, since that cover can still show as the
    // fallback.
    choice.customIsGif = customCoverPath.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive);
    return choice;
}

// The track comes by value so that the coroutine holds its own copy while suspended; a reference
// could outlive the caller's track.
QCoro::Task<bool> PlayerBarActions::toggleLike(Track track) {
    LikeSyncClients clients;
    clients.ymApi = m_yandex.get();
    clients.spApi = m_spotify.get();
    co_return co_await FavoritesManager::instance().toggleLike(std::move(track), clients);
}

QCoro::Task<bool> PlayerBarActions::toggleDislike(Track track, AudioPlayerService* player,
                                                  std::function<bool()> stillShown) {
    // The player may be deleted during the wait below, and the guard then turns null.
    QPointer<AudioPlayerService> guard(player);
    const bool disliked = co_await FavoritesManager::instance().toggleDislike(std::move(track), m_yandex.get());
    // Asked only after the wait, when another track may be showing. An empty stillShown counts as
    // yes, and taking a dislike back never skips.
    if (disliked && guard && (!stillShown || stillShown())) guard->next();
    co_return disliked;
}

}  // namespace sorvane
