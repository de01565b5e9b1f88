/*
 * Turns the library's stored data into what its lists show: filtered and sorted row indexes for
 * track lists, cards for the playlists tab, rows for the hidden-playlists dialog, and the texts
 * and job ids that go with them. The functions keep no state; apart from one check for a local
 * cover file on disk, results come from the arguments. Track lists go through keysOf once, then
 * through shownOrder or matchingRows with a query from normalizedQuery. Playlists go through
 * playlistEntries, which reads loosely typed service JSON with small helpers and gives each card
 * an index back into its source list, and then through sortPlaylists.
 */
#include "library_logic.h"

#include "core/library_services/playlist_visibility_service.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonValue>
#include <QUrl>

#include <algorithm>

namespace sorvane::library {
namespace {

// Reads a JSON scalar as text, since a service may send the same id as a number or as a string: 3
// and "3" both give "3". Null, missing values, arrays and objects give an empty string, which
// callers treat as "not there".
QString text(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    if (value.isDouble()) return QString::number(value.toVariant().toLongLong());
    if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// Plain substring test on lower-cased keys, so `query` must come from normalizedQuery: "Abc" would
// never match.
bool matches(const TrackKeys& k, const QString& query) {
    return k.title.contains(query) || k.artist.contains(query) || k.user.contains(query);
}

QString tracksText(qint64 n) { return QString::number(n) + QStringLiteral(" треков"); }

}  // namespace

// The braces fill TrackKeys by position, so this order must follow the order of its fields; title,
// artist and user are all strings and a swap would still compile.
TrackKeys keysOf(const Track& track) {
    return {track.source, track.title.toLower(), track.artist.toLower(), track.user().username.toLower()};
}

QString normalizedQuery(const QString& text) { return text.trimmed().toLower(); }

// Answers ascending indexes, so the store's order is kept. An empty query takes every row.
QList<int> matchingRows(const QList<TrackKeys>& keys, const QString& query) {
    QList<int> rows;
    rows.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i)
        if (query.isEmpty() || matches(keys[i], query)) rows.append(i);
    return rows;
}

// Filters first and sorts only the rows that are left. The tracks never move: the result holds
// indexes into `keys`, which stay right only while `keys` keeps its order.
QList<int> shownOrder(const QList<TrackKeys>& keys, std::optional<TrackSource> filter, const QString& query,
                      const QString& sort, bool storeNewestFirst) {
    QList<int> rows;
    rows.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        if (filter && keys[i].source != *filter) continue;
        if (!query.isEmpty() && !matches(keys[i], query)) continue;
        rows.append(i);
    }
    // The stable sort leaves rows with equal keys in the store's order, whichever end of the store
    // is newest. Keys are already lower-cased, so case plays no part; strings compare by character
    // code, not by the rules of a language.
    if (sort == QLatin1String("title")) {
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return keys[a].title < keys[b].title; });
    } else if (sort == QLatin1String("artist")) {
        // The "artist" order compares the user name, not TrackKeys::artist, which only the search
        // reads.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return keys[a].user < keys[b].user; });
    } else {
        // Reverses when the wanted direction differs from the store's. "oldest" with a
        // newest-first store: true == true, reversed. "newest" with the same store: false == true,
        // kept. "newest" with a newest-last store: false == false, reversed. An unknown or empty
        // id counts as "newest".
        const bool reverse = (sort == QLatin1String("oldest")) == storeNewestFirst;
        if (reverse) std::reverse(rows.begin(), rows.end());
    }
    return rows;
}

// The owner's uid wins over the playlist's own "uid" field. A missing "owner" reads as an empty
// object, so it falls through to the second without a check.
QString yandexOwnerUid(const QJsonObject& playlist) {
    const QString owner = text(playlist.value(QStringLiteral("owner")).toObject().value(QStringLiteral("uid")));
    return owner.isEmpty() ? text(playlist.value(QStringLiteral("uid"))) : owner;
}

// With uid 12 and kind 3 the id is "12_3"; with kind 3 alone it is "3". Without a kind the uid is
// not used at all, and the answer is the uuid, or an empty string if that is missing too.
QString yandexPlaylistId(const QJsonObject& playlist) {
    const QString kind = text(playlist.value(QStringLiteral("kind")));
    const QString uid = yandexOwnerUid(playlist);
    if (!uid.isEmpty() && !kind.isEmpty()) return uid + QLatin1Char('_') + kind;
    if (kind.isEmpty()) return text(playlist.value(QStringLiteral("playlistUuid")));
    return kind;
}

