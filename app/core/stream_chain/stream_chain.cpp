/*
 * Wires a stream resolver to its sources and ties the offline store to the player. build() gives
 * the resolver the stored files, a provider for each service whose getter is set, and the fallback
 * search. attachOffline() hands a resolver to the store for its downloads, then listens to the
 * player to store the playing track or resolve the next one ahead. Two small adapters translate
 * between the offline manager and the resolver interfaces. Clients are fetched through getters at
 * the time of a request, so a replaced client is picked up without building the chain again.
 */
#include "core/stream_chain/stream_chain.h"

#include "core/web_clients/hitmo_api.h"
#include "core/web_clients/soundcloud_api.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/web_clients/youtube_music_api.h"
#include "core/resolver/audio_fallback_resolver.h"
#include "core/player/audio_player_service.h"
#include "core/resolver/fallback_sources.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/storage/offline_manager.h"

#include <QFileInfo>
#include <QPointer>

namespace sorvane {
namespace {

// The offline store as the stream choice reads it.
class OfflineStoreFiles : public OfflineFileSource {
public:
    explicit OfflineStoreFiles(OfflineManager& offline) : m_offline(&offline) {}
    std::optional<QString> offlineFile(const Track& track) const override {
        if (!m_offline) return std::nullopt;
        const QString path = m_offline->offlineFilePath(track.id);
        // The manager may name a file that has since gone from disk; answering nothing then lets
        // the resolver look elsewhere.
        if (path.isEmpty() || !QFileInfo::exists(path)) return std::nullopt;
        return path;
    }

private:
    // Turns null when the manager is destroyed, after which offlineFile() answers that nothing is
    // stored.
    QPointer<OfflineManager> m_offline;
};

// Downloads take the stream the player would play (never the offline file itself: it is not stored yet).
class PlayerStreamsForDownloads : public OfflineStreamResolver {
public:
    explicit PlayerStreamsForDownloads(std::shared_ptr<StreamResolver> streams) : m_streams(std::move(streams)) {}
    QCoro::Task<std::optional<OfflineStream>> resolveForDownload(const Track& track) override {
        const std::optional<StreamChoice> choice = co_await m_streams->resolve(track, StreamRequest{});
        // A local file would mean copying a stored track onto itself, and an invalid address
        // cannot be fetched; both count as no stream.
        if (!choice || choice->url.isLocalFile() || !choice->url.isValid()) co_return std::nullopt;
        co_return OfflineStream{choice->url.toString(), choice->headers};
    }

private:
    std::shared_ptr<StreamResolver> m_streams;
};

// Turns a client's answer into a choice marked as the track's own stream. A missing and an empty
// address both become nullopt, so the providers need no check of their own for them.
std::optional<StreamChoice> own(const std::optional<QString>& url, StreamHeaders headers = {}) {
    if (!url || url->isEmpty()) return std::nullopt;
    return StreamChoice{QUrl(*url), std::move(headers), StreamOrigin::own};
}

}  // namespace

namespace StreamChain {

std::shared_ptr<DefaultStreamResolver> build(const StreamChainClients& clients, OfflineManager& offline,
                                             std::shared_ptr<AudioFallbackResolver> fallback) {
    auto resolver = std::make_shared<DefaultStreamResolver>();
    resolver->setUrlResolver([](const QString& url) { return SorvaneApiConfig::resolveUrl(url); });
    resolver->setOfflineSource(std::make_shared<OfflineStoreFiles>(offline));

    // Tests whether a getter was supplied, not whether a client exists now. Without a getter no
    // provider is registered; with one, a null client is met later, when a track is resolved.
    if (auto soundCloud = clients.soundCloud) {
        // The client the tree holds when the track is played (it changes with the sign-in).
        resolver->setOwnStreamProvider(TrackSource::soundCloud, [soundCloud](Track track) -> QCoro::Task<std::optional<StreamChoice>> {
            // The getter lives in the lambda object and not in the coroutine's frame, so it is
            // called before the first co_await and not used afterwards. The track is a by-value
            // parameter and stays with the frame.
            SoundCloudApi* api = soundCloud();
            if (!api) co_return std::nullopt;
            co_return own(co_await api->getStreamUrl(std::move(track)));
        });
    }
    if (auto hitmo = clients.hitmo) {
        resolver->setOwnStreamProvider(TrackSource::hitmo, [hitmo](Track track) -> QCoro::Task<std::optional<StreamChoice>> {
            HitmoApi* api = hitmo();
            if (!api) co_return std::nullopt;
            const std::optional<QString> url = co_await api->getStreamUrl(std::move(track));
            // The headers are worked out from the address, so it must be present before it is
            // dereferenced.
            if (!url) co_return std::nullopt;
            co_return own(url, FallbackSources::hitmoHeaders(QUrl(*url)));
        });
    }
    if (auto youTube = clients.youTube) {
        resolver->setOwnStreamProvider(TrackSource::youtube, [youTube](Track track) -> QCoro::Task<std::optional<StreamChoice>> {
            YouTubeMusicApi* api = youTube();
            if (!api) co_return std::nullopt;
            co_return own(co_await api->getStreamUrl(track.sourceId));
        });
    }
    if (auto yandex = clients.yandex) {
        resolver->setOwnStreamProvider(TrackSource::yandex, [yandex](Track track) -> QCoro::Task<std::optional<StreamChoice>> {
            QPointer<YandexMusicApi> api = yandex();
            if (!api) co_return std::nullopt;
            co_return own(co_await api->getStreamUrl(track.sourceId));
        });
    }

    // Tracks without a stream of their own (Spotify among them) are searched on the others.
    if (fallback) {
        // The fallback gets the same getters as the providers above, so both follow a client that
        // is replaced.
        fallback->setSource(FallbackSources::hitmo(clients.hitmo));
        fallback->setSource(FallbackSources::youTube(clients.youTube));
        fallback->setSource(FallbackSources::soundCloud(clients.soundCloud));
        fallback->setSource(FallbackSources::yandex(clients.yandex));
        resolver->setFallbackResolver(fallback);
    }
    return resolver;
}

void attachOffline(OfflineManager& offline, std::shared_ptr<StreamResolver> streams, AudioPlayerService* player) {
    offline.setStreamResolver(std::make_shared<PlayerStreamsForDownloads>(streams));
    // Without a player the store can still download through the resolver; just the following of
    // playback is left out.
    if (!player) return;
    QPointer<OfflineManager> store(&offline);
    // With the store as context object, the connection ends when either the player or the store is
    // destroyed.
    QObject::connect(player, &AudioPlayerService::streamOpened, &offline,
                     [store, streams, player](const Track& track, const StreamChoice& choice) {
                         // When a local file is playing, neither the download nor the look-ahead
                         // below runs.
                         if (!store || choice.url.isLocalFile()) return;
                         if (store->autoDownloadOnPlay() && !store->isDownloaded(track.id) && !store->isDownloading(track.id)) {
                             // The address that is playing now: no second look-up.
                             store->downloadTrack(track, choice.url.toString(), choice.headers);
                         }
                         if (store->autoCacheEnabled()) {
                             const TrackList queue = player->queue();
                             const int next = player->currentIndex() + 1;
                             // A current index of -1 gives next 0, which is refused, so nothing is
                             // resolved when no track is current. In a queue of 3, index 1 gives
                             // track 2, and index 2 gives 3, which is past the end.
                             if (next > 0 && next < queue.size()) {
                                 const Track& upcoming = queue.at(next);
                                 if (!store->isDownloaded(upcoming.id) && !streams->cached(upcoming.id))
                                     streams->resolve(upcoming, StreamRequest{});  // runs on; only its cache entry counts
                             }
                         }
                     });
}

}  // namespace StreamChain
}  // namespace sorvane
