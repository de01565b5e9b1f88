/*
 * Turns the bytes of an icon or cursor file into one image that an ordinary image decoder can
 * open, with its hotspot and native width. parseFile loads the file and hands the bytes to
 * parseBytes, which picks the widest directory entry and returns its PNG unchanged or puts a BMP
 * file header in front of its bitmap. Data with a picture extension, or without an icon header,
 * passes through whole. No state is kept between calls, and an unusable file comes back as a
 * reason in the result.
 */
#include "cursor_parser.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstring>
#include <cstdlib>

namespace sorvane {

namespace {

// Callers check `at + 2` / `at + 4` against the length first.
quint32 u16(const QByteArray& d, qint64 at) {
    // Unsigned bytes, low byte first: 34 12 (hex) gives 0x1234, and a byte of 0x80 or more is not
    // sign-extended.
    const auto* b = reinterpret_cast<const uchar*>(d.constData()) + at;
    return quint32(b[0]) | quint32(b[1]) << 8;
}
quint32 u32(const QByteArray& d, qint64 at) {
    const auto* b = reinterpret_cast<const uchar*>(d.constData()) + at;
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}
// Overwrites four bytes, low byte first, and does not extend the array: the bytes must exist
// before the call.
void put32(QByteArray& d, qint64 at, quint32 v) {
    for (int i = 0; i < 4; ++i) d[at + i] = char((v >> (8 * i)) & 0xFF);
}

CursorParseResult unusable(const QString& why) { return {std::nullopt, why}; }
CursorParseResult ok(QByteArray bytes, double hx, double hy, int size) {
    return {CurData{std::move(bytes), hx, hy, size}, {}};
}

}  // namespace

CursorParseResult CursorParser::parseBytes(const QByteArray& data, const QString& path) {
    const qint64 length = data.size();
    // 22 bytes are the 6-byte header and one 16-byte entry, so the first entry is readable below.
    if (length < 22) return unusable(QStringLiteral("unusable file: %1 bytes is too short").arg(length));
    const QString lower = path.toLower();
    for (const char* ext : {".png", ".jpg", ".jpeg", ".webp"})
        if (lower.endsWith(QLatin1String(ext))) return ok(data, 0, 0, 32);

    const quint32 reserved = u16(data, 0), type = u16(data, 2), count = u16(data, 4);
    if (reserved != 0 || (type != 1 && type != 2) || count == 0) return ok(data, 0, 0, 32);

    // Only entries lying wholly inside the file are examined; 22 + 16 i <= length.
    qint64 chosen = -1;
    int chosenWidth = -1;
    for (qint64 i = 0; i < count && 22 + 16 * i <= length; ++i) {
        const qint64 at = 6 + 16 * i;
        int width = uchar(data[at]);
        if (width == 0) width = 256;
        // Strictly wider, so the first of equal entries wins. A width byte of 0 means 256 and
        // therefore beats 255.
        if (width > chosenWidth) {
            chosenWidth = width;
            chosen = at;
        }
    }
    if (chosen < 0) return unusable(QStringLiteral("unusable file: no directory entry"));
    // In a cursor entry these two fields hold the hotspot; in an icon entry they hold other data,
    // so icons get 0, 0.
    const double hx = type == 2 ? double(u16(data, chosen + 4)) : 0.0;
    const double hy = type == 2 ? double(u16(data, chosen + 6)) : 0.0;
    // Both are widened to 64 bits, so their sum cannot wrap round and slip under the length.
    const qint64 imageSize = u32(data, chosen + 8), imageOffset = u32(data, chosen + 12);
    if (imageOffset + imageSize > length)
        return unusable(QStringLiteral("unusable file: the image (%1 bytes at %2) runs past the end of the file")
                            .arg(imageSize)
                            .arg(imageOffset));
    const QByteArray image = data.mid(imageOffset, imageSize);
    if (image.size() >= 8 && std::memcmp(image.constData(), "\x89PNG", 4) == 0)
        return ok(image, hx, hy, chosenWidth);
    if (image.size() < 40) return unusable(QStringLiteral("unusable file: the bitmap is under 40 bytes"));

    const qint64 headerSize = u32(image, 0);
    const qint32 width = qint32(u32(image, 4));
    const qint32 height = qint32(u32(image, 8));
    const quint32 bitCount = u16(image, 14);
    const qint64 coloursUsed = u32(image, 32);
    // Zero colours used means a full palette: at 8 bits, 256 colours of 4 bytes, 1024 bytes.
    const qint64 paletteBytes = bitCount <= 8 ? 4 * (coloursUsed ? coloursUsed : (qint64(1) << bitCount)) : 0;
    const qint64 bmpLength = image.size() + 14;
    const qint64 pixelOffset = 14 + headerSize + paletteBytes;
    // A header or palette said to be larger than the bitmap would point the decoder past its end.
    if (headerSize < 40 || pixelOffset > bmpLength)
        return unusable(QStringLiteral("unusable file: the bitmap header (%1 bytes) and palette (%2 bytes) exceed it")
                            .arg(headerSize)
                            .arg(paletteBytes));

    QByteArray bmp(14, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    // For a 32 x 32 icon of 32 bits with a 40-byte header, the pixels start at 14 + 40 = 54 and a
    // stored height of 64 becomes 32.
    put32(bmp, 2, quint32(bmpLength));
    put32(bmp, 10, quint32(pixelOffset));
    bmp.append(image);
    // The height counts the colour image and the mask stacked; half of it is the picture.
    put32(bmp, 22, quint32(qint32(height / 2)));
    return ok(bmp, hx, hy, int(std::abs(qint64(width))));
}

CursorParseResult CursorParser::parseFile(const QString& path) {
    QFile file(path);
    // Tested apart from opening, so a missing file has its own message and is not logged.
    if (!QFileInfo::exists(path)) return unusable(QStringLiteral("unusable file: no file at this path"));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[CursorParser] Error parsing cursor: " + file.errorString();
        return unusable(QStringLiteral("unusable file: ") + file.errorString());
    }
    const QByteArray data = file.readAll();
    return parseBytes(data, path);
}

}  // namespace sorvane
