#include "core/cloud_playlists/sorvane_playlist_service.h"

#include "core/account/sorvane_account_service.h"
#include "core/api/service_http.h"
#include "core/platform/http_client.h"
#include "core/platform/multipart_upload.h"
#include "core/platform/service_instance.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/storage/offline_manager.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent>

#include <cstdlib>
#include <memory>

namespace sorvane {

namespace {

const QString kLog = QStringLiteral("[SorvanePlaylistService] ");

bool english() { return TrackSourceExtension::isEnglish(); }
QString pick(const char* russian, const char* english_) {
    return english() ? QString::fromUtf8(english_) : QString::fromUtf8(russian);
}

void log(const QString& line) { qDebug().noquote() << kLog + line; }

QString lowerTrim(const QString& text) { return text.trimmed().toLower(); }

// A fixed non-negative hash of the title (FNV-1a over its UTF-16 units), so ids look alike across runs.
quint64 titleHash(const QString& title) {
    quint64 hash = 1469598103934665603ULL;
    for (const QChar c : title) {
        hash ^= c.unicode();
        hash *= 1099511628211ULL;
    }
    return hash & 0x7fffffffffffffffULL;
}

QJsonValue optionalText(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }

QList<SorvanePlaylist> readPlaylists(const QJsonArray& array) {
    QList<SorvanePlaylist> out;
    for (const QJsonValue& item : array) {
        if (!item.isObject()) continue;
        if (auto playlist = SorvanePlaylist::fromJson(item.toObject())) out.append(std::move(*playlist));
    }
    return out;
}

// The reply's object, or none with the reason (no answer, not JSON).
std::optional<QJsonObject> replyObject(const HttpResponse& response, QString* why) {
    if (response.status == 0) {
        *why = servicehttp::describeFailure(response);
        return std::nullopt;
    }
    return parseJsonObject(response.body, why);
}

bool succeeded(const QJsonObject& reply) { return reply.value(QStringLiteral("success")).toBool(false); }

// A cover that names a file on this computer rather than an address.
bool isLocalPath(const QString& text) {
    const QString value = text.trimmed();
    if (value.isEmpty()) return false;
    if (value.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return true;
    if (value.startsWith(QLatin1Char('/')) && !value.startsWith(QLatin1String("//")) && QFileInfo::exists(value))
        return true;
    // "C:\…" or "C:/…"
    return value.size() > 2 && value.at(1) == QLatin1Char(':') && value.at(0).isLetter() &&
           (value.at(2) == QLatin1Char('\\') || value.at(2) == QLatin1Char('/'));
}

// A Track gadget, or a map of its JSON fields.
std::optional<Track> trackFromValue(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<Track>()) return value.value<Track>();
    const QVariantMap map = value.toMap();
    if (map.isEmpty()) return std::nullopt;
    return Track::fromJson(QJsonObject::fromVariantMap(map));
}

QString localCoverKey(const QString& playlistId) {
    return QStringLiteral("sorvane_pl_cover_") + SorvanePlaylistService::signatureKey(playlistId).mid(
                                                      QString::fromLatin1(SorvanePlaylistService::kSignaturePrefix).size());
}

}  // namespace

SorvanePlaylistService& SorvanePlaylistService::instance() {
    return ServiceInstance<SorvanePlaylistService>::get([] { return new SorvanePlaylistService; });
}

void SorvanePlaylistService::resetInstance() { ServiceInstance<SorvanePlaylistService>::reset(); }

SorvanePlaylistService::SorvanePlaylistService() : m_client(HttpClientFactory::create(this)) {}

OfflineManager& SorvanePlaylistService::offline() const { return m_offline ? *m_offline : OfflineManager::instance(); }

// ---- helpers

QStringList SorvanePlaylistService::extractSignatures(const Track& track) {
    QStringList out;
    const QString id = track.id.trimmed();
    if (!id.isEmpty()) out << QStringLiteral("id:") + id;
    const QString sourceId = track.sourceId.trimmed();
    if (!sourceId.isEmpty())
        out << QStringLiteral("src:") + TrackSourceExtension::name(track.source) + QLatin1Char(':') + sourceId;
    const QString title = lowerTrim(track.title);
    const QString artist = lowerTrim(track.artist);
    if (!title.isEmpty() && !artist.isEmpty()) out << QStringLiteral("meta:") + title + QStringLiteral(":::") + artist;
    return out;
}

bool SorvanePlaylistService::isLocalFile(const Track& track) {
    if (track.source == TrackSource::local) return true;
    const QString sourceId = track.sourceId;
    if (sourceId.isEmpty() || sourceId.startsWith(QLatin1String("http"))) return false;
    return QFileInfo::exists(sourceId);
}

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
    escaped.replace(QLatin1Char('%'), QStringLiteral("%25")).replace(QLatin1Char('/'), QStringLiteral("%2F"));
    return QString::fromLatin1(kSignaturePrefix) + escaped;
}

