#pragma once

#include "core/platform/observable_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/shell_metrics.h"

#include <QObject>
#include <QVariantMap>

#include <optional>

namespace sorvane {

// What the shell's views read of the appearance services (background, font and theme): the
// backdrop look for glass panels and the logo, the interface families and the current theme.
// Those services push their values here; until they do, their documented defaults hold.
class ShellAppearance : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(bool solidBackdrop READ solidBackdrop NOTIFY changed)
    Q_PROPERTY(bool glassEnabled READ glassEnabled NOTIFY changed)
    Q_PROPERTY(double glassOpacity READ glassOpacity NOTIFY changed)
    Q_PROPERTY(double backgroundOpacity READ backgroundOpacity NOTIFY changed)
    Q_PROPERTY(bool hasBackgroundService READ hasBackgroundService NOTIFY changed)
    Q_PROPERTY(bool isBackdropBright READ isBackdropBright NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)
    Q_PROPERTY(QString monoFontFamily READ monoFontFamily NOTIFY changed)
    Q_PROPERTY(sorvane::SorvaneTheme theme READ theme NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QStringList developerHandles READ developerHandles NOTIFY changed)

public:
    // Lower-case handles shown with the developer badge; a deployment setting, empty by default.
    static constexpr const char* kDeveloperHandlesKey = "sorvane_developer_handles";

    static ShellAppearance& instance();
    // A look apart from the services, for a QML engine of its own: set as the engine's property of
    // this name, the engine's ShellAppearance singleton is that object.
    static constexpr const char* kEngineOverrideProperty = "sorvaneShellAppearance";
    static ShellAppearance* createDetached(QObject* parent);

    bool solidBackdrop() const { return m_look.solidBackdrop; }
    bool glassEnabled() const { return m_look.glassEnabled; }
    double glassOpacity() const { return m_look.glassOpacity; }
    double backgroundOpacity() const { return m_look.backgroundOpacity; }
    const shell::BackgroundLook& backgroundLook() const { return m_look; }
    bool hasBackgroundService() const { return m_hasBackgroundService; }
    bool isBackdropBright() const { return m_backdropBright; }
    QString fontFamily() const { return AppTheme::fontSans(); }
    QString monoFontFamily() const { return AppTheme::monoFontFamily(); }
    SorvaneTheme theme() const { return m_theme.extension; }
    const ThemeData& themeData() const { return m_theme; }
    QColor accent() const { return m_theme.colorScheme.primary; }
    QStringList developerHandles() const;

    // Pushed by the background service on each of its notifications.
    void setBackground(const shell::BackgroundLook& look, bool backdropBright);
    // Pushed by the theme service with the button colour override and the mode's scheme.
    void setTheme(std::optional<QColor> buttonColor, std::optional<ColorScheme> scheme);
    // The font service changed its families (they are read through AppTheme).
    void notifyFontsChanged() { Q_EMIT changed(); }

    Q_INVOKABLE QVariantMap glassFill(const QColor& color, const QColor& glassColor) const;
    Q_INVOKABLE bool isDev(const QVariant& username, const QVariant& displayName) const;
    Q_INVOKABLE QColor colorWithAlpha(const QColor& color, double alpha) const { return withAlpha(color, alpha); }
    Q_INVOKABLE double luminance(const QColor& color) const { return relativeLuminance(color); }

    void resetForTests();

private:
    ShellAppearance();

    shell::BackgroundLook m_look;
    bool m_hasBackgroundService = false;
    bool m_backdropBright = false;
    ThemeData m_theme;
};

// Pulses once each time a download's flight lands on the download-queue button.
class DownloadQueueNotifier : public QObject {
    Q_OBJECT
public:
    static DownloadQueueNotifier& instance();
    Q_INVOKABLE void triggerImpact() { Q_EMIT impact(); }
Q_SIGNALS:
    void impact();

private:
    DownloadQueueNotifier() = default;
};

}  // namespace sorvane
