#include "core/web_clients/soundcloud_api.h"

#include "core/service_http/service_http.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/platform/http_client.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonObject>
#include <QSet>

namespace sorvane {

namespace {

using Context = SoundCloudApi::Context;

const QString kRealApiHost = QStringLiteral("api-v2.soundcloud.com");

struct Answer {
    int status = 0;
    QJsonValue json;
    QString error;  // empty on success
    bool ok() const { return error.isEmpty(); }
};

void logError(const char* prefix, const QString& error) { qDebug().noquote() << QString::fromLatin1(prefix) + error; }

// One GET with the client id; a 401 gets one more try with a freshly discovered id. With `signedIn` the
// OAuth token and the datadome cookie go along. Only a 200 with a JSON body counts as success.
QCoro::Task<Answer> getJson(Context ctx, QUrl url, bool signedIn, int timeoutMs) {
    Answer answer;
    if (!ctx.clientIds) {
        answer.error = QStringLiteral("no client id provider");
        co_return answer;
    }
    QString clientId = co_await ctx.clientIds->clientId();
    if (clientId.isEmpty()) {
        answer.error = QStringLiteral("no client id");
        co_return answer;
    }
    std::optional<QString> token;
    std::optional<QString> datadome;
    // The sign-in goes only to SoundCloud's own (configured) API host, whatever address a record names.
    if (signedIn && ctx.session() && servicehttp::isSameOrigin(url, WebServiceHosts::soundCloudApi())) {
        token = ctx.session()->token();
        datadome = ctx.session()->datadome();
    }
    const bool sentToken = token && !token->isEmpty();
    const QUrlQuery baseQuery(url);
    for (int attempt = 0; attempt < 2; ++attempt) {
        QUrlQuery query = baseQuery;
        query.removeAllQueryItems(QStringLiteral("client_id"));
        query.addQueryItem(QStringLiteral("client_id"), clientId);
        QUrl target = url;
        target.setQuery(query);
        HttpRequestOptions options;
        options.timeoutMs = timeoutMs;
        options.headers = {{"Accept", "application/json, text/javascript, */*; q=0.01"},
                           {"User-Agent", servicehttp::kDesktopUserAgent},
                           {"Origin", WebServiceHosts::soundCloudWeb().toUtf8()}};
        if (token && !token->isEmpty()) options.headers.append(HttpHeaders::value_type{"Authorization", "OAuth " + token->toUtf8()});
        if (datadome && !datadome->isEmpty()) options.headers.append(HttpHeaders::value_type{"Cookie", "datadome=" + datadome->toUtf8()});
        const HttpResponse response = co_await httpRequest(ctx.client, target, options);
        answer.status = response.status;
        bool tokenRefused = sentToken && response.status == 401 && attempt == 1;
        if (response.status == 401 && attempt == 0 && ctx.clientIds) {
            const QString renewed = co_await ctx.clientIds->refresh(clientId);
            if (!renewed.isEmpty() && renewed != clientId) {
                clientId = renewed;
                continue;
            }
            tokenRefused = sentToken && !renewed.isEmpty();  // the page still names the id in use
        }
        if (response.status != 200 || response.error != QNetworkReply::NoError) {
            answer.error = servicehttp::describeFailure(response);
            if (tokenRefused) answer.error += QStringLiteral(", the OAuth token was refused");
            co_return answer;
        }
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(response.body, &parseError);
        if (parseError.error != QJsonParseError::NoError || doc.isNull()) {
            answer.error = QStringLiteral("invalid JSON: ") + parseError.errorString();
            co_return answer;
        }
        answer.json = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        co_return answer;
    }
    co_return answer;
}

QUrl apiUrl(const QString& path, const QUrlQuery& query = {}) {
    return servicehttp::joinUrl(WebServiceHosts::soundCloudApi(), path, query);
}

QString idSegment(qint64 id) { return QString::number(id); }

// The answer's "collection" (or the answer itself when it is a list); an object without one is malformed.
std::optional<QJsonArray> collectionOf(const QJsonValue& json) {
    if (json.isArray()) return json.toArray();
    const QJsonObject object = json.toObject();
    const QJsonValue collection = object.value(QStringLiteral("collection"));
    if (collection.isArray()) return collection.toArray();
    if (collection.isNull() && object.contains(QStringLiteral("collection"))) return QJsonArray();
    return std::nullopt;
}

bool isWholeTrack(const QJsonObject& object) { return object.contains(QStringLiteral("title")); }

QList<SoundCloudTrack> tracksOf(const QJsonArray& items) {
    QList<SoundCloudTrack> tracks;
    for (const QJsonValue& item : items) {
        if (!item.isObject() || !isWholeTrack(item.toObject())) continue;
        if (auto track = SoundCloudTrack::fromJson(item.toObject())) tracks.append(std::move(*track));
    }
    return tracks;
}

QList<SoundCloudUser> usersOf(const QJsonArray& items) {
    QList<SoundCloudUser> users;
    for (const QJsonValue& item : items) {
        if (!item.isObject()) continue;
        if (auto user = SoundCloudUser::fromJson(item.toObject())) users.append(std::move(*user));
    }
    return users;
}

QList<SoundCloudPlaylist> playlistsOf(const QJsonArray& items) {
    QList<SoundCloudPlaylist> playlists;
    for (const QJsonValue& item : items) {
        if (!item.isObject()) continue;
        if (auto playlist = SoundCloudPlaylist::fromJson(item.toObject())) playlists.append(std::move(*playlist));
    }
    return playlists;
}

QUrlQuery searchQuery(const QString& query, int limit) {
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("q"), query);
    q.addQueryItem(QStringLiteral("limit"), QString::number(std::max(1, limit)));
    q.addQueryItem(QStringLiteral("offset"), QStringLiteral("0"));
    return q;
}

QUrlQuery limitQuery(int limit) {
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("limit"), QString::number(limit));
    return q;
}

