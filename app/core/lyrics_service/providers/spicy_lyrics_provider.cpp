/*
 * Finds a Spotify track id for the query, asks the lyrics service for that id and turns its JSON
 * into lines. fetch checks the client key first; findTrackId then tries the query's own id, the
 * ISRC through MusicBrainz and last a Spotify search. candidateScore and Ranking judge the
 * candidates of both lookups. parseLyrics chooses among three parsers by the body's type or,
 * failing that, its shape. RequestSpacer spreads out the MusicBrainz requests. Failures while
 * looking for the id mean no id, whereas the lyrics request lets rate limits and transport errors
 * leave fetch.
 */
#include "core/lyrics_service/providers/spicy_lyrics_provider.h"

#include "core/service_http/service_http.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/lyrics/algorithms/ecma_text.h"
#include "core/lyrics/algorithms/lyrics_matcher.h"
#include "core/lyrics_service/providers/lyric_service_hosts.h"
#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"

#include <QDebug>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#ifndef SORVANE_SPICY_CLIENT_KEY
#define SORVANE_SPICY_CLIENT_KEY ""
#endif

namespace sorvane {
namespace {

constexpr int kLyricsTimeoutMs = 4000;
constexpr int kMusicBrainzTimeoutMs = 2000;
constexpr qint64 kMusicBrainzSpacingMs = 1000;
constexpr int kSearchLimit = 10;
constexpr qint64 kSearchTimeoutMs = 3000;
constexpr int kIsrcThreshold = 70;
// Lengths given to a line and to a syllable when neither their own end nor the next start lies
// after their start.
constexpr qint64 kLineGapFillMs = 4000;
constexpr qint64 kSyllableGapFillMs = 400;

// Members copied from the answer's body into the document's metadata when present; the rest of the
// body is not passed on.
const char* const kMetadataKeys[] = {"id", "source", "SongWriters", "UploadAttribution", "HasTranslations",
                                     "HasTransliterations"};

void log(const QString& line) { qDebug().noquote() << line; }

// Built outside the coroutines: brace-initialised lists of literals across a co_await trip GCC 12.
HttpHeaders lyricsHeaders(const QString& key) {
    HttpHeaders headers;
    headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + key.toUtf8()});
    headers.append({QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Sorvane/1.0 (native desktop)")});
    headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    return headers;
}

HttpHeaders musicBrainzHeaders() {
    HttpHeaders headers;
    headers.append({QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Sorvane/1.0 (") + kSorvaneWebSite + ')'});
    headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    return headers;
}

// "url-rels" makes MusicBrainz include the links of the recordings; without them spotifyIdFromIsrc
// would have no track address to read.
QUrl musicBrainzUrl(const QString& isrc) {
    return servicehttp::joinUrl(LyricServiceHosts::musicBrainz(), QStringLiteral("/ws/2/isrc/") + servicehttp::pathSegment(isrc),
                                servicehttp::QueryItems{{QStringLiteral("fmt"), QStringLiteral("json")},
                                                        {QStringLiteral("inc"), QStringLiteral("url-rels")}});
}

// A missing member and one of another type both read as a null string.
QString getString(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// Takes the text "true" in any letter case as well as a JSON true. A number such as 1 reads as
// false.
bool getBool(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isBool()) return value.toBool();
    return value.isString() && value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Blank text counts as missing, which lets callers fall back to another member. Text that passes
// is returned untrimmed.
std::optional<QString> nonBlank(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString() && !isBlank(value.toString())) return value.toString();
    return std::nullopt;
}

// Keeps an empty string as a value, unlike nonBlank. The parsers use it as the last choice of a
// fallback chain.
std::optional<QString> textOrNone(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString()) return value.toString();
    return std::nullopt;
}

qint64 msOf(const QJsonObject& object, const char* key) {
    return SpicyLyricsProvider::secondsToMs(object.value(QLatin1String(key)));
}

// Best and second-best score, the first of equal best scores kept.
struct Ranking {
    // Starting at -1 lets even a score of 0 be taken, and gives a lone candidate a clear lead: 70
    // against -1.
    int best = -1;
    int second = -1;
    QString bestId;
    void offer(int score, const QString& id) {
        if (score > best) {
            second = best;
            best = score;
            bestId = id;
        } else if (score > second) {
            // A score equal to the best lands here, so a tie shows up as a lead of 0.
            second = score;
        }
    }
    // Below the threshold, or a narrow lead of a weak best: no answer.
    std::optional<QString> pick(int threshold) const {
        if (best < threshold) return std::nullopt;
        // With a threshold of 70, 80 over 79 gives no answer and 80 over 78 gives the best. From
        // 85 on the lead no longer counts, so 85 over 85 gives the id offered first.
        if (best < 85 && best - second < 2) return std::nullopt;
        return bestId;
    }
};

// Expects the compact form of 12 characters; the form written with hyphens does not match.
bool isIsrc(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z]{2}[A-Za-z0-9]{3}[0-9]{7}$"));
    return pattern.match(text).hasMatch();
}

const QRegularExpression& spotifyTrackLink() {
    // Matches the web address as well as the "spotify:" form. Group 1 is the 22-character track
    // id, and as the pattern has no end anchor, parameters after the id do no harm.
    static const QRegularExpression pattern(QStringLiteral("(?:open\\.spotify\\.com/track/|spotify:track:)([A-Za-z0-9]{22})"));
    return pattern;
}

ParsedLyrics parseLine(const QJsonObject& body) {
    const QJsonValue content = body.value(QLatin1String("Content"));
    if (!content.isArray()) return ParsedLyrics::empty();
    // Entries are filtered in a first pass so that items[i + 1] below is the next line really
    // kept, not a skipped entry.
    QList<QJsonObject> items;
    for (const QJsonValue& value : content.toArray()) {
        if (!value.isObject()) continue;
        const QJsonObject item = value.toObject();
        const QJsonValue type = item.value(QLatin1String("Type"));
        // An entry without a Type counts as vocal; one with a Type that is not text does not.
        const bool vocal = type.isUndefined() ||
                           (type.isString() && type.toString().compare(QLatin1String("vocal"), Qt::CaseInsensitive) == 0);
        if (!vocal || !nonBlank(item, "Text")) continue;
        items.append(item);
    }
    QList<LyricLine> lines;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject& item = items[i];
        const qint64 start = msOf(item, "StartTime");
        qint64 end = msOf(item, "EndTime");
        // Repairs a missing or reversed end. A line starting at 10 s without an end stops at 13000
        // ms when the next starts at 13 s. As the last line, or before one that starts no later,
        // it gets 4 s and stops at 14000 ms.
        if (start >= end && i + 1 < items.size()) end = msOf(items[i + 1], "StartTime");
        if (start >= end) end = start + kLineGapFillMs;
        std::optional<QString> translation = nonBlank(item, "Translation");
        if (!translation) translation = textOrNone(item, "TranslatedText");
        // The whole text becomes one syllable spanning the line, so the words list is filled even
        // though the document is not word-level.
        lines.append(LyricLine{
            .words = {Syllable{.text = item.value(QLatin1String("Text")).toString(), .start = start, .end = end}},
            .start = start,
            .end = end,
            .translation = translation,
            .transliteration = textOrNone(item, "TransliteratedText"),
            .voice = getBool(item, "OppositeAligned") ? QStringLiteral("v2") : QStringLiteral("v1"),
        });
    }
    if (lines.isEmpty()) return ParsedLyrics::empty();
    return ParsedLyrics{.lines = lines, .wordLevel = false, .isSynced = true};
}

// Appends one line built from a lead or background vocal; item supplies what its vocals share, the
// voice side and the fallback texts. Nothing is appended when there are no syllables with text or
// when the line would have no length.
void addVocal(QList<LyricLine>& lines, const QJsonObject& item, const QJsonObject& vocal, bool backing) {
    const QJsonValue syllablesValue = vocal.value(QLatin1String("Syllables"));
    if (!syllablesValue.isArray()) return;
    QList<QJsonObject> objects;
    for (const QJsonValue& value : syllablesValue.toArray())
        if (value.isObject()) objects.append(value.toObject());
    QList<Syllable> syllables;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const QJsonObject& syllable = objects[i];
        // A syllable without text is skipped but stays in the list, so its start can still serve
        // as the end of the one before.
        if (!nonBlank(syllable, "Text")) continue;
        const qint64 start = msOf(syllable, "StartTime");
        qint64 end = msOf(syllable, "EndTime");
        // The same repair as for whole lines, with a shorter default. A syllable at 2 s without an
        // end stops at 2300 ms if the next starts at 2.3 s, and at 2400 ms if there is no later
        // start.
        if (start >= end && i + 1 < objects.size()) end = msOf(objects[i + 1], "StartTime");
        if (start >= end) end = start + kSyllableGapFillMs;
        syllables.append(Syllable{.text = syllable.value(QLatin1String("Text")).toString(),
                                  .start = start,
                                  .end = end,
                                  .joinsNext = getBool(syllable, "IsPartOfWord"),
                                  .emphasis = getBool(syllable, "IsEmphasized")});
    }
    if (syllables.isEmpty()) return;
    // The vocal's own times win whenever the members exist, even if they cannot be read and count
    // as 0. An unreadable EndTime therefore drops the line at the check below. Without the
    // members, the first and last kept syllables set the range.
    const qint64 start = vocal.contains(QLatin1String("StartTime")) ? msOf(vocal, "StartTime") : syllables.first().start;
    const qint64 end = vocal.contains(QLatin1String("EndTime")) ? msOf(vocal, "EndTime") : syllables.last().end;
    if (start >= end) return;
    // The vocal's own translation comes first, then the item's. A background vocal without one
    // thus gets the translation of its item.
    std::optional<QString> translation = nonBlank(vocal, "TranslatedText");
    if (!translation) translation = nonBlank(item, "Translation");
    if (!translation) translation = textOrNone(item, "TranslatedText");
    std::optional<QString> transliteration = nonBlank(vocal, "TransliteratedText");
    if (!transliteration) transliteration = textOrNone(item, "TransliteratedText");
    lines.append(LyricLine{
        .words = syllables,
        .start = start,
        .end = end,
        .translation = translation,
        .transliteration = transliteration,
        .voice = getBool(item, "OppositeAligned") ? QStringLiteral("v2") : QStringLiteral("v1"),
        .backing = backing,
    });
}

ParsedLyrics parseSyllable(const QJsonObject& body) {
    const QJsonValue content = body.value(QLatin1String("Content"));
    if (!content.isArray()) return ParsedLyrics::empty();
    QList<LyricLine> lines;
    for (const QJsonValue& value : content.toArray()) {
        if (!value.isObject()) continue;
        const QJsonObject item = value.toObject();
        const QJsonValue lead = item.value(QLatin1String("Lead"));
        if (!lead.isObject()) continue;
        const QJsonValue leadSyllables = lead.toObject().value(QLatin1String("Syllables"));
        // Checked here as well as in addVocal, because an item without lead syllables must not add
        // its background lines either.
        if (!leadSyllables.isArray() || leadSyllables.toArray().isEmpty()) continue;
        addVocal(lines, item, lead.toObject(), false);
        const QJsonValue background = item.value(QLatin1String("Background"));
        // The background comes either as a list of vocals or as a single one.
        if (background.isArray()) {
            for (const QJsonValue& vocal : background.toArray())
                if (vocal.isObject()) addVocal(lines, item, vocal.toObject(), true);
        } else if (background.isObject()) {
            addVocal(lines, item, background.toObject(), true);
        }
    }
    if (lines.isEmpty()) return ParsedLyrics::empty();
    // A background vocal can start before its lead or after the next item, so the lines are put in
    // order of start. The sort is stable: a lead was appended before its background and stays
    // ahead of it when both start together.
    std::stable_sort(lines.begin(), lines.end(), [](const LyricLine& a, const LyricLine& b) { return a.start < b.start; });
    return ParsedLyrics{.lines = lines, .wordLevel = true, .isSynced = true};
}

ParsedLyrics parseStatic(const QJsonObject& body) {
    QStringList texts;
    const QJsonValue linesValue = body.value(QLatin1String("Lines"));
    if (linesValue.isArray()) {
        for (const QJsonValue& value : linesValue.toArray()) {
            // An entry is either plain text or an object with a Text member; anything else leaves
            // the string empty and is dropped.
            QString text;
            if (value.isString()) text = value.toString();
            else if (value.isObject()) text = getString(value.toObject(), "Text");
            if (!isBlank(text)) texts.append(text);
        }
    }
    // The body's own Text is used only when Lines gave nothing, and becomes a single line, with
    // any line breaks left in it.
    if (texts.isEmpty()) {
        if (const std::optional<QString> text = nonBlank(body, "Text")) texts.append(*text);
    }
    if (texts.isEmpty()) return ParsedLyrics::empty();
    QList<LyricLine> lines;
    // No times are set on these lines; isSynced false marks the document as untimed.
    for (const QString& text : texts) lines.append(LyricLine{.words = {Syllable{.text = text}}});
    return ParsedLyrics{.lines = lines, .wordLevel = false, .isSynced = false};
}

}  // namespace

