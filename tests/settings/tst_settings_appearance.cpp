// The appearance, font and background pages over the real appearance services in a temporary
// home: the selection rules and the custom backdrop's candidate rule as tables, and each page's
// controls reaching their service, which stores the value so a restarted service reads it back.
#include "core/appearance/background_service.h"
#include "core/appearance/font_service.h"
#include "core/appearance/player_ui_service.h"
#include "core/appearance/theme_service.h"
#include "core/appearance/ui_scale_service.h"
#include "core/file_picker/file_picker.h"
#include "core/platform/settings_store.h"
#include "core/settings_window/appearance_pages.h"
#include "core/settings_window/settings_frame.h"
#include "quick_items.h"
#include "temp_home.h"
#include "ui/screens/settings_dialog/appearance_pages_controllers.h"
#include "ui/screens/settings_dialog/settings_dialog_controller.h"
#include "ui/theme/shell_language.h"

#include <QCoroTask>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQuickTest/quicktest.h>
#include <QtTest>

#include <memory>

using namespace sorvane;
using namespace sorvane::settings;

namespace {

// Replaces the system's file dialog. Both methods finish without waiting, so a pick is over as
// soon as it is asked for; an empty list means the user cancelled.
class FakePicker : public FilePicker {
public:
    QStringList answer;
    // Counts pickFiles() only. It starts at 0 for each test row, as init() makes a new picker.
    int calls = 0;
    QCoro::Task<QStringList> pickFiles(QString, QList<Filter>, bool) override {
        ++calls;
        QStringList copy = answer;
        co_return copy;
    }
    QCoro::Task<QStringList> pickFolder(QString) override { co_return QStringList(); }
};

// Drops the five appearance services so that the next instance() call does not carry over values
// from an earlier test. Both init() and restart() rely on it, so a new appearance service used by
// these tests belongs here as well.
void resetServices() {
    ThemeService::resetInstance();
    FontService::resetInstance();
    BackgroundService::resetInstance();
    UiScaleService::resetInstance();
    PlayerUiService::resetInstance();
}

// As a restarted program: the stores and services forget, then read the settings file again.
void restart() {
    QVERIFY(SettingsStore::instance().flush());
    test::TempHome::restart();
    resetServices();
    QCoro::waitFor(UiScaleService::instance().init());
    QCoro::waitFor(FontService::instance().init());
    QCoro::waitFor(BackgroundService::instance().init());
    QCoro::waitFor(ThemeService::instance().init());
    QCoro::waitFor(PlayerUiService::instance().init());
}

}  // namespace

