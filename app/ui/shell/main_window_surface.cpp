#include "main_window_surface.h"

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
    // Nor does the scene graph lean on one: it draws everything in order, back to front. The first
    // frame, drawn offscreen into a target that has a depth buffer (the window's backdrop), would
    // otherwise compile the renderer's depth-tested pipelines: about 190 ms of llvmpipe's shader
    // compiles with a cold cache.
    QQuickGraphicsConfiguration graphics = window.graphicsConfiguration();
    graphics.setDepthBufferFor2D(false);
    window.setGraphicsConfiguration(graphics);
}

}  // namespace sorvane
