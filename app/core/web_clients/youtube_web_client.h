#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace sorvane {

// One video as the web pages list it.
struct YouTubeVideo {
    QString videoId;
    QString title;
    QString author;        // channel or artist names as shown
    QString channelId;
    QString album;         // music site only; empty when none
    QString thumbnailUrl;  // the largest offered
    qint64 durationMs = 0; // 0 when unknown
    bool isLive = false;
    QString musicVideoType;  // "MUSIC_VIDEO_TYPE_ATV" (audio track), "…_OMV" (official video), …
};

struct YouTubePage {
    QList<YouTubeVideo> videos;
    QString continuation;  // token of the next page; empty on the last
};

// A playlist as its page shows it.
struct YouTubePlaylist {
    QString title;
    QString author;  // the owner's channel name; empty when not shown
    QString description;
    QString thumbnailUrl;
    QList<YouTubeVideo> videos;
};

struct YouTubeStreamFormat {
    int itag = 0;
    QString url;  // signed; never logged
    QString mimeType;
    qint64 bitrate = 0;
    qint64 contentLength = 0;
    qint64 approxDurationMs = 0;
    bool isAudioOnly() const { return mimeType.startsWith(QLatin1String("audio/")); }
};

// What the player endpoint tells of a video: its metadata and its stream manifests.
struct YouTubePlayerInfo {
    QString status;  // "OK", "UNPLAYABLE", "LOGIN_REQUIRED", …
    QString reason;
    YouTubeVideo video;
    QList<YouTubeStreamFormat> formats;  // only those with a direct address
    QString hlsManifestUrl;
    qint64 expiresInSeconds = 0;

    bool isPlayable() const { return status == QLatin1String("OK"); }
    // The audio-only format of the highest bitrate, if any.
    std::optional<YouTubeStreamFormat> bestAudio() const;
};

// A small client of the video site's internal web API ("InnerTube"): music search, video search,
// playlist videos, the mix of related videos and the player (metadata and stream manifests). Hosts
// come from WebServiceHosts. A value type holding only the HTTP client; every call returns none on any
// failure (and says why in `error` when asked) and never throws.
class YouTubeWebClient {
public:
    explicit YouTubeWebClient(QNetworkAccessManager* client = nullptr);

    // The music site's search, restricted to songs.
    QCoro::Task<std::optional<YouTubePage>> searchMusicSongs(QString query, int timeoutMs, QString* error = nullptr) const;
    QCoro::Task<std::optional<YouTubePage>> searchMusicContinuation(QString token, int timeoutMs,
                                                                    QString* error = nullptr) const;
    // The video site's search, restricted to videos.
    QCoro::Task<std::optional<YouTubePage>> searchVideos(QString query, int timeoutMs, QString* error = nullptr) const;
    static constexpr int kMaxPlaylistPages = 40;
    // The playlist's title, owner and videos, following its pages until `limit` videos, `maxPages`
    // pages or its end. None when the first page fails; a later page that fails leaves the videos read
    // so far, with `error` saying why the walk stopped.
    QCoro::Task<std::optional<YouTubePlaylist>> playlist(QString playlistId, int limit, int timeoutMs,
                                                         QString* error = nullptr, int maxPages = kMaxPlaylistPages) const;
    // The playlist's videos alone.
    QCoro::Task<std::optional<QList<YouTubeVideo>>> playlistVideos(QString playlistId, int limit, int timeoutMs,
                                                                   QString* error = nullptr) const;
    // The music mix started from a video ("RDAMVM" + id): videos like it, the seed first.
    QCoro::Task<std::optional<QList<YouTubeVideo>>> mixVideos(QString videoId, int timeoutMs, QString* error = nullptr) const;
    QCoro::Task<std::optional<YouTubePlayerInfo>> player(QString videoId, int timeoutMs, QString* error = nullptr) const;

    // Parsers of the answers, also for the recorded answers in tests.
    static YouTubePage parseMusicSearch(const QJsonObject& answer);
    static YouTubePage parseVideoSearch(const QJsonObject& answer);
    static YouTubePage parsePlaylistPage(const QJsonObject& answer);
    // The title, owner, description and thumbnail of a playlist's first page (its videos left empty).
    static YouTubePlaylist parsePlaylistHeader(const QJsonObject& answer);
    static QList<YouTubeVideo> parseMix(const QJsonObject& answer);
    static std::optional<YouTubePlayerInfo> parsePlayer(const QJsonObject& answer);

    static bool isValidVideoId(const QString& id);
    static bool isValidPlaylistId(const QString& id);

private:
    QCoro::Task<std::optional<QJsonObject>> post(QString base, QString endpoint, QJsonObject body, bool music,
                                                 int timeoutMs, QString* error) const;
    QNetworkAccessManager* m_client;
};

}  // namespace sorvane
