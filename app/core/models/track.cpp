/*
 * Builds the application's track record from SoundCloud records and from JSON, writes it back to
 * JSON, and derives display and identity values from it. fromSoundCloud() and fromJson() both keep
 * the SoundCloud record, when there is one, behind a shared pointer to const, and user() prefers
 * that record to the artist text. The artwork address, the duration text and the numeric id are
 * computed afresh on each call, so changed fields take effect at once. Ids join a service prefix
 * and the service's own id; fromJson() relies on withoutPrefix() to recover a source id that is
 * not given.
 */
#include "core/models/track.h"
#include "core/platform/media_time.h"

#include "core/models/json_fields.h"
#include "core/server_api/sorvane_api_config.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QUrl>

#include <cstdlib>

namespace sorvane {

namespace {

// Hosted sound library covers live under this server path.
const QString kSorvySoundCoverPath = QStringLiteral("/api/v1/sorvy-sound/tracks/%1/cover");
const QString kYoutubeThumbnail = QStringLiteral("https://i.ytimg.com/vi/%1/hqdefault.jpg");

bool isLocalPath(const QString& text)
{
    if (text.startsWith(QLatin1String("file:")))
        return true;
    // A drive path ("C:\…") or an absolute path that names a file here; a server-relative path
    // ("/uploads/…") names nothing on this machine.
    if (text.size() > 2 && text.at(1) == QLatin1Char(':') && text.at(0).isLetter())
        return true;
    return QDir::isAbsolutePath(text) && QFileInfo::exists(text);
}

bool hasScheme(const QString& text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    const int slash = text.indexOf(QLatin1Char('/'));
    // A colon after the first slash belongs to the path, so "host/a:b" has no scheme. A leading
    // colon does not count either.
    if (colon <= 0 || (slash >= 0 && slash < colon))
        return false;
    for (int i = 0; i < colon; ++i) {
        const QChar c = text.at(i);
        if (!(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.')))
            return false;
    }
    // The colon is past position 0 here, so the text has a first character to test.
    return text.at(0).isLetter();
}

// A 32-bit FNV-1a over the UTF-16 units: stable across runs, unlike qHash.
qint32 fixedHash(const QString& text)
{
    quint32 hash = 2166136261u;
    for (const QChar c : text) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    // Hashes in the upper half of the unsigned range turn negative here; numericId() allows for
    // that.
    return static_cast<qint32>(hash);
}

QString prefixed(const char* prefix, const QString& id)
{
    return QLatin1String(prefix) + id;
}

}  // namespace

Track Track::fromSoundCloud(const SoundCloudTrack& sc)
{
    Track track(prefixed("sc:", QString::number(sc.id)), QString::number(sc.id), TrackSource::soundCloud, sc.title,
                sc.user.username, sc.duration);
    track.isrc = sc.isrc;
    track.artworkUrl = sc.artworkUrl;
    track.waveformUrl = sc.waveformUrl;
    track.permalinkUrl = sc.permalinkUrl;
    track.likesCount = sc.likesCount;
    track.playbackCount = sc.playbackCount;
    track.genre = sc.genre;
    track.createdAt = sc.createdAt;
    track.isLiked = sc.userFavorite;
    track.isExplicit = false;
    // Copies of the track share this one record. operator== compares the pointer and not the
    // record behind it, so two separate conversions of the same SoundCloud track are not equal;
    // isSameTrack() compares ids instead.
    track.soundCloudTrack = std::make_shared<const SoundCloudTrack>(sc);
    return track;
}

SoundCloudUser Track::user() const
{
    if (soundCloudTrack)
        return soundCloudTrack->user;
    return SoundCloudUser(0, artist, QString(), QString(""), TrackSource::soundCloud);
}

QString Track::highResArtworkUrl() const
{
    QString url = artworkUrl.trimmed();
    if (url.isEmpty()) {
        // With no address stored, the cover is derived from the source id for these two services;
        // the others get a null string.
        if (source == TrackSource::sorvySound && !sourceId.isEmpty())
            return SorvaneApiConfig::resolveUrl(kSorvySoundCoverPath.arg(sourceId));
        if (source == TrackSource::youtube && !sourceId.isEmpty())
            return kYoutubeThumbnail.arg(sourceId);
        return {};
    }
    // Local paths leave here unchanged, before the web rules below can alter them. hasScheme()
    // would take the "C" of "C:\a.jpg" for a scheme.
    if (isLocalPath(url))
        return url;
    if (url.startsWith(QLatin1String("//")))
        url.prepend(QLatin1String("https:"));
    url = SorvaneApiConfig::resolveUrl(url);
    // What still has no scheme is taken to begin with a host name. A Yandex value "host/a/%%" that
    // resolveUrl() leaves alone gets https in front here and ends in "host/a/400x400".
    if (!hasScheme(url))
        url.prepend(QLatin1String("https://"));
    if (source == TrackSource::soundCloud)
        url.replace(QLatin1String("-large"), QLatin1String("-t500x500"));
    else if (source == TrackSource::yandex)
        url.replace(QLatin1String("%%"), QLatin1String("400x400"));
    return url;
}

QString Track::formattedDuration() const
{
    // A negative duration counts as 0. 3725000 ms is 3725 s and reads "62:05", with no hours part.
    const qint64 totalSeconds = std::max<qint64>(0, duration) / 1000;
    return QStringLiteral("%1:%2").arg(totalSeconds / 60).arg(totalSeconds % 60, 2, 10, QLatin1Char('0'));
}

qint64 Track::numericId() const
{
    bool ok = false;
    const qint64 value = sourceId.toLongLong(&ok);
    if (ok)
        return value;
    // Reached when the source id is empty, not a number or too large for 64 bits. Halving keeps
    // the hash between -1073741824 and 1073741824, so its absolute value fits even a signed 32-bit
    // integer. Different ids can end up with the same number.
    return std::llabs(static_cast<long long>(fixedHash(id) / 2));
}

bool Track::isSameTrack(const Track& other) const
{
    if (id == other.id)
        return true;
    // The empty check keeps two tracks that both lack a source id from matching each other.
    return !sourceId.isEmpty() && sourceId == other.sourceId;
}

QString Track::localId(const QString& filePath)
{
    // The id depends on the exact spelling of the path: the same file reached by another spelling
    // gets another id.
    return prefixed("local:", QString::fromLatin1(
        QCryptographicHash::hash(filePath.toUtf8(), QCryptographicHash::Sha1).toHex()));
}

QString Track::withoutPrefix(const QString& id)
{
    const int colon = id.indexOf(QLatin1Char(':'));
    // Cuts at the first colon only, so "local:C:\a.mp3" gives "C:\a.mp3".
    return colon < 0 ? id : id.mid(colon + 1);
}

QJsonObject Track::toJson() const
{
    QJsonObject json;
    auto both = [&json](const char* snake, const char* camel, const QJsonValue& value) {
        json.insert(QLatin1String(snake), value);
        if (qstrcmp(snake, camel) != 0)
            json.insert(QLatin1String(camel), value);
    };
    json.insert(QStringLiteral("id"), id);
    both("source_id", "sourceId", sourceId);
    json.insert(QStringLiteral("source"), TrackSourceExtension::name(source));
    json.insert(QStringLiteral("title"), title);
    json.insert(QStringLiteral("artist"), artist);
    json.insert(QStringLiteral("album"), textOrNull(album));
    json.insert(QStringLiteral("duration"), duration);
    json.insert(QStringLiteral("isrc"), textOrNull(isrc));
    both("artwork_url", "artworkUrl", textOrNull(artworkUrl));
    both("waveform_url", "waveformUrl", textOrNull(waveformUrl));
    both("permalink_url", "permalinkUrl", textOrNull(permalinkUrl));
    both("likes_count", "likesCount", likesCount);
    both("playback_count", "playbackCount", playbackCount);
    json.insert(QStringLiteral("genre"), textOrNull(genre));
    // Written in UTC with milliseconds; an invalid date becomes null under both keys.
    both("created_at", "createdAt",
         createdAt.isValid() ? QJsonValue(createdAt.toUTC().toString(Qt::ISODateWithMs)) : QJsonValue());
    both("is_liked", "isLiked", isLiked);
    both("is_explicit", "isExplicit", isExplicit);
    if (soundCloudTrack)
        both("soundcloud_track", "soundCloudTrack", soundCloudTrack->toJson());
    if (!extra.isEmpty())
        json.insert(QStringLiteral("extra"), QJsonObject::fromVariantMap(extra));
    return json;
}

QJsonObject Track::toStoredJson() const
{
    QJsonObject json = toJson();
    // Removing an absent key does nothing, so a track without a SoundCloud record comes out the
    // same as from toJson().
    json.remove(QStringLiteral("soundcloud_track"));
    return json;
}

std::optional<Track> Track::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    // toObject() yields a QJsonObject, so overload resolution picks the object form below and not
    // this function again.
    return fromJson(json.toObject());
}

std::optional<Track> Track::fromJson(const QJsonObject& json)
{
    JsonFields f(json);
    Track track;
    track.id = f.text({"id"}, QString(""), true);
    track.sourceId = f.text({"sourceId", "source_id"}, QString(""), true);
    track.source = TrackSourceExtension::fromNameOr(f.text({"source"}));
    track.title = f.text({"title"}, QString(""));
    track.artist = f.text({"artist"}, QString(""));
    track.album = f.optionalText({"album"}).value_or(QString());
    track.duration = boundedMediaMs(f.integer({"duration", "duration_ms", "durationMs"}));
    track.isrc = f.optionalText({"isrc"}).value_or(QString());
    track.artworkUrl = f.optionalText({"artworkUrl", "artwork_url"}).value_or(QString());
    track.waveformUrl = f.optionalText({"waveformUrl", "waveform_url"}).value_or(QString());
    track.permalinkUrl = f.optionalText({"permalinkUrl", "permalink_url"}).value_or(QString());
    track.likesCount = f.integer({"likesCount", "likes_count"});
    track.playbackCount = f.integer({"playbackCount", "playback_count"});
    track.genre = f.optionalText({"genre"}).value_or(QString());
    track.createdAt = f.dateTime({"createdAt", "created_at"});
    track.isLiked = f.boolean({"isLiked", "is_liked"});
    track.isExplicit = f.boolean({"isExplicit", "is_explicit"});
    if (const auto raw = f.optionalObject({"soundCloudTrack", "soundcloud_track"})) {
        const auto sc = SoundCloudTrack::fromJson(*raw);
        // An unreadable nested record rejects the whole track; it is not dropped quietly.
        if (!sc)
            return std::nullopt;
        track.soundCloudTrack = std::make_shared<const SoundCloudTrack>(*sc);
    }
    if (const auto extra = f.optionalObject({"extra"}))
        track.extra = extra->toVariantMap();
    if (!f.ok())
        return std::nullopt;
    // A record with the id "sc:123" and no source id gets "123".
    if (track.sourceId.isEmpty())
        track.sourceId = withoutPrefix(track.id);
    return track;
}

}  // namespace sorvane
