/*
 * Finds a playable address for a track by trying sources in a fixed order and returning the first
 * acceptable one. resolve() handles the quick answers, the caller's time limit and the cache, and
 * leaves the slower lookups to resolveUncached(). Candidates from the cache, the service
 * providers, the track's extras and the fallback all pass through mayOpen(), which holds tracks
 * marked by fromPeer() to public addresses. The cache is keyed by track id alone and keeps an
 * address until forget() removes it or a newer result replaces it.
 */
#include "stream_resolver.h"

#include "core/platform/clock.h"
#include "core/server_api/sorvane_api_config.h"

#include <QFileInfo>
#include <QHostAddress>

#include <utility>

namespace sorvane {

DefaultStreamResolver::DefaultStreamResolver() : m_resolveUrl(&SorvaneApiConfig::resolveUrl) {}

// An empty provider removes the entry instead of storing it, so whatever resolveUncached() finds
// in the table can be called.
void DefaultStreamResolver::setOwnStreamProvider(TrackSource source, OwnStreamProvider provider) {
    if (provider)
        m_own.insert(static_cast<int>(source), std::move(provider));
    else
        m_own.remove(static_cast<int>(source));
}

bool DefaultStreamResolver::isPlayableUrl(const QUrl& url) {
    if (!url.isValid()) return false;
    if (url.isLocalFile()) return true;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

namespace {

// An address on this machine or on a private network: another member's address must never reach
// into the listener's own network (router pages, local services).
bool isLocalNetworkAddress(const QHostAddress& address) {
    QHostAddress plain = address;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped) plain = QHostAddress(v4);
    if (plain.isLoopback() || plain.isNull() || plain.isMulticast() || plain.isBroadcast() || plain == QHostAddress::AnyIPv4 ||
        plain == QHostAddress::AnyIPv6)
        return true;
    if (plain.isLinkLocal() || plain.isSiteLocal() || plain.isUniqueLocalUnicast()) return true;
    if (plain.protocol() == QAbstractSocket::IPv4Protocol) {
        for (const auto& [network, length] : {std::pair{"10.0.0.0", 8}, {"172.16.0.0", 12}, {"192.168.0.0", 16},
                                              {"100.64.0.0", 10}, {"0.0.0.0", 8}})
            if (plain.isInSubnet(QHostAddress(QLatin1String(network)), length)) return true;
    }
    return false;
}

}  // namespace

bool DefaultStreamResolver::isShareableStreamUrl(const QUrl& url) {
    if (!isPublicStreamUrl(url)) return false;
    const QString host = url.host().toLower();
    return host != QLatin1String("googlevideo.com") && !host.endsWith(QLatin1String(".googlevideo.com"));
}

bool DefaultStreamResolver::isPublicStreamUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    if (!url.isValid() || !url.userInfo().isEmpty()) return false;
    const QString host = url.host().toLower();
    if (host.isEmpty() || host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")) ||
        host.endsWith(QLatin1String(".local")))
        return false;
    QHostAddress address;
    // Literal addresses are tested before the dot rule, because an IPv6 literal such as
    // 2001:db8::1 contains no dot and would be refused as a bare name.
    if (address.setAddress(host)) {
        if (isLocalNetworkAddress(address)) return false;
    } else if (!host.contains(QLatin1Char('.'))) {
        return false;  // a bare name resolves on the local network only
    }
    return isPlayableUrl(url);
}

Track DefaultStreamResolver::fromPeer(Track track) {
    track.extra.insert(QLatin1String(kPeerExtra), true);
    track.extra.remove(QStringLiteral("localArtworkPath"));
    return track;
}

// The presence of the key is the mark; its value is not read.
bool DefaultStreamResolver::isFromPeer(const Track& track) {
    return track.extra.contains(QLatin1String(kPeerExtra));
}

QString streamOriginName(StreamOrigin origin) {
    switch (origin) {
    case StreamOrigin::offline: return QStringLiteral("offline");
    case StreamOrigin::local: return QStringLiteral("local");
    case StreamOrigin::jam: return QStringLiteral("jam");
    case StreamOrigin::own: return QStringLiteral("own");
    case StreamOrigin::cloud: return QStringLiteral("cloud");
    case StreamOrigin::fallback: return QStringLiteral("fallback");
    case StreamOrigin::unknown: break;
    }
    return QString();
}

// A true result also guarantees that `choice` holds a value, which the callers rely on when they
// dereference it. A file address passes isPlayableUrl() but fails the public test, so it is
// refused for a peer's track.
bool DefaultStreamResolver::mayOpen(const Track& track, const std::optional<StreamChoice>& choice) {
    if (!choice || !isPlayableUrl(choice->url)) return false;
    return !isFromPeer(track) || isPublicStreamUrl(choice->url);
}

std::optional<StreamChoice> DefaultStreamResolver::cached(const QString& trackId) const {
    const auto it = m_cache.constFind(trackId);
    if (it == m_cache.constEnd()) return std::nullopt;
    return *it;
}

