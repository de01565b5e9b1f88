/*
 * Forwards the window calls made from QML to the WindowManager singleton. It keeps no state and
 * has no change signals, so a view must ask again to learn of a new window state.
 */
#include "window_controls.h"

#include "core/platform/qml_singleton.h"
#include "core/platform/window_manager.h"

#include <QJSEngine>

namespace sorvane {

WindowControls* WindowControls::create(QQmlEngine*, QJSEngine*) {
    // The object has static storage, so no engine may ever delete it.
    static WindowControls controls;
    return qmlSingleton(&controls);
}

bool WindowControls::isMaximized() const { return WindowManager::instance().isMaximized(); }
bool WindowControls::isAlwaysOnTop() const { return WindowManager::instance().isAlwaysOnTop(); }
bool WindowControls::isFocused() const { return WindowManager::instance().isFocused(); }
void WindowControls::setAlwaysOnTop(bool onTop) { WindowManager::instance().setAlwaysOnTop(onTop); }
void WindowControls::minimize() { WindowManager::instance().minimize(); }
void WindowControls::maximize() { WindowManager::instance().maximize(); }
void WindowControls::restore() { WindowManager::instance().restore(); }
void WindowControls::toggleMaximize() { WindowManager::instance().toggleMaximize(); }
void WindowControls::hide() { WindowManager::instance().hide(); }
void WindowControls::close() { WindowManager::instance().close(); }
void WindowControls::startDragging() { WindowManager::instance().startDragging(); }
// QML passes the mask as a plain number: Qt::TopEdge (1) with Qt::LeftEdge (2) arrives as 3 and
// means the top left corner.
void WindowControls::startResizing(int edges) {
    WindowManager::instance().startResizing(static_cast<Qt::Edges>(edges));
}

}  // namespace sorvane
