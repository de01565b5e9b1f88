/*
 * Declares a painted QML item whose look is set wholly by its properties. The setters go through
 * one helper that stores the value, emits the shared change signal and schedules a repaint. The
 * scene graph then calls paint(), which reads the stored fields.
 */
#pragma once

#include <QColor>
#include <QQuickPaintedItem>

namespace sorvane {

// A thin circular progress ring: the arc of `value` (0..1), or a quarter arc when indeterminate
// (the view turns it).
class ProgressRing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(bool indeterminate READ indeterminate WRITE setIndeterminate NOTIFY changed)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY changed)

public:
    explicit ProgressRing(QQuickItem* parent = nullptr) : QQuickPaintedItem(parent) { setAntialiasing(true); }

    double value() const { return m_value; }
    void setValue(double v) { set(m_value, v); }
    bool indeterminate() const { return m_indeterminate; }
    void setIndeterminate(bool v) { set(m_indeterminate, v); }
    double strokeWidth() const { return m_stroke; }
    void setStrokeWidth(double v) { set(m_stroke, v); }
    QColor color() const { return m_color; }
    void setColor(const QColor& v) { set(m_color, v); }
    QColor trackColor() const { return m_track; }
    void setTrackColor(const QColor& v) { set(m_track, v); }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    template <class T>
    void set(T& field, const T& v) {
        // Writing an equal value stops here, so a binding that evaluates to the same result causes
        // neither a signal nor a repaint.
        if (field == v) return;
        field = v;
        Q_EMIT changed();
        update();
    }

    // Stored as given and limited only in paint(): 1.4 reads back as 1.4 but draws a full circle.
    double m_value = 0;
    bool m_indeterminate = false;
    double m_stroke = 2;
    QColor m_color = QColor(0x2E, 0xD9, 0x70);
    // With alpha 0, paint() skips the track circle.
    QColor m_track = Qt::transparent;
};

}  // namespace sorvane
