#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace sorvane::player_ui {

// The fraction of a slider under the pointer: x clamped to the width, over the width. None for a
// slider without width (it ignores the pointer).
std::optional<double> fractionAt(double x, double width);

// The seek of the player bar's controls: fraction × duration, cut toward zero.
qint64 barSeekTargetMs(double fraction, qint64 durationMs);
// The seek of the now-playing timeline: fraction × duration, to the nearest millisecond.
qint64 timelineSeekTargetMs(double fraction, qint64 durationMs);

// position ÷ duration clamped to 0..1; 0 while the duration is under 1 ms.
double progressOf(qint64 positionMs, qint64 durationMs);

// A fraction (0..1) moved to the nearest of `pixels` equal steps, so a view `pixels` wide redraws only
// when what it shows moves by a whole pixel; unchanged when there are no pixels to count.
double snapToPixels(double fraction, double pixels);

// What a bar `pixels` wide next to the time code shows of the position: while the bar moves at most
// two pixels a second, the whole second the time code shows, so that both change in one frame instead
// of two out of step; a faster bar follows the position itself.
double pacedProgress(qint64 positionMs, qint64 durationMs, double pixels);

// "m:ss" with no hours field; "0:00" for zero or negative times.
QString formatDuration(qint64 ms);

// The bar's progress control for a slider style: "capsule", "wave" or "studio".
QString progressControlKind(const QString& sliderStyle);
// The studio slider's touch height for a style: 10 "thin", 18 "normal", 16 any other.
double studioTouchHeight(const QString& sliderStyle);

// Studio slider: the thumb's left edge for shown fraction v, width w and thumb diameter d; the thumb
// never leaves the track.
double studioThumbLeft(double v, double width, double diameter);

// Capsule slider.
double capsuleShownFraction(double v, double sweep);
bool capsuleEdgeMarkVisible(double fillWidth, double width);
double capsuleHoverBubbleLeft(double hoverValue, double width);
// How far a mark spanning [x0, x1] inside a capsule of width × height must stay from its top and
// bottom edges so that it keeps within the rounded ends (0 along the straight part).
double capsuleEndInset(double x0, double x1, double width, double height);
// White on a dark accent, black on a bright one.
QColor onAccentColor(const QColor& accent);

// Wave slider: what the wave painter draws on a canvas of width × height.
struct SquigglyGeometry {
    bool hasRemaining = false;
    QPointF remainingFrom, remainingTo;
    // Empty when nothing is played.
    QList<QPointF> played;
    QRectF thumb;
};
inline constexpr double kSquigglyWavelength = 18.0;
SquigglyGeometry squigglyGeometry(double progress, double width, double height, double phase, double amplitude);

struct SquigglyPaintInputs {
    double progress = 0;
    double phase = 0;
    double amplitude = 0;
    QColor inactiveColor;
};
// Any difference repaints, including a not-a-number on either side.
bool squigglyShouldRepaint(const SquigglyPaintInputs& now, const SquigglyPaintInputs& previous);

}  // namespace sorvane::player_ui
