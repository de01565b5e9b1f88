// The theme preview renderer drawing the real main screen off screen: a 960×540 page whose pixels
// follow the previewed theme (not the active one), the contact sheet of two pages, an eight-frame GIF,
// and the progress it reports.
#include "core/appearance/theme_service.h"
#include "temp_home.h"

#include "core/custom_themes/custom_theme_model.h"
#include "core/appearance/shell_appearance.h"
#include "ui/workshop/theme_preview_renderer.h"

#include <QBuffer>
#include <QCoroTask>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QtTest>

using namespace sorvane;

void qml_register_types_Sorvane();

namespace {

CustomThemeModel theme(const QString& id, quint32 primary, quint32 background) {
    CustomThemeModel t;
    t.id = id;
    t.name = id;
    t.primaryColor = primary;
    t.secondaryColor = primary;
    t.backgroundColor = background;
    return t;
}

ThemePreviewRenderer::Request request(const CustomThemeModel& t, QList<WorkshopPreviewPage> pages) {
    ThemePreviewRenderer::Request r;
    r.theme = t;
    r.track = Track(QStringLiteral("preview:sorvane"), QStringLiteral("preview"), TrackSource::sorvane,
                    QStringLiteral("Пойдем со мною"), QStringLiteral("Sorvane"), 198000);
    r.pages = pages;
    r.positionSeconds = 42;
    r.showLyrics = true;
    r.settleMs = 250;
    return r;
}

}  // namespace

class ThemePreviewRendererTest : public QObject {
    Q_OBJECT
    std::unique_ptr<sorvane::test::TempHome> home;

private Q_SLOTS:
    void initTestCase() {
        qml_register_types_Sorvane();
        home = std::make_unique<sorvane::test::TempHome>();
        // The look the application shows comes from its theme service, started before any view (the
        // preview's views reach it too): start it here as the application does.
        QCoro::waitFor(ThemeService::instance().init());
    }

    void aPageFollowsThePreviewedTheme() {
        const QColor activeAccent = ShellAppearance::instance().accent();
        QImage pictures[2];
        const CustomThemeModel themes[2] = {theme("red", 0xFFFF1744, 0xFF3A0A10), theme("blue", 0xFF2979FF, 0xFF081A3A)};
        for (int i = 0; i < 2; ++i) {
            const PreviewCapture shot = QCoro::waitFor(ThemePreviewRenderer::capture(request(themes[i], {})));
            QVERIFY2(shot.ok(), qPrintable(shot.error));
            QVERIFY(shot.bytes.startsWith("\x89PNG"));
            QVERIFY(pictures[i].loadFromData(shot.bytes, "PNG"));
            QCOMPARE(pictures[i].size(), QSize(960, 540));
        }
        int differing = 0, reddish = 0;
        for (int y = 0; y < 540; y += 4)
            for (int x = 0; x < 960; x += 4) {
                const QColor a = pictures[0].pixelColor(x, y), b = pictures[1].pixelColor(x, y);
                if (qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 30) ++differing;
                if (a.red() > a.blue() + 20) ++reddish;
            }
        // Most of the page is the theme's background: far more than a few glyphs differ.
        QVERIFY2(differing > 960 * 540 / 16 / 3, qPrintable(QString::number(differing)));
        QVERIFY(reddish > 960 * 540 / 16 / 3);
        // The application's own look was left as it was.
        QCOMPARE(ShellAppearance::instance().accent(), activeAccent);
    }

    // The page is drawn under the theme's own particles, not the user's (who has none here).
    void aThemesParticlesAreDrawnOnThePage_data() {
        QTest::addColumn<QString>("effect");
        QTest::newRow("snow") << QStringLiteral("snow");
        QTest::newRow("matrix") << QStringLiteral("matrix");
    }
    void aThemesParticlesAreDrawnOnThePage() {
        QFETCH(QString, effect);
        CustomThemeModel plain = theme("dark", 0xFF2979FF, 0xFF05060A);
        CustomThemeModel withParticles = plain;
        withParticles.particleEffect = effect;
        withParticles.particleDensity = 150;
        QImage pictures[2];
        const CustomThemeModel themes[2] = {plain, withParticles};
        for (int i = 0; i < 2; ++i) {
            const PreviewCapture shot = QCoro::waitFor(ThemePreviewRenderer::capture(request(themes[i], {})));
            QVERIFY2(shot.ok(), qPrintable(shot.error));
            QVERIFY(pictures[i].loadFromData(shot.bytes, "PNG"));
        }
        int lighter = 0;
        for (int y = 0; y < 540; ++y)
            for (int x = 0; x < 960; ++x) {
                const QColor a = pictures[0].pixelColor(x, y), b = pictures[1].pixelColor(x, y);
                if ((b.red() + b.green() + b.blue()) - (a.red() + a.green() + a.blue()) > 90) ++lighter;
            }
        // Dozens of particles, several pixels each, lighter than the dark page under them.
        QVERIFY2(lighter > 300, qPrintable(QString::number(lighter)));
    }

    void twoPagesMakeASheetAndReportProgress() {
        QList<double> progress;
        auto r = request(theme("red", 0xFFFF1744, 0xFF3A0A10),
                         {WorkshopPreviewPage::home, WorkshopPreviewPage::home, WorkshopPreviewPage::search});
        r.progress = [&progress](double v) { progress << v; };
        const PreviewCapture shot = QCoro::waitFor(ThemePreviewRenderer::capture(r));
        QVERIFY2(shot.ok(), qPrintable(shot.error));
        QImage sheet;
        QVERIFY(sheet.loadFromData(shot.bytes, "PNG"));
        QCOMPARE(sheet.size(), QSize(960, 270));
        QCOMPARE(progress, (QList<double>{0.36, 0.72, 0.8, 1.0}));
    }

    void oneAnimatedPageIsAnEightFrameGif() {
        auto r = request(theme("blue", 0xFF2979FF, 0xFF081A3A), {WorkshopPreviewPage::player});
        r.animated = true;
        r.gifSeconds = 0;  // held to one second
        double last = 0;
        r.progress = [&last](double v) { last = v; };
        const PreviewCapture shot = QCoro::waitFor(ThemePreviewRenderer::capture(r));
        QVERIFY2(shot.ok(), qPrintable(shot.error));
        QByteArray bytes = shot.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "gif");
        int frames = 0;
        while (!reader.read().isNull()) ++frames;
        QCOMPARE(frames, 8);
        QCOMPARE(reader.loopCount(), -1);
        QCOMPARE(last, 1.0);
    }
};

QTEST_MAIN(ThemePreviewRendererTest)
#include "tst_theme_preview_renderer.moc"