class TestSettingsAppearance : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    // Owns the QML engine that the dialog is created from, so it must outlive m_dialog.
    std::unique_ptr<QQuickView> m_view;
    std::shared_ptr<FakePicker> m_picker;
    // Owned by this class by hand: setParentItem() sets the visual parent, not the QObject owner,
    // so resetting the view does not replace the delete in cleanup().
    QQuickItem* m_dialog = nullptr;

    // Needs an open dialog, as it reads the controller from the dialog's own property.
    SettingsDialogController* controller() const {
        return m_dialog->property("controller").value<SettingsDialogController*>();
    }
    // Null is a normal answer: the tests use it to check that a control is not on show, for
    // instance the reset button while the scale is 1.0.
    QQuickItem* find(const QString& name) const { return test::findVisibleItem(m_dialog, name); }
    // Returns false when the item is not found. True says only that the click was sent, not that
    // it had an effect, so callers follow it with a QTRY_ check on the service or the page.
    bool click(const QString& name) {
        // Item positions are settled only after polishing, so both the lookup and the scroll below
        // need this wait.
        QQuickTest::qWaitForPolish(m_view.get(), 2000);
        QQuickItem* item = find(name);
        if (!item) return false;
        // Scroll the page so the item is on screen before the hand reaches it.
        if (auto* flick = find(QStringLiteral("settingsPageScroll"))) {
            const QPointF inContent = item->mapToItem(flick->property("contentItem").value<QQuickItem*>(), QPointF(0, 0));
            // The furthest the page can scroll. The lower bound of 0 covers a page shorter than
            // its view, where the difference is negative and std::clamp would get its limits in
            // the wrong order.
            const double most = std::max(0.0, flick->property("contentHeight").toDouble() - flick->height());
            // Leaves 40 pixels above the item where the page allows it. With content 1500 high in
            // a view of 700, most is 800: an item at 500 scrolls to 460, one at 900 stops at 800,
            // and one at 20 stays at 0.
            flick->setProperty("contentY", std::clamp(inContent.y() - 40, 0.0, most));
            QQuickTest::qWaitForPolish(m_view.get(), 2000);
        }
        // Worked out after the scroll, since scrolling moves the item within the scene. The click
        // goes to its centre, in the window's coordinates.
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, at);
        return true;
    }
    // Builds the dialog in a new view and waits until it is on screen. It does not delete an
    // earlier dialog, so a test that opens a second window must first delete m_dialog and reset
    // m_view. The checks return from this void function, not from the test that called it.
    void openWindow(const QString& section) {
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_view->resize(1100, 760);
        QQmlComponent component(m_view->engine());
        component.setData("import QtQuick\nimport Sorvane\nSettingsDialog { }", QUrl(QStringLiteral("qrc:/tests/Settings.qml")));
        m_dialog = qobject_cast<QQuickItem*>(component.create());
        // errorString() carries the QML error, so a broken import or property shows up in the test
        // log and not as a crash further down.
        QVERIFY2(m_dialog, qPrintable(component.errorString()));
        m_dialog->setParentItem(m_view->contentItem());
        m_dialog->setSize(QSizeF(1100, 760));
        m_dialog->setProperty("screenWidth", 1100.0);
        // The section is chosen before the window is shown, so the wanted page is the first one to
        // appear.
        controller()->start(section);
        m_view->show();
        // Mouse events and polishing need a window that is really exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

private Q_SLOTS:
    // One temporary home serves the whole run, while init() clears the state between tests.
    // English is forced so that compared texts do not depend on the machine's language.
    void initTestCase() {
        m_home = std::make_unique<test::TempHome>();
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
    }
    // Runs before every test function and every data row. The last opened section, the stores and
    // the services are all cleared, so rows do not depend on their order.
    void init() {
        resetLastOpenedSection();
        m_picker = std::make_shared<FakePicker>();
        FilePicker::setInstance(m_picker);
        test::TempHome::restart();
        resetServices();
    }
    // Runs after a failed test too. Tests that open no window leave m_dialog null, and deleting
    // null does nothing. The dialog goes before the view because the view's engine created it.
    void cleanup() {
        delete m_dialog;
        m_dialog = nullptr;
        m_view.reset();
        FilePicker::setInstance(nullptr);
    }
    void cleanupTestCase() { m_home.reset(); }

    // Which file the custom backdrop tile uses: the current path, else the active theme's
    // background, else the most recent saved one; with none the picker must choose.
    void backdropCandidate_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("candidate");  // empty: the picker
        // True where the path comes from the theme or the saved list, as it is not yet the current
        // path and must be stored. A current path is already in place.
        QTest::addColumn<bool>("store");
        QTest::newRow("nothing: picker") << "" << "" << "" << "" << false;
        QTest::newRow("current wins") << "/a.png" << "/t.png" << "/s.png" << "/a.png" << false;
        QTest::newRow("current alone") << "/a.png" << "" << "" << "/a.png" << false;
        QTest::newRow("theme before saved") << "" << "/t.png" << "/s.png" << "/t.png" << true;
        QTest::newRow("saved last") << "" << "" << "/s.png" << "/s.png" << true;
    }
    void backdropCandidate() {
        QFETCH(QString, current);
        QFETCH(QString, theme);
        QFETCH(QString, saved);
        QFETCH(QString, candidate);
        QFETCH(bool, store);
        const BackdropCandidate got = customBackdropCandidate(current, theme, saved);
        QCOMPARE(got.path.value_or(QString()), candidate);
        // Compared apart from the text, because value_or() alone would not tell a missing path
        // from one that is present but empty.
        QCOMPARE(got.path.has_value(), !candidate.isEmpty());
        QCOMPARE(got.storePath, store);
    }

    // The custom backdrop tile over the real backdrop service: cancelling the picker keeps the
    // previous mode; a saved backdrop is taken without the picker; a current path only switches.
    void customBackdropTile_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<int>("pickerCalls");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("path");
        QTest::newRow("cancelled") << "" << "" << "" << 1 << "gradient" << "";
        QTest::newRow("picked") << "" << "" << "/home/u/wall.webm" << 1 << "customImage" << "/home/u/wall.webm";
        // Here and in the next row the picker would answer /x.png. As the expected path is another
        // one and the call count is 0, the row fails if the picker is asked after all.
        QTest::newRow("saved") << "" << "/home/u/old.gif" << "/x.png" << 0 << "customImage" << "/home/u/old.gif";
        QTest::newRow("current") << "/home/u/now.png" << "" << "/x.png" << 0 << "customImage" << "/home/u/now.png";
    }
    void customBackdropTile() {
        QFETCH(QString, current);
        QFETCH(QString, saved);
        QFETCH(QString, picked);
        QFETCH(int, pickerCalls);
        QFETCH(QString, mode);
        QFETCH(QString, path);
        BackgroundService& bg = BackgroundService::instance();
        // Gives a known mode to fall back on: the cancelled row expects gradient to be still in
        // place.
        QCoro::waitFor(bg.setMode(BackgroundMode::gradient));
        // Setting a path and then clearing it leaves no current path but keeps the file among the
        // saved ones, which is the state the saved row needs.
        if (!saved.isEmpty()) {
            QCoro::waitFor(bg.setCustomImagePath(saved));
            QCoro::waitFor(bg.setCustomImagePath(std::nullopt));
        }
        if (!current.isEmpty()) QCoro::waitFor(bg.setCustomImagePath(current));
        if (!picked.isEmpty()) m_picker->answer = {picked};
        BackgroundPageController page;
        // Waits for the whole choice, the picker included, so the plain comparisons below need no
        // retry.
        QCoro::waitFor(page.chooseMode(QStringLiteral("customImage")));
        QCOMPARE(m_picker->calls, pickerCalls);
        QCOMPARE(bg.modeName(), mode);
        QCOMPARE(bg.customImagePathText(), path);
    }

    // Two separate tolerances. A chip is lit when the scale is near it: 1.12 is 0.03 from 1.15 and
    // lights 115%, while 1.21 lights none. The reset is stricter: 1.005 still counts as 100%, but
    // 1.01 can be reset although the 100% chip is lit.
    void selectionRules_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("selectedChip");
        QTest::addColumn<bool>("resettable");
        QTest::newRow("100%") << 1.0 << "100%" << false;
        QTest::newRow("1.005") << 1.005 << "100%" << false;
        QTest::newRow("1.01") << 1.01 << "100%" << true;
        QTest::newRow("0.99") << 0.99 << "100%" << true;
        QTest::newRow("1.12 is 115%") << 1.12 << "115%" << true;
        QTest::newRow("1.21 none") << 1.21 << "" << true;
        QTest::newRow("0.75 none") << 0.75 << "" << true;
    }
    void selectionRules() {
        QFETCH(double, scale);
        QFETCH(QString, selectedChip);
        QFETCH(bool, resettable);
        QString selected;
        // The last match wins and no match leaves the text empty, which is what the rows with no
        // selected chip expect.
        for (const ScaleChip& chip : uiScaleChips(true))
            if (chipSelected(scale, chip.scale)) selected = chip.label;
        QCOMPARE(selected, selectedChip);
        QCOMPARE(scaleResettable(scale), resettable);
    }

    void swatchAndFontLists() {
        QCOMPARE(swatches().size(), 12);
        QVERIFY(isLightColor(QColor(0xF2F2F2)));
        // The counterpart to the light grey above: a strong green must count as dark, so the check
        // covers both answers.
        QVERIFY(!isLightColor(QColor(0x10B981)));
        QCOMPARE(fontCategoryIds("serif"), QStringList({"sora", "nunito"}));
        QCOMPARE(fontCategoryIds("display"), QStringList({"montserrat", "outfit", "poppins"}));
        QVERIFY(fontCategoryIds("mono").contains("space_grotesk"));
        // The label drops the bracketed note after the font's name. The text goes through
        // fromUtf8() because it is not plain ASCII.
        QCOMPARE(fontTileLabel(QString::fromUtf8("Adwaita Sans (по умолчанию)")), QStringLiteral("Adwaita Sans"));
        // Every font id a category lists is a font option, but Adwaita Mono, which this build cannot offer.
        QStringList known;
        for (const SorvaneFontOption& o : FontService::fontOptions()) known << o.id;
        for (const FontCategory& c : fontCategories())
            for (const QString& id : c.ids) QVERIFY2(known.contains(id) || id == u"adwaita_mono", qPrintable(id));
        // Each tile's mode name must survive the trip to the enum and back. A tile whose name the
        // enum does not know under the same spelling fails here.
        for (const BackdropTile& t : backdropTiles(true))
            QCOMPARE(backgroundModeName(backgroundModeFromName(t.mode)), t.mode);
        // Tiles may have no icon, but one that names an icon needs the matching file in the
        // program's resources.
        for (const ThemeTile& t : themeTiles(false) + automaticAccentTiles(false))
            if (!t.icon.isEmpty()) QVERIFY2(QFile::exists(":/sorvane/icons/settings/" + t.icon + ".svg"), qPrintable(t.icon));
    }

    // The appearance page's theme tile, palette swatch, button swatch, scale chip and opacity
    // reach their services; a restart reads each back.
    void appearancePageReachesTheServices() {
        openWindow(QStringLiteral("appearance"));
        QTRY_VERIFY(find("settingsAppearancePage"));
        QVERIFY(find("themeTile_oled")->property("selected").toBool());  // the default
        QVERIFY(!find("uiScaleReset"));
        QVERIFY(click("themeTile_dopamine_blue"));
        // The QTRY_ macros keep handling events until the value arrives or time runs out, as a
        // click need not reach the service at once. The plain checks that follow rely on that
        // wait.
        QTRY_COMPARE(ThemeService::instance().themeMode(), QStringLiteral("dopamine_blue"));
        QTRY_VERIFY(find("themeTile_dopamine_blue")->property("selected").toBool());
        QVERIFY(!find("themeTile_oled")->property("selected").toBool());

        // White as the palette gives #F2F2F2 (the brightness limit): the light-grey swatch is lit.
        QVERIFY(click("paletteSwatch_0"));
        QTRY_COMPARE(ThemeService::instance().themeMode(), QStringLiteral("custom"));
        // Reached only once the mode is custom, since a failed check above returns before the
        // optional colour is read. rgb() compares the colour value alone, whatever form the QColor
        // was built from.
        QCOMPARE(ThemeService::instance().customColor()->rgb(), QColor(0xF2F2F2).rgb());
        QTRY_VERIFY(find("paletteSwatch_1")->property("selected").toBool());
        QVERIFY(!find("paletteSwatch_0")->property("selected").toBool());
        QCOMPARE(find("customColorChip")->property("text").toString(), QStringLiteral("#F2F2F2"));
        QVERIFY(!find("themeTile_dopamine_blue")->property("selected").toBool());

        QVERIFY(click("buttonSwatch_0"));
        QTRY_VERIFY(ThemeService::instance().customButtonColor().has_value());
        // The button colour has no brightness limit here: white stays #FFFFFF, where the palette
        // turned it into #F2F2F2.
        QCOMPARE(ThemeService::instance().customButtonColor()->rgb(), QColor(0xFFFFFF).rgb());
        QTRY_VERIFY(find("buttonSwatch_0")->property("selected").toBool());
        QVERIFY(!find("matchThemeChip")->property("selected").toBool());

        QVERIFY(click("uiScale_115%"));
        QTRY_COMPARE(UiScaleService::instance().scale(), 1.15);
        // The reset button was absent at the start and must appear now that the scale has left
        // 1.0.
        QTRY_VERIFY(find("uiScaleReset"));

        restart();
        QCOMPARE(ThemeService::instance().themeMode(), QStringLiteral("custom"));
        QCOMPARE(ThemeService::instance().customColor()->rgb(), QColor(0xF2F2F2).rgb());
        QCOMPARE(ThemeService::instance().customButtonColor()->rgb(), QColor(0xFFFFFF).rgb());
        QCOMPARE(UiScaleService::instance().scale(), 1.15);

        // "Match theme" clears the override, and it stays cleared after a restart.
        delete m_dialog;
        m_dialog = nullptr;
        m_view.reset();
        openWindow(QStringLiteral("appearance"));
        QTRY_VERIFY(find("settingsAppearancePage"));
        QVERIFY(click("matchThemeChip"));
        QTRY_VERIFY(!ThemeService::instance().customButtonColor().has_value());
        QTRY_VERIFY(find("matchThemeChip")->property("selected").toBool());
        QVERIFY(click("uiScaleReset"));
        QTRY_COMPARE(UiScaleService::instance().scale(), 1.0);
        restart();
        // A cleared override has to be stored as well. If clearing changed only the running
        // service, the old white would come back here.
        QVERIFY(!ThemeService::instance().customButtonColor().has_value());
        QCOMPARE(UiScaleService::instance().scale(), 1.0);
    }

    // The font page: a category shows its fonts, a tile sets the font, a chip the scale, the switch
    // bold headings; the category is the page's own and is not stored.
    void fontPageReachesTheFontService() {
        openWindow(QStringLiteral("font"));
        QTRY_VERIFY(find("settingsFontPage"));
        QVERIFY(find("fontTile_adwaita_sans")->property("selected").toBool());
        // The page opens on another category, so this tile must be missing until the serif
        // category is chosen.
        QVERIFY(!find("fontTile_sora"));
        QVERIFY(click("fontCategory_serif"));
        QTRY_VERIFY(find("fontTile_sora"));
        QVERIFY(!find("fontTile_adwaita_sans"));
        QVERIFY(click("fontTile_sora"));
        QTRY_COMPARE(FontService::instance().fontId(), QStringLiteral("sora"));
        QTRY_VERIFY(find("fontTile_sora")->property("selected").toBool());
        QVERIFY(click("fontScale_130%"));
        QTRY_COMPARE(FontService::instance().fontScale(), 1.3);
        QVERIFY(click("boldHeadingsRowSwitch"));
        QTRY_VERIFY(FontService::instance().boldHeadings());
        QVERIFY(!find("customFontReset"));
        m_picker->answer.clear();  // a cancelled pick shows nothing and changes nothing
        QVERIFY(click("customFontButton"));
        // Waiting for the call first proves that the click reached the picker. Without it, the
        // next check would pass even if the button did nothing.
        QTRY_COMPARE(m_picker->calls, 1);
        QVERIFY(!FontService::instance().hasCustomFont());
        // The category outlives the page while the window stays open.
        controller()->openSection(QStringLiteral("appearance"), false);
        QTRY_VERIFY(find("settingsAppearancePage"));
        controller()->openSection(QStringLiteral("font"), false);
        QTRY_VERIFY(find("fontTile_sora"));
        QVERIFY(find("fontCategory_serif")->property("selected").toBool());

        // Checks the three stored values only; the chosen category is left out because it is not
        // among the settings.
        restart();
        QCOMPARE(FontService::instance().fontId(), QStringLiteral("sora"));
        QCOMPARE(FontService::instance().fontScale(), 1.3);
        QVERIFY(FontService::instance().boldHeadings());
    }

    // The background page: mode tiles, the groups each mode shows, blur and glass reach the
    // backdrop service; a restart reads them back.
    void backgroundPageReachesTheBackdropService() {
        openWindow(QStringLiteral("background"));
        QTRY_VERIFY(find("settingsBackgroundPage"));
        QVERIFY(find("backdropTile_solid")->property("selected").toBool());
        // The solid mode has neither a processing group nor a file line. Blurred artwork adds the
        // first, and a custom image adds the second.
        QVERIFY(!find("backdropProcessing"));
        QVERIFY(!find("backdropFileLine"));
        QVERIFY(click("backdropTile_blurredArtwork"));
        QTRY_COMPARE(BackgroundService::instance().modeName(), QStringLiteral("blurredArtwork"));
        QTRY_VERIFY(find("backdropProcessing"));
        QVERIFY(!find("backdropFileLine"));
        // The blur a fresh home starts with, shown with its unit; nothing in this test has changed
        // it.
        QCOMPARE(find("backdropBlur")->property("valueText").toString(), QStringLiteral("42 px"));
        QVERIFY(click("backdropTile_gradient"));
        QTRY_COMPARE(BackgroundService::instance().modeName(), QStringLiteral("gradient"));
        // Waits for the group to go away, so a group that stays after leaving the blurred mode
        // fails the test.
        QTRY_VERIFY(!find("backdropProcessing"));
        QVERIFY(find("glassOpacity"));
        // Glass starts switched on, so one click turns it off, and its opacity control must then
        // disappear.
        QVERIFY(click("glassRowSwitch"));
        QTRY_VERIFY(!BackgroundService::instance().glassEnabled());
        QTRY_VERIFY(!find("glassOpacity"));
        QVERIFY(click("backdropPauseRowSwitch"));
        QTRY_VERIFY(BackgroundService::instance().pauseAnimationsOnBlur());
        // A real file: the service forgets a backdrop whose file is gone.
        const QString clip = m_home->file(QStringLiteral("clip.mp4"));
        QFile file(clip);
        // Checks the byte count as well as the open, so a failed write stops the test here and not
        // at the restart.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        file.close();
        m_picker->answer = {clip};
        // No path is current and none was saved, so the tile has to ask the picker, which answers
        // with the clip.
        QVERIFY(click("backdropTile_customImage"));
        QTRY_COMPARE(BackgroundService::instance().modeName(), QStringLiteral("customImage"));
        // A plain comparison: once the mode reads customImage, the path must already be set.
        QCOMPARE(BackgroundService::instance().customImagePathText(), clip);
        QTRY_VERIFY(find("backdropFileLine"));
        QCOMPARE(find("backdropFilePath")->property("text").toString(), clip);

        restart();
        QCOMPARE(BackgroundService::instance().modeName(), QStringLiteral("customImage"));
        QCOMPARE(BackgroundService::instance().customImagePathText(), clip);
        QVERIFY(!BackgroundService::instance().glassEnabled());
        QVERIFY(BackgroundService::instance().pauseAnimationsOnBlur());
    }
};

// Unlike a test without windows, this one shows a QQuickView and so needs a GUI application.
QTEST_MAIN(TestSettingsAppearance)
#include "tst_settings_appearance.moc"
