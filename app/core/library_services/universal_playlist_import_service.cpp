/*
 * Turns a playlist link from one of seven music services into a stored playlist with its tracks.
 * importPlaylist recognises the service by the link, load picks the loader, and the loader fetches
 * the data and has a parser build the tracks. Playlist ids combine a service prefix with an id
 * from the link or the page, so importing the same playlist link again replaces the earlier entry.
 * The stored list has to be read by init before it is changed, which importPlaylist takes care of.
 * Failures are logged or passed over and reach the caller as an empty optional.
 */
#include "core/library_services/universal_playlist_import_service.h"

#include "core/service_http/service_http.h"
#include "core/web_clients/youtube_web_client.h"
#include "core/models/soundcloud_playlist.h"
#include "core/platform/collection_file.h"
#include "core/platform/http_client.h"
#include "core/platform/service_instance.h"
#include "core/platform/settings_store.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

#include <limits>
#include <memory>

namespace sorvane {

namespace {

// Goes out with the requests for HTML pages; the Deezer and Yandex API calls pass no headers of
// their own.
const QByteArray kBrowserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Safari/537.36";
// Limits one fetch, not a whole import. The YouTube client is handed the same value for its
// playlist call.
constexpr int kRequestTimeoutMs = 15000;

// Built outside the coroutines: g++ 12 rejects string literals in braced initialisers inside them.
HttpHeaders browserHeaders(bool withLanguage)
{
    HttpHeaders headers{{QByteArray("User-Agent"), kBrowserAgent}};
    // Only the pages read by loadPage ask for a language: Russian first, then English at weight
    // 0.8. The Spotify embed page is fetched without it.
    if (withLanguage)
        headers.append({QByteArray("Accept-Language"), QByteArray("ru,en;q=0.8")});
    return headers;
}

// g++ 12 destroys some temporaries of a full expression that holds co_await twice; the helpers below
// take everything by value and the callers keep the task in a named variable.
QCoro::Task<HttpResponse> fetch(QNetworkAccessManager* client, QUrl url, HttpHeaders headers)
{
    HttpRequestOptions options;
    options.headers = std::move(headers);
    options.timeoutMs = kRequestTimeoutMs;
    // Caps the body, since the whole answer is held in memory and parsed in one piece.
    options.maxBodyBytes = httplimits::kPlaylist;
    auto call = httpRequest(client, url, options);
    co_return co_await std::move(call);
}

// Lets a setting replace a service's base address, with the fallback as the built-in one. Callers
// append a path that begins with a slash.
QString hostSetting(const char* key, const QString& fallback)
{
    return servicehttp::configuredBaseUrl(QString::fromLatin1(key), fallback);
}

// The link's path and query on the configured host.
QUrl onHost(const QString& host, const QUrl& link)
{
    // Only the path and query come from the link, so a different subdomain, a port, user info or a
    // fragment in it has no effect on the request. A path in the configured host is replaced, not
    // extended.
    QUrl url(host);
    url.setPath(link.path());
    url.setQuery(link.query());
    return url;
}

bool hostIs(const QString& host, std::initializer_list<const char*> domains)
{
    for (const char* domain : domains) {
        const QString d = QString::fromLatin1(domain);
        if (host == d || host.endsWith(QLatin1Char('.') + d))
            return true;
    }
    return false;
}

// Reads an id that a service may send either as text or as a number. Other kinds give an empty
// string, which the Deezer and Yandex parsers take as a reason to skip the track.
QString text(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(static_cast<qint64>(value.toDouble()));
    return {};
}

QJsonObject parseObject(const QByteArray& bytes)
{
    // Input that does not parse becomes an empty object. The parsers then find their required
    // fields missing and return nothing, so they need no separate error path.
    return parseJsonObject(bytes).value_or(QJsonObject());
}

// Character references in attribute values and page texts: the named ones pages use, and numeric ones.
QString htmlUnescape(const QString& text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    // The digit limits keep the number well inside 32 bits. Names outside this list, such as
    // "&copy;", do not match and stay in the text as written.
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|amp|quot|lt|gt|apos|nbsp);"));
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    auto it = entity.globalMatch(text);
    // Copies the text between matches and replaces each reference in a single pass, so output is
    // not decoded again: "&amp;lt;" becomes "&lt;" and not "<". Text that was escaped twice needs
    // two calls.
    while (it.hasNext()) {
        const auto match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        const QString name = match.captured(1);
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
            // For "#x41" the digits after the x are read as base 16, giving 65, the letter A;
            // "#65" gives the same through base 10.
            const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            // Zero, surrogate halves and values above the Unicode limit are not characters of
            // their own, so such a reference is dropped and nothing takes its place.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        } else if (name == QLatin1String("amp")) {
            out += QLatin1Char('&');
        } else if (name == QLatin1String("quot")) {
            out += QLatin1Char('"');
        } else if (name == QLatin1String("lt")) {
            out += QLatin1Char('<');
        } else if (name == QLatin1String("gt")) {
            out += QLatin1Char('>');
        } else if (name == QLatin1String("apos")) {
            out += QLatin1Char('\'');
        } else {
            // The one name left in the pattern is nbsp. It becomes a real no-break space, not an
            // ordinary one.
            out += QChar(0xA0);
        }
        last = match.capturedEnd();
    }
    // Adds the text after the last reference; without a match, last is still 0 and this copies the
    // whole input.
    out += QStringView(text).mid(last);
    return out;
}

