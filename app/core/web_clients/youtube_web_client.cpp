/*
 * Talks to the video and music sites' JSON API as coroutines and turns the answers into plain
 * value types. A public call checks its id where it takes one, builds a body with a client
 * context, sends it and hands the parsed JSON to a static parser that does no network work. The
 * parsers search the tree for renderer objects by key instead of following fixed paths, so layout
 * changes around those objects matter less. Missing fields read as empty values, and an entry
 * without an id or title is dropped. Playlist reading repeats this page by page, carrying the
 * continuation token forward.
 */
#include "core/web_clients/youtube_web_client.h"
#include "core/platform/media_time.h"

#include "core/service_http/service_http.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/web_clients/youtube_cookie_service.h"
#include "core/platform/http_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace sorvane {

namespace {

// Recorded from the web players; the site accepts these client names and versions.
const QString kWebClientVersion = QStringLiteral("2.20260123.01.00");
// Both web versions go out twice per request, in the body's context and in a header, so post() and
// context() must read the same constant.
const QString kMusicClientVersion = QStringLiteral("1.20260121.03.00");
// This name and version describe the same client as kPlayerUserAgent and the device fields in
// player(); change them together.
const QString kPlayerClientName = QStringLiteral("VISIONOS");
const QString kPlayerClientVersion = QStringLiteral("1.02");
const QByteArray kPlayerUserAgent =
    "com.google.visionos.youtube/1.02(RealityDevice14,1; U; CPU visionOS 25_6_0 like Mac OS X; GB)";
// Search filters: songs on the music site, videos on the video site.
const QString kMusicSongsParams = QStringLiteral("Eg-KAQwIARAAGAAgACgAMABqChAEEAUQAxAKEAk%3D");
// Both filters go into the JSON body exactly as written, with the %3D still escaped; nothing here
// decodes them.
const QString kVideosParams = QStringLiteral("EgIQAfABAQ%3D%3D");

// Accepts both shapes of a text node. A plain simpleText wins; otherwise the runs are joined with
// no separator, since the separators are runs themselves: "A", " & ", "B" gives "A & B". A missing
// or non-object value gives an empty string.
QString textOf(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    if (object.contains(QStringLiteral("simpleText"))) return object.value(QStringLiteral("simpleText")).toString();
    QString text;
    for (const QJsonValue& run : object.value(QStringLiteral("runs")).toArray())
        text += run.toObject().value(QStringLiteral("text")).toString();
    return text;
}

// Picks by pixel area, so 480x360 (172800) beats 120x90 (10800). Starting from -1 lets an entry
// without dimensions, whose area is 0, still win when nothing better is offered, and on a tie the
// later entry is kept.
QString largestThumbnail(const QJsonValue& thumbnails) {
    QString best;
    qint64 bestArea = -1;
    for (const QJsonValue& value : thumbnails.toArray()) {
        const QJsonObject t = value.toObject();
        const qint64 area = t.value(QStringLiteral("width")).toInteger() * t.value(QStringLiteral("height")).toInteger();
        const QString url = t.value(QStringLiteral("url")).toString();
        if (!url.isEmpty() && area >= bestArea) {
            best = url;
            bestArea = area;
        }
    }
    // Scheme-relative addresses such as "//host/a.jpg" have no scheme to fetch with, so one is
    // added.
    if (best.startsWith(QLatin1String("//"))) best.prepend(QLatin1String("https:"));
    return best;
}

// Every object found under `key`, depth first in document order.
void collect(const QJsonValue& value, const QString& key, QList<QJsonObject>& out, int depth = 0) {
    // Bounds the recursion on deeply nested input; whatever lies below level 64 is ignored without
    // an error.
    if (depth > 64) return;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // QJsonObject iterates its keys in sorted order, so sibling keys are visited by name; only
        // array items keep the order of the answer.
        for (auto it = object.begin(); it != object.end(); ++it) {
            // A match is taken whole and not searched further, so the same key nested inside it is
            // not reported again. If the key holds an array or a scalar it is no match, and the
            // walk goes on into it.
            if (it.key() == key && it.value().isObject()) out.append(it.value().toObject());
            else collect(it.value(), key, out, depth + 1);
        }
    } else if (value.isArray()) {
        for (const QJsonValue& item : value.toArray()) collect(item, key, out, depth + 1);
    }
}

