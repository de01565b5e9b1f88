#include "core/web_clients/youtube_music_api.h"

#include "core/web_clients/web_service_hosts.h"
#include "core/web_clients/youtube_cookie_service.h"

#include <QDebug>

namespace sorvane {

namespace {

constexpr int kMaxMusicPages = 3;

void log(const QString& line) { qDebug().noquote() << QStringLiteral("[YouTubeMusicApi] ") + line; }

QList<Track> toTracks(const QList<YouTubeVideo>& videos, int limit) {
    QList<Track> tracks;
    for (const YouTubeVideo& video : videos) {
        if (tracks.size() >= limit) break;
        tracks.append(YouTubeMusicApi::trackFromVideo(video));
    }
    return tracks;
}

}  // namespace

YouTubeMusicApi::YouTubeMusicApi(QNetworkAccessManager* client) : m_web(client) {}

Track YouTubeMusicApi::trackFromVideo(const YouTubeVideo& video) {
    QString artist = video.author.trimmed();
    if (artist.endsWith(QLatin1String(" - Topic"))) artist.chop(8);
    Track track(QStringLiteral("youtube:") + video.videoId, video.videoId, TrackSource::youtube, video.title, artist,
                video.durationMs);
    if (!video.album.isEmpty()) track.album = video.album;
    if (!video.thumbnailUrl.isEmpty()) track.artworkUrl = video.thumbnailUrl;
    track.permalinkUrl = WebServiceHosts::youTubeMusic() + QStringLiteral("/watch?v=") + video.videoId;
    return track;
}

bool YouTubeMusicApi::isMusicVideoCandidate(const YouTubeVideo& video) {
    return !video.isLive && video.durationMs >= kMinCandidateMs && video.durationMs <= kMaxCandidateMs;
}

QCoro::Task<QList<Track>> YouTubeMusicApi::searchTracks(QString query, int limit) const {
    const YouTubeWebClient web = m_web;
    const int musicTimeoutMs = m_musicTimeoutMs;
    const int videoTimeoutMs = m_videoTimeoutMs;
    query = query.trimmed();
    if (query.isEmpty() || limit <= 0) co_return {};

    QString error;
    QList<YouTubeVideo> found;
    auto page = co_await web.searchMusicSongs(query, musicTimeoutMs, &error);
    for (int pages = 1; page; ++pages) {
        found.append(page->videos);
        if (found.size() >= limit || page->continuation.isEmpty() || pages >= kMaxMusicPages) break;
        QString pageError;
        page = co_await web.searchMusicContinuation(page->continuation, musicTimeoutMs, &pageError);
    }
    if (!found.isEmpty()) co_return toTracks(found, limit);
    if (!error.isEmpty()) log(QStringLiteral("Music search error: ") + error);

    error.clear();
    const auto videos = co_await web.searchVideos(query, videoTimeoutMs, &error);
    if (!videos) {
        log(QStringLiteral("Video search error: ") + error);
        co_return {};
    }
    QList<YouTubeVideo> candidates;
    for (const YouTubeVideo& video : videos->videos)
        if (isMusicVideoCandidate(video)) candidates.append(video);
    co_return toTracks(candidates, limit);
}

QCoro::Task<QList<Track>> YouTubeMusicApi::getPlaylistTracks(QString playlistId, int limit) const {
    const YouTubeWebClient web = m_web;
    const int timeoutMs = m_requestTimeoutMs;
    QString error;
    const auto videos = co_await web.playlistVideos(playlistId.trimmed(), limit, timeoutMs, &error);
    if (!videos) {
        log(QStringLiteral("Playlist error: ") + error);
        co_return {};
    }
    co_return toTracks(*videos, limit);
}

QCoro::Task<QList<Track>> YouTubeMusicApi::getRelatedTracks(QString videoId, int limit) const {
    const YouTubeWebClient web = m_web;
    const int timeoutMs = m_requestTimeoutMs;
    QString error;
    const auto videos = co_await web.mixVideos(videoId, timeoutMs, &error);
    if (!videos) {
        log(QStringLiteral("Related tracks error: ") + error);
        co_return {};
    }
    QList<YouTubeVideo> others;
    for (const YouTubeVideo& video : *videos)
        if (video.videoId != videoId) others.append(video);
    co_return toTracks(others, limit);
}

QCoro::Task<std::optional<Track>> YouTubeMusicApi::getTrack(QString videoId) const {
    const YouTubeWebClient web = m_web;
    const int timeoutMs = m_requestTimeoutMs;
    QString error;
    const auto info = co_await web.player(videoId, timeoutMs, &error);
    if (!info || info->video.videoId.isEmpty()) {
        log(QStringLiteral("Video details error: ") + (error.isEmpty() ? QStringLiteral("no details") : error));
        co_return std::nullopt;
    }
    co_return trackFromVideo(info->video);
}

QCoro::Task<std::optional<QString>> YouTubeMusicApi::getStreamUrl(QString videoId) const {
    const YouTubeWebClient web = m_web;
    const int timeoutMs = m_requestTimeoutMs;
    QString error;
    const auto info = co_await web.player(videoId, timeoutMs, &error);
    if (info && info->isPlayable()) {
        if (const auto audio = info->bestAudio()) co_return audio->url;
        log(QStringLiteral("No direct audio stream for ") + videoId);
    } else if (info) {
        log(QStringLiteral("Video %1 not playable: %2 %3").arg(videoId, info->status, info->reason));
    } else {
        log(QStringLiteral("Player error: ") + error);
    }
    if (!YouTubeWebClient::isValidVideoId(videoId)) co_return std::nullopt;
    co_return co_await YoutubeCookieService::instance().resolveStreamUrl(videoId);
}

}  // namespace sorvane
