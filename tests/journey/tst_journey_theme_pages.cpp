// The custom theme page of the settings window as a user meets it, in the real application: a
// preset tile, a font and a backdrop chosen there and on the font page, each seen on the main
// screen behind the window; a particle effect picked; then the theme exported through the save
// dialog and, after another look was applied, imported again through the open dialog.
#include "core/appearance/background_service.h"
#include "core/appearance/font_service.h"
#include "core/appearance/theme_service.h"
#include "core/custom_themes/custom_theme_manager.h"
#include "journey_harness.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/effects/particle_overlay_item.h"

#include <QFileInfo>

using namespace sorvane;
using namespace sorvane::test;

namespace {
// Pixels of a window picture that are plainly the "Cyber Matrix" green, as against the greys of OLED.
int greenPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() > 170 && c.red() < 110 && c.blue() < 160) ++n;
        }
    return n;
}
}  // namespace

class TestJourneyThemePages : public QObject {
    Q_OBJECT

    std::unique_ptr<JourneyApp> m_app;
    int m_greyGreen = 0;

    void openPage(const QString& section) {
        if (!m_app->find(QStringLiteral("settingsDialog"))) {
            QTest::qWait(200);
            QVERIFY(m_app->click(QStringLiteral("railSettings")));
            QVERIFY(m_app->waitFor(QStringLiteral("settingsDialog")));
            QTest::qWait(250);  // the window fades in
        }
        QVERIFY(m_app->waitFor(QStringLiteral("railSection_") + section));
        QVERIFY(m_app->click(QStringLiteral("railSection_") + section));
    }
    void closeWithEscape() {
        QTest::keyClick(&m_app->view, Qt::Key_Escape);
        QTRY_VERIFY(!m_app->find(QStringLiteral("settingsDialog")));
    }
    // A click on a control of the page, scrolled into view first as the user's wheel would.
    bool clickOnPage(const QString& name) {
        if (!m_app->waitFor(name)) return false;
        QQuickItem* item = m_app->find(name);
        if (QQuickItem* flick = m_app->find(QStringLiteral("settingsPageScroll"))) {
            auto* content = flick->property("contentItem").value<QQuickItem*>();
            const QPointF at = item->mapToItem(content, QPointF(0, 0));
            const double most = std::max(0.0, flick->property("contentHeight").toDouble() - flick->height());
            flick->setProperty("contentY", std::clamp(at.y() - flick->height() / 3, 0.0, most));
        }
        m_app->clickItem(item);
        return true;
    }
    QString titleFamily() const {
        QQuickItem* title = m_app->find(QStringLiteral("titleBarTitle"));
        return title ? title->property("font").value<QFont>().family() : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        m_app = std::make_unique<JourneyApp>();
        QVERIFY(m_app->world.server.port() != 0);
        QVERIFY(m_app->startOnMainScreen());
        QVERIFY(m_app->waitFor(QStringLiteral("titleBarTitle")));
        QTest::qWait(400);
        m_greyGreen = greenPixels(m_app->view.grabWindow());
    }
    void cleanupTestCase() { m_app.reset(); }

    // The "Cyber Matrix" tile of the studio turns the main screen green.
    void presetTileColoursTheMainScreen() {
        openPage(QStringLiteral("customTheme"));
        QVERIFY(clickOnPage(QStringLiteral("presetTile_preset_cyber_matrix")));
        QTRY_COMPARE(CustomThemeManager::instance().activeTheme().value_or(CustomThemeModel()).id,
                     QStringLiteral("preset_cyber_matrix"));
        closeWithEscape();
        QTRY_VERIFY_WITH_TIMEOUT(greenPixels(m_app->view.grabWindow()) > m_greyGreen + 20, 5000);
    }

    // A font from the font page draws the main screen's title.
    void fontPageFontDrawsTheTitle() {
        openPage(QStringLiteral("font"));
        QVERIFY(clickOnPage(QStringLiteral("fontCategory_mono")));
        QVERIFY(clickOnPage(QStringLiteral("fontTile_jetbrains_mono")));
        QTRY_COMPARE(FontService::instance().fontId(), QStringLiteral("jetbrains_mono"));
        closeWithEscape();
        QTRY_COMPARE(titleFamily(), QStringLiteral("JetBrains Mono"));
    }

