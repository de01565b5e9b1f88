/*
 * Turns the window manager's signals into callbacks: a close request runs m_onClose, and focus or
 * size changes go through report() to whichever sink is set at that moment. Each event fills in
 * the one value it knows and leaves the other as nullopt.
 */
#include "window_listener.h"

#include "core/platform/window_manager.h"

namespace sorvane {

SorvaneWindowListener::SorvaneWindowListener(WindowManager& windows, std::function<void()> onClose, QObject* parent)
    : QObject(parent), m_onClose(std::move(onClose)) {
    connect(&windows, &WindowManager::closeRequested, this, [this] {
        if (m_onClose) m_onClose();
    });
    connect(&windows, &WindowManager::focused, this, [this] { report(true, std::nullopt); });
    connect(&windows, &WindowManager::blurred, this, [this] { report(false, std::nullopt); });
    connect(&windows, &WindowManager::minimized, this, [this] { report(std::nullopt, true); });
    connect(&windows, &WindowManager::restored, this, [this] { report(std::nullopt, false); });
    connect(&windows, &WindowManager::maximized, this, [this] { report(std::nullopt, false); });
    connect(&windows, &WindowManager::unmaximized, this, [this] { report(std::nullopt, false); });
}

void SorvaneWindowListener::report(std::optional<bool> isFocused, std::optional<bool> isMinimized) {
    // Events that come before a sink is set are dropped; calling an empty std::function would
    // throw.
    if (m_sink) m_sink(isFocused, isMinimized);
}

}  // namespace sorvane
