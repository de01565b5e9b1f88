/*
 * Checks that the device identifier comes from the machine id when one can be read, otherwise from
 * a seed kept in the settings, and that it survives restarts. Most tests imitate a restart inside
 * one process through restartProcess(), while stableAcrossRuns starts this same program as a
 * child, which is why main() has two modes. The machine id source, the cached identifier and the
 * settings store are shared by the whole process, so init() and cleanup() give every test a fresh
 * home and drop what the last one set.
 */
#include "core/platform/settings_store.h"
#include "core/server_api/device_id_service.h"
#include "temp_home.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace sorvane;
using sorvane::test::TempHome;

namespace {

// Must stay lower-case: one row feeds it in upper case and expects the identifier made from this
// spelling.
const QString kMachineId = QStringLiteral("4f1c2b7e9a0d4e3f8b6c5a4d3e2f1a0b");

// Replaces any earlier content and returns the path, so the call can be used inline. A file that
// cannot be opened gives a null string.
QString writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(content);
    return path;
}

// Works the identifier out separately from the service: "hwid_" and the first 32 hex digits of a
// SHA-256, 5 + 32 = 37 characters. The prefix and the cut are part of the identifier, so changing
// either gives devices a new one.
QString expectedFor(const QString& material) {
    return QStringLiteral("hwid_") +
           QString::fromLatin1(QCryptographicHash::hash((QStringLiteral("sorvane_device_id_") + material).toUtf8(),
                                                        QCryptographicHash::Sha256)
                                   .toHex()
                                   .left(32));
}

// A new process, as far as the identifier goes: settings read again, nothing kept in memory.
void restartProcess(const QStringList& machineIdPaths) {
    TempHome::restart();
    // Without this the next hwid() could return the identifier kept in memory and the test would
    // say nothing about a restart.
    DeviceIdService::clearCache();
    DeviceIdService::setMachineIdSource(std::make_shared<FileMachineIdSource>(machineIdPaths));
}

QString hwid() { return QCoro::waitFor(DeviceIdService::getHWID()); }

}  // namespace

class DeviceIdTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> home;

