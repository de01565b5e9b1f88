/*
 * Checks LocalLibraryManager end to end: real audio files are written into a temporary home, the
 * manager singleton imports them, and the results are compared with its summary, its track list,
 * its change signal and the library file on disk. The manager's calls are coroutines, so a test
 * blocks on them with QCoro::waitFor, which keeps the event loop running. A test must await init()
 * before it imports, and a restart in the middle of a test stands for closing and reopening the
 * program: what is found afterwards came from disk. Expected log messages are registered ahead of
 * the call that logs them, since QtTest fails a test whose registered message does not arrive.
 */
#include "core/storage/local_library_manager.h"

#include "audio_fixtures.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/wavfile.h>

#include <fcntl.h>
#include <unistd.h>

using namespace sorvane;

namespace {

// Callers fetch instance() again afterwards and await init() on it. A reference taken before the
// restart belongs to the previous manager.
void restartLibrary()
{
    test::TempHome::restart();
    LocalLibraryManager::resetInstance();
}

// The third value is the length in seconds, kept short so that writing dozens of files stays
// quick. tagsAndCoversAreRead relies on it: 0.2 s has to come back as a duration of about 200 ms.
const test::ToneSpec kShort{44100, 1, 0.2, 440.0};

// Adds a front cover to a WAV file that already exists, so it has to run after writeTaggedWav.
// Returns false when TagLib cannot parse the file or cannot write it back.
bool writeCoverIntoWav(const QString& path, const QByteArray& jpeg)
{
    TagLib::RIFF::WAV::File file(QFile::encodeName(path).constData());
    if (!file.isValid())
        return false;
    // Allocated with new and not deleted here, because addFrame() hands ownership to the tag,
    // which frees the frame together with the file object. Deleting it as well would free it
    // twice.
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setMimeType("image/jpeg");
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    // The length is passed explicitly so that picture data containing zero bytes is taken whole.
    frame->setPicture(TagLib::ByteVector(jpeg.constData(), static_cast<unsigned>(jpeg.size())));
    file.ID3v2Tag()->addFrame(frame);
    return file.save();
}

}  // namespace

// QtTest runs the private slots as tests, with init() and cleanup() around each test function and
// each of its data rows, so no row sees files or library entries of another. A slot ending in
// _data supplies the rows for the slot of the same name.
class TestLocalLibrary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The temporary home has to exist before the manager is reset and used again, because the
        // paths the manager works with are expected to lie inside it.
        m_home = std::make_unique<test::TempHome>();
        restartLibrary();
        // This is just a path. The folder appears when a test writes its first file into it.
        m_music = m_home->file("Music");
    }
    void cleanup()
    {
        // The manager is reset while its home still exists, and the home is dropped afterwards. In
        // the other order the manager could still be working with files that are already gone.
        restartLibrary();
        m_home.reset();
    }

    void importSummary_data();
    void importSummary();
    void tagsAndCoversAreRead();
    void libraryFileSurvivesRestart();
    void corruptLibraryFileIsMovedAside();
    void linksAreNotFollowed();
    void unreadableFolderIsSkippedAndCounted();
    void hostileFilesAreSkippedAndCounted();
    void cancelledImportAddsNothing();
    void saveFailureIsReported();
    void libraryFileOfAnotherShapeIsKept_data();
    void libraryFileOfAnotherShapeIsKept();
    void removeAndRefresh();
    void rescanFindsNewFilesAndKeepsRemovedOut();
    void folderScanWithoutSubfolders();

private:
    // Returns the path of the music folder, or an empty string when one of the files could not be
    // written. Callers check for that first, so a setup problem is not mistaken for a wrong import
    // count.
    QString makeTree();

    std::unique_ptr<test::TempHome> m_home;
    QString m_music;
};

