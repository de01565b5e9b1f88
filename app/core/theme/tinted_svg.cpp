/*
 * Maps a source string to a path, renders the SVG into an image of the requested size and
 * recolours it if a tint is given. Finished images stay in one cache shared by all calls; it takes
 * no lock, so calls must not overlap across threads.
 */
#include "tinted_svg.h"

#include <QCache>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>

namespace sorvane {

QString svgPathFromSource(const QString& source) {
    if (source.startsWith(QLatin1String("qrc:"))) return QStringLiteral(":") + QUrl(source).path();
    if (source.startsWith(QLatin1String("file:"))) return QUrl(source).toLocalFile();
    return source;
}

QImage renderTintedSvg(const QString& source, const QSize& size, const QColor& tint) {
    if (source.isEmpty() || size.isEmpty()) return {};
    static QCache<QString, QImage> cache(4 * 1024 * 1024);  // cost in bytes
    const QString key = QStringLiteral("%1|%2x%3|%4")
                            .arg(source)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(tint.isValid() ? tint.rgba() : 0u, 8, 16);
    if (const QImage* hit = cache.object(key)) return *hit;

    QSvgRenderer renderer(svgPathFromSource(source));
    // A failed load is not cached, so the next call tries again.
    if (!renderer.isValid()) return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Keep the picture's aspect: centre it in the box.
        QSizeF natural = renderer.defaultSize();
        if (natural.isEmpty()) natural = size;
        // A 24 x 12 picture in a 48 x 48 box becomes 48 x 24, placed 12 down.
        const QSizeF fitted = natural.scaled(QSizeF(size), Qt::KeepAspectRatio);
        const QRectF target(QPointF((size.width() - fitted.width()) / 2.0, (size.height() - fitted.height()) / 2.0),
                            fitted);
        renderer.render(&painter, target);
        if (tint.isValid()) {
            // SourceIn scales the tint by the alpha already drawn, so empty pixels stay
            // transparent.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), tint);
        }
    }
    // An image over 4 MiB, such as 2048 x 2048, is not kept, but the caller still gets it.
    cache.insert(key, new QImage(image), static_cast<int>(image.sizeInBytes()));
    return image;
}

}  // namespace sorvane
