#include "video_backdrop_item.h"

#include "core/player/mpv_library.h"

#include <mpv/render_gl.h>

#include <QDebug>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPainter>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <algorithm>
#include <mutex>

namespace sorvane {

namespace {

const char* const kLogPrefix = "[_VideoBackgroundWidget] Error initializing video background: ";

void logFailure(const QString& why) { qDebug().noquote() << QString::fromLatin1(kLogPrefix) + why; }

QString speedText(double speed) { return QString::number(std::clamp(speed, 0.1, 4.0), 'f', 3); }

// A quiet player of one file: no audio at all (the backdrop is muted), no terminal, no user config or
// scripts, cheap scaling (the backdrop is dimmed and usually blurred) and the picture cropped to cover.
mpv_handle* makeQuietPlayer(const MpvApi& mpv, QString* error) {
    mpv_handle* handle = mpv.create();
    if (!handle) {
        *error = QStringLiteral("mpv_create failed");
        return nullptr;
    }
    const std::pair<const char*, const char*> options[] = {
        {"config", "no"},        {"terminal", "no"},          {"msg-level", "all=error"}, {"load-scripts", "no"},
        {"ytdl", "no"},          {"input-default-bindings", "no"}, {"osc", "no"},      {"vo", "libmpv"},
        {"hwdec", "no"},         {"aid", "no"},               {"ao", "null"},             {"volume", "0"},
        {"mute", "yes"},         {"panscan", "1.0"},          {"keepaspect", "yes"},      {"background", "color"},
        {"scale", "bilinear"},   {"dscale", "bilinear"},      {"cscale", "bilinear"},     {"dither-depth", "no"},
        {"correct-downscaling", "no"}, {"sigmoid-upscaling", "no"}, {"deband", "no"},     {"idle", "yes"},
        {"keep-open", "no"},     {"sub-auto", "no"},          {"audio-file-auto", "no"},  {"cover-art-auto", "no"},
        // One file repeats without being reopened between loops.
        {"loop-file", "inf"},
    };
    for (const auto& [name, value] : options) mpv.setOptionString(handle, name, value);
    if (const int rc = mpv.initialize(handle); rc < 0) {
        *error = QString::fromUtf8(mpv.errorString(rc));
        mpv.terminateDestroy(handle);
        return nullptr;
    }
    return handle;
}

void* glProcAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

}  // namespace

// Shared by the item (GUI thread) and its renderer (render thread): whichever goes last lets the player
// go. The callbacks of libmpv's threads reach the item only while it is alive.
struct VideoBackdropPlayer {
    const MpvApi* mpv = nullptr;
    mpv_handle* handle = nullptr;
    std::mutex lock;
    VideoBackdropItem* item = nullptr;

