#pragma once

#include "core/lyrics_service/lyrics_clock.h"
#include "core/lyrics_service/providers/lyrics_provider.h"
#include "core/models/track.h"

#include <QJsonObject>
#include <QJsonValue>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace sorvane {

class SpotifyApi;

// Lets requests to one service through one at a time, `intervalMs` apart, in the order they asked:
// each caller books the next free moment before it waits, so callers that ask together queue up
// instead of all passing one stale time stamp.
class RequestSpacer {
public:
    RequestSpacer(LyricsClock& clock, qint64 intervalMs) : m_clock(clock), m_intervalMs(intervalMs) {}
    QCoro::Task<> waitTurn();

private:
    LyricsClock& m_clock;
    qint64 m_intervalMs;
    std::optional<qint64> m_nextFreeMs;
};

// Syllable-, line-timed or plain lyrics by Spotify track id. The id is the query's, else one found
// through the recording's ISRC on MusicBrainz, else the best hit of a scored Spotify search. The one
// provider that reports a rate limit.
class SpicyLyricsProvider final : public LyricsProvider {
public:
    // The client key: the user's own one in the secret store, else the setting, else the default of
    // the installation's configuration (a publishable key, so a setting may hold it).
    static constexpr const char* kClientKeySetting = "spicy_client_key";
    static constexpr const char* kClientKeySecret = "spicy_client_key";
    static QString defaultClientKey();
    static QString keyPrefix();

    using KeyLoader = std::function<QCoro::Task<QString>()>;

    // `spotify` may be null (no search then). `musicBrainz` spaces the ISRC look-ups; null: the one
    // process-wide queue on the system clock.
    explicit SpicyLyricsProvider(SpotifyApi* spotify, LyricsClock& clock = LyricsClock::system(),
                                 std::shared_ptr<RequestSpacer> musicBrainz = {}, KeyLoader keyLoader = {});
    ~SpicyLyricsProvider() override;

    QString name() const override { return QString::fromLatin1(LyricsProviderNames::kSpicy); }
    QCoro::Task<ParsedLyrics> fetch(TrackQuery query) override;

    static QCoro::Task<QString> loadStoredKey();
    static int candidateScore(const TrackQuery& query, const QString& title, const QString& artist, qint64 durationMs);
    static ParsedLyrics parseLyrics(const QJsonObject& body);
    static qint64 secondsToMs(const QJsonValue& value);

private:
    QCoro::Task<std::optional<QString>> findTrackId(TrackQuery query);
    QCoro::Task<std::optional<QString>> spotifyIdFromIsrc(TrackQuery query, QString isrc);
    QCoro::Task<QList<Track>> searchSpotify(QString text);

    SpotifyApi* m_spotify;
    LyricsClock& m_clock;
    std::shared_ptr<RequestSpacer> m_musicBrainz;
    KeyLoader m_keyLoader;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

}  // namespace sorvane
