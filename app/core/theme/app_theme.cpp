/*
 * Turns a colour scheme, an optional button colour and the installed font families into one
 * complete theme value. createTheme settles the scheme, the family and the button contrast first,
 * then derives the component styles from those few values. The font providers sit in one object
 * that the setters replace and the family getters read. A theme stores the family's name, not the
 * provider, so a change of fonts shows only in themes built afterwards.
 */
#include "app_theme.h"

namespace sorvane {

namespace {

// Created on first use, so it is ready even for a caller that runs during static initialization.
// The reference lets the setters replace the shared object in place.
FontFamilies& fontFamilies() {
    static FontFamilies families;
    return families;
}

// Leaves fontFeatures empty; only monoStyle asks for tabular figures.
TextStyle text(const QColor& color, double size, int weight, const QString& family, double spacing = 0) {
    TextStyle s;
    s.color = color;
    s.fontSize = size;
    s.fontWeight = weight;
    s.fontFamily = family;
    s.letterSpacing = spacing;
    return s;
}

}  // namespace

// Replaces both providers together: a member left empty falls back, it does not keep the earlier
// provider.
void AppTheme::setFontFamilies(FontFamilies families) { fontFamilies() = std::move(families); }
void AppTheme::resetFontFamilies() { fontFamilies() = {}; }

QColor AppTheme::contrastColorForLuminance(double luminance) {
    return luminance > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

QString AppTheme::fontSans() {
    const auto& f = fontFamilies();
    // Calling an empty std::function throws, so the provider is tested before it is asked. An
    // empty name counts as no answer and leads to the default as well.
    if (f.currentFontFamily) {
        const QString family = f.currentFontFamily();
        if (!family.isEmpty()) return family;
    }
    return QString::fromLatin1(kDefaultFontFamily);
}

QString AppTheme::monoFontFamily() {
    const auto& f = fontFamilies();
    if (f.monoFontFamily) {
        const QString family = f.monoFontFamily();
        if (!family.isEmpty()) return family;
    }
    // Falls back to the interface family, so without a mono provider an installed
    // currentFontFamily still applies before the built-in default.
    return fontSans();
}

TextStyle AppTheme::monoStyle(const QColor& color, double fontSize, std::optional<int> fontWeight) {
    TextStyle s;
    s.color = color;
    s.fontSize = fontSize;
    s.fontWeight = fontWeight.value_or(400);
    s.fontFamily = monoFontFamily();
    // Tabular figures share one width, so a running time does not shift as its digits change.
    s.fontFeatures = {QStringLiteral("tnum")};
    return s;
}

ThemeData AppTheme::createTheme(std::optional<QColor> buttonColorArg, std::optional<ColorScheme> dynamicColorScheme) {
    const ColorScheme scheme = dynamicColorScheme.value_or(ColorScheme::defaultPalette());
    // Asked once, so the whole theme uses one family even if the provider's answer changes
    // meanwhile.
    const QString family = fontSans();

    ThemeData t;
    t.colorScheme = scheme;
    t.textThemeFamily = family;
    t.bodyTextColor = scheme.onSurface;
    t.displayTextColor = scheme.onSurface;

    const QColor button = buttonColorArg.value_or(scheme.primary);
    const double buttonLuminance = relativeLuminance(button);
    // The default primary has a luminance of about 0.514, just above the limit, so its buttons get
    // black text.
    const QColor contrast = contrastColorForLuminance(buttonLuminance);
    // Decides whether the button colour can serve as text on the surface. Pure blue, at 0.0722,
    // fails, and outlined and text buttons then use onSurface instead.
    const bool buttonReadable = buttonLuminance >= 0.25;
    t.buttonColor = button;
    t.contrastColor = contrast;

    t.dark = scheme.dark;
    t.fontFamily = family;
    t.primaryColor = scheme.primary;
    t.scaffoldBackground = scheme.surface;
    t.canvasColor = scheme.surfaceContainerLowOrSurface();
    t.splashEffect = false;
    t.legacyComponents = true;

    t.extension = SorvaneTheme::fromScheme(scheme, button);

    // Resolved once for all components; a scheme without container roles gives them the plain
    // surface colour.
    const QColor container = scheme.surfaceContainerOrSurface();
    const QColor containerLow = scheme.surfaceContainerLowOrSurface();
    const QColor containerHigh = scheme.surfaceContainerHighOrSurface();
    const QColor onVariant = scheme.onSurfaceVariantOrOnSurface();

    t.card.color = container;
    t.card.elevation = 0;
    t.card.antiAliasClip = true;
    t.card.cornerRadius = 14;
    // withAlpha replaces the alpha. The default outlineVariant already carries about 0.12, and
    // multiplying would leave a border of roughly 0.015.
    t.card.border = withAlpha(scheme.outlineVariant, 0.12);

    t.segmentedButton.selectedBackground = withAlpha(scheme.primary, 0.18);
    t.segmentedButton.background = container;
    t.segmentedButton.selectedForeground = scheme.primary;
    t.segmentedButton.foreground = onVariant;
    t.segmentedButton.padding = {14, 8};
    t.segmentedButton.border = withAlpha(scheme.outlineVariant, 0.15);
    t.segmentedButton.cornerRadius = 10;

    ButtonStyle elevated;
    elevated.background = button;
    elevated.foreground = contrast;
    elevated.cornerRadius = 10;
    elevated.padding = {18, 12};
    elevated.text = text(contrast, 13, 700, family);
    t.elevatedButton = elevated;
    t.filledButton = elevated;

    // The background stays invalid, which means no fill, so the label must be readable on whatever
    // lies behind the button.
    ButtonStyle outlined;
    outlined.foreground = buttonReadable ? button : scheme.onSurface;
    // An unreadable button colour gives way to outline here, while the label above takes
    // onSurface.
    outlined.border = withAlpha(buttonReadable ? button : scheme.outline, 0.35);
    outlined.cornerRadius = 10;
    outlined.padding = {16, 12};
    outlined.text = text(outlined.foreground, 13, 600, family);
    t.outlinedButton = outlined;

    ButtonStyle textButton;
    textButton.foreground = buttonReadable ? button : scheme.onSurface;
    textButton.cornerRadius = 10;
    textButton.text = text(textButton.foreground, 13, 600, family);
    t.textButton = textButton;

    t.floatingActionButton.background = button;
    t.floatingActionButton.foreground = contrast;

    t.legacyButton.background = button;
    t.legacyButton.cornerRadius = 10;
    t.legacyButton.text = text(scheme.onPrimary, 14, 500, family);  // the primary text style

    t.chip.background = container;
    t.chip.selectedColor = withAlpha(scheme.primary, 0.20);
    t.chip.padding = {12, 6};
    t.chip.cornerRadius = 8;
    t.chip.border = withAlpha(scheme.outlineVariant, 0.14);
    t.chip.label = text(scheme.onSurface, 12, 600, family);

    t.dialog.color = containerHigh;
    t.dialog.elevation = 8;
    t.dialog.cornerRadius = 16;
    t.dialog.border = withAlpha(scheme.outlineVariant, 0.18);

    t.navigationRail.background = containerLow;
    t.navigationRail.selectedIconColor = scheme.primary;
    t.navigationRail.unselectedIconColor = onVariant;
    t.navigationRail.iconSize = 22;
    t.navigationRail.selectedLabel = text(scheme.primary, 11, 700, family, 0.3);
    t.navigationRail.unselectedLabel = text(onVariant, 11, 500, family);
    t.navigationRail.indicator = withAlpha(scheme.primary, 0.14);
    t.navigationRail.indicatorRadius = 10;

    t.navigationBar.background = containerLow;
    t.navigationBar.indicator = withAlpha(scheme.primary, 0.16);
    t.navigationBar.indicatorRadius = 10;
    t.navigationBar.selectedLabel = text(scheme.primary, 11, 700, family);
    t.navigationBar.unselectedLabel = text(onVariant, 11, 400, family);

    t.input.filled = true;
    t.input.fillColor = container;
    t.input.contentPadding = {16, 12};
    t.input.dense = false;
    t.input.cornerRadius = 10;
    t.input.border = withAlpha(scheme.outlineVariant, 0.15);
    t.input.enabledBorder = withAlpha(scheme.outlineVariant, 0.12);
    // Focus uses white rather than a scheme role, at about twice the alpha of the enabled border.
    t.input.focusedBorder = withAlpha(QColor(Qt::white), 0.25);

    t.popupMenu.color = containerHigh;
    t.popupMenu.elevation = 0;
    t.popupMenu.cornerRadius = 12;
    // With elevation 0 the border has to set the menu apart, hence an alpha far above the card's
    // 0.12.
    t.popupMenu.border = withAlpha(scheme.outline, 0.50);
    t.popupMenu.text = text(scheme.onSurface, 13, 400, family);

    t.snackBar.color = containerHigh;
    t.snackBar.elevation = 0;
    t.snackBar.floating = true;
    t.snackBar.cornerRadius = 10;
    t.snackBar.border = withAlpha(scheme.outline, 0.45);
    t.snackBar.text = text(scheme.onSurface, 13, 400, family);

    return t;
}

}  // namespace sorvane
