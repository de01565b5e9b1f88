// The signed-in user's YouTube library: playlists, liked tracks and playlist tracks, through the
// music site's internal API with the cookie sign-in, the public playlist reader, or the Data API.

#include "youtube_auth_service.h"

#include "core/service_http/service_http.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/web_clients/youtube_web_client.h"
#include "core/platform/http_client.h"
#include "core/platform/settings_store.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace sorvane {
namespace {

void log(const QString& line) { qDebug().noquote() << QStringLiteral("[YouTubeAuthService] ") + line; }

constexpr const char* kInnerTubeUserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Safari/537.36";

// Every object held under a member `name`, depth-first; the walk also goes on inside what it takes.
void collectUnder(const QJsonValue& value, QLatin1String name, QList<QJsonObject>& out) {
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key() == name && it.value().isObject()) out.append(it.value().toObject());
            collectUnder(it.value(), name, out);
        }
    } else if (value.isArray()) {
        for (const QJsonValue& item : value.toArray()) collectUnder(item, name, out);
    }
}

std::optional<QJsonObject> firstUnder(const QJsonValue& value, QLatin1String name) {
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.contains(name) && object.value(name).isObject()) return object.value(name).toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            if (auto found = firstUnder(it.value(), name)) return found;
    } else if (value.isArray()) {
        for (const QJsonValue& item : value.toArray())
            if (auto found = firstUnder(item, name)) return found;
    }
    return std::nullopt;
}

QString firstRunText(const QJsonValue& text) {
    const QJsonArray runs = text.toObject().value(QLatin1String("runs")).toArray();
    if (runs.isEmpty()) return {};
    return runs.first().toObject().value(QLatin1String("text")).toString();
}

QString lastThumbnailUrl(const QJsonValue& thumbnails) {
    const QJsonArray list = thumbnails.toArray();
    if (list.isEmpty() || !list.last().isObject()) return {};
    return list.last().toObject().value(QLatin1String("url")).toString();
}

QString bestThumbnail(const QJsonValue& thumbnails, std::initializer_list<const char*> sizes) {
    for (const char* size : sizes) {
        const QJsonValue url = servicehttp::jsonAt(thumbnails, {size, "url"});
        if (url.isString()) return url.toString();
    }
    return {};
}

Track youTubeTrack(const QString& videoId, const QString& title, const QString& artist, qint64 durationMs,
                   const QString& artwork) {
    Track track(QStringLiteral("youtube:") + videoId, videoId, TrackSource::youtube, title, artist, durationMs);
    if (!artwork.isEmpty()) track.artworkUrl = artwork;
    return track;
}

QString stringOr(const QJsonValue& value, const QString& fallback) {
    return value.isString() && !value.toString().isEmpty() ? value.toString() : fallback;
}

HttpRequestOptions bearerGet(const QString& token, int timeoutMs) {
    HttpRequestOptions options;
    options.timeoutMs = timeoutMs;
    options.headers = {{QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()}};
    return options;
}

QUrl dataApiUrl(const QString& host, const QString& path, const QString& idName, const QString& id) {
    servicehttp::QueryItems query{{QStringLiteral("part"), QStringLiteral("snippet,contentDetails")}};
    // The id comes from a pasted link: encoded, so it cannot add parameters of its own.
    query.append({idName, id});
    query.append({QStringLiteral("maxResults"), QStringLiteral("50")});
    return servicehttp::joinUrl(host, path, query);
}

QJsonObject innerTubeBody(const QJsonObject& members) {
    QJsonObject body = members;
    body.insert(QStringLiteral("context"),
                QJsonObject{{QStringLiteral("client"), QJsonObject{{QStringLiteral("clientName"), QStringLiteral("WEB_REMIX")},
                                                                   {QStringLiteral("clientVersion"), QStringLiteral("1.20240401.01.00")},
                                                                   {QStringLiteral("hl"), QStringLiteral("ru")},
                                                                   {QStringLiteral("gl"), QStringLiteral("US")}}}});
    return body;
}

HttpRequestOptions innerTubeOptions(const QJsonObject& members, int timeoutMs, const std::optional<QString>& cookieHeader,
                                    const std::optional<QString>& authorization) {
    const QByteArray origin = WebServiceHosts::youTubeMusic().toUtf8();
    HttpRequestOptions options;
    options.method = "POST";
    options.timeoutMs = timeoutMs;
    options.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
                       {QByteArrayLiteral("Origin"), origin},
                       {QByteArrayLiteral("Referer"), origin + "/"},
                       {QByteArrayLiteral("User-Agent"), QByteArray(kInnerTubeUserAgent)}};
    if (cookieHeader) options.headers.append({QByteArrayLiteral("cookie"), cookieHeader->toUtf8()});
    if (authorization) options.headers.append({QByteArrayLiteral("authorization"), authorization->toUtf8()});
    options.body = QJsonDocument(innerTubeBody(members)).toJson(QJsonDocument::Compact);
    return options;
}

}  // namespace

