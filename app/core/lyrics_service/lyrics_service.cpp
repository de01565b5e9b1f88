/*
 * Holds the lyrics of the playing track and the indices of the sounding line and word. A track
 * change turns title, artist and uploader into a main query with fallbacks, looks for their keys
 * in the cache and, unless an authoritative entry answers, starts a race between the providers
 * that are not parked. The outcome is cleaned, cached and shown, while a position change only
 * recomputes the indices. A newer lookup, an import or disposal raises m_generation, and a lookup
 * that resumes to find another value there stops without changing anything. The shared flag
 * m_alive plays the same part for the lifetime of the object.
 */
#include "core/lyrics_service/lyrics_service.h"

#include "core/platform/http_client.h"

#include "core/lyrics/algorithms/ecma_text.h"
#include "core/lyrics/algorithms/lyrics_cleaner.h"
#include "core/lyrics/algorithms/sounding_lines.h"
#include "core/lyrics/algorithms/user_lyrics_parser.h"
#include "core/lyrics/lyrics_cache.h"
#include "core/lyrics_service/providers/chinese_lyrics_providers.h"
#include "core/lyrics_service/providers/lrclib_provider.h"
#include "core/lyrics_service/providers/musixmatch_provider.h"
#include "core/lyrics_service/providers/spicy_lyrics_provider.h"
#include "core/lyrics_service/providers/text_lyrics_providers.h"
#include "core/platform/settings_store.h"

#include <QDebug>
#include <QVariantMap>