std::optional<QString> SorvanePlaylistService::playlistIdFromSignatureKey(const QString& key) {
    const QString prefix = QString::fromLatin1(kSignaturePrefix);
    if (!key.startsWith(prefix)) return std::nullopt;
    QString id = key.mid(prefix.size());
    id.replace(QStringLiteral("%2F"), QStringLiteral("/"), Qt::CaseInsensitive)
        .replace(QStringLiteral("%25"), QStringLiteral("%"));
    return id;
}

// ---- state

QList<SorvanePlaylist> SorvanePlaylistService::myPlaylists() const { return m_offlinePlaylists + m_myPlaylists; }

std::optional<SorvanePlaylist> SorvanePlaylistService::playlist(const QString& id) const {
    for (const auto& list : {&m_offlinePlaylists, &m_myPlaylists})
        for (const SorvanePlaylist& p : *list)
            if (p.id == id) return p;
    return std::nullopt;
}

bool SorvanePlaylistService::isOfflinePlaylist(const QString& id) const { return findOffline(id) != nullptr; }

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

// ---- storage

void SorvanePlaylistService::loadTrackSignaturesFromStorage() {
    auto& settings = SettingsStore::instance();
    for (const QString& key : settings.keys()) {
        const std::optional<QString> id = playlistIdFromSignatureKey(key);
        if (!id) continue;
        if (!settings.contains(key)) continue;
        const std::optional<QStringList> value = settings.getStringList(key);
        if (!value) {
            log(QStringLiteral("Error loading cached track signatures: ") + key + QStringLiteral(" is not a list"));
            break;
        }
        m_trackSignatures.insert(*id, *value);
    }
    for (const QString& key : settings.keys()) {
        if (!key.startsWith(QLatin1String("sorvane_pl_cover_"))) continue;
        if (auto cover = settings.getString(key)) {
            const QString id = *playlistIdFromSignatureKey(QString::fromLatin1(kSignaturePrefix) +
                                                           key.mid(QStringLiteral("sorvane_pl_cover_").size()));
            m_localCovers.insert(id, *cover);
        }
    }
    Q_EMIT changed();
}

void SorvanePlaylistService::loadOfflinePlaylistsFromStorage() {
    const std::optional<QString> stored = SettingsStore::instance().getString(QString::fromLatin1(kOfflineKey));
    if (!stored || stored->isEmpty()) return;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &parseError);
    m_offlinePlaylists.clear();
    if (!document.isArray()) {
        log(QStringLiteral("Error loading offline playlists: ") +
            (parseError.error != QJsonParseError::NoError ? parseError.errorString() : QStringLiteral("not an array")));
    } else {
        for (const QJsonValue& item : document.array()) {
            if (!item.isObject()) continue;
            if (auto p = SorvanePlaylist::fromJson(item.toObject())) m_offlinePlaylists.append(std::move(*p));
        }
    }
    Q_EMIT changed();
}

bool SorvanePlaylistService::saveOfflinePlaylistsToStorage() {
    QJsonArray array;
    for (const SorvanePlaylist& p : m_offlinePlaylists) array.append(p.toJson());
    const QString text = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    if (!SettingsStore::instance().setString(QString::fromLatin1(kOfflineKey), text)) {
        log(QStringLiteral("Error saving offline playlists: the settings store refused the write"));
        return false;
    }
    return true;
}

void SorvanePlaylistService::saveTrackSignatures(const QString& playlistId) {
    auto& settings = SettingsStore::instance();
    const auto it = m_trackSignatures.constFind(playlistId);
    const bool ok = it == m_trackSignatures.constEnd() ? settings.remove(signatureKey(playlistId))
                                                       : settings.setStringList(signatureKey(playlistId), *it);
    if (!ok) log(QStringLiteral("Error saving cached track signatures: the settings store refused the write"));
}