QCoro::Task<QList<SoundCloudTrack>> tracksByIds(Context ctx, QList<qint64> ids, QString* error) {
    QList<SoundCloudTrack> result;
    for (qsizetype start = 0; start < ids.size(); start += 50) {
        QStringList batch;
        for (qsizetype i = start; i < std::min<qsizetype>(ids.size(), start + 50); ++i) batch.append(QString::number(ids[i]));
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("ids"), batch.join(QLatin1Char(',')));
        const Answer answer = co_await getJson(ctx, apiUrl(QStringLiteral("/tracks"), q), false, ctx.timeoutMs);
        if (!answer.ok()) {
            if (error) *error = answer.error;
            co_return result;
        }
        const auto items = collectionOf(answer.json);
        if (!items) {
            if (error) *error = QStringLiteral("unexpected answer");
            co_return result;
        }
        result.append(tracksOf(*items));
    }
    co_return result;
}

// Addresses on SoundCloud's own API host follow the configured API host (a mirror, or a test's fake).
QUrl onConfiguredApiHost(QUrl url) {
    if (url.host() != kRealApiHost) return url;
    const QUrl configured(WebServiceHosts::soundCloudApi());
    if (configured.host() == kRealApiHost) return url;
    url.setScheme(configured.scheme());
    url.setHost(configured.host());
    url.setPort(configured.port());
    return url;
}

QCoro::Task<std::optional<SoundCloudTrack>> fetchTrack(Context ctx, qint64 trackId) {
    const Answer answer =
        co_await getJson(ctx, apiUrl(QStringLiteral("/tracks/") + idSegment(trackId)), false, ctx.timeoutMs);
    if (!answer.ok() || !answer.json.isObject()) {
        logError("Get track error: ", answer.ok() ? QStringLiteral("unexpected answer") : answer.error);
        co_return std::nullopt;
    }
    auto track = SoundCloudTrack::fromJson(answer.json.toObject());
    if (!track || track->id <= 0) {
        logError("Get track error: ", QStringLiteral("unexpected answer"));
        co_return std::nullopt;
    }
    co_return track;
}

