// The playlist service: the cloud API (requests, lists, uploads of local audio).
#include "core/cloud_playlists/sorvane_playlist_service.h"

#include "core/account/sorvane_account_service.h"
#include "core/service_http/service_http.h"
#include "core/cloud_playlists/playlist_service_rules.h"
#include "core/platform/http_client.h"
#include "core/platform/multipart_upload.h"
#include "core/server_api/sorvane_api_config.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>
#include <QtConcurrent>

namespace sorvane {

using namespace playlist_service;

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