void SorvanePlaylistService::addSignatures(const QString& playlistId, const QList<Track>& tracks) {
    QStringList& set = m_trackSignatures[playlistId];
    for (const Track& track : tracks)
        for (const QString& signature : extractSignatures(track))
            if (!set.contains(signature)) set.append(signature);
}

void SorvanePlaylistService::replaceSignatures(const QString& playlistId, const QList<Track>& tracks) {
    m_trackSignatures.remove(playlistId);
    if (tracks.isEmpty()) return;
    addSignatures(playlistId, tracks);
}

void SorvanePlaylistService::removeSignatures(const QString& playlistId, const QList<Track>& tracks) {
    auto it = m_trackSignatures.find(playlistId);
    if (it == m_trackSignatures.end()) return;
    for (const Track& track : tracks)
        for (const QString& signature : extractSignatures(track)) it->removeAll(signature);
}

void SorvanePlaylistService::applyLocalCover(SorvanePlaylist& playlist) const {
    const auto it = m_localCovers.constFind(playlist.id);
    if (it != m_localCovers.constEnd()) playlist.rawCoverUrl = *it;
}

void SorvanePlaylistService::applyLocalCovers(QList<SorvanePlaylist>& list) const {
    if (m_localCovers.isEmpty()) return;
    for (SorvanePlaylist& p : list) applyLocalCover(p);
}

void SorvanePlaylistService::setLocalCover(const QString& playlistId, const std::optional<QString>& path) {
    auto& settings = SettingsStore::instance();
    if (path) {
        m_localCovers.insert(playlistId, *path);
        settings.setString(localCoverKey(playlistId), *path);
    } else if (m_localCovers.remove(playlistId)) {
        settings.remove(localCoverKey(playlistId));
    }
}

// ---- requests

HttpHeaders SorvanePlaylistService::headers(const QUrl& url) const {
    HttpHeaders out{{"Accept", "application/json"}, {"Content-Type", "application/json"}};
    const auto& token = SorvaneAccountService::instance().token();
    if (token && SorvaneAccountService::mayCarryCredentials(HttpClientFactory::rewrite(url)))
        out.append({"Authorization", "Bearer " + token->toUtf8()});
    return out;
}

bool SorvanePlaylistService::hasToken() const { return SorvaneAccountService::instance().token().has_value(); }

QCoro::Task<HttpResponse> SorvanePlaylistService::send(QByteArray method, QUrl url, QByteArray body, int timeoutMs,
                                                       bool needsToken) {
    if (needsToken && !SorvaneAccountService::mayCarryCredentials(HttpClientFactory::rewrite(url))) {
        HttpResponse refused;
        refused.error = QNetworkReply::ProtocolUnknownError;
        refused.errorString = QStringLiteral("credentials are not sent over plain http to ") + url.host();
        co_return refused;
    }
    HttpRequestOptions options;
    options.method = std::move(method);
    options.headers = headers(url);
    options.body = std::move(body);
    options.timeoutMs = timeoutMs;
    co_return co_await httpRequest(m_client, std::move(url), std::move(options));
}

QUrl SorvanePlaylistService::playlistUrl(const QString& suffix, const QList<QPair<QString, QString>>& query) {
    return servicehttp::joinUrl(SorvaneApiConfig::playlistsUrl(), suffix, query);
}

// ---- init and lists

QCoro::Task<> SorvanePlaylistService::init() {
    QPointer<SorvanePlaylistService> self(this);
    loadTrackSignaturesFromStorage();
    loadOfflinePlaylistsFromStorage();
    if (SorvaneAccountService::instance().isAuthenticated()) {
        co_await fetchMyPlaylists();
        if (!self) co_return;
    }
    co_await fetchPublicPlaylists();
}

QCoro::Task<> SorvanePlaylistService::fetchPublicPlaylists() {
    QPointer<SorvanePlaylistService> self(this);
    Q_EMIT changed();
    QList<QPair<QString, QString>> query;
    query.append({QStringLiteral("sort"), QStringLiteral("popular")});
    query.append({QStringLiteral("limit"), QStringLiteral("20")});
    query.append({QStringLiteral("offset"), QStringLiteral("0")});
    const QUrl url = playlistUrl(QString(), query);
    const HttpResponse response = co_await send("GET", url, {}, kListTimeoutMs, false);
    if (!self) co_return;
    QString why;
    const std::optional<QJsonObject> reply = replyObject(response, &why);
    if (!reply) {
        log(QStringLiteral("fetchPublicPlaylists error: ") + why);
    } else if (response.status == 200 && succeeded(*reply) && reply->value(QStringLiteral("playlists")).isArray()) {
        m_publicPlaylists = readPlaylists(reply->value(QStringLiteral("playlists")).toArray());
        applyLocalCovers(m_publicPlaylists);
    }
    Q_EMIT changed();
}

