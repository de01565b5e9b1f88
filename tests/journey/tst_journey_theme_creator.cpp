// The theme creator as a user meets it in the real application: a picture uploaded into the asset
// library, dragged onto the background slot, an accent picked, and the theme saved: the main screen
// takes the new accent and backdrop, and the theme is stored once, its picture in its own folder.
#include "core/appearance/shell_appearance.h"
#include "core/appearance/background_service.h"
#include "core/appearance/theme_service.h"
#include "core/custom_themes/custom_theme_manager.h"
#include "journey_harness.h"
#include "ui/shell/navigation_service.h"
#include "ui/shell/quick_file_picker.h"
#include "ui/theme/shell_language.h"

#include <QImage>

using namespace sorvane;
using namespace sorvane::test;

namespace {

constexpr quint32 kPickedAccent = 0xFFFF2A6D;  // the palette's eighth swatch

// Pixels plainly of the uploaded night-sky blue, as against the default dark greys.
int bluePixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > c.red() + 50 && c.blue() > c.green() + 40) ++n;
        }
    return n;
}

}  // namespace

class TestJourneyThemeCreator : public QObject {
    Q_OBJECT

    std::unique_ptr<JourneyApp> m_app;

    // The pointer's own way from one item to another, in small steps, as a drag by hand.
    void dragBetween(QQuickItem* from, QQuickItem* to) {
        const QPoint start = m_app->centreOf(from);
        const QPoint end = m_app->centreOf(to);
        QTest::mousePress(&m_app->view, Qt::LeftButton, Qt::NoModifier, start);
        for (int i = 1; i <= 20; ++i) {
            QTest::mouseMove(&m_app->view, start + (end - start) * i / 20);
            QTest::qWait(15);
        }
        QTest::mouseRelease(&m_app->view, Qt::LeftButton, Qt::NoModifier, end);
    }

private Q_SLOTS:
    void initTestCase() {
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        m_app = std::make_unique<JourneyApp>();
        QVERIFY(m_app->startOnMainScreen());
    }
    void cleanupTestCase() { m_app.reset(); }

