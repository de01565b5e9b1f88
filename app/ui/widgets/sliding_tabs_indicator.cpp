/*
 * Drives the underline with a linear 0-to-1 clock that setProgress turns into a span between
 * m_from and m_to, leaving any shaping to slidingIndicatorAt. measure starts or skips a slide, and
 * retarget bends a running one.
 */
#include "sliding_tabs_indicator.h"

namespace sorvane {

SlidingTabsIndicator::SlidingTabsIndicator(QObject* parent) : QObject(parent) {
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(shell::kSlidingIndicatorMs);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setProgress(value.toDouble()); });
    // running is read from the animation's state, so its bindings need this signal too.
    connect(&m_animation, &QAbstractAnimation::stateChanged, this, &SlidingTabsIndicator::changed);
}

void SlidingTabsIndicator::measure(double left, double width, bool animate) {
    const shell::Span target{left, width};
    if (animate && m_measured) {
        // Starting from the drawn span keeps an interrupted slide from jumping.
        m_from = m_current;
        m_to = target;
        m_animation.stop();
        m_animation.setCurrentTime(0);
        m_animation.start();
        return;
    }
    m_animation.stop();
    m_from = m_to = m_current = target;
    m_measured = true;
    Q_EMIT changed();
}

void SlidingTabsIndicator::retarget(double left, double width) {
    if (!running()) return measure(left, width, false);
    m_to = {left, width};
    // Redraws at the present clock value.
    setProgress(m_animation.currentValue().toDouble());
}

void SlidingTabsIndicator::setProgress(double t) {
    const shell::Span next = shell::slidingIndicatorAt(m_from, m_to, t);
    if (next == m_current) return;
    m_current = next;
    Q_EMIT changed();
}

}  // namespace sorvane
