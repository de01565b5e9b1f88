/*
 * Talks to the Spotify Web API for search, playlists and the user's saved tracks, and turns track
 * JSON into Track values. The request methods go through send(), which supplies the token, honours
 * the shared rate-limit pause and reports failure as an Answer without json; callers log that and
 * return an empty list or false. Track searches, saved tracks and the playlist list are cached in
 * memory together with the token they were fetched under, so a changed token makes them stale.
 * Liking or unliking a track drops the saved-tracks cache.
 */
#include "core/catalog_clients/spotify_api.h"
#include "core/platform/media_time.h"

#include "core/service_http/service_http.h"
#include "core/catalog_clients/spotify_token_source.h"
#include "core/platform/http_client.h"

#include <QCoroFuture>
#include <QDebug>
#include <QJsonArray>
#include <QPromise>
#include <QRegularExpression>

#include <algorithm>

namespace sorvane {
namespace {

// Cache ages are in milliseconds: five minutes for searches and playlists, three for saved tracks.
constexpr qint64 kSearchCacheMs = 300'000;
constexpr qint64 kSavedTracksCacheMs = 180'000;
constexpr qint64 kPlaylistsCacheMs = 300'000;
constexpr int kSearchTimeoutMs = 8000;
constexpr int kRequestTimeoutMs = 10000;
constexpr int kDefaultRetryAfterSeconds = 30;
constexpr int kPageSize = 50;
// Upper bounds on what one call collects, so a huge playlist or library costs at most two or four
// requests of kPageSize.
constexpr int kPlaylistTrackCap = 100;
constexpr int kSavedTrackCap = 200;

// Coroutine calls take these as named values: GCC 12 miscompiles literals inside co_await expressions.
const QByteArray kGet("GET");
const QString kApiVersion("/v1");
const QString kSearchPath("/search");
const QString kSavedTracksPath("/me/tracks");
const QString kPlaylistsPath("/me/playlists");

void logError(const char* operation, const QString& error) {
    qDebug().noquote() << QStringLiteral("[SpotifyApi] %1 error: %2").arg(QLatin1String(operation), error);
}

// Spotify ids are base-62; anything else cannot name a Spotify object.
bool isSpotifyId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{1,64}$"));
    return pattern.match(id).hasMatch();
}

// T is a cache entry with storedAtMs and token. The token must match so that results fetched under
// one sign-in are not shown under another. A negative age, seen when the clock is set back, counts
// as stale; otherwise such an entry could stay fresh far longer than maxAgeMs.
template <typename T>
bool isFresh(const T& cached, qint64 maxAgeMs, const QString& token) {
    const qint64 age = servicehttp::nowMs() - cached.storedAtMs;
    return cached.token == token && age >= 0 && age < maxAgeMs;
}

}  // namespace

SpotifyApi::SpotifyApi(SpotifyTokenSource* tokens, QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), m_tokens(tokens), m_network(network ? network : HttpClientFactory::create(this)) {}

SpotifyApi::~SpotifyApi() = default;

// The pause ends by itself once the clock passes the stored moment, so nothing has to reset it.
bool SpotifyApi::isRateLimited() const { return servicehttp::nowMs() < m_rateLimitedUntilMs; }

// An empty string means no usable token, whether there is no token source, no token, or one made
// of blanks. The caches compare against this trimmed form, so entries must be stored with it too.
QString SpotifyApi::currentToken() const {
    if (!m_tokens) return {};
    const auto token = m_tokens->accessToken();
    return token ? token->trimmed() : QString();
}