    void composeSaveAndSeeTheTheme() {
        const QString picture = m_app->home.file(QStringLiteral("Pictures/night-sky.png"));
        QDir().mkpath(QFileInfo(picture).path());
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(QColor(30, 60, 230));
        QVERIFY(image.save(picture));
        QTest::qWait(300);
        const QImage before = m_app->view.grabWindow();
        const int blueBefore = bluePixels(before);

        // The account page's "Theme Creator" chip asks for it so (shown only to a signed-in account).
        NavigationService::instance().showThemeCreator();
        QVERIFY(m_app->waitFor(QStringLiteral("themeCreatorFrame")));
        QVERIFY(m_app->waitInWindow(QStringLiteral("uploadFilesButton")));
        QTest::qWait(250);  // the dialog fades in

        // The library's upload: no desktop portal here, so the application's own file dialog.
        QVERIFY(m_app->click(QStringLiteral("uploadFilesButton")));
        QTRY_VERIFY_WITH_TIMEOUT(QuickDialogFilePicker::openDialog() != nullptr, 8000);
        QObject* dialog = QuickDialogFilePicker::openDialog();
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(picture).path()));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(picture));
        QTest::qWait(200);
        QMetaObject::invokeMethod(dialog, "accept");
        QVERIFY(m_app->waitFor(QStringLiteral("assetTile_0")));
        QTest::qWait(100);

        QQuickItem* backgroundSlot = m_app->find(QStringLiteral("slot_background"));
        QVERIFY(backgroundSlot);
        dragBetween(m_app->find(QStringLiteral("assetTile_0")), backgroundSlot);
        // The slot shows its sliders once it holds the picture.
        QTRY_VERIFY(m_app->find(QStringLiteral("backgroundBlur")) && m_app->find(QStringLiteral("backgroundBlur"))->isVisible());

        // The accent card lies further down the column.
        QQuickItem* column = m_app->find(QStringLiteral("themeCreatorAspects"));
        QQuickItem* accentCard = m_app->find(QStringLiteral("accentCard"));
        QVERIFY(column && accentCard);
        const qreal cardTop = accentCard->mapToItem(column->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y();
        column->setProperty("contentY", std::max(0.0, cardTop - 40));
        QVERIFY(m_app->waitInWindow(QStringLiteral("accentSwatch_7")));
        QTest::qWait(100);
        QVERIFY(m_app->click(QStringLiteral("accentSwatch_7")));

        QVERIFY(m_app->click(QStringLiteral("saveThemeButton")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->find(QStringLiteral("themeCreatorFrame"))
                                     || !m_app->find(QStringLiteral("themeCreatorFrame"))->isVisible(), 8000);

        // Stored once, as the active theme, with its picture copied into its own folder.
        const CustomThemeManager& manager = CustomThemeManager::instance();
        QCOMPARE(manager.userThemes().size(), 1);
        const CustomThemeModel stored = manager.userThemes().first();
        QCOMPARE(stored.name, QStringLiteral("Моя новая тема"));
        QVERIFY(manager.activeTheme() && manager.activeTheme()->id == stored.id);
        const QString folder = CustomThemeManager::getThemesStorageDir() + QLatin1Char('/') + stored.id + QLatin1Char('/');
        QVERIFY(stored.backgroundPath && stored.backgroundPath->startsWith(folder));
        QVERIFY(QFileInfo(*stored.backgroundPath).isFile());

        // The main screen takes the theme: its backdrop setting holds the copied picture, and the
        // accent colours the screen.
        const BackgroundService& backdrop = BackgroundService::instance();
        QCOMPARE(backdrop.mode(), BackgroundMode::customImage);
        QCOMPARE(backdrop.customImagePath(), stored.backgroundPath);
        QCOMPARE(ThemeService::instance().primaryColor().rgba(), kPickedAccent);
        // The picture itself is drawn behind the screen, over a good part of the window.
        QTRY_VERIFY(m_app->find(QStringLiteral("auraCustomMedia")));
        QQuickItem* media = m_app->find(QStringLiteral("auraCustomMedia"));
        QTRY_COMPARE(media->property("kind").toString(), QStringLiteral("image"));
        QVERIFY(media->isVisible() && media->width() > 0 && media->height() > 0);
        const int cells = m_app->view.width() * m_app->view.height() / 4;
        QTRY_VERIFY_WITH_TIMEOUT(bluePixels(m_app->view.grabWindow()) > blueBefore + cells / 20, 5000);
        // The picture now covers the accent-tinted backdrop, so the accent shows in the shell's look
        // (its controls) rather than in a count of red pixels.
        QTRY_COMPARE(ShellAppearance::instance().accent().rgba(), kPickedAccent);

        // Opened again, the creator starts from the saved theme but is a new one: exported through the
        // application's own save dialog, then closed, it stores nothing.
        NavigationService::instance().showThemeCreator();
        QVERIFY(m_app->waitFor(QStringLiteral("themeCreatorFrame")));
        QTest::qWait(250);
        const QString exports = m_app->home.file(QStringLiteral("Exports"));
        QDir().mkpath(exports);
        QVERIFY(m_app->click(QStringLiteral("exportThemeButton")));
        QTRY_VERIFY_WITH_TIMEOUT(QuickDialogFilePicker::openDialog() != nullptr, 8000);
        QObject* save = QuickDialogFilePicker::openDialog();
        // Its own dialog takes the folder; the file keeps the suggested name.
        QCOMPARE(save->objectName(), QStringLiteral("fallbackSaveFolderDialog"));
        save->setProperty("currentFolder", QUrl::fromLocalFile(exports));
        save->setProperty("selectedFolder", QUrl::fromLocalFile(exports));
        QTest::qWait(200);
        QMetaObject::invokeMethod(save, "accept");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(exports + QStringLiteral("/Моя новая тема.sorvth")).isFile(), 8000);
        QVERIFY(m_app->click(QStringLiteral("closeThemeCreator")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("themeCreatorFrame")) || !m_app->find(QStringLiteral("themeCreatorFrame"))->isVisible());
        QCOMPARE(manager.userThemes().size(), 1);
    }
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    TestJourneyThemeCreator test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journey_theme_creator.moc"
