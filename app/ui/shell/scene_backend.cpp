/*
 * Decides at startup whether Qt Quick draws with its software scene graph, asking the cheapest
 * source first: the user's environment variables, then the presence of a GPU device, then an
 * answer kept on disk, and last a real OpenGL context. applySceneBackend runs that chain by
 * handing chooseSceneBackend a callback, so the later sources are touched only if the variables
 * are silent. The kept answer is one file holding a fingerprint of the machine and a final line
 * with the result. softwareSceneBeforeApplication and softwareSceneGraph answer separately, before
 * and after that decision.
 */
#include "scene_backend.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>

namespace sorvane {

namespace {

// Shared by chooseSceneBackend and softwareSceneBeforeApplication, so both agree on what counts as
// the user having named a backend.
constexpr const char* kUserBackendVariables[] = {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND"};

// Empty when the platform names no cache location; keptOrProbedRenderer then neither reads nor
// stores an answer.
QString cacheFilePath() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/Sorvane/scene-backend");
}

std::optional<GlRenderer> cachedRenderer(const QString& path, const QByteArray& fingerprint) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray text = file.readAll();
    // The search starts at the last character but one, to step over the newline that ends the
    // file. With "...dri card0\nhardware\n" it finds the newline before "hardware": everything up
    // to and including it must equal the fingerprint, and the rest is the answer.
    const qsizetype cut = text.lastIndexOf('\n', text.size() - 2);
    if (cut < 0 || text.left(cut + 1) != fingerprint) return std::nullopt;
    const QByteArray answer = text.mid(cut + 1).trimmed();
    if (answer == "hardware") return GlRenderer::Hardware;
    if (answer == "software") return GlRenderer::SoftwareRasteriser;
    if (answer == "none") return GlRenderer::Unavailable;
    // An unknown word counts as no answer, so the caller probes again and overwrites the file.
    return std::nullopt;
}

void storeRenderer(const QString& path, const QByteArray& fingerprint, GlRenderer renderer) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the old file only on commit, so a reader never meets a half-written
    // answer. A failure here costs no more than another probe at the next start.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(fingerprint);
    file.write(renderer == GlRenderer::Hardware ? "hardware\n"
               : renderer == GlRenderer::SoftwareRasteriser ? "software\n"
                                                            : "none\n");
    file.commit();
}

}  // namespace

GlRenderer classifyGlRenderer(const QByteArray& rendererText) {
    const QByteArray text = rendererText.trimmed().toLower();
    if (text.isEmpty()) return GlRenderer::Unavailable;
    // The text is already lower case, so names added here must be too: "Software Rasterizer"
    // matches only through its lowered form.
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (text.contains(name)) return GlRenderer::SoftwareRasteriser;
    return GlRenderer::Hardware;
}

SceneBackend chooseSceneBackend(const QProcessEnvironment& environment, const std::function<GlRenderer()>& probe) {
    // A variable holding only spaces counts as unset.
    for (const char* name : kUserBackendVariables)
        if (!environment.value(QLatin1String(name)).trimmed().isEmpty()) return SceneBackend::UserChoice;
    // Without OpenGL the OpenGL scene graph cannot start at all.
    return probe() == GlRenderer::Hardware ? SceneBackend::OpenGL : SceneBackend::Software;
}

