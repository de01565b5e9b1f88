#pragma once

#include <QColor>
#include <QQuickPaintedItem>

namespace sorvane {

// An SVG picture from the application's assets, optionally tinted with one colour. Paints with any
// scene-graph backend (no shader effects involved).
class SvgIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    // Unset (or undefined from QML): the picture's own colours.
    Q_PROPERTY(QColor color READ color WRITE setColor RESET resetColor NOTIFY colorChanged)
    // Clips the picture to rounded corners.
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit SvgIcon(QQuickItem* parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString& source);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    void resetColor() { setColor(QColor()); }
    double radius() const { return m_radius; }
    void setRadius(double radius);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void sourceChanged();
    void colorChanged();
    void radiusChanged();

private:
    QString m_source;
    QColor m_color;
    double m_radius = 0;
};

}  // namespace sorvane