private Q_SLOTS:
    void init() { home = std::make_unique<TempHome>(); }
    void cleanup() {
        // The source and the cache are static and would carry over into the next test. They are
        // dropped before the home folder is.
        DeviceIdService::setMachineIdSource(nullptr);
        DeviceIdService::clearCache();
        home.reset();
    }

    void machineIdSources_data() {
        QTest::addColumn<QByteArray>("first");   // content of the first file; "<none>" for no file
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QString>("expected");   // the id used, empty when the seed must stand in
        QTest::newRow("systemd id") << QByteArray(kMachineId.toLatin1() + "\n") << QByteArray("<none>") << kMachineId;
        QTest::newRow("upper-case id is the same machine") << kMachineId.toUpper().toLatin1() << QByteArray("<none>")
                                                           << kMachineId;
        QTest::newRow("d-bus id when systemd's is missing") << QByteArray("<none>") << QByteArray(kMachineId.toLatin1() + "\n")
                                                            << kMachineId;
        QTest::newRow("uninitialized passed over") << QByteArray("uninitialized\n") << QByteArray(kMachineId.toLatin1())
                                                   << kMachineId;
        QTest::newRow("empty file passed over") << QByteArray("\n") << QByteArray(kMachineId.toLatin1()) << kMachineId;
        // Hyphenated and too short for a machine id. The second file is missing as well, so the
        // seed has to stand in.
        QTest::newRow("damaged file passed over") << QByteArray("4f1c2b7e-9a0d") << QByteArray("<none>") << QString();
        QTest::newRow("no file at all") << QByteArray("<none>") << QByteArray("<none>") << QString();
    }
    void machineIdSources() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QString, expected);
        const QString a = home->file("machine-id"), b = home->file("dbus-machine-id");
        if (first != "<none>") writeFile(a, first);
        if (second != "<none>") writeFile(b, second);
        restartProcess({a, b});

        const QString id = hwid();
        QCOMPARE(id.size(), 37);
        QVERIFY(QRegularExpression("^hwid_[0-9a-f]{32}$").match(id).hasMatch());
        // Read after hwid(), so it shows whether making the identifier has stored a seed.
        const auto seed = SettingsStore::instance().getString(DeviceIdService::kSeedKey);
        if (!expected.isEmpty()) {
            QCOMPARE(id, expectedFor(expected));
            QVERIFY2(!seed, "no seed is made while the machine id is readable");
        } else {
            QVERIFY(seed && QRegularExpression("^[0-9a-f]{64}$").match(*seed).hasMatch());
            // The seed goes through the same formula as a machine id; only the material differs.
            QCOMPARE(id, expectedFor(*seed));
        }
        // The machine id itself must not be readable in the identifier, which leaves the device.
        QVERIFY(!id.contains(kMachineId));

        // Kept for the process, and the same after a restart with the same files and settings.
        QCOMPARE(hwid(), id);
        restartProcess({a, b});
        QCOMPARE(hwid(), id);
    }

    void seedIsMadeOnceAndWinsOnlyWithoutMachineId() {
        const QString file = home->file("machine-id");
        restartProcess({file});
        const QString fromSeed = hwid();
        // The machine id, once readable, takes precedence over the stored seed.
        writeFile(file, kMachineId.toLatin1());
        restartProcess({file});
        QCOMPARE(hwid(), expectedFor(kMachineId));
        QFile::remove(file);
        restartProcess({file});
        // The stored seed was left alone while the machine id was in use, so the first identifier
        // comes back when the file is gone.
        QCOMPARE(hwid(), fromSeed);
    }

    void settingsThatCannotBeWrittenGiveANewIdPerProcess() {
        // The settings folder is a plain file: nothing can be stored there, even by root.
        const QString folder = home->file(".config/Sorvane");
        // The folder may already exist from the set-up, and a plain file can take its name only
        // once it is removed.
        QDir(folder).removeRecursively();
        writeFile(folder, "not a folder");
        restartProcess({home->file("absent")});
        // Each call accounts for one message, and an expected message that never comes fails the
        // test. Two failed writes are expected per start.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot write"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot write"));
        const QString first = hwid();
        QCOMPARE(first.size(), 37);
        QVERIFY(!SettingsStore::instance().getString(DeviceIdService::kSeedKey));
        QTest::qWait(5);
        restartProcess({home->file("absent")});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot write"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot write"));
        // No seed could be stored, so the second start had to make another one.
        QVERIFY(hwid() != first);
    }

    // Real separate runs of a program: the same identifier each time, with and without a machine id.
    void stableAcrossRuns() {
        const QString machineId = writeFile(home->file("machine-id"), kMachineId.toLatin1() + "\n");
        // The child inherits the environment and so the temporary home. A child that hangs or
        // fails gives a null string, which the checks below do not accept.
        auto run = [&](const QString& idFile) {
            QProcess child;
            child.setProgram(QCoreApplication::applicationFilePath());
            child.setArguments({"--print-hwid", idFile});
            child.start();
            if (!child.waitForFinished(30000) || child.exitCode() != 0) return QString();
            return QString::fromLatin1(child.readAllStandardOutput()).trimmed();
        };
        const QString withId = run(machineId);
        QCOMPARE(withId, expectedFor(kMachineId));
        QCOMPARE(run(machineId), withId);

        const QString absent = home->file("absent");
        const QString fromSeed = run(absent);
        QVERIFY(QRegularExpression("^hwid_[0-9a-f]{32}$").match(fromSeed).hasMatch());
        QVERIFY(fromSeed != withId);
        // The second child finds the seed that the first one stored; nothing else links the two
        // processes.
        QCOMPARE(run(absent), fromSeed);
    }
};

// Written out in place of the usual test macro because the child mode must be caught before QTest
// reads the arguments.
int main(int argc, char** argv) {
    // Child mode of stableAcrossRuns: print the identifier in the environment inherited from the test.
    if (argc == 3 && qstrcmp(argv[1], "--print-hwid") == 0) {
        QCoreApplication app(argc, argv);
        DeviceIdService::setMachineIdSource(std::make_shared<FileMachineIdSource>(QStringList{QString::fromLocal8Bit(argv[2])}));
        const QString id = QCoro::waitFor(DeviceIdService::getHWID());
        std::fputs(qPrintable(id + QLatin1Char('\n')), stdout);
        // Releases the settings store while the application object still exists.
        SettingsStore::resetInstance();
        return 0;
    }
    QCoreApplication app(argc, argv);
    DeviceIdTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_device_id.moc"
