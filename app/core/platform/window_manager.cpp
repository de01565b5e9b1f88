/*
 * Drives one attached QWindow and turns its events into signals. attach() must come first: until
 * then the commands do nothing and the queries answer false. Close events pass through
 * eventFilter(), which can hold them back and emit closeRequested() instead, while state changes
 * go through onStateChanged(), which compares each state with the one before.
 */
#include "window_manager.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace sorvane {

WindowManager& WindowManager::instance() {
    static WindowManager manager;
    return manager;
}

void WindowManager::attach(QWindow* window) {
    if (m_window) {
        m_window->removeEventFilter(this);
        // Drops the activeChanged lambda as well, since it was connected with this object as its
        // context; without it the old window would go on emitting focused() and blurred().
        disconnect(m_window, nullptr, this, nullptr);
    }
    m_window = window;
    // destroy() leaves this set, so it is cleared here for closing to be held back again on the
    // new window.
    m_destroying = false;
    if (!window) return;
    window->installEventFilter(this);
    connect(window, &QWindow::windowStateChanged, this, &WindowManager::onStateChanged);
    connect(window, &QWindow::activeChanged, this, [this] {
        if (!m_window) return;
        if (m_window->isActive())
            Q_EMIT focused();
        else
            Q_EMIT blurred();
    });
}

void WindowManager::applyOptions(const Options& options) {
    if (!m_window) return;
    // The order counts: the minimum is set before the size is fitted to it, and the size before
    // centring, which uses the final width and height. With a minimum of 400x300, a requested
    // 300x500 becomes 400x500.
    if (options.minimumSize.isValid()) m_window->setMinimumSize(options.minimumSize);
    if (options.size.isValid()) m_window->resize(options.size.expandedTo(m_window->minimumSize()));
    if (options.center) {
        if (QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // On an available area of 1920x1080 at the origin the centre is (959, 539), so an
            // 800x600 window goes to (559, 239).
            m_window->setPosition(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
        }
    }
    // A null title keeps the present one; an empty but non-null title clears it.
    if (!options.title.isNull()) m_window->setTitle(options.title);
    Qt::WindowFlags flags = m_window->flags();
    flags.setFlag(Qt::Tool, options.skipTaskbar);
    m_window->setFlags(flags);
    setTitleBarHidden(options.hiddenTitleBar);
}

void WindowManager::setTitleBarHidden(bool hidden) {
    if (!m_window) return;
    Qt::WindowFlags flags = m_window->flags();
    flags.setFlag(Qt::FramelessWindowHint, hidden);
    m_window->setFlags(flags);
}

void WindowManager::show() {
    if (!m_window) return;
    // Showing a maximised window as normal would lose its state; a window that is only minimised
    // comes back at normal size.
    if (m_window->windowStates() & Qt::WindowMaximized)
        m_window->showMaximized();
    else
        m_window->showNormal();
}

void WindowManager::hide() {
    if (m_window) m_window->hide();
}

void WindowManager::focus() {
    if (!m_window) return;
    m_window->raise();
    m_window->requestActivate();
}

void WindowManager::close() {
    if (m_window) m_window->close();
}

void WindowManager::destroy() {
    if (!m_window) return;
    // Must be set before close(), or the event filter could refuse the close and emit
    // closeRequested().
    m_destroying = true;
    QWindow* window = m_window;
    window->close();
    window->destroy();
    Q_EMIT windowDestroyed();
}

void WindowManager::minimize() {
    if (m_window) m_window->showMinimized();
}

void WindowManager::maximize() {
    if (m_window) m_window->showMaximized();
}

void WindowManager::restore() {
    if (m_window) m_window->showNormal();
}

void WindowManager::toggleMaximize() { isMaximized() ? restore() : maximize(); }

void WindowManager::setAlwaysOnTop(bool onTop) {
    if (!m_window) return;
    Qt::WindowFlags flags = m_window->flags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    // Read before the flags change, so that pinning a hidden window does not make it appear.
    const bool visible = m_window->isVisible();
    m_window->setFlags(flags);
    // show() would pick the normal state; a maximised window must stay maximised when pinned.
    if (visible) m_window->setVisible(true);
}

void WindowManager::setOpacity(double opacity) {
    if (m_window) m_window->setOpacity(opacity);
}

void WindowManager::startDragging() {
    if (m_window) m_window->startSystemMove();
}

void WindowManager::startResizing(Qt::Edges edges) {
    if (m_window && edges) m_window->startSystemResize(edges);
}

bool WindowManager::isVisible() const { return m_window && m_window->isVisible(); }
bool WindowManager::isMaximized() const { return m_window && (m_window->windowStates() & Qt::WindowMaximized); }
bool WindowManager::isMinimized() const { return m_window && (m_window->windowStates() & Qt::WindowMinimized); }
bool WindowManager::isAlwaysOnTop() const { return m_window && (m_window->flags() & Qt::WindowStaysOnTopHint); }
bool WindowManager::isFocused() const { return m_window && m_window->isActive(); }

bool WindowManager::eventFilter(QObject* watched, QEvent* event) {
    // Ignoring the event makes the close count as refused, and returning true keeps it from the
    // window itself. The window then stays open until the receiver of closeRequested() acts, for
    // example with destroy().
    if (watched == m_window && event->type() == QEvent::Close && m_preventClose && !m_destroying) {
        event->ignore();
        Q_EMIT closeRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void WindowManager::onStateChanged(Qt::WindowState state) {
    const Qt::WindowState previous = m_lastState;
    m_lastState = state;
    if (state == Qt::WindowMinimized) {
        Q_EMIT minimized();
    } else if (state == Qt::WindowMaximized) {
        Q_EMIT maximized();
    } else if (state == Qt::WindowNoState) {
        // Only a return to the normal state looks at the previous one. Maximised, minimised, then
        // normal emits minimized() and restored() but not unmaximized(); minimised straight to
        // maximised emits maximized() alone. Full screen emits nothing but is remembered, so
        // leaving it for normal is silent too.
        if (previous == Qt::WindowMinimized) Q_EMIT restored();
        if (previous == Qt::WindowMaximized) Q_EMIT unmaximized();
    }
}

}  // namespace sorvane
