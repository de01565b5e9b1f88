/*
 * Lays out a field of particles over an item, moves it with a frame ticker and draws it through
 * the scene graph. Changes to the settings, the custom theme or the size end in relayout, which
 * sets the particles out and lets updateRunning start or stop the ticker. A tick that moves the
 * field asks for a repaint, and updatePaintNode turns the particles into nodes. It draws in one of
 * two ways: a triangle mesh rebuilt at each repaint, or a pool of sprites whose textures last
 * until the look changes. A change to a shape therefore belongs in both.
 */
#include "particle_overlay_item.h"

#include "core/appearance/background_service.h"
#include "core/appearance/theme_service.h"

#include <QFile>
#include <QImageReader>
#include <QJSValue>
#include <QPainter>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGTransformNode>
#include <QMatrix4x4>
#include <QSGRendererInterface>
#include <QSGVertexColorMaterial>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace sorvane {

using particles::Effect;
using particles::Particle;

namespace {

// Blends from a (t = 0) to b (t = 1) channel by channel. The result is opaque whatever alpha the
// inputs carry; transparency is applied later, per particle.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), 1.0f);
}
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}
double clamp(double v, double lo, double hi) { return std::clamp(v, lo, hi); }

const QColor kPaleBlue = QColor::fromRgba(0xFFB0E0E6);
const QColor kCodeGreen = QColor::fromRgba(0xFF00FF66);

// The colours and sizes of each drawn shape, shared by the painter and the tessellation.
struct Palette {
    QColor rain, starCore, codeTail, primary;
    explicit Palette(const QColor& p)
        : rain(mix(kPaleBlue, p, 0.2)), starCore(mix(Qt::white, p, 0.4)), codeTail(mix(p, kCodeGreen, 0.7)), primary(p) {}
};
// The phase makes a star twinkle between 0.2 and 0.85: a phase of 0 gives 0.2 + 0.65 * 0.5 =
// 0.525.
double starAlpha(const Particle& p) { return clamp(0.2 + 0.65 * (std::sin(p.phase) + 1) / 2, 0.1, 0.95); }

// Coloured triangles for the scene graph: one vertex-colour node for every particle.
class Mesh {
public:
    std::vector<QSGGeometry::ColoredPoint2D> v;
    // Three indices to a triangle, counted from the start of v, so shapes can be appended one
    // after another and still go out in a single draw.
    std::vector<quint32> idx;