// ---- the answers' walks

std::optional<QJsonObject> YouTubeAuthService::findActiveAccountHeader(const QJsonValue& answer) {
    return firstUnder(answer, QLatin1String("activeAccountHeaderRenderer"));
}

QList<YouTubePlaylistItem> YouTubeAuthService::parseLikedPlaylists(const QJsonValue& answer) {
    static const QRegularExpression countPattern(QStringLiteral("(\\d+)\\s*(трек|песн|видео|song|track|item)"),
                                                 QRegularExpression::CaseInsensitiveOption |
                                                     QRegularExpression::UseUnicodePropertiesOption);
    QList<QJsonObject> renderers;
    collectUnder(answer, QLatin1String("musicTwoRowItemRenderer"), renderers);
    QList<YouTubePlaylistItem> items;
    for (const QJsonObject& renderer : renderers) {
        QString title = firstRunText(renderer.value(QLatin1String("title")));
        if (title.isEmpty()) title = servicehttp::jsonAt(renderer, {"title", "simpleText"}).toString();
        if (title.isEmpty()) continue;

        QString id;
        const QJsonValue browseId = servicehttp::jsonAt(renderer, {"navigationEndpoint", "browseEndpoint", "browseId"});
        if (browseId.isString()) {
            id = browseId.toString();
            if (id.startsWith(QLatin1String("VL"))) id = id.mid(2);
        } else {
            const QJsonValue watch = servicehttp::jsonAt(renderer, {"navigationEndpoint", "watchEndpoint", "playlistId"});
            if (!watch.isString()) continue;
            id = watch.toString();
        }

        int count = 0;
        std::optional<QString> author;
        for (const QJsonValue& run : servicehttp::jsonAt(renderer, {"subtitle", "runs"}).toArray()) {
            const QString text = run.toObject().value(QLatin1String("text")).toString().trimmed();
            if (text.isEmpty() || text == QString::fromUtf8("•")) continue;
            const QString lower = text.toLower();
            if (lower == QString::fromUtf8("плейлист") || lower == QLatin1String("playlist")) continue;
            const QRegularExpressionMatch match = countPattern.match(text);
            if (match.hasMatch()) {
                bool ok = false;
                const int n = match.captured(1).toInt(&ok);
                count = ok ? n : 0;
                continue;
            }
            if (!author) author = text;
        }

        YouTubePlaylistItem item;
        item.id = id;
        item.title = title;
        const QString thumb = lastThumbnailUrl(
            servicehttp::jsonAt(renderer, {"thumbnailRenderer", "musicThumbnailRenderer", "thumbnail", "thumbnails"}));
        if (!thumb.isEmpty()) item.thumbnailUrl = thumb;
        item.itemCount = count;
        item.author = author.value_or(QStringLiteral("YouTube Music"));
        items.append(item);
    }
    return items;
}

