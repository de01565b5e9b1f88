#pragma once

#include "core/models/soundcloud_user.h"

#include <QString>

#include <optional>

namespace sorvane {

// What the SoundCloud client reads of the SoundCloud sign-in (auth/auth_service.h implements it): the
// token and cookie it sends to SoundCloud's own host, and the account whose likes and playlists it
// reads. The client holds it weakly through its QObject, since the sign-in may go while a request waits.
class SoundCloudSession {
public:
    virtual ~SoundCloudSession() = default;

    virtual const std::optional<QString>& token() const = 0;
    virtual const std::optional<QString>& datadome() const = 0;
    virtual const std::optional<SoundCloudUser>& user() const = 0;
    virtual bool isAuthenticated() const = 0;
};

}  // namespace sorvane
