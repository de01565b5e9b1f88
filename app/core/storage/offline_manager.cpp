#include "core/storage/offline_manager.h"

#include "core/platform/app_paths.h"
#include "core/platform/json_file.h"
#include "core/platform/log.h"
#include "core/platform/service_instance.h"
#include "core/platform/settings_store.h"
#include "core/platform/web_address.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

namespace sorvane {

namespace {

constexpr int kManifestVersion = 1;
const QString kManifestName = QStringLiteral("manifest.json");
const QStringList kAudioExtensions{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("opus"),
                                   QStringLiteral("ogg"), QStringLiteral("webm"), QStringLiteral("flac"),
                                   QStringLiteral("wav"), QStringLiteral("aac")};
const QStringList kLegacyPrefixes{QStringLiteral("sc:"), QStringLiteral("ym:"), QStringLiteral("sp:")};

QString extensionFor(const QString& contentType, const QUrl& url)
{
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    if (type == QLatin1String("audio/mpeg") || type == QLatin1String("audio/mp3"))
        return QStringLiteral("mp3");
    if (type == QLatin1String("audio/mp4") || type == QLatin1String("audio/x-m4a") || type == QLatin1String("audio/aac"))
        return QStringLiteral("m4a");
    if (type == QLatin1String("audio/ogg") || type == QLatin1String("audio/opus"))
        return QStringLiteral("opus");
    if (type == QLatin1String("audio/webm") || type == QLatin1String("video/webm"))
        return QStringLiteral("webm");
    if (type == QLatin1String("audio/flac") || type == QLatin1String("audio/x-flac"))
        return QStringLiteral("flac");
    if (type == QLatin1String("audio/wav") || type == QLatin1String("audio/x-wav") || type == QLatin1String("audio/wave"))
        return QStringLiteral("wav");
    const QString suffix = QFileInfo(url.path()).suffix().toLower();
    if (kAudioExtensions.contains(suffix))
        return suffix;
    return QStringLiteral("mp3");
}

// What the first bytes of a download are.
enum class Payload { Audio, Playlist, Page, Json, Unknown };

struct Sniffed {
    Payload payload = Payload::Unknown;
    QString extension;  // the container, for Audio
};

Sniffed sniff(const QByteArray& head)
{
    auto starts = [&head](const char* magic, int at = 0) {
        const QByteArray m(magic);
        return head.size() >= at + m.size() && head.mid(at, m.size()) == m;
    };
    QByteArray text = head.left(64);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.mid(3);
    text = text.trimmed();
    if (text.startsWith("#EXTM3U"))
        return {Payload::Playlist, {}};
    const QByteArray lower = text.toLower();
    if (lower.startsWith("<!doctype") || lower.startsWith("<html") || lower.startsWith("<?xml") || lower.startsWith("<head")
        || lower.startsWith("<body"))
        return {Payload::Page, {}};
    if (text.startsWith('{') || text.startsWith('['))
        return {Payload::Json, {}};
    if (starts("ID3"))
        return {Payload::Audio, QStringLiteral("mp3")};
    if (starts("OggS"))
        return {Payload::Audio, QStringLiteral("opus")};
    if (starts("fLaC"))
        return {Payload::Audio, QStringLiteral("flac")};
    if (starts("RIFF") && starts("WAVE", 8))
        return {Payload::Audio, QStringLiteral("wav")};
    if (starts("ftyp", 4))
        return {Payload::Audio, QStringLiteral("m4a")};
    if (starts("\x1A\x45\xDF\xA3"))
        return {Payload::Audio, QStringLiteral("webm")};
    if (head.size() >= 2 && static_cast<uchar>(head[0]) == 0xFF && (static_cast<uchar>(head[1]) & 0xF6) == 0xF0)
        return {Payload::Audio, QStringLiteral("aac")};  // ADTS
    if (head.size() >= 2 && static_cast<uchar>(head[0]) == 0xFF && (static_cast<uchar>(head[1]) & 0xE0) == 0xE0)
        return {Payload::Audio, QStringLiteral("mp3")};  // an MPEG audio frame
    if (head.size() >= 189 && head[0] == 0x47 && head[188] == 0x47)
        return {Payload::Audio, QStringLiteral("ts")};
    return {};
}

QString mediaType(const QString& contentType)
{
    return contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

bool isPlaylistType(const QString& type)
{
    return type == QLatin1String("application/vnd.apple.mpegurl") || type == QLatin1String("application/x-mpegurl")
        || type == QLatin1String("audio/mpegurl") || type == QLatin1String("audio/x-mpegurl");
}

bool isPageOrDataType(const QString& type)
{
    return type.startsWith(QLatin1String("text/")) || type == QLatin1String("application/json")
        || type == QLatin1String("application/xhtml+xml") || type == QLatin1String("application/xml")
        || type.endsWith(QLatin1String("+json"));
}

QByteArray readHead(const QString& path, qint64 bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

// One HLS playlist: the variants of a master playlist, or the segments of a media playlist.
struct HlsPlaylist {
    QList<QUrl> variants;
    QList<QUrl> segments;  // the initialisation section (EXT-X-MAP) first when there is one
    QString refusal;       // why it cannot be stored as one file
};

HlsPlaylist parseHls(const QString& text, const QUrl& base)
{
    HlsPlaylist playlist;
    bool nextIsVariant = false;
    static const QRegularExpression uriAttribute(QStringLiteral("URI=\"([^\"]+)\""));
    auto resolve = [&base](const QString& ref) { return base.resolved(QUrl(ref.trimmed())); };
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("#EXT-X-STREAM-INF"))) {
            nextIsVariant = true;
        } else if (line.startsWith(QLatin1String("#EXT-X-KEY"))) {
            if (!line.contains(QLatin1String("METHOD=NONE")))
                playlist.refusal = QStringLiteral("the HLS stream is encrypted");
        } else if (line.startsWith(QLatin1String("#EXT-X-MAP"))) {
            const auto m = uriAttribute.match(line);
            if (m.hasMatch())
                playlist.segments.prepend(resolve(m.captured(1)));
        } else if (!line.startsWith(QLatin1Char('#'))) {
            (nextIsVariant ? playlist.variants : playlist.segments).append(resolve(line));
            nextIsVariant = false;
        }
    }
    return playlist;
}

}  // namespace

