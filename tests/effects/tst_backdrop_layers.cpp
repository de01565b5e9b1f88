// The backdrop's custom media layers drawn by the software scene graph (picture with and without dim
// and blur, GIF, the video through libmpv's software renderer, the gradient and the plain base), every
// mode reached through the background service's settings, and the brightness sampling with its
// generation counter; the playing track's artwork behind the window.
#include "gif_writer.h"
#include "loopback_http_server.h"
#include "player_test_util.h"
#include "temp_home.h"
#include "video_fixture.h"

#include "core/appearance/background_service.h"
#include "ui/widgets/player_bar/player_bar_services.h"
#include "ui/widgets/backdrop_brightness/backdrop_brightness.h"
#include "ui/widgets/gif_frame_player/gif_frame_player.h"
#include "ui/widgets/video_backdrop/video_backdrop_item.h"

#include <QCoroTask>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <memory>

using namespace sorvane;

namespace {

QStringList g_log;
QtMessageHandler g_previous = nullptr;
void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    g_log << message;
    if (g_previous) g_previous(type, context, message);
}

QString writePicture(const QString& path, const QColor& colour, QSize size = QSize(64, 48)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path) ? path : QString();
}

bool near(const QColor& a, const QColor& b, int tolerance) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

QQuickItem* findNamed(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* hit = findNamed(child, name)) return hit;
    return nullptr;
}

}  // namespace

class TestBackdropLayers : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    BackgroundService& bg() { return BackgroundService::instance(); }

    std::unique_ptr<QQuickView> backdrop() {
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setColor(Qt::magenta);  // whatever shows through where nothing is drawn
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(view->engine());
        component.setData("import QtQuick\nimport Sorvane\nItem { width: 200; height: 120\n"
                          "  AmbientAuraBackground { objectName: \"aura\"; anchors.fill: parent } }\n",
                          QUrl(QStringLiteral("qrc:/backdrop_test.qml")));
        auto* root = qobject_cast<QQuickItem*>(component.create());
        if (!root) {
            qWarning() << component.errorString();
            return nullptr;
        }
        root->setParent(view.get());
        root->setParentItem(view->contentItem());
        view->resize(200, 120);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get())) return nullptr;
        return view;
    }
    QColor centre(QQuickView& view) { return view.grabWindow().pixelColor(100, 60); }
    // Frames the window draws over `ms`.
    int framesOver(QQuickView& view, int ms) {
        int frames = 0;
        auto counter = connect(&view, &QQuickWindow::afterRendering, this, [&frames] { ++frames; }, Qt::DirectConnection);
        QTest::qWait(ms);
        disconnect(counter);
        return frames;
    }

    void customMedia(const QString& path, double dim, double blur) {
        QCoro::waitFor(bg().setDimOpacity(dim));
        QCoro::waitFor(bg().setBlurSigma(blur));
        QCoro::waitFor(bg().setCustomImagePath(path));
        QCoro::waitFor(bg().setMode(BackgroundMode::customImage));
    }

