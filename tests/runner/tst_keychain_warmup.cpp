// The keychain warm-up the program begins as it starts: on a session bus whose Secret Service never
// answers it lets go as soon as it is told to (the program's end is not held up), and with a real
// keyring it opens the session that the keychain calls of the process then use.
#include "keychain_warmup.h"

#include "core/platform/secret_store.h"
#include "private_session_bus.h"
#include "silent_secret_service.h"
#include "temp_home.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <cstdio>
#include <cstring>
#include <thread>

using namespace sorvane;
using sorvane::runner::KeychainWarmup;

namespace {

using test::kSilentServiceArg;
using test::runSilentService;

}  // namespace

class KeychainWarmupTest : public QObject {
    Q_OBJECT

    // One bus for the whole run: the keychain library's bus connection ends the process when its bus
    // goes away.
    QTemporaryDir m_home;
    test::PrivateSessionBus m_bus;
    QString m_skip;

private Q_SLOTS:
    void initTestCase() { m_skip = m_bus.start(m_home.path()); }

    void nothingWithoutASessionBus() {
        const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        QVERIFY(!KeychainWarmup::start());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }

    void letsGoOfAServiceThatNeverAnswers() {
        if (!m_skip.isEmpty()) QSKIP(qPrintable(m_skip));
        QProcess service;
        service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        service.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kSilentServiceArg)});
        if (!service.waitForReadyRead(10000) || !service.readLine().startsWith("ready"))
            QSKIP("the silent Secret Service did not come up");
        auto warmup = KeychainWarmup::start();
        QVERIFY(warmup);
        // Well into its call to the service, which the bus's own time-out would end after 25 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        QElapsedTimer clock;
        clock.start();
        warmup.reset();
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        service.kill();
        service.waitForFinished();
    }

    void opensTheSessionTheStoreThenUses() {
        if (!m_skip.isEmpty()) QSKIP(qPrintable(m_skip));
        const QString daemon = QStandardPaths::findExecutable("gnome-keyring-daemon");
        if (daemon.isEmpty()) QSKIP("gnome-keyring-daemon missing");
        QProcess keyring;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_DATA_HOME", m_home.path() + "/.local/share");
        keyring.setProcessEnvironment(env);
        keyring.start(daemon, {"--foreground", "--unlock", "--components=secrets"});
        QVERIFY(keyring.waitForStarted());
        keyring.write("\n");  // the empty password of the new login keyring
        keyring.closeWriteChannel();
        QTest::qWait(1500);

        auto warmup = KeychainWarmup::start();
        QVERIFY(warmup);
        QVERIFY(warmup->wait());
        // The store's calls, on this thread, go through the session the warm-up opened on its own.
        test::TempHome home;
        SecretStore store(home.file("secrets.json"), SecretStore::Backend::Keychain);
        QVERIFY(QCoro::waitFor(store.write("warm_key", "warm-value")));
        QCOMPARE(QCoro::waitFor(store.read("warm_key")), std::optional<QString>("warm-value"));
        QVERIFY(QCoro::waitFor(store.remove("warm_key")));
        QVERIFY(!QCoro::waitFor(store.read("warm_key")).has_value());
        warmup.reset();
        keyring.kill();
        keyring.waitForFinished();
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kSilentServiceArg) == 0) return runSilentService(argc, argv);
    QCoreApplication app(argc, argv);
    KeychainWarmupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keychain_warmup.moc"
