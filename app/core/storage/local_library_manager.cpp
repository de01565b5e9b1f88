#include "core/storage/local_library_manager.h"

#include "core/platform/app_paths.h"
#include "core/platform/json_file.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>
#include <QtConcurrent>

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tag.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <memory>
#include <variant>

namespace sorvane {

namespace {

std::unique_ptr<LocalLibraryManager>& slot()
{
    static std::unique_ptr<LocalLibraryManager> instance;
    return instance;
}

constexpr int kLibraryVersion = 1;

QString fromTag(const TagLib::String& text)
{
    return QString::fromStdWString(text.toWString()).trimmed();
}

struct Picture {
    QByteArray data;
    QString mime;
};

Picture pictureFromId3(TagLib::ID3v2::Tag* tag)
{
    if (!tag)
        return {};
    const auto frames = tag->frameListMap()["APIC"];
    TagLib::ID3v2::AttachedPictureFrame* chosen = nullptr;
    for (auto* frame : frames) {
        auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (!picture)
            continue;
        if (!chosen || picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            chosen = picture;
    }
    if (!chosen)
        return {};
    return {QByteArray(chosen->picture().data(), static_cast<int>(chosen->picture().size())), fromTag(chosen->mimeType())};
}

Picture pictureFromFlacList(const TagLib::List<TagLib::FLAC::Picture*>& pictures)
{
    TagLib::FLAC::Picture* chosen = nullptr;
    for (auto* picture : pictures) {
        if (!chosen || picture->type() == TagLib::FLAC::Picture::FrontCover)
            chosen = picture;
    }
    if (!chosen)
        return {};
    return {QByteArray(chosen->data().data(), static_cast<int>(chosen->data().size())), fromTag(chosen->mimeType())};
}

Picture embeddedPicture(TagLib::File* file)
{
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file))
        return pictureFromId3(mpeg->ID3v2Tag(false));
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        Picture picture = pictureFromFlacList(flac->pictureList());
        if (picture.data.isEmpty() && flac->hasXiphComment())
            picture = pictureFromFlacList(flac->xiphComment()->pictureList());
        return picture;
    }
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        if (mp4->tag() && mp4->tag()->contains("covr")) {
            const auto covers = mp4->tag()->item("covr").toCoverArtList();
            if (!covers.isEmpty()) {
                const auto& cover = covers.front();
                return {QByteArray(cover.data().data(), static_cast<int>(cover.data().size())),
                        cover.format() == TagLib::MP4::CoverArt::PNG ? QStringLiteral("image/png")
                                                                      : QStringLiteral("image/jpeg")};
            }
        }
        return {};
    }
    if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(file))
        return vorbis->tag() ? pictureFromFlacList(vorbis->tag()->pictureList()) : Picture{};
    if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*>(file))
        return opus->tag() ? pictureFromFlacList(opus->tag()->pictureList()) : Picture{};
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file))
        return wav->hasID3v2Tag() ? pictureFromId3(wav->ID3v2Tag()) : Picture{};
    if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file))
        return aiff->hasID3v2Tag() ? pictureFromId3(aiff->tag()) : Picture{};
    return {};
}

using ReadResult = std::variant<Track, QString>;  // the track, or why it could not be read

// Runs on a worker: touches no shared state but the covers folder, where names are content hashes.
ReadResult readTrack(const QString& path, const QString& coversDir)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("file not found");
    TagLib::FileRef ref(QFile::encodeName(path).constData(), true, TagLib::AudioProperties::Average);
    if (ref.isNull() || !ref.file() || !ref.file()->isValid())
        return QStringLiteral("unreadable audio file");
    Track track(Track::localId(path), path, TrackSource::local, QString(), QString(), 0);
    if (TagLib::Tag* tag = ref.tag()) {
        track.title = fromTag(tag->title());
        track.artist = fromTag(tag->artist());
        const QString album = fromTag(tag->album());
        if (!album.isEmpty())
            track.album = album;
        track.genre = fromTag(tag->genre());
    }
    if (track.title.isEmpty())
        track.title = info.completeBaseName();
    if (track.artist.isEmpty())
        track.artist = QString("");
    if (ref.audioProperties())
        track.duration = ref.audioProperties()->lengthInMilliseconds();
    track.createdAt = info.birthTime().isValid() ? info.birthTime().toUTC() : info.lastModified().toUTC();

    const Picture picture = embeddedPicture(ref.file());
    if (!picture.data.isEmpty()) {
        const QString ext = picture.mime.contains(QLatin1String("png")) ? QStringLiteral("png") : QStringLiteral("jpg");
        const QString name =
            QString::fromLatin1(QCryptographicHash::hash(picture.data, QCryptographicHash::Sha1).toHex()) + '.' + ext;
        const QString coverPath = QDir(coversDir).filePath(name);
        if (QFileInfo::exists(coverPath) || writeFileAtomically(coverPath, picture.data)) {
            track.artworkUrl = QUrl::fromLocalFile(coverPath).toString();
            track.extra.insert(QStringLiteral("localArtworkPath"), coverPath);
        }
    }
    return track;
}

