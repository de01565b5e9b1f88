/*
 * Finds lyrics in steps: get a user token, let the service match the track, then ask for
 * word-timed lyrics and, when those give nothing, for line-timed ones. fetch makes one Session per
 * lookup and hands it to the later steps, so a token renewed in one request serves the next. call
 * carries the requests that need a token; it checks the HTTP status and the one inside the JSON,
 * and renews a refused token. The token lives in a static shared by all instances. The steps log
 * their own failures and answer empty, so a failed richsync still leaves the subtitles to try.
 */
#include "core/lyrics_service/providers/musixmatch_provider.h"

#include "core/service_http/service_http.h"
#include "core/lyrics/algorithms/ecma_text.h"
#include "core/lyrics/algorithms/lrc_parser.h"
#include "core/lyrics/algorithms/lyrics_matcher.h"
#include "core/lyrics_service/providers/lyric_service_hosts.h"
#include "core/platform/settings_store.h"

#include <QDebug>
#include <QJsonArray>
#include <QNetworkAccessManager>

#include <algorithm>
#include <cmath>

#ifndef SORVANE_MUSIXMATCH_APP_ID
#define SORVANE_MUSIXMATCH_APP_ID ""
#endif

namespace sorvane {
namespace {

constexpr int kTimeoutMs = 6000;
// A match scoring 54 is dropped, one scoring 55 is kept.
constexpr int kMinimumScore = 55;

// The one user token of the process.
std::optional<QString>& cachedToken() {
    // Holds no value until ensureToken has fetched a token, and again after call drops a refused
    // one. Access takes no lock, so the code relies on its callers sharing one thread.
    static std::optional<QString> token;
    return token;
}

void log(const QString& line) { qDebug().noquote() << line; }

HttpHeaders headers() {
    HttpHeaders list;
    list.append({QByteArrayLiteral("User-Agent"), QByteArray(servicehttp::kDesktopUserAgent)});
    list.append({QByteArrayLiteral("Cookie"), QByteArrayLiteral("x-mxm-token-guid=")});
    return list;
}

QUrl tokenUrl() {
    return servicehttp::joinUrl(LyricServiceHosts::musixmatch(), QStringLiteral("/ws/1.1/token.get"),
                                servicehttp::QueryItems{{QStringLiteral("app_id"), MusixmatchProvider::appId()}});
}

QUrl apiUrl(const QString& path, const QString& token, const servicehttp::QueryItems& params) {
    servicehttp::QueryItems query{{QStringLiteral("app_id"), MusixmatchProvider::appId()},
                                  {QStringLiteral("usertoken"), token},
                                  {QStringLiteral("format"), QStringLiteral("json")}};
    query.append(params);
    return servicehttp::joinUrl(LyricServiceHosts::musixmatch(), path, query);
}

servicehttp::QueryItems matchParams(const TrackQuery& query) {
    // The length goes out in rounded whole seconds: 215600 ms becomes "216". An unknown length,
    // below 1 ms, is sent as an empty value.
    const QString duration = query.durationMs < 1 ? QString() : QString::number(std::llround(query.durationMs / 1000.0));
    return {{QStringLiteral("q_track"), LyricsMatcher::searchClean(query.title)},
            {QStringLiteral("q_artist"), LyricsMatcher::searchClean(query.artist)},
            {QStringLiteral("q_duration"), duration}};
}

servicehttp::QueryItems trackParams(const QString& trackId) { return {{QStringLiteral("track_id"), trackId}}; }

// A status that is not a number reads as 0, which call treats as a failed request.
int headerStatus(const QJsonObject& answer) {
    return servicehttp::jsonAt(answer, {"message", "header", "status_code"}).toInt();
}

// A body of another kind, such as a list, becomes an empty object, so a lookup in it finds nothing
// instead of failing.
QJsonObject bodyOf(const QJsonObject& answer) { return servicehttp::jsonAt(answer, {"message", "body"}).toObject(); }

qint64 roundedMs(double seconds) {
    // Clamping does not repair a NaN, hence this check before it. The clamp to a week either way
    // keeps the rounding and the later additions in range; 12.3456 s becomes 12346 ms.
    if (!std::isfinite(seconds)) throw LyricsRequestError("FormatException", QStringLiteral("time is not a number"));
    return std::llround(std::clamp(seconds, -6.048e5, 6.048e5) * 1000.0);
}

double requireNumber(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble()) throw LyricsRequestError("FormatException", QStringLiteral("\"%1\" is not a number").arg(QLatin1String(key)));
    return value.toDouble();
}

}  // namespace