// The balanced JSON value that starts at `from` in `text` (an object or an array).
QByteArray balancedJson(const QByteArray& text, qsizetype from)
{
    // Accepts the -1 of a failed indexOf, so callers can pass a search result without checking it.
    if (from < 0 || from >= text.size())
        return {};
    const char open = text.at(from);
    if (open != '{' && open != '[')
        return {};
    // One depth counter serves both bracket kinds, so this finds where the value ends but does not
    // prove it well formed; the JSON parser does that afterwards.
    int depth = 0;
    bool inString = false;
    for (qsizetype i = from; i < text.size(); ++i) {
        const char c = text.at(i);
        // Brackets inside strings must not count: in {"a":"}"} the first closing brace is text and
        // the second one ends the value. A backslash skips the next byte, so an escaped quote does
        // not end the string.
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']') {
            if (--depth == 0)
                return text.mid(from, i - from + 1);
        }
    }
    // The text ended before the brackets closed, so a truncated page gives nothing and not a
    // partial value.
    return {};
}

// Returns the text between the opening tag that carries the id and the next closing script tag.
// The id has to be written with double quotes and no spaces around the equals sign.
QByteArray scriptById(const QByteArray& html, const QByteArray& id)
{
    const qsizetype at = html.indexOf("id=\"" + id + "\"");
    if (at < 0)
        return {};
    // The search for the tag's end starts at the id, so attributes that follow the id are skipped
    // as well.
    const qsizetype start = html.indexOf('>', at);
    const qsizetype end = html.indexOf("</script>", start);
    if (start < 0 || end < 0)
        return {};
    return html.mid(start + 1, end - start - 1);
}

QString metaContent(const QString& html, const QString& property)
{
    // The property or name attribute has to come before content within the same tag. The property
    // is escaped so that its characters are matched literally, and the first matching tag wins.
    const QRegularExpression re(QStringLiteral("<meta[^>]+(?:property|name)=\"%1\"[^>]+content=\"([^\"]*)\"")
                                    .arg(QRegularExpression::escape(property)));
    const auto match = re.match(html);
    return match.hasMatch() ? htmlUnescape(match.captured(1)) : QString();
}

// "PT3M20S" → 200000.
qint64 isoDurationMs(const QString& text)
{
    // Each part is optional, and a missing one is captured as empty text, which converts to 0.
    // Days and longer units are not in the pattern, so such a duration does not match and gives 0.
    static const QRegularExpression re(QStringLiteral("^P(?:T)?(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+(?:\\.\\d+)?)S)?$"));
    const auto match = re.match(text.trimmed());
    if (!match.hasMatch())
        return 0;
    // "PT1H2M3.5S" adds up to 3600 + 120 + 3.5 = 3723.5 seconds, which is 3723500 ms.
    const double seconds = match.captured(1).toDouble() * 3600 + match.captured(2).toDouble() * 60
        + match.captured(3).toDouble();
    return static_cast<qint64>(seconds * 1000);
}

Track importedTrack(const QString& prefix, const QString& id, TrackSource source, const QString& title,
                    const QString& artist, qint64 durationMs)
{
    // The prefix keeps equal ids of different services apart: id 42 becomes "deezer:42" for one
    // and "sp:42" for another. The plain id is passed along beside it.
    Track track(prefix + id, id, source, title, artist, durationMs);
    return track;
}

}  // namespace

UniversalPlaylistImportService::UniversalPlaylistImportService(QObject* parent) : ObservableService(parent) {}

UniversalPlaylistImportService::~UniversalPlaylistImportService() = default;

UniversalPlaylistImportService& UniversalPlaylistImportService::instance()
{
    return ServiceInstance<UniversalPlaylistImportService>::get([] { return new UniversalPlaylistImportService(); });
}

void UniversalPlaylistImportService::resetInstance()
{
    ServiceInstance<UniversalPlaylistImportService>::reset();
}

QNetworkAccessManager* UniversalPlaylistImportService::client()
{
    // Created on first use with this service as its parent, then shared by the later requests.
    if (!m_client)
        m_client = HttpClientFactory::create(this);
    return m_client;
}

QCoro::Task<> UniversalPlaylistImportService::init()
{
    // A second call returns before the clear below, so playlists imported since the first one are
    // kept.
    if (m_initialized)
        co_return;
    m_playlists.clear();
    // The store object is created here and nowhere else, which is why save refuses to write before
    // init has run.
    m_file = std::make_unique<CollectionFile>(QLatin1String(kPlaylistsKey),
                                              QStringLiteral("[UniversalPlaylistImportService]"));
    for (const QJsonValue& item : m_file->load().toArray()) {
        auto playlist = UniversalImportedPlaylist::fromJson(item.toObject());
        // An entry that cannot be read is left out without failing the rest of the list.
        if (playlist)
            m_playlists.append(*playlist);
    }
    m_initialized = true;
    Q_EMIT changed();
}

void UniversalPlaylistImportService::save()
{
    // Writing now would replace the stored playlists with a list that never included them.
    if (!m_file) {
        qDebug().noquote() << "[UniversalPlaylistImportService] Save error: the store was not read yet";
        return;
    }
    // The playlists are captured by value, so the document shows the list as it was at this call,
    // even if the list changes before the callback runs.
    m_file->save([playlists = m_playlists] {
        QJsonArray array;
        for (const UniversalImportedPlaylist& playlist : playlists) {
            QJsonObject json = playlist.toJson();
            QJsonArray tracks;
            for (const Track& track : playlist.tracks)
                tracks.append(track.toStoredJson());
            // insert replaces a value already under that key, so the stored form of the tracks is
            // what ends up in the file, whatever toJson put there.
            json.insert(QStringLiteral("tracks"), tracks);
            array.append(json);
        }
        return QJsonDocument(array);
    });
}