private Q_SLOTS:
    void initTestCase() { g_previous = qInstallMessageHandler(capture); }
    void init() {
        m_home = std::make_unique<test::TempHome>();
        BackgroundService::resetInstance();
        QCoro::waitFor(bg().init());
        g_log.clear();
    }
    void cleanup() {
        BackgroundService::resetInstance();
        m_home.reset();
    }

    void brightnessRule() {
        using S = BackdropBrightnessSampler;
        // A white picture under the default dim is not bright; undimmed it is.
        QVERIFY(qAbs(S::srgbToLinear(0.45) - 0.171) < 0.001);
        QVERIFY(!S::isBright(1.0, 0.55));
        QVERIFY(S::isBright(1.0, 0.0));
        QVERIFY(S::isBright(0.771, 0.0));
        QVERIFY(!S::isBright(0.765, 0.0));
        QCOMPARE(S::srgbToLinear(0.04), 0.04 / 12.92);
        QImage half(24, 24, QImage::Format_RGBA8888);
        half.fill(QColor(255, 0, 0, 0));  // alpha plays no part
        QVERIFY(qAbs(S::meanLuminance(half) - 0.2126) < 1e-9);
        QCOMPARE(S::meanLuminance(QImage()), -1.0);
        const QString white = writePicture(m_home->file("white.png"), Qt::white, QSize(300, 200));
        QCOMPARE(S::measureFile(white), 1.0);
        QCOMPARE(S::measureFile(m_home->file("missing.png")), -1.0);
    }

    void signatures_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("custom");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("measures");
        QTest::newRow("artwork file") << "blurredArtwork" << "/a.jpg" << "https://x/y.jpg" << "" << "artwork:file:/a.jpg:0.550" << true;
        QTest::newRow("artwork address") << "blurredArtwork" << "" << "https://x/y.jpg" << "" << "artwork:url:https://x/y.jpg:0.550" << true;
        QTest::newRow("no artwork") << "blurredArtwork" << "" << "" << "/c.png" << "artwork:none:0.550" << false;
        QTest::newRow("custom") << "customImage" << "/a.jpg" << "" << "/c.png" << "custom:/c.png:0.550" << true;
        QTest::newRow("custom none") << "customImage" << "" << "" << "" << "custom:none:0.550" << false;
        QTest::newRow("solid") << "solid" << "/a.jpg" << "" << "/c.png" << "solid:0.550" << false;
        QTest::newRow("gradient") << "gradient" << "" << "" << "" << "gradient:0.550" << false;
    }
    void signatures() {
        QFETCH(QString, mode);
        QFETCH(QString, local);
        QFETCH(QString, url);
        QFETCH(QString, custom);
        QFETCH(QString, signature);
        QFETCH(bool, measures);
        const auto choice = BackdropBrightnessSampler::choose(mode, local, url, custom, 0.55);
        QCOMPARE(choice.signature, signature);
        QCOMPARE(!choice.file.isEmpty() || !choice.url.isEmpty(), measures);
    }

    void samplesOnlyNewSignaturesAndKeepsTheNewest() {
        const QString white = writePicture(m_home->file("white.png"), Qt::white);
        const QString black = writePicture(m_home->file("black.png"), Qt::black);
        QList<bool> seen;
        const auto watch = connect(&bg(), &BackgroundService::changed, this, [&] { seen << bg().isBackdropBright(); });
        const auto unwatch = qScopeGuard([&] { disconnect(watch); });
        BackdropBrightnessSampler sampler;
        sampler.setMode(QStringLiteral("customImage"));
        sampler.setDim(0);
        sampler.setCustomPath(white);
        QTRY_COMPARE(sampler.measured(), 1);
        QCOMPARE(sampler.generation(), 1);
        QVERIFY(bg().isBackdropBright());

        // The same inputs again: no new sample.
        sampler.build();
        QCOMPARE(sampler.generation(), 1);
        // Only the dim changes: a new sample, judged with the new dim.
        sampler.setDim(0.6);
        QTRY_COMPARE(sampler.measured(), 2);
        QCOMPARE(sampler.generation(), 2);
        QVERIFY(!bg().isBackdropBright());
        QCOMPARE(sampler.signature(), QStringLiteral("custom:%1:0.600").arg(white));

        // Two changes in quick succession: the first one's (bright) result is dropped.
        sampler.setDim(0);
        sampler.build();
        sampler.setCustomPath(black);
        sampler.build();
        QCOMPARE(sampler.generation(), 4);
        seen.clear();
        QTRY_VERIFY(sampler.measured() >= 3);
        QTest::qWait(300);
        QVERIFY(!bg().isBackdropBright());
        QVERIFY2(!seen.contains(true), "an overtaken sample set the flag");

        // A video cannot be decoded as a picture: never bright. A mode without a source: not bright.
        sampler.setCustomPath(m_home->file("clip.mp4"));
        QTRY_VERIFY(sampler.generation() == 5);
        sampler.setCustomPath(white);
        QTRY_VERIFY(bg().isBackdropBright());
        sampler.setMode(QStringLiteral("solid"));
        QTRY_VERIFY(!bg().isBackdropBright());
    }

    void solidAndGradient() {
        auto view = backdrop();
        QVERIFY(view);
        QTRY_VERIFY(near(centre(*view), QColor(0x08, 0x08, 0x09), 1));
        QVERIFY(!bg().isBackdropBright());
        // Half opacity: what lies behind shows through.
        QCoro::waitFor(bg().setBackgroundOpacity(0.5));
        QTRY_VERIFY(near(centre(*view), QColor(0x84, 0x04, 0x84), 3));
        QCoro::waitFor(bg().setBackgroundOpacity(1));
        // The gradient is a shader effect, which the software scene graph does not draw: the base remains.
        QCoro::waitFor(bg().setMode(BackgroundMode::gradient));
        QTRY_VERIFY(findNamed(view->contentItem(), QStringLiteral("aura")));
        QTest::qWait(100);
        QVERIFY(near(centre(*view), QColor(0x08, 0x08, 0x09), 4));
    }

    void customPictureWithDimAndBlur() {
        const QString red = writePicture(m_home->file("red.png"), QColor(240, 0, 0));
        auto view = backdrop();
        QVERIFY(view);
        // Dim 0.005 and blur 0.3: neither is applied.
        customMedia(red, 0.005, 0.3);
        QTRY_VERIFY2(near(centre(*view), QColor(240, 0, 0), 2), qPrintable(centre(*view).name()));
        QQuickItem* layer = findNamed(view->contentItem(), QStringLiteral("auraCustomMedia"));
        QVERIFY(layer);
        QCOMPARE(layer->property("dimmed").toBool(), false);
        QCOMPARE(layer->property("blurred").toBool(), false);
        // Dim 0.5 halves it; the blur of a flat picture keeps the colour.
        QCoro::waitFor(bg().setDimOpacity(0.5));
        QTRY_VERIFY2(near(centre(*view), QColor(120, 0, 0), 4), qPrintable(centre(*view).name()));
        // Without shader effects (the software scene graph) the blur gives way: sharp, still dimmed.
        QCoro::waitFor(bg().setBlurSigma(42));
        QTest::qWait(100);
        QCOMPARE(layer->property("blurred").toBool(), false);
        QTRY_VERIFY2(near(centre(*view), QColor(120, 0, 0), 4), qPrintable(centre(*view).name()));
        // A picture that cannot be decoded shows nothing but the base.
        QFile broken(m_home->file("broken.png"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        QCoro::waitFor(bg().setDimOpacity(0));
        QCoro::waitFor(bg().setBlurSigma(0));
        QCoro::waitFor(bg().setCustomImagePath(broken.fileName()));
        QTRY_VERIFY2(near(centre(*view), QColor(0x08, 0x08, 0x09), 2), qPrintable(centre(*view).name()));
    }

    void gifBackdropPlaysAtTheBackdropSpeedAndFreezes() {
        const QString path = m_home->file("loop.gif");
        QVERIFY(test::writeGif(path, 20, 12, {QColor(0, 200, 0), QColor(0, 0, 200)}, {{0, 10}, {1, 10}}));
        auto view = backdrop();
        QVERIFY(view);
        QCoro::waitFor(bg().setBackgroundSpeed(2.5));
        customMedia(path, 0, 0);
        QQuickItem* gif = nullptr;
        QTRY_VERIFY((gif = findNamed(view->contentItem(), QStringLiteral("auraGif"))));
        QCOMPARE(gif->property("playbackSpeed").toDouble(), 2.5);
        auto* surface = qobject_cast<GifFramePlayerItem*>(gif->property("surface").value<QObject*>());
        QVERIFY(surface);
        QTRY_COMPARE(surface->status(), QStringLiteral("playing"));
        QCOMPARE(surface->fit(), QStringLiteral("cover"));
        QVERIFY(surface->ticking());
        QTRY_VERIFY(near(centre(*view), QColor(0, 200, 0), 2) || near(centre(*view), QColor(0, 0, 200), 2));
        QCoro::waitFor(bg().setBackgroundPaused(true));
        QVERIFY(!surface->ticking());
        const int held = surface->frameIndex();
        QTest::qWait(300);
        QCOMPARE(surface->frameIndex(), held);
        QCoro::waitFor(bg().setBackgroundPaused(false));
        QVERIFY(surface->ticking());
    }

    // Without OpenGL, libmpv's software renderer plays the video: new frames keep coming past the end of a
    // one-second clip, the dim is in their pixels (not a second layer), and the freeze rule holds the frame.
    void videoPlaysUnderTheSoftwareSceneGraph() {
        const QString video = test::makeTestVideo(m_home->file("bars.mkv"), 1.0);
        if (video.isEmpty()) QSKIP("mpv could not make the test video");
        auto view = backdrop();
        QVERIFY(view);
        QCoro::waitFor(bg().setBackgroundSpeed(1.5));
        customMedia(video, 0, 0);
        QVERIFY(bg().isCustomMediaVideo());
        SoftwareVideoBackdropItem* item = nullptr;
        QTRY_VERIFY((item = qobject_cast<SoftwareVideoBackdropItem*>(findNamed(view->contentItem(), QStringLiteral("auraVideo")))));
        QTRY_VERIFY_WITH_TIMEOUT(item->framesDrawn() > 3, 20000);
        QVERIFY(!item->failed());
        QCOMPARE(item->playerProperty(QStringLiteral("mute")), QStringLiteral("yes"));
        QCOMPARE(item->playerProperty(QStringLiteral("speed")).toDouble(), 1.5);
        QCOMPARE(item->playerProperty(QStringLiteral("loop-file")), QStringLiteral("inf"));
        QCOMPARE(item->frameSize(), QSize(200, 120));
        // The clip's colours reach the window: not the magenta behind, not black.
        QTRY_VERIFY2(centre(*view) != QColor(Qt::magenta) && centre(*view).value() > 40, qPrintable(centre(*view).name()));
        const QImage early = item->frame();
        const int drawnEarly = item->framesDrawn();
        QTest::qWait(1500);
        QVERIFY2(item->framesDrawn() >= drawnEarly + 15, qPrintable(QString::number(item->framesDrawn() - drawnEarly)));
        QVERIFY(item->frame() != early);
        QCOMPARE(item->playerProperty(QStringLiteral("idle-active")), QStringLiteral("no"));

        // Unfocused under pause-on-blur: the player pauses and no frame is drawn.
        QCoro::waitFor(bg().setPauseAnimationsOnBlur(true));
        bg().setWindowState(false, std::nullopt);
        QVERIFY(item->paused());
        QTRY_VERIFY(item->playerPaused());
        QTest::qWait(300);
        const int held = item->framesDrawn();
        const QImage still = item->frame();
        QTest::qWait(600);
        QCOMPARE(item->framesDrawn(), held);
        // The dim redraws the held frame darker; the window shows it once, not dimmed twice.
        QCoro::waitFor(bg().setDimOpacity(0.5));
        QTRY_VERIFY(item->framesDrawn() > held);
        const QImage dimmed = item->frame();
        const QPoint at(100, 60);
        QVERIFY2(std::abs(dimmed.pixelColor(at).value() - still.pixelColor(at).value() / 2) <= 3,
                 qPrintable(dimmed.pixelColor(at).name() + " " + still.pixelColor(at).name()));
        QTRY_VERIFY2(near(centre(*view), dimmed.pixelColor(at), 4), qPrintable(centre(*view).name() + " " + dimmed.pixelColor(at).name()));
        // Refocused: on from where it stood.
        bg().setWindowState(true, std::nullopt);
        QTRY_VERIFY(!item->playerPaused());
        QTRY_VERIFY(item->framesDrawn() > held + 5);
        QVERIFY(!bg().isBackdropBright());
    }

    // The playing track's cover, dimmed and softened, tints the backdrop; a new track's cover replaces
    // it; once a picture has settled the backdrop draws no more frames while the track plays.
    void blurredArtworkShowsTheCover_data() {
        QTest::addColumn<QString>("cover");
        QTest::newRow("imported cover file") << "file";
        QTest::newRow("file address") << "fileUrl";
        QTest::newRow("remote address") << "http";
    }
    void blurredArtworkShowsTheCover() {
        QFETCH(QString, cover);
        test::LoopbackHttpServer server;
        QVERIFY(server.listen());
        auto withCover = [&](const QString& name, const QColor& colour) {
            Track track = test::quietTrack(m_home->file(name + QStringLiteral(".wav")), name, 60);
            const QString path = writePicture(m_home->file(name + QStringLiteral(".jpg")), colour, QSize(300, 300));
            if (cover == QLatin1String("file")) {
                track.extra.insert(QStringLiteral("localArtworkPath"), path);
            } else if (cover == QLatin1String("fileUrl")) {
                track.artworkUrl = QUrl::fromLocalFile(path).toString();
            } else {
                server.route("GET", "/" + name + ".jpg", test::FakeResponse::fromFile(path, "image/jpeg"));
                track.artworkUrl = server.url("/" + name + ".jpg").toString();
            }
            return track;
        };
        const Track red = withCover(QStringLiteral("red"), QColor(230, 30, 30));
        const Track blue = withCover(QStringLiteral("blue"), QColor(30, 40, 230));
        AudioPlayerService player(test::nullOutput());
        PlayerBarServices::instance().setPlayer(&player);
        auto unset = qScopeGuard([] { PlayerBarServices::instance().setPlayer(nullptr); });
        QCoro::waitFor(bg().setDimOpacity(0.5));
        QCoro::waitFor(bg().setBlurSigma(30));
        QCoro::waitFor(bg().setMode(BackgroundMode::blurredArtwork));
        auto view = backdrop();
        QVERIFY(view);
        PlayOptions options;
        options.queue = {red, blue};
        options.index = 0;
        player.playTrack(red, options);
        QTRY_VERIFY(player.isPlaying());
        // Half dimmed: about half the cover's red, none of the magenta behind.
        QTRY_VERIFY2(near(centre(*view), QColor(115, 15, 15), 14), qPrintable(centre(*view).name()));
        QTest::qWait(200);
        const int idle = framesOver(*view, 600);
        QVERIFY2(idle <= 1, qPrintable(QString::number(idle)));
        QCoro::waitFor(player.next());
        QTRY_VERIFY2(near(centre(*view), QColor(15, 20, 115), 14), qPrintable(centre(*view).name()));
        QTRY_VERIFY(player.currentIndex() == 1 && player.isPlaying());
        // A stronger dim redraws it darker.
        QCoro::waitFor(bg().setDimOpacity(0.8));
        QTRY_VERIFY2(near(centre(*view), QColor(6, 8, 46), 10), qPrintable(centre(*view).name()));
        player.stop();
        QTRY_VERIFY(!player.isPlaying());
    }
};

QTEST_MAIN(TestBackdropLayers)
#include "tst_backdrop_layers.moc"
