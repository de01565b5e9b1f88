// The particle layer and the custom cursor as views in a window: the freeze rule (a frozen layer
// holds still and resumes without making up the time), the overlay's pointer tracking, hotspot,
// press shrink and hidden system cursor, and the loads settled by the latest path.
#include "core/appearance/background_service.h"
#include "core/cursor/cursor_parser.h"
#include "temp_home.h"
#include "ui/widgets/effects/custom_cursor_overlay_item.h"
#include "ui/widgets/effects/particle_overlay_item.h"

#include <QBuffer>
#include <QCoroTask>
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace sorvane;

namespace {

BackgroundService& bg() { return BackgroundService::instance(); }

std::vector<particles::Particle> snapshot(const ParticleOverlayItem& item) { return item.field().particles(); }

bool same(const std::vector<particles::Particle>& a, const std::vector<particles::Particle>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].phase != b[i].phase) return false;
    return true;
}

// A cursor file of one 32-pixel PNG entry with its hotspot at (8, 4).
QString writeCursor(const QString& path, QColor colour) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray pngBytes;
    QBuffer buffer(&pngBytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QByteArray d(22, '\0');
    d[2] = 2;
    d[4] = 1;
    d[6] = 32;
    d[7] = 32;
    d[10] = 8;
    d[12] = 4;
    const quint32 size = quint32(pngBytes.size());
    for (int i = 0; i < 4; ++i) d[14 + i] = char((size >> (8 * i)) & 0xFF);
    d[18] = 22;
    d.append(pngBytes);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(d);
    return path;
}

}  // namespace

void qml_register_types_Sorvane();

class TestEffectsViews : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;

