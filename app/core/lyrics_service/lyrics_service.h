#pragma once

#include "core/lyrics_service/lyrics_clock.h"
#include "core/lyrics/models/lyrics_document.h"
#include "core/lyrics/models/track_query.h"
#include "core/lyrics_service/providers/lyrics_provider.h"
#include "core/models/track.h"
#include "core/platform/observable_service.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

namespace sorvane {

class SpotifyApi;
class YandexMusicApi;

// The lyrics of the playing track: follows the player, shows cached lyrics at once, races the
// providers for the rest, and keeps the current line and word for the playback position. Also the
// user's lyrics actions: look again, import a text, prefer a provider, shift the timing.
//
// Observable from QML (through the service tree): `changed()` after every change of its state;
// `lyricsChanged()` when the shown document changes, `indicesChanged()` when the line or word does.
class LyricsService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(bool hasLyrics READ hasLyrics NOTIFY lyricsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool isSynced READ isSynced NOTIFY lyricsChanged)
    Q_PROPERTY(bool wordLevel READ wordLevel NOTIFY lyricsChanged)
    Q_PROPERTY(QString source READ sourceText NOTIFY lyricsChanged)
    // Each line: {text, start, end, translation, transliteration, backing, interlude, secondVoice,
    // words: [{text, start, end, joinsNext, emphasis}]}.
    Q_PROPERTY(QVariantList lines READ linesForView NOTIFY lyricsChanged)
    // The line the lyrics panel follows and its word (soundingLines() at the position and offset).
    Q_PROPERTY(int currentLineIndex READ currentLineIndex NOTIFY indicesChanged)
    Q_PROPERTY(int currentWordIndex READ currentWordIndex NOTIFY indicesChanged)
    Q_PROPERTY(int timeOffsetMs READ timeOffsetMsInt WRITE setTimeOffsetMsInt NOTIFY changed)
    Q_PROPERTY(QString preferredProvider READ preferredProviderText NOTIFY changed)
    // The message of the last failed import; empty after a success or a track change.
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    // The last lookup found nothing because the network failed (not because no provider knows the track).
    Q_PROPERTY(bool networkFailed READ networkFailed NOTIFY changed)

public:
    static constexpr const char* kPreferredProviderKey = "preferred_lyrics_provider";
    static constexpr qint64 kProviderTimeoutMs = 3200;
    static constexpr qint64 kRaceTimeoutMs = 3200;
    static constexpr qint64 kParkingMs = 45000;

    using Providers = std::vector<std::shared_ptr<LyricsProvider>>;

    struct Candidate {
        QString artist;
        QString title;
        bool operator==(const Candidate&) const = default;
    };
    struct Queries {
        TrackQuery main;
        QList<TrackQuery> fallbacks;
    };
    struct RaceAnswer {
        QString name;
        ParsedLyrics lyrics;
    };
    struct RaceOutcome {
        std::optional<ParsedLyrics> lyrics;
        std::optional<QString> source;
        bool hasLines() const { return lyrics && !lyrics->isEmpty(); }
    };

    // The seven providers of the fixed order, on the system clock.
    LyricsService(SpotifyApi* spotify, YandexMusicApi* yandex, QObject* parent = nullptr);
    // Given providers (in the fixed order's place) and clock: the lookup as tests drive it.
    LyricsService(Providers providers, LyricsClock& clock, QObject* parent = nullptr);
    ~LyricsService() override;

    static Providers defaultProviders(SpotifyApi* spotify, YandexMusicApi* yandex, LyricsClock& clock);

    // Follows the player: a new track id switches the track; the position is always applied.
    void syncWithPlayer(const std::optional<Track>& currentTrack, qint64 positionMs);
    // As syncWithPlayer, for the service tree's rule run at every notification of the player: a failure
    // is written to the debug log and goes no further.
    void followPlayer(const std::optional<Track>& currentTrack, qint64 positionMs) noexcept;
    void updateTrack(const std::optional<Track>& track);
    void updatePosition(qint64 positionMs);

    const std::optional<ParsedLyrics>& lyrics() const { return m_lyrics; }
    const std::optional<QString>& source() const { return m_source; }
    bool isLoading() const { return m_isLoading; }
    int currentLineIndex() const { return m_lineIndex; }
    int currentWordIndex() const { return m_wordIndex; }
    qint64 timeOffsetMs() const { return m_timeOffsetMs; }
    const std::optional<QString>& preferredProvider() const { return m_preferredProvider; }
    const std::optional<TrackQuery>& query() const { return m_query; }
    std::optional<LyricLine> currentLine() const;
    bool hasLyrics() const { return m_lyrics && !m_lyrics->isEmpty(); }
    bool isSynced() const { return m_lyrics && m_lyrics->isSynced; }
    bool wordLevel() const { return m_lyrics && m_lyrics->wordLevel; }
    QString sourceText() const { return m_source.value_or(QString()); }
    QString preferredProviderText() const { return m_preferredProvider.value_or(QString()); }
    QString errorText() const { return m_error; }
    bool networkFailed() const { return m_networkFailed; }
    QVariantList linesForView() const;
    // The epoch time until which a provider is parked (0: never parked).
    qint64 parkedUntil(const QString& name) const { return m_parkedUntil.value(name, 0); }

    Q_INVOKABLE void retry();
    // Throws LyricsFormatError ("Сначала выберите трек" without a track, else the parser's message).
    void importText(const QString& text);
    // As importText, for views: false with `error` set instead of a throw.
    Q_INVOKABLE bool importLyricsText(const QString& text);
    void setTimeOffsetMs(qint64 ms);
    // Null or "auto": automatic.
    QCoro::Task<> setPreferredProvider(std::optional<QString> key);
    Q_INVOKABLE void choosePreferredProvider(const QString& key);
    void parkProvider(const QString& name);
    void dispose();

    static QList<Candidate> extractCandidates(const Track& track);
    static QString cleanSongTitle(const QString& title);
    static Queries buildQueries(const Track& track);
    // The choice among the answers gathered so far, in arrival order.
    RaceOutcome pickBest(const QList<RaceAnswer>& answers) const;

Q_SIGNALS:
    void lyricsChanged();
    void indicesChanged();

private:
    void notify() { Q_EMIT changed(); }
    void show(std::optional<ParsedLyrics> lyrics, std::optional<QString> source);
    void setIndices(int line, int word);
    bool hasPreference() const;
    int timeOffsetMsInt() const { return static_cast<int>(m_timeOffsetMs); }
    void setTimeOffsetMsInt(int ms) { setTimeOffsetMs(ms); }
    void readStoredPreference();

    QCoro::Task<> fetchLyrics(TrackQuery query, int generation, QList<TrackQuery> fallbacks);
    QCoro::Task<RaceOutcome> evaluateQuery(TrackQuery query, QList<std::shared_ptr<LyricsProvider>> active);

    Providers m_providers;
    LyricsClock& m_clock;
    std::optional<ParsedLyrics> m_lyrics;
    std::optional<QString> m_source;
    bool m_isLoading = false;
    int m_lineIndex = -1;
    int m_wordIndex = -1;
    qint64 m_timeOffsetMs = 0;
    std::optional<QString> m_preferredProvider;
    int m_generation = 0;
    QHash<QString, qint64> m_parkedUntil;
    std::optional<TrackQuery> m_query;
    std::optional<Track> m_currentTrack;
    std::optional<QString> m_lastTrackId;
    QString m_error;
    bool m_networkFailed = false;
    bool m_disposed = false;
    bool m_keepShown = false;
    // Shared with every running lookup so that one outliving the service finds it gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace sorvane