// Music/a.flac, Music/Sub/b.wav, Music/Sub/Deep/c.FLAC, Music/Sub/broken.flac (not audio),
// Music/notes.txt and Music/cover.jpg (not collected).
QString TestLocalLibrary::makeTree()
{
    const QDir root(m_music);
    // The chain stops at the first failed write. The tree yields three importable files and one
    // failure. The upper-case suffix of c.FLAC is deliberate in its effect: a count of three is
    // reached only if suffixes are matched without regard to case.
    const bool ok = test::writeFlac(root.filePath("a.flac"), kShort, {"Песня А", "Исполнитель", "Альбом", "Рок"})
        && test::writeTaggedWav(root.filePath("Sub/b.wav"), kShort, {"Song B", "Band", "", ""})
        && test::writeFlac(root.filePath("Sub/Deep/c.FLAC"), kShort, {})
        && test::writeBytes(root.filePath("Sub/broken.flac"), "this is not audio at all")
        && test::writeBytes(root.filePath("notes.txt"), "hello")
        && test::writeBytes(root.filePath("cover.jpg"), "jpeg");
    return ok ? m_music : QString();
}

void TestLocalLibrary::importSummary_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("present");
    QTest::addColumn<int>("failed");
    // a.flac, b.wav and c.FLAC make 3 added, and broken.flac makes 1 failed. The text and image
    // files appear in none of the counts, because a folder scan passes over them.
    QTest::newRow("folder tree with an unreadable file") << "tree" << 3 << 0 << 1;
    // The broken file is not remembered from the first pass: it is tried again and counts as a
    // failure again.
    QTest::newRow("same tree again") << "tree twice" << 0 << 3 << 1;
    QTest::newRow("missing folder") << "missing" << 0 << 0 << 1;
    QTest::newRow("folder without audio") << "empty" << 0 << 0 << 0;
    // Of the five paths, a.flac is added, its second spelling with "/./" is already present, and
    // notes.txt, cover.jpg and gone.mp3 fail. Unlike in a folder scan, an unsupported file that
    // was named explicitly does count as failed.
    QTest::newRow("files: unsupported, duplicate, missing") << "files" << 1 << 1 << 3;
}

void TestLocalLibrary::importSummary()
{
    QFETCH(QString, scenario);
    QFETCH(int, added);
    QFETCH(int, present);
    QFETCH(int, failed);
    QVERIFY(!makeTree().isEmpty());
    auto& library = LocalLibraryManager::instance();
    QCoro::waitFor(library.init());
    // Created after init(), so a signal sent while loading is not counted with the import.
    QSignalSpy changed(&library, &LocalLibraryManager::changed);

    LocalImportSummary summary;
    if (scenario == "tree") {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[LocalLibraryManager\\] Failed to import \".*broken\\.flac\": "));
        summary = QCoro::waitFor(library.addFolder(m_music));
    } else if (scenario == "tree twice") {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Failed to import"));
        QCoro::waitFor(library.addFolder(m_music));
        // Forgets the signal of the first import, so that the final check sees what the second one
        // did.
        changed.clear();
        // A registration covers a single message, and the second scan logs the broken file once
        // more.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Failed to import"));
        // The trailing slash spells the same folder differently. The files must still be
        // recognised as present: 0 added, 3 already there.
        summary = QCoro::waitFor(library.addFolder(m_music + "/"));
    } else if (scenario == "missing") {
        summary = QCoro::waitFor(library.addFolder(m_music + "/nope"));
    } else if (scenario == "empty") {
        QDir().mkpath(m_home->file("Empty/Inner"));
        test::writeBytes(m_home->file("Empty/Inner/readme.md"), "x");
        summary = QCoro::waitFor(library.addFolder(m_home->file("Empty")));
    } else {
        const QString a = QDir(m_music).filePath("a.flac");
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Failed to import \".*gone\\.mp3\": file not found"));
        summary = QCoro::waitFor(library.addFiles(
            {a, m_music + "/./a.flac", m_music + "/notes.txt", m_music + "/cover.jpg", m_music + "/gone.mp3"}));
    }
    QCOMPARE(summary.added, added);
    QCOMPARE(summary.alreadyPresent, present);
    QCOMPARE(summary.failed, failed);
    // Listeners hear of an import only when it added something.
    QCOMPARE(changed.count(), added > 0 ? 1 : 0);
}

