#include "core/platform/secret_store.h"
#include "temp_home.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <QCoroTask>

using namespace sorvane;

class SecretStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The test runs without a session bus, so the keychain cannot answer.
    void fallsBackToOwnerOnlyFile() {
        test::TempHome home;
        auto& store = SecretStore::instance();
        QVERIFY(QCoro::waitFor(store.write("soundcloud_token", "secret-value")));
        QVERIFY(store.usingFileFallback());
        const QFileInfo info(store.fallbackFilePath());
        QVERIFY(info.exists());
        QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());

        test::TempHome::restart();
        auto& again = SecretStore::instance();
        QCOMPARE(QCoro::waitFor(again.read("soundcloud_token")), std::optional<QString>("secret-value"));
        QVERIFY(!QCoro::waitFor(again.read("absent")).has_value());
        QVERIFY(QCoro::waitFor(again.remove("soundcloud_token")));
        QVERIFY(!QCoro::waitFor(again.read("soundcloud_token")).has_value());
    }

    void corruptFallbackFileIsKeptAside() {
        test::TempHome home;
        SecretStore store(home.file("secrets.json"), SecretStore::Backend::File);
        {
            QFile f(home.file("secrets.json"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{not json");
        }
        QVERIFY(!QCoro::waitFor(store.read("k")).has_value());
        QVERIFY(QCoro::waitFor(store.write("k", "v")));
        QCOMPARE(QDir(home.path()).entryList({"secrets.json.corrupt-*"}).size(), 1);
    }

    // With a private session bus and an unlocked keyring the secret goes to the keychain, not the file.
    void usesKeychainWhenOneAnswers() {
        const QString dbus = QStandardPaths::findExecutable("dbus-daemon");
        const QString keyring = QStandardPaths::findExecutable("gnome-keyring-daemon");
        if (dbus.isEmpty() || keyring.isEmpty()) QSKIP("dbus-daemon or gnome-keyring-daemon missing");
        test::TempHome home;

        QProcess bus;
        bus.start(dbus, {"--session", "--nofork", "--print-address=1"});
        QVERIFY(bus.waitForStarted());
        QVERIFY(bus.waitForReadyRead(5000));
        const QByteArray address = bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        const QByteArray savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

        QProcess daemon;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(address));
        daemon.setProcessEnvironment(env);
        daemon.start(keyring, {"--foreground", "--unlock", "--components=secrets"});
        QVERIFY(daemon.waitForStarted());
        daemon.write("\n");  // empty password unlocks a new login keyring
        daemon.closeWriteChannel();
        QTest::qWait(1500);

        {
            SecretStore store(home.file("secrets.json"), SecretStore::Backend::Keychain);
            const bool written = QCoro::waitFor(store.write("probe_key", "probe-value"));
            if (!written) {
                daemon.kill();
                bus.kill();
                daemon.waitForFinished();
                bus.waitForFinished();
                qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
                QSKIP("the keyring daemon did not come up on the private bus");
            }
            QCOMPARE(QCoro::waitFor(store.read("probe_key")), std::optional<QString>("probe-value"));
            QVERIFY(!QFileInfo::exists(home.file("secrets.json")));
            QVERIFY(QCoro::waitFor(store.remove("probe_key")));
            QVERIFY(!QCoro::waitFor(store.read("probe_key")).has_value());
        }
        daemon.kill();
        bus.kill();
        daemon.waitForFinished();
        bus.waitForFinished();
        qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
    }
};

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "tst_secret_store.moc"