QList<ReadResult> readTracks(const QStringList& paths, const QString& coversDir)
{
    QList<ReadResult> out;
    out.reserve(paths.size());
    for (const QString& path : paths)
        out.append(readTrack(path, coversDir));
    return out;
}

struct ScanResult {
    QStringList files;
    QString error;  // the first listing error; the scan stops there
};

ScanResult scanFolder(const QString& root)
{
    ScanResult result;
    const QStringList& extensions = LocalLibraryManager::supportedExtensions();
    QStringList pending{root};
    QSet<QString> visited;
    while (!pending.isEmpty()) {
        const QString folder = pending.takeFirst();
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (visited.contains(canonical))
            continue;
        visited.insert(canonical);
        QDir dir(folder);
        if (!QFileInfo(folder).isReadable() || !dir.isReadable()) {
            result.error = QStringLiteral("permission denied: ") + folder;
            return result;
        }
        const QFileInfoList entries =
            dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                              QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (entry.isSymLink())
                continue;
            if (entry.isDir()) {
                pending.append(entry.filePath());
                continue;
            }
            const QString name = entry.fileName().toLower();
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0 && extensions.contains(name.mid(dot)))
                result.files.append(entry.absoluteFilePath());
        }
    }
    return result;
}

}  // namespace

LocalLibraryManager::LocalLibraryManager(QObject* parent) : QObject(parent) {}

LocalLibraryManager& LocalLibraryManager::instance()
{
    auto& instance = slot();
    if (!instance)
        instance = std::make_unique<LocalLibraryManager>();
    return *instance;
}

void LocalLibraryManager::resetInstance()
{
    slot().reset();
}

const QStringList& LocalLibraryManager::supportedExtensions()
{
    static const QStringList extensions{
        QStringLiteral(".mp3"), QStringLiteral(".flac"), QStringLiteral(".m4a"), QStringLiteral(".ape"),
        QStringLiteral(".ogg"), QStringLiteral(".opus"), QStringLiteral(".wav"), QStringLiteral(".aif"),
        QStringLiteral(".aiff"), QStringLiteral(".aifc")};
    return extensions;
}

QString LocalLibraryManager::normalizePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString LocalLibraryManager::libraryFilePath() const
{
    return QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("local_library/library.json"));
}

QString LocalLibraryManager::coversPath() const
{
    return QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("local_library/covers"));
}

QCoro::Task<> LocalLibraryManager::init()
{
    if (m_initialized)
        co_return;
    try {
        if (!QDir().mkpath(coversPath()))
            throw std::runtime_error("cannot create " + coversPath().toStdString());
        if (!load())
            throw std::runtime_error("the library file could not be read");
        m_initialized = true;
    } catch (const std::exception& e) {
        qDebug().noquote() << "[LocalLibraryManager] Failed to init: " + QString::fromUtf8(e.what());
    }
    Q_EMIT changed();
}

bool LocalLibraryManager::load()
{
    m_tracks.clear();
    m_indexByPath.clear();
    const JsonReadResult read = readJsonFile(libraryFilePath(), QStringLiteral("[LocalLibraryManager]"));
    if (read.status == JsonReadResult::Status::Missing)
        return true;
    if (!read.ok()) {
        if (!read.movedAsidePath.isEmpty())
            qDebug().noquote() << "[LocalLibraryManager] The library file was corrupt and is kept as "
                                      + read.movedAsidePath;
        return false;
    }
    for (const QJsonValue& value : read.document.object().value(QLatin1String("tracks")).toArray()) {
        auto track = Track::fromJson(value);
        if (!track || track->sourceId.isEmpty())
            continue;
        const QString path = normalizePath(track->sourceId);
        if (m_indexByPath.contains(path))
            continue;
        track->source = TrackSource::local;
        m_indexByPath.insert(path, static_cast<int>(m_tracks.size()));
        m_tracks.append(*track);
    }
    return true;
}

