#pragma once

#include "core/models/track.h"
#include "core/player/stream_resolver.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace sorvane {

// One service as the fallback search uses it: a track search and the stream of one of its tracks.
class FallbackSource {
public:
    virtual ~FallbackSource() = default;
    virtual TrackSource source() const = 0;
    virtual QCoro::Task<QList<Track>> search(QString query, int limit) = 0;
    virtual QCoro::Task<std::optional<StreamChoice>> stream(Track candidate) = 0;
    // Headers every stream of the service needs (a stream read back from disk gets them anew, so that
    // session cookies are never written there).
    virtual StreamHeaders requestHeaders() const { return {}; }
    // The headers for one address of the service: credentials only where they belong.
    virtual StreamHeaders requestHeadersFor(const QUrl& url) const {
        (void)url;
        return requestHeaders();
    }
};

// How well one search result stands for the wanted track.
struct FallbackMatch {
    double score = 0.0;  // 0..1 after penalties
    double titleScore = 0.0;
    double artistScore = 0.0;
    std::optional<qint64> durationDiffMs;  // none when either duration is unknown
    QStringList penalties;                 // version kinds the user did not ask for, and ones missing
    bool accepted = false;                 // at or above the threshold and inside every hard limit
    // Credits a guest ("feat. X") the wanted track does not: another version when a plain one exists.
    bool uncreditedGuest = false;
};

// The scoring of candidates: normalised title and artist similarity (Cyrillic, Hangul and kana also
// compared in Latin letters), the artist read from the uploader or from the title's "artist - title"
// shapes, the duration difference with a hard limit, and penalties for versions the wanted track is not
// (live, cover, remix, karaoke, sped up or slowed, 8D, instrumental, a cappella, reaction, re-recording,
// loop, tribute, acoustic, another named edit). Kanji are compared through their reading where one exists.
class FallbackScorer {
public:
    static constexpr double kThreshold = 0.62;
    static constexpr double kMinTitleScore = 0.55;
    static constexpr double kMinArtistScore = 0.5;
    static constexpr qint64 kMaxDurationDiffMs = 30000;
    static constexpr qint64 kMinDurationDiffLimitMs = 10000;

    static FallbackMatch score(const Track& wanted, const Track& candidate);
    // Whether `a` stands for the wanted track better than `b` (both accepted).
    static bool better(const FallbackMatch& a, const FallbackMatch& b);
    // The search text for a track: its artist and its title without decoration.
    static QString query(const Track& track);

    // Lower case, accents and punctuation dropped, spaces collapsed.
    static QString normalize(const QString& text);
    // The title without "official video", "lyrics" (in the catalogues' languages, with the script names of
    // colour-coded lyrics), a bare year, quality and remaster notes and featured artists.
    static QString cleanTitle(const QString& title);
    // The names in an artist text ("A feat. B", "A & B", "A, B", "A x B", "A - Topic", "AVEVO").
    static QStringList artistNames(const QString& artist);
    // The version kinds a text names: "live", "cover", "remix", "karaoke", "speed", "spatial", "instrumental",
    // "acapella", "reaction", "rerecording", "loop", "tribute", "acoustic".
    static QSet<QString> versionKinds(const QString& text);
    // The edit a title names: "radio", "extended", "tv", "full" (the original or full length), or empty.
    static QString editKind(const QString& title);
    // 0..1 for two texts as written: the better of token overlap and edit distance, in their own
    // letters and in Latin ones.
    static double similarity(const QString& a, const QString& b);
    // Cyrillic, Hangul and kana in Latin, for comparing "Земфира" with "Zemfira" or "윤하" with "Younha".
    static QString transliterate(const QString& text);
};

struct AudioFallbackResolverOptions {
    // Empty: "audio_stream_cache" in the application cache folder, else in the temporary folder.
    QString cacheDir;
    // The whole resolution: searches (two thirds at most) and stream look-ups together.
    int raceLimitMs = 12000;
    // The next service's search starts this much after the previous one unless that one answered.
    int staggerMs = 350;
    // A strong match ends the race once every service before it answered, or after this long.
    int strongMatchGraceMs = 2500;
    int searchLimit = 8;
    // How long a resolved address is kept when it does not say when it expires.
    qint64 streamTtlMs = 30LL * 60 * 1000;
    qint64 candidateTtlMs = 7LL * 24 * 60 * 60 * 1000;
    // After a resolution found nothing, the same request answers none at once for this long.
    qint64 failureTtlMs = 30LL * 1000;
    // A candidate whose stream failed goes to the end of the list for this long.
    qint64 demotionTtlMs = 10LL * 60 * 1000;
    // Candidates whose stream is asked for before giving up.
    int maxStreamAttempts = 3;
};