// Items without a token are passed over. An empty result is what callers read as "no further
// page".
QString firstContinuationToken(const QJsonValue& value) {
    QList<QJsonObject> items;
    collect(value, QStringLiteral("continuationItemRenderer"), items);
    for (const QJsonObject& item : items) {
        const QString token = servicehttp::jsonAt(item, {"continuationEndpoint", "continuationCommand", "token"}).toString();
        if (!token.isEmpty()) return token;
    }
    return {};
}

// Runs that are plain text, such as separators between names, carry no browse endpoint, so the
// first run that has one supplies the id.
QString channelIdOf(const QJsonValue& runsObject) {
    for (const QJsonValue& run : runsObject.toObject().value(QStringLiteral("runs")).toArray()) {
        const QString id = servicehttp::jsonAt(run, {"navigationEndpoint", "browseEndpoint", "browseId"}).toString();
        if (!id.isEmpty()) return id;
    }
    return {};
}

// Reads one row of the music site's list. The title comes from the first column, and the artist,
// album and length from the second. An empty object gives none, which parseMusicSearch() relies on
// to skip rows of other kinds.
std::optional<YouTubeVideo> fromMusicListItem(const QJsonObject& item) {
    YouTubeVideo video;
    video.videoId = item.value(QStringLiteral("playlistItemData")).toObject().value(QStringLiteral("videoId")).toString();
    const QJsonArray columns = item.value(QStringLiteral("flexColumns")).toArray();
    // QJsonArray::at() gives an undefined value past the end instead of failing, so the columns
    // need no count check first.
    auto columnRuns = [&columns](int index) {
        return servicehttp::jsonAt(columns.at(index), {"musicResponsiveListItemFlexColumnRenderer", "text", "runs"}).toArray();
    };
    const QJsonArray titleRuns = columnRuns(0);
    for (const QJsonValue& run : titleRuns) {
        video.title += run.toObject().value(QStringLiteral("text")).toString();
        const QJsonObject watch =
            run.toObject().value(QStringLiteral("navigationEndpoint")).toObject().value(QStringLiteral("watchEndpoint")).toObject();
        // The row's own id is preferred; a link in the title is only the fallback when
        // playlistItemData has none.
        if (video.videoId.isEmpty()) video.videoId = watch.value(QStringLiteral("videoId")).toString();
        if (video.musicVideoType.isEmpty())
            video.musicVideoType =
                servicehttp::jsonAt(watch, {"watchEndpointMusicSupportedConfigs", "watchEndpointMusicConfig", "musicVideoType"})
                    .toString();
    }
    if (video.videoId.isEmpty() || video.title.isEmpty()) return std::nullopt;

    // The second column reads "Artist • Album • 3:26" for songs and "Artist • 10M views • 3:26" for videos.
    QList<QJsonArray> segments(1);
    // The list starts with one empty segment, so last() is valid from the first run on. The runs
    // "Artist", " • ", "Album", " • ", "3:26" end up as three segments; trimming lets a bullet
    // padded with spaces still count as a separator.
    for (const QJsonValue& run : columnRuns(1)) {
        if (run.toObject().value(QStringLiteral("text")).toString().trimmed() == QStringLiteral("\u2022")) segments.append(QJsonArray());
        else segments.last().append(run);
    }
    QStringList artists;
    for (int i = 0; i < segments.size(); ++i) {
        QString text;
        bool isAlbum = false;
        for (const QJsonValue& run : segments[i]) {
            text += run.toObject().value(QStringLiteral("text")).toString();
            const QString pageType =
                servicehttp::jsonAt(run, {"navigationEndpoint", "browseEndpoint", "browseEndpointContextSupportedConfigs",
                                          "browseEndpointContextMusicConfig", "pageType"})
                    .toString();
            if (pageType == QLatin1String("MUSIC_PAGE_TYPE_ALBUM")) isAlbum = true;
            // With several artists, the first one that links to an artist page supplies the
            // channel id, while the author text keeps all the names of the segment.
            if (video.channelId.isEmpty() && pageType == QLatin1String("MUSIC_PAGE_TYPE_ARTIST"))
                video.channelId = servicehttp::jsonAt(run, {"navigationEndpoint", "browseEndpoint", "browseId"}).toString();
        }
        text = text.trimmed();
        // The order of these tests matters. A clock text counts as the length only in the last
        // segment, so an album called "4:33" in the middle stays an album. For "Artist • 10M views
        // • 3:26" the author becomes "Artist", the middle part matches nothing and is dropped, and
        // the length becomes 206000 ms.
        if (const qint64 ms = servicehttp::parseClockDuration(text); ms > 0 && i == segments.size() - 1) video.durationMs = ms;
        else if (isAlbum) video.album = text;
        else if (i == 0) video.author = text;
    }
    video.thumbnailUrl =
        largestThumbnail(servicehttp::jsonAt(item, {"thumbnail", "musicThumbnailRenderer", "thumbnail", "thumbnails"}));
    return video;
}

