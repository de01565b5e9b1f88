// The lyrics cache in a temporary home: file names, the memory bound, provenance, files from disk.
#include "core/lyrics/lyrics_cache.h"
#include "core/lyrics/models/track_query.h"

#include "temp_home.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

#include <memory>

using namespace sorvane;

namespace {

// Drives the static LyricsCache from outside and checks what it answers from memory and what it
// leaves on disk. A test either stores through put() or lays a hand-made JSON file at filePath(),
// then asks get(), source() and isAuthoritative(). put() answers from memory at once and writes
// the file later, so waitForWrites() comes before a look at the disk. The cache's state belongs to
// the whole process, which is why resetForTests() followed by an awaited init() stands in for a
// restart.
ParsedLyrics lyricsSaying(const QString& text) {
    return ParsedLyrics{.lines = {LyricLine{.words = {Syllable{.text = text, .start = 0, .end = 1000}}, .start = 0,
                                            .end = 1000}}};
}

QString firstText(const std::optional<ParsedLyrics>& doc) {
    return doc && !doc->lines.isEmpty() ? doc->lines.first().lineText() : QString();
}

// Goes round put(), so the cache knows nothing of the key until get() reads the file. The folder
// must exist already, which init() sees to.
void writeFile(const QString& key, const QByteArray& json) {
    QFile file(LyricsCache::filePath(key));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json);
}

// The parts are spliced in as raw text, which lets a test give provenance of the wrong types. The
// default line has one word, enough for get() to return a document; "[]" makes a file without
// lines.
QByteArray fileWithCache(const QByteArray& cache, const QByteArray& lines = R"([{"words":[{"text":"x"}]}])") {
    return R"({"lines":)" + lines + R"(,"cache":)" + cache + "}";
}

}  // namespace

// QTest calls init() and cleanup() around each data row too, so rows that use the same key do not
// see each other's files.
class TestLyricsCache : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void fileNames_data();
    void fileNames();
    void folder();
    void putAndRestart();
    void emptyDocumentChangesNothing();
    void memoryBound();
    void filesFromDisk();
    void authority_data();
    void authority();
    void evict();
    void writesKeepOrder();

private:
    std::unique_ptr<test::TempHome> m_home;
};

// The home has to stand before LyricsCache::init(), which settles the cache folder under it. Until
// then the folder is one in the system temporary directory.
void TestLyricsCache::init() {
    m_home = std::make_unique<test::TempHome>();
    LyricsCache::resetForTests();
    QCoro::waitFor(LyricsCache::init());
}

void TestLyricsCache::cleanup() {
    LyricsCache::resetForTests();
    m_home.reset();
}

// Whole names are pinned, since a changed scheme would no longer find files stored earlier. "|"
// turns into "_" and one more "_" precedes the hash, hence the two in the first row. The hash is
// signed hexadecimal, with a minus sign when its top bit is set.
void TestLyricsCache::fileNames_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::newRow("leading zero digit not written") << "hello|world|180000|" << "hello_world_180000__1a94b9cd0893268.json";
    QTest::newRow("top bit set") << "a" << "a_-509c23b379fe1374.json";
    QTest::newRow("empty key: the start value negated") << "" << "_-340d631b7bdddcdb.json";
}

void TestLyricsCache::fileNames() {
    QFETCH(QString, key);
    QFETCH(QString, name);
    QCOMPARE(LyricsCache::safeFilename(key), name);
}

void TestLyricsCache::folder() {
    QCOMPARE(LyricsCache::cacheDirectory(), m_home->path() + "/.cache/Sorvane/lyrics_cache");
    QVERIFY(QFileInfo(LyricsCache::cacheDirectory()).isDir());
    // Cyrillic keys: one "_" per letter up to 20, told apart by the hash; slashes never reach the path.
    const QString a = LyricsCache::safeFilename(QString(25, QChar(0x0431)));
    const QString b = LyricsCache::safeFilename(QString(25, QChar(0x0432)));
    QVERIFY(a.startsWith(QString(20, QLatin1Char('_')) + QLatin1Char('_')));
    QVERIFY(a != b);
    QVERIFY(!LyricsCache::safeFilename("../../etc/passwd|x").contains(QLatin1Char('/')));
}