QCoro::Task<QList<SorvanePlaylist>> SorvanePlaylistService::searchPlaylists(QString query) {
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty()) {
        m_searchResults.clear();
        Q_EMIT changed();
        co_return {};
    }
    QPointer<SorvanePlaylistService> self(this);
    Q_EMIT changed();
    QList<QPair<QString, QString>> items;
    items.append({QStringLiteral("search"), trimmed});
    items.append({QStringLiteral("limit"), QStringLiteral("30")});
    const QUrl url = playlistUrl(QString(), items);
    const HttpResponse response = co_await send("GET", url, {}, kSearchTimeoutMs, false);
    if (!self) co_return {};
    QString why;
    const std::optional<QJsonObject> reply = replyObject(response, &why);
    if (!reply) log(QStringLiteral("searchPlaylists error: ") + why);
    if (reply && response.status == 200 && succeeded(*reply) && reply->value(QStringLiteral("playlists")).isArray()) {
        m_searchResults = readPlaylists(reply->value(QStringLiteral("playlists")).toArray());
        applyLocalCovers(m_searchResults);
        Q_EMIT changed();
        QList<SorvanePlaylist> results = m_searchResults;
        co_return results;
    }
    Q_EMIT changed();
    co_return {};
}

QCoro::Task<std::optional<SorvanePlaylist>> SorvanePlaylistService::getPlaylistDetails(QString id) {
    if (const SorvanePlaylist* stored = findOffline(id)) co_return *stored;
    QPointer<SorvanePlaylistService> self(this);
    const HttpResponse response =
        co_await send("GET", playlistUrl(QLatin1Char('/') + servicehttp::pathSegment(id)), {}, kListTimeoutMs, false);
    if (!self) co_return std::nullopt;
    QString why;
    const std::optional<QJsonObject> reply = replyObject(response, &why);
    if (!reply) {
        log(QStringLiteral("getPlaylistDetails error: ") + why);
        co_return std::nullopt;
    }
    const QJsonValue value = reply->value(QStringLiteral("playlist"));
    if (response.status != 200 || !succeeded(*reply) || !value.isObject()) co_return std::nullopt;
    std::optional<SorvanePlaylist> playlist = SorvanePlaylist::fromJson(value.toObject());
    if (!playlist) {
        log(QStringLiteral("getPlaylistDetails error: the playlist has members of the wrong type"));
        co_return std::nullopt;
    }
    applyLocalCover(*playlist);
    replaceLoaded(*playlist);
    // The reply is the playlist as it is now: its tracks replace the set. A reply without tracks keeps the
    // set unless the playlist says it is empty.
    if (!playlist->tracks.isEmpty() || playlist->trackCount == 0) {
        replaceSignatures(id, playlist->tracks);
        saveTrackSignatures(id);
    }
    Q_EMIT changed();
    co_return playlist;
}

QCoro::Task<> SorvanePlaylistService::fetchMyPlaylists() {
    if (!hasToken()) co_return;
    QPointer<SorvanePlaylistService> self(this);
    setError(std::nullopt);
    Q_EMIT changed();
    const HttpResponse response = co_await send("GET", playlistUrl(QStringLiteral("/my")), {}, kListTimeoutMs, true);
    if (!self) co_return;
    QString why;
    // A refusal by status sets nothing; no answer or an unreadable one is a failure to load.
    const std::optional<QJsonObject> reply =
        response.status == 0 || response.status == 200 ? replyObject(response, &why) : std::optional<QJsonObject>(QJsonObject());
    if (!reply) {
        log(QStringLiteral("fetchMyPlaylists error: ") + why);
        setError(QStringLiteral("Не удалось загрузить плейлисты"));
    } else if (response.status == 200 && succeeded(*reply) && reply->value(QStringLiteral("playlists")).isArray()) {
        m_myPlaylists = readPlaylists(reply->value(QStringLiteral("playlists")).toArray());
        applyLocalCovers(m_myPlaylists);
        // Sets of server playlists the account no longer has (deleted elsewhere, another account) go.
        QSet<QString> listed;
        for (const SorvanePlaylist& p : m_myPlaylists) listed.insert(p.id);
        const QStringList known = m_trackSignatures.keys();
        for (const QString& id : known) {
            if (listed.contains(id) || findOffline(id)) continue;
            m_trackSignatures.remove(id);
            saveTrackSignatures(id);
        }
        QStringList detailsToLoad;
        for (const SorvanePlaylist& p : m_myPlaylists) {
            if (!p.tracks.isEmpty()) {
                replaceSignatures(p.id, p.tracks);
                saveTrackSignatures(p.id);
            } else if (p.trackCount > 0) {
                detailsToLoad << p.id;
            } else {
                m_trackSignatures.remove(p.id);
                saveTrackSignatures(p.id);
            }
        }
        for (const QString& id : detailsToLoad) getPlaylistDetails(id);  // runs on by itself
    }
    Q_EMIT changed();
}

