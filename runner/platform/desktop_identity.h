#pragma once

#include <QString>

#include <memory>

namespace sorvane::runner {

inline constexpr const char* kApplicationId = "com.sorvane.sorvane";
inline constexpr const char* kLauncherDescription = "Sorvane music player";

// The application's identity on the desktop: the process identity the shell groups windows by, and
// the launcher entry that starts the program and carries the same identity.
class DesktopIdentity {
public:
    virtual ~DesktopIdentity() = default;
    // Before any window exists.
    virtual void applyProcessIdentity() = 0;
    // Writes the launcher entry for `executablePath` where it is missing or differs (files already
    // right are left alone); failures are silent. Needs no event loop: callable from any thread.
    virtual void ensureLauncherEntry(const QString& executablePath) = 0;
};

std::unique_ptr<DesktopIdentity> createDesktopIdentity();

}  // namespace sorvane::runner
