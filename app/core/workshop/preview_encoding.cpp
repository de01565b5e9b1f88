/*
 * Builds preview pictures for a theme out of page screenshots or raw frames: a still contact sheet
 * as PNG, and animations through GifWriter. Both page-based forms shrink each PNG to one cell
 * first, and drop a page that fails to decode without failing the whole.
 */
#include "preview_encoding.h"

#include "gif_writer.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>

namespace sorvane::preview {

namespace {

QImage cellImage(const QByteArray& png) {
    QImage page;
    if (!page.loadFromData(png, "PNG")) return {};
    // Qt's smooth scaling averages the source area when it shrinks.
    return page.scaled(kCellSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

QByteArray composeContactSheet(const QList<QByteArray>& pagePngs) {
    const int n = int(pagePngs.size());
    // An odd last page gets a row of its own: 5 pages take 3 rows, 810 pixels high.
    QImage sheet(kPageSize.width(), kCellSize.height() * ((n + 1) / 2), QImage::Format_RGB32);
    sheet.fill(QColor(8, 8, 9));
    {
        // The inner scope ends the painter before the sheet is written.
        QPainter painter(&sheet);
        for (int i = 0; i < n; ++i) {
            const QImage cell = cellImage(pagePngs[i]);
            if (cell.isNull()) continue;
            // Page 3 lands in column 1, row 1, at (480, 270).
            painter.drawImage(QPoint(kCellSize.width() * (i % 2), kCellSize.height() * (i / 2)), cell);
        }
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    writer.setQuality(39);  // zlib level 6 in Qt's PNG writer
    writer.write(sheet);
    return out;
}

int slideshowFrameMs(int gifSeconds, int pages) {
    if (pages <= 0) return 100;
    // 10 seconds over 4 pages give 2500 ms; 1 second over 30 gives 33, raised to 100.
    return std::clamp(gifSeconds * 1000 / pages, 100, 8000);
}

QByteArray encodePageSlideshow(const QList<QByteArray>& pagePngs, int gifSeconds) {
    // Undecodable pages count here too, so each one shortens the animation by its share.
    const int ms = slideshowFrameMs(gifSeconds, int(pagePngs.size()));
    QList<GifWriter::Frame> frames;
    for (const QByteArray& png : pagePngs) {
        QImage cell = cellImage(png);
        if (!cell.isNull()) frames.append({std::move(cell), ms});
    }
    return GifWriter::encode(frames);
}

QByteArray encodeFrames(const QList<QByteArray>& rgbaFrames, QSize size) {
    QList<GifWriter::Frame> frames;
    const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
    for (const QByteArray& rgba : rgbaFrames) {
        // A frame with too few bytes would be read past its end.
        if (rgba.size() < bytes) continue;
        const QImage image(reinterpret_cast<const uchar*>(rgba.constData()), size.width(), size.height(),
                           size.width() * 4, QImage::Format_RGBA8888);
        // The image only borrows the bytes of rgba; copy() gives the frame pixels of its own.
        frames.append({image.copy(), kFrameMs});
    }
    return GifWriter::encode(frames);
}

}  // namespace sorvane::preview
