/*
 * Works out a file extension and a payload kind from two independent sources: the declared content
 * type, with the URL as a fallback, and the bytes themselves. The functions keep no state and
 * don't call one another, so the caller joins them: readHead supplies the bytes for sniff, and
 * mediaType supplies the bare lower-case type that isPlaylistType and isPageOrDataType compare
 * against.
 */
#pragma once

// What the offline manager's parts share: the manifest's names and the rules that tell a stored file's
// kind from its first bytes and its content type.
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace sorvane::offline_files {

inline constexpr int kManifestVersion = 1;
inline const QString kManifestName = QStringLiteral("manifest.json");
inline const QStringList kAudioExtensions{QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("opus"),
                                          QStringLiteral("ogg"), QStringLiteral("webm"), QStringLiteral("flac"),
                                          QStringLiteral("wav"), QStringLiteral("aac")};
inline const QStringList kLegacyPrefixes{QStringLiteral("sc:"), QStringLiteral("ym:"), QStringLiteral("sp:")};

// Always yields an extension: the content type decides first, then a listed URL suffix, then mp3.
// A type of "application/octet-stream" with a path ending in "/a.FLAC" gives flac.
inline QString extensionFor(const QString& contentType, const QUrl& url)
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

// The order of the tests matters, since the first match wins. Text forms are tried before the
// binary signatures, and empty or unmatched input ends as Unknown with no extension.
inline Sniffed sniff(const QByteArray& head)
{
    // The size check comes first so that a short head fails the match. The magic is read as a C
    // string, so it can't contain a zero byte.
    auto starts = [&head](const char* magic, int at = 0) {
        const QByteArray m(magic);
        return head.size() >= at + m.size() && head.mid(at, m.size()) == m;
    };
    // Only the first 64 bytes are searched for text, so a marker behind longer leading whitespace
    // isn't found. The byte order mark has to go before trimming, which doesn't remove it.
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
    // RIFF is a general container, so the form name at offset 8, after the four-byte size, must
    // match too.
    if (starts("RIFF") && starts("WAVE", 8))
        return {Payload::Audio, QStringLiteral("wav")};
    if (starts("ftyp", 4))
        return {Payload::Audio, QStringLiteral("m4a")};
    if (starts("\x1A\x45\xDF\xA3"))
        return {Payload::Audio, QStringLiteral("webm")};
    // Must precede the looser MPEG test below, which ADTS also satisfies. A second byte of 0xF1
    // masks to 0xF0 and gives aac; 0xFB masks to 0xF2 and falls through to mp3.
    if (head.size() >= 2 && static_cast<uchar>(head[0]) == 0xFF && (static_cast<uchar>(head[1]) & 0xF6) == 0xF0)
        return {Payload::Audio, QStringLiteral("aac")};  // ADTS
    if (head.size() >= 2 && static_cast<uchar>(head[0]) == 0xFF && (static_cast<uchar>(head[1]) & 0xE0) == 0xE0)
        return {Payload::Audio, QStringLiteral("mp3")};  // an MPEG audio frame
    // Transport stream packets are 188 bytes long and start with 0x47, so two sync bytes are
    // compared. This needs a head of at least 189 bytes.
    if (head.size() >= 189 && head[0] == 0x47 && head[188] == 0x47)
        return {Payload::Audio, QStringLiteral("ts")};
    return {};
}

inline QString mediaType(const QString& contentType)
{
    return contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

// The comparison is exact and case-sensitive, so pass the result of mediaType, not the raw header.
inline bool isPlaylistType(const QString& type)
{
    return type == QLatin1String("application/vnd.apple.mpegurl") || type == QLatin1String("application/x-mpegurl")
        || type == QLatin1String("audio/mpegurl") || type == QLatin1String("audio/x-mpegurl");
}

inline bool isPageOrDataType(const QString& type)
{
    return type.startsWith(QLatin1String("text/")) || type == QLatin1String("application/json")
        || type == QLatin1String("application/xhtml+xml") || type == QLatin1String("application/xml")
        || type.endsWith(QLatin1String("+json"));
}

// A file that can't be opened gives an empty array, which sniff reports as Unknown; a file shorter
// than the requested length gives what it has.
inline QByteArray readHead(const QString& path, qint64 bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

}  // namespace sorvane::offline_files
