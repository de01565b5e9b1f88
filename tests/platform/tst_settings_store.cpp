/*
 * Values, damaged files and write timing of the settings store are checked against a real
 * settings.json in a temporary home. A test first creates TempHome and, where it needs a prepared
 * file, writes that before SettingsStore::instance() so the store meets it on loading.
 * TempHome::restart() ends the store's life, and the next instance() has to find the values on
 * disk. Changes are held back and written later in one go, so a test that looks for written values
 * first flushes, waits or restarts.
 */
#include "core/platform/app_paths.h"
#include "core/platform/json_file.h"
#include "core/platform/settings_store.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace sorvane;

class SettingsStoreTest : public QObject {
    Q_OBJECT

    static void writeRaw(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A failed check returns only from this helper; the failure is recorded and the calling
        // test goes on.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private Q_SLOTS:
    void valuesSurviveRestart() {
        test::TempHome home;
        auto& store = SettingsStore::instance();
        // Guards the rest of the test: the store must point into the temporary home, not at the
        // user's own settings.
        QVERIFY(store.filePath().startsWith(home.path()));
        QVERIFY(store.setBool("sorvane_flag", true));
        QVERIFY(store.setInt("sorvane_count", 42));
        QVERIFY(store.setDouble("sorvane_volume", 0.35));
        QVERIFY(store.setString("sorvane_name", QStringLiteral("Сорван")));
        QVERIFY(store.setStringList("sorvane_list", {"a", "b"}));

        test::TempHome::restart();
        // Fetched anew, since the earlier reference belongs to the store before the restart.
        auto& again = SettingsStore::instance();
        QCOMPARE(again.getBool("sorvane_flag"), std::optional<bool>(true));
        QCOMPARE(again.getInt("sorvane_count"), std::optional<qint64>(42));
        // Optionals are compared with ==, not with the fuzzy compare used for plain doubles, so
        // 0.35 must come back exactly.
        QCOMPARE(again.getDouble("sorvane_volume"), std::optional<double>(0.35));
        QCOMPARE(again.getString("sorvane_name"), std::optional<QString>(QStringLiteral("Сорван")));
        QCOMPARE(again.getStringList("sorvane_list"), std::optional<QStringList>(QStringList{"a", "b"}));
        QVERIFY(again.remove("sorvane_flag"));
        test::TempHome::restart();
        QVERIFY(!SettingsStore::instance().contains("sorvane_flag"));
    }

    void wrongTypeReadsAsMissing_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("string for bool") << QByteArray(R"({"k":"true"})");
        QTest::newRow("fraction for int") << QByteArray(R"({"k":1.5})");
        // One element that is not a string makes the whole list read as missing, not as {"a"}.
        QTest::newRow("mixed list") << QByteArray(R"({"k":["a",1]})");
        QTest::newRow("null") << QByteArray(R"({"k":null})");
    }
    void wrongTypeReadsAsMissing() {
        QFETCH(QByteArray, json);
        test::TempHome home;
        writeRaw(AppPaths::roamingAppData() + "/settings.json", json);
        auto& store = SettingsStore::instance();
        // The key exists although no getter below accepts its value, so contains() says nothing
        // about the type.
        QVERIFY(store.contains("k"));
        QVERIFY(!store.getBool("k"));
        QVERIFY(!store.getInt("k"));
        QVERIFY(!store.getStringList("k"));
    }

