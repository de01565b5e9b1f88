/*
 * Plays a muted, looping video as a Qt Quick item through libmpv, drawn either by OpenGL into a
 * framebuffer object or by libmpv's software renderer into a QImage. In both cases a source and a
 * visible item in a window lead to ensurePlayer, then createPlayer once the library is loaded,
 * then a render context, and only then loadSource. Callbacks on libmpv's threads do no work of
 * their own: under the player's lock they queue a call to the GUI thread, where events are drained
 * and signals emitted. The OpenGL player is shared with the render thread's renderer, while the
 * software player belongs to its item alone and hands frame drawing to a pool thread. Teardown
 * runs in a fixed order: callbacks cut off, render context freed, handle destroyed last.
 */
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

#include <QFutureWatcher>
#include <QSGImageNode>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace sorvane {

namespace {

const char* const kLogPrefix = "[_VideoBackgroundWidget] Error initializing video background: ";

void logFailure(const QString& why) { qDebug().noquote() << QString::fromLatin1(kLogPrefix) + why; }

// The text belongs to libmpv, so it is copied into a QString and given back through libmpv's own
// free. A property that is not available gives an empty string, the same as having no player.
QString readProperty(const MpvApi* mpv, mpv_handle* handle, const QString& name) {
    if (!mpv || !handle) return {};
    char* value = mpv->getPropertyString(handle, name.toUtf8().constData());
    if (!value) return {};
    const QString text = QString::fromUtf8(value);
    mpv->free(value);
    return text;
}

// The clamp applies only to what libmpv is told; the item keeps the speed it was given. For
// example 0 becomes "0.100", 1.25 becomes "1.250" and 10 becomes "4.000". QString::number ignores
// the locale, so the decimal sign is a point, as libmpv expects.
QString speedText(double speed) { return QString::number(std::clamp(speed, 0.1, 4.0), 'f', 3); }

// A quiet player of one file: no audio at all (the backdrop is muted), no terminal, no user config or
// scripts, cheap scaling (the backdrop is dimmed and usually blurred) and the picture cropped to cover.
mpv_handle* makeQuietPlayer(const MpvApi& mpv, QString* error) {
    mpv_handle* handle = mpv.create();
    if (!handle) {
        *error = QStringLiteral("mpv_create failed");
        return nullptr;
    }
    // These go in before initialize, since options such as config and load-scripts are acted on
    // while the core starts. "vo" set to "libmpv" makes the core wait for a render context instead
    // of opening a window, and "idle" keeps it running with no file, so that loadfile can come
    // later.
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
    // A handle that fails to initialise still has to be destroyed; the caller gets null and the
    // reason in error.
    if (const int rc = mpv.initialize(handle); rc < 0) {
        *error = QString::fromUtf8(mpv.errorString(rc));
        mpv.terminateDestroy(handle);
        return nullptr;
    }
    return handle;
}

// libmpv calls this while the render context is being created, so the lookup uses whichever OpenGL
// context is current on that thread. It gives null when there is none.
void* glProcAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

}  // namespace

namespace {

// The libmpv player of one backdrop item. libmpv's threads reach the item through `item`, under `lock`.
template <typename Item>
struct BackdropPlayer {
    const MpvApi* mpv = nullptr;
    mpv_handle* handle = nullptr;
    // Guards item, which libmpv's threads read and the GUI thread clears.
    std::mutex lock;
    Item* item = nullptr;

    // Run from the derived destructors, after the render context is gone, because libmpv requires
    // that context to be freed before its core. The wakeup callback is removed first, as its data
    // pointer is the player now being destroyed.
    void destroyHandle() {
        if (handle) {
            mpv->setWakeupCallback(handle, nullptr, nullptr);
            mpv->terminateDestroy(handle);
        }
    }
};

}  // namespace

