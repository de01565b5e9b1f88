#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRect>

namespace sorvane {

// The three still wave lines behind the My Wave banner; they depend on the size alone. Painted once
// into a picture of the banner's size, but drawn only where that picture has ink, about a fifth of
// it: a software rasterizer samples and blends every pixel a picture covers, every frame.
class WaveLinesItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(WaveLines)

public:
    explicit WaveLinesItem(QQuickItem* parent = nullptr);
    // The polyline `line` (0 to 2) for a banner of this size.
    static QList<QPointF> linePoints(int line, qreal width, qreal height);
    // The lines in device pixels, at this ratio of device pixels to item units.
    static QImage render(qreal width, qreal height, qreal devicePixelRatio);
    // Rectangles of `image`, in its pixels, that hold every pixel a linear filter can read ink into,
    // shifted by less than a pixel: columns `chunk` wide, side by side, each cut to its inked rows.
    // They never overlap.
    static QList<QRect> inkedRects(const QImage& image, int chunk = 32);

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
};

}  // namespace sorvane
