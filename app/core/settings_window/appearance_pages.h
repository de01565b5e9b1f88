#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace sorvane::settings {

// The appearance, font and background pages' fixed lists and selection rules.

// One colour theme or automatic accent tile: the theme mode it sets.
struct ThemeTile {
    QString mode;
    QString title;
    QString subtitle;
    QList<QColor> dots;  // two preview dots, or none for an icon tile
    QString icon;
};
QList<ThemeTile> themeTiles(bool english);
QList<ThemeTile> automaticAccentTiles(bool english);

// The twelve named swatches of the palette and of the button colour (names in Russian only).
struct Swatch {
    QString name;
    QColor color;
};
const QList<Swatch>& swatches();

// A size chip of the interface scale or of the font scale.
struct ScaleChip {
    QString label;
    double scale;
    QString description;
};
QList<ScaleChip> uiScaleChips(bool english);
QList<ScaleChip> fontScaleChips(bool english);
// A chip is selected when the value is within 0.05 of its scale.
bool chipSelected(double value, double chipScale);
// The reset button of the interface scale shows from 0.01 away from 100 %.
bool scaleResettable(double scale);
// Relative luminance above 0.5: black text and marks on it.
bool isLightColor(const QColor& color);
// "#RRGGBB" upper case.
QString colorCode(const QColor& color);
// Swatch selection compares the 32-bit ARGB exactly.
bool sameArgb(const QColor& a, const QColor& b);

// The font page's categories and the option ids each lists.
struct FontCategory {
    QString key;
    QString label;
    QStringList ids;
};
const QList<FontCategory>& fontCategories();
QStringList fontCategoryIds(const QString& key);  // an unknown key lists nothing
QString fontTileLabel(const QString& optionLabel);  // without the default marker

// The background page's mode tiles.
struct BackdropTile {
    QString mode;  // the mode's stored name
    QString title;
    QString subtitle;
    QString icon;
};
QList<BackdropTile> backdropTiles(bool english);
QStringList backdropExtensions();

// Tapping the custom backdrop tile: which file it uses. `current` is the backdrop path, `theme`
// the active custom theme's background, `saved` the first saved backdrop. No candidate: ask the
// picker. A candidate while the current path is empty: store it as the path. Either way the mode
// then switches (unless the picker was cancelled).
struct BackdropCandidate {
    std::optional<QString> path;  // none: the picker must choose
    bool storePath = false;
};
BackdropCandidate customBackdropCandidate(const QString& current, const QString& theme, const QString& saved);

}  // namespace sorvane::settings