OfflineManager::OfflineManager(QObject* parent) : QObject(parent) {}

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

bool OfflineManager::loadManifest()
{
    m_manifest.clear();
    const QString path = QDir(m_folder).filePath(kManifestName);
    const JsonReadResult read = readJsonFile(path, QStringLiteral("[OfflineManager]"));
    if (read.status == JsonReadResult::Status::Missing)
        return true;
    QString aside = read.movedAsidePath;
    if (read.ok() && !read.document.isObject())
        aside = moveAside(path);  // not a manifest: kept, never written over
    if (!read.ok() || !read.document.isObject()) {
        qDebug().noquote() << "[OfflineManager] Failed to init: the manifest could not be read"
                                  + (aside.isEmpty() ? QString() : ", kept as " + aside);
        return false;
    }
    const QJsonArray tracks = read.document.object().value(QLatin1String("tracks")).toArray();
    QSet<QString> seen;
    for (const QJsonValue& value : tracks) {
        const QJsonObject object = value.toObject();
        Entry entry;
        entry.id = object.value(QLatin1String("id")).toString();
        entry.file = object.value(QLatin1String("file")).toString();
        entry.artwork = object.value(QLatin1String("artwork")).toString();
        entry.size = object.value(QLatin1String("size")).toInteger();
        entry.addedAt = QDateTime::fromString(object.value(QLatin1String("addedAt")).toString(), Qt::ISODateWithMs);
        const auto track = Track::fromJson(object.value(QLatin1String("track")));
        if (entry.id.isEmpty() || !track || pathInFolder(entry.file).isEmpty() || seen.contains(entry.id))
            continue;
        if (!pathInFolder(entry.artwork).isEmpty() || entry.artwork.isEmpty()) {
        } else {
            entry.artwork.clear();
        }
        entry.track = *track;
        seen.insert(entry.id);
        m_manifest.append(entry);
    }
    return true;
}

bool OfflineManager::saveManifest()
{
    if (m_folder.isEmpty())
        return false;
    QJsonArray tracks;
    for (const Entry& entry : std::as_const(m_manifest)) {
        tracks.append(QJsonObject{
            {QStringLiteral("id"), entry.id},
            {QStringLiteral("file"), entry.file},
            {QStringLiteral("artwork"), entry.artwork.isEmpty() ? QJsonValue() : QJsonValue(entry.artwork)},
            {QStringLiteral("size"), entry.size},
            {QStringLiteral("addedAt"), entry.addedAt.toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("track"), entry.track.toStoredJson()},
        });
    }
    const QJsonObject root{{QStringLiteral("version"), kManifestVersion}, {QStringLiteral("tracks"), tracks}};
    const bool ok = writeJsonFile(QDir(m_folder).filePath(kManifestName), QJsonDocument(root));
    if (!ok)
        qDebug().noquote() << "[OfflineManager] Failed to save the manifest in " + m_folder;
    return ok;
}

