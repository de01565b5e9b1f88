/*
 * Imports local audio files into a library kept as one JSON file, with cover pictures stored
 * beside it. A folder scan lists candidate files on a worker, importFiles() reads their tags in
 * batches on the same thread pool, and the results are then merged into the track list and saved.
 * The normalized path identifies a track: m_indexByPath maps it to the position in m_tracks, so
 * removing tracks calls for reindex(). Each import carries a cancel flag that the scan, the
 * readers and the tag stream poll.
 */
#include "core/storage/local_library_manager.h"

#include "core/platform/app_paths.h"
#include "core/platform/json_file.h"
#include "core/platform/log.h"
#include "core/platform/media_time.h"
#include "core/platform/service_instance.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringDecoder>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent>

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/tfilestream.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tag.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <variant>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace sorvane {

namespace {

constexpr int kLibraryVersion = 1;

QString fromTag(const TagLib::String& text)
{
    return QString::fromStdWString(text.toWString()).trimmed();
}

struct Picture {
    QByteArray data;
    QString mime;
};

// Takes the front cover if there is one, else the first picture; among several front covers the
// last wins. A null tag gives an empty picture. The bytes are copied, as the frame belongs to the
// open file.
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

// Same choice as for ID3 frames: a front cover before the first picture, and an empty result for
// an empty list.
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

// Picks the tag format by the concrete TagLib file class, because pictures are not reachable
// through the plain Tag interface used here for titles. A class with no branch, such as that of an
// .ape file, yields no picture.
Picture embeddedPicture(TagLib::File* file)
{
    // The false asks TagLib not to create a missing tag, so a null can come back; pictureFromId3()
    // accepts it.
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file))
        return pictureFromId3(mpeg->ID3v2Tag(false));
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        Picture picture = pictureFromFlacList(flac->pictureList());
        // FLAC can carry pictures in its own blocks or inside the Xiph comment; the comment is
        // consulted when the blocks gave no data.
        if (picture.data.isEmpty() && flac->hasXiphComment())
            picture = pictureFromFlacList(flac->xiphComment()->pictureList());
        return picture;
    }
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        if (mp4->tag() && mp4->tag()->contains("covr")) {
            const auto covers = mp4->tag()->item("covr").toCoverArtList();
            if (!covers.isEmpty()) {
                const auto& cover = covers.front();
                // Any cover not marked PNG is labelled JPEG, and readTrack() takes the file
                // extension from this label.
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

// A track read, with its entry of the library file: encoded on the reader, so that saving a large
// library joins bytes instead of building and serialising one big document on the UI thread.
struct ReadTrack {
    Track track;
    QByteArray entry;
};
using ReadResult = std::variant<ReadTrack, QString>;  // the track, or why it could not be read

// QJsonDocument holds an object or an array, not a bare value. Anything else is wrapped in an
// array and the two brackets are cut off again: 5 becomes [5], then 5.
QByteArray encodeEntry(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// Tags and properties sit at the ends of a file and in its first blocks: a read needing more than
// this is of a file that is not what its name says (a huge or hostile file). TagLib searches such a
// file in 1 KB steps, each costly, so the number of reads is bounded as well as the bytes and time.
constexpr qint64 kReadBudgetBytes = 64LL << 20;
constexpr int kReadBudgetCalls = 1024;
constexpr qint64 kReadBudgetMs = 5000;
// Reading tags is mostly parsing once the files are cached: one reader per core, up to this many.
constexpr int kReaderThreads = 16;
// Files per task handed to a reader: one task per file spends much of the import handing results over.
constexpr int kFilesPerTask = 32;

const QString kCancelled = QStringLiteral("import cancelled");

// The file as TagLib reads it, ending (as if at the end of the file) once a budget is spent or the
// import is cancelled, so that no file can hold a reader for long.
class BudgetedStream final : public TagLib::FileStream {
public:
    // Opens the file read-only. The cancel flag is borrowed and must outlive the stream. The clock
    // starts here, so the time budget covers all the parsing done through this stream.
    BudgetedStream(const QByteArray& path, const std::atomic_bool* cancel)
        : TagLib::FileStream(path.constData(), true), m_cancel(cancel)
    {
        m_clock.start();
    }

    TagLib::ByteVector readBlock(unsigned long length) override
    {
        // The requested length is counted before reading, so one oversized request is refused
        // outright. The 1024th call is still served and the 1025th is not. An empty block is what
        // TagLib sees at the end of a file, which makes its parser stop.
        if (m_spent || m_read + static_cast<qint64>(length) > kReadBudgetBytes || ++m_calls > kReadBudgetCalls
            || m_clock.elapsed() > kReadBudgetMs || m_cancel->load()) {
            // Stays set, so that later small reads are refused too and the caller can tell a
            // cut-off file from a short one.
            m_spent = true;
            return {};
        }
        m_read += static_cast<qint64>(length);
        return TagLib::FileStream::readBlock(length);
    }

    bool spent() const { return m_spent; }

private:
    const std::atomic_bool* m_cancel;
    QElapsedTimer m_clock;
    qint64 m_read = 0;
    int m_calls = 0;
    bool m_spent = false;
};

// Runs on a worker: touches no shared state but the covers folder, where names are content hashes.
ReadResult readTrack(const QString& path, const QString& coversDir, const std::atomic_bool* cancel)
{
    // Files still queued when the import is cancelled return here without being opened.
    if (cancel->load())
        return kCancelled;
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("file not found");
    if (info.size() == 0)
        return QStringLiteral("empty file");
    BudgetedStream stream(QFile::encodeName(path), cancel);
    if (!stream.isOpen())
        return QStringLiteral("unreadable audio file");
    // The stream outlives the reference, which reads through it.
    TagLib::FileRef ref(&stream, true, TagLib::AudioProperties::Fast);
    // Cancelling also marks the stream as spent, so this test must precede the next one; otherwise
    // a cancelled file would be counted as failed.
    if (cancel->load())
        return kCancelled;
    // Tested before the results are used: a parse cut short may still look valid but lack tags or
    // the picture.
    if (stream.spent())
        return QStringLiteral("not read within its budget");
    if (ref.isNull() || !ref.file() || !ref.file()->isValid())
        return QStringLiteral("unreadable audio file");
    const TagLib::AudioProperties* properties = ref.audioProperties();
    // A file that parses but has no length, sample rate or channels is rejected, so a tag on its
    // own does not make a track.
    if (!properties || properties->lengthInMilliseconds() <= 0 || properties->sampleRate() <= 0
        || properties->channels() <= 0)
        return QStringLiteral("no audio in the file");
    Track track(Track::localId(path), path, TrackSource::local, QString(), QString(), 0);
    if (TagLib::Tag* tag = ref.tag()) {
        track.title = fromTag(tag->title());
        track.artist = fromTag(tag->artist());
        const QString album = fromTag(tag->album());
        if (!album.isEmpty())
            track.album = album;
        track.genre = fromTag(tag->genre());
    }
    // Without a title tag the name up to its last dot is used: "01.Intro.flac" gives "01.Intro".
    if (track.title.isEmpty())
        track.title = info.completeBaseName();
    if (track.artist.isEmpty())
        track.artist = QString("");
    track.duration = boundedMediaMs(properties->lengthInMilliseconds());
    // Not all file systems record a creation time; the modification time stands in.
    track.createdAt = info.birthTime().isValid() ? info.birthTime().toUTC() : info.lastModified().toUTC();

    const Picture picture = embeddedPicture(ref.file());
    if (!picture.data.isEmpty()) {
        const QString ext = picture.mime.contains(QLatin1String("png")) ? QStringLiteral("png") : QStringLiteral("jpg");
        // The name is the SHA-1 of the picture, so the tracks of an album with the same cover
        // share one file, and a cover already present is not written again.
        const QString name =
            QString::fromLatin1(QCryptographicHash::hash(picture.data, QCryptographicHash::Sha1).toHex()) + '.' + ext;
        const QString coverPath = QDir(coversDir).filePath(name);
        // If the cover cannot be written the track is still imported, just without artwork.
        if (QFileInfo::exists(coverPath) || writeFileAtomically(coverPath, picture.data)) {
            track.artworkUrl = QUrl::fromLocalFile(coverPath).toString();
            track.extra.insert(QStringLiteral("localArtworkPath"), coverPath);
        }
    }
    // Encoded last, once the artwork fields are set, since save() writes these bytes as they are.
    QByteArray entry = encodeEntry(track.toJson());
    return ReadTrack{std::move(track), std::move(entry)};
}

// Compares from the last dot, in lower case: "Song.MP3" gives ".mp3" and matches. A name with no
// dot is refused.
bool hasSupportedExtension(const QString& name)
{
    const QString lower = name.toLower();
    const int dot = lower.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && LocalLibraryManager::supportedExtensions().contains(lower.mid(dot));
}

bool isUtf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the name an error instead of a state kept
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object; the conversion to QString does the decoding. Without this
    // variable hasError() would have nothing to report.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

struct ScanResult {
    QStringList files;
    QList<QPair<QString, QString>> unreadableFolders;  // folder and why it could not be listed; the scan goes on
    QList<QByteArray> undecodableNames;  // audio files and folders whose names are not UTF-8
};

// Lists raw names, so that a name which is not UTF-8 is seen (and counted) instead of vanishing.
ScanResult scanFolder(const QString& root, bool recursive, std::shared_ptr<std::atomic_bool> cancel)
{
    ScanResult result;
    // Folders are taken from the front and subfolders added at the back, so the tree is walked
    // level by level without recursion.
    QList<QByteArray> pending{QFile::encodeName(root)};
    QSet<QPair<quint64, quint64>> visited;
    while (!pending.isEmpty() && !cancel->load()) {
        const QByteArray folder = pending.takeFirst();
        struct stat folderStat {};
        if (::stat(folder.constData(), &folderStat) == 0) {
            // Device and inode identify a folder whatever path led to it, so one reachable twice,
            // as through a bind mount, is listed once and cannot cause a loop. If stat fails, the
            // folder goes on to opendir(), which supplies the reason.
            const QPair<quint64, quint64> key{quint64(folderStat.st_dev), quint64(folderStat.st_ino)};
            if (visited.contains(key))
                continue;
            visited.insert(key);
        }
        DIR* dir = ::opendir(folder.constData());
        if (!dir) {
            // Saved at once, as the calls that follow may overwrite errno.
            const int error = errno;
            result.unreadableFolders.append({QFile::decodeName(folder),
                                             error == EACCES ? QStringLiteral("permission denied")
                                                             : QString::fromLocal8Bit(std::strerror(error))});
            continue;
        }
        // The entry's type as the directory gives it, where the file system does: no lstat per file.
        QList<QPair<QByteArray, unsigned char>> names;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.append({name, entry->d_type});
        }
        ::closedir(dir);
        // readdir() promises no order; sorting by the raw bytes makes the import order repeatable
        // within a folder.
        std::sort(names.begin(), names.end());
        for (const auto& [name, type] : std::as_const(names)) {
            const QByteArray full = folder + '/' + name;
            bool isDir = type == DT_DIR;
            bool isFile = type == DT_REG;
            // Some file systems do not give the type. lstat, unlike stat, describes a link itself,
            // so links are left out here as well. An entry gone by now is skipped.
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (::lstat(full.constData(), &st) != 0)
                    continue;
                isDir = S_ISDIR(st.st_mode);
                isFile = S_ISREG(st.st_mode);
            }
            if (!isDir && !isFile)  // links are not followed
                continue;
            // An undecodable name is reported instead of being followed, because its path could
            // not be carried in a QString and turned back into the same bytes. The extension test
            // below reads the name as Latin-1, which accepts any byte, so such audio files are
            // still recognised.
            const bool decodable = isUtf8(name);
            if (isDir) {
                if (!recursive)
                    continue;
                if (decodable)
                    pending.append(full);
                else
                    result.undecodableNames.append(full);
            } else if (hasSupportedExtension(QString::fromLatin1(name))) {
                if (decodable)
                    result.files.append(QFile::decodeName(full));
                else
                    result.undecodableNames.append(full);
            }
        }
    }
    return result;
}

}  // namespace