// Returns nullopt for entries that cannot be used as a Spotify track: local files, other types
// such as episodes, and objects without an id. A missing "type" is accepted. An empty object fails
// at the id check, so callers may pass the result of toObject() without testing it first.
std::optional<Track> SpotifyApi::trackFromJson(const QJsonObject& json) {
    if (json.value(QLatin1String("is_local")).toBool()) return std::nullopt;
    const QString type = json.value(QLatin1String("type")).toString();
    if (!type.isEmpty() && type != QLatin1String("track")) return std::nullopt;
    const QString id = json.value(QLatin1String("id")).toString();
    if (id.isEmpty()) return std::nullopt;

    QStringList artists;
    for (const QJsonValue& artist : json.value(QLatin1String("artists")).toArray()) {
        const QString name = artist.toObject().value(QLatin1String("name")).toString().trimmed();
        if (!name.isEmpty()) artists.append(name);
    }
    // The track carries both the prefixed and the bare id: "abc" gives "sp:abc" and "abc". Artists
    // without a name were left out above, so the joined text has no stray commas.
    Track track(QStringLiteral("sp:") + id, id, TrackSource::spotify, json.value(QLatin1String("name")).toString(),
                artists.join(QStringLiteral(", ")),
                boundedMediaMsFromDouble(json.value(QLatin1String("duration_ms")).toDouble()));
    // A missing album yields an empty object, and the lookups below then simply find nothing.
    // Album, artwork and ISRC are assigned only when present, which leaves them at the Track
    // defaults otherwise.
    const QJsonObject album = json.value(QLatin1String("album")).toObject();
    if (album.contains(QLatin1String("name"))) track.album = album.value(QLatin1String("name")).toString();
    // Spotify lists images largest first.
    const QJsonArray images = album.value(QLatin1String("images")).toArray();
    if (!images.isEmpty()) {
        const QString url = images.first().toObject().value(QLatin1String("url")).toString();
        if (!url.isEmpty()) track.artworkUrl = url;
    }
    const QString isrc = json.value(QLatin1String("external_ids")).toObject().value(QLatin1String("isrc")).toString();
    if (!isrc.isEmpty()) track.isrc = isrc;
    track.permalinkUrl = json.value(QLatin1String("external_urls")).toObject().value(QLatin1String("spotify")).toString();
    track.isExplicit = json.value(QLatin1String("explicit")).toBool();
    return track;
}

// The one place where requests leave this class. A set json means success and an unset one means
// failure, with the reason in error. Parameters are taken by value because the coroutine may be
// suspended after the caller's own strings are gone.
QCoro::Task<SpotifyApi::Answer> SpotifyApi::send(QByteArray method, QString path, QList<QPair<QString, QString>> query,
                                                 int timeoutMs) {
    Answer answer;
    // During a pause the call fails at once without touching the token or the network.
    if (isRateLimited()) {
        answer.error = QStringLiteral("rate limited, waiting before the next request");
        co_return answer;
    }
    QString token = currentToken();
    // With no token at hand, one refresh is tried before giving up. The token is read again
    // afterwards, since the refresh itself only reports whether it worked.
    if (token.isEmpty() && m_tokens && co_await m_tokens->refreshAccessToken()) token = currentToken();
    if (token.isEmpty()) {
        answer.error = QStringLiteral("not signed in");
        co_return answer;
    }

    HttpRequestOptions options;
    options.method = method;
    options.timeoutMs = timeoutMs;
    options.headers = {{"Authorization", "Bearer " + token.toUtf8()}, {"Accept", "application/json"}};
    // The PUT and DELETE calls put their data in the query and send no body, so the length is
    // stated as zero.
    if (method != "GET") options.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("0")));
    const QUrl url = servicehttp::joinUrl(
        servicehttp::configuredBaseUrl(QLatin1String(kApiHostKey), QLatin1String(kDefaultApiHost)), kApiVersion + path, query);
    const HttpResponse response = co_await httpRequest(m_network, url, options);

    if (response.status == 401) {
        // The token expired or was revoked: the sign-in service gets a new one for the next call.
        answer.error = QStringLiteral("HTTP 401, access token refused");
        if (m_tokens) co_await m_tokens->refreshAccessToken();
        co_return answer;
    }
    if (response.status == 429) {
        const int seconds = servicehttp::retryAfterSeconds(response, kDefaultRetryAfterSeconds);
        // The pause applies to every later call through send(), not just to the endpoint that
        // answered 429. With a wait of 30 s the field becomes now + 30000. The widening to qint64
        // comes before the multiplication so that a long wait cannot overflow int.
        m_rateLimitedUntilMs = servicehttp::nowMs() + qint64(seconds) * 1000;
        answer.error = QStringLiteral("HTTP 429, pausing requests for %1 s").arg(seconds);
        co_return answer;
    }
    if (!response.ok()) {
        answer.error = servicehttp::describeFailure(response);
        co_return answer;
    }
    // A success without a body, as a change to the library may give, becomes an empty object; left
    // unset, json would read as a failure.
    if (response.body.trimmed().isEmpty()) {
        answer.json = QJsonObject();
        co_return answer;
    }
    answer.json = parseJsonObject(response.body, &answer.error);
    co_return answer;
}