void TestLyricsCache::putAndRestart() {
    const QString key = TrackQuery(" Song ", "Band", 200000).cacheKey();
    LyricsCache::put(key, lyricsSaying("hello"), "lrclib");
    QCOMPARE(firstText(LyricsCache::get(key)), QStringLiteral("hello"));  // from memory at once
    QCOMPARE(LyricsCache::source(key), std::optional<QString>("lrclib"));
    LyricsCache::waitForWrites();

    // The file: one line of compact JSON, the document then its provenance.
    QFile file(LyricsCache::filePath(key));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith(R"({"metadata":{},"wordLevel":false,"isSynced":true,"lines":[)"));
    QVERIFY(!text.contains('\n'));
    const QJsonObject cache = QJsonDocument::fromJson(text).object().value("cache").toObject();
    QCOMPARE(cache.value("version").toInt(), 2);
    QCOMPARE(cache.value("source").toString(), QStringLiteral("lrclib"));
    QVERIFY(qAbs(cache.value("savedAt").toInteger() - QDateTime::currentMSecsSinceEpoch()) < 60000);

    // A restarted process reads it back with its provenance.
    LyricsCache::resetForTests();
    QCoro::waitFor(LyricsCache::init());
    QCOMPARE(firstText(LyricsCache::get(key)), QStringLiteral("hello"));
    QCOMPARE(LyricsCache::source(key), std::optional<QString>("lrclib"));

    // preserveProvenance keeps the old record; saveToDisk false leaves the file alone.
    LyricsCache::put(key, lyricsSaying("again"), "spicy", true, false);
    QCOMPARE(LyricsCache::source(key), std::optional<QString>("lrclib"));
    // The text "again" was in memory alone, so after the reset the file's "hello" comes back.
    LyricsCache::resetForTests();
    QCoro::waitFor(LyricsCache::init());
    QCOMPARE(firstText(LyricsCache::get(key)), QStringLiteral("hello"));
}

void TestLyricsCache::emptyDocumentChangesNothing() {
    LyricsCache::put("k", lyricsSaying("kept"), "user");
    // An empty answer must not push out lyrics already held, nor take over their source.
    LyricsCache::put("k", ParsedLyrics::empty(), "lrclib");
    QCOMPARE(LyricsCache::source("k"), std::optional<QString>("user"));
    QCOMPARE(firstText(LyricsCache::get("k")), QStringLiteral("kept"));
    LyricsCache::put("new", ParsedLyrics::empty(), "lrclib");
    QVERIFY(!LyricsCache::source("new"));
    // Without the wait the file could be missing merely because its write had not happened yet.
    LyricsCache::waitForWrites();
    QVERIFY(!QFile::exists(LyricsCache::filePath("new")));
}

void TestLyricsCache::memoryBound() {
    // Nothing goes to disk here; otherwise get() would bring a dropped entry back from its file
    // and hide that it went.
    const auto put = [](const QString& key, const QString& text) { LyricsCache::put(key, lyricsSaying(text), "x", false, false); };
    for (int i = 0; i < 64; ++i) put(QString::number(i), QString::number(i));
    QVERIFY(LyricsCache::get("0"));  // read: now the newest
    put("64", "64");                 // full: "1", the oldest, goes
    // The order is now 2 to 63, then 0, then 64. A full cache makes room even when the key being
    // put is already present.
    put("2", "2 again");             // full: the oldest is "2" itself; it goes and comes back as new
    put("5", "5 again");             // full: "3" goes; "5" is present and keeps its place
    put("65", "65");                 // 64 again, nothing goes
    put("66", "66");                 // "4" goes
    put("67", "67");                 // "5" goes: it did not move to the end
    // None of these keys has a file, so a miss loads nothing and the scan itself pushes nothing
    // out.
    QStringList present;
    for (int i = 0; i <= 67; ++i)
        if (LyricsCache::get(QString::number(i))) present << QString::number(i);
    QVERIFY(present.contains("0"));
    for (const char* gone : {"1", "3", "4", "5"}) QVERIFY2(!present.contains(gone), gone);
    QCOMPARE(present.size(), 64);
    QCOMPARE(firstText(LyricsCache::get("2")), QStringLiteral("2 again"));
}

