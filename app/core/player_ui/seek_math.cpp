/*
 * Pure arithmetic for the seek sliders: pointer to fraction, fraction to milliseconds and back,
 * and the shapes each slider style draws. The functions share no state, so each result depends on
 * its arguments alone. Most clamp their results, so that odd positions or very small widths still
 * give drawable values.
 */
#include "seek_math.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace sorvane::player_ui {

std::optional<double> fractionAt(double x, double width) {
    // Written as a negation so that a not-a-number width is refused along with zero and negative
    // ones.
    if (!(width > 0)) return std::nullopt;
    const double clamped = std::clamp(std::isnan(x) ? 0.0 : x, 0.0, width);
    return std::clamp(clamped / width, 0.0, 1.0);
}

qint64 barSeekTargetMs(double fraction, qint64 durationMs) {
    if (std::isnan(fraction) || durationMs <= 0) return 0;
    // Half of 1001 ms is 500.5, which becomes 500 here and 501 in timelineSeekTargetMs().
    return static_cast<qint64>(std::trunc(fraction * static_cast<double>(durationMs)));
}

qint64 timelineSeekTargetMs(double fraction, qint64 durationMs) {
    if (std::isnan(fraction) || durationMs <= 0) return 0;
    return static_cast<qint64>(std::llround(fraction * static_cast<double>(durationMs)));
}

double progressOf(qint64 positionMs, qint64 durationMs) {
    if (durationMs < 1) return 0.0;
    return std::clamp(static_cast<double>(positionMs) / static_cast<double>(durationMs), 0.0, 1.0);
}

double snapToPixels(double fraction, double pixels) {
    const double steps = std::floor(pixels);
    if (!(steps >= 1) || !std::isfinite(fraction)) return fraction;
    // With 100.7 pixels there are 100 steps, so 0.503 becomes 50 / 100 = 0.5.
    return std::round(fraction * steps) / steps;
}

double pacedProgress(qint64 positionMs, qint64 durationMs, double pixels) {
    constexpr double kMaxPacedPixelsPerSecond = 2.0;
    // A 300-pixel bar for a 200000 ms track moves 1.5 pixels a second and is paced: position 61900
    // counts as 61000, giving 0.305. The negated test sends a not-a-number width to the unpaced
    // branch.
    if (durationMs < 1 || !(pixels * 1000.0 / static_cast<double>(durationMs) <= kMaxPacedPixelsPerSecond))
        return progressOf(positionMs, durationMs);
    return progressOf(positionMs - positionMs % 1000, durationMs);
}

QString formatDuration(qint64 ms) {
    if (ms <= 0) return QStringLiteral("0:00");
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString progressControlKind(const QString& sliderStyle) {
    if (sliderStyle == QLatin1String("capsule")) return QStringLiteral("capsule");
    if (sliderStyle == QLatin1String("wave")) return QStringLiteral("wave");
    return QStringLiteral("studio");
}

double studioTouchHeight(const QString& sliderStyle) {
    if (sliderStyle == QLatin1String("thin")) return 10;
    if (sliderStyle == QLatin1String("normal")) return 18;
    return 16;
}

double studioThumbLeft(double v, double width, double diameter) {
    // Keeps the upper bound at 0 or more when the thumb is wider than the track, as std::clamp
    // needs ordered bounds. At width 100 and diameter 12, a full slider gives 94, held to 88.
    const double upper = std::max(0.0, width - diameter);
    return std::clamp(v * width - diameter / 2, 0.0, upper);
}

double capsuleShownFraction(double v, double sweep) {
    const double shown = std::clamp(v, 0.0, 1.0);
    return sweep < 1.0 ? shown * std::max(0.0, sweep) : shown;
}

bool capsuleEdgeMarkVisible(double fillWidth, double width) { return fillWidth > 6 && fillWidth < width - 6; }

double capsuleHoverBubbleLeft(double hoverValue, double width) {
    // Centres a 48-wide span on the pointer and keeps it inside: at 0.95 of 200 the left edge
    // would be 166 and is held to 152.
    return std::clamp(hoverValue * width - 24, 0.0, std::max(0.0, width - 48));
}

double capsuleEndInset(double x0, double x1, double width, double height) {
    const double r = std::max(0.0, std::min(height, width) / 2);
    // The mark's edge nearest an end, measured from that end's outermost point.
    const double d = std::min(x0, width - x1);
    if (d >= r) return 0;
    if (d <= 0) return r;
    // Height of the circle's edge at distance d from its outermost point. With r = 10 and d = 4,
    // the root of 100 - 36 is 8, so the inset is 2.
    return r - std::sqrt(r * r - (r - d) * (r - d));
}

QColor onAccentColor(const QColor& accent) {
    // The estimated brightness of the colour: dark below the midpoint of perceived luminance.
    const double r = accent.redF(), g = accent.greenF(), b = accent.blueF();
    auto lin = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double luminance = 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
    const double threshold = 0.15;
    // Squaring avoids a root: black wins once luminance passes about 0.337. Pure green (0.7152)
    // gets black, pure red (0.2126) white.
    return (luminance + 0.05) * (luminance + 0.05) > threshold ? QColor(Qt::black) : QColor(Qt::white);
}

SquigglyGeometry squigglyGeometry(double progress, double width, double height, double phase, double amplitude) {
    SquigglyGeometry g;
    const double c = height / 2;
    const double p = std::isnan(progress) ? 0.0 : progress;
    const double x = std::clamp(p * width, 0.0, std::max(0.0, width));
    auto waveY = [&](double at) {
        if (amplitude == 0) return c;
        return c + std::sin(2 * M_PI * at / kSquigglyWavelength + phase) * amplitude;
    };
    if (x < width) {
        // Leaves a gap of 6 after the played end; with less than that left, no remaining line is
        // drawn.
        const double start = std::min(x + 6, width);
        if (start < width) {
            g.hasRemaining = true;
            g.remainingFrom = QPointF(start, c);
            g.remainingTo = QPointF(width, c);
        }
    }
    if (x > 0) {
        g.played.append(QPointF(0, c));
        for (double f = 0; f <= x; f += 2) g.played.append(QPointF(f, waveY(f)));
        // Steps of 2 can stop short of x, so the end is added itself: for x = 5 the loop gives 0,
        // 2 and 4.
        g.played.append(QPointF(x, waveY(x)));
    }
    const double thumbY = waveY(x);
    g.thumb = QRectF(x - 6.5 / 2, thumbY - 11, 6.5, 22);
    return g;
}

bool squigglyShouldRepaint(const SquigglyPaintInputs& now, const SquigglyPaintInputs& previous) {
    // `!=` is true whenever either side is not a number, which is what repaints then.
    return now.progress != previous.progress || now.phase != previous.phase || now.amplitude != previous.amplitude
           || now.inactiveColor != previous.inactiveColor;
}

}  // namespace sorvane::player_ui
