#pragma once

#include "core/player/stream_resolver.h"

#include <QObject>

#include <functional>
#include <memory>

namespace sorvane {

class AudioFallbackResolver;
class AudioPlayerService;
class HitmoApi;
class OfflineManager;
class SoundCloudApi;
class YandexMusicApi;
class YouTubeMusicApi;

// The service clients the stream choice reads, each through a getter: the service tree may build a
// client late or replace it (SoundCloud after a sign-in). A getter that answers null leaves that
// service out.
struct StreamChainClients {
    std::function<SoundCloudApi*()> soundCloud;
    std::function<HitmoApi*()> hitmo;
    std::function<YouTubeMusicApi*()> youTube;
    std::function<YandexMusicApi*()> yandex;
};

namespace StreamChain {

// The stream choice the application plays and downloads with: the offline store's files, each
// client's own stream (with the request headers its service wants, the same ones on every path) and
// `fallback` searching the same clients for tracks without a stream of their own.
std::shared_ptr<DefaultStreamResolver> build(const StreamChainClients& clients, OfflineManager& offline,
                                             std::shared_ptr<AudioFallbackResolver> fallback);

// The offline store downloads what `streams` would play, and follows the player: with "download on
// play" a track that starts playing is stored, with "auto-cache" the address of the next track in the
// queue is resolved ahead (kept by the resolvers in memory and, for fallback streams, on disk).
void attachOffline(OfflineManager& offline, std::shared_ptr<StreamResolver> streams, AudioPlayerService* player);

}  // namespace StreamChain
}  // namespace sorvane
