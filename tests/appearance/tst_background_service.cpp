/*
 * Checks what BackgroundService holds in memory, what it signals and what it writes to
 * SettingsStore. Service and store are process-wide singletons, so every test builds its own
 * TempHome and init() resets the service before each one. The setters return coroutines, and
 * QCoro::waitFor runs the event loop until they finish, so the store can be read right after.
 * Persistence is proved by restartAndLoad(), which drops the values in memory and loads the
 * service again.
 */
#include "core/appearance/background_service.h"
#include "core/platform/settings_store.h"
#include "core/appearance/shell_appearance.h"
#include "core/visualizer/visualizer_settings.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace sorvane;

namespace {
SettingsStore& settings() { return SettingsStore::instance(); }
BackgroundService& service() { return BackgroundService::instance(); }
// Order matters: the home is restarted first, the service then forgets its values, and init()
// loads them last. Checks after this call therefore see stored values, not ones left in memory by
// an earlier setter.
void restartAndLoad() {
    test::TempHome::restart();
    BackgroundService::resetInstance();
    QCoro::waitFor(service().init());
}
// Creates a one-byte file in the home and returns its full path, for keys whose file has to exist
// when they are loaded. The content is no real media, so a video recognised here was recognised
// without decoding the file.
QString touch(const test::TempHome& home, const QString& name) {
    QFile f(home.file(name));
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return f.fileName();
}
}  // namespace

