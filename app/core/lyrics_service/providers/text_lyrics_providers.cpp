/*
 * Gets lyrics out of loose text: one provider asks a music catalogue, the other reads the
 * description that the query already carries. Both try the LRC parser first and turn to plain-text
 * handling only when it yields no lines. Neither fetch lets an exception out; a failure ends as
 * ParsedLyrics::empty().
 */
#include "core/lyrics_service/providers/text_lyrics_providers.h"

#include "core/web_clients/web_service_hosts.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/lyrics/algorithms/ecma_text.h"
#include "core/lyrics/algorithms/lrc_parser.h"
#include "core/lyrics/algorithms/lyrics_matcher.h"
#include "core/lyrics/algorithms/user_lyrics_parser.h"

#include <QUrl>

namespace sorvane {
namespace {
constexpr int kYandexSearchSize = 3;
constexpr qint64 kYandexTimeoutMs = 4000;
constexpr int kFewestDescriptionLines = 4;
constexpr qint64 kLineMsWithoutDuration = 4000;
}  // namespace

YandexLyricsProvider::YandexLyricsProvider(YandexMusicApi* yandex, LyricsClock& clock) : m_yandex(yandex), m_clock(clock) {}

// Searches, picks, loads and parses, and gives an empty result at the first step that yields
// nothing. The time limit is passed to each of the two requests separately, so together they may
// take about twice kYandexTimeoutMs.
QCoro::Task<ParsedLyrics> YandexLyricsProvider::fetch(TrackQuery query) {
    if (!m_yandex) co_return ParsedLyrics::empty();
    try {
        BoundedResult<QList<Track>> hits = co_await awaitWithin(
            m_clock, kYandexTimeoutMs, m_yandex->searchTracks(query.title + QLatin1Char(' ') + query.artist, kYandexSearchSize));
        if (!hits.value) co_return ParsedLyrics::empty();
        const Track* hit = nullptr;
        // The first hit that reaches the minimum wins, even if a later one would score higher. The
        // pointer leads into hits, which stays alive in the coroutine frame across the next
        // co_await.
        for (const Track& candidate : *hits.value) {
            if (LyricsMatcher::score(query, candidate.title, candidate.artist, candidate.duration) >= kMinimumScore) {
                hit = &candidate;
                break;
            }
        }
        if (!hit) co_return ParsedLyrics::empty();
        BoundedResult<std::optional<QString>> text =
            co_await awaitWithin(m_clock, kYandexTimeoutMs, m_yandex->getTrackLyrics(hit->id));
        if (!text.value || !*text.value || isBlank(**text.value)) co_return ParsedLyrics::empty();
        ParsedLyrics doc = LrcParser::parse(**text.value);
        if (!doc.isEmpty()) co_return doc;
        co_return UserLyricsParser::parse(**text.value);
    } catch (...) {
    }
    co_return ParsedLyrics::empty();
}

QCoro::Task<ParsedLyrics> SoundCloudDescProvider::fetch(TrackQuery query) {
    try {
        co_return parseDescription(query);
    } catch (...) {
    }
    co_return ParsedLyrics::empty();
}

ParsedLyrics SoundCloudDescProvider::parseDescription(const TrackQuery& query) {
    if (!query.description || isBlank(*query.description)) return ParsedLyrics::empty();
    QString d = *query.description;
    // Text can match the time pattern without being LRC; if the parser gets no lines from it, the
    // marker and plain-line steps below still run.
    if (LrcParser::timePattern().hasMatch(d)) {
        ParsedLyrics doc = LrcParser::parse(d);
        if (!doc.isEmpty()) return doc;
    }
    const QString lower = d.toLower();
    // The order of this list decides, not the position in the text. What stands before the marker
    // is dropped along with it; without a marker the whole description is kept.
    for (const QString& marker : {QStringLiteral("lyrics:"), QString::fromUtf8("текст песни:"), QString::fromUtf8("текст:")}) {
        const qsizetype at = lower.indexOf(marker);
        if (at < 0) continue;
        static const EcmaRegex lead(QString::fromUtf8("^(?:lyrics|текст(?: песни)?):"), true);
        const QString rest = d.mid(at);
        const QRegularExpressionMatch match = lead.match(rest);
        d = trimText(match.hasMatch() ? rest.left(match.capturedStart()) + rest.mid(match.capturedEnd()) : rest);
        break;
    }
    const QString webHost = QUrl(WebServiceHosts::soundCloudWeb()).host().toLower();
    QStringList texts;
    for (const QString& raw : d.split(QLatin1Char('\n'))) {
        const QString line = trimText(raw);
        if (line.isEmpty() || line.startsWith(QLatin1String("http"))) continue;
        // The host must be checked for emptiness, since every string starts with the empty string
        // and each line would be dropped.
        if (!webHost.isEmpty() && line.startsWith(webHost)) continue;
        texts.append(line);
    }
    if (texts.size() < kFewestDescriptionLines) return ParsedLyrics::empty();
    const qint64 count = texts.size();
    // Ten lines over 200000 ms get 20000 ms each, so index 2 runs from 40000 to 60000; with no
    // duration ten lines share 40000 ms. Whole-number division drops the remainder, so the last
    // line may end slightly before the track does.
    const qint64 total = query.durationMs > 0 ? query.durationMs : kLineMsWithoutDuration * count;
    const qint64 step = total / count;
    QList<LyricLine> lines;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 start = step * i;
        const qint64 end = step * (i + 1);
        lines.append(LyricLine{.words = LrcParser::splitWords(texts[i], start, end), .start = start, .end = end});
    }
    return ParsedLyrics{.lines = lines, .wordLevel = false, .isSynced = true};
}

}  // namespace sorvane
