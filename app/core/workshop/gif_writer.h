#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QVector>

namespace sorvane {

// Animated GIF89a of our own: each frame reduced to its own palette (median cut) with Floyd–Steinberg
// error diffusion, LZW-coded, looping forever. The logical screen is the first frame's size.
class GifWriter {
public:
    static constexpr int kMaxColours = 128;

    struct Frame {
        QImage image;
        int delayMs = 100;
    };

    // A palette of at most `maxColours` entries for the image and, per pixel, the entry it is drawn
    // with after dithering.
    struct Indexed {
        QVector<QRgb> palette;
        QByteArray indices;  // width × height, row by row
    };
    static Indexed quantise(const QImage& image, int maxColours = kMaxColours);

    // Empty for no frames. Frames of another size than the first are scaled to it.
    static QByteArray encode(const QList<Frame>& frames, int maxColours = kMaxColours);

    // Frame times in the format's hundredths of a second; rounded over the running total so that a
    // 125 ms frame rate stays exact on average (13, 12, 13, ...).
    static QList<int> centiseconds(const QList<int>& delaysMs);

    // The LZW-coded image data for `indices` with the given minimum code size, without sub-blocks.
    static QByteArray lzw(const QByteArray& indices, int minCodeSize);
};

}  // namespace sorvane
