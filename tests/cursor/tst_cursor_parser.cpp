// The cursor file reader on cursor and icon files written here: the widest entry, PNG entries as
// they stand, bitmap entries made BMP files, plain pictures, and damaged or hostile files, which give
// an unusable file and never a read outside the buffer (the sanitizers watch every case).
#include "core/cursor/cursor_parser.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace sorvane;

namespace {

void put16(QByteArray& d, int at, quint32 v) {
    d[at] = char(v & 0xFF);
    d[at + 1] = char((v >> 8) & 0xFF);
}
void put32(QByteArray& d, int at, quint32 v) {
    for (int i = 0; i < 4; ++i) d[at + i] = char((v >> (8 * i)) & 0xFF);
}
quint32 get32(const QByteArray& d, int at) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) v |= quint32(uchar(d[at + i])) << (8 * i);
    return v;
}

QByteArray png(int side, QColor colour) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A 32-bit icon bitmap: header, colour rows bottom-up, then the 1-bit transparency mask; the header's
// height counts both.
QByteArray dib32(int side, QColor colour) {
    QByteArray d(40, '\0');
    put32(d, 0, 40);
    put32(d, 4, quint32(side));
    put32(d, 8, quint32(2 * side));
    put16(d, 12, 1);
    put16(d, 14, 32);
    for (int i = 0; i < side * side; ++i) d.append(char(colour.blue())).append(char(colour.green())).append(char(colour.red())).append(char(0xFF));
    d.append(QByteArray(side * 4, '\0'));
    return d;
}

// An 8-bit bitmap with a two-colour palette: the pixels lie behind the palette.
QByteArray dib8(int side) {
    QByteArray d(40, '\0');
    put32(d, 0, 40);
    put32(d, 4, quint32(side));
    put32(d, 8, quint32(2 * side));
    put16(d, 12, 1);
    put16(d, 14, 8);
    put32(d, 32, 2);
    d.append(QByteArray::fromHex("0000ff00" "00ff0000"));  // red, green (BGRx)
    d.append(QByteArray(side * side, char(1)));              // every pixel green
    d.append(QByteArray(side * 4, '\0'));
    return d;
}

struct Entry {
    int width;  // 0 .. 255 as stored
    quint16 hotspotX = 0, hotspotY = 0;
    QByteArray image;
};

QByteArray resourceFile(int type, const QList<Entry>& entries) {
    QByteArray d(6 + 16 * entries.size(), '\0');
    put16(d, 2, quint32(type));
    put16(d, 4, quint32(entries.size()));
    int offset = int(d.size());
    for (int i = 0; i < entries.size(); ++i) {
        const int at = 6 + 16 * i;
        d[at] = char(entries[i].width);
        d[at + 1] = char(entries[i].width);
        put16(d, at + 4, entries[i].hotspotX);
        put16(d, at + 6, entries[i].hotspotY);
        put32(d, at + 8, quint32(entries[i].image.size()));
        put32(d, at + 12, quint32(offset));
        offset += int(entries[i].image.size());
    }
    for (const Entry& e : entries) d.append(e.image);
    return d;
}

}  // namespace

class TestCursorParser : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    CursorParseResult parse(const QByteArray& bytes, const QString& ext = QStringLiteral(".cur")) {
        const QString path = m_dir.filePath(QString::number(++m_files) + ext);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
        f.close();
        return CursorParser::parseFile(path);
    }

