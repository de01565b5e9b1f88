// The video backdrop against real libmpv, drawn through its OpenGL renderer into the scene of a real
// window on the X server: it plays a generated clip muted, loops it past its end, follows the backdrop
// speed, holds still under the freeze rule and resumes from where it stood, and opens a new file in the
// same player.
#include "temp_home.h"
#include "video_fixture.h"

#include "core/appearance/background_service.h"
#include "ui/widgets/video_backdrop/video_backdrop_item.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QtTest>

#include <memory>

using namespace sorvane;

namespace {

QQuickItem* findNamed(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* hit = findNamed(child, name)) return hit;
    return nullptr;
}

}  // namespace

class TestVideoBackdrop : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    QString m_video;
    BackgroundService& bg() { return BackgroundService::instance(); }

private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X server with OpenGL (run under xvfb-run -a)");
        m_home = std::make_unique<test::TempHome>();
        m_video = test::makeTestVideo(m_home->file("bars.mkv"), 1.0);
        if (m_video.isEmpty()) QSKIP("mpv could not make the test video");
        BackgroundService::resetInstance();
        QCoro::waitFor(bg().init());
    }
    void cleanupTestCase() {
        BackgroundService::resetInstance();
        m_home.reset();
    }

    // With OpenGL the shader effects draw: the gradient leans to the theme's colour at the top-left
    // corner; a picture's hard edge is blurred away.
    void gradientAndBlurDraw() {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport Sorvane\nItem { width: 240; height: 140\n"
                          "  AmbientAuraBackground { anchors.fill: parent } }\n",
                          QUrl(QStringLiteral("qrc:/effects_test.qml")));
        auto* root = qobject_cast<QQuickItem*>(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        root->setParent(&view);
        root->setParentItem(view.contentItem());
        view.resize(240, 140);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCoro::waitFor(bg().setMode(BackgroundMode::gradient));
        QTRY_VERIFY(view.grabWindow().pixelColor(1, 1).green() > view.grabWindow().pixelColor(120, 70).green() + 10);
        // Left half white, right half black: sharp, the edge is a step; blurred, a ramp.
        QImage half(240, 140, QImage::Format_RGB32);
        half.fill(Qt::black);
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 120; ++x) half.setPixelColor(x, y, Qt::white);
        const QString path = m_home->file("half.png");
        QVERIFY(half.save(path));
        QCoro::waitFor(bg().setDimOpacity(0));
        QCoro::waitFor(bg().setBlurSigma(0));
        QCoro::waitFor(bg().setCustomImagePath(path));
        QCoro::waitFor(bg().setMode(BackgroundMode::customImage));
        QTRY_VERIFY(view.grabWindow().pixelColor(116, 70).value() > 240);
        QVERIFY(view.grabWindow().pixelColor(124, 70).value() < 20);
        QCoro::waitFor(bg().setBlurSigma(20));
        QTRY_VERIFY(view.grabWindow().pixelColor(124, 70).value() > 40);
        QVERIFY(view.grabWindow().pixelColor(116, 70).value() < 235);
    }

    void playsLoopsFollowsSpeedAndFreezes() {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setColor(Qt::magenta);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport Sorvane\nItem { width: 240; height: 140\n"
                          "  AmbientAuraBackground { anchors.fill: parent } }\n",
                          QUrl(QStringLiteral("qrc:/video_test.qml")));
        auto* root = qobject_cast<QQuickItem*>(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        root->setParent(&view);
        root->setParentItem(view.contentItem());
        view.resize(240, 140);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        if (view.rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL) QSKIP("the window does not draw with OpenGL");

        QCoro::waitFor(bg().setMode(BackgroundMode::solid));
        QCoro::waitFor(bg().setDimOpacity(0));
        QCoro::waitFor(bg().setBlurSigma(0));
        QCoro::waitFor(bg().setBackgroundSpeed(1.5));
        QCoro::waitFor(bg().setCustomImagePath(m_video));
        QCoro::waitFor(bg().setMode(BackgroundMode::customImage));
        VideoBackdropItem* video = nullptr;
        QTRY_VERIFY((video = qobject_cast<VideoBackdropItem*>(findNamed(view.contentItem(), QStringLiteral("auraVideo")))));
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > 3, 20000);
        QVERIFY(!video->failed());
        QCOMPARE(video->playerProperty(QStringLiteral("mute")), QStringLiteral("yes"));
        QCOMPARE(video->playerProperty(QStringLiteral("volume")).toDouble(), 0.0);
        QCOMPARE(video->playerProperty(QStringLiteral("speed")).toDouble(), 1.5);
        QCOMPARE(video->playerProperty(QStringLiteral("loop-file")), QStringLiteral("inf"));
        // Its pixels reach the window: the clip's colours, not the magenta behind nor black.
        const QImage shot = view.grabWindow();
        const QColor c = shot.pixelColor(30, 70);
        QVERIFY2(c != QColor(Qt::magenta) && c.value() > 80, qPrintable(c.name()));

        // A one-second clip keeps playing well past its end.
        QTest::qWait(2500);
        QVERIFY(!video->playerPaused());
        QCOMPARE(video->playerProperty(QStringLiteral("idle-active")), QStringLiteral("no"));
        QVERIFY(video->position() >= 0);

        // Speed follows the setting.
        QCoro::waitFor(bg().setBackgroundSpeed(0.5));
        QCOMPARE(video->playerProperty(QStringLiteral("speed")).toDouble(), 0.5);

        // Focus loss alone changes nothing; with pause-on-blur it pauses and holds its position.
        bg().setWindowState(false, std::nullopt);
        QVERIFY(!video->paused());
        bg().setWindowState(true, std::nullopt);
        QCoro::waitFor(bg().setPauseAnimationsOnBlur(true));
        bg().setWindowState(false, std::nullopt);
        QVERIFY(video->paused());
        QTRY_VERIFY(video->playerPaused());
        QTest::qWait(200);
        const double heldAt = video->position();
        const int framesHeld = video->framesDrawn();
        QTest::qWait(800);
        QCOMPARE(video->position(), heldAt);
        QVERIFY(video->framesDrawn() - framesHeld <= 1);
        // Refocused: on from where it stood.
        bg().setWindowState(true, std::nullopt);
        QTRY_VERIFY(!video->playerPaused());
        QTRY_VERIFY(video->framesDrawn() > framesHeld + 2);

        // A new file in the same player; a file that cannot be opened is logged and leaves the layer empty.
        const QString second = test::makeTestVideo(m_home->file("second.mkv"), 1.0, QStringLiteral("64x64"));
        QVERIFY(!second.isEmpty());
        QCoro::waitFor(bg().setCustomImagePath(second));
        QCOMPARE(qobject_cast<VideoBackdropItem*>(findNamed(view.contentItem(), QStringLiteral("auraVideo"))), video);
        QTRY_COMPARE(video->playerProperty(QStringLiteral("path")), second);
        QFile junk(m_home->file("junk.mp4"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\\[_VideoBackgroundWidget\\] ")));
        QCoro::waitFor(bg().setCustomImagePath(junk.fileName()));
        QTRY_VERIFY_WITH_TIMEOUT(video->failed(), 10000);
    }
};

QTEST_MAIN(TestVideoBackdrop)
#include "tst_video_backdrop.moc"
