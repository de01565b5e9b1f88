// Continuous motion that draws only while shown and only as often as it visibly moves: the paced
// clock on a driven time source, the pixel snap of the position views, the wave's phase and the
// progress views stopping while hidden, and the first-run setup's breathing outside its two steps.
#include "core/appearance/font_service.h"
#include "core/appearance/player_ui_service.h"
#include "core/appearance/theme_service.h"
#include "core/onboarding/onboarding_service.h"
#include "core/localization/locale_service.h"
#include "core/player_ui/seek_math.h"
#include "player_test_util.h"
#include "temp_home.h"
#include "ui/widgets/paced_clock.h"
#include "ui/widgets/player_bar/player_bar_services.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace sorvane;

namespace {

qint64 g_nowMs = 0;

QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* hit = findItem(child, name)) return hit;
    return nullptr;
}

}  // namespace

class TestPacedMotion : public QObject {
    Q_OBJECT

    std::unique_ptr<QQuickView> makeView(const QByteArray& qml, QQuickItem** root) {
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->resize(640, 200);
        QQmlComponent component(view->engine());
        component.setData(qml, QUrl(QStringLiteral("qrc:/tests/PacedMotion.qml")));
        if (component.isError()) qWarning().noquote() << component.errorString();
        *root = qobject_cast<QQuickItem*>(component.create());
        if (*root) view->setContent(QUrl(), nullptr, *root);
        view->show();
        return view;
    }

private Q_SLOTS:
    void init() {
        g_nowMs = 0;
        PacedClock::setTimeSource([] { return g_nowMs; });
    }
    void cleanup() { PacedClock::setTimeSource({}); }

    // Steps come from the time, not from counting wake-ups: a late or missed tick lands on the right
    // step, ticks inside one step notify nothing, and the turn wraps.
    void clockStepsByTime() {
        PacedClock clock;
        clock.setPeriod(2200);
        clock.setSteps(22);  // 100 ms a step
        QCOMPARE(clock.timerInterval(), 100);
        QSignalSpy changed(&clock, &PacedClock::valueChanged);
        clock.setRunning(true);
        g_nowMs = 99;
        clock.tick();
        QCOMPARE(changed.count(), 0);
        g_nowMs = 100;
        clock.tick();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(clock.value(), 1.0 / 22);
        g_nowMs = 150;
        clock.tick();
        clock.tick();
        QCOMPARE(changed.count(), 1);
        g_nowMs = 1050;  // nine steps late: one change, to step 10
        clock.tick();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(clock.value(), 10.0 / 22);
        g_nowMs = 2200 + 300;  // the next turn
        clock.tick();
        QCOMPARE(clock.value(), 3.0 / 22);
        QCOMPARE(clock.changes(), 3);
    }

    // A stopped clock holds its value, ignores ticks, and goes on from that value when restarted,
    // however long it was stopped.
    void clockResumesWhereItStopped() {
        PacedClock clock;
        clock.setPeriod(1000);
        clock.setSteps(10);
        clock.setRunning(true);
        g_nowMs = 420;
        clock.tick();
        QCOMPARE(clock.value(), 0.4);
        clock.setRunning(false);
        g_nowMs = 50000;
        clock.tick();
        QCOMPARE(clock.value(), 0.4);
        clock.setRunning(true);
        clock.tick();
        QCOMPARE(clock.value(), 0.4);
        g_nowMs += 100;
        clock.tick();
        QCOMPARE(clock.value(), 0.5);
        // A new step count keeps the point of the turn.
        clock.setSteps(20);
        QCOMPARE(clock.value(), 0.5);
    }

    void snapToPixels_data() {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("pixels");
        QTest::addColumn<double>("expected");
        QTest::newRow("on a pixel") << 0.5 << 100.0 << 0.5;
        QTest::newRow("under half a pixel on") << 0.5049 << 100.0 << 0.5;
        QTest::newRow("over half a pixel on") << 0.5051 << 100.0 << 0.51;
        QTest::newRow("fractional width counts whole pixels") << 0.26 << 4.9 << 0.25;
        QTest::newRow("ends stay ends") << 1.0 << 337.0 << 1.0;
        QTest::newRow("no width: unchanged") << 0.123 << 0.0 << 0.123;
        QTest::newRow("under a pixel: unchanged") << 0.123 << 0.6 << 0.123;
        QTest::newRow("width not a number: unchanged") << 0.123 << std::numeric_limits<double>::quiet_NaN() << 0.123;
    }
    void snapToPixels() {
        QFETCH(double, fraction);
        QFETCH(double, pixels);
        QFETCH(double, expected);
        QCOMPARE(player_ui::snapToPixels(fraction, pixels), expected);
    }

    // A bar slow enough takes the time code's whole second; a fast one, short tracks or wide bars,
    // follows the position.
    void pacedProgress_data() {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<double>("pixels");
        QTest::addColumn<double>("expected");
        QTest::newRow("slow bar: the whole second") << qint64(61999) << qint64(240000) << 300.0 << 61000.0 / 240000;
        QTest::newRow("slow bar on a second") << qint64(62000) << qint64(240000) << 300.0 << 62000.0 / 240000;
        QTest::newRow("two pixels a second: still paced") << qint64(1500) << qint64(100000) << 200.0 << 0.01;
        QTest::newRow("over two pixels a second: the position") << qint64(1500) << qint64(100000) << 201.0 << 0.015;
        QTest::newRow("short track, wide bar") << qint64(1500) << qint64(30000) << 600.0 << 0.05;
        QTest::newRow("no duration") << qint64(1500) << qint64(0) << 300.0 << 0.0;
        QTest::newRow("no width: paced") << qint64(1500) << qint64(240000) << 0.0 << 1000.0 / 240000;
        QTest::newRow("width not a number: the position") << qint64(1500) << qint64(100000)
                                                          << std::numeric_limits<double>::quiet_NaN() << 0.015;
        QTest::newRow("past the end") << qint64(250500) << qint64(240000) << 300.0 << 1.0;
    }
    void pacedProgress() {
        QFETCH(qint64, positionMs);
        QFETCH(qint64, durationMs);
        QFETCH(double, pixels);
        QFETCH(double, expected);
        QCOMPARE(player_ui::pacedProgress(positionMs, durationMs, pixels), expected);
    }

