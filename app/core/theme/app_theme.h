#pragma once

#include "core/theme/color_scheme.h"
#include "core/theme/sorvane_theme.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace sorvane {

// Where the theme takes its font families from. The font service installs its own answers; until
// then both families are the default interface family.
struct FontFamilies {
    std::function<QString()> currentFontFamily;
    std::function<QString()> monoFontFamily;
};

struct TextStyle {
    QColor color;
    double fontSize = 14;
    int fontWeight = 400;  // CSS-like 100..900
    double letterSpacing = 0;
    QString fontFamily;
    QStringList fontFeatures;  // e.g. "tnum"
};

struct Insets {
    double horizontal = 0;
    double vertical = 0;
};

struct ButtonStyle {
    QColor background;  // invalid: none
    QColor foreground;
    QColor border;      // invalid: none
    double cornerRadius = 0;
    Insets padding;
    TextStyle text;
};

struct SurfaceStyle {
    QColor color;
    double elevation = 0;
    double cornerRadius = 0;
    QColor border;
    bool antiAliasClip = false;
    bool floating = false;
    TextStyle text;
};

struct SegmentedButtonStyle {
    QColor selectedBackground, background;
    QColor selectedForeground, foreground;
    Insets padding;
    QColor border;
    double cornerRadius = 0;
};

struct ChipStyle {
    QColor background, selectedColor;
    Insets padding;
    double cornerRadius = 0;
    QColor border;
    TextStyle label;
};

struct NavigationStyle {
    QColor background;
    QColor selectedIconColor, unselectedIconColor;
    double iconSize = 0;
    TextStyle selectedLabel, unselectedLabel;
    QColor indicator;
    double indicatorRadius = 0;
};

struct InputStyle {
    bool filled = true;
    QColor fillColor;
    Insets contentPadding;
    bool dense = false;
    bool floatingLabelAuto = true;
    bool floatingLabelAlignStart = true;
    double cornerRadius = 0;
    QColor border, enabledBorder, focusedBorder;
};

// The complete application theme: global settings, text colours, the one extension and the
// component themes. Every shape and colour that matters is explicit here.
struct ThemeData {
    bool dark = true;
    QString fontFamily;
    QColor primaryColor;
    QColor scaffoldBackground;
    QColor canvasColor;
    bool splashEffect = false;
    bool legacyComponents = true;
    ColorScheme colorScheme;

    QColor bodyTextColor, displayTextColor;
    QString textThemeFamily;

    QColor buttonColor;
    QColor contrastColor;

    SurfaceStyle card;
    SegmentedButtonStyle segmentedButton;
    ButtonStyle elevatedButton, filledButton, outlinedButton, textButton;
    ButtonStyle floatingActionButton;
    ButtonStyle legacyButton;
    ChipStyle chip;
    SurfaceStyle dialog;
    NavigationStyle navigationRail, navigationBar;
    InputStyle input;
    SurfaceStyle popupMenu, snackBar;

    // Exactly one extension.
    SorvaneTheme extension;
};

// Static members only: the theme factory and the shared text styles.
class AppTheme {
public:
    AppTheme() = delete;

    // Builds a new theme; reads nothing but the font families.
    static ThemeData createTheme(std::optional<QColor> buttonColor = std::nullopt,
                                 std::optional<ColorScheme> dynamicColorScheme = std::nullopt);

    // Times, counts and numbers: tabular figures in the mono family.
    static TextStyle monoStyle(const QColor& color, double fontSize, std::optional<int> fontWeight = std::nullopt);

    // Text on a button: black above luminance 0.5, white at 0.5 and below.
    static QColor contrastColorForLuminance(double luminance);

    static QString fontSans();
    static QString monoFontFamily();

    static void setFontFamilies(FontFamilies families);
    static void resetFontFamilies();

    static constexpr const char* kDefaultFontFamily = "Adwaita Sans";
};

}  // namespace sorvane
