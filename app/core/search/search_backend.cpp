/*
 * Sends each search to the client of its service and turns the outcome into items or an error
 * text. A method reads the current clients, answers at once when its client is absent, and
 * otherwise waits for the request. For clients that report failure as an empty list, a
 * FailureWatch is set up before the request, listens to network replies while it runs, and
 * supplies the error if nothing came back. Playlist service calls, user search and the track
 * loaders run without a watch; user search brings its own error text, and a TrackList has no place
 * for one.
 */
#include "core/search/search_backend.h"

#include "core/web_clients/soundcloud_api.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/web_clients/youtube_music_api.h"

#include "core/platform/http_client.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

namespace sorvane {

namespace {

// The null error string marks the answer as successful, so an empty list passed here means
// "nothing found".
template <typename T>
SearchAnswer<T> answered(QList<T> items) {
    return SearchAnswer<T>{std::move(items), QString()};
}

// The clients answer a failed request with an empty list. To tell "nothing found" from "the service
// did not answer", a watch follows the replies of the client's HTTP connections while its request
// runs and keeps the first failure, worded so the screen's diagnostics can classify it.
class FailureWatch {
public:
    // SoundCloud and YouTube clients are no QObjects: they send on the shared connection.
    template <typename Client>
    explicit FailureWatch(const Client& client) : FailureWatch(objectOf(client)) {}
    // The template constructor delegates here: for a plain object pointer both overloads match
    // equally well, and the non-template one wins. findChildren() also searches nested children,
    // so a manager owned by a helper object of the client is found too.
    explicit FailureWatch(const QObject* client) {
        QList<QNetworkAccessManager*> networks =
            client ? client->findChildren<QNetworkAccessManager*>() : QList<QNetworkAccessManager*>{};
        // Covers both a null client and one that owns no manager of its own.
        if (networks.isEmpty()) networks << HttpClientFactory::shared();
        for (QNetworkAccessManager* network : networks)
            m_connections << QObject::connect(network, &QNetworkAccessManager::finished, network,
                                              [this](QNetworkReply* reply) { note(reply); });
    }
    // The lambdas hold this object's address, so they must be disconnected before it goes. A
    // manager destroyed earlier has already dropped its connection, being the context object, and
    // disconnecting that one again does nothing.
    ~FailureWatch() {
        for (const auto& c : std::as_const(m_connections)) QObject::disconnect(c);
    }
    // A copy would share the connection handles and cut them in its own destructor, while the
    // lambdas would still write to the first object.
    FailureWatch(const FailureWatch&) = delete;
    FailureWatch& operator=(const FailureWatch&) = delete;

    // The answer, or the failure seen while it was fetched when it is empty.
    template <typename T>
    SearchAnswer<T> answer(QList<T> items) const {
        // Items win over a recorded failure: if one of several replies failed but the client still
        // returned hits, the answer counts as successful.
        if (items.isEmpty() && !m_failure.isNull()) return SearchAnswer<T>::failure(m_failure);
        return answered(std::move(items));
    }

private:
    void note(QNetworkReply* reply) {
        // The first failure stays, so a later one, perhaps only a consequence of it, does not
        // replace the text.
        if (!m_failure.isNull()) return;
        // Without a status line the attribute is an invalid variant and toInt() gives 0, which the
        // default case below relies on.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        switch (reply->error()) {
        case QNetworkReply::NoError:
            // An error status can also arrive without a network error being set, so it is checked
            // here as well.
            if (status >= 400) m_failure = QStringLiteral("HTTP %1").arg(status);
            return;
        case QNetworkReply::HostNotFoundError:
            m_failure = QStringLiteral("failed host lookup: ") + reply->errorString();
            return;
        case QNetworkReply::TimeoutError:
        case QNetworkReply::OperationCanceledError:  // the request's own time limit
            m_failure = QStringLiteral("timeout: ") + reply->errorString();
            return;
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
            m_failure = QStringLiteral("network is unreachable: ") + reply->errorString();
            return;
        // Failures of the connection, the proxy or the TLS handshake share one prefix, because
        // they happen below HTTP and have no useful status to report.
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
        case QNetworkReply::SslHandshakeFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::UnknownProxyError:
            m_failure = QStringLiteral("socket: ") + reply->errorString();
            return;
        default:
            // Qt maps HTTP error statuses to error codes of their own, which land here: a 404
            // arrives as ContentNotFoundError and becomes "HTTP 404". With status 0 no response
            // was received, so Qt's text is used.
            m_failure = status > 0 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString();
            return;
        }
    }

