#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickPaintedItem>
#include <QSize>
#include <QVariantMap>

namespace sorvane {

// The drawings that stand in for the shader effects (glows, shadows, rounded pictures) where the
// window draws with the software scene graph, which draws no shader effect. Each is made once and
// kept under its address: a glow or a shadow is a nine-patch whose middle stretches (so a view that
// resizes needs no new one), a rounded picture is cut at the size it shows, in the engine's image cache.
namespace scene_effects {

// A rectangular glow as the graphical-effects glow draws it: the item's rectangle grown by the glow
// radius and the (clamped) corner radius on each side, fading towards the outside with the shader's
// separable smoothstep falloff. `exact` sides are drawn at their size (too short for a nine-patch),
// others as border + one stretched pixel + border.
QImage glowImage(double glowRadius, double spread, double cornerRadius, const QColor& color, int exactWidth, int exactHeight);

// A shadow of a rounded rectangle under a gaussian blur of `radius` (the drop shadow's radius), the
// rectangle's own size on exact sides, a nine-patch on the others.
QImage shadowImage(double radius, double cornerRadius, const QColor& color, int exactWidth, int exactHeight);

// A picture file cut to a rounded rectangle of `size` pixels: cropped to cover it, stretched or
// fitted inside it as the view's fill mode says.
QImage roundedPicture(const QString& path, const QSize& size, double radius, int fillMode);

// A premultiplied picture blurred by three box passes (close to a gaussian of that radius).
void blurInPlace(QImage& image, int radius);

}  // namespace scene_effects

// The picture a provider address names ("glow/...", "shadow/..."; "round/..." at `requestedSize`).
QImage effectPicture(const QString& id, const QSize& requestedSize);

class SceneEffectsImageProvider : public QQuickImageProvider {
public:
    SceneEffectsImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

// The views' entry: whether the stand-ins are needed, and their addresses and borders.
class SceneEffects : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool software READ software CONSTANT)

public:
    static SceneEffects* create(QQmlEngine* engine, QJSEngine*);
    static constexpr const char* kProvider = "sorvane-effects";

    bool software() const { return m_software; }

    // { picture, outset, borderX, borderY }: a SoftNinePatch of the item's size grown by `outset` on
    // each side draws the glow.
    Q_INVOKABLE QVariantMap glow(double glowRadius, double spread, double cornerRadius, const QColor& color,
                                 double width, double height) const;
    // { picture, outset, borderX, borderY }, likewise, for a drop shadow of a rounded rectangle.
    Q_INVOKABLE QVariantMap shadow(double radius, double cornerRadius, const QColor& color, double width,
                                   double height) const;
    // The address of a local picture (a file: address) cut to `radius` device pixels at the Image's
    // source size; empty for no picture.
    Q_INVOKABLE QString roundedSource(const QUrl& picture, double radius, int fillMode) const;

private:
    explicit SceneEffects(bool software) : m_software(software) {}
    bool m_software;
};

// A glow or shadow picture of the provider (`picture`: its address without the provider's part)
// drawn as a nine-patch: its middle row and column stretched, the borders as they are. Painted into
// the item's own pixmap, which goes with the item; repainted only when its size or picture changes.
class SoftNinePatch : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString picture READ picture WRITE setPicture NOTIFY pictureChanged)
    Q_PROPERTY(int borderX READ borderX WRITE setBorderX NOTIFY pictureChanged)
    Q_PROPERTY(int borderY READ borderY WRITE setBorderY NOTIFY pictureChanged)

public:
    explicit SoftNinePatch(QQuickItem* parent = nullptr);

    QString picture() const { return m_picture; }
    void setPicture(const QString& picture);
    int borderX() const { return m_borderX; }
    void setBorderX(int border);
    int borderY() const { return m_borderY; }
    void setBorderY(int border);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void pictureChanged();

private:
    QString m_picture;
    QImage m_image;
    int m_borderX = 0;
    int m_borderY = 0;
};

// What lies under an item, blurred, taken once when it shows (and again when its source, size or
// radius changes), not each frame: the software scene graph's stand-in for a live blur of a
// backdrop that stands still while the item shows (the settings window's barrier).
class BlurredSnapshot : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* sourceItem READ sourceItem WRITE setSourceItem NOTIFY sourceItemChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit BlurredSnapshot(QQuickItem* parent = nullptr);

    QQuickItem* sourceItem() const { return m_source; }
    void setSourceItem(QQuickItem* item);
    double radius() const { return m_radius; }
    void setRadius(double radius);
    bool ready() const { return !m_image.isNull(); }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void sourceItemChanged();
    void radiusChanged();
    void readyChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void take();
    QPointer<QQuickItem> m_source;
    double m_radius = 16;
    QImage m_image;
    bool m_pending = false;
    quint64 m_generation = 0;
};

}  // namespace sorvane