// Looks for an answer in three steps: the cache, an identical search already running, then a new
// request. Blank text gives an empty list without a request, and limit is forced into 1 to 10.
QCoro::Task<QList<Track>> SpotifyApi::searchTracks(QString query, int limit) {
    const QString text = query.trimmed();
    if (text.isEmpty()) co_return {};
    limit = std::clamp(limit, 1, 10);
    if (isRateLimited()) co_return {};

    const QString token = currentToken();
    // Case and outer blanks do not matter for the key: " Abba " with limit 5 gives "abba", a
    // newline and "5". fetchSearchTracks builds the same key when it stores the answer, so the two
    // must be changed together.
    const QString key = text.toLower() + QLatin1Char('\n') + QString::number(limit);
    if (const auto cached = m_searchCache.constFind(key);
        cached != m_searchCache.constEnd() && isFresh(*cached, kSearchCacheMs, token)) {
        auto kept = cached->value;  // co_return moves from what it is given
        co_return kept;
    }
    if (const auto running = m_searchesInFlight.constFind(key); running != m_searchesInFlight.constEnd()) {
        // The future is copied out of the map because the entry is removed before the promise
        // finishes, which leaves the iterator invalid by the time this coroutine resumes.
        const QFuture<QList<Track>> shared = *running;
        co_return co_await shared;
    }

    QPromise<QList<Track>> promise;
    // Registered before the first suspension, so a second identical search arriving during the
    // request joins this one.
    m_searchesInFlight.insert(key, promise.future());
    promise.start();
    const QList<Track> tracks = co_await fetchSearchTracks(text, limit);
    // The entry goes before the waiters are released. A later search then finds the cached answer
    // or, after a failure, starts a new request. Those who waited on a failed search get its empty
    // list.
    m_searchesInFlight.remove(key);
    promise.addResult(tracks);
    promise.finish();
    co_return tracks;
}

// Does the request for searchTracks and stores the result. A failed search returns before the
// cache is touched, so its empty list is not remembered, whereas a successful search without hits
// is.
QCoro::Task<QList<Track>> SpotifyApi::fetchSearchTracks(QString text, int limit) {
    const QList<QPair<QString, QString>> query{{QStringLiteral("q"), text},
                                               {QStringLiteral("type"), QStringLiteral("track")},
                                               {QStringLiteral("limit"), QString::number(limit)}};
    const Answer answer = co_await send(kGet, kSearchPath, query, kSearchTimeoutMs);
    if (!answer.json) {
        logError("searchTracks", answer.error);
        co_return {};
    }
    QList<Track> tracks;
    for (const QJsonValue& item : answer.json->value(QLatin1String("tracks")).toObject().value(QLatin1String("items")).toArray()) {
        if (auto track = trackFromJson(item.toObject())) tracks.append(std::move(*track));
        if (tracks.size() >= limit) break;
    }
    const QString key = text.toLower() + QLatin1Char('\n') + QString::number(limit);
    // Expired answers are dropped as new ones come, so a long session does not pile them up.
    const QString token = currentToken();
    // The token is read after the request because send() may have refreshed it. Entries under any
    // other token are dropped here along with the expired ones.
    m_searchCache.removeIf([&](const auto& entry) { return !isFresh(entry.value(), kSearchCacheMs, token); });
    m_searchCache.insert(key, {servicehttp::nowMs(), token, tracks});
    co_return tracks;
}

