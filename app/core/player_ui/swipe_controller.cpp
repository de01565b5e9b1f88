/*
 * Moves a panel offset with the drag, then lets decide() choose on release between sliding back
 * and a two-part swipe. A swipe runs out to the edge, reports itself, jumps to the opposite edge
 * and slides in to 0. At most one animation is current, held in m_animation, and setOffset() is
 * the one place where the offset changes.
 */
#include "swipe_controller.h"

#include <QEasingCurve>

namespace sorvane {

SwipeController::Decision SwipeController::decide(double offset, double velocity) {
    // Left is tested first, so an offset of 50 released at -300 goes left. The limits are strict:
    // 40 at no speed snaps back.
    if (offset < -kOffsetThreshold || velocity < -kVelocityThreshold) return Decision::SwipeLeft;
    if (offset > kOffsetThreshold || velocity > kVelocityThreshold) return Decision::SwipeRight;
    return Decision::SnapBack;
}

SwipeController::SwipeController(QObject* parent) : QObject(parent) {}

SwipeController::~SwipeController() {
    // Removed with the view: a slide in flight ends here and its follow-up never runs.
    if (m_animation) {
        m_animation->disconnect(this);
        delete m_animation;
    }
}

void SwipeController::setWindowWidth(double width) {
    if (width == m_windowWidth) return;
    m_windowWidth = width;
    Q_EMIT windowWidthChanged();
}

void SwipeController::dragStart() {
    stopAnimation();
    // A drag caught in mid-slide goes on from the offset reached, since stopping does not reset
    // it.
    if (!m_dragging) {
        m_dragging = true;
        Q_EMIT draggingChanged();
    }
}

void SwipeController::dragUpdate(double dx) {
    if (!m_dragging) return;
    setOffset(m_offset + kDragFactor * dx);
}

void SwipeController::dragEnd(double velocity) {
    if (!m_dragging) return;
    m_dragging = false;
    Q_EMIT draggingChanged();
    switch (decide(m_offset, velocity)) {
    case Decision::SwipeLeft: triggerSwipe(true); break;
    case Decision::SwipeRight: triggerSwipe(false); break;
    case Decision::SnapBack: snapBack(); break;
    }
}

void SwipeController::stopAnimation() {
    if (!m_animation) return;
    QVariantAnimation* animation = m_animation;
    m_animation = nullptr;
    // Links are cut before stop(), so no signal sent by stopping can start the second half of a
    // swipe.
    animation->disconnect(this);
    animation->stop();
    animation->deleteLater();
    Q_EMIT animatingChanged();
}

void SwipeController::snapBack() {
    stopAnimation();
    animateTo(m_offset, 0);
}

void SwipeController::triggerSwipe(bool toLeft) {
    stopAnimation();
    const double w = travelFor(m_windowWidth);
    // For a window 800 wide, a left swipe runs to -800, sends swipedLeft(), then restarts from
    // 800.
    animateTo(m_offset, toLeft ? -w : w, [this, toLeft, w] {
        if (toLeft)
            Q_EMIT swipedLeft();
        else
            Q_EMIT swipedRight();
        // Back in from the other edge.
        const double from = toLeft ? w : -w;
        setOffset(from);
        animateTo(from, 0);
    });
}

void SwipeController::animateTo(double from, double to, std::function<void()> onFinished) {
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(kSlideMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setStartValue(from);
    animation->setEndValue(to);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setOffset(v.toDouble()); });
    connect(animation, &QAbstractAnimation::finished, this, [this, animation, onFinished = std::move(onFinished)] {
        if (m_animation != animation) return;
        // Cleared before the follow-up runs, because that starts the next slide and stores it
        // here.
        m_animation = nullptr;
        animation->deleteLater();
        Q_EMIT animatingChanged();
        if (onFinished) onFinished();
    });
    m_animation = animation;
    Q_EMIT animatingChanged();
    animation->start();
}

void SwipeController::setOffset(double offset) {
    if (offset == m_offset) return;
    m_offset = offset;
    Q_EMIT offsetChanged();
}

}  // namespace sorvane