QCoro::Task<> RequestSpacer::waitTurn() {
    const qint64 now = m_clock.nowMs();
    // A turn never lies in the past, so idle time is not saved up for a later burst.
    const qint64 turn = m_nextFreeMs ? std::max(now, *m_nextFreeMs) : now;
    // The next turn is booked before the wait, so callers arriving meanwhile queue up instead of
    // sharing this turn. With an interval of 1000, a first call at 5000 goes at once and books
    // 6000; a second at 5200 waits 800 ms and books 7000.
    m_nextFreeMs = turn + m_intervalMs;
    if (turn > now) co_await sleepFor(m_clock, turn - now);
}

QString SpicyLyricsProvider::defaultClientKey() { return QString::fromLatin1(SORVANE_SPICY_CLIENT_KEY); }
// The start of the built-in key, which fetch uses to recognise a usable key. A key from the secret
// store or the settings must begin the same way.
QString SpicyLyricsProvider::keyPrefix() { return defaultClientKey().left(6); }

QCoro::Task<QString> SpicyLyricsProvider::loadStoredKey() {
    // The secret store comes first, then the setting, then the built-in key. A value that trims to
    // nothing counts as absent.
    const std::optional<QString> own = co_await SecretStore::instance().read(QString::fromLatin1(kClientKeySecret));
    if (own && !trimText(*own).isEmpty()) co_return trimText(*own);
    const QString setting = trimText(SettingsStore::instance().getString(QString::fromLatin1(kClientKeySetting)).value_or(QString()));
    co_return setting.isEmpty() ? defaultClientKey() : setting;
}

