// The moving wave in its own child window, on the real X server with the OpenGL scene graph and a
// real player (libmpv, null output): its steps cost the main window no frame, the pointer reaches
// the bar through it, an overlay above it sends it back to the scene, what the X server shows of it
// matches the scene's drawing, and it is gone once the wave rests.
#include "quick_items.h"
#include "player_test_util.h"
#include "temp_home.h"

#include "core/player_ui/player_ui_settings.h"
#include "ui/shell/main_window_surface.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/paced_clock.h"
#include "ui/widgets/player_bar/player_bar_services.h"
#include "ui/widgets/player_bar/squiggly_wave.h"
#include "ui/widgets/player_bar/wave_surface.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QtTest>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <xcb/xcb.h>

#include <atomic>
#include <memory>

using namespace sorvane;

namespace {

qint64 g_nowMs = 0;

class Scene {
public:
    Scene() {
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        useMainWindowSurface(view);
        view.setPosition(0, 0);
        view.resize(1000, 240);
        view.setColor(QColor(0x0b, 0x0b, 0x0e));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(view.engine());
        component.setData(R"(
import QtQuick
import QtQuick.Controls
import Sorvane
Item {
    property alias popup: popup
    // A backdrop that differs from place to place, so that pixels read from the wrong place show.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#402060" }
            GradientStop { position: 1; color: "#206040" }
        }
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#00000000" }
            GradientStop { position: 1; color: "#c0c08000" }
        }
    }
    PlayerBar {
        objectName: "bar"
        width: parent.width
        anchors.bottom: parent.bottom
    }
    // Over the middle of the bar, where the wave is.
    Popup {
        id: popup
        x: 420; y: 170; width: 160; height: 60
        background: Rectangle { color: "#2a2a30" }
    }
}
)",
                          QUrl(QStringLiteral("qrc:/tests/WaveSurfaceScene.qml")));
        if (component.isError()) qWarning().noquote() << component.errorString();
        root = qobject_cast<QQuickItem*>(component.create());
        if (!root) return;
        view.setContent(QUrl(), nullptr, root);
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [this] { ++frames; }, Qt::DirectConnection);
        view.show();
        ok = QTest::qWaitForWindowExposed(&view);
    }
    QQuickItem* find(const char* name) const { return root ? test::findVisibleItem(root, QString::fromLatin1(name)) : nullptr; }
    QPoint centreOf(QQuickItem* item, double fx = 0.5) const {
        return item->mapToScene(QPointF(item->width() * fx, item->height() / 2)).toPoint();
    }
    QList<QWindow*> childWindows() const {
        QList<QWindow*> found;
        for (QWindow* w : QGuiApplication::allWindows())
            if (w->parent() == &view) found << w;
        return found;
    }

    QQuickView view;
    QQuickItem* root = nullptr;
    std::atomic<int> frames{0};
    bool ok = false;
};

// What the X server shows of `rect` of the window (the child windows' pixels included).
QImage serverPicture(QQuickView& view, const QRect& rect) {
    return view.screen()->grabWindow(view.winId(), rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The largest difference of a channel between two pictures of one size, and how many pixels differ by
// more than `tolerance`.
std::pair<int, int> difference(const QImage& a, const QImage& b, int tolerance) {
    int largest = 0;
    int over = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
            largest = std::max(largest, d);
            if (d > tolerance) ++over;
        }
    return {largest, over};
}

// A real button press at a point of the screen, through the X server's test extension: it reaches
// whichever window the server finds under the pointer.
bool clickOnScreen(const QPoint& at) {
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!xtst) return false;
    using Motion = int (*)(Display*, int, int, int, unsigned long);
    using Button = int (*)(Display*, unsigned int, Bool, unsigned long);
    auto motion = reinterpret_cast<Motion>(dlsym(xtst, "XTestFakeMotionEvent"));
    auto button = reinterpret_cast<Button>(dlsym(xtst, "XTestFakeButtonEvent"));
    Display* display = XOpenDisplay(nullptr);
    const bool ok = motion && button && display;
    if (ok) {
        motion(display, -1, at.x(), at.y(), CurrentTime);
        XSync(display, False);
        QTest::qWait(50);
        button(display, 1, True, CurrentTime);
        XSync(display, False);
        QTest::qWait(30);
        button(display, 1, False, CurrentTime);
        XSync(display, False);
    }
    if (display) XCloseDisplay(display);
    dlclose(xtst);
    return ok;
}