// Shared by search results, playlist rows and mix panel rows, which carry the same facts under
// partly different keys. That is why author and length are tried under several names.
std::optional<YouTubeVideo> fromVideoRenderer(const QJsonObject& renderer) {
    YouTubeVideo video;
    video.videoId = renderer.value(QStringLiteral("videoId")).toString();
    video.title = textOf(renderer.value(QStringLiteral("title")));
    if (video.videoId.isEmpty() || video.title.isEmpty()) return std::nullopt;
    // Author and channel id are filled independently, each from the first key that has it, so they
    // may come from different keys.
    for (const char* key : {"ownerText", "longBylineText", "shortBylineText"}) {
        if (video.author.isEmpty()) video.author = textOf(renderer.value(QLatin1String(key)));
        if (video.channelId.isEmpty()) video.channelId = channelIdOf(renderer.value(QLatin1String(key)));
    }
    // Going through QVariant accepts the number both as a JSON number and as a string;
    // QJsonValue::toInteger() would give 0 for a string.
    if (renderer.contains(QStringLiteral("lengthSeconds")))
        video.durationMs = secondsToMediaMs(renderer.value(QStringLiteral("lengthSeconds")).toVariant().toLongLong());
    // Used when the seconds are absent or zero; the clock text is then parsed instead.
    if (video.durationMs <= 0) video.durationMs = servicehttp::parseClockDuration(textOf(renderer.value(QStringLiteral("lengthText"))));
    for (const QJsonValue& badge : renderer.value(QStringLiteral("badges")).toArray())
        if (badge.toObject().value(QStringLiteral("metadataBadgeRenderer")).toObject().value(QStringLiteral("style")).toString() ==
            QLatin1String("BADGE_STYLE_TYPE_LIVE_NOW"))
            video.isLive = true;
    // A row with neither length field is taken to be live even without the badge, because a
    // finished video is listed with its length.
    if (!renderer.contains(QStringLiteral("lengthText")) && !renderer.contains(QStringLiteral("lengthSeconds"))) video.isLive = true;
    video.thumbnailUrl =
        largestThumbnail(renderer.value(QStringLiteral("thumbnail")).toObject().value(QStringLiteral("thumbnails")));
    return video;
}

// Order follows collect(), and the first entry for an id wins. Duplicates are removed within this
// one answer only; playlist() removes them across pages itself.
QList<YouTubeVideo> videosUnder(const QJsonValue& root, const QString& rendererKey) {
    QList<QJsonObject> renderers;
    collect(root, rendererKey, renderers);
    QList<YouTubeVideo> videos;
    QSet<QString> seen;
    for (const QJsonObject& renderer : renderers) {
        auto video = fromVideoRenderer(renderer);
        if (!video || seen.contains(video->videoId)) continue;
        seen.insert(video->videoId);
        videos.append(*video);
    }
    return videos;
}

// The flag must match the `music` argument given to post(), so that the client named in the body
// is the one named in the headers.
QJsonObject context(bool music) {
    QJsonObject client{{QStringLiteral("clientName"), music ? QStringLiteral("WEB_REMIX") : QStringLiteral("WEB")},
                       {QStringLiteral("clientVersion"), music ? kMusicClientVersion : kWebClientVersion},
                       {QStringLiteral("hl"), QStringLiteral("ru")},
                       {QStringLiteral("gl"), QStringLiteral("US")},
                       {QStringLiteral("platform"), QStringLiteral("DESKTOP")},
                       {QStringLiteral("utcOffsetMinutes"), 0}};
    return QJsonObject{{QStringLiteral("client"), client},
                       {QStringLiteral("user"), QJsonObject{{QStringLiteral("lockedSafetyMode"), false}}}};
}

}  // namespace

// The strict comparison keeps the earlier format when bitrates are equal. A format with an unknown
// bitrate of 0 can still be chosen if it is the first audio one and nothing beats it. Without
// audio-only formats the result is none.
std::optional<YouTubeStreamFormat> YouTubePlayerInfo::bestAudio() const {
    std::optional<YouTubeStreamFormat> best;
    for (const YouTubeStreamFormat& format : formats)
        if (format.isAudioOnly() && (!best || format.bitrate > best->bitrate)) best = format;
    return best;
}