// State of one lookup. fetch owns it and passes a pointer to steps it awaits one after another, so
// it outlives them. The renewed flag allows one token renewal for the whole lookup, not one for
// each request.
struct MusixmatchProvider::Session {
    QString token;
    bool renewed = false;
};

QString MusixmatchProvider::defaultAppId() { return QString::fromLatin1(SORVANE_MUSIXMATCH_APP_ID); }

QString MusixmatchProvider::appId() {
    // A setting that trims to nothing counts as unset. It is read on each call, so a changed id
    // applies to the next address built.
    const QString setting = trimText(SettingsStore::instance().getString(QString::fromLatin1(kAppIdSetting)).value_or(QString()));
    return setting.isEmpty() ? defaultAppId() : setting;
}

MusixmatchProvider::MusixmatchProvider() : m_network(lyricshttp::makeClient()) {}
MusixmatchProvider::~MusixmatchProvider() = default;

void MusixmatchProvider::resetTokenForTests() { cachedToken().reset(); }

QCoro::Task<ParsedLyrics> MusixmatchProvider::fetch(TrackQuery query) {
    try {
        const std::optional<QString> token = co_await ensureToken();
        if (!token) co_return ParsedLyrics::empty();
        Session session{*token};
        const std::optional<MatchedTrack> match = co_await matchTrack(&session, query);
        if (!match) co_return ParsedLyrics::empty();
        // The service's match is scored against the query by title, artist and length before any
        // lyrics are requested for it.
        if (LyricsMatcher::score(query, match->trackName, match->artistName, match->durationMs) < kMinimumScore)
            co_return ParsedLyrics::empty();
        // Word timing is preferred. An empty result, whether from a failure or a body without
        // words, falls through to the subtitles.
        if (match->hasRichsync) {
            ParsedLyrics doc = co_await fetchRichsync(&session, match->trackId);
            if (!doc.isEmpty()) co_return doc;
        }
        if (match->hasSubtitles) {
            ParsedLyrics doc = co_await fetchSubtitle(&session, match->trackId);
            if (!doc.isEmpty()) co_return doc;
        }
    } catch (const std::exception& error) {
        log(QStringLiteral("[Musixmatch] fetch error: ") + QString::fromUtf8(error.what()));
    }
    co_return ParsedLyrics::empty();
}

