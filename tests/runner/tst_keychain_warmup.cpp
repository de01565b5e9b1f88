// The keychain warm-up the program begins as it starts: on a session bus whose Secret Service never
// answers it lets go as soon as it is told to (the program's end is not held up); with a real keyring
// that holds nothing of the program it loads nothing, and with one that does it opens the session that
// the keychain calls of the process then use.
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

#include <dlfcn.h>

using namespace sorvane;
using sorvane::runner::KeychainWarmup;

namespace {

using test::kSilentServiceArg;
using test::runSilentService;

constexpr const char* kStoreEntryArg = "--store-entry";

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

    // Nothing of this program in the keychain: neither the warm-up nor the store's reads and removals
    // load the keychain library, and the reads still answer "none".
    void leavesTheKeychainLibraryUnloadedWhileNothingIsStored() {
        if (!startKeyring()) QSKIP(qPrintable(m_skip.isEmpty() ? m_keyringSkip : m_skip));
        auto warmup = KeychainWarmup::start();
        QVERIFY(warmup);
        QVERIFY(!warmup->wait());
        QVERIFY(!secretLibraryLoaded());
        test::TempHome home;
        SecretStore store(home.file("secrets.json"), SecretStore::Backend::Keychain);
        QCOMPARE(QCoro::waitFor(store.read("sc_oauth_token")), std::optional<QString>());
        QVERIFY(QCoro::waitFor(store.remove("sc_oauth_token")));
        QVERIFY(!secretLibraryLoaded());
        QVERIFY(!store.usingFileFallback());
    }

    // An entry stored (by another process, as by an earlier run): the warm-up opens the session that
    // the store's calls, on this thread, then use.
    void opensTheSessionTheStoreThenUses() {
        if (!startKeyring()) QSKIP(qPrintable(m_skip.isEmpty() ? m_keyringSkip : m_skip));
        QCOMPARE(QProcess::execute(QCoreApplication::applicationFilePath(),
                                   {QString::fromLatin1(kStoreEntryArg), m_home.path() + "/child.json"}),
                 0);
        auto warmup = KeychainWarmup::start();
        QVERIFY(warmup);
        QVERIFY(warmup->wait());
        test::TempHome home;
        SecretStore store(home.file("secrets.json"), SecretStore::Backend::Keychain);
        QCOMPARE(QCoro::waitFor(store.read("warm_key")), std::optional<QString>("warm-value"));
        QVERIFY(QCoro::waitFor(store.remove("warm_key")));
        QVERIFY(!QCoro::waitFor(store.read("warm_key")).has_value());
        warmup.reset();
    }

    void cleanupTestCase() {
        if (m_keyring.state() == QProcess::NotRunning) return;
        m_keyring.kill();
        m_keyring.waitForFinished();
    }

private:
    QProcess m_keyring;
    QString m_keyringSkip;

    static bool secretLibraryLoaded() {
        void* library = ::dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (library) ::dlclose(library);
        return library != nullptr;
    }

    // One gnome-keyring for the tests that need it, started at the first.
    bool startKeyring() {
        if (!m_skip.isEmpty() || !m_keyringSkip.isEmpty()) return false;
        if (m_keyring.state() != QProcess::NotRunning) return true;
        const QString daemon = QStandardPaths::findExecutable("gnome-keyring-daemon");
        if (daemon.isEmpty()) {
            m_keyringSkip = QStringLiteral("gnome-keyring-daemon missing");
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_DATA_HOME", m_home.path() + "/.local/share");
        m_keyring.setProcessEnvironment(env);
        m_keyring.start(daemon, {"--foreground", "--unlock", "--components=secrets"});
        if (!m_keyring.waitForStarted()) {
            m_keyringSkip = QStringLiteral("gnome-keyring-daemon did not start");
            return false;
        }
        m_keyring.write("\n");  // the empty password of the new login keyring
        m_keyring.closeWriteChannel();
        QTest::qWait(1500);
        return true;
    }
};

// The child that stores the entry: the keychain library is loaded there, not in the test.
int storeEntry(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SecretStore store(QString::fromLocal8Bit(argv[2]), SecretStore::Backend::Keychain);
    return QCoro::waitFor(store.write("warm_key", "warm-value")) ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kSilentServiceArg) == 0) return runSilentService(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], kStoreEntryArg) == 0) return storeEntry(argc, argv);
    QCoreApplication app(argc, argv);
    KeychainWarmupTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keychain_warmup.moc"
