// The visual effects on the main screen: a particle effect set in the appearance settings draws over
// the screen and moves, holds still while the user pauses animations, and a custom cursor replaces
// the pointer over the window.
#include "core/appearance/background_service.h"
#include "journey_harness.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/effects/custom_cursor_overlay_item.h"
#include "ui/widgets/effects/particle_overlay_item.h"

#include <QBuffer>
#include <QCoroTask>
#include <QFile>
#include <QStandardPaths>

using namespace sorvane;
using namespace sorvane::test;

namespace {
// Near-white pixels: snowflakes over the dark screen.
int whitePixels(const QImage& image) {
    // Takes every second pixel in both directions, so one counted sample stands for about four
    // real pixels. All three channels must pass 150: a strong single colour such as (255, 0, 200)
    // is not counted, since its green is 0.
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 150 && c.green() > 150 && c.blue() > 150) ++n;
        }
    return n;
}
}  // namespace

class TestJourneyEffects : public QObject {
    Q_OBJECT

    std::unique_ptr<JourneyApp> m_app;

    // Looked up afresh on each call, and null when the item is missing or of another type. The
    // callers use the result unchecked, so the snow test first waits for the item to appear.
    ParticleOverlayItem* overlay() const {
        return qobject_cast<ParticleOverlayItem*>(m_app->find(QStringLiteral("particleOverlay")));
    }

private Q_SLOTS:
    void initTestCase() {
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        m_app = std::make_unique<JourneyApp>();
        // A failure here or below makes Qt Test skip the test slots, so they can rely on a started
        // application.
        QVERIFY(m_app->world.server.port() != 0);
        QVERIFY(m_app->startOnMainScreen());
    }
    void cleanupTestCase() { m_app.reset(); }

    void snowFallsOverTheMainScreen() {
        QVERIFY(m_app->waitFor(QStringLiteral("particleOverlay")));
        QVERIFY(!overlay()->running());  // no effect: nothing runs
        QTest::qWait(300);
        // Light text and icons already on the screen count as white too, so the snow is measured
        // as growth over this number.
        const int before = whitePixels(m_app->view.grabWindow());
        QCoro::waitFor(BackgroundService::instance().setParticleDensity(200));
        QCoro::waitFor(BackgroundService::instance().setParticleEffect(QStringLiteral("snow")));
        QTRY_VERIFY(overlay()->running());
        // The expected number comes from the window's present size, so it holds for whatever size
        // the window has.
        QCOMPARE(overlay()->particleCount(), particles::particleCount(200, m_app->view.width(), m_app->view.height()));
        // At least six further frames must be counted, so a single drawn but motionless frame does
        // not pass.
        const int moved = overlay()->movedFrames();
        QTRY_VERIFY_WITH_TIMEOUT(overlay()->movedFrames() > moved + 5, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(whitePixels(m_app->view.grabWindow()) > before + 100, 5000);

        // Paused by the user: it stops where it stands.
        QCoro::waitFor(BackgroundService::instance().setBackgroundPaused(true));
        // Checked at once, without retrying: the overlay has to be stopped by the time the awaited
        // call returns.
        QVERIFY(!overlay()->running());
        const int frozen = overlay()->movedFrames();
        // Time for a frame still under way to show up in the counter.
        QTest::qWait(300);
        QCOMPARE(overlay()->movedFrames(), frozen);
        QCoro::waitFor(BackgroundService::instance().setBackgroundPaused(false));
        QTRY_VERIFY(overlay()->movedFrames() > frozen);

        QCoro::waitFor(BackgroundService::instance().setParticleEffect(QStringLiteral("none")));
        QVERIFY(!overlay()->running());
        QCOMPARE(overlay()->particleCount(), 0);
    }

    void customCursorReplacesThePointer() {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(QColor(255, 0, 200));
        // The process id keeps test programs running side by side from overwriting each other's
        // picture.
        const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                 .filePath(QStringLiteral("journey-cursor-%1.png").arg(QCoreApplication::applicationPid()));
        QVERIFY(image.save(path));
        // The size of 32 equals the picture's own, so the rectangle expected below is 32 by 32
        // with its corner at the pointer, (400, 300).
        QCoro::waitFor(BackgroundService::instance().setCursor(path, 0.0, 0.0, 32.0));
        auto* cursor = qobject_cast<CustomCursorOverlayItem*>(m_app->find(QStringLiteral("customCursorOverlay")));
        QVERIFY(cursor);
        QTRY_VERIFY(cursor->loaded());
        QTest::mouseMove(&m_app->view, QPoint(400, 300));
        QTRY_VERIFY(cursor->pointerInside());
        QCOMPARE(cursor->drawnRect(), QRectF(400, 300, 32, 32));  // a plain picture: hotspot at its corner
        // The window system shows the picture at the pointer.
        QCOMPARE(m_app->view.cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(m_app->view.cursor().hotSpot(), QPoint(0, 0));
        QCOMPARE(m_app->view.cursor().pixmap().toImage().pixelColor(10, 10), QColor(255, 0, 200));
        QCoro::waitFor(BackgroundService::instance().setCursor(std::nullopt));
        QVERIFY(!cursor->loaded());
        // Deleted only after the cursor is cleared and the overlay reports nothing loaded.
        QFile::remove(path);
    }
};

QTEST_MAIN(TestJourneyEffects)
#include "tst_journey_effects.moc"