// Returns the raw playlist objects and keeps no cache, so each call with text goes to send().
QCoro::Task<QList<QJsonObject>> SpotifyApi::searchPlaylists(QString query, int limit) {
    const QString text = query.trimmed();
    if (text.isEmpty()) co_return {};
    limit = std::clamp(limit, 1, 15);
    const QList<QPair<QString, QString>> items{{QStringLiteral("q"), text},
                                               {QStringLiteral("type"), QStringLiteral("playlist")},
                                               {QStringLiteral("limit"), QString::number(limit)}};
    const Answer answer = co_await send(kGet, kSearchPath, items, kRequestTimeoutMs);
    if (!answer.json) {
        logError("searchPlaylists", answer.error);
        co_return {};
    }
    QList<QJsonObject> playlists;
    // Spotify puts null entries into these lists; only objects are playlists.
    for (const QJsonValue& item : answer.json->value(QLatin1String("playlists")).toObject().value(QLatin1String("items")).toArray())
        if (item.isObject()) playlists.append(item.toObject());
    co_return playlists;
}

QCoro::Task<QList<Track>> SpotifyApi::getPlaylistTracks(QString playlistId) {
    const QString id = playlistId.trimmed();
    // The id becomes part of the URL path, so anything but letters and digits is turned away
    // first. An empty id is not worth a log line.
    if (!isSpotifyId(id)) {
        if (!id.isEmpty()) logError("getPlaylistTracks", QStringLiteral("not a Spotify playlist id"));
        co_return {};
    }
    QList<Track> tracks;
    // Offsets run 0 and 50. A failure on either page discards what was collected, so callers do
    // not mistake half a playlist for the whole.
    for (int offset = 0; offset < kPlaylistTrackCap; offset += kPageSize) {
        const QString path = QStringLiteral("/playlists/%1/tracks").arg(id);
        const QList<QPair<QString, QString>> query{
            {QStringLiteral("limit"), QString::number(std::min(kPageSize, kPlaylistTrackCap - offset))},
            {QStringLiteral("offset"), QString::number(offset)}};
        const Answer answer = co_await send(kGet, path, query, kRequestTimeoutMs);
        if (!answer.json) {
            logError("getPlaylistTracks", answer.error);
            co_return {};
        }
        const QJsonArray items = answer.json->value(QLatin1String("items")).toArray();
        for (const QJsonValue& item : items) {
            const QJsonObject entry = item.toObject();
            // The track may sit under "track" or under "item". A null there, even when the key
            // exists, is skipped.
            const QJsonValue inner = entry.contains(QLatin1String("track")) ? entry.value(QLatin1String("track"))
                                                                             : entry.value(QLatin1String("item"));
            if (!inner.isObject()) continue;
            if (auto track = trackFromJson(inner.toObject())) tracks.append(std::move(*track));
        }
        // A null or missing "next" marks the last page, and the empty-page test ends the loop even
        // if "next" is still set.
        if (items.isEmpty() || answer.json->value(QLatin1String("next")).toString().isEmpty()) break;
    }
    if (tracks.size() > kPlaylistTrackCap) tracks.resize(kPlaylistTrackCap);
    co_return tracks;
}

