// The plug-in manager over a real plug-in folder in a temporary home (the manifest parser and the
// version check as tables, the first run's sample, overlapping reloads, switched-off ids across a
// restart), the glyph settings read back after a restart with the channel calls they make, the
// dot-matrix animation driven tick by tick from a seeded generator, and the overlay preview's rules.
#include "core/glyph/dot_matrix.h"
#include "core/glyph/glyph_service.h"
#include "core/platform/settings_store.h"
#include "core/plugins/plugin_manager.h"
#include "core/settings_window/obs_page_rules.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QDir>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace sorvane;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString pluginsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/sorvane_plugins");
}

QStringList ids(const QList<PluginManifest>& list) {
    QStringList out;
    for (const PluginManifest& m : list) out.append(m.id);
    return out;
}

// One picture of the 7×21 grid.
QString picture(const DotMatrix& m) {
    QString out;
    for (int r = 0; r < DotMatrix::kRows; ++r) {
        for (int c = 0; c < DotMatrix::kColumns; ++c) out.append(m.isDotActive(c, r) ? QLatin1Char('#') : QLatin1Char('.'));
        out.append(QLatin1Char('\n'));
    }
    return out;
}

}  // namespace

class TestPresenceSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;

    void restartPlugins() {
        QVERIFY(SettingsStore::instance().flush());
        test::TempHome::restart();
        PluginManager::resetInstance();
        QCoro::waitFor(PluginManager::instance().init());
        QVERIFY(PluginManager::instance().initialized());
    }