    // The vertex colour material expects premultiplied colours, so the channels are multiplied by
    // alpha here: white at 0.5 is stored as 127 in all four bytes. Returns the new vertex's index
    // for building triangles.
    quint32 vertex(double x, double y, const QColor& c, double alpha) {
        const double a = clamp(alpha, 0, 1);
        QSGGeometry::ColoredPoint2D p;
        p.set(float(x), float(y), uchar(c.red() * a), uchar(c.green() * a), uchar(c.blue() * a), uchar(255 * a));
        v.push_back(p);
        return quint32(v.size() - 1);
    }
    // The corners must follow the outline in order, since the quad is split along the a to c
    // diagonal; crossed corners would leave a gap and an overlap.
    void quad(quint32 a, quint32 b, quint32 c, quint32 d) { idx.insert(idx.end(), {a, b, c, a, c, d}); }
    void rect(double x, double y, double w, double h, const QColor& c, double alpha) {
        const quint32 a = vertex(x, y, c, alpha), b = vertex(x + w, y, c, alpha), cc = vertex(x + w, y + h, c, alpha),
                      d = vertex(x, y + h, c, alpha);
        quad(a, b, cc, d);
    }
    // A solid disc whose edge fades over one pixel (the anti-aliasing a painter would give), or, with
    // `soft`, a glow fading from the centre to `r`.
    void disc(double cx, double cy, double r, const QColor& c, double alpha, bool soft = false) {
        const int n = r > 6 ? 20 : 12;
        const quint32 centre = vertex(cx, cy, c, alpha);
        const quint32 first = quint32(v.size());
        // A solid disc of radius 3 is full up to 2.5 and fades to nothing at 3.5; the max keeps
        // the inner radius from going negative below 0.5. A soft one of radius 10 drops to 55 % of
        // its alpha at 4.5 and to zero at 10.
        const double inner = soft ? r * 0.45 : std::max(r - 0.5, 0.0), outer = soft ? r : r + 0.5;
        const double innerAlpha = soft ? alpha * 0.55 : alpha;
        for (int k = 0; k < n; ++k) {
            const double t = 2 * M_PI * k / n, cs = std::cos(t), sn = std::sin(t);
            // Vertices go in as inner and outer pairs, inner at first + 2k and outer right after
            // it; the index loop below relies on that order.
            vertex(cx + inner * cs, cy + inner * sn, c, innerAlpha);
            vertex(cx + outer * cs, cy + outer * sn, c, 0);
        }
        for (int k = 0; k < n; ++k) {
            // The modulo closes the circle: with 12 sides, the last step joins pair 11 back to
            // pair 0.
            const quint32 i0 = first + 2 * quint32(k), i1 = first + 2 * quint32((k + 1) % n);
            idx.insert(idx.end(), {centre, i0, i1});
            quad(i0, i1, i1 + 1, i0 + 1);
        }
    }
    // An elliptical band built from 16 inner and outer vertex pairs, half the width on either side
    // of the radii. Its edges are hard, with no fading rim as the disc has.
    void ring(double cx, double cy, double rx, double ry, double width, const QColor& c, double alpha) {
        const int n = 16;
        const quint32 first = quint32(v.size());
        for (int k = 0; k < n; ++k) {
            const double t = 2 * M_PI * k / n, cs = std::cos(t), sn = std::sin(t);
            vertex(cx + (rx - width / 2) * cs, cy + (ry - width / 2) * sn, c, alpha);
            vertex(cx + (rx + width / 2) * cs, cy + (ry + width / 2) * sn, c, alpha);
        }
        for (int k = 0; k < n; ++k) {
            const quint32 i0 = first + 2 * quint32(k), i1 = first + 2 * quint32((k + 1) % n);
            quad(i0, i1, i1 + 1, i0 + 1);
        }
    }
    void line(double x0, double y0, double x1, double y1, double width, const QColor& c, double alpha) {
        const double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
        // A line without length has no direction, and the divisions below would be by zero.
        if (len <= 0) return;
        // Round caps: extended by half the width along the line.
        const double ux = dx / len * width / 2, uy = dy / len * width / 2, nx = -uy, ny = ux;
        // The four corners lie half a width to either side of the lengthened line, listed around
        // the outline as quad needs.
        const quint32 a = vertex(x0 - ux + nx, y0 - uy + ny, c, alpha), b = vertex(x1 + ux + nx, y1 + uy + ny, c, alpha),
                      cc = vertex(x1 + ux - nx, y1 + uy - ny, c, alpha), d = vertex(x0 - ux - nx, y0 - uy - ny, c, alpha);
        quad(a, b, cc, d);
    }
};

// Appends the shapes of the current effect to one mesh. Index order is drawing order, so what is
// added later covers what came before. The user's picture is not handled here: updatePaintNode
// sends it to the sprites.
void tessellate(Mesh& m, const particles::ParticleField& f, const Palette& pal, double customSize) {
    switch (f.effect()) {
    case Effect::rain:
        for (const Particle& p : f.particles())
            m.line(p.x, p.y, p.x + 16 * p.speed * 0.16, p.y + 16 * p.speed, 1.3, pal.rain, clamp(0.7 * p.opacity, 0.1, 0.85));
        for (const particles::Splash& s : f.splashes()) {
            // A splash widens and fades with age: at 0.5 the radius is 6.5, the ring's half axes
            // are 7.15 and 2.6, and its alpha is 0.225.
            const double r = 9 * s.age + 2;
            m.ring(s.x, s.y, r * 1.1, r * 0.4, 1.0, Qt::white, 0.45 * (1 - s.age));
        }
        break;
    case Effect::snow:
        for (const Particle& p : f.particles()) m.disc(p.x, p.y, p.size, Qt::white, clamp(0.85 * p.opacity, 0.2, 0.95));
        break;
    case Effect::stars:
        for (const Particle& p : f.particles()) {
            const double a = starAlpha(p);
            // The blurred glow (sigma 4) reaches about two sigmas past its disc.
            m.disc(p.x, p.y, 1.8 * p.size + 8, pal.primary, 0.3 * a, true);
            // Added after the glow so that the core lies on top of it.
            m.disc(p.x, p.y, 0.9 * p.size, pal.starCore, a);
        }
        break;
    case Effect::matrix:
        for (const Particle& p : f.particles())
            for (int j = 0; j < 5; ++j) {
                // Cells above the item's top edge are left out: with the head at y = 25, those at
                // 25, 15 and 5 are drawn and the one at -5 is not.
                if (p.y - 10 * j < 0) continue;
                // The tail fades upwards by a fifth per cell, so a fully opaque particle would run
                // 1, 0.8, 0.6, 0.4, 0.2, with the clamp lowering the head to 0.9.
                m.rect(p.x, p.y - 10 * j, 3, 7, j == 0 ? QColor(Qt::white) : pal.codeTail,
                       clamp((1 - j / 5.0) * p.opacity, 0.1, 0.9));
            }
        break;
    case Effect::custom:
        // The setting gives a radius of a third of its value, so 12 draws a disc of radius 4; the
        // sprite's disc uses the same rule.
        for (const Particle& p : f.particles()) m.disc(p.x, p.y, customSize / 3, pal.primary, clamp(p.opacity, 0.1, 0.9));
        break;
    case Effect::none:
    case Effect::unknown:
        break;
    }
}