void TestLocalLibrary::tagsAndCoversAreRead()
{
    const QString wav = m_home->file("Music/covered.wav");
    QVERIFY(test::writeTaggedWav(wav, kShort, {"Covered", "Painter", "Gallery", ""}));
    // The first four bytes are given with their length, then 200 filler bytes follow, 204 in
    // total. This is no decodable image, so the later comparison shows that the cover is stored as
    // found and not decoded or re-encoded.
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(200, 'j');
    QVERIFY(writeCoverIntoWav(wav, jpeg));
    QVERIFY(test::writeFlac(m_home->file("Music/untitled.flac"), kShort, {}));

    auto& library = LocalLibraryManager::instance();
    QCoro::waitFor(library.init());
    const LocalImportSummary summary = QCoro::waitFor(library.addFolder(m_home->file("Music")));
    QCOMPARE(summary.added, 2);
    // Looked up by title, so the test does not depend on the order in which the folder was read.
    QHash<QString, Track> byTitle;
    for (const Track& track : library.tracks())
        byTitle.insert(track.title, track);

    // value() returns a default Track when the title is absent, so a missing import shows up as a
    // failed comparison below.
    const Track covered = byTitle.value("Covered");
    QCOMPARE(covered.source, TrackSource::local);
    // A local track is identified by its normalized path, and its id is derived from that path.
    // Two spellings of one path therefore lead to the same track.
    QCOMPARE(covered.sourceId, LocalLibraryManager::normalizePath(wav));
    QCOMPARE(covered.id, Track::localId(covered.sourceId));
    QCOMPARE(covered.artist, QStringLiteral("Painter"));
    QCOMPARE(covered.album, QStringLiteral("Gallery"));
    // Durations are in milliseconds. The tone lasts 0.2 s, so 195 to 205 passes, which leaves room
    // for rounding by the tag reader.
    QVERIFY(qAbs(covered.duration - 200) <= 5);
    const QString coverPath = covered.extra.value("localArtworkPath").toString();
    // The embedded picture is extracted into the manager's own covers folder and the track records
    // where, so showing it does not require opening the audio file again.
    QVERIFY(coverPath.startsWith(library.coversPath()));
    QFile coverFile(coverPath);
    QVERIFY(coverFile.open(QIODevice::ReadOnly));
    QCOMPARE(coverFile.readAll(), jpeg);
    QCOMPARE(covered.highResArtworkUrl(), QUrl::fromLocalFile(coverPath).toString());

    QVERIFY(byTitle.contains("untitled"));  // no title tag: the file name
    // Without a cover the key is absent altogether, so a reader can test for its presence instead
    // of for an empty path.
    QVERIFY(!byTitle.value("untitled").extra.contains("localArtworkPath"));
}

void TestLocalLibrary::libraryFileSurvivesRestart()
{
    QVERIFY(!makeTree().isEmpty());
    auto& library = LocalLibraryManager::instance();
    QCoro::waitFor(library.init());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Failed to import"));
    QCoro::waitFor(library.addFolder(m_music));
    // A copy, not a reference, because it must outlive the restart below to be compared with what
    // was loaded.
    const QList<Track> before = library.tracks();
    QCOMPARE(before.size(), 3);

    restartLibrary();
    auto& reloaded = LocalLibraryManager::instance();
    // A new manager holds nothing until init() has read the library file, which also proves that
    // the three tracks found next came from disk.
    QCOMPARE(reloaded.count(), 0);
    QCoro::waitFor(reloaded.init());
    QCOMPARE(reloaded.count(), 3);
    // Compared index by index, so the order of the tracks has to survive as well as their
    // contents.
    for (int i = 0; i < before.size(); ++i) {
        QCOMPARE(reloaded.tracks().at(i).id, before.at(i).id);
        QCOMPARE(reloaded.tracks().at(i).title, before.at(i).title);
        QCOMPARE(reloaded.tracks().at(i).duration, before.at(i).duration);
    }
    // Paths are normalized before the lookup: "Sub/../a.flac" is the imported a.flac.
    QVERIFY(reloaded.isImported(m_music + "/Sub/../a.flac"));
    QVERIFY(!reloaded.isImported(m_music + "/notes.txt"));
}