LocalLibraryManager::LocalLibraryManager(QObject* parent)
    : ObservableService(parent), m_readers(std::make_unique<QThreadPool>()) {
    // idealThreadCount() is clamped to 1 to 16: a 6-core machine gets 6 readers, a 32-core one 16.
    m_readers->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, kReaderThreads));
}

LocalLibraryManager::~LocalLibraryManager()
{
    // Cancelling first keeps the wait short: queued files return at once and a running read ends
    // at its next block.
    cancelImport();
    m_readers->waitForDone();
}

// m_running holds weak pointers, so the flag of an import that has ended fails to lock and is
// passed over. An import whose flag is set winds down by itself; this does not wait for it.
void LocalLibraryManager::cancelImport()
{
    for (const std::weak_ptr<std::atomic_bool>& running : std::as_const(m_running))
        if (const auto flag = running.lock())
            flag->store(true);
    m_running.clear();
}

std::shared_ptr<std::atomic_bool> LocalLibraryManager::startImport()
{
    // Each import has its own flag: cancelImport() ends the imports running now, not later ones.
    m_running.removeIf([](const std::weak_ptr<std::atomic_bool>& running) { return running.expired(); });
    // The caller's shared pointer keeps the flag alive; the list holds a weak one, which expires
    // with the import.
    auto flag = std::make_shared<std::atomic_bool>(false);
    m_running.append(flag);
    return flag;
}

