#pragma once

#include "core/particles/particle_field.h"
#include "ui/widgets/frame_ticker/frame_ticker.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariant>

namespace sorvane {

// The particle layer over the window: rain with splashes, snow, stars, falling code or the user's
// own picture, as the background service says. All particles are one scene-graph node of coloured
// triangles (under the software renderer, or with a picture, a small sprite node per particle), advanced once per
// displayed frame and never taking pointer input. The effect "none" costs nothing: no ticker, no
// particles, no node.
class ParticleOverlayItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ParticleOverlay)
    Q_PROPERTY(QString effect READ effectId NOTIFY layoutChanged)
    Q_PROPERTY(int particleCount READ particleCount NOTIFY layoutChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // Frames that moved the particles; a frozen frame does not count.
    Q_PROPERTY(int movedFrames READ movedFrames NOTIFY moved)
    // A custom theme's particle settings (the preview renderer's theme map: particleEffect,
    // customParticleType, particleDensity, particleSpeed, customParticleSize,
    // customParticleImagePath, primaryColor) replacing the user's; null for the user's own.
    Q_PROPERTY(QVariant customTheme READ customTheme WRITE setCustomTheme NOTIFY customThemeChanged)

public:
    explicit ParticleOverlayItem(QQuickItem* parent = nullptr);
    ~ParticleOverlayItem() override;

    QString effectId() const { return m_effectId; }
    int particleCount() const { return int(m_field.particles().size()); }
    bool running() const { return m_ticker.state() == QAbstractAnimation::Running; }
    int movedFrames() const { return m_moved; }
    QVariant customTheme() const { return m_customTheme; }
    void setCustomTheme(const QVariant& theme);

    // For tests: replays a random sequence from the next particle on, and drives time by hand.
    void setRandomSource(particles::RandomSource random);
    const particles::ParticleField& field() const { return m_field; }
    void frameAt(double elapsedSeconds);
    // The frame clock in seconds; the ticker's steps read it (a steady clock by default).
    void setTimeSource(std::function<double()> seconds) { m_time = std::move(seconds); }
    bool hasPicture() const { return !m_picture.isNull(); }

Q_SIGNALS:
    void layoutChanged();
    void runningChanged();
    void moved();
    void customThemeChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void relayout();
    void updateRunning();
    void onFrame();
    void readPrimary();
    double speed() const;
    void loadPicture(const QString& path);

    particles::ParticleField m_field;
    FrameTicker m_ticker;
    QElapsedTimer m_clock;
    std::function<double()> m_time;
    QString m_effectId = QStringLiteral("none");
    QColor m_primary;
    QVariant m_customTheme;
    QVariantMap m_theme;  // empty without a custom theme
    double m_customSize = 24;
    QImage m_picture;
    QString m_picturePath;
    QString m_loadingPath;
    QFutureWatcher<QImage>* m_pictureLoad = nullptr;
    int m_moved = 0;
};

}  // namespace sorvane