QString yandexCoverUrl(const QJsonObject& playlist, const QString& size) {
    QString uri = text(playlist.value(QStringLiteral("cover")).toObject().value(QStringLiteral("uri")));
    if (uri.isEmpty()) return {};
    // The address carries "%%" where the picture size goes. It is filled in before the scheme is
    // looked at, and an address without the mark passes unchanged.
    uri.replace(QStringLiteral("%%"), size);
    if (uri.contains(QStringLiteral("://"))) return uri;
    // An address that starts with two slashes lacks only the scheme's name; adding the full prefix
    // would double the slashes.
    if (uri.startsWith(QStringLiteral("//"))) return QStringLiteral("https:") + uri;
    return QStringLiteral("https://") + uri;
}

int spotifyTrackTotal(const QJsonObject& playlist) {
    QJsonValue total = playlist.value(QStringLiteral("items")).toObject().value(QStringLiteral("total"));
    // Only a missing or null total moves on to "tracks". A total of 0 under "items" is an answer
    // and stays 0.
    if (total.isUndefined() || total.isNull())
        total = playlist.value(QStringLiteral("tracks")).toObject().value(QStringLiteral("total"));
    if (total.isDouble()) return total.toInt();
    bool ok = false;
    // A total sent as text, such as " 42 ", becomes 42. Text that is no whole number, and an empty
    // one, give 0.
    const int parsed = text(total).trimmed().toInt(&ok);
    return ok ? parsed : 0;
}

// The test ignores case and surrounding spaces, and the trimmed address is returned. A file path,
// another scheme or an empty text gives an empty string, which a card shows as having no cover.
QString webCoverUrl(const QString& address) {
    const QString a = address.trimmed();
    if (a.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) || a.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return a;
    return {};
}

// The prefix keeps the services apart: a SoundCloud and a Spotify playlist with the same id still
// get different jobs. Changing a prefix would cut existing jobs off from their playlists.
QString soundCloudJobId(qint64 id) { return QStringLiteral("sc_") + QString::number(id); }

QString yandexJobId(const QJsonObject& playlist) {
    QString uid = yandexOwnerUid(playlist);
    // A missing uid is written out as "null", so kind 3 gives "ym_null_3". This id is built apart
    // from yandexPlaylistId, which would give just "3" here.
    if (uid.isEmpty()) uid = QStringLiteral("null");
    return QStringLiteral("ym_") + uid + QLatin1Char('_') + text(playlist.value(QStringLiteral("kind")));
}

QString spotifyJobId(const QString& id) { return QStringLiteral("sp_") + id; }
QString youTubeJobId(const QString& id) { return QStringLiteral("yt_") + id; }
QString cloudJobId(const QString& id) { return QStringLiteral("sorvane_") + id; }

QString importSummaryText(const LocalImportSummary& s, bool singleFilePicked) {
    // A failed save is told before any count, because the counts would speak of tracks that were
    // not kept.
    if (s.saveFailed) return QStringLiteral("Не удалось сохранить библиотеку: треки не добавлены");
    // Only for one picked file; a folder that holds a single known track gets the counted text
    // below.
    if (singleFilePicked && s.alreadyPresent == 1 && s.added == 0) return QStringLiteral("Этот трек уже добавлен в библиотеку");
    if (s.added >= 1 && s.alreadyPresent == 0 && s.failed == 0)
        return QStringLiteral("Добавлено треков: ") + QString::number(s.added);
    // Mixed results list the counts above zero: 3 added and 2 already present give "добавлено: 3 •
    // уже было: 2". With all counts at zero nothing supported was found.
    QStringList parts;
    if (s.added > 0) parts << QStringLiteral("добавлено: ") + QString::number(s.added);
    if (s.alreadyPresent > 0) parts << QStringLiteral("уже было: ") + QString::number(s.alreadyPresent);
    if (s.failed > 0) parts << QStringLiteral("не удалось: ") + QString::number(s.failed);
    if (parts.isEmpty()) return QStringLiteral("Не найдено поддерживаемых аудиофайлов");
    return parts.join(QStringLiteral(" • "));
}

QString youTubeLabel(const YouTubePlaylistItem& playlist) {
    // An author that is present wins even when it is an empty text; the fallbacks serve only a
    // missing one.
    if (playlist.author) return *playlist.author;
    return playlist.isImported ? QStringLiteral("Импортирован") : QStringLiteral("YouTube");
}