// Shared by the item (GUI thread) and its renderer (render thread): whichever goes last lets the player
// go. The callbacks of libmpv's threads reach the item only while it is alive.
struct VideoBackdropPlayer : BackdropPlayer<VideoBackdropItem> {
    ~VideoBackdropPlayer() { destroyHandle(); }
    template <typename F>
    void post(F f) {
        // The lock is held across both the test and the queueing, so the item's destructor cannot
        // clear the pointer and go on between them. A call still in the queue when the item dies
        // is dropped by Qt, since the item is its receiver.
        std::lock_guard guard(lock);
        if (item) QMetaObject::invokeMethod(item, [item = item, f] { f(item); }, Qt::QueuedConnection);
    }
};

namespace {

class MpvFboRenderer : public QQuickFramebufferObject::Renderer {
public:
    explicit MpvFboRenderer(std::shared_ptr<VideoBackdropPlayer> player) : m_player(std::move(player)) {}
    ~MpvFboRenderer() override {
        // The context is freed in the body, while m_player still holds the player; the member is
        // released only afterwards. If this was the last reference, the handle is therefore
        // destroyed after its context.
        if (m_context) {
            m_player->mpv->renderContextSetUpdateCallback(m_context, nullptr, nullptr);
            m_player->mpv->renderContextFree(m_context);
        }
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override {
        // A size of 1920x1080 at scale 0.25 gives a 480x270 buffer. The lower bound of 1 keeps a
        // tiny item at a small scale from asking for an empty one.
        const QSize scaled(std::max(1, int(size.width() * m_scale)), std::max(1, int(size.height() * m_scale)));
        return new QOpenGLFramebufferObject(scaled);
    }

    void synchronize(QQuickFramebufferObject* item) override {
        // Qt blocks the GUI thread during synchronize, so the item can be read here without a
        // lock. The scale is copied because createFramebufferObject and render run later without
        // access to the item.
        const double scale = std::clamp(static_cast<VideoBackdropItem*>(item)->renderScale(), 0.05, 1.0);
        if (scale != m_scale) {
            m_scale = scale;
            // The buffer's size depends on the scale as well as the item's size, and Qt notices
            // only the latter by itself.
            invalidateFramebufferObject();
        }
    }

    void render() override {
        const MpvApi& mpv = *m_player->mpv;
        // Creation waits for the first render because it needs a current OpenGL context. The
        // failure flag stops it from being tried again at every frame.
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
                // This may fire on a libmpv thread, so it only queues an update of the item. The
                // raw player pointer stays valid because the renderer holds a reference until its
                // destructor has removed the callback.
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
        // The flags only say whether the video has a new frame. The buffer is drawn either way,
        // since the scene may ask again after a resize, but only a new frame is reported to the
        // item's count.
        const uint64_t flags = mpv.renderContextUpdate(m_context);
        QOpenGLFramebufferObject* fbo = framebufferObject();
        mpv_opengl_fbo target{int(fbo->handle()), fbo->width(), fbo->height(), 0};
        // No flip here: the item is mirrored vertically instead, and doing both would turn the
        // picture upside down.
        int flip = 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv.renderContextRender(m_context, params);
        // libmpv leaves its own OpenGL state behind, and the scene graph would draw the rest of
        // the window with it.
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

// Defined here, where the player types are complete, because destroying a unique_ptr needs the
// full type and the header only declares it.
template <typename Derived, typename PlayerPtr>
VideoBackdropPlayback<Derived, PlayerPtr>::~VideoBackdropPlayback() = default;

template <typename Derived, typename PlayerPtr>
void VideoBackdropPlayback<Derived, PlayerPtr>::setSpeed(double speed) {
    // Without a player the value is just kept; startPlayer applies it when one is made.
    if (speed == m_speed) return;
    m_speed = speed;
    Q_EMIT self()->speedChanged();
    if (m_player) m_player->mpv->setPropertyString(m_player->handle, "speed", speedText(speed).toUtf8().constData());
}

template <typename Derived, typename PlayerPtr>
void VideoBackdropPlayback<Derived, PlayerPtr>::setPaused(bool paused) {
    if (paused == m_paused) return;
    m_paused = paused;
    Q_EMIT self()->pausedChanged();
    applyPause();
}

template <typename Derived, typename PlayerPtr>
void VideoBackdropPlayback<Derived, PlayerPtr>::applyPause() {
    if (m_player) m_player->mpv->setPropertyString(m_player->handle, "pause", m_paused ? "yes" : "no");
}

template <typename Derived, typename PlayerPtr>
void VideoBackdropPlayback<Derived, PlayerPtr>::onItemChange(QQuickItem::ItemChange change) {
    // Either change can be the one that completes the pair, entering a window or becoming visible,
    // so both conditions are tested at each.
    if ((change == QQuickItem::ItemSceneChange || change == QQuickItem::ItemVisibleHasChanged) && self()->window() &&
        self()->isVisible())
        ensurePlayer();
}

template <typename Derived, typename PlayerPtr>
void VideoBackdropPlayback<Derived, PlayerPtr>::ensurePlayer() {
    // Called from several places, and any missing condition simply leaves the request to a later
    // call. The flag is set before the library load is asked for, so another show or source change
    // in the meantime does not lead to a second player.
    if (m_requested || m_source.isEmpty() || !self()->window() || !self()->isVisible()) return;
    m_requested = true;
    MpvLibrary::preload();
    MpvLibrary::whenLoaded(self(), [this] { self()->createPlayer(); });
}

// Each failure is logged, but stateChanged is emitted only on the step from working to failed.
template <typename Derived, typename PlayerPtr>
void VideoBackdropPlayback<Derived, PlayerPtr>::fail(const QString& why) {
    logFailure(why);
    if (!m_failed) {
        m_failed = true;
        Q_EMIT self()->stateChanged();
    }
}

template <typename Derived, typename PlayerPtr>
PlayerPtr VideoBackdropPlayback<Derived, PlayerPtr>::startPlayer() {
    const MpvApi* mpv = MpvLibrary::api();
    if (!mpv) {
        fail(QStringLiteral("libmpv could not be loaded"));
        return nullptr;
    }
    QString error;
    mpv_handle* handle = makeQuietPlayer(*mpv, &error);
    if (!handle) {
        fail(error);
        return nullptr;
    }
    // Written with new and element_type so that the same line serves both the shared_ptr and the
    // unique_ptr item.
    PlayerPtr player(new typename PlayerPtr::element_type);
    player->mpv = mpv;
    player->handle = handle;
    // Set without the lock, as no callback is registered yet; createPlayer does that afterwards.
    player->item = self();
    mpv->setPropertyString(handle, "speed", speedText(m_speed).toUtf8().constData());
    mpv->setPropertyString(handle, "pause", m_paused ? "yes" : "no");
    mpv->requestLogMessages(handle, "error");
    return player;
}

template <typename Derived, typename PlayerPtr>
void VideoBackdropPlayback<Derived, PlayerPtr>::loadSource() {
    // The command returns before the file is opened, so the code checked here covers only a
    // refused command. A file that cannot be opened or played shows up later as an end-file event
    // in drainEvents. "replace" drops the file now playing.
    if (!m_player || m_source.isEmpty()) return;
    const QByteArray path = m_source.toUtf8();
    const char* args[] = {"loadfile", path.constData(), "replace", nullptr};
    if (const int rc = m_player->mpv->command(m_player->handle, args); rc < 0)
        fail(QString::fromUtf8(m_player->mpv->errorString(rc)));
}

template <typename Derived, typename PlayerPtr>
void VideoBackdropPlayback<Derived, PlayerPtr>::drainEvents() {
    if (!m_player) return;
    const MpvApi& mpv = *m_player->mpv;
    for (;;) {
        // A timeout of 0 keeps the GUI thread from waiting. The loop empties the queue because one
        // wakeup can stand for several events, and an event's data holds only until the next call,
        // so its texts are copied at once.
        mpv_event* event = mpv.waitEvent(m_player->handle, 0);
        if (!event || event->event_id == MPV_EVENT_NONE) break;
        if (event->event_id == MPV_EVENT_END_FILE) {
            const auto* end = static_cast<mpv_event_end_file*>(event->data);
            // A file also ends when another replaces it, so only the error reason counts as a
            // failure.
            if (end && end->reason == MPV_END_FILE_REASON_ERROR) fail(QString::fromUtf8(mpv.errorString(end->error)));
        } else if (event->event_id == MPV_EVENT_LOG_MESSAGE) {
            const auto* message = static_cast<mpv_event_log_message*>(event->data);
            qDebug().noquote() << QStringLiteral("[_VideoBackgroundWidget] mpv: %1").arg(QString::fromUtf8(message->text).trimmed());
        } else if (event->event_id == MPV_EVENT_FILE_LOADED) {
            // A file that opens after a failed one plays again.
            if (m_failed) {
                m_failed = false;
                Q_EMIT self()->stateChanged();
            }
            applyPause();
        }
    }
}

template <typename Derived, typename PlayerPtr>
QString VideoBackdropPlayback<Derived, PlayerPtr>::playerProperty(const QString& name) const {
    return m_player ? readProperty(m_player->mpv, m_player->handle, name) : QString();
}

template <typename Derived, typename PlayerPtr>
double VideoBackdropPlayback<Derived, PlayerPtr>::position() const {
    bool ok = false;
    // With no player or no file open the text is empty, the conversion fails and the result is -1.
    // The text "12.5" gives 12.5.
    const double value = playerProperty(QStringLiteral("time-pos")).toDouble(&ok);
    return ok ? value : -1;
}

template <typename Derived, typename PlayerPtr>
bool VideoBackdropPlayback<Derived, PlayerPtr>::playerPaused() const {
    return playerProperty(QStringLiteral("pause")) == QLatin1String("yes");
}

VideoBackdropItem::VideoBackdropItem(QQuickItem* parent) : QQuickFramebufferObject(parent) {
    // libmpv draws with the origin at the bottom.
    setMirrorVertically(true);
    // The renderer's context is there: open the file.
    connect(this, &VideoBackdropItem::renderTargetReady, this, [this] { loadSource(); });
}

VideoBackdropItem::~VideoBackdropItem() {
    // Taking the lock waits for a post in progress; later ones find no item and do nothing. The
    // renderer may outlive the item and still hold the player, so the pointer has to be cleared
    // here and not in the player's destructor.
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

void VideoBackdropItem::setRenderScale(double scale) {
    if (scale == m_renderScale) return;
    // Kept as given; the renderer clamps it to between 0.05 and 1 when update leads to the next
    // synchronize.
    m_renderScale = scale;
    Q_EMIT renderScaleChanged();
    update();
}

void VideoBackdropItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickFramebufferObject::itemChange(change, value);
    onItemChange(change);
}

void VideoBackdropItem::createPlayer() {
    std::shared_ptr<VideoBackdropPlayer> player = startPlayer();
    if (!player) return;
    // A wakeup can arrive before m_player is set below. That does no harm to the order, because
    // the call is queued and drainEvents runs only after this function has returned.
    player->mpv->setWakeupCallback(
        player->handle, [](void* data) { static_cast<VideoBackdropPlayer*>(data)->post([](VideoBackdropItem* item) { item->drainEvents(); }); },
        player.get());
    m_player = std::move(player);
    // Starts the chain that opens the file: updatePaintNode now passes to the base class, which
    // creates the renderer, whose first render makes the context and posts renderTargetReady.
    update();
}

void VideoBackdropItem::noteFrameDrawn() {
    ++m_framesDrawn;
    Q_EMIT framesDrawnChanged();
}

QSGNode* VideoBackdropItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) {
    // The renderer needs the player; until it exists nothing is drawn.
    if (!m_player) {
        // When null is returned, Qt leaves deleting the old node to this function.
        delete old;
        return nullptr;
    }
    return QQuickFramebufferObject::updatePaintNode(old, data);
}

QQuickFramebufferObject::Renderer* VideoBackdropItem::createRenderer() const {
    if (!m_player) return nullptr;
    return new MpvFboRenderer(m_player);
}

namespace {

// One video frame from the software renderer, `dim` black laid over it. Rows start on 64-byte
// boundaries, which libmpv's converters want (else it copies the whole frame once more).
QImage renderSoftwareFrame(const MpvApi& mpv, mpv_render_context* context, QSize size, double dim) {
    // Rounds the row length up to a multiple of 64. A width of 100 needs 400 bytes and gets 448; a
    // width of 640 needs 2560, already a multiple. The total size is then a multiple too, as
    // aligned_alloc requires.
    const qsizetype stride = (qsizetype(size.width()) * 4 + 63) / 64 * 64;
    auto* data = static_cast<uchar*>(std::aligned_alloc(64, size_t(stride) * size_t(size.height())));
    if (!data) return {};
    // The image owns the buffer from here on and frees it through the cleanup function, also on
    // the early return below. Returning the image shares the buffer instead of copying the pixels.
    QImage frame(data, size.width(), size.height(), stride, QImage::Format_RGB32, [](void* p) { std::free(p); }, data);
    int sizeParam[2] = {size.width(), size.height()};
    size_t strideParam = size_t(stride);
    int block = 0;
    // The bytes blue, green, red, unused read as 0x00RRGGBB on a little-endian machine, which is
    // the layout of Format_RGB32.
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, sizeParam},
                                 {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &strideParam},
                                 {MPV_RENDER_PARAM_SW_POINTER, data},
                                 {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv.renderContextRender(context, params) < 0) return {};
    // The fourth byte is left undefined; Qt reads this format as opaque only with it at 0xFF.
    const quint32 keep = quint32(std::lround(std::clamp(1.0 - dim, 0.0, 1.0) * 256));
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(data + y * stride);
        if (keep >= 256) {
            for (int x = 0; x < size.width(); ++x) row[x] |= 0xFF000000u;
        } else {
            for (int x = 0; x < size.width(); ++x) {
                const quint32 p = row[x];
                // Red and blue are scaled in one multiplication. With keep at most 255 each
                // product fits in 16 bits, so blue cannot run into red and red stays inside the 32
                // bits; the mask then drops the fractions. A channel of 200 at keep 102 gives
                // 20400, and shifted by 8 that is 79.
                const quint32 rb = ((p & 0x00FF00FFu) * keep >> 8) & 0x00FF00FFu;
                const quint32 g = ((p & 0x0000FF00u) * keep >> 8) & 0x0000FF00u;
                row[x] = 0xFF000000u | rb | g;
            }
        }
    }
    return frame;
}

}  // namespace

// libmpv's threads reach the item through `item`, which the item clears before the player goes; frames
// are drawn on a pool thread, one at a time, and the player waits for the one in flight before it ends.
struct SoftwareVideoBackdropPlayer : BackdropPlayer<SoftwareVideoBackdropItem> {
    // Null when the software renderer could not be created; the item then neither opens a file nor
    // draws.
    mpv_render_context* context = nullptr;
    // Set from the first wake until onWakeup starts, so a burst of callbacks queues a single call.
    std::atomic<bool> wakeQueued{false};
    QFutureWatcher<QImage> drawing;
    // Touched only on the GUI thread, as is redrawHeld, so neither needs the lock.
    bool wokeWhileDrawing = false;
    bool redrawHeld = false;  // draw the current frame though it is not new

