#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <functional>

namespace sorvane {

// What the machine's OpenGL draws with.
enum class GlRenderer { Hardware, SoftwareRasteriser, Unavailable };

// The scene graph the windows draw with.
enum class SceneBackend {
    OpenGL,
    Software,
    // The user named one (QT_QUICK_BACKEND, QSG_RHI_BACKEND): theirs stands.
    UserChoice,
};

// Mesa's software rasterisers (llvmpipe, softpipe, swrast) by their GL_RENDERER text; empty is no
// OpenGL at all.
GlRenderer classifyGlRenderer(const QByteArray& rendererText);

// On a software rasteriser every frame of the OpenGL scene graph redraws the whole window on the CPU,
// while the software scene graph repaints only what changed: there it is chosen; with a GPU the OpenGL
// one stays. The probe is asked only when the user named no backend.
SceneBackend chooseSceneBackend(const QProcessEnvironment& environment, const std::function<GlRenderer()>& probe);

// Whether the machine has a device a GPU driver draws through (a DRM node under `driFolder`, or the
// NVIDIA driver's). Without one, OpenGL can only be a software rasteriser, known without loading it.
bool gpuDevicePresent(const QString& driFolder = QStringLiteral("/dev/dri"));

// True when the software scene graph is certain before the application object exists: the user named
// it, or named no backend on a machine without a GPU device (where the choice needs no probe).
bool softwareSceneBeforeApplication(const QProcessEnvironment& environment,
                                    const QString& driFolder = QStringLiteral("/dev/dri"));

// The renderer of a throw-away offscreen OpenGL context (about 6 ms on llvmpipe, most of it loading the
// driver). Needs the application object.
GlRenderer probeGlRenderer();

// The answer kept at `cachePath` under the environment's fingerprint; else the probe's, which is then
// kept there.
GlRenderer keptOrProbedRenderer(const QProcessEnvironment& environment, const QString& cachePath,
                                const std::function<GlRenderer()>& probe);

// What the answer depends on and is cheap to read: the display, the GL-related environment, the render
// devices and the driver folders' times (a driver installed or removed changes them).
QByteArray glFingerprint(const QProcessEnvironment& environment);

// Chooses and applies the backend for this process: after the application object exists, before the
// first window. Without a GPU device nothing is probed; otherwise the probe's answer is kept in the
// cache folder under the machine's fingerprint, so a second start on the same machine loads no GL
// driver to decide.
SceneBackend applySceneBackend();

// Whether this process's windows draw with the software scene graph (chosen here or by the user).
bool softwareSceneGraph();

}  // namespace sorvane