// Builds one entry for each playlist, hidden or not, group after group. The order of the loops is
// the order the "default" sort shows. `index` is the position in the source list, so a caller can
// get from a card back to the full playlist as long as that list has not changed.
QList<PlaylistEntry> playlistEntries(const PlaylistSources& sources) {
    QList<PlaylistEntry> out;
    for (int i = 0; i < sources.cloud.size(); ++i) {
        const SorvanePlaylist& p = sources.cloud[i];
        PlaylistEntry e;
        e.group = PlaylistGroup::cloud;
        e.index = i;
        e.source = TrackSource::sorvane;
        e.id = p.id;
        e.title = e.hideTitle = p.title;
        e.trackCount = static_cast<int>(p.trackCount);
        e.subtitle = tracksText(p.trackCount) + QStringLiteral(" • ") +
                     (p.isOfflineOnly ? QStringLiteral("Оффлайн") : QStringLiteral("Sorvane"));
        // An own cover may be a picture on this computer; previews come from the server.
        const QString cover = p.coverUrl();
        // Tries in order: a web address, an absolute path to a file that exists, the first server
        // preview, nothing. Only the user's own cover may become a file address; a preview has to
        // pass webCoverUrl.
        e.coverUrl = !webCoverUrl(cover).isEmpty() ? cover
                     : (QFileInfo(cover).isAbsolute() && QFileInfo::exists(cover)) ? QUrl::fromLocalFile(cover).toString()
                     : p.previewArtworks().isEmpty() ? QString() : webCoverUrl(p.previewArtworks().first());
        e.jobId = cloudJobId(p.id);
        out.append(e);
    }
    for (int i = 0; i < sources.imports.size(); ++i) {
        const UniversalImportedPlaylist& p = sources.imports[i];
        PlaylistEntry e;
        e.group = PlaylistGroup::linkImport;
        e.index = i;
        e.source = p.source;
        e.id = p.id;
        e.title = e.hideTitle = p.title;
        // An import without an author is signed with the name of the service it came from.
        const QString by = p.author.isEmpty() ? TrackSourceExtension::displayName(p.source) : p.author;
        e.subtitle = tracksText(p.tracks.size()) + QStringLiteral(" • ") + by;
        e.coverUrl = webCoverUrl(p.artworkUrl);
        // An imported playlist's id serves as its job id without a prefix.
        e.jobId = p.id;
        e.trackCount = static_cast<int>(p.tracks.size());
        out.append(e);
    }
    for (int i = 0; i < sources.youTube.size(); ++i) {
        const YouTubePlaylistItem& p = sources.youTube[i];
        PlaylistEntry e;
        e.group = PlaylistGroup::youTube;
        e.index = i;
        e.source = TrackSource::youtube;
        e.id = p.id;
        e.title = e.hideTitle = p.title;
        e.trackCount = p.itemCount;
        // A count of zero gives way to the author or origin line instead of "0 треков".
        e.subtitle = p.itemCount > 0 ? QString::number(p.itemCount) + QStringLiteral(" треков") : youTubeLabel(p);
        e.coverUrl = webCoverUrl(p.thumbnailUrl.value_or(QString()));
        e.jobId = youTubeJobId(p.id);
        out.append(e);
    }
    for (int i = 0; i < sources.spotify.size(); ++i) {
        const QJsonObject& p = sources.spotify[i];
        PlaylistEntry e;
        e.group = PlaylistGroup::spotify;
        e.index = i;
        e.source = TrackSource::spotify;
        e.id = text(p.value(QStringLiteral("id")));
        // hideTitle keeps the name as the service sent it, even if empty, while title gets a
        // default for display. The search in the controller reads hideTitle, so it does not find
        // the default word.
        e.hideTitle = text(p.value(QStringLiteral("name")));
        e.title = e.hideTitle.isEmpty() ? QStringLiteral("Плейлист") : e.hideTitle;
        e.trackCount = spotifyTrackTotal(p);
        e.subtitle = tracksText(e.trackCount);
        const QJsonArray images = p.value(QStringLiteral("images")).toArray();
        if (!images.isEmpty()) e.coverUrl = webCoverUrl(text(images.first().toObject().value(QStringLiteral("url"))));
        e.jobId = spotifyJobId(e.id);
        // Tracks are fetched by id, so a card without one cannot be opened. Yandex below applies
        // the same rule to "kind".
        e.tappable = !e.id.isEmpty();
        out.append(e);
    }
    for (int i = 0; i < sources.yandex.size(); ++i) {
        const QJsonObject& p = sources.yandex[i];
        PlaylistEntry e;
        e.group = PlaylistGroup::yandex;
        e.index = i;
        e.source = TrackSource::yandex;
        e.id = yandexPlaylistId(p);
        e.hideTitle = text(p.value(QStringLiteral("title")));
        e.title = e.hideTitle.isEmpty() ? QStringLiteral("Плейлист") : e.hideTitle;
        e.trackCount = p.value(QStringLiteral("trackCount")).toInt();
        e.subtitle = tracksText(e.trackCount);
        e.coverUrl = webCoverUrl(yandexCoverUrl(p, QStringLiteral("400x400")));
        e.jobId = yandexJobId(p);
        e.tappable = !text(p.value(QStringLiteral("kind"))).isEmpty();
        out.append(e);
    }
    for (int i = 0; i < sources.soundCloud.size(); ++i) {
        const SoundCloudPlaylist& p = sources.soundCloud[i];
        PlaylistEntry e;
        e.group = PlaylistGroup::soundCloud;
        e.index = i;
        e.source = TrackSource::soundCloud;
        e.id = QString::number(p.id);
        e.title = e.hideTitle = p.title;
        e.trackCount = static_cast<int>(p.trackCount);
        e.subtitle = tracksText(p.trackCount);
        e.coverUrl = webCoverUrl(p.artworkUrl);
        e.jobId = soundCloudJobId(p.id);
        out.append(e);
    }
    // The hidden test uses the card's title for Spotify and Yandex (the default one included).
    for (PlaylistEntry& e : out) {
        // Runs once all groups are in, since title, id and source must be final. In the other four
        // groups title and hideTitle are the same text, so the choice matters only for a Spotify
        // or Yandex playlist without a name.
        const QString keyTitle = (e.group == PlaylistGroup::spotify || e.group == PlaylistGroup::yandex) ? e.title : e.hideTitle;
        e.key = PlaylistVisibilityService::makeKey(e.source, e.id, keyTitle);
    }
    return out;
}