// The HTTP client is borrowed, not owned: a pointer passed in must stay valid while this object,
// its copies or their running calls use it.
YouTubeWebClient::YouTubeWebClient(QNetworkAccessManager* client)
    : m_client(client ? client : HttpClientFactory::shared()) {}

// mixVideos() and player() check this before sending anything, so a malformed id costs no request.
// The pattern is static and so is built only once.
bool YouTubeWebClient::isValidVideoId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    return pattern.match(id).hasMatch();
}

// An id that already carries the "VL" prefix passes as well, which playlist() counts on.
bool YouTubeWebClient::isValidPlaylistId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{2,80}$"));
    return pattern.match(id).hasMatch();
}

namespace {

// The imported cookies (and their SAPISIDHASH) go with requests to the video and music sites only:
// the configured hosts of those two, never the player endpoint's device client or another address.
void addSignInHeaders(HttpHeaders& headers, const QUrl& target, const QString& origin) {
    // The finished target is compared rather than the base it was built from, so the decision
    // rests on where the request really goes.
    if (!servicehttp::isSameOrigin(target, WebServiceHosts::youTube()) &&
        !servicehttp::isSameOrigin(target, WebServiceHosts::youTubeMusic()))
        return;
    const YoutubeCookieService& jar = YoutubeCookieService::instance();
    const std::optional<QString> cookie = jar.cookieHeader();
    // With no cookies imported the request simply goes out signed out.
    if (!cookie) return;
    headers.append(HttpHeaders::value_type{"Cookie", cookie->toUtf8()});
    // The same origin goes into the authorization value and into X-Origin, and it equals the
    // Origin header set by the callers; the three must stay equal. If no authorization can be
    // made, the cookie is still sent alone.
    if (const auto authorization = jar.authorizationHeader(-1, origin)) {
        headers.append(HttpHeaders::value_type{"Authorization", authorization->toUtf8()});
        headers.append(HttpHeaders::value_type{"X-Goog-AuthUser", "0"});
        headers.append(HttpHeaders::value_type{"X-Origin", origin.toUtf8()});
    }
}

}  // namespace

// Sends one JSON request and returns the answer's object. The arguments are taken by value because
// they must live in the coroutine across the wait; `error`, when given, is a plain pointer and
// must stay valid until the task ends.
QCoro::Task<std::optional<QJsonObject>> YouTubeWebClient::post(QString base, QString endpoint, QJsonObject body, bool music,
                                                               int timeoutMs, QString* error) const {
    // Read before the first suspension, so nothing after the wait touches `this`.
    QNetworkAccessManager* client = m_client;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("prettyPrint"), QStringLiteral("false"));
    HttpRequestOptions options;
    options.method = "POST";
    options.timeoutMs = timeoutMs;
    options.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    options.headers = {{"Content-Type", "application/json"}, {"Accept-Language", "ru-RU,ru;q=0.9,en;q=0.8"}};
    // The endpoint name selects the identity. The player call presents the device client that
    // player() puts in its body; other calls look like the desktop site, with Origin and Referer
    // taken from the base address.
    if (endpoint == QLatin1String("player")) {
        options.headers.append(HttpHeaders::value_type{"User-Agent", kPlayerUserAgent});
        options.headers.append(HttpHeaders::value_type{"X-Goog-Api-Format-Version", "2"});
    } else {
        options.headers.append(HttpHeaders::value_type{"User-Agent", servicehttp::kDesktopUserAgent});
        options.headers.append(HttpHeaders::value_type{"Origin", base.toUtf8()});
        options.headers.append(HttpHeaders::value_type{"Referer", base.toUtf8() + '/'});
        options.headers.append(HttpHeaders::value_type{"X-YouTube-Client-Name", music ? "67" : "1"});
        options.headers.append(HttpHeaders::value_type{"X-YouTube-Client-Version", (music ? kMusicClientVersion : kWebClientVersion).toUtf8()});
    }
    const QUrl target = servicehttp::joinUrl(base, QStringLiteral("/youtubei/v1/") + endpoint, query);
    // The endpoint test is needed besides the host check in addSignInHeaders(): the player host is
    // configured separately and could be the same as the video site's.
    if (endpoint != QLatin1String("player")) addSignInHeaders(options.headers, target, base);
    const HttpResponse response = co_await httpRequest(client, target, options);
    if (!response.ok()) {
        if (error) *error = servicehttp::describeFailure(response);
        co_return std::nullopt;
    }
    // An answer that arrives but does not parse is reported through the same `error`, so callers
    // have one failure path.
    co_return parseJsonObject(response.body, error);
}

