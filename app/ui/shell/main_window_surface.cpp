#include "main_window_surface.h"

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
    // The 2D renderer keeps its opaque pass all the same (its default), drawn without blending: under
    // llvmpipe that pass is the cheaper one for the large opaque fills (the setup screen, idle with its
    // breathing logo: 1.5 % of a core instead of 1.95 %). The depth-tested pipelines this takes for the
    // frame drawn before the window maps, into a target with a depth buffer, are compiled by the
    // start-up's warm-up along with the rest.
}

}  // namespace sorvane
