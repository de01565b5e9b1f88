#include "core/catalog_clients/yandex_music_api.h"
#include "core/platform/media_time.h"

#include "core/service_http/service_http.h"
#include "core/catalog_clients/yandex_token_source.h"
#include "core/platform/http_client.h"
#include "core/platform/log.h"
#include "core/platform/secret_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>

namespace sorvane {
namespace {

constexpr int kRequestTimeoutMs = 10000;
constexpr int kLikedTrackCap = 2000;
// The salt every Yandex Music client signs storage addresses with; kept replaceable in the secret store.
constexpr const char* kDefaultSignSalt = "XGRlBW9FXlekgbPrRHuSiA";
constexpr const char* kUserAgent = "YandexMusic/2024.1 (Android)";

// Coroutine calls take these as named values: GCC 12 miscompiles literals inside co_await expressions.
const QByteArray kGet("GET");
const QByteArray kPost("POST");
const QByteArray kFormType("application/x-www-form-urlencoded");
const QByteArray kJsonType("application/json");

void logError(const char* operation, const QString& error) {
    qDebug().noquote() << QStringLiteral("[YandexMusicApi] %1 error: %2")
                              .arg(QLatin1String(operation), redactStreamUrls(error));
}

// Ids arrive as numbers or texts; both read as text.
QString idText(const QJsonValue& value) {
    if (value.isDouble()) return QString::number(static_cast<qint64>(value.toDouble()));
    return value.toString().trimmed();
}

std::optional<qint64> idNumber(const QJsonValue& value) {
    bool ok = false;
    const qint64 number = idText(value).toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// A track id of the service: "123", or "123:456" with the album id.
bool isTrackId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{1,20}(:[0-9]{1,20})?$"));
    return pattern.match(id).hasMatch();
}

QString serviceTrackId(const QString& trackId) {
    QString id = trackId.trimmed();
    if (id.startsWith(QLatin1String("ym:"))) id = id.mid(3);
    return id;
}

QString coverAddress(const QString& uri, const QString& size) {
    if (uri.isEmpty()) return {};
    QString address = uri;
    address.replace(QLatin1String("%%"), size);
    return address.startsWith(QLatin1String("http")) ? address : QStringLiteral("https://") + address;
}

QString apiBase() {
    return servicehttp::configuredBaseUrl(QLatin1String(YandexMusicApi::kApiHostKey),
                                      QLatin1String(YandexMusicApi::kDefaultApiHost));
}

}  // namespace

YandexMusicApi::YandexMusicApi(YandexTokenSource* tokens, QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), m_tokens(tokens), m_network(network ? network : HttpClientFactory::create(this)) {}

YandexMusicApi::~YandexMusicApi() = default;

QString YandexMusicApi::currentToken() const {
    if (!m_tokens) return {};
    const auto token = m_tokens->token();
    return token ? token->trimmed() : QString();
}

std::optional<Track> YandexMusicApi::trackFromJson(const QJsonObject& json) {
    const QString id = idText(json.value(QLatin1String("id")));
    if (id.isEmpty() || id == QLatin1String("0")) return std::nullopt;

    QStringList artists;
    const QJsonArray artistList = json.value(QLatin1String("artists")).toArray();
    for (const QJsonValue& artist : artistList) {
        const QString name = artist.toObject().value(QLatin1String("name")).toString().trimmed();
        if (!name.isEmpty()) artists.append(name);
    }
    Track track(QStringLiteral("ym:") + id, id, TrackSource::yandex, json.value(QLatin1String("title")).toString(),
                artists.join(QStringLiteral(", ")),
                boundedMediaMsFromDouble(json.value(QLatin1String("durationMs")).toDouble()));

    const QJsonObject album = json.value(QLatin1String("albums")).toArray().first().toObject();
    if (!album.isEmpty()) {
        track.album = album.value(QLatin1String("title")).toString();
        track.genre = album.value(QLatin1String("genre")).toString();
        if (const auto albumId = idNumber(album.value(QLatin1String("id")))) track.extra.insert(QStringLiteral("albumId"), *albumId);
    }
    // Cover addresses come without a scheme and with "%%" for the size; the record resolves both.
    QString cover = json.value(QLatin1String("coverUri")).toString();
    if (cover.isEmpty()) cover = album.value(QLatin1String("coverUri")).toString();
    if (cover.isEmpty()) cover = json.value(QLatin1String("ogImage")).toString();
    if (!cover.isEmpty()) track.artworkUrl = cover;
    if (!artistList.isEmpty()) {
        if (const auto artistId = idNumber(artistList.first().toObject().value(QLatin1String("id"))))
            track.extra.insert(QStringLiteral("artistId"), *artistId);
    }
    track.isExplicit = json.value(QLatin1String("explicit")).toBool() ||
                       json.value(QLatin1String("contentWarning")).toString() == QLatin1String("explicit");
    return track;
}

std::optional<SoundCloudUser> YandexMusicApi::artistFromJson(const QJsonObject& json) {
    const auto id = idNumber(json.value(QLatin1String("id")));
    if (!id || *id <= 0) return std::nullopt;
    QString name = json.value(QLatin1String("name")).toString().trimmed();
    if (name.isEmpty()) name = QStringLiteral("Исполнитель");
    const QString web = servicehttp::configuredBaseUrl(QLatin1String(kWebHostKey), QLatin1String(kDefaultWebHost));
    SoundCloudUser artist(*id, name,
                          coverAddress(json.value(QLatin1String("cover")).toObject().value(QLatin1String("uri")).toString(),
                                       QStringLiteral("400x400")),
                          servicehttp::joinUrl(web, QStringLiteral("/artist/%1").arg(*id)).toString(), TrackSource::yandex);
    const QJsonValue likes = json.value(QLatin1String("likesCount"));
    if (likes.isDouble()) artist.followersCount = static_cast<qint64>(likes.toDouble());
    artist.verified = true;
    return artist;
}

QCoro::Task<YandexMusicApi::Answer> YandexMusicApi::send(QByteArray method, QString path, QueryItems query,
                                                         QByteArray body, QByteArray contentType) {
    HttpRequestOptions options;
    options.method = method;
    options.body = body;
    options.timeoutMs = kRequestTimeoutMs;
    options.headers = {{"Accept", "application/json"}, {"User-Agent", kUserAgent}};
    const QString token = currentToken();
    if (!token.isEmpty()) options.headers.append({"Authorization", "OAuth " + token.toUtf8()});
    if (!contentType.isEmpty()) options.headers.append({"Content-Type", contentType});

    const QUrl url = servicehttp::joinUrl(apiBase(), path, query);
    const HttpResponse response = co_await httpRequest(m_network, url, options);
    Answer answer;
    answer.status = response.status;
    if (response.status == 401) {
        answer.error = QStringLiteral("HTTP 401, token refused");
        if (m_tokens && !token.isEmpty()) m_tokens->reportRejectedToken();
        co_return answer;
    }
    if (response.status != 200 || response.error != QNetworkReply::NoError) {
        answer.error = servicehttp::describeFailure(response);
        co_return answer;
    }
    answer.json = parseJsonObject(response.body, &answer.error);
    co_return answer;
}

QCoro::Task<std::optional<qint64>> YandexMusicApi::signedInUid() {
    if (!m_tokens || currentToken().isEmpty()) co_return std::nullopt;
    if (const auto uid = m_tokens->userId(); uid && *uid > 0) co_return uid;
    const auto refreshed = co_await m_tokens->refreshUserId();
    if (refreshed && *refreshed > 0) co_return refreshed;
    co_return std::nullopt;
}

QCoro::Task<QJsonObject> YandexMusicApi::searchResult(QString text, QString type, int pageSize, const char* operation) {
    const QString path = QStringLiteral("/search");
    const QueryItems query{{QStringLiteral("text"), text},
                           {QStringLiteral("type"), type},
                           {QStringLiteral("page"), QStringLiteral("0")},
                           {QStringLiteral("page-size"), QString::number(pageSize)},
                           {QStringLiteral("nocorrect"), QStringLiteral("false")}};
    const Answer answer = co_await send(kGet, path, query);
    if (!answer.json) {
        logError(operation, answer.error);
        co_return {};
    }
    co_return answer.json->value(QLatin1String("result")).toObject();
}

QCoro::Task<QList<Track>> YandexMusicApi::searchTracks(QString text, int pageSize) {
    const QString query = text.trimmed();
    if (query.isEmpty() || pageSize < 1) co_return {};
    const QString type = QStringLiteral("track");
    const char* operation = "searchTracks";
    const QJsonObject result = co_await searchResult(query, type, pageSize, operation);
    QList<Track> tracks;
    for (const QJsonValue& item : result.value(QLatin1String("tracks")).toObject().value(QLatin1String("results")).toArray()) {
        if (auto track = trackFromJson(item.toObject())) tracks.append(std::move(*track));
        if (tracks.size() >= pageSize) break;
    }
    co_return tracks;
}

QCoro::Task<QList<SoundCloudUser>> YandexMusicApi::searchArtists(QString text, int pageSize) {
    const QString query = text.trimmed();
    if (query.isEmpty() || pageSize < 1) co_return {};
    const QString type = QStringLiteral("artist");
    const char* operation = "searchArtists";
    const QJsonObject result = co_await searchResult(query, type, pageSize, operation);
    QList<SoundCloudUser> artists;
    for (const QJsonValue& item : result.value(QLatin1String("artists")).toObject().value(QLatin1String("results")).toArray()) {
        if (auto artist = artistFromJson(item.toObject())) artists.append(std::move(*artist));
        if (artists.size() >= pageSize) break;
    }
    co_return artists;
}

QCoro::Task<QList<QJsonObject>> YandexMusicApi::searchPlaylists(QString text, int pageSize) {
    const QString query = text.trimmed();
    if (query.isEmpty() || pageSize < 1) co_return {};
    const QString type = QStringLiteral("playlist");
    const char* operation = "searchPlaylists";
    const QJsonObject result = co_await searchResult(query, type, pageSize, operation);
    QList<QJsonObject> playlists;
    for (const QJsonValue& item : result.value(QLatin1String("playlists")).toObject().value(QLatin1String("results")).toArray()) {
        if (item.isObject()) playlists.append(item.toObject());
        if (playlists.size() >= pageSize) break;
    }
    co_return playlists;
}

QCoro::Task<QList<Track>> YandexMusicApi::getTracksByIds(QStringList ids) {
    QStringList valid;
    for (const QString& id : ids) {
        const QString trimmed = serviceTrackId(id);
        if (isTrackId(trimmed)) valid.append(trimmed);
    }
    if (valid.isEmpty()) co_return {};
    const QString path = QStringLiteral("/tracks");
    const QByteArray form = servicehttp::encodeForm({{QStringLiteral("track-ids"), valid.join(QLatin1Char(','))},
                                                 {QStringLiteral("with-positions"), QStringLiteral("false")}});
    const Answer answer = co_await send(kPost, path, QueryItems{}, form, kFormType);
    if (!answer.json) {
        logError("getTracksByIds", answer.error);
        co_return {};
    }
    QList<Track> tracks;
    for (const QJsonValue& item : answer.json->value(QLatin1String("result")).toArray())
        if (auto track = trackFromJson(item.toObject())) tracks.append(std::move(*track));
    co_return tracks;
}

QCoro::Task<QList<Track>> YandexMusicApi::getPlaylistTracks(QString kind, QString ownerUid) {
    const QString playlistKind = kind.trimmed();
    QString uid = ownerUid.trimmed();
    if (uid == QLatin1String("null")) uid.clear();
    if (uid.isEmpty()) {
        if (const auto signedIn = co_await signedInUid()) uid = QString::number(*signedIn);
    }
    if (uid.isEmpty() || playlistKind.isEmpty()) co_return {};

    const QString path =
        QStringLiteral("/users/%1/playlists/%2").arg(servicehttp::pathSegment(uid), servicehttp::pathSegment(playlistKind));
    const Answer answer = co_await send(kGet, path, QueryItems{});
    if (!answer.json) {
        logError("getPlaylistTracks", answer.error);
        co_return {};
    }
    const QJsonObject playlist = answer.json->value(QLatin1String("result")).toObject();
    QStringList ids;
    const QJsonArray entries = playlist.value(QLatin1String("tracks")).toArray();
    if (!entries.isEmpty()) {
        for (const QJsonValue& entry : entries) {
            const QJsonObject object = entry.toObject();
            QString id = idText(object.value(QLatin1String("id")));
            if (id.isEmpty()) id = idText(object.value(QLatin1String("track")).toObject().value(QLatin1String("id")));
            if (!id.isEmpty()) ids.append(id);
        }
    } else {
        for (const QJsonValue& volume : playlist.value(QLatin1String("volumes")).toArray())
            for (const QJsonValue& track : volume.toArray()) {
                const QString id = idText(track.toObject().value(QLatin1String("id")));
                if (!id.isEmpty()) ids.append(id);
            }
    }
    co_return co_await getTracksByIds(ids);
}

QCoro::Task<QList<Track>> YandexMusicApi::getUserLikes() {
    const auto uid = co_await signedInUid();
    if (!uid) co_return {};
    const QString path = QStringLiteral("/users/%1/likes/tracks").arg(*uid);
    const Answer answer = co_await send(kGet, path, QueryItems{});
    if (!answer.json) {
        logError("getUserLikes", answer.error);
        co_return {};
    }
    QStringList ids;
    const QJsonArray liked = answer.json->value(QLatin1String("result")).toObject().value(QLatin1String("library")).toObject().value(QLatin1String("tracks")).toArray();
    for (const QJsonValue& entry : liked) {
        const QString id = idText(entry.toObject().value(QLatin1String("id")));
        if (!id.isEmpty()) ids.append(id);
        if (ids.size() >= kLikedTrackCap) break;
    }
    co_return co_await getTracksByIds(ids);
}

QCoro::Task<QList<QJsonObject>> YandexMusicApi::getUserPlaylists() {
    const auto uid = co_await signedInUid();
    if (!uid) co_return {};
    const QString ownUid = QString::number(*uid);
    // Both lists are asked for at once.
    const QString ownPath = QStringLiteral("/users/%1/playlists/list").arg(ownUid);
    const QString likedPath = QStringLiteral("/users/%1/likes/playlists").arg(ownUid);
    auto ownRequest = send(kGet, ownPath, QueryItems{});
    auto likedRequest = send(kGet, likedPath, QueryItems{});
    const Answer own = co_await ownRequest;
    const Answer liked = co_await likedRequest;
    if (!own.json || !liked.json) {
        logError("getUserPlaylists", !own.json ? own.error : liked.error);
        co_return {};
    }

    QList<QJsonObject> playlists;
    QSet<QString> seen;
    auto ownerOf = [](const QJsonObject& playlist) {
        QString owner = idText(playlist.value(QLatin1String("owner")).toObject().value(QLatin1String("uid")));
        if (owner.isEmpty()) owner = idText(playlist.value(QLatin1String("uid")));
        return owner;
    };
    for (const QJsonValue& item : own.json->value(QLatin1String("result")).toArray()) {
        QJsonObject playlist = item.toObject();
        if (playlist.isEmpty()) continue;
        QString owner = ownerOf(playlist);
        if (owner.isEmpty()) {
            // The caller opens the playlist by its "uid"; an own playlist belongs to the user.
            owner = ownUid;
            playlist.insert(QStringLiteral("uid"), static_cast<double>(*uid));
        }
        const QString key = owner + QLatin1Char(':') + idText(playlist.value(QLatin1String("kind")));
        if (seen.contains(key)) continue;
        seen.insert(key);
        playlists.append(playlist);
    }
    for (const QJsonValue& item : liked.json->value(QLatin1String("result")).toArray()) {
        const QJsonObject entry = item.toObject();
        const QJsonObject playlist = entry.value(QLatin1String("playlist")).isObject()
                                         ? entry.value(QLatin1String("playlist")).toObject()
                                         : entry;
        const QString owner = ownerOf(playlist);
        const QString kind = idText(playlist.value(QLatin1String("kind")));
        if (owner.isEmpty() || kind.isEmpty()) continue;
        const QString key = owner + QLatin1Char(':') + kind;
        if (seen.contains(key)) continue;
        seen.insert(key);
        playlists.append(playlist);
    }
    co_return playlists;
}

QCoro::Task<std::optional<QString>> YandexMusicApi::getTrackLyrics(QString trackId) {
    const QString id = serviceTrackId(trackId).section(QLatin1Char(':'), 0, 0);
    if (!isTrackId(id)) co_return std::nullopt;
    const QString path = QStringLiteral("/tracks/%1/supplement").arg(id);
    const Answer answer = co_await send(kGet, path, QueryItems{});
    if (!answer.json) {
        logError("getTrackLyrics", answer.error);
        co_return std::nullopt;
    }
    const QString text = answer.json->value(QLatin1String("result")).toObject().value(QLatin1String("lyrics")).toObject().value(QLatin1String("fullLyrics")).toString();
    if (text.trimmed().isEmpty()) co_return std::nullopt;
    co_return text;
}

QCoro::Task<bool> YandexMusicApi::changeTrackList(QString list, QString action, QString trackId, const char* operation) {
    const QString id = serviceTrackId(trackId);
    if (!isTrackId(id)) {
        logError(operation, QStringLiteral("not a Yandex Music track id"));
        co_return false;
    }
    const auto uid = co_await signedInUid();
    if (!uid) co_return false;
    const QString path = QStringLiteral("/users/%1/%2/tracks/%3").arg(*uid).arg(list, action);
    const QByteArray form = servicehttp::encodeForm({{QStringLiteral("track-ids"), id}});
    const Answer answer = co_await send(kPost, path, QueryItems{}, form, kFormType);
    if (!answer.json) {
        logError(operation, answer.error);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> YandexMusicApi::likeTrack(QString trackId) {
    const QString list = QStringLiteral("likes");
    const QString action = QStringLiteral("add-multiple");
    const char* operation = "likeTrack";
    co_return co_await changeTrackList(list, action, trackId, operation);
}

QCoro::Task<bool> YandexMusicApi::unlikeTrack(QString trackId) {
    const QString list = QStringLiteral("likes");
    const QString action = QStringLiteral("remove");
    const char* operation = "unlikeTrack";
    co_return co_await changeTrackList(list, action, trackId, operation);
}

QCoro::Task<bool> YandexMusicApi::dislikeTrack(QString trackId) {
    const QString list = QStringLiteral("dislikes");
    const QString action = QStringLiteral("add-multiple");
    const char* operation = "dislikeTrack";
    co_return co_await changeTrackList(list, action, trackId, operation);
}

QCoro::Task<bool> YandexMusicApi::undislikeTrack(QString trackId) {
    const QString list = QStringLiteral("dislikes");
    const QString action = QStringLiteral("remove");
    const char* operation = "undislikeTrack";
    co_return co_await changeTrackList(list, action, trackId, operation);
}

QCoro::Task<QList<Track>> YandexMusicApi::getMyWaveTracks(QString lastTrackId) {
    // The personal stream belongs to an account.
    if (currentToken().isEmpty()) co_return {};
    QueryItems query{{QStringLiteral("settings2"), QStringLiteral("true")}};
    const QString last = serviceTrackId(lastTrackId);
    if (isTrackId(last)) query.append({QStringLiteral("queue"), last});
    const QString path = QStringLiteral("/rotor/station/%1/tracks").arg(QLatin1String(kMyWaveStation));
    const Answer answer = co_await send(kGet, path, query);
    if (!answer.json) {
        logError("getMyWaveTracks", answer.error);
        co_return {};
    }
    const QJsonObject result = answer.json->value(QLatin1String("result")).toObject();
    const QString batch = result.value(QLatin1String("batchId")).toString();
    if (!batch.isEmpty()) m_waveBatchId = batch;
    QList<Track> tracks;
    for (const QJsonValue& item : result.value(QLatin1String("sequence")).toArray())
        if (auto track = trackFromJson(item.toObject().value(QLatin1String("track")).toObject())) tracks.append(std::move(*track));
    co_return tracks;
}

QCoro::Task<bool> YandexMusicApi::sendMyWaveFeedback(QString type, QString trackId, double playedSeconds) {
    const QString kind = type.trimmed();
    if (kind.isEmpty() || currentToken().isEmpty()) co_return false;
    QJsonObject body{{QStringLiteral("type"), kind},
                     {QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    const QString id = serviceTrackId(trackId);
    if (isTrackId(id)) body.insert(QStringLiteral("trackId"), id);
    if (playedSeconds > 0) body.insert(QStringLiteral("totalPlayedSeconds"), playedSeconds);
    QueryItems query;
    if (!m_waveBatchId.isEmpty()) query.append({QStringLiteral("batch-id"), m_waveBatchId});
    const QString path = QStringLiteral("/rotor/station/%1/feedback").arg(QLatin1String(kMyWaveStation));
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const Answer answer = co_await send(kPost, path, query, payload, kJsonType);
    if (!answer.json) {
        logError("sendMyWaveFeedback", answer.error);
        co_return false;
    }
    co_return true;
}

std::optional<QString> YandexMusicApi::streamUrlFromDownloadInfo(const QByteArray& xml, const QString& salt) {
    QString host, path, ts, s;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) continue;
        const QString name = reader.name().toString();
        if (name == QLatin1String("host")) host = reader.readElementText().trimmed();
        else if (name == QLatin1String("path")) path = reader.readElementText().trimmed();
        else if (name == QLatin1String("ts")) ts = reader.readElementText().trimmed();
        else if (name == QLatin1String("s")) s = reader.readElementText().trimmed();
    }
    if (reader.hasError()) return std::nullopt;
    // Every piece ends up in an address: refuse anything that could change where it points.
    static const QRegularExpression hostPattern(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$"));
    static const QRegularExpression pathPattern(QStringLiteral("^/[A-Za-z0-9/+=_.~%-]+$"));
    static const QRegularExpression tokenPattern(QStringLiteral("^[A-Za-z0-9]+$"));
    if (!hostPattern.match(host).hasMatch() || !pathPattern.match(path).hasMatch() ||
        !tokenPattern.match(ts).hasMatch() || !tokenPattern.match(s).hasMatch())
        return std::nullopt;
    const QByteArray sign =
        QCryptographicHash::hash((salt + path.mid(1) + s).toUtf8(), QCryptographicHash::Md5).toHex();
    return QStringLiteral("https://%1/get-mp3/%2/%3%4").arg(host, QString::fromLatin1(sign), ts, path);
}

QCoro::Task<QString> YandexMusicApi::signSalt() {
    if (!m_signSalt) {
        const QString key = QLatin1String(kSignSaltKey);
        const auto stored = co_await SecretStore::instance().read(key);
        m_signSalt = stored && !stored->trimmed().isEmpty() ? stored->trimmed() : QString::fromLatin1(kDefaultSignSalt);
    }
    QString salt = *m_signSalt;  // co_return moves from what it is given
    co_return salt;
}

QCoro::Task<std::optional<QString>> YandexMusicApi::getStreamUrl(QString trackId) {
    const QString id = serviceTrackId(trackId);
    if (!isTrackId(id)) co_return std::nullopt;
    const QString path = QStringLiteral("/tracks/%1/download-info").arg(id);
    const Answer answer = co_await send(kGet, path, QueryItems{});
    if (!answer.json) {
        logError("getStreamUrl", answer.error);
        co_return std::nullopt;
    }

    // The best full-length MP3; previews are 30 s cuts and other codecs use other storage paths.
    QString infoUrl;
    double bestBitrate = -1;
    for (const QJsonValue& item : answer.json->value(QLatin1String("result")).toArray()) {
        const QJsonObject option = item.toObject();
        if (option.value(QLatin1String("codec")).toString().toLower() != QLatin1String("mp3")) continue;
        if (option.value(QLatin1String("preview")).toBool()) continue;
        const QString url = option.value(QLatin1String("downloadInfoUrl")).toString();
        const QString scheme = QUrl(url).scheme().toLower();
        if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) continue;
        const double bitrate = option.value(QLatin1String("bitrateInKbps")).toDouble();
        if (bitrate > bestBitrate) {
            bestBitrate = bitrate;
            infoUrl = url;
        }
    }
    if (infoUrl.isEmpty()) {
        logError("getStreamUrl", QStringLiteral("no full-length MP3 offered for track %1").arg(id));
        co_return std::nullopt;
    }

    // The information address is signed by the service; the OAuth token stays with the API host.
    HttpRequestOptions options;
    options.timeoutMs = kRequestTimeoutMs;
    options.headers = {{"User-Agent", kUserAgent}};
    const QUrl infoAddress(infoUrl);
    const HttpResponse info = co_await httpRequest(m_network, infoAddress, options);
    if (info.status != 200 || info.error != QNetworkReply::NoError) {
        logError("getStreamUrl", QStringLiteral("download information: ") + servicehttp::describeFailure(info));
        co_return std::nullopt;
    }
    const QString salt = co_await signSalt();
    auto url = streamUrlFromDownloadInfo(info.body, salt);
    if (!url) logError("getStreamUrl", QStringLiteral("unreadable download information for track %1").arg(id));
    co_return url;
}

}  // namespace sorvane