namespace sorvane {
namespace {

void log(const QString& line) { qDebug().noquote() << line; }
QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// The whitespace around the mark is optional and belongs to the match, so "A-B" splits just as "A
// - B" does.
const EcmaRegex& separatorPattern() {
    static const EcmaRegex pattern(QString::fromUtf8("\\s*[-–—:~|]\\s*"));
    return pattern;
}

// Keeps the provider alive until its fetch ends, also when the service goes first.
QCoro::Task<ParsedLyrics> fetchKeepingProvider(std::shared_ptr<LyricsProvider> provider, TrackQuery query) {
    co_return co_await provider->fetch(std::move(query));
}

QVariantMap syllableForView(const Syllable& s) {
    return {{QStringLiteral("text"), s.text},          {QStringLiteral("start"), s.start}, {QStringLiteral("end"), s.end},
            {QStringLiteral("joinsNext"), s.joinsNext}, {QStringLiteral("emphasis"), s.emphasis}};
}

}  // namespace

// The order here is only the order in which a race starts its fetches; pickBest ranks the answers
// by lyricsProviderPosition.
LyricsService::Providers LyricsService::defaultProviders(SpotifyApi* spotify, YandexMusicApi* yandex, LyricsClock& clock) {
    Providers providers;
    providers.push_back(std::make_shared<SpicyLyricsProvider>(spotify, clock));
    providers.push_back(std::make_shared<YandexLyricsProvider>(yandex, clock));
    providers.push_back(std::make_shared<MusixmatchProvider>());
    providers.push_back(std::make_shared<LrcLibProvider>());
    providers.push_back(std::make_shared<NetEaseProvider>());
    providers.push_back(std::make_shared<QQMusicProvider>());
    providers.push_back(std::make_shared<SoundCloudDescProvider>());
    return providers;
}

LyricsService::LyricsService(SpotifyApi* spotify, YandexMusicApi* yandex, QObject* parent)
    : LyricsService(defaultProviders(spotify, yandex, LyricsClock::system()), LyricsClock::system(), parent) {}

LyricsService::LyricsService(Providers providers, LyricsClock& clock, QObject* parent)
    : ObservableService(parent), m_providers(std::move(providers)), m_clock(clock) {
    // The stored preference is read after construction, so that listeners connected meanwhile hear it.
    QMetaObject::invokeMethod(this, &LyricsService::readStoredPreference, Qt::QueuedConnection);
}

// Running coroutines and timers hold their own copy of the m_alive pointer, so they can still read
// the flag after the service is gone and stop before they touch a member.
LyricsService::~LyricsService() {
    *m_alive = false;
    ++m_generation;
}

// Starts no lookup of its own. A race already under way still takes the preference into account,
// because hasPreference is asked again at each answer.
void LyricsService::readStoredPreference() {
    // The call was queued by the constructor and can arrive after dispose.
    if (m_disposed) return;
    const std::optional<QString> stored = SettingsStore::instance().getString(QString::fromLatin1(kPreferredProviderKey));
    if (!stored || stored->isEmpty()) return;
    m_preferredProvider = *stored;
    notify();
}

// ---- candidates and queries

QString LyricsService::cleanSongTitle(const QString& title) {
    // Needs a dot, hyphen or space after the digits: "03. Song" becomes "Song", while "2step"
    // stays whole.
    static const EcmaRegex trackNumber(QStringLiteral("^\\d+[\\.\\-\\s]+"));
    // A bracket group goes only when it opens with one of these words, and the word boundary keeps
    // longer words out: "(feat. X)" is removed, "(live)" and "(hdr)" stay.
    static const EcmaRegex decoration(
        QStringLiteral("[\\(\\[\\{]\\s*(?:prod(?:uced)?(?:\\s+by)?|feat\\.?|ft\\.?|slowed|reverb|speed\\s*up|sped\\s*up|nightcore|"
                       "remix|official\\s*(?:video|audio)?|lyrics?|audio|hd|4k|hq|music\\s*video)\\b[^\\)\\]\\}]*[\\)\\]\\}]"),
        true);
    static const EcmaRegex trailing(QString::fromUtf8("[\\s\\-–—:~|]+$"));
    static const EcmaRegex leading(QString::fromUtf8("^[\\s\\-–—:~|]+"));
    QString t = trimText(title);
    const QRegularExpressionMatch number = trackNumber.match(t);
    if (number.hasMatch()) t.remove(number.capturedStart(), number.capturedLength());
    t = decoration.removeAll(t);
    // Must follow the bracket removal, which can leave a separator hanging: "Song - (remix)" first
    // becomes "Song - " and only here "Song".
    t = trailing.removeAll(t);
    t = leading.removeAll(t);
    return trimText(t);
}

// The order of the list matters, as buildQueries makes the first candidate the main query. For "A
// - B" uploaded by U the pairs, artist first, are A/B, B/A, U/"A - B" and U/B; both directions are
// tried because the title does not tell which side is the artist. A track artist who differs from
// the uploader adds two more.
QList<LyricsService::Candidate> LyricsService::extractCandidates(const Track& track) {
    QList<Candidate> list;
    // Drops a pair with an empty half, such as the left side of "- Song", and one already listed
    // in other letter case.
    const auto add = [&list](const QString& artist, const QString& title) {
        const QString a = trimText(artist);
        const QString t = cleanSongTitle(title);
        if (a.isEmpty() || t.isEmpty()) return;
        for (const Candidate& c : list)
            if (c.artist.toLower() == a.toLower() && c.title.toLower() == t.toLower()) return;
        list.append({a, t});
    };
    // Only the first separator splits, so "A - B - C" gives "A" and "B - C".
    const QRegularExpressionMatch separator = separatorPattern().match(track.title);
    QString right;
    if (separator.hasMatch()) {
        const QString left = trimText(track.title.left(separator.capturedStart()));
        right = trimText(track.title.mid(separator.capturedEnd()));
        add(left, right);
        add(right, left);
    }
    const QString uploader = trimText(track.user().username);
    if (!uploader.isEmpty()) {
        add(uploader, track.title);
        if (separator.hasMatch()) add(uploader, right);
    }
    const QString artist = trimText(track.artist);
    if (artist.isEmpty()) return list;
    if (artist.toLower() != uploader.toLower()) {
        add(artist, track.title);
        if (separator.hasMatch()) add(artist, right);
    }
    return list;
}

LyricsService::Queries LyricsService::buildQueries(const Track& track) {
    QList<Candidate> candidates = extractCandidates(track);
    static const EcmaRegex feat(QStringLiteral("\\(feat\\.[^\\)]*\\)"), true);
    static const EcmaRegex prod(QStringLiteral("\\(prod\\.[^\\)]*\\)"), true);
    static const EcmaRegex brackets(QStringLiteral("\\[[^\\]]*\\]"));
    static const EcmaRegex from(QStringLiteral("\\(from [^\\)]*\\)"), true);
    // Here each square-bracket group goes, whatever it holds: "Song [live]" gives "Song", where
    // cleanSongTitle keeps the bracket. The result is appended without passing through add, so it
    // can come with an empty artist, and it becomes the main query when there was no other
    // candidate.
    const QString cleaned = trimText(from.removeAll(brackets.removeAll(prod.removeAll(feat.removeAll(track.title)))));
    if (!cleaned.isEmpty() && cleaned != track.title) candidates.append({track.artist, cleaned});

    std::optional<QString> description;
    if (track.soundCloudTrack && !track.soundCloudTrack->description.isNull()) description = track.soundCloudTrack->description;
    std::optional<QString> spotifyId;
    if (track.source == TrackSource::spotify) spotifyId = track.sourceId;
    std::optional<QString> isrc;
    if (!track.isrc.isNull()) isrc = track.isrc;

    Queries queries;
    // Reached when no pair had both halves and the cleaning changed nothing; the title is then
    // asked for as it stands, with an artist that may be empty.
    if (candidates.isEmpty()) {
        const QString artist = track.artist.isEmpty() ? track.user().username : track.artist;
        queries.main = TrackQuery(track.title, artist, track.duration, description, spotifyId, isrc);
        return queries;
    }
    queries.main = TrackQuery(candidates.first().title, candidates.first().artist, track.duration, description, spotifyId, isrc);
    // Fallbacks carry no Spotify id, so their cache keys end in the ISRC or in nothing.
    for (qsizetype i = 1; i < candidates.size(); ++i)
        queries.fallbacks.append(TrackQuery(candidates[i].title, candidates[i].artist, track.duration, description, std::nullopt, isrc));
    return queries;
}

// ---- following the player

void LyricsService::syncWithPlayer(const std::optional<Track>& currentTrack, qint64 positionMs) {
    const std::optional<QString> id = currentTrack ? std::optional<QString>(currentTrack->id) : std::nullopt;
    // The id is stored before updateTrack runs, so an exception from it is not repeated at each
    // following position update of the same track.
    if (id != m_lastTrackId) {
        m_lastTrackId = id;
        updateTrack(currentTrack);
    }
    updatePosition(positionMs);
}

// An exception leaving a noexcept function would end the program, which is why both handlers stand
// here and the failure is only logged.
void LyricsService::followPlayer(const std::optional<Track>& currentTrack, qint64 positionMs) noexcept {
    try {
        syncWithPlayer(currentTrack, positionMs);
    } catch (const std::exception& error) {
        // C++ exceptions carry no stack trace: the line break closes the entry.
        log(QStringLiteral("[LyricsService] syncWithPlayer error: ") + QString::fromUtf8(error.what()) + QLatin1Char('\n'));
    } catch (...) {
        log(QStringLiteral("[LyricsService] syncWithPlayer error: unknown error\n"));
    }
}

void LyricsService::show(std::optional<ParsedLyrics> lyrics, std::optional<QString> source) {
    // Has to be worked out before the moves overwrite the old values. Showing an equal document
    // from the same source again emits nothing, for example when a provider confirms what the
    // cache gave.
    const bool differs = lyrics != m_lyrics || source != m_source;
    m_lyrics = std::move(lyrics);
    m_source = std::move(source);
    if (differs) Q_EMIT lyricsChanged();
}

// The value -1 stands for no line or no word. The call emits indicesChanged only; a caller that
// also wants the general notification calls notify itself.
void LyricsService::setIndices(int line, int word) {
    if (line == m_lineIndex && word == m_wordIndex) return;
    m_lineIndex = line;
    m_wordIndex = word;
    Q_EMIT indicesChanged();
}

void LyricsService::updateTrack(const std::optional<Track>& track) {
    m_currentTrack = track;
    if (!track) {
        // Makes a lookup still running for the previous track stale.
        ++m_generation;
        m_query.reset();
        show(std::nullopt, std::nullopt);
        setIndices(-1, -1);
        m_isLoading = false;
        m_error.clear();
        m_networkFailed = false;
        notify();
        return;
    }
    const Queries queries = buildQueries(*track);
    const QString mainKey = queries.main.cacheKey();
    // A track with another id but the same key keeps its lyrics and its running lookup. retry
    // clears m_query beforehand to get past this test.
    if (m_query && m_query->cacheKey() == mainKey) return;
    const int generation = ++m_generation;
    m_query = queries.main;
    setIndices(-1, -1);
    // The previous track's lyrics go at once: they must never stand beside another track.
    if (!m_keepShown) show(std::nullopt, std::nullopt);
    m_error.clear();
    m_networkFailed = false;

    // An authoritative entry ends the search here. Any other entry is shown at once, without a
    // loading state, while the lookup goes on behind it.
    if (const std::optional<ParsedLyrics> cached = LyricsCache::get(mainKey); cached && !cached->isEmpty()) {
        show(withInterludes(*cached), LyricsCache::source(mainKey).value_or(QStringLiteral("cache")));
        m_isLoading = false;
        notify();
        if (LyricsCache::isAuthoritative(mainKey)) return;
    }
    // A hit under a fallback key is copied to the main key, so the next visit finds it directly.
    // Only an authoritative hit ends the loop; after any other, a later hit replaces what was
    // shown.
    for (const TrackQuery& fallback : queries.fallbacks) {
        const QString key = fallback.cacheKey();
        const std::optional<ParsedLyrics> cached = LyricsCache::get(key);
        if (!cached || cached->isEmpty()) continue;
        const QString source = LyricsCache::source(key).value_or(QStringLiteral("cache"));
        LyricsCache::put(mainKey, *cached, source);
        show(withInterludes(*cached), source);
        m_isLoading = false;
        notify();
        if (LyricsCache::isAuthoritative(key)) return;
    }
    // Loading is announced only when nothing is on show; cached lyrics, or those kept by retry,
    // stay visible during the lookup.
    if (!m_lyrics) {
        m_source.reset();
        m_isLoading = true;
        notify();
    }
    // Not awaited: a QCoro task starts at once and runs on by itself, and the generation handed
    // over lets it notice that it has been overtaken.
    fetchLyrics(queries.main, generation, queries.fallbacks);
}

void LyricsService::updatePosition(qint64 positionMs) {
    if (!m_lyrics || m_lyrics->isEmpty() || !m_lyrics->isSynced) return;
    // A positive offset looks ahead: at 10000 ms with an offset of 500 the line sounding at 10500
    // is chosen, so lines come half a second earlier.
    const SoundingLines sounding = soundingLines(*m_lyrics, positionMs + m_timeOffsetMs);
    if (sounding.followed == m_lineIndex && sounding.word == m_wordIndex) return;
    setIndices(sounding.followed, sounding.word);
    notify();
}

std::optional<LyricLine> LyricsService::currentLine() const {
    // Also covers the index -1 that is set while no line sounds.
    if (!m_lyrics || m_lineIndex < 0 || m_lineIndex >= m_lyrics->lines.size()) return std::nullopt;
    return m_lyrics->lines[m_lineIndex];
}

// Flattens the document into maps for the view; a missing translation or transliteration arrives
// as an empty string.
QVariantList LyricsService::linesForView() const {
    QVariantList out;
    if (!m_lyrics) return out;
    for (const LyricLine& line : m_lyrics->lines) {
        QVariantList words;
        for (const Syllable& s : line.words) words.append(syllableForView(s));
        out.append(QVariantMap{{QStringLiteral("text"), line.lineText()},
                               {QStringLiteral("start"), line.start},
                               {QStringLiteral("end"), line.end},
                               {QStringLiteral("translation"), line.translation.value_or(QString())},
                               {QStringLiteral("transliteration"), line.transliteration.value_or(QString())},
                               {QStringLiteral("backing"), line.backing},
                               {QStringLiteral("interlude"), line.interlude},
                               {QStringLiteral("secondVoice"), line.isSecondVoice()},
                               {QStringLiteral("words"), words}});
    }
    return out;
}

// ---- user actions

void LyricsService::retry() {
    // Both the cached entry and m_query have to go, or updateTrack would answer from the cache or
    // return at its test for an unchanged key.
    if (m_query) LyricsCache::evict(m_query->cacheKey());
    m_query.reset();
    m_lastTrackId.reset();
    if (!m_currentTrack) return;
    // Looking again keeps what is shown until the lookup has something else.
    m_keepShown = true;
    // updateTrack takes a reference and assigns m_currentTrack, so it is given a copy and not the
    // member itself.
    const std::optional<Track> track = m_currentTrack;
    updateTrack(track);
    // The flag covers only the synchronous part of updateTrack. By now the lookup may be waiting
    // for providers, and fetchLyrics decides later what replaces the shown text.
    m_keepShown = false;
}

void LyricsService::importText(const QString& text) {
    if (!m_query) throw LyricsFormatError(QString::fromUtf8("Сначала выберите трек"));
    // Parsing comes before any change of state: a text that throws leaves the shown lyrics, the
    // cache and a running lookup as they were.
    const ParsedLyrics parsed = UserLyricsParser::parse(text);
    // Without this a lookup still under way would finish later and replace the imported text.
    ++m_generation;
    LyricsCache::put(m_query->cacheKey(), parsed, QStringLiteral("user"));
    show(withInterludes(parsed), QStringLiteral("user"));
    m_isLoading = false;
    setIndices(-1, -1);
    m_error.clear();
    notify();
}

// Turns a format error into m_error and the result false; other exceptions pass through to the
// caller.
bool LyricsService::importLyricsText(const QString& text) {
    try {
        importText(text);
        return true;
    } catch (const LyricsFormatError& error) {
        log(QStringLiteral("[LyricsService] import error: ") + error.message());
        m_error = error.message();
        notify();
    }
    return false;
}

void LyricsService::setTimeOffsetMs(qint64 ms) {
    if (ms == m_timeOffsetMs) return;
    m_timeOffsetMs = ms;
    notify();
}

QCoro::Task<> LyricsService::setPreferredProvider(std::optional<QString> key) {
    // An empty key and "auto" both mean no preference, which is stored by removing the setting.
    if (key && (key->isEmpty() || *key == QLatin1String("auto"))) key.reset();
    if (key == m_preferredProvider) co_return;
    m_preferredProvider = key;
    SettingsStore& settings = SettingsStore::instance();
    if (key) settings.setString(QString::fromLatin1(kPreferredProviderKey), *key);
    else settings.remove(QString::fromLatin1(kPreferredProviderKey));
    // Lyrics the user loaded from a file are theirs: a provider choice applies from the next lookup on.
    if (m_source != QLatin1String("user")) retry();
    notify();
}

// The task can be dropped because the coroutine awaits nothing and has finished when the call
// returns.
void LyricsService::choosePreferredProvider(const QString& key) { setPreferredProvider(key); }

// fetchLyrics compares this deadline with the clock at the start of a lookup, so a race already
// running is not affected, and the provider takes part again once the deadline is reached.
void LyricsService::parkProvider(const QString& name) { m_parkedUntil.insert(name, m_clock.nowMs() + kParkingMs); }

// Makes running lookups stale and cuts all listeners off, but leaves *m_alive true, since the
// object itself still exists.
void LyricsService::dispose() {
    ++m_generation;
    m_disposed = true;
    disconnect(this, nullptr, nullptr, nullptr);
}

// readStoredPreference takes the setting as it was saved, so "auto" has to be tested here as well.
bool LyricsService::hasPreference() const { return m_preferredProvider && *m_preferredProvider != QLatin1String("auto"); }

// ---- the race

LyricsService::RaceOutcome LyricsService::pickBest(const QList<RaceAnswer>& answers) const {
    // Any lines from the preferred provider win, even unsynced ones or ones without valid timings.
    // If its answer is empty or absent, the ordinary ranking follows.
    if (hasPreference()) {
        for (const RaceAnswer& answer : answers) {
            if (answer.name != *m_preferredProvider) continue;
            if (!answer.lyrics.isEmpty()) return {answer.lyrics, answer.name};
            break;
        }
    }
    const QString spicy = QString::fromLatin1(LyricsProviderNames::kSpicy);
    for (const RaceAnswer& answer : answers) {
        if (answer.name != spicy) continue;
        const ParsedLyrics& doc = answer.lyrics;
        // Plain text is enough for this provider to win, but a synced document must have valid
        // timings. One that fails here is not considered again, as the loop below skips the
        // provider.
        if (!doc.isEmpty() && (!doc.isSynced || doc.hasValidTimings())) return {doc, answer.name};
        break;
    }
    // Among the rest synced beats plain, then word level beats line level, and only then does the
    // provider's position count: a synced answer at position 5 beats a plain one at position 0.
    const RaceAnswer* best = nullptr;
    int bestPosition = 999;
    for (const RaceAnswer& answer : answers) {
        const ParsedLyrics& doc = answer.lyrics;
        if (answer.name == spicy || doc.isEmpty() || (doc.isSynced && !doc.hasValidTimings())) continue;
        // A provider without a position ranks last with 999. The comparison below is strict, so of
        // two equal answers the one that arrived first stays.
        const int position = lyricsProviderPosition(answer.name) < 0 ? 999 : lyricsProviderPosition(answer.name);
        bool better = !best;
        if (best) {
            const ParsedLyrics& b = best->lyrics;
            if (doc.isSynced != b.isSynced) better = doc.isSynced;
            else if (doc.wordLevel != b.wordLevel) better = doc.wordLevel;
            else better = position < bestPosition;
        }
        if (better) {
            best = &answer;
            bestPosition = position;
        }
    }
    if (!best) return {};
    return {best->lyrics, best->name};
}

// Starts the fetches side by side and completes at the first of three events: an answer good
// enough to win at once, the last outstanding answer, or the race's time limit. The caller passes
// at least one provider; with none, only the limit would end the race.
QCoro::Task<LyricsService::RaceOutcome> LyricsService::evaluateQuery(TrackQuery query, QList<std::shared_ptr<LyricsProvider>> active) {
    // Shared between the coroutine, the timer and the answer callbacks, so an answer that comes
    // after the race is decided still finds a valid object.
    struct Race {
        QList<RaceAnswer> results;
        qsizetype outstanding = 0;
        OnceSlot<RaceOutcome> slot;
        LyricsClock::Cancel cancelTimer;
        bool timerFired = false;
        // The first outcome stands and later calls do nothing. Taking the cancel function out with
        // std::exchange before calling it ensures that it runs at most once.
        void finish(RaceOutcome outcome) {
            if (slot.isFilled()) return;
            if (!timerFired && cancelTimer) std::exchange(cancelTimer, {})();
            slot.fill(std::move(outcome));
        }
    };
    auto race = std::make_shared<Race>();
    // Set to the full count before any fetch starts, because a fetch may answer synchronously and
    // would otherwise bring the counter to zero too early.
    race->outstanding = active.size();
    const std::shared_ptr<bool> alive = m_alive;
    static const QStringList earlyWinners{QString::fromLatin1(LyricsProviderNames::kSpicy),
                                          QString::fromLatin1(LyricsProviderNames::kLrcLib),
                                          QString::fromLatin1(LyricsProviderNames::kYandex)};

    const auto onAnswer = [this, race, alive](RaceAnswer answer) {
        if (!*alive || race->slot.isFilled()) return;
        race->results.append(answer);
        const bool lines = !answer.lyrics.isEmpty();
        // With a preference only that provider can end the race early, so a quick answer from
        // another one is kept but does not win yet. Without one, the listed early winners can,
        // provided their lines are synced and validly timed.
        if (hasPreference()) {
            if (lines && answer.name == *m_preferredProvider) return race->finish({answer.lyrics, answer.name});
        } else if (lines && answer.lyrics.isSynced && answer.lyrics.hasValidTimings() && earlyWinners.contains(answer.name)) {
            return race->finish({answer.lyrics, answer.name});
        }
        // Reached by empty answers too. With three providers and no early winner, the third answer
        // brings the count to 0 and the collected results are ranked.
        if (--race->outstanding == 0) race->finish(pickBest(race->results));
    };
    // The race's own limit; each fetch has its own one too, so an unanswered fetch counts as empty.
    race->cancelTimer = m_clock.callAfter(kRaceTimeoutMs, [this, race, alive] {
        // Set first so that finish does not cancel the timer from within its own callback.
        race->timerFired = true;
        if (race->slot.isFilled()) return;
        // pickBest reads members, so it may not run once the service is gone; the slot is filled
        // even then, so that the waiting coroutine can resume and end.
        race->finish(*alive ? pickBest(race->results) : RaceOutcome{});
    });
    for (const std::shared_ptr<LyricsProvider>& provider : active) {
        // The lambda captures nothing on purpose. Captures live in the lambda object, a temporary
        // gone after this statement, while parameters are copied into the coroutine frame and
        // survive the wait.
        [](LyricsService* self, std::shared_ptr<LyricsProvider> p, TrackQuery q, std::shared_ptr<bool> alive,
           std::function<void(RaceAnswer)> done) -> QCoro::Task<> {
            // The clock and the name are fetched before the wait; afterwards self may be touched
            // only when *alive still holds.
            LyricsClock& clock = self->m_clock;
            const QString name = p->name();
            BoundedResult<ParsedLyrics> result = co_await awaitWithin(clock, kProviderTimeoutMs, fetchKeepingProvider(p, q));
            if (result.error) {
                // Rethrowing is how the type of a stored exception is found. A rate limit parks
                // the provider; any other failure just counts as an answer without lines.
                try {
                    std::rethrow_exception(result.error);
                } catch (const LyricsRateLimitException&) {
                    if (*alive) self->parkProvider(name);
                } catch (...) {
                }
            }
            // Called after a failure as well, otherwise outstanding would not reach zero and the
            // race would have to wait for its time limit.
            done(RaceAnswer{name, result.value.value_or(ParsedLyrics::empty())});
        }(this, provider, query, alive, onAnswer);
    }
    if (race->slot.isFilled() && !race->timerFired && race->cancelTimer) std::exchange(race->cancelTimer, {})();
    co_return co_await race->slot;
}

QCoro::Task<> LyricsService::fetchLyrics(TrackQuery query, int generation, QList<TrackQuery> fallbacks) {
    const std::shared_ptr<bool> alive = m_alive;
    // Must be asked after each wait, before any member is used. The order of the test matters:
    // m_generation may be read only while *alive is true.
    const auto stale = [this, alive, generation] { return !*alive || m_generation != generation; };
    const qint64 start = m_clock.nowMs();
    QList<std::shared_ptr<LyricsProvider>> active;
    // A provider that was not parked yields the default 0 and passes. The list is fixed here, so
    // the fallback race uses the same providers, even one parked during the first race.
    for (const std::shared_ptr<LyricsProvider>& provider : m_providers)
        if (m_parkedUntil.value(provider->name(), 0) <= start) active.append(provider);
    // With all providers parked there is nothing to ask: the loading state ends if this query is
    // still the current one, and whatever is shown stays.
    if (active.isEmpty()) {
        if (m_query && m_query->cacheKey() == query.cacheKey()) {
            m_isLoading = false;
            notify();
        }
        co_return;
    }
    // Created before the first race and read after the last, so that it spans both.
    const NetworkFailureWatch network;
    const RaceOutcome outcome = co_await evaluateQuery(query, active);
    if (stale()) co_return;
    // Only the first fallback is sent to the providers; the others served for the cache lookup in
    // updateTrack.
    if (!outcome.hasLines() && !fallbacks.isEmpty()) {
        const TrackQuery fallback = fallbacks.first();
        log(QStringLiteral("[LyricsService] Trying lyrics fallback candidate: ") + quoted(fallback.title) + QStringLiteral(" by ") +
            quoted(fallback.artist));
        const RaceOutcome found = co_await evaluateQuery(fallback, active);
        if (stale()) co_return;
        if (found.hasLines()) {
            // Cleaned against the fallback, as its title and artist are the ones these lines were
            // found for.
            const ParsedLyrics cleaned = LyricsCleaner::clean(*found.lyrics, fallback);
            const QString source = found.source.value_or(QStringLiteral("unknown"));
            LyricsCache::put(fallback.cacheKey(), cleaned, source);
            // Also stored under the main key, so the next lookup for this track need not go
            // through the fallback.
            LyricsCache::put(query.cacheKey(), cleaned, source);
            show(withInterludes(cleaned), found.source);
            m_isLoading = false;
            notify();
            log(QStringLiteral("[LyricsService] Fallback resolved lyrics for ") + quoted(query.title) + QStringLiteral(" using ") +
                quoted(fallback.title) + QStringLiteral(" by ") + quoted(fallback.artist) + QStringLiteral(" from ") + source);
            co_return;
        }
    }
    // A failed lookup does not take away a cached document that updateTrack had already shown.
    // Without one the display is cleared, including lyrics that retry had kept.
    if (!outcome.hasLines()) {
        const QString key = query.cacheKey();
        const std::optional<ParsedLyrics> cached = LyricsCache::get(key);
        if (cached) show(withInterludes(*cached), LyricsCache::source(key));
        else show(std::nullopt, std::nullopt);
        // A network failure is reported only when there is no cached document to show in its
        // place.
        m_networkFailed = !cached && network.failed();
        log(QStringLiteral("[LyricsService] No lyrics found for ") + quoted(query.title) + QStringLiteral(" by ") + quoted(query.artist));
    } else {
        const ParsedLyrics cleaned = LyricsCleaner::clean(*outcome.lyrics, query);
        const QString source = outcome.source.value_or(QStringLiteral("unknown"));
        LyricsCache::put(query.cacheKey(), cleaned, source);
        // The cache received the document without interludes; they are added again each time a
        // document is shown.
        show(withInterludes(cleaned), outcome.source);
        log(QStringLiteral("[LyricsService] Resolved lyrics for ") + quoted(query.title) + QStringLiteral(" by ") + quoted(query.artist) +
            QStringLiteral(" from provider ") + quoted(source) + QStringLiteral(" (") + QString::number(cleaned.lines.size()) +
            QStringLiteral(" lines)"));
    }
    m_isLoading = false;
    notify();
}

}  // namespace sorvane
