#include "core/platform/secret_store.h"
#include "private_session_bus.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <QCoroTask>

using namespace sorvane;

namespace {

// A gnome-keyring that joins the private session bus later. The keychain library keeps its session
// with the first daemon it reached, so a daemon once reached stays.
class PrivateKeyring {
public:
    explicit PrivateKeyring(const QString& home) : m_home(home) {}
    ~PrivateKeyring() { stopKeyring(); }

    // Empty with the reason when the daemons are missing or do not come up.
    QString start() {
        if (QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty())
            return QStringLiteral("gnome-keyring-daemon missing");
        return m_bus.start(m_home);
    }

    bool keyringRunning() const { return m_keyring.state() != QProcess::NotRunning; }

    bool startKeyring() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(m_bus.address()));
        env.insert("HOME", m_home);
        env.insert("XDG_DATA_HOME", m_home + "/.local/share");
        m_keyring.setProcessEnvironment(env);
        m_keyring.start(QStandardPaths::findExecutable("gnome-keyring-daemon"),
                        {"--foreground", "--unlock", "--components=secrets"});
        if (!m_keyring.waitForStarted()) return false;
        m_keyring.write("\n");  // the empty password of the new login keyring
        m_keyring.closeWriteChannel();
        QTest::qWait(1500);
        SecretStore probe(m_home + "/probe.json", SecretStore::Backend::Keychain);
        return QCoro::waitFor(probe.write("probe_key", "probe-value")) &&
               QCoro::waitFor(probe.remove("probe_key"));
    }

    void stopKeyring() {
        if (m_keyring.state() == QProcess::NotRunning) return;
        m_keyring.kill();
        m_keyring.waitForFinished();
        QTest::qWait(300);
    }

private:
    QString m_home;
    test::PrivateSessionBus m_bus;
    QProcess m_keyring;
};

}  // namespace

class SecretStoreTest : public QObject {
    Q_OBJECT

    // One bus for the whole run: the keychain library's bus connection ends the process when its bus
    // goes away.
    QTemporaryDir m_keyringHome;
    std::unique_ptr<PrivateKeyring> m_keyring;
    QString m_keyringSkip;

    // The bus, and the keyring on it when `withKeyring`; null (and m_keyringSkip says why) when they
    // cannot be had.
    PrivateKeyring* session(bool withKeyring) {
        if (!m_keyring && m_keyringSkip.isEmpty()) {
            m_keyring = std::make_unique<PrivateKeyring>(m_keyringHome.path());
            m_keyringSkip = m_keyring->start();
        }
        if (m_keyringSkip.isEmpty() && withKeyring && !m_keyring->keyringRunning() && !m_keyring->startKeyring())
            m_keyringSkip = QStringLiteral("the keyring daemon did not come up on the private bus");
        return m_keyringSkip.isEmpty() ? m_keyring.get() : nullptr;
    }

private Q_SLOTS:
    void cleanupTestCase() { m_keyring.reset(); }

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

    // No keychain answers the first write, one does at the next start: the token in the file is still
    // found, a write that reaches the keychain takes the file's copy away, and signing out clears both.
    void oneRuleAcrossKeychainAndFile() {
        test::TempHome home;
        if (!session(false)) QSKIP(qPrintable(m_keyringSkip));
        const QString file = home.file("secrets.json");
        {
            SecretStore store(file, SecretStore::Backend::Automatic);
            QVERIFY(QCoro::waitFor(store.write("sc_oauth_token", "token-in-file")));
            QVERIFY(store.usingFileFallback());
        }
        if (!session(true)) QSKIP(qPrintable(m_keyringSkip));
        {
            SecretStore store(file, SecretStore::Backend::Automatic);
            QCOMPARE(QCoro::waitFor(store.read("sc_oauth_token")), std::optional<QString>("token-in-file"));
            QVERIFY(!store.usingFileFallback());
            QVERIFY(QCoro::waitFor(store.write("sc_oauth_token", "token-in-keychain")));
        }
        const auto fileText = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QVERIFY(!fileText().contains("token-in-file"));
        {
            SecretStore store(file, SecretStore::Backend::Automatic);
            QCOMPARE(QCoro::waitFor(store.read("sc_oauth_token")), std::optional<QString>("token-in-keychain"));
            QVERIFY(QCoro::waitFor(store.write("ym_token", "second")));
            QVERIFY(QCoro::waitFor(store.remove("sc_oauth_token")));
            QVERIFY(QCoro::waitFor(store.remove("ym_token")));
        }
        SecretStore store(file, SecretStore::Backend::Automatic);
        QVERIFY(!QCoro::waitFor(store.read("sc_oauth_token")).has_value());
        QVERIFY(!QCoro::waitFor(store.read("ym_token")).has_value());
        QVERIFY(!fileText().contains("token"));
    }

    // With an unlocked keyring the secret goes to the keychain, not the file.
    void usesKeychainWhenOneAnswers() {
        test::TempHome home;
        if (!session(true)) QSKIP(qPrintable(m_keyringSkip));
        SecretStore store(home.file("secrets.json"), SecretStore::Backend::Keychain);
        QVERIFY(QCoro::waitFor(store.write("probe_key", "probe-value")));
        QCOMPARE(QCoro::waitFor(store.read("probe_key")), std::optional<QString>("probe-value"));
        QVERIFY(!QFileInfo::exists(home.file("secrets.json")));
        QVERIFY(QCoro::waitFor(store.remove("probe_key")));
        QVERIFY(!QCoro::waitFor(store.read("probe_key")).has_value());
    }

    // A file of the wrong shape is set aside whole; members of other types are written back untouched.
    void wrongShapedFileIsMovedAside() {
        test::TempHome home;
        const QString path = home.file("secrets.json");
        const auto writeRaw = [&](const QByteArray& bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        writeRaw(R"(["sc_oauth_token","kept"])");
        {
            SecretStore store(path, SecretStore::Backend::File);
            QVERIFY(!QCoro::waitFor(store.read("sc_oauth_token")).has_value());
            QVERIFY(QCoro::waitFor(store.write("k", "v")));
        }
        const QStringList aside = QDir(home.path()).entryList({"secrets.json.corrupt-*"});
        QCOMPARE(aside.size(), 1);
        QFile kept(home.file(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray(R"(["sc_oauth_token","kept"])"));

        writeRaw(R"({"future":{"nested":1},"a":"1"})");
        SecretStore store(path, SecretStore::Backend::File);
        QVERIFY(QCoro::waitFor(store.write("b", "2")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject written = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(written.value("future").toObject().value("nested").toInt(), 1);
        QCOMPARE(written.value("a").toString(), QStringLiteral("1"));
        QCOMPARE(written.value("b").toString(), QStringLiteral("2"));
    }
};

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "tst_secret_store.moc"