// Holds the geometry and material as members and does not hand their ownership to the base node,
// which would otherwise delete them a second time.
class ParticleMeshNode : public QSGGeometryNode {
public:
    // 32-bit indices, because a dense field outgrows 16-bit ones: a 12-sided disc takes 25
    // vertices, so 65536 would be used up after 2621 discs.
    ParticleMeshNode() : m_geometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0, QSGGeometry::UnsignedIntType) {
        // The shapes are separate triangles; the geometry's default mode is a strip, which would
        // join them to one another.
        m_geometry.setDrawingMode(QSGGeometry::DrawTriangles);
        setGeometry(&m_geometry);
        setMaterial(&m_material);
    }
    // Replaces the whole geometry. The allocation comes first because it may move the buffers the
    // copies write to, and without the dirty mark the renderer could go on drawing the old
    // vertices.
    void setMesh(const Mesh& mesh) {
        m_geometry.allocate(int(mesh.v.size()), int(mesh.idx.size()));
        std::copy(mesh.v.begin(), mesh.v.end(), m_geometry.vertexDataAsColoredPoint2D());
        std::copy(mesh.idx.begin(), mesh.idx.end(), m_geometry.indexDataAsUInt());
        markDirty(DirtyGeometry);
    }

private:
    QSGGeometry m_geometry;
    QSGVertexColorMaterial m_material;
};

// Each particle as a small sprite of its own (a picture drawn once, moved by a transform and faded by an
// opacity node), for the software scene graph and for the user's picture. The software renderer redraws
// only the areas of nodes that moved, so a frame costs the particles' own few pixels instead of the whole
// window under one full-size picture; the user's picture is one texture shared by every sprite.
class SpriteFieldNode : public QSGNode {
public:
    // What the textures are painted from. The defaulted comparison covers each field, so a value
    // added here also makes sync rebuild the textures when it changes.
    struct Look {
        Effect effect = Effect::none;
        QRgb primary = 0;
        double customSize = 0;
        qint64 picture = 0;
        qreal dpr = 1;
        bool operator==(const Look&) const = default;
    };

    // Done here because members are destroyed before the base node deletes its children: the
    // textures would be gone while image nodes still pointed to them.
    ~SpriteFieldNode() override { clear(); }

    void sync(QQuickWindow* window, const particles::ParticleField& f, const Look& look, const Palette& pal,
              const QImage& picture) {
        // A new node's look has the effect none, which updatePaintNode does not pass on, so the
        // first sync makes the textures and the two parent nodes that makeSprite needs.
        if (!(look == m_look)) {
            clear();
            m_look = look;
            makeTextures(window, pal, picture);
        }
        const auto& particles = f.particles();
        // Deleting the transform takes it out of its parent and deletes the opacity and image
        // nodes below it; the shared texture stays.
        while (m_sprites.size() > particles.size()) {
            delete m_sprites.back().transform;
            m_sprites.pop_back();
        }
        while (m_sprites.size() < particles.size()) m_sprites.push_back(makeSprite(window, m_particleParent, {m_first, m_second}));
        for (size_t i = 0; i < particles.size(); ++i) placeParticle(m_sprites[i], particles[i]);
        if (look.effect == Effect::rain) {
            const auto& splashes = f.splashes();
            while (m_splashes.size() < splashes.size()) m_splashes.push_back(makeSprite(window, m_splashParent, {m_ring, nullptr}));
            // The splash pool grows to the highest number seen and does not shrink while the look
            // stays the same. Sprites beyond the current splashes are hidden by zero opacity and
            // used again later.
            for (size_t i = 0; i < m_splashes.size(); ++i) {
                Sprite& s = m_splashes[i];
                if (i >= splashes.size()) {
                    setOpacity(s, 0);
                    continue;
                }
                const particles::Splash& splash = splashes[i];
                const double r = 9 * splash.age + 2;
                QMatrix4x4 m;
                m.translate(float(splash.x), float(splash.y));
                // The ring texture is painted for radius 1, so the scale is the radius itself,
                // from 2 at age 0 to 11 at age 1.
                m.scale(float(r));
                setMatrix(s, m);
                setOpacity(s, 0.45 * (1 - splash.age));
            }
        }
    }

private:
    struct Sprite {
        // The scene graph tree owns these nodes; the sprite only remembers them for later changes,
        // so the pointers are void once the transform has been deleted.
        QSGTransformNode* transform = nullptr;
        QSGOpacityNode* opacity = nullptr;
        QSGImageNode* first = nullptr;
        QSGImageNode* second = nullptr;
        double size = -1;  // the particle size the rectangles were made for
    };
    struct Texture {
        std::unique_ptr<QSGTexture> texture;
        QRectF rect;  // in item units around the particle, at size 1 where the shape scales
    };

