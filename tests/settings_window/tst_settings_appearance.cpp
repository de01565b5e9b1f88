// The appearance, font, background and custom theme pages over the real appearance services in a
// temporary home: the selection rules, the custom backdrop's candidate rule and the live theme as
// tables, and each page's controls reaching their service, which stores the value so a restarted
// service reads it back; the theme package dialogs over real package files.
#include "core/appearance/background_service.h"
#include "core/appearance/font_service.h"
#include "core/appearance/player_ui_service.h"
#include "core/appearance/theme_service.h"
#include "core/appearance/ui_scale_service.h"
#include "core/custom_themes/custom_theme_manager.h"
#include "core/file_picker/file_picker.h"
#include "core/platform/settings_store.h"
#include "core/settings_window/appearance_pages.h"
#include "core/settings_window/settings_frame.h"
#include "quick_items.h"
#include "temp_home.h"
#include "ui/screens/settings_dialog/appearance_pages_controllers.h"
#include "ui/screens/settings_dialog/custom_theme_page_controller.h"
#include "ui/screens/settings_dialog/settings_dialog_controller.h"
#include "ui/theme/shell_language.h"

#include <QCoroTask>
#include <QImage>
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

// Stands in for the system file dialog. Each reply is a coroutine that finishes with a canned
// answer, so a page under test gets its result without a person. pickFiles counts its calls,
// saveFile records the offered name, and pickFolder replies with an empty list.
class FakePicker : public FilePicker {
public:
    // An empty list plays a cancelled dialog. The value stays in force for later picks, so a test
    // that wants the next pick cancelled must clear it first.
    QStringList answer;
    int calls = 0;
    QCoro::Task<QStringList> pickFiles(QString, QList<Filter>, bool) override {
        ++calls;
        // The reply is a copy, so answer keeps its value and a second pick gives the same files
        // until the test changes it.
        QStringList copy = answer;
        co_return copy;
    }
    QCoro::Task<QStringList> pickFolder(QString) override { co_return QStringList(); }
    QString saveAnswer;
    // The name the page offered to the last save dialog. packageDialogs reads it to see how the
    // theme's name was turned into a file name.
    QString suggested;
    QCoro::Task<QString> saveFile(QString, QList<Filter>, QString suggestedName) override {
        suggested = suggestedName;
        QString copy = saveAnswer;
        co_return copy;
    }
};

// Drops the six singletons but loads nothing. init() leaves it at that for a fresh start, while
// restart() follows it with an init() call on each service.
void resetServices() {
    ThemeService::resetInstance();
    FontService::resetInstance();
    BackgroundService::resetInstance();
    UiScaleService::resetInstance();
    PlayerUiService::resetInstance();
    CustomThemeManager::resetInstance();
}

// As a restarted program: the stores and services forget, then read the settings file again.
void restart() {
    // Values still waiting to be written must reach the settings file before the store forgets
    // them. Without this flush, the checks after a restart would compare against older stored
    // values.
    QVERIFY(SettingsStore::instance().flush());
    test::TempHome::restart();
    resetServices();
    // waitFor runs an event loop until the coroutine has finished, so each service is loaded
    // before the next one starts, and code after restart() sees loaded values.
    QCoro::waitFor(UiScaleService::instance().init());
    QCoro::waitFor(FontService::instance().init());
    QCoro::waitFor(BackgroundService::instance().init());
    QCoro::waitFor(ThemeService::instance().init());
    QCoro::waitFor(PlayerUiService::instance().init());
    QCoro::waitFor(CustomThemeManager::instance().init());
}

// Looks a user theme up by its id and gives nullptr when there is none. Callers ask again for each
// check and do not keep the pointer, since a save or a delete between two checks can change the
// list.
const CustomThemeModel* userTheme(const QString& id) {
    for (const CustomThemeModel& t : CustomThemeManager::instance().userThemes())
        if (t.id == id) return &t;
    return nullptr;
}

// A user theme of our own, saved and applied as the presets grid would.
CustomThemeModel applyUserTheme(const QString& id, std::optional<quint32> button = std::nullopt) {
    // The theme is saved before it is applied, so it is among the user themes and active when the
    // function returns. The result is an independent copy, which lets a test compare ids and names
    // after the theme has been deleted. An id of "second_mine" gives the name "Mine second_mine",
    // the text the delete message is checked against.
    CustomThemeModel theme;
    theme.id = id;
    theme.name = QStringLiteral("Mine ") + id;
    theme.primaryColor = 0xFF8B5CF6;
    theme.secondaryColor = 0xFF6366F1;
    theme.backgroundColor = 0xFF101018;
    // With nullopt the theme carries no button colour at all, which differs from carrying a
    // default one. matchThemeClearsTheSavedButtonColour passes a colour and the delete test does
    // not.
    theme.buttonColor = button;
    QCoro::waitFor(CustomThemeManager::instance().saveTheme(theme));
    QCoro::waitFor(CustomThemeManager::instance().applyTheme(theme));
    return theme;
}

}  // namespace

