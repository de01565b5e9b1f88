#include "core/storage/offline_manager.h"

#include "core/platform/app_paths.h"
#include "core/platform/json_file.h"
#include "core/platform/service_instance.h"
#include "core/platform/settings_store.h"
#include "core/platform/web_address.h"
#include "core/storage/offline_files.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace sorvane {

using namespace offline_files;

OfflineManager::OfflineManager(QObject* parent) : ObservableService(parent) {}

OfflineManager::~OfflineManager()
{
    for (DownloadTask& task : m_queue)
        task.cancelToken->cancel();
}

OfflineManager& OfflineManager::instance()
{
    return ServiceInstance<OfflineManager>::get([] { return new OfflineManager(); });
}

void OfflineManager::resetInstance()
{
    ServiceInstance<OfflineManager>::reset();
}

QString OfflineManager::fileSafeId(const QString& id)
{
    QString out;
    out.reserve(id.size());
    for (const QChar c : id.trimmed()) {
        const bool keep = (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('-')
            || c == QLatin1Char('_') || c == QLatin1Char('.');
        out.append(keep ? c : QLatin1Char('_'));
    }
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    return out.left(150);
}

QString OfflineManager::defaultFolder() const
{
    return QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("offline_tracks"));
}

QCoro::Task<> OfflineManager::init()
{
    if (m_initialized)
        co_return;
    try {
        loadSettings();
        auto& settings = SettingsStore::instance();
        const QString custom =
            settings.getString(settings.keyWithLegacyFallback(QLatin1String(kCustomPathKey))).value_or(QString()).trimmed();
        m_folder = custom.isEmpty() ? defaultFolder() : custom;
        if (!QDir().mkpath(m_folder))
            throw std::runtime_error("cannot create the download folder " + m_folder.toStdString());
        loadManifest();
        m_initialized = true;
    } catch (const std::exception& e) {
        qDebug().noquote() << "[OfflineManager] Failed to init: " + QString::fromUtf8(e.what());
    }
    Q_EMIT changed();
}

void OfflineManager::loadSettings()
{
    auto& settings = SettingsStore::instance();
    auto flag = [&settings](const char* key) {
        return settings.getBool(settings.keyWithLegacyFallback(QLatin1String(key))).value_or(false);
    };
    m_autoLikes = flag(kAutoLikesKey);
    m_autoPlaylists = flag(kAutoPlaylistsKey);
    m_autoOnPlay = flag(kAutoOnPlayKey);
    m_autoCache = flag(kAutoCacheKey);
}

