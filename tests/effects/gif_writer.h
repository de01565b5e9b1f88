#pragma once

// A GIF89a writer for test files (Qt reads GIF but cannot write it): each frame is a flat picture of up
// to four colours with its own declared delay. The pixels are coded uncompressed (a clear code before
// every second pixel keeps the codes three bits wide), which every decoder reads.
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QList>
#include <QString>

#include <vector>

namespace sorvane::test {

struct GifFrameSpec {
    int paletteIndex;  // 0..3, the whole frame in that colour
    int delayCs;       // declared delay, in hundredths of a second
};

inline QByteArray makeGif(int width, int height, const QList<QColor>& palette, const QList<GifFrameSpec>& frames) {
    QByteArray out("GIF89a");
    auto u16 = [&out](int v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    u16(width);
    u16(height);
    out.append(char(0xF1));  // global table of 4 colours
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 4; ++i) {
        const QColor c = i < palette.size() ? palette[i] : QColor(Qt::black);
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
    // Loop forever.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const GifFrameSpec& f : frames) {
        out.append("\x21\xF9\x04\x00", 4);
        u16(f.delayCs);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2C));
        u16(0);
        u16(0);
        u16(width);
        u16(height);
        out.append(char(0));
        out.append(char(2));  // minimum code size
        // Codes of 3 bits: clear = 4, end = 5.
        std::vector<int> codes;
        const int pixels = width * height;
        for (int p = 0; p < pixels; ++p) {
            if (p % 2 == 0) codes.push_back(4);
            codes.push_back(f.paletteIndex);
        }
        codes.push_back(5);
        QByteArray data;
        int bitBuf = 0, bits = 0;
        for (int code : codes) {
            bitBuf |= code << bits;
            bits += 3;
            while (bits >= 8) {
                data.append(char(bitBuf & 0xFF));
                bitBuf >>= 8;
                bits -= 8;
            }
        }
        if (bits > 0) data.append(char(bitBuf & 0xFF));
        for (int i = 0; i < data.size(); i += 255) {
            const QByteArray block = data.mid(i, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

inline bool writeGif(const QString& path, int width, int height, const QList<QColor>& palette,
                     const QList<GifFrameSpec>& frames) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write(makeGif(width, height, palette, frames)) > 0;
}

}  // namespace sorvane::test