QCoro::Task<QList<Track>> SpotifyApi::getUserSavedTracks() {
    const QString token = currentToken();
    if (m_savedTracks && isFresh(*m_savedTracks, kSavedTracksCacheMs, token)) {
        QList<Track> kept = m_savedTracks->value;  // co_return moves from what it is given
        co_return kept;
    }
    // While paused, an outdated list is better than none: one stored four minutes ago is past its
    // three-minute age but is still returned, provided the token is the same.
    if (isRateLimited()) {
        QList<Track> kept;
        if (m_savedTracks && m_savedTracks->token == token) kept = m_savedTracks->value;
        co_return kept;
    }

    // The endpoint serves at most 50 per page, so the 200 come in four pages.
    QList<Track> tracks;
    for (int offset = 0; offset < kSavedTrackCap; offset += kPageSize) {
        const QList<QPair<QString, QString>> query{{QStringLiteral("limit"), QString::number(kPageSize)},
                                                   {QStringLiteral("offset"), QString::number(offset)}};
        const Answer answer = co_await send(kGet, kSavedTracksPath, query, kRequestTimeoutMs);
        if (!answer.json) {
            logError("getUserSavedTracks", answer.error);
            co_return {};
        }
        const QJsonArray items = answer.json->value(QLatin1String("items")).toArray();
        for (const QJsonValue& item : items) {
            if (auto track = trackFromJson(item.toObject().value(QLatin1String("track")).toObject())) {
                // The track JSON does not say this; being in the saved list is what makes it
                // liked.
                track->isLiked = true;
                tracks.append(std::move(*track));
            }
        }
        if (items.isEmpty() || answer.json->value(QLatin1String("next")).toString().isEmpty()) break;
    }
    if (tracks.size() > kSavedTrackCap) tracks.resize(kSavedTrackCap);
    // Stored only after all pages succeeded, and under the token read now: if send() refreshed it
    // on the way, the one read at the start would make this entry stale at once.
    m_savedTracks = Cached<QList<Track>>{servicehttp::nowMs(), currentToken(), tracks};
    co_return tracks;
}

QCoro::Task<QList<QJsonObject>> SpotifyApi::getUserPlaylists(int limit) {
    // The endpoint refuses more than 50 per request.
    limit = std::clamp(limit, 1, 50);
    const QString token = currentToken();
    // Answers are kept per limit, so a list fetched with limit 20 does not serve a call asking for
    // 50.
    if (const auto cached = m_playlists.constFind(limit);
        cached != m_playlists.constEnd() && isFresh(*cached, kPlaylistsCacheMs, token)) {
        auto kept = cached->value;  // co_return moves from what it is given
        co_return kept;
    }
    if (isRateLimited()) {
        QList<QJsonObject> kept;
        if (const auto cached = m_playlists.constFind(limit); cached != m_playlists.constEnd() && cached->token == token)
            kept = cached->value;
        co_return kept;
    }

    const QList<QPair<QString, QString>> query{{QStringLiteral("limit"), QString::number(limit)}};
    const Answer answer = co_await send(kGet, kPlaylistsPath, query, kRequestTimeoutMs);
    if (!answer.json) {
        logError("getUserPlaylists", answer.error);
        co_return {};
    }
    QList<QJsonObject> playlists;
    for (const QJsonValue& item : answer.json->value(QLatin1String("items")).toArray())
        if (item.isObject()) playlists.append(item.toObject());
    m_playlists.insert(limit, {servicehttp::nowMs(), currentToken(), playlists});
    co_return playlists;
}

QCoro::Task<bool> SpotifyApi::likeTrack(QString spotifyTrackId) {
    const QByteArray method("PUT");
    const char* operation = "likeTrack";
    co_return co_await changeSaved(method, spotifyTrackId, operation);
}

QCoro::Task<bool> SpotifyApi::unlikeTrack(QString spotifyTrackId) {
    const QByteArray method("DELETE");
    const char* operation = "unlikeTrack";
    co_return co_await changeSaved(method, spotifyTrackId, operation);
}

// Shared by likeTrack and unlikeTrack, which differ in HTTP method and log name. The prefix comes
// off before the check because the colon in "sp:abc" would fail isSpotifyId.
QCoro::Task<bool> SpotifyApi::changeSaved(QByteArray method, QString spotifyTrackId, const char* operation) {
    const QString id = Track::withoutPrefix(spotifyTrackId.trimmed());
    if (!isSpotifyId(id)) {
        logError(operation, QStringLiteral("not a Spotify track id"));
        co_return false;
    }
    const QList<QPair<QString, QString>> query{{QStringLiteral("ids"), id}};
    const Answer answer = co_await send(method, kSavedTracksPath, query, kRequestTimeoutMs);
    if (!answer.json) {
        logError(operation, answer.error);
        co_return false;
    }
    // Forces the next getUserSavedTracks to ask Spotify again instead of showing the list from
    // before the change. A failed change leaves the cache as it was.
    m_savedTracks.reset();
    co_return true;
}

}  // namespace sorvane
