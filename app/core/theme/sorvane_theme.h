#pragma once

#include "core/theme/color_scheme.h"

#include <QColor>
#include <QMetaType>
#include <QObject>

#include <optional>

namespace sorvane {

// The colours and radii the application's views read directly, attached to every application theme.
class SorvaneTheme {
    Q_GADGET
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant)
    Q_PROPERTY(QColor accent MEMBER accent)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor buttonColor READ buttonColorOrInvalid)
    Q_PROPERTY(QColor effectiveButtonColor READ effectiveButtonColor)
    Q_PROPERTY(double controlRadius MEMBER controlRadius)
    Q_PROPERTY(double cardRadius MEMBER cardRadius)

public:
    QColor surface;
    QColor surfaceContainer;
    QColor surfaceContainerHigh;
    QColor onSurface;
    QColor onSurfaceVariant;
    QColor accent;
    QColor error;
    QColor outline;
    std::optional<QColor> buttonColor;
    double controlRadius = 10.0;
    double cardRadius = 14.0;

    static SorvaneTheme fromScheme(const ColorScheme& scheme, std::optional<QColor> buttonColor = std::nullopt);

    QColor effectiveButtonColor() const { return buttonColor.value_or(accent); }
    QColor buttonColorOrInvalid() const { return buttonColor.value_or(QColor()); }

    // Blends towards `other` at t; without another extension this one is returned unchanged. The
    // result always carries a button colour (the blend of both effective button colours).
    SorvaneTheme lerp(const SorvaneTheme* other, double t) const;

    bool operator==(const SorvaneTheme& o) const;
    bool operator!=(const SorvaneTheme& o) const { return !(*this == o); }
};

}  // namespace sorvane

Q_DECLARE_METATYPE(sorvane::SorvaneTheme)
