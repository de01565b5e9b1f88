/*
 * Creates, edits and deletes playlists held either on this computer or on a web service, and
 * answers whether a track is in one. Update, delete, add and remove first look the id up with
 * findOffline: a hit is changed in memory, saved and finished without network, while a miss needs
 * a token and goes through send(). For server playlists, memory changes only once the reply has an
 * accepted status. Membership is answered from the track lists and then from m_trackSignatures, so
 * edits keep both in step. Views are refreshed by changed().
 */
#include "core/cloud_playlists/sorvane_playlist_service.h"

#include "core/account/sorvane_account_service.h"
#include "core/service_http/service_http.h"
#include "core/cloud_playlists/playlist_service_rules.h"
#include "core/platform/http_client.h"
#include "core/platform/service_instance.h"
#include "core/storage/offline_manager.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>

namespace sorvane {

using namespace playlist_service;

SorvanePlaylistService& SorvanePlaylistService::instance() {
    return ServiceInstance<SorvanePlaylistService>::get([] { return new SorvanePlaylistService; });
}

void SorvanePlaylistService::resetInstance() { ServiceInstance<SorvanePlaylistService>::reset(); }

SorvanePlaylistService::SorvanePlaylistService() : m_client(HttpClientFactory::create(this)) {}

// Decided on every call, so a manager set later with setOfflineManager takes effect from the next
// use.
OfflineManager& SorvanePlaylistService::offline() const { return m_offline ? *m_offline : OfflineManager::instance(); }

// ---- helpers

QStringList SorvanePlaylistService::extractSignatures(const Track& track) {
    // Each signature carries its kind as a prefix, so an id can never equal a source id or a title
    // of the same text. A track with id " 42 ", no source id, a title and an empty artist gives
    // just "id:42". A track with nothing usable gives an empty list, which matches no stored set.
    QStringList out;
    const QString id = track.id.trimmed();
    if (!id.isEmpty()) out << QStringLiteral("id:") + id;
    const QString sourceId = track.sourceId.trimmed();
    // The source name is part of the signature because two sources may use the same id for
    // different tracks.
    if (!sourceId.isEmpty())
        out << QStringLiteral("src:") + TrackSourceExtension::name(track.source) + QLatin1Char(':') + sourceId;
    const QString title = lowerTrim(track.title);
    const QString artist = lowerTrim(track.artist);
    // Both parts are required: a title alone would make unrelated songs of the same name count as
    // one.
    if (!title.isEmpty() && !artist.isEmpty()) out << QStringLiteral("meta:") + title + QStringLiteral(":::") + artist;
    return out;
}

// Order matters for cost: the disk is asked only when the source is not local and the source id is
// neither empty nor starts with "http". Callers run this for each track of a batch, so a long list
// can mean many file lookups.
bool SorvanePlaylistService::isLocalFile(const Track& track) {
    if (track.source == TrackSource::local) return true;
    const QString sourceId = track.sourceId;
    if (sourceId.isEmpty() || sourceId.startsWith(QLatin1String("http"))) return false;
    return QFileInfo::exists(sourceId);
}

// The input track is left as it was. Id and source id both come from the hash, so two files with
// the same bytes give the same identity: hash "ab12" becomes id "sorvane:ab12" and source id
// "ab12". Title and artist are kept, so the "meta:" signature still matches the original local
// track when both are filled in.
Track SorvanePlaylistService::cloudCopy(const Track& track, const QString& hash, const QString& cloudAudioUrl) {
    Track copy = track;
    copy.source = TrackSource::sorvane;
    copy.id = QStringLiteral("sorvane:") + hash;
    copy.sourceId = hash;
    copy.extra.remove(QStringLiteral("localArtworkPath"));
    copy.extra.insert(QStringLiteral("cloudAudioUrl"), cloudAudioUrl);
    // A cover that is a file here means nothing to another computer.
    if (isLocalPath(copy.artworkUrl)) copy.artworkUrl = QString();
    return copy;
}

// Ids come from the server; "/" and "%" are escaped so that a key is always one flat name.
QString SorvanePlaylistService::signatureKey(const QString& playlistId) {
    QString escaped = playlistId;
    // "%" has to be escaped before "/", or the "%" of a fresh "%2F" would be escaped again. For
    // example "a/b%" becomes "a/b%25" and then "a%2Fb%25".
    escaped.replace(QLatin1Char('%'), QStringLiteral("%25")).replace(QLatin1Char('/'), QStringLiteral("%2F"));
    return QString::fromLatin1(kSignaturePrefix) + escaped;
}

// Gives none for a key that belongs to some other setting, so it can be used to filter a mixed
// list of keys.
std::optional<QString> SorvanePlaylistService::playlistIdFromSignatureKey(const QString& key) {
    const QString prefix = QString::fromLatin1(kSignaturePrefix);
    if (!key.startsWith(prefix)) return std::nullopt;
    QString id = key.mid(prefix.size());
    // The reverse order of signatureKey: "%2F" first, "%25" last. An id that really contains the
    // text "%2F" is stored as "%252F"; the first replacement finds nothing in it and the second
    // restores "%2F". Swapped, the same key would come back as "/".
    id.replace(QStringLiteral("%2F"), QStringLiteral("/"), Qt::CaseInsensitive)
        .replace(QStringLiteral("%25"), QStringLiteral("%"));
    return id;
}

// ---- state

QList<SorvanePlaylist> SorvanePlaylistService::myPlaylists() const { return m_offlinePlaylists + m_myPlaylists; }

// Offline playlists are searched first. The result is a copy, so changing it does not change the
// stored playlist.
std::optional<SorvanePlaylist> SorvanePlaylistService::playlist(const QString& id) const {
    for (const auto& list : {&m_offlinePlaylists, &m_myPlaylists})
        for (const SorvanePlaylist& p : *list)
            if (p.id == id) return p;
    return std::nullopt;
}

bool SorvanePlaylistService::isOfflinePlaylist(const QString& id) const { return findOffline(id) != nullptr; }

// The pointer leads into m_offlinePlaylists and is valid only until that list is added to, removed
// from or replaced. Callers use it at once and never keep it across a co_await, during which other
// calls may change the list.
SorvanePlaylist* SorvanePlaylistService::findOffline(const QString& id) {
    for (SorvanePlaylist& p : m_offlinePlaylists)
        if (p.id == id) return &p;
    return nullptr;
}

const SorvanePlaylist* SorvanePlaylistService::findOffline(const QString& id) const {
    for (const SorvanePlaylist& p : m_offlinePlaylists)
        if (p.id == id) return &p;
    return nullptr;
}

namespace {
// Each playlist is copied into its QVariant, so a view holds a snapshot and has to read the
// property again after changed().
QVariantList toValues(const QList<SorvanePlaylist>& list) {
    QVariantList out;
    out.reserve(list.size());
    for (const SorvanePlaylist& p : list) out.append(QVariant::fromValue(p));
    return out;
}
}  // namespace

QVariantList SorvanePlaylistService::myPlaylistsValue() const { return toValues(myPlaylists()); }
QVariantList SorvanePlaylistService::publicPlaylistsValue() const { return toValues(m_publicPlaylists); }
QVariantList SorvanePlaylistService::searchResultsValue() const { return toValues(m_searchResults); }

// ---- create, edit, delete

QCoro::Task<std::optional<SorvanePlaylist>> SorvanePlaylistService::createPlaylist(QString title,
                                                                                   std::optional<QString> description,
                                                                                   std::optional<QString> coverUrl,
                                                                                   bool isPublic) {
    // Without a token nothing is touched: an earlier error text stays and changed() is not
    // emitted.
    if (!hasToken()) co_return std::nullopt;
    // The service may be destroyed while the request is pending. The QPointer then turns null, and
    // it must be tested after each co_await before any member is used. The parameters are taken by
    // value for a similar reason: a reference could dangle once the caller has gone on.
    QPointer<SorvanePlaylistService> self(this);
    // The old error is cleared and announced before the request, so views do not show it while
    // this one runs.
    setError(std::nullopt);
    Q_EMIT changed();
    // A picked file is kept on this computer; the server only ever sees addresses.
    std::optional<QString> localCover;
    if (coverUrl && isLocalPath(*coverUrl)) {
        localCover = coverUrl->trimmed();
        coverUrl.reset();
    }
    const QJsonObject body{{QStringLiteral("title"), title},
                           {QStringLiteral("description"), optionalText(description)},
                           {QStringLiteral("coverUrl"), optionalText(coverUrl)},
                           {QStringLiteral("isPublic"), isPublic}};
    const HttpResponse response = co_await send("POST", playlistUrl(QString()),
                                                QJsonDocument(body).toJson(QJsonDocument::Compact), kListTimeoutMs, true);
    if (!self) co_return std::nullopt;
    QString why;
    // Checked before the status, because a reply that cannot be read as an object has no error
    // text to show; the reason goes to the log and the user gets a general connection message.
    const std::optional<QJsonObject> reply = replyObject(response, &why);
    if (!reply) {
        log(QStringLiteral("createPlaylist error: ") + why);
        setError(QStringLiteral("Ошибка соединения с сервером"));
    } else if (response.status == 201) {
        const QJsonValue value = reply->value(QStringLiteral("playlist"));
        if (succeeded(*reply) && value.isObject()) {
            if (std::optional<SorvanePlaylist> created = SorvanePlaylist::fromJson(value.toObject())) {
                // The picked file can only be recorded now, since it is stored under the id the
                // server has just given. It must happen before applyLocalCover, which is handed
                // nothing but the playlist, and before the copies go into the lists.
                if (localCover) setLocalCover(created->id, localCover);
                applyLocalCover(*created);
                m_myPlaylists.prepend(*created);
                // A public playlist is shown in both lists, so two separate copies exist from here
                // on; later edits have to reach both, as replaceLoaded and deletePlaylist do.
                if (created->isPublic) m_publicPlaylists.prepend(*created);
                Q_EMIT changed();
                co_return created;
            }
            log(QStringLiteral("createPlaylist error: the playlist has members of the wrong type"));
            setError(QStringLiteral("Ошибка соединения с сервером"));
        }
    } else {
        // Any status other than 201 ends here, 200 included. The server's own text is preferred,
        // but only if it is a string.
        const QJsonValue error = reply->value(QStringLiteral("error"));
        setError(error.isString() ? error.toString() : QStringLiteral("Ошибка создания плейлиста"));
    }
    Q_EMIT changed();
    co_return std::nullopt;
}

// Nothing in the body is awaited, so the playlist is stored and announced before the call returns
// its task. No token is needed.
QCoro::Task<SorvanePlaylist> SorvanePlaylistService::createOfflinePlaylist(QString title,
                                                                           std::optional<QString> description,
                                                                           std::optional<QString> coverUrl,
                                                                           QList<Track> initialTracks) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    SorvanePlaylist playlist;
    // The id is built from the time in milliseconds and a hash of the title. If "X" is taken, the
    // loop below tries "X1", then "X11", until findOffline finds nothing; this relies on the
    // playlist not being in the list yet.
    playlist.id = QStringLiteral("offline_%1_%2").arg(now.toMSecsSinceEpoch()).arg(titleHash(title));
    // Two playlists of one title made in the same millisecond still get ids of their own.
    while (findOffline(playlist.id)) playlist.id += QLatin1Char('1');
    playlist.title = title;
    playlist.description = description.value_or(QString(""));
    playlist.rawCoverUrl = coverUrl.value_or(QString());
    playlist.isPublic = false;
    playlist.isOfflineOnly = true;
    // The author is copied at this moment, so a later sign-in or change of name does not alter
    // playlists made earlier. Signed out, fixed placeholder values are used.
    const auto& user = SorvaneAccountService::instance().currentUser();
    if (user) {
        playlist.author.id = user->id;
        playlist.author.username = user->username;
        playlist.author.displayName = user->displayName;
    } else {
        playlist.author.id = QStringLiteral("local_user");
        playlist.author.username = QStringLiteral("offline");
        playlist.author.displayName = QStringLiteral("Offline User");
    }
    playlist.author.avatarUrl = QString();
    playlist.likesCount = 0;
    playlist.isLikedByMe = false;
    playlist.isOwner = true;
    playlist.createdAt = now;
    playlist.updatedAt = now;
    playlist.tracks = initialTracks;
    playlist.trackCount = initialTracks.size();
    m_offlinePlaylists.prepend(playlist);
    // An empty playlist gets no signature entry. Otherwise the set is filled first and saved
    // second, because saveTrackSignatures receives only the id and works from memory.
    if (!initialTracks.isEmpty()) {
        replaceSignatures(playlist.id, initialTracks);
        saveTrackSignatures(playlist.id);
    }
    saveOfflinePlaylistsToStorage();
    Q_EMIT changed();
    co_return playlist;
}