QCoro::Task<std::optional<QString>> streamUrlOf(Context ctx, SoundCloudTrack track) {
    QStringList candidates = SoundCloudApi::playableTranscodings(track.raw);
    if (candidates.isEmpty() && !track.raw.contains(QStringLiteral("media")) && track.id > 0) {
        if (auto reread = co_await fetchTrack(ctx, track.id)) {
            track = *reread;
            candidates = SoundCloudApi::playableTranscodings(track.raw);
        }
    }
    if (candidates.isEmpty()) {
        qDebug().noquote() << QStringLiteral("[SoundCloudApi] No playable stream for track %1").arg(track.id);
        co_return std::nullopt;
    }
    const QString authorization = track.raw.value(QStringLiteral("track_authorization")).toString();
    for (const QString& candidate : candidates) {
        QUrl url = onConfiguredApiHost(QUrl(candidate));
        // A record from outside (a room, a backup, a stored file) may name any host; only SoundCloud's
        // own API host gets the client id and the sign-in.
        if (!servicehttp::isSameOrigin(url, WebServiceHosts::soundCloudApi())) {
            qDebug().noquote() << QStringLiteral("[SoundCloudApi] Transcoding on another host refused for track %1").arg(track.id);
            continue;
        }
        QUrlQuery q(url);
        if (!authorization.isEmpty()) q.addQueryItem(QStringLiteral("track_authorization"), authorization);
        url.setQuery(q);
        const Answer answer = co_await getJson(ctx, url, true, ctx.timeoutMs);
        if (!answer.ok()) {
            qDebug().noquote() << QStringLiteral("[SoundCloudApi] Stream lookup error for track %1: %2").arg(track.id).arg(answer.error);
            continue;
        }
        const QUrl stream(answer.json.toObject().value(QStringLiteral("url")).toString());
        if (isWebAddress(stream)) co_return stream.toString(QUrl::FullyEncoded);
    }
    co_return std::nullopt;
}

}  // namespace

SoundCloudApi::SoundCloudApi(ClientIdProvider* clientIds, SoundCloudSession* auth, QNetworkAccessManager* client) {
    m_ctx.clientIds = clientIds;
    m_ctx.auth = auth;
    m_ctx.authObject = dynamic_cast<QObject*>(auth);
    m_ctx.client = client ? client : HttpClientFactory::shared();
}

QCoro::Task<QList<SoundCloudTrack>> SoundCloudApi::searchTracks(const QString& query, int limit) const {
    const Context ctx = m_ctx;
    const Answer answer = co_await getJson(ctx, apiUrl(QStringLiteral("/search/tracks"), searchQuery(query, limit)), false,
                                           ctx.timeoutMs);
    const auto items = answer.ok() ? collectionOf(answer.json) : std::nullopt;
    if (!items) {
        logError("Search tracks error: ", answer.ok() ? QStringLiteral("unexpected answer") : answer.error);
        co_return {};
    }
    co_return tracksOf(*items);
}

QCoro::Task<QList<SoundCloudUser>> SoundCloudApi::searchUsers(const QString& query, int limit) const {
    const Context ctx = m_ctx;
    const Answer answer = co_await getJson(ctx, apiUrl(QStringLiteral("/search/users"), searchQuery(query, limit)), false,
                                           ctx.timeoutMs);
    const auto items = answer.ok() ? collectionOf(answer.json) : std::nullopt;
    if (!items) {
        logError("Search users error: ", answer.ok() ? QStringLiteral("unexpected answer") : answer.error);
        co_return {};
    }
    co_return usersOf(*items);
}

QCoro::Task<QList<SoundCloudPlaylist>> SoundCloudApi::searchPlaylists(const QString& query, int limit) const {
    const Context ctx = m_ctx;
    const Answer answer = co_await getJson(
        ctx, apiUrl(QStringLiteral("/search/playlists"), searchQuery(query, limit)), false, ctx.timeoutMs);
    const auto items = answer.ok() ? collectionOf(answer.json) : std::nullopt;
    if (!items) {
        logError("Search playlists error: ", answer.ok() ? QStringLiteral("unexpected answer") : answer.error);
        co_return {};
    }
    co_return playlistsOf(*items);
}