// ---- create, edit, delete

QCoro::Task<std::optional<SorvanePlaylist>> SorvanePlaylistService::createPlaylist(QString title,
                                                                                   std::optional<QString> description,
                                                                                   std::optional<QString> coverUrl,
                                                                                   bool isPublic) {
    if (!hasToken()) co_return std::nullopt;
    QPointer<SorvanePlaylistService> self(this);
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
    const std::optional<QJsonObject> reply = replyObject(response, &why);
    if (!reply) {
        log(QStringLiteral("createPlaylist error: ") + why);
        setError(QStringLiteral("Ошибка соединения с сервером"));
    } else if (response.status == 201) {
        const QJsonValue value = reply->value(QStringLiteral("playlist"));
        if (succeeded(*reply) && value.isObject()) {
            if (std::optional<SorvanePlaylist> created = SorvanePlaylist::fromJson(value.toObject())) {
                if (localCover) setLocalCover(created->id, localCover);
                applyLocalCover(*created);
                m_myPlaylists.prepend(*created);
                if (created->isPublic) m_publicPlaylists.prepend(*created);
                Q_EMIT changed();
                co_return created;
            }
            log(QStringLiteral("createPlaylist error: the playlist has members of the wrong type"));
            setError(QStringLiteral("Ошибка соединения с сервером"));
        }
    } else {
        const QJsonValue error = reply->value(QStringLiteral("error"));
        setError(error.isString() ? error.toString() : QStringLiteral("Ошибка создания плейлиста"));
    }
    Q_EMIT changed();
    co_return std::nullopt;
}

QCoro::Task<SorvanePlaylist> SorvanePlaylistService::createOfflinePlaylist(QString title,
                                                                           std::optional<QString> description,
                                                                           std::optional<QString> coverUrl,
                                                                           QList<Track> initialTracks) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    SorvanePlaylist playlist;
    playlist.id = QStringLiteral("offline_%1_%2").arg(now.toMSecsSinceEpoch()).arg(titleHash(title));
    // Two playlists of one title made in the same millisecond still get ids of their own.
    while (findOffline(playlist.id)) playlist.id += QLatin1Char('1');
    playlist.title = title;
    playlist.description = description.value_or(QString(""));
    playlist.rawCoverUrl = coverUrl.value_or(QString());
    playlist.isPublic = false;
    playlist.isOfflineOnly = true;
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
    if (!initialTracks.isEmpty()) {
        replaceSignatures(playlist.id, initialTracks);
        saveTrackSignatures(playlist.id);
    }
    saveOfflinePlaylistsToStorage();
    Q_EMIT changed();
    co_return playlist;
}