LocalLibraryManager& LocalLibraryManager::instance()
{
    return ServiceInstance<LocalLibraryManager>::get([] { return new LocalLibraryManager(); });
}

void LocalLibraryManager::resetInstance()
{
    ServiceInstance<LocalLibraryManager>::reset();
}

const QStringList& LocalLibraryManager::supportedExtensions()
{
    // Lower case with the leading dot, the form hasSupportedExtension() compares with.
    static const QStringList extensions{
        QStringLiteral(".mp3"), QStringLiteral(".flac"), QStringLiteral(".m4a"), QStringLiteral(".ape"),
        QStringLiteral(".ogg"), QStringLiteral(".opus"), QStringLiteral(".wav"), QStringLiteral(".aif"),
        QStringLiteral(".aiff"), QStringLiteral(".aifc")};
    return extensions;
}

// Makes the path absolute and removes "." and ".." parts by text, without resolving links:
// "/m/a/../b.mp3" becomes "/m/b.mp3". Paths must pass through here before they are compared with
// the index, the folders or the removed set.
QString LocalLibraryManager::normalizePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QByteArray LocalLibraryManager::embeddedCover(const QString& audioPath)
{
    // This read belongs to no import, so it gets a flag that stays false; the byte, call and time
    // budgets still apply.
    static const std::atomic_bool never{false};
    if (!QFileInfo(audioPath).isFile())
        return {};
    BudgetedStream stream(QFile::encodeName(audioPath), &never);
    if (!stream.isOpen())
        return {};
    // The false skips the audio properties, which a cover does not need.
    TagLib::FileRef ref(&stream, false);
    if (stream.spent() || ref.isNull() || !ref.file() || !ref.file()->isValid())
        return {};
    return embeddedPicture(ref.file()).data;
}

