#pragma once

#include "core/models/soundcloud_comment.h"
#include "core/models/soundcloud_playlist.h"
#include "core/models/soundcloud_track.h"
#include "core/models/soundcloud_user.h"
#include "core/models/track.h"

#include "core/web_clients/client_id_provider.h"
#include "core/web_clients/soundcloud_session.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <optional>

class QNetworkAccessManager;

namespace sorvane {


// The SoundCloud API as the web player speaks it (api-v2, with the web client id). A plain object:
// the service tree makes a new one whenever the sign-in changes, all of them sharing the one
// ClientIdProvider and AuthService. Every operation copies what it needs before its first wait, so an
// instance may be dropped while its requests run. Failures are logged and give an empty list or none;
// nothing is thrown.
class SoundCloudApi {
public:
    static constexpr int kDefaultTimeoutMs = 15000;
    static constexpr int kCommentsTimeoutMs = 10000;

    SoundCloudApi(ClientIdProvider* clientIds, SoundCloudSession* auth, QNetworkAccessManager* client = nullptr);

    ClientIdProvider* clientIdProvider() const { return m_ctx.clientIds; }
    SoundCloudSession* authService() const { return m_ctx.session(); }
    // The limit of each request; the callers put their own, shorter limits around whole operations.
    void setRequestTimeoutMs(int timeoutMs) { m_ctx.timeoutMs = timeoutMs; }

    QCoro::Task<QList<SoundCloudTrack>> searchTracks(const QString& query, int limit = 20) const;
    QCoro::Task<QList<SoundCloudUser>> searchUsers(const QString& query, int limit = 20) const;
    QCoro::Task<QList<SoundCloudPlaylist>> searchPlaylists(const QString& query, int limit = 20) const;
    // The playlist with all its tracks (SoundCloud sends only the first few whole; the rest are read by id).
    QCoro::Task<std::optional<SoundCloudPlaylist>> getPlaylist(qint64 playlistId) const;
    QCoro::Task<QList<SoundCloudTrack>> getTrendingTracks(int limit = 20) const;
    QCoro::Task<std::optional<SoundCloudUser>> getUserDetails(qint64 userId) const;
    QCoro::Task<QList<SoundCloudTrack>> getUserTracks(qint64 userId) const;
    QCoro::Task<QList<SoundCloudComment>> getTrackComments(qint64 trackId) const;
    QCoro::Task<QList<SoundCloudTrack>> getRelatedTracks(qint64 trackId, int limit = 20) const;
    QCoro::Task<std::optional<SoundCloudTrack>> getTrack(qint64 trackId) const;
    QCoro::Task<QList<SoundCloudTrack>> getTracksByIds(QList<qint64> ids) const;
    // The signed-in user's likes and playlists; empty without a verified sign-in.
    QCoro::Task<QList<SoundCloudTrack>> getUserLikes() const;
    QCoro::Task<QList<SoundCloudPlaylist>> getUserPlaylists() const;

    // A playable address for the track from its transcodings: a whole MP3 file first, then HLS (MP3,
    // Opus, then the adaptive playlist). Encrypted streams and 30-second previews are not offered. The record is read again
    // when it carries no transcodings. The address is signed and must not be logged.
    QCoro::Task<std::optional<QString>> getStreamUrl(SoundCloudTrack track) const;
    QCoro::Task<std::optional<QString>> getStreamUrl(Track track) const;

    // The order in which getStreamUrl tries a record's transcodings (their "url"s).
    static QStringList playableTranscodings(const QJsonObject& trackJson);

    struct Context {
        QPointer<ClientIdProvider> clientIds;
        SoundCloudSession* auth = nullptr;
        QPointer<QObject> authObject;
        // The sign-in while it lives.
        SoundCloudSession* session() const { return authObject ? auth : nullptr; }
        QNetworkAccessManager* client = nullptr;
        int timeoutMs = kDefaultTimeoutMs;
    };

private:
    Context m_ctx;
};

}  // namespace sorvane
