/*
 * Adapts four service clients to the FallbackSource interface by way of one template. Each factory
 * below fills a ClientSource with a getter, a search and a stream function, so the differences
 * between the clients stay in small lambdas. Both search() and stream() ask the getter for the
 * client at the moment of the call, and a stream address that is found leaves with the headers
 * worked out for it.
 */
#include "fallback_sources.h"

#include "core/web_clients/hitmo_api.h"
#include "core/web_clients/soundcloud_api.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/web_clients/youtube_music_api.h"

namespace sorvane {
namespace {

template <typename Client>
class ClientSource : public FallbackSource {
public:
    using Getter = std::function<Client*()>;
    using Search = std::function<QCoro::Task<QList<Track>>(Client*, QString, int)>;
    using Stream = std::function<QCoro::Task<std::optional<QString>>(Client*, Track)>;

    ClientSource(TrackSource source, Getter getter, Search search, Stream stream,
                 std::function<StreamHeaders(const QUrl&)> headers = {})
        : m_source(source), m_getter(std::move(getter)), m_search(std::move(search)), m_stream(std::move(stream)),
          m_headers(std::move(headers)) {}

    TrackSource source() const override { return m_source; }

    QCoro::Task<QList<Track>> search(QString query, int limit) override {
        // Fetched on each call and not kept in a member, so a client replaced between two calls is
        // picked up. The pointer is not owned here and has to stay valid while the search is
        // awaited.
        Client* client = m_getter ? m_getter() : nullptr;
        if (!client) co_return QList<Track>{};
        co_return co_await m_search(client, std::move(query), limit);
    }

    QCoro::Task<std::optional<StreamChoice>> stream(Track candidate) override {
        Client* client = m_getter ? m_getter() : nullptr;
        if (!client) co_return std::nullopt;
        const std::optional<QString> url = co_await m_stream(client, std::move(candidate));
        // A missing address and an empty one both count as "no stream", so a StreamChoice is never
        // built from an empty string.
        if (!url || url->isEmpty()) co_return std::nullopt;
        const QUrl address(*url);
        co_return StreamChoice{address, requestHeadersFor(address), StreamOrigin::fallback};
    }

    StreamHeaders requestHeaders() const override { return requestHeadersFor(QUrl()); }
    StreamHeaders requestHeadersFor(const QUrl& url) const override { return m_headers ? m_headers(url) : StreamHeaders{}; }

private:
    TrackSource m_source;
    Getter m_getter;
    // This one and m_stream must be set: unlike m_getter and m_headers they are called untested,
    // and an empty std::function throws.
    Search m_search;
    Stream m_stream;
    std::function<StreamHeaders(const QUrl&)> m_headers;
};

}  // namespace

namespace FallbackSources {

StreamHeaders hitmoHeaders(const QUrl& url) {
    // The site's media answers only requests that carry its session cookie and referrer.
    StreamHeaders headers;
    const QMap<QString, QString> map = HitmoApi::requestHeaders(url);
    // QMap iterates in key order, so the headers come out sorted by name.
    for (auto it = map.begin(); it != map.end(); ++it) headers.append({it.key().toUtf8(), it.value().toUtf8()});
    return headers;
}

// The one factory that passes a header function; the sources of the others give an empty
// StreamHeaders for any address.
std::shared_ptr<FallbackSource> hitmo(std::function<HitmoApi*()> client) {
    return std::make_shared<ClientSource<HitmoApi>>(
        TrackSource::hitmo, std::move(client),
        [](HitmoApi* api, QString query, int limit) { return api->searchTracks(std::move(query), limit); },
        [](HitmoApi* api, Track track) { return api->getStreamUrl(std::move(track)); }, &hitmoHeaders);
}

std::shared_ptr<FallbackSource> youTube(std::function<YouTubeMusicApi*()> client) {
    return std::make_shared<ClientSource<YouTubeMusicApi>>(
        TrackSource::youtube, std::move(client),
        [](YouTubeMusicApi* api, QString query, int limit) { return api->searchTracks(std::move(query), limit); },
        [](YouTubeMusicApi* api, Track track) { return api->getStreamUrl(track.sourceId); });
}

std::shared_ptr<FallbackSource> soundCloud(std::function<SoundCloudApi*()> client) {
    return std::make_shared<ClientSource<SoundCloudApi>>(
        TrackSource::soundCloud, std::move(client),
        [](SoundCloudApi* api, QString query, int limit) -> QCoro::Task<QList<Track>> {
            // This lambda is itself a coroutine because the results must be turned into Track
            // after the await. It captures nothing, so no closure has to outlive the call, and
            // `query` lives in the coroutine's frame meanwhile.
            const QList<SoundCloudTrack> found = co_await api->searchTracks(query, limit);
            QList<Track> tracks;
            for (const SoundCloudTrack& t : found) tracks.append(Track::fromSoundCloud(t));
            co_return tracks;
        },
        [](SoundCloudApi* api, Track track) { return api->getStreamUrl(std::move(track)); });
}

std::shared_ptr<FallbackSource> yandex(std::function<YandexMusicApi*()> client) {
    return std::make_shared<ClientSource<YandexMusicApi>>(
        TrackSource::yandex, std::move(client),
        [](YandexMusicApi* api, QString query, int limit) { return api->searchTracks(std::move(query), limit); },
        [](YandexMusicApi* api, Track track) { return api->getStreamUrl(track.sourceId); });
}

}  // namespace FallbackSources
}  // namespace sorvane