QCoro::Task<bool> SorvanePlaylistService::updatePlaylist(QString id, std::optional<QString> coverUrl,
                                                         std::optional<QString> title,
                                                         std::optional<QString> description,
                                                         std::optional<bool> isPublic) {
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
    QJsonObject body;
    if (title) body.insert(QStringLiteral("title"), *title);
    if (description) body.insert(QStringLiteral("description"), *description);
    if (coverUrl) body.insert(QStringLiteral("coverUrl"), *coverUrl);
    if (isPublic) body.insert(QStringLiteral("isPublic"), *isPublic);
    if (body.isEmpty() && localCover) {
        // Only a picked file changed: nothing for the server.
        setLocalCover(id, localCover);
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
    if (response.status == 0) log(QStringLiteral("updatePlaylist error: ") + servicehttp::describeFailure(response));
    if (response.status != 200) co_return false;
    // A new address replaces a picked file; a picked file replaces the address here only.
    if (localCover) setLocalCover(id, localCover);
    else if (coverUrl) setLocalCover(id, std::nullopt);
    co_await fetchMyPlaylists();
    co_return true;
}

QCoro::Task<bool> SorvanePlaylistService::deletePlaylist(QString id) {
    if (findOffline(id)) {
        m_offlinePlaylists.removeIf([&id](const SorvanePlaylist& p) { return p.id == id; });
        saveOfflinePlaylistsToStorage();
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
    if (response.status != 200) co_return false;
    m_myPlaylists.removeIf([&id](const SorvanePlaylist& p) { return p.id == id; });
    m_publicPlaylists.removeIf([&id](const SorvanePlaylist& p) { return p.id == id; });
    m_trackSignatures.remove(id);
    saveTrackSignatures(id);
    setLocalCover(id, std::nullopt);
    Q_EMIT changed();
    co_return true;
}

QCoro::Task<std::optional<SorvanePlaylist>> SorvanePlaylistService::publishPlaylistToSorvane(
    QString title, std::optional<QString> description, std::optional<QString> coverUrl, QList<Track> tracks) {
    if (!hasToken()) {
        setError(pick("Необходима авторизация для публикации в Sorvane", "Authentication required to publish to Sorvane"));
        co_return std::nullopt;
    }
    QList<Track> kept;
    for (const Track& track : tracks)
        if (!isLocalFile(track)) kept.append(track);
    if (kept.isEmpty()) {
        setError(pick("В плейлисте нет треков со стриминговых площадок", "No streaming platform tracks to publish"));
        co_return std::nullopt;
    }
    QPointer<SorvanePlaylistService> self(this);
    std::optional<SorvanePlaylist> created = co_await createPlaylist(title, description, coverUrl, true);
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
    if (tracks.isEmpty()) co_return false;
    if (SorvanePlaylist* stored = findOffline(playlistId)) {
        QList<Track> merged = stored->tracks;
        QList<Track> added;
        for (const Track& track : tracks) {
            const bool present = std::any_of(merged.cbegin(), merged.cend(), [&track](const Track& t) {
                return (!track.id.isEmpty() && t.id == track.id) ||
                       (!track.sourceId.isEmpty() && t.sourceId == track.sourceId && t.source == track.source);
            });
            if (present) continue;
            merged.append(track);
            added.append(track);
        }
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
    for (const Track& track : tracks) {
        if (!isLocalFile(track)) continue;
        setError(pick("Локальные треки с ПК нельзя добавлять в онлайн плейлисты. Используйте Оффлайн-плейлисты.",
                      "Local PC tracks cannot be added to online playlists. Please use Offline Playlists."));
        log(QStringLiteral("Rejecting local track in online playlist: ") + track.title);
        co_return false;
    }
    QPointer<SorvanePlaylistService> self(this);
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
    addSignatures(playlistId, tracks);
    saveTrackSignatures(playlistId);
    OfflineManager& downloads = offline();
    if (downloads.autoDownloadPlaylists()) {
        for (const Track& track : tracks)
            if (!downloads.isDownloaded(track.id) && !downloads.isDownloading(track.id))
                downloads.downloadTrack(track);  // runs on by itself
    }
    co_await getPlaylistDetails(playlistId);
    if (!self) co_return true;
    co_await fetchMyPlaylists();
    if (!self) co_return true;
    Q_EMIT changed();
    co_return true;
}

namespace {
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
        for (const Track& t : stored->tracks) (matchesForRemoval(t, track) ? removed : remaining).append(t);
        SorvanePlaylist::Changes changes;
        changes.trackCount = remaining.size();
        changes.tracks = remaining;
        *stored = stored->copyWith(changes);
        saveOfflinePlaylistsToStorage();
        // The set follows the tracks that are left, so a removed track is no longer reported.
        if (m_trackSignatures.contains(playlistId)) {
            replaceSignatures(playlistId, remaining);
            saveTrackSignatures(playlistId);
        }
        Q_EMIT changed();
        co_return true;
    }
    if (!hasToken()) co_return false;
    const std::optional<Track> matched = cachedMatch(playlistId, track);
    QString key;
    if (matched && !matched->id.isEmpty()) key = matched->id;
    else key = !track.id.isEmpty() ? track.id : track.sourceId;
    QPointer<SorvanePlaylistService> self(this);
    // One path segment: what a segment may hold (the colon among it) stays as it is.
    const QByteArray segmentChars = QByteArrayLiteral(":@!$&'()*+,;=");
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
    const auto it = m_trackSignatures.constFind(playlistId);
    if (it == m_trackSignatures.constEnd() || it->isEmpty()) return false;
    for (const QString& signature : extractSignatures(track))
        if (it->contains(signature)) return true;
    return false;
}

bool SorvanePlaylistService::isTrackInAnyPlaylist(const Track& track) const {
    for (const auto* list : {&m_offlinePlaylists, &m_myPlaylists})
        for (const SorvanePlaylist& p : *list)
            if (p.containsTrack(track)) return true;
    const QStringList signatures = extractSignatures(track);
    for (auto it = m_trackSignatures.cbegin(); it != m_trackSignatures.cend(); ++it)
        for (const QString& signature : signatures)
            if (it->contains(signature)) return true;
    return false;
}

bool SorvanePlaylistService::isInPlaylist(const QString& playlistId, const QVariant& track) const {
    const std::optional<Track> t = trackFromValue(track);
    return t && isTrackInPlaylist(playlistId, *t);
}

bool SorvanePlaylistService::isInAnyPlaylist(const QVariant& track) const {
    const std::optional<Track> t = trackFromValue(track);
    return t && isTrackInAnyPlaylist(*t);
}

// ---- audio storage

namespace {
std::optional<QString> sha256OfFile(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}
}  // namespace

QCoro::Task<std::optional<QString>> SorvanePlaylistService::calculateFileSha256(QString filePath) {
    // Large files are read on a worker so the interface keeps drawing.
    QFuture<std::optional<QString>> future = QtConcurrent::run(&sha256OfFile, filePath);
    std::optional<QString> digest = co_await future;
    co_return digest;
}

QCoro::Task<StorageCheckResult> SorvanePlaylistService::checkStorageHashes(QStringList hashes) {
    QStringList sent;
    for (const QString& hash : hashes)
        if (!hash.trimmed().isEmpty()) sent << hash;
    StorageCheckResult result;
    if (sent.isEmpty()) co_return result;
    QPointer<SorvanePlaylistService> self(this);
    QJsonObject body;
    body.insert(QStringLiteral("hashes"), QJsonArray::fromStringList(sent));
    const QUrl url = servicehttp::joinUrl(SorvaneApiConfig::storageUrl(), QStringLiteral("/check"));
    const HttpResponse response =
        co_await send("POST", url, QJsonDocument(body).toJson(QJsonDocument::Compact), kStorageCheckTimeoutMs, false);
    if (!self) co_return result;
    QString why;
    const std::optional<QJsonObject> reply = response.status == 200 ? replyObject(response, &why) : std::nullopt;
    if (response.status != 200 || !reply) {
        log(QStringLiteral("checkStorageHashes error: ") +
            (response.status == 200 ? why : servicehttp::describeFailure(response)));
        for (const QString& hash : sent) result.missing.insert(hash);
        co_return result;
    }
    const auto text = [](const QJsonValue& v) {
        return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble()) : v.toVariant().toString();
    };
    for (const QJsonValue& v : reply->value(QStringLiteral("existing")).toArray()) result.existing.insert(text(v));
    for (const QJsonValue& v : reply->value(QStringLiteral("missing")).toArray()) result.missing.insert(text(v));
    co_return result;
}

QCoro::Task<std::optional<QString>> SorvanePlaylistService::uploadLocalAudioFile(QString filePath, QString hash,
                                                                                 std::function<void(double)> onProgress) {
    const auto& token = SorvaneAccountService::instance().token();
    if (!token) co_return std::nullopt;
    const QUrl url = servicehttp::joinUrl(SorvaneApiConfig::storageUrl(), QStringLiteral("/upload"));
    if (!SorvaneAccountService::mayCarryCredentials(HttpClientFactory::rewrite(url))) {
        log(QStringLiteral("uploadLocalAudioFile error: credentials are not sent over plain http"));
        co_return std::nullopt;
    }
    MultipartUpload upload;
    upload.fields.append({QByteArrayLiteral("hash"), hash.toUtf8()});
    upload.fileField = QByteArrayLiteral("file");
    upload.filePath = filePath;
    upload.fileName = QFileInfo(filePath).fileName();
    upload.headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token->toUtf8()});
    upload.headTimeoutMs = kUploadTimeoutMs;
    if (onProgress)
        upload.onProgress = [onProgress](qint64 sent, qint64 total) { onProgress(double(sent) / double(total)); };
    QPointer<SorvanePlaylistService> self(this);
    const HttpResponse response = co_await postMultipart(m_client, url, std::move(upload));
    if (!self) co_return std::nullopt;
    if (response.status == 0) {
        log(QStringLiteral("uploadLocalAudioFile error: ") + servicehttp::describeFailure(response));
        co_return std::nullopt;
    }
    if (response.status != 200 && response.status != 201) {
        log(QStringLiteral("upload failed: %1 ").arg(response.status) + QString::fromUtf8(response.body.left(2000)));
        co_return std::nullopt;
    }
    QString why;
    const std::optional<QJsonObject> reply = parseJsonObject(response.body, &why);
    if (!reply) {
        log(QStringLiteral("uploadLocalAudioFile error: ") + why);
        co_return std::nullopt;
    }
    const QJsonValue replyHash = reply->value(QStringLiteral("hash"));
    const QString digest = replyHash.isString() && !replyHash.toString().isEmpty() ? replyHash.toString() : hash;
    co_return SorvaneApiConfig::audioBaseUrl() + QLatin1Char('/') + digest;
}