QString LocalLibraryManager::libraryFilePath() const
{
    return QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("local_library/library.json"));
}

QString LocalLibraryManager::coversPath() const
{
    return QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("local_library/covers"));
}

// m_initialized is set when both steps succeed, so a failed init can be tried again by calling it
// once more. The signal is sent in both cases.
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

// Replaces everything in memory with what the file holds. The lists are cleared first, so they are
// empty after a failure. A missing file counts as an empty library and succeeds.
bool LocalLibraryManager::load()
{
    m_tracks.clear();
    m_indexByPath.clear();
    m_entries.clear();
    m_unreadEntries = {};
    m_folders.clear();
    m_removed.clear();
    const JsonReadResult read = readJsonFile(libraryFilePath(), QStringLiteral("[LocalLibraryManager]"));
    if (read.status == JsonReadResult::Status::Missing)
        return true;
    if (!read.ok()) {
        if (!read.movedAsidePath.isEmpty())
            qDebug().noquote() << "[LocalLibraryManager] The library file was corrupt and is kept as "
                                      + read.movedAsidePath;
        return false;
    }
    // A file without "tracks" is accepted as having none; one where it is something other than an
    // array is set aside below.
    const QJsonValue tracks = read.document.object().value(QLatin1String("tracks"));
    if (!read.document.isObject() || !(tracks.isArray() || tracks.isUndefined())) {
        // Of another shape than this build writes: kept whole, never overwritten by the next import.
        const QString aside = moveAside(libraryFilePath());
        qDebug().noquote() << "[LocalLibraryManager] The library file has an unknown shape and is kept as " + aside;
        return false;
    }
    for (const QJsonValue& value : tracks.toArray()) {
        auto track = Track::fromJson(value);
        if (!track || track->sourceId.isEmpty()) {
            m_unreadEntries.append(value);  // written back as it was
            continue;
        }
        const QString path = normalizePath(track->sourceId);
        // Of two entries for one path the first is kept, as the index can point to just one
        // position.
        if (m_indexByPath.contains(path))
            continue;
        track->source = TrackSource::local;
        m_indexByPath.insert(path, static_cast<int>(m_tracks.size()));
        m_tracks.append(*track);
    }
    for (const QJsonValue& folder : read.document.object().value(QLatin1String("folders")).toArray())
        if (folder.isString() && !m_folders.contains(folder.toString()))
            m_folders.append(folder.toString());
    // Paths the user took out; later scans leave them alone.
    for (const QJsonValue& removed : read.document.object().value(QLatin1String("removed")).toArray())
        if (removed.isString())
            m_removed.insert(removed.toString());
    return true;
}