    // These overloads choose what to watch by the type of the handle: a QPointer gives the client
    // object and so its own managers, while a shared or raw pointer gives null and so the shared
    // connection. A QObject client passed as a raw pointer variable of its own class would
    // therefore be watched on the wrong connection; keep it in a QPointer.
    template <typename T>
    static const QObject* objectOf(const QPointer<T>& p) { return p.data(); }
    template <typename T>
    static const QObject* objectOf(const std::shared_ptr<T>&) { return nullptr; }
    template <typename T>
    static const QObject* objectOf(T*) { return nullptr; }

    QList<QMetaObject::Connection> m_connections;
    QString m_failure;
};

}  // namespace

// Each request takes its own copy of the client handles before the first wait: the tree may replace
// the SoundCloud client (a new sign-in) while a search runs.

QCoro::Task<SearchAnswer<SoundCloudTrack>> ClientSearchBackend::soundCloudTracks(QString query, int limit) {
    const SearchClients c = m_clients();
    if (!c.soundCloud) co_return answered<SoundCloudTrack>({});
    // This shared pointer lives in the coroutine frame and keeps the client alive until the
    // request ends, even if the provider hands out a new one meanwhile.
    auto api = c.soundCloud;
    // Must exist before the request starts, since a reply finished earlier would go unseen, and
    // must last until answer() has read it.
    FailureWatch watch(api);
    auto items = co_await api->searchTracks(query, limit);
    co_return watch.answer(std::move(items));
}

QCoro::Task<SearchAnswer<Track>> ClientSearchBackend::yandexTracks(QString query, int limit) {
    // The QPointer serves the null test and tells the watch that this client is a QObject. It is
    // not used again after the wait.
    QPointer<YandexMusicApi> api = m_clients().yandex;
    if (!api) co_return answered<Track>({});
    FailureWatch watch(api);
    auto items = co_await api->searchTracks(query, limit);
    co_return watch.answer(std::move(items));
}

QCoro::Task<SearchAnswer<Track>> ClientSearchBackend::spotifyTracks(QString query, int limit) {
    QPointer<SpotifyApi> api = m_clients().spotify;
    if (!api) co_return answered<Track>({});
    FailureWatch watch(api);
    auto items = co_await api->searchTracks(query, limit);
    co_return watch.answer(std::move(items));
}

QCoro::Task<SearchAnswer<Track>> ClientSearchBackend::youTubeTracks(QString query, int limit) {
    // Kept as a raw pointer because the client is no QObject; the watch then follows the shared
    // connection.
    YouTubeMusicApi* api = m_clients().youTube;
    if (!api) co_return answered<Track>({});
    FailureWatch watch(api);
    auto items = co_await api->searchTracks(query, limit);
    co_return watch.answer(std::move(items));
}

QCoro::Task<SearchAnswer<SoundCloudUser>> ClientSearchBackend::soundCloudUsers(QString query, int limit) {
    auto api = m_clients().soundCloud;
    if (!api) co_return answered<SoundCloudUser>({});
    FailureWatch watch(api);
    auto items = co_await api->searchUsers(query, limit);
    co_return watch.answer(std::move(items));
}

QCoro::Task<SearchAnswer<SoundCloudUser>> ClientSearchBackend::yandexArtists(QString query, int limit) {
    QPointer<YandexMusicApi> api = m_clients().yandex;
    if (!api) co_return answered<SoundCloudUser>({});
    FailureWatch watch(api);
    auto items = co_await api->searchArtists(query, limit);
    co_return watch.answer(std::move(items));
}

QCoro::Task<SearchAnswer<SorvanePlaylist>> ClientSearchBackend::sorvanePlaylists(QString query) {
    SorvanePlaylistSearchService* service = m_clients().playlists;
    if (!service) co_return answered<SorvanePlaylist>({});
    // The service reports a failure as an empty list and no watch is set, so here a failure looks
    // the same as no hits.
    auto items = co_await service->searchPlaylists(query);
    co_return answered(std::move(items));
}