    // The wave's phase runs while it plays in a shown view, stops while hidden and after the wave
    // has flattened on pause; a position change under a pixel leaves the painter alone.
    void wavePhaseOnlyWhileShownAndMoving() {
        QQuickItem* root = nullptr;
        auto view = makeView(R"(
import QtQuick
import Sorvane
Item {
    SquigglySlider { objectName: "wave"; width: 400; isPlaying: true; value: 0.5 }
}
)",
                             &root);
        QVERIFY(root);
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QQuickItem* wave = findItem(root, QStringLiteral("wave"));
        QVERIFY(wave);
        auto* clock = qvariant_cast<PacedClock*>(wave->property("phaseClock"));
        QVERIFY(clock);
        QVERIFY(clock->running());
        QCOMPARE(clock->steps(), 18);  // one pixel of travel per step: a wavelength per turn

        wave->setVisible(false);
        QVERIFY(!clock->running());
        wave->setVisible(true);
        QVERIFY(clock->running());

        QObject* painter = qvariant_cast<QObject*>(wave->property("wave"));
        QVERIFY(painter);
        const double progress = painter->property("progress").toDouble();
        wave->setProperty("value", 0.5 + 0.2 / 400);
        QCOMPARE(painter->property("progress").toDouble(), progress);
        wave->setProperty("value", 0.5 + 1.0 / 400);
        QVERIFY(painter->property("progress").toDouble() > progress);

        wave->setProperty("isPlaying", false);
        QTRY_VERIFY_WITH_TIMEOUT(!clock->running(), 3000);  // once the amplitude is down
        QCOMPARE(painter->property("amplitude").toDouble(), 0.0);
    }

    // A hidden progress view lets go of the player (nothing redraws for positions it would not show)
    // and reads it afresh when shown again.
    void hiddenProgressViewsLetGoOfThePlayer() {
        test::TempHome home;
        AudioPlayerService player(test::nullOutput());
        PlayerBarServices::instance().setPlayer(&player);
        QQuickItem* root = nullptr;
        auto view = makeView(R"(
import QtQuick
import Sorvane
Item {
    PlaybackProgressBuilder { objectName: "builder"; width: 300; height: 20 }
}
)",
                             &root);
        QVERIFY(root);
        QQuickItem* builder = findItem(root, QStringLiteral("builder"));
        QVERIFY(builder);
        QObject* progress = qvariant_cast<QObject*>(builder->property("progress"));
        QVERIFY(progress);
        QCOMPARE(qvariant_cast<AudioPlayerService*>(progress->property("player")), &player);
        builder->setVisible(false);
        QVERIFY(!qvariant_cast<AudioPlayerService*>(progress->property("player")));
        builder->setVisible(true);
        QCOMPARE(qvariant_cast<AudioPlayerService*>(progress->property("player")), &player);
        view.reset();
        PlayerBarServices::instance().setPlayer(nullptr);
    }

    // The setup's breathing moves on the welcome and finish steps only, never in a hidden window, and
    // only in whole pixels of the logo.
    void setupBreathesOnlyOnItsSteps() {
        test::TempHome home;
        OnboardingService::resetInstance();
        LocaleService::resetInstance();
        PlayerUiService::resetInstance();
        ThemeService::resetInstance();
        FontService::resetInstance();
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1120, 760);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvane/ui/screens/onboarding_screen/OnboardingScreen.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QQuickItem* screen = view.rootObject();
        auto* clock = qvariant_cast<PacedClock*>(screen->property("pulseClock"));
        QVERIFY(clock);
        QCOMPARE(screen->property("currentStep").toInt(), 0);
        QVERIFY(clock->running());

        // Every value the logo takes is a whole 1/32, between 0.96 and 1.04.
        for (int step = 0; step < clock->steps(); ++step) {
            g_nowMs += clock->period() / clock->steps();
            clock->tick();
            const double pulse = screen->property("pulse").toDouble();
            QVERIFY2(pulse >= 0.96 - 1e-9 && pulse <= 1.04 + 1e-9, qPrintable(QString::number(pulse)));
            QCOMPARE(std::round(pulse * 32), pulse * 32);
        }

        QObject* flow = qvariant_cast<QObject*>(screen->property("controller").value<QObject*>()->property("flow"));
        QVERIFY(flow);
        bool moved = false;
        QVERIFY(QMetaObject::invokeMethod(flow, "goToStep", Q_RETURN_ARG(bool, moved), Q_ARG(int, 1)));
        QTRY_COMPARE(screen->property("currentStep").toInt(), 1);
        QVERIFY(!clock->running());

        QVERIFY(QMetaObject::invokeMethod(flow, "goToStep", Q_RETURN_ARG(bool, moved), Q_ARG(int, 0)));
        QTRY_VERIFY(clock->running());
        view.hide();
        QTRY_VERIFY(!clock->running());
    }
};

QTEST_MAIN(TestPacedMotion)
#include "tst_paced_motion.moc"
