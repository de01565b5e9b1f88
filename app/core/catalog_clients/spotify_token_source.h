#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace sorvane {

// Where the Spotify client gets its bearer token: the Spotify sign-in service. The client reads the
// token before every request, asks for a refresh when it has none, and after a 401 reports the refusal
// by asking for a refresh (the call itself then gives its empty result).
class SpotifyTokenSource {
public:
    virtual ~SpotifyTokenSource() = default;

    // The access token in use; std::nullopt (or empty) when signed out.
    virtual std::optional<QString> accessToken() const = 0;
    // Obtains a new access token with the refresh token; concurrent calls share one refresh.
    // True when a new token was obtained. Never throws.
    virtual QCoro::Task<bool> refreshAccessToken() = 0;
};

}  // namespace sorvane