// The cover comes before the title here, unlike in createPlaylist. Both are optional strings, so
// arguments in the wrong order still compile.
QCoro::Task<bool> SorvanePlaylistService::updatePlaylist(QString id, std::optional<QString> coverUrl,
                                                         std::optional<QString> title,
                                                         std::optional<QString> description,
                                                         std::optional<bool> isPublic) {
    // This branch has no co_await, which is what allows the raw pointer to be written through.
    if (SorvanePlaylist* stored = findOffline(id)) {
        SorvanePlaylist::Changes changes;
        changes.title = title;
        changes.description = description;
        changes.coverUrl = coverUrl;
        *stored = stored->copyWith(changes);
        saveOfflinePlaylistsToStorage();
        Q_EMIT changed();
        co_return true;
    }
    if (!hasToken()) co_return false;
    QPointer<SorvanePlaylistService> self(this);
    std::optional<QString> localCover;
    if (coverUrl && isLocalPath(*coverUrl)) {
        localCover = coverUrl->trimmed();
        coverUrl.reset();
    }
    // Only given values become members of the body. None leaves a field out, while an empty string
    // is sent as an empty value: a description of "" is therefore not the same as no description.
    QJsonObject body;
    if (title) body.insert(QStringLiteral("title"), *title);
    if (description) body.insert(QStringLiteral("description"), *description);
    if (coverUrl) body.insert(QStringLiteral("coverUrl"), *coverUrl);
    if (isPublic) body.insert(QStringLiteral("isPublic"), *isPublic);
    if (body.isEmpty() && localCover) {
        // Only a picked file changed: nothing for the server.
        setLocalCover(id, localCover);
        // The same playlist may sit in several lists as separate copies, so the cover is applied
        // to each of them.
        applyLocalCovers(m_myPlaylists);
        applyLocalCovers(m_publicPlaylists);
        applyLocalCovers(m_searchResults);
        Q_EMIT changed();
        co_return true;
    }
    const HttpResponse response =
        co_await send("PUT", playlistUrl(QLatin1Char('/') + servicehttp::pathSegment(id)),
                      QJsonDocument(body).toJson(QJsonDocument::Compact), kListTimeoutMs, true);
    if (!self) co_return false;
    // Status 0 stands for a request that got no HTTP answer, so only that case has a transport
    // failure to describe. Other refusals return false without a log line.
    if (response.status == 0) log(QStringLiteral("updatePlaylist error: ") + servicehttp::describeFailure(response));
    if (response.status != 200) co_return false;
    // A new address replaces a picked file; a picked file replaces the address here only.
    if (localCover) setLocalCover(id, localCover);
    else if (coverUrl) setLocalCover(id, std::nullopt);
    // The lists are reloaded instead of patched, so they show what the server accepted. The edit
    // has already succeeded, so the result is true whatever the reload brings, and no member is
    // used after it.
    co_await fetchMyPlaylists();
    co_return true;
}

