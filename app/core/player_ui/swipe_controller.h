#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>

namespace sorvane {

// The swipe surface of the player bar: the panel follows a horizontal drag at 0.95 of the pointer;
// the release decides (left first, then right, else back to rest):
//   offset < -40 or velocity < -260 px/s  -> slide out left, next track, slide in from the right
//   offset > +40 or velocity > +260 px/s  -> slide out right, previous track, slide in from the left
// Every slide is 220 ms ease-out cubic; a drag start stops any slide, and a stopped exit never runs
// its action.
class SwipeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)
    // The window width, the travel of a swipe; 0 or less when unknown (350 then).
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)

public:
    enum class Decision { SwipeLeft, SwipeRight, SnapBack };
    Q_ENUM(Decision)

    static constexpr double kDragFactor = 0.95;
    static constexpr double kOffsetThreshold = 40;
    static constexpr double kVelocityThreshold = 260;
    static constexpr int kSlideMs = 220;
    static constexpr double kFallbackTravel = 350;

    static Decision decide(double offset, double velocity);
    static double travelFor(double windowWidth) { return windowWidth > 0 ? windowWidth : kFallbackTravel; }

    explicit SwipeController(QObject* parent = nullptr);
    ~SwipeController() override;

    double offset() const { return m_offset; }
    bool dragging() const { return m_dragging; }
    bool animating() const { return m_animation && m_animation->state() == QAbstractAnimation::Running; }
    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width);

    Q_INVOKABLE void tap() { Q_EMIT tapped(); }
    Q_INVOKABLE void dragStart();
    Q_INVOKABLE void dragUpdate(double dx);
    // `velocity` in logical pixels per second (0 when unknown).
    Q_INVOKABLE void dragEnd(double velocity);

Q_SIGNALS:
    void offsetChanged();
    void draggingChanged();
    void animatingChanged();
    void windowWidthChanged();
    void tapped();
    void swipedLeft();
    void swipedRight();

private:
    void stopAnimation();
    void snapBack();
    void triggerSwipe(bool toLeft);
    // Animates the offset to `to`; `onFinished` runs only when the slide ran to its end.
    void animateTo(double from, double to, std::function<void()> onFinished = {});
    void setOffset(double offset);

    double m_offset = 0;
    bool m_dragging = false;
    double m_windowWidth = 0;
    QPointer<QVariantAnimation> m_animation;
};

}  // namespace sorvane