QCoro::Task<SearchAnswer<SoundCloudPlaylist>> ClientSearchBackend::soundCloudPlaylists(QString query, int limit) {
    auto api = m_clients().soundCloud;
    if (!api) co_return answered<SoundCloudPlaylist>({});
    FailureWatch watch(api);
    auto items = co_await api->searchPlaylists(query, limit);
    co_return watch.answer(std::move(items));
}

QCoro::Task<SearchAnswer<QJsonObject>> ClientSearchBackend::yandexPlaylists(QString query, int limit) {
    QPointer<YandexMusicApi> api = m_clients().yandex;
    if (!api) co_return answered<QJsonObject>({});
    FailureWatch watch(api);
    auto items = co_await api->searchPlaylists(query, limit);
    co_return watch.answer(std::move(items));
}

QCoro::Task<SearchAnswer<QJsonObject>> ClientSearchBackend::spotifyPlaylists(QString query, int limit) {
    QPointer<SpotifyApi> api = m_clients().spotify;
    if (!api) co_return answered<QJsonObject>({});
    FailureWatch watch(api);
    auto items = co_await api->searchPlaylists(query, limit);
    co_return watch.answer(std::move(items));
}

QCoro::Task<SearchAnswer<QJsonObject>> ClientSearchBackend::communityUsers(QString query) {
    SorvaneUserSearchService* service = m_clients().users;
    // Unlike the other searches, an absent service is reported as a failure here, so the caller
    // can tell it from a search without hits.
    if (!service) co_return SearchAnswer<QJsonObject>::failure(QStringLiteral("user search unavailable"));
    auto answer = co_await service->searchUsers(query);
    co_return answer;
}

QCoro::Task<SearchAnswer<SorvanePlaylist>> ClientSearchBackend::sorvanePublicPlaylists() {
    SorvanePlaylistSearchService* service = m_clients().playlists;
    if (!service) co_return answered<SorvanePlaylist>({});
    // Two steps in a fixed order: the refresh returns nothing itself, and the list is read from
    // the service afterwards. The service is used again after the wait, so it must outlive it.
    co_await service->fetchPublicPlaylists();
    co_return answered(service->publicPlaylists());
}

QCoro::Task<TrackList> ClientSearchBackend::spotifyPlaylistTracks(QString playlistId) {
    QPointer<SpotifyApi> api = m_clients().spotify;
    if (!api) co_return TrackList{};
    auto tracks = co_await api->getPlaylistTracks(playlistId);
    co_return tracks;
}

QCoro::Task<TrackList> ClientSearchBackend::yandexPlaylistTracks(QString kind, QString ownerUid) {
    QPointer<YandexMusicApi> api = m_clients().yandex;
    if (!api) co_return TrackList{};
    auto tracks = co_await api->getPlaylistTracks(kind, ownerUid);
    co_return tracks;
}

QCoro::Task<TrackList> ClientSearchBackend::soundCloudPlaylistTracks(qint64 playlistId) {
    auto api = m_clients().soundCloud;
    if (!api) co_return TrackList{};
    const std::optional<SoundCloudPlaylist> playlist = co_await api->getPlaylist(playlistId);
    TrackList tracks;
    // A playlist that could not be fetched gives an empty list, the same result as a playlist
    // without tracks.
    if (!playlist) co_return tracks;
    // The client returns SoundCloud's own track type; each is converted in playlist order to the
    // common Track the other loaders return.
    for (const SoundCloudTrack& t : playlist->tracks) tracks.append(Track::fromSoundCloud(t));
    co_return tracks;
}

QCoro::Task<TrackList> ClientSearchBackend::sorvanePlaylistTracks(QString playlistId) {
    SorvanePlaylistSearchService* service = m_clients().playlists;
    if (!service) co_return TrackList{};
    const std::optional<SorvanePlaylist> playlist = co_await service->getPlaylistDetails(playlistId);
    // The null test comes first because the optional may only be dereferenced when it holds a
    // playlist.
    co_return playlist ? playlist->tracks : TrackList{};
}

}  // namespace sorvane
