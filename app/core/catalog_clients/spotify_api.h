#pragma once

#include "core/models/track.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace sorvane {

class SpotifyTokenSource;
struct HttpResponse;

// The Spotify Web API client: search, the user's library and playlists, with the bearer token of the
// sign-in service. Spotify gives no audio stream, so its tracks carry no stream address; the player
// resolves them through another service. No call throws: failures are logged and give an empty list
// or false.
class SpotifyApi : public QObject {
    Q_OBJECT
public:
    // Settings key of the Web API host: scheme and host, optionally a port (default "https://api.spotify.com").
    static constexpr const char* kApiHostKey = "sorvane_spotify_api_host";
    static constexpr const char* kDefaultApiHost = "https://api.spotify.com";

    // `tokens` may be null (never signed in); it must outlive the client. Without `network` the client
    // makes its own through the application's HTTP client set-up.
    explicit SpotifyApi(SpotifyTokenSource* tokens, QNetworkAccessManager* network = nullptr, QObject* parent = nullptr);
    ~SpotifyApi() override;

    // Track search; `limit` clamped to 1..10. Answers are kept 300 s per lower-cased trimmed query and
    // limit, an identical search under way is joined, and the request gives up after 8 s.
    QCoro::Task<QList<Track>> searchTracks(QString query, int limit);
    // Playlist search; `limit` clamped to 1..15. The raw playlist objects of "playlists"."items".
    QCoro::Task<QList<QJsonObject>> searchPlaylists(QString query, int limit);
    // Up to 100 tracks of a playlist, in pages of 50; items that are not tracks are skipped.
    QCoro::Task<QList<Track>> getPlaylistTracks(QString playlistId);
    // The user's saved tracks (at most 200), liked flag set; kept 180 s.
    QCoro::Task<QList<Track>> getUserSavedTracks();
    // The raw objects of the user's playlists; kept 300 s per limit.
    QCoro::Task<QList<QJsonObject>> getUserPlaylists(int limit = 50);
    // Saves a track to, or removes it from, the user's library (by Spotify track id). True on success.
    QCoro::Task<bool> likeTrack(QString spotifyTrackId);
    QCoro::Task<bool> unlikeTrack(QString spotifyTrackId);

    // True while a 429 answer's pause lasts; requests are not sent then.
    bool isRateLimited() const;

    // A Spotify Web API track object as a `Track`; std::nullopt for local files, episodes and
    // objects without an id.
    static std::optional<Track> trackFromJson(const QJsonObject& json);

private:
    struct Answer {
        std::optional<QJsonObject> json;  // a 2xx answer's object (empty object for an empty body)
        QString error;                    // why it failed, for the log
    };
    QCoro::Task<Answer> send(QByteArray method, QString path, QList<QPair<QString, QString>> query, int timeoutMs);
    QCoro::Task<QList<Track>> fetchSearchTracks(QString query, int limit);
    QCoro::Task<bool> changeSaved(QByteArray method, QString spotifyTrackId, const char* operation);
    QString currentToken() const;

    template <typename T>
    struct Cached {
        qint64 storedAtMs = 0;
        QString token;
        T value;
    };

    SpotifyTokenSource* m_tokens;
    QNetworkAccessManager* m_network;
    qint64 m_rateLimitedUntilMs = 0;
    QHash<QString, Cached<QList<Track>>> m_searchCache;
    QHash<QString, QFuture<QList<Track>>> m_searchesInFlight;
    std::optional<Cached<QList<Track>>> m_savedTracks;
    QHash<int, Cached<QList<QJsonObject>>> m_playlists;
};

}  // namespace sorvane
