/*
 * Checks the launcher entry and icon written under the user's data folder, and the desktop file
 * name given to Qt. The tests that write files set up a temporary home before asking for any path,
 * so the real one stays untouched. The quoting test needs no files, as it looks only at the
 * generated text.
 */
#include "platform/linux/linux_desktop_identity.h"
#include "temp_home.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>

using namespace sorvane::runner;

class DesktopIdentityTest : public QObject {
    Q_OBJECT

    static QByteArray read(const QString& path) {
        // A file that cannot be opened reads as empty, so a check that text is absent proves
        // something only beside one that finds text.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void processIdentity() {
        LinuxDesktopIdentity().applyProcessIdentity();
        // The name carries no ".desktop" suffix. It equals the entry's base name and its
        // StartupWMClass, which lets a desktop match the window to its launcher.
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("com.sorvane.sorvane"));
    }

    void entryWrittenAndOverwritten() {
        sorvane::test::TempHome home;
        LinuxDesktopIdentity identity;
        const QString entry = LinuxDesktopIdentity::desktopEntryPath();
        QVERIFY(entry.startsWith(home.path()));
        QVERIFY(entry.endsWith("/applications/com.sorvane.sorvane.desktop"));

        // An entry left by an older install points elsewhere: it is rewritten for this executable.
        QDir().mkpath(QFileInfo(entry).absolutePath());
        {
            // The inner scope closes the file, so the old text is on disk before the entry is
            // examined.
            QFile stale(entry);
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("[Desktop Entry]\nExec=/old/place/sorvane\n");
        }
        identity.ensureLauncherEntry("/opt/Sorvane Player/sorvane");
        const QByteArray text = read(entry);
        QVERIFY(text.contains("Exec=\"/opt/Sorvane Player/sorvane\"\n"));
        QVERIFY(!text.contains("/old/place"));
        QVERIFY(text.contains("Comment=Sorvane music player\n"));
        QVERIFY(text.contains("Icon=com.sorvane.sorvane\n"));
        QVERIFY(text.contains("StartupWMClass=com.sorvane.sorvane\n"));
        QVERIFY(read(LinuxDesktopIdentity::iconPath()).startsWith("<svg"));

        // A start that finds both files right leaves them alone (no write, no wait for the disk).
        const QDateTime old = QDateTime::currentDateTime().addDays(-3);
        const auto age = [&](const QString& path) {
            QFile f(path);
            // Setting a file time needs an open file, and ReadWrite keeps the content where
            // WriteOnly would truncate it.
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        };
        age(entry);
        age(LinuxDesktopIdentity::iconPath());
        identity.ensureLauncherEntry("/opt/Sorvane Player/sorvane");
        // Whole seconds are compared because a file system may store times more coarsely than
        // QDateTime does. Any rewrite would move the time by three days.
        QCOMPARE(QFileInfo(entry).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
        QCOMPARE(QFileInfo(LinuxDesktopIdentity::iconPath()).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
        // One for another executable is rewritten, its icon still left.
        identity.ensureLauncherEntry("/usr/bin/sorvane");
        QVERIFY(read(entry).contains("Exec=\"/usr/bin/sorvane\"\n"));
        QCOMPARE(QFileInfo(LinuxDesktopIdentity::iconPath()).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    }

    void execQuotingOfSpecialCharacters() {
        const QByteArray text = LinuxDesktopIdentity::desktopEntryText(QStringLiteral("/x/a\"b$c`d\\e%f/sorvane"));
        // Two layers of escaping add up. Quoting puts a backslash before a quote, dollar, backtick
        // or backslash, then the entry's string rules double every backslash. So a quote ends up
        // behind two backslashes and a single backslash becomes four. The percent sign is doubled
        // because a single one starts a field code.
        const QByteArray expected = "Exec=\"/x/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f/sorvane\"";
        QVERIFY2(text.contains(expected), text.constData());
    }

    void unwritableDataFolderIsSilent() {
        sorvane::test::TempHome home;
        const QString data = home.file(".local/share");
        QDir(data).removeRecursively();
        {
            // A plain file in the folder's place makes creating the folders below it fail even for
            // root, whom permission bits would not stop.
            QFile blocker(data);  // a file where the folder should be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        LinuxDesktopIdentity().ensureLauncherEntry("/usr/bin/sorvane");
        QVERIFY(!QFileInfo::exists(LinuxDesktopIdentity::desktopEntryPath()));
    }
};

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    DesktopIdentityTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_desktop_identity.moc"