QString OfflineManager::pathInFolder(const QString& name) const
{
    // Only plain names are kept in the manifest; anything with a separator could leave the folder.
    if (m_folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return QDir(m_folder).filePath(name);
}

bool OfflineManager::isDownloaded(const QString& id) const
{
    if (id.isEmpty())
        return false;
    return findEntry(id) != nullptr || !legacyAudioFile(id).isEmpty();
}

bool OfflineManager::isDownloading(const QString& id) const
{
    return m_inProgress.contains(id) || m_inProgress.contains(fileSafeId(id));
}

double OfflineManager::getDownloadProgress(const QString& id) const
{
    if (!isDownloading(id))
        return 0;
    return m_progress.value(fileSafeId(id), m_progress.value(id, 0));
}

QString OfflineManager::offlineFilePath(const QString& id) const
{
    if (const Entry* entry = findEntry(id)) {
        const QString path = pathInFolder(entry->file);
        if (QFileInfo::exists(path))
            return path;
    }
    return legacyAudioFile(id);
}

QList<Track> OfflineManager::downloadedTracks() const
{
    QList<Track> out;
    out.reserve(m_manifest.size());
    for (const Entry& entry : m_manifest)
        out.append(entry.track);
    return out;
}

qint64 OfflineManager::totalBytes() const
{
    return bytesInFolder(m_folder);
}

qint64 OfflineManager::bytesInFolder(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    qint64 total = 0;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        total += info.size();
    return total;
}

bool OfflineManager::setCustomDownloadsPath(const QString& path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QString previous = m_folder;
    const QList<Entry> previousManifest = m_manifest;
    try {
        const QString absolute = QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
        if (!QDir().mkpath(absolute))
            throw std::runtime_error("cannot create " + absolute.toStdString());
        m_folder = absolute;
        if (!SettingsStore::instance().setString(QLatin1String(kCustomPathKey), absolute))
            throw std::runtime_error("the settings file could not be written");
        loadManifest();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[OfflineManager] setCustomDownloadsPath error: " + QString::fromUtf8(e.what());
        m_folder = previous;
        m_manifest = previousManifest;
        return false;
    }
    Q_EMIT changed();
    return true;
}

void OfflineManager::setAutoFlag(bool& flag, const char* key, bool value)
{
    flag = value;
    Q_EMIT changed();
    SettingsStore::instance().setBool(QLatin1String(key), value);
}

void OfflineManager::setAutoDownloadLikes(bool value) { setAutoFlag(m_autoLikes, kAutoLikesKey, value); }

void OfflineManager::setAutoDownloadPlaylists(bool value) { setAutoFlag(m_autoPlaylists, kAutoPlaylistsKey, value); }

void OfflineManager::setAutoDownloadOnPlay(bool value) { setAutoFlag(m_autoOnPlay, kAutoOnPlayKey, value); }

void OfflineManager::setAutoCacheEnabled(bool value) { setAutoFlag(m_autoCache, kAutoCacheKey, value); }

QCoro::Task<QString> OfflineManager::downloadArtwork(const Track& track, const QString& baseName)
{
    const QString local = track.extra.value(QStringLiteral("localArtworkPath")).toString();
    const QString target = pathInFolder(baseName + QStringLiteral(".jpg"));
    if (target.isEmpty())
        co_return QString();
    if (!local.isEmpty() && QFileInfo(local).isFile()) {
        QFile::remove(target);
        co_return QFile::copy(local, target) ? QFileInfo(target).fileName() : QString();
    }
    const QUrl url(track.highResArtworkUrl());
    if (!isWebAddress(url))
        co_return QString();
    if (!m_client)
        m_client = HttpClientFactory::create(this);
    HttpRequestOptions options;
    options.timeoutMs = 15000;
    options.maxBodyBytes = httplimits::kImage;
    auto call = httpRequest(m_client, url, options);
    const HttpResponse response = co_await std::move(call);
    if (!response.ok() || response.body.isEmpty() || !writeFileAtomically(target, response.body))
        co_return QString();
    co_return QFileInfo(target).fileName();
}

QCoro::Task<bool> OfflineManager::downloadTrack(Track track, QString streamUrl, HttpHeaders headers)
{
    const QString safe = fileSafeId(track.id);
    if (safe.isEmpty() || isDownloaded(track.id) || isDownloading(track.id))
        co_return false;
    if (m_folder.isEmpty()) {
        m_folder = defaultFolder();
        QDir().mkpath(m_folder);
    }

    m_inProgress.insert(safe);
    m_progress.insert(safe, 0);
    std::shared_ptr<DownloadCancelToken> token;
    if (DownloadTask* task = findTask(safe) ? findTask(safe) : findTask(track.id)) {
        task->status = DownloadTaskStatus::downloading;
        task->progress = 0;
        task->error.clear();
        task->track = track;
        if (task->cancelToken->isCancelled())
            task->cancelToken = std::make_shared<DownloadCancelToken>();
        token = task->cancelToken;
    } else {
        DownloadTask fresh;
        fresh.track = track;
        fresh.trackId = safe;
        fresh.status = DownloadTaskStatus::downloading;
        token = fresh.cancelToken;
        m_queue.prepend(fresh);
    }
    Q_EMIT changed();

    // This run's own task: a retry may have replaced it by a new task for the same track, which a
    // late end of this run must leave alone.
    auto ownTask = [this, token]() -> DownloadTask* {
        for (DownloadTask& task : m_queue)
            if (task.cancelToken == token)
                return &task;
        return nullptr;
    };
    auto superseded = [this, &ownTask, &safe]() {
        const DownloadTask* other = ownTask() ? nullptr : findTask(safe);
        return other && (other->status == DownloadTaskStatus::queued || other->status == DownloadTaskStatus::downloading);
    };

    const QString folder = m_folder;
    QString partPath;
    QString finalPath;
    auto fail = [&](const QString& error, bool cancelled) {
        if (superseded()) {
            qDebug().noquote() << "[OfflineManager] Download failed for " + track.id + ": " + error;
            return;
        }
        if (!partPath.isEmpty())
            QFile::remove(partPath);
        m_inProgress.remove(safe);
        m_progress.remove(safe);
        if (DownloadTask* task = ownTask()) {
            if (cancelled || task->cancelToken->isCancelled()) {
                task->status = DownloadTaskStatus::cancelled;
            } else {
                task->status = DownloadTaskStatus::failed;
                task->error = error;
            }
        }
        qDebug().noquote() << "[OfflineManager] Download failed for " + track.id + ": " + error;
        Q_EMIT changed();
    };

    OfflineStream stream{streamUrl, headers};
    if (stream.url.isEmpty()) {
        if (!m_resolver) {
            fail(QStringLiteral("no stream resolver"), false);
            co_return false;
        }
        std::optional<OfflineStream> resolved;
        try {
            resolved = co_await m_resolver->resolveForDownload(track);
        } catch (const std::exception& e) {
            fail(QString::fromUtf8(e.what()), false);
            co_return false;
        }
        if (token->isCancelled()) {
            fail(QStringLiteral("cancelled"), true);
            co_return false;
        }
        if (!resolved || resolved->url.isEmpty()) {
            fail(QStringLiteral("no stream"), false);
            co_return false;
        }
        stream = *resolved;
    }
    const QUrl url(stream.url);
    if (!isWebAddress(url)) {
        fail(QStringLiteral("not a web address"), false);
        co_return false;
    }
    if (token->isCancelled()) {
        fail(QStringLiteral("cancelled"), true);
        co_return false;
    }
    setProgress(safe, 0.2);

    partPath = QDir(folder).filePath(safe + QStringLiteral(".part"));
    TransferResult result = co_await transfer(url, stream.headers, partPath, safe, token);
    if (!result.ok) {
        fail(result.error, result.cancelled);
        co_return false;
    }
    // Only audio counts as downloaded: a playlist is fetched segment by segment, anything else fails.
    Sniffed what = sniff(readHead(partPath, 512));
    if (what.payload == Payload::Playlist || (what.payload == Payload::Unknown && isPlaylistType(mediaType(result.contentType)))) {
        result = co_await transferHls(result.finalUrl.isValid() ? result.finalUrl : url, stream.headers, partPath, safe, token);
        if (!result.ok) {
            fail(result.error, result.cancelled);
            co_return false;
        }
        what = sniff(readHead(partPath, 512));
    }
    if (what.payload == Payload::Page || what.payload == Payload::Playlist) {
        fail(what.payload == Payload::Page ? QStringLiteral("the answer is a web page, not audio")
                                           : QStringLiteral("the HLS playlist holds no audio"),
             false);
        co_return false;
    }
    if (what.payload == Payload::Json) {
        fail(QStringLiteral("the answer is JSON, not audio"), false);
        co_return false;
    }
    if (what.payload == Payload::Unknown && isPageOrDataType(mediaType(result.contentType))) {
        fail(QStringLiteral("the answer is %1, not audio").arg(mediaType(result.contentType)), false);
        co_return false;
    }
    if (m_folder != folder) {
        fail(QStringLiteral("the download folder changed"), false);
        co_return false;
    }

    const QString fileName =
        safe + QLatin1Char('.') + (what.extension.isEmpty() ? extensionFor(result.contentType, url) : what.extension);
    finalPath = QDir(folder).filePath(fileName);
    QFile::remove(finalPath);
    if (!QFile::rename(partPath, finalPath)) {
        fail(QStringLiteral("cannot store ") + finalPath, false);
        co_return false;
    }
    partPath.clear();
    setProgress(safe, 0.94);

    const QString artwork = co_await downloadArtwork(track, safe);
    if (token->isCancelled() || m_folder != folder) {
        QFile::remove(finalPath);
        if (!artwork.isEmpty())
            QFile::remove(QDir(folder).filePath(artwork));
        fail(QStringLiteral("cancelled"), token->isCancelled());
        co_return false;
    }

    Entry entry;
    entry.id = track.id;
    entry.file = fileName;
    entry.artwork = artwork;
    entry.size = QFileInfo(finalPath).size();
    entry.addedAt = QDateTime::currentDateTimeUtc();
    entry.track = track;
    if (!artwork.isEmpty())
        entry.track.extra.insert(QStringLiteral("localArtworkPath"), QDir(folder).filePath(artwork));
    m_manifest.removeIf([&track](const Entry& e) { return e.id == track.id; });
    m_manifest.append(entry);
    saveManifest();

    m_inProgress.remove(safe);
    m_progress.remove(safe);
    if (DownloadTask* task = ownTask()) {
        task->progress = 1;
        task->status = DownloadTaskStatus::completed;
    }
    Q_EMIT changed();
    co_return true;
}

QCoro::Task<bool> OfflineManager::deleteTrack(QString id)
{
    bool ok = true;
    const Entry* found = findEntry(id);
    QStringList files;
    if (found) {
        files << pathInFolder(found->file) << pathInFolder(found->artwork);
        const QString entryId = found->id;
        m_manifest.removeIf([&entryId](const Entry& e) { return e.id == entryId; });
        ok = saveManifest();
    }
    const QString legacy = legacyAudioFile(id);
    if (!legacy.isEmpty())
        files << legacy;
    for (const QString& path : std::as_const(files)) {
        if (!path.isEmpty() && !QFile::remove(path) && QFileInfo::exists(path)) {
            qDebug().noquote() << "[OfflineManager] Could not delete " + path;
            ok = false;
        }
    }
    Q_EMIT changed();
    co_return ok;
}

QCoro::Task<bool> OfflineManager::clearAll()
{
    bool ok = true;
    try {
        const QList<Entry> entries = m_manifest;
        QStringList kept;
        for (const Entry& entry : entries) {
            if (!co_await deleteTrack(entry.id))
                kept << entry.id;
        }
        m_manifest.clear();
        if (!saveManifest() && !m_folder.isEmpty())
            throw std::runtime_error("the manifest could not be written");
        if (!kept.isEmpty())
            throw std::runtime_error("files of " + std::to_string(kept.size()) + " tracks could not be deleted");
    } catch (const std::exception& e) {
        qDebug().noquote() << "[OfflineManager] Clear all error: " + QString::fromUtf8(e.what());
        ok = false;
    }
    Q_EMIT changed();
    co_return ok;
}

}  // namespace sorvane