TrackList YouTubeAuthService::parseInnerTubeTracks(const QJsonValue& answer, int limit, const QString& imageHost) {
    static const QRegularExpression clock(QStringLiteral("^\\d{1,2}:\\d{2}(:\\d{2})?$"));
    QList<QJsonObject> renderers;
    collectUnder(answer, QLatin1String("musicResponsiveListItemRenderer"), renderers);
    TrackList tracks;
    for (const QJsonObject& renderer : renderers) {
        if (tracks.size() >= limit) break;
        const QString videoId = servicehttp::jsonAt(renderer, {"playlistItemData", "videoId"}).toString();
        if (videoId.isEmpty()) continue;
        const QJsonArray flex = renderer.value(QLatin1String("flexColumns")).toArray();
        const QString title =
            flex.isEmpty() ? QString()
                           : firstRunText(servicehttp::jsonAt(flex.first(), {"musicResponsiveListItemFlexColumnRenderer", "text"}));
        if (title.isEmpty()) continue;

        QStringList artists;
        qint64 durationMs = 0;
        QJsonArray columns = flex;
        for (const QJsonValue& fixed : renderer.value(QLatin1String("fixedColumns")).toArray()) columns.append(fixed);
        for (qsizetype i = 0; i < columns.size(); ++i) {
            QJsonValue column = columns[i].toObject().value(QLatin1String("musicResponsiveListItemFlexColumnRenderer"));
            if (!column.isObject()) column = columns[i].toObject().value(QLatin1String("musicResponsiveListItemFixedColumnRenderer"));
            for (const QJsonValue& run : servicehttp::jsonAt(column, {"text", "runs"}).toArray()) {
                const QString text = run.toObject().value(QLatin1String("text")).toString().trimmed();
                const bool isClock = clock.match(text).hasMatch();
                if (isClock) {
                    const QStringList parts = text.split(QLatin1Char(':'));
                    qint64 seconds = 0;
                    for (const QString& part : parts) seconds = seconds * 60 + part.toLongLong();
                    durationMs = seconds * 1000;
                    continue;
                }
                if (i != 1 || text.isEmpty() || text == QString::fromUtf8("•")) continue;
                const QString lower = text.toLower();
                if (lower == QLatin1String("song") || lower == QString::fromUtf8("песня") || lower == QString::fromUtf8("трек"))
                    continue;
                artists.append(text);
            }
        }

        QString artwork;
        const QJsonValue thumbs = servicehttp::jsonAt(renderer, {"thumbnail", "musicThumbnailRenderer", "thumbnail", "thumbnails"});
        const QJsonArray thumbList = thumbs.toArray();
        if (!thumbList.isEmpty() && thumbList.last().isObject()) artwork = thumbList.last().toObject().value(QLatin1String("url")).toString();
        if (artwork.isEmpty()) artwork = imageHost + QStringLiteral("/vi/") + videoId + QStringLiteral("/hqdefault.jpg");

        tracks.append(youTubeTrack(videoId, title, artists.isEmpty() ? QStringLiteral("YouTube") : artists.join(QStringLiteral(", ")),
                                   durationMs, artwork));
    }
    return tracks;
}

