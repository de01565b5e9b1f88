#pragma once

#include "core/lyrics_service/lyrics_clock.h"
#include "core/lyrics_service/providers/lyrics_provider.h"

namespace sorvane {

class YandexMusicApi;

// The lyrics text Yandex Music keeps for its tracks, through the app's Yandex Music client: LRC when
// it has time tags, else plain lines. Of the first three search hits the first that fits the track
// (the matcher's score of 55, as for every search-based provider) is taken, so another song's text
// is never given.
class YandexLyricsProvider final : public LyricsProvider {
public:
    static constexpr int kMinimumScore = 55;

    explicit YandexLyricsProvider(YandexMusicApi* yandex, LyricsClock& clock = LyricsClock::system());
    QString name() const override { return QString::fromLatin1(LyricsProviderNames::kYandex); }
    QCoro::Task<ParsedLyrics> fetch(TrackQuery query) override;

private:
    YandexMusicApi* m_yandex;
    LyricsClock& m_clock;
};

// Lyrics an uploader wrote into a SoundCloud description: LRC when it holds time tags, else the text
// after a "Lyrics:" marker spread evenly over the track.
class SoundCloudDescProvider final : public LyricsProvider {
public:
    QString name() const override { return QString::fromLatin1(LyricsProviderNames::kSoundCloud); }
    QCoro::Task<ParsedLyrics> fetch(TrackQuery query) override;
    static ParsedLyrics parseDescription(const TrackQuery& query);
};

}  // namespace sorvane