    // Setting a matrix marks the node dirty even when nothing differs, so the comparison keeps
    // sprites that stand still from being redrawn.
    static void setMatrix(Sprite& s, const QMatrix4x4& m) {
        if (s.transform->matrix() != m) s.transform->setMatrix(m);
    }
    static void setOpacity(Sprite& s, double opacity) {
        const qreal o = std::clamp(opacity, 0.0, 1.0);
        // One is added to both sides because qFuzzyCompare is relative and does not work when a
        // value is zero, which a hidden splash has.
        if (!qFuzzyCompare(s.opacity->opacity() + 1, o + 1)) s.opacity->setOpacity(o);
    }

    // Builds one transform, an opacity node under it and up to two images under that, so one
    // matrix and one opacity serve both images. A missing texture gives no image node and leaves
    // the pointer null.
    Sprite makeSprite(QQuickWindow* window, QSGNode* parent, std::pair<Texture*, Texture*> textures) {
        Sprite s;
        s.transform = new QSGTransformNode;
        s.opacity = new QSGOpacityNode;
        s.transform->appendChildNode(s.opacity);
        auto image = [&](Texture* t) -> QSGImageNode* {
            if (!t || !t->texture) return nullptr;
            QSGImageNode* node = window->createImageNode();
            node->setTexture(t->texture.get());
            // One texture serves the whole pool; if an image node owned it, removing one sprite
            // would destroy it for the rest.
            node->setOwnsTexture(false);
            node->setFiltering(QSGTexture::Linear);
            node->setRect(t->rect);
            s.opacity->appendChildNode(node);
            return node;
        };
        s.first = image(textures.first);
        // Appended after the first image, so a star's core is drawn over its glow.
        s.second = image(textures.second);
        parent->appendChildNode(s.transform);
        return s;
    }

    // Turns a particle into a matrix and an opacity for the look in m_look. The textures are
    // painted around (0, 0), so scaling or turning the shape leaves the particle's position alone.
    void placeParticle(Sprite& s, const Particle& p) {
        QMatrix4x4 m;
        // The translation comes first because each further call on the matrix applies to the shape
        // before it is moved; in the other order the position would be scaled too.
        m.translate(float(p.x), float(p.y));
        double opacity = 1;
        switch (m_look.effect) {
        case Effect::rain:
            // The drop's length is proportional to its speed, so a speed of 2 makes 32 of the
            // texture's 16 units; the stroke widens with it.
            m.scale(float(p.speed));
            opacity = clamp(0.7 * p.opacity, 0.1, 0.85);
            break;
        case Effect::snow:
            m.scale(float(p.size));
            opacity = clamp(0.85 * p.opacity, 0.2, 0.95);
            break;
        case Effect::stars:
            // The glow reaches 1.8 × size + 8, the core 0.9 × size: two scales, set when the size changes.
            if (s.size != p.size && s.first && s.second) {
                // A size of 2 gives a glow reaching 11.6 and a core reaching 1.8. No single matrix
                // scale fits both, so the rectangles change and the matrix only moves the star.
                const double reach = 1.8 * p.size + 8, core = 0.9 * p.size;
                s.first->setRect(QRectF(-reach, -reach, 2 * reach, 2 * reach));
                s.second->setRect(QRectF(-core, -core, 2 * core, 2 * core));
                s.size = p.size;
            }
            opacity = starAlpha(p);
            break;
        case Effect::matrix:
            // The fade from cell to cell is already painted into the texture, so only the
            // particle's own opacity is left to apply.
            opacity = p.opacity;
            break;
        case Effect::custom:
            if (m_hasPicture) {
                // The rotation is kept in radians and the matrix wants degrees. The picture's
                // rectangle is centred on the origin, so it turns about its middle.
                if (p.rotation != 0) m.rotate(float(p.rotation * 180 / M_PI), 0, 0, 1);
                opacity = clamp(p.opacity, 0.1, 1.0);
            } else {
                opacity = clamp(p.opacity, 0.1, 0.9);
            }
            break;
        case Effect::none:
        case Effect::unknown:
            opacity = 0;
            break;
        }
        setMatrix(s, m);
        setOpacity(s, opacity);
    }