private Q_SLOTS:
    void init() { m_home = std::make_unique<test::TempHome>(); }
    void cleanup() {
        PluginManager::resetInstance();
        GlyphService::resetInstance();
        m_home.reset();
    }

    // ---- the manifest

    void manifestParser_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("author");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("only an id: every other default") << QByteArray(R"({"id":"x"})") << true << "x"
            << QString::fromUtf8("Безымянный плагин") << "1.0.0" << QString::fromUtf8("Аноним") << true;
        QTest::newRow("nulls keep the defaults") << QByteArray(R"({"id":null,"name":null,"enabled":null})") << true
            << "unknown_plugin" << QString::fromUtf8("Безымянный плагин") << "1.0.0" << QString::fromUtf8("Аноним") << true;
        QTest::newRow("numbers and booleans in their text form") << QByteArray(R"({"id":42,"version":2,"author":true})")
            << true << "42" << QString::fromUtf8("Безымянный плагин") << "2" << "true" << true;
        QTest::newRow("enabled false is read") << QByteArray(R"({"id":"y","enabled":false})") << true << "y"
            << QString::fromUtf8("Безымянный плагин") << "1.0.0" << QString::fromUtf8("Аноним") << false;
        QTest::newRow("enabled as the text true fails") << QByteArray(R"({"id":"z","enabled":"true"})") << false
            << "" << "" << "" << "" << false;
        QTest::newRow("enabled as a number fails") << QByteArray(R"({"id":"z","enabled":1})") << false
            << "" << "" << "" << "" << false;
    }
    void manifestParser() {
        QFETCH(QByteArray, json);
        QFETCH(bool, parses);
        const std::optional<PluginManifest> m = PluginManifest::fromJson(QJsonDocument::fromJson(json).object(), "/p/x");
        QCOMPARE(m.has_value(), parses);
        if (!parses) return;
        QTEST(m->id, "id");
        QTEST(m->name, "name");
        QTEST(m->version, "version");
        QTEST(m->author, "author");
        QTEST(m->enabled, "enabled");
        QCOMPARE(m->path, QStringLiteral("/p/x"));
        QCOMPARE(m->type, QStringLiteral("general"));
        // The JSON form: its keys in order, the path left out, the icon only when set.
        const QJsonObject out = m->toJson();
        QCOMPARE(out.keys().size(), 8);
        QVERIFY(!out.contains("path") && !out.contains("iconUrl"));
        const PluginManifest flipped = m->copyWith(!m->enabled);
        QCOMPARE(flipped.enabled, !m->enabled);
        QCOMPARE(flipped.path, m->path);
    }

    void versionCheck_data() {
        QTest::addColumn<QString>("minimum");
        QTest::addColumn<bool>("compatible");
        QTest::newRow("1.0.0") << "1.0.0" << true;
        QTest::newRow("1.0") << "1.0" << true;
        QTest::newRow("0.9.9") << "0.9.9" << true;
        QTest::newRow("a fourth part is never compared") << "1.0.0.7" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("behind a letter") << "v1.0.0" << true;
        QTest::newRow("1.0.1") << "1.0.1" << false;
        QTest::newRow("1.1") << "1.1" << false;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("beta text joins the third part") << "1.0.0-beta2" << false;
        QTest::newRow("only dots") << "..." << true;
    }
    void versionCheck() {
        QFETCH(QString, minimum);
        PluginManifest m;
        m.minAppVersion = minimum;
        QTEST(m.isCompatibleWith(), "compatible");
    }

    // ---- the plug-in folder

    // The first run makes the folder and the sample, listed on and compatible; a sample the user
    // deleted stays deleted while the folder exists.
    void firstRunWritesTheSampleOnce() {
        QCoro::waitFor(PluginManager::instance().init());
        PluginManager& pm = PluginManager::instance();
        QCOMPARE(pm.pluginsDirectory(), pluginsFolder());
        QCOMPARE(ids(pm.plugins()), QStringList{"sample_theme_mod"});
        QCOMPARE(pm.plugins().first().name, QString::fromUtf8("Пример мода (Sample Mod)"));
        QCOMPARE(pm.activePluginsCount(), 1);
        QFile sample(pluginsFolder() + "/sample_theme_mod/plugin.json");
        QVERIFY(sample.open(QIODevice::ReadOnly));
        const QByteArray bytes = sample.readAll();
        QVERIFY(bytes.startsWith("{\n  \"id\": \"sample_theme_mod\",\n  \"name\""));
        QVERIFY(bytes.indexOf("\"type\"") < bytes.indexOf("\"enabled\""));
        sample.close();

        QVERIFY(QDir(pluginsFolder() + "/sample_theme_mod").removeRecursively());
        restartPlugins();
        QVERIFY(PluginManager::instance().plugins().isEmpty());
        QCOMPARE(PluginManager::instance().activePluginsCount(), 0);
    }

    // Folders without a manifest and stray files are skipped; broken manifests are skipped with
    // the log line; the stored switch decides over a manifest's own "enabled"; an incompatible
    // manifest does not count as active.
    void reloadReadsWhatTheFolderHolds() {
        QCoro::waitFor(PluginManager::instance().init());
        const QString f = pluginsFolder();
        QVERIFY(writeFile(f + "/off_in_file/plugin.json", R"({"id":"off_in_file","enabled":false})"));
        QVERIFY(writeFile(f + "/future/plugin.json", R"({"id":"future","minAppVersion":"2.0"})"));
        QVERIFY(writeFile(f + "/broken/plugin.json", "{not json"));
        QVERIFY(writeFile(f + "/list/plugin.json", "[1,2]"));
        QVERIFY(writeFile(f + "/text_flag/plugin.json", R"({"id":"text_flag","enabled":"true"})"));
        QVERIFY(QDir().mkpath(f + "/empty_folder"));
        QVERIFY(writeFile(f + "/stray.json", R"({"id":"stray"})"));
        for (const char* bad : {"broken", "list", "text_flag"})
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\\[PluginManager\\] Failed to parse .*/") + bad + "/plugin.json: "));
        QSignalSpy changed(&PluginManager::instance(), &PluginManager::changed);
        QCoro::waitFor(PluginManager::instance().reloadPlugins());
        QCOMPARE(changed.size(), 1);
        QStringList found = ids(PluginManager::instance().plugins());
        found.sort();
        QCOMPARE(found, (QStringList{"future", "off_in_file", "sample_theme_mod"}));
        for (const PluginManifest& m : PluginManager::instance().plugins()) QVERIFY2(m.enabled, qPrintable(m.id));
        QCOMPARE(PluginManager::instance().activePluginsCount(), 2);
    }

    // Reloads that overlap list each manifest once.
    void overlappingReloadsListEachManifestOnce() {
        QCoro::waitFor(PluginManager::instance().init());
        for (int i = 0; i < 20; ++i)
            QVERIFY(writeFile(pluginsFolder() + QStringLiteral("/p%1/plugin.json").arg(i), QStringLiteral(R"({"id":"p%1"})").arg(i).toUtf8()));
        PluginManager& pm = PluginManager::instance();
        QCoro::Task<> a = pm.reloadPlugins();
        QCoro::Task<> b = pm.reloadPlugins();
        QCoro::Task<> c = pm.reloadPlugins();
        QCoro::waitFor(std::move(a));
        QCoro::waitFor(std::move(b));
        QCoro::waitFor(std::move(c));
        QStringList found = ids(pm.plugins());
        QCOMPARE(found.size(), 21);
        found.removeDuplicates();
        QCOMPARE(found.size(), 21);
    }

    // A switch lowers the count at once and survives a restart; an unknown id stores nothing; of two
    // manifests sharing an id, the switch changes the first, and after a reload both follow it.
    void switchesSurviveARestart() {
        QCoro::waitFor(PluginManager::instance().init());
        QVERIFY(writeFile(pluginsFolder() + "/twin_a/plugin.json", R"({"id":"twin"})"));
        QVERIFY(writeFile(pluginsFolder() + "/twin_b/plugin.json", R"({"id":"twin"})"));
        QCoro::waitFor(PluginManager::instance().reloadPlugins());
        PluginManager& pm = PluginManager::instance();
        QCOMPARE(pm.activePluginsCount(), 3);

        pm.togglePlugin("gone", false);
        QVERIFY(!SettingsStore::instance().contains(PluginManager::kDisabledKey));
        pm.togglePlugin("twin", false);
        QCOMPARE(pm.activePluginsCount(), 2);
        pm.togglePlugin("sample_theme_mod", false);
        QCOMPARE(pm.activePluginsCount(), 1);
        QCOMPARE(SettingsStore::instance().getStringList(PluginManager::kDisabledKey).value(), (QStringList{"twin", "sample_theme_mod"}));

        restartPlugins();
        QCOMPARE(PluginManager::instance().activePluginsCount(), 0);
        PluginManager::instance().togglePlugin("sample_theme_mod", true);
        QCOMPARE(PluginManager::instance().activePluginsCount(), 1);
        QCOMPARE(SettingsStore::instance().getStringList(PluginManager::kDisabledKey).value(), QStringList{"twin"});
    }

    // Opening the folder the user deleted makes it again first.
    void openingRecreatesTheFolder() {
        QCoro::waitFor(PluginManager::instance().init());
        QVERIFY(QDir(pluginsFolder()).removeRecursively());
        PluginManager::instance().openPluginsDirectory();
        QVERIFY(QFileInfo(pluginsFolder()).isDir());
    }

    // ---- the glyph settings

    // Every key is read back after a restart (they were written and never read before).
    void glyphKeysSurviveARestart() {
        QStringList calls;
        GlyphService& g = GlyphService::instance();
        g.setChannel([&calls](const QString& m) { calls.append(m); return std::optional<QVariant>(); });
        QCoro::waitFor(g.init());
        QVERIFY(!g.enabled());
        QCOMPARE(g.pulseZones(), QStringList{"E"});

        QCoro::waitFor(g.setProgressEnabled(false));  // off: nothing sent
        QCOMPARE(calls, QStringList());
        QCoro::waitFor(g.setEnabled(true));
        QCoro::waitFor(g.setEnabled(true));
        QCoro::waitFor(g.setProgressEnabled(false));
        QCoro::waitFor(g.setEnabled(false));
        QCOMPARE(calls, (QStringList{"initGlyph", "initGlyph", "turnOff", "turnOff", "closeSession"}));
        QVERIFY(!g.requestBatteryOptimization());
        g.openGlyphSettings();
        QVERIFY(!g.deviceConnected());

        // E, C; then C; C alone stays (and still notifies); then C, E.
        QSignalSpy changed(&g, &GlyphService::changed);
        QCoro::waitFor(g.togglePulseZone("C"));
        QCOMPARE(g.pulseZones(), (QStringList{"E", "C"}));
        QCoro::waitFor(g.togglePulseZone("E"));
        QCoro::waitFor(g.togglePulseZone("C"));
        QCOMPARE(g.pulseZones(), QStringList{"C"});
        QCOMPARE(changed.size(), 3);
        QCoro::waitFor(g.togglePulseZone("E"));
        QCOMPARE(g.pulseZones(), (QStringList{"C", "E"}));

        QCoro::waitFor(g.setEnabled(true));
        QCoro::waitFor(g.setBeatPulseEnabled(false));
        QCoro::waitFor(g.setMatrixMarqueeEnabled(false));
        QCoro::waitFor(g.setMatrixVisualizerEnabled(false));

        QVERIFY(SettingsStore::instance().flush());
        test::TempHome::restart();
        GlyphService::resetInstance();
        GlyphService& again = GlyphService::instance();
        QCoro::waitFor(again.init());
        QVERIFY(again.enabled());
        QVERIFY(!again.progressEnabled());
        QVERIFY(!again.beatPulseEnabled());
        QVERIFY(!again.matrixMarqueeEnabled());
        QVERIFY(!again.matrixVisualizerEnabled());
        QCOMPARE(again.pulseZones(), (QStringList{"C", "E"}));
        QVERIFY(again.deviceModel().isEmpty());
    }

    // A stored zone list with unknown or repeated ids keeps the known ones once; an empty one the default.
    void storedZonesAreCleaned() {
        SettingsStore::instance().setStringList(GlyphService::kPulseZonesKey, {"B", "X", "B", "A"});
        QCoro::waitFor(GlyphService::instance().init());
        QCOMPARE(GlyphService::instance().pulseZones(), (QStringList{"B", "A"}));
        GlyphService::resetInstance();
        SettingsStore::instance().setStringList(GlyphService::kPulseZonesKey, {});
        QCoro::waitFor(GlyphService::instance().init());
        QCOMPARE(GlyphService::instance().pulseZones(), QStringList{"E"});
    }

    // ---- the dot matrix

    void marqueeColumns() {
        DotMatrix m(7);
        m.setMode(1);
        const QString start = picture(m);
        // The leading space fills the first six columns; S starts at column 6; the gaps are dark.
        for (int r = 0; r < DotMatrix::kRows; ++r) {
            for (int c = 0; c < 6; ++c) QVERIFY(!m.isDotActive(c, r));
            for (int c : {5, 11, 17}) QVERIFY(!m.isDotActive(c, r));
        }
        const auto s = DotMatrix::glyph('S');
        for (int r = 0; r < DotMatrix::kRows; ++r)
            for (int i = 0; i < 5; ++i) QCOMPARE(m.isDotActive(6 + i, r), bool((s[i] >> r) & 1));
        // One tick moves the text one column to the left.
        m.tick();
        QCOMPARE(m.scrollOffset(), 1);
        for (int r = 0; r < DotMatrix::kRows; ++r) QCOMPARE(m.isDotActive(5, r), bool((s[0] >> r) & 1));
        for (int i = 1; i < DotMatrix::passColumns(); ++i) m.tick();
        QCOMPARE(DotMatrix::passColumns(), 222);
        QCOMPARE(m.scrollOffset(), 0);
        QCOMPARE(picture(m), start);
        // Every letter of the text has a glyph of its own, bit 7 never set.
        for (QChar c : DotMatrix::marqueeText()) {
            const auto g = DotMatrix::glyph(c);
            for (auto byte : g) QVERIFY((byte & 0x80) == 0);
            if (c != ' ') QVERIFY2(g != DotMatrix::glyph(' '), qPrintable(QString(c)));
        }
    }

    void equaliserTicks() {
        DotMatrix m(12345);
        // All bars rise together until they first come within 0.08 of 0.5.
        m.tick();
        for (int c = 0; c < DotMatrix::kColumns; ++c) QVERIFY(qAbs(m.level(c) - 0.37) < 1e-9);
        for (int t = 0; t < 400; ++t) {
            m.tick();
            for (int c = 0; c < DotMatrix::kColumns; ++c) {
                int lit = 0;
                for (int r = 0; r < DotMatrix::kRows; ++r) lit += m.isDotActive(c, r);
                QVERIFY(lit >= 1 && lit <= 7);
                // the lit dots are the bottom ones
                QVERIFY(lit == 0 || m.isDotActive(c, DotMatrix::kRows - 1));
                QVERIFY(m.target(c) >= 0.15 && m.target(c) < 1.0);
            }
        }
        // The bars went their own ways, and the same seed gives the same picture.
        QSet<double> levels;
        for (int c = 0; c < DotMatrix::kColumns; ++c) levels.insert(m.level(c));
        QVERIFY(levels.size() > 5);
        DotMatrix twin(12345);
        for (int t = 0; t < 401; ++t) twin.tick();
        QCOMPARE(picture(twin), picture(m));

        // The marquee freezes the bars; the equaliser keeps the scroll position.
        const QString bars = picture(m);
        m.setMode(1);
        for (int t = 0; t < 10; ++t) m.tick();
        m.setMode(0);
        QCOMPARE(picture(m), bars);
        m.tick();
        QCOMPARE(m.scrollOffset(), 10);
    }

    // ---- the overlay preview

    void previewDerivation_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("bg");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("dim");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("cardOpacity");
        QTest::addColumn<double>("shownScale");
        QTest::addColumn<double>("shownRadius");
        QTest::addColumn<QColor>("background");
        const QColor onyx = [] { QColor c(0x0E, 0x0E, 0x12); c.setAlphaF(0.9f); return c; }();
        QTest::newRow("paused and dimmed: 0.5 × 0.9") << "glass" << "rgba(14, 14, 18, 0.85)" << 1.0 << false << true << 18.0
                                                      << 0.45 << 1.0 << 18.0 << onyx;
        QTest::newRow("paused, no dimming") << "glass" << "rgba(14, 14, 18, 0.85)" << 1.0 << false << false << 18.0
                                            << 0.9 << 1.0 << 18.0 << onyx;
        QTest::newRow("playing") << "glass" << "rgba(14, 14, 18, 0.85)" << 1.0 << true << true << 18.0 << 0.9 << 1.0 << 18.0 << onyx;
        QTest::newRow("scale 1.5 held at 1.3") << "compact" << "rgba(14, 14, 18, 0.85)" << 1.5 << true << true << 8.0
                                               << 0.9 << 1.3 << 8.0 << onyx;
        QTest::newRow("vinyl corners are 24") << "vinyl" << "rgba(14, 14, 18, 0.85)" << 0.5 << true << true << 8.0
                                              << 0.9 << 0.7 << 24.0 << onyx;
        QTest::newRow("deep indigo shows as onyx") << "neon" << "rgba(13, 17, 23, 0.88)" << 1.0 << true << true << 12.0
                                                   << 0.9 << 1.0 << 12.0 << onyx;
        QTest::newRow("transparent") << "glass" << "rgba(0, 0, 0, 0)" << 1.0 << true << true << 18.0 << 0.9 << 1.0 << 18.0
                                     << QColor(0, 0, 0, 0);
        const QColor accent = [] { QColor c(Qt::red); c.setAlphaF(0.9f); return c; }();
        QTest::newRow("accent") << "glass" << "accent" << 1.0 << true << true << 18.0 << 0.9 << 1.0 << 18.0 << accent;
    }
    void previewDerivation() {
        QFETCH(QString, style);
        QFETCH(QString, bg);
        QFETCH(double, scale);
        QFETCH(bool, playing);
        QFETCH(bool, dim);
        QFETCH(double, radius);
        settings::ObsPreviewInput in;
        in.style = style;
        in.bgColor = bg;
        in.scale = scale;
        in.playing = playing;
        in.pausedOpacityEnabled = dim;
        in.pausedOpacity = 0.5;
        in.opacity = 0.9;
        in.borderRadius = radius;
        const settings::ObsPreviewLook look = settings::obsPreviewLook(in, QColor(Qt::red));
        QFETCH(double, cardOpacity);
        QFETCH(double, shownScale);
        QFETCH(double, shownRadius);
        QFETCH(QColor, background);
        QVERIFY(qAbs(look.cardOpacity - cardOpacity) < 1e-9);
        QCOMPARE(look.scale, shownScale);
        QCOMPARE(look.cornerRadius, shownRadius);
        QCOMPARE(look.background.rgba(), background.rgba());
        QCOMPARE(look.coverRound, style == "vinyl");
        QCOMPARE(look.neon, style == "neon");
    }

    void previewTopRowAndTexts() {
        settings::ObsPreviewInput in;
        in.showBadge = false;
        in.showEqualizer = false;
        QVERIFY(!settings::obsPreviewLook(in, Qt::red).topRow);
        in.showEqualizer = true;
        QVERIFY(settings::obsPreviewLook(in, Qt::red).topRow);
        QCOMPARE(settings::obsPercent(1.15), QStringLiteral("115%"));
        QCOMPARE(settings::obsPercent(0.7), QStringLiteral("70%"));
        QCOMPARE(settings::obsPercent(1.5), QStringLiteral("150%"));
        QCOMPARE(settings::obsAutoHideOptions(false).size(), 6);
        QCOMPARE(settings::obsAutoHideOptions(true).at(0).label, QStringLiteral("Off"));
        QCOMPARE(settings::obsBackgroundOptions(false).at(3).value, QStringLiteral("accent"));
    }
};

QTEST_GUILESS_MAIN(TestPresenceSettings)
#include "tst_presence_settings.moc"
