// Under X11 the main window appears with its first frame in it: the pixels the server shows as it maps
// the window, before the renderer's own first frame reaches it, are exactly that frame.
#include "ui/shell/first_frame_presenter.h"
#include "ui/shell/main_window_surface.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

namespace {

// The window's pixels as the server holds them, through a connection of its own (callable from the
// render thread while the UI thread waits for it). The padding byte of a window without alpha is
// not part of its pixels.
QImage serverPixels(xcb_window_t window) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    QImage image;
    if (!xcb_connection_has_error(connection)) {
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        if (geometry) {
            xcb_get_image_reply_t* reply = xcb_get_image_reply(
                connection,
                xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u),
                nullptr);
            if (reply && xcb_get_image_data_length(reply) == geometry->width * geometry->height * 4) {
                image = QImage(xcb_get_image_data(reply), geometry->width, geometry->height, geometry->width * 4,
                               geometry->depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
                            .copy();
            }
            std::free(reply);
            std::free(geometry);
        }
    }
    xcb_disconnect(connection);
    return image;
}

int colourCount(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return colours.size();
}

struct Difference {
    int pixels = 0;   // pixels that differ at all
    int largest = 0;  // the largest difference of one channel
};

Difference compare(const QImage& a, const QImage& b) {
    Difference difference;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (p == q) continue;
            ++difference.pixels;
            difference.largest = std::max({difference.largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                           std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return difference;
}

// What the main window's first frame is made of: a transparent window, a rounded and bordered card, a
// translucent layer, text and a gradient. The card's dark colour is each run's own, so that a window
// of another run beneath (the tests share a display) never passes for this one's frame.
constexpr const char* kScene = R"(
import QtQuick
Item {
    width: 480; height: 320
    Rectangle {
        anchors.fill: parent; radius: 14; color: "%1"; border.color: "#2a2a33"; border.width: 1
        Rectangle {
            x: 24; y: 24; width: 200; height: 120; radius: 10; opacity: 0.6
            gradient: Gradient { GradientStop { position: 0; color: "#1db954" } GradientStop { position: 1; color: "#3050ff" } }
        }
        Rectangle { x: 150; y: 90; width: 180; height: 90; radius: 45; color: "#80ffffff" }
        Text { x: 24; y: 200; text: "Первый кадр · First frame"; color: "white"; font.pixelSize: 22; font.bold: true }
        Text { x: 24; y: 240; text: "Поиск треков, артистов…"; color: "#9a9aa6"; font.pixelSize: 14 }
    }
}
)";

}  // namespace

class FirstFrameBackdropTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X server (run under xvfb-run)");
    }

    void mapsWithItsFirstFrame_data() {
        QTest::addColumn<bool>("backdrop");
        QTest::newRow("with the backdrop") << true;
        // Without it the window maps without its frame: shows that the pixels are read before the renderer's.
        QTest::newRow("plain show") << false;
    }

    void mapsWithItsFirstFrame() {
        QFETCH(bool, backdrop);
        QQuickView view;
        sorvane::useMainWindowSurface(view);
        view.setColor(Qt::transparent);
        view.setFlags(view.flags() | Qt::FramelessWindowHint);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setPosition(40, 40);
        view.resize(480, 320);
        QQmlComponent component(view.engine());
        const quint32 bits = QRandomGenerator::global()->generate();
        const QColor card(bits & 63, (bits >> 6) & 63, (bits >> 12) & 63);
        component.setData(QByteArray(kScene).replace("%1", card.name().toLatin1()), QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        view.setContent(QUrl(), &component, root.get());

        // The renderer's first frame waits until the pixels the window mapped with are read.
        const auto id = static_cast<xcb_window_t>(view.winId());
        QImage atMap;
        std::atomic_bool shown{false};
        std::atomic_bool read{false};
        QObject::connect(
            &view, &QQuickWindow::beforeRendering, &view,
            [&] {
                // The offscreen frame drawn before the window is shown renders too.
                if (!shown || read.exchange(true)) return;
                atMap = serverPixels(id);
            },
            Qt::DirectConnection);
        int swaps = 0;
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] { ++swaps; }, Qt::QueuedConnection);

        sorvane::showWithFirstFrame(view, [&] {
                shown = true;
                view.show();
            },
                                    backdrop ? sorvane::WindowBackdrop::forPlatform() : nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(swaps > 0, 20000);
        QVERIFY(read);
        QVERIFY(!atMap.isNull());
        // The renderer's frame as the server shows it, once its copy has arrived.
        QImage drawn;
        QTRY_VERIFY_WITH_TIMEOUT((drawn = serverPixels(id), !drawn.isNull() && colourCount(drawn) > 20), 5000);
        QTest::qWait(100);
        drawn = serverPixels(id);
        QCOMPARE(drawn.size(), QSize(480, 320) * view.devicePixelRatio());

        if (!backdrop) {
            // Whatever lay beneath (the root's pattern, or another program's window on a shared display),
            // but not the frame.
            QCOMPARE(atMap.size(), drawn.size());
            QVERIFY2(compare(atMap, drawn).pixels * 2 > atMap.width() * atMap.height(),
                     "the renderer drew before the pixels at the map were read");
            return;
        }
        // On a scaled screen the window maps as before: what it shows then is never another frame.
        if (view.devicePixelRatio() != 1.0 && colourCount(atMap) <= 20) return;
        QVERIFY(colourCount(atMap) > 20);
        QCOMPARE(atMap.size(), drawn.size());
        // Each renderer lays its glyph atlas out afresh (the order follows a hash), so a handful of text
        // pixels at a glyph's edge pick up a few levels from other neighbours: two of the window's own
        // renders differ as much.
        const Difference difference = compare(atMap, drawn);
        if (difference.pixels > 0) {
            atMap.save(QDir::temp().filePath("first_frame_at_map.png"));
            drawn.save(QDir::temp().filePath("first_frame_drawn.png"));
        }
        QVERIFY2(difference.largest <= 8 && difference.pixels * 1000 <= atMap.width() * atMap.height(),
                 qPrintable(QStringLiteral("the window mapped with pixels other than its first frame's: %1 pixels, "
                                           "up to %2 levels apart")
                                .arg(difference.pixels)
                                .arg(difference.largest)));
    }
};

QTEST_MAIN(FirstFrameBackdropTest)
#include "tst_first_frame_backdrop.moc"
