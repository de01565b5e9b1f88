#pragma once

#include <QColor>

#include <optional>

namespace sorvane {

// A colour scheme of the interface. The surface-container roles are optional: a scheme may leave
// them out, and the theme then falls back to the surface colour.
struct ColorScheme {
    bool dark = true;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface;
    std::optional<QColor> surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    std::optional<QColor> onSurfaceVariant;
    QColor outline, outlineVariant, shadow, scrim;
    QColor inverseSurface, onInverseSurface, inversePrimary;

    QColor surfaceContainerOrSurface() const { return surfaceContainer.value_or(surface); }
    QColor surfaceContainerLowOrSurface() const { return surfaceContainerLow.value_or(surface); }
    QColor surfaceContainerHighOrSurface() const { return surfaceContainerHigh.value_or(surface); }
    QColor onSurfaceVariantOrOnSurface() const { return onSurfaceVariant.value_or(onSurface); }

    // The application's own dark palette, used when no theme mode brings a scheme.
    static ColorScheme defaultPalette();
};

// Standard relative luminance (sRGB): 0 for black, 1 for white.
double relativeLuminance(const QColor& color);

// The colour with its alpha replaced (not multiplied) by `alpha` in 0..1.
QColor withAlpha(const QColor& color, double alpha);

// Linear interpolation of all four channels.
QColor lerpColor(const QColor& a, const QColor& b, double t);

}  // namespace sorvane