    void corruptFileIsMovedAsideNotOverwritten_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("truncated") << QByteArray(R"({"sorvane_a": tr)");
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end: 3 escaped bytes plus 7 letters are 10.
        QTest::newRow("binary") << QByteArray("\x00\xff\x10garbage", 10);
        QTest::newRow("array, not an object") << QByteArray("[1,2,3]");
    }
    void corruptFileIsMovedAsideNotOverwritten() {
        QFETCH(QByteArray, bytes);
        test::TempHome home;
        const QString path = AppPaths::roamingAppData() + "/settings.json";
        writeRaw(path, bytes);
        auto& store = SettingsStore::instance();
        QVERIFY(store.keys().isEmpty());
        const QStringList aside = QDir(AppPaths::roamingAppData()).entryList({"settings.json.corrupt-*"});
        QCOMPARE(aside.size(), 1);
        QFile kept(AppPaths::roamingAppData() + "/" + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        QVERIFY(store.setInt("sorvane_x", 1));  // starts again from defaults
        test::TempHome::restart();
        QCOMPARE(SettingsStore::instance().getInt("sorvane_x"), std::optional<qint64>(1));
    }

    void legacyPrefixFallback() {
        test::TempHome home;
        auto& store = SettingsStore::instance();
        QCOMPARE(SettingsStore::legacyKey("sorvane_theme"), QStringLiteral("tavrine_theme"));
        QCOMPARE(SettingsStore::legacyKey("last_played_volume"), QString());
        store.setString("tavrine_theme", "dark");
        QCOMPARE(store.keyWithLegacyFallback("sorvane_theme"), QStringLiteral("tavrine_theme"));
        store.setString("sorvane_theme", "light");
        QCOMPARE(store.keyWithLegacyFallback("sorvane_theme"), QStringLiteral("sorvane_theme"));
        // With neither name stored, the new one comes back.
        QCOMPARE(store.keyWithLegacyFallback("sorvane_missing"), QStringLiteral("sorvane_missing"));
    }

    void changeSignalOnlyOnRealChange() {
        test::TempHome home;
        auto& store = SettingsStore::instance();
        QSignalSpy spy(&store, &SettingsStore::changed);
        store.setInt("sorvane_n", 3);
        store.setInt("sorvane_n", 3);
        store.setInt("sorvane_n", 4);
        // The first 3 and the 4 are changes; the repeated 3 is not, which leaves 2 signals.
        QCOMPARE(spy.count(), 2);
    }

    void atomicWriteLeavesNoTemporaryFiles() {
        test::TempHome home;
        auto& store = SettingsStore::instance();
        for (int i = 0; i < 50; ++i) store.setInt("sorvane_i", i);
        // Without the flush the write could still be pending and the folder empty.
        QVERIFY(store.flush());
        const QStringList files = QDir(AppPaths::roamingAppData()).entryList(QDir::Files);
        QCOMPARE(files, QStringList{"settings.json"});
    }

    // A burst of changes is one write, made after a short delay; the file then holds the last value.
    void writesAreCoalesced() {
        test::TempHome home;
        auto& store = SettingsStore::instance();
        store.setWriteDelayMs(100);
        const QString path = store.filePath();
        for (int i = 0; i <= 100; ++i) store.setDouble("sorvane_volume", i / 100.0);
        // Has to run straight after the burst: once the 100 ms delay has passed, the file may
        // exist.
        QVERIFY(!QFile::exists(path));  // nothing written on the caller's thread
        QTRY_VERIFY(QFile::exists(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The last pass sets 100 / 100.0, exactly 1.0, so the first file to appear already holds
        // the end of the burst.
        QCOMPARE(QJsonDocument::fromJson(file.readAll()).object().value("sorvane_volume").toDouble(), 1.0);
    }

    // Changes still waiting for their write reach the disk when the store goes (restart, exit).
    void pendingChangesSurviveRestart() {
        test::TempHome home;
        // A delay of one minute does not run out within the test, so it is the restart that must
        // bring the value to disk.
        SettingsStore::instance().setWriteDelayMs(60000);
        SettingsStore::instance().setString("sorvane_name", "x");
        SettingsStore::instance().remove("sorvane_none");
        test::TempHome::restart();
        QCOMPARE(SettingsStore::instance().getString("sorvane_name"), std::optional<QString>("x"));
    }

    // A settings file that cannot be read is set aside, not overwritten by the next change.
    void unreadableFileIsMovedAside() {
        test::TempHome home;
        const QString path = AppPaths::roamingAppData() + "/settings.json";
        QVERIFY(QDir().mkpath(path));  // a folder where the file should be: open() fails
        // This marker shows later that the folder was moved with its content, not emptied or
        // deleted.
        writeRaw(path + "/inside", "kept");
        auto& store = SettingsStore::instance();
        QVERIFY(store.keys().isEmpty());
        QVERIFY(store.setInt("sorvane_x", 1));
        // Succeeds only if the path is free again for a regular file.
        QVERIFY(store.flush());
        const QStringList aside = QDir(AppPaths::roamingAppData()).entryList({"settings.json.corrupt-*"});
        QCOMPARE(aside.size(), 1);
        QVERIFY(QFile::exists(AppPaths::roamingAppData() + "/" + aside.first() + "/inside"));
        test::TempHome::restart();
        QCOMPARE(SettingsStore::instance().getInt("sorvane_x"), std::optional<qint64>(1));
    }
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "tst_settings_store.moc"