private Q_SLOTS:
    void init() {
        m_home = std::make_unique<test::TempHome>();
        BackgroundService::resetInstance();
        QCoro::waitFor(bg().init());
    }
    void cleanup() { m_home.reset(); }

    void frozenLayerHoldsAndResumesWithoutCatchingUp_data() {
        QTest::addColumn<bool>("pauseOnBlur");
        QTest::addColumn<int>("how");  // 0 the user's pause, 1 unfocused, 2 minimised
        QTest::addColumn<bool>("freezes");
        QTest::newRow("paused by the user") << false << 0 << true;
        QTest::newRow("unfocused under pause-on-blur") << true << 1 << true;
        QTest::newRow("minimised under pause-on-blur") << true << 2 << true;
        QTest::newRow("unfocused without pause-on-blur") << false << 1 << false;
    }
    void frozenLayerHoldsAndResumesWithoutCatchingUp() {
        QFETCH(bool, pauseOnBlur);
        QFETCH(int, how);
        QFETCH(bool, freezes);
        QCoro::waitFor(bg().setPauseAnimationsOnBlur(pauseOnBlur));
        QCoro::waitFor(bg().setParticleEffect(QStringLiteral("snow")));
        QQuickWindow window;
        window.resize(800, 600);
        ParticleOverlayItem item(window.contentItem());
        double now = 0;
        item.setTimeSource([&now] { return now; });
        item.setSize(QSizeF(800, 600));
        QCOMPARE(item.particleCount(), particles::particleCount(80, 800, 600));
        QVERIFY(item.running());
        QTRY_VERIFY(item.movedFrames() > 0);  // the start recorded, then steps of no time

        auto advanceTo = [&](double t) {
            now = t;
            const int moved = item.movedFrames();
            QTRY_VERIFY(item.movedFrames() > moved);
            QTest::qWait(30);  // later frames of the same time add nothing
        };
        std::vector<particles::Particle> before = snapshot(item);
        advanceTo(0.01);
        std::vector<particles::Particle> after = snapshot(item);
        for (size_t i = 0; i < after.size(); ++i)
            QVERIFY(std::abs(after[i].y - before[i].y - (55 * before[i].speed + 15) * 0.01) < 1e-6 || after[i].y < before[i].y);

        auto freeze = [&](bool on) {
            if (how == 0) QCoro::waitFor(bg().setBackgroundPaused(on));
            else if (how == 1) bg().setWindowState(!on, std::nullopt);
            else bg().setWindowState(std::nullopt, on);
        };
        freeze(true);
        QCOMPARE(bg().animationsFrozen(), freezes);
        if (!freezes) {
            QVERIFY(item.running());
            advanceTo(0.02);
            QVERIFY(!same(snapshot(item), after));
            freeze(false);
            return;
        }
        QVERIFY(!item.running());  // frozen, the layer asks for no frames at all
        const std::vector<particles::Particle> frozen = snapshot(item);
        const int moved = item.movedFrames();
        now = 30.0;
        QTest::qWait(100);
        item.frameAt(30.0);  // a frame that comes anyway changes nothing
        QVERIFY(same(snapshot(item), frozen));
        QCOMPARE(item.movedFrames(), moved);

        freeze(false);
        QVERIFY(item.running());
        QTest::qWait(50);  // the restart records 30 s, then frames of no time
        advanceTo(30.01);
        const std::vector<particles::Particle> resumed = snapshot(item);
        // One 10 ms step from where they stood: not the 30 s away, not even the capped step.
        for (size_t i = 0; i < resumed.size(); ++i)
            if (resumed[i].y > frozen[i].y)
                QVERIFY2(std::abs(resumed[i].y - frozen[i].y - (55 * frozen[i].speed + 15) * 0.01) < 1e-6,
                         qPrintable(QString::number(resumed[i].y - frozen[i].y)));
    }

    // The record stops where it stands while frozen and turns on from that angle.
    void vinylRecordHoldsItsAngle() {
        QCoro::waitFor(bg().setPauseAnimationsOnBlur(true));
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Sorvane/ui/screens/now_playing/VinylRecord.qml")));
        std::unique_ptr<QObject> record(component.createWithInitialProperties({{QStringLiteral("playing"), true}}));
        QVERIFY2(record, qPrintable(component.errorString()));
        auto* disc = record->findChild<QQuickItem*>(QStringLiteral("vinylDisc"));
        QVERIFY(disc);
        QTRY_VERIFY(disc->rotation() > 5);
        bg().setWindowState(false, std::nullopt);
        const double frozen = disc->rotation();
        QTest::qWait(400);
        QCOMPARE(disc->rotation(), frozen);
        bg().setWindowState(true, std::nullopt);
        QCOMPARE(disc->rotation(), frozen);  // no jump on resume
        QTRY_VERIFY(disc->rotation() != frozen);
        QVERIFY(disc->rotation() - frozen < 15);  // 400 ms frozen would be 20 degrees made up
    }

    // Under the software scene graph (the test default) every effect draws as sprites, the user's
    // picture as itself; the next frames move them.
    void spritesDrawEachEffect_data() {
        QTest::addColumn<QString>("effect");
        QTest::addColumn<QString>("motion");
        QTest::addColumn<bool>("picture");
        QTest::newRow("rain") << "rain" << "fall" << false;
        QTest::newRow("snow") << "snow" << "fall" << false;
        QTest::newRow("stars") << "stars" << "fall" << false;
        QTest::newRow("matrix") << "matrix" << "fall" << false;
        QTest::newRow("custom circles") << "custom" << "float" << false;
        QTest::newRow("custom picture, burst") << "custom" << "burst" << true;
    }
    void spritesDrawEachEffect() {
        QFETCH(QString, effect);
        QFETCH(QString, motion);
        QFETCH(bool, picture);
        if (picture) {
            QImage red(48, 48, QImage::Format_ARGB32);
            red.fill(QColor(255, 0, 0));
            const QString path = m_home->file("red.png");
            QVERIFY(red.save(path));
            QCoro::waitFor(bg().setCustomParticleImagePath(path));
        }
        QCoro::waitFor(bg().setParticleDensity(400));
        QCoro::waitFor(bg().setCustomParticleType(motion));
        QCoro::waitFor(bg().setParticleEffect(effect));
        QQuickWindow window;
        window.setColor(Qt::black);
        window.resize(320, 200);
        ParticleOverlayItem item(window.contentItem());
        double now = 0;
        item.setTimeSource([&now] { return now; });
        item.setSize(QSizeF(320, 200));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (picture) QTRY_VERIFY(item.hasPicture());
        // Lit pixels: any ink for the shapes, the picture's red for the picture.
        auto ink = [&](const QImage& shot) {
            int n = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    n += picture ? (c.red() > 60 && c.green() < 20 && c.blue() < 20) : c.value() > 25;
                }
            return n;
        };
        const QImage first = window.grabWindow();
        QVERIFY2(ink(first) > 60, qPrintable(QString::number(ink(first))));
        // A quarter second later (two frames: the start records the time).
        for (double t : {0.05, 0.3}) {
            now = t;
            const int moved = item.movedFrames();
            QTRY_VERIFY(item.movedFrames() > moved);
        }
        const QImage later = window.grabWindow();
        QVERIFY(ink(later) > 60);
        QVERIFY(later != first);
    }

    void effectNoneCostsNothing() {
        QQuickWindow window;
        ParticleOverlayItem item(window.contentItem());
        item.setSize(QSizeF(800, 600));
        QCOMPARE(item.particleCount(), 0);
        QVERIFY(!item.running());
        QCoro::waitFor(bg().setParticleEffect(QStringLiteral("matrix")));
        QVERIFY(item.running());
        QCoro::waitFor(bg().setParticleEffect(QStringLiteral("none")));
        QVERIFY(!item.running());
        QCOMPARE(item.particleCount(), 0);
    }

    // Icon bitmaps carry their transparency where a BMP decoder does not look: alpha bytes in a 32-bit
    // one, the 1-bit mask behind the colours in the others.
    void cursorBitmapKeepsItsTransparency_data() {
        QTest::addColumn<int>("bits");
        QTest::newRow("32-bit with alpha") << 32;
        QTest::newRow("32-bit without alpha: the mask") << 0;
        QTest::newRow("8-bit: the mask") << 8;
    }
    void cursorBitmapKeepsItsTransparency() {
        QFETCH(int, bits);
        const int side = 16, bpp = bits == 8 ? 8 : 32;
        QByteArray dib(40, '\0');
        auto put32 = [](QByteArray& d, int at, quint32 v) {
            for (int i = 0; i < 4; ++i) d[at + i] = char((v >> (8 * i)) & 0xFF);
        };
        put32(dib, 0, 40);
        put32(dib, 4, side);
        put32(dib, 8, 2 * side);
        dib[12] = 1;
        dib[14] = char(bpp);
        if (bpp == 8) {
            put32(dib, 32, 1);
            dib.append(QByteArray::fromHex("0000ff00"));  // red
        }
        // Rows bottom-up: the top row (the last stored) is transparent, the rest opaque red.
        for (int row = 0; row < side; ++row)
            for (int x = 0; x < side; ++x) {
                const bool clear = row == side - 1;
                if (bpp == 8) dib.append(char(0));
                else dib.append(QByteArray::fromHex("0000ff")).append(char(bits == 32 && !clear ? 0xFF : 0));
            }
        for (int row = 0; row < side; ++row) dib.append(row == side - 1 ? QByteArray::fromHex("ffff0000") : QByteArray(4, '\0'));
        QByteArray file(22, '\0');
        file[2] = 1;
        file[4] = 1;
        file[6] = char(side);
        put32(file, 14, quint32(dib.size()));
        put32(file, 18, 22);
        const CursorParseResult r = CursorParser::parseBytes(file + dib, QStringLiteral("a.ico"));
        QVERIFY2(r.cursor, qPrintable(r.problem));
        const QImage image = CustomCursorOverlayItem::decode(r.cursor->bytes);
        QCOMPARE(image.size(), QSize(side, side));
        QCOMPARE(qAlpha(image.pixel(5, 0)), 0);
        QCOMPARE(image.pixelColor(5, 8), QColor(Qt::red));
    }

    void cursorFollowsThePointer() {
        QQuickWindow window;
        window.resize(400, 300);
        // A control below that asks for a hand.
        QQuickItem button(window.contentItem());
        button.setSize(QSizeF(400, 300));
        button.setCursor(Qt::PointingHandCursor);
        button.setAcceptHoverEvents(true);
        CustomCursorOverlayItem overlay(window.contentItem());
        overlay.setSize(QSizeF(400, 300));
        overlay.setZ(10);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QString path = writeCursor(m_home->file(QStringLiteral("arrow.cur")), Qt::red);
        QSignalSpy loads(&overlay, &CustomCursorOverlayItem::loadedChanged);
        QCoro::waitFor(bg().setCursor(path, 0.0, 0.0, 48.0));
        QTRY_VERIFY(overlay.loaded());
        QEvent away(QEvent::Leave);
        QCoreApplication::sendEvent(&window, &away);
        QCOMPARE(overlay.drawnRect(), QRectF());  // loaded, but the pointer is outside

        QTest::mouseMove(&window, QPoint(100, 80));
        QTRY_VERIFY(overlay.pointerInside());
        // Hotspot (8, 4) of 32 pixels drawn at 48: 12 and 6 pixels into the picture.
        QCOMPARE(overlay.drawnRect(), QRectF(88, 74, 48, 48));
        // The window system shows the picture at the pointer in place of the system cursor.
        QCOMPARE(window.cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(window.cursor().hotSpot(), QPoint(12, 6));
        const QImage shown = window.cursor().pixmap().toImage();
        QCOMPARE(shown.size(), QSize(48, 48));
        QCOMPARE(shown.pixelColor(47, 47), QColor(Qt::red));
        // A moving pointer makes the window draw no frame.
        QTest::qWait(100);
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        for (int i = 0; i < 10; ++i) {
            QTest::mouseMove(&window, QPoint(100 + 7 * i, 80 + 3 * i));
            QTest::qWait(5);
        }
        QTest::qWait(100);
        QCOMPARE(frames.count(), 0);
        QCOMPARE(overlay.drawnRect().topLeft(), QPointF(100 + 63 - 12, 80 + 27 - 6));
        QTest::mouseMove(&window, QPoint(100, 80));
        QTest::mousePress(&window, Qt::LeftButton, {}, QPoint(100, 80));
        QVERIFY(overlay.pressed());
        const QRectF shrunk = overlay.drawnRect();
        QCOMPARE(shrunk.size(), QSizeF(48 * 0.9, 48 * 0.9));
        QCOMPARE(shrunk.topLeft() + QPointF(12, 6) * 0.9, QPointF(100, 80));  // about the hotspot
        // Held, the picture shrinks to 90 % about the hotspot: its far corner is left empty.
        QCOMPARE(window.cursor().hotSpot(), QPoint(12, 6));
        const QImage held = window.cursor().pixmap().toImage();
        QCOMPARE(held.size(), QSize(48, 48));
        QCOMPARE(qAlpha(held.pixel(47, 47)), 0);
        QCOMPARE(held.pixelColor(40, 40), QColor(Qt::red));
        QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(100, 80));
        QVERIFY(!overlay.pressed());
        QCOMPARE(overlay.drawnRect().size(), QSizeF(48, 48));
        QCOMPARE(window.cursor().pixmap().toImage().pixelColor(47, 47), QColor(Qt::red));

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&window, &leave);
        QVERIFY(!overlay.pointerInside());
        QCOMPARE(overlay.drawnRect(), QRectF());

        // The drawing size is held to 16 .. 64.
        QCoro::waitFor(bg().setCursor(path, 0.0, 0.0, 100.0));
        QCOMPARE(overlay.drawSize(), 64.0);
        QCoro::waitFor(bg().setCursor(path, 0.0, 0.0, 8.0));
        QCOMPARE(overlay.drawSize(), 16.0);
        const int loadsSoFar = int(loads.count());
        QTest::qWait(100);
        QCOMPARE(int(loads.count()), loadsSoFar);  // the same path is not read again

        // A newer path while a parse runs: only its result is applied.
        const QString blue = writeCursor(m_home->file(QStringLiteral("blue.cur")), Qt::blue);
        QCoro::waitFor(bg().setCursor(m_home->file(QStringLiteral("missing.cur"))));
        QCoro::waitFor(bg().setCursor(blue));
        QTRY_COMPARE(int(loads.count()), loadsSoFar + 1);
        QTest::qWait(100);
        QVERIFY(overlay.loaded());
        QCOMPARE(QImage::fromData(overlay.cursor()->bytes).pixelColor(1, 1), QColor(Qt::blue));

        // Cleared: the controls' own cursors come back.
        QCoro::waitFor(bg().setCursor(std::nullopt));
        QVERIFY(!overlay.loaded());
        QTest::mouseMove(&window, QPoint(120, 90));
        QTRY_COMPARE(window.cursor().shape(), Qt::PointingHandCursor);
    }
};

QTEST_MAIN(TestEffectsViews)
#include "tst_effects_views.moc"