QCoro::Task<bool> SorvanePlaylistService::deletePlaylist(QString id) {
    if (findOffline(id)) {
        m_offlinePlaylists.removeIf([&id](const SorvanePlaylist& p) { return p.id == id; });
        saveOfflinePlaylistsToStorage();
        // The entry is removed from memory before saveTrackSignatures runs, so that the save sees
        // the id without signatures. A set left behind would make isTrackInAnyPlaylist go on
        // reporting tracks of a deleted playlist.
        m_trackSignatures.remove(id);
        saveTrackSignatures(id);
        Q_EMIT changed();
        co_return true;
    }
    if (!hasToken()) co_return false;
    QPointer<SorvanePlaylistService> self(this);
    const HttpResponse response =
        co_await send("DELETE", playlistUrl(QLatin1Char('/') + servicehttp::pathSegment(id)), {}, kListTimeoutMs, true);
    if (!self) co_return false;
    if (response.status == 0) log(QStringLiteral("deletePlaylist error: ") + servicehttp::describeFailure(response));
    // Nothing has been removed locally up to here, so a refused or failed delete leaves lists,
    // signatures and cover as they were.
    if (response.status != 200) co_return false;
    m_myPlaylists.removeIf([&id](const SorvanePlaylist& p) { return p.id == id; });
    m_publicPlaylists.removeIf([&id](const SorvanePlaylist& p) { return p.id == id; });
    m_trackSignatures.remove(id);
    saveTrackSignatures(id);
    setLocalCover(id, std::nullopt);
    Q_EMIT changed();
    co_return true;
}