// The window the X server finds under the pointer inside `window` (0: the window itself), which is
// also the one whose cursor shows.
xcb_window_t windowUnderPointer(xcb_window_t window) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    xcb_window_t child = XCB_WINDOW_NONE;
    if (auto* reply = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr)) {
        child = reply->child;
        free(reply);
    }
    xcb_disconnect(connection);
    return child;
}

}  // namespace

class TestWaveSurface : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    std::unique_ptr<AudioPlayerService> m_player;
    TrackList m_queue;
    PacedClock* m_clock = nullptr;
    SquigglyWave* m_wave = nullptr;
    QQuickItem* m_slider = nullptr;

    // Plays a six-second track on the wave bar with the wave's time standing still, and waits for the
    // wave to swing at full amplitude.
    bool playOnTheWave(Scene& scene) {
        playQueue();
        if (!QTest::qWaitFor([&] { return scene.find("squigglySlider") && m_player->isPlaying(); }, 8000)) return false;
        m_slider = scene.find("squigglySlider");
        m_clock = qvariant_cast<PacedClock*>(m_slider->property("phaseClock"));
        m_wave = m_slider->findChild<SquigglyWave*>();
        return m_clock && m_wave && QTest::qWaitFor([&] { return m_clock->running() && m_wave->amplitude() > 2.19; }, 3000);
    }
    void playQueue() {
        m_queue = {test::wavTrack(m_home->path(), "Night Drive", 6.0)};
        PlayOptions options;
        options.queue = m_queue;
        m_player->playTrack(m_queue[0], options);
    }
    // One step of the wave.
    void step() {
        g_nowMs += m_clock->period() / m_clock->steps() + 1;
        m_clock->tick();
    }
    // Steps until the wave shows through its own window (each step gives the scene a frame to hand
    // it over in).
    bool stepUntilOwnSurface(bool own) {
        for (int i = 0; i < 20; ++i) {
            if (m_wave->onOwnSurface() == own) return true;
            step();
            QTest::qWait(60);
        }
        return m_wave->onOwnSurface() == own;
    }