// A null spotify is allowed and makes searchSpotify return no hits. An empty musicBrainz or
// keyLoader is replaced by a default in the body.
SpicyLyricsProvider::SpicyLyricsProvider(SpotifyApi* spotify, LyricsClock& clock, std::shared_ptr<RequestSpacer> musicBrainz,
                                         KeyLoader keyLoader)
    : m_spotify(spotify), m_clock(clock), m_musicBrainz(std::move(musicBrainz)), m_keyLoader(std::move(keyLoader)),
      m_network(lyricshttp::makeClient()) {
    if (!m_musicBrainz) {
        // One spacer for all providers built without their own, so that their requests together
        // keep the 1000 ms spacing.
        static const auto shared = std::make_shared<RequestSpacer>(LyricsClock::system(), kMusicBrainzSpacingMs);
        m_musicBrainz = shared;
    }
    if (!m_keyLoader) m_keyLoader = &SpicyLyricsProvider::loadStoredKey;
}

SpicyLyricsProvider::~SpicyLyricsProvider() = default;

// Accepts a number or a text holding one: 12.5 and "12.5" both give 12500. Whatever cannot be read
// gives 0, which the parsers treat like a missing time.
qint64 SpicyLyricsProvider::secondsToMs(const QJsonValue& value) {
    double seconds = 0;
    if (value.isDouble()) {
        seconds = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        seconds = trimText(value.toString()).toDouble(&ok);
        if (!ok) seconds = 0;
    }
    // Written as a negated comparison so that NaN is refused along with 0 and negative values.
    if (!(seconds > 0) || !std::isfinite(seconds)) return 0;
    // A week of track time at most: a service's nonsense must not overflow the arithmetic after it.
    return std::llround(std::min(seconds, 604800.0) * 1000.0);
}

