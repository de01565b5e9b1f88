#include "wave_surface.h"

#include "squiggly_wave.h"

#include <QGuiApplication>
#include <QMutex>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRasterWindow>
#include <QSGRendererInterface>

#include <xcb/xcb.h>

#include <atomic>
#include <cmath>
#include <cstdlib>

namespace sorvane {

namespace {

std::atomic<bool> g_enabled{true};
// Every surface, for grabs (GUI thread only).
QList<WaveSurface*>& surfaces() {
    static QList<WaveSurface*> list;
    return list;
}

// Whether `item` or anything under it draws something over `rect` (scene coordinates).
bool drawsOver(QQuickItem* item, const QRectF& rect) {
    if (!item->isVisible() || item->opacity() <= 0) return false;
    const QRectF bounds = item->mapRectToScene(item->boundingRect());
    if ((item->flags() & QQuickItem::ItemHasContents) && bounds.intersects(rect)) return true;
    if (item->clip() && !bounds.intersects(rect)) return false;
    const auto children = item->childItems();
    for (QQuickItem* child : children)
        if (drawsOver(child, rect)) return true;
    return false;
}

// Whether anything painted after `item` (its children, and the later or higher siblings of it and of
// each ancestor) reaches over `rect`.
bool coveredAbove(QQuickItem* item, const QRectF& rect) {
    const auto own = item->childItems();
    for (QQuickItem* child : own)
        if (drawsOver(child, rect)) return true;
    for (QQuickItem *child = item, *parent = item->parentItem(); parent; child = parent, parent = parent->parentItem()) {
        const auto siblings = parent->childItems();
        const qsizetype at = siblings.indexOf(child);
        for (qsizetype i = 0; i < siblings.size(); ++i) {
            QQuickItem* s = siblings[i];
            if (i == at) continue;
            const bool after = s->z() > child->z() || (s->z() == child->z() && i > at);
            if (after && drawsOver(s, rect)) return true;
        }
    }
    return false;
}

// The child's picture: the main window's pixels under the wave as they are, the wave over them.
template <typename PaintWave>
void drawOverBackground(QPainter& painter, const QImage& background, QPointF waveOffset, const SquigglyWave& wave,
                        PaintWave paintWave) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(0, 0), background);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.translate(waveOffset);
    painter.setClipRect(QRectF(0, 0, wave.width(), wave.height()));
    paintWave();
}

}  // namespace

// What the render thread reads back, latched at each sync (the GUI thread waits then), so that a
// frame reads the place and the decision it was synced with.
struct WaveSurface::Capture {
    QMutex mutex;
    WaveSurface* receiver = nullptr;  // cleared (under the lock) when the surface goes
    bool pendingArmed = false;
    QRect pendingRect;  // device pixels, top-left origin
    int pendingFramebufferHeight = 0;
    bool frameArmed = false;
    QRect frameRect;
    int frameFramebufferHeight = 0;
};

// The child window: input goes through it (an empty input shape on X11) to the main window, which
// keeps handling the pointer over the wave and its cursor.
class WaveSurfaceWindow : public QRasterWindow {
public:
    WaveSurfaceWindow(SquigglyWave* wave, QWindow* parent) : QRasterWindow(parent), m_wave(wave) {
        setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    }
    QImage background;
    QPointF waveOffset;  // the wave's place in this window: the scene may put it between pixels

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawOverBackground(painter, background, waveOffset, *m_wave, [&] { m_wave->paint(&painter); });
    }

private:
    SquigglyWave* m_wave;
};

