// The theme, font and interface-scale services: clamps, fallbacks, the order of notify and store,
// the font choice across theme changes and restarts, and the desktop accent over a real bus.
#include "core/appearance/background_service.h"
#include "core/appearance/desktop_accent.h"
#include "core/appearance/font_service.h"
#include "core/appearance/theme_service.h"
#include "core/appearance/ui_scale_service.h"
#include "core/platform/settings_store.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace sorvane;

namespace {
// Fetches the instance on each call, so no test keeps a reference to the store across a restart.
SettingsStore& settings() { return SettingsStore::instance(); }
// Not present on each system, so a test that loads it checks for the file first.
const QString kFontFile = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");

// Plays the part of closing and opening the program. The store restarts first, then the services
// drop what they hold in memory, so what init() brings back can only come from stored keys.
// BackgroundService is reset but not loaded again.
void restartAll() {
    test::TempHome::restart();
    ThemeService::resetInstance();
    FontService::resetInstance();
    UiScaleService::resetInstance();
    BackgroundService::resetInstance();
    QCoro::waitFor(FontService::instance().init());
    QCoro::waitFor(ThemeService::instance().init());
    QCoro::waitFor(UiScaleService::instance().init());
}
}  // namespace

// The desktop portal's settings interface, answering from a table.
class FakeSettingsPortal : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The adaptor hangs on its parent: registering the parent object exports it, and the parent
    // deletes it.
    explicit FakeSettingsPortal(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    // Colour channels from 0 to 1. They are public so that a test can change the answer between
    // two reads.
    double r = 0.2, g = 0.4, b = 0.8;
    int reads = 0;
public Q_SLOTS:
    // The accent travels as a structure of three doubles inside a variant. The counter goes up
    // before the key is looked at, so a question for another key is counted too.
    QDBusVariant ReadOne(const QString& ns, const QString& key) {
        ++reads;
        QDBusArgument arg;
        arg.beginStructure();
        arg << r << g << b;
        arg.endStructure();
        // Another key is answered with a plain integer and not with a D-Bus error, so the reader
        // would get a reply of the wrong type.
        if (ns != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("accent-color")) return QDBusVariant(0);
        return QDBusVariant(QVariant::fromValue(arg));
    }
};

