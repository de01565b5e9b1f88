/*
 * Computes where an avatar picture sits in a square frame and turns that placement into a PNG
 * file. A framing starts from coverSize and centred, then goes through the pan, pinch and slider
 * functions, which return a new value and keep no state. renderFrame draws the final framing and
 * writeFrame stores the result.
 */
#include "core/account/avatar_framing.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace sorvane::avatar {

namespace {

double clampZoom(double value) { return std::clamp(value, kMinZoom, kMaxZoom); }

// The visible frame, in picture coordinates, stays within the picture grown by the margin.
double clampOffset(double offset, double drawnLength, double scale, double frame) {
    // With frame 290, drawn length 290 and scale 1 the offset may run from -232 to 232.
    const double upper = kPanMargin * scale;
    const double lower = frame - (drawnLength + kPanMargin) * scale;
    // std::clamp needs lower <= upper. When the grown picture is shorter than the frame the bounds
    // cross, and their midpoint centres it.
    return lower > upper ? (lower + upper) / 2 : std::clamp(offset, lower, upper);
}

}  // namespace

QSizeF coverSize(const QSizeF& image, double frame) {
    if (image.width() <= 0 || image.height() <= 0) return {frame, frame};
    // A 600 x 400 picture in a frame of 290 becomes 435 x 290.
    if (image.width() >= image.height()) return {image.width() / image.height() * frame, frame};
    return {frame, image.height() / image.width() * frame};
}

Framing centred(const QSizeF& drawn, double frame) {
    return {-(drawn.width() - frame) / 2, -(drawn.height() - frame) / 2, 1.0};
}

Framing withSliderZoom(const Framing& current, double value) {
    return {current.dx, current.dy, clampZoom(value)};
}

std::optional<double> zoomFollowing(const Framing& framing, double zoom) {
    if (std::abs(framing.scale - zoom) <= kZoomFollowThreshold) return std::nullopt;
    return clampZoom(framing.scale);
}

Framing pannedBy(const Framing& current, const QSizeF& drawn, QPointF delta, double frame) {
    return {clampOffset(current.dx + delta.x(), drawn.width(), current.scale, frame),
            clampOffset(current.dy + delta.y(), drawn.height(), current.scale, frame), current.scale};
}

Framing pinchedBy(const Framing& current, const QSizeF& drawn, double factor, QPointF centre, double frame) {
    const double scale = clampZoom(current.scale * factor);
    // Taken from the clamped scale, not from factor, so a pinch at the zoom limit gives 1 and the
    // picture does not drift. From scale 1 to 2 around x = 145, dx goes from 0 to -145.
    const double ratio = scale / current.scale;
    const Framing zoomed{centre.x() - (centre.x() - current.dx) * ratio, centre.y() - (centre.y() - current.dy) * ratio,
                         scale};
    // A pan by zero applies the offset limits of the new scale.
    return pannedBy(zoomed, drawn, {0, 0}, frame);
}

QImage renderFrame(const QImage& image, const Framing& framing, double frame, double pixelRatio, double radius) {
    const int side = static_cast<int>(std::lround(frame * pixelRatio));
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    if (image.isNull()) return out;
    QPainter painter(&out);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(pixelRatio, pixelRatio);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, frame, frame), radius, radius);
    // Set before the framing transform, so the round corners stay fixed to the frame while the
    // picture moves.
    painter.setClipPath(clip);
    const QSizeF drawn = coverSize(image.size(), frame);
    painter.translate(framing.dx, framing.dy);
    painter.scale(framing.scale, framing.scale);
    painter.drawImage(QRectF(QPointF(0, 0), drawn), image);
    painter.end();
    return out;
}

QString exportFileName(qint64 msSinceEpoch) {
    return QStringLiteral("avatar_framed_%1.png").arg(msSinceEpoch);
}

std::optional<QString> writeFrame(const QImage& frame, const QString& folder, qint64 msSinceEpoch, QString* error) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encoded in memory first, so a failed encoding never touches the folder.
    if (frame.isNull() || !frame.save(&buffer, "PNG")) {
        *error = QStringLiteral("Failed to encode image to PNG");
        return std::nullopt;
    }
    const QString path = QDir(folder).filePath(exportFileName(msSinceEpoch));
    QSaveFile file(path);
    // QSaveFile puts the file in place only at commit(), so a failure leaves no partial PNG under
    // the path.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
        *error = file.errorString();
        return std::nullopt;
    }
    return path;
}

}  // namespace sorvane::avatar
