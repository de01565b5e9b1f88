#pragma once

#include "core/player/stream_resolver.h"

#include <memory>

namespace sorvane {

class AudioStreamRelay;

// The stream choice as the media engine gets it while a proxy route is active: the address of the
// inner choice is handed out through the loopback relay, which adds the stream's headers itself.
// Local files and every address while no route is ready pass unchanged.
class RoutedStreamResolver : public StreamResolver {
public:
    RoutedStreamResolver(std::shared_ptr<StreamResolver> inner, AudioStreamRelay& relay);

    StreamResolver* inner() const { return m_inner.get(); }

    QCoro::Task<std::optional<StreamChoice>> resolve(Track track, StreamRequest request) override;
    void forget(const QString& trackId) override { m_inner->forget(trackId); }
    // The inner address itself: what a listening room shares must not be our loopback address.
    std::optional<StreamChoice> cached(const QString& trackId) const override { return m_inner->cached(trackId); }

    // `choice` with its address behind the relay when a route is ready.
    std::optional<StreamChoice> routed(std::optional<StreamChoice> choice) const;

private:
    std::shared_ptr<StreamResolver> m_inner;
    AudioStreamRelay& m_relay;
};

}  // namespace sorvane
