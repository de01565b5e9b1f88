#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace sorvane {

// Geometry and colour rules of the shell's decorations, kept apart from the views so they can be
// checked against their numbers.
namespace shell {

// 800 logical pixels and wider is the wide layout.
constexpr double kWideMinWidth = 800;
constexpr bool isWideWidth(double logicalWidth) { return logicalWidth >= kWideMinWidth; }

double easeOutCubic(double t);
double easeOutQuad(double t);
double easeOutBack(double t);
double bounceOut(double t);

// A horizontal span in the tab bar's coordinates.
struct Span {
    double left = 0;
    double width = 0;
    double right() const { return left + width; }
    bool operator==(const Span&) const = default;
};

// The sliding underline between two tabs at controller value t (0..1): the edge on the side of
// travel leads and arrives at 75 %, the other trails from 20 %; never narrower than 12 while moving.
Span slidingIndicatorAt(const Span& from, const Span& to, double t);
constexpr int kSlidingIndicatorMs = 280;
constexpr double kSlidingIndicatorMinWidth = 12;

// How one page of the animated stack is drawn.
enum class PageRole { Current, Previous, Other };
struct PageTransform {
    double opacity = 1;
    double offsetY = 0;  // positive is down
    double scale = 1;
    bool visible = true;
};
// `v` is the eased animation value, `animating` true while the switch runs.
PageTransform pageTransform(PageRole role, double v, bool animating);
constexpr int kPageStackMs = 200;

// The fill of a glass panel from the background settings.
struct BackgroundLook {
    bool solidBackdrop = true;
    bool glassEnabled = true;
    double glassOpacity = 0.62;
    double backgroundOpacity = 1.0;
};
struct GlassFill {
    bool blur = false;
    QColor fill;
};
GlassFill glassPanelFill(const BackgroundLook& look, const QColor& color, const QColor& glassColor);

// Developer handles are lower-case; names are compared trimmed and lower-cased.
bool isDevHandle(const std::optional<QString>& username, const std::optional<QString>& displayName,
                 const QStringList& handles);

// Where a vertical wheel moves a horizontal row; none when the event is not taken (no delta, or
// the row is already at that end, so the enclosing list scrolls instead).
std::optional<double> wheelScrollTarget(double offset, double minExtent, double maxExtent, double deltaY,
                                        double deltaX);
constexpr int kWheelScrollMs = 140;

// The download-queue button's impact animation at controller value t (0..1, 650 ms).
constexpr int kImpactMs = 650;
double impactScale(double t);
struct Ripple {
    bool painted = false;
    double radius = 0;
    double strokeWidth = 0;
    double ringOpacity = 0;
    double discRadius = 0;
    double discOpacity = 0;
};
// `longerSide` is the longer side of the painted area; `t` the eased ripple progress.
Ripple impactRipple(double t, double longerSide);

}  // namespace shell
}  // namespace sorvane
