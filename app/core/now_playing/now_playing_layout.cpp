#include "now_playing_layout.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>

namespace sorvane::now_playing {

namespace {
double lerp(double a, double b, double t) { return a + (b - a) * t; }
}  // namespace

Layout layoutFor(double width, double height) {
    if (width >= 700) return Layout::Desktop;
    return width > height && height < 550 ? Layout::Landscape : Layout::Portrait;
}

DesktopGeometry desktopGeometry(double w, double h, double a) {
    DesktopGeometry g;
    g.scale = std::clamp(std::min(w / 1000.0, h / 620.0), 0.6, 1.3);
    g.canvasWidth = w / g.scale;
    g.canvasHeight = h / g.scale;
    const double W = g.canvasWidth, H = g.canvasHeight;
    g.contentWidth = std::min(lerp(980, 1680, a), W - 96);
    g.halfWidth = (g.contentWidth - 44) / 2;
    g.normalArtwork = std::min(W >= 1050 ? 360.0 : 300.0, 0.42 * H);
    g.lyricsArtwork = std::clamp(std::min({H >= 720 ? 310.0 : 250.0, 0.36 * H, std::max(g.halfWidth, 240.0) - 36}),
                                 160.0, 330.0);
    g.artwork = lerp(g.normalArtwork, g.lyricsArtwork, a);
    g.leftWidth = lerp(std::min(g.halfWidth, std::max(g.normalArtwork, 340.0)), g.halfWidth, a);
    return g;
}

DragEnd dragEnd(double d, double u, bool lyricsOpen) {
    if (d <= 110 && u <= 350) return DragEnd::SnapBack;
    if (!lyricsOpen || d >= 180 || u >= 500) return DragEnd::Dismiss;
    return DragEnd::CloseLyrics;
}

double dragStep(double value, double dy, double hs) {
    if (hs <= 0) return value;
    return std::clamp(value + dy / hs, 0.0, 1.0);
}

double frameCornerRadius(double v) { return 28.0 * std::min(4.0 * std::clamp(v, 0.0, 1.0), 1.0); }

double portraitArtwork(double w, double h, bool underCover) {
    return underCover ? std::clamp(std::min(w - 56, 0.22 * h), 110.0, 150.0)
                      : std::clamp(std::min(w - 56, 0.38 * h), 160.0, 320.0);
}

double portraitMiniLyricsHeight(double h) { return std::min(0.18 * h, 130.0); }

double landscapeArtwork(double h) { return std::clamp(h - 60, 140.0, 240.0); }

QColor accentColor(bool bright) { return bright ? QColor::fromRgba(0xFF17171A) : QColor::fromRgba(0xFFA3A3A8); }

QColor backgroundColor(bool solid, double opacity) {
    QColor c = solid ? QColor::fromRgba(0xFF080809) : QColor::fromRgba(0xFF09090C);
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

double slideCurve(double t) {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.2, 0.9), QPointF(0.25, 1.0), QPointF(1, 1));
        return c;
    }();
    return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

}  // namespace sorvane::now_playing