const OfflineManager::Entry* OfflineManager::findEntry(const QString& id) const
{
    const QString safe = fileSafeId(id);
    for (const Entry& entry : m_manifest) {
        if (entry.id == id || (!safe.isEmpty() && fileSafeId(entry.id) == safe))
            return &entry;
    }
    return nullptr;
}

QString OfflineManager::legacyAudioFile(const QString& id) const
{
    if (m_folder.isEmpty())
        return {};
    QStringList names{fileSafeId(id)};
    const QString bare = Track::withoutPrefix(id);
    if (bare != id)
        names << fileSafeId(bare);
    else
        for (const QString& prefix : kLegacyPrefixes)
            names << fileSafeId(prefix + id);
    const QDir dir(m_folder);
    for (const QString& name : std::as_const(names)) {
        if (name.isEmpty())
            continue;
        for (const QString& ext : kAudioExtensions) {
            const QString path = dir.filePath(name + QLatin1Char('.') + ext);
            if (QFileInfo::exists(path))
                return path;
        }
    }
    return {};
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

DownloadTask* OfflineManager::findTask(const QString& id)
{
    for (DownloadTask& task : m_queue) {
        if (task.trackId == id || task.track.id == id)
            return &task;
    }
    return nullptr;
}

void OfflineManager::setProgress(const QString& key, double progress)
{
    m_progress.insert(key, progress);
    for (DownloadTask& task : m_queue) {
        if (task.trackId == key || fileSafeId(task.track.id) == key) {
            task.progress = progress;
            break;
        }
    }
    Q_EMIT changed();
}

QCoro::Task<OfflineManager::TransferResult> OfflineManager::transfer(QUrl url, HttpHeaders headers, QString partPath,
                                                                     QString progressKey,
                                                                     std::shared_ptr<DownloadCancelToken> token,
                                                                     bool append, double progressFrom, double progressSpan,
                                                                     int redirectsLeft)
{
    TransferResult result;
    if (!m_client)
        m_client = HttpClientFactory::create(this);
    QFile file(partPath);
    const qint64 sizeBefore = append ? QFileInfo(partPath).size() : 0;
    if (!file.open(append ? (QIODevice::WriteOnly | QIODevice::Append) : (QIODevice::WriteOnly | QIODevice::Truncate))) {
        result.error = QStringLiteral("cannot write ") + partPath;
        co_return result;
    }
    QNetworkRequest request(url);
    // Redirects are followed here, by the HTTP client's rules: Qt would carry the service's cookie and
    // token to any host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QPointer<QNetworkReply> reply = m_client->get(request);

    bool stalled = false;
    bool writeFailed = false;
    QTimer stallTimer;
    stallTimer.setSingleShot(true);
    stallTimer.setInterval(m_stallTimeoutMs);
    QObject::connect(&stallTimer, &QTimer::timeout, reply, [&stalled, reply] {
        stalled = true;
        if (reply)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&, reply] {
        stallTimer.start();
        const QByteArray chunk = reply->readAll();
        if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, this,
                     [this, progressKey, progressFrom, progressSpan](qint64 received, qint64 total) {
                         if (total > 0 && m_inProgress.contains(progressKey))
                             setProgress(progressKey, progressFrom + progressSpan * (static_cast<double>(received)
                                                                                     / static_cast<double>(total)));
                     });
    token->onCancel([reply] {
        if (reply)
            reply->abort();
    });
    stallTimer.start();

    if (!reply->isFinished())
        co_await qCoro(reply.data()).waitForFinished();
    token->onCancel({});
    stallTimer.stop();

    if (reply && !token->isCancelled() && !stalled && !writeFailed) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray location = reply->rawHeader("Location");
        if (status >= 300 && status < 400 && !location.isEmpty()) {
            reply->deleteLater();
            file.close();
            file.resize(sizeBefore);  // the redirect's own body is not audio
            if (redirectsLeft <= 0) {
                result.error = QStringLiteral("too many redirects");
                co_return result;
            }
            const QUrl next = redirectTarget(url, status, location);
            if (!next.isValid()) {
                result.error = QStringLiteral("redirect to an address that is not safe");
                co_return result;
            }
            co_return co_await transfer(next, headersForRedirect(url, next, headers), partPath, progressKey, token,
                                        append, progressFrom, progressSpan, redirectsLeft - 1);
        }
    }
    result.finalUrl = url;
    if (reply) {
        file.write(reply->readAll());
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.contentType = QString::fromLatin1(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
        if (token->isCancelled()) {
            result.cancelled = true;
            result.error = QStringLiteral("cancelled");
        } else if (stalled) {
            result.error = QStringLiteral("no data for %1 ms").arg(m_stallTimeoutMs);
        } else if (writeFailed) {
            result.error = QStringLiteral("cannot write ") + partPath;
        } else if (status != 0 && (status < 200 || status >= 300)) {
            result.error = QStringLiteral("HTTP status %1").arg(status);
        } else if (reply->error() != QNetworkReply::NoError) {
            result.error = redactStreamUrls(reply->errorString());
        } else if (status == 0) {
            result.error = QStringLiteral("no answer");
        } else {
            result.ok = true;
        }
        // A connection cut before the announced length is a failure, however the transport reported it.
        bool hasLength = false;
        const qint64 announced = reply->rawHeader("Content-Length").toLongLong(&hasLength);
        const qint64 received = file.pos() - sizeBefore;
        if (result.ok && hasLength && reply->rawHeader("Content-Encoding").isEmpty() && received < announced) {
            result.ok = false;
            result.error = QStringLiteral("connection closed after %1 of %2 bytes").arg(received).arg(announced);
        }
        reply->deleteLater();
    } else {
        result.error = QStringLiteral("the request was dropped");
    }
    if (!file.flush())
        result.ok = false;
    file.close();
    if (result.ok && file.size() == sizeBefore) {
        result.ok = false;
        result.error = QStringLiteral("empty answer");
    }
    co_return result;
}

QCoro::Task<OfflineManager::TransferResult> OfflineManager::transferHls(QUrl playlistUrl, HttpHeaders headers,
                                                                        QString partPath, QString progressKey,
                                                                        std::shared_ptr<DownloadCancelToken> token)
{
    TransferResult result;
    QByteArray text = readHead(partPath, 4 * 1024 * 1024);
    HlsPlaylist playlist = parseHls(QString::fromUtf8(text), playlistUrl);
    // The service's headers go only to the host that gave the playlist.
    auto headersFor = [&](const QUrl& url) { return isSameOrigin(url, playlistUrl) ? headers : HttpHeaders{}; };
    if (playlist.segments.isEmpty() && !playlist.variants.isEmpty()) {
        const QUrl variant = playlist.variants.first();
        if (!isWebAddress(variant)) {
            result.error = QStringLiteral("the HLS playlist names no web address");
            co_return result;
        }
        const TransferResult fetched = co_await transfer(variant, headersFor(variant), partPath, progressKey, token, false,
                                                         0.2, 0.0);
        if (!fetched.ok)
            co_return fetched;
        playlistUrl = fetched.finalUrl.isValid() ? fetched.finalUrl : variant;
        playlist = parseHls(QString::fromUtf8(readHead(partPath, 4 * 1024 * 1024)), playlistUrl);
        if (playlist.segments.isEmpty() && !playlist.variants.isEmpty())
            playlist.refusal = QStringLiteral("the HLS playlist nests variants");
    }
    if (playlist.refusal.isEmpty() && playlist.segments.isEmpty())
        playlist.refusal = QStringLiteral("the HLS playlist has no segments");
    for (const QUrl& segment : std::as_const(playlist.segments)) {
        if (!isWebAddress(segment))
            playlist.refusal = QStringLiteral("an HLS segment is not a web address");
    }
    if (!playlist.refusal.isEmpty()) {
        result.error = playlist.refusal;
        co_return result;
    }

    QFile::remove(partPath);
    const double span = 0.74 / static_cast<double>(playlist.segments.size());
    for (qsizetype i = 0; i < playlist.segments.size(); ++i) {
        if (token->isCancelled()) {
            result.cancelled = true;
            result.error = QStringLiteral("cancelled");
            co_return result;
        }
        const QUrl& segment = playlist.segments[i];
        const TransferResult part = co_await transfer(segment, headersFor(segment), partPath, progressKey, token, i > 0,
                                                      0.2 + span * static_cast<double>(i), span);
        if (!part.ok) {
            result = part;
            result.error = QStringLiteral("HLS segment %1 of %2: ").arg(i + 1).arg(playlist.segments.size()) + part.error;
            co_return result;
        }
        if (i == 0)
            result.contentType = part.contentType;
    }
    result.ok = true;
    co_return result;
}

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

QCoro::Task<> OfflineManager::downloadPlaylist(QList<Track> tracks, QString playlistId)
{
    if (m_playlistRunning)
        co_return;
    m_playlistRunning = true;
    m_playlistId = playlistId;
    QList<Track> pending;
    for (const Track& track : tracks) {
        if (!isDownloaded(track.id))
            pending.append(track);
    }
    m_playlistDone = 0;
    for (const Track& track : std::as_const(pending)) {
        const QString safe = fileSafeId(track.id);
        if (DownloadTask* existing = findTask(safe) ? findTask(safe) : findTask(track.id)) {
            // A cancelled or failed task starts again; a queued or running one is left to run.
            if (existing->status == DownloadTaskStatus::cancelled || existing->status == DownloadTaskStatus::failed
                || existing->status == DownloadTaskStatus::completed) {
                existing->status = DownloadTaskStatus::queued;
                existing->progress = 0;
                existing->error.clear();
                existing->cancelToken = std::make_shared<DownloadCancelToken>();
            }
            continue;
        }
        DownloadTask task;
        task.track = track;
        task.trackId = safe;
        task.status = DownloadTaskStatus::queued;
        m_queue.prepend(task);
    }
    Q_EMIT changed();

    QPointer<OfflineManager> self(this);
    for (const Track& track : std::as_const(pending)) {
        if (!m_playlistRunning || m_playlistId != playlistId)
            break;
        if (DownloadTask* task = findTask(fileSafeId(track.id)); task && task->status == DownloadTaskStatus::cancelled)
            continue;
        co_await downloadTrack(track);
        if (!self)
            co_return;
        ++m_playlistDone;
        Q_EMIT changed();
    }
    if (m_playlistId == playlistId) {
        m_playlistRunning = false;
        m_playlistId.clear();
    }
    Q_EMIT changed();
}

bool OfflineManager::isPlaylistDownloading(const QString& playlistId) const
{
    return m_playlistRunning && m_playlistId == playlistId;
}

bool OfflineManager::isPlaylistFullyDownloaded(const QList<Track>& tracks) const
{
    if (tracks.isEmpty())
        return false;
    return std::all_of(tracks.cbegin(), tracks.cend(), [this](const Track& t) { return isDownloaded(t.id); });
}

void OfflineManager::cancelPlaylistDownload()
{
    m_playlistRunning = false;
    m_playlistId.clear();
    Q_EMIT changed();
}

void OfflineManager::cancelTask(const QString& id)
{
    for (DownloadTask& task : m_queue) {
        if (task.trackId == id || task.track.id == id) {
            task.cancelToken->cancel();
            task.status = DownloadTaskStatus::cancelled;
            m_inProgress.remove(task.trackId);
            m_progress.remove(task.trackId);
            break;
        }
    }
    m_inProgress.remove(id);
    m_progress.remove(id);
    Q_EMIT changed();
}

int OfflineManager::cancelAllDownloads()
{
    m_playlistRunning = false;
    m_playlistId.clear();
    int cancelled = 0;
    for (DownloadTask& task : m_queue) {
        if (task.status == DownloadTaskStatus::queued || task.status == DownloadTaskStatus::downloading) {
            task.cancelToken->cancel();
            task.status = DownloadTaskStatus::cancelled;
            ++cancelled;
        }
    }
    m_inProgress.clear();
    m_progress.clear();
    qDebug().noquote() << "[OfflineManager] Cancelled " + QString::number(cancelled) + " downloads";
    Q_EMIT changed();
    return cancelled;
}

int OfflineManager::clearFinishedTasks()
{
    const auto removed = m_queue.removeIf([](const DownloadTask& task) {
        return task.status == DownloadTaskStatus::completed || task.status == DownloadTaskStatus::failed
            || task.status == DownloadTaskStatus::cancelled;
    });
    Q_EMIT changed();
    return static_cast<int>(removed);
}

bool OfflineManager::retryTask(const QString& id)
{
    const qsizetype at = [&] {
        for (qsizetype i = 0; i < m_queue.size(); ++i)
            if (m_queue[i].trackId == id || m_queue[i].track.id == id)
                return i;
        return qsizetype(-1);
    }();
    if (at < 0)
        return false;
    const DownloadTaskStatus status = m_queue[at].status;
    if (status != DownloadTaskStatus::failed && status != DownloadTaskStatus::cancelled)
        return false;
    const Track track = m_queue[at].track;
    m_queue.removeAt(at);
    downloadTrack(track);
    return true;
}

}  // namespace sorvane
