#pragma once

#include "core/models/track.h"
#include "core/player/mpv_engine.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace sorvane {

// Where a playable address came from; unknown for one a caller made up.
enum class StreamOrigin { unknown, offline, local, jam, own, cloud, fallback };
// Its name in log lines: "offline", "local", "jam", "own", "cloud" or "fallback" (empty for unknown).
QString streamOriginName(StreamOrigin origin);

// A playable address for one track and the request headers it needs.
struct StreamChoice {
    QUrl url;
    StreamHeaders headers;
    StreamOrigin origin = StreamOrigin::unknown;
};

struct StreamRequest {
    bool forceFallback = false;
    // The relay: play the track's audio through this service instead of its own.
    std::optional<TrackSource> overrideSource;
    // 0: no limit of the caller's own.
    int timeoutMs = 0;
    // The player is in a listening room: the room's address in a track's extras ("jamStreamUrl") is
    // honoured only then (a record may carry a stale one from an earlier room).
    bool inRoom = false;
};

// Decides which stream plays a track. The player knows only this interface.
class StreamResolver {
public:
    virtual ~StreamResolver() = default;
    virtual QCoro::Task<std::optional<StreamChoice>> resolve(Track track, StreamRequest request) = 0;
    // Forgets a cached address of the track (a new source was chosen, or the address failed).
    virtual void forget(const QString& trackId) = 0;
    // The address already known for the track without resolving (a pre-buffered one), if any.
    virtual std::optional<StreamChoice> cached(const QString& trackId) const = 0;
};

// The offline download store as the player needs it.
class OfflineFileSource {
public:
    virtual ~OfflineFileSource() = default;
    // The stored audio file of the track, when it is downloaded.
    virtual std::optional<QString> offlineFile(const Track& track) const = 0;
};

// The scored search on other services for tracks without a stream of their own (its own component).
class FallbackStreamResolver {
public:
    virtual ~FallbackStreamResolver() = default;
    // `preferred` is the relay source when one is set.
    virtual QCoro::Task<std::optional<StreamChoice>> resolveFallback(Track track, std::optional<TrackSource> preferred) = 0;
    // The address it gave for the track failed or is no longer wanted (see StreamResolver::forget).
    virtual void forget(const QString& trackId) { (void)trackId; }
};

// The order every track goes through: the address of a listening room (only while in one), the
// offline file, an address resolved earlier in this run, the local file, the track's own stream from
// its service client, the cloud address in its extras, and last the fallback resolver. The offline
// file is looked at before the cache, so a download finished since beats the network. Service clients
// and the stores register themselves as they are built.
class DefaultStreamResolver : public StreamResolver {
public:
    using OwnStreamProvider = std::function<QCoro::Task<std::optional<StreamChoice>>(Track)>;
    // Turns a server-relative or product-host address into an absolute one.
    using UrlResolver = std::function<QString(const QString&)>;

    DefaultStreamResolver();

    void setOfflineSource(std::shared_ptr<OfflineFileSource> source) { m_offline = std::move(source); }
    void setOwnStreamProvider(TrackSource source, OwnStreamProvider provider);
    void setFallbackResolver(std::shared_ptr<FallbackStreamResolver> resolver) { m_fallback = std::move(resolver); }
    void setUrlResolver(UrlResolver resolver) { m_resolveUrl = std::move(resolver); }

    QCoro::Task<std::optional<StreamChoice>> resolve(Track track, StreamRequest request) override;
    void forget(const QString& trackId) override {
        m_cache.remove(trackId);
        if (m_fallback) m_fallback->forget(trackId);
    }
    std::optional<StreamChoice> cached(const QString& trackId) const override;

    // An http(s) address that other room members can open, and that is safe to open when another
    // member sends it: a public address (below), not YouTube's video host (those addresses are bound
    // to the requesting client).
    static bool isShareableStreamUrl(const QUrl& url);
    // An http(s) address on the public network: not on this machine or a private network (literal
    // addresses, "localhost", ".local" and bare names), without user information.
    static bool isPublicStreamUrl(const QUrl& url);

    // A track that another member sent (a listening room's): marked, so that every stream path opens
    // only public addresses for it and never a file by its local path, and stripped of its local
    // artwork path. The record keeps the mark wherever it goes (queue, saved state, likes).
    static Track fromPeer(Track track);
    static bool isFromPeer(const Track& track);
    static constexpr const char* kPeerExtra = "peerTrack";
    // Only files and http(s) addresses are handed to the engine.
    static bool isPlayableUrl(const QUrl& url);

private:
    QCoro::Task<std::optional<StreamChoice>> resolveUncached(Track track, StreamRequest request);
    std::optional<StreamChoice> cloudAddress(const Track& track) const;
    static std::optional<StreamChoice> roomAddress(const Track& track, const StreamRequest& request);
    std::optional<StreamChoice> offlineFile(const Track& track) const;
    // What may be opened for `track`: anything for one of our own, only public addresses for a peer's.
    static bool mayOpen(const Track& track, const std::optional<StreamChoice>& choice);

    std::shared_ptr<OfflineFileSource> m_offline;
    std::shared_ptr<FallbackStreamResolver> m_fallback;
    QHash<int, OwnStreamProvider> m_own;
    UrlResolver m_resolveUrl;
    QHash<QString, StreamChoice> m_cache;
};

}  // namespace sorvane