// Runs in sequence: filter, create as public, add tracks, reload both lists. The returned playlist
// is the snapshot from createPlaylist; the later steps update the stored lists, not this value.
QCoro::Task<std::optional<SorvanePlaylist>> SorvanePlaylistService::publishPlaylistToSorvane(
    QString title, std::optional<QString> description, std::optional<QString> coverUrl, QList<Track> tracks) {
    if (!hasToken()) {
        setError(pick("Необходима авторизация для публикации в Sorvane", "Authentication required to publish to Sorvane"));
        co_return std::nullopt;
    }
    // Local files are dropped beforehand because addTracksToPlaylist refuses a whole batch that
    // contains one.
    QList<Track> kept;
    for (const Track& track : tracks)
        if (!isLocalFile(track)) kept.append(track);
    // Tested before createPlaylist, so a playlist of local files only does not leave an empty
    // public playlist on the server.
    if (kept.isEmpty()) {
        setError(pick("В плейлисте нет треков со стриминговых площадок", "No streaming platform tracks to publish"));
        co_return std::nullopt;
    }
    QPointer<SorvanePlaylistService> self(this);
    std::optional<SorvanePlaylist> created = co_await createPlaylist(title, description, coverUrl, true);
    // On failure createPlaylist has dealt with the error text itself, so none is set here.
    if (!self || !created) co_return std::nullopt;
    co_await addTracksToPlaylist(created->id, kept);
    if (!self) co_return created;
    co_await fetchMyPlaylists();
    if (!self) co_return created;
    co_await fetchPublicPlaylists();
    co_return created;
}