void TestLocalLibrary::corruptLibraryFileIsMovedAside()
{
    auto& first = LocalLibraryManager::instance();
    QCoro::waitFor(first.init());
    const QString file = first.libraryFilePath();
    // JSON that breaks off in the middle of an entry, written over whatever the first manager left
    // there. The restart that follows is needed for init() to read it.
    QVERIFY(test::writeBytes(file, "{\"version\":1,\"tracks\":[{\"id\""));
    restartLibrary();

    auto& library = LocalLibraryManager::instance();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[LocalLibraryManager\\] Failed to init: "));
    QCoro::waitFor(library.init());
    QCOMPARE(library.count(), 0);
    // The part after the dash is left open by the pattern. Exactly one match is expected: the
    // damaged file is renamed once and not thrown away.
    const QStringList aside = QDir(QFileInfo(file).path()).entryList({"library.json.corrupt-*"});
    QCOMPARE(aside.size(), 1);
    QFile kept(QFileInfo(file).path() + "/" + aside.first());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.readAll().startsWith("{\"version\":1,\"tracks\":[{\"id\""));
}

void TestLocalLibrary::linksAreNotFollowed()
{
    QVERIFY(test::writeFlac(m_home->file("Elsewhere/x.flac"), kShort, {"X", "Y", "", ""}));
    QVERIFY(test::writeFlac(m_home->file("Music/own.flac"), kShort, {"Own", "Y", "", ""}));
    // One link leads to a folder and one to a file, both with the audio outside Music. Following
    // either would bring in x.flac and raise the count above 1.
    QVERIFY(QFile::link(m_home->file("Elsewhere"), m_home->file("Music/linked")));
    QVERIFY(QFile::link(m_home->file("Elsewhere/x.flac"), m_home->file("Music/link.flac")));
    auto& library = LocalLibraryManager::instance();
    QCoro::waitFor(library.init());
    const LocalImportSummary summary = QCoro::waitFor(library.addFolder(m_home->file("Music")));
    QCOMPARE(summary.added, 1);
    QCOMPARE(library.tracks().first().title, QStringLiteral("Own"));
}

// The superuser reads every folder: the check runs again as a child without that right.
void TestLocalLibrary::unreadableFolderIsSkippedAndCounted()
{
    // The environment variable marks the child process. Without it, a child that still runs as
    // user 0 would start another child, and so on.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("SORVANE_TEST_WITHOUT_DAC")) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("permissions do not bind the superuser, and setpriv(1) is missing");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SORVANE_TEST_WITHOUT_DAC", "1");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Taking the two capabilities out of the bounding set means the program started by setpriv
        // does not regain them, so folder permissions bind it although it is still user 0. The
        // last argument makes the child run this one test function.
        child.start(setpriv, {"--bounding-set=-dac_override,-dac_read_search", "--", QCoreApplication::applicationFilePath(),
                              "unreadableFolderIsSkippedAndCounted"});
        QVERIFY(child.waitForFinished(60000));
        // A QtTest program exits with the number of failed tests, so 0 means the child passed. Its
        // output is merged and shown otherwise, since the failure happened over there.
        QVERIFY2(child.exitCode() == 0, child.readAll().constData());
        return;
    }
    QVERIFY(test::writeFlac(m_home->file("Music/a.flac"), kShort, {"A", "B", "", ""}));
    QVERIFY(test::writeFlac(m_home->file("Music/Locked/z.flac"), kShort, {"Z", "B", "", ""}));
    QVERIFY(test::writeFlac(m_home->file("Music/Later/y.flac"), kShort, {"Y", "B", "", ""}));
    // Write permission alone does not allow the folder to be listed, which is what the scan runs
    // into.
    QFile::setPermissions(m_home->file("Music/Locked"), QFileDevice::WriteOwner);
    auto& library = LocalLibraryManager::instance();
    QCoro::waitFor(library.init());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[LocalLibraryManager\\] Error scanning folder \".*\": "
                                                        "permission denied: .*Locked$"));
    const LocalImportSummary summary = QCoro::waitFor(library.addFolder(m_home->file("Music")));
    // Restored before the comparisons, because QCOMPARE leaves the function on failure and the
    // temporary home could then not be emptied.
    QFile::setPermissions(m_home->file("Music/Locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(summary.added, 2);  // the folders after the locked one too
    QCOMPARE(summary.failed, 1);
}

namespace {

// Global because a Qt message handler is a plain function and has no object to store its messages
// in. A test clears it before installing the handler.
QStringList g_messages;
void collectMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages.append(message);
}

// The seed fixes the sequence, so the same bytes are produced on each run and a failure can be
// repeated. The buffer may start uninitialized because the loop overwrites every byte.
QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = static_cast<char>(random.bounded(256));
    return bytes;
}

}  // namespace