    void wake() {
        if (wakeQueued.exchange(true)) return;
        std::lock_guard guard(lock);
        if (item) QMetaObject::invokeMethod(item, [i = item] { i->onWakeup(); }, Qt::QueuedConnection);
    }
    ~SoftwareVideoBackdropPlayer() {
        {
            // The lock is released again before the callbacks are removed below, so that a wake
            // already under way can finish.
            std::lock_guard guard(lock);
            item = nullptr;
        }
        // The finished handler uses the item, which is being destroyed, so it is cut off before
        // the wait. The wait has to precede freeing the context, because the pool thread may still
        // be drawing with it.
        drawing.disconnect();
        drawing.waitForFinished();
        if (context) {
            mpv->renderContextSetUpdateCallback(context, nullptr, nullptr);
            mpv->renderContextFree(context);
        }
        destroyHandle();
    }
};

SoftwareVideoBackdropItem::SoftwareVideoBackdropItem(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
}

// The player sits in the second base class, so it is destroyed before the QQuickItem part, and its
// callbacks end while the item is still a QObject.
SoftwareVideoBackdropItem::~SoftwareVideoBackdropItem() = default;

void SoftwareVideoBackdropItem::setSource(const QString& source) {
    if (source == m_source) return;
    m_source = source;
    Q_EMIT sourceChanged();
    if (m_player) openSource();
    else ensurePlayer();
}

void SoftwareVideoBackdropItem::setDim(double dim) {
    if (dim == m_dim) return;
    m_dim = dim;
    Q_EMIT dimChanged();
    redrawHeldFrame();
}

// A paused video draws no new frame: its held frame is drawn again (a new dim, a new size).
void SoftwareVideoBackdropItem::redrawHeldFrame() {
    if (!m_player || !m_player->context) return;
    // If a frame is being drawn, onWakeup returns early and leaves this flag set; the finished
    // handler then calls it again and the redraw happens with the newest dim and size.
    m_player->redrawHeld = true;
    onWakeup();
}

void SoftwareVideoBackdropItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        redrawHeldFrame();
        update();
    }
}

