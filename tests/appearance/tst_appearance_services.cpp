/*
 * Tests the player interface switches, the font service and the theme service against a temporary
 * home. The usual path is to change a value through a service, check the getter and the key in the
 * settings store, then restart the store, reset the service and let init() read the value back.
 * Font tests go one step further and ask the toolkit which family it really draws with. Theme and
 * font are tested together where a theme change could disturb the font choice. Tests that need
 * bundled or system font files skip, or leave out that part, when the files are absent.
 */
#include "core/appearance/font_service.h"
#include "core/appearance/player_ui_service.h"
#include "core/appearance/theme_service.h"
#include "core/platform/settings_store.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>

using namespace sorvane;

class TestAppearanceServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The services are singletons,
    // so without the reset a value set by one test would be the starting value of the next.
    void init() {
        PlayerUiService::resetInstance();
        FontService::resetInstance();
        ThemeService::resetInstance();
    }

    void playerUiDefaults() {
        test::TempHome home;
        PlayerUiService& s = PlayerUiService::instance();
        QCoro::waitFor(s.init());
        QCOMPARE(s.layout(), QStringLiteral("large"));
        QCOMPARE(s.sliderStyle(), QStringLiteral("thin"));
        // The explicit badge is the one switch here that starts off; the others below start on.
        QVERIFY(!s.showExplicitBadge());
        QVERIFY(s.enableVolumeFade() && s.enableHitmoFallback() && s.highAudioQuality() && s.volumeNormalization()
                && s.enableCrossfade() && s.recursiveFolderScan() && s.autoRescanOnLaunch());
        QCOMPARE(s.volumeFadeDurationMs(), 400);
    }

    // Each row gives a switch the opposite of its default, so a value that was never stored or
    // never read back cannot pass by luck.
    void switchesStoreUnderTheirKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("value");
        QTest::newRow("explicit badge") << "sorvane_player_show_explicit_badge" << true;
        QTest::newRow("volume fade") << "sorvane_enable_volume_fade" << false;
        QTest::newRow("fallback") << "sorvane_enable_hitmo_fallback" << false;
        QTest::newRow("quality") << "sorvane_high_audio_quality" << false;
        QTest::newRow("normalisation") << "sorvane_volume_normalization" << false;
        QTest::newRow("crossfade") << "sorvane_enable_crossfade" << false;
        QTest::newRow("recursive scan") << "sorvane_recursive_folder_scan" << false;
        QTest::newRow("rescan at launch") << "sorvane_auto_rescan_on_launch" << false;
    }
    void switchesStoreUnderTheirKeys() {
        QFETCH(QString, key);
        QFETCH(bool, value);
        test::TempHome home;
        PlayerUiService& s = PlayerUiService::instance();
        QSignalSpy changed(&s, &PlayerUiService::changed);
        // The return value says whether the key is a known switch. The signal and the stored value
        // are checked right after the call with no event loop in between, so both must happen
        // inside it.
        QVERIFY(s.setSwitch(key, value));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(s.switchValue(key), value);
        QCOMPARE(SettingsStore::instance().getBool(key), std::optional<bool>(value));
        // A restarted program reads it back.
        test::TempHome::restart();
        // The reference s is used again after the reset, so the test relies on resetInstance()
        // keeping the object at the same address.
        PlayerUiService::resetInstance();
        QCoro::waitFor(s.init());
        QCOMPARE(s.switchValue(key), value);
        // The layout key belongs to a text setting, not a switch, so setSwitch refuses it.
        QVERIFY(!s.setSwitch(QStringLiteral("sorvane_player_layout"), true));
    }

    void legacyKeysAndDualVocals() {
        test::TempHome home;
        // Only the keys with the old prefix are present, so init() has to fall back to them for
        // both a text and a switch.
        SettingsStore::instance().setString(QStringLiteral("tavrine_player_layout"), QStringLiteral("vinyl"));
        SettingsStore::instance().setBool(QStringLiteral("tavrine_enable_crossfade"), false);
        PlayerUiService& s = PlayerUiService::instance();
        QCoro::waitFor(s.init());
        QCOMPARE(s.layout(), QStringLiteral("vinyl"));
        QVERIFY(!s.enableCrossfade());
        QCoro::waitFor(s.setLayout(QStringLiteral("normal")));
        QCOMPARE(SettingsStore::instance().getString(QStringLiteral("sorvane_player_layout")), std::optional<QString>("normal"));
        // Setting a layout writes the new key and leaves the old one as it was: "normal" under the
        // one, still "vinyl" under the other.
        QCOMPARE(SettingsStore::instance().getString(QStringLiteral("tavrine_player_layout")), std::optional<QString>("vinyl"));

        s.toggleDualVocals();
        s.toggleDualVocals();
        // Two toggles end where they began, so a stored true also shows that the default is on.
        // The store is written later than the call, hence the wait, and the second write must land
        // last.
        QTRY_COMPARE(SettingsStore::instance().getBool(QStringLiteral("sorvane_split_dual_vocals")), std::optional<bool>(true));
        QVERIFY(s.splitDualVocals());
    }

    // A new colour theme keeps the user's font, a chosen option and a custom font alike; the mode is stored.
    void setThemeKeepsTheFont() {
        test::TempHome home;
        FontService& fonts = FontService::instance();
        QCoro::waitFor(fonts.setFontId(QStringLiteral("roboto")));
        ThemeService& theme = ThemeService::instance();
        QCoro::waitFor(theme.setTheme(QStringLiteral("cyber_obsidian")));
        QCOMPARE(theme.themeMode(), QStringLiteral("cyber_obsidian"));
        QCOMPARE(fonts.currentOption().id, QStringLiteral("roboto"));
        QCOMPARE(SettingsStore::instance().getString(QStringLiteral("sorvane_theme_mode")), std::optional<QString>("cyber_obsidian"));
        QCOMPARE(SettingsStore::instance().getString(QStringLiteral("sorvane_font_id")), std::optional<QString>("roboto"));
        QVERIFY(!theme.schemeForMode());  // the factory's own default

        const QString file = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        // This half needs a real font on the system; without it the checks on the chosen option
        // above still count.
        if (QFile::exists(file)) {
            QVERIFY(QCoro::waitFor(fonts.loadCustomFontFile(file, QStringLiteral("all"))));
            QCoro::waitFor(theme.setTheme(QStringLiteral("oled")));
            QVERIFY(fonts.hasCustomFont());
            QCoro::waitFor(fonts.clearCustomFont());
        }
    }

    void themeAccents() {
        ThemeService& theme = ThemeService::instance();
        QCoro::waitFor(theme.setTheme(QStringLiteral("oled")));
        // fromRgba takes the alpha in the top byte, so 0xFFF2F2F2 is an opaque grey of 242 in each
        // channel.
        QCOMPARE(theme.primaryColor(), QColor::fromRgba(0xFFF2F2F2));
        QCoro::waitFor(theme.setTheme(QStringLiteral("dopamine_ellekit")));
        QCOMPARE(theme.primaryColor(), QColor::fromRgba(0xFFBF59F2));
        // The artwork colour is the accent only once one is known.
        QCoro::waitFor(theme.setTheme(QStringLiteral("dynamic_artwork")));
        QVERIFY(!theme.schemeForMode());
        // The spy starts after the mode change, so it counts the artwork updates alone.
        QSignalSpy changed(&theme, &ThemeService::changed);
        theme.updateArtworkColor(QColor(10, 200, 90));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(theme.primaryColor(), QColor(10, 200, 90));
        // The same colour again is no change and must not notify, or listeners would redraw for
        // nothing.
        theme.updateArtworkColor(QColor(10, 200, 90));
        QCOMPARE(changed.count(), 1);
    }

    // Every offered family ships inside the program and is the one the toolkit draws with; the default
    // draws in the desktop's Adwaita Sans or, without one, in the bundled Inter.
    void offeredFamiliesAreReal_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("inter") << "inter" << "Inter";
        QTest::newRow("roboto") << "roboto" << "Roboto";
        QTest::newRow("manrope") << "manrope" << "Manrope";
        QTest::newRow("sora") << "sora" << "Sora";
        QTest::newRow("jetbrains mono") << "jetbrains_mono" << "JetBrains Mono";
        QTest::newRow("default") << "adwaita_sans" << "";
    }
    void offeredFamiliesAreReal() {
        QFETCH(QString, id);
        QFETCH(QString, drawn);
        test::TempHome home;
        // An empty list means the build carries no fonts, which is a matter of the build and not a
        // failure.
        const QStringList bundled = FontService::registerBundledFonts();
        if (bundled.isEmpty()) QSKIP("built without the font packages (scripts/install-deps.sh installs them)");
        QStringList offered;
        for (const SorvaneFontOption& option : FontService::fontOptions()) offered << option.id;
        // On failure the message lists the ids that were offered.
        QVERIFY2(offered.contains(id), qPrintable(offered.join(',')));
        FontService& fonts = FontService::instance();
        QCoro::waitFor(fonts.setFontId(id));
        const QString family = fonts.currentFontFamily();
        // The default row leaves its expected family open because it depends on the desktop. With
        // Adwaita Sans installed and no Inter substitute set for it, the family draws as itself;
        // otherwise Inter stands in.
        if (drawn.isEmpty()) {
            drawn = QFontDatabase::families().contains(family) && !QFont::substitutes(family).contains(QStringLiteral("Inter"))
                        ? family : QStringLiteral("Inter");
        } else {
            QVERIFY(bundled.contains(family));
            // Registered from the program's own copy when it became current.
            QVERIFY(FontService::loadBundledFamily(family));
        }
        // QFont only repeats the name that was asked for. QFontInfo gives the family the toolkit
        // matched, so a missing font that was quietly replaced shows up here.
        QCOMPARE(QFontInfo(QFont(family)).family(), drawn);
        QCoro::waitFor(fonts.setFontId(QStringLiteral("adwaita_sans")));
    }

    // The service knows the shipped files without listing their folder; the build's list must be the folder.
    void shippedFontFilesAreTheFolder() {
        const QStringList files = FontService::shippedFontFiles();
        if (files.isEmpty()) QSKIP("built without the font packages (scripts/install-deps.sh installs them)");
        // The order counts too: the folder is listed sorted by name, and the build's list must
        // match it entry by entry.
        QCOMPARE(files, QDir(FontService::shippedFontFolder()).entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name));
    }

    void fontFamilies() {
        test::TempHome home;
        FontService& fonts = FontService::instance();
        // Neither init() nor a stored id is needed for the default family.
        QCOMPARE(fonts.currentFontFamily(), QStringLiteral("Adwaita Sans"));
        QCoro::waitFor(fonts.setFontId(QStringLiteral("sora")));
        QCOMPARE(fonts.currentFontFamily(), QStringLiteral("Sora"));
        // An id that is not (or no longer) offered reads as the default.
        for (const char* id : {"no_such_font", "adwaita_mono"}) {
            QCoro::waitFor(fonts.setFontId(QString::fromLatin1(id)));
            QCOMPARE(fonts.currentOption().id, QStringLiteral("adwaita_sans"));
        }
        QVERIFY(!FontService::loadBundledFamily(QStringLiteral("No Such Family")));
        // The name comes from the path alone, and the file need not exist. The folder and the
        // extension go, the space and the hyphen become underscores, and the prefix is put in
        // front: "My Font-Bold.ttf" gives CustomFont_My_Font_Bold.
        QCOMPARE(FontService::customFamilyForFile(QStringLiteral("/x/My Font-Bold.ttf")), QStringLiteral("CustomFont_My_Font_Bold"));
        // A failed load returns false and leaves nothing behind, neither a custom font in memory
        // nor a stored path, so a later start does not try the missing file.
        QVERIFY(!QCoro::waitFor(fonts.loadCustomFontFile(home.file(QStringLiteral("missing.ttf")), QStringLiteral("all"))));
        QVERIFY(!fonts.hasCustomFont());
        QVERIFY(!SettingsStore::instance().contains(QStringLiteral("sorvane_custom_font_path")));
    }

    // A real font file: registered under our family name, stored, and forgotten again by the clear.
    void customFontLoadAndClear() {
        const QString system = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        if (!QFile::exists(system)) QSKIP("no system font file to load");
        test::TempHome home;
        // The copy's name holds a space and a hyphen, so the family name below shows both being
        // replaced.
        const QString copy = home.file(QStringLiteral("My Font-Bold.ttf"));
        QVERIFY(QFile::copy(system, copy));
        FontService& fonts = FontService::instance();
        QVERIFY(QCoro::waitFor(fonts.loadCustomFontFile(copy, QStringLiteral("all"))));
        QVERIFY(fonts.hasCustomFont());
        QCOMPARE(fonts.currentFontFamily(), QStringLiteral("CustomFont_My_Font_Bold"));
        // The scope "all" takes in the monospaced text as well as the interface.
        QCOMPARE(fonts.monoFontFamily(), QStringLiteral("CustomFont_My_Font_Bold"));
        // Our family name reaches the file's own family.
        QCOMPARE(QFont::substitute(QStringLiteral("CustomFont_My_Font_Bold")).toLower(), QStringLiteral("dejavu sans"));
        // What is stored is the path that was given, not the font's contents, so the file has to
        // stay in place for the next start.
        QCOMPARE(SettingsStore::instance().getString(QStringLiteral("sorvane_custom_font_path")), std::optional<QString>(copy));

        // A restarted program registers it again from the stored keys.
        test::TempHome::restart();
        FontService::resetInstance();
        // The copy lies in the temporary home, which outlives the restart, so init() can load it
        // again.
        QCoro::waitFor(fonts.init());
        QCOMPARE(fonts.customFontFamily(), std::optional<QString>(QStringLiteral("CustomFont_My_Font_Bold")));

        QCoro::waitFor(fonts.clearCustomFont());
        QVERIFY(!fonts.hasCustomFont());
        QCOMPARE(fonts.currentFontFamily(), QStringLiteral("Adwaita Sans"));
        QVERIFY(!SettingsStore::instance().contains(QStringLiteral("sorvane_custom_font_family")));
        // After the clear the font id key holds the default, although this test never chose an
        // option.
        QCOMPARE(SettingsStore::instance().getString(QStringLiteral("sorvane_font_id")), std::optional<QString>("adwaita_sans"));
    }

    // A file the toolkit cannot read as a font fails without taking the custom font.
    void brokenFontFile() {
        test::TempHome home;
        const QString bad = home.file(QStringLiteral("broken.ttf"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a font");
        // Closing flushes the bytes to disk before the service opens the file by its path.
        f.close();
        // This has to be set up before the call it covers. The text and the message type must
        // match exactly, and the test also fails if the message never comes.
        QTest::ignoreMessage(QtDebugMsg, "[FontService] Error loading custom font: the file holds no font the toolkit can load");
        QVERIFY(!QCoro::waitFor(FontService::instance().loadCustomFontFile(bad, QStringLiteral("all"))));
        QVERIFY(!FontService::instance().hasCustomFont());
    }
};

// QTEST_MAIN creates a GUI application, which the font database needs. The moc output is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAppearanceServices)
#include "tst_appearance_services.moc"