std::optional<StreamChoice> DefaultStreamResolver::cloudAddress(const Track& track) const {
    // The order matters: "directUrl" is tried only when "cloudAudioUrl" is blank or its address is
    // refused.
    for (const char* key : {"cloudAudioUrl", "directUrl"}) {
        const QString value = track.extra.value(QLatin1String(key)).toString().trimmed();
        if (value.isEmpty()) continue;
        const QUrl url(m_resolveUrl ? m_resolveUrl(value) : value);
        StreamChoice choice{url, {}, StreamOrigin::cloud};
        // File addresses are refused here even for our own tracks; files on disk are reached only
        // through the offline store or a local track's path.
        if (!url.isLocalFile() && mayOpen(track, choice)) return choice;
    }
    return std::nullopt;
}

std::optional<StreamChoice> DefaultStreamResolver::roomAddress(const Track& track, const StreamRequest& request) {
    if (!request.inRoom) return std::nullopt;
    const QUrl jamUrl(track.extra.value(QStringLiteral("jamStreamUrl")).toString());
    if (isShareableStreamUrl(jamUrl)) return StreamChoice{jamUrl, {}, StreamOrigin::jam};
    return std::nullopt;
}

std::optional<StreamChoice> DefaultStreamResolver::offlineFile(const Track& track) const {
    if (!m_offline) return std::nullopt;
    // The file is checked on disk as well, so an entry whose file has gone falls through to the
    // next source.
    if (auto file = m_offline->offlineFile(track); file && QFileInfo(*file).isFile())
        return StreamChoice{QUrl::fromLocalFile(*file), {}, StreamOrigin::offline};
    return std::nullopt;
}

QCoro::Task<std::optional<StreamChoice>> DefaultStreamResolver::resolve(Track track, StreamRequest request) {
    if (auto room = roomAddress(track, request)) co_return room;
    if (auto file = offlineFile(track)) co_return file;
    if (!request.forceFallback && !request.overrideSource) {
        // The hit is checked again because the entry may have been stored for our own record,
        // while this one with the same id came from a peer.
        if (auto hit = cached(track.id); mayOpen(track, hit)) co_return hit;
    }
    std::optional<StreamChoice> choice;
    // Two optionals are nested: the outer one is empty when time ran out, the inner one when the
    // lookup finished without an address. Either way `choice` stays empty and nothing is cached.
    if (request.timeoutMs > 0) {
        // The caller waits at most this long; the lookup runs on by itself and its late answer is dropped.
        if (std::optional<std::optional<StreamChoice>> answered =
                co_await awaitWithin(resolveUncached(track, request), request.timeoutMs))
            choice = std::move(*answered);
    } else {
        choice = co_await resolveUncached(track, request);
    }
    // Room addresses stay out of the cache because they hold only inside a room, and files are
    // looked up on disk each time. A relayed or forced fallback result is stored too, and answers
    // later plain requests for this id.
    if (choice && choice->origin != StreamOrigin::jam && !choice->url.isLocalFile())
        m_cache.insert(track.id, *choice);
    co_return choice;
}

QCoro::Task<std::optional<StreamChoice>> DefaultStreamResolver::resolveUncached(Track track, StreamRequest request) {
    if (auto room = roomAddress(track, request)) co_return room;
    if (auto file = offlineFile(track)) co_return file;
    // A local track is settled inside this branch: it never reaches a provider or the fallback,
    // even when the request forces one.
    if (track.source == TrackSource::local) {
        // The path of a peer's track names a file on the sender's disk, never one to open here.
        const QFileInfo info(track.sourceId);
        if (!isFromPeer(track) && !track.sourceId.isEmpty() && info.isFile())
            co_return StreamChoice{QUrl::fromLocalFile(info.absoluteFilePath()), {}, StreamOrigin::local};
        if (auto cloud = cloudAddress(track)) co_return cloud;
        co_return std::nullopt;
    }

    // Naming the track's own service as the override is not a relay, so its own stream is still
    // tried first.
    const bool relayed = request.overrideSource && *request.overrideSource != track.source;
    if (!request.forceFallback && !relayed) {
        const auto it = m_own.constFind(static_cast<int>(track.source));
        if (it != m_own.constEnd()) {
            // The iterator is not used again after this await, since the table may change while
            // the coroutine is suspended.
            std::optional<StreamChoice> own = co_await (*it)(track);
            if (mayOpen(track, own)) {
                own->origin = StreamOrigin::own;
                co_return own;
            }
        }
        if (auto cloud = cloudAddress(track)) co_return cloud;
    }
    if (m_fallback) {
        std::optional<StreamChoice> found = co_await m_fallback->resolveFallback(track, request.overrideSource);
        if (mayOpen(track, found)) {
            found->origin = StreamOrigin::fallback;
            co_return found;
        }
    }
    // Only these two cases skipped the cloud address above; for other requests it has already been
    // tried.
    if (relayed || request.forceFallback) {
        // Without a fallback result the track's own address still beats silence.
        if (auto cloud = cloudAddress(track)) co_return cloud;
    }
    co_return std::nullopt;
}

}  // namespace sorvane