QCoro::Task<std::optional<YouTubePage>> YouTubeWebClient::searchMusicSongs(QString query, int timeoutMs, QString* error) const {
    QJsonObject body{{QStringLiteral("context"), context(true)},
                     {QStringLiteral("query"), query},
                     {QStringLiteral("params"), kMusicSongsParams}};
    // The host, the context and the `true` flag all name the music site and have to be changed as
    // a set.
    const auto answer = co_await post(WebServiceHosts::youTubeMusic(), QStringLiteral("search"), body, true, timeoutMs, error);
    if (!answer) co_return std::nullopt;
    co_return parseMusicSearch(*answer);
}

// Builds its own request because the token travels in the URL, while post() puts only prettyPrint
// there. The client headers and sign-in step repeat those of post() for the music site and need to
// follow changes made there.
QCoro::Task<std::optional<YouTubePage>> YouTubeWebClient::searchMusicContinuation(QString token, int timeoutMs,
                                                                                  QString* error) const {
    QNetworkAccessManager* client = m_client;
    const QString base = WebServiceHosts::youTubeMusic();
    QUrlQuery query;
    // The token is sent under both names, and the body carries only the context, not the query or
    // the filter.
    query.addQueryItem(QStringLiteral("ctoken"), token);
    query.addQueryItem(QStringLiteral("continuation"), token);
    query.addQueryItem(QStringLiteral("prettyPrint"), QStringLiteral("false"));
    HttpRequestOptions options;
    options.method = "POST";
    options.timeoutMs = timeoutMs;
    options.body = QJsonDocument(QJsonObject{{QStringLiteral("context"), context(true)}}).toJson(QJsonDocument::Compact);
    options.headers = {{"Content-Type", "application/json"},
                       {"User-Agent", servicehttp::kDesktopUserAgent},
                       {"Origin", base.toUtf8()},
                       {"Referer", base.toUtf8() + '/'},
                       {"X-YouTube-Client-Name", "67"},
                       {"X-YouTube-Client-Version", kMusicClientVersion.toUtf8()}};
    const QUrl target = servicehttp::joinUrl(base, QStringLiteral("/youtubei/v1/search"), query);
    addSignInHeaders(options.headers, target, base);
    const HttpResponse response = co_await httpRequest(client, target, options);
    if (!response.ok()) {
        if (error) *error = servicehttp::describeFailure(response);
        co_return std::nullopt;
    }
    const auto answer = parseJsonObject(response.body, error);
    if (!answer) co_return std::nullopt;
    // The same parser serves first and later pages, as it looks for both kinds of shelf.
    co_return parseMusicSearch(*answer);
}

QCoro::Task<std::optional<YouTubePage>> YouTubeWebClient::searchVideos(QString query, int timeoutMs, QString* error) const {
    QJsonObject body{{QStringLiteral("context"), context(false)},
                     {QStringLiteral("query"), query},
                     {QStringLiteral("params"), kVideosParams}};
    const auto answer = co_await post(WebServiceHosts::youTube(), QStringLiteral("search"), body, false, timeoutMs, error);
    if (!answer) co_return std::nullopt;
    co_return parseVideoSearch(*answer);
}