// Finds a playable stream on another service for a track without one of its own, or whose own
// stream failed: a staggered search over the services (the stream-override source first when one is
// set), scored candidates, the best above the threshold. Resolved streams and candidate lists are
// kept in memory and on disk; equal requests running at once share one resolution.
class AudioFallbackResolver : public QObject, public FallbackStreamResolver {
    Q_OBJECT
public:
    using Options = AudioFallbackResolverOptions;
    static constexpr const char* kCacheFolderName = "audio_stream_cache";

    explicit AudioFallbackResolver(Options options = {}, QObject* parent = nullptr);
    ~AudioFallbackResolver() override;

    // The process-wide resolver (the player's and the settings window's).
    static std::shared_ptr<AudioFallbackResolver> shared();
    static AudioFallbackResolver& instance() { return *shared(); }

    // Registers the search of one service (replacing an earlier one of the same service).
    void setSource(std::shared_ptr<FallbackSource> source);
    void removeSource(TrackSource source);
    // The default order: Hitmo, YouTube, SoundCloud, Yandex Music.
    void setOrder(QList<TrackSource> order) { m_order = std::move(order); }
    // The services searched for a request, in order: the preferred one first.
    QList<TrackSource> searchOrder(std::optional<TrackSource> preferred) const;

    QCoro::Task<std::optional<StreamChoice>> resolveFallback(Track track, std::optional<TrackSource> preferred) override;
    // The stream handed out for the track failed or is no longer wanted: drop it and try another
    // candidate next time.
    void forget(const QString& trackId) override;

    // Size and number of the files directly inside the persistent cache folder.
    qint64 getPersistentCacheBytes() const;
    int getPersistentCacheCount() const;
    struct CacheFigures {
        qint64 bytes = 0;
        int count = 0;
    };
    // Both figures of a cache folder given by path, in one listing (callable off the UI thread).
    static CacheFigures measureCacheFolder(const QString& folder);
    // Empties the memory caches, the persistent folder and the temporary stream-cache folders.
    void clearCache();
    QString persistentCacheDir() const;

    // Searches sent to the services since construction (for tests and the benchmark).
    int searchCount() const { return m_searchCount; }

private:
    struct Candidate {
        Track track;
        FallbackMatch match;
    };
    struct CandidateList {
        QList<Candidate> candidates;
        QSet<int> searched;  // TrackSource values
        QDateTime savedAt;
    };
    struct CachedStream {
        StreamChoice choice;
        TrackSource source = TrackSource::youtube;
        QString candidateId;
        QDateTime expiresAt;
    };
    struct Pending;

    QCoro::Task<std::optional<CachedStream>> resolveUncached(Track track, std::optional<TrackSource> preferred, quint64 epoch);
    QCoro::Task<> search(const Track& track, const QList<TrackSource>& sources, CandidateList& list, qint64 deadlineMs);
    QList<Candidate> ranked(const CandidateList& list, const Track& track, std::optional<TrackSource> preferred) const;

    std::optional<CachedStream> cachedStream(const QString& key);
    void storeStream(const QString& key, const CachedStream& entry);
    std::optional<CandidateList> cachedCandidates(const QString& trackId);
    void storeCandidates(const Track& wanted, const CandidateList& list);
    QString streamFile(const QString& key) const;
    QString candidatesFile(const QString& trackId) const;
    QDateTime expiryOf(const QUrl& url) const;
    static QString streamKey(const Track& track, std::optional<TrackSource> preferred);

    Options m_options;
    mutable QString m_cacheDir;
    QHash<int, std::shared_ptr<FallbackSource>> m_sources;
    QList<TrackSource> m_order;
    QHash<QString, CachedStream> m_streams;          // by stream key
    QHash<QString, CandidateList> m_candidates;      // by track id
    QHash<QString, std::shared_ptr<Pending>> m_inFlight;
    QHash<QString, QDateTime> m_failures;            // stream key → until
    QHash<QString, QDateTime> m_demoted;             // candidate id → until
    QHash<QString, QString> m_handedOut;             // track id → candidate id last handed out
    quint64 m_epoch = 0;                             // bumped by clearCache
    int m_searchCount = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace sorvane