    ~VideoBackdropPlayer() {
        if (handle) {
            mpv->setWakeupCallback(handle, nullptr, nullptr);
            mpv->terminateDestroy(handle);
        }
    }
    template <typename F>
    void post(F f) {
        std::lock_guard guard(lock);
        if (item) QMetaObject::invokeMethod(item, [item = item, f] { f(item); }, Qt::QueuedConnection);
    }
};

namespace {

class MpvFboRenderer : public QQuickFramebufferObject::Renderer {
public:
    explicit MpvFboRenderer(std::shared_ptr<VideoBackdropPlayer> player) : m_player(std::move(player)) {}
    ~MpvFboRenderer() override {
        if (m_context) {
            m_player->mpv->renderContextSetUpdateCallback(m_context, nullptr, nullptr);
            m_player->mpv->renderContextFree(m_context);
        }
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override {
        const QSize scaled(std::max(1, int(size.width() * m_scale)), std::max(1, int(size.height() * m_scale)));
        return new QOpenGLFramebufferObject(scaled);
    }

    void synchronize(QQuickFramebufferObject* item) override {
        const double scale = std::clamp(static_cast<VideoBackdropItem*>(item)->renderScale(), 0.05, 1.0);
        if (scale != m_scale) {
            m_scale = scale;
            invalidateFramebufferObject();
        }
    }

    void render() override {
        const MpvApi& mpv = *m_player->mpv;
        if (!m_context && !m_contextFailed) {
            mpv_opengl_init_params gl{glProcAddress, nullptr};
            int advanced = 0;
            mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
                                         {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                         {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
            const int rc = mpv.renderContextCreate(&m_context, m_player->handle, params);
            if (rc < 0) {
                m_context = nullptr;
                m_contextFailed = true;
                const QString why = QString::fromUtf8(mpv.errorString(rc));
                m_player->post([why](VideoBackdropItem*) { logFailure(QStringLiteral("render context: ") + why); });
                m_player->post([](VideoBackdropItem* item) { Q_EMIT item->stateChanged(); });
            } else {
                mpv.renderContextSetUpdateCallback(
                    m_context,
                    [](void* data) {
                        static_cast<VideoBackdropPlayer*>(data)->post([](VideoBackdropItem* item) { item->update(); });
                    },
                    m_player.get());
                // The file opens once there is somewhere to draw it.
                m_player->post([](VideoBackdropItem* item) { Q_EMIT item->renderTargetReady(); });
            }
        }
        if (!m_context) return;
        const uint64_t flags = mpv.renderContextUpdate(m_context);
        QOpenGLFramebufferObject* fbo = framebufferObject();
        mpv_opengl_fbo target{int(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flip = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv.renderContextRender(m_context, params);
        QQuickOpenGLUtils::resetOpenGLState();
        if (flags & MPV_RENDER_UPDATE_FRAME) m_player->post([](VideoBackdropItem* item) { item->noteFrameDrawn(); });
    }

private:
    std::shared_ptr<VideoBackdropPlayer> m_player;
    mpv_render_context* m_context = nullptr;
    bool m_contextFailed = false;
    double m_scale = 1.0;
};

}  // namespace

VideoBackdropItem::VideoBackdropItem(QQuickItem* parent) : QQuickFramebufferObject(parent) {
    // libmpv draws with the origin at the bottom.
    setMirrorVertically(true);
    connect(this, &VideoBackdropItem::renderTargetReady, this, [this] {
        // The renderer's context is there: open the file.
        if (!m_player || m_source.isEmpty()) return;
        const QByteArray path = m_source.toUtf8();
        const char* args[] = {"loadfile", path.constData(), "replace", nullptr};
        if (const int rc = m_player->mpv->command(m_player->handle, args); rc < 0)
            fail(QString::fromUtf8(m_player->mpv->errorString(rc)));
    });
}

VideoBackdropItem::~VideoBackdropItem() {
    if (m_player) {
        std::lock_guard guard(m_player->lock);
        m_player->item = nullptr;
    }
}

void VideoBackdropItem::setSource(const QString& source) {
    if (source == m_source) return;
    m_source = source;
    Q_EMIT sourceChanged();
    // A new file opens in the same player.
    if (m_player && !m_failed) Q_EMIT renderTargetReady();
    else ensurePlayer();
}

void VideoBackdropItem::setSpeed(double speed) {
    if (speed == m_speed) return;
    m_speed = speed;
    Q_EMIT speedChanged();
    if (m_player) m_player->mpv->setPropertyString(m_player->handle, "speed", speedText(speed).toUtf8().constData());
}

void VideoBackdropItem::setPaused(bool paused) {
    if (paused == m_paused) return;
    m_paused = paused;
    Q_EMIT pausedChanged();
    applyPause();
}

void VideoBackdropItem::applyPause() {
    if (m_player) m_player->mpv->setPropertyString(m_player->handle, "pause", m_paused ? "yes" : "no");
}

void VideoBackdropItem::setRenderScale(double scale) {
    if (scale == m_renderScale) return;
    m_renderScale = scale;
    Q_EMIT renderScaleChanged();
    update();
}

void VideoBackdropItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickFramebufferObject::itemChange(change, value);
    if ((change == ItemSceneChange || change == ItemVisibleHasChanged) && window() && isVisible()) ensurePlayer();
}

void VideoBackdropItem::ensurePlayer() {
    if (m_requested || m_source.isEmpty() || !window() || !isVisible()) return;
    m_requested = true;
    MpvLibrary::preload();
    MpvLibrary::whenLoaded(this, [this] { createPlayer(); });
}

void VideoBackdropItem::fail(const QString& why) {
    logFailure(why);
    if (!m_failed) {
        m_failed = true;
        Q_EMIT stateChanged();
    }
}

void VideoBackdropItem::createPlayer() {
    const MpvApi* mpv = MpvLibrary::api();
    if (!mpv) {
        fail(QStringLiteral("libmpv could not be loaded"));
        return;
    }
    QString error;
    mpv_handle* handle = makeQuietPlayer(*mpv, &error);
    if (!handle) {
        fail(error);
        return;
    }
    auto player = std::make_shared<VideoBackdropPlayer>();
    player->mpv = mpv;
    player->handle = handle;
    player->item = this;
    mpv->setPropertyString(handle, "speed", speedText(m_speed).toUtf8().constData());
    mpv->setPropertyString(handle, "pause", m_paused ? "yes" : "no");
    mpv->requestLogMessages(handle, "error");
    mpv->setWakeupCallback(
        handle, [](void* data) { static_cast<VideoBackdropPlayer*>(data)->post([](VideoBackdropItem* item) { item->drainEvents(); }); },
        player.get());
    m_player = std::move(player);
    update();
}

void VideoBackdropItem::drainEvents() {
    if (!m_player) return;
    const MpvApi& mpv = *m_player->mpv;
    for (;;) {
        mpv_event* event = mpv.waitEvent(m_player->handle, 0);
        if (!event || event->event_id == MPV_EVENT_NONE) break;
        if (event->event_id == MPV_EVENT_END_FILE) {
            const auto* end = static_cast<mpv_event_end_file*>(event->data);
            if (end && end->reason == MPV_END_FILE_REASON_ERROR) fail(QString::fromUtf8(mpv.errorString(end->error)));
        } else if (event->event_id == MPV_EVENT_LOG_MESSAGE) {
            const auto* message = static_cast<mpv_event_log_message*>(event->data);
            qDebug().noquote() << QStringLiteral("[_VideoBackgroundWidget] mpv: %1").arg(QString::fromUtf8(message->text).trimmed());
        } else if (event->event_id == MPV_EVENT_FILE_LOADED) {
            // A file that opens after a failed one plays again.
            if (m_failed) {
                m_failed = false;
                Q_EMIT stateChanged();
            }
            applyPause();
        }
    }
}

void VideoBackdropItem::noteFrameDrawn() {
    ++m_framesDrawn;
    Q_EMIT framesDrawnChanged();
}

QSGNode* VideoBackdropItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) {
    // The renderer needs the player; until it exists nothing is drawn.
    if (!m_player) {
        delete old;
        return nullptr;
    }
    return QQuickFramebufferObject::updatePaintNode(old, data);
}

QQuickFramebufferObject::Renderer* VideoBackdropItem::createRenderer() const {
    if (!m_player) return nullptr;
    return new MpvFboRenderer(m_player);
}

QString VideoBackdropItem::playerProperty(const QString& name) const {
    if (!m_player) return {};
    char* value = m_player->mpv->getPropertyString(m_player->handle, name.toUtf8().constData());
    if (!value) return {};
    const QString text = QString::fromUtf8(value);
    m_player->mpv->free(value);
    return text;
}

double VideoBackdropItem::position() const {
    bool ok = false;
    const double value = playerProperty(QStringLiteral("time-pos")).toDouble(&ok);
    return ok ? value : -1;
}

bool VideoBackdropItem::playerPaused() const { return playerProperty(QStringLiteral("pause")) == QLatin1String("yes"); }

struct VideoStillFrameItem::Player {
    const MpvApi* mpv = nullptr;
    mpv_handle* handle = nullptr;
    mpv_render_context* context = nullptr;
    bool restarted = false;
    int rendered = 0;
    ~Player() {
        if (context) {
            mpv->renderContextSetUpdateCallback(context, nullptr, nullptr);
            mpv->renderContextFree(context);
        }
        if (handle) {
            mpv->setWakeupCallback(handle, nullptr, nullptr);
            mpv->terminateDestroy(handle);
        }
    }
};

VideoStillFrameItem::VideoStillFrameItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

VideoStillFrameItem::~VideoStillFrameItem() = default;

void VideoStillFrameItem::setSource(const QString& source) {
    if (source == m_source) return;
    m_source = source;
    Q_EMIT sourceChanged();
    m_frame = QImage();
    Q_EMIT readyChanged();
    update();
    stopPlayer();
    if (!source.isEmpty()) {
        MpvLibrary::preload();
        MpvLibrary::whenLoaded(this, [this] { start(); });
    }
}

void VideoStillFrameItem::stopPlayer() { m_player.reset(); }

void VideoStillFrameItem::start() {
    const MpvApi* mpv = MpvLibrary::api();
    if (!mpv || m_player || m_source.isEmpty()) return;
    QString error;
    mpv_handle* handle = makeQuietPlayer(*mpv, &error);
    if (!handle) {
        logFailure(error);
        return;
    }
    auto player = std::make_unique<Player>();
    player->mpv = mpv;
    player->handle = handle;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (const int rc = mpv->renderContextCreate(&player->context, handle, params); rc < 0) {
        player->context = nullptr;
        logFailure(QStringLiteral("software renderer: ") + QString::fromUtf8(mpv->errorString(rc)));
        return;
    }
    // Both callbacks come from libmpv's threads; the player (and so they) ends before this item does.
    mpv->renderContextSetUpdateCallback(
        player->context, [](void* self) { QMetaObject::invokeMethod(static_cast<VideoStillFrameItem*>(self), [s = static_cast<VideoStillFrameItem*>(self)] { s->tryRender(); }, Qt::QueuedConnection); },
        this);
    mpv->setWakeupCallback(
        handle, [](void* self) { QMetaObject::invokeMethod(static_cast<VideoStillFrameItem*>(self), [s = static_cast<VideoStillFrameItem*>(self)] { s->tryRender(); }, Qt::QueuedConnection); },
        this);
    const QByteArray path = m_source.toUtf8();
    const char* args[] = {"loadfile", path.constData(), "replace", nullptr};
    mpv->command(handle, args);
    m_player = std::move(player);
}

void VideoStillFrameItem::tryRender() {
    if (!m_player) return;
    const MpvApi& mpv = *m_player->mpv;
    for (;;) {
        mpv_event* event = mpv.waitEvent(m_player->handle, 0);
        if (!event || event->event_id == MPV_EVENT_NONE) break;
        if (event->event_id == MPV_EVENT_PLAYBACK_RESTART) m_player->restarted = true;
        if (event->event_id == MPV_EVENT_END_FILE) {
            const auto* end = static_cast<mpv_event_end_file*>(event->data);
            if (end && end->reason == MPV_END_FILE_REASON_ERROR) {
                logFailure(QString::fromUtf8(mpv.errorString(end->error)));
                stopPlayer();
                return;
            }
        }
    }
    const uint64_t flags = mpv.renderContextUpdate(m_player->context);
    if (!m_player->restarted || !(flags & MPV_RENDER_UPDATE_FRAME)) return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize size(std::clamp(int(width() * dpr), 16, 1920), std::clamp(int(height() * dpr), 16, 1200));
    QImage frame(size, QImage::Format_RGBX8888);
    frame.fill(Qt::black);
    int sizeParam[2] = {size.width(), size.height()};
    size_t stride = size_t(frame.bytesPerLine());
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, sizeParam},
                                 {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("rgb0")},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, frame.bits()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv.renderContextRender(m_player->context, params) < 0) return;
    // The very first frames after the start may come before the picture (black); a few in, it is there.
    if (++m_player->rendered < 3) return;
    // "rgb0" leaves the fourth byte 0, which Qt would read as transparent.
    for (int y = 0; y < frame.height(); ++y) {
        uchar* row = frame.scanLine(y);
        for (int x = 0; x < frame.width(); ++x) row[4 * x + 3] = 0xFF;
    }
    m_frame = frame;
    stopPlayer();
    Q_EMIT readyChanged();
    update();
}

void VideoStillFrameItem::paint(QPainter* painter) {
    if (m_frame.isNull()) return;
    painter->drawImage(QRectF(0, 0, width(), height()), m_frame);
}

namespace {

// The API the window's scene graph starts with (the software one when asked for, or chosen by the
// platform); a window's own interface does not say until its scene graph is up.
QSGRendererInterface::GraphicsApi apiOf(QQuickItem*) {
    const QString backend = QQuickWindow::sceneGraphBackend();
    if (backend == QLatin1String("software") || backend == QLatin1String("softwarecontext")) return QSGRendererInterface::Software;
    return QQuickWindow::graphicsApi();
}

}  // namespace

bool VideoBackdropSupport::canPlayIn(QQuickItem* item) const {
    const auto api = apiOf(item);
    return api == QSGRendererInterface::OpenGL;
}

bool VideoBackdropSupport::drawsEffectsIn(QQuickItem* item) const {
    const auto api = apiOf(item);
    return api != QSGRendererInterface::Unknown && QSGRendererInterface::isApiRhiBased(api);
}

void VideoBackdropSupport::reportStillFrame(const QString& reason) const { logFailure(reason); }

}  // namespace sorvane