// Applies hard conditions before the real score. A candidate that fails one gets 0, which lies
// below the thresholds used here, so it cannot be picked however well the rest fits.
int SpicyLyricsProvider::candidateScore(const TrackQuery& query, const QString& title, const QString& artist,
                                        qint64 durationMs) {
    if (LyricsMatcher::artistSimilarity(query.artist, artist) < 0.62) return 0;
    if (LyricsMatcher::similarity(LyricsMatcher::normalize(query.title), LyricsMatcher::normalize(title)) < 0.75) return 0;
    // Both titles must have a version marker or both must lack one; which marker it is does not
    // matter to this check.
    if (LyricsMatcher::hasVersionMarker(query.title) != LyricsMatcher::hasVersionMarker(title)) return 0;
    // Lengths are compared only when both are known. For a query of 200000 ms a candidate of
    // 215000 passes and one of 215001 does not.
    if (query.durationMs >= 1 && durationMs >= 1 && std::llabs(query.durationMs - durationMs) > 15000) return 0;
    return LyricsMatcher::score(query, title, artist, durationMs);
}

ParsedLyrics SpicyLyricsProvider::parseLyrics(const QJsonObject& body) {
    const QString type = getString(body, "Type").toLower();
    if (type == QLatin1String("line") || type == QLatin1String("lines")) return parseLine(body);
    if (type == QLatin1String("syllable") || type == QLatin1String("syllables") || type == QLatin1String("karaoke"))
        return parseSyllable(body);
    if (type == QLatin1String("static")) return parseStatic(body);
    // With an unknown or missing Type the shape decides: a first entry with a Lead means
    // syllables, any other filled Content means lines. An empty Content list goes on to the check
    // for static text.
    const QJsonValue content = body.value(QLatin1String("Content"));
    if (content.isArray() && !content.toArray().isEmpty()) {
        const QJsonValue first = content.toArray().first();
        if (first.isObject() && first.toObject().contains(QLatin1String("Lead"))) return parseSyllable(body);
        return parseLine(body);
    }
    if (body.contains(QLatin1String("Lines")) || body.contains(QLatin1String("Text"))) return parseStatic(body);
    return ParsedLyrics::empty();
}

