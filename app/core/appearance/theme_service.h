#pragma once

#include "core/platform/observable_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace sorvane {

struct DopaminePreset {
    QString id;
    QString name;
    QColor primary, secondary, background;
};

// The colour theme of the whole application: the active mode, the custom accent and button colours
// and the colour of the playing track, turned into the application theme. Pushes each new theme to
// the shell's appearance.
class ThemeService : public sorvane::ObservableService {
    Q_OBJECT
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY changed)
    Q_PROPERTY(QColor customButtonColor READ customButtonColorOrInvalid NOTIFY changed)
    Q_PROPERTY(double riffHue READ riffHue NOTIFY changed)
    Q_PROPERTY(double riffIntensity READ riffIntensity NOTIFY changed)
    Q_PROPERTY(double riffBrightness READ riffBrightness NOTIFY changed)
    Q_PROPERTY(double windowOpacity READ windowOpacity NOTIFY changed)
    // The desktop's accent (invalid while none is known) and, while none is, why.
    Q_PROPERTY(QColor systemAccentColor READ systemAccentColorOrInvalid NOTIFY changed)
    Q_PROPERTY(QString systemAccentStatus READ systemAccentStatus NOTIFY changed)

public:
    static constexpr const char* kThemeModeKey = "sorvane_theme_mode";
    static constexpr const char* kCustomColorKey = "sorvane_custom_color";
    static constexpr const char* kCustomButtonColorKey = "sorvane_custom_button_color";
    static constexpr const char* kRiffHueKey = "sorvane_riff_hue";
    static constexpr const char* kRiffIntensityKey = "sorvane_riff_intensity";
    static constexpr const char* kRiffBrightnessKey = "sorvane_riff_brightness";
    static constexpr const char* kWindowOpacityKey = "sorvane_window_opacity";

    static ThemeService& instance();
    // Back to the defaults of a new process (a restart in tests).
    static void resetInstance();

    static const QList<DopaminePreset>& dopaminePresets();
    static ColorScheme oledScheme();
    // The dark Material 3 tonal-spot scheme of the seed at standard contrast, primary then the seed.
    static ColorScheme seededScheme(const QColor& seed);
    // Standard HSL (hue in degrees, saturation and lightness 0..1) to an opaque colour, 8 bits a channel.
    static QColor colorFromHsl(double hue, double saturation, double lightness);
    struct Hsl {
        double hue, saturation, lightness;
    };
    static Hsl hslOf(const QColor& color);

    QString themeMode() const { return m_mode; }
    const std::optional<QColor>& customColor() const { return m_customColor; }
    const std::optional<QColor>& customButtonColor() const { return m_buttonColor; }
    QColor customButtonColorOrInvalid() const { return m_buttonColor.value_or(QColor()); }
    const std::optional<QColor>& artworkColor() const { return m_artworkColor; }
    double riffHue() const { return m_riffHue; }
    double riffIntensity() const { return m_riffIntensity; }
    double riffBrightness() const { return m_riffBrightness; }
    double windowOpacity() const { return m_windowOpacity; }
    // Seed of the "windows_accent" mode: the desktop's accent colour, read at every start.
    const std::optional<QColor>& windowsAccentColor() const { return m_systemAccent; }
    QColor systemAccentColorOrInvalid() const { return m_systemAccent.value_or(QColor()); }
    QString systemAccentStatus() const { return m_systemAccentStatus; }

    // The scheme the mode hands the theme factory; none for the factory's own default.
    std::optional<ColorScheme> schemeForMode() const;
    ThemeData themeData() const;
    QColor primaryColor() const;

    // Reads the stored mode and colours; never fails.
    QCoro::Task<> init();
    // Any id is accepted. The user's font choice stays as it is; a font an applied custom theme
    // brought goes with it when another mode is chosen.
    QCoro::Task<> setTheme(QString mode, std::optional<QColor> customColor = std::nullopt);
    QCoro::Task<> setCustomButtonColor(std::optional<QColor> color);
    // The accent palette: each value given is clamped (hue 0..360, intensity 0..1, brightness
    // 0.05..0.95); its HSL colour becomes the custom colour and the mode "custom".
    QCoro::Task<> setRiffPalette(std::optional<double> hue, std::optional<double> intensity = std::nullopt,
                                 std::optional<double> brightness = std::nullopt);
    // Clamped to 0.05..1 and applied as the backdrop's opacity; the window itself stays opaque.
    QCoro::Task<> setWindowOpacity(double value);
    void updateArtworkColor(const QColor& color);
    // Asks the desktop for its accent colour again (done once by init).
    QCoro::Task<> loadSystemAccentColor();

    // For views; failures are logged. A hue, intensity or brightness below 0 is not given.
    Q_INVOKABLE void applyTheme(const QString& mode);
    Q_INVOKABLE void applyRiffPalette(double hue, double intensity, double brightness);
    Q_INVOKABLE void applyWindowOpacity(double value);
    Q_INVOKABLE void applyCustomButtonColor(const QColor& color);

private:
    ThemeService();
    void pushToShell();

    QString m_mode = QStringLiteral("oled");
    std::optional<QColor> m_customColor;
    std::optional<QColor> m_buttonColor;
    std::optional<QColor> m_artworkColor;
    double m_riffHue = 150.0;
    double m_riffIntensity = 0.85;
    double m_riffBrightness = 0.5;
    double m_windowOpacity = 1.0;
    std::optional<QColor> m_systemAccent;
    QString m_systemAccentStatus;
};

}  // namespace sorvane