// Writes the whole library and reports whether that worked. Entries loaded from the file have no
// encoded bytes yet, so the first save after a load encodes them and later ones reuse the result.
// A track changed in place would need its entry dropped from m_entries, or the old bytes would be
// written again.
bool LocalLibraryManager::save()
{
    // Joined from each track's encoded entry (kept from its import or its first save), one entry a line.
    QHash<QString, QByteArray> entries;
    entries.reserve(m_tracks.size());
    QByteArray text = "{\"version\":" + QByteArray::number(kLibraryVersion) + ",\"tracks\":[";
    bool first = true;
    const auto append = [&](const QByteArray& entry) {
        text += first ? "\n" : ",\n";
        text += entry;
        first = false;
    };
    for (const Track& track : std::as_const(m_tracks)) {
        QByteArray entry = m_entries.value(track.sourceId);
        if (entry.isEmpty())
            entry = encodeEntry(track.toJson());
        append(entry);
        entries.insert(track.sourceId, entry);
    }
    // Entries that load() could not turn into tracks go back into the file, after the readable
    // ones.
    for (const QJsonValue& entry : std::as_const(m_unreadEntries))
        append(encodeEntry(entry));
    text += "\n]";
    if (!m_folders.isEmpty())
        text += ",\n\"folders\":" + encodeEntry(QJsonArray::fromStringList(m_folders));
    if (!m_removed.isEmpty()) {
        QStringList removed(m_removed.begin(), m_removed.end());
        // The set has no stable order; sorting keeps the text the same for the same paths.
        removed.sort();
        text += ",\n\"removed\":" + encodeEntry(QJsonArray::fromStringList(removed));
    }
    text += "}\n";
    m_entries = std::move(entries);  // of the tracks kept only
    QDir().mkpath(QFileInfo(libraryFilePath()).path());
    const bool ok = writeFileAtomically(libraryFilePath(), text);
    if (!ok)
        qDebug().noquote() << "[LocalLibraryManager] Failed to save " + escapeForLog(libraryFilePath());
    return ok;
}