QList<YouTubePlaylistItem> YouTubeAuthService::parseDataApiPlaylists(const QJsonObject& answer) {
    QList<YouTubePlaylistItem> items;
    for (const QJsonValue& value : answer.value(QLatin1String("items")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QJsonValue id = entry.value(QLatin1String("id"));
        if (!id.isString()) throw std::invalid_argument("playlist without a text id");
        const QJsonObject snippet = entry.value(QLatin1String("snippet")).toObject();
        YouTubePlaylistItem item;
        item.id = id.toString();
        item.title = stringOr(snippet.value(QLatin1String("title")), QStringLiteral("Плейлист YouTube"));
        item.description = snippet.value(QLatin1String("description")).toString();
        const QString thumb = bestThumbnail(snippet.value(QLatin1String("thumbnails")), {"high", "medium", "default"});
        if (!thumb.isEmpty()) item.thumbnailUrl = thumb;
        if (const QJsonValue author = snippet.value(QLatin1String("channelTitle")); author.isString()) item.author = author.toString();
        item.itemCount = int(servicehttp::jsonAt(entry, {"contentDetails", "itemCount"}).toDouble(0));
        items.append(item);
    }
    return items;
}

TrackList YouTubeAuthService::parseDataApiPlaylistItems(const QJsonObject& answer) {
    TrackList tracks;
    for (const QJsonValue& value : answer.value(QLatin1String("items")).toArray()) {
        QString videoId = servicehttp::jsonAt(value, {"contentDetails", "videoId"}).toString();
        if (videoId.isEmpty()) videoId = servicehttp::jsonAt(value, {"snippet", "resourceId", "videoId"}).toString();
        if (videoId.isEmpty()) continue;
        const QJsonObject snippet = value.toObject().value(QLatin1String("snippet")).toObject();
        QString artist = stringOr(snippet.value(QLatin1String("videoOwnerChannelTitle")), QString());
        if (artist.isEmpty()) artist = stringOr(snippet.value(QLatin1String("channelTitle")), QStringLiteral("YouTube"));
        tracks.append(youTubeTrack(videoId, stringOr(snippet.value(QLatin1String("title")), QString::fromUtf8("Трек")), artist, 0,
                                   bestThumbnail(snippet.value(QLatin1String("thumbnails")), {"maxres", "high", "medium", "default"})));
    }
    return tracks;
}

// ---- the InnerTube frame

QCoro::Task<YouTubeAuthService::InnerTubeAnswer> YouTubeAuthService::innerTubePost(QString endpoint, QJsonObject members,
                                                                                   int timeoutMs, bool requireCookies) {
    InnerTubeAnswer answer;
    const YoutubeCookieService& cookies = YoutubeCookieService::instance();
    const std::optional<QString> cookieHeader = cookies.cookieHeader();
    if (requireCookies && !cookieHeader) {
        answer.error = QStringLiteral("no cookie header");
        co_return answer;
    }
    const HttpRequestOptions options = innerTubeOptions(members, timeoutMs, cookieHeader, cookies.authorizationHeader());
    const QString origin = WebServiceHosts::youTubeMusic();
    QPointer<YouTubeAuthService> self(this);
    const HttpResponse response =
        co_await httpRequest(network(), servicehttp::joinUrl(origin, QStringLiteral("/youtubei/v1/") + endpoint), options);
    if (!self) co_return answer;
    answer.status = response.status;
    if (response.status == 0) {
        answer.error = servicehttp::describeFailure(response);
        co_return answer;
    }
    if (response.status == 200) {
        QString parseError;
        const auto json = parseJsonObject(response.body, &parseError);
        if (!json) answer.error = parseError;
        else answer.json = *json;
    }
    co_return answer;
}

// ---- user playlists

void YouTubeAuthService::saveUserPlaylistsCache() {
    const QString text = QString::fromUtf8(QJsonDocument(YouTubePlaylistItem::listToJson(m_userPlaylists)).toJson(QJsonDocument::Compact));
    if (!SettingsStore::instance().setString(QString::fromLatin1(kUserPlaylistsKey), text))
        log(QStringLiteral("_saveUserPlaylistsCache error: the settings store refused the write"));
}

QCoro::Task<QList<YouTubePlaylistItem>> YouTubeAuthService::fetchUserPlaylists() {
    QPointer<YouTubeAuthService> self(this);
    if (isInnerTubeAuthenticated()) {
        const QList<YouTubePlaylistItem> list = co_await fetchUserPlaylistsViaInnerTube();
        if (!self) co_return {};
        if (!list.isEmpty()) co_return allPlaylists();
    }
    if (isOAuthAuthenticated()) co_return co_await fetchUserPlaylistsViaGoogleApi();
    co_return allPlaylists();
}

QCoro::Task<QList<YouTubePlaylistItem>> YouTubeAuthService::fetchUserPlaylistsViaGoogleApi() {
    QPointer<YouTubeAuthService> self(this);
    const auto token = co_await getValidAccessToken();
    if (!self) co_return {};
    if (!token) co_return QList<YouTubePlaylistItem>(m_importedPlaylists);
    const HttpResponse response = co_await httpRequest(
        network(), dataApiUrl(apiHost(), QStringLiteral("/youtube/v3/playlists"), QStringLiteral("mine"), QStringLiteral("true")),
        bearerGet(*token, kDataApiMs));
    if (!self) co_return {};
    if (response.status == 200) {
        try {
            QString parseError;
            const auto json = parseJsonObject(response.body, &parseError);
            if (!json) throw std::runtime_error(parseError.toStdString());
            m_userPlaylists = parseDataApiPlaylists(*json);
            saveUserPlaylistsCache();
            Q_EMIT changed();
        } catch (const std::exception& e) {
            log(QStringLiteral("Fetch user playlists error: ") + QString::fromUtf8(e.what()));
        }
    } else if (response.status == 0) {
        log(QStringLiteral("Fetch user playlists error: ") + servicehttp::describeFailure(response));
    }
    co_return allPlaylists();
}

QCoro::Task<QList<YouTubePlaylistItem>> YouTubeAuthService::fetchUserPlaylistsViaInnerTube() {
    QPointer<YouTubeAuthService> self(this);
    if (!YoutubeCookieService::instance().cookieHeader()) co_return QList<YouTubePlaylistItem>(m_importedPlaylists);
    QJsonObject members;
    members.insert(QStringLiteral("browseId"), QStringLiteral("FEmusic_liked_playlists"));
    const InnerTubeAnswer answer = co_await innerTubePost(QStringLiteral("browse"), members, kBrowseMs, true);
    if (!self) co_return {};
    if (!answer.error.isEmpty()) {
        log(QStringLiteral("fetchUserPlaylistsViaInnerTube error: ") + answer.error);
    } else if (answer.status == 200) {
        const QList<YouTubePlaylistItem> items = parseLikedPlaylists(answer.json);
        if (!items.isEmpty()) {
            m_userPlaylists = items;
            saveUserPlaylistsCache();
            Q_EMIT changed();
        }
    }
    co_return allPlaylists();
}

// ---- tracks

QCoro::Task<TrackList> YouTubeAuthService::fetchLikedTracks() {
    QPointer<YouTubeAuthService> self(this);
    if (isInnerTubeAuthenticated()) {
        TrackList liked = co_await fetchLikedTracksViaInnerTube();
        if (!self) co_return {};
        if (!liked.isEmpty()) co_return liked;
    }
    if (isOAuthAuthenticated()) {
        const auto token = co_await getValidAccessToken();
        if (!self) co_return {};
        co_return co_await fetchPlaylistTracksViaGoogleApi(QStringLiteral("LL"), token.value_or(QString()));
    }
    co_return {};
}

QCoro::Task<TrackList> YouTubeAuthService::fetchLikedTracksViaInnerTube() {
    return fetchTracksViaInnerTube(QStringLiteral("VLLM"), 50);
}

QCoro::Task<TrackList> YouTubeAuthService::fetchPlaylistTracks(QString playlistId) {
    QPointer<YouTubeAuthService> self(this);
    // Copies: a coroutine argument must not take the caller's value with it.
    TrackList fromReader = co_await fetchPlaylistTracksViaReader(QString(playlistId));
    if (!self) co_return {};
    if (!fromReader.isEmpty()) co_return fromReader;
    if (isInnerTubeAuthenticated()) {
        TrackList fromInnerTube = co_await fetchTracksViaInnerTube(QString(playlistId));
        if (!self) co_return {};
        if (!fromInnerTube.isEmpty()) co_return fromInnerTube;
    }
    const auto token = co_await getValidAccessToken();
    if (!self || !token) co_return {};
    co_return co_await fetchPlaylistTracksViaGoogleApi(QString(playlistId), QString(*token));
}

QCoro::Task<TrackList> YouTubeAuthService::fetchPlaylistTracksViaReader(QString playlistId) {
    if (!YouTubeWebClient::isValidPlaylistId(playlistId)) {
        log(QStringLiteral("Public playlist reader skipped: not a playlist id"));
        co_return {};
    }
    QPointer<YouTubeAuthService> self(this);
    const YouTubeWebClient reader(network());
    QString error;
    const auto videos = co_await reader.playlistVideos(playlistId, 5000, kReaderMs, &error);
    if (!self) co_return {};
    if (!videos) {
        log(QStringLiteral("Public playlist reader error: ") + error);
        co_return {};
    }
    TrackList tracks;
    const QString images = imageHost();
    for (const YouTubeVideo& video : *videos) {
        if (video.videoId.isEmpty()) continue;
        tracks.append(youTubeTrack(video.videoId, video.title, video.author.isEmpty() ? QStringLiteral("YouTube") : video.author,
                                   video.durationMs, images + QStringLiteral("/vi/") + video.videoId + QStringLiteral("/hqdefault.jpg")));
    }
    co_return tracks;
}

QCoro::Task<TrackList> YouTubeAuthService::fetchPlaylistTracksViaGoogleApi(QString playlistId, QString token) {
    QPointer<YouTubeAuthService> self(this);
    const HttpResponse response = co_await httpRequest(
        network(), dataApiUrl(apiHost(), QStringLiteral("/youtube/v3/playlistItems"), QStringLiteral("playlistId"), playlistId),
        bearerGet(token, kDataApiMs));
    if (!self) co_return {};
    if (response.status == 0) {
        log(QStringLiteral("OAuth fetchPlaylistTracks error: ") + servicehttp::describeFailure(response));
        co_return {};
    }
    if (response.status != 200) co_return {};
    QString parseError;
    const auto json = parseJsonObject(response.body, &parseError);
    if (!json) {
        log(QStringLiteral("OAuth fetchPlaylistTracks error: ") + parseError);
        co_return {};
    }
    co_return parseDataApiPlaylistItems(*json);
}

QCoro::Task<TrackList> YouTubeAuthService::fetchTracksViaInnerTube(QString browseId, int limit) {
    QPointer<YouTubeAuthService> self(this);
    if (!browseId.startsWith(QLatin1String("VL")) && !browseId.startsWith(QLatin1String("FE"))) browseId.prepend(QStringLiteral("VL"));
    QJsonObject members;
    members.insert(QStringLiteral("browseId"), browseId);
    const InnerTubeAnswer answer = co_await innerTubePost(QStringLiteral("browse"), members, kBrowseMs, false);
    if (!self) co_return {};
    if (!answer.error.isEmpty()) {
        log(QStringLiteral("fetchTracksViaInnerTube error: ") + answer.error);
        co_return {};
    }
    if (answer.status != 200) co_return {};
    co_return parseInnerTubeTracks(answer.json, limit, imageHost());
}

}  // namespace sorvane