WaveSurface::WaveSurface(SquigglyWave* wave, QQuickWindow* window)
    : m_wave(wave), m_window(window), m_capture(std::make_shared<Capture>()) {
    m_capture->receiver = this;
    surfaces().append(this);
    connect(window, &QQuickWindow::afterAnimating, this, &WaveSurface::onFrame);
    // Both on the render thread; the lambdas hold the shared state, not this object.
    connect(window, &QQuickWindow::beforeSynchronizing, this, [c = m_capture] {
        QMutexLocker lock(&c->mutex);
        c->frameArmed = c->pendingArmed;
        c->frameRect = c->pendingRect;
        c->frameFramebufferHeight = c->pendingFramebufferHeight;
    }, Qt::DirectConnection);
    connect(window, &QQuickWindow::afterRendering, this, [c = m_capture, w = window] {
        QMutexLocker lock(&c->mutex);
        if (!c->receiver || !c->frameArmed) return;
        c->frameArmed = false;
        const QRect r = c->frameRect;
        QImage image(r.size(), QImage::Format_RGBA8888_Premultiplied);
        // The scene graph records its GL commands and runs them at the end of the frame: this runs
        // them first, so that the back buffer holds the frame.
        w->beginExternalCommands();
        if (QOpenGLContext* context = QOpenGLContext::currentContext()) {
            QOpenGLFunctions* f = context->functions();
            GLint bound = 0;
            f->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
            f->glBindFramebuffer(GL_FRAMEBUFFER, context->defaultFramebufferObject());
            f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
            f->glReadPixels(r.x(), c->frameFramebufferHeight - r.y() - r.height(), r.width(), r.height(), GL_RGBA,
                            GL_UNSIGNED_BYTE, image.bits());
            f->glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
        } else {
            image = QImage();
        }
        w->endExternalCommands();
        if (image.isNull()) return;
        QMetaObject::invokeMethod(c->receiver, [receiver = c->receiver, image = image.mirrored(), r] {
            receiver->onBackground(image, r);
        }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
}

WaveSurface::~WaveSurface() {
    {
        QMutexLocker lock(&m_capture->mutex);
        m_capture->receiver = nullptr;
    }
    surfaces().removeOne(this);
    setInScene(true);
    // The main window deletes its child windows with it.
    delete m_child.data();
}

// The child lets the pointer through by an empty input shape: an X server without the SHAPE
// extension would hand it the bar's taps and drags.
static bool serverHasShapes() {
    static const bool has = [] {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection) return false;
        static const char name[] = "SHAPE";
        xcb_query_extension_reply_t* reply =
            xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof name - 1, name), nullptr);
        const bool present = reply && reply->present;
        std::free(reply);
        return present;
    }();
    return has;
}

bool WaveSurface::supported(QQuickWindow* window) {
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb") || !serverHasShapes()) return false;
    // Known once the scene graph has started.
    QSGRendererInterface* renderer = window->rendererInterface();
    return renderer && renderer->graphicsApi() == QSGRendererInterface::OpenGL;
}

void WaveSurface::setEnabled(bool enabled) { g_enabled = enabled; }
bool WaveSurface::enabled() { return g_enabled; }

bool WaveSurface::showing() const { return !m_inScene && m_child && m_child->isVisible(); }

void WaveSurface::repaint() {
    if (showing()) m_child->update();
}

