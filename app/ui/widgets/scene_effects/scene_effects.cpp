/*
 * Draws glows, blurred shadows and rounded pictures on the CPU, and blurs snapshots of other
 * items. The geometry is worked out twice: SceneEffects packs sizes and colours into a
 * slash-separated address and reports the outset and borders, then effectPicture() parses the
 * address and the drawing functions derive the borders again, so both sides must change together.
 * An address reaches effectPicture() through the image provider or through SoftNinePatch, which
 * keeps the results in a shared table and stretches them over the item. BlurredSnapshot uses no
 * addresses and shares only blurInPlace() with the rest.
 */
#include "scene_effects.h"

#include "ui/shell/scene_backend.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sorvane {

namespace scene_effects {

namespace {

// Image.fillMode's values.
constexpr int kPreserveAspectFit = 1;
// roundedPicture() treats every mode other than these two, tiling included, as a plain stretch.
constexpr int kPreserveAspectCrop = 2;

// Equal or reversed edges become a hard step at edge1, which avoids a division by zero:
// glowImage() passes a ramp of 0 when both the glow and the corner radius are 0.
double smoothstep(double edge0, double edge1, double x) {
    if (edge1 <= edge0) return x >= edge1 ? 1.0 : 0.0;
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Equal edges occur at full spread, where glowImage() passes 0.5 for both; the result is then a
// hard step.
double linearstep(double edge0, double edge1, double x) {
    if (edge1 <= edge0) return x >= edge1 ? 1.0 : 0.0;
    return std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
}

// The distance of pixel `i` from the nearer edge of a side of `length` pixels; on a nine-patch side
// (exact 0) the middle pixel stands for the stretched middle, far from both edges.
std::vector<double> edgeDistances(int exact, int border) {
    // Distances are taken at pixel centres, hence the halves. An exact side of 4 gives 0.5, 1.5,
    // 1.5, 0.5; a nine-patch side with border 2 gives 0.5, 1.5, 1e9, 1.5, 0.5.
    std::vector<double> out;
    if (exact > 0) {
        out.resize(std::size_t(exact));
        for (int i = 0; i < exact; ++i) out[std::size_t(i)] = std::min(i + 0.5, exact - i - 0.5);
        return out;
    }
    out.resize(std::size_t(2 * border + 1));
    for (int i = 0; i < 2 * border + 1; ++i)
        out[std::size_t(i)] = i < border ? i + 0.5 : i > border ? 2 * border + 1 - i - 0.5 : 1e9;
    return out;
}

// One box pass of `radius` along rows (step 1) or columns, over premultiplied ARGB; outside is clear.
void boxPass(QImage& image, int radius, bool horizontal) {
    // Keeps a running sum over a window of 2 * radius + 1 pixels, so the cost per pixel does not
    // grow with the radius. The image must have 32-bit pixels, because the scan lines are cast to
    // QRgb.
    const int w = image.width(), h = image.height();
    const int lines = horizontal ? h : w, length = horizontal ? w : h;
    const int span = 2 * radius + 1;
    std::vector<quint32> line(static_cast<std::size_t>(length), 0u);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> QRgb& {
            return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l))[i] : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
        };
        // The line is copied first because the results overwrite it in place, while the window
        // still has to subtract the old values behind it.
        for (int i = 0; i < length; ++i) line[std::size_t(i)] = at(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            // Pixels beyond the ends add nothing, yet the sum is still divided by the full span,
            // so the picture fades at its edges.
            if (i < 0 || i >= length) return;
            const quint32 p = line[std::size_t(i)];
            sum[0] += sign * int(qAlpha(p));
            sum[1] += sign * int(qRed(p));
            sum[2] += sign * int(qGreen(p));
            sum[3] += sign * int(qBlue(p));
        };
        for (int i = -radius; i <= radius; ++i) add(i, 1);
        for (int i = 0; i < length; ++i) {
            // Adding span / 2 rounds to nearest. With radius 1, a lone pixel of alpha 255 becomes
            // three of 85.
            at(i) = qRgba((sum[1] + span / 2) / span, (sum[2] + span / 2) / span, (sum[3] + span / 2) / span,
                          (sum[0] + span / 2) / span);
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

}  // namespace

QImage glowImage(double glowRadius, double spread, double cornerRadius, const QColor& color, int exactWidth, int exactHeight) {
    // The falloff is the product of one value per axis, each rising from 0 at the edge to 1 at
    // `ramp` pixels inside. With glow 10, spread 0.5 and corner 4 the ramp is 0.25 * 10 + 8 =
    // 10.5, the border 11, and a nine-patch side 23 pixels.
    const double g = std::max(0.0, glowRadius);
    const double inverse = 1.0 - std::clamp(spread, 0.0, 1.0);
    const double ramp = inverse * inverse * g + 2.0 * std::max(0.0, cornerRadius);
    const int border = std::max(1, int(std::ceil(ramp)));
    const std::vector<double> xs = edgeDistances(exactWidth, border), ys = edgeDistances(exactHeight, border);
    // Spread narrows the band in which the product still fades: 0.5 gives 0.25 to 0.75, so
    // anything above 0.75 is already full strength.
    const double half = std::clamp(spread, 0.0, 1.0) / 2.0;
    QImage image(int(xs.size()), int(ys.size()), QImage::Format_ARGB32_Premultiplied);
    const QRgb base = color.rgba();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double ay = smoothstep(0.0, ramp, ys[std::size_t(y)]);
        for (int x = 0; x < image.width(); ++x) {
            const double m = linearstep(half, 1.0 - half, smoothstep(0.0, ramp, xs[std::size_t(x)]) * ay);
            // The colour's own alpha scales the glow, and the channels below are multiplied by the
            // result because the format is premultiplied.
            const double a = qAlpha(base) / 255.0 * m * m;
            row[x] = qRgba(int(std::lround(qRed(base) * a)), int(std::lround(qGreen(base) * a)),
                           int(std::lround(qBlue(base) * a)), int(std::lround(255 * a)));
        }
    }
    return image;
}

QImage shadowImage(double radius, double cornerRadius, const QColor& color, int exactWidth, int exactHeight) {
    // The rectangle is inset by `pad` so that the blur has room to spread. With radius 8 and
    // corner 6, pad is 8, middle 15, the nine-patch rectangle 31 and the image 47 pixels wide:
    // borders of 23 around one stretchable pixel.
    const int pad = std::max(1, int(std::ceil(radius)));
    const int middle = int(std::ceil(std::max(0.0, cornerRadius))) + pad + 1;
    const int rectW = exactWidth > 0 ? exactWidth : 2 * middle + 1;
    const int rectH = exactHeight > 0 ? exactHeight : 2 * middle + 1;
    QImage image(rectW + 2 * pad, rectH + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before blurInPlace() writes to the image's scan lines.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // Short exact sides can be less than two corner radii long, so the radius is held to half
        // the shorter side.
        const double r = std::min({std::max(0.0, cornerRadius), rectW / 2.0, rectH / 2.0});
        painter.drawRoundedRect(QRectF(pad, pad, rectW, rectH), r, r);
    }
    // The drop shadow's gaussian (deviation (radius + 1) / 3.3333) as three boxes.
    const double sigma = (radius + 1.0) / 3.3333;
    // Three boxes of radius r have a variance of 3 * ((2r + 1)^2 - 1) / 12; this solves for r. A
    // shadow radius of 8 gives a deviation of about 2.7 and r = 2.25, rounded to 2, so the three
    // passes reach 6 pixels, inside the pad of 8.
    blurInPlace(image, std::max(1, int(std::lround((std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) - 1.0) / 2.0))));
    return image;
}