QCoro::Task<std::optional<SoundCloudPlaylist>> SoundCloudApi::getPlaylist(qint64 playlistId) const {
    const Context ctx = m_ctx;
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("representation"), QStringLiteral("full"));
    const Answer answer =
        co_await getJson(ctx, apiUrl(QStringLiteral("/playlists/") + idSegment(playlistId), q), false, ctx.timeoutMs);
    std::optional<SoundCloudPlaylist> playlist;
    if (answer.ok() && answer.json.isObject()) playlist = SoundCloudPlaylist::fromJson(answer.json.toObject());
    if (playlist && playlist->id <= 0) playlist.reset();
    if (!playlist) {
        logError("Get playlist error: ", answer.ok() ? QStringLiteral("unexpected answer") : answer.error);
        co_return std::nullopt;
    }
    // Beyond the first few tracks SoundCloud sends only ids; read those and keep the playlist's order.
    const QJsonArray entries = answer.json.toObject().value(QStringLiteral("tracks")).toArray();
    QList<qint64> order;
    QList<qint64> missing;
    QHash<qint64, SoundCloudTrack> byId;
    for (const SoundCloudTrack& track : playlist->tracks) byId.insert(track.id, track);
    for (const QJsonValue& entry : entries) {
        const qint64 id = entry.toObject().value(QStringLiteral("id")).toInteger();
        if (id <= 0) continue;
        order.append(id);
        if (!byId.contains(id)) missing.append(id);
    }
    if (!missing.isEmpty()) {
        QString error;
        const QList<SoundCloudTrack> fetched = co_await tracksByIds(ctx, missing, &error);
        if (!error.isEmpty()) qDebug().noquote() << "[SoundCloudApi] Playlist tracks error: " + error;
        for (const SoundCloudTrack& track : fetched) byId.insert(track.id, track);
        QList<SoundCloudTrack> ordered;
        for (qint64 id : order)
            if (const auto it = byId.constFind(id); it != byId.constEnd()) ordered.append(*it);
        playlist->tracks = ordered;
    }
    co_return playlist;
}

QCoro::Task<QList<SoundCloudTrack>> SoundCloudApi::getTrendingTracks(int limit) const {
    const Context ctx = m_ctx;
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("genre"), QStringLiteral("soundcloud:genres:all-music"));
    q.addQueryItem(QStringLiteral("kind"), QStringLiteral("trending"));
    q.addQueryItem(QStringLiteral("limit"), QString::number(std::max(1, limit)));
    const Answer answer = co_await getJson(ctx, apiUrl(QStringLiteral("/charts"), q), false, ctx.timeoutMs);
    const auto items = answer.ok() ? collectionOf(answer.json) : std::nullopt;
    if (!items) {
        logError("Trending tracks error: ", answer.ok() ? QStringLiteral("unexpected answer") : answer.error);
        co_return {};
    }
    QJsonArray tracks;
    for (const QJsonValue& entry : *items) {
        const QJsonValue nested = entry.toObject().value(QStringLiteral("track"));
        tracks.append(nested.isObject() ? nested : entry);
    }
    QList<SoundCloudTrack> result = tracksOf(tracks);
    if (result.size() > limit) result = result.mid(0, std::max(0, limit));
    co_return result;
}

QCoro::Task<std::optional<SoundCloudUser>> SoundCloudApi::getUserDetails(qint64 userId) const {
    const Context ctx = m_ctx;
    const Answer answer = co_await getJson(ctx, apiUrl(QStringLiteral("/users/") + idSegment(userId)), false, ctx.timeoutMs);
    std::optional<SoundCloudUser> user;
    if (answer.ok() && answer.json.isObject()) user = SoundCloudUser::fromJson(answer.json.toObject());
    if (user && user->id <= 0) user.reset();
    if (!user) {
        logError("Get user details error: ", answer.ok() ? QStringLiteral("unexpected answer") : answer.error);
        co_return std::nullopt;
    }
    co_return user;
}

QCoro::Task<QList<SoundCloudTrack>> SoundCloudApi::getUserTracks(qint64 userId) const {
    const Context ctx = m_ctx;
    const Answer answer = co_await getJson(
        ctx, apiUrl(QStringLiteral("/users/") + idSegment(userId) + QStringLiteral("/tracks"), limitQuery(50)), false,
        ctx.timeoutMs);
    const auto items = answer.ok() ? collectionOf(answer.json) : std::nullopt;
    if (!items) {
        logError("Get user tracks error: ", answer.ok() ? QStringLiteral("unexpected answer") : answer.error);
        co_return {};
    }
    QList<SoundCloudTrack> tracks = tracksOf(*items);
    if (tracks.size() > 50) tracks = tracks.mid(0, 50);
    co_return tracks;
}

