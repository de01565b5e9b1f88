#pragma once

#include <QColor>
#include <QQuickPaintedItem>

namespace sorvane {

// The ring of a busy spinner: an arc fading from its colour at three o'clock, counter-clockwise, to
// nothing, with a round head. Drawn as the Controls' Fusion busy indicator draws its own, pixel for
// pixel, so that a page can show a spinner without loading the Controls and their style; BusySpinner
// turns it.
class BusyRing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The application palette's text colour by default, as the indicator's.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Nothing is drawn while stopped.
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)

public:
    explicit BusyRing(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool running() const { return m_running; }
    void setRunning(bool running);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void colorChanged();
    void runningChanged();

private:
    QColor m_color;
    bool m_running = false;
};

}  // namespace sorvane