void blurInPlace(QImage& image, int radius) {
    // A radius below 1 leaves the image as it is, in whatever format it came.
    if (radius < 1 || image.isNull()) return;
    // boxPass() needs this layout, and averaging premultiplied values keeps the colour of clear
    // pixels from bleeding into their neighbours.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int pass = 0; pass < 3; ++pass) {
        // A square box splits into a row pass and a column pass, which costs far less than summing
        // the whole square for each pixel.
        boxPass(image, radius, true);
        boxPass(image, radius, false);
    }
}

QImage roundedPicture(const QString& path, const QSize& size, double radius, int fillMode) {
    QImageReader reader(path);
    // Asks for the size without decoding the pixels. A file that cannot be read, or a format that
    // does not report its size, ends in a null image.
    const QSize native = reader.size();
    if (!native.isValid()) return {};
    // An Image without a source size asks for no particular size, and the picture then keeps its
    // own.
    const QSize target = size.isValid() && !size.isEmpty() ? size : native;
    QSizeF drawn = native;
    // For a 400x200 file and a 100x100 target, cropping draws at 200x100 and fitting at 100x50.
    if (fillMode == kPreserveAspectCrop) drawn = QSizeF(native).scaled(target, Qt::KeepAspectRatioByExpanding);
    else if (fillMode == kPreserveAspectFit) drawn = QSizeF(native).scaled(target, Qt::KeepAspectRatio);
    else drawn = target;
    // Fitting a very long, thin picture can round one side to 0, which would leave nothing to
    // decode.
    const QSize decoded = drawn.toSize().expandedTo(QSize(1, 1));
    // Decoded at the size it shows: a JPEG decodes straight to it.
    if (decoded.width() < native.width() || decoded.height() < native.height()) reader.setScaledSize(decoded);
    QImage picture = reader.read();
    if (picture.isNull()) return {};
    // Covers pictures that must be enlarged, for which no scaled size was set, and readers that
    // return another size than the one asked for.
    if (picture.size() != decoded) picture = picture.scaled(decoded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out(target, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Centres the picture. In the 100x100 example a crop starts at x = -50, so both sides are cut
    // equally, and a fit starts at y = 25.
    const QPointF origin((target.width() - decoded.width()) / 2.0, (target.height() - decoded.height()) / 2.0);
    QPainterPath corners;
    // A radius beyond half the shorter side is cut down to it, which turns a square target into a
    // circle.
    const double r = std::min({std::max(0.0, radius), target.width() / 2.0, target.height() / 2.0});
    corners.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(target)), r, r);
    // Filling a path with the picture as a brush gives antialiased corners. A texture brush
    // repeats outside its picture, so the path must also be limited to the picture's area.
    QBrush brush(picture);
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    // Only where the picture lies: a fitted picture keeps its clear margins.
    painter.drawPath(corners.intersected([&] {
        QPainterPath area;
        area.addRect(QRectF(origin, QSizeF(decoded)));
        return area;
    }()));
    return out;
}

}  // namespace scene_effects