QImage WaveSurface::picture() const {
    if (!showing()) return {};
    QImage image(m_background.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(m_background.devicePixelRatio());
    QPainter painter(&image);
    // Not counted as a paint: a picture for a grab is not drawn on screen.
    drawOverBackground(painter, m_background, m_child->waveOffset, *m_wave, [&] { m_wave->paintWave(&painter); });
    return image;
}

QRect WaveSurface::windowRect() const { return showing() ? m_childRect : QRect(); }

QImage WaveSurface::grabWithSurfaces(QQuickWindow& window) {
    QImage image = window.grabWindow();
    if (image.isNull()) return image;
    QPainter painter(&image);
    for (const WaveSurface* surface : surfaces()) {
        if (surface->m_window != &window) continue;
        const QImage picture = surface->picture();
        if (!picture.isNull()) painter.drawImage(surface->windowRect().topLeft(), picture);
    }
    return image;
}

bool WaveSurface::eligible(QRectF* sceneRect) const {
    QQuickWindow* window = m_window;
    if (!g_enabled || !supported(window) || !window->isExposed() || window->visibility() == QWindow::Minimized) return false;
    const double dpr = window->effectiveDevicePixelRatio();
    // A fractional ratio would put the child between the scene's pixels.
    if (std::abs(dpr - std::round(dpr)) > 1e-6) return false;
    const double w = m_wave->width();
    const double h = m_wave->height();
    if (w <= 0 || h <= 0 || !m_wave->isVisible()) return false;
    // Only moved: no ancestor that scales, turns, fades or draws through a layer.
    const QPointF from = m_wave->mapToScene(QPointF(0, 0));
    const QPointF to = m_wave->mapToScene(QPointF(w, h));
    if (std::abs(to.x() - from.x() - w) > 1e-6 || std::abs(to.y() - from.y() - h) > 1e-6) return false;
    for (QQuickItem* a = m_wave->parentItem(); a; a = a->parentItem())
        if (a->opacity() < 1.0 || a->isTextureProvider()) return false;
    const QRectF rect(from, to);
    if (!QRectF(0, 0, window->width(), window->height()).contains(rect)) return false;
    if (coveredAbove(m_wave, rect)) return false;
    *sceneRect = rect;
    return true;
}

void WaveSurface::onFrame() {
    QRectF rect;
    const bool ok = eligible(&rect);
    // The child follows the wave only once its place holds still: while it moves (a swipe, a
    // resize) the window redraws anyway, and the scene keeps the wave in step with the rest.
    const bool stable = ok && m_haveLast && rect == m_sceneRect;
    m_haveLast = ok;
    m_sceneRect = rect;
    const QRect childRect = rect.toAlignedRect();
    if (!stable || childRect == m_translucentRect) {
        setInScene(true);
        return;
    }
    if (childRect != m_childRect) {
        m_childRect = childRect;
        if (m_child) m_child->hide();
    }
    setInScene(false);
    const int dpr = static_cast<int>(std::round(m_window->effectiveDevicePixelRatio()));
    QMutexLocker lock(&m_capture->mutex);
    m_capture->pendingArmed = true;
    m_capture->pendingRect = QRect(childRect.topLeft() * dpr, childRect.size() * dpr);
    m_capture->pendingFramebufferHeight = m_window->height() * dpr;
}

void WaveSurface::onBackground(const QImage& image, const QRect& deviceRect) {
    const int dpr = static_cast<int>(std::round(m_window ? m_window->effectiveDevicePixelRatio() : 1.0));
    if (m_inScene || !m_window || deviceRect != QRect(m_childRect.topLeft() * dpr, m_childRect.size() * dpr)) return;
    // A child window is opaque: where the window lets the desktop through, the scene draws the wave.
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (line[4 * x + 3] != 255) {
                m_translucentRect = m_childRect;
                setInScene(true);
                return;
            }
    }
    m_background = image;
    m_background.setDevicePixelRatio(dpr);
    const bool wasShowing = showing();
    if (!m_child) m_child = new WaveSurfaceWindow(m_wave, m_window);
    m_child->background = m_background;
    m_child->waveOffset = m_sceneRect.topLeft() - QPointF(m_childRect.topLeft());
    if (m_child->geometry() != m_childRect) m_child->setGeometry(m_childRect);
    m_child->update();
    if (!m_child->isVisible()) m_child->show();
    if (!wasShowing) Q_EMIT showingChanged();
}

void WaveSurface::setInScene(bool inScene) {
    if (inScene == m_inScene) return;
    const bool wasShowing = showing();
    m_inScene = inScene;
    if (inScene) {
        if (m_child) m_child->hide();
        {
            QMutexLocker lock(&m_capture->mutex);
            m_capture->pendingArmed = false;
        }
        m_wave->setOpacity(1.0);
        // Its texture was not kept up while the child drew.
        m_wave->update();
    } else {
        m_wave->setOpacity(0.0);
    }
    if (wasShowing != showing()) Q_EMIT showingChanged();
}

}  // namespace sorvane
