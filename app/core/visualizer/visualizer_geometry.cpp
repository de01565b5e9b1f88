#include "visualizer_geometry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace sorvane::visualizer {

namespace {

QColor alpha(QColor c, double a) {
    c.setAlphaF(float(std::clamp(a, 0.0, 1.0) * c.alphaF()));
    return c;
}

QColor lerpColor(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// A rounded rectangle as a polygon, its corners cut into four chords each (under 0.1 px off the arc at
// the 3 px radius drawn here). A rounded-rect path is split into curves again on every fill, which cost
// a software rasterizer more than filling the bar; the radius is clamped as drawRoundedRect clamps it.
QPolygonF roundedBar(const QRectF& r, double radius) {
    constexpr int kChords = 4;
    static const std::array<QPointF, kChords + 1> arc = [] {
        std::array<QPointF, kChords + 1> points;
        for (int i = 0; i <= kChords; ++i) {
            const double a = M_PI / 2 * i / kChords;
            points[i] = QPointF(std::cos(a), std::sin(a));
        }
        return points;
    }();
    const double rad = std::min({radius, r.width() / 2, r.height() / 2});
    const QPointF centres[4] = {{r.right() - rad, r.top() + rad},
                                {r.right() - rad, r.bottom() - rad},
                                {r.left() + rad, r.bottom() - rad},
                                {r.left() + rad, r.top() + rad}};
    QPolygonF polygon;
    polygon.reserve(4 * (kChords + 1));
    for (int corner = 0; corner < 4; ++corner) {
        for (const QPointF& u : arc) {
            const QPointF d = corner == 0 ? QPointF(u.y(), -u.x())
                            : corner == 1 ? u
                            : corner == 2 ? QPointF(-u.y(), u.x())
                                          : -u;
            polygon << centres[corner] + d * rad;
        }
    }
    return polygon;
}

void paintBars(QPainter& p, double w, double h, const std::vector<double>& levels, const std::vector<double>& peaks,
               const QColor& primary, const QColor& secondary) {
    const int n = int(levels.size());
    const double b = barWidth(w, n);
    const QColor low = alpha(primary, 0.4);
    const QColor cap = QColor::fromRgbF(1, 1, 1, 0.85f);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        const double x = i * (b + 3);
        const double barH = std::max(3.0, std::clamp(levels[i], 0.04, 1.0) * h);
        const QRectF bar(x, h - barH, b, barH);
        QLinearGradient g(bar.bottomLeft(), bar.topLeft());
        g.setColorAt(0, low);
        g.setColorAt(0.5, primary);
        g.setColorAt(1, secondary);
        p.setBrush(g);
        p.drawPolygon(roundedBar(bar, 3));
        // 1.8 px tall: its 1 px rounding is not to be seen, and a plain rectangle fills on the fast path.
        if (i < int(peaks.size())) p.fillRect(QRectF(x, capTop(h, peaks[i]), b, 1.8), cap);
    }
}

// The band `width` wide centred on a polyline, as one polygon: each point pushed out both ways along the
// normal of its neighbours' chord.
QPolygonF ribbon(const QPolygonF& line, double width) {
    const qsizetype n = line.size();
    QPolygonF band;
    band.resize(2 * n);
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF d = line[std::min(i + 1, n - 1)] - line[std::max<qsizetype>(i - 1, 0)];
        const double len = std::hypot(d.x(), d.y());
        const QPointF normal = len > 0 ? QPointF(-d.y() / len, d.x() / len) * (width / 2) : QPointF(0, width / 2);
        band[i] = line[i] + normal;
        band[2 * n - 1 - i] = line[i] - normal;
    }
    return band;
}

