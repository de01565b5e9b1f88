/*
 * The executable plays two parts: started normally it runs the tests, and started again by
 * initTestCase() with kSilentServiceArg it becomes the Secret Service that stays silent. The
 * private bus comes up first, then the child, whose "ready" line on stdout lets the tests begin;
 * if either fails, m_skip holds the reason and the tests are skipped. The data rows make write,
 * read and remove in turn the first call on a fresh store, then time the calls that follow it.
 */
#include "core/platform/secret_store.h"
#include "private_session_bus.h"
#include "silent_secret_service.h"
#include "temp_home.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>

#include <cstdio>
#include <memory>

using namespace sorvane;

namespace {

using test::kSilentServiceArg;
using test::runSilentService;

// A missing file reads as empty, so the checks that a key is absent also hold when the file is
// gone.
QByteArray fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// A session bus whose Secret Service never answers: every call the store takes ends within the
// keychain's time bound and is served by the private file.
class SecretStoreUnansweredTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_busDir;
    // Members are destroyed in reverse order: the child process goes before the bus, and the bus
    // before its directory.
    test::PrivateSessionBus m_bus;
    QProcess m_service;
    QString m_skip;

    static constexpr qint64 kBoundMs = SecretStore::kKeychainTimeout.count() + 3000;

private Q_SLOTS:
    void initTestCase() {
        m_skip = m_bus.start(m_busDir.path());
        if (!m_skip.isEmpty()) return;
        // Only stderr is forwarded; stdout stays readable here for the ready line.
        m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_service.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kSilentServiceArg)});
        if (!m_service.waitForReadyRead(10000) || !m_service.readLine().startsWith("ready"))
            m_skip = QStringLiteral("the silent Secret Service did not come up");
    }

    void cleanupTestCase() {
        m_service.kill();
        m_service.waitForFinished();
    }

    void firstCallIsBoundedAndTheFileServes_data() {
        QTest::addColumn<QString>("call");
        QTest::newRow("write") << "write";
        QTest::newRow("read") << "read";
        QTest::newRow("remove") << "remove";
    }

    void firstCallIsBoundedAndTheFileServes() {
        QFETCH(QString, call);
        if (!m_skip.isEmpty()) QSKIP(qPrintable(m_skip));
        test::TempHome home;
        const QString file = home.file("secrets.json");
        // Seeded through the File backend, so the keychain is not touched before the timed call
        // and remove has an entry to delete.
        if (call == "remove") {
            SecretStore seed(file, SecretStore::Backend::File);
            QVERIFY(QCoro::waitFor(seed.write("sc_oauth_token", "in-file")));
        }

        SecretStore store(file, SecretStore::Backend::Automatic);
        QElapsedTimer clock;
        clock.start();
        if (call == "write") {
            QVERIFY(QCoro::waitFor(store.write("sc_oauth_token", "in-file")));
            QVERIFY(fileText(file).contains("in-file"));
        } else if (call == "read") {
            QVERIFY(!QCoro::waitFor(store.read("sc_oauth_token")).has_value());
        } else {
            QVERIFY(QCoro::waitFor(store.remove("sc_oauth_token")));
            QVERIFY(!fileText(file).contains("sc_oauth_token"));
        }
        QVERIFY2(clock.elapsed() < kBoundMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(store.usingFileFallback());

        // The keychain is not asked again: the rest of the run goes straight to the file.
        clock.restart();
        QVERIFY(QCoro::waitFor(store.write("ym_token", "second")));
        QCOMPARE(QCoro::waitFor(store.read("ym_token")), std::optional<QString>("second"));
        QVERIFY(!QCoro::waitFor(store.read("absent")).has_value());
        QVERIFY(QCoro::waitFor(store.remove("ym_token")));
        QVERIFY(!fileText(file).contains("ym_token"));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }
};

int main(int argc, char** argv) {
    // Decided before the application object and the tests are created; the child hands its raw
    // arguments on and returns from here.
    if (argc > 1 && qstrcmp(argv[1], kSilentServiceArg) == 0) return runSilentService(argc, argv);
    QCoreApplication app(argc, argv);
    SecretStoreUnansweredTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_secret_store_unanswered.moc"
