/*
 * Checks that atomic file writes either replace a file completely or leave the old one untouched
 * and report the failure. The full-disk test needs a file system it can fill, so the program
 * starts itself again under unshare, on a tiny tmpfs visible only to that child. The child runs
 * fullDiskProbe and prints key=value lines, which the parent parses and compares. The remaining
 * test writes to an ordinary temporary directory.
 */
#include "core/platform/json_file.h"
#include "core/platform/secret_store.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace sorvane;

namespace {

// Fills the file system under `dir` until not one more byte fits.
void fillUp(const QString& dir) {
    const int fd = ::open(QFile::encodeName(dir + "/filler").constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    const QByteArray block(4096, 'f');
    // Whole blocks go first for speed, and a short or failed write ends the loop. The single bytes
    // that follow use up what was too small for a block.
    while (::write(fd, block.constData(), block.size()) == block.size()) {}
    while (::write(fd, "f", 1) == 1) {}
    ::close(fd);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // The marker keeps a file that cannot be opened distinct from an empty one, so a lost file
    // does not compare equal to its old content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Runs inside a private mount namespace on a tiny tmpfs mounted at `dir`: writes a good file, fills
// the disk, writes again, and prints what it saw as "key=value" lines for the parent to check.
int fullDiskProbe(const QString& dir, const QString& kind, int size) {
    const QString path = dir + "/store.json";
    QJsonObject before{{"language", "ru"}, {"likes", "1,2,3"}};
    QJsonObject after{{"language", "en"}, {"payload", QString(size, QLatin1Char('x'))}};
    // The starting values are those of a failed check: a kind that matches no branch prints
    // initial=0 and result=1, and the parent rejects both.
    bool initial = false;
    bool result = true;
    QByteArray expected;
    if (kind == "json") {
        initial = writeJsonFile(path, QJsonDocument(before));
        expected = readAll(path);
        fillUp(dir);
        result = writeJsonFile(path, QJsonDocument(after));
    } else if (kind == "owner-only") {
        initial = writeFileAtomically(path, QJsonDocument(before).toJson(), true);
        // The content is read back before the disk fills up, as the reference for the later
        // comparison.
        expected = readAll(path);
        fillUp(dir);
        result = writeFileAtomically(path, QJsonDocument(after).toJson(), true);
    } else if (kind == "secrets") {
        SecretStore first(path, SecretStore::Backend::File);
        initial = QCoro::waitFor(first.write("token", "old-secret"));
        expected = readAll(path);
        fillUp(dir);
        result = QCoro::waitFor(first.write("token", QString(size, QLatin1Char('s'))));
        // A second store has to load the file afresh, so it shows what is on disk and not what the
        // first store holds in memory.
        SecretStore again(path, SecretStore::Backend::File);
        std::printf("reread=%s\n", qPrintable(QCoro::waitFor(again.read("token")).value_or("<none>")));
    }
    const bool intact = readAll(path) == expected;
    // Hidden files are listed too, since a temporary file left behind may have a name that starts
    // with a dot.
    QStringList leftovers = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    leftovers.removeAll("store.json");
    leftovers.removeAll("filler");
    std::printf("initial=%d\nresult=%d\nintact=%d\nleftovers=%s\n", initial, result, intact,
                qPrintable(leftovers.join(',')));
    std::fflush(stdout);
    return 0;
}

}  // namespace

class JsonFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fullDiskKeepsTheOldFileAndReportsFailure_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("size");
        // The sizes lie on both sides of the file buffer. A payload that fits in it may seem
        // written and fail only when flushed, while a larger one can already fail during the
        // write; both must be reported.
        QTest::newRow("settings-sized, 100 B") << "json" << 100;
        QTest::newRow("under the 16 KB buffer, 8 KB") << "json" << 8000;
        QTest::newRow("over the buffer, 40 KB") << "json" << 40000;
        QTest::newRow("owner-only, 2 KB") << "owner-only" << 2000;
        QTest::newRow("secrets file, 300 B token") << "secrets" << 300;
    }
    void fullDiskKeepsTheOldFileAndReportsFailure() {
        QFETCH(QString, kind);
        QFETCH(int, size);
        if (::geteuid() != 0) QSKIP("a private tmpfs needs root (unshare -m, mount)");
        const QString unshare = QStandardPaths::findExecutable("unshare");
        if (unshare.isEmpty()) QSKIP("unshare(1) is not installed");
        QTemporaryDir mountPoint;
        QVERIFY(mountPoint.isValid());

        // The tmpfs exists only in the child's namespace; the child reports what it saw.
        QProcess child;
        // After the script, sh takes the program path as $0 and the mount point, kind and size as
        // $1 to $3. With exec the probe replaces the shell, so its exit code reaches the parent,
        // and 77 is left to mean that the mount failed. Private propagation keeps the mount out of
        // the parent's namespace.
        child.start(unshare, {"-m", "--propagation", "private", "sh", "-c",
                              "mount -t tmpfs -o size=64k,mode=0700 sorvane-full-disk \"$1\" || exit 77; "
                              "exec \"$0\" --full-disk-probe \"$1\" \"$2\" \"$3\"",
                              QCoreApplication::applicationFilePath(), mountPoint.path(), kind,
                              QString::number(size)});
        QVERIFY(child.waitForFinished(60000));
        if (child.exitCode() == 77)
            QSKIP(qPrintable("cannot mount a private tmpfs here: " + child.readAllStandardError()));
        QCOMPARE(child.exitCode(), 0);
        QHash<QString, QString> seen;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const int eq = line.indexOf('=');
            // The split is at the first equals sign, so a value may contain more of them; lines
            // without a key are skipped.
            if (eq > 0) seen.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        QCOMPARE(seen.value("initial"), QStringLiteral("1"));
        QCOMPARE(seen.value("result"), QStringLiteral("0"));  // the failure is reported
        QCOMPARE(seen.value("intact"), QStringLiteral("1"));  // and the old file stays as it was
        QCOMPARE(seen.value("leftovers"), QString());
        if (kind == "secrets") QCOMPARE(seen.value("reread"), QStringLiteral("old-secret"));
        QVERIFY(QDir(mountPoint.path()).isEmpty());  // nothing leaked out of the namespace
    }

    void writesReplaceAndLeaveNoTemporaries() {
        QTemporaryDir dir;
        const QString path = dir.filePath("nested/store.json");
        // The directory "nested" does not exist yet, so the writer has to create it.
        QVERIFY(writeJsonFile(path, QJsonDocument(QJsonObject{{"a", 1}})));
        QVERIFY(writeFileAtomically(path, "{\"a\":2}", true));
        QCOMPARE(readAll(path), QByteArray("{\"a\":2}"));
        // The first write did not ask for owner-only access, so this shows that replacing the file
        // also narrows its permissions.
        QVERIFY(!(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        QCOMPARE(QDir(dir.filePath("nested")).entryList(QDir::Files | QDir::Hidden), QStringList{"store.json"});
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The probe has to branch off before Qt Test sees the arguments, as it would reject the
    // unknown option. The count is 5: the program, the flag and three values.
    if (argc == 5 && qstrcmp(argv[1], "--full-disk-probe") == 0)
        return fullDiskProbe(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    JsonFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_json_file.moc"