QCoro::Task<std::optional<YouTubePlaylist>> YouTubeWebClient::playlist(QString playlistId, int limit, int timeoutMs,
                                                                       QString* error, int maxPages) const {
    if (!isValidPlaylistId(playlistId)) {
        if (error) *error = QStringLiteral("not a playlist id");
        co_return std::nullopt;
    }
    // The coroutine calls post() again after it has been suspended, when the caller's object may
    // be gone. This copy lives in the coroutine and keeps the calls valid.
    const YouTubeWebClient self = *this;
    const QString base = WebServiceHosts::youTube();
    // "PLabc" becomes "VLPLabc", and an id that already starts with "VL" is left as it is.
    const QString browseId = playlistId.startsWith(QLatin1String("VL")) ? playlistId : QStringLiteral("VL") + playlistId;
    QJsonObject body{{QStringLiteral("context"), context(false)}, {QStringLiteral("browseId"), browseId}};
    YouTubePlaylist result;
    QSet<QString> seenVideos;
    QSet<QString> seenTokens;
    // With `maxPages` of 0 or less no request is made, and the result is an empty playlist rather
    // than none.
    for (int page = 0; page < maxPages; ++page) {
        QString pageError;
        const auto answer = co_await self.post(base, QStringLiteral("browse"), body, false, timeoutMs, &pageError);
        // Errors are gathered per page. On the first page there is nothing to return; later the
        // loop ends and the videos read so far are kept.
        if (!answer) {
            if (error) *error = pageError;
            if (page == 0) co_return std::nullopt;
            break;
        }
        // This assignment replaces the whole result, so it has to come before any video is
        // appended.
        if (page == 0) result = parsePlaylistHeader(*answer);
        const YouTubePage parsed = parsePlaylistPage(*answer);
        for (const YouTubeVideo& video : parsed.videos) {
            if (seenVideos.contains(video.videoId)) continue;
            seenVideos.insert(video.videoId);
            result.videos.append(video);
        }
        // Stops on enough videos, on the last page or on a token met before; without the last
        // test, pages pointing at each other would be fetched until `maxPages`. With a limit of
        // 150 and pages of 100, the second page brings 200 and ends the walk.
        if (result.videos.size() >= limit || parsed.continuation.isEmpty() || seenTokens.contains(parsed.continuation)) break;
        seenTokens.insert(parsed.continuation);
        // Later pages are asked for by token alone, which replaces the browse id.
        body = QJsonObject{{QStringLiteral("context"), context(false)}, {QStringLiteral("continuation"), parsed.continuation}};
    }
    // Pages are added whole, so the excess is cut here: 200 videos become 150. The clamp matters
    // because mid() with a negative length returns everything; a limit of 0 or less thus gives no
    // videos, after one page has still been fetched.
    if (result.videos.size() > limit) result.videos = result.videos.mid(0, std::max(0, limit));
    co_return result;
}

QCoro::Task<std::optional<QList<YouTubeVideo>>> YouTubeWebClient::playlistVideos(QString playlistId, int limit, int timeoutMs,
                                                                                 QString* error) const {
    const YouTubeWebClient self = *this;
    // Holds the reason locally and passes it on only when there is no playlist at all. If a later
    // page fails, the videos read so far are returned and the caller's `error` is left untouched.
    QString walkError;
    auto call = self.playlist(playlistId, limit, timeoutMs, &walkError);
    const auto found = co_await std::move(call);
    if (!found) {
        if (error) *error = walkError;
        co_return std::nullopt;
    }
    co_return found->videos;
}

QCoro::Task<std::optional<QList<YouTubeVideo>>> YouTubeWebClient::mixVideos(QString videoId, int timeoutMs, QString* error) const {
    if (!isValidVideoId(videoId)) {
        if (error) *error = QStringLiteral("not a video id");
        co_return std::nullopt;
    }
    QJsonObject body{{QStringLiteral("context"), context(false)},
                     {QStringLiteral("videoId"), videoId},
                     {QStringLiteral("playlistId"), QStringLiteral("RDAMVM") + videoId}};
    const auto answer = co_await post(WebServiceHosts::youTube(), QStringLiteral("next"), body, false, timeoutMs, error);
    if (!answer) co_return std::nullopt;
    // An answer without a mix panel gives an empty list, not none, so callers should check for
    // both.
    co_return parseMix(*answer);
}

QCoro::Task<std::optional<YouTubePlayerInfo>> YouTubeWebClient::player(QString videoId, int timeoutMs, QString* error) const {
    if (!isValidVideoId(videoId)) {
        if (error) *error = QStringLiteral("not a video id");
        co_return std::nullopt;
    }
    // Written out instead of using context(), since this call presents a device and not a browser.
    // The fields must agree with kPlayerUserAgent, which post() sends for this endpoint.
    QJsonObject client{{QStringLiteral("clientName"), kPlayerClientName},
                       {QStringLiteral("clientVersion"), kPlayerClientVersion},
                       {QStringLiteral("clientScreen"), QStringLiteral("WATCH")},
                       {QStringLiteral("platform"), QStringLiteral("MOBILE")},
                       {QStringLiteral("deviceMake"), QStringLiteral("Apple")},
                       {QStringLiteral("deviceModel"), QStringLiteral("RealityDevice14,1")},
                       {QStringLiteral("osName"), QStringLiteral("visionOS")},
                       {QStringLiteral("osVersion"), QStringLiteral("25.6.0.23O471")},
                       {QStringLiteral("hl"), QStringLiteral("ru")},
                       {QStringLiteral("gl"), QStringLiteral("US")},
                       {QStringLiteral("utcOffsetMinutes"), 0}};
    QJsonObject body{{QStringLiteral("context"), QJsonObject{{QStringLiteral("client"), client}}},
                     {QStringLiteral("videoId"), videoId},
                     {QStringLiteral("contentCheckOk"), true},
                     {QStringLiteral("racyCheckOk"), true}};
    const auto answer = co_await post(WebServiceHosts::youTubePlayer(), QStringLiteral("player"), body, false, timeoutMs, error);
    if (!answer) co_return std::nullopt;
    auto info = parsePlayer(*answer);
    // Covers JSON that arrived intact but has no playability status; transport and parse failures
    // have already set `error` in post(). A refused video is not a failure here: it comes back
    // with its status and reason, so callers must test isPlayable().
    if (!info && error) *error = QStringLiteral("unexpected player answer");
    co_return info;
}