void TestLyricsCache::filesFromDisk() {
    writeFile("no-cache", R"({"lines":[{"words":[{"text":"plain"}]}]})");
    QCOMPARE(firstText(LyricsCache::get("no-cache")), QStringLiteral("plain"));
    // A file without "cache" yields an empty record, which differs from no record at all.
    QCOMPARE(LyricsCache::provenance("no-cache"), std::optional<QJsonObject>(QJsonObject()));
    QVERIFY(!LyricsCache::source("no-cache"));
    QVERIFY(!LyricsCache::isAuthoritative("no-cache"));

    // No lines: not returned, but its provenance is taken.
    writeFile("empty", fileWithCache(R"({"version":2,"source":"user","savedAt":1})", "[]"));
    QVERIFY(!LyricsCache::get("empty"));
    QCOMPARE(LyricsCache::source("empty"), std::optional<QString>("user"));

    // A field of the wrong type refuses the whole file, provenance included, unlike the file
    // without lines above.
    writeFile("typed", R"({"wordLevel":"yes","lines":[{"words":[{"text":"x"}]}],"cache":{"source":"user"}})");
    QVERIFY(!LyricsCache::get("typed"));
    QVERIFY(!LyricsCache::source("typed"));
    writeFile("broken", "{\"lines\":[");
    QVERIFY(!LyricsCache::get("broken"));
    writeFile("list", "[1,2]");
    QVERIFY(!LyricsCache::get("list"));
    QVERIFY(!LyricsCache::get("absent"));

    // Bad provenance does not cost the lyrics: the number in "source" counts as no source, and the
    // entry gets no authority.
    writeFile("odd", fileWithCache(R"({"source":5,"savedAt":"now","version":2})"));
    QVERIFY(LyricsCache::get("odd"));
    QVERIFY(!LyricsCache::source("odd"));
    QVERIFY(!LyricsCache::isAuthoritative("odd"));
}

// A user's lyrics keep their authority at 400 hours and version 1; spicy needs version 2 and an
// age below 24 hours; lrclib has none even when fresh.
void TestLyricsCache::authority_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("version");
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<bool>("authoritative");
    const qint64 hour = 3'600'000;
    QTest::newRow("user, even version 1") << "user" << 1 << 400 * hour << true;
    QTest::newRow("spicy 23 hours ago") << "spicy" << 2 << 23 * hour << true;
    // The clock moves on between writing and checking, so this age is at or just past the limit.
    QTest::newRow("spicy 24 hours ago") << "spicy" << 2 << 24 * hour << false;
    // QTest checks each value against its column's type, so a bare 0, an int, would be refused.
    QTest::newRow("spicy of version 1") << "spicy" << 1 << qint64(0) << false;
    QTest::newRow("lrclib, fresh") << "lrclib" << 2 << qint64(0) << false;
}

void TestLyricsCache::authority() {
    QFETCH(QString, source);
    QFETCH(int, version);
    QFETCH(qint64, ageMs);
    QFETCH(bool, authoritative);
    const qint64 savedAt = QDateTime::currentMSecsSinceEpoch() - ageMs;
    writeFile("k", fileWithCache(QStringLiteral(R"({"version":%1,"source":"%2","savedAt":%3})")
                                     .arg(version).arg(source).arg(savedAt).toUtf8()));
    QVERIFY(LyricsCache::get("k"));
    QCOMPARE(LyricsCache::isAuthoritative("k"), authoritative);
    QVERIFY(!LyricsCache::isAuthoritative("never stored"));
}

void TestLyricsCache::evict() {
    LyricsCache::put("k", lyricsSaying("x"), "user");
    LyricsCache::evict("k");  // also waits out the pending write, which would bring the file back
    // get() would fall back to the file, so an empty result speaks for both memory and disk.
    QVERIFY(!LyricsCache::get("k"));
    QVERIFY(!LyricsCache::source("k"));
    LyricsCache::waitForWrites();
    QVERIFY(!QFile::exists(LyricsCache::filePath("k")));
    LyricsCache::evict("never stored");
}

void TestLyricsCache::writesKeepOrder() {
    for (int i = 0; i < 50; ++i) LyricsCache::put("k", lyricsSaying(QString::number(i)), "lrclib");
    LyricsCache::waitForWrites();
    // Memory is cleared so that the answer comes from the file, where the last of the 50 writes
    // has to win.
    LyricsCache::resetForTests();
    QCoro::waitFor(LyricsCache::init());
    QCOMPARE(firstText(LyricsCache::get("k")), QStringLiteral("49"));
    // Before init the temporary folder serves.
    LyricsCache::resetForTests();
    QCOMPARE(LyricsCache::cacheDirectory(), QDir::tempPath() + "/sorvane_lyrics_cache");
}

QTEST_GUILESS_MAIN(TestLyricsCache)
#include "tst_lyrics_cache.moc"
