/*
 * Turns a list of images into an animated GIF held in memory. Encoding fixes the size from the
 * first frame and the delays from the whole list, then reduces and compresses the frames in
 * parallel, and at last writes the blocks in frame order on the calling thread. Reducing a frame
 * counts its colours in a coarse histogram, cuts that into a palette and dithers the pixels onto
 * it; the resulting indices go through the LZW coder. The frames share no mutable state, which is
 * what lets them run side by side.
 */
#include "gif_writer.h"

#include <QtConcurrent>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace sorvane {

namespace {

// ---- median cut over a 5-bit-per-channel histogram

struct Box {
    std::vector<int> cells;  // histogram cells (r << 10 | g << 5 | b)
    qint64 weight = 0;
};

// Channel 0 is red, 1 green, 2 blue, each 0..31. Cell 1091 is 1 << 10 | 2 << 5 | 3, so channel 1
// gives (1091 >> 5) & 31 = 2.
int channel(int cell, int c) { return (cell >> (10 - 5 * c)) & 31; }

QVector<QRgb> medianCut(const std::vector<quint32>& histogram, int maxColours) {
    Box all;
    for (int cell = 0; cell < 32768; ++cell)
        if (histogram[cell]) {
            all.cells.push_back(cell);
            all.weight += histogram[cell];
        }
    // An image without pixels still gets one entry, so a palette is never empty.
    if (all.cells.empty()) return {qRgb(0, 0, 0)};
    std::vector<Box> boxes{std::move(all)};
    while (int(boxes.size()) < maxColours) {
        // Split the heaviest box that still holds more than one cell, along its widest channel.
        int pick = -1;
        qint64 best = -1;
        for (int i = 0; i < int(boxes.size()); ++i)
            if (boxes[i].cells.size() > 1 && boxes[i].weight > best) {
                best = boxes[i].weight;
                pick = i;
            }
        // Every box is down to a single cell: the image has fewer distinct cells than maxColours,
        // and the palette stays shorter.
        if (pick < 0) break;
        Box& box = boxes[pick];
        int widest = 0, span = -1;
        for (int c = 0; c < 3; ++c) {
            int lo = 31, hi = 0;
            for (int cell : box.cells) {
                lo = std::min(lo, channel(cell, c));
                hi = std::max(hi, channel(cell, c));
            }
            // The strict comparison gives a tie to the earlier channel, red before green before
            // blue.
            if (hi - lo > span) {
                span = hi - lo;
                widest = c;
            }
        }
        std::sort(box.cells.begin(), box.cells.end(),
                  [widest](int a, int b) { return channel(a, widest) < channel(b, widest); });
        // The cut falls where the pixel count, not the cell count, reaches half. Sorted cells
        // weighing 5, 1 and 1 have a half of 3, reached by the first cell, so the cut is 1.
        // Stopping before the last cell leaves at least one cell on either side.
        qint64 half = box.weight / 2, running = 0;
        size_t cut = 1;
        for (size_t i = 0; i + 1 < box.cells.size(); ++i) {
            running += histogram[box.cells[i]];
            cut = i + 1;
            if (running >= half) break;
        }
        Box upper;
        upper.cells.assign(box.cells.begin() + qsizetype(cut), box.cells.end());
        box.cells.resize(cut);
        box.weight = 0;
        for (int cell : box.cells) box.weight += histogram[cell];
        for (int cell : upper.cells) upper.weight += histogram[cell];
        // The reference box must not be used past this point, since push_back may move the
        // vector's elements.
        boxes.push_back(std::move(upper));
    }
    QVector<QRgb> palette;
    for (const Box& box : boxes) {
        double r = 0, g = 0, b = 0;
        for (int cell : box.cells) {
            const double w = histogram[cell];
            // A cell counts as the middle of the eight values it covers: 31 covers 248..255 and
            // stands for 252. The entry is the mean of these, weighted by pixels.
            r += w * (channel(cell, 0) * 8 + 4);
            g += w * (channel(cell, 1) * 8 + 4);
            b += w * (channel(cell, 2) * 8 + 4);
        }
        const double w = double(std::max<qint64>(box.weight, 1));
        palette << qRgb(int(std::lround(r / w)), int(std::lround(g / w)), int(std::lround(b / w)));
    }
    return palette;
}

int nearest(const QVector<QRgb>& palette, int r, int g, int b) {
    int best = 0, bestDistance = INT32_MAX;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = qRed(palette[i]) - r, dg = qGreen(palette[i]) - g, db = qBlue(palette[i]) - b;
        // Squared distance with green weighing most and blue least. It is at most 9 × 255², well
        // inside an int, and the first of equal entries wins.
        const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Low byte first, as GIF stores its numbers: 300 becomes 0x2C, 0x01.
void putShort(QByteArray& out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// ---- LZW bit packing

class BitSink {
public:
    explicit BitSink(QByteArray& out) : m_out(out) {}
    void put(int code, int width) {
        // Codes fill each byte from its lowest bit. At most 7 bits wait here between calls and a
        // code has at most 12, so 32 bits are enough. Code 4 and then code 5, both 3 bits wide,
        // give 4 | 5 << 3 = 0x2C.
        m_bits |= quint32(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_out.append(char(m_bits & 0xFF));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    // Writes the last, partly filled byte with zeros in its upper bits; needed once after the
    // final code, or its tail would be lost.
    void flush() {
        if (m_count > 0) m_out.append(char(m_bits & 0xFF));
        m_bits = 0;
        m_count = 0;
    }

private:
    QByteArray& m_out;
    quint32 m_bits = 0;
    int m_count = 0;
};

}  // namespace

GifWriter::Indexed GifWriter::quantise(const QImage& source, int maxColours) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    std::vector<quint32> histogram(32768, 0);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            ++histogram[(qRed(row[x]) >> 3) << 10 | (qGreen(row[x]) >> 3) << 5 | (qBlue(row[x]) >> 3)];
    }
    Indexed out;
    out.palette = medianCut(histogram, std::clamp(maxColours, 2, 256));
    out.indices.resize(qsizetype(w) * h);

    // Nearest entries are looked up once per 5-bit cell: the dithered values wander over few cells.
    std::vector<qint16> lookup(32768, -1);
    auto entryFor = [&](int r, int g, int b) {
        const int cell = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        // The search uses the middle of the cell, not the colour that happened to ask first, so
        // the cached answer does not depend on pixel order. A red of 203 is looked up as 204.
        if (lookup[cell] < 0) lookup[cell] = qint16(nearest(out.palette, (r & ~7) + 4, (g & ~7) + 4, (b & ~7) + 4));
        return int(lookup[cell]);
    };
    // Floyd–Steinberg: 7/16 right, 3/16 down-left, 5/16 down, 1/16 down-right.
    std::vector<float> current(size_t(w + 2) * 3, 0.f), next(size_t(w + 2) * 3, 0.f);
    for (int y = 0; y < h; ++y) {
        // After the swap below, next holds the errors of the row just drawn, which must not be
        // added again.
        std::fill(next.begin(), next.end(), 0.f);
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        char* target = out.indices.data() + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            // Pixel x keeps its error at x + 1. The spare cell at either end takes what spills
            // over the image's edges, so the loop needs no edge tests.
            float* e = &current[size_t(x + 1) * 3];
            const int r = std::clamp(int(std::lround(qRed(row[x]) + e[0])), 0, 255);
            const int g = std::clamp(int(std::lround(qGreen(row[x]) + e[1])), 0, 255);
            const int b = std::clamp(int(std::lround(qBlue(row[x]) + e[2])), 0, 255);
            const int index = entryFor(r, g, b);
            target[x] = char(index);
            // Measured from the clamped colour, so what went beyond 0..255 is dropped and not
            // passed on to the neighbours.
            const float err[3] = {float(r - qRed(out.palette[index])), float(g - qGreen(out.palette[index])),
                                  float(b - qBlue(out.palette[index]))};
            for (int c = 0; c < 3; ++c) {
                current[size_t(x + 2) * 3 + c] += err[c] * 7.f / 16.f;
                next[size_t(x) * 3 + c] += err[c] * 3.f / 16.f;
                next[size_t(x + 1) * 3 + c] += err[c] * 5.f / 16.f;
                next[size_t(x + 2) * 3 + c] += err[c] * 1.f / 16.f;
            }
        }
        std::swap(current, next);
    }
    return out;
}

QList<int> GifWriter::centiseconds(const QList<int>& delaysMs) {
    QList<int> out;
    qint64 total = 0, written = 0;
    for (int ms : delaysMs) {
        // Delays of 125, 125, 125 ms give running totals of 13, 25 and 38 hundredths, hence 13,
        // 12, 13. A negative delay counts as zero.
        total += std::max(ms, 0);
        const qint64 upTo = (total + 5) / 10;
        // No frame is shorter than 1. The excess stays in written and is taken off later frames:
        // 0, 0, 30 ms become 1, 1, 1.
        out << int(std::clamp<qint64>(upTo - written, 1, 65535));
        written += out.last();
    }
    return out;
}

// Keeps the longest known string as prefix and writes its code once the next index no longer
// extends it. Each index must be below 1 << minCodeSize, because the two codes from there on mean
// clear and end.
QByteArray GifWriter::lzw(const QByteArray& indices, int minCodeSize) {
    QByteArray out;
    BitSink sink(out);
    const int clear = 1 << minCodeSize, end = clear + 1;
    constexpr int kTableSize = 5003;  // a prime above 4096 × 1.2, as in the classic coders
    std::array<qint32, kTableSize> keys;
    std::array<qint16, kTableSize> codes;
    int width = minCodeSize + 1, nextCode = end + 1;
    auto reset = [&] {
        keys.fill(-1);
        width = minCodeSize + 1;
        nextCode = end + 1;
    };
    reset();
    sink.put(clear, width);
    if (indices.isEmpty()) {
        sink.put(end, width);
        sink.flush();
        return out;
    }
    int prefix = quint8(indices[0]);
    for (qsizetype i = 1; i < indices.size(); ++i) {
        const int k = quint8(indices[i]);
        // A prefix code is below 4096 and an index below 256, so a key is never negative and
        // cannot equal the -1 of a free slot.
        const qint32 key = (prefix << 8) | k;
        int slot = int(((k << 4) ^ prefix) % kTableSize);
        bool found = false;
        // Linear probing. Fewer than 4096 entries are stored in 5003 slots, so a free one is
        // always met, and a missed key is stored in that very slot.
        while (keys[slot] != -1) {
            if (keys[slot] == key) {
                found = true;
                break;
            }
            slot = (slot + 1) % kTableSize;
        }
        if (found) {
            prefix = codes[slot];
            continue;
        }
        sink.put(prefix, width);
        // Codes stop at 12 bits. With minCodeSize 7 the first free code is 130 at 8 bits, and
        // assigning 256 moves the width to 9. Once 4095 is assigned, the next miss writes a clear
        // code and starts the table afresh.
        if (nextCode < 4096) {
            keys[slot] = key;
            codes[slot] = qint16(nextCode);
            // The decoder widens its codes one code later than the coder adds the entry.
            if (nextCode == (1 << width) && width < 12) ++width;
            ++nextCode;
        } else {
            sink.put(clear, width);
            reset();
        }
        prefix = k;
    }
    sink.put(prefix, width);
    sink.put(end, width);
    sink.flush();
    return out;
}

QByteArray GifWriter::encode(const QList<Frame>& frames, int maxColours) {
    if (frames.isEmpty()) return {};
    const QSize size = frames.first().image.size();
    if (size.isEmpty()) return {};
    QList<int> delays;
    for (const Frame& frame : frames) delays << frame.delayMs;
    const QList<int> times = centiseconds(delays);

    QByteArray out("GIF89a");
    putShort(out, size.width());
    putShort(out, size.height());
    out.append(char(0x70));  // no global table, 8 bits of colour resolution
    out.append(char(0));
    out.append(char(0));
    // Loop forever.
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);