    // A shape painted once into a picture `scale` times its size in device pixels, so that scaling it
    // down to a particle stays smooth.
    static Texture paintedTexture(QQuickWindow* window, const QRectF& rect, qreal pixelsPerUnit,
                                  const std::function<void(QPainter&)>& paint) {
        // Rounded up and at least one pixel each way, so a tiny shape still gets a valid image:
        // 4.6 by 18.3 units at 3 pixels per unit become 14 by 55.
        const QSize size(std::max(1, qCeil(rect.width() * pixelsPerUnit)), std::max(1, qCeil(rect.height() * pixelsPerUnit)));
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter g(&image);
        g.setRenderHint(QPainter::Antialiasing);
        // Uses the rounded size and not pixelsPerUnit, so that the rectangle fills the image
        // exactly and the sprite's rectangle shows it undistorted: 14 / 4.6 across in the example
        // above.
        g.scale(size.width() / rect.width(), size.height() / rect.height());
        // Moves the rectangle's corner to pixel (0, 0), which lets the callbacks draw in particle
        // coordinates, negative ones included.
        g.translate(-rect.topLeft());
        paint(g);
        g.end();
        return {std::unique_ptr<QSGTexture>(window->createTextureFromImage(image)), rect};
    }

    // Expects a node just emptied by clear, as sync does it. An effect fills only the textures it
    // uses; the rest stay empty, and makeSprite skips them.
    void makeTextures(QQuickWindow* window, const Palette& pal, const QImage& picture) {
        m_particleParent = new QSGNode;
        m_splashParent = new QSGNode;
        appendChildNode(m_particleParent);
        // Appended after the particles' parent, so splashes are drawn over the drops no matter
        // when their sprites are made.
        appendChildNode(m_splashParent);
        const qreal dpr = m_look.dpr;
        m_hasPicture = false;
        switch (m_look.effect) {
        case Effect::rain: {
            // The drop at speed 1, from (0, 0) to (2.56, 16), round caps of width 1.3.
            m_firstTexture = paintedTexture(window, QRectF(-1, -1, 4.6, 18.3), 3 * dpr, [&](QPainter& g) {
                g.setPen(QPen(pal.rain, 1.3, Qt::SolidLine, Qt::RoundCap));
                g.drawLine(QPointF(0, 0), QPointF(16 * 0.16, 16));
            });
            // The splash at radius 1: 2.2 by 0.8, a stroke of 1 that the scale would widen is thinned.
            m_ringTexture = paintedTexture(window, QRectF(-1.5, -0.8, 3, 1.6), 12 * dpr, [&](QPainter& g) {
                // The pen grows with the sprite's scale: 0.12 becomes 0.24 at radius 2 and 1.32 at
                // radius 11.
                g.setPen(QPen(Qt::white, 0.12));
                g.setBrush(Qt::NoBrush);
                g.drawEllipse(QPointF(0, 0), 1.1, 0.4);
            });
            break;
        }
        case Effect::snow:
            // The rectangle leaves a quarter unit around the disc of radius 1, so that its
            // smoothed edge is not cut off.
            m_firstTexture = paintedTexture(window, QRectF(-1.25, -1.25, 2.5, 2.5), 10 * dpr, [&](QPainter& g) {
                g.setPen(Qt::NoPen);
                g.setBrush(Qt::white);
                g.drawEllipse(QPointF(0, 0), 1.0, 1.0);
            });
            break;
        case Effect::stars:
            m_firstTexture = paintedTexture(window, QRectF(-1, -1, 2, 2), 32 * dpr, [&](QPainter& g) {
                // The stops match the mesh's soft disc: 55 % of the alpha at 0.45 of the radius,
                // then nothing at the rim. Change them together or the two ways of drawing will
                // differ.
                QRadialGradient glow(QPointF(0, 0), 1);
                glow.setColorAt(0, withAlpha(pal.primary, 0.3));
                glow.setColorAt(0.45, withAlpha(pal.primary, 0.3 * 0.55));
                glow.setColorAt(1, withAlpha(pal.primary, 0));
                g.setPen(Qt::NoPen);
                g.setBrush(glow);
                g.drawEllipse(QPointF(0, 0), 1.0, 1.0);
            });
            m_secondTexture = paintedTexture(window, QRectF(-1, -1, 2, 2), 8 * dpr, [&](QPainter& g) {
                g.setPen(Qt::NoPen);
                g.setBrush(pal.starCore);
                g.drawEllipse(QPointF(0, 0), 1.0, 1.0);
            });
            break;
        case Effect::matrix:
            // The column of five cells, the head at the bottom, each cell fainter upwards.
            m_firstTexture = paintedTexture(window, QRectF(0, -40, 3, 47), dpr, [&](QPainter& g) {
                g.setRenderHint(QPainter::Antialiasing, false);
                for (int j = 0; j < 5; ++j)
                    g.fillRect(QRectF(0, -10 * j, 3, 7), withAlpha(j == 0 ? QColor(Qt::white) : pal.codeTail, 1 - j / 5.0));
            });
            break;
        case Effect::custom:
            if (!picture.isNull()) {
                // Scaled once to the drawn size: a large picture is not filtered down for every particle.
                const double side = m_look.customSize;
                const int px = std::max(1, qCeil(side * dpr));
                // Stretched to a square whatever the picture's proportions, since a particle has a
                // single size: 20 at a pixel ratio of 1.5 is 30 by 30 pixels.
                const QImage scaled = picture.scaled(px, px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                m_firstTexture = {std::unique_ptr<QSGTexture>(window->createTextureFromImage(scaled)),
                                  QRectF(-side / 2, -side / 2, side, side)};
                // Tells placeParticle to apply the rotation and to allow full opacity; a plain
                // disc gets neither.
                m_hasPicture = true;
            } else {
                const double r = m_look.customSize / 3;
                m_firstTexture = paintedTexture(window, QRectF(-r - 0.5, -r - 0.5, 2 * r + 1, 2 * r + 1), 2 * dpr, [&](QPainter& g) {
                    g.setPen(Qt::NoPen);
                    g.setBrush(pal.primary);
                    g.drawEllipse(QPointF(0, 0), r, r);
                });
            }
            break;
        case Effect::none:
        case Effect::unknown:
            break;
        }
        m_first = &m_firstTexture;
        // Null unless the effect painted a second texture, so its sprites get one image. The
        // pointers are to members and stay valid for the life of the node.
        m_second = m_secondTexture.texture ? &m_secondTexture : nullptr;
        m_ring = &m_ringTexture;
    }

    void clear() {
        // The sprites go before the textures they draw.
        while (QSGNode* child = firstChild()) {
            removeChildNode(child);
            delete child;
        }
        // The nodes behind these entries were deleted with their parents above, so the entries
        // must go too. After this the node can draw nothing until makeTextures has run again.
        m_sprites.clear();
        m_splashes.clear();
        m_particleParent = m_splashParent = nullptr;
        m_firstTexture = {};
        m_secondTexture = {};
        m_ringTexture = {};
    }

    Look m_look;
    bool m_hasPicture = false;
    QSGNode* m_particleParent = nullptr;
    QSGNode* m_splashParent = nullptr;
    Texture m_firstTexture, m_secondTexture, m_ringTexture;
    Texture *m_first = nullptr, *m_second = nullptr, *m_ring = nullptr;
    std::vector<Sprite> m_sprites;
    std::vector<Sprite> m_splashes;
};

}  // namespace

