// Renders every particle effect and the custom cursor over the main screen to PNG for review.
//   effects_screenshots [output-folder]
// Run under a display (xvfb-run -a).
#include "screenshot_util.h"
#include "core/appearance/background_service.h"
#include "core/platform/window_manager.h"
#include "temp_home.h"
#include "theme/shell_language.h"

#include <QCoroTask>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTextStream>

using sorvane::test::saveShot;
using sorvane::test::settle;

namespace {

// Writes v in little-endian order over four bytes that must already exist, as the array is not
// grown. For example, 4264 (0x10A8) becomes A8 10 00 00.
void put32(QByteArray& d, int at, quint32 v) {
    for (int i = 0; i < 4; ++i) d[at + i] = char((v >> (8 * i)) & 0xFF);
}

// An arrow cursor as a .cur file with a 32-bit bitmap entry (colour rows bottom-up, then the mask),
// its hotspot on the tip at (2, 2).
QByteArray arrowCursor() {
    QImage arrow(32, 32, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before the shape is drawn.
    arrow.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read below.
        QPainter g(&arrow);
        g.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.moveTo(2, 2);
        path.lineTo(2, 26);
        path.lineTo(9, 20);
        path.lineTo(14, 30);
        path.lineTo(18, 28);
        path.lineTo(13, 18);
        path.lineTo(22, 18);
        path.closeSubpath();
        g.setPen(QPen(Qt::white, 1.6));
        g.setBrush(QColor(0x2E, 0xD9, 0x70));
        g.drawPath(path);
    }
    // The 40-byte bitmap header starts zeroed, so the fields not set below, such as the
    // compression, stay 0.
    QByteArray dib(40, '\0');
    put32(dib, 0, 40);
    put32(dib, 4, 32);
    // Cursor files give twice the picture's height here, 32 colour rows plus 32 mask rows,
    // although the picture is 32 high.
    put32(dib, 8, 64);
    // One colour plane and 32 bits a pixel. Both are 16-bit fields whose values fit in the low
    // byte.
    dib[12] = 1;
    dib[14] = 32;
    // Goes from the last row up, as the format stores them, with each pixel as blue, green, red,
    // alpha.
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; ++x) {
            const QRgb p = arrow.pixel(x, y);
            dib.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p))).append(char(qAlpha(p)));
        }
    // The mask has one bit a pixel, so a row of 32 takes 4 bytes and the 32 rows take 128. It
    // stays zero because the alpha bytes already carry the transparency.
    dib.append(QByteArray(32 * 4, '\0'));
    // A 6-byte file header and one 16-byte directory entry make 22 bytes. The 2 at offset 2 marks
    // a cursor rather than an icon, and offset 4 counts the pictures.
    QByteArray file(22, '\0');
    file[2] = 2;
    file[4] = 1;
    file[6] = 32;
    file[7] = 32;
    // In a cursor entry, offsets 10 and 12 hold the hotspot's x and y, which match the point where
    // the arrow's path starts.
    file[10] = 2;
    file[12] = 2;
    // The bitmap's size, 40 + 32 * 32 * 4 + 128 = 4264 bytes, then its offset, 22, right after the
    // headers.
    put32(file, 14, quint32(dib.size()));
    put32(file, 18, 22);
    return file + dib;
}