YouTubePage YouTubeWebClient::parseMusicSearch(const QJsonObject& answer) {
    YouTubePage page;
    QList<QJsonObject> shelves;
    // First pages and continuation pages use different shelf keys. Collecting both into one list
    // lets the loop below treat them alike.
    collect(answer, QStringLiteral("musicShelfRenderer"), shelves);
    collect(answer, QStringLiteral("musicShelfContinuation"), shelves);
    QSet<QString> seen;
    for (const QJsonObject& shelf : shelves) {
        for (const QJsonValue& entry : shelf.value(QStringLiteral("contents")).toArray()) {
            const QJsonObject item = entry.toObject().value(QStringLiteral("musicResponsiveListItemRenderer")).toObject();
            auto video = fromMusicListItem(item);
            // Rows of other kinds have become empty objects by now and are dropped here together
            // with repeated ids.
            if (!video || seen.contains(video->videoId)) continue;
            seen.insert(video->videoId);
            page.videos.append(*video);
        }
        // The first token found is kept. The break leaves only this shelf's list, and the
        // emptiness test keeps later shelves from replacing the token.
        if (page.continuation.isEmpty())
            for (const QJsonValue& c : shelf.value(QStringLiteral("continuations")).toArray()) {
                const QString token = servicehttp::jsonAt(c, {"nextContinuationData", "continuation"}).toString();
                if (!token.isEmpty()) {
                    page.continuation = token;
                    break;
                }
            }
    }
    return page;
}

YouTubePage YouTubeWebClient::parseVideoSearch(const QJsonObject& answer) {
    YouTubePage page;
    page.videos = videosUnder(answer, QStringLiteral("videoRenderer"));
    // The token is looked for in the whole answer, not beside the videos, so it is found wherever
    // the page places it.
    page.continuation = firstContinuationToken(answer);
    return page;
}

YouTubePage YouTubeWebClient::parsePlaylistPage(const QJsonObject& answer) {
    YouTubePage page;
    // Differs from the video search only in the row key; other videos shown on the page under
    // other keys are not counted as part of the playlist.
    page.videos = videosUnder(answer, QStringLiteral("playlistVideoRenderer"));
    page.continuation = firstContinuationToken(answer);
    return page;
}

YouTubePlaylist YouTubeWebClient::parsePlaylistHeader(const QJsonObject& answer) {
    YouTubePlaylist playlist;
    const QJsonObject metadata = servicehttp::jsonAt(answer, {"metadata", "playlistMetadataRenderer"}).toObject();
    const QJsonObject micro = servicehttp::jsonAt(answer, {"microformat", "microformatDataRenderer"}).toObject();
    playlist.title = metadata.value(QStringLiteral("title")).toString();
    // The microformat block is the fallback for the title, but the only source of the thumbnail.
    // The description has no fallback.
    if (playlist.title.isEmpty()) playlist.title = micro.value(QStringLiteral("title")).toString();
    playlist.description = metadata.value(QStringLiteral("description")).toString();
    playlist.thumbnailUrl = largestThumbnail(servicehttp::jsonAt(micro, {"thumbnail", "thumbnails"}));
    // The owner sits in the sidebar on the desktop page and in the header on newer layouts.
    QList<QJsonObject> owners;
    // Sidebar entries are collected first and so are tried first. The loop below stops at the
    // first non-empty name, and each entry may hold it in either of two places.
    collect(answer, QStringLiteral("playlistSidebarSecondaryInfoRenderer"), owners);
    collect(answer, QStringLiteral("playlistHeaderRenderer"), owners);
    for (const QJsonObject& owner : owners) {
        playlist.author = textOf(owner.value(QStringLiteral("ownerText")));
        if (playlist.author.isEmpty()) playlist.author = textOf(servicehttp::jsonAt(owner, {"videoOwner", "videoOwnerRenderer", "title"}));
        if (!playlist.author.isEmpty()) break;
    }
    return playlist;
}

