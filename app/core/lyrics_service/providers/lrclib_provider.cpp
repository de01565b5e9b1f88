/*
 * Searches one lyrics database with several wordings of the same track and returns the first entry
 * that has timed lines and scores high enough. fetch() walks the variants in order and awaits
 * fetchFrom() for each, which filters and parses the entries of one answer through parseEntry(). A
 * variant that fails or finds nothing gives an empty document, which is the signal to try the
 * next. mergeTranslations() uses no member state and also serves another provider that has timed
 * translations.
 */
#include "core/lyrics_service/providers/lrclib_provider.h"

#include "core/service_http/service_http.h"
#include "core/lyrics/algorithms/ecma_text.h"
#include "core/lyrics/algorithms/lrc_parser.h"
#include "core/lyrics/algorithms/lyrics_matcher.h"
#include "core/lyrics_service/providers/lyric_service_hosts.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace sorvane {
namespace {

// Applies to each request separately, so a fetch() that goes through every variant can take
// several times as long.
constexpr int kTimeoutMs = 6000;

HttpHeaders headers() {
    HttpHeaders list;
    list.append({QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Sorvane/1.0 (") + kSorvaneSourcePage + ')'});
    return list;
}

// Encodes one value, not a whole query: "A&B" becomes "A%26B", as a bare "&" would start a new
// parameter.
QString encode(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

}  // namespace

LrcLibProvider::LrcLibProvider() : m_network(lyricshttp::makeClient()) {}
LrcLibProvider::~LrcLibProvider() = default;

QStringList LrcLibProvider::searchVariants(const TrackQuery& query) {
    const QString t = encode(query.title);
    const QString a = encode(query.artist);
    const QString ct = encode(LyricsMatcher::searchClean(query.title));
    const QString ca = encode(LyricsMatcher::searchClean(query.artist));
    // The order runs from narrow to broad: names as given, cleaned names, the title alone, then
    // free text. Broad searches can return other songs, which the score in fetchFrom() keeps out.
    return {
        QStringLiteral("track_name=") + t + QStringLiteral("&artist_name=") + a,
        QStringLiteral("track_name=") + ct + QStringLiteral("&artist_name=") + ca,
        QStringLiteral("track_name=") + ct + QStringLiteral("&artist_name=") + a,
        QStringLiteral("track_name=") + ct,
        QStringLiteral("q=") + encode(LyricsMatcher::searchClean(query.artist) + QLatin1Char(' ') + query.title),
        QStringLiteral("q=") + encode(query.title + QLatin1Char(' ') + query.artist),
    };
}

QCoro::Task<ParsedLyrics> LrcLibProvider::fetch(TrackQuery query) {
    for (const QString& variant : searchVariants(query)) {
        QUrl url(LyricServiceHosts::lrcLib() + QStringLiteral("/api/search"));
        // The variants are already encoded, so strict mode takes them as they are and does not try
        // to correct them.
        url.setQuery(variant, QUrl::StrictMode);
        ParsedLyrics doc = co_await fetchFrom(url, query);
        if (!doc.isEmpty()) co_return doc;
    }
    co_return ParsedLyrics::empty();
}

QCoro::Task<ParsedLyrics> LrcLibProvider::fetchFrom(QUrl url, TrackQuery query) {
    try {
        const HttpResponse response = co_await lyricshttp::get(m_network.get(), url, headers(), kTimeoutMs);
        if (response.status != 200 || response.tooLarge || response.timedOut) co_return ParsedLyrics::empty();
        const QJsonValue decoded = lyricshttp::decodeJson(response.body);
        // The search answers with a list; any other JSON counts as nothing found.
        if (!decoded.isArray()) co_return ParsedLyrics::empty();
        for (const QJsonValue& value : decoded.toArray()) {
            if (!value.isObject()) continue;
            const QJsonObject entry = value.toObject();
            const QJsonValue synced = entry.value(QLatin1String("syncedLyrics"));
            if (!synced.isString() || isBlank(synced.toString())) continue;
            // Parsing comes before scoring, so an entry whose text gives no lines is passed over
            // however well its names fit.
            const std::optional<ParsedLyrics> doc = parseEntry(entry, synced.toString());
            if (!doc || doc->isEmpty()) continue;
            const double seconds = entry.value(QLatin1String("duration")).toDouble();
            // Seconds are clamped before the cast, since converting an out-of-range double is
            // undefined, and lose their fraction: 200.9 gives 200000. A missing duration gives 0.
            const qint64 durationMs = std::isfinite(seconds) ? static_cast<qint64>(std::clamp(seconds, 0.0, 6.048e5)) * 1000 : 0;
            const int score = LyricsMatcher::score(query, entry.value(QLatin1String("trackName")).toString(),
                                                   entry.value(QLatin1String("artistName")).toString(), durationMs);
            // Entries are taken in the order of the answer and not ranked: with scores 60 and 90
            // the entry with 60 is returned.
            if (score >= kMinimumScore) co_return *doc;
        }
    } catch (...) {
    }
    co_return ParsedLyrics::empty();
}

std::optional<ParsedLyrics> LrcLibProvider::parseEntry(const QJsonObject& entry, const QString& synced) {
    const ParsedLyrics doc = LrcParser::parse(synced);
    if (doc.isEmpty()) return std::nullopt;
    const QJsonValue translated = entry.value(QLatin1String("translatedSyncedLyrics"));
    if (translated.isString() && !isBlank(translated.toString())) {
        const ParsedLyrics translation = LrcParser::parse(translated.toString());
        if (!translation.isEmpty()) return mergeTranslations(doc, translation);
    }
    return doc;
}

ParsedLyrics LrcLibProvider::mergeTranslations(const ParsedLyrics& base, const ParsedLyrics& translated) {
    // Lines are paired by index, not by time. With 40 lines against 39, every pair after the gap
    // would be shifted, so the base is returned without translations.
    if (base.lines.size() != translated.lines.size()) return base;
    QList<LyricLine> lines;
    lines.reserve(base.lines.size());
    for (qsizetype i = 0; i < base.lines.size(); ++i) {
        const LyricLine& line = base.lines[i];
        // Words and times come from the base line; the translated line gives only its text, and
        // its own times are ignored.
        lines.append(LyricLine{.words = line.words, .start = line.start, .end = line.end,
                               .translation = translated.lines[i].lineText()});
    }
    // The result is marked as synced whatever the base says, so callers must pass timed lyrics, as
    // both do with parsed LRC text.
    return ParsedLyrics{.lines = lines, .wordLevel = base.wordLevel, .isSynced = true};
}

}  // namespace sorvane
