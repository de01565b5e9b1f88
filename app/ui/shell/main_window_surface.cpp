#include "main_window_surface.h"

#include "scene_backend.h"
#include "ui/widgets/frame_ticker/frame_pacer.h"

#include <QQuickGraphicsConfiguration>
#include <QQuickWindow>
#include <QSurfaceFormat>

namespace sorvane {

void useMainWindowSurface(QQuickWindow& window) {
    QSurfaceFormat format = window.format();
    // A transparent backdrop needs an alpha channel.
    format.setAlphaBufferSize(8);
    // No depth or stencil buffer: nearly everything in this window is blended, so the scene graph's
    // opaque pass culls next to nothing, while under a software renderer (llvmpipe) the depth buffer
    // cost every frame a whole-window clear and a depth test per pixel drawn. Clips are all
    // axis-aligned (scissor), so no stencil is needed either.
    format.setDepthBufferSize(0);
    format.setStencilBufferSize(0);
    window.setFormat(format);
    // Nor may the 2D renderer lean on one. Its opaque pass draws the opaque items first and relies on
    // the depth test to keep them above what is drawn later; with no depth buffer in the window, every
    // translucent item or text below an opaque one (a menu, a popup, a sheet) showed through it. So it
    // draws everything in order, back to front.
    QQuickGraphicsConfiguration graphics = window.graphicsConfiguration();
    graphics.setDepthBufferFor2D(false);
    window.setGraphicsConfiguration(graphics);
    // The OpenGL render loops already draw once per display refresh; the software one draws per request.
    if (softwareSceneGraph()) frame_pacing::hold(window);
}

}  // namespace sorvane
