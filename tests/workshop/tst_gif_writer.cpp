// The GIF writer and the preview encodings, read back with Qt's GIF reader: frame count, frame times,
// the endless loop, at most 128 colours per frame, and the sheet's layout.
#include "core/workshop/gif_writer.h"
#include "core/workshop/preview_encoding.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QtTest>

#include <gif_lib.h>

#include <cstring>

using namespace sorvane;

namespace {

// A gradient with a moving bar: far more than 128 colours, different in every frame.
QImage frame(int i, QSize size = {480, 270}) {
    // The index i changes both the gradient and the bar: blue shifts by 40 per step, and the bar
    // starts at x = i * 30, so in frame 3 it covers x 90 to 129. The bar is placed in pixels and
    // does not scale with size.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), (x + y + i * 40) % 256));
    // The painter is a temporary, so painting ends with this statement, before the image is
    // returned.
    QPainter(&image).fillRect(QRect(i * 30, 100, 40, 40), QColor(255, 23, 68));
    return image;
}

QByteArray png(const QImage& image) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// What Qt's reader makes of a GIF. loops starts at -2 because -1 already means endless in Qt, so a
// value that was not filled in cannot pass for it.
struct Read {
    int frames = 0;
    QList<int> delays;
    int loops = -2;
    int maxColours = 0;
    QList<QImage> images;
};
Read readGif(const QByteArray& bytes) {
    Read out;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    out.loops = reader.loopCount();
    while (true) {
        QImage image = reader.read();
        // A null image marks the end of the animation, but a decoding error as well, so a damaged
        // file shows up as too few frames.
        if (image.isNull()) break;
        // Asked after read(), so the delay belongs to the frame just read; it is in milliseconds.
        out.delays << reader.nextImageDelay();
        QSet<QRgb> colours;
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x) colours.insert(rgb.pixel(x, y));
        out.maxColours = std::max(out.maxColours, int(colours.size()));
        out.images << rgb;
        ++out.frames;
    }
    return out;
}

// giflib's reading of the same bytes: frames, each frame's time and colour-table size, the loop count.
struct GiflibRead {
    int frames = 0;
    QList<int> centiseconds;
    int maxTableSize = 0;
    // In the file itself 0 means endless, so -1 stands for a file in which no loop block was
    // found.
    int loops = -1;
    bool ok = false;
};
GiflibRead readWithGiflib(const QByteArray& bytes) {
    // giflib takes its reader as a plain function pointer, which a capturing lambda cannot be, so
    // the bytes and the read position travel in UserData.
    struct Source {
        const QByteArray* bytes;
        qsizetype at = 0;
    } source{&bytes};
    auto readFn = [](GifFileType* file, GifByteType* into, int n) -> int {
        auto* s = static_cast<Source*>(file->UserData);
        // Copies at most what is left. At the end that is 0 bytes, which giflib takes for a failed
        // read, and the array is not overrun.
        const int count = int(std::min<qsizetype>(n, s->bytes->size() - s->at));
        std::memcpy(into, s->bytes->constData() + s->at, size_t(count));
        s->at += count;
        return count;
    };
    GiflibRead out;
    int error = 0;
    GifFileType* file = DGifOpen(&source, readFn, &error);
    if (!file) return out;
    if (DGifSlurp(file) == GIF_OK) {
        out.ok = true;
        out.frames = file->ImageCount;
        for (int i = 0; i < file->ImageCount; ++i) {
            const SavedImage& image = file->SavedImages[i];
            GraphicsControlBlock control;
            if (DGifSavedExtensionToGCB(file, i, &control) == GIF_OK) out.centiseconds << control.DelayTime;
            if (image.ImageDesc.ColorMap) out.maxTableSize = std::max(out.maxTableSize, image.ImageDesc.ColorMap->ColorCount);
            // The loop count sits in the sub-block after the NETSCAPE2.0 one, so the search stops
            // one block early to keep e + 1 in range.
            for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
                const ExtensionBlock& block = image.ExtensionBlocks[e];
                if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11
                    && std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
                    const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
                    // Byte 0 is the sub-block's id and the count follows, low byte first: the
                    // bytes 1, 0, 0 give 0.
                    if (data.ByteCount >= 3) out.loops = data.Bytes[1] | (data.Bytes[2] << 8);
                }
            }
        }
    }
    DGifCloseFile(file, &error);
    return out;
}

}  // namespace

class GifWriterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 125 ms is 12.5 hundredths, which the format cannot hold, so the times alternate between 13
    // and 12: four of each make 100 hundredths, exactly one second.
    void eightFramesAtEightFramesASecond() {
        QList<GifWriter::Frame> frames;
        for (int i = 0; i < 8; ++i) frames.append({frame(i), 125});
        const QByteArray gif = GifWriter::encode(frames);
        QVERIFY(gif.startsWith("GIF89a"));
        const Read read = readGif(gif);
        QCOMPARE(read.frames, 8);
        QCOMPARE(read.loops, -1);  // Qt's word for "forever"
        QCOMPARE(read.images[0].size(), QSize(480, 270));
        QVERIFY2(read.maxColours <= 128, qPrintable(QString::number(read.maxColours)));
        // The lower bound catches a palette that collapsed to a few colours, which the upper bound
        // alone would let through.
        QVERIFY(read.maxColours > 32);
        int total = 0;
        for (int d : read.delays) {
            QVERIFY(d == 120 || d == 130);
            total += d;
        }
        QCOMPARE(total, 1000);
        const GiflibRead second = readWithGiflib(gif);
        QVERIFY(second.ok);
        QCOMPARE(second.frames, 8);
        QCOMPARE(second.centiseconds, (QList<int>{13, 12, 13, 12, 13, 12, 13, 12}));
        QVERIFY(second.maxTableSize <= 128);
        QCOMPARE(second.loops, 0);  // the format's word for "forever"
        // What was drawn comes back: the red bar of frame 3 is where it was, the gradient close by.
        const QColor bar = read.images[3].pixelColor(3 * 30 + 20, 120);
        QVERIFY(bar.red() > 200 && bar.green() < 80);
        const QColor corner = read.images[0].pixelColor(470, 5);
        // The source red at x = 470 is 470 * 255 / 480 = 249; the margin leaves room for palette
        // reduction and dithering.
        QVERIFY(qAbs(corner.red() - 250) < 40);
    }

    void ditheringKeepsTheMeanOfASmoothRamp() {
        // 600 shades of grey-green reduced to 8 entries: the dithered mean of each column stays near
        // the source, which a plain nearest-colour mapping would not.
        QImage ramp(600, 40, QImage::Format_RGB32);
        for (int x = 0; x < 600; ++x)
            for (int y = 0; y < 40; ++y) ramp.setPixel(x, y, qRgb(x * 255 / 599, x * 255 / 599, 60));
        const auto indexed = GifWriter::quantise(ramp, 8);
        QVERIFY(indexed.palette.size() <= 8);
        double worst = 0;
        // Dithering is right on average, not pixel by pixel, so the means of 60-column strips are
        // compared, 2400 pixels each.
        for (int x0 = 0; x0 < 600; x0 += 60) {
            double sum = 0, want = 0;
            for (int x = x0; x < x0 + 60; ++x)
                for (int y = 0; y < 40; ++y) {
                    // indices holds one byte per pixel, row after row without padding; the cast
                    // keeps entries from 128 up from turning negative where char is signed.
                    sum += qRed(indexed.palette[quint8(indexed.indices[y * 600 + x])]);
                    want += x * 255.0 / 599;
                }
            worst = std::max(worst, std::abs(sum - want) / (60 * 40));
        }
        QVERIFY2(worst < 8, qPrintable(QString::number(worst)));
    }

    void frameTimesInHundredths_data() {
        QTest::addColumn<QList<int>>("ms");
        QTest::addColumn<QList<int>>("cs");
        // Rounding the running total gives this list: 12.5, 25, 37.5 and 50 become 13, 25, 38 and
        // 50, whose steps are 13, 12, 13, 12, so the error does not add up.
        QTest::newRow("8 fps") << QList<int>{125, 125, 125, 125} << QList<int>{13, 12, 13, 12};
        QTest::newRow("slideshow 2000") << QList<int>{2000, 2000} << QList<int>{200, 200};
        QTest::newRow("never zero") << QList<int>{0, 3} << QList<int>{1, 1};
    }
    void frameTimesInHundredths() {
        QFETCH(QList<int>, ms);
        QFETCH(QList<int>, cs);
        QCOMPARE(GifWriter::centiseconds(ms), cs);
    }

    void lzwSurvivesTableResets() {
        // Noise fills the 4096-entry table many times over; Qt's decoder must read it back exactly.
        QImage noise(300, 300, QImage::Format_RGB32);
        quint32 seed = 7;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x) {
                seed = seed * 1103515245u + 12345u;
                // Three bits remain, so v is one of 0, 32, up to 224: at most eight colours, well
                // within 128 entries, in an order that compresses badly.
                const int v = int(seed >> 24) & 0xE0;
                noise.setPixel(x, y, qRgb(v, 255 - v, v / 2));
            }
        // The comparison needs encode() to reduce the frame exactly as this call does, with the
        // same 128-colour limit and the same result for the same picture.
        const auto indexed = GifWriter::quantise(noise, 128);
        const Read read = readGif(GifWriter::encode({{noise, 100}}));
        QCOMPARE(read.frames, 1);
        int wrong = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                if (read.images[0].pixel(x, y) != (indexed.palette[quint8(indexed.indices[y * 300 + x])] | 0xFF000000))
                    ++wrong;
        QCOMPARE(wrong, 0);
    }

    void slideshowFrameTimes_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("ms");
        QTest::newRow("four pages, 8 s") << 8 << 4 << 2000;
        QTest::newRow("four pages, 1 s") << 1 << 4 << 250;
        // 1000 ms over 20 pages would be 50 ms each, which is raised to 100.
        QTest::newRow("at least 100") << 1 << 20 << 100;
    }
    void slideshowFrameTimes() {
        QFETCH(int, seconds);
        QFETCH(int, pages);
        QFETCH(int, ms);
        QCOMPARE(preview::slideshowFrameMs(seconds, pages), ms);
    }

    void slideshowAndSheetFromPages() {
        const QList<QByteArray> pages{png(frame(0, {960, 540})), png(frame(3, {960, 540})), QByteArray("broken")};
        const Read slides = readGif(preview::encodePageSlideshow(pages, 4));
        QCOMPARE(slides.frames, 2);  // the broken page is left out
        QCOMPARE(slides.images[0].size(), QSize(480, 270));
        // The time is shared among the pages passed in, the broken one included: 4000 / 3 is 1333
        // ms, stored as 133 hundredths. Sharing between the two readable pages would give 2000.
        QVERIFY(qAbs(slides.delays[0] - 1330) <= 10);

        QImage sheet;
        QVERIFY(sheet.loadFromData(preview::composeContactSheet(pages), "PNG"));
        QCOMPARE(sheet.size(), QSize(960, 540));
        // The third cell could not be decoded, the fourth has no page: both show the fill.
        QCOMPARE(sheet.pixelColor(200, 400), QColor(8, 8, 9));
        QCOMPARE(sheet.pixelColor(700, 400), QColor(8, 8, 9));
        // Near the right edge of the first cell, where the page scaled to half its size is
        // strongly red.
        QVERIFY(sheet.pixelColor(470, 10).red() > 200);
    }

    void rawFramesAreEncodedAsTheyCame() {
        QList<QByteArray> raw;
        for (int i = 0; i < 3; ++i) {
            const QImage rgba = frame(i).convertToFormat(QImage::Format_RGBA8888);
            // This constructor copies the pixels, which is needed because rgba is gone after each
            // round. Four bytes per pixel leave no row padding, so a frame is 480 * 270 * 4 =
            // 518400 bytes.
            raw << QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes());
        }
        const Read read = readGif(preview::encodeFrames(raw, {480, 270}));
        QCOMPARE(read.frames, 3);
        QCOMPARE(read.images[2].size(), QSize(480, 270));
    }
};

QTEST_MAIN(GifWriterTest)
#include "tst_gif_writer.moc"
