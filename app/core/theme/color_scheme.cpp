/*
 * Supplies the built-in dark palette and the colour arithmetic the theme is built with. The
 * arithmetic converts its inputs to RGB first, so a colour given as HSL behaves like its RGB
 * equivalent.
 */
#include "color_scheme.h"

#include <algorithm>
#include <cmath>

namespace sorvane {

namespace {
// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb ignores.
QColor argb(quint32 value) { return QColor::fromRgba(value); }

// Undoes the sRGB curve, with a straight line near black: 0.5 becomes about 0.214.
double linearChannel(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
}  // namespace

ColorScheme ColorScheme::defaultPalette() {
    ColorScheme s;
    s.dark = true;
    s.primary = argb(0xFF2ED970);
    s.onPrimary = argb(0xFF003915);
    s.primaryContainer = argb(0xFF005322);
    s.onPrimaryContainer = argb(0xFF7EFFAC);
    s.secondary = argb(0xFF1DB954);
    s.onSecondary = argb(0xFF000000);
    s.secondaryContainer = argb(0xFF005322);
    s.onSecondaryContainer = argb(0xFF7EFFAC);
    s.tertiary = argb(0xFFBF59F2);
    s.onTertiary = argb(0xFF38004B);
    s.tertiaryContainer = argb(0xFF55006E);
    s.onTertiaryContainer = argb(0xFFF3C4FF);
    s.error = argb(0xFFFF5449);
    s.onError = argb(0xFF690005);
    s.errorContainer = argb(0xFF93000A);
    s.onErrorContainer = argb(0xFFFFDAD6);
    s.surface = argb(0xFF080809);
    s.onSurface = argb(0xFFEDEDF2);
    s.surfaceContainerLowest = argb(0xFF000000);
    s.surfaceContainerLow = argb(0xFF0E0E11);
    s.surfaceContainer = argb(0xFF141418);
    s.surfaceContainerHigh = argb(0xFF1A1A20);
    s.surfaceContainerHighest = argb(0xFF22222B);
    s.onSurfaceVariant = argb(0xFF9E9EAD);
    s.outline = argb(0xFF2A2A35);
    // The one translucent entry: 0x1F is 31 of 255, about 0.12.
    s.outlineVariant = argb(0x1FFFFFFF);
    s.shadow = argb(0xFF000000);
    s.scrim = argb(0xFF000000);
    s.inverseSurface = argb(0xFFE3E2E6);
    s.onInverseSurface = argb(0xFF2F3033);
    s.inversePrimary = argb(0xFF006D30);
    return s;
}

// Alpha plays no part: half-transparent white still gives 1.
double relativeLuminance(const QColor& color) {
    const QColor c = color.toRgb();
    return 0.2126 * linearChannel(c.redF()) + 0.7152 * linearChannel(c.greenF()) +
           0.0722 * linearChannel(c.blueF());
}

QColor withAlpha(const QColor& color, double alpha) {
    QColor c = color.toRgb();
    c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

QColor lerpColor(const QColor& a, const QColor& b, double t) {
    const QColor x = a.toRgb(), y = b.toRgb();
    // Clamps the result, not t, so t = 1.5 extrapolates until a channel reaches 0 or 1. Between
    // 0.2 and 0.6, t = 0.25 gives 0.3.
    auto mix = [t](float p, float q) { return std::clamp(p + (q - p) * static_cast<float>(t), 0.0f, 1.0f); };
    return QColor::fromRgbF(mix(x.redF(), y.redF()), mix(x.greenF(), y.greenF()), mix(x.blueF(), y.blueF()),
                            mix(x.alphaF(), y.alphaF()));
}

}  // namespace sorvane