// Needed after a removal, which shifts the position of each later track.
void LocalLibraryManager::reindex()
{
    m_indexByPath.clear();
    for (int i = 0; i < m_tracks.size(); ++i)
        m_indexByPath.insert(normalizePath(m_tracks.at(i).sourceId), i);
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
    // The folder is remembered before the scan, so refresh() will look into it even if this import
    // is cancelled or finds nothing.
    if (!m_folders.contains(root)) {
        m_folders.append(root);
        save();
    }
    // The user asked for this folder: files taken out of it before come back.
    const QString prefix = root + QLatin1Char('/');
    m_removed.removeIf([&prefix](const QString& path) { return path.startsWith(prefix); });
    co_return co_await scanAndImport(root, startImport());
}

// Shared by addFolder() and refresh(). The listing runs on the reader pool; the member lists are
// used after it has finished.
QCoro::Task<LocalImportSummary> LocalLibraryManager::scanAndImport(QString root, std::shared_ptr<std::atomic_bool> cancel)
{
    QFuture<ScanResult> scanning = QtConcurrent::run(m_readers.get(), scanFolder, root, m_recursive, cancel);
    const ScanResult scan = co_await scanning;
    // Unreadable folders and undecodable names count as one failure each and are added to the
    // import's own count at the end.
    LocalImportSummary skipped;
    for (const auto& [folder, reason] : scan.unreadableFolders) {
        qDebug().noquote() << "[LocalLibraryManager] Error scanning folder \"" + escapeForLog(root) + "\": " + reason
                                  + ": " + escapeForLog(folder);
        ++skipped.failed;
    }
    for (const QByteArray& name : scan.undecodableNames) {
        qDebug().noquote() << "[LocalLibraryManager] Skipped \"" + escapeBytesForLog(name)
                                  + "\": the name is not UTF-8";
        ++skipped.failed;
    }
    QStringList files = scan.files;
    // Files the user removed do not come back through a rescan. addFolder() and addFiles() clear
    // the matching entries beforehand, so an explicit request still brings them in.
    if (!m_removed.isEmpty())
        files.removeIf([this](const QString& path) { return m_removed.contains(normalizePath(path)); });
    if (files.isEmpty() || cancel->load())
        co_return skipped;
    LocalImportSummary summary = co_await importFiles(files, cancel);
    summary.failed += skipped.failed;
    co_return summary;
}

QCoro::Task<LocalImportSummary> LocalLibraryManager::addFiles(QStringList paths)
{
    // Naming a file directly overrides its earlier removal.
    for (const QString& path : std::as_const(paths))
        m_removed.remove(normalizePath(path));
    co_return co_await importFiles(std::move(paths), startImport());
}

