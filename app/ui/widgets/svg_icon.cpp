/*
 * Rasterises the SVG at the item's size in device pixels on each paint and draws it at logical
 * size, while changes of source, colour, radius or size merely schedule a repaint.
 */
#include "svg_icon.h"

#include "core/theme/tinted_svg.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <cmath>

namespace sorvane {

SvgIcon::SvgIcon(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void SvgIcon::setSource(const QString& source) {
    if (source == m_source) return;
    m_source = source;
    Q_EMIT sourceChanged();
    update();
}

void SvgIcon::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void SvgIcon::setRadius(double radius) {
    if (radius == m_radius) return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void SvgIcon::paint(QPainter* painter) {
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounded up so that a fractional size loses no edge: 25 units at a ratio of 1.25 are 31.25,
    // hence 32 pixels.
    const QSize pixels(static_cast<int>(std::ceil(width() * dpr)), static_cast<int>(std::ceil(height() * dpr)));
    QImage image = renderTintedSvg(m_source, pixels, m_color);
    if (image.isNull()) return;
    image.setDevicePixelRatio(dpr);
    if (m_radius > 0) {
        QPainterPath clip;
        // The painter works in item units, so the radius is not multiplied by the ratio.
        clip.addRoundedRect(QRectF(0, 0, width(), height()), m_radius, m_radius);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipPath(clip);
    }
    painter->drawImage(QRectF(0, 0, width(), height()), image);
}

}  // namespace sorvane