ParticleOverlayItem::ParticleOverlayItem(QQuickItem* parent) : QQuickItem(parent), m_ticker([this] { onFrame(); }) {
    // Without this flag the scene graph does not call updatePaintNode.
    setFlag(ItemHasContents, true);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    // The overlay covers other items, so it takes no part in input: presses and hovering go to
    // what lies below.
    setEnabled(false);
    BackgroundService& bg = BackgroundService::instance();
    connect(&bg, &BackgroundService::changed, this, &ParticleOverlayItem::relayout);
    connect(&bg, &BackgroundService::animationsFrozenChanged, this, &ParticleOverlayItem::updateRunning);
    // A theme change only recolours: with no relayout, the particles stay where they are.
    connect(&ThemeService::instance(), &ThemeService::changed, this, [this] {
        readPrimary();
        update();
    });
    readPrimary();
    // The item has no size yet, so this takes in the settings and the picture but lays out no
    // particles; geometryChange calls it again once there is a size.
    relayout();
}

void ParticleOverlayItem::setCustomTheme(const QVariant& theme) {
    QVariant value = theme;
    // A script object assigned from QML can arrive wrapped in a QJSValue, which must be unwrapped
    // before it converts to a map.
    if (value.canConvert<QJSValue>()) value = value.value<QJSValue>().toVariant();
    const QVariantMap map = value.toMap();
    // A null value and an empty map give the same m_theme, so the null state is compared as well;
    // otherwise going from one to the other would be missed.
    if (map == m_theme && value.isNull() == m_customTheme.isNull()) return;
    m_customTheme = value;
    m_theme = map;
    readPrimary();
    relayout();
    Q_EMIT customThemeChanged();
}