QCoro::Task<ParsedLyrics> SpicyLyricsProvider::fetch(TrackQuery query) {
    const QString key = trimText(co_await m_keyLoader());
    const QString prefix = keyPrefix();
    // An empty prefix is refused separately because startsWith would accept any key against it.
    // The check comes before the id search, so no search is made when the key is unusable.
    if (prefix.isEmpty() || !key.startsWith(prefix)) {
        log(QStringLiteral("[SpicyLyrics] Missing publishable client key"));
        co_return ParsedLyrics::empty();
    }
    const std::optional<QString> id = co_await findTrackId(query);
    if (!id) {
        log(QStringLiteral("[SpicyLyrics] No Spotify track ID match for \"%1\"").arg(query.title));
        co_return ParsedLyrics::empty();
    }
    const QUrl url = servicehttp::joinUrl(LyricServiceHosts::spicy(), QStringLiteral("/v1/lyrics/") + servicehttp::pathSegment(*id));
    const HttpResponse response =
        co_await lyricshttp::get(m_network.get(), url, lyricsHeaders(key), kLyricsTimeoutMs, httplimits::kLyrics);
    // The status checks are ordered: 429 gets its own exception so that the lookup can park this
    // provider, 0 means no answer arrived and throws, and other codes such as 404 count as no
    // lyrics.
    if (response.status == 429) throw LyricsRateLimitException();
    if (response.status == 0) throw lyricshttp::failureOf(response);
    if (response.status != 200) {
        log(QStringLiteral("[SpicyLyrics] Lyrics API returned HTTP %1").arg(response.status));
        co_return ParsedLyrics::empty();
    }
    if (response.tooLarge || response.timedOut) throw lyricshttp::failureOf(response);
    // A body that is not JSON throws out of fetch, while JSON of an unexpected shape counts as no
    // lyrics.
    const QJsonValue decoded = lyricshttp::decodeJson(response.body);
    if (!decoded.isObject()) co_return ParsedLyrics::empty();
    const QJsonValue bodyValue = decoded.toObject().value(QLatin1String("Body"));
    if (!bodyValue.isObject()) co_return ParsedLyrics::empty();
    const QJsonObject body = bodyValue.toObject();
    const ParsedLyrics parsed = parseLyrics(body);
    QJsonObject metadata;
    for (const char* member : kMetadataKeys)
        if (body.contains(QLatin1String(member))) metadata.insert(QLatin1String(member), body.value(QLatin1String(member)));
    // The metadata is attached even when parsing found no lines; the lookup still reads such a
    // document as nothing found.
    co_return ParsedLyrics{.lines = parsed.lines, .wordLevel = parsed.wordLevel, .metadata = metadata, .isSynced = parsed.isSynced};
}

