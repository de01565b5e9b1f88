#include "audio_fallback_resolver.h"

#include "core/platform/app_paths.h"
#include "core/platform/clock.h"
#include "core/platform/json_file.h"
#include "core/platform/latch.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>

namespace sorvane {
namespace {

constexpr double kStrongScore = 0.85;
constexpr qint64 kMaxExpiryMs = 6LL * 60 * 60 * 1000;
constexpr qint64 kExpiryMarginMs = 60 * 1000;
// The temporary stream-cache folders under the system's temporary folder (the former name too).
const char* const kTempCacheNames[] = {"sorvane_audio_cache", "tavrine_audio_cache"};

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

QDateTime fromMs(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); }

}  // namespace

// ---------------------------------------------------------------- resolver

struct AudioFallbackResolver::Pending {
    Latch latch;
    std::optional<StreamChoice> result;
};

AudioFallbackResolver::AudioFallbackResolver(Options options, QObject* parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_order{TrackSource::hitmo, TrackSource::youtube, TrackSource::soundCloud, TrackSource::yandex} {}

AudioFallbackResolver::~AudioFallbackResolver() { *m_alive = false; }

std::shared_ptr<AudioFallbackResolver> AudioFallbackResolver::shared() {
    static const std::shared_ptr<AudioFallbackResolver> resolver = std::make_shared<AudioFallbackResolver>();
    return resolver;
}

void AudioFallbackResolver::setSource(std::shared_ptr<FallbackSource> source) {
    if (source) m_sources.insert(static_cast<int>(source->source()), std::move(source));
}

void AudioFallbackResolver::removeSource(TrackSource source) { m_sources.remove(static_cast<int>(source)); }

QList<TrackSource> AudioFallbackResolver::searchOrder(std::optional<TrackSource> preferred) const {
    QList<TrackSource> order;
    if (preferred && m_sources.contains(static_cast<int>(*preferred))) order << *preferred;
    for (TrackSource source : m_order)
        if (!order.contains(source) && m_sources.contains(static_cast<int>(source))) order << source;
    return order;
}

QString AudioFallbackResolver::streamKey(const Track& track, std::optional<TrackSource> preferred) {
    return track.id + QLatin1Char('|') + (preferred ? TrackSourceExtension::name(*preferred) : QStringLiteral("any"));
}

QCoro::Task<std::optional<StreamChoice>> AudioFallbackResolver::resolveFallback(Track track, std::optional<TrackSource> preferred) {
    const auto alive = m_alive;
    const QString key = streamKey(track, preferred);
    if (auto hit = cachedStream(key)) {
        m_handedOut.insert(track.id, hit->candidateId);
        co_return std::optional<StreamChoice>(hit->choice);
    }
    if (const auto failed = m_failures.constFind(key); failed != m_failures.constEnd()) {
        if (*failed > QDateTime::currentDateTimeUtc()) co_return std::nullopt;
        m_failures.erase(failed);
    }
    if (const auto running = m_inFlight.constFind(key); running != m_inFlight.constEnd()) {
        const std::shared_ptr<Pending> pending = *running;
        if (!pending->latch.isDone()) co_await qCoro(&pending->latch, &Latch::done);
        // A copy: QCoro moves from an lvalue handed to co_return, and other waiters share this one.
        co_return std::optional<StreamChoice>(pending->result);
    }

    auto pending = std::make_shared<Pending>();
    m_inFlight.insert(key, pending);
    const quint64 epoch = m_epoch;
    QElapsedTimer clock;
    clock.start();
    const std::optional<CachedStream> found = co_await resolveUncached(track, preferred, epoch);
    pending->result = found ? std::optional(found->choice) : std::nullopt;
    if (*alive) {
        if (epoch == m_epoch) {
            if (found) {
                storeStream(key, *found);
                m_handedOut.insert(track.id, found->candidateId);
            } else {
                m_failures.insert(key, QDateTime::currentDateTimeUtc().addMSecs(m_options.failureTtlMs));
            }
        }
        if (m_inFlight.value(key) == pending) m_inFlight.remove(key);
        if (found) {
            qDebug().noquote() << QStringLiteral("[AudioFallback] Resolved \"%1\" via %2 in %3 ms")
                                      .arg(track.title, TrackSourceExtension::name(found->source))
                                      .arg(clock.elapsed());
        } else {
            qDebug().noquote() << QStringLiteral("[AudioFallback] No match for \"%1\" after %2 ms").arg(track.title).arg(clock.elapsed());
        }
    }
    pending->latch.release();
    co_return std::optional<StreamChoice>(pending->result);
}

QCoro::Task<std::optional<AudioFallbackResolver::CachedStream>>
AudioFallbackResolver::resolveUncached(Track track, std::optional<TrackSource> preferred, quint64 epoch) {
    const auto alive = m_alive;
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = m_options.raceLimitMs;
    // The searches leave a third of the limit for asking the winners for their streams.
    const qint64 searchLimit = limit * 2 / 3;

    CandidateList list = cachedCandidates(track.id).value_or(CandidateList{});
    const int searchedBefore = static_cast<int>(list.searched.size());
    // A pinned service is always asked itself before anything cached from the others is used.
    if (preferred && m_sources.contains(static_cast<int>(*preferred)) && !list.searched.contains(static_cast<int>(*preferred))) {
        const QList<TrackSource> pinned(1, *preferred);  // (no braced list: g++ 12 coroutine frames)
        co_await search(track, pinned, list, searchLimit);
        if (!*alive) co_return std::nullopt;
    }
    if (ranked(list, track, preferred).isEmpty()) {
        QList<TrackSource> missing;
        for (TrackSource source : searchOrder(preferred))
            if (!list.searched.contains(static_cast<int>(source))) missing << source;
        if (!missing.isEmpty() && clock.elapsed() < searchLimit) {
            co_await search(track, missing, list, searchLimit - clock.elapsed());
            if (!*alive) co_return std::nullopt;
        }
    }
    // A list without a single match is not kept: a failed search looks the same as an empty one, and
    // the failure record already spares the services for a while.
    const bool anyAccepted = std::any_of(list.candidates.begin(), list.candidates.end(),
                                         [](const Candidate& c) { return c.match.accepted; });
    if (epoch == m_epoch && anyAccepted && list.searched.size() != searchedBefore) {
        list.savedAt = QDateTime::currentDateTimeUtc();
        storeCandidates(track, list);
    }

    const QList<Candidate> choices = ranked(list, track, preferred);
    for (qsizetype i = 0; i < choices.size() && i < m_options.maxStreamAttempts; ++i) {
        const Candidate& candidate = choices[i];
        const qint64 left = limit - clock.elapsed();
        if (left <= 0) break;
        const std::shared_ptr<FallbackSource> source = m_sources.value(static_cast<int>(candidate.track.source));
        if (!source) continue;
        const std::optional<std::optional<StreamChoice>> stream =
            co_await awaitWithin(source->stream(candidate.track), static_cast<int>(left));
        if (!*alive) co_return std::nullopt;
        if (stream && *stream && DefaultStreamResolver::isPlayableUrl((*stream)->url) && !(*stream)->url.isLocalFile()) {
            CachedStream entry;
            entry.choice = **stream;
            entry.choice.origin = StreamOrigin::fallback;
            entry.source = candidate.track.source;
            entry.candidateId = candidate.track.id;
            entry.expiresAt = expiryOf(entry.choice.url);
            co_return entry;
        }
        m_demoted.insert(candidate.track.id, QDateTime::currentDateTimeUtc().addMSecs(m_options.demotionTtlMs));
    }
    co_return std::nullopt;
}

QCoro::Task<> AudioFallbackResolver::search(const Track& wanted, const QList<TrackSource>& sources, CandidateList& list, qint64 deadlineMs) {
    struct Race {
        WakeSignal answered;
        QList<std::optional<QList<Track>>> results;
    };
    const auto alive = m_alive;
    const Track track = wanted;  // the caller's reference may not outlive a suspension
    const QString query = FallbackScorer::query(track);
    auto race = std::make_shared<Race>();
    race->results.resize(sources.size());
    QList<bool> merged(sources.size(), false);
    QElapsedTimer clock;
    clock.start();
    qint64 lastStart = 0;
    qsizetype started = 0;

    auto startNext = [&] {
        const qsizetype index = started++;
        lastStart = clock.elapsed();
        ++m_searchCount;
        [](std::shared_ptr<FallbackSource> source, QString q, int limit, std::shared_ptr<Race> r, qsizetype i) -> QCoro::Task<> {
            QList<Track> found;
            if (source) found = co_await source->search(q, limit);
            r->results[i] = std::move(found);
            r->answered.ring();
        }(m_sources.value(static_cast<int>(sources[index])), query, m_options.searchLimit, race, index);
    };

    startNext();
    while (true) {
        // Score what has arrived; stop early once a strong match stands and every service before it answered.
        bool strong = false;
        bool allBeforeAnswered = true;
        // A service that is slow to answer does not hold a strong match of a later one for ever.
        const bool graceOver = clock.elapsed() >= m_options.strongMatchGraceMs;
        for (qsizetype i = 0; i < sources.size(); ++i) {
            if (!race->results[i]) {
                allBeforeAnswered = false;
                continue;
            }
            if (!merged[i]) {
                merged[i] = true;
                list.searched.insert(static_cast<int>(sources[i]));
                for (const Track& found : std::as_const(*race->results[i])) {
                    const bool known = std::any_of(list.candidates.begin(), list.candidates.end(),
                                                   [&](const Candidate& c) { return c.track.id == found.id; });
                    if (!known) list.candidates.append(Candidate{found, FallbackScorer::score(track, found)});
                }
            }
            if (allBeforeAnswered || graceOver) {
                for (const Candidate& c : std::as_const(list.candidates))
                    if (c.track.source == sources[i] && c.match.accepted && !c.match.uncreditedGuest && c.match.score >= kStrongScore &&
                        c.track.id != track.id)
                        strong = true;
            }
        }
        const bool allAnswered = std::all_of(race->results.begin(), race->results.end(), [](const auto& r) { return r.has_value(); });
        if (allAnswered || strong) break;
        const qint64 elapsed = clock.elapsed();
        if (elapsed >= deadlineMs) break;
        if (started < sources.size()) {
            const bool previousAnswered = race->results[started - 1].has_value();
            if (previousAnswered || elapsed - lastStart >= m_options.staggerMs) {
                startNext();
                continue;
            }
        }
        qint64 wait = deadlineMs - elapsed;
        if (started < sources.size()) wait = std::min(wait, m_options.staggerMs - (elapsed - lastStart));
        co_await qCoro(&race->answered, &WakeSignal::rung, std::chrono::milliseconds(std::max<qint64>(1, wait)));
        if (!*alive) co_return;
    }
}

QList<AudioFallbackResolver::Candidate> AudioFallbackResolver::ranked(const CandidateList& list, const Track& track,
                                                                    std::optional<TrackSource> preferred) const {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<Candidate> accepted;
    for (const Candidate& c : list.candidates)
        if (c.match.accepted && c.track.id != track.id && m_sources.contains(static_cast<int>(c.track.source))) accepted << c;
    const QList<TrackSource> order = searchOrder(preferred);
    auto demoted = [&](const Candidate& c) {
        const auto it = m_demoted.constFind(c.track.id);
        return it != m_demoted.constEnd() && *it > now;
    };
    std::stable_sort(accepted.begin(), accepted.end(), [&](const Candidate& a, const Candidate& b) {
        const bool pa = preferred && a.track.source == *preferred;
        const bool pb = preferred && b.track.source == *preferred;
        if (pa != pb) return pa;
        const bool da = demoted(a);
        const bool db = demoted(b);
        if (da != db) return !da;
        if (FallbackScorer::better(a.match, b.match)) return true;
        if (FallbackScorer::better(b.match, a.match)) return false;
        return order.indexOf(a.track.source) < order.indexOf(b.track.source);
    });
    return accepted;
}

void AudioFallbackResolver::forget(const QString& trackId) {
    const QString prefix = trackId + QLatin1Char('|');
    for (auto it = m_streams.begin(); it != m_streams.end();)
        it = it.key().startsWith(prefix) ? m_streams.erase(it) : std::next(it);
    for (auto it = m_failures.begin(); it != m_failures.end();)
        it = it.key().startsWith(prefix) ? m_failures.erase(it) : std::next(it);
    QFile::remove(streamFile(prefix + QStringLiteral("any")));
    const QMetaEnum sources = QMetaEnum::fromType<TrackSource>();
    for (int i = 0; i < sources.keyCount(); ++i)
        QFile::remove(streamFile(prefix + QString::fromLatin1(sources.key(i))));
    // The address handed out is the one that failed: the next try takes another candidate first.
    if (const auto handed = m_handedOut.constFind(trackId); handed != m_handedOut.constEnd()) {
        m_demoted.insert(*handed, QDateTime::currentDateTimeUtc().addMSecs(m_options.demotionTtlMs));
        m_handedOut.erase(handed);
    }
}

// ---------------------------------------------------------------- caches

QString AudioFallbackResolver::persistentCacheDir() const {
    if (!m_options.cacheDir.isEmpty()) return m_options.cacheDir;
    if (m_cacheDir.isEmpty()) {
        const QString primary = QDir(AppPaths::cache()).filePath(QLatin1String(kCacheFolderName));
        if (QDir().mkpath(primary) && QFileInfo(primary).isWritable())
            m_cacheDir = primary;
        else
            m_cacheDir = QDir(AppPaths::temporary()).filePath(QLatin1String(kCacheFolderName));
    }
    return m_cacheDir;
}

QString AudioFallbackResolver::streamFile(const QString& key) const {
    // Ids come from outside: hashed, they can only name a file inside the folder.
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(persistentCacheDir()).filePath(QStringLiteral("stream_") + QString::fromLatin1(digest) + QStringLiteral(".json"));
}

QString AudioFallbackResolver::candidatesFile(const QString& trackId) const {
    const QByteArray digest = QCryptographicHash::hash(trackId.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(persistentCacheDir()).filePath(QStringLiteral("candidates_") + QString::fromLatin1(digest) + QStringLiteral(".json"));
}

QDateTime AudioFallbackResolver::expiryOf(const QUrl& url) const {
    const qint64 now = nowMs();
    const QUrlQuery query(url);
    for (const char* name : {"expire", "expires", "Expires"}) {
        bool ok = false;
        const qint64 seconds = query.queryItemValue(QLatin1String(name)).toLongLong(&ok);
        // Bounded in seconds first: a far-off or absurd stamp must not overflow on the way to milliseconds.
        if (ok && seconds > 0) {
            const qint64 bounded = std::min(seconds, (now + kMaxExpiryMs) / 1000 + 1);
            return fromMs(std::clamp(bounded * 1000 - kExpiryMarginMs, now, now + kMaxExpiryMs));
        }
    }
    return fromMs(now + m_options.streamTtlMs);
}

std::optional<AudioFallbackResolver::CachedStream> AudioFallbackResolver::cachedStream(const QString& key) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (const auto it = m_streams.constFind(key); it != m_streams.constEnd()) {
        if (it->expiresAt > now) return *it;
        m_streams.erase(it);
    }
    const QString path = streamFile(key);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    const auto source = TrackSourceExtension::fromName(json.value(QStringLiteral("source")).toString());
    const QUrl url(json.value(QStringLiteral("url")).toString());
    const QDateTime expires = fromMs(json.value(QStringLiteral("expiresAt")).toInteger(0));
    if (json.value(QStringLiteral("key")).toString() != key || !source || !DefaultStreamResolver::isPlayableUrl(url) ||
        url.isLocalFile() || expires <= now || expires > now.addMSecs(kMaxExpiryMs)) {
        QFile::remove(path);  // expired or unreadable: a cache entry, not user data
        return std::nullopt;
    }
    CachedStream entry;
    entry.source = *source;
    entry.candidateId = json.value(QStringLiteral("candidateId")).toString();
    entry.expiresAt = expires;
    const std::shared_ptr<FallbackSource> service = m_sources.value(static_cast<int>(*source));
    entry.choice = StreamChoice{url, service ? service->requestHeadersFor(url) : StreamHeaders{}, StreamOrigin::fallback};
    m_streams.insert(key, entry);
    return entry;
}

void AudioFallbackResolver::storeStream(const QString& key, const CachedStream& entry) {
    m_streams.insert(key, entry);
    // Only the address: headers (session cookies among them) are the service's to give again.
    const QJsonObject json{
        {QStringLiteral("key"), key},
        {QStringLiteral("source"), TrackSourceExtension::name(entry.source)},
        {QStringLiteral("url"), entry.choice.url.toString()},
        {QStringLiteral("candidateId"), entry.candidateId},
        {QStringLiteral("expiresAt"), entry.expiresAt.toMSecsSinceEpoch()},
    };
    if (!writeJsonFile(streamFile(key), QJsonDocument(json), true))
        qDebug().noquote() << "[AudioFallback] Failed to write stream cache entry";
}

std::optional<AudioFallbackResolver::CandidateList> AudioFallbackResolver::cachedCandidates(const QString& trackId) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (const auto it = m_candidates.constFind(trackId); it != m_candidates.constEnd()) {
        if (it->savedAt.addMSecs(m_options.candidateTtlMs) > now) return *it;
        m_candidates.erase(it);
    }
    const QString path = candidatesFile(trackId);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    const QJsonObject json = document.object();
    bool valid = error.error == QJsonParseError::NoError && document.isObject() &&
                 json.value(QStringLiteral("trackId")).toString() == trackId && json.value(QStringLiteral("candidates")).isArray() &&
                 json.value(QStringLiteral("searched")).isArray();
    CandidateList list;
    list.savedAt = fromMs(json.value(QStringLiteral("savedAt")).toInteger(0));
    if (valid) {
        for (const QJsonValue& name : json.value(QStringLiteral("searched")).toArray()) {
            const auto source = TrackSourceExtension::fromName(name.toString());
            if (!source) valid = false;
            else list.searched.insert(static_cast<int>(*source));
        }
        Track wanted;
        if (const auto stored = Track::fromJson(json.value(QStringLiteral("track")))) wanted = *stored;
        else valid = false;
        for (const QJsonValue& value : json.value(QStringLiteral("candidates")).toArray()) {
            const std::optional<Track> track = Track::fromJson(value);
            if (!track || track->id.isEmpty()) {
                valid = false;
                break;
            }
            // Scored again: the list outlives changes to the scoring.
            list.candidates.append(Candidate{*track, FallbackScorer::score(wanted, *track)});
        }
    }
    if (!valid) {
        qDebug().noquote() << "[AudioFallback] Dropped a corrupt candidate list";
        QFile::remove(path);
        return std::nullopt;
    }
    if (list.savedAt.addMSecs(m_options.candidateTtlMs) <= now) {
        QFile::remove(path);
        return std::nullopt;
    }
    m_candidates.insert(trackId, list);
    return list;
}

