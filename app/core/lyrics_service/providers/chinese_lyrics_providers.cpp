/*
 * Turns a track query into lyrics from two search services whose replies differ mainly in their
 * JSON field names and in how the lyric text is packed. In both classes fetch() sends the search,
 * scores the hits into a local Candidate list and awaits fetchLyric() for one hit at a time; the
 * helpers at the top build addresses, artist names and durations for both. Failures of any kind
 * end as an empty document, so callers test isEmpty() and need no error handling. The state kept
 * between calls is each provider's own network client, which has to stay alive while a request is
 * running.
 */
#include "core/lyrics_service/providers/chinese_lyrics_providers.h"

#include "core/service_http/service_http.h"
#include "core/lyrics/algorithms/ecma_text.h"
#include "core/lyrics/algorithms/lrc_parser.h"
#include "core/lyrics/algorithms/lyrics_matcher.h"
#include "core/lyrics_service/providers/lrclib_provider.h"
#include "core/lyrics_service/providers/lyric_service_hosts.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace sorvane {
namespace {

// Limits one request, not a whole fetch(), which makes one search request and then one more for
// each hit it tries.
constexpr int kTimeoutMs = 6000;
// The bound is inclusive: a hit scoring 55 is still fetched, one scoring 54 is not.
constexpr int kMinimumScore = 55;
constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0 Safari/537.36";
constexpr const char* kNetEaseReferer = "https://music.163.com/";
constexpr const char* kQQReferer = "https://y.qq.com/";

// Matches credit lines only at the start of the text and only with a colon, ASCII or full-width,
// after the keyword. "music by: x" matches, while a sung line such as "music in the air" has no
// colon there and stays. The static pattern is built once, on the first call.
const EcmaRegex& metaPattern() {
    static const EcmaRegex pattern(
        QString::fromUtf8("^(?:lyrics?|composed|composer|produced|producer|arranged|arranger|music)\\s*(?:by\\s*)?[：:]|"
                          "^(?:作词|作曲|编曲|制作|词|曲)[：:]"),
        true);
    return pattern;
}

// A search hit reduced to what the second request needs: the service's id for the song and the
// score that decides its turn.
struct Candidate {
    QString id;
    int score = 0;
};

// The result is already percent-encoded, so an "&" or "#" in a title cannot end the query value;
// callers must not encode it again. Encoded text is plain ASCII, so the Latin-1 conversion loses
// nothing.
QString searchText(const TrackQuery& query) {
    const QString text = trimText(LyricsMatcher::searchClean(query.title) + QLatin1Char(' ') + LyricsMatcher::searchClean(query.artist));
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Entries that are no objects or have no name are left out, so names "A", none and "B" give "A, B"
// without a stray comma. An empty array gives an empty string.
QString artistText(const QJsonArray& artists) {
    QStringList names;
    for (const QJsonValue& artist : artists) {
        const QString name = artist.toObject().value(QLatin1String("name")).toString();
        if (!name.isEmpty()) names.append(name);
    }
    return names.join(QStringLiteral(", "));
}

// The factor is the number of milliseconds in one unit of the value: 1 for milliseconds, 1000 for
// seconds. The cast drops the fraction before multiplying, so 245.7 with factor 1000 gives 245000.
// Clamping comes before the cast because converting a double outside the qint64 range is
// undefined; it also turns negative values into 0 and caps the result at 604800000. A missing or
// non-numeric value counts as 0.
qint64 wholeMs(const QJsonValue& value, double factor) {
    const double number = value.toDouble();
    if (!std::isfinite(number)) return 0;
    return static_cast<qint64>(std::clamp(number, 0.0, 6.048e8 / factor)) * static_cast<qint64>(factor);
}

// The candidates best first; equal scores keep the search order.
QList<Candidate> ranked(QList<Candidate> candidates) {
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    return candidates;
}

HttpHeaders headers(const char* referer) {
    HttpHeaders list;
    list.append({QByteArrayLiteral("User-Agent"), QByteArray(kUserAgent)});
    list.append({QByteArrayLiteral("Referer"), QByteArray(referer)});
    return list;
}

// Strict mode makes a malformed address invalid instead of quietly repairing it, so every variable
// part must be percent-encoded before it gets here.
QUrl address(const QString& host, const QString& pathAndQuery) {
    return QUrl(host + pathAndQuery, QUrl::StrictMode);
}

}  // namespace

// Works line by line on text that still has its time tags. Title and artist are lowercased once
// here and compared with lowercased lines, so case does not matter.
QString chineselyrics::stripMetaLines(const QString& lrc, const TrackQuery& query) {
    const QString t = query.title.toLower();
    const QString a = query.artist.toLower();
    QString out;
    for (const QString& line : lrc.split(QLatin1Char('\n'))) {
        QString body = trimText(line);
        // The tag is cut off only in the copy used for testing: "[00:01.00]作词：X" is tested as
        // "作词：X". A line that is kept goes to the output whole, as the parser needs its time.
        if (!body.isEmpty() && body.startsWith(QLatin1Char('['))) {
            const qsizetype close = body.indexOf(QLatin1Char(']'), 1);
            if (close > 0) body = trimText(body.mid(close + 1));
        }
        const QString low = body.toLower();
        if (metaPattern().match(low).hasMatch()) continue;
        // All three parts must be present, so a sung line that merely contains the title is kept.
        // The empty checks matter because contains() is true for an empty string, which would
        // weaken the test to fewer parts.
        if (!t.isEmpty() && !a.isEmpty() && low.contains(QLatin1String(" - ")) && low.contains(t) && low.contains(a)) continue;
        out += line + QLatin1Char('\n');
    }
    return out;
}

// ---- NetEase

NetEaseProvider::NetEaseProvider() : m_network(lyricshttp::makeClient()) {}
// Defined here, where QNetworkAccessManager is a complete type; the header only declares it, and
// unique_ptr cannot delete an incomplete type.
NetEaseProvider::~NetEaseProvider() = default;

std::optional<QString> NetEaseProvider::nestedText(const QJsonObject& response, const QString& key) {
    const QJsonValue object = response.value(key);
    // A missing key gives an undefined value and fails this test too. An empty "lyric" string is
    // still returned as text, so callers check for blank themselves.
    if (!object.isObject()) return std::nullopt;
    const QJsonValue text = object.toObject().value(QLatin1String("lyric"));
    if (!text.isString()) return std::nullopt;
    return text.toString();
}

QCoro::Task<ParsedLyrics> NetEaseProvider::fetch(TrackQuery query) {
    try {
        const QUrl url = address(LyricServiceHosts::netEase(), QStringLiteral("/api/search/get?type=1&limit=10&s=") + searchText(query));
        const HttpResponse response = co_await lyricshttp::get(m_network.get(), url, headers(kNetEaseReferer), kTimeoutMs);
        if (response.status != 200 || response.tooLarge || response.timedOut) co_return ParsedLyrics::empty();
        // toArray() gives an empty array for any other kind of value, so an answer without songs
        // skips both loops and ends as an empty document.
        const QJsonArray songs = servicehttp::jsonAt(lyricshttp::decodeJson(response.body), {"result", "songs"}).toArray();
        QList<Candidate> candidates;
        for (const QJsonValue& value : songs) {
            const QJsonObject song = value.toObject();
            const QJsonValue idValue = song.value(QLatin1String("id"));
            // A numeric id goes through qint64 because formatting a large double directly could
            // give exponent notation, which is no usable id. Ids sent as strings are taken as they
            // are, and a missing one becomes empty and is skipped.
            const QString id = idValue.isDouble() ? QString::number(static_cast<qint64>(idValue.toDouble())) : idValue.toVariant().toString();
            if (id.isEmpty()) continue;
            const int score = LyricsMatcher::score(query, song.value(QLatin1String("name")).toString(),
                                                   artistText(song.value(QLatin1String("artists")).toArray()),
                                                   wholeMs(song.value(QLatin1String("duration")), 1));
            candidates.append({id, score});
        }
        // With scores 60, 80, 60 and 40 the order tried is 80, the first 60, the second 60; at 40
        // the loop can stop, since nothing after it scores higher.
        for (const Candidate& candidate : ranked(candidates)) {
            if (candidate.score < kMinimumScore) break;
            ParsedLyrics doc = co_await fetchLyric(candidate.id, query);
            if (!doc.isEmpty()) co_return doc;
        }
    } catch (...) {
    }
    co_return ParsedLyrics::empty();
}

// Catches its own failures, so one hit whose lyrics cannot be loaded only yields an empty document
// and fetch() goes on to the next. The parameters are copies because the coroutine suspends during
// the request.
QCoro::Task<ParsedLyrics> NetEaseProvider::fetchLyric(QString id, TrackQuery query) {
    try {
        const QUrl url = address(LyricServiceHosts::netEase(),
                                 QStringLiteral("/api/song/lyric?lv=1&kv=1&tv=-1&id=") + QString::fromLatin1(QUrl::toPercentEncoding(id)));
        const HttpResponse response =
            co_await lyricshttp::get(m_network.get(), url, headers(kNetEaseReferer), kTimeoutMs, httplimits::kLyrics);
        if (response.status != 200 || response.tooLarge || response.timedOut) co_return ParsedLyrics::empty();
        const QJsonObject answer = lyricshttp::decodeJson(response.body).toObject();
        const std::optional<QString> lrc = nestedText(answer, QStringLiteral("lrc"));
        if (!lrc || isBlank(*lrc)) co_return ParsedLyrics::empty();
        ParsedLyrics doc = LrcParser::parse(chineselyrics::stripMetaLines(*lrc, query));
        // Checked again after parsing, since text that is not blank may still hold no lyric lines
        // once the credits are gone.
        if (doc.isEmpty()) co_return ParsedLyrics::empty();
        const std::optional<QString> translation = nestedText(answer, QStringLiteral("tlyric"));
        // The translation is optional: if it is missing, blank or without lines, the lyrics are
        // returned without it.
        if (translation && !isBlank(*translation)) {
            const ParsedLyrics parsed = LrcParser::parse(*translation);
            if (!parsed.isEmpty()) doc = LrcLibProvider::mergeTranslations(doc, parsed);
        }
        co_return doc;
    } catch (...) {
    }
    co_return ParsedLyrics::empty();
}

// ---- QQ Music

QQMusicProvider::QQMusicProvider() : m_network(lyricshttp::makeClient()) {}
QQMusicProvider::~QQMusicProvider() = default;

QCoro::Task<ParsedLyrics> QQMusicProvider::fetch(TrackQuery query) {
    try {
        const QUrl url = address(LyricServiceHosts::qqMusic(), QStringLiteral("/soso/fcgi-bin/client_search_cp?w=") + searchText(query) +
                                                                   QStringLiteral("&format=json&p=1&n=12"));
        const HttpResponse response = co_await lyricshttp::get(m_network.get(), url, headers(kQQReferer), kTimeoutMs);
        if (response.status != 200 || response.tooLarge || response.timedOut) co_return ParsedLyrics::empty();
        const QJsonArray songs = servicehttp::jsonAt(lyricshttp::decodeJson(response.body), {"data", "song", "list"}).toArray();
        QList<Candidate> candidates;
        for (const QJsonValue& value : songs) {
            const QJsonObject song = value.toObject();
            QString mid = song.value(QLatin1String("songmid")).toString();
            // "mid" is read only when the "songmid" key is absent. A "songmid" that is present but
            // empty leaves the id empty, and the hit is skipped.
            if (!song.contains(QLatin1String("songmid"))) mid = song.value(QLatin1String("mid")).toString();
            if (mid.isEmpty()) continue;
            const int score = LyricsMatcher::score(query, song.value(QLatin1String("songname")).toString(),
                                                   artistText(song.value(QLatin1String("singer")).toArray()),
                                                   wholeMs(song.value(QLatin1String("interval")), 1000));
            candidates.append({mid, score});
        }
        for (const Candidate& candidate : ranked(candidates)) {
            if (candidate.score < kMinimumScore) break;
            ParsedLyrics doc = co_await fetchLyric(candidate.id, query);
            if (!doc.isEmpty()) co_return doc;
        }
    } catch (...) {
    }
    co_return ParsedLyrics::empty();
}

QCoro::Task<ParsedLyrics> QQMusicProvider::fetchLyric(QString mid, TrackQuery query) {
    try {
        const QUrl url = address(LyricServiceHosts::qqMusic(), QStringLiteral("/lyric/fcgi-bin/fcg_query_lyric_new.fcg?songmid=") +
                                                                   QString::fromLatin1(QUrl::toPercentEncoding(mid)) +
                                                                   QStringLiteral("&format=json&nobase64=0"));
        const HttpResponse response =
            co_await lyricshttp::get(m_network.get(), url, headers(kQQReferer), kTimeoutMs, httplimits::kLyrics);
        if (response.status != 200 || response.tooLarge || response.timedOut) co_return ParsedLyrics::empty();
        QString text = trimText(QString::fromUtf8(response.body));
        const QString wrapper = QStringLiteral("MusicJsonCallback(");
        // Removes the call around the JSON when both ends match; plain JSON passes unchanged. The
        // length leaves out the wrapper and the closing bracket: for a 26-character reply, 26 - 18
        // - 1 leaves 7 characters of JSON.
        if (text.startsWith(wrapper) && text.endsWith(QLatin1Char(')'))) text = text.mid(wrapper.size(), text.size() - wrapper.size() - 1);
        const QJsonValue lyric = lyricshttp::decodeJson(text.toUtf8()).toObject().value(QLatin1String("lyric"));
        if (!lyric.isString() || isBlank(lyric.toString())) co_return ParsedLyrics::empty();
        const auto decoded = QByteArray::fromBase64Encoding(lyric.toString().toLatin1());
        if (!decoded) co_return ParsedLyrics::empty();
        // Credit lines can be dropped only now, because the pattern needs the decoded UTF-8 text.
        co_return LrcParser::parse(chineselyrics::stripMetaLines(QString::fromUtf8(*decoded), query));
    } catch (...) {
    }
    co_return ParsedLyrics::empty();
}

}  // namespace sorvane