// Gives the cached token or fetches one; std::nullopt means the caller should give up. A failure
// caches nothing, so the next lookup asks again. Two lookups that start without a token may each
// fetch one, and the later to finish stays cached.
QCoro::Task<std::optional<QString>> MusixmatchProvider::ensureToken() {
    // Copies: GCC 12 moves out of the static when it is named in a co_return.
    if (cachedToken()) {
        const QString cached = *cachedToken();
        co_return cached;
    }
    try {
        const HttpResponse response = co_await lyricshttp::get(m_network.get(), tokenUrl(), headers(), kTimeoutMs);
        if (response.status != 200) co_return std::nullopt;
        if (response.tooLarge || response.timedOut) throw lyricshttp::failureOf(response);
        const QJsonValue token = servicehttp::jsonAt(lyricshttp::decodeJson(response.body), {"message", "body", "user_token"});
        // An empty string is refused too, or it would be cached and sent with later requests.
        if (!token.isString() || token.toString().isEmpty()) co_return std::nullopt;
        const QString fresh = token.toString();
        cachedToken() = fresh;
        co_return fresh;
    } catch (const std::exception& error) {
        log(QStringLiteral("[Musixmatch] token error: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

// One API request with the session's token. When the service refuses the token (401), a new one is
// fetched once for the whole session and the request sent again. The answer object of a 200 whose
// header says 200; std::nullopt otherwise. Transport and JSON failures throw.
QCoro::Task<std::optional<QJsonObject>> MusixmatchProvider::call(Session* session, QString path,
                                                                 QList<QPair<QString, QString>> params) {
    // Runs at most twice: only a renewal leads to another pass, and the renewed flag rules out a
    // second renewal.
    for (;;) {
        // Built inside the loop because the address holds the token, which a renewal changes.
        const QUrl url = apiUrl(path, session->token, params);
        const HttpResponse response = co_await lyricshttp::get(m_network.get(), url, headers(), kTimeoutMs);
        if (response.status == 0 || response.tooLarge) throw lyricshttp::failureOf(response);
        std::optional<QJsonObject> answer;
        int status = response.status;
        if (response.status == 200) {
            const QJsonValue decoded = lyricshttp::decodeJson(response.body);
            answer = decoded.toObject();
            // The service can answer HTTP 200 and still refuse inside the JSON, so the inner
            // status replaces the outer one. HTTP 200 with status_code 401 thus renews the token
            // just as a plain HTTP 401 does.
            status = headerStatus(*answer);
        }
        if (status == 401 && !session->renewed) {
            session->renewed = true;
            // Drops only the token that was refused. If another lookup has replaced it while this
            // request was waiting, the newer one stays and ensureToken returns it without a
            // request.
            if (cachedToken() == session->token) cachedToken().reset();
            const std::optional<QString> fresh = co_await ensureToken();
            if (!fresh) co_return std::nullopt;
            session->token = *fresh;
            continue;
        }
        // A 401 after the renewal was used up ends here as well, like any other refusal.
        if (response.status != 200 || status != 200) co_return std::nullopt;
        co_return answer;
    }
}

QCoro::Task<std::optional<MusixmatchProvider::MatchedTrack>> MusixmatchProvider::matchTrack(Session* session, TrackQuery query) {
    try {
        const std::optional<QJsonObject> answer =
            co_await call(session, QStringLiteral("/ws/1.1/matcher.track.get"), matchParams(query));
        if (!answer) co_return std::nullopt;
        const QJsonValue trackValue = bodyOf(*answer).value(QLatin1String("track"));
        if (!trackValue.isObject()) co_return std::nullopt;
        const QJsonObject track = trackValue.toObject();
        const QJsonValue id = track.value(QLatin1String("track_id"));
        MatchedTrack match;
        // A numeric id goes through qint64 so that it is written as plain digits; an id sent as
        // text is used as it stands.
        match.trackId = id.isDouble() ? QString::number(static_cast<qint64>(id.toDouble())) : id.toVariant().toString();
        match.trackName = track.value(QLatin1String("track_name")).toString();
        match.artistName = track.value(QLatin1String("artist_name")).toString();
        const double length = track.value(QLatin1String("track_length")).toDouble();
        // The length comes in seconds and loses its fraction: 215.7 becomes 215000 ms. The clamp
        // comes before the cast because converting an out-of-range double to an integer is
        // undefined. A missing length gives 0.
        match.durationMs = std::isfinite(length) ? static_cast<qint64>(std::clamp(length, 0.0, 6.048e5)) * 1000 : 0;
        // Only the number 1 sets a flag; a JSON true reads as 0 here and leaves it off.
        match.hasRichsync = track.value(QLatin1String("has_richsync")).toDouble() == 1;
        match.hasSubtitles = track.value(QLatin1String("has_subtitles")).toDouble() == 1;
        co_return match;
    } catch (const std::exception& error) {
        log(QStringLiteral("[Musixmatch] match error: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<ParsedLyrics> MusixmatchProvider::fetchSubtitle(Session* session, QString trackId) {
    try {
        const std::optional<QJsonObject> answer =
            co_await call(session, QStringLiteral("/ws/1.1/track.subtitle.get"), trackParams(trackId));
        if (!answer) co_return ParsedLyrics::empty();
        // The subtitle arrives as LRC text in one string, which LrcParser splits into timed lines.
        const QJsonValue body = servicehttp::jsonAt(bodyOf(*answer), {"subtitle", "subtitle_body"});
        if (!body.isString() || body.toString().isEmpty()) co_return ParsedLyrics::empty();
        co_return LrcParser::parse(body.toString());
    } catch (const std::exception& error) {
        log(QStringLiteral("[Musixmatch] subtitle parse error: ") + QString::fromUtf8(error.what()));
    }
    co_return ParsedLyrics::empty();
}

QCoro::Task<ParsedLyrics> MusixmatchProvider::fetchRichsync(Session* session, QString trackId) {
    try {
        const std::optional<QJsonObject> answer =
            co_await call(session, QStringLiteral("/ws/1.1/track.richsync.get"), trackParams(trackId));
        if (!answer) co_return ParsedLyrics::empty();
        const QJsonValue body = servicehttp::jsonAt(bodyOf(*answer), {"richsync", "richsync_body"});
        if (!body.isString() || body.toString().isEmpty()) co_return ParsedLyrics::empty();
        // The richsync body is a string that itself holds JSON, so it is decoded a second time. A
        // throw from the parser is caught in this method, not in fetch, which can then go on to
        // the subtitles.
        co_return parseRichsync(body.toString());
    } catch (const std::exception& error) {
        log(QStringLiteral("[Musixmatch] richsync parse error: ") + QString::fromUtf8(error.what()));
    }
    co_return ParsedLyrics::empty();
}

// Line times "ts" and "te" are seconds of the track, while a word's "o" counts from its line's
// start. With ts 10, te 14 and words at 0 and 1.5, the first runs 10000 to 11500 ms and the second
// 11500 to 14000.
ParsedLyrics MusixmatchProvider::parseRichsync(const QString& body) {
    const QJsonValue decoded = lyricshttp::decodeJson(body.toUtf8());
    if (!decoded.isArray()) throw LyricsRequestError("FormatException", QStringLiteral("richsync body is not a list"));
    QList<LyricLine> lines;
    for (const QJsonValue& lineValue : decoded.toArray()) {
        const QJsonObject line = lineValue.toObject();
        const qint64 lineStart = roundedMs(requireNumber(line, "ts"));
        const qint64 lineEnd = roundedMs(requireNumber(line, "te"));
        const QJsonArray wordObjects = line.value(QLatin1String("l")).toArray();
        QList<Syllable> words;
        for (qsizetype i = 0; i < wordObjects.size(); ++i) {
            const QJsonObject word = wordObjects[i].toObject();
            const double offset = requireNumber(word, "o");
            const QString text = word.value(QLatin1String("c")).toString();
            if (i + 1 < wordObjects.size()) requireNumber(wordObjects[i + 1].toObject(), "o");
            // Skipped only after its offset was checked. The word before it still ends at that
            // offset.
            if (text.isEmpty()) continue;
            const qint64 start = lineStart + roundedMs(offset);
            const qint64 next = i + 1 < wordObjects.size() ? roundedMs(wordObjects[i + 1].toObject().value(QLatin1String("o")).toDouble())
                                                           : lineEnd - lineStart;
            // A word may run at most 5 s past its line: with te 14, a next offset that points to
            // 22000 ms is cut to 19000. The minimum length is applied last, so a word ends at
            // least 1 ms after its start even when offsets run backwards.
            qint64 end = std::min(lineStart + next, lineEnd + 5000);
            end = std::max(end, start + 1);
            words.append(Syllable{.text = text, .start = start, .end = end});
        }
        if (!words.isEmpty()) lines.append(LyricLine{.words = words, .start = lineStart, .end = lineEnd});
    }
    if (lines.isEmpty()) return ParsedLyrics::empty();
    return ParsedLyrics{.lines = lines, .wordLevel = true, .isSynced = true};
}

}  // namespace sorvane
