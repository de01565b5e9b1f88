/*
 * Paints a busy ring in two strokes: a full circle whose conical gradient fades it out, then a
 * solid 20 degree arc with round caps over its start. The setters return early on an unchanged
 * value; otherwise they ask for a repaint before they signal.
 */
#include "busy_ring.h"

#include <QConicalGradient>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPen>

namespace sorvane {

BusyRing::BusyRing(QQuickItem* parent)
    : QQuickPaintedItem(parent), m_color(QGuiApplication::palette().color(QPalette::Text)) {}

void BusyRing::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void BusyRing::setRunning(bool running) {
    if (running == m_running) return;
    m_running = running;
    update();
    Q_EMIT runningChanged();
}

void BusyRing::paint(QPainter* painter) {
    const qreal w = width();
    const qreal h = height();
    if (w <= 0 || h <= 0 || !m_running) return;
    // The integer pen and the half-pixel shift are what puts the ring on the same pixels.
    const qreal size = qMin(w, h);
    const qreal dx = (w - size) / 2;
    const qreal dy = (h - size) / 2;
    // Cut to a whole number, so the pen is even and at least 2: a side of 40 gives 40 / 14 = 2.86,
    // a half pen of 2, a pen of 4 and an arc box of 35.
    const int halfPen = int(qMax(qreal(1), size / 14));
    const int pen = 2 * halfPen;
    const QRectF bounds(dx + halfPen, dy + halfPen, size - pen - 1, size - pen - 1);

    QConicalGradient fade(QPointF(dx + size / 2, dy + size / 2), 0);
    fade.setColorAt(0, m_color);
    fade.setColorAt(0.1, m_color);
    fade.setColorAt(1, Qt::transparent);

    painter->translate(0.5, 0.5);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(fade, pen, Qt::SolidLine));
    painter->drawArc(bounds, 0, 360 * 16);
    painter->setPen(QPen(m_color, pen, Qt::SolidLine, Qt::RoundCap));
    painter->drawArc(bounds, 0, 20 * 16);
}

}  // namespace sorvane