// Qt Test runs each private slot as a test and feeds a slot from the table of the same name with
// _data added. init() and cleanup() run around every table row, so rows share no stored settings,
// themes or window. Page tests go through openWindow(), click() and find(), then look at the
// service behind the page.
class TestSettingsAppearance : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    // Owns the window and the QML engine the dialog was created with, so the dialog has to be
    // deleted before this is reset.
    std::unique_ptr<QQuickView> m_view;
    // Shared with FilePicker through setInstance(), so a test can change the answers or read the
    // call count while a page is using the same object.
    std::shared_ptr<FakePicker> m_picker;
    // Owned by this class and deleted by hand, because openWindow() gives the dialog only a visual
    // parent. It is null while no window is open.
    QQuickItem* m_dialog = nullptr;

    // Reads the controller from the dialog's QML property, so it may be called only between
    // openWindow() and the deletion of the dialog.
    SettingsDialogController* controller() const {
        return m_dialog->property("controller").value<SettingsDialogController*>();
    }
    // Through the whole window: the pages' dialogs live in its overlay.
    QQuickItem* find(const QString& name) const { return test::findVisibleItem(m_view->contentItem(), name); }
    // Gives an empty string while no message bar is visible, so QTRY_COMPARE can poll it from
    // before the message appears.
    QString snack() const {
        QQuickItem* bar = find(QStringLiteral("settingsSnack"));
        return bar ? bar->property("text").toString() : QString();
    }
    // The dialog goes first because it lives in the view's engine and scene. Setting the pointer
    // to null lets cleanup() run the same steps again without freeing the dialog twice.
    void closeWindow() {
        delete m_dialog;
        m_dialog = nullptr;
        m_view.reset();
    }
    // Sends a real mouse click to the middle of a visible item, and returns false when no visible
    // item has the name. True means only that the click was sent. What it causes may come later,
    // so callers wait for the effect with QTRY_ checks.
    bool click(const QString& name) {
        // Layouts settle during polish. Positions read earlier could be stale, and the click would
        // then land beside the item.
        QQuickTest::qWaitForPolish(m_view.get(), 2000);
        QQuickItem* item = find(name);
        if (!item) return false;
        // Scroll the page so the item is on screen before the hand reaches it.
        if (auto* flick = find(QStringLiteral("settingsPageScroll"))) {
            // The position is taken inside the scrolled content, not the window, so it does not
            // depend on how far the page is scrolled already.
            const QPointF inContent = item->mapToItem(flick->property("contentItem").value<QQuickItem*>(), QPointF(0, 0));
            // The furthest the page can scroll, or 0 when the content is shorter than the visible
            // area. With content 1200 high in an area of 600 it is 600, so an item at 900 asks for
            // 860 and gets 600, while an item at 10 asks for -30 and gets 0.
            const double most = std::max(0.0, flick->property("contentHeight").toDouble() - flick->height());
            flick->setProperty("contentY", std::clamp(inContent.y() - 40, 0.0, most));
            // Scrolling moved the item, so the scene is allowed to settle once more before the
            // click position is worked out.
            QQuickTest::qWaitForPolish(m_view.get(), 2000);
        }
        // Taken after the scroll, since scene coordinates change with it. The scene starts at the
        // window's top left corner, so the result serves directly as the window position
        // mouseClick needs.
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, at);
        return true;
    }
    // Builds the real dialog in a new window and opens it at the given section. The order matters:
    // the import path comes before compiling, the size before the section starts, and the window
    // is shown last. Any earlier window must have been closed, with its dialog deleted, before
    // this is called.
    void openWindow(const QString& section) {
        m_view = std::make_unique<QQuickView>();
        // The Sorvane module is looked up in the resources, so this path must be known before
        // setData() compiles the text that imports it.
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_view->resize(1100, 760);
        QQmlComponent component(m_view->engine());
        component.setData("import QtQuick\nimport Sorvane\nSettingsDialog { }", QUrl(QStringLiteral("qrc:/tests/Settings.qml")));
        // The cast gives null both when the QML fails to compile and when its root is not an item.
        // The check below then prints the component's own error text.
        m_dialog = qobject_cast<QQuickItem*>(component.create());
        QVERIFY2(m_dialog, qPrintable(component.errorString()));
        // This places the dialog in the scene but does not make the view its owner. That is why
        // m_dialog is deleted explicitly wherever the window is closed.
        m_dialog->setParentItem(m_view->contentItem());
        m_dialog->setSize(QSizeF(1100, 760));
        m_dialog->setProperty("screenWidth", 1100.0);
        controller()->start(section);
        m_view->show();
        // Clicks are sent to the window, so it has to be on screen before the first one.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

private Q_SLOTS:
    // The temporary home is created before any service is used, so settings and themes go there.
    // The fixed language keeps compared labels independent of the machine's locale. Russian
    // literals further down are the texts expected under this same override.
    void initTestCase() {
        m_home = std::make_unique<test::TempHome>();
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
    }
    void init() {
        // The remembered section is reset through a free function and not through the dialog, so
        // closing the window of an earlier test does not clear it.
        resetLastOpenedSection();
        m_picker = std::make_shared<FakePicker>();
        FilePicker::setInstance(m_picker);
        // Each test starts from a fresh install: no stored appearance and no themes of an earlier test.
        SettingsStore::instance().clear();
        // Clearing changes only the store until it is flushed. The emptied state has to be written
        // before TempHome::restart(), or the values of the previous test could be read back.
        QVERIFY(SettingsStore::instance().flush());
        // User themes are kept as files apart from the settings store, so clearing the store does
        // not remove them.
        QDir(CustomThemeManager::getThemesStorageDir()).removeRecursively();
        test::TempHome::restart();
        resetServices();
    }
    // Also runs after a failed test, so a window left open in the middle of one does not reach the
    // next. For tests without a window, and after closeWindow(), both pointers are already null
    // and these steps do nothing.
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
        // Expected to be true when the path comes from the theme or the saved list, since it is
        // not yet the current path and still has to be stored. A current path needs no storing,
        // and with no candidate there is nothing to store.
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
        // value_or() turns a missing path into an empty string, so the comparison above cannot
        // tell "no path" from "a path that is empty". This check can, and the no-candidate row
        // depends on it.
        QCOMPARE(got.path.has_value(), !candidate.isEmpty());
        QCOMPARE(got.storePath, store);
    }

    // The custom backdrop tile over the real backdrop and custom theme services: cancelling the
    // picker keeps the previous mode; the active theme's backdrop, else a saved one, is taken
    // without the picker; a current path only switches.
    void customBackdropTile_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("picked");
        // Zero means that a candidate was found without asking. Those rows still give the picker
        // the answer "/x.png", so a needless call would show in the count and probably in the path
        // too.
        QTest::addColumn<int>("pickerCalls");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("path");
        QTest::newRow("cancelled") << "" << "" << "" << "" << 1 << "gradient" << "";
        QTest::newRow("picked") << "" << "" << "" << "/home/u/wall.webm" << 1 << "customImage" << "/home/u/wall.webm";
        QTest::newRow("saved") << "" << "" << "/home/u/old.gif" << "/x.png" << 0 << "customImage" << "/home/u/old.gif";
        QTest::newRow("theme before saved") << "" << "/home/u/theme.png" << "/home/u/old.gif" << "/x.png" << 0 << "customImage"
                                            << "/home/u/theme.png";
        QTest::newRow("theme alone") << "" << "/home/u/theme.png" << "" << "/x.png" << 0 << "customImage" << "/home/u/theme.png";
        QTest::newRow("current") << "/home/u/now.png" << "/home/u/theme.png" << "" << "/x.png" << 0 << "customImage"
                                 << "/home/u/now.png";
    }
    void customBackdropTile() {
        QFETCH(QString, current);
        QFETCH(QString, theme);
        QFETCH(QString, saved);
        QFETCH(QString, picked);
        QFETCH(int, pickerCalls);
        QFETCH(QString, mode);
        QFETCH(QString, path);
        BackgroundService& bg = BackgroundService::instance();
        // The theme is applied before the mode and path are set below. Whatever applying it did to
        // those two is overwritten, and it matters from there on only as the active theme with a
        // backdrop of its own.
        if (!theme.isEmpty()) {
            CustomThemeModel active;
            active.id = QStringLiteral("with_backdrop");
            active.name = QStringLiteral("Backdrop");
            active.backgroundPath = theme;
            QCoro::waitFor(CustomThemeManager::instance().applyTheme(active));
        }
        // Gradient is neither the default mode, which is solid, nor the one the tile selects. A
        // cancelled pick that really keeps the previous mode can therefore be told from one that
        // resets it.
        QCoro::waitFor(bg.setMode(BackgroundMode::gradient));
        // A path becomes a saved one by having been set once. In the "saved" row "/home/u/old.gif"
        // is set here and cleared on the next line, so no path is current, yet the tile must find
        // it again with 0 picker calls.
        if (!saved.isEmpty()) QCoro::waitFor(bg.setCustomImagePath(saved));
        // Runs for every row, so a path left by the applied theme or by the saved step does not
        // count as the current one.
        QCoro::waitFor(bg.setCustomImagePath(std::nullopt));
        if (!current.isEmpty()) QCoro::waitFor(bg.setCustomImagePath(current));
        if (!picked.isEmpty()) m_picker->answer = {picked};
        BackgroundPageController page;
        // The controller is driven directly, without QML. waitFor returns when the whole choice is
        // done, including a pick, so the checks below need no polling.
        QCoro::waitFor(page.chooseMode(QStringLiteral("customImage")));
        QCOMPARE(m_picker->calls, pickerCalls);
        QCOMPARE(bg.modeName(), mode);
        QCOMPARE(bg.customImagePathText(), path);
    }

    void selectionRules_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("selectedChip");
        QTest::addColumn<bool>("resettable");
        QTest::newRow("100%") << 1.0 << "100%" << false;
        QTest::newRow("1.005") << 1.005 << "100%" << false;
        // Two tolerances meet here. 1.005 still counts as 100% and offers no reset, while 1.01
        // keeps the 100% chip lit and can already be reset. The chip's range is the wider one.
        QTest::newRow("1.01") << 1.01 << "100%" << true;
        QTest::newRow("0.99") << 0.99 << "100%" << true;
        // 1.12 is 0.03 away from 1.15 and lights that chip. In the next row 1.21 is 0.06 away from
        // it, and no chip is lit.
        QTest::newRow("1.12 is 115%") << 1.12 << "115%" << true;
        QTest::newRow("1.21 none") << 1.21 << "" << true;
        QTest::newRow("0.75 none") << 0.75 << "" << true;
    }
    void selectionRules() {
        QFETCH(double, scale);
        QFETCH(QString, selectedChip);
        QFETCH(bool, resettable);
        QString selected;
        // The loop does not stop at the first match, so if two chips matched, the later label
        // would be the one compared. With no match the label stays empty, as the last two rows
        // expect.
        for (const ScaleChip& chip : uiScaleChips(true))
            if (chipSelected(scale, chip.scale)) selected = chip.label;
        QCOMPARE(selected, selectedChip);
        QCOMPARE(scaleResettable(scale), resettable);
    }

    void swatchAndFontLists() {
        // The custom theme test steps through accentSwatch_0 to accentSwatch_11 and so counts on
        // twelve colours as well.
        QCOMPARE(swatches().size(), 12);
        QVERIFY(isLightColor(QColor(0xF2F2F2)));
        QVERIFY(!isLightColor(QColor(0x10B981)));
        QCOMPARE(fontCategoryIds("serif"), QStringList({"sora", "nunito"}));
        QCOMPARE(fontCategoryIds("display"), QStringList({"montserrat", "outfit", "poppins"}));
        QVERIFY(fontCategoryIds("mono").contains("space_grotesk"));
        // The bracketed part, which marks the default font in Russian, is cut from the label
        // together with the space before it.
        QCOMPARE(fontTileLabel(QString::fromUtf8("Adwaita Sans (по умолчанию)")), QStringLiteral("Adwaita Sans"));
        // Every font id a category lists is a font option, but Adwaita Mono, which this build cannot offer.
        QStringList known;
        for (const SorvaneFontOption& o : FontService::fontOptions()) known << o.id;
        for (const FontCategory& c : fontCategories())
            for (const QString& id : c.ids) QVERIFY2(known.contains(id) || id == u"adwaita_mono", qPrintable(id));
        // Each tile's mode name must survive the way to the enum and back. A misspelt name that
        // the parser mapped to some other mode would come back different and fail here.
        for (const BackdropTile& t : backdropTiles(true))
            QCOMPARE(backgroundModeName(backgroundModeFromName(t.mode)), t.mode);
        // Icons are named by plain strings, so a wrong name would show only as an empty spot on
        // the tile. Looking each one up in the resources catches it; tiles without an icon are
        // skipped.
        for (const ThemeTile& t : themeTiles(false) + automaticAccentTiles(false))
            if (!t.icon.isEmpty()) QVERIFY2(QFile::exists(":/sorvane/icons/settings/" + t.icon + ".svg"), qPrintable(t.icon));
    }

    // The appearance page's theme tile, palette swatch, button swatch, scale chip and opacity
    // reach their services; a restart reads each back.
    void appearancePageReachesTheServices() {
        openWindow(QStringLiteral("appearance"));
        // QTRY_ checks poll until a result arrives, as pages load and services store over several
        // turns of the event loop. The plain checks after them cover what must already hold at
        // that moment.
        QTRY_VERIFY(find("settingsAppearancePage"));
        QVERIFY(find("themeTile_oled")->property("selected").toBool());  // the default
        QVERIFY(!find("uiScaleReset"));
        QVERIFY(click("themeTile_dopamine_blue"));
        QTRY_COMPARE(ThemeService::instance().themeMode(), QStringLiteral("dopamine_blue"));
        QTRY_VERIFY(find("themeTile_dopamine_blue")->property("selected").toBool());
        QVERIFY(!find("themeTile_oled")->property("selected").toBool());

        // White as the palette gives #F2F2F2 (the brightness limit): the light-grey swatch is lit.
        QVERIFY(click("paletteSwatch_0"));
        QTRY_COMPARE(ThemeService::instance().themeMode(), QStringLiteral("custom"));
        QCOMPARE(ThemeService::instance().customColor()->rgb(), QColor(0xF2F2F2).rgb());
        QTRY_VERIFY(find("paletteSwatch_1")->property("selected").toBool());
        QVERIFY(!find("paletteSwatch_0")->property("selected").toBool());
        QCOMPARE(find("customColorChip")->property("text").toString(), QStringLiteral("#F2F2F2"));
        QVERIFY(!find("themeTile_dopamine_blue")->property("selected").toBool());

        // Unlike the accent, the button colour has no brightness limit: white stays #FFFFFF here,
        // so the swatch that was clicked is also the one that lights up.
        QVERIFY(click("buttonSwatch_0"));
        QTRY_VERIFY(ThemeService::instance().customButtonColor().has_value());
        QCOMPARE(ThemeService::instance().customButtonColor()->rgb(), QColor(0xFFFFFF).rgb());
        QTRY_VERIFY(find("buttonSwatch_0")->property("selected").toBool());
        QVERIFY(!find("matchThemeChip")->property("selected").toBool());

        // Scale chips are named after their label, percent sign included, so a changed label also
        // changes the name to look for.
        QVERIFY(click("uiScale_115%"));
        QTRY_COMPARE(UiScaleService::instance().scale(), 1.15);
        QTRY_VERIFY(find("uiScaleReset"));

        restart();
        QCOMPARE(ThemeService::instance().themeMode(), QStringLiteral("custom"));
        QCOMPARE(ThemeService::instance().customColor()->rgb(), QColor(0xF2F2F2).rgb());
        QCOMPARE(ThemeService::instance().customButtonColor()->rgb(), QColor(0xFFFFFF).rgb());
        QCOMPARE(UiScaleService::instance().scale(), 1.15);

        // "Match theme" clears the override, and it stays cleared after a restart.
        delete m_dialog;
        // Set to null so that cleanup() does not delete the same dialog again if a check fails
        // before the new window is up.
        m_dialog = nullptr;
        m_view.reset();
        // The new page is built on the services that restart() created, so the chips and swatches
        // show values read back from the settings file.
        openWindow(QStringLiteral("appearance"));
        QTRY_VERIFY(find("settingsAppearancePage"));
        QVERIFY(click("matchThemeChip"));
        QTRY_VERIFY(!ThemeService::instance().customButtonColor().has_value());
        QTRY_VERIFY(find("matchThemeChip")->property("selected").toBool());
        // The reset chip is visible only because the scale of 1.15 survived the restart; at 1.0
        // this click would find nothing and return false.
        QVERIFY(click("uiScaleReset"));
        QTRY_COMPARE(UiScaleService::instance().scale(), 1.0);
        restart();
        QVERIFY(!ThemeService::instance().customButtonColor().has_value());
        QCOMPARE(UiScaleService::instance().scale(), 1.0);
    }

    // The font page: a category shows its fonts, a tile sets the font, a chip the scale, the switch
    // bold headings; the category is the page's own and is not stored.
    void fontPageReachesTheFontService() {
        openWindow(QStringLiteral("font"));
        QTRY_VERIFY(find("settingsFontPage"));
        QVERIFY(find("fontTile_adwaita_sans")->property("selected").toBool());
        // Tiles exist only for the fonts of the chosen category. Sora belongs to "serif", so it
        // cannot be found until that category is clicked.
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
        // Waits until the click has reached the picker. Without this, the check below would hold
        // simply because nothing had happened yet.
        QTRY_COMPARE(m_picker->calls, 1);
        QVERIFY(!FontService::instance().hasCustomFont());
        // The category outlives the page while the window stays open.
        controller()->openSection(QStringLiteral("appearance"), false);
        // Waiting for the other page makes sure the font page was really replaced. Otherwise the
        // category found on the way back could just be the old page still showing.
        QTRY_VERIFY(find("settingsAppearancePage"));
        controller()->openSection(QStringLiteral("font"), false);
        QTRY_VERIFY(find("fontTile_sora"));
        QVERIFY(find("fontCategory_serif")->property("selected").toBool());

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
        // The processing group belongs to some modes only: it is hidden for solid, appears for
        // blurred artwork and goes again for gradient. The file line is missing in all three and
        // appears with the custom image.
        QVERIFY(!find("backdropProcessing"));
        QVERIFY(!find("backdropFileLine"));
        QVERIFY(click("backdropTile_blurredArtwork"));
        QTRY_COMPARE(BackgroundService::instance().modeName(), QStringLiteral("blurredArtwork"));
        QTRY_VERIFY(find("backdropProcessing"));
        QVERIFY(!find("backdropFileLine"));
        QCOMPARE(find("backdropBlur")->property("valueText").toString(), QStringLiteral("42 px"));
        QVERIFY(click("backdropTile_gradient"));
        QTRY_COMPARE(BackgroundService::instance().modeName(), QStringLiteral("gradient"));
        QTRY_VERIFY(!find("backdropProcessing"));
        QVERIFY(find("glassOpacity"));
        QVERIFY(click("glassRowSwitch"));
        // Glass is on in a fresh install, so one click turns it off, and the opacity control, of
        // use only with glass, has to disappear. The pause switch below starts off, so its click
        // turns it on.
        QTRY_VERIFY(!BackgroundService::instance().glassEnabled());
        QTRY_VERIFY(!find("glassOpacity"));
        QVERIFY(click("backdropPauseRowSwitch"));
        QTRY_VERIFY(BackgroundService::instance().pauseAnimationsOnBlur());
        // A real file: the service forgets a backdrop whose file is gone.
        const QString clip = m_home->file(QStringLiteral("clip.mp4"));
        QFile file(clip);
        // A single byte is enough, because the test needs the file to exist and not to play.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        file.close();
        // There is no current path, no active theme and no saved backdrop at this point, so the
        // tile has no candidate and has to ask the picker.
        m_picker->answer = {clip};
        QVERIFY(click("backdropTile_customImage"));
        QTRY_COMPARE(BackgroundService::instance().modeName(), QStringLiteral("customImage"));
        // A plain check right after the wait for the mode: the path must already be in place by
        // the time the mode reads customImage.
        QCOMPARE(BackgroundService::instance().customImagePathText(), clip);
        QTRY_VERIFY(find("backdropFileLine"));
        QCOMPARE(find("backdropFilePath")->property("text").toString(), clip);

        restart();
        QCOMPARE(BackgroundService::instance().modeName(), QStringLiteral("customImage"));
        QCOMPARE(BackgroundService::instance().customImagePathText(), clip);
        QVERIFY(!BackgroundService::instance().glassEnabled());
        QVERIFY(BackgroundService::instance().pauseAnimationsOnBlur());
    }
    // ---- the custom theme page

    // The theme the page saves, from the present appearance over the active theme.
    void liveTheme_data() {
        QTest::addColumn<bool>("withActive");
        QTest::addColumn<QString>("field");
        QTest::addColumn<uint>("accent");       // 0: no custom accent
        // Zero can stand for "none" in the colour columns because every real colour in the table
        // has full alpha and is therefore at least 0xFF000000.
        QTest::addColumn<uint>("activeButton"); // 0: the active theme has none
        QTest::addColumn<uint>("button");       // 0: no override in force
        QTest::addColumn<QString>("activeFont");
        QTest::addColumn<QString>("id");        // "custom_": a fresh one
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("primary");
        QTest::addColumn<uint>("background");
        QTest::addColumn<uint>("savedButton");
        QTest::addColumn<QString>("font");
        // The fallbacks when nothing is set: the default name, the default accent and background,
        // and no button colour.
        QTest::newRow("no active theme") << false << "" << 0u << 0u << 0u << "" << "custom_" << QString::fromUtf8("Моя тема")
                                         << 0xFF1DB954u << 0xFF070709u << 0u << "";
        QTest::newRow("name trimmed, accent set") << false << "  Neon  " << 0xFF06B6D4u << 0u << 0u << "" << "custom_" << "Neon"
                                                  << 0xFF06B6D4u << 0xFF070709u << 0u << "";
        // A field holding only spaces is blank after trimming, so the active theme gives the name,
        // and also its id, colours and font. The id "t1" is kept, so saving updates that theme
        // instead of adding another.
        QTest::newRow("active fills the gaps") << true << " " << 0u << 0u << 0u << "/fonts/a.ttf" << "t1" << "Active"
                                               << 0xFFAA0000u << 0xFF111111u << 0u << "/fonts/a.ttf";
        // The accent in force replaces the active theme's primary colour and the override its
        // button colour, while the background, which has no override here, still comes from the
        // active theme.
        QTest::newRow("override wins") << true << "" << 0xFF3B82F6u << 0xFF00FF00u << 0xFFF59E0Bu << "" << "t1" << "Active"
                                       << 0xFF3B82F6u << 0xFF111111u << 0xFFF59E0Bu << "";
        // "Match theme" cleared the override: the active theme's colour does not come back.
        QTest::newRow("cleared button stays cleared") << true << "" << 0u << 0xFF00FF00u << 0u << "" << "t1" << "Active"
                                                      << 0xFFAA0000u << 0xFF111111u << 0u << "";
    }
    void liveTheme() {
        QFETCH(bool, withActive);
        QFETCH(QString, field);
        QFETCH(uint, accent);
        QFETCH(uint, activeButton);
        QFETCH(uint, button);
        QFETCH(QString, activeFont);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(uint, primary);
        QFETCH(uint, background);
        QFETCH(uint, savedButton);
        QFETCH(QString, font);
        // The active theme is handed to buildLiveTheme() as an argument and not applied. The
        // services therefore hold only what this test sets on them, and the source of each value
        // stays clear.
        std::optional<CustomThemeModel> active;
        if (withActive) {
            active.emplace();
            active->id = QStringLiteral("t1");
            active->name = QStringLiteral("Active");
            active->primaryColor = 0xFFAA0000;
            active->backgroundColor = 0xFF111111;
            if (activeButton) active->buttonColor = activeButton;
            if (!activeFont.isEmpty()) active->customFontPath = activeFont;
        }
        ThemeService& theme = ThemeService::instance();
        if (accent) QCoro::waitFor(theme.setTheme(QStringLiteral("custom"), QColor::fromRgba(accent)));
        if (button) QCoro::waitFor(theme.setCustomButtonColor(QColor::fromRgba(button)));
        BackgroundService& bg = BackgroundService::instance();
        // These four values are set on the service and not on the active theme, so finding them in
        // the result shows that the background comes from the present appearance.
        QCoro::waitFor(bg.setMode(BackgroundMode::gradient));
        QCoro::waitFor(bg.setDimOpacity(0.3));
        QCoro::waitFor(bg.setParticleEffect(QStringLiteral("snow")));
        QCoro::waitFor(bg.setVisualizerStyle(QStringLiteral("radial")));
        // The last argument is used only when a new id is needed: without an active theme it gives
        // "custom_1234", and with one the id stays "t1".
        const CustomThemeModel live = buildLiveTheme(active, field, theme, bg, FontService::instance(), 1234);
        QCOMPARE(live.id, id == u"custom_" ? QStringLiteral("custom_1234") : id);
        QCOMPARE(live.name, name);
        QCOMPARE(live.primaryColor, primary);
        QCOMPARE(live.backgroundColor, background);
        QCOMPARE(live.buttonColor.value_or(0), savedButton);
        QCOMPARE(live.customFontPath.value_or(QString()), font);
        // The secondary colour is read from the colour scheme in force, so it follows the accent
        // and not the secondary colour stored in the active theme.
        QCOMPARE(live.secondaryColor, theme.themeData().colorScheme.secondary.rgba());
        QCOMPARE(live.backgroundMode, BackgroundMode::gradient);
        QCOMPARE(live.backgroundDim, 0.3);
        QCOMPARE(live.particleEffect, QStringLiteral("snow"));
        QCOMPARE(live.visualizerStyle, QStringLiteral("radial"));
        // No image was set, so the path must be absent and not merely an empty string.
        QVERIFY(!live.backgroundPath.has_value());
    }

    // One table serves six small functions. The kind column picks the function, the input is
    // always text, and the speed rows turn it into a number.
    void packageAndLabelRules_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The outer spaces go first and then each forbidden character becomes one underscore, so "
        // a/b\c:d " gives "a_b_c_d". In the next row six such characters in a row give six
        // underscores, without merging.
        QTest::newRow("name: separators") << "name" << " a/b\\c:d " << "a_b_c_d.sorvth";
        QTest::newRow("name: the rest") << "name" << "x*?\"<>|y" << "x______y.sorvth";
        QTest::newRow("name: blank") << "name" << "   " << "theme.sorvth";
        QTest::newRow("path: upper-case zip kept") << "path" << "/t/a.ZIP" << "/t/a.ZIP";
        QTest::newRow("path: sorvth kept") << "path" << "/t/a.sorvth" << "/t/a.sorvth";
        // The extension is added and the old one kept. Only .sorvth and .zip, in any case, pass
        // unchanged. packageDialogs relies on this when it looks for pink.json.sorvth.
        QTest::newRow("path: json gets the extension") << "path" << "/t/a.json" << "/t/a.json.sorvth";
        QTest::newRow("path: none") << "path" << "/t/a" << "/t/a.sorvth";
        QTest::newRow("file name after the last slash") << "last" << "/home/u/clip.mp4" << "clip.mp4";
        QTest::newRow("a backslash path stays whole") << "last" << "C:\\u\\clip.mp4" << "C:\\u\\clip.mp4";
        // An .avi file is treated as a picture, which is why the library test expects its tile to
        // show as broken.
        QTest::newRow("tile: avi is an image") << "tile" << "/a/b.avi" << "image";
        QTest::newRow("tile: MOV is a video") << "tile" << "/a/b.MOV" << "video";
        QTest::newRow("tile: Gif") << "tile" << "/a/b.Gif" << "gif";
        // The tags start outside a middle band: 0.85 is slow, 0.9 and 1.1 have no tag, and 1.2 is
        // fast. A label without a tag still ends with the space that would come before it.
        QTest::newRow("speed 0.85 slow") << "speed" << "0.85" << "Background playback speed: 0.85x (Slow)";
        QTest::newRow("speed 0.9 no tag") << "speed" << "0.9" << "Background playback speed: 0.90x ";
        QTest::newRow("speed 1.1 no tag") << "speed" << "1.1" << "Background playback speed: 1.10x ";
        QTest::newRow("speed 1.2 fast") << "speed" << "1.2" << "Background playback speed: 1.20x (Fast)";
        // The cover label has its own upper limit: 1.5 is not yet fast here, while a backdrop is
        // tagged fast at 1.2.
        QTest::newRow("cover 1.5 no fast tag") << "cover" << "1.5" << "Cover GIF animation speed: 1.50x ";
        QTest::newRow("cover 0.5 slow") << "cover" << "0.5" << "Cover GIF animation speed: 0.50x (Slow)";
    }
    void packageAndLabelRules() {
        QFETCH(QString, kind);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString got;
        // The last branch takes every kind not named before it, so a new kind needs its own branch
        // or it will be read as a cover speed.
        if (kind == u"name") got = suggestedPackageName(input);
        else if (kind == u"path") got = packagePathFor(input);
        else if (kind == u"last") got = lastPathPart(input);
        else if (kind == u"tile") got = libraryTileKind(input);
        else if (kind == u"speed") got = backdropSpeedLabel(input.toDouble(), true);
        else got = coverSpeedLabel(input.toDouble(), true);
        QCOMPARE(got, expected);
    }

    // The page's colours, effects, visualiser and "Save Theme" reach the services; a restart
    // reads them back with the saved theme active.
    void customThemePageReachesTheServices() {
        openWindow(QStringLiteral("customTheme"));
        QTRY_VERIFY(find("settingsCustomThemePage"));
        // The window opens on the Presets tab, no tile highlighted and no delete on built-ins.
        QVERIFY(find("studioTab_1")->property("selected").toBool());
        QVERIFY(find("presetTile_preset_midnight_rain"));
        QVERIFY(!find("presetTile_preset_midnight_rain")->property("highlighted").toBool());
        QVERIFY(!find("presetDelete_preset_midnight_rain"));
        QVERIFY(!find("deletePresetButton"));
        // No custom accent: no accent swatch is selected (the default green is not in the palette).
        for (int i = 0; i < 12; ++i) QVERIFY(!find(QStringLiteral("accentSwatch_%1").arg(i))->property("selected").toBool());

        QVERIFY(click("accentSwatch_4"));
        // customColor() is empty until the click has been handled. value_or() keeps the polling
        // from reading an empty optional, and the invalid colour it gives does not equal the
        // expected one.
        QTRY_COMPARE(ThemeService::instance().customColor().value_or(QColor()).rgba(), 0xFF3B82F6u);
        QTRY_VERIFY(find("accentSwatch_4")->property("selected").toBool());
        QVERIFY(CustomThemeManager::instance().userThemes().isEmpty());  // an accent alone saves nothing

        // Density has a meaning only with an effect chosen, so its control is absent until the
        // snow chip is in force.
        QVERIFY(!find("particleDensity"));
        QVERIFY(click("particleChip_snow"));
        QTRY_COMPARE(BackgroundService::instance().particleEffect(), QStringLiteral("snow"));
        QTRY_VERIFY(find("particleDensity"));
        QVERIFY(click("particleOverlayRowSwitch"));
        QTRY_COMPARE(BackgroundService::instance().particleOverlayAll(), true);
        // A style chip while a visualiser image is set removes the image and selects the style.
        QCoro::waitFor(BackgroundService::instance().setVisualizerImage(m_home->file(QStringLiteral("pulse.png"))));
        QTRY_VERIFY(find("visPulseRow"));
        QVERIFY(!find("visChip_bars")->property("selected").toBool());
        QVERIFY(click("visChip_wave"));
        QTRY_COMPARE(BackgroundService::instance().visualizerStyle(), QStringLiteral("wave"));
        QTRY_VERIFY(BackgroundService::instance().visualizerImagePathText().isEmpty());
        QTRY_VERIFY(find("visChip_wave")->property("selected").toBool());

        // A cursor file: chosen, then its size slider keeps the file.
        const QString cursor = m_home->file(QStringLiteral("pointer.png"));
        QImage(24, 24, QImage::Format_ARGB32).save(cursor);
        m_picker->answer = {cursor};
        QVERIFY(click("cursorChoose"));
        QTRY_COMPARE(BackgroundService::instance().cursorPathText(), cursor);
        QTRY_VERIFY(find("cursorSize"));
        // Without an active theme the save of the live theme adds a user theme under a fresh id.
        QTRY_COMPARE(CustomThemeManager::instance().userThemes().size(), 1);
        QVERIFY(CustomThemeManager::instance().userThemes().first().id.startsWith(u"custom_"));
        // The slider is not dragged. The size is set through the page's own controller, the object
        // its controls talk to, so the path to the service is the same without depending on
        // pixels.
        CustomThemePageController* ctl = find("settingsCustomThemePage")->property("controller").value<CustomThemePageController*>();
        QVERIFY(ctl);
        ctl->setCursorSize(40);
        QTRY_COMPARE(BackgroundService::instance().cursorSize(), 40.0);
        QCOMPARE(BackgroundService::instance().cursorPathText(), cursor);

        // "Save Theme" with a blank name does nothing.
        QQuickItem* field = find("themeNameField");
        field->setProperty("text", QStringLiteral("   "));
        // TextInput emits textEdited only for typing by the user, not when the text property is
        // set. Emitting it by hand lets the page take the new text as if it had been typed.
        QMetaObject::invokeMethod(field, "textEdited");
        QVERIFY(click("saveThemeButton"));
        // Nothing is expected to change, so there is no condition to poll for. The fixed wait
        // gives an unwanted save time to happen before the counts are checked.
        QTest::qWait(200);
        QCOMPARE(CustomThemeManager::instance().userThemes().size(), 1);
        // The one user theme present comes from the cursor step. It was saved without being made
        // active, so an active theme appears only with the named save below.
        QVERIFY(!CustomThemeManager::instance().activeTheme());
        field->setProperty("text", QStringLiteral("  Blue Snow "));
        QMetaObject::invokeMethod(field, "textEdited");
        QVERIFY(click("saveThemeButton"));
        QTRY_VERIFY(CustomThemeManager::instance().activeTheme().has_value());
        // A copy, because its id is needed after restart() has dropped the manager it came from.
        const CustomThemeModel saved = *CustomThemeManager::instance().activeTheme();
        QCOMPARE(saved.name, QStringLiteral("Blue Snow"));
        // The accent and the particle effect were chosen through controls long before the save, so
        // finding them here shows that the save collects the present appearance and not just the
        // name.
        QCOMPARE(saved.primaryColor, 0xFF3B82F6u);
        QCOMPARE(saved.particleEffect, QStringLiteral("snow"));
        QTRY_COMPARE(snack(), QStringLiteral("Theme \"Blue Snow\" saved to presets!"));
        QTRY_VERIFY(find("deletePresetButton"));
        QTRY_VERIFY(find("presetTile_" + saved.id)->property("highlighted").toBool());

        closeWindow();
        restart();
        QVERIFY(CustomThemeManager::instance().activeTheme().has_value());
        QCOMPARE(CustomThemeManager::instance().activeTheme()->id, saved.id);
        QCOMPARE(ThemeService::instance().customColor().value_or(QColor()).rgba(), 0xFF3B82F6u);
        QCOMPARE(BackgroundService::instance().particleEffect(), QStringLiteral("snow"));
        QCOMPARE(BackgroundService::instance().visualizerStyle(), QStringLiteral("wave"));
        QCOMPARE(BackgroundService::instance().cursorSize(), 40.0);
        // Only the ending is compared, so the folder may differ after the restart. Before it, the
        // full path was checked.
        QVERIFY(BackgroundService::instance().cursorPathText().endsWith(u"pointer.png"));
    }

    // "Match theme" clears the override and the saved theme keeps it cleared, also after a restart.
    void matchThemeClearsTheSavedButtonColour() {
        const CustomThemeModel mine = applyUserTheme(QStringLiteral("with_button"), 0xFFF43F5E);
        // Applying the theme has put its button colour in force as the override, which is the
        // state "Match theme" has to undo.
        QCOMPARE(ThemeService::instance().customButtonColor().value_or(QColor()).rgba(), 0xFFF43F5Eu);
        openWindow(QStringLiteral("customTheme"));
        QTRY_VERIFY(find("settingsCustomThemePage"));
        QVERIFY(find("customButtonSwatch_9")->property("selected").toBool());
        QVERIFY(!find("customMatchTheme")->property("selected").toBool());
        QVERIFY(click("customMatchTheme"));
        QTRY_VERIFY(!ThemeService::instance().customButtonColor().has_value());
        QTRY_VERIFY(find("customMatchTheme")->property("selected").toBool());
        // The lookup comes first in the condition, so a poll that finds no theme of that id gives
        // false instead of reading through nullptr.
        QTRY_VERIFY(userTheme(mine.id) && !userTheme(mine.id)->buttonColor.has_value());
        QVERIFY(!CustomThemeManager::instance().activeTheme()->buttonColor.has_value());
        closeWindow();
        restart();
        QCOMPARE(CustomThemeManager::instance().activeTheme()->id, mine.id);
        QVERIFY(!ThemeService::instance().customButtonColor().has_value());
    }

    // Both deletes ask first; "Cancel" keeps the theme, "Delete" removes it.
    void deletingAThemeAsksFirst() {
        const CustomThemeModel first = applyUserTheme(QStringLiteral("first_mine"));
        // Applied last, so this is the active theme. deletePresetButton acts on the active theme,
        // while the button on a preset tile acts on that tile's theme; having two themes lets the
        // test use both ways.
        const CustomThemeModel second = applyUserTheme(QStringLiteral("second_mine"));
        openWindow(QStringLiteral("customTheme"));
        QTRY_VERIFY(find("deletePresetButton"));
        QVERIFY(click("deletePresetButton"));
        QTRY_VERIFY(find("confirmDeleteYes"));
        // The question is open and the theme must still be there, so the first click alone deletes
        // nothing.
        QVERIFY(userTheme(second.id));
        QVERIFY(click("confirmDeleteNo"));
        QTRY_VERIFY(!find("confirmDeleteYes"));
        // Gives a delete that was wrongly started by "Cancel" time to finish before the theme is
        // looked up.
        QTest::qWait(100);
        QVERIFY(userTheme(second.id));
        QVERIFY(click("deletePresetButton"));
        QTRY_VERIFY(find("confirmDeleteYes"));
        QVERIFY(click("confirmDeleteYes"));
        QTRY_VERIFY(!userTheme(second.id));
        // The active theme went: the first built-in preset is applied; the message names the deleted one.
        QTRY_COMPARE(CustomThemeManager::instance().activeTheme()->id, QStringLiteral("preset_oled_pure"));
        QTRY_COMPARE(snack(), QStringLiteral("Theme \"Mine second_mine\" deleted"));
        // The second delete below waits for a button of the same name, and a dialog still fading
        // out could satisfy that wait too early.
        QTRY_VERIFY(!find("confirmDeleteYes"));  // the dialog has faded out

        QTRY_VERIFY(find("presetDelete_" + first.id));
        QVERIFY(click("presetDelete_" + first.id));
        QTRY_VERIFY(find("confirmDeleteYes"));
        QVERIFY(userTheme(first.id));
        QVERIFY(click("confirmDeleteYes"));
        QTRY_VERIFY(!userTheme(first.id));
        // The theme's folder has to go from the disk as well, not only its entry from the list in
        // memory.
        QVERIFY(!QFileInfo::exists(CustomThemeManager::getThemesStorageDir() + u'/' + first.id));
    }

    // The library tab: empty card, a backdrop added through the picker, used, and removed (which
    // returns the mode to solid); a preset tile applies its theme and renames the field.
    void studioLibraryAndPresets() {
        openWindow(QStringLiteral("customTheme"));
        QTRY_VERIFY(find("settingsCustomThemePage"));
        QVERIFY(click("presetTile_preset_cyber_matrix"));
        // A fresh install has no active theme, so value_or() supplies an empty model whose id does
        // not match until the preset has been applied.
        QTRY_COMPARE(CustomThemeManager::instance().activeTheme().value_or(CustomThemeModel()).id, QStringLiteral("preset_cyber_matrix"));
        QTRY_COMPARE(find("themeNameField")->property("text").toString(), QStringLiteral("Cyber Matrix"));
        QTRY_COMPARE(snack(), QString::fromUtf8("Применена тема \"Cyber Matrix\""));
        QVERIFY(!find("deletePresetButton"));  // a built-in preset until its first save
        QVERIFY(click("studioTab_0"));
        QTRY_VERIFY(find("libraryEmpty"));
        const QString wall = m_home->file(QStringLiteral("walls/sea.png"));
        // QImage::save() does not create missing folders, so "walls" has to exist first.
        QDir().mkpath(QFileInfo(wall).path());
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(20, 90, 160));
        QVERIFY(picture.save(wall));
        m_picker->answer = {wall};
        QVERIFY(click("libraryAdd"));
        QTRY_COMPARE(BackgroundService::instance().modeName(), QStringLiteral("customImage"));
        QCOMPARE(BackgroundService::instance().customImagePathText(), wall);
        QTRY_VERIFY(find("libraryTile_0"));
        QVERIFY(find("libraryTile_0")->property("highlighted").toBool());
        QCOMPARE(find("libraryTile_0")->property("title").toString(), QStringLiteral("sea.png"));
        // The save of the live theme made the user copy of the preset under the preset's id.
        QTRY_VERIFY(userTheme(QStringLiteral("preset_cyber_matrix")));
        QTRY_VERIFY(find("deletePresetButton"));
        // The tab outlives the page while the window is open.
        controller()->openSection(QStringLiteral("appearance"), false);
        QTRY_VERIFY(find("settingsAppearancePage"));
        controller()->openSection(QStringLiteral("customTheme"), false);
        QTRY_VERIFY(find("libraryTile_0"));
        // A video file in the ".avi" ending is tried as a picture and shows the broken-picture tile;
        // removing it from the library leaves the backdrop in force alone.
        const QString clip = m_home->file(QStringLiteral("walls/old.avi"));
        QFile avi(clip);
        // Four bytes are enough to make the file exist and too few to decode as a picture, which
        // produces the broken tile.
        QVERIFY(avi.open(QIODevice::WriteOnly) && avi.write("RIFF") == 4);
        avi.close();
        QCoro::waitFor(BackgroundService::instance().setCustomImagePath(clip));
        // The first call puts old.avi at the front of the library, and this one makes sea.png the
        // backdrop in force again without moving it. The order is then old.avi at 0 and sea.png at
        // 1, with the tile in force not the first.
        QCoro::waitFor(BackgroundService::instance().setCustomImagePath(wall));
        QTRY_VERIFY(find("libraryTile_1"));
        QCOMPARE(find("libraryTile_0")->property("title").toString(), QStringLiteral("old.avi"));
        // The search is limited to the first tile, so a broken mark on another tile could not
        // satisfy it.
        QTRY_VERIFY(test::findVisibleItem(find("libraryTile_0"), QStringLiteral("libraryBroken")));
        QVERIFY(click("libraryDelete_0"));
        QTRY_VERIFY(!find("libraryTile_1"));
        QCOMPARE(BackgroundService::instance().customImagePathText(), wall);
        QCOMPARE(BackgroundService::instance().modeName(), QStringLiteral("customImage"));
        // The same name now means another file: with old.avi gone, sea.png has moved to position
        // 0. It is the backdrop in force, so removing it must also clear the path and return the
        // mode to solid.
        QVERIFY(click("libraryDelete_0"));
        QTRY_COMPARE(BackgroundService::instance().modeName(), QStringLiteral("solid"));
        QVERIFY(BackgroundService::instance().customImagePathText().isEmpty());
        QTRY_VERIFY(find("libraryEmpty"));
    }

    // Export writes a package the import reads back; the JSON dialog shows the built-in-only line;
    // JSON that is no theme is refused; the save-as-preset dialog drops the button colour.
    void packageDialogs() {
        openWindow(QStringLiteral("customTheme"));
        QTRY_VERIFY(find("settingsCustomThemePage"));
        QCoro::waitFor(ThemeService::instance().setTheme(QStringLiteral("custom"), QColor(0xFFEC4899)));
        QQuickItem* field = find("themeNameField");
        // The colon and the slash are allowed in a theme's name but not in a file name. The
        // offered file name becomes "Pink_ a_b.sorvth", while the messages and the JSON keep
        // "Pink: a/b".
        field->setProperty("text", QStringLiteral("Pink: a/b"));
        QMetaObject::invokeMethod(field, "textEdited");

        const QString chosen = m_home->file(QStringLiteral("exports/pink.json"));
        m_picker->saveAnswer = chosen;
        QVERIFY(click("exportThemeButton"));
        const QString written = chosen + QStringLiteral(".sorvth");
        QTRY_VERIFY(QFileInfo::exists(written));
        QCOMPARE(m_picker->suggested, QStringLiteral("Pink_ a_b.sorvth"));
        // Only the start of the message is compared, up to the count of 0 assets. The text after
        // it is left out of the check.
        QTRY_VERIFY(snack().startsWith(QString::fromUtf8("Тема \"Pink: a/b\" экспортирована в ") + written +
                                       QString::fromUtf8(" (ассетов в архиве: 0, ")));
        // A cancelled save dialog writes nothing and says nothing.
        m_picker->saveAnswer.clear();
        QVERIFY(click("exportThemeButton"));
        QTest::qWait(150);

        QVERIFY(click("jsonThemeButton"));
        QTRY_VERIFY(find("jsonCopy"));
        QCOMPARE(find("jsonAssetsInfo")->property("text").toString(),
                 QString::fromUtf8("В теме используются только встроенные параметры (без внешних файлов)."));
        // This text is found only in compact JSON, with no space after the colon, so a change to
        // indented output would break the check.
        QVERIFY(find("jsonText")->property("text").toString().contains(u"\"name\":\"Pink: a/b\""));
        QVERIFY(click("jsonCopy"));
        QTRY_COMPARE(snack(), QString::fromUtf8("JSON темы скопирован в буфер обмена!"));
        QVERIFY(find("jsonCopy"));  // stays open
        QVERIFY(click("jsonClose"));
        QTRY_VERIFY(!find("jsonCopy"));

        // Back to another look, then the package comes back in through the import dialog.
        QCoro::waitFor(ThemeService::instance().setTheme(QStringLiteral("oled")));
        QVERIFY(click("importThemeButton"));
        QTRY_VERIFY(find("importPickFile"));
        m_picker->answer.clear();  // cancelled: the dialog stays
        QVERIFY(click("importPickFile"));
        QTest::qWait(150);
        QVERIFY(find("importPickFile"));
        // This is the very package exported above, so name and colour make the whole trip through
        // the file.
        m_picker->answer = {written};
        QVERIFY(click("importPickFile"));
        QTRY_VERIFY(!find("importPickFile"));
        QTRY_COMPARE(snack(), QString::fromUtf8("Тема \"Pink: a/b\" успешно импортирована и применена!"));
        // Read without polling, because the success message just waited for must come after the
        // imported theme has been applied.
        QVERIFY(CustomThemeManager::instance().activeTheme()->id.startsWith(u"custom_"));
        QCOMPARE(ThemeService::instance().themeMode(), QStringLiteral("custom"));
        QCOMPARE(ThemeService::instance().primaryColor().rgba(), 0xFFEC4899u);

        // Spaces only: nothing; no theme JSON: the dialog closes with the red message.
        QVERIFY(click("importThemeButton"));
        QTRY_VERIFY(find("importJsonField"));
        find("importJsonField")->setProperty("text", QStringLiteral("   "));
        QVERIFY(click("importJsonButton"));
        QTest::qWait(150);
        QVERIFY(find("importPickFile"));
        // Valid JSON, but an array and not an object. The refusal therefore has to come from the
        // check that it is a theme, not from the parser alone.
        find("importJsonField")->setProperty("text", QStringLiteral("[1, 2]"));
        QVERIFY(click("importJsonButton"));
        QTRY_VERIFY(!find("importPickFile"));
        QTRY_COMPARE(snack(), QString::fromUtf8("Ошибка импорта: неверный формат JSON темы"));

        // Save as preset: a button colour in force is not carried and is cleared by the apply.
        QCoro::waitFor(ThemeService::instance().setCustomButtonColor(QColor(0xFFF97316)));
        QVERIFY(click("studioPlus"));
        QTRY_VERIFY(find("savePresetField"));
        // The field is filled with the default name, although the active theme is the imported
        // "Pink: a/b".
        QCOMPARE(find("savePresetField")->property("text").toString(), QString::fromUtf8("Моя тема"));
        find("savePresetField")->setProperty("text", QStringLiteral(" Evening "));
        QVERIFY(click("savePresetSave"));
        // The imported theme stays active until the preset is applied, so the prefix tells the two
        // apart, and there is an active theme to read throughout the polling.
        QTRY_VERIFY(CustomThemeManager::instance().activeTheme()->id.startsWith(u"user_preset_"));
        QCOMPARE(CustomThemeManager::instance().activeTheme()->name, QStringLiteral("Evening"));
        QVERIFY(!CustomThemeManager::instance().activeTheme()->buttonColor.has_value());
        QTRY_VERIFY(!ThemeService::instance().customButtonColor().has_value());
        QTRY_COMPARE(snack(), QString::fromUtf8("Пресет \"Evening\" успешно сохранён!"));
    }
};

// Creates the GUI application object the windows and their events need, then runs the slots. The
// moc file is included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestSettingsAppearance)
#include "tst_settings_appearance.moc"
