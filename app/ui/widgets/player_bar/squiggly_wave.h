#pragma once

#include "core/player_ui/seek_math.h"

#include <QColor>
#include <QQuickPaintedItem>

#include <memory>

namespace sorvane {

class WaveSurface;

// The wave slider's painter: the played part as a sine wave, the rest as a straight line and a
// rounded bar as the thumb. Repaints only when progress, phase, amplitude or the inactive colour
// changed. While it moves it draws, where it can, in a small child window of its own (WaveSurface),
// so that its steps do not redraw the whole window.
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
    // Set while the wave's phase runs (it moves at each step).
    Q_PROPERTY(bool moving READ moving WRITE setMoving NOTIFY movingChanged)
    // Whether the wave shows through its own child window now instead of the scene.
    Q_PROPERTY(bool onOwnSurface READ onOwnSurface NOTIFY onOwnSurfaceChanged)

public:
    explicit SquigglyWave(QQuickItem* parent = nullptr);
    ~SquigglyWave() override;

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
    bool moving() const { return m_moving; }
    void setMoving(bool moving);
    bool onOwnSurface() const;

    // Counts a paint; paintWave() draws the same uncounted.
    void paint(QPainter* painter) override;
    void paintWave(QPainter* painter) const;

Q_SIGNALS:
    void inputsChanged();
    void painted();
    void movingChanged();
    void onOwnSurfaceChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void changeInputs(const player_ui::SquigglyPaintInputs& next);
    void requestPaint();
    void updateSurface();

    player_ui::SquigglyPaintInputs m_inputs;
    QColor m_active = Qt::white;
    QColor m_thumb = Qt::white;
    int m_paintCount = 0;
    bool m_moving = false;
    std::unique_ptr<WaveSurface> m_surface;
};

}  // namespace sorvane
