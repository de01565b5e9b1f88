#pragma once

#include "core/models/soundcloud_user.h"
#include "core/models/track.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class QNetworkAccessManager;

namespace sorvane {

class YandexTokenSource;

// The Yandex Music API client: search, tracks, the user's likes, dislikes and playlists, the
// personal stream ("My Wave") and the direct stream address of a track. The OAuth token and the
// account uid come from the sign-in service. No call throws: failures are logged and give an empty
// list, std::nullopt or false.
class YandexMusicApi : public QObject {
    Q_OBJECT
public:
    // Settings keys of the API host and of the web site that artist pages link to: scheme and host,
    // optionally a port.
    static constexpr const char* kApiHostKey = "sorvane_yandex_music_api_host";
    static constexpr const char* kDefaultApiHost = "https://api.music.yandex.net";
    static constexpr const char* kWebHostKey = "sorvane_yandex_music_web_host";
    static constexpr const char* kDefaultWebHost = "https://music.yandex.ru";
    // Secret-store key of the salt that signs stream addresses; the service's published value is the default.
    static constexpr const char* kSignSaltKey = "ym_stream_sign_salt";
    // The personal stream's station.
    static constexpr const char* kMyWaveStation = "user:onyourwave";

    // `tokens` may be null (never signed in); it must outlive the client. Without `network` the client
    // makes its own through the application's HTTP client set-up.
    explicit YandexMusicApi(YandexTokenSource* tokens, QNetworkAccessManager* network = nullptr,
                            QObject* parent = nullptr);
    ~YandexMusicApi() override;

    // Page 0 of the track search with `pageSize` results, in the service's order.
    QCoro::Task<QList<Track>> searchTracks(QString text, int pageSize);
    // One artist record (source yandex) per artist found.
    QCoro::Task<QList<SoundCloudUser>> searchArtists(QString text, int pageSize);
    // The raw playlist objects of "result"."playlists"."results".
    QCoro::Task<QList<QJsonObject>> searchPlaylists(QString text, int pageSize);
    // The tracks of these ids ("123" or "123:456"), in the service's order.
    QCoro::Task<QList<Track>> getTracksByIds(QStringList ids);
    // The tracks of playlist `kind` of user `ownerUid` (empty: the signed-in user).
    QCoro::Task<QList<Track>> getPlaylistTracks(QString kind, QString ownerUid = {});
    // The signed-in user's liked tracks (the first 2000).
    QCoro::Task<QList<Track>> getUserLikes();
    // The user's own playlists, then the liked ones, each once by owner uid and kind, as raw objects.
    QCoro::Task<QList<QJsonObject>> getUserPlaylists();
    // The full lyrics text of a track (app id "ym:123" or the service id).
    QCoro::Task<std::optional<QString>> getTrackLyrics(QString trackId);

    // Mirrors a like or dislike of one track (app id or service id) to the account. True on success.
    QCoro::Task<bool> likeTrack(QString trackId);
    QCoro::Task<bool> unlikeTrack(QString trackId);
    QCoro::Task<bool> dislikeTrack(QString trackId);
    QCoro::Task<bool> undislikeTrack(QString trackId);

    // The next tracks of the personal stream; `lastTrackId` (service id) continues after that track.
    QCoro::Task<QList<Track>> getMyWaveTracks(QString lastTrackId = {});
    // Feedback to the personal stream ("radioStarted", "trackStarted", "trackFinished", "skip",
    // "trackDislike", …) about a track (app id or service id), within the last batch fetched.
    QCoro::Task<bool> sendMyWaveFeedback(QString type, QString trackId = {}, double playedSeconds = 0);

    // The direct, signed stream address of a track (app id or service id): the best MP3 of its
    // download information. std::nullopt when the service offers none or on any failure.
    QCoro::Task<std::optional<QString>> getStreamUrl(QString trackId);

    // A Yandex Music track object as a `Track`; std::nullopt without an id.
    static std::optional<Track> trackFromJson(const QJsonObject& json);
    // A Yandex Music artist object as the artist record; std::nullopt without an id.
    static std::optional<SoundCloudUser> artistFromJson(const QJsonObject& json);
    // Signs one download-information document (the storage service's XML) into a stream address.
    static std::optional<QString> streamUrlFromDownloadInfo(const QByteArray& xml, const QString& salt);

private:
    struct Answer {
        int status = 0;
        std::optional<QJsonObject> json;  // the whole answer object of a 200
        QString error;                    // why it failed, for the log
    };
    using QueryItems = QList<QPair<QString, QString>>;

    QCoro::Task<Answer> send(QByteArray method, QString path, QueryItems query, QByteArray body = {},
                             QByteArray contentType = {});
    QCoro::Task<std::optional<qint64>> signedInUid();
    QCoro::Task<QJsonObject> searchResult(QString text, QString type, int pageSize, const char* operation);
    QCoro::Task<bool> changeTrackList(QString list, QString action, QString trackId, const char* operation);
    QCoro::Task<QString> signSalt();
    QString currentToken() const;

    YandexTokenSource* m_tokens;
    QNetworkAccessManager* m_network;
    QString m_waveBatchId;
    std::optional<QString> m_signSalt;
};

}  // namespace sorvane