QCoro::Task<QList<Track>> SpicyLyricsProvider::searchSpotify(QString text) {
    if (!m_spotify) co_return QList<Track>{};
    // A search that gives no value within 3000 ms reads as one without hits, so findTrackId can go
    // on to its second search text.
    BoundedResult<QList<Track>> result = co_await awaitWithin(m_clock, kSearchTimeoutMs, m_spotify->searchTracks(text, kSearchLimit));
    co_return result.value.value_or(QList<Track>{});
}

QCoro::Task<std::optional<QString>> SpicyLyricsProvider::findTrackId(TrackQuery query) {
    // An id that came with the query is used as it is, without a request or a score.
    if (query.spotifyId && !query.spotifyId->isEmpty()) co_return *query.spotifyId;
    if (query.isrc) {
        const QString isrc = trimText(*query.isrc);
        if (!isrc.isEmpty()) {
            // When MusicBrainz yields no id, the Spotify search below takes over.
            if (std::optional<QString> id = co_await spotifyIdFromIsrc(query, isrc)) co_return id;
        }
    }
    try {
        // A candidate scoring 75 can thus be accepted for a query without a length but not for one
        // with a length.
        const int threshold = query.durationMs < 1 ? 70 : 80;
        const QString raw = query.title + QLatin1Char(' ') + query.artist;
        QString text;
        if (query.isrc) {
            text = QStringLiteral("isrc:") + *query.isrc;
        } else {
            const QString title = LyricsMatcher::searchClean(query.title);
            const QString artist = LyricsMatcher::searchClean(query.artist);
            // The cleaned words are used only if both title and artist have something left after
            // cleaning; half a query would match too widely.
            text = !title.isEmpty() && !artist.isEmpty() ? title + QLatin1Char(' ') + artist : raw;
        }
        QList<Track> hits = co_await searchSpotify(text);
        // The uncleaned words are the second try, left out when they were already the first.
        if (hits.isEmpty() && text != raw) hits = co_await searchSpotify(raw);
        if (query.isrc) {
            QList<const Track*> exact;
            for (const Track& hit : hits)
                if (hit.isrc == *query.isrc && candidateScore(query, hit.title, hit.artist, hit.duration) >= threshold)
                    exact.append(&hit);
            // A single good hit with the same ISRC wins outright, without the lead that Ranking
            // asks for. Several such hits do not settle which one to take, so the ranking over all
            // hits decides.
            if (exact.size() == 1) co_return exact.first()->sourceId;
        }
        Ranking ranking;
        for (const Track& hit : hits) ranking.offer(candidateScore(query, hit.title, hit.artist, hit.duration), hit.sourceId);
        co_return ranking.pick(threshold);
    } catch (...) {
        // Whatever the search throws ends as no id, which fetch turns into an empty answer.
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> SpicyLyricsProvider::spotifyIdFromIsrc(TrackQuery query, QString isrc) {
    // Checked before waiting, so a malformed code neither uses up a turn nor sends a request.
    if (!isIsrc(isrc)) co_return std::nullopt;
    try {
        // The wait comes before the request and so does not count against its 2000 ms limit.
        co_await m_musicBrainz->waitTurn();
        const HttpResponse response =
            co_await lyricshttp::get(m_network.get(), musicBrainzUrl(isrc), musicBrainzHeaders(), kMusicBrainzTimeoutMs);
        if (response.status == 0) throw lyricshttp::failureOf(response);
        if (response.status != 200) {
            log(QStringLiteral("[SpicyLyrics] ISRC lookup returned HTTP %1").arg(response.status));
            co_return std::nullopt;
        }
        if (response.tooLarge || response.timedOut) throw lyricshttp::failureOf(response);
        const QJsonValue decoded = lyricshttp::decodeJson(response.body);
        const QJsonValue recordings = decoded.toObject().value(QLatin1String("recordings"));
        if (!decoded.isObject() || !recordings.isArray()) co_return std::nullopt;
        Ranking ranking;
        for (const QJsonValue& value : recordings.toArray()) {
            if (!value.isObject()) continue;
            const QJsonObject recording = value.toObject();
            QString artist;
            for (const QJsonValue& credit : recording.value(QLatin1String("artist-credit")).toArray()) {
                if (!credit.isObject()) continue;
                const QJsonObject object = credit.toObject();
                const QJsonValue join = object.value(QLatin1String("joinphrase"));
                // Builds the credit as MusicBrainz displays it: "A" with the phrase " & " followed
                // by "B" gives "A & B". Without a phrase a space separates the names, and the trim
                // below removes the one left at the end.
                artist += getString(object, "name") + (join.isString() ? join.toString() : QStringLiteral(" "));
            }
            artist = trimText(artist);
            const QJsonValue lengthValue = recording.value(QLatin1String("length"));
            // MusicBrainz gives the length in milliseconds already, so there is no factor of 1000.
            // The clamp to a week keeps the rounding in range, and 0 stands for an unknown length.
            const qint64 length = lengthValue.isDouble() ? std::llround(std::clamp(lengthValue.toDouble(), 0.0, 6.048e8)) : 0;
            const int score = candidateScore(query, getString(recording, "title"), artist, length);
            const QJsonValue relations = recording.value(QLatin1String("relations"));
            if (score == 0 || !relations.isArray()) continue;
            for (const QJsonValue& relation : relations.toArray()) {
                if (!relation.isObject()) continue;
                const QString resource = getString(relation.toObject().value(QLatin1String("url")).toObject(), "resource");
                const QRegularExpressionMatch link = spotifyTrackLink().match(resource);
                // Links of one recording share its score. Two links therefore leave a lead of 0,
                // and pick answers only if that score is at least 85, with the first link.
                if (link.hasMatch()) ranking.offer(score, link.captured(1));
            }
        }
        std::optional<QString> id = ranking.pick(kIsrcThreshold);
        if (id) log(QStringLiteral("[SpicyLyrics] Resolved Spotify ID from ISRC metadata"));
        co_return id;
    } catch (const LyricsRequestError& error) {
        // LyricsRequestError has to be caught ahead of its base std::exception, or its type name
        // would be lost to the log.
        log(QStringLiteral("[SpicyLyrics] ISRC lookup failed: ") + QString::fromLatin1(error.typeName()));
    } catch (const std::exception&) {
        log(QStringLiteral("[SpicyLyrics] ISRC lookup failed: Exception"));
    }
    co_return std::nullopt;
}

}  // namespace sorvane