void paintWave(QPainter& p, double w, double h, const std::vector<double>& levels, const QColor& primary,
               const QColor& secondary) {
    const int n = int(levels.size());
    if (n < 2) return;
    auto point = [&](int i) { return QPointF(i * w / (n - 1), h - levels[i] * h); };
    QPainterPath curve;
    curve.moveTo(point(0));
    for (int i = 0; i + 1 < n; ++i) {
        const QPointF a = point(i), b = point(i + 1);
        const double mx = (a.x() + b.x()) / 2;
        curve.cubicTo(QPointF(mx, a.y()), QPointF(mx, b.y()), b);
    }
    QPainterPath fill;
    fill.moveTo(0, h);
    fill.lineTo(point(0));
    fill.connectPath(curve);
    fill.lineTo(w, h);
    fill.closeSubpath();
    QLinearGradient fillGradient(0, 0, 0, h);
    fillGradient.setColorAt(0, alpha(primary, 0.35));
    fillGradient.setColorAt(1, alpha(primary, 0));
    p.setPen(Qt::NoPen);
    p.fillPath(fill, fillGradient);
    // The glow: wide faint bands along the curve stand in for a blur of sigma 4; the line is two
    // one-pixel strokes side by side. Wide anti-aliased strokes of a curve cost a software rasterizer
    // several milliseconds a frame; faint bands need no anti-aliasing and thin strokes have a fast path.
    // A band crosses a row in a few spans; drawn in slices of a few rows, each fill stays under the
    // span count at which the raster engine hands the blend to its thread pool (waking its threads
    // each frame costs more than the fill). The slices' pixels are the same.
    const QPolygonF line = curve.toSubpathPolygons().value(0);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPolygonF bands[3];
    for (int k = 3; k >= 1; --k) bands[k - 1] = ribbon(line, 4.5 + k * 3.0);
    constexpr int kSliceRows = 16;
    const QRectF glowBounds = bands[2].boundingRect();
    const bool hadClip = p.hasClipping();
    const QPainterPath oldClip = hadClip ? p.clipPath() : QPainterPath();
    for (double top = std::floor(glowBounds.top()); top < glowBounds.bottom(); top += kSliceRows) {
        p.setClipRect(QRectF(glowBounds.left() - 1, top, glowBounds.width() + 2, kSliceRows));
        if (hadClip) p.setClipPath(oldClip, Qt::IntersectClip);
        for (int k = 3; k >= 1; --k) {
            p.setBrush(alpha(primary, 0.4 / (k + 1)));
            p.drawPolygon(bands[k - 1]);
        }
    }
    if (hadClip) p.setClipPath(oldClip);
    else p.setClipping(false);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient stroke(0, 0, w, 0);
    stroke.setColorAt(0, primary);
    stroke.setColorAt(0.5, secondary);
    stroke.setColorAt(1, Qt::white);
    QPen pen(QBrush(stroke), 1);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(line.translated(0, -0.5));
    p.drawPolyline(line.translated(0, 0.5));
}

void paintMirror(QPainter& p, double w, double h, const std::vector<double>& levels, const QColor& primary,
                 const QColor& secondary) {
    const int n = int(levels.size());
    const double b = barWidth(w, n);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, secondary);
    g.setColorAt(0.5, primary);
    g.setColorAt(1, secondary);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    for (int i = 0; i < n; ++i) {
        const double half = mirrorHalfHeight(h, levels[i]);
        p.drawPolygon(roundedBar(QRectF(i * (b + 3), h / 2 - half, b, 2 * half), 3));
    }
}

void paintRadial(QPainter& p, double w, double h, const std::vector<double>& levels, const QColor& primary,
                 const QColor& secondary) {
    const int n = int(levels.size());
    const double s = std::min(w, h);
    const QPointF c(w / 2, h / 2);
    for (int i = 0; i < n; ++i) {
        const double level = std::clamp(levels[i], 0.04, 1.0);
        const double angle = 2 * M_PI * i / n - M_PI / 2;
        const QPointF dir(std::cos(angle), std::sin(angle));
        const double r0 = 0.28 * s, r1 = r0 + 0.2 * s * level;
        p.setPen(QPen(lerpColor(primary, secondary, level), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + dir * r0, c + dir * r1);
    }
}

}  // namespace

double barWidth(double width, int n) { return n <= 0 ? 2.0 : std::clamp((width - (n - 1) * 3.0) / n, 2.0, 18.0); }

// Heights under 3 px leave an empty range; the cap then sits at the top.
double capTop(double height, double peak) { return std::max(0.0, std::min(height - peak * height - 2, height - 3)); }

double mirrorHalfHeight(double height, double level) {
    return std::clamp(0.46 * height * level, 2.0, std::max(2.0, 0.48 * height));
}

void paint(QPainter& painter, const QRectF& area, Mode mode, const std::vector<double>& levels,
           const std::vector<double>& peaks, const QColor& primary, const QColor& secondary) {
    if (levels.empty() || area.width() <= 0 || area.height() <= 0 || mode == Mode::none) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(area.topLeft());
    const double w = area.width(), h = area.height();
    switch (mode) {
    case Mode::bars: paintBars(painter, w, h, levels, peaks, primary, secondary); break;
    case Mode::wave: paintWave(painter, w, h, levels, primary, secondary); break;
    case Mode::mirror: paintMirror(painter, w, h, levels, primary, secondary); break;
    case Mode::radial: paintRadial(painter, w, h, levels, primary, secondary); break;
    case Mode::none: break;
    }
    painter.restore();
}

}  // namespace sorvane::visualizer
