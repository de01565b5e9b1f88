#pragma once

#include <QColor>

namespace sorvane::now_playing {

enum class Layout { Desktop, Portrait, Landscape };

// 700 px and wider: desktop. Narrower: landscape when wider than high and under 550 high, else portrait.
Layout layoutFor(double width, double height);

// The desktop canvas for a view of w × h at lyrics animation value a (0 controls, 1 lyrics).
struct DesktopGeometry {
    double scale = 1;       // the canvas is drawn scaled by this
    double canvasWidth = 0;
    double canvasHeight = 0;
    double contentWidth = 0;
    double halfWidth = 0;
    double normalArtwork = 0;
    double lyricsArtwork = 0;
    double artwork = 0;
    double leftWidth = 0;
};
DesktopGeometry desktopGeometry(double width, double height, double a);

// The end of a downward drag of the mobile frame.
enum class DragEnd { SnapBack, Dismiss, CloseLyrics };
DragEnd dragEnd(double distance, double velocity, bool lyricsOpen);
// The slide value after a drag step of dy pixels on a screen hs high.
double dragStep(double value, double dy, double screenHeight);
// The top corner radius of the mobile frame at slide value v.
double frameCornerRadius(double v);

// Portrait artwork, with or without the mini-lyrics card under it, and that card's height.
double portraitArtwork(double width, double height, bool lyricsUnderCover);
double portraitMiniLyricsHeight(double height);
double landscapeArtwork(double height);

// The colour of inactive icons and texts over a backdrop (bright or not).
QColor accentColor(bool backdropBright);
// The view's own background: near black for a solid backdrop, else a deeper one, at the player
// opacity (clamped to 0..1) so the backdrop shows through.
QColor backgroundColor(bool solidBackdrop, double playerOpacity);

// The slide curve of opening and closing: cubic (0.2, 0.9, 0.25, 1.0).
double slideCurve(double t);

}  // namespace sorvane::now_playing
