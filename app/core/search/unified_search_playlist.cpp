#include "core/search/unified_search_playlist.h"

#include "core/search/search_backend.h"

#include <QJsonArray>
#include <QJsonValue>

namespace sorvane {

namespace {

bool missing(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

QString asText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d == static_cast<double>(static_cast<qint64>(d))) return QString::number(static_cast<qint64>(d));
        return QString::number(d);
    }
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

qint64 asInteger(const QJsonValue& v, qint64 fallback = 0) {
    if (v.isDouble()) return static_cast<qint64>(v.toDouble());
    return fallback;
}

}  // namespace

UnifiedSearchPlaylist UnifiedSearchPlaylist::fromSpotify(const QJsonObject& map) {
    UnifiedSearchPlaylist p;
    const QJsonArray images = map.value(QStringLiteral("images")).toArray();
    if (!images.isEmpty()) {
        const QJsonValue url = images.first().toObject().value(QStringLiteral("url"));
        if (!missing(url)) p.coverUrl = asText(url);
    }
    const QJsonValue owner = map.value(QStringLiteral("owner")).toObject().value(QStringLiteral("display_name"));
    p.subtitle = missing(owner) ? QStringLiteral("Spotify") : asText(owner);
    p.trackCount = asInteger(map.value(QStringLiteral("tracks")).toObject().value(QStringLiteral("total")));
    const QJsonValue name = map.value(QStringLiteral("name"));
    p.title = missing(name) ? QStringLiteral("Playlist") : asText(name);
    p.source = TrackSource::spotify;
    const QJsonValue id = map.value(QStringLiteral("id"));
    const QString playlistId = missing(id) ? QString() : asText(id);
    p.loader = [playlistId](SearchBackend& backend) { return backend.spotifyPlaylistTracks(playlistId); };
    return p;
}

UnifiedSearchPlaylist UnifiedSearchPlaylist::fromYandex(const QJsonObject& map) {
    UnifiedSearchPlaylist p;
    QString cover;
    const QJsonValue coverValue = map.value(QStringLiteral("cover"));
    const QJsonValue uri = coverValue.toObject().value(QStringLiteral("uri"));
    if (!missing(coverValue) && !missing(uri)) cover = asText(uri);
    else if (!missing(map.value(QStringLiteral("ogImage")))) cover = asText(map.value(QStringLiteral("ogImage")));
    if (!cover.isNull()) {
        const qsizetype at = cover.indexOf(QStringLiteral("%%"));
        if (at >= 0) cover.replace(at, 2, QStringLiteral("400x400"));
        p.coverUrl = QStringLiteral("https://") + cover;
    }
    const QJsonObject owner = map.value(QStringLiteral("owner")).toObject();
    const QString ownerName = asText(owner.value(QStringLiteral("name")));
    if (!ownerName.trimmed().isEmpty()) p.subtitle = ownerName;
    else if (!missing(owner.value(QStringLiteral("login")))) p.subtitle = asText(owner.value(QStringLiteral("login")));
    else p.subtitle = QStringLiteral("Яндекс Музыка");
    QString uid;
    if (!missing(map.value(QStringLiteral("uid")))) uid = asText(map.value(QStringLiteral("uid")));
    else if (!missing(owner.value(QStringLiteral("uid")))) uid = asText(owner.value(QStringLiteral("uid")));
    const QString kind = missing(map.value(QStringLiteral("kind"))) ? QStringLiteral("") : asText(map.value(QStringLiteral("kind")));
    p.trackCount = asInteger(map.value(QStringLiteral("trackCount")));
    const QJsonValue title = map.value(QStringLiteral("title"));
    p.title = missing(title) ? QStringLiteral("Плейлист") : asText(title);
    p.source = TrackSource::yandex;
    p.loader = [kind, uid](SearchBackend& backend) { return backend.yandexPlaylistTracks(kind, uid); };
    return p;
}

UnifiedSearchPlaylist UnifiedSearchPlaylist::fromSoundCloud(const SoundCloudPlaylist& playlist) {
    UnifiedSearchPlaylist p;
    p.title = playlist.title;
    p.subtitle = playlist.user.username;
    p.coverUrl = playlist.artworkUrl;
    p.trackCount = playlist.trackCount;
    p.source = TrackSource::soundCloud;
    const qint64 id = playlist.id;
    p.loader = [id](SearchBackend& backend) { return backend.soundCloudPlaylistTracks(id); };
    return p;
}

UnifiedSearchPlaylist UnifiedSearchPlaylist::fromSorvane(const SorvanePlaylist& playlist) {
    UnifiedSearchPlaylist p;
    p.title = playlist.title;
    p.subtitle = playlist.author.displayName.trimmed().isEmpty() ? QStringLiteral("@") + playlist.author.username
                                                                  : playlist.author.displayName;
    p.coverUrl = playlist.coverUrl();
    if (p.coverUrl.isNull()) {
        const QStringList previews = playlist.previewArtworks();
        if (!previews.isEmpty()) p.coverUrl = previews.first();
    }
    p.trackCount = playlist.trackCount;
    p.source = TrackSource::sorvane;
    const QString id = playlist.id;
    p.loader = [id](SearchBackend& backend) { return backend.sorvanePlaylistTracks(id); };
    return p;
}

}  // namespace sorvane
