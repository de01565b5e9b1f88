#include "wave_lines_item.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace sorvane {

WaveLinesItem::WaveLinesItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // Its own layer: drawn again only when the size changes.
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

QList<QPointF> WaveLinesItem::linePoints(int line, qreal width, qreal height) {
    QList<QPointF> points;
    const qreal base = (0.30 + 0.18 * line) * height;
    points.append({0, base});
    for (qreal x = 8; x <= width; x += 8)
        points.append({x, base + 7 * std::sin(x / 54 + 1.7 * line) + 3 * std::sin(x / 19 + line)});
    return points;
}

void WaveLinesItem::paint(QPainter* painter) {
    QColor colour(0x8B, 0x93, 0xA8);
    colour.setAlphaF(0.30);
    QPen pen(colour, 1.2);
    painter->setPen(pen);
    painter->setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 3; ++i) {
        const QList<QPointF> points = linePoints(i, width(), height());
        painter->drawPolyline(points.constData(), int(points.size()));
    }
}

}  // namespace sorvane
