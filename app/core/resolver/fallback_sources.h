#pragma once

#include "core/resolver/audio_fallback_resolver.h"

#include <functional>
#include <memory>

namespace sorvane {

class HitmoApi;
class SoundCloudApi;
class YandexMusicApi;
class YouTubeMusicApi;

// The service clients as searches of the fallback resolver. Each takes a getter because the service
// tree may build a client late or replace it (SoundCloud after a sign-in); a getter that returns null
// makes the search come back empty.
namespace FallbackSources {
// The headers Hitmo's media at `url` wants (its session cookie only on the site's own hosts); the
// player, the downloads and the fallback all use these.
StreamHeaders hitmoHeaders(const QUrl& url);
std::shared_ptr<FallbackSource> hitmo(std::function<HitmoApi*()> client);
std::shared_ptr<FallbackSource> youTube(std::function<YouTubeMusicApi*()> client);
std::shared_ptr<FallbackSource> soundCloud(std::function<SoundCloudApi*()> client);
std::shared_ptr<FallbackSource> yandex(std::function<YandexMusicApi*()> client);
}  // namespace FallbackSources

}  // namespace sorvane
