#pragma once

#include "core/theme/shell_metrics.h"
#include "ui/shell/view_table.h"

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
    // How far above the window's foot the player bar (or the bottom navigation) reaches: the main
    // screen keeps it, and the window's floating notes stand above it, clear of the bar's buttons.
    Q_PROPERTY(double bottomControlsHeight READ bottomControlsHeight WRITE setBottomControlsHeight NOTIFY bottomControlsHeightChanged)

public:
    explicit ShellMetrics(QObject* parent = nullptr) : QObject(parent) {}

    double bottomControlsHeight() const { return m_bottomControlsHeight; }
    void setBottomControlsHeight(double height) {
        if (qFuzzyCompare(height + 1, m_bottomControlsHeight + 1)) return;
        m_bottomControlsHeight = height;
        Q_EMIT bottomControlsHeightChanged();
    }

    // 800 logical pixels and wider is the wide layout.
    Q_INVOKABLE bool isWideWidth(double logicalWidth) const { return shell::isWideWidth(logicalWidth); }
    Q_INVOKABLE QUrl viewUrl(const QString& name) const { return tableViewUrl(name); }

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

Q_SIGNALS:
    void bottomControlsHeightChanged();

private:
    double m_bottomControlsHeight = 0;
};

}  // namespace sorvane