class TestBackgroundService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so no value set by one row
    // reaches the next. The TempHome is not there yet, so nothing is loaded here.
    void init() { BackgroundService::resetInstance(); }

    void freshInstallation() {
        test::TempHome home;
        QCoro::waitFor(service().init());
        const BackgroundService& s = service();
        QCOMPARE(s.mode(), BackgroundMode::solid);
        QCOMPARE(s.blurSigma(), 42.0);
        QCOMPARE(s.dimOpacity(), 0.55);
        QVERIFY(s.glassEnabled());
        QCOMPARE(s.glassOpacity(), 0.62);
        QCOMPARE(s.backgroundOpacity(), 1.0);
        QCOMPARE(s.particleEffect(), QStringLiteral("none"));
        QCOMPARE(s.particleDensity(), 80);
        QCOMPARE(s.cursorSize(), 28.0);
        QCOMPARE(s.visualizerStyle(), QStringLiteral("bars"));
        QVERIFY(s.visualizerImagePulse());
        QVERIFY(!s.animationsFrozen() && s.isFocused() && !s.isMinimized() && !s.isBackdropBright());
        QVERIFY(s.savedBackgrounds().isEmpty());
        // The shell's glass panels read the look from here.
        QVERIFY(ShellAppearance::instance().hasBackgroundService());
    }

    // Old and current keys both feed the load. In the first half the window's opacity and the
    // tavrine_ mode key supply 0.4 and gradient; in the second half the current keys are added
    // beside them and take over.
    void loadsLegacyKeysAndFallbacks() {
        test::TempHome home;
        const QString image = touch(home, QStringLiteral("back.mp4"));
        settings().setDouble(QStringLiteral("sorvane_window_opacity"), 0.4);
        settings().setString(QStringLiteral("tavrine_bg_mode"), QStringLiteral("gradient"));
        settings().setString(QStringLiteral("sorvane_bg_image_path"), image);
        settings().setString(QStringLiteral("sorvane_custom_particle_image_path"), home.file(QStringLiteral("gone.png")));
        settings().setString(QStringLiteral("sorvane_cursor_path"), home.file(QStringLiteral("gone.cur")));
        settings().setStringList(QStringLiteral("sorvane_saved_backgrounds_list"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")});
        settings().setString(QStringLiteral("sorvane_visualizer_style"), QStringLiteral("radial"));
        restartAndLoad();
        const BackgroundService& s = service();
        QCOMPARE(s.backgroundOpacity(), 0.4);
        QCOMPARE(s.mode(), BackgroundMode::gradient);
        QCOMPARE(s.customImagePath(), std::optional<QString>(image));
        QVERIFY(s.isCustomMediaVideo() && !s.isCustomMediaGif());
        // A deleted file loads as none and keeps its key; the cursor is taken without that test.
        QVERIFY(!s.customParticleImagePath());
        QVERIFY(settings().contains(QStringLiteral("sorvane_custom_particle_image_path")));
        QCOMPARE(s.cursorPath(), std::optional<QString>(home.file(QStringLiteral("gone.cur"))));
        // Repeats fall out; the current backdrop joins at the end.
        QCOMPARE(s.savedBackgrounds(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), image}));
        // The visualiser and the backdrop views read the same values.
        QCOMPARE(VisualizerSettings::instance().style(), QStringLiteral("radial"));
        QCOMPARE(VisualizerSettings::instance().backdropMode(), QStringLiteral("gradient"));

        // Its own opacity key wins over the window's.
        settings().setDouble(QStringLiteral("sorvane_bg_opacity"), 0.7);
        // An unknown name under the current key loads as solid; it does not fall back to the
        // gradient stored earlier under the tavrine_ key.
        settings().setString(QStringLiteral("sorvane_bg_mode"), QStringLiteral("sparkles"));
        restartAndLoad();
        // s was bound before the second restart and is read after it, which relies on
        // resetInstance() resetting the object in place.
        QCOMPARE(s.backgroundOpacity(), 0.7);
        QCOMPARE(s.mode(), BackgroundMode::solid);
    }

    // Each row names a setter, the value passed, the key it writes and the value expected in the
    // store. The clamping rows go past one end of a range: density 5 is stored as 10 and 1000 as
    // 500.
    void setterClamps_data() {
        QTest::addColumn<QString>("setter");
        QTest::addColumn<double>("given");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("stored");
        QTest::newRow("density low") << "density" << 5.0 << "sorvane_particle_density" << 10.0;
        QTest::newRow("density high") << "density" << 1000.0 << "sorvane_particle_density" << 500.0;
        QTest::newRow("particle speed") << "particleSpeed" << 0.0 << "sorvane_particle_speed" << 0.2;
        QTest::newRow("particle size") << "particleSize" << 100.0 << "sorvane_custom_particle_size" << 64.0;
        QTest::newRow("opacity") << "opacity" << 0.0 << "sorvane_bg_opacity" << 0.05;
        QTest::newRow("glass") << "glass" << 1.5 << "sorvane_panel_glass_opacity" << 1.0;
        QTest::newRow("speed") << "speed" << 9.0 << "sorvane_bg_speed" << 4.0;
        QTest::newRow("blur unclamped") << "blur" << 500.0 << "sorvane_bg_blur" << 500.0;
    }
    void setterClamps() {
        QFETCH(QString, setter);
        QFETCH(double, given);
        QFETCH(QString, key);
        QFETCH(double, stored);
        test::TempHome home;
        BackgroundService& s = service();
        // Listeners hear the new value before it is in the store: a failed write leaves it shown.
        bool storedBeforeNotify = true;
        // The flag starts as true and is overwritten by the listener, so the test also fails when
        // the setter sends no signal at all.
        auto conn = connect(&s, &BackgroundService::changed, this, [&] { storedBeforeNotify = settings().contains(key); });
        if (setter == "density") QCoro::waitFor(s.setParticleDensity(static_cast<int>(given)));
        if (setter == "particleSpeed") QCoro::waitFor(s.setParticleSpeed(given));
        if (setter == "particleSize") QCoro::waitFor(s.setCustomParticleSize(given));
        if (setter == "opacity") QCoro::waitFor(s.setBackgroundOpacity(given));
        if (setter == "glass") QCoro::waitFor(s.setGlassOpacity(given));
        if (setter == "speed") QCoro::waitFor(s.setBackgroundSpeed(given));
        if (setter == "blur") QCoro::waitFor(s.setBlurSigma(given));
        // The lambda refers to locals of this function while the service outlives it, so the
        // connection must end here. It comes before the first check because a failed QVERIFY
        // returns at once.
        disconnect(conn);
        QVERIFY(!storedBeforeNotify);
        // Density is stored as an integer and read with getInt(); a missing key becomes -1, which
        // matches no row.
        const std::optional<double> value =
            setter == "density" ? std::optional<double>(settings().getInt(key).value_or(-1)) : settings().getDouble(key);
        QCOMPARE(value, std::optional<double>(stored));
    }

    // New paths go to the front of the saved list. After /a.png and /b.gif it is /b.gif, /a.png;
    // choosing /a.png again neither repeats it nor moves it to the front. The files do not exist,
    // so the setter takes a path without looking for it.
    void customImagePathAndSavedList() {
        test::TempHome home;
        BackgroundService& s = service();
        QCoro::waitFor(s.setCustomImagePath(QStringLiteral("/a.png")));
        QCoro::waitFor(s.setCustomImagePath(QStringLiteral("/b.gif")));
        QVERIFY(s.isCustomMediaGif());
        QCoro::waitFor(s.setCustomImagePath(QStringLiteral("/a.png")));
        QCOMPARE(s.savedBackgrounds(), (QStringList{QStringLiteral("/b.gif"), QStringLiteral("/a.png")}));
        // Blank: stored, the list untouched; none: the key goes.
        QCoro::waitFor(s.setCustomImagePath(QStringLiteral("  ")));
        QCOMPARE(settings().getString(QStringLiteral("sorvane_bg_image_path")), std::optional<QString>("  "));
        QCOMPARE(s.savedBackgrounds().size(), 2);
        QCoro::waitFor(s.setCustomImagePath(std::nullopt));
        QVERIFY(!settings().contains(QStringLiteral("sorvane_bg_image_path")));

        // Removing an entry that is not there changes and writes nothing.
        QSignalSpy changed(&s, &BackgroundService::changed);
        QCoro::waitFor(s.removeSavedBackground(QStringLiteral("/nowhere")));
        QCOMPARE(changed.count(), 0);
        QCoro::waitFor(s.removeSavedBackground(QStringLiteral("/b.gif")));
        QCOMPARE(settings().getStringList(QStringLiteral("sorvane_saved_backgrounds_list")), std::optional<QStringList>(QStringList{QStringLiteral("/a.png")}));

        // Applying theme after theme keeps the list bounded, newest first.
        for (int i = 0; i < BackgroundService::kSavedBackgroundsLimit + 10; ++i)
            QCoro::waitFor(s.setCustomImagePath(QStringLiteral("/theme%1.png").arg(i)));
        // The loop ran ten times more than the limit, with i ending at limit + 9, so the oldest
        // entries must have been cut. The service's own list is compared as well, because both
        // have to be trimmed alike.
        const QStringList list = *settings().getStringList(QStringLiteral("sorvane_saved_backgrounds_list"));
        QCOMPARE(list.size(), BackgroundService::kSavedBackgroundsLimit);
        QCOMPARE(list.first(), QStringLiteral("/theme%1.png").arg(BackgroundService::kSavedBackgroundsLimit + 9));
        QCOMPARE(s.savedBackgrounds(), list);
    }

    void compoundSetters() {
        test::TempHome home;
        BackgroundService& s = service();
        // Choosing a particle image also switches the effect to custom and stores that. Clearing
        // the image below removes its key but leaves an effect chosen in the meantime, here snow.
        QCoro::waitFor(s.setCustomParticleImagePath(QStringLiteral("/p.png")));
        QCOMPARE(s.particleEffect(), QStringLiteral("custom"));
        QCOMPARE(settings().getString(QStringLiteral("sorvane_particle_effect")), std::optional<QString>("custom"));
        QCoro::waitFor(s.setParticleEffect(QStringLiteral("snow")));
        QCoro::waitFor(s.setCustomParticleImagePath(std::nullopt));
        QCOMPARE(s.particleEffect(), QStringLiteral("snow"));
        QVERIFY(!settings().contains(QStringLiteral("sorvane_custom_particle_image_path")));

        QCoro::waitFor(s.setCustomCover(QStringLiteral("/c.gif"), 2.0, true));
        // The spy is attached after the first call, so it counts only the second: one signal for
        // path, speed and override together. Arguments left out keep their earlier values, so 2.0
        // and true are still stored after the path changes.
        QSignalSpy cover(&s, &BackgroundService::customCoverChanged);
        QCoro::waitFor(s.setCustomCover(QStringLiteral("/d.png")));
        QCOMPARE(cover.count(), 1);
        QCOMPARE(s.customCoverSpeed(), 2.0);
        QVERIFY(s.customCoverOverrideAll());
        QCOMPARE(settings().getString(QStringLiteral("sorvane_custom_cover_path")), std::optional<QString>("/d.png"));
        QCOMPARE(settings().getDouble(QStringLiteral("sorvane_custom_cover_speed")), std::optional<double>(2.0));
        QCOMPARE(settings().getBool(QStringLiteral("sorvane_custom_cover_override_all")), std::optional<bool>(true));
        // Removing the cover drops its key, yet the speed passed along is still applied and
        // clamped: 9.0 becomes 4.0.
        QCoro::waitFor(s.setCustomCover(std::nullopt, 9.0));
        QVERIFY(!settings().contains(QStringLiteral("sorvane_custom_cover_path")));
        QCOMPARE(s.customCoverSpeed(), 4.0);

        // The vertical hotspot is passed as none and is stored as 0.0, so its key exists although
        // the caller gave no value.
        QCoro::waitFor(s.setCursor(QStringLiteral("/c.cur"), 3.0, std::nullopt, 40.0));
        QCOMPARE(settings().getDouble(QStringLiteral("sorvane_cursor_hotspot_x")), std::optional<double>(3.0));
        QCOMPARE(settings().getDouble(QStringLiteral("sorvane_cursor_hotspot_y")), std::optional<double>(0.0));
        QCOMPARE(settings().getDouble(QStringLiteral("sorvane_cursor_size")), std::optional<double>(40.0));
        QCoro::waitFor(s.setVisualizerImage(std::nullopt, false));
        QCOMPARE(settings().getBool(QStringLiteral("sorvane_visualizer_image_pulse")), std::optional<bool>(false));

        // All of it survives a restart.
        QCoro::waitFor(s.setMode(BackgroundMode::blurredArtwork));
        restartAndLoad();
        QCOMPARE(s.mode(), BackgroundMode::blurredArtwork);
        QCOMPARE(s.cursorSize(), 40.0);
        QCOMPARE(s.particleEffect(), QStringLiteral("snow"));
        QVERIFY(!s.visualizerImagePulse());
    }

    // setWindowState() takes focused and minimised, and none leaves that part as it was. With
    // pause on blur switched on, an unfocused or minimised window freezes the animations; pausing
    // the background freezes them even in a focused window. A call that changes nothing sends no
    // signal.
    void freezeRule() {
        test::TempHome home;
        BackgroundService& s = service();
        QSignalSpy changed(&s, &BackgroundService::changed);
        QSignalSpy frozen(&s, &BackgroundService::animationsFrozenChanged);
        s.setWindowState(false, std::nullopt);
        s.setWindowState(false, std::nullopt);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!s.animationsFrozen());  // power saving is off
        QCoro::waitFor(s.setPauseAnimationsOnBlur(true));
        QVERIFY(s.animationsFrozen());
        s.setWindowState(true, false);
        QVERIFY(!s.animationsFrozen());
        s.setWindowState(std::nullopt, true);
        QVERIFY(s.animationsFrozen());
        s.setWindowState(true, false);
        QCoro::waitFor(s.setBackgroundPaused(true));
        QVERIFY(s.animationsFrozen());
        // Five switches: pause on blur turns the freeze on, focus turns it off, minimising on,
        // restoring off, and pausing the background on. The calls before them did not change the
        // freeze and are not counted.
        QCOMPARE(frozen.count(), 5);
        QCOMPARE(settings().getBool(QStringLiteral("sorvane_bg_paused")), std::optional<bool>(true));

        changed.clear();
        s.setBackdropBrightness(true);
        s.setBackdropBrightness(true);
        QCOMPARE(changed.count(), 1);
        QVERIFY(ShellAppearance::instance().isBackdropBright());
    }

    // The performance page's switch: off on a first start; on, it survives a restart.
    void pauseOnBlurSurvivesRestart() {
        test::TempHome home;
        QCoro::waitFor(service().init());
        QVERIFY(!service().pauseAnimationsOnBlur());
        QCoro::waitFor(service().setPauseAnimationsOnBlur(true));
        // The flush has to report success before the restart, since the reload can only find what
        // the store has written out.
        QVERIFY(settings().flush());
        restartAndLoad();
        QVERIFY(service().pauseAnimationsOnBlur());
    }
};

// No window system is needed, so the test runs under a plain QCoreApplication. The .moc include
// below is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBackgroundService)
#include "tst_background_service.moc"
