// The scene-graph choice, and the stand-ins for the shader effects drawn by the software scene graph:
// glows, shadows and rounded pictures read back from a real window.
#include "ui/shell/scene_backend.h"
#include "ui/widgets/scene_effects/scene_effects.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using sorvane::GlRenderer;
using sorvane::SceneBackend;

namespace {

// How far a pixel is from the background, summed over the channels.
int distance(QRgb a, QRgb b) { return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)); }

constexpr QRgb kBackground = 0xff204060;

}  // namespace

class TestSceneEffects : public QObject {
    Q_OBJECT

public:
    // Before the application object: the windows of this process draw with the software scene graph.
    static void initMain() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

private:
    struct Shown {
        QQuickView* view = nullptr;
        QImage image;
    };

    // The scene settled (its pictures loaded), read back from the window. One window for every
    // scene: Qt Quick keeps the software textures of a closed window's pictures to the end.
    Shown show(const QByteArray& qml) {
        Shown shown;
        if (!m_view) {
            m_view = std::make_unique<QQuickView>();
            m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        }
        QQmlComponent component(m_view->engine());
        component.setData(qml, QUrl(QStringLiteral("qrc:/scene_effects_test.qml")));
        QQuickItem* root = qobject_cast<QQuickItem*>(component.create());
        if (!root) {
            qWarning().noquote() << component.errorString();
            return shown;
        }
        m_view->setContent(QUrl(), nullptr, root);
        m_view->resize(int(root->width()), int(root->height()));
        m_view->show();
        if (!QTest::qWaitForWindowExposed(m_view.get())) return shown;
        if (!QTest::qWaitFor([root] { return root->property("settled").toBool(); }, 5000)) return shown;
        // The provider draws on the loader thread; its pictures arrive a frame or two later.
        QTest::qWait(250);
        shown.view = m_view.get();
        shown.image = m_view->grabWindow().convertToFormat(QImage::Format_RGB32);
        return shown;
    }

