#pragma once

#include "core/player_ui/seek_math.h"

#include <QColor>
#include <QQuickPaintedItem>

namespace sorvane {

// The wave slider's painter: the played part as a sine wave, the rest as a straight line and a
// rounded bar as the thumb. Repaints only when progress, phase, amplitude or the inactive colour
// changed.
class SquigglyWave : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY inputsChanged)
    Q_PROPERTY(double phase READ phase WRITE setPhase NOTIFY inputsChanged)
    Q_PROPERTY(double amplitude READ amplitude WRITE setAmplitude NOTIFY inputsChanged)
    Q_PROPERTY(QColor activeColor READ activeColor WRITE setActiveColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor inactiveColor READ inactiveColor WRITE setInactiveColor NOTIFY inputsChanged)
    Q_PROPERTY(QColor thumbColor READ thumbColor WRITE setThumbColor NOTIFY inputsChanged)
    Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)

public:
    explicit SquigglyWave(QQuickItem* parent = nullptr);

    double progress() const { return m_inputs.progress; }
    void setProgress(double v);
    double phase() const { return m_inputs.phase; }
    void setPhase(double v);
    double amplitude() const { return m_inputs.amplitude; }
    void setAmplitude(double v);
    QColor activeColor() const { return m_active; }
    void setActiveColor(const QColor& c);
    QColor inactiveColor() const { return m_inputs.inactiveColor; }
    void setInactiveColor(const QColor& c);
    QColor thumbColor() const { return m_thumb; }
    void setThumbColor(const QColor& c);
    int paintCount() const { return m_paintCount; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void inputsChanged();
    void painted();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void changeInputs(const player_ui::SquigglyPaintInputs& next);

    player_ui::SquigglyPaintInputs m_inputs;
    QColor m_active = Qt::white;
    QColor m_thumb = Qt::white;
    int m_paintCount = 0;
};

}  // namespace sorvane