// Empty, random, huge and badly named files: each is skipped and counted, none holds up the import,
// and no name can forge a log line.
void TestLocalLibrary::hostileFilesAreSkippedAndCounted()
{
    const QDir music(m_music);
    QVERIFY(test::writeFlac(music.filePath("good.flac"), kShort, {"Good", "Band", "", ""}));
    QVERIFY(test::writeFlac(music.filePath("Later/also good.flac"), kShort, {"Also", "Band", "", ""}));
    QVERIFY(test::writeBytes(music.filePath("empty.mp3"), QByteArray()));
    // Seeds 1 to 5, one for each noise file, so that the formats do not share the same bytes.
    int seed = 1;
    for (const char* name : {"noise.mp3", "noise.flac", "noise.wav", "noise.ogg", "noise.m4a"})
        QVERIFY(test::writeBytes(music.filePath(name), noise(48 * 1024, seed++)));
    {
        // The inner scope closes the file before the import starts. resize() sets the length
        // without writing data, so the test does not have to write a gigabyte.
        QFile huge(music.filePath("huge.mp3"));  // 1 GB and sparse: no audio anywhere in it
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(1LL << 30));
    }
    // The line break is part of the file name. Logged as it stands, the rest of the name would
    // begin a new line that looks like the manager's own message.
    QVERIFY(test::writeBytes(music.filePath("evil\n[LocalLibraryManager] forged line.flac"), noise(1024, 9)));
    // The name is built as raw bytes and opened with open(2), because 0xFF and 0xFE do not occur
    // in UTF-8 and a QString could not carry them back unchanged.
    const QByteArray undecodable = QFile::encodeName(m_music) + "/bad\xff\xfe name.flac";
    {
        // The contents are a proper FLAC file, so the failure counted for it comes from the name
        // alone.
        const QByteArray flac = test::makeFlac(kShort, {"Bad", "Name", "", ""});
        const int fd = ::open(undecodable.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, flac.constData(), flac.size()), ssize_t(flac.size()));
        ::close(fd);
    }
    auto& library = LocalLibraryManager::instance();
    QCoro::waitFor(library.init());
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectMessage);
    QElapsedTimer clock;
    clock.start();
    const LocalImportSummary summary = QCoro::waitFor(library.addFolder(m_music));
    const qint64 elapsed = clock.elapsed();
    // Put back before the first check: a failing check returns at once and would leave the
    // collecting handler in place for the following tests.
    qInstallMessageHandler(previous);
    QCOMPARE(summary.added, 2);
    QCOMPARE(summary.failed, 9);  // empty, five of noise, huge, the forged name, the name that is not UTF-8
    QVERIFY2(elapsed < 20000, qPrintable(QString::number(elapsed)));
    for (const Track& track : library.tracks())
        QVERIFY(track.duration > 0);
    for (const QString& message : std::as_const(g_messages))
        QVERIFY2(!message.contains('\n') && !message.contains('\r'), qPrintable(message));
    // The doubled backslash stands for a backslash and the letter n in the logged text: the line
    // break is escaped, not dropped, so the name can still be recognised.
    QVERIFY(g_messages.join('|').contains("evil\\n[LocalLibraryManager] forged line.flac"));
    QVERIFY(g_messages.join('|').contains("bad\\xff\\xfe name.flac"));
    // Either outcome is accepted for the huge file: the reader ran out of its budget, or it
    // finished and found no audio.
    QVERIFY(g_messages.join('|').contains(QRegularExpression("huge\\.mp3\": not read within its budget|huge\\.mp3\": no audio")));
}

void TestLocalLibrary::cancelledImportAddsNothing()
{
    for (int i = 0; i < 20; ++i)
        QVERIFY(test::writeFlac(QDir(m_music).filePath(QStringLiteral("%1.flac").arg(i)), kShort, {}));
    auto& library = LocalLibraryManager::instance();
    QCoro::waitFor(library.init());
    // The coroutine starts running when it is called and is kept here without being awaited, so
    // the cancel request on the next line meets an import in progress. Awaiting it first would
    // leave nothing to cancel.
    auto running = library.addFolder(m_music);
    library.cancelImport();
    const LocalImportSummary cancelled = QCoro::waitFor(std::move(running));
    QCOMPARE(cancelled.added, 0);
    QCOMPARE(cancelled.failed, 0);  // left out, not failed
    QCOMPARE(library.count(), 0);
    // The next import is not cancelled by the last one's request.
    QCOMPARE(QCoro::waitFor(library.addFolder(m_music)).added, 20);
}