QList<YouTubeVideo> YouTubeWebClient::parseMix(const QJsonObject& answer) {
    // Narrowing to the playlist panel first keeps the search away from the rest of the watch page.
    // If the path is missing, the list is empty.
    const QJsonValue playlist = servicehttp::jsonAt(answer, {"contents", "twoColumnWatchNextResults", "playlist"});
    return videosUnder(playlist, QStringLiteral("playlistPanelVideoRenderer"));
}

std::optional<YouTubePlayerInfo> YouTubeWebClient::parsePlayer(const QJsonObject& answer) {
    // Some endpoints wrap the player answer in "playerResponse".
    const QJsonObject player = answer.value(QStringLiteral("playerResponse")).isObject()
                                   ? answer.value(QStringLiteral("playerResponse")).toObject()
                                   : answer;
    const QJsonObject status = player.value(QStringLiteral("playabilityStatus")).toObject();
    // The status object is the sign of a real player answer. Once it is present the result is
    // filled even when the video cannot be played, and the missing parts stay empty or 0.
    if (status.isEmpty()) return std::nullopt;
    YouTubePlayerInfo info;
    info.status = status.value(QStringLiteral("status")).toString();
    info.reason = status.value(QStringLiteral("reason")).toString();
    const QJsonObject details = player.value(QStringLiteral("videoDetails")).toObject();
    info.video.videoId = details.value(QStringLiteral("videoId")).toString();
    info.video.title = details.value(QStringLiteral("title")).toString();
    info.video.author = details.value(QStringLiteral("author")).toString();
    info.video.channelId = details.value(QStringLiteral("channelId")).toString();
    info.video.durationMs = secondsToMediaMs(details.value(QStringLiteral("lengthSeconds")).toVariant().toLongLong());
    // Both flags must be true; either one alone leaves the video marked as not live.
    info.video.isLive = details.value(QStringLiteral("isLiveContent")).toBool() && details.value(QStringLiteral("isLive")).toBool();
    info.video.thumbnailUrl =
        largestThumbnail(details.value(QStringLiteral("thumbnail")).toObject().value(QStringLiteral("thumbnails")));
    const QJsonObject streaming = player.value(QStringLiteral("streamingData")).toObject();
    info.expiresInSeconds = streaming.value(QStringLiteral("expiresInSeconds")).toVariant().toLongLong();
    const QUrl hls(streaming.value(QStringLiteral("hlsManifestUrl")).toString());
    // Full encoding keeps the percent escapes in the address; the default form of toString()
    // decodes some of them, which could alter a signed address.
    if (isWebAddress(hls)) info.hlsManifestUrl = hls.toString(QUrl::FullyEncoded);
    // Both lists go into one, in this order, so combined and single-track formats are mixed;
    // bestAudio() tells them apart by MIME type.
    for (const char* key : {"formats", "adaptiveFormats"}) {
        for (const QJsonValue& value : streaming.value(QLatin1String(key)).toArray()) {
            const QJsonObject f = value.toObject();
            // Formats behind a signature cipher need the site's player script; they are left out.
            const QUrl url(f.value(QStringLiteral("url")).toString());
            if (!isWebAddress(url)) continue;
            YouTubeStreamFormat format;
            format.itag = f.value(QStringLiteral("itag")).toInt();
            format.url = url.toString(QUrl::FullyEncoded);
            format.mimeType = f.value(QStringLiteral("mimeType")).toString();
            format.bitrate = f.value(QStringLiteral("bitrate")).toInteger();
            // Length and duration go through QVariant so that numbers sent as strings are read
            // too, while the bitrate above is read as a plain JSON number. A missing value becomes
            // 0.
            format.contentLength = f.value(QStringLiteral("contentLength")).toVariant().toLongLong();
            format.approxDurationMs = f.value(QStringLiteral("approxDurationMs")).toVariant().toLongLong();
            info.formats.append(format);
        }
    }
    return info;
}

}  // namespace sorvane
