#pragma once

#include <QObject>

#include <functional>
#include <optional>

namespace sorvane {

class WindowManager;

// Where window focus and minimise state go (the background service); either value may be left out.
using WindowStateSink = std::function<void(std::optional<bool> isFocused, std::optional<bool> isMinimized)>;

// Listens to the main window's events: a close request starts the orderly shut-down, focus and
// minimise state go to the window-state sink. Move, resize and full-screen changes do nothing.
class SorvaneWindowListener : public QObject {
    Q_OBJECT
public:
    SorvaneWindowListener(WindowManager& windows, std::function<void()> onClose, QObject* parent = nullptr);

    void setWindowStateSink(WindowStateSink sink) { m_sink = std::move(sink); }

private:
    void report(std::optional<bool> isFocused, std::optional<bool> isMinimized);

    std::function<void()> m_onClose;
    WindowStateSink m_sink;
};

}  // namespace sorvane
