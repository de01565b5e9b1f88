/*
 * Asks the inner resolver for a stream, then trades the chosen address for a relay one; no choice,
 * a local file, an address the relay declines or a failed wrap comes back as it was.
 */
#include "routed_stream_resolver.h"

#include "core/stream_relay/audio_stream_relay.h"

namespace sorvane {

RoutedStreamResolver::RoutedStreamResolver(std::shared_ptr<StreamResolver> inner, AudioStreamRelay& relay)
    : m_inner(std::move(inner)), m_relay(relay) {}

QCoro::Task<std::optional<StreamChoice>> RoutedStreamResolver::resolve(Track track, StreamRequest request) {
    std::optional<StreamChoice> choice = co_await m_inner->resolve(std::move(track), request);
    co_return routed(std::move(choice));
}

std::optional<StreamChoice> RoutedStreamResolver::routed(std::optional<StreamChoice> choice) const {
    if (!choice || choice->url.isLocalFile() || !m_relay.shouldRelay(choice->url)) return choice;
    const QUrl wrapped = m_relay.wrap(choice->url, choice->headers);
    if (!wrapped.isValid()) return choice;  // no relay: straight is better than nothing
    choice->url = wrapped;
    // Cleared only after wrap() was given them; the relay address itself goes out without headers.
    choice->headers.clear();
    return choice;
}

}  // namespace sorvane