namespace {

QString number(double value) { return QString::number(std::round(value * 100.0) / 100.0, 'g', 8); }

// Hexadecimal ARGB without a prefix, the form effectPicture() reads back: half-transparent red is
// 80ff0000.
QString colorText(const QColor& color) { return QString::number(color.rgba(), 16); }

// Nine-patch on a side long enough for border + middle + border, else that side at its own size.
int exactSide(double length, int nineLength) {
    // 0 means a nine-patch side, so a short side must never round down to it. With a nine-patch
    // length of 23, 30.4 gives 0 and 15.6 gives 16.
    return length >= nineLength ? 0 : std::max(1, int(std::lround(length)));
}

}  // namespace

// Forced asynchronous loading moves requestImage() off the GUI thread, so drawing or decoding a
// picture does not hold up the views.
SceneEffectsImageProvider::SceneEffectsImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading) {}

// Runs on the image loading thread and, through SoftNinePatch, on the GUI thread, so it must keep
// to local state. The number of parts has to match what SceneEffects writes:
// "glow/10/0.5/4/ff3366cc/0/48" has 7 and means a nine-patch in width and an exact height of 48.
// An address of another shape gives a null image.
QImage effectPicture(const QString& id, const QSize& requestedSize) {
    const QStringList parts = id.split(QLatin1Char('/'));
    const auto real = [&](int i) { return parts.value(i).toDouble(); };
    const auto color = [&](int i) { return QColor::fromRgba(parts.value(i).toUInt(nullptr, 16)); };
    if (parts.value(0) == QLatin1String("glow") && parts.size() == 7)
        return scene_effects::glowImage(real(1), real(2), real(3), color(4), parts[5].toInt(), parts[6].toInt());
    if (parts.value(0) == QLatin1String("shadow") && parts.size() == 6)
        return scene_effects::shadowImage(real(1), real(2), color(3), parts[4].toInt(), parts[5].toInt());
    if (parts.value(0) == QLatin1String("round") && parts.size() == 4) {
        // The URL-safe Base64 alphabet has no slash, so the encoded address stays one part when
        // the id is split.
        const QUrl picture(QString::fromUtf8(QByteArray::fromBase64(parts[3].toLatin1(), QByteArray::Base64UrlEncoding)));
        // Local pictures only (the network loader's cache files, the user's own files).
        if (picture.isLocalFile())
            return scene_effects::roundedPicture(picture.toLocalFile(), requestedSize, real(1), parts[2].toInt());
    }
    return {};
}

QImage SceneEffectsImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const QImage image = effectPicture(id, requestedSize);
    if (size) *size = image.size();
    return image;
}