// Decides from the host alone; whether the link really names a playlist is left to the loaders.
std::optional<UniversalPlaylistImportService::Platform> UniversalPlaylistImportService::detectService(const QString& link)
{
    const QString trimmed = link.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The URI form has no host, so it has to be recognised before the text is treated as a web
    // address.
    if (trimmed.startsWith(QLatin1String("spotify:playlist:")))
        return Platform::Spotify;
    // fromUserInput supplies a scheme when there is none, so "deezer.com/playlist/1" works as
    // typed. It can also produce other schemes, such as file for a local path, and the check below
    // turns those away.
    QUrl url = QUrl::fromUserInput(trimmed);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return std::nullopt;
    const QString host = url.host().toLower();
    if (hostIs(host, {"youtube.com", "youtu.be"}))
        return Platform::YouTube;
    if (hostIs(host, {"deezer.com", "deezer.page.link"}))
        return Platform::Deezer;
    if (hostIs(host, {"music.yandex.ru", "music.yandex.com", "music.yandex.by", "music.yandex.kz", "music.yandex.uz"}))
        return Platform::Yandex;
    if (hostIs(host, {"open.spotify.com", "spotify.link"}))
        return Platform::Spotify;
    if (hostIs(host, {"music.apple.com"}))
        return Platform::AppleMusic;
    if (hostIs(host, {"soundcloud.com"}))
        return Platform::SoundCloud;
    if (hostIs(host, {"vk.com", "vk.ru"}))
        return Platform::Vk;
    return std::nullopt;
}

std::optional<TrackSource> UniversalPlaylistImportService::detectPlatform(const QString& link)
{
    const auto service = detectService(link);
    if (!service)
        return std::nullopt;
    switch (*service) {
    case Platform::YouTube:
        return TrackSource::youtube;
    case Platform::Yandex:
        return TrackSource::yandex;
    case Platform::Spotify:
        return TrackSource::spotify;
    case Platform::SoundCloud:
        return TrackSource::soundCloud;
    case Platform::Vk:
        return TrackSource::vk;
    case Platform::Deezer:
    // Deezer and Apple Music playlists are filed under the application's own source. Their tracks
    // keep the real origin in the "importedFrom" extra.
    case Platform::AppleMusic:
        return TrackSource::sorvane;
    }
    // Reached only for a value outside the enumeration, as the cases above cover the services
    // detectService returns.
    return std::nullopt;
}

// Runs the whole import: recognise, load, complete the fields, store, announce. The stored list is
// touched only after a playlist with at least one track has been loaded, so a failed import leaves
// it as it was.
QCoro::Task<std::optional<UniversalImportedPlaylist>> UniversalPlaylistImportService::importPlaylist(QString link)
{
    const QString trimmed = link.trimmed();
    const auto service = detectService(trimmed);
    if (!service) {
        if (!trimmed.isEmpty())
            qDebug().noquote() << "[UniversalPlaylistImportService] Unrecognised playlist link";
        co_return std::nullopt;
    }
    // Rewrites the URI as a web link so that loadSpotify has one form to read:
    // "spotify:playlist:abc" has "abc" from its third section on and becomes a link ending in
    // "/playlist/abc".
    QUrl url = trimmed.startsWith(QLatin1String("spotify:playlist:"))
        ? QUrl(QStringLiteral("https://open.spotify.com/playlist/") + trimmed.section(QLatin1Char(':'), 2))
        : QUrl::fromUserInput(trimmed);
    std::optional<UniversalImportedPlaylist> playlist;
    // An exception thrown while loading ends as an empty result, the same as a refused link, so
    // callers have one failure to handle.
    try {
        playlist = co_await load(*service, url);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[UniversalPlaylistImportService] Import error: " + QString::fromUtf8(e.what());
        co_return std::nullopt;
    }
    if (!playlist || playlist->tracks.isEmpty()) {
        // The query and any user info are kept out of the log line.
        qDebug().noquote() << "[UniversalPlaylistImportService] Import error: no playlist with tracks at "
                                  + url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        co_return std::nullopt;
    }
    playlist->source = detectPlatform(trimmed).value_or(TrackSource::sorvane);
    // The query stays in the stored address because some links need it, such as YouTube's with the
    // playlist id in "list". User info is removed.
    playlist->sourceUrl = url.toString(QUrl::RemoveUserInfo);
    playlist->importedAt = QDateTime::currentDateTimeUtc();
    if (playlist->title.trimmed().isEmpty())
        playlist->title = QStringLiteral("Imported Playlist");
    // This has to come before the new entry is added. init clears the list before it reads the
    // store, so running it later would drop the import, and save needs the store object that init
    // creates.
    if (!m_initialized)
        co_await init();  // an import never starts the stored list afresh
    const QString id = playlist->id;
    // Removing the entry with the same id first makes a repeated import a refresh: the new copy
    // replaces the old one and moves to the front.
    m_playlists.removeIf([&id](const UniversalImportedPlaylist& p) { return p.id == id; });
    m_playlists.prepend(*playlist);
    save();
    Q_EMIT changed();
    co_return playlist;
}

// Takes the link by value and awaits the loader inside its own frame, which keeps the reference
// the loaders receive valid while they are suspended. A loader started without being awaited here
// would lose that.
QCoro::Task<std::optional<UniversalImportedPlaylist>> UniversalPlaylistImportService::load(Platform platform, QUrl link)
{
    switch (platform) {
    case Platform::YouTube:
        co_return co_await loadYouTube(link);
    case Platform::Deezer:
        co_return co_await loadDeezer(link);
    case Platform::Yandex:
        co_return co_await loadYandex(link);
    case Platform::Spotify:
        co_return co_await loadSpotify(link);
    case Platform::AppleMusic:
        // The three services without a loader of their own share loadPage and differ in host
        // setting, default host and parser. The default host text is a temporary that lives until
        // this co_await finishes.
        co_return co_await loadPage(link, kAppleMusicHostKey, QStringLiteral("https://music.apple.com"), platform);
    case Platform::SoundCloud:
        co_return co_await loadPage(link, kSoundCloudWebHostKey, QStringLiteral("https://soundcloud.com"), platform);
    case Platform::Vk:
        // VK links are fetched from the mobile site by default, even when the link itself names
        // the desktop host.
        co_return co_await loadPage(link, kVkHostKey, QStringLiteral("https://m.vk.com"), platform);
    }
    co_return std::nullopt;
}

