#pragma once

#include "core/theme/shell_metrics.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantAnimation>

namespace sorvane {

// The underline of SorvaneSlidingTabs: remembers where it is drawn and stretches to a newly measured
// tab over 280 ms (the leading edge first, the trailing edge after).
class SlidingTabsIndicator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool measured READ measured NOTIFY changed)
    Q_PROPERTY(double left READ left NOTIFY changed)
    Q_PROPERTY(double width READ width NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)

public:
    explicit SlidingTabsIndicator(QObject* parent = nullptr);

    bool measured() const { return m_measured; }
    double left() const { return m_current.left; }
    double width() const { return m_current.width; }
    bool running() const { return m_animation.state() != QAbstractAnimation::Stopped; }

    // A measurement of the selected tab; `animate` slides there from what is drawn now, otherwise
    // (or before the first measurement) the underline jumps.
    Q_INVOKABLE void measure(double left, double width, bool animate);
    // The target moved while sliding (a label changed width): keep going, towards the new place.
    Q_INVOKABLE void retarget(double left, double width);

    // Tests step the motion by time.
    QVariantAnimation& animation() { return m_animation; }
    void setProgress(double t);

Q_SIGNALS:
    void changed();

private:
    shell::Span m_from, m_to, m_current;
    bool m_measured = false;
    QVariantAnimation m_animation;
};

}  // namespace sorvane
