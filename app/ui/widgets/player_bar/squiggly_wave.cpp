/*
 * Draws the wave slider and decides where its repaints go. Setters for the painted inputs build a
 * changed copy and hand it to changeInputs(), which stores it and asks for a repaint if the
 * difference matters. The request goes to the child surface while that is showing, otherwise to
 * the scene graph. The surface exists only while the wave moves in a window, and both routes end
 * in paintWave().
 */
#include "squiggly_wave.h"

#include "wave_surface.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

namespace sorvane {

SquigglyWave::SquigglyWave(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    m_inputs.inactiveColor = QColor::fromRgbF(1, 1, 1, 0.16f);
}

// Defined here because the header only forward-declares WaveSurface, and unique_ptr needs the
// complete type to delete it.
SquigglyWave::~SquigglyWave() = default;

void SquigglyWave::setMoving(bool moving) {
    if (moving == m_moving) return;
    m_moving = moving;
    updateSurface();
    Q_EMIT movingChanged();
}

bool SquigglyWave::onOwnSurface() const { return m_surface && m_surface->showing(); }

// A surface only while the wave moves: at rest the scene draws it once and keeps it.
void SquigglyWave::updateSurface() {
    const bool want = m_moving && window() && WaveSurface::enabled();
    if (want == bool(m_surface)) return;
    const bool wasShowing = onOwnSurface();
    if (want) {
        // A new surface does not show yet: it first needs the main window's pixels as a
        // background. Until then the scene goes on drawing the wave, and the connection reports
        // the later switch.
        m_surface = std::make_unique<WaveSurface>(this, window());
        connect(m_surface.get(), &WaveSurface::showingChanged, this, &SquigglyWave::onOwnSurfaceChanged);
    } else {
        m_surface.reset();
    }
    if (wasShowing != onOwnSurface()) Q_EMIT onOwnSurfaceChanged();
}

void SquigglyWave::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // The surface is bound to the window it was built with, so it is dropped even if the wave
        // is still moving, then rebuilt for the new window if there is one.
        m_surface.reset();
        updateSurface();
    }
}

void SquigglyWave::requestPaint() {
    // While the child shows, this item has opacity 0, so a scene update would not reach the
    // screen.
    if (m_surface && m_surface->showing()) m_surface->repaint();
    else update();
}

void SquigglyWave::changeInputs(const player_ui::SquigglyPaintInputs& next) {
    // Compare before the assignment below, which overwrites the old inputs. The new ones are
    // stored even when no repaint follows.
    const bool repaint = player_ui::squigglyShouldRepaint(next, m_inputs);
    m_inputs = next;
    if (!repaint) return;
    Q_EMIT inputsChanged();
    requestPaint();
}

void SquigglyWave::setProgress(double v) {
    auto next = m_inputs;
    next.progress = v;
    changeInputs(next);
}
void SquigglyWave::setPhase(double v) {
    auto next = m_inputs;
    next.phase = v;
    changeInputs(next);
}
void SquigglyWave::setAmplitude(double v) {
    auto next = m_inputs;
    next.amplitude = v;
    changeInputs(next);
}
void SquigglyWave::setInactiveColor(const QColor& c) {
    auto next = m_inputs;
    next.inactiveColor = c;
    changeInputs(next);
}
// The played wave and the thumb take their colours at the next repaint.
void SquigglyWave::setActiveColor(const QColor& c) {
    if (c == m_active) return;
    m_active = c;
    Q_EMIT inputsChanged();
}
void SquigglyWave::setThumbColor(const QColor& c) {
    if (c == m_thumb) return;
    m_thumb = c;
    Q_EMIT inputsChanged();
}

void SquigglyWave::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A pure move keeps the painted texture valid; only a new size changes the geometry.
    if (newGeometry.size() != oldGeometry.size()) update();
}

void SquigglyWave::paint(QPainter* painter) {
    ++m_paintCount;
    paintWave(painter);
    Q_EMIT painted();
}

void SquigglyWave::paintWave(QPainter* painter) const {
    const auto g = player_ui::squigglyGeometry(m_inputs.progress, width(), height(), m_inputs.phase, m_inputs.amplitude);
    painter->setRenderHint(QPainter::Antialiasing);
    // Painting order matters: the straight rest first, the played wave over it, the thumb last so
    // that it covers where they meet.
    if (g.hasRemaining) {
        painter->setPen(QPen(m_inputs.inactiveColor, 5.0, Qt::SolidLine, Qt::RoundCap));
        painter->drawLine(g.remainingFrom, g.remainingTo);
    }
    if (!g.played.isEmpty()) {
        QPainterPath path(g.played.first());
        for (qsizetype i = 1; i < g.played.size(); ++i) path.lineTo(g.played[i]);
        painter->setPen(QPen(m_active, 5.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_thumb);
    painter->drawRoundedRect(g.thumb, 3.5, 3.5);
}

}  // namespace sorvane