// ---- membership

QCoro::Task<bool> SorvanePlaylistService::addTracksToPlaylist(QString playlistId, QList<Track> tracks,
                                                              ProgressCallback onProgress) {
    // An empty batch is reported as false, even for an existing offline playlist, and nothing is
    // saved or sent.
    if (tracks.isEmpty()) co_return false;
    if (SorvanePlaylist* stored = findOffline(playlistId)) {
        QList<Track> merged = stored->tracks;
        QList<Track> added;
        for (const Track& track : tracks) {
            // The comparison runs against merged, which grows in the loop, so repeats within the
            // batch are skipped as well. With A stored and A, B, B given, merged ends as A, B and
            // added as B. Only ids and source ids count; two tracks with equal title and artist
            // but different ids are both kept.
            const bool present = std::any_of(merged.cbegin(), merged.cend(), [&track](const Track& t) {
                return (!track.id.isEmpty() && t.id == track.id) ||
                       (!track.sourceId.isEmpty() && t.sourceId == track.sourceId && t.source == track.source);
            });
            if (present) continue;
            merged.append(track);
            added.append(track);
        }
        // The count is always set together with the list, since it is a separate field that would
        // otherwise keep the old number.
        SorvanePlaylist::Changes changes;
        changes.trackCount = merged.size();
        changes.tracks = merged;
        *stored = stored->copyWith(changes);
        saveOfflinePlaylistsToStorage();
        if (!added.isEmpty()) {
            addSignatures(playlistId, added);
            saveTrackSignatures(playlistId);
        }
        Q_EMIT changed();
        co_return true;
    }
    if (!hasToken()) co_return false;
    // The whole batch is checked before anything is sent, so one local file means that no track is
    // added, not just that one.
    for (const Track& track : tracks) {
        if (!isLocalFile(track)) continue;
        setError(pick("Локальные треки с ПК нельзя добавлять в онлайн плейлисты. Используйте Оффлайн-плейлисты.",
                      "Local PC tracks cannot be added to online playlists. Please use Offline Playlists."));
        log(QStringLiteral("Rejecting local track in online playlist: ") + track.title);
        co_return false;
    }
    QPointer<SorvanePlaylistService> self(this);
    // The callback is optional and is called directly from this coroutine. The values 0.05, 0.95
    // and 1.0 mark steps, not measured progress, and 1.0 is reported only after the server has
    // accepted the tracks.
    if (onProgress) onProgress(QStringLiteral("Анализ треков..."), 0.05);
    QJsonArray array;
    for (const Track& track : tracks) array.append(track.toJson());
    if (onProgress) onProgress(QStringLiteral("Сохранение плейлиста..."), 0.95);
    QJsonObject body;
    body.insert(QStringLiteral("tracks"), array);
    const QUrl url = playlistUrl(QLatin1Char('/') + servicehttp::pathSegment(playlistId) + QStringLiteral("/tracks"));
    const HttpResponse response =
        co_await send("POST", url, QJsonDocument(body).toJson(QJsonDocument::Compact), kAddTracksTimeoutMs, true);
    if (!self) co_return false;
    if (response.status == 0) {
        log(QStringLiteral("addTracksToPlaylist error: ") + servicehttp::describeFailure(response));
        co_return false;
    }
    if (response.status != 200 && response.status != 201) co_return false;
    if (onProgress) onProgress(QStringLiteral("Готово!"), 1.0);
    // Recorded before the reloads below, so isTrackInPlaylist already answers true for the new
    // tracks while those are pending, or if they fail.
    addSignatures(playlistId, tracks);
    saveTrackSignatures(playlistId);
    OfflineManager& downloads = offline();
    // Tracks already on disk or on their way are skipped, so adding a track to a second playlist
    // does not start its download again.
    if (downloads.autoDownloadPlaylists()) {
        for (const Track& track : tracks)
            if (!downloads.isDownloaded(track.id) && !downloads.isDownloading(track.id))
                downloads.downloadTrack(track);  // runs on by itself
    }
    co_await getPlaylistDetails(playlistId);
    // From here on the result is true even if the service is gone, because the server has already
    // stored the tracks.
    if (!self) co_return true;
    co_await fetchMyPlaylists();
    if (!self) co_return true;
    Q_EMIT changed();
    co_return true;
}

