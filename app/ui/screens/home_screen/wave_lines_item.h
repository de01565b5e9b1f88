#pragma once

#include <QList>
#include <QPointF>
#include <QQmlEngine>
#include <QQuickPaintedItem>

namespace sorvane {

// The three still wave lines behind the My Wave banner; they depend on the size alone.
class WaveLinesItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(WaveLines)

public:
    explicit WaveLinesItem(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
    // The polyline `line` (0 to 2) for a banner of this size.
    static QList<QPointF> linePoints(int line, qreal width, qreal height);
};

}  // namespace sorvane
