#include "wave_lines_item.h"

#include <QPainter>
#include <QPen>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSGTextureMaterial>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace sorvane {

namespace {

// The inked pieces of the picture as one geometry node over one texture, which lives as long as
// the node: one node and one draw, however many pieces (the renderer walks every node again whenever
// the scene changes, the player bar's time code every second).
class WaveLinesNode : public QSGGeometryNode {
public:
    WaveLinesNode(QQuickWindow* window, const QImage& image, const QList<QRect>& rects, qreal devicePixelRatio)
        : m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), int(rects.size()) * 4, int(rects.size()) * 6,
                     QSGGeometry::UnsignedShortType),
          m_texture(window->createTextureFromImage(image)) {
        if (!m_texture || rects.isEmpty()) return;
        // As a painted item's picture is drawn.
        m_material.setTexture(m_texture.get());
        m_material.setFiltering(QSGTexture::Linear);
        m_geometry.setDrawingMode(QSGGeometry::DrawTriangles);
        // The picture may sit in a shared atlas: its pixels map into the part of the texture it has.
        const QRectF sub = m_texture->normalizedTextureSubRect();
        const qreal sx = sub.width() / image.width(), sy = sub.height() / image.height();
        auto* v = m_geometry.vertexDataAsTexturedPoint2D();
        quint16* index = m_geometry.indexDataAsUShort();
        for (int i = 0; i < rects.size(); ++i) {
            const QRect& r = rects[i];
            const qreal l = r.x(), t = r.y(), rr = r.x() + r.width(), b = r.y() + r.height();
            v[4 * i + 0].set(l / devicePixelRatio, t / devicePixelRatio, sub.x() + l * sx, sub.y() + t * sy);
            v[4 * i + 1].set(rr / devicePixelRatio, t / devicePixelRatio, sub.x() + rr * sx, sub.y() + t * sy);
            v[4 * i + 2].set(l / devicePixelRatio, b / devicePixelRatio, sub.x() + l * sx, sub.y() + b * sy);
            v[4 * i + 3].set(rr / devicePixelRatio, b / devicePixelRatio, sub.x() + rr * sx, sub.y() + b * sy);
            const quint16 base = quint16(4 * i);
            const quint16 quad[6] = {base, quint16(base + 1), quint16(base + 2), quint16(base + 1), quint16(base + 3),
                                     quint16(base + 2)};
            std::copy(quad, quad + 6, index + 6 * i);
        }
        setGeometry(&m_geometry);
        setMaterial(&m_material);
    }
    bool valid() const { return geometry() != nullptr; }

private:
    QSGGeometry m_geometry;
    QSGTextureMaterial m_material;
    std::unique_ptr<QSGTexture> m_texture;
};

}  // namespace

WaveLinesItem::WaveLinesItem(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
}

QList<QPointF> WaveLinesItem::linePoints(int line, qreal width, qreal height) {
    QList<QPointF> points;
    const qreal base = (0.30 + 0.18 * line) * height;
    points.append({0, base});
    for (qreal x = 8; x <= width; x += 8)
        points.append({x, base + 7 * std::sin(x / 54 + 1.7 * line) + 3 * std::sin(x / 19 + line)});
    return points;
}

QImage WaveLinesItem::render(qreal width, qreal height, qreal devicePixelRatio) {
    QImage image(QSize(int(std::ceil(width * devicePixelRatio)), int(std::ceil(height * devicePixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (image.isNull()) return image;
    QPainter painter(&image);
    painter.scale(devicePixelRatio, devicePixelRatio);
    QColor colour(0x8B, 0x93, 0xA8);
    colour.setAlphaF(0.30);
    painter.setPen(QPen(colour, 1.2));
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 3; ++i) {
        const QList<QPointF> points = linePoints(i, width, height);
        painter.drawPolyline(points.constData(), int(points.size()));
    }
    return image;
}

QList<QRect> WaveLinesItem::inkedRects(const QImage& image, int chunk) {
    QList<QRect> rects;
    const int w = image.width();
    const int h = image.height();
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<bool> inked(size_t(std::max(0, h)));
    for (int x0 = 0; x0 < w; x0 += chunk) {
        const int x1 = std::min(w, x0 + chunk);
        // A pixel of this column that sits up to a pixel off the grid also reads the columns beside it.
        const int from = std::max(0, x0 - 1), to = std::min(w, x1 + 1);
        for (int y = 0; y < h; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            inked[size_t(y)] = std::any_of(line + from, line + to, [](QRgb p) { return qAlpha(p) != 0; });
        }
        // Runs of inked rows, a row of margin each side (rows read by a shifted pixel); runs that
        // would touch once grown are one.
        int y = 0;
        while (y < h) {
            if (!inked[size_t(y)]) {
                ++y;
                continue;
            }
            int end = y + 1;
            for (;;) {
                while (end < h && inked[size_t(end)]) ++end;
                int next = end;
                while (next < h && next <= end + 2 && !inked[size_t(next)]) ++next;
                if (next < h && next <= end + 2 && inked[size_t(next)]) end = next;
                else break;
            }
            const int top = std::max(0, y - 1), bottom = std::min(h, end + 1);
            rects.append(QRect(x0, top, x1 - x0, bottom - top));
            y = end;
        }
    }
    return rects;
}

void WaveLinesItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) update();
}

void WaveLinesItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged) update();
}

QSGNode* WaveLinesItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    // Only a change of size or scale brings the item here again: the picture is made anew.
    delete old;
    if (width() <= 0 || height() <= 0 || !window()) return nullptr;
    const qreal dpr = window()->effectiveDevicePixelRatio();
    const QImage image = render(width(), height(), dpr);
    // The software scene graph draws stock nodes only (and paints a picture's pixels without shading
    // them): the whole picture there.
    if (window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        QSGImageNode* node = window()->createImageNode();
        node->setTexture(window()->createTextureFromImage(image));
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        node->setSourceRect(QRectF(QPointF(0, 0), image.size()));
        node->setRect(QRectF(0, 0, width(), height()));
        return node;
    }
    auto node = std::make_unique<WaveLinesNode>(window(), image, inkedRects(image), dpr);
    return node->valid() ? node.release() : nullptr;
}

}  // namespace sorvane
