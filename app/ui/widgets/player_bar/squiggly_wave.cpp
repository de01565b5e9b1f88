#include "squiggly_wave.h"

#include <QPainter>
#include <QPainterPath>

namespace sorvane {

SquigglyWave::SquigglyWave(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    m_inputs.inactiveColor = QColor::fromRgbF(1, 1, 1, 0.16f);
}

void SquigglyWave::changeInputs(const player_ui::SquigglyPaintInputs& next) {
    const bool repaint = player_ui::squigglyShouldRepaint(next, m_inputs);
    m_inputs = next;
    if (!repaint) return;
    Q_EMIT inputsChanged();
    update();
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
    if (newGeometry.size() != oldGeometry.size()) update();
}

void SquigglyWave::paint(QPainter* painter) {
    ++m_paintCount;
    const auto g = player_ui::squigglyGeometry(m_inputs.progress, width(), height(), m_inputs.phase, m_inputs.amplitude);
    painter->setRenderHint(QPainter::Antialiasing);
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
    Q_EMIT painted();
}

}  // namespace sorvane