namespace {
// Looser than the duplicate test for adding: equal title and artist are enough even when the ids
// differ. The empty checks on the given track keep a missing id from matching other tracks without
// one.
bool matchesForRemoval(const Track& candidate, const Track& given) {
    if (!given.id.isEmpty() && candidate.id == given.id) return true;
    if (!given.sourceId.isEmpty() && candidate.sourceId == given.sourceId && candidate.source == given.source)
        return true;
    return lowerTrim(candidate.title) == lowerTrim(given.title) && lowerTrim(candidate.artist) == lowerTrim(given.artist);
}
}  // namespace

QCoro::Task<bool> SorvanePlaylistService::removeTrackFromPlaylistByTrack(QString playlistId, Track track) {
    if (SorvanePlaylist* stored = findOffline(playlistId)) {
        QList<Track> remaining;
        QList<Track> removed;
        // Splits the list in one pass and keeps the order. Every matching track goes to removed,
        // so one call can take out several entries.
        for (const Track& t : stored->tracks) (matchesForRemoval(t, track) ? removed : remaining).append(t);
        SorvanePlaylist::Changes changes;
        changes.trackCount = remaining.size();
        changes.tracks = remaining;
        *stored = stored->copyWith(changes);
        saveOfflinePlaylistsToStorage();
        // The set follows the tracks that are left, so a removed track is no longer reported.
        if (m_trackSignatures.contains(playlistId)) {
            // The set is rebuilt from what is left instead of subtracting, so a signature shared
            // with a remaining track survives. Playlists without a set do not get one here.
            replaceSignatures(playlistId, remaining);
            saveTrackSignatures(playlistId);
        }
        Q_EMIT changed();
        co_return true;
    }
    if (!hasToken()) co_return false;
    // Looked up before the request and held as a copy, because the lists may be replaced while the
    // reply is awaited.
    const std::optional<Track> matched = cachedMatch(playlistId, track);
    QString key;
    // The id of the loaded entry is preferred, as the given track may come from elsewhere with
    // another id. If the given track has no id and source id "x7", and the loaded entry has id
    // "n9", the key is "n9"; without a loaded match it is "x7".
    if (matched && !matched->id.isEmpty()) key = matched->id;
    else key = !track.id.isEmpty() ? track.id : track.sourceId;
    QPointer<SorvanePlaylistService> self(this);
    // One path segment: what a segment may hold (the colon among it) stays as it is.
    const QByteArray segmentChars = QByteArrayLiteral(":@!$&'()*+,;=");
    // A "/" inside the key has to be encoded, or it would split the path: "sorvane:a/b" is sent as
    // "sorvane:a%2Fb".
    const QUrl url = playlistUrl(QLatin1Char('/') + servicehttp::pathSegment(playlistId) + QStringLiteral("/tracks/") +
                                 QString::fromUtf8(QUrl::toPercentEncoding(key, segmentChars)));
    const HttpResponse response = co_await send("DELETE", url, {}, kListTimeoutMs, true);
    if (!self) co_return false;
    if (response.status == 0) {
        log(QStringLiteral("removeTrackFromPlaylistByTrack error: ") + servicehttp::describeFailure(response));
        co_return false;
    }
    if (response.status != 200 && response.status != 204) co_return false;
    if (m_trackSignatures.contains(playlistId)) {
        // The given track and the loaded one may differ in id or spelling and so have different
        // signatures; both sets are removed, or the track would still be reported as present.
        QList<Track> gone{track};
        if (matched) gone.append(*matched);
        removeSignatures(playlistId, gone);
        saveTrackSignatures(playlistId);
    }
    co_await getPlaylistDetails(playlistId);
    if (!self) co_return true;
    co_await fetchMyPlaylists();
    if (!self) co_return true;
    Q_EMIT changed();
    co_return true;
}

