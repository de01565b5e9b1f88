#pragma once

#include <QImage>

#include <functional>
#include <memory>

class QQuickWindow;
class QWindow;

namespace sorvane {

// What a window shows from the moment it is mapped until its renderer's first frame reaches it. On
// X11 a window is mapped empty and shows whatever lay beneath it until the first swap, which under a
// software renderer with a cold shader cache comes hundreds of milliseconds later; given the frame as
// its background, the server paints the window with it as it maps it. Elsewhere (Wayland maps a window
// with its first buffer only; offscreen has no screen) there is nothing to do.
class WindowBackdrop {
public:
    virtual ~WindowBackdrop() = default;
    // Begins, for the window (not yet mapped, at its final size), what set() needs from the server and
    // the system, so that it runs while the frame is drawn. Calling it is optional.
    virtual void prepare(QWindow& window) { (void)window; }
    // Gives the window, created but not yet mapped, `frame` (device pixels, premultiplied alpha) as its
    // background. False when the platform has no such thing or the frame does not fit the window.
    virtual bool set(QWindow& window, const QImage& frame) = 0;
    // Back to no background, so that later exposures (a resize) keep what the renderer drew.
    virtual void clear(QWindow& window) = 0;

    // The running platform's own; null where the platform needs none.
    static std::unique_ptr<WindowBackdrop> forPlatform();
};

// Shows `window` through `show` so that it appears with its first frame in it: given a backdrop, the
// frame is drawn offscreen first and set as the window's backdrop until the renderer's own first frame
// is swapped. Without one, or for a window already visible, it is just shown.
void showWithFirstFrame(QQuickWindow& window, const std::function<void()>& show,
                        std::unique_ptr<WindowBackdrop> backdrop = WindowBackdrop::forPlatform());

}  // namespace sorvane