QCoro::Task<QList<SoundCloudComment>> SoundCloudApi::getTrackComments(qint64 trackId) const {
    const Context ctx = m_ctx;
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("threaded"), QStringLiteral("0"));
    q.addQueryItem(QStringLiteral("filter_replies"), QStringLiteral("0"));
    q.addQueryItem(QStringLiteral("limit"), QStringLiteral("50"));
    q.addQueryItem(QStringLiteral("offset"), QStringLiteral("0"));
    const Answer answer = co_await getJson(
        ctx, apiUrl(QStringLiteral("/tracks/") + idSegment(trackId) + QStringLiteral("/comments"), q), false,
        std::min(ctx.timeoutMs, kCommentsTimeoutMs));
    const auto items = answer.ok() ? collectionOf(answer.json) : std::nullopt;
    if (!items) {
        logError("Get track comments error: ", answer.ok() ? QStringLiteral("unexpected answer") : answer.error);
        co_return {};
    }
    QList<SoundCloudComment> comments;
    for (const QJsonValue& item : *items) {
        if (comments.size() >= 50) break;
        if (!item.isObject()) continue;
        if (auto comment = SoundCloudComment::fromJson(item.toObject())) comments.append(std::move(*comment));
    }
    co_return comments;
}

QCoro::Task<QList<SoundCloudTrack>> SoundCloudApi::getRelatedTracks(qint64 trackId, int limit) const {
    const Context ctx = m_ctx;
    const Answer answer = co_await getJson(
        ctx, apiUrl(QStringLiteral("/tracks/") + idSegment(trackId) + QStringLiteral("/related"), limitQuery(std::max(1, limit))),
        false, ctx.timeoutMs);
    const auto items = answer.ok() ? collectionOf(answer.json) : std::nullopt;
    if (!items) {
        logError("[SoundCloudApi] Related tracks error: ", answer.ok() ? QStringLiteral("unexpected answer") : answer.error);
        co_return {};
    }
    QList<SoundCloudTrack> tracks = tracksOf(*items);
    if (tracks.size() > limit) tracks = tracks.mid(0, std::max(0, limit));
    co_return tracks;
}

QCoro::Task<std::optional<SoundCloudTrack>> SoundCloudApi::getTrack(qint64 trackId) const {
    const Context ctx = m_ctx;
    co_return co_await fetchTrack(ctx, trackId);
}

QCoro::Task<QList<SoundCloudTrack>> SoundCloudApi::getTracksByIds(QList<qint64> ids) const {
    const Context ctx = m_ctx;
    QString error;
    QList<SoundCloudTrack> tracks = co_await tracksByIds(ctx, ids, &error);
    if (!error.isEmpty()) {
        qDebug().noquote() << "[SoundCloudApi] Tracks by id error: " + error;
        co_return {};
    }
    co_return tracks;
}

QCoro::Task<QList<SoundCloudTrack>> SoundCloudApi::getUserLikes() const {
    const Context ctx = m_ctx;
    if (!ctx.session() || !ctx.session()->isAuthenticated()) co_return {};
    const qint64 userId = ctx.session()->user()->id;
    const Answer answer = co_await getJson(
        ctx, apiUrl(QStringLiteral("/users/") + idSegment(userId) + QStringLiteral("/likes"), limitQuery(300)), true,
        ctx.timeoutMs);
    const auto items = answer.ok() ? collectionOf(answer.json) : std::nullopt;
    if (!items) {
        logError("Get user likes error: ", answer.ok() ? QStringLiteral("unexpected answer") : answer.error);
        co_return {};
    }
    QList<SoundCloudTrack> likes;
    for (const QJsonValue& item : *items) {
        const QJsonObject entry = item.toObject();
        QJsonObject record;
        if (entry.value(QStringLiteral("track")).isObject())
            record = entry.value(QStringLiteral("track")).toObject();
        else if (entry.value(QStringLiteral("kind")).toString() == QLatin1String("track") || entry.contains(QStringLiteral("title")))
            record = entry;
        else
            continue;
        if (auto track = SoundCloudTrack::fromJson(record)) {
            track->userFavorite = true;
            likes.append(std::move(*track));
        }
    }
    co_return likes;
}

