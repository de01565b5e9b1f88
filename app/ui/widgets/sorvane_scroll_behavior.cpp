#include "sorvane_scroll_behavior.h"

#include "closing_popup_release.h"
#include "core/platform/qml_singleton.h"

#include <QJSEngine>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QPointingDevice>

namespace sorvane {

namespace {

bool isFlickable(const QQuickItem* item) { return item && item->inherits("QQuickFlickable"); }

bool choosesOwnPhysics(const QQuickItem* item) { return item->property("sorvaneOwnPhysics").toBool(); }

bool isRealMouse(const QMouseEvent* event) {
    const QPointingDevice* device = event->pointingDevice();
    return event->source() == Qt::MouseEventNotSynthesized &&
           (!device || device->type() == QInputDevice::DeviceType::Mouse);
}

// The innermost Flickable that encloses `item`, the item itself included.
QQuickItem* enclosingFlickable(QQuickItem* item) {
    for (QQuickItem* it = item; it; it = it->parentItem())
        if (isFlickable(it)) return it;
    return nullptr;
}

// Gives every list under the point the clamping physics before the event reaches it.
void clampListsAt(QQuickItem* item, const QPointF& scenePos) {
    if (!item->isVisible()) return;
    const bool inside = item->contains(item->mapFromScene(scenePos));
    if (!inside && item->clip()) return;
    if (inside && isFlickable(item)) SorvaneScrollBehavior::apply(item);
    for (QQuickItem* child : item->childItems()) clampListsAt(child, scenePos);
}

}  // namespace

SorvaneScrollBehavior& SorvaneScrollBehavior::instance() {
    static SorvaneScrollBehavior behavior;
    return behavior;
}

SorvaneScrollBehavior* SorvaneScrollBehavior::create(QQmlEngine*, QJSEngine*) {
    return qmlSingleton(&instance());
}

void SorvaneScrollBehavior::install(QQuickWindow* window) {
    if (!window) return;
    for (const auto& known : m_windows)
        if (known == window) return;
    m_windows.append(window);
    window->installEventFilter(this);
    // The window's other input rule: a closing sheet or dialog no longer holds the pointer.
    ClosingPopupRelease::install(window);
}

void SorvaneScrollBehavior::apply(QQuickItem* flickable) {
    if (!flickable || !isFlickable(flickable) || choosesOwnPhysics(flickable)) return;
    // Flickable.StopAtBounds for both the bounds and their movement.
    flickable->setProperty("boundsBehavior", 0);
    flickable->setProperty("boundsMovement", 0);
}

bool SorvaneScrollBehavior::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QQuickWindow*>(watched);
    if (!window) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::Wheel: {
        if (event->type() == QEvent::TouchBegin) {
            const auto* touch = static_cast<QTouchEvent*>(event);
            if (!touch->points().isEmpty()) clampListsAt(window->contentItem(), touch->points().first().scenePosition());
        } else {
            clampListsAt(window->contentItem(), static_cast<QSinglePointEvent*>(event)->scenePosition());
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::NoButton || !isRealMouse(mouse)) break;
        QQuickItem* grabber = window->mouseGrabberItem();
        if (!grabber) break;
        if (QQuickItem* list = enclosingFlickable(grabber); list && !choosesOwnPhysics(list)) apply(list);
        if (isFlickable(grabber) && !choosesOwnPhysics(grabber)) {
            // The press landed on the list itself: a mouse drag does not move it.
            return true;
        }
        if (!grabber->keepMouseGrab()) {
            // The press went to an item inside a list: the list must not take it over as a drag.
            grabber->setKeepMouseGrab(true);
            m_held.append(grabber);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
            QMetaObject::invokeMethod(this, &SorvaneScrollBehavior::releaseHeld, Qt::QueuedConnection);
        break;
    case QEvent::FocusOut:
    case QEvent::Hide:
        releaseHeld();
        break;
    default:
        break;
    }
    return false;
}

void SorvaneScrollBehavior::releaseHeld() {
    for (const auto& item : std::as_const(m_held))
        if (item) item->setKeepMouseGrab(false);
    m_held.clear();
}

}  // namespace sorvane