// Writes the bytes under the temporary home and returns the full path. The file is closed when f
// goes out of scope, so its content is flushed before the caller hands the path on.
QString writeFile(const sorvane::test::TempHome& home, const QString& name, const QByteArray& bytes) {
    QFile f(home.file(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

QByteArray leafPicture() {
    QImage leaf(64, 64, QImage::Format_ARGB32);
    leaf.fill(Qt::transparent);
    QPainter g(&leaf);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(QColor(0xFF, 0x9F, 0x1C));
    g.setPen(Qt::NoPen);
    QPainterPath path;
    path.moveTo(32, 2);
    // Two curves, down the right side and back up the left, meet at (32, 2), so the outline closes
    // by itself.
    path.cubicTo(62, 20, 52, 54, 32, 62);
    path.cubicTo(12, 54, 2, 20, 32, 2);
    g.drawPath(path);
    // The painter has to let go of the image before it is encoded.
    g.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    leaf.save(&buffer, "PNG");
    return bytes;
}

// One picture to take. The motion is sent to the service in every shot, but the table varies it
// only for the custom effect. A press is sent only inside the cursor branch, so a row with pressed
// set needs cursor set too.
struct Shot {
    const char* name;
    const char* effect;
    const char* motion = "fall";
    bool picture = false;
    bool cursor = false;
    bool pressed = false;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    sorvane::test::TempHome home;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    const QString cursorPath = writeFile(home, QStringLiteral("arrow.cur"), arrowCursor());
    const QString leafPath = writeFile(home, QStringLiteral("leaf.png"), leafPicture());
    sorvane::BackgroundService& bg = sorvane::BackgroundService::instance();
    // The service is initialised before any setting is changed, so the values of the first shot
    // are applied on top of what it loads.
    QCoro::waitFor(bg.init());
    sorvane::ShellLanguage::instance().setOverride(QStringLiteral("en"));

    const Shot shots[] = {
        {"particles_rain", "rain"},
        {"particles_snow", "snow"},
        {"particles_stars", "stars"},
        {"particles_matrix", "matrix"},
        {"particles_custom_circles_fall", "custom", "fall"},
        {"particles_custom_picture_orbit", "custom", "orbit", true},
        {"particles_custom_picture_burst", "custom", "burst", true},
        {"cursor", "none", "fall", false, true},
        {"cursor_pressed_over_snow", "snow", "fall", false, true, true},
    };
    QTextStream log(stdout);
    int failures = 0;
    for (const Shot& shot : shots) {
        // The service is shared by all shots, so each one sets everything, including the values
        // that turn a feature off. After the burst shot, for example, nullopt removes the leaf
        // before the plain cursor is drawn.
        QCoro::waitFor(bg.setCustomParticleImagePath(shot.picture ? std::optional<QString>(leafPath) : std::nullopt));
        QCoro::waitFor(bg.setParticleEffect(QString::fromLatin1(shot.effect)));
        QCoro::waitFor(bg.setCustomParticleType(QString::fromLatin1(shot.motion)));
        QCoro::waitFor(bg.setCursor(shot.cursor ? std::optional<QString>(cursorPath) : std::nullopt, 0.0, 0.0, 40.0));

        QQuickView view;
        view.setColor(QColor::fromRgba(0xFF080809));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(1120, 760);
        // Attached before the main screen loads, so the window is already known when its QML runs.
        sorvane::WindowManager::instance().attach(&view);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvane/ui/screens/main_screen/MainScreen.qml")));
        // A source in the resources loads synchronously, so the status is final here.
        if (view.status() != QQuickView::Ready) {
            for (const auto& e : view.errors()) log << e.toString() << "\n";
            ++failures;
            continue;
        }
        view.show();
        settle(1500);
        if (shot.cursor) {
            // The pointer goes to the same point where the cursor picture is painted below. A
            // press is held through the grab, so the pressed look is what gets saved.
            QTest::mouseMove(&view, QPoint(560, 300));
            if (shot.pressed) QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(560, 300));
            settle(300);
        }
        if (shot.cursor) {
            // The window system draws the cursor picture over the window, which a grab leaves out: it
            // is drawn in where the pointer is.
            QImage image = view.grabWindow();
            const QCursor shown = view.cursor();
            QPainter painter(&image);
            // The picture is shifted by its hotspot so that the arrow's tip, not the corner of the
            // pixmap, lands on the pointer.
            painter.drawPixmap(QPoint(560, 300) - shown.hotSpot(), shown.pixmap());
            painter.end();
            const QString path = QDir(out).filePath(QString::fromLatin1(shot.name) + QStringLiteral(".png"));
            // Any other shape means the custom cursor was not applied; the image could still be
            // saved without it, so the shape is checked as well.
            if (shown.shape() != Qt::BitmapCursor || !image.save(path)) {
                log << "failed: " << path << "\n";
                ++failures;
            } else {
                log << path << "\n";
            }
        } else if (!saveShot(view, out, shot.name, log)) {
            ++failures;
        }
        // Released only after the picture is taken, while the view that got the press still
        // exists.
        if (shot.pressed) QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(560, 300));
        // The view is destroyed at the end of this turn, so the manager must let go of it first.
        sorvane::WindowManager::instance().attach(nullptr);
    }
    log.flush();
    return failures == 0 ? 0 : 1;
}
