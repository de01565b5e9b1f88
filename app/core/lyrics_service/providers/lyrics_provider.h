#pragma once

#include "core/lyrics/models/lyrics_document.h"
#include "core/lyrics/models/track_query.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <exception>

namespace sorvane {

// A service's refusal because of its rate limit: the lookup parks the provider that throws it.
class LyricsRateLimitException : public std::exception {
public:
    const char* what() const noexcept override { return "lyrics provider rate limit"; }
};

// One lyric source. `fetch` completes with a document; one without lines means nothing was found.
// Any other failure may be thrown: the lookup reads it as an empty answer, and only
// LyricsRateLimitException is told apart. A provider keeps no state a caller must manage, and
// several fetches of one provider may run at once: the query is taken by value so that it outlives
// the caller's copy across the coroutine's waits.
class LyricsProvider {
public:
    virtual ~LyricsProvider() = default;
    virtual QString name() const = 0;
    virtual QCoro::Task<ParsedLyrics> fetch(TrackQuery query) = 0;
};

// The provider keys in their fixed order: the order the lyrics service creates them in, and the last
// tie-break when the lookup chooses between answers.
//   0 SpicyLyricsProvider "spicy"        1 YandexLyricsProvider "yandex"
//   2 MusixmatchProvider "musixmatch"    3 LrcLibProvider "lrclib"
//   4 NetEaseProvider "netease"          5 QQMusicProvider "qq"
//   6 SoundCloudDescProvider "soundcloud"
namespace LyricsProviderNames {
inline constexpr const char* kSpicy = "spicy";
inline constexpr const char* kYandex = "yandex";
inline constexpr const char* kMusixmatch = "musixmatch";
inline constexpr const char* kLrcLib = "lrclib";
inline constexpr const char* kNetEase = "netease";
inline constexpr const char* kQQ = "qq";
inline constexpr const char* kSoundCloud = "soundcloud";
}  // namespace LyricsProviderNames

const QStringList& lyricsProviderOrder();
// The provider's place in the fixed order; -1 for a name that is none of them.
int lyricsProviderPosition(const QString& name);

}  // namespace sorvane