    std::unique_ptr<QQuickView> m_view;

private Q_SLOTS:
    void classifiesRenderers_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("llvmpipe") << QByteArray("llvmpipe (LLVM 15.0.6, 256 bits)") << int(GlRenderer::SoftwareRasteriser);
        QTest::newRow("softpipe") << QByteArray("softpipe") << int(GlRenderer::SoftwareRasteriser);
        QTest::newRow("classic swrast") << QByteArray("Software Rasterizer") << int(GlRenderer::SoftwareRasteriser);
        QTest::newRow("Intel") << QByteArray("Mesa Intel(R) UHD Graphics 620 (KBL GT2)") << int(GlRenderer::Hardware);
        QTest::newRow("NVIDIA") << QByteArray("NVIDIA GeForce RTX 3060/PCIe/SSE2") << int(GlRenderer::Hardware);
        QTest::newRow("virtual GPU") << QByteArray("virgl (Intel UHD)") << int(GlRenderer::Hardware);
        QTest::newRow("no context") << QByteArray() << int(GlRenderer::Unavailable);
    }
    void classifiesRenderers() {
        QFETCH(QByteArray, text);
        QFETCH(int, expected);
        QCOMPARE(int(sorvane::classifyGlRenderer(text)), expected);
    }

    void choosesBackend_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("renderer");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("probed");
        QTest::newRow("software rasteriser") << QString() << QString() << int(GlRenderer::SoftwareRasteriser)
                                             << int(SceneBackend::Software) << true;
        QTest::newRow("GPU") << QString() << QString() << int(GlRenderer::Hardware) << int(SceneBackend::OpenGL) << true;
        QTest::newRow("no OpenGL") << QString() << QString() << int(GlRenderer::Unavailable) << int(SceneBackend::Software) << true;
        QTest::newRow("user's software backend") << "QT_QUICK_BACKEND" << "software" << int(GlRenderer::Hardware)
                                                 << int(SceneBackend::UserChoice) << false;
        QTest::newRow("user's OpenGL on a rasteriser") << "QSG_RHI_BACKEND" << "opengl" << int(GlRenderer::SoftwareRasteriser)
                                                       << int(SceneBackend::UserChoice) << false;
        QTest::newRow("user's Vulkan") << "QSG_RHI_BACKEND" << "vulkan" << int(GlRenderer::Hardware)
                                       << int(SceneBackend::UserChoice) << false;
        QTest::newRow("set but empty is no choice") << "QT_QUICK_BACKEND" << "" << int(GlRenderer::SoftwareRasteriser)
                                                    << int(SceneBackend::Software) << true;
    }
    void choosesBackend() {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(int, renderer);
        QFETCH(int, expected);
        QFETCH(bool, probed);
        QProcessEnvironment env;
        if (!variable.isEmpty()) env.insert(variable, value);
        bool asked = false;
        const SceneBackend chosen = sorvane::chooseSceneBackend(env, [&] {
            asked = true;
            return GlRenderer(renderer);
        });
        QCOMPARE(int(chosen), expected);
        QCOMPARE(asked, probed);
    }

    // The fingerprint follows the display and the GL variables, so a cached answer is not reused on
    // another display or under a forced software driver.
    void fingerprintFollowsDisplay() {
        QProcessEnvironment a;
        a.insert("DISPLAY", ":0");
        QProcessEnvironment b = a;
        QCOMPARE(sorvane::glFingerprint(a), sorvane::glFingerprint(b));
        b.insert("DISPLAY", ":99");
        QVERIFY(sorvane::glFingerprint(a) != sorvane::glFingerprint(b));
        QProcessEnvironment c = a;
        c.insert("LIBGL_ALWAYS_SOFTWARE", "1");
        QVERIFY(sorvane::glFingerprint(a) != sorvane::glFingerprint(c));
    }

    // The probe's answer is kept under the machine's fingerprint and trusted while that holds; a
    // changed fingerprint probes again.
    void keepsTheAnswerPerMachine() {
        QTemporaryDir cache;
        const QString path = cache.filePath(QStringLiteral("Sorvane/scene-backend"));
        int probes = 0;
        const auto gpu = [&probes] {
            ++probes;
            return GlRenderer::Hardware;
        };
        QProcessEnvironment here;
        here.insert("DISPLAY", ":0");
        QCOMPARE(int(sorvane::keptOrProbedRenderer(here, path, gpu)), int(GlRenderer::Hardware));
        QCOMPARE(probes, 1);
        QCOMPARE(int(sorvane::keptOrProbedRenderer(here, path, gpu)), int(GlRenderer::Hardware));
        QCOMPARE(probes, 1);
        QProcessEnvironment forced = here;
        forced.insert("LIBGL_ALWAYS_SOFTWARE", "1");
        QCOMPARE(int(sorvane::keptOrProbedRenderer(forced, path, [] { return GlRenderer::SoftwareRasteriser; })),
                 int(GlRenderer::SoftwareRasteriser));
        // A file that says nothing readable is probed over.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("garbage");
        file.close();
        QCOMPARE(int(sorvane::keptOrProbedRenderer(here, path, gpu)), int(GlRenderer::Hardware));
        QCOMPARE(probes, 2);
    }

    // No DRM node and no NVIDIA driver: no GPU to draw with.
    void findsGpuDevices() {
        QTemporaryDir dri;
        if (QFileInfo::exists(QStringLiteral("/dev/nvidiactl")) || QFileInfo::exists(QStringLiteral("/proc/driver/nvidia")))
            QSKIP("this machine has the NVIDIA driver");
        QVERIFY(!sorvane::gpuDevicePresent(dri.filePath(QStringLiteral("absent"))));
        QVERIFY(!sorvane::gpuDevicePresent(dri.path()));
        QFile node(dri.filePath(QStringLiteral("renderD128")));
        QVERIFY(node.open(QIODevice::WriteOnly));
        node.close();
        QVERIFY(sorvane::gpuDevicePresent(dri.path()));
    }

    // Known before the application object (so the process skips the GL context sharing the OpenGL
    // scene graph needs): the user's software backend, or none named on a machine without a GPU.
    void knowsSoftwareBeforeTheApplication_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("device");
        QTest::addColumn<bool>("expected");
        QTest::newRow("no GPU device") << QString() << QString() << false << true;
        QTest::newRow("GPU device") << QString() << QString() << true << false;
        QTest::newRow("user's software backend") << "QT_QUICK_BACKEND" << "software" << true << true;
        QTest::newRow("user's software context") << "QMLSCENE_DEVICE" << "softwarecontext" << true << true;
        QTest::newRow("user's OpenGL without a GPU") << "QSG_RHI_BACKEND" << "opengl" << false << false;
        QTest::newRow("user's other backend") << "QT_QUICK_BACKEND" << "rhi" << false << false;
        QTest::newRow("set but empty is no choice") << "QT_QUICK_BACKEND" << " " << false << true;
    }
    void knowsSoftwareBeforeTheApplication() {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(bool, device);
        QFETCH(bool, expected);
        if (!device && (QFileInfo::exists(QStringLiteral("/dev/nvidiactl")) || QFileInfo::exists(QStringLiteral("/proc/driver/nvidia"))))
            QSKIP("this machine has the NVIDIA driver");
        QTemporaryDir dri;
        if (device) {
            QFile node(dri.filePath(QStringLiteral("card0")));
            QVERIFY(node.open(QIODevice::WriteOnly));
        }
        QProcessEnvironment env;
        if (!variable.isEmpty()) env.insert(variable, value);
        QCOMPARE(sorvane::softwareSceneBeforeApplication(env, dri.path()), expected);
    }

    void drawsInSoftware() {
        QVERIFY(sorvane::softwareSceneGraph());
    }

    // A glow (and the seek bar's edge glow) shows outside its rectangle and fades out; a shadow shows
    // below its rectangle, pushed by its offset; nothing draws far away.
    void glowAndShadowOutsideTheRect() {
        const Shown shown = show(R"(
import QtQuick
import Sorvane
Rectangle {
    width: 400; height: 200; color: Qt.rgba(32 / 255, 64 / 255, 96 / 255, 1)
    readonly property bool settled: true
    LazyGlow { x: 40; y: 60; width: 80; height: 80; glowRadius: 16; cornerRadius: 20; color: "red" }
    Rectangle { x: 40; y: 60; width: 80; height: 80; color: Qt.rgba(32 / 255, 64 / 255, 96 / 255, 1) }
    Item {
        x: 160; y: 60; width: 80; height: 80
        EdgeGlow { anchors.fill: parent; glowRadius: 12; color: "lime" }
    }
    ShellShadow { anchors.fill: card; shadowSource: card; cornerRadius: 12; radius: 12; verticalOffset: 14; color: "black" }
    Rectangle { id: card; x: 280; y: 40; width: 80; height: 80; radius: 12; color: Qt.rgba(32 / 255, 64 / 255, 96 / 255, 1) }
}
)");
        QVERIFY(!shown.image.isNull());
        const QImage& img = shown.image;
        // Glow: just outside each side, red; beyond the glow's reach, the background.
        QVERIFY2(qRed(img.pixel(34, 100)) > qRed(kBackground) + 60, qPrintable(QString::number(img.pixel(34, 100), 16)));
        QVERIFY(qRed(img.pixel(80, 56)) > qRed(kBackground) + 60);
        QVERIFY(qRed(img.pixel(34, 100)) > qRed(img.pixel(24, 100)));  // fades outwards
        QCOMPARE(img.pixel(8, 100), kBackground);
        // Edge glow: green around its rectangle.
        QVERIFY(qGreen(img.pixel(155, 100)) > qGreen(kBackground) + 30);
        QCOMPARE(img.pixel(200, 8), kBackground);
        // Shadow: darker under the card than above it (the offset pushes it down), nothing far off.
        const QRgb below = img.pixel(320, 130), above = img.pixel(320, 34);
        QVERIFY2(distance(below, kBackground) > 30, qPrintable(QString::number(below, 16)));
        QVERIFY(distance(below, kBackground) > distance(above, kBackground));
        QCOMPARE(img.pixel(320, 190), kBackground);
    }

    // A rounded picture: its corner shows what lies under it, its middle and edges the picture.
    void roundedPictureCutsItsCorners() {
        QTemporaryDir dir;
        QImage red(64, 64, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        const QString path = dir.filePath(QStringLiteral("cover.png"));
        QVERIFY(red.save(path));
        const Shown shown = show(QByteArray(R"(
import QtQuick
import Sorvane
Rectangle {
    width: 400; height: 200; color: Qt.rgba(32 / 255, 64 / 255, 96 / 255, 1)
    readonly property bool settled: picture.status === NetworkImageLoader.Ready && !picture.loading && !disc.loading
    NetworkImageView { id: picture; x: 20; y: 20; width: 160; height: 160; radius: 30; source: "PATH" }
    Item {
        x: 200; width: 160; height: 160; rotation: 30
        NetworkImageView { id: disc; anchors.fill: parent; radius: Math.min(width, height) / 2; source: "PATH" }
    }
}
)").replace("PATH", path.toUtf8()));
        QVERIFY(!shown.image.isNull());
        const QImage& img = shown.image;
        QCOMPARE(img.pixel(22, 22), kBackground);      // the corner cut away
        QCOMPARE(img.pixel(177, 177), kBackground);
        QCOMPARE(img.pixel(100, 100), qRgb(255, 0, 0));  // the picture
        QCOMPARE(img.pixel(100, 21), qRgb(255, 0, 0));   // a straight edge reaches the side
        QCOMPARE(img.pixel(21, 100), qRgb(255, 0, 0));
        // Cut to a circle and turned (the record): its middle is the picture, its square's corner not.
        QCOMPARE(img.pixel(280, 80), qRgb(255, 0, 0));
        QCOMPARE(img.pixel(206, 6), kBackground);
    }

    // The blurred snapshot shows what lies under it, softened: a sharp edge becomes a ramp.
    void snapshotBlursWhatIsUnder() {
        const Shown shown = show(R"(
import QtQuick
import Sorvane
Item {
    width: 200; height: 100
    readonly property bool settled: snapshot.ready
    Item {
        id: scene
        anchors.fill: parent
        Rectangle { width: 100; height: 100; color: "white" }
        Rectangle { x: 100; width: 100; height: 100; color: "black" }
    }
    readonly property bool viaPopup: false
    BlurredSnapshot { id: snapshot; anchors.fill: parent; sourceItem: scene; radius: 24 }
}
)");
        const Shown popup = show(R"(
import QtQuick
import QtQuick.Controls
import Sorvane
Item {
    width: 200; height: 100
    readonly property bool settled: pop.opened && load.item && load.item.ready
    Item {
        id: scene
        anchors.fill: parent
        Rectangle { width: 100; height: 100; color: "white" }
        Rectangle { x: 100; width: 100; height: 100; color: "black" }
    }
    Popup {
        id: pop
        parent: Overlay.overlay
        width: 200; height: 100; padding: 0; background: null
        // Once the scene is in its window.
        Timer { running: true; interval: 20; onTriggered: pop.open() }
        contentItem: Item {
            Loader { id: load; anchors.fill: parent; active: pop.visible; sourceComponent: BlurredSnapshot { sourceItem: scene; radius: 24 } }
        }
    }
}
)");
        QVERIFY(!popup.image.isNull());
        QVERIFY2(qRed(popup.image.pixel(100, 50)) > 40 && qRed(popup.image.pixel(100, 50)) < 215, qPrintable(QString::number(qRed(popup.image.pixel(100, 50)))));
        QVERIFY(!shown.image.isNull());
        const QImage& img = shown.image;
        const int atEdge = qRed(img.pixel(100, 50));
        QVERIFY2(atEdge > 40 && atEdge < 215, qPrintable(QString::number(atEdge)));
        QVERIFY(qRed(img.pixel(97, 50)) > qRed(img.pixel(103, 50)));
    }

    // Settled, a scene of stand-ins draws no further frame: nothing of theirs repaints by itself.
    void noFramesOnceSettled() {
        const Shown shown = show(R"(
import QtQuick
import Sorvane
Rectangle {
    width: 300; height: 200; color: Qt.rgba(32 / 255, 64 / 255, 96 / 255, 1)
    readonly property bool settled: true
    LazyGlow { x: 40; y: 60; width: 80; height: 80; glowRadius: 16; cornerRadius: 20; color: "red" }
    Item { x: 160; y: 60; width: 80; height: 10; EdgeGlow { anchors.fill: parent; glowRadius: 8; color: "lime" } }
    ShellShadow { anchors.fill: card; shadowSource: card; cornerRadius: 8; radius: 10; color: "black" }
    Rectangle { id: card; x: 160; y: 100; width: 60; height: 60; radius: 8 }
}
)");
        QVERIFY(shown.view);
        QTest::qWait(300);
        int frames = 0;
        connect(shown.view, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        QTest::qWait(500);
        QCOMPARE(frames, 0);
    }

    // The nine-patch's middle is the glow's full strength and its corner the faintest; a side too
    // short for border + middle + border is drawn at its own size.
    void cleanupTestCase() {
        m_view.reset();
    }

    void glowPictureShape() {
        const QImage nine = sorvane::scene_effects::glowImage(10, 0, 4, QColor(255, 255, 255), 0, 0);
        QCOMPARE(nine.width(), 2 * 18 + 1);  // border: 10 + 2 * 4
        QCOMPARE(qAlpha(nine.pixel(18, 18)), 255);
        QVERIFY(qAlpha(nine.pixel(0, 0)) < 5);
        const QImage exact = sorvane::scene_effects::glowImage(10, 0, 4, QColor(255, 255, 255), 20, 0);
        QCOMPARE(exact.width(), 20);
        QVERIFY(qAlpha(exact.pixel(10, 18)) < 255);  // the short side never reaches full strength
    }
};

QTEST_MAIN(TestSceneEffects)
#include "tst_scene_effects.moc"