private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs the X server");
    }
    void init() {
        m_home = std::make_unique<test::TempHome>();
        test::disableFades();
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        PlayerUiSettings::instance().setOverrides({}, QStringLiteral("wave"));
        m_player = std::make_unique<AudioPlayerService>(test::nullOutput());
        PlayerBarServices::instance().setPlayer(m_player.get());
        g_nowMs = 0;
        PacedClock::setTimeSource([] { return g_nowMs; });
        WaveSurface::setEnabled(true);
    }
    void cleanup() {
        WaveSurface::setEnabled(true);
        PacedClock::setTimeSource({});
        PlayerBarServices::instance().setPlayer(nullptr);
        m_player.reset();
        m_home.reset();
        PlayerUiSettings::instance().setOverrides({}, {});
    }

    // Each step paints the wave; through its own window that costs the main window no frame (only the
    // time code's, once a second), in the scene a frame a step.
    void stepsCostNoMainFrame_data() {
        QTest::addColumn<bool>("ownSurface");
        QTest::newRow("own window") << true;
        QTest::newRow("in the scene") << false;
    }
    void stepsCostNoMainFrame() {
        QFETCH(bool, ownSurface);
        WaveSurface::setEnabled(ownSurface);
        Scene scene;
        QVERIFY(scene.ok);
        QVERIFY(playOnTheWave(scene));
        QVERIFY(stepUntilOwnSurface(ownSurface));
        QCOMPARE(scene.childWindows().size(), ownSurface ? 1 : 0);
        // The start of playback (the duration, the first time codes) settles first.
        for (int quiet = 0, last = scene.frames; quiet < 3; last = scene.frames) {
            QTest::qWait(100);
            quiet = scene.frames == last ? quiet + 1 : 0;
        }
        const int steps = 12;
        const int framesBefore = scene.frames;
        for (int i = 0; i < steps; ++i) {
            const int paints = m_wave->paintCount();
            step();
            QTRY_VERIFY_WITH_TIMEOUT(m_wave->paintCount() > paints, 1000);
            QTest::qWait(40);
        }
        const int frames = scene.frames - framesBefore;
        if (ownSurface)
            QVERIFY2(frames <= 3, qPrintable(QString::number(frames)));
        else
            QVERIFY2(frames >= steps, qPrintable(QString::number(frames)));
        QCOMPARE(m_wave->onOwnSurface(), ownSurface);
    }

    // The pointer goes through the child to the main window: the server finds no window of ours under
    // it (so the bar's cursor shows), and a real press on the wave seeks.
    void pointerReachesTheBar() {
        Scene scene;
        QVERIFY(scene.ok);
        QVERIFY(playOnTheWave(scene));
        QTRY_VERIFY_WITH_TIMEOUT(m_player->durationMs() == 6000, 3000);
        QVERIFY(stepUntilOwnSurface(true));
        const QPoint at = scene.view.mapToGlobal(scene.centreOf(m_slider, 0.75));
        QVERIFY(clickOnScreen(at));
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(m_player->positionMs() - 4500) < 300, 3000);
        QCOMPARE(windowUnderPointer(static_cast<xcb_window_t>(scene.view.winId())), xcb_window_t(XCB_WINDOW_NONE));
    }

    // A popup over the bar draws above the wave: the wave goes back to the scene in the frame the popup
    // shows in, and to its own window once the popup has gone.
    void overlayTakesTheWaveBackToTheScene() {
        Scene scene;
        QVERIFY(scene.ok);
        QVERIFY(playOnTheWave(scene));
        QVERIFY(stepUntilOwnSurface(true));
        auto* popup = qvariant_cast<QObject*>(scene.root->property("popup"));
        QVERIFY(popup);
        QMetaObject::invokeMethod(popup, "open");
        QTRY_VERIFY(!m_wave->onOwnSurface());
        QCOMPARE(m_wave->opacity(), 1.0);
        // The popup's pixels are on screen, not covered by the child.
        const QRect popupRect(420, 170, 160, 60);
        // What the server shows where the popup and the wave meet is the scene's drawing, popup
        // included, not the child's.
        const QRect meet = popupRect.intersected(m_wave->mapRectToScene(m_wave->boundingRect()).toAlignedRect());
        QVERIFY(!meet.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(difference(serverPicture(scene.view, meet),
                                            scene.view.grabWindow().copy(meet).convertToFormat(QImage::Format_RGB32), 2).second == 0,
                                 2000);
        step();
        QTest::qWait(100);
        QVERIFY(!m_wave->onOwnSurface());
        QMetaObject::invokeMethod(popup, "close");
        QVERIFY(stepUntilOwnSurface(true));
        QCOMPARE(m_wave->opacity(), 0.0);
    }

    // What the X server shows of the wave through its own window is the scene's drawing, to rounding;
    // and a grab with the surfaces drawn in shows it too.
    void serverPictureMatchesTheScene() {
        Scene scene;
        QVERIFY(scene.ok);
        QVERIFY(playOnTheWave(scene));
        // Half played: most of the wave's length waves.
        m_player->seek(3000);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->positionMs() >= 3000, 3000);
        step();
        QTRY_VERIFY(m_wave->progress() >= 0.5);
        QVERIFY(stepUntilOwnSurface(true));
        const QRect rect = m_wave->mapRectToScene(m_wave->boundingRect()).toAlignedRect().adjusted(-4, -4, 4, 4);
        QTest::qWait(100);
        const QImage own = serverPicture(scene.view, rect);
        const QImage grabbed = WaveSurface::grabWithSurfaces(scene.view).copy(rect).convertToFormat(QImage::Format_RGB32);
        WaveSurface::setEnabled(false);
        scene.view.update();
        QTRY_VERIFY(m_wave->opacity() == 1.0);
        QTest::qWait(150);
        const QImage inScene = serverPicture(scene.view, rect);
        QCOMPARE(own.size(), inScene.size());
        // The wave is there: the pictures are not the bare bar.
        int bright = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x) bright += qGray(own.pixel(x, y)) > 200;
        QVERIFY2(bright > 200, qPrintable(QString::number(bright)));
        const auto [largest, over] = difference(own, inScene, 4);
        QVERIFY2(over <= own.width() * own.height() / 200, qPrintable(QStringLiteral("%1 %2").arg(largest).arg(over)));
        const auto [largestGrab, overGrab] = difference(grabbed, inScene, 4);
        QVERIFY2(overGrab <= own.width() * own.height() / 200, qPrintable(QStringLiteral("%1 %2").arg(largestGrab).arg(overGrab)));
    }

    // At rest (paused, flattened) the scene draws the wave again and the child window is gone.
    void restingWaveHasNoChild() {
        Scene scene;
        QVERIFY(scene.ok);
        QVERIFY(playOnTheWave(scene));
        QVERIFY(stepUntilOwnSurface(true));
        m_player->pause();
        // The flattening runs on the real clock; the phase stops when it ends.
        QTRY_VERIFY_WITH_TIMEOUT(!m_clock->running(), 3000);
        QVERIFY(!m_wave->onOwnSurface());
        QCOMPARE(m_wave->opacity(), 1.0);
        QCOMPARE(scene.childWindows().size(), 0);
    }
};

QTEST_MAIN(TestWaveSurface)
#include "tst_wave_surface.moc"