    // The colour limit is rounded up to a power of two, since a GIF colour table has no other
    // sizes: 100 gives 7 bits and 128 entries.
    int bits = 1;
    while ((1 << bits) < std::clamp(maxColours, 2, 256)) ++bits;
    // GIF image data starts at a code size of 2 even for two colours.
    const int minCodeSize = std::max(bits, 2);
    // Each frame has a palette of its own, so the frames are reduced and coded side by side.
    struct Coded {
        Indexed indexed;
        QByteArray data;
    };
    QList<int> order;
    for (int f = 0; f < frames.size(); ++f) order << f;
    // Blocks until all frames are coded; the results keep the order of the input, so coded[f]
    // belongs to frames[f].
    const QList<Coded> coded = QtConcurrent::blockingMapped(order, [&frames, size, bits, minCodeSize](int f) {
        QImage image = frames[f].image;
        if (image.size() != size) image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        Coded c;
        c.indexed = quantise(image, 1 << bits);
        c.data = lzw(c.indexed.indices, minCodeSize);
        return c;
    });
    for (int f = 0; f < frames.size(); ++f) {
        const Indexed& indexed = coded[f].indexed;
        // Graphic control: no disposal, no transparency, the frame's time.
        out.append("\x21\xF9\x04", 3);
        out.append(char(0x04));
        putShort(out, times[f]);
        out.append(char(0));
        out.append(char(0));
        // Image descriptor with a local table of 2^bits entries.
        out.append(char(0x2C));
        putShort(out, 0);
        putShort(out, 0);
        putShort(out, size.width());
        putShort(out, size.height());
        // The top bit announces a local table, the low three bits its size as bits - 1: 7 bits
        // give 0x86, read back as 2^(6+1) = 128 entries.
        out.append(char(0x80 | (bits - 1)));
        for (int i = 0; i < (1 << bits); ++i) {
            // A short palette is filled up with black, because the reader expects the full
            // announced table.
            const QRgb c = i < indexed.palette.size() ? indexed.palette[i] : qRgb(0, 0, 0);
            out.append(char(qRed(c)));
            out.append(char(qGreen(c)));
            out.append(char(qBlue(c)));
        }
        out.append(char(minCodeSize));
        const QByteArray& data = coded[f].data;
        // Each block has its length in one byte, hence 255 at most: 600 bytes go out as 255, 255
        // and 90. The zero length after the loop ends the data.
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const qsizetype n = std::min<qsizetype>(255, data.size() - at);
            out.append(char(n));
            out.append(data.constData() + at, n);
        }
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

}  // namespace sorvane
