/*
 * Pure calculations for drawing and wheel input: each function depends on its arguments alone, so
 * calls may come in any order. The easing curves map 0 to 0 and 1 to 1. The indicator and impact
 * functions are built on them, which lets their phases meet without a jump.
 */
#include "shell_metrics.h"

#include <algorithm>
#include <cmath>

namespace sorvane::shell {

double easeOutCubic(double t) {
    const double u = 1.0 - t;
    return 1.0 - u * u * u;
}

double easeOutQuad(double t) { return 1.0 - (1.0 - t) * (1.0 - t); }

// The two powers cancel at 0 (1 - 2.70158 + 1.70158) and vanish at 1; in between the result rises
// to about 1.1 before settling.
double easeOutBack(double t) {
    constexpr double c1 = 1.70158;
    constexpr double c3 = c1 + 1.0;
    const double u = t - 1.0;
    return 1.0 + c3 * u * u * u + c1 * u * u;
}

// Four parabolas that reach 1 where they join, with dips to 0.75, 0.9375 and 0.984375 between;
// each later branch shifts t so that its dip lies at zero.
double bounceOut(double t) {
    if (t < 1.0 / 2.75) return 7.5625 * t * t;
    if (t < 2.0 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

Span slidingIndicatorAt(const Span& from, const Span& to, double t) {
    // Returned as is, so a target narrower than the minimum width still ends at its own width.
    if (t >= 1.0) return to;
    // From {0, 40} to {100, 40} at t = 0.2, lead is about 0.61 and trail 0, so the span stretches
    // to about {0, 100.6}.
    const double lead = easeOutCubic(std::clamp(t / 0.75, 0.0, 1.0));
    const double trail = easeOutCubic(std::clamp((t - 0.2) / 0.8, 0.0, 1.0));
    double left, right;
    if (to.left >= from.left) {
        right = from.right() + (to.right() - from.right()) * lead;
        left = from.left + (to.left - from.left) * trail;
    } else {
        left = from.left + (to.left - from.left) * lead;
        right = from.right() + (to.right() - from.right()) * trail;
    }
    return Span{left, std::max(right - left, kSlidingIndicatorMinWidth)};
}

PageTransform pageTransform(PageRole role, double v, bool animating) {
    PageTransform p;
    switch (role) {
    case PageRole::Current:
        p.opacity = animating ? v : 1.0;
        p.offsetY = animating ? (1.0 - v) * 14.0 : 0.0;
        p.scale = animating ? 0.988 + 0.012 * v : 1.0;
        p.visible = true;
        break;
    case PageRole::Previous:
        if (animating) {
            p.opacity = std::clamp(1.0 - v, 0.0, 1.0);
            p.offsetY = -6.0 * v;
            p.scale = 1.0 - 0.008 * v;
            p.visible = true;
            break;
        }
        // Once the switch has ended, the previous page is hidden like the others.
        [[fallthrough]];
    case PageRole::Other:
        p.opacity = 0.0;
        p.offsetY = 0.0;
        p.scale = 1.0;
        p.visible = false;
        break;
    }
    return p;
}

GlassFill glassPanelFill(const BackgroundLook& look, const QColor& color, const QColor& glassColor) {
    const bool glass = !look.solidBackdrop && look.glassEnabled;
    GlassFill result;
    if (glass && glassColor.alpha() != 0) {
        // A glass opacity of 0.62 gives factor 1. The resulting alpha replaces the one in
        // glassColor, which only had to be non-zero.
        const double factor = std::clamp(look.glassOpacity / 0.62, 0.0, 1.5);
        QColor c = glassColor.toRgb();
        c.setAlphaF(static_cast<float>(std::clamp(factor * 0.62 * look.backgroundOpacity, 0.0, 1.0)));
        result.blur = true;
        result.fill = c;
    } else if (glass) {
        QColor c = QColor::fromRgba(0xFF080809);
        c.setAlphaF(static_cast<float>(std::clamp(look.glassOpacity * look.backgroundOpacity, 0.0, 1.0)));
        result.fill = c;
    } else {
        QColor c = color.toRgb();
        c.setAlphaF(static_cast<float>(
            std::clamp(color.alphaF() * look.backgroundOpacity * look.glassOpacity, 0.0, 1.0)));
        result.fill = c;
    }
    return result;
}

bool isDevHandle(const std::optional<QString>& username, const std::optional<QString>& displayName,
                 const QStringList& handles) {
    auto matches = [&](const std::optional<QString>& name) {
        if (!name) return false;
        const QString normalized = name->trimmed().toLower();
        return !normalized.isEmpty() && handles.contains(normalized);
    };
    return matches(username) || matches(displayName);
}

std::optional<double> wheelScrollTarget(double offset, double minExtent, double maxExtent, double deltaY,
                                        double deltaX) {
    double delta = deltaY;
    if (delta == 0) delta = deltaX;
    if (delta == 0) return std::nullopt;
    // The inner max keeps the clamp's bounds in order when maxExtent is below minExtent. At offset
    // 95 with maximum 100, a delta of 120 gives 179, cut to 100.
    const double target = std::clamp(offset + delta * 0.7, minExtent, std::max(minExtent, maxExtent));
    if (std::abs(target - offset) <= 0.1) return std::nullopt;
    return target;
}

double impactScale(double t) {
    t = std::clamp(t, 0.0, 1.0);
    // Both branches give 1.45 at t = 0.35, and the second returns to 1 at the end.
    if (t <= 0.35) return 1.0 + 0.45 * easeOutBack(t / 0.35);
    return 1.45 - 0.45 * bounceOut((t - 0.35) / 0.65);
}

Ripple impactRipple(double t, double longerSide) {
    Ripple r;
    if (t <= 0.0 || t >= 1.0) return r;
    r.painted = true;
    // For t = 0.5 and a side of 100, the ring radius is 110 and the disc radius 77.
    r.radius = 2.2 * longerSide * t;
    r.strokeWidth = 2.5 * (1.0 - t);
    r.ringOpacity = 0.9 * (1.0 - t);
    r.discRadius = 0.7 * r.radius;
    r.discOpacity = 0.9 * (1.0 - t) * 0.25;
    return r;
}

}  // namespace sorvane::shell