// Searches only server playlists, and only tracks loaded so far; a playlist listed without its
// tracks gives none. Tracks are tried in list order, and a match on id, on source with source id,
// or on title with artist is enough.
std::optional<Track> SorvanePlaylistService::cachedMatch(const QString& playlistId, const Track& track) const {
    for (const SorvanePlaylist& p : m_myPlaylists) {
        if (p.id != playlistId) continue;
        for (const Track& t : p.tracks) {
            const bool sameId = !t.id.isEmpty() && !track.id.isEmpty() && t.id == track.id;
            const bool sameSource = t.source == track.source && !track.sourceId.isEmpty() && t.sourceId == track.sourceId;
            const bool sameMeta = lowerTrim(t.title) == lowerTrim(track.title) &&
                                  lowerTrim(t.artist) == lowerTrim(track.artist);
            if (sameId || sameSource || sameMeta) return t;
        }
        break;
    }
    return std::nullopt;
}

// Overwrites existing entries in place, so their position in the list stays. A playlist found in
// neither list is not added.
void SorvanePlaylistService::replaceLoaded(const SorvanePlaylist& playlist) {
    for (SorvanePlaylist& p : m_myPlaylists)
        if (p.id == playlist.id) p = playlist;
    for (SorvanePlaylist& p : m_publicPlaylists)
        if (p.id == playlist.id) p = playlist;
}

bool SorvanePlaylistService::isTrackInPlaylist(const QString& playlistId, const Track& track) const {
    for (const auto* list : {&m_offlinePlaylists, &m_myPlaylists})
        for (const SorvanePlaylist& p : *list)
            if (p.id == playlistId && p.containsTrack(track)) return true;
    // Reached also when the playlist is loaded but does not contain the track, so a stale
    // signature would still give true. That is why each change of membership has to update the
    // set.
    const auto it = m_trackSignatures.constFind(playlistId);
    if (it == m_trackSignatures.constEnd() || it->isEmpty()) return false;
    // One shared signature is enough. A track whose id has changed is still found through its
    // source id or its title and artist.
    for (const QString& signature : extractSignatures(track))
        if (it->contains(signature)) return true;
    return false;
}

bool SorvanePlaylistService::isTrackInAnyPlaylist(const Track& track) const {
    for (const auto* list : {&m_offlinePlaylists, &m_myPlaylists})
        for (const SorvanePlaylist& p : *list)
            if (p.containsTrack(track)) return true;
    // Built once before the loops, since they do not depend on the playlist. The loop also covers
    // sets whose playlist is in no loaded list, which lets membership work before the lists
    // arrive.
    const QStringList signatures = extractSignatures(track);
    for (auto it = m_trackSignatures.cbegin(); it != m_trackSignatures.cend(); ++it)
        for (const QString& signature : signatures)
            if (it->contains(signature)) return true;
    return false;
}

// A value that cannot be turned into a track counts as not in the playlist, so a view may bind to
// this before it has a track.
bool SorvanePlaylistService::isInPlaylist(const QString& playlistId, const QVariant& track) const {
    const std::optional<Track> t = trackFromValue(track);
    return t && isTrackInPlaylist(playlistId, *t);
}

bool SorvanePlaylistService::isInAnyPlaylist(const QVariant& track) const {
    const std::optional<Track> t = trackFromValue(track);
    return t && isTrackInAnyPlaylist(*t);
}

}  // namespace sorvane