// --- YouTube: the web client's playlist pages.

QCoro::Task<std::optional<UniversalImportedPlaylist>> UniversalPlaylistImportService::loadYouTube(const QUrl& link)
{
    // The id comes from the query, so a link to a video opened within a playlist works as well as
    // a link to the playlist page.
    const QString listId = QUrlQuery(link).queryItemValue(QStringLiteral("list"));
    static const QRegularExpression idPattern(QStringLiteral("^[A-Za-z0-9_-]{2,64}$"));
    // A missing "list" parameter gives an empty id, which fails the pattern and ends the import
    // before a request is made.
    if (!idPattern.match(listId).hasMatch())
        co_return std::nullopt;
    const YouTubeWebClient web(client());
    QString error;
    // The track limit is set as high as it goes, leaving kMaxYouTubePages as the bound. The error
    // text lives in this coroutine's frame, so the pointer stays valid while the call is
    // suspended.
    auto call = web.playlist(listId, std::numeric_limits<int>::max(), kRequestTimeoutMs, &error, kMaxYouTubePages);
    const std::optional<YouTubePlaylist> found = co_await std::move(call);
    // An error is logged but does not end the import by itself; whatever the client still returned
    // is judged by the next check.
    if (!error.isEmpty())
        qDebug().noquote() << QStringLiteral("[UniversalPlaylistImportService] YouTube error: ") + error;
    // A title or some videos are enough to go on. importPlaylist later fills in a blank title and
    // refuses a playlist without tracks.
    if (!found || (found->title.isEmpty() && found->videos.isEmpty()))
        co_return std::nullopt;
    UniversalImportedPlaylist playlist;
    playlist.id = QStringLiteral("youtube_playlist:") + listId;
    playlist.title = found->title;
    playlist.author = found->author;
    playlist.description = found->description;
    playlist.artworkUrl = found->thumbnailUrl;
    playlist.source = TrackSource::youtube;
    playlist.tracks = youTubeTracks(found->videos);
    co_return playlist;
}

QList<Track> UniversalPlaylistImportService::youTubeTracks(const QJsonObject& answer)
{
    // Converts a single raw answer page by parsing it and passing its videos to the overload
    // below.
    return youTubeTracks(YouTubeWebClient::parsePlaylistPage(answer).videos);
}

QList<Track> UniversalPlaylistImportService::youTubeTracks(const QList<YouTubeVideo>& videos)
{
    QList<Track> tracks;
    for (const YouTubeVideo& video : videos) {
        // A video without an author gets the service's name, so the artist is not blank.
        const QString author = video.author.isEmpty() ? QStringLiteral("YouTube") : video.author;
        Track track = importedTrack(QStringLiteral("youtube:"), video.videoId, TrackSource::youtube, video.title, author,
                                    video.durationMs);
        // The cover and the watch link are built from the video id alone and need no further
        // request.
        track.artworkUrl = QStringLiteral("https://i.ytimg.com/vi/%1/hqdefault.jpg").arg(video.videoId);
        track.permalinkUrl = QStringLiteral("https://www.youtube.com/watch?v=") + video.videoId;
        tracks.append(track);
    }
    return tracks;
}

// --- Deezer: the public API.

QCoro::Task<std::optional<UniversalImportedPlaylist>> UniversalPlaylistImportService::loadDeezer(const QUrl& link)
{
    // The pattern is not anchored, so a language part in front is accepted: "/en/playlist/123"
    // gives "123".
    static const QRegularExpression idPattern(QStringLiteral("/playlist/(\\d+)"));
    const auto match = idPattern.match(link.path());
    if (!match.hasMatch())
        co_return std::nullopt;
    const QString id = match.captured(1);
    const QString host = hostSetting(kDeezerApiHostKey, QStringLiteral("https://api.deezer.com"));
    auto call = fetch(client(), QUrl(host + QStringLiteral("/playlist/") + id), {});
    const HttpResponse response = co_await std::move(call);
    // The status is checked before parsing, so an HTTP failure is logged with its number and not
    // mistaken for an empty playlist.
    if (!response.ok()) {
        qDebug().noquote() << QStringLiteral("[UniversalPlaylistImportService] Deezer error: status %1").arg(response.status);
        co_return std::nullopt;
    }
    auto playlist = parseDeezerPlaylist(parseObject(response.body));
    // The parser sees only the answer and leaves the id unset. It is set here from the link, so it
    // does not depend on what the service sends back.
    if (playlist)
        playlist->id = QStringLiteral("deezer_playlist:") + id;
    co_return playlist;
}