private Q_SLOTS:
    void widestEntry_data() {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("size");
        QTest::newRow("32 and 48") << QList<int>{32, 48} << 1 << 48;
        QTest::newRow("0 is 256, wider than 255") << QList<int>{255, 0} << 1 << 256;
        QTest::newRow("equal widths: the first") << QList<int>{48, 16, 48} << 0 << 48;
    }
    void widestEntry() {
        QFETCH(QList<int>, widths);
        QFETCH(int, chosen);
        QFETCH(int, size);
        QList<Entry> entries;
        for (int i = 0; i < widths.size(); ++i)
            entries.append({widths[i], quint16(i + 1), quint16(10 * (i + 1)), png(8 + i, QColor(20 * i, 0, 0))});
        const CursorParseResult r = parse(resourceFile(2, entries));
        QVERIFY2(r.cursor, qPrintable(r.problem));
        QCOMPARE(r.cursor->size, size);
        QCOMPARE(r.cursor->bytes, entries[chosen].image);  // a PNG entry as it stands
        QCOMPARE(r.cursor->hotspotX, double(chosen + 1));
        QCOMPARE(r.cursor->hotspotY, double(10 * (chosen + 1)));
    }

    void iconHasNoHotspot() {
        // In an icon those fields are planes and bit count.
        const CursorParseResult r = parse(resourceFile(1, {{32, 1, 32, png(32, Qt::red)}}), QStringLiteral(".ico"));
        QVERIFY(r.cursor);
        QCOMPARE(r.cursor->hotspotX, 0.0);
        QCOMPARE(r.cursor->hotspotY, 0.0);
    }

    void bitmapBecomesBmp() {
        const QByteArray image = dib32(32, QColor(10, 200, 30));
        const CursorParseResult r = parse(resourceFile(2, {{32, 5, 6, image}}));
        QVERIFY2(r.cursor, qPrintable(r.problem));
        const QByteArray& bmp = r.cursor->bytes;
        QCOMPARE(bmp.left(2), QByteArray("BM"));
        QCOMPARE(get32(bmp, 2), quint32(image.size() + 14));
        QCOMPARE(get32(bmp, 10), quint32(14 + 40));
        QCOMPARE(get32(bmp, 22), quint32(32));  // height 64 (image and mask) halved
        QCOMPARE(r.cursor->size, 32);
        QCOMPARE(r.cursor->hotspotX, 5.0);
        const QImage decoded = QImage::fromData(bmp);
        QCOMPARE(decoded.size(), QSize(32, 32));
        QCOMPARE(QColor(decoded.pixel(3, 3)).rgb(), QColor(10, 200, 30).rgb());

        // With a palette the pixels start behind it.
        const CursorParseResult paletted = parse(resourceFile(1, {{16, 0, 0, dib8(16)}}), QStringLiteral(".ico"));
        QVERIFY(paletted.cursor);
        QCOMPARE(get32(paletted.cursor->bytes, 10), quint32(14 + 40 + 8));
        const QImage green = QImage::fromData(paletted.cursor->bytes);
        QCOMPARE(green.size(), QSize(16, 16));
        QCOMPARE(QColor(green.pixel(0, 0)).rgb(), QColor(0, 255, 0).rgb());
    }

    void plainPictures() {
        // By extension, in any case: the whole file, hotspot 0, size 32.
        const QByteArray bytes = png(64, Qt::blue);
        const CursorParseResult r = parse(bytes, QStringLiteral(".PNG"));
        QVERIFY(r.cursor);
        QCOMPARE(r.cursor->bytes, bytes);
        QCOMPARE(r.cursor->size, 32);
        QCOMPARE(r.cursor->hotspotX, 0.0);
        // Not a cursor header: handed on whole as well.
        const CursorParseResult other = parse(bytes, QStringLiteral(".cur"));
        QVERIFY(other.cursor);
        QCOMPARE(other.cursor->bytes, bytes);
        QCOMPARE(other.cursor->size, 32);
    }

    void unusableFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        const QByteArray good = resourceFile(2, {{32, 1, 1, dib32(32, Qt::red)}});
        QTest::newRow("too short") << good.left(21) << "too short";
        QByteArray past = good;
        put32(past, 6 + 8, quint32(good.size()));  // the image said to be as long as the whole file
        QTest::newRow("image past the end") << past << "past the end";
        QByteArray huge = good;
        put32(huge, 6 + 12, 0xFFFFFFF0u);  // an offset that wraps a 32-bit sum
        QTest::newRow("offset near 4 GiB") << huge << "past the end";
        QByteArray small = resourceFile(2, {{32, 1, 1, QByteArray(30, 'x')}});
        QTest::newRow("bitmap under 40 bytes") << small << "under 40 bytes";
        QByteArray header = good;
        put32(header, 22, 0x7FFFFFFF);  // the bitmap header's own size
        QTest::newRow("bitmap header larger than the bitmap") << header << "exceed";
        QByteArray palette = good;
        put16(palette, 22 + 14, 8);
        put32(palette, 22 + 32, 0xFFFFFFFFu);  // colours used
        QTest::newRow("palette larger than the bitmap") << palette << "exceed";
        // A directory claiming more entries than the file holds: only those inside are examined; the
        // one that fits points at the directory itself, which is no bitmap.
        QByteArray table(38, '\0');
        put16(table, 2, 2);
        put16(table, 4, 1000);
        table[6] = char(32);
        put32(table, 6 + 8, 22);
        QTest::newRow("truncated entry table") << table << "under 40 bytes";
    }
    void unusableFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        const CursorParseResult r = parse(bytes);
        QVERIFY(!r.cursor);
        QVERIFY2(r.problem.startsWith(QLatin1String("unusable file")) && r.problem.contains(problem), qPrintable(r.problem));
    }

    void everyTruncationIsSafe() {
        const QByteArray whole =
            resourceFile(2, {{16, 1, 1, dib8(16)}, {0, 2, 2, png(20, Qt::white)}, {48, 3, 3, dib32(48, Qt::red)}});
        QVERIFY(CursorParser::parseBytes(whole, QStringLiteral("a.cur")).cursor);
        for (int n = 0; n < whole.size(); ++n) {
            // An exact-size copy, so a read one byte past it is a sanitizer report.
            const QByteArray prefix(whole.constData(), n);
            const CursorParseResult r = CursorParser::parseBytes(prefix, QStringLiteral("a.cur"));
            QVERIFY(r.cursor.has_value() != !r.problem.isEmpty());
        }
        QVERIFY(!CursorParser::parseFile(m_dir.filePath(QStringLiteral("missing.cur"))).cursor);
    }
};

QTEST_MAIN(TestCursorParser)
#include "tst_cursor_parser.moc"