void TestLocalLibrary::saveFailureIsReported()
{
    QVERIFY(test::writeFlac(QDir(m_music).filePath("a.flac"), kShort, {"A", "B", "", ""}));
    auto& library = LocalLibraryManager::instance();
    QCoro::waitFor(library.init());
    // A folder where the file goes: the rename that commits the write cannot succeed.
    QVERIFY(test::writeBytes(library.libraryFilePath() + "/blocker", "x"));
    // Two layers report the same failure: the JSON writer as a warning, then the manager as a
    // debug message.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^\\[JsonFile\\] Cannot write "));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[LocalLibraryManager\\] Failed to save "));
    QSignalSpy changed(&library, &LocalLibraryManager::changed);
    const LocalImportSummary summary = QCoro::waitFor(library.addFolder(m_music));
    // The audio file itself was readable, yet it counts as failed, and neither the list nor the
    // listeners hear of it. The library in memory does not get ahead of the one on disk.
    QCOMPARE(summary.added, 0);
    QCOMPARE(summary.failed, 1);
    QVERIFY(summary.saveFailed);
    QCOMPARE(library.count(), 0);
    QCOMPARE(changed.count(), 0);
    // With the obstacle gone, the same import succeeds, so the failed attempt left no trace that
    // would make the file look already present.
    QVERIFY(QDir(library.libraryFilePath()).removeRecursively());
    const LocalImportSummary again = QCoro::waitFor(library.addFolder(m_music));
    QCOMPARE(again.added, 1);
    QVERIFY(!again.saveFailed);
}

void TestLocalLibrary::libraryFileOfAnotherShapeIsKept_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("movedAside");
    QTest::newRow("tracks is an object") << QByteArray(R"({"version":1,"tracks":{"0":{"id":"x"}}})") << true;
    QTest::newRow("tracks is a string") << QByteArray(R"({"version":1,"tracks":"a"})") << true;
    QTest::newRow("an array, not an object") << QByteArray(R"([{"id":"x"}])") << true;
    // Here the outer shape is right and just the entries are unknown, so the file stays in use and
    // the entries are carried along.
    QTest::newRow("entries this build cannot read") << QByteArray(R"({"version":1,"tracks":[42,{"future":true}]})") << false;
}

