#include "closing_popup_release.h"

#include <QEvent>
#include <QQuickItem>

namespace sorvane {

ClosingPopupRelease::ClosingPopupRelease(QQuickWindow* window) : QObject(window), m_window(window) {}

void ClosingPopupRelease::install(QQuickWindow* window) {
    if (!window || window->findChild<ClosingPopupRelease*>(QString(), Qt::FindDirectChildrenOnly)) return;
    auto* release = new ClosingPopupRelease(window);
    window->installEventFilter(release);
    release->watchShownPopups();
}

// The window's popup layer, made by Qt Quick Controls when the first popup shows.
QQuickItem* ClosingPopupRelease::overlay() const {
    if (!m_window) return nullptr;
    for (QQuickItem* child : m_window->contentItem()->childItems())
        if (child->inherits("QQuickOverlay")) return child;
    return nullptr;
}

bool ClosingPopupRelease::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::KeyPress:
        // Before the event reaches a popup it may close: every shown popup is watched by then.
        watchShownPopups();
        break;
    default:
        break;
    }
    return false;
}

void ClosingPopupRelease::watchShownPopups() {
    if (!m_overlay) {
        m_overlay = overlay();
        if (!m_overlay) return;
        connect(m_overlay, &QQuickItem::childrenChanged, this, &ClosingPopupRelease::watchShownPopups);
    }
    m_watched.removeAll(nullptr);  // popups since destroyed
    for (QQuickItem* item : m_overlay->childItems()) {
        // A shown popup's own item lies in the layer; the item's owner is the popup.
        QObject* popup = item->parent();
        if (!popup || !popup->inherits("QQuickPopup") || m_watched.contains(popup)) continue;
        m_watched.append(popup);
        connect(popup, SIGNAL(aboutToHide()), this, SLOT(popupClosing()));
        // Hidden, or opened again before its exit transition ended: modal again.
        connect(popup, SIGNAL(closed()), this, SLOT(restoreModal()));
        connect(popup, SIGNAL(aboutToShow()), this, SLOT(restoreModal()));
    }
}

void ClosingPopupRelease::popupClosing() {
    QObject* popup = sender();
    if (!popup || !popup->property("modal").toBool()) return;
    popup->setProperty("sorvaneModalWhileShown", true);
    popup->setProperty("sorvaneDimWhileShown", popup->property("dim"));
    // The dimming goes first: a dimmed popup that is not modal would get the lighter modeless veil
    // for the rest of its exit.
    popup->setProperty("dim", false);
    popup->setProperty("modal", false);
}

void ClosingPopupRelease::restoreModal() {
    QObject* popup = sender();
    if (!popup || !popup->property("sorvaneModalWhileShown").toBool()) return;
    popup->setProperty("sorvaneModalWhileShown", false);
    popup->setProperty("modal", true);
    popup->setProperty("dim", popup->property("sorvaneDimWhileShown").toBool());
}

}  // namespace sorvane