void AudioFallbackResolver::storeCandidates(const Track& wanted, const CandidateList& list) {
    const QString trackId = wanted.id;
    m_candidates.insert(trackId, list);
    QJsonArray searched;
    for (int source : list.searched) searched.append(TrackSourceExtension::name(static_cast<TrackSource>(source)));
    QJsonArray candidates;
    for (const Candidate& c : list.candidates) candidates.append(c.track.toJson());
    // The wanted track goes along so that the list can be scored again when it is read back.
    const QJsonObject json{
        {QStringLiteral("trackId"), trackId},
        {QStringLiteral("track"), wanted.toJson()},
        {QStringLiteral("savedAt"), list.savedAt.toMSecsSinceEpoch()},
        {QStringLiteral("searched"), searched},
        {QStringLiteral("candidates"), candidates},
    };
    if (!writeJsonFile(candidatesFile(trackId), QJsonDocument(json), true))
        qDebug().noquote() << "[AudioFallback] Failed to write candidate list";
}

AudioFallbackResolver::CacheFigures AudioFallbackResolver::measureCacheFolder(const QString& folder) {
    CacheFigures figures;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) return figures;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    figures.count = static_cast<int>(files.size());
    for (const QFileInfo& info : files)
        if (info.exists()) figures.bytes += info.size();
    return figures;
}

qint64 AudioFallbackResolver::getPersistentCacheBytes() const { return measureCacheFolder(persistentCacheDir()).bytes; }

int AudioFallbackResolver::getPersistentCacheCount() const { return measureCacheFolder(persistentCacheDir()).count; }

void AudioFallbackResolver::clearCache() {
    ++m_epoch;  // resolutions still running keep their results to themselves
    m_streams.clear();
    m_candidates.clear();
    m_inFlight.clear();
    m_failures.clear();
    m_demoted.clear();
    m_handedOut.clear();

    auto emptyFolder = [](const QString& path) -> bool {
        QDir dir(path);
        if (!dir.exists()) return true;
        if (!QFileInfo(path).isReadable()) return false;
        for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (info.isDir() && !info.isSymLink())
                QDir(info.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(info.absoluteFilePath());  // a file that will not go is skipped
        }
        return true;
    };
    const QString persistent = persistentCacheDir();
    if (!emptyFolder(persistent))
        qDebug().noquote() << "[AudioFallback] Failed to clear persistent cache: cannot read " + persistent;
    for (const char* name : kTempCacheNames) emptyFolder(QDir(QDir::tempPath()).filePath(QLatin1String(name)));
}

}  // namespace sorvane