SoftNinePatch::SoftNinePatch(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void SoftNinePatch::setPicture(const QString& picture) {
    // The images are implicitly shared, so items with the same picture hold one set of pixels, and
    // emptying the table leaves the images that items already hold intact. The table has no lock:
    // call this on the GUI thread only.
    if (picture == m_picture) return;
    m_picture = picture;
    // Shared by every item showing the same picture (a list of cards shows one glow many times).
    static QHash<QString, QImage> made;
    if (picture.isEmpty()) m_image = QImage();
    else {
        auto it = made.find(picture);
        if (it == made.end()) {
            // The whole table is dropped once it holds more than 256 pictures, since changing
            // sizes and colours keep making new addresses. `it` is assigned again afterwards
            // because clearing invalidates it.
            if (made.size() > 256) made.clear();
            it = made.insert(picture, effectPicture(picture, {}));
        }
        m_image = *it;
    }
    Q_EMIT pictureChanged();
    update();
}

// update() only schedules a paint, so setting the picture and both borders together costs one
// repaint.
void SoftNinePatch::setBorderX(int border) {
    if (border == m_borderX) return;
    m_borderX = border;
    Q_EMIT pictureChanged();
    update();
}

void SoftNinePatch::setBorderY(int border) {
    if (border == m_borderY) return;
    m_borderY = border;
    Q_EMIT pictureChanged();
    update();
}

void SoftNinePatch::paint(QPainter* painter) {
    if (m_image.isNull() || width() <= 0 || height() <= 0) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const int iw = m_image.width(), ih = m_image.height();
    // A 47-pixel image with border 23 is cut at 0, 23, 24 and 47; on an item 100 wide these land
    // at 0, 23, 77 and 100, so only the one middle pixel stretches.
    const int bx = std::min(m_borderX, iw / 2), by = std::min(m_borderY, ih / 2);
    const double w = width(), h = height();
    // Borders as drawn: never more than half the item.
    const double dx = std::min<double>(bx, w / 2), dy = std::min<double>(by, h / 2);
    const double sxs[] = {0, double(bx), double(iw - bx), double(iw)};
    const double sys[] = {0, double(by), double(ih - by), double(ih)};
    const double dxs[] = {0, dx, w - dx, w};
    const double dys[] = {0, dy, h - dy, h};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const QRectF target(QPointF(dxs[col], dys[row]), QPointF(dxs[col + 1], dys[row + 1]));
            const QRectF source(QPointF(sxs[col], sys[row]), QPointF(sxs[col + 1], sys[row + 1]));
            // A border of 0, used for exact sides, makes the outer cells empty and leaves the
            // middle one to draw the full side. An item narrower than its two borders has an empty
            // middle instead.
            if (target.isEmpty() || source.isEmpty()) continue;
            painter->drawImage(target, m_image, source);
        }
}

// Each engine needs the provider registered before an image address can resolve, and it takes
// ownership of the one added. The renderer is asked about once, here, which fits the constant
// `software` property.
SceneEffects* SceneEffects::create(QQmlEngine* engine, QJSEngine*) {
    if (engine && !engine->imageProvider(QLatin1String(kProvider)))
        engine->addImageProvider(QLatin1String(kProvider), new SceneEffectsImageProvider);
    return new SceneEffects(softwareSceneGraph());
}

QVariantMap SceneEffects::glow(double glowRadius, double spread, double cornerRadius, const QColor& color,
                               double width, double height) const {
    const double g = std::max(0.0, glowRadius);
    // As the glow clamps it.
    const double corner = std::clamp(cornerRadius, 0.0, std::min(width, height) / 2.0 + g);
    // The exact sides are measured over the item grown by this outset. A width of 100 with glow 10
    // and corner 4 has an outset of 14 and a full width of 128.
    const double outset = g + corner;
    const double inverse = 1.0 - std::clamp(spread, 0.0, 1.0);
    // Must stay the formula glowImage() uses for its border, or SoftNinePatch would cut the
    // picture in the wrong places.
    const int border = std::max(1, int(std::ceil(inverse * inverse * g + 2.0 * corner)));
    const int exactW = exactSide(width + 2 * outset, 2 * border + 1);
    const int exactH = exactSide(height + 2 * outset, 2 * border + 1);
    return {{QStringLiteral("picture"), QStringLiteral("glow/%1/%2/%3/%4/%5/%6")
                                            .arg(number(g), number(spread), number(corner), colorText(color))
                                            .arg(exactW)
                                            .arg(exactH)},
            {QStringLiteral("outset"), outset},
            {QStringLiteral("borderX"), exactW ? 0 : border},
            {QStringLiteral("borderY"), exactH ? 0 : border}};
}

