#pragma once

#include <cstdint>

// The Material 3 colour science the seeded schemes are built from: the HCT colour space (hue and
// chroma of CAM16 under the standard viewing conditions, tone as L*), tonal palettes, and the dark
// tonal-spot scheme at standard contrast. Pure arithmetic on 0xAARRGGBB values.
namespace sorvane::material {

using Argb = std::uint32_t;

struct Hct {
    double hue = 0;     // degrees, 0 <= hue < 360
    double chroma = 0;
    double tone = 0;    // L*, 0 .. 100

    static Hct fromArgb(Argb argb);
    // The colour nearest to (hue, chroma, tone) that sRGB can show: the tone is kept exactly and the
    // chroma reduced where the gamut ends.
    static Argb solve(double hue, double chroma, double tone);
};

// L* of a colour, and the grey of a given L*.
double lstarFromArgb(Argb argb);
Argb argbFromLstar(double lstar);

// One hue and chroma at every tone.
class TonalPalette {
public:
    TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma) {}
    static TonalPalette fromArgb(Argb argb);
    Argb tone(double tone) const { return Hct::solve(m_hue, m_chroma, tone); }
    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

private:
    double m_hue;
    double m_chroma;
};

// The roles of a colour scheme, as ARGB.
struct SchemeColors {
    Argb primary, onPrimary, primaryContainer, onPrimaryContainer, inversePrimary;
    Argb secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    Argb tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    Argb error, onError, errorContainer, onErrorContainer;
    Argb surface, onSurface, surfaceVariant, onSurfaceVariant;
    Argb surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    Argb outline, outlineVariant, shadow, scrim, inverseSurface, onInverseSurface;
};

// The dark tonal-spot scheme of a seed colour at standard contrast: primary of the seed's hue at
// chroma 36, secondary 16, tertiary 60° on at 24, neutrals 6 and 8, error (25°, 84).
SchemeColors tonalSpotDark(Argb seed);

}  // namespace sorvane::material