QSize SoftwareVideoBackdropItem::frameSize() const {
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const double w = width() * dpr, h = height() * dpr;
    if (w < 1 || h < 1) return {};
    // Only shrinks. A 1920x1080 item at pixel ratio 1 has scale 1/3 and gives 640x360; a 300x200
    // item at ratio 2 is 600x400 and stays so. An item under one device pixel in either direction
    // gives an empty size, for which no frame is drawn.
    const double scale = std::min(1.0, kMaxSide / std::max(w, h));
    return QSize(std::max(1, int(std::lround(w * scale))), std::max(1, int(std::lround(h * scale))));
}

void SoftwareVideoBackdropItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    onItemChange(change);
}

void SoftwareVideoBackdropItem::createPlayer() {
    std::unique_ptr<SoftwareVideoBackdropPlayer> player = startPlayer();
    if (!player) return;
    const MpvApi* mpv = player->mpv;
    mpv_handle* handle = player->handle;
    // Frames are drawn when they are due, never waited for; the scaling is the cheapest there is (the
    // frame is small and dimmed).
    for (const auto& [name, value] : {std::pair{"video-timing-offset", "0"}, std::pair{"sws-scaler", "fast-bilinear"},
                                      std::pair{"zimg-scaler", "bilinear"}, std::pair{"zimg-dither", "no"}})
        mpv->setPropertyString(handle, name, value);
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (const int rc = mpv->renderContextCreate(&player->context, handle, params); rc < 0) {
        player->context = nullptr;
        // The player is kept even without a context, so speed, pause and property reads still
        // reach it.
        m_player = std::move(player);
        fail(QStringLiteral("software renderer: ") + QString::fromUtf8(mpv->errorString(rc)));
        return;
    }
    // Both callbacks lead to the same wake, since onWakeup drains events and looks for a new frame
    // in one go. As in the OpenGL item, the calls are queued and so run after m_player is set.
    mpv->renderContextSetUpdateCallback(player->context, [](void* p) { static_cast<SoftwareVideoBackdropPlayer*>(p)->wake(); }, player.get());
    mpv->setWakeupCallback(handle, [](void* p) { static_cast<SoftwareVideoBackdropPlayer*>(p)->wake(); }, player.get());
    connect(&player->drawing, &QFutureWatcher<QImage>::finished, this, [this] {
        const QImage frame = m_player->drawing.result();
        // A null image means there was no new frame or drawing failed; the last good frame then
        // stays on screen.
        if (!frame.isNull()) {
            m_frame = frame;
            m_frameChanged = true;
            ++m_framesDrawn;
            Q_EMIT framesDrawnChanged();
            update();
        }
        // Cleared before the call, because onWakeup may start a new drawing during which the flag
        // is set again.
        if (std::exchange(m_player->wokeWhileDrawing, false)) onWakeup();
    });
    m_player = std::move(player);
    openSource();
}