void ParticleOverlayItem::readPrimary() {
    const QVariant primary = m_theme.value(QStringLiteral("primaryColor"));
    if (primary.isValid()) {
        // The preview map carries colours as ARGB numbers or as colour texts.
        m_primary = primary.typeId() == QMetaType::QString || primary.typeId() == QMetaType::QColor
                        ? primary.value<QColor>()
                        : QColor::fromRgba(primary.toUInt());
    } else {
        m_primary = ThemeService::instance().primaryColor();
    }
}

// Looked up again at each frame, so a new speed applies from the next tick without a new layout.
double ParticleOverlayItem::speed() const {
    const QVariant s = m_theme.value(QStringLiteral("particleSpeed"));
    return s.isValid() ? s.toDouble() : BackgroundService::instance().particleSpeed();
}

ParticleOverlayItem::~ParticleOverlayItem() {
    // The watcher is a child and lives until the base destructor runs, when this class's members
    // are gone; its finished handler must not run by then. The worker itself holds only a copy of
    // the path.
    if (m_pictureLoad) m_pictureLoad->disconnect(this);
}

// Replaces the whole field, particles and effect included, so the layout has to be made again
// straight away.
void ParticleOverlayItem::setRandomSource(particles::RandomSource random) {
    m_field = particles::ParticleField(std::move(random));
    relayout();
}

// Gathers the effect, motion, size, density and picture, then lays the field out at the item's
// size. Safe to call repeatedly: the loader ignores a path it already holds or is reading, and
// layoutChanged is sent only for a new count or effect.
void ParticleOverlayItem::relayout() {
    const BackgroundService& bg = BackgroundService::instance();
    const bool themed = !m_theme.isEmpty();
    // A theme's own value wins where it names one; its picture path holds even when absent.
    auto text = [this](const char* key, const QString& fallback) {
        // An empty text counts as not given and falls back to the setting, while a number in the
        // theme holds even when it is 0.
        const QString v = m_theme.value(QLatin1String(key)).toString();
        return v.isEmpty() ? fallback : v;
    };
    auto number = [this](const char* key, double fallback) {
        const QVariant v = m_theme.value(QLatin1String(key));
        return v.isValid() ? v.toDouble() : fallback;
    };
    const QString effectId = text("particleEffect", bg.particleEffect());
    const Effect effect = particles::effectFromId(effectId);
    m_field.setMotion(particles::motionFromId(text("customParticleType", bg.customParticleType())));
    m_customSize = number("customParticleSize", bg.customParticleSize());
    const int density = int(number("particleDensity", bg.particleDensity()));
    const QString picturePath =
        themed ? m_theme.value(QStringLiteral("customParticleImagePath")).toString().trimmed() : bg.customParticleImagePathText();
    // The file is read only while the custom effect is chosen; under another effect a picture
    // already held is kept. An empty path drops it, and custom particles are then drawn as discs.
    if (effect == Effect::custom && !picturePath.isEmpty()) loadPicture(picturePath);
    else if (picturePath.isEmpty()) {
        m_picture = QImage();
        m_picturePath.clear();
    }
    const int before = particleCount();
    const QString beforeEffect = m_effectId;
    // Without an area the former layout and effect id are left as they are, so no change is
    // reported until the item has a size.
    if (width() > 0 && height() > 0) {
        m_field.layout(width(), height(), effect, particles::particleCount(density, width(), height()));
        m_effectId = effectId;
    }
    if (before != particleCount() || beforeEffect != m_effectId) Q_EMIT layoutChanged();
    updateRunning();
    update();
}

void ParticleOverlayItem::updateRunning() {
    const bool wasRunning = running();
    // Frozen, the ticker stops: ticks that would be skipped cost a frame each. A restart records its
    // first frame's time only, so the particles resume where they stood.
    const bool run = m_field.started() && isVisible() && window() && !BackgroundService::instance().animationsFrozen();
    if (run && !wasRunning) {
        // The timer counts from zero again, so the field's clock restarts with it; a time
        // remembered from the last run would lie ahead of the new ones. Both come before the
        // ticker starts, ready for its first frame.
        m_field.restartClock();
        m_clock.start();
    }
    m_ticker.setRunning(run);
    if (run != wasRunning) Q_EMIT runningChanged();
}

// A time source in m_time takes the place of the item's own timer, whose nanoseconds are turned
// into seconds.
void ParticleOverlayItem::onFrame() { frameAt(m_time ? m_time() : m_clock.nsecsElapsed() / 1e9); }

