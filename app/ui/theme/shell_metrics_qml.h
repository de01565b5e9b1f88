#pragma once

#include "core/theme/shell_metrics.h"
#include "ui/screens/main_screen/main_screen_controller.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <QVariantMap>

namespace sorvane {

// The decoration rules for the views that draw them.
class ShellMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ShellMetrics(QObject* parent = nullptr) : QObject(parent) {}

    // 800 logical pixels and wider is the wide layout.
    Q_INVOKABLE bool isWideWidth(double logicalWidth) const { return MainScreenController::isWideWidth(logicalWidth); }
    Q_INVOKABLE QUrl viewUrl(const QString& name) const { return MainScreenController::viewUrl(name); }

    Q_INVOKABLE double impactScale(double t) const { return shell::impactScale(t); }
    Q_INVOKABLE double easeOutQuad(double t) const { return shell::easeOutQuad(t); }
    Q_INVOKABLE QVariantMap impactRipple(double t, double longerSide) const {
        const auto r = shell::impactRipple(t, longerSide);
        return {{QStringLiteral("painted"), r.painted},         {QStringLiteral("radius"), r.radius},
                {QStringLiteral("strokeWidth"), r.strokeWidth}, {QStringLiteral("ringOpacity"), r.ringOpacity},
                {QStringLiteral("discRadius"), r.discRadius},   {QStringLiteral("discOpacity"), r.discOpacity}};
    }
    // The new offset, or undefined when the event is left to the enclosing list.
    Q_INVOKABLE QVariant wheelScrollTarget(double offset, double minExtent, double maxExtent, double deltaY,
                                           double deltaX) const {
        const auto target = shell::wheelScrollTarget(offset, minExtent, maxExtent, deltaY, deltaX);
        return target ? QVariant(*target) : QVariant();
    }
};

}  // namespace sorvane