// The file opens once the software renderer is there.
void SoftwareVideoBackdropItem::openSource() {
    if (m_player && m_player->context) loadSource();
}

void SoftwareVideoBackdropItem::onWakeup() {
    if (!m_player) return;
    SoftwareVideoBackdropPlayer& player = *m_player;
    // Cleared before the events are read: a wake that comes during the drain then queues another
    // call instead of being lost.
    player.wakeQueued = false;
    drainEvents();
    if (!player.context) return;
    // One frame in flight at a time; a wakeup meanwhile is looked at when it is done.
    if (player.drawing.isRunning()) {
        player.wokeWhileDrawing = true;
        return;
    }
    // Used up even if the size turns out empty. Growing from an empty size goes through
    // geometryChange, which asks for the redraw again.
    const bool redraw = std::exchange(player.redrawHeld, false);
    const QSize size = frameSize();
    if (size.isEmpty()) return;
    const MpvApi* api = player.mpv;
    mpv_render_context* context = player.context;
    const double dim = m_dim;
    // Everything is captured by value, so the pool thread does not touch the item. The context is
    // shared with no other drawing, as a new one starts only when the last has finished.
    player.drawing.setFuture(QtConcurrent::run([api, context, size, dim, redraw] {
        const uint64_t flags = api->renderContextUpdate(context);
        if (!(flags & MPV_RENDER_UPDATE_FRAME) && !redraw) return QImage();
        return renderSoftwareFrame(*api, context, size, dim);
    }));
}

QSGNode* SoftwareVideoBackdropItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    if (m_frame.isNull() || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<QSGImageNode*>(old);
    if (!node) {
        node = window()->createImageNode();
        // With the texture owned by the node, setting a new one deletes the one before it.
        node->setOwnsTexture(true);
        // Low filter quality: the backdrop is dimmed and the frame small.
        node->setFiltering(QSGTexture::Nearest);
        // A fresh node has no texture, so the kept frame is uploaded even if it was shown before,
        // for instance after the item had no width for a while.
        m_frameChanged = true;
    }
    if (m_frameChanged) {
        node->setTexture(window()->createTextureFromImage(m_frame));
        node->setSourceRect(QRectF(QPointF(0, 0), m_frame.size()));
        m_frameChanged = false;
    }
    // The frame is stretched over the whole item. It was drawn in the item's proportions, so apart
    // from rounding the picture is not distorted.
    node->setRect(boundingRect());
    return node;
}

namespace {

// The API the window's scene graph starts with (the software one when asked for, or chosen by the
// platform); a window's own interface does not say until its scene graph is up.
QSGRendererInterface::GraphicsApi apiOf(QQuickItem*) {
    // Both sources are settings of the whole process, so the answer is the same for all items and
    // available before a window is shown. The backend name is checked first, and graphicsApi
    // decides only when no software backend is named.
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
    // Shader effects need one of the APIs behind Qt's RHI layer, so this can be true where
    // canPlayIn is false, with Vulkan for example.
    return api != QSGRendererInterface::Unknown && QSGRendererInterface::isApiRhiBased(api);
}

// The header declares both instantiations extern, so the template's members are compiled only
// here, where the players and items are complete. Another item built on the template needs its own
// line in both places.
template class VideoBackdropPlayback<VideoBackdropItem, std::shared_ptr<VideoBackdropPlayer>>;
template class VideoBackdropPlayback<SoftwareVideoBackdropItem, std::unique_ptr<SoftwareVideoBackdropPlayer>>;

}  // namespace sorvane