std::optional<UniversalImportedPlaylist> UniversalPlaylistImportService::parseDeezerPlaylist(const QJsonObject& answer)
{
    // The API can report an error inside an answer with an ok status, so the body is checked too.
    // An empty object also covers a body that did not parse.
    if (answer.isEmpty() || answer.contains(QLatin1String("error")))
        return std::nullopt;
    UniversalImportedPlaylist playlist;
    playlist.title = answer.value(QLatin1String("title")).toString();
    playlist.description = answer.value(QLatin1String("description")).toString();
    playlist.author = answer.value(QLatin1String("creator")).toObject().value(QLatin1String("name")).toString();
    playlist.artworkUrl = answer.value(QLatin1String("picture_xl")).toString();
    // The largest cover is preferred, and the next size is read only when that one is missing or
    // empty.
    if (playlist.artworkUrl.isEmpty())
        playlist.artworkUrl = answer.value(QLatin1String("picture_big")).toString();
    for (const QJsonValue& item : answer.value(QLatin1String("tracks")).toObject().value(QLatin1String("data")).toArray()) {
        const QJsonObject object = item.toObject();
        const QString id = text(object.value(QLatin1String("id")));
        if (id.isEmpty())
            continue;
        // Deezer gives the duration in seconds, so 215 becomes 215000 ms.
        Track track = importedTrack(QStringLiteral("deezer:"), id, TrackSource::sorvane,
                                    object.value(QLatin1String("title")).toString(),
                                    object.value(QLatin1String("artist")).toObject().value(QLatin1String("name")).toString(),
                                    static_cast<qint64>(object.value(QLatin1String("duration")).toDouble() * 1000));
        const QJsonObject album = object.value(QLatin1String("album")).toObject();
        // The album is assigned only when it has a title; otherwise the field keeps the value the
        // track was made with.
        if (!album.value(QLatin1String("title")).toString().isEmpty())
            track.album = album.value(QLatin1String("title")).toString();
        track.artworkUrl = album.value(QLatin1String("cover_xl")).toString();
        track.isExplicit = object.value(QLatin1String("explicit_lyrics")).toBool();
        if (object.contains(QLatin1String("isrc")))
            track.isrc = object.value(QLatin1String("isrc")).toString();
        track.permalinkUrl = object.value(QLatin1String("link")).toString();
        // The source set above does not tell Deezer from Apple Music, so the origin is recorded
        // here.
        track.extra.insert(QStringLiteral("importedFrom"), QStringLiteral("deezer"));
        playlist.tracks.append(track);
    }
    playlist.source = TrackSource::sorvane;
    return playlist;
}

// --- Yandex Music: the public API ("/users/<owner>/playlists/<kind>" or "/playlist/<uuid>").

QCoro::Task<std::optional<UniversalImportedPlaylist>> UniversalPlaylistImportService::loadYandex(const QUrl& link)
{
    static const QRegularExpression userPattern(QStringLiteral("/users/([^/]+)/playlists/(\\d+)"));
    static const QRegularExpression uuidPattern(QStringLiteral("/playlists/([0-9a-fA-F-]{16,64}|lk\\.[0-9a-fA-F-]{16,64})"));
    const QString host = hostSetting(kYandexApiHostKey, QStringLiteral("https://api.music.yandex.net"));
    QUrl endpoint;
    QString id;
    // The user form is tried first. A playlist number of 16 or more digits would also fit the
    // other pattern, and the owner would then be lost.
    if (const auto match = userPattern.match(link.path()); match.hasMatch()) {
        // The owner is decoded and then encoded again, so a reserved character cannot alter the
        // request's path. Owner "a@b" with playlist 3 is requested as "/users/a%40b/playlists/3".
        const QString owner = QString::fromUtf8(QUrl::toPercentEncoding(QUrl::fromPercentEncoding(match.captured(1).toUtf8())));
        endpoint = QUrl(host + QStringLiteral("/users/") + owner + QStringLiteral("/playlists/") + match.captured(2));
        // The stored id uses the decoded owner, giving "a@b_3" for the same example, so encoded
        // and plain spellings of a link lead to one entry.
        id = QUrl::fromPercentEncoding(match.captured(1).toUtf8()) + QLatin1Char('_') + match.captured(2);
    } else if (const auto uuid = uuidPattern.match(link.path()); uuid.hasMatch()) {
        endpoint = QUrl(host + QStringLiteral("/playlist/") + uuid.captured(1));
        id = uuid.captured(1);
    } else {
        // Neither form matched, for instance on an album or artist link, so no request is made.
        co_return std::nullopt;
    }
    auto call = fetch(client(), endpoint, {});
    const HttpResponse response = co_await std::move(call);
    if (!response.ok()) {
        qDebug().noquote() << QStringLiteral("[UniversalPlaylistImportService] Yandex error: status %1").arg(response.status);
        co_return std::nullopt;
    }
    auto playlist = parseYandexPlaylist(parseObject(response.body));
    if (playlist)
        playlist->id = QStringLiteral("yandex_playlist:") + id;
    co_return playlist;
}