QCoro::Task<bool> SorvanePlaylistService::uploadAndAddTracksToPlaylist(QString playlistId, QList<Track> tracks,
                                                                       ProgressCallback onProgress) {
    if (tracks.isEmpty()) co_return false;
    if (findOffline(playlistId)) co_return co_await addTracksToPlaylist(playlistId, tracks, onProgress);
    if (!hasToken()) co_return false;
    QPointer<SorvanePlaylistService> self(this);
    const auto report = [&onProgress](const QString& status, double fraction) {
        if (onProgress) onProgress(status, fraction);
    };

    // The files are hashed first, so that the storage is asked once about all of them.
    QList<int> localAt;
    QHash<int, QString> digests;
    for (int i = 0; i < tracks.size(); ++i)
        if (isLocalFile(tracks[i])) localAt << i;
    for (int n = 0; n < localAt.size(); ++n) {
        const int i = localAt[n];
        report(QStringLiteral("Анализ треков..."), 0.05 + 0.1 * n / localAt.size());
        const std::optional<QString> digest = co_await calculateFileSha256(tracks[i].sourceId);
        if (!self) co_return false;
        if (!digest) {
            setError(pick("Не удалось прочитать файл: ", "Could not read the file: ") + QFileInfo(tracks[i].sourceId).fileName());
            co_return false;
        }
        digests.insert(i, *digest);
    }
    QHash<int, QString> cloudUrls;
    if (!localAt.isEmpty()) {
        const StorageCheckResult check = co_await checkStorageHashes(digests.values());
        if (!self) co_return false;
        // What the storage already holds is not sent again.
        for (int n = 0; n < localAt.size(); ++n) {
            const int i = localAt[n];
            const QString digest = digests.value(i);
            if (check.existing.contains(digest)) {
                cloudUrls.insert(i, SorvaneApiConfig::audioBaseUrl() + QLatin1Char('/') + digest);
                continue;
            }
            const double from = 0.15 + 0.75 * n / localAt.size();
            const double span = 0.75 / localAt.size();
            const QString status = QStringLiteral("Загрузка ") + QString::number(n + 1) + QLatin1Char('/') +
                                   QString::number(localAt.size()) + QStringLiteral(": ") + tracks[i].title;
            report(status, from);
            const std::optional<QString> url = co_await uploadLocalAudioFile(
                tracks[i].sourceId, digest, [&](double share) { report(status, from + span * share); });
            if (!self) co_return false;
            if (!url) {
                // Nothing reaches the playlist: files already sent stay in the storage, unreferenced.
                setError(pick("Не удалось загрузить файл: ", "Could not upload the file: ") + QFileInfo(tracks[i].sourceId).fileName());
                co_return false;
            }
            cloudUrls.insert(i, *url);
        }
    }
    QList<Track> sent;
    for (int i = 0; i < tracks.size(); ++i)
        sent << (cloudUrls.contains(i) ? cloudCopy(tracks[i], digests.value(i), cloudUrls.value(i)) : tracks[i]);
    if (localAt.isEmpty() || !onProgress) co_return co_await addTracksToPlaylist(playlistId, sent, onProgress);
    // The saving steps follow the uploads in the last tenth.
    ProgressCallback tail = [onProgress](const QString& status, double fraction) {
        onProgress(status, 0.9 + 0.1 * fraction);
    };
    co_return co_await addTracksToPlaylist(playlistId, sent, tail);
}

}  // namespace sorvane