void ParticleOverlayItem::frameAt(double elapsedSeconds) {
    const BackgroundService& bg = BackgroundService::instance();
    // The field is given the time since the start and works out the step itself; a tick that
    // returns false costs no repaint and no signal.
    if (m_field.tick(elapsedSeconds, speed(), bg.animationsFrozen())) {
        ++m_moved;
        Q_EMIT moved();
        update();
    }
}

void ParticleOverlayItem::loadPicture(const QString& path) {
    if (path == m_picturePath && !m_picture.isNull()) return;
    // relayout runs at each settings change, so without this a slow read would be started afresh
    // every time.
    if (path == m_loadingPath) return;
    if (!QFile::exists(path)) return;  // the next layout tries again
    m_loadingPath = path;
    if (m_pictureLoad) {
        // A load of an older path: its result is dropped.
        m_pictureLoad->disconnect(this);
        m_pictureLoad->deleteLater();
    }
    m_pictureLoad = new QFutureWatcher<QImage>(this);
    connect(m_pictureLoad, &QFutureWatcher<QImage>::finished, this, [this, path, watcher = m_pictureLoad] {
        const QImage image = watcher->result();
        watcher->deleteLater();
        // Cleared only if it is still this watcher, since a later load may have put its own there.
        if (m_pictureLoad == watcher) m_pictureLoad = nullptr;
        // Cleared before the result is looked at, so that a failed path can be tried again at a
        // later layout.
        m_loadingPath.clear();
        // A file that cannot be decoded leaves the former picture in use.
        if (image.isNull()) return;
        // The new image has another cache key, which changes the look and makes the sprites
        // rebuild their texture at the next repaint.
        m_picture = image;
        m_picturePath = path;
        update();
    });
    // Runs on a pool thread and captures only the path, so it touches nothing of the item; the
    // image comes back through the watcher on the item's thread. Only the first frame of an
    // animated file is read.
    m_pictureLoad->setFuture(QtConcurrent::run([path] {
        QImageReader reader(path);
        QImage first = reader.read();
        if (first.isNull())
            qDebug().noquote() << "[ParticleOverlay] Error decoding custom particle image: " + reader.errorString();
        return first.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }));
}

void ParticleOverlayItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Particles are placed in the item's own coordinates, so moving it needs no new layout.
    if (newGeometry.size() != oldGeometry.size()) relayout();
}

void ParticleOverlayItem::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    // Both the window and the visibility are conditions for running, and either may change without
    // a layout.
    if (change == ItemSceneChange || change == ItemVisibleHasChanged) updateRunning();
}

// Called while the scene graph synchronises, with the GUI thread held if rendering has its own, so
// the field and picture can be read directly. The node returned replaces the old one, which is why
// a node no longer wanted is deleted here.
QSGNode* ParticleOverlayItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    const bool drawsNothing = m_field.particles().empty() || m_field.effect() == Effect::none ||
                              m_field.effect() == Effect::unknown || width() <= 0 || height() <= 0;
    if (drawsNothing) {
        delete old;
        return nullptr;
    }
    const bool software = window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    // While the user's picture is still loading this is false, and a hardware renderer draws mesh
    // discs in the meantime.
    const bool picture = m_field.effect() == Effect::custom && !m_picture.isNull();
    if (software || picture) {
        // The software renderer draws no custom geometry, and a picture needs a texture: a sprite per
        // particle, each redrawn where it moved.
        auto* node = dynamic_cast<SpriteFieldNode*>(old);
        // The cast also fails when the last repaint used the mesh, so switching between the two
        // ways of drawing discards the other's node.
        if (!node) {
            delete old;
            node = new SpriteFieldNode;
        }
        SpriteFieldNode::Look look;
        look.effect = m_field.effect();
        look.primary = m_primary.rgba();
        look.customSize = m_customSize;
        // Zero when no picture is drawn, so a picture held under another effect has no influence
        // on the textures.
        look.picture = picture ? m_picture.cacheKey() : 0;
        // On a screen with another pixel ratio the look differs, and the textures are painted
        // again at its resolution.
        look.dpr = window()->effectiveDevicePixelRatio();
        node->sync(window(), m_field, look, Palette(m_primary), picture ? m_picture : QImage());
        return node;
    }
    auto* node = dynamic_cast<ParticleMeshNode*>(old);
    if (!node) {
        delete old;
        node = new ParticleMeshNode;
    }
    Mesh mesh;
    tessellate(mesh, m_field, Palette(m_primary), m_customSize);
    node->setMesh(mesh);
    return node;
}

}  // namespace sorvane