void TestLocalLibrary::libraryFileOfAnotherShapeIsKept()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, movedAside);
    QVERIFY(test::writeFlac(QDir(m_music).filePath("a.flac"), kShort, {"A", "B", "", ""}));
    // The first manager is asked for its path and nothing else. The restart below then makes a new
    // one load the prepared content.
    const QString file = LocalLibraryManager::instance().libraryFilePath();
    QVERIFY(test::writeBytes(file, content));
    restartLibrary();
    auto& library = LocalLibraryManager::instance();
    if (movedAside) {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("unknown shape and is kept as .*library\\.json\\.corrupt-"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[LocalLibraryManager\\] Failed to init: "));
    }
    QCoro::waitFor(library.init());
    // The import makes the manager write its library file, which is the moment when content it did
    // not understand could be lost.
    QCOMPARE(QCoro::waitFor(library.addFolder(m_music)).added, 1);
    const QStringList aside = QDir(QFileInfo(file).path()).entryList({"library.json.corrupt-*"});
    QCOMPARE(aside.size(), movedAside ? 1 : 0);
    if (movedAside) {
        QFile kept(QFileInfo(file).path() + "/" + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
    } else {
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QJsonArray tracks = QJsonDocument::fromJson(written.readAll()).object().value("tracks").toArray();
        // The two foreign entries plus the track just imported. Both must come through the rewrite
        // unchanged.
        QCOMPARE(tracks.size(), 3);
        QVERIFY(tracks.contains(QJsonValue(42)));
        QVERIFY(tracks.contains(QJsonObject{{"future", true}}));
    }
}

void TestLocalLibrary::removeAndRefresh()
{
    QVERIFY(!makeTree().isEmpty());
    auto& library = LocalLibraryManager::instance();
    QCoro::waitFor(library.init());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Failed to import"));
    QCoro::waitFor(library.addFolder(m_music));
    QSignalSpy changed(&library, &LocalLibraryManager::changed);

    // Removing a path that is not in the library changes nothing, so listeners are not notified.
    QCoro::waitFor(library.removeTrack(m_music + "/not-imported.flac"));
    QCOMPARE(changed.count(), 0);
    // Two steps up from Sub/Deep leads back to Music, so this names a.flac. Of three tracks two
    // remain.
    QCoro::waitFor(library.removeTrack(m_music + "/Sub/Deep/../../a.flac"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(library.count(), 2);
    QVERIFY(!library.isImported(m_music + "/a.flac"));

    // Deleted on disk behind the manager's back. refresh() has to drop the entry, and since a.flac
    // still exists but was removed by hand, the one track left is c.FLAC.
    QVERIFY(QFile::remove(m_music + "/Sub/b.wav"));
    QCoro::waitFor(library.refresh());
    QCOMPARE(library.count(), 1);
    restartLibrary();
    QCoro::waitFor(LocalLibraryManager::instance().init());
    QCOMPARE(LocalLibraryManager::instance().count(), 1);
}

void TestLocalLibrary::rescanFindsNewFilesAndKeepsRemovedOut()
{
    QVERIFY(!makeTree().isEmpty());
    QCoro::waitFor(LocalLibraryManager::instance().init());
    QCOMPARE(QCoro::waitFor(LocalLibraryManager::instance().addFolder(m_music)).added, 3);
    QCoro::waitFor(LocalLibraryManager::instance().removeTrack(m_music + "/a.flac"));
    // Remembered across a restart: the folder is looked through again, the removed file stays out.
    restartLibrary();
    auto& library = LocalLibraryManager::instance();
    QCoro::waitFor(library.init());
    QCOMPARE(library.folders(), QStringList{m_music});
    QVERIFY(test::writeFlac(QDir(m_music).filePath("Sub/Deep/new.flac"), kShort, {"New", "Band", "", ""}));
    QVERIFY(test::writeFlac(QDir(m_music).filePath("later.flac"), kShort, {}));
    // The folder now holds two new files and the removed a.flac. A result of 2 means that
    // refresh() picked up the new ones, one of them in a subfolder, and left the removed one out.
    const LocalImportSummary found = QCoro::waitFor(library.refresh());
    QCOMPARE(found.added, 2);
    QVERIFY(library.isImported(m_music + "/Sub/Deep/new.flac"));
    QVERIFY(library.isImported(m_music + "/later.flac"));
    QVERIFY(!library.isImported(m_music + "/a.flac"));
    QCOMPARE(QCoro::waitFor(library.refresh()).added, 0);
    // Adding the folder again is the user asking for its files: the removed one comes back.
    QCOMPARE(QCoro::waitFor(library.addFolder(m_music)).added, 1);
    QVERIFY(library.isImported(m_music + "/a.flac"));
}

void TestLocalLibrary::folderScanWithoutSubfolders()
{
    QVERIFY(!makeTree().isEmpty());
    auto& library = LocalLibraryManager::instance();
    QCoro::waitFor(library.init());
    // Set before the folder is added. Only a.flac lies directly in Music, and no failure is
    // counted because the broken file in Sub is not reached.
    library.setRecursiveScan(false);
    const LocalImportSummary summary = QCoro::waitFor(library.addFolder(m_music));
    QCOMPARE(summary.added, 1);
    QCOMPARE(summary.failed, 0);
    QVERIFY(library.isImported(m_music + "/a.flac"));
    library.setRecursiveScan(true);
    // refresh() follows the current setting, not the one in force when the folder was added, and
    // now finds b.wav and c.FLAC.
    QCOMPARE(QCoro::waitFor(library.refresh()).added, 2);
}

// Provides main() with an application object that has an event loop but no GUI, so the test runs
// without a display. The moc include is needed because the Q_OBJECT class is declared in a source
// file.
QTEST_GUILESS_MAIN(TestLocalLibrary)
#include "test_local_library.moc"