std::optional<UniversalImportedPlaylist> UniversalPlaylistImportService::parseYandexPlaylist(const QJsonObject& answer)
{
    // The playlist is wrapped in "result". A missing or differently shaped one reads as an empty
    // object and is refused below.
    const QJsonObject result = answer.value(QLatin1String("result")).toObject();
    if (result.isEmpty() || result.contains(QLatin1String("error")))
        return std::nullopt;
    UniversalImportedPlaylist playlist;
    playlist.title = result.value(QLatin1String("title")).toString();
    playlist.description = result.value(QLatin1String("description")).toString();
    const QJsonObject owner = result.value(QLatin1String("owner")).toObject();
    playlist.author = owner.value(QLatin1String("name")).toString();
    // The display name is preferred, with the login as the fallback.
    if (playlist.author.isEmpty())
        playlist.author = owner.value(QLatin1String("login")).toString();
    const QJsonObject cover = result.value(QLatin1String("cover")).toObject();
    // Tries three places in turn: the playlist's own cover, the first image of a cover made of
    // several, and the image meant for link previews. The artwork stays unset if they are all
    // empty.
    QString coverUri = cover.value(QLatin1String("uri")).toString();
    if (coverUri.isEmpty())
        coverUri = cover.value(QLatin1String("itemsUri")).toArray().first().toString();
    if (coverUri.isEmpty())
        coverUri = result.value(QLatin1String("ogImage")).toString();
    if (!coverUri.isEmpty())
        playlist.artworkUrl = QStringLiteral("https://") + coverUri.replace(QLatin1String("%%"), QLatin1String("400x400"));
    for (const QJsonValue& item : result.value(QLatin1String("tracks")).toArray()) {
        const QJsonObject entry = item.toObject();
        // An entry either wraps the track in a "track" field or is the track itself; both shapes
        // are read.
        const QJsonObject object = entry.contains(QLatin1String("track")) ? entry.value(QLatin1String("track")).toObject() : entry;
        const QString id = text(object.value(QLatin1String("id")));
        // Only an explicit false drops the track. A missing "available" field is undefined, which
        // is not equal to false, so the track stays.
        if (id.isEmpty() || object.value(QLatin1String("available")) == QJsonValue(false))
            continue;
        QStringList artists;
        const QJsonArray artistArray = object.value(QLatin1String("artists")).toArray();
        for (const QJsonValue& artist : artistArray)
            artists << artist.toObject().value(QLatin1String("name")).toString();
        // The artist names are joined with commas into one text. The duration is already in
        // milliseconds here and is not scaled.
        Track track = importedTrack(QStringLiteral("ym:"), id, TrackSource::yandex,
                                    object.value(QLatin1String("title")).toString(), artists.join(QStringLiteral(", ")),
                                    static_cast<qint64>(object.value(QLatin1String("durationMs")).toDouble()));
        const QJsonArray albums = object.value(QLatin1String("albums")).toArray();
        // A track can list several albums; the first one supplies the title.
        if (!albums.isEmpty() && !albums.first().toObject().value(QLatin1String("title")).toString().isEmpty())
            track.album = albums.first().toObject().value(QLatin1String("title")).toString();
        const QString trackCover = object.value(QLatin1String("coverUri")).toString();
        if (!trackCover.isEmpty())
            track.artworkUrl = QStringLiteral("https://") + trackCover;
        // The explicit mark can come as a warning text or as a flag, and either is enough.
        track.isExplicit = object.value(QLatin1String("contentWarning")).toString() == QLatin1String("explicit")
            || object.value(QLatin1String("explicit")).toBool();
        // Only the first artist's id is kept, although the artist text names them all.
        if (!artistArray.isEmpty())
            track.extra.insert(QStringLiteral("artistId"),
                               static_cast<qint64>(artistArray.first().toObject().value(QLatin1String("id")).toDouble()));
        playlist.tracks.append(track);
    }
    playlist.source = TrackSource::yandex;
    return playlist;
}

// --- Spotify: the public embed page, whose page data carries the track list.

QCoro::Task<std::optional<UniversalImportedPlaylist>> UniversalPlaylistImportService::loadSpotify(const QUrl& link)
{
    // Accepts a path with a part in front of "/playlist/", such as a language. It also takes the
    // link that importPlaylist builds from a URI.
    static const QRegularExpression idPattern(QStringLiteral("/playlist/([A-Za-z0-9]{10,40})"));
    const auto match = idPattern.match(link.path());
    if (!match.hasMatch())
        co_return std::nullopt;
    const QString id = match.captured(1);
    const QString host = hostSetting(kSpotifyWebHostKey, QStringLiteral("https://open.spotify.com"));
    // The embed page is requested whichever page the link points to, because its data is what
    // parseSpotifyEmbed reads.
    auto call = fetch(client(), QUrl(host + QStringLiteral("/embed/playlist/") + id), browserHeaders(false));
    const HttpResponse response = co_await std::move(call);
    if (!response.ok()) {
        qDebug().noquote() << QStringLiteral("[UniversalPlaylistImportService] Spotify error: status %1").arg(response.status);
        co_return std::nullopt;
    }
    auto playlist = parseSpotifyEmbed(response.body);
    if (playlist)
        playlist->id = QStringLiteral("spotify_playlist:") + id;
    co_return playlist;
}

std::optional<UniversalImportedPlaylist> UniversalPlaylistImportService::parseSpotifyEmbed(const QByteArray& html)
{
    const QJsonObject data = parseObject(scriptById(html, "__NEXT_DATA__"));
    // Each missing or mistyped step yields an empty object, so the whole chain can be followed
    // without checks and judged once at the end.
    const QJsonObject entity = data.value(QLatin1String("props"))
                                   .toObject()
                                   .value(QLatin1String("pageProps"))
                                   .toObject()
                                   .value(QLatin1String("state"))
                                   .toObject()
                                   .value(QLatin1String("data"))
                                   .toObject()
                                   .value(QLatin1String("entity"))
                                   .toObject();
    if (entity.isEmpty())
        return std::nullopt;
    UniversalImportedPlaylist playlist;
    playlist.title = entity.value(QLatin1String("name")).toString();
    // The title is taken from "name", or from "title" when that is empty.
    if (playlist.title.isEmpty())
        playlist.title = entity.value(QLatin1String("title")).toString();
    playlist.author = entity.value(QLatin1String("subtitle")).toString();
    const QJsonArray sources =
        entity.value(QLatin1String("coverArt")).toObject().value(QLatin1String("sources")).toArray();
    // Starts below 0 so that an image without a width, which reads as 0, can still be chosen when
    // there is nothing better. Widths 300, 640 and 64 select the 640 one; of equal widths the
    // first stays.
    qint64 bestWidth = -1;
    for (const QJsonValue& source : sources) {
        const QJsonObject object = source.toObject();
        const qint64 width = object.value(QLatin1String("width")).toInteger();
        if (width > bestWidth) {
            bestWidth = width;
            playlist.artworkUrl = object.value(QLatin1String("url")).toString();
        }
    }
    for (const QJsonValue& item : entity.value(QLatin1String("trackList")).toArray()) {
        const QJsonObject object = item.toObject();
        const QString uri = object.value(QLatin1String("uri")).toString();
        // The list may hold other kinds of entry, such as podcast episodes; only tracks are taken.
        if (!uri.startsWith(QLatin1String("spotify:track:")))
            continue;
        // Takes what follows the second colon, so "spotify:track:abc" gives "abc".
        const QString id = uri.section(QLatin1Char(':'), 2);
        // The subtitle holds the artists. Its no-break spaces become ordinary ones, so the text
        // compares equal to the same names typed normally. The duration is taken as milliseconds.
        Track track = importedTrack(QStringLiteral("sp:"), id, TrackSource::spotify,
                                    object.value(QLatin1String("title")).toString(),
                                    object.value(QLatin1String("subtitle")).toString().replace(QChar(0xA0), QLatin1Char(' ')),
                                    static_cast<qint64>(object.value(QLatin1String("duration")).toDouble()));
        track.isExplicit = object.value(QLatin1String("isExplicit")).toBool();
        track.permalinkUrl = QStringLiteral("https://open.spotify.com/track/") + id;
        playlist.tracks.append(track);
    }
    playlist.source = TrackSource::spotify;
    return playlist;
}