// Lists each playlist of the sources, hidden or not; the caller marks the hidden ones by key. The
// groups come in another order than the cards, and Yandex covers are asked for at half the card's
// size, 200x200 against 400x400.
QList<HiddenRow> hiddenRows(const PlaylistSources& sources, bool english) {
    QList<HiddenRow> rows;
    for (const QJsonObject& p : sources.yandex) {
        QString title = text(p.value(QStringLiteral("title")));
        if (title.isEmpty()) title = QStringLiteral("Playlist");
        rows.append({PlaylistVisibilityService::makeKey(TrackSource::yandex, yandexPlaylistId(p), title), title,
                     english ? QStringLiteral("Yandex Music") : QStringLiteral("Яндекс Музыка"),
                     webCoverUrl(yandexCoverUrl(p, QStringLiteral("200x200")))});
    }
    for (const QJsonObject& p : sources.spotify) {
        QString title = text(p.value(QStringLiteral("name")));
        if (title.isEmpty()) title = QStringLiteral("Плейлист");
        const QJsonArray images = p.value(QStringLiteral("images")).toArray();
        rows.append({PlaylistVisibilityService::makeKey(TrackSource::spotify, text(p.value(QStringLiteral("id"))), title),
                     title, QStringLiteral("Spotify"),
                     images.isEmpty() ? QString() : webCoverUrl(text(images.first().toObject().value(QStringLiteral("url"))))});
    }
    for (const SoundCloudPlaylist& p : sources.soundCloud)
        rows.append({PlaylistVisibilityService::makeKey(TrackSource::soundCloud, QString::number(p.id), p.title), p.title,
                     p.user.username.isEmpty() ? QStringLiteral("SoundCloud") : QStringLiteral("SoundCloud • ") + p.user.username,
                     webCoverUrl(p.artworkUrl)});
    // Only a web cover is shown here: an own picture on this computer gives an empty address, and
    // the previews are not tried.
    for (const SorvanePlaylist& p : sources.cloud)
        rows.append({PlaylistVisibilityService::makeKey(TrackSource::sorvane, p.id, p.title), p.title,
                     p.isOfflineOnly ? (english ? QStringLiteral("Offline playlist") : QStringLiteral("Оффлайн-плейлист"))
                                     : QStringLiteral("Sorvane"),
                     webCoverUrl(p.coverUrl())});
    for (const YouTubePlaylistItem& p : sources.youTube)
        rows.append({PlaylistVisibilityService::makeKey(TrackSource::youtube, p.id, p.title), p.title, QStringLiteral("YouTube"),
                     webCoverUrl(p.thumbnailUrl.value_or(QString()))});
    for (const UniversalImportedPlaylist& p : sources.imports)
        rows.append({PlaylistVisibilityService::makeKey(p.source, p.id, p.title), p.title,
                     QStringLiteral("Импортирован • ") + TrackSourceExtension::displayName(p.source),
                     webCoverUrl(p.artworkUrl)});
    return rows;
}

// Sorts in place. The stable sort keeps equal titles or counts in the order they had, which is the
// group order from playlistEntries. "default" and unknown ids match neither branch and leave the
// list as it is.
void sortPlaylists(QList<PlaylistEntry>& entries, const QString& sort) {
    if (sort == QLatin1String("title"))
        std::stable_sort(entries.begin(), entries.end(),
                         [](const PlaylistEntry& a, const PlaylistEntry& b) { return a.title.toLower() < b.title.toLower(); });
    else if (sort == QLatin1String("count"))
        std::stable_sort(entries.begin(), entries.end(),
                         [](const PlaylistEntry& a, const PlaylistEntry& b) { return a.trackCount > b.trackCount; });
}

}  // namespace sorvane::library
