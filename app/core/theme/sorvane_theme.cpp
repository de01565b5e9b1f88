/*
 * Builds the views' theme from a colour scheme, blends two themes and compares them. An unset
 * button colour is kept unset by fromScheme and read as the accent through effectiveButtonColor,
 * while lerp stores a concrete one. That difference counts in the comparison.
 */
#include "sorvane_theme.h"

namespace sorvane {

SorvaneTheme SorvaneTheme::fromScheme(const ColorScheme& scheme, std::optional<QColor> buttonColor) {
    SorvaneTheme t;
    t.surface = scheme.surface;
    t.surfaceContainer = scheme.surfaceContainerOrSurface();
    t.surfaceContainerHigh = scheme.surfaceContainerHighOrSurface();
    t.onSurface = scheme.onSurface;
    t.onSurfaceVariant = scheme.onSurfaceVariantOrOnSurface();
    t.accent = scheme.primary;
    t.error = scheme.error;
    t.outline = scheme.outline;
    t.buttonColor = buttonColor;
    t.controlRadius = 10.0;
    t.cardRadius = 14.0;
    return t;
}

SorvaneTheme SorvaneTheme::lerp(const SorvaneTheme* other, double t) const {
    if (!other) return *this;
    SorvaneTheme r;
    r.surface = lerpColor(surface, other->surface, t);
    r.surfaceContainer = lerpColor(surfaceContainer, other->surfaceContainer, t);
    r.surfaceContainerHigh = lerpColor(surfaceContainerHigh, other->surfaceContainerHigh, t);
    r.onSurface = lerpColor(onSurface, other->onSurface, t);
    r.onSurfaceVariant = lerpColor(onSurfaceVariant, other->onSurfaceVariant, t);
    r.accent = lerpColor(accent, other->accent, t);
    r.error = lerpColor(error, other->error, t);
    r.outline = lerpColor(outline, other->outline, t);
    // Blending the effective colours lets a theme without a button colour fade from its accent.
    // The result is set even at t = 0, so it then differs from a source whose button colour is
    // unset.
    r.buttonColor = lerpColor(effectiveButtonColor(), other->effectiveButtonColor(), t);
    // Not clamped: radii 10 and 20 at t = 0.25 give 12.5, and a t above 1 runs past the target.
    r.controlRadius = controlRadius + (other->controlRadius - controlRadius) * t;
    r.cardRadius = cardRadius + (other->cardRadius - cardRadius) * t;
    return r;
}

bool SorvaneTheme::operator==(const SorvaneTheme& o) const {
    return surface == o.surface && surfaceContainer == o.surfaceContainer &&
           surfaceContainerHigh == o.surfaceContainerHigh && onSurface == o.onSurface &&
           onSurfaceVariant == o.onSurfaceVariant && accent == o.accent && error == o.error &&
           outline == o.outline && buttonColor == o.buttonColor && controlRadius == o.controlRadius &&
           cardRadius == o.cardRadius;
}

}  // namespace sorvane