QCoro::Task<LocalImportSummary> LocalLibraryManager::importFiles(QStringList paths,
                                                                 std::shared_ptr<std::atomic_bool> cancel)
{
    LocalImportSummary summary;
    QStringList toRead;
    // Catches a path given twice in one call, which m_indexByPath cannot know yet; the repeat
    // counts as already present.
    QSet<QString> seen;
    for (const QString& raw : std::as_const(paths)) {
        const QString path = normalizePath(raw);
        if (!hasSupportedExtension(QFileInfo(path).fileName())) {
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
    // A few readers at once; results come back in the order of the paths.
    const std::atomic_bool* flag = cancel.get();
    QList<QStringList> batches;
    // 70 files make batches of 32, 32 and 6; mid() stops at the end of the list.
    for (qsizetype from = 0; from < toRead.size(); from += kFilesPerTask)
        batches.append(toRead.mid(from, kFilesPerTask));
    std::function<QList<ReadResult>(const QStringList&)> read = [covers, flag](const QStringList& batch) {
        QList<ReadResult> tracks;
        tracks.reserve(batch.size());
        for (const QString& path : batch)
            tracks.append(readTrack(path, covers, flag));
        return tracks;
    };
    // A named future: g++ 12 mishandles temporaries (a capturing lambda) inside co_await.
    QFuture<QList<ReadResult>> reading = QtConcurrent::mapped(m_readers.get(), batches, read);
    co_await reading;
    QList<ReadResult> results;
    results.reserve(toRead.size());
    // The batches are joined in order and give one result per path, so results.at(i) belongs to
    // toRead.at(i).
    for (const QList<ReadResult>& batch : reading.results())
        results.append(batch);

    // Taken after the wait. Nothing suspends between here and the rollback below, so the tracks
    // past this size are the ones this call added.
    const qsizetype before = m_tracks.size();
    for (int i = 0; i < results.size(); ++i) {
        const QString& path = toRead.at(i);
        if (const auto* error = std::get_if<QString>(&results.at(i))) {
            // Cancelled files count neither as failed nor as added. Files read before the cancel
            // are still imported.
            if (*error == kCancelled)
                continue;
            qDebug().noquote() << "[LocalLibraryManager] Failed to import \"" + escapeForLog(path) + "\": " + *error;
            ++summary.failed;
            continue;
        }
        if (m_indexByPath.contains(path)) {  // imported by a call that finished meanwhile
            ++summary.alreadyPresent;
            continue;
        }
        const ReadTrack& read = std::get<ReadTrack>(results.at(i));
        m_indexByPath.insert(path, static_cast<int>(m_tracks.size()));
        m_tracks.append(read.track);
        // Kept for save(), which then does not need to encode this track again.
        m_entries.insert(read.track.sourceId, read.entry);
        ++summary.added;
    }
    if (summary.added > 0) {
        if (!save()) {
            // Not kept on disk, so not kept at all: the library shows what its file holds.
            m_tracks.resize(before);
            reindex();
            summary.failed += summary.added;
            summary.added = 0;
            summary.saveFailed = true;
            co_return summary;
        }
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
    // The audio file stays on disk; the track just leaves the library.
    m_tracks.removeAt(it.value());
    reindex();
    // Kept out of later rescans of its folder.
    m_removed.insert(normalized);
    save();
    Q_EMIT changed();
}

// Reads the library file again, drops tracks whose files are gone and scans the folders for new
// ones. Files already in the library show up in the scans, but their number is not passed on in
// the summary.
QCoro::Task<LocalImportSummary> LocalLibraryManager::refresh()
{
    LocalImportSummary summary;
    try {
        if (!load())
            throw std::runtime_error("the library file could not be read");
        const qsizetype before = m_tracks.size();
        // These paths are not put in m_removed, so a file that returns to a scanned folder is
        // imported again.
        m_tracks.removeIf([](const Track& track) { return !QFileInfo::exists(track.sourceId); });
        if (m_tracks.size() != before) {
            reindex();
            save();
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "[LocalLibraryManager] refresh error: " + QString::fromUtf8(e.what());
        Q_EMIT changed();
        co_return summary;
    }
    Q_EMIT changed();
    // A library from before folders were remembered: the folders its tracks sit in.
    QStringList roots = m_folders;
    if (roots.isEmpty())
        for (const Track& track : std::as_const(m_tracks))
            if (const QString folder = QFileInfo(track.sourceId).path(); !roots.contains(folder))
                roots.append(folder);
    // One flag serves all the folders, so a cancel ends the current scan and the loop as well.
    const std::shared_ptr<std::atomic_bool> cancel = startImport();
    for (const QString& root : std::as_const(roots)) {
        if (cancel->load())
            break;
        // A folder that is absent for now, such as one on an unplugged drive, is passed over
        // without a failure and stays remembered.
        if (!QFileInfo(root).isDir())
            continue;
        const LocalImportSummary found = co_await scanAndImport(root, cancel);
        summary.added += found.added;
        summary.failed += found.failed;
        summary.saveFailed = summary.saveFailed || found.saveFailed;
    }
    co_return summary;
}

}  // namespace sorvane
