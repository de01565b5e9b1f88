#pragma once

#include "platform/desktop_identity.h"

namespace sorvane::runner {

// Freedesktop identity: the desktop file name on the application, and a .desktop entry with its
// icon in the user's data folder ($XDG_DATA_HOME/applications and icons/hicolor).
class LinuxDesktopIdentity final : public DesktopIdentity {
public:
    void applyProcessIdentity() override;
    void ensureLauncherEntry(const QString& executablePath) override;

    static QString desktopEntryPath();
    static QString iconPath();
    static QByteArray desktopEntryText(const QString& executablePath);
};

}  // namespace sorvane::runner
