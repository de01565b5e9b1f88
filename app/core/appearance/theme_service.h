#pragma once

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
class ThemeService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY changed)
    Q_PROPERTY(QColor customButtonColor READ customButtonColorOrInvalid NOTIFY changed)

public:
    static constexpr const char* kThemeModeKey = "sorvane_theme_mode";
    static constexpr const char* kCustomColorKey = "sorvane_custom_color";
    static constexpr const char* kCustomButtonColorKey = "sorvane_custom_button_color";

    static ThemeService& instance();
    // Back to the defaults of a new process (a restart in tests).
    static void resetInstance();

    static const QList<DopaminePreset>& dopaminePresets();
    static ColorScheme oledScheme();

    QString themeMode() const { return m_mode; }
    const std::optional<QColor>& customColor() const { return m_customColor; }
    const std::optional<QColor>& customButtonColor() const { return m_buttonColor; }
    QColor customButtonColorOrInvalid() const { return m_buttonColor.value_or(QColor()); }
    const std::optional<QColor>& artworkColor() const { return m_artworkColor; }

    // The scheme the mode hands the theme factory; none for the factory's own default.
    std::optional<ColorScheme> schemeForMode() const;
    ThemeData themeData() const;
    QColor primaryColor() const;

    // Reads the stored mode and colours; never fails.
    QCoro::Task<> init();
    // Any id is accepted. The font choice stays as it is.
    QCoro::Task<> setTheme(QString mode, std::optional<QColor> customColor = std::nullopt);
    QCoro::Task<> setCustomButtonColor(std::optional<QColor> color);
    void updateArtworkColor(const QColor& color);

Q_SIGNALS:
    void changed();

private:
    ThemeService();
    void pushToShell();

    QString m_mode = QStringLiteral("oled");
    std::optional<QColor> m_customColor;
    std::optional<QColor> m_buttonColor;
    std::optional<QColor> m_artworkColor;
};

}  // namespace sorvane
