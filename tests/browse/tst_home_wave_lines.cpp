// The My Wave banner's still wave lines: painted once, drawn only where their picture has ink, and
// on screen pixel for pixel the picture.
#include "ui/screens/home_screen/wave_lines_item.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <cstdlib>
#include <memory>

using namespace sorvane;

class HomeWaveLinesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The banner's wave lines are drawn only where their picture has ink: the rectangles hold every
    // inked pixel and the pixels beside it (read by a filter off the pixel grid), never overlap (a
    // pixel blended twice), and leave most of the picture out.
    void waveLinesCoverTheirInk_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("wide banner") << QSizeF(1020, 126) << qreal(1);
        QTest::newRow("narrow, odd size") << QSizeF(333.5, 116) << qreal(1);
        QTest::newRow("high density") << QSizeF(700, 150) << qreal(1.5);
        QTest::newRow("double") << QSizeF(1020, 126) << qreal(2);
    }
    void waveLinesCoverTheirInk() {
        QFETCH(QSizeF, size);
        QFETCH(qreal, ratio);
        const QImage image = WaveLinesItem::render(size.width(), size.height(), ratio);
        const QList<QRect> rects = WaveLinesItem::inkedRects(image);
        const int w = image.width(), h = image.height();
        QVector<int> covered(w * h, 0);
        for (const QRect& r : rects) {
            QVERIFY(QRect(0, 0, w, h).contains(r));
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) ++covered[y * w + x];
        }
        int area = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int c = covered[y * w + x];
                QVERIFY2(c <= 1, qPrintable(QStringLiteral("pixel %1,%2 drawn %3 times").arg(x).arg(y).arg(c)));
                area += c;
                if (qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]) == 0) continue;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        QVERIFY2(covered[ny * w + nx] == 1, qPrintable(QStringLiteral("pixel %1,%2 by ink left out").arg(nx).arg(ny)));
                    }
            }
        QVERIFY2(area < w * h * 0.4, qPrintable(QStringLiteral("%1 of %2 pixels drawn").arg(area).arg(w * h)));
    }

    // On screen the lines are their picture, pixel for pixel (over black the picture's own colours).
    void waveLinesShowTheirPicture() {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport Sorvane\nRectangle { color: 'black'; width: 1020; height: 126\n"
                          "WaveLines { anchors.fill: parent } }",
                          QUrl("qrc:/tests/Lines.qml"));
        std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(scene, qPrintable(component.errorString()));
        scene->setParentItem(view.contentItem());
        view.resize(1020, 126);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage shown = view.grabWindow().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = view.effectiveDevicePixelRatio();
        const QImage picture = WaveLinesItem::render(1020, 126, ratio);
        QCOMPARE(shown.size(), picture.size());
        int inked = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                // The picture is premultiplied: over black its colours are what shows.
                const QRgb premultiplied = reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x];
                const QRgb got = shown.pixel(x, y);
                if (qAlpha(premultiplied)) ++inked;
                QVERIFY2(std::abs(qRed(got) - qRed(premultiplied)) <= 1 && std::abs(qGreen(got) - qGreen(premultiplied)) <= 1
                             && std::abs(qBlue(got) - qBlue(premultiplied)) <= 1,
                         qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        QVERIFY(inked > 3 * 1000);
    }
};

QTEST_MAIN(HomeWaveLinesTest)
#include "tst_home_wave_lines.moc"