// --- Pages: Apple Music (schema.org data), SoundCloud (hydration data), VK (audio rows).

QCoro::Task<std::optional<UniversalImportedPlaylist>> UniversalPlaylistImportService::loadPage(
    const QUrl& link, const char* hostKey, const QString& defaultHost, Platform platform)
{
    // The request goes to the configured host with the link's path and query, so a regional or
    // mobile address is fetched from the same place as the main one.
    const QUrl url = onHost(hostSetting(hostKey, defaultHost), link);
    auto call = fetch(client(), url, browserHeaders(true));
    const HttpResponse response = co_await std::move(call);
    if (!response.ok()) {
        qDebug().noquote() << QStringLiteral("[UniversalPlaylistImportService] Page error: status %1 for %2")
                                  .arg(response.status)
                                  .arg(url.toString(QUrl::RemoveQuery));
        co_return std::nullopt;
    }
    // The parser fills the playlist and the prefix names the service; the two are joined into the
    // id after the switch.
    std::optional<UniversalImportedPlaylist> playlist;
    QString prefix;
    switch (platform) {
    case Platform::AppleMusic:
        playlist = parseAppleMusicPage(response.body);
        prefix = QStringLiteral("apple_playlist:");
        break;
    case Platform::SoundCloud:
        playlist = parseSoundCloudPage(response.body);
        prefix = QStringLiteral("soundcloud_playlist:");
        break;
    case Platform::Vk:
        playlist = parseVkPage(response.body);
        prefix = QStringLiteral("vk_playlist:");
        break;
    // The other services have their own loaders, so load does not send them here.
    default:
        co_return std::nullopt;
    }
    // The Apple Music and VK parsers leave the id empty, so it is taken from the link's path.
    // SoundCloud's parser supplies the number found in the page.
    if (playlist && playlist->id.isEmpty()) {
        QString path = link.path();
        // Without this, a path ending in a slash would have an empty last section and the id would
        // be the bare prefix. With it, "/us/playlist/mix/pl.abc/" gives "apple_playlist:pl.abc".
        while (path.endsWith(QLatin1Char('/')))
            path.chop(1);
        playlist->id = prefix + path.section(QLatin1Char('/'), platform == Platform::SoundCloud ? 1 : -1);
    } else if (playlist) {
        playlist->id = prefix + playlist->id;
    }
    co_return playlist;
}

std::optional<UniversalImportedPlaylist> UniversalPlaylistImportService::parseAppleMusicPage(const QByteArray& html)
{
    // The dot has to match line breaks because the JSON may span lines. The match is lazy, so it
    // stops at the first closing tag and does not run several scripts together.
    static const QRegularExpression scriptPattern(
        QStringLiteral("<script[^>]+type=\"application/ld\\+json\"[^>]*>(.*?)</script>"),
        QRegularExpression::DotMatchesEverythingOption);
    auto it = scriptPattern.globalMatch(QString::fromUtf8(html));
    while (it.hasNext()) {
        const QJsonObject object = parseObject(it.next().captured(1).toUtf8());
        // A page can carry several such scripts for different things. The first one describing a
        // playlist is used, and the ones before it are passed over.
        if (object.value(QLatin1String("@type")).toString() != QLatin1String("MusicPlaylist"))
            continue;
        UniversalImportedPlaylist playlist;
        playlist.title = htmlUnescape(object.value(QLatin1String("name")).toString());
        playlist.description = object.value(QLatin1String("description")).toString();
        // Both the author and the image may be given as an object or as plain text, so each is
        // read according to its kind.
        const QJsonValue author = object.value(QLatin1String("author"));
        playlist.author = author.isObject() ? author.toObject().value(QLatin1String("name")).toString() : author.toString();
        const QJsonValue image = object.value(QLatin1String("image"));
        playlist.artworkUrl = image.isObject() ? image.toObject().value(QLatin1String("url")).toString() : image.toString();
        // The track list is read from "track" when that key exists, otherwise from "tracks".
        const QJsonValue tracksValue = object.contains(QLatin1String("track")) ? object.value(QLatin1String("track"))
                                                                               : object.value(QLatin1String("tracks"));
        for (const QJsonValue& item : tracksValue.toArray()) {
            const QJsonObject track = item.toObject();
            const QString url = track.value(QLatin1String("url")).toString();
            // A song linked through its album carries its own id in the "i" parameter, while the
            // path ends in the album's id. The parameter therefore comes first and the last path
            // part is the fallback. A track with neither is skipped.
            QString id = QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("i"));
            if (id.isEmpty())
                id = QUrl(url).path().section(QLatin1Char('/'), -1);
            if (id.isEmpty())
                continue;
            QStringList artists;
            const QJsonValue byArtist = track.value(QLatin1String("byArtist"));
            // A single artist is wrapped in an array so that one loop handles both shapes. A
            // missing artist adds no name.
            const QJsonArray artistArray = byArtist.isArray() ? byArtist.toArray() : QJsonArray{byArtist};
            for (const QJsonValue& artist : artistArray) {
                const QString name = artist.toObject().value(QLatin1String("name")).toString();
                if (!name.isEmpty())
                    artists << htmlUnescape(name);
            }
            Track out = importedTrack(QStringLiteral("apple:"), id, TrackSource::sorvane,
                                      htmlUnescape(track.value(QLatin1String("name")).toString()),
                                      artists.join(QStringLiteral(", ")),
                                      isoDurationMs(track.value(QLatin1String("duration")).toString()));
            out.permalinkUrl = url;
            out.extra.insert(QStringLiteral("importedFrom"), QStringLiteral("appleMusic"));
            playlist.tracks.append(out);
        }
        playlist.source = TrackSource::sorvane;
        return playlist;
    }
    return std::nullopt;
}