QVariantMap SceneEffects::shadow(double radius, double cornerRadius, const QColor& color, double width, double height) const {
    // `pad` and `middle` must match shadowImage(). Unlike in glow(), the exact sides leave out the
    // outset, because shadowImage() adds the pad itself: with radius 8 and corner 6, a width of 20
    // gives an exact 20, a picture of 36 and an item grown to 36, drawn one to one.
    const int pad = std::max(1, int(std::ceil(radius)));
    const int middle = int(std::ceil(std::max(0.0, cornerRadius))) + pad + 1;
    const int exactW = exactSide(width, 2 * middle + 1);
    const int exactH = exactSide(height, 2 * middle + 1);
    return {{QStringLiteral("picture"), QStringLiteral("shadow/%1/%2/%3/%4/%5")
                                            .arg(number(radius), number(cornerRadius), colorText(color))
                                            .arg(exactW)
                                            .arg(exactH)},
            {QStringLiteral("outset"), pad},
            {QStringLiteral("borderX"), exactW ? 0 : pad + middle},
            {QStringLiteral("borderY"), exactH ? 0 : pad + middle}};
}

QString SceneEffects::roundedSource(const QUrl& picture, double radius, int fillMode) const {
    // An empty result lets the view show no picture instead of asking the provider for one that
    // cannot load.
    if (picture.isEmpty()) return {};
    return QStringLiteral("image://%1/round/%2/%3/")
               .arg(QLatin1String(kProvider), number(radius))
               .arg(fillMode) +
           QString::fromLatin1(picture.toString().toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

BlurredSnapshot::BlurredSnapshot(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void BlurredSnapshot::setSourceItem(QQuickItem* item) {
    if (m_source == item) return;
    m_source = item;
    Q_EMIT sourceItemChanged();
    take();
}

void BlurredSnapshot::setRadius(double radius) {
    // qFuzzyCompare() does not work when one value is 0, so both are shifted by 1.
    if (qFuzzyCompare(radius + 1, m_radius + 1)) return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    take();
}

void BlurredSnapshot::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A move alone takes no new picture, since paint() works out which part of the snapshot lies
    // under the item.
    if (newGeometry.size() != oldGeometry.size()) take();
}

void BlurredSnapshot::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    // Changing scene includes leaving a window; take() checks for one when it runs, so that case
    // ends there.
    if ((change == ItemVisibleHasChanged && value.boolValue) || change == ItemSceneChange) take();
}

// Coalesced: a show that also sets the source and the size takes one picture.
void BlurredSnapshot::take() {
    if (m_pending) return;
    m_pending = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the checks, so a request that finds the item hidden or unsized does not
        // block later ones. The checks belong here and not in the caller, because the item's state
        // may have changed while the call was queued.
        m_pending = false;
        if (!m_source || !window() || !isVisible() || width() <= 0 || height() <= 0 || m_source->width() <= 0 ||
            m_source->height() <= 0)
            return;
        // A quarter of the size: blurred, the picture loses nothing by it.
        const QSize target(std::max(1, int(m_source->width() / 4)), std::max(1, int(m_source->height() / 4)));
        const QSharedPointer<QQuickItemGrabResult> grab = m_source->grabToImage(target);
        // Null when the grab could not be started; the earlier snapshot then stays.
        if (!grab) return;
        const quint64 generation = ++m_generation;
        connect(grab.data(), &QQuickItemGrabResult::ready, this, [this, grab, generation] {
            // Grabs finish later, and a newer one may have started meanwhile: if grab 2 was
            // requested before grab 1 is ready, grab 1 is dropped.
            if (generation != m_generation) return;
            const bool wasReady = ready();
            // Over the window's colour, which the screen behind is drawn on (its own base is that
            // colour): blurred alone, its clear parts would let the sharp screen show through.
            QImage image(grab->image().size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(window() ? window()->color() : QColor(Qt::black));
            {
                QPainter painter(&image);
                painter.drawImage(0, 0, grab->image());
            }
            // The radius shrinks with the picture, so the default of 16 becomes 4 here.
            scene_effects::blurInPlace(image, std::max(1, int(std::lround(m_radius / 4))));
            m_image = image;
            update();
            if (!wasReady) Q_EMIT readyChanged();
        });
    }, Qt::QueuedConnection);
}

void BlurredSnapshot::paint(QPainter* painter) {
    if (m_image.isNull() || !m_source) return;
    // Goes from the item's rectangle to source coordinates and then to snapshot pixels. With an
    // 800x600 source and a 200x150 snapshot, an item at (100, 40) of 400x300 shows the part at
    // (25, 10) of 100x75. The lower bound of 1 prevents a division by zero if the source has since
    // collapsed.
    const QRectF mine = mapRectToItem(m_source, boundingRect());
    const double sx = m_image.width() / std::max(1.0, m_source->width());
    const double sy = m_image.height() / std::max(1.0, m_source->height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), m_image, QRectF(mine.x() * sx, mine.y() * sy, mine.width() * sx, mine.height() * sy));
}

}  // namespace sorvane