// Tests hold references to the services while restartAll() resets them, so they depend on
// resetInstance() working in place and not making a new object.
class TestAppearanceSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so that no mode, font or scale carries
    // over.
    void init() {
        ThemeService::resetInstance();
        FontService::resetInstance();
        UiScaleService::resetInstance();
        BackgroundService::resetInstance();
    }

    void themeDefaultsAndSeededSchemes() {
        test::TempHome home;
        ThemeService& theme = ThemeService::instance();
        QCoro::waitFor(theme.init());
        QCOMPARE(theme.themeMode(), QStringLiteral("oled"));
        QCOMPARE(theme.riffHue(), 150.0);
        QCOMPARE(theme.riffIntensity(), 0.85);
        QCOMPARE(theme.riffBrightness(), 0.5);
        QCOMPARE(theme.windowOpacity(), 1.0);
        // A seed is the accent itself over the tonal-spot roles of its hue.
        const QColor seed = QColor::fromRgba(0xFF6750A4);
        QCoro::waitFor(theme.setTheme(QStringLiteral("custom"), seed));
        // A copy, so the theme changes further down cannot alter it. The dereference needs a
        // scheme to be there, which a custom mode with a seed provides.
        const ColorScheme s = *theme.schemeForMode();
        QCOMPARE(s.primary, seed);
        QCOMPARE(s.surface, QColor::fromRgba(0xFF141218));
        QCOMPARE(s.error, QColor::fromRgba(0xFFFFB4AB));
        QCOMPARE(s.inversePrimary, QColor::fromRgba(0xFF65558F));
        // The expressive mode keeps its own primary and secondary; a preset its own colours.
        QCoro::waitFor(theme.setTheme(QStringLiteral("expressive")));
        QCOMPARE(theme.primaryColor(), QColor::fromRgba(0xFFD0BCFF));
        QCOMPARE(theme.schemeForMode()->secondary, QColor::fromRgba(0xFFFFB0CD));
        QCoro::waitFor(theme.setTheme(QStringLiteral("dopamine_blue")));
        QCOMPARE(theme.schemeForMode()->surface, QColor::fromRgba(0xFF101520));
        QCOMPARE(theme.schemeForMode()->secondary, QColor::fromRgba(0xFF00E6FF));
        // "oled" with a custom colour still writes it.
        QCoro::waitFor(theme.setTheme(QStringLiteral("oled")));
        // The colour is the seed from the first setTheme call, kept through three later modes that
        // were given none. As a number it is 4284960932, too large for a signed 32-bit integer, so
        // it is read as a 64-bit one.
        QCOMPARE(settings().getInt(QStringLiteral("sorvane_custom_color")), std::optional<qint64>(0xFF6750A4));
    }

    void riffPalette() {
        test::TempHome home;
        ThemeService& theme = ThemeService::instance();
        // Listeners hear the new colour before it is stored.
        bool storedFirst = true;
        // The flag starts as true and only the handler can clear it, so the check below also fails
        // when no signal comes at all.
        auto conn = connect(&theme, &ThemeService::changed, this,
                            [&] { storedFirst = settings().contains(QStringLiteral("sorvane_riff_hue")); });
        // The hue is clamped, not wrapped: 400 becomes 360, where wrapping would have given 40.
        QCoro::waitFor(theme.setRiffPalette(400.0));
        // The handler captures a local by reference, and the later palette calls are not meant to
        // touch the flag.
        disconnect(conn);
        QVERIFY(!storedFirst);
        QCOMPARE(settings().getDouble(QStringLiteral("sorvane_riff_hue")), std::optional<double>(360.0));
        QCOMPARE(theme.themeMode(), QStringLiteral("custom"));
        // Hue 360 is red again: HSL(360, 0.85, 0.5).
        QCOMPARE(*theme.customColor(), QColor(236, 19, 19));
        // Values that are left out keep what they had; only the brightness is given, and 0 is
        // raised to the floor of 0.05.
        QCoro::waitFor(theme.setRiffPalette(std::nullopt, std::nullopt, 0.0));
        QCOMPARE(settings().getDouble(QStringLiteral("sorvane_riff_brightness")), std::optional<double>(0.05));
        QCoro::waitFor(theme.setRiffPalette(210.0, 1.0, 0.5));
        // Hue 210 lies halfway between cyan at 180 and blue at 240, so green is at half: 127.5,
        // rounded to 128.
        QCOMPARE(*theme.customColor(), QColor(0, 128, 255));
        QCOMPARE(settings().getString(QStringLiteral("sorvane_theme_mode")), std::optional<QString>("custom"));

        // A stored custom colour without palette keys gives the colour's own HSL.
        settings().remove(QStringLiteral("sorvane_riff_hue"));
        settings().remove(QStringLiteral("sorvane_riff_intensity"));
        settings().remove(QStringLiteral("sorvane_riff_brightness"));
        settings().setInt(QStringLiteral("sorvane_custom_color"), 0xFF00FF00);
        restartAll();
        // Pure green is HSL(120, 1, 0.5), which is what the three missing keys are filled from.
        QCOMPARE(theme.riffHue(), 120.0);
        QCOMPARE(theme.riffIntensity(), 1.0);
        QCOMPARE(theme.riffBrightness(), 0.5);
    }

    void windowOpacityGoesToTheBackdrop() {
        test::TempHome home;
        ThemeService& theme = ThemeService::instance();
        // One call feeds two services and two keys. Zero is raised to 0.05 first, so the window
        // and the backdrop agree on the clamped value.
        QCoro::waitFor(theme.setWindowOpacity(0.0));
        QCOMPARE(theme.windowOpacity(), 0.05);
        QCOMPARE(BackgroundService::instance().backgroundOpacity(), 0.05);
        QCOMPARE(settings().getDouble(QStringLiteral("sorvane_window_opacity")), std::optional<double>(0.05));
        QCOMPARE(settings().getDouble(QStringLiteral("sorvane_bg_opacity")), std::optional<double>(0.05));
        // A legacy value loads unclamped.
        settings().remove(QStringLiteral("sorvane_window_opacity"));
        settings().setDouble(QStringLiteral("tavrine_window_opacity"), 0.01);
        restartAll();
        QCOMPARE(theme.windowOpacity(), 0.01);
    }

    // The user's font stays through any theme change and a restart; a font a theme brought leaves with it.
    void fontChoiceSurvivesThemeChanges() {
        test::TempHome home;
        FontService& fonts = FontService::instance();
        ThemeService& theme = ThemeService::instance();
        QCoro::waitFor(fonts.setFontId(QStringLiteral("roboto")));
        // The modes cover plain, preset, seeded, artwork and desktop accent themes. The last one
        // in the list is the one the restart must bring back.
        for (const char* mode : {"oled", "dopamine_red", "custom", "dynamic_artwork", "windows_accent"})
            QCoro::waitFor(theme.setTheme(QString::fromLatin1(mode)));
        restartAll();
        QCOMPARE(fonts.fontId(), QStringLiteral("roboto"));
        QCOMPARE(theme.themeMode(), QStringLiteral("windows_accent"));

        // The skip comes after the checks on the chosen option, so those run on any system.
        if (!QFile::exists(kFontFile)) QSKIP("DejaVu Sans Bold is not installed");
        // The user's own custom font stays too.
        QVERIFY(QCoro::waitFor(fonts.loadCustomFontFile(kFontFile, QStringLiteral("lyrics"))));
        QCoro::waitFor(theme.setTheme(QStringLiteral("oled")));
        // The custom font was loaded by the user, so neither the theme change nor the restart may
        // drop it.
        restartAll();
        QVERIFY(fonts.hasCustomFont());
        // The scope "lyrics" puts the file's family on the lyrics, while the chosen option stays
        // roboto underneath.
        QCOMPARE(fonts.lyricsFontFamily(), QStringLiteral("CustomFont_DejaVuSans_Bold"));
        QCOMPARE(fonts.currentOption().id, QStringLiteral("roboto"));

        // A theme's font, marked as such across a restart, goes at the next colour mode; the option stays.
        QVERIFY(QCoro::waitFor(fonts.loadCustomFontFile(kFontFile, QStringLiteral("all"), QStringLiteral("ThemeFace"), true)));
        restartAll();
        QVERIFY(fonts.customFontFromTheme());
        // The custom mode does not count as a new colour mode here, so the theme's font is still
        // there after it; the preset that follows removes it.
        QCoro::waitFor(theme.setTheme(QStringLiteral("custom")));
        QVERIFY(fonts.hasCustomFont());
        QCoro::waitFor(theme.setTheme(QStringLiteral("dopamine_green")));
        QVERIFY(!fonts.hasCustomFont());
        QCOMPARE(fonts.fontId(), QStringLiteral("roboto"));
        // The stored path goes with the font, or the next start would load it again.
        QVERIFY(!settings().contains(QStringLiteral("sorvane_custom_font_path")));
        QCOMPARE(settings().getString(QStringLiteral("sorvane_font_id")), std::optional<QString>("roboto"));
    }

    // "stored" says whether the step should write its key at all. Setting clamps to 0.75 and 1.45
    // and rounds to two decimals: 1.004 rounds to 1.0, which is no change and writes nothing,
    // while 1.125 becomes 1.13. The reset rows do not use "given".
    void scales_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("expected");
        QTest::addColumn<bool>("stored");
        QTest::newRow("ui high") << "ui" << 1.0 << 2.0 << 1.45 << true;
        QTest::newRow("ui low") << "ui" << 1.0 << 0.5 << 0.75 << true;
        QTest::newRow("ui too small a move") << "ui" << 1.0 << 1.004 << 1.0 << false;
        QTest::newRow("ui one percent") << "ui" << 1.0 << 1.01 << 1.01 << true;
        QTest::newRow("ui reset at 1") << "reset" << 1.0 << 0.0 << 1.0 << false;
        QTest::newRow("ui reset") << "reset" << 1.3 << 0.0 << 1.0 << true;
        QTest::newRow("font high") << "font" << 1.0 << 2.0 << 1.45 << true;
        QTest::newRow("font too small a move") << "font" << 1.0 << 1.004 << 1.0 << false;
        QTest::newRow("font rounded") << "font" << 1.0 << 1.125 << 1.13 << true;
    }
    void scales() {
        QFETCH(QString, which);
        QFETCH(double, start);
        QFETCH(double, given);
        QFETCH(double, expected);
        QFETCH(bool, stored);
        test::TempHome home;
        UiScaleService& ui = UiScaleService::instance();
        FontService& fonts = FontService::instance();
        const bool isFont = which == QLatin1String("font");
        if (start != 1.0) ui.setUiScale(start);
        const QString key = isFont ? QStringLiteral("sorvane_font_scale") : QStringLiteral("sorvane_ui_scale");
        // Reaching the start value may already have written the key. It is removed so that its
        // presence afterwards speaks for the tested step alone.
        settings().remove(key);
        // Connected after the start value is set, for the same reason.
        QSignalSpy uiChanged(&ui, &UiScaleService::changed);
        if (which == QLatin1String("ui")) ui.setUiScale(given);
        if (which == QLatin1String("reset")) ui.reset();
        if (isFont) fonts.setFontScale(given);
        // QCOMPARE compares doubles with a small relative tolerance, so the rounded decimals need
        // not match bit for bit.
        QCOMPARE(isFont ? fonts.fontScale() : ui.scale(), expected);
        QCOMPARE(settings().contains(key), stored);
        if (stored) QCOMPARE(*settings().getDouble(key), expected);
        // One signal for a real change and none for a step that was ignored; notifying and storing
        // go together.
        if (!isFont) QCOMPARE(uiChanged.count(), stored ? 1 : 0);
    }

    // Loading is wider than setting: 1.6 is accepted from the store although the setter stops at
    // 1.45. Outside the range the value is not clamped but given up for 1.0, so 1.65 loads as 1.0
    // and not as 1.6.
    void uiScaleLoadRange_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("loaded");
        QTest::addColumn<int>("percent");
        QTest::newRow("top") << 1.6 << 1.6 << 160;
        QTest::newRow("above") << 1.65 << 1.0 << 100;
        QTest::newRow("below") << 0.65 << 1.0 << 100;
        QTest::newRow("rounded") << 1.234 << 1.23 << 123;
        QTest::newRow("half up") << 1.005 << 1.0 << 100;  // 1.005 is 1.00499… in binary
        // 0.875 is exact in binary, so it is a true half and rounds up to 0.88.
        QTest::newRow("percent half") << 0.875 << 0.88 << 88;
    }
    void uiScaleLoadRange() {
        QFETCH(double, stored);
        QFETCH(double, loaded);
        QFETCH(int, percent);
        test::TempHome home;
        settings().setDouble(QStringLiteral("sorvane_ui_scale"), stored);
        // 1.2 is a valid scale, so a fallback to this key would show in the rows that expect 1.0.
        settings().setDouble(QStringLiteral("tavrine_ui_scale"), 1.2);  // no legacy read for this key
        restartAll();
        QCOMPARE(UiScaleService::instance().scale(), loaded);
        QCOMPARE(UiScaleService::instance().scalePercent(), percent);
    }

    void boldHeadingsStored() {
        test::TempHome home;
        FontService& fonts = FontService::instance();
        QSignalSpy changed(&fonts, &FontService::changed);
        fonts.setBoldHeadings(true);
        // The signal is counted before any event loop runs, so the setter must notify by itself.
        QCOMPARE(changed.count(), 1);
        restartAll();
        QVERIFY(fonts.boldHeadings());
        // A legacy key alone is read.
        settings().remove(QStringLiteral("sorvane_font_heading_bold"));
        settings().setBool(QStringLiteral("tavrine_font_heading_bold"), false);
        restartAll();
        QVERIFY(!fonts.boldHeadings());
    }

    // The settings portal over a real (private) session bus: its accent seeds "windows_accent"; a portal
    // without the key, or no portal at all, leaves the mode on the default scheme and says why.
    void desktopAccentFromThePortal() {
        QProcess daemon;
        // The daemon stays in the foreground so that QProcess owns it and can end it, and it
        // prints its address on standard output for the two connections.
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted(10000)) QSKIP("dbus-daemon is not installed");
        QVERIFY(daemon.waitForReadyRead(10000));
        // The address is one line, and its line break would spoil the connection, so it is
        // trimmed.
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        {
            // The inner block ends the local connection objects before their names are
            // disconnected below. Client and server need different names, since Qt shares one
            // connection for each name.
            QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("accent-client"));
            QVERIFY(client.isConnected());
            // Nobody owns the portal's name yet.
            DesktopAccent none = QCoro::waitFor(DesktopAccent::read(client));
            QVERIFY(!none.color);
            QVERIFY(none.unavailableReason.startsWith(QLatin1String("not available")));

            QDBusConnection server = QDBusConnection::connectToBus(address, QStringLiteral("accent-portal"));
            QObject portalObject;
            auto* portal = new FakeSettingsPortal(&portalObject);
            // The object is registered before the name, so whoever sees the service on the bus can
            // already call it.
            QVERIFY(server.registerObject(QString::fromLatin1(DesktopAccent::kPortalPath), &portalObject));
            QVERIFY(server.registerService(QString::fromLatin1(DesktopAccent::kPortalService)));
            // The portal lives in this same thread. waitFor runs the event loop while the read is
            // pending, which lets the slot answer; a blocking call would wait for itself.
            DesktopAccent accent = QCoro::waitFor(DesktopAccent::read(client));
            QVERIFY(accent.color);
            // Compared as 8-bit channels, 51, 102 and 204, so float rounding on the way does not
            // matter.
            QCOMPARE(accent.color->rgb(), QColor::fromRgbF(0.2f, 0.4f, 0.8f).rgb());
            // The earlier read found no owner, so this one is the first to arrive, and it asks
            // just once.
            QCOMPARE(portal->reads, 1);
            // Out of range is the portal's way of saying the user chose none.
            portal->r = -1;
            // One channel out of range is enough to void the colour; green and blue are still
            // valid here.
            accent = QCoro::waitFor(DesktopAccent::read(client));
            QVERIFY(!accent.color);
            QCOMPARE(accent.unavailableReason, QStringLiteral("not available: the desktop sets no accent colour"));
            server.unregisterService(QString::fromLatin1(DesktopAccent::kPortalService));
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("accent-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("accent-portal"));
        daemon.kill();
        // Waits for the process to be gone, so the QProcess is not destroyed while it still runs.
        daemon.waitForFinished();

        // Without any bus the mode shows the factory's default scheme.
        test::TempHome home;
        ThemeService& theme = ThemeService::instance();
        QCoro::waitFor(theme.setTheme(QStringLiteral("windows_accent")));
        // The read is awaited, so the status text is final when it is checked. The mode itself
        // stays selected; it just has no scheme of its own.
        QCoro::waitFor(theme.loadSystemAccentColor());
        QVERIFY(!theme.windowsAccentColor());
        QVERIFY(!theme.schemeForMode());
        QVERIFY(theme.systemAccentStatus().startsWith(QLatin1String("not available")));
    }
};

// The moc output carries the fake portal's slots as well as the tests; without it D-Bus calls
// would have nothing to reach.
QTEST_MAIN(TestAppearanceSettings)
#include "tst_appearance_settings.moc"