QCoro::Task<QList<SoundCloudPlaylist>> SoundCloudApi::getUserPlaylists() const {
    const Context ctx = m_ctx;
    if (!ctx.session() || !ctx.session()->isAuthenticated()) co_return {};
    const QString user = QStringLiteral("/users/") + idSegment(ctx.session()->user()->id);
    struct Source {
        QString path;
        bool nested;    // entries carry their playlist under "playlist"
        bool requireNested;
    };
    const QList<Source> sources = {{user + QStringLiteral("/playlists"), false, false},
                                   {user + QStringLiteral("/playlist_likes"), true, false},
                                   {QStringLiteral("/me/library/all"), true, true}};
    QList<SoundCloudPlaylist> result;
    QSet<qint64> seen;
    for (const Source& source : sources) {
        const Answer answer = co_await getJson(ctx, apiUrl(source.path, limitQuery(50)), true, ctx.timeoutMs);
        if (!answer.ok() && answer.status != 0 && answer.status != 200) {
            // A part that SoundCloud refuses leaves the other parts standing.
            qDebug().noquote() << "[SoundCloudApi] User playlists part skipped: " + answer.error;
            continue;
        }
        const auto items = answer.ok() ? collectionOf(answer.json) : std::nullopt;
        if (!items) {
            logError("Get user playlists error: ", answer.ok() ? QStringLiteral("unexpected answer") : answer.error);
            co_return {};
        }
        for (const QJsonValue& item : *items) {
            const QJsonObject entry = item.toObject();
            QJsonObject record = entry;
            if (source.nested) {
                const QJsonValue nested = entry.value(QStringLiteral("playlist"));
                if (nested.isObject()) record = nested.toObject();
                else if (source.requireNested) continue;
            }
            auto playlist = SoundCloudPlaylist::fromJson(record);
            if (!playlist || playlist->id <= 0 || seen.contains(playlist->id)) continue;
            seen.insert(playlist->id);
            result.append(std::move(*playlist));
        }
    }
    co_return result;
}

QStringList SoundCloudApi::playableTranscodings(const QJsonObject& trackJson) {
    const QJsonArray transcodings =
        trackJson.value(QStringLiteral("media")).toObject().value(QStringLiteral("transcodings")).toArray();
    // Rank: whole MP3 file, HLS MP3, HLS Opus, adaptive HLS; anything encrypted or cut to a preview is left out.
    QList<QPair<int, QString>> ranked;
    for (const QJsonValue& value : transcodings) {
        const QJsonObject t = value.toObject();
        if (t.value(QStringLiteral("snipped")).toBool()) continue;
        const QJsonObject format = t.value(QStringLiteral("format")).toObject();
        const QString protocol = format.value(QStringLiteral("protocol")).toString();
        const QString mime = format.value(QStringLiteral("mime_type")).toString();
        const QUrl url(t.value(QStringLiteral("url")).toString());
        if (!isWebAddress(url)) continue;
        int rank = -1;
        const bool mp3 = mime == QLatin1String("audio/mpeg");
        if (protocol == QLatin1String("progressive") && mp3) rank = 0;
        else if (protocol == QLatin1String("hls") && mp3) rank = 1;
        else if (protocol == QLatin1String("hls") && mime.contains(QLatin1String("opus"))) rank = 2;
        else if (protocol == QLatin1String("hls")) rank = 3;
        if (rank >= 0) ranked.append({rank, url.toString()});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList result;
    for (const auto& [rank, url] : ranked) result.append(url);
    return result;
}

QCoro::Task<std::optional<QString>> SoundCloudApi::getStreamUrl(SoundCloudTrack track) const {
    const Context ctx = m_ctx;
    co_return co_await streamUrlOf(ctx, std::move(track));
}

QCoro::Task<std::optional<QString>> SoundCloudApi::getStreamUrl(Track track) const {
    const Context ctx = m_ctx;
    if (track.soundCloudTrack) co_return co_await streamUrlOf(ctx, *track.soundCloudTrack);
    bool ok = false;
    const qint64 id = track.sourceId.toLongLong(&ok);
    if (track.source != TrackSource::soundCloud || !ok || id <= 0) co_return std::nullopt;
    SoundCloudTrack stub;
    stub.id = id;
    co_return co_await streamUrlOf(ctx, stub);
}

}  // namespace sorvane