    // A backdrop file chosen in the open dialog puts the main screen in the custom image mode;
    // clearing it returns it to solid. A particle chip stores its effect.
    void backdropAndParticlesFromTheCustomThemePage() {
        const QString wall = m_app->home.file(QStringLiteral("Pictures/dune.png"));
        QDir().mkpath(QFileInfo(wall).path());
        QImage picture(64, 40, QImage::Format_RGB32);
        picture.fill(QColor(190, 140, 60));
        QVERIFY(picture.save(wall));
        QQuickItem* aura = m_app->find(QStringLiteral("ambientAura"));
        QVERIFY(aura);
        openPage(QStringLiteral("customTheme"));
        QVERIFY(clickOnPage(QStringLiteral("ctBackdropChoose")));
        QVERIFY(m_app->chooseInFileDialog(wall));
        QTRY_COMPARE(BackgroundService::instance().customImagePathText(), wall);
        QTRY_COMPARE(BackgroundService::instance().modeName(), QStringLiteral("customImage"));
        QTRY_VERIFY(m_app->waitFor(QStringLiteral("ctBackdropPreview")));
        QVERIFY(clickOnPage(QStringLiteral("particleChip_rain")));
        QTRY_COMPARE(BackgroundService::instance().particleEffect(), QStringLiteral("rain"));
        closeWithEscape();
        QTRY_COMPARE(aura->property("mode").toString(), QStringLiteral("customImage"));
        // The rain falls over the whole main screen: laid out, moving, and its drops in the picture.
        auto* overlay = qobject_cast<ParticleOverlayItem*>(m_app->find(QStringLiteral("particleOverlay")));
        QVERIFY(overlay);
        QTRY_COMPARE(overlay->effectId(), QStringLiteral("rain"));
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->size(), QSizeF(m_app->view.width(), m_app->view.height()));
        QVERIFY(overlay->particleCount() > 0);
        QTRY_VERIFY(overlay->running());
        const int moved = overlay->movedFrames();
        QTRY_VERIFY_WITH_TIMEOUT(overlay->movedFrames() > moved + 5, 5000);
        // The same frame with and without the layer: its drops lift the pale blue of the pixels under them.
        const QImage withRain = m_app->view.grabWindow();
        overlay->setVisible(false);
        const QImage without = m_app->view.grabWindow();
        overlay->setVisible(true);
        int lifted = 0;
        for (int y = 0; y < withRain.height(); ++y)
            for (int x = 0; x < withRain.width(); ++x)
                if (withRain.pixelColor(x, y).blue() - without.pixelColor(x, y).blue() > 25) ++lifted;
        QVERIFY2(lifted > 100, qPrintable(QString::number(lifted)));

        openPage(QStringLiteral("customTheme"));
        QVERIFY(clickOnPage(QStringLiteral("ctBackdropClear")));
        QTRY_COMPARE(BackgroundService::instance().modeName(), QStringLiteral("solid"));
        closeWithEscape();
        QTRY_COMPARE(aura->property("mode").toString(), QStringLiteral("solid"));
        // The active theme followed the backdrop and effect choices.
        QCOMPARE(CustomThemeManager::instance().activeTheme()->particleEffect, QStringLiteral("rain"));
    }

    // The theme leaves through the save dialog and comes back through the open dialog.
    void exportAndImportAgain() {
        const QString folder = m_app->home.file(QStringLiteral("Documents/exports"));
        QDir().mkpath(folder);
        openPage(QStringLiteral("customTheme"));
        QVERIFY(clickOnPage(QStringLiteral("exportThemeButton")));
        QVERIFY(m_app->saveInFolder(folder));
        // The package is named after the theme.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(folder).entryList({QStringLiteral("*.sorvth")}, QDir::Files).size() == 1, 8000);
        const QString package = QDir(folder).filePath(QDir(folder).entryList({QStringLiteral("*.sorvth")}, QDir::Files).first());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(package).size() > 0, 8000);
        QTRY_VERIFY(m_app->find(QStringLiteral("settingsSnack"))->property("text").toString().contains(package));

        // Another look: the green goes.
        QVERIFY(clickOnPage(QStringLiteral("presetTile_preset_oled_pure")));
        QTRY_COMPARE(CustomThemeManager::instance().activeTheme()->id, QStringLiteral("preset_oled_pure"));
        closeWithEscape();
        QTRY_VERIFY_WITH_TIMEOUT(greenPixels(m_app->view.grabWindow()) <= m_greyGreen + 5, 5000);

        openPage(QStringLiteral("customTheme"));
        QVERIFY(clickOnPage(QStringLiteral("importThemeButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("importPickFile")));
        QTest::qWait(250);  // the dialog scales in
        QVERIFY(m_app->click(QStringLiteral("importPickFile")));
        QVERIFY(m_app->chooseInFileDialog(package));
        QTRY_VERIFY_WITH_TIMEOUT(!CustomThemeManager::instance().activeTheme()->id.startsWith(u"preset_"), 8000);
        QCOMPARE(CustomThemeManager::instance().activeTheme()->particleEffect, QStringLiteral("rain"));
        QCOMPARE(ThemeService::instance().primaryColor().rgba(), 0xFF00FF66u);
        QTRY_VERIFY(!m_app->find(QStringLiteral("importPickFile")));  // the import dialog has faded out
        closeWithEscape();
        QTRY_VERIFY_WITH_TIMEOUT(greenPixels(m_app->view.grabWindow()) > m_greyGreen + 20, 5000);
    }
};

QTEST_MAIN(TestJourneyThemePages)
#include "tst_journey_theme_pages.moc"