bool LocalLibraryManager::save()
{
    QJsonArray tracks;
    for (const Track& track : std::as_const(m_tracks))
        tracks.append(track.toJson());
    const QJsonObject root{{QStringLiteral("version"), kLibraryVersion}, {QStringLiteral("tracks"), tracks}};
    QDir().mkpath(QFileInfo(libraryFilePath()).path());
    const bool ok = writeJsonFile(libraryFilePath(), QJsonDocument(root));
    if (!ok)
        qDebug().noquote() << "[LocalLibraryManager] Failed to save " + libraryFilePath();
    return ok;
}

bool LocalLibraryManager::isImported(const QString& path) const
{
    return !path.isEmpty() && m_indexByPath.contains(normalizePath(path));
}

QCoro::Task<LocalImportSummary> LocalLibraryManager::addFolder(QString folderPath)
{
    const QFileInfo info(folderPath);
    if (folderPath.trimmed().isEmpty() || !info.isDir())
        co_return LocalImportSummary{0, 0, 1};
    const QString root = normalizePath(folderPath);
    QFuture<ScanResult> scanning = QtConcurrent::run(scanFolder, root);
    const ScanResult scan = co_await scanning;
    if (!scan.error.isEmpty())
        qDebug().noquote() << "[LocalLibraryManager] Error scanning folder \"" + root + "\": " + scan.error;
    if (scan.files.isEmpty())
        co_return LocalImportSummary{};
    co_return co_await addFiles(scan.files);
}

QCoro::Task<LocalImportSummary> LocalLibraryManager::addFiles(QStringList paths)
{
    LocalImportSummary summary;
    QStringList toRead;
    QSet<QString> seen;
    const QStringList& extensions = supportedExtensions();
    for (const QString& raw : std::as_const(paths)) {
        const QString path = normalizePath(raw);
        const QString name = QFileInfo(path).fileName().toLower();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0 || !extensions.contains(name.mid(dot))) {
            ++summary.failed;
            continue;
        }
        if (m_indexByPath.contains(path) || seen.contains(path)) {
            ++summary.alreadyPresent;
            continue;
        }
        seen.insert(path);
        toRead.append(path);
    }
    if (toRead.isEmpty())
        co_return summary;

    const QString covers = coversPath();
    QDir().mkpath(covers);
    // A named future: g++ 12 mishandles temporaries (a capturing lambda) inside co_await.
    QFuture<QList<ReadResult>> reading = QtConcurrent::run(readTracks, toRead, covers);
    const QList<ReadResult> results = co_await reading;

    for (int i = 0; i < results.size(); ++i) {
        const QString& path = toRead.at(i);
        if (const auto* error = std::get_if<QString>(&results.at(i))) {
            qDebug().noquote() << "[LocalLibraryManager] Failed to import \"" + path + "\": " + *error;
            ++summary.failed;
            continue;
        }
        if (m_indexByPath.contains(path)) {  // imported by a call that finished meanwhile
            ++summary.alreadyPresent;
            continue;
        }
        m_indexByPath.insert(path, static_cast<int>(m_tracks.size()));
        m_tracks.append(std::get<Track>(results.at(i)));
        ++summary.added;
    }
    if (summary.added > 0) {
        save();
        Q_EMIT changed();
    }
    co_return summary;
}

QCoro::Task<> LocalLibraryManager::removeTrack(QString path)
{
    const QString normalized = normalizePath(path);
    const auto it = m_indexByPath.constFind(normalized);
    if (it == m_indexByPath.cend())
        co_return;
    m_tracks.removeAt(it.value());
    m_indexByPath.clear();
    for (int i = 0; i < m_tracks.size(); ++i)
        m_indexByPath.insert(normalizePath(m_tracks.at(i).sourceId), i);
    save();
    Q_EMIT changed();
}

QCoro::Task<> LocalLibraryManager::refresh()
{
    try {
        if (!load())
            throw std::runtime_error("the library file could not be read");
        const qsizetype before = m_tracks.size();
        m_tracks.removeIf([](const Track& track) { return !QFileInfo::exists(track.sourceId); });
        if (m_tracks.size() != before) {
            m_indexByPath.clear();
            for (int i = 0; i < m_tracks.size(); ++i)
                m_indexByPath.insert(normalizePath(m_tracks.at(i).sourceId), i);
            save();
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "[LocalLibraryManager] refresh error: " + QString::fromUtf8(e.what());
    }
    Q_EMIT changed();
    co_return;
}

}  // namespace sorvane
