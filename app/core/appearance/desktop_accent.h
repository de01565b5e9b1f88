#pragma once

#include <QColor>
#include <QCoroTask>
#include <QDBusConnection>
#include <QString>

#include <optional>

namespace sorvane {

// The desktop's accent colour, where the desktop has one: read from the settings portal
// (org.freedesktop.portal.Settings, namespace "org.freedesktop.appearance", key "accent-color",
// three reals 0..1; a value outside that range means the user set none).
struct DesktopAccent {
    std::optional<QColor> color;
    // Why there is none, for the log and the settings page ("not available" and the portal's answer).
    QString unavailableReason;

    static constexpr const char* kPortalService = "org.freedesktop.portal.Desktop";
    static constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";

    // ReadOne, and the older Read where a portal lacks it. Never throws; waits at most a few seconds.
    static QCoro::Task<DesktopAccent> read(QDBusConnection bus = QDBusConnection::sessionBus());
};

}  // namespace sorvane
