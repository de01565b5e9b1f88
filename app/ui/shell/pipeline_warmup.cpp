#include "pipeline_warmup.h"
#include "scene_backend.h"

#include "main_window_surface.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickGraphicsDevice>
#include <QPainter>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace sorvane {
namespace {

constexpr const char* kSceneUrl = "qrc:/qt/qml/Sorvane/ui/shell/PipelineWarmupScene.qml";

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool isTrue(const std::string& value) { return value == "1" || value == "true" || value == "yes"; }

std::string cacheHome() {
    const std::string xdg = env("XDG_CACHE_HOME");
    if (!xdg.empty() && xdg.front() == '/') return xdg;
    const std::string home = env("HOME");
    return home.empty() ? std::string() : home + "/.cache";
}

// The folder Mesa keeps its shader cache in (its own rule).
std::string mesaCacheDir() {
    std::string base = env("MESA_SHADER_CACHE_DIR");
    if (base.empty()) base = env("MESA_GLSL_CACHE_DIR");
    if (base.empty()) base = cacheHome();
    return base.empty() ? std::string() : base + "/mesa_shader_cache";
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writeAtomically(const std::string& path, const std::string& contents) {
    const std::string folder = path.substr(0, path.rfind('/'));
    ::mkdir(folder.c_str(), 0700);
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) return false;
        out << contents;
        if (!out.flush()) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Two threads: a third drew no sooner here, and each costs the GUI thread its set-up (a context and
// the scene, some 12 ms). SORVANE_PIPELINE_WARMUP_SHARES sets another number (0: none), for
// measuring and for the tests that look at what the program's own frames compile.
int shareCount() {
    if (const std::string forced = env("SORVANE_PIPELINE_WARMUP_SHARES"); !forced.empty())
        return std::clamp(std::atoi(forced.c_str()), 0, 8);
    return std::thread::hardware_concurrency() > 2 ? 2 : 1;
}

// A painted picture (as an icon is drawn) on a texture of its own.
class PaintedSample final : public QQuickPaintedItem {
public:
    PaintedSample(QQuickItem* parent, qreal side, qreal opacity) : QQuickPaintedItem(parent) {
        setSize(QSizeF(side, side));
        setOpacity(opacity);
    }
    void paint(QPainter* painter) override { painter->fillRect(boundingRect(), QColor(255, 255, 255, 160)); }
};

// The painted pictures of the first frame: on textures whose sides are powers of two and on others,
// opaque and under an opacity, each also inside a clipping view.
void addPaintedSamples(QQuickItem* scene) {
    struct Kind {
        qreal side;
        qreal opacity;
        bool clipped;
    };
    for (const Kind kind : {Kind{18, 1, false}, Kind{16, 1, false}, Kind{18, 0.5, false}, Kind{18, 1, true},
                            Kind{18, 0.5, true}}) {
        QQuickItem* parent = scene;
        if (kind.clipped) {
            parent = new QQuickItem(scene);
            parent->setSize(QSizeF(30, 30));
            parent->setClip(true);
        }
        new PaintedSample(parent, kind.side, kind.opacity);
    }
}

}  // namespace

// One thread's share: it draws the whole scene once, beginning with its own part of it (some
// pipelines differ with what was drawn before them), so that what one thread has compiled the others
// find in the cache when they get there. Everything is made and released on the GUI thread, where
// the scene lives; only the frame is drawn on the share's thread, with the context lent to it (as a
// window's render thread draws).
class PipelineWarmup::Share {
public:
    Share(PipelineWarmup& owner, QQmlEngine& engine, int index, int count) : m_owner(owner) {
        useMainWindowSurface(m_window);
        m_window.setColor(Qt::transparent);
        m_surface.setFormat(m_window.format());
        m_surface.create();
        m_context.setFormat(m_surface.format());
        QQmlComponent component(&engine, QUrl(QString::fromLatin1(kSceneUrl)));
        m_scene.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!m_scene || !m_surface.isValid() || !m_context.create() || !m_context.makeCurrent(&m_surface)) return;
        m_scene->setParentItem(m_window.contentItem());
        addPaintedSamples(m_scene.get());
        m_scene->setSize(QSizeF(kSize));
        m_window.resize(kSize);
        const QList<QQuickItem*> materials = m_scene->childItems();
        const qsizetype n = materials.size();
        const qsizetype first = n * index / count;
        for (qsizetype i = 0; i < n; ++i) materials[i]->setZ(double((i - first + n) % n));

        QOpenGLFunctions* gl = m_context.functions();
        gl->glGenTextures(1, &m_texture);
        gl->glBindTexture(GL_TEXTURE_2D, m_texture);
        // The offscreen frame's target: RGBA, 8 bits a channel.
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize.width(), kSize.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        m_window.setGraphicsDevice(QQuickGraphicsDevice::fromOpenGLContext(&m_context));
        if (!m_control.initialize()) return;
        m_window.setRenderTarget(QQuickRenderTarget::fromOpenGLTexture(m_texture, kSize));
        m_control.polishItems();
        m_control.beginFrame();
        m_control.sync();
        m_context.doneCurrent();
        QThread* gui = QThread::currentThread();
        m_thread.reset(QThread::create([this, gui] {
            const bool drew = m_context.makeCurrent(&m_surface);
            if (drew) {
                m_control.render();
                // The frame's commands run here, and the driver compiles as they do.
                m_control.endFrame();
                m_context.makeCurrent(&m_surface);
                m_context.functions()->glFinish();
                m_context.doneCurrent();
            }
            m_context.moveToThread(gui);
            m_owner.shareDone(drew);
        }));
        m_context.moveToThread(m_thread.get());
        m_thread->start();
    }
    bool started() const { return m_thread != nullptr; }
    ~Share() {
        if (m_thread) m_thread->wait();
        if (!m_context.isValid() || !m_context.makeCurrent(&m_surface)) return;
        m_control.invalidate();
        m_context.makeCurrent(&m_surface);
        m_context.functions()->glDeleteTextures(1, &m_texture);
        m_context.doneCurrent();
    }

private:
    static constexpr QSize kSize{256, 256};

    PipelineWarmup& m_owner;
    QOffscreenSurface m_surface;
    QOpenGLContext m_context;
    GLuint m_texture = 0;
    QQuickRenderControl m_control;
    QQuickWindow m_window{&m_control};
    std::unique_ptr<QQuickItem> m_scene;
    std::unique_ptr<QThread> m_thread;
};

std::string PipelineWarmup::markerPath() {
    const std::string base = cacheHome();
    return base.empty() ? std::string() : base + "/Sorvane/pipelines-warm";
}

std::string PipelineWarmup::markerContents() {
    struct stat info {};
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    if (program.isEmpty() || ::stat(program.constData(), &info) != 0) return {};
    std::ostringstream text;
    text << "qt " << qVersion() << "\nprogram " << info.st_size << ' ' << info.st_mtim.tv_sec << '.'
         << info.st_mtim.tv_nsec << '\n';
    return text.str();
}

std::unique_ptr<PipelineWarmup> PipelineWarmup::startIfCold(QQmlEngine& engine) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL || softwareSceneGraph() ||
        isTrue(env("MESA_SHADER_CACHE_DISABLE")) || isTrue(env("MESA_GLSL_CACHE_DISABLE")))
        return nullptr;
    const std::string marker = markerPath();
    const std::string contents = markerContents();
    if (marker.empty() || contents.empty()) return nullptr;
    // Warm already: this build has filled the cache, and the cache is still there.
    if (readFile(marker) == contents && isDirectory(mesaCacheDir())) return nullptr;
    const int count = shareCount();
    if (count < 1) return nullptr;
    std::unique_ptr<PipelineWarmup> warmup(new PipelineWarmup);
    warmup->m_marker = marker;
    warmup->m_contents = contents;
    warmup->m_pending = count;
    for (int i = 0; i < count; ++i) {
        auto share = std::make_unique<Share>(*warmup, engine, i, count);
        if (!share->started()) {
            // The shares already begun still report.
            std::lock_guard lock(warmup->m_mutex);
            warmup->m_pending -= count - i;
            warmup->m_allDrew = false;
            break;
        }
        warmup->m_shares.push_back(std::move(share));
    }
    if (warmup->m_shares.empty()) return nullptr;
    return warmup;
}

void PipelineWarmup::shareDone(bool drew) {
    std::lock_guard lock(m_mutex);
    m_allDrew = m_allDrew && drew;
    if (--m_pending > 0) return;
    // Only a complete warm-up is recorded; one cut short runs again at the next start.
    if (m_allDrew) writeAtomically(m_marker, m_contents);
    m_done.notify_all();
    if (m_whenDone) QMetaObject::invokeMethod(m_doneContext, std::move(m_whenDone), Qt::QueuedConnection);
}

void PipelineWarmup::whenDone(QObject* context, std::function<void()> done) {
    std::lock_guard lock(m_mutex);
    if (m_pending <= 0) {
        QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
        return;
    }
    m_doneContext = context;
    m_whenDone = std::move(done);
}

bool PipelineWarmup::wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_done.wait_for(lock, timeout, [this] { return m_pending <= 0; });
}

PipelineWarmup::~PipelineWarmup() { m_shares.clear(); }

}  // namespace sorvane