std::optional<UniversalImportedPlaylist> UniversalPlaylistImportService::parseSoundCloudPage(const QByteArray& html)
{
    const qsizetype marker = html.indexOf("window.__sc_hydration");
    if (marker < 0)
        return std::nullopt;
    // The array is followed by more script text, which the JSON parser would refuse, so the
    // balanced part is cut out first. If no bracket follows the marker, the result is an empty
    // document and the loop does not run.
    const QJsonDocument doc = QJsonDocument::fromJson(balancedJson(html, html.indexOf('[', marker)));
    for (const QJsonValue& item : doc.array()) {
        const QJsonObject entry = item.toObject();
        // The array holds data for several parts of the page, and only the playlist entry matters
        // here.
        if (entry.value(QLatin1String("hydratable")).toString() != QLatin1String("playlist"))
            continue;
        const auto sc = SoundCloudPlaylist::fromJson(entry.value(QLatin1String("data")).toObject());
        // The first playlist entry decides: if it cannot be read, the import ends without looking
        // at later entries.
        if (!sc)
            return std::nullopt;
        UniversalImportedPlaylist playlist;
        // The numeric id replaces the path as identity, so two addresses of the same playlist lead
        // to one stored entry. loadPage adds the prefix.
        playlist.id = QString::number(sc->id);
        playlist.title = sc->title;
        playlist.description = sc->description;
        playlist.author = sc->user.username;
        playlist.artworkUrl = sc->artworkUrl;
        for (const SoundCloudTrack& track : sc->tracks)
            playlist.tracks.append(Track::fromSoundCloud(track));
        playlist.source = TrackSource::soundCloud;
        return playlist;
    }
    return std::nullopt;
}

std::optional<UniversalImportedPlaylist> UniversalPlaylistImportService::parseVkPage(const QByteArray& html)
{
    const QString page = QString::fromUtf8(html);
    // Each audio row carries its data as an escaped JSON array in an attribute. Quotes inside it
    // are written as references, so the first plain quote really ends the value.
    static const QRegularExpression audioPattern(QStringLiteral("data-audio=\"([^\"]+)\""));
    UniversalImportedPlaylist playlist;
    playlist.title = metaContent(page, QStringLiteral("og:title"));
    playlist.artworkUrl = metaContent(page, QStringLiteral("og:image"));
    playlist.description = metaContent(page, QStringLiteral("og:description"));
    auto it = audioPattern.globalMatch(page);
    while (it.hasNext()) {
        // This first decoding undoes the attribute's escaping and has to come before the JSON is
        // parsed.
        const QJsonDocument doc = QJsonDocument::fromJson(htmlUnescape(it.next().captured(1)).toUtf8());
        const QJsonArray audio = doc.array();
        // Positions up to 5 are read below. A row that did not parse gives an empty array and is
        // skipped here too.
        if (audio.size() < 6)
            continue;
        const QString id = text(audio.at(1)) + QLatin1Char('_') + text(audio.at(0));
        // The title and artist can hold references of their own, hence the second decoding. A
        // title written "Tom &amp;amp; Jerry" in the page is "Tom &amp; Jerry" after the first and
        // "Tom & Jerry" after this one. The duration is in seconds.
        Track track = importedTrack(QStringLiteral("vk:"), id, TrackSource::vk, htmlUnescape(audio.at(3).toString()),
                                    htmlUnescape(audio.at(4).toString()),
                                    static_cast<qint64>(audio.at(5).toDouble() * 1000));
        // The cover field is optional and lies further along, so it has its own length check. It
        // holds addresses separated by commas, and the last non-empty one is taken.
        if (audio.size() > 14) {
            const QStringList covers = audio.at(14).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
            if (!covers.isEmpty())
                track.artworkUrl = covers.last();
        }
        // The page can show the same audio more than once; the first row is kept. The check scans
        // the tracks gathered so far, so its cost grows with the length of the list.
        if (std::none_of(playlist.tracks.cbegin(), playlist.tracks.cend(), [&id](const Track& t) { return t.sourceId == id; }))
            playlist.tracks.append(track);
    }
    // A page without audio rows can still have a title and an image, so the tracks decide whether
    // it counts as a playlist.
    if (playlist.tracks.isEmpty())
        return std::nullopt;
    playlist.source = TrackSource::vk;
    return playlist;
}

}  // namespace sorvane
