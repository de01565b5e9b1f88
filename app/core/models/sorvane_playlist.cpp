#include "core/models/sorvane_playlist.h"

#include "core/models/json_fields.h"
#include "core/server_api/sorvane_api_config.h"

#include <QJsonArray>

namespace sorvane {

namespace {
QDateTime readTimeOrNow(JsonFields& f, JsonFields::Keys keys)
{
    const QDateTime time = f.dateTime(keys);
    return time.isValid() ? time : QDateTime::currentDateTimeUtc();
}
}  // namespace

std::optional<SorvanePlaylistAuthor> SorvanePlaylistAuthor::fromJson(const QJsonObject& json)
{
    JsonFields f(json);
    SorvanePlaylistAuthor author;
    author.id = f.text({"id"}, QString(""), true);
    const auto username = f.optionalText({"username"});
    const auto displayName = f.optionalText({"displayName"});
    author.username = username.value_or(QStringLiteral("anonymous"));
    author.displayName = displayName ? *displayName : username.value_or(QStringLiteral("Anonymous"));
    author.avatarUrl = f.optionalText({"avatarUrl"}).value_or(QString());
    if (!f.ok())
        return std::nullopt;
    return author;
}

QJsonObject SorvanePlaylistAuthor::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("username"), username},
        {QStringLiteral("displayName"), displayName},
        {QStringLiteral("avatarUrl"), textOrNull(avatarUrl)},
    };
}

QString SorvanePlaylist::coverUrl() const
{
    if (rawCoverUrl.isNull())
        return {};
    return SorvaneApiConfig::resolveUrl(rawCoverUrl);
}

QStringList SorvanePlaylist::previewArtworks() const
{
    QStringList out;
    out.reserve(rawPreviewArtworks.size());
    for (const QString& url : rawPreviewArtworks)
        out << SorvaneApiConfig::resolveUrl(url);
    return out;
}

bool SorvanePlaylist::containsTrack(const Track& track) const
{
    const QString id = track.id.trimmed();
    const QString sourceId = track.sourceId.trimmed();
    const QString title = track.title.trimmed().toLower();
    const QString artist = track.artist.trimmed().toLower();
    for (const Track& t : tracks) {
        if (!id.isEmpty() && t.id.trimmed() == id)
            return true;
        if (!sourceId.isEmpty() && t.source == track.source && t.sourceId.trimmed() == sourceId)
            return true;
        if (!title.isEmpty() && !artist.isEmpty() && t.title.trimmed().toLower() == title
            && t.artist.trimmed().toLower() == artist)
            return true;
    }
    return false;
}

SorvanePlaylist SorvanePlaylist::copyWith(const Changes& changes) const
{
    SorvanePlaylist copy = *this;
    if (changes.title)
        copy.title = *changes.title;
    if (changes.description)
        copy.description = *changes.description;
    if (changes.coverUrl)
        copy.rawCoverUrl = *changes.coverUrl;
    if (changes.trackCount)
        copy.trackCount = *changes.trackCount;
    if (changes.tracks)
        copy.tracks = *changes.tracks;
    copy.updatedAt = QDateTime::currentDateTimeUtc();
    if (copy.isOfflineOnly)
        copy.isPublic = false;
    return copy;
}

std::optional<SorvanePlaylist> SorvanePlaylist::fromJson(const QJsonObject& json)
{
    JsonFields f(json);
    SorvanePlaylist playlist;
    for (const QJsonValue& item : f.array({"tracks"})) {
        if (!item.isObject())
            continue;
        auto track = Track::fromJson(item.toObject());
        if (!track)
            return std::nullopt;
        playlist.tracks.append(*track);
    }
    for (const QJsonValue& item : f.array({"previewArtworks"})) {
        if (item.isString() && !item.toString().isEmpty())
            playlist.rawPreviewArtworks << item.toString();
    }
    const auto author = SorvanePlaylistAuthor::fromJson(f.optionalObject({"author"}).value_or(QJsonObject()));
    if (!author)
        return std::nullopt;
    playlist.author = *author;
    playlist.id = f.text({"id"}, QString(""), true);
    playlist.title = f.text({"title"}, QStringLiteral("Untitled Playlist"));
    playlist.description = f.text({"description"}, QString(""));
    playlist.rawCoverUrl = f.optionalText({"coverUrl"}).value_or(QString());
    playlist.isOfflineOnly = f.boolean({"isOfflineOnly"});
    playlist.isPublic = playlist.isOfflineOnly ? false : f.boolean({"isPublic"}, true);
    playlist.likesCount = f.integer({"likesCount"});
    playlist.trackCount = f.integer({"trackCount"}, playlist.tracks.size());
    playlist.createdAt = readTimeOrNow(f, {"createdAt"});
    playlist.updatedAt = readTimeOrNow(f, {"updatedAt"});
    playlist.isLikedByMe = f.boolean({"isLikedByMe"});
    playlist.isOwner = f.boolean({"isOwner"});
    if (!f.ok())
        return std::nullopt;
    return playlist;
}

QJsonObject SorvanePlaylist::toJson() const
{
    QJsonArray trackArray;
    for (const Track& track : tracks)
        trackArray.append(track.toJson());
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("description"), description},
        {QStringLiteral("coverUrl"), textOrNull(rawCoverUrl)},
        {QStringLiteral("isPublic"), isOfflineOnly ? false : isPublic},
        {QStringLiteral("isOfflineOnly"), isOfflineOnly},
        {QStringLiteral("likesCount"), likesCount},
        {QStringLiteral("trackCount"), trackCount},
        {QStringLiteral("previewArtworks"), QJsonArray::fromStringList(rawPreviewArtworks)},
        {QStringLiteral("createdAt"), createdAt.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("updatedAt"), updatedAt.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("author"), author.toJson()},
        {QStringLiteral("isLikedByMe"), isLikedByMe},
        {QStringLiteral("isOwner"), isOwner},
        {QStringLiteral("tracks"), trackArray},
    };
}

}  // namespace sorvane