bool gpuDevicePresent(const QString& driFolder) {
    // Device nodes are not regular files: without QDir::System, entries such as card0 or
    // renderD128 would not be listed.
    const QStringList nodes = QDir(driFolder).entryList({QStringLiteral("card*"), QStringLiteral("renderD*")},
                                                        QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    return !nodes.isEmpty() || QFileInfo::exists(QStringLiteral("/dev/nvidiactl")) ||
           QFileInfo::exists(QStringLiteral("/proc/driver/nvidia"));
}

bool softwareSceneBeforeApplication(const QProcessEnvironment& environment, const QString& driFolder) {
    bool named = false;
    for (const char* name : kUserBackendVariables) {
        const QString value = environment.value(QLatin1String(name)).trimmed();
        if (value.isEmpty()) continue;
        named = true;
        // QSG_RHI_BACKEND picks a graphics API, not a scene graph, so its value never answers true
        // here. It still counts as named: set to "vulkan" on a machine without a GPU device, the
        // result is false.
        if (qstrcmp(name, "QSG_RHI_BACKEND") != 0 &&
            (value == QLatin1String("software") || value == QLatin1String("softwarecontext")))
            return true;
    }
    return !named && !gpuDevicePresent(driFolder);
}

GlRenderer probeGlRenderer() {
    QOpenGLContext context;
    if (!context.create()) return GlRenderer::Unavailable;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return GlRenderer::Unavailable;
    // glGetString needs the context made current above, and may return null; that becomes an empty
    // text, which classifies as Unavailable.
    const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const GlRenderer renderer = classifyGlRenderer(QByteArray(text ? text : ""));
    context.doneCurrent();
    return renderer;
}

// Each entry ends in a newline, the last included: cachedRenderer relies on that to split the
// fingerprint from the answer. Devices are sorted by name so that the same set always gives the
// same bytes, and a missing folder is written as "-".
QByteArray glFingerprint(const QProcessEnvironment& environment) {
    QByteArray text = "platform " + QGuiApplication::platformName().toUtf8() + '\n';
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_XCB_GL_INTEGRATION", "LIBGL_ALWAYS_SOFTWARE",
                             "GALLIUM_DRIVER", "MESA_LOADER_DRIVER_OVERRIDE", "__GLX_VENDOR_LIBRARY_NAME",
                             "__EGL_VENDOR_LIBRARY_FILENAMES"})
        text += QByteArray(name) + '=' + environment.value(QLatin1String(name)).toUtf8() + '\n';
    const QStringList devices = QDir(QStringLiteral("/dev/dri")).entryList(QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    text += "dri " + devices.join(QLatin1Char(' ')).toUtf8() + '\n';
    for (const QString& folder : {QStringLiteral("/usr/lib/x86_64-linux-gnu/dri"), QStringLiteral("/usr/lib/dri"),
                                  QStringLiteral("/usr/share/glvnd/egl_vendor.d"), QStringLiteral("/proc/driver/nvidia")}) {
        const QFileInfo info(folder);
        text += folder.toUtf8() + ' ' +
                (info.exists() ? QByteArray::number(info.lastModified().toMSecsSinceEpoch()) : QByteArray("-")) + '\n';
    }
    return text;
}

GlRenderer keptOrProbedRenderer(const QProcessEnvironment& environment, const QString& cachePath,
                                const std::function<GlRenderer()>& probe) {
    const QByteArray fingerprint = glFingerprint(environment);
    if (!cachePath.isEmpty())
        if (const auto kept = cachedRenderer(cachePath, fingerprint)) return *kept;
    const GlRenderer renderer = probe();
    // Unavailable is kept as well, as "none", and stands until the fingerprint changes.
    if (!cachePath.isEmpty()) storeRenderer(cachePath, fingerprint, renderer);
    return renderer;
}

SceneBackend applySceneBackend() {
    QElapsedTimer clock;
    clock.start();
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    bool probed = false;
    bool deviceless = false;
    // The callback does not run when the user named a backend. Otherwise the two flags record
    // which source answered, for the log line; both stay false when the kept answer was used.
    const SceneBackend backend = chooseSceneBackend(environment, [&] {
        // About 6-9 ms saved at a first start, and the driver's libraries never loaded.
        if (!gpuDevicePresent()) {
            deviceless = true;
            return GlRenderer::SoftwareRasteriser;
        }
        return keptOrProbedRenderer(environment, cacheFilePath(), [&] {
            probed = true;
            return probeGlRenderer();
        });
    });
    // Qt Quick takes this setting only before its first window starts a scene graph. For the other
    // two results nothing is set.
    if (backend == SceneBackend::Software) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const QString how = backend == SceneBackend::UserChoice ? QStringLiteral("as the user set")
                        : deviceless                     ? QStringLiteral("no GPU device")
                        : probed                         ? QStringLiteral("probed")
                                                         : QStringLiteral("known for this machine");
    qDebug().noquote() << QStringLiteral("[SceneBackend] %1 (%2, %3 ms)")
                              .arg(backend == SceneBackend::Software ? QStringLiteral("software")
                                   : backend == SceneBackend::OpenGL ? QStringLiteral("OpenGL")
                                                                     : QQuickWindow::sceneGraphBackend(),
                                   how)
                              .arg(clock.nsecsElapsed() / 1e6, 0, 'f', 1);
    return backend;
}

bool softwareSceneGraph() {
    const QString chosen = QQuickWindow::sceneGraphBackend();
    if (chosen == QLatin1String("software") || chosen == QLatin1String("softwarecontext")) return true;
    // Another backend requested by name settles it; the environment is read only when Qt reports
    // no name. There a non-empty QT_QUICK_BACKEND wins over QMLSCENE_DEVICE.
    if (!chosen.isEmpty()) return false;
    const QByteArray asked = qgetenv("QT_QUICK_BACKEND").isEmpty() ? qgetenv("QMLSCENE_DEVICE") : qgetenv("QT_QUICK_BACKEND");
    return asked == "software" || asked == "softwarecontext";
}

}  // namespace sorvane
