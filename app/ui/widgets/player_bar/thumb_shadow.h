#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>

namespace sorvane {

// The soft shadow of a round thumb: the gaussian blur of the disk's antialiased coverage (the blur the
// effects module's drop shadow gives `radius` with 2 × radius + 1 samples), centred in the item, which
// is the disk grown by `margin` on every side. Drawn as a small picture through the scene graph's
// stock texture material: the effects module's drop shadow generated and compiled a shader while the
// program ran (the compiler's code and heap stayed resident from the first track on) and drew
// through two offscreen layers.
class ThumbShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double diameter READ diameter WRITE setDiameter NOTIFY changed)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    // How far the shadow reaches past the disk, in item units (the blur's taps at this screen's scale).
    Q_PROPERTY(double margin READ margin NOTIFY changed)

public:
    explicit ThumbShadow(QQuickItem* parent = nullptr);

    double diameter() const { return m_diameter; }
    void setDiameter(double v) { set(m_diameter, v); }
    double radius() const { return m_radius; }
    void setRadius(double v) { set(m_radius, v); }
    QColor color() const { return m_color; }
    void setColor(const QColor& v) { set(m_color, v); }
    double margin() const;

    void paint(QPainter* painter) override;

    // The shadow in device pixels: `sizePx` the picture, the disk `diameterPx` across at its centre.
    static QImage render(QSize sizePx, double diameterPx, int taps, double deviation, const QColor& color);

Q_SIGNALS:
    void changed();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    template <class T>
    void set(T& field, const T& v) {
        if (field == v) return;
        field = v;
        Q_EMIT changed();
        update();
    }
    double devicePixelRatio() const;
    int taps() const;

    double m_diameter = 0;
    double m_radius = 4;
    QColor m_color = QColor(0, 0, 0, 102);
    // The last picture drawn, kept while nothing it depends on changes.
    struct Drawn {
        QSize sizePx;
        double diameterPx = 0;
        double deviation = 0;
        QRgb color = 0;
        bool operator==(const Drawn&) const = default;
    };
    Drawn m_drawn;
    QImage m_image;
};

}  // namespace sorvane
