#pragma once

#include "core/web_clients/youtube_web_client.h"
#include "core/models/track.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace sorvane {

// YouTube Music for the rest of the app: tracks found on the music site (falling back to the video
// site's search), playlist and related tracks, a video's metadata and its direct audio stream. A plain
// object of the service tree; failures are logged and give an empty list or none, never a throw.
class YouTubeMusicApi {
public:
    static constexpr int kMusicSearchTimeoutMs = 10000;
    static constexpr int kVideoSearchTimeoutMs = 8000;
    static constexpr int kRequestTimeoutMs = 10000;
    // Music-video candidates of the general video search: a song's length, not a mix or a stream.
    static constexpr qint64 kMinCandidateMs = 30 * 1000;
    static constexpr qint64 kMaxCandidateMs = 15 * 60 * 1000;

    explicit YouTubeMusicApi(QNetworkAccessManager* client = nullptr);

    // The limits of the music search, the video search and the other requests.
    void setTimeouts(int musicSearchMs, int videoSearchMs, int requestMs) {
        m_musicTimeoutMs = musicSearchMs;
        m_videoTimeoutMs = videoSearchMs;
        m_requestTimeoutMs = requestMs;
    }

    // The music site's songs for the trimmed query, at most `limit`; when that gives nothing or fails,
    // the video search (8 s) kept to music-video candidates. Empty for a blank query.
    QCoro::Task<QList<Track>> searchTracks(QString query, int limit = 20) const;
    QCoro::Task<QList<Track>> getPlaylistTracks(QString playlistId, int limit = 200) const;
    // Tracks like the given video, from the music mix that starts at it (the video itself left out).
    QCoro::Task<QList<Track>> getRelatedTracks(QString videoId, int limit = 20) const;
    QCoro::Task<std::optional<Track>> getTrack(QString videoId) const;
    // The direct address of the video's best audio-only stream; when the player gives none, yt-dlp is
    // asked through the YouTube cookie service. Signed: never logged.
    QCoro::Task<std::optional<QString>> getStreamUrl(QString videoId) const;

    static Track trackFromVideo(const YouTubeVideo& video);
    static bool isMusicVideoCandidate(const YouTubeVideo& video);

private:
    YouTubeWebClient m_web;
    int m_musicTimeoutMs = kMusicSearchTimeoutMs;
    int m_videoTimeoutMs = kVideoSearchTimeoutMs;
    int m_requestTimeoutMs = kRequestTimeoutMs;
};

}  // namespace sorvane
