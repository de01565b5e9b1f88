/*
 * Checks OfflineManager by letting it download from small HTTP servers on the loopback interface,
 * whose routes decide how fast, how completely and with which content type an answer arrives. A
 * test sets up the routes, awaits init(), starts downloads and then compares three things: the
 * manager's own state, the requests the server recorded and the files left in the download folder.
 * Stream addresses are either passed in directly or supplied by a FixedResolver. Slow routes make
 * a transfer last long enough to be observed or cancelled from the changed signal, which is
 * handled while QCoro::waitFor runs the event loop.
 */
#include "core/platform/settings_store.h"
#include "core/storage/offline_manager.h"

#include "audio_fixtures.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

using namespace sorvane;
using test::FakeResponse;

namespace {

// Replaces the manager in the middle of a test, so that what the next instance knows after init()
// was read from disk. Fetch instance() again afterwards.
void restartOffline()
{
    test::TempHome::restart();
    OfflineManager::resetInstance();
}

// Stands in for a music service: it answers with the same address whichever track is asked for,
// and adds an X-Service header. The tests look for that header on the servers to see which hosts
// the service's headers reach.
class FixedResolver : public OfflineStreamResolver {
public:
    explicit FixedResolver(QString url) : url(std::move(url)) {}
    QString url;
    // Lets a test check how often the manager asked for an address.
    int calls = 0;
    QCoro::Task<std::optional<OfflineStream>> resolveForDownload(const Track&) override
    {
        ++calls;
        // An empty address means that the service has no stream for the track, which is expressed
        // as an empty optional.
        if (url.isEmpty())
            co_return std::nullopt;
        co_return OfflineStream{url, {{"X-Service", "fake"}}};
    }
};

// The id is also worked into the title, so a test can tell which track came back from the
// manifest. The source is the same for every id, even one with another prefix.
Track track(const QString& id)
{
    Track t(id, Track::withoutPrefix(id), TrackSource::soundCloud, "Title " + id, "Artist", 1000);
    return t;
}

// Files of the download folder other than the manifest.
QStringList leftovers(const QString& folder)
{
    // Hidden files are included, so a partial file cannot escape notice behind a leading dot. QDir
    // sorts by name, which lets the tests compare the result with a fixed list.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll("manifest.json");
    return names;
}

}  // namespace

// QtTest calls init() and cleanup() around every test function and data row, so each starts with
// an empty home, a new manager and a server without routes or recorded requests.
class TestOfflineManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<test::TempHome>();
        restartOffline();
        m_serverOwner = std::make_unique<test::LoopbackHttpServer>();
        m_server_ = m_serverOwner.get();
        // When this check fails in init(), QtTest does not run the test function, so no test goes
        // on without a listening server.
        QVERIFY(m_server_->listen());
    }
    void cleanup()
    {
        // The manager is reset first, while the server and the home it may still be using exist.
        // The server and then the home follow.
        restartOffline();
        m_serverOwner.reset();
        m_home.reset();
    }

    void fileSafeIds_data();
    void fileSafeIds();
    void downloadStoresFileArtworkAndManifest();
    void downloadsSurviveRestart();
    void resolverProvidesTheStream();
    void failuresLeaveNoPartialFile_data();
    void failuresLeaveNoPartialFile();
    void cancelMidwayLeavesNoPartialFile();
    void hlsIsFetchedIntoOneFile_data();
    void hlsIsFetchedIntoOneFile();
    void redirectElsewhereDropsCredentials();
    void fileIsNamedByItsContainer_data();
    void fileIsNamedByItsContainer();
    void secondStartAndUnsafeIdsAreRefused();
    void cancelAllStopsPlaylistJob();
    void playlistJobRunsOnceAndCounts();
    void deleteAndClearAll();
    void corruptManifestIsMovedAside();
    void customFolderAndFlags();
    void legacyFileNamesCountAsDownloaded();

private:
    std::unique_ptr<test::TempHome> m_home;
    std::unique_ptr<test::LoopbackHttpServer> m_serverOwner;
    // Points at the server owned by m_serverOwner and is set again in each init(). It is valid
    // from there until cleanup().
    test::LoopbackHttpServer* m_server_ = nullptr;
};

void TestOfflineManager::fileSafeIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("safe");
    QTest::newRow("prefixed") << "sc:123" << "sc_123";
    // The colon and the slashes become underscores while dots inside the name stay. Without a
    // separator, ".." is just part of a name and no longer leads out of the folder.
    QTest::newRow("path separators") << "local:../../etc/passwd" << "local_.._.._etc_passwd";
    QTest::newRow("leading dots") << "..hidden" << "hidden";
    // Nothing remains once the leading dots are gone. An empty result tells the caller that the id
    // cannot name a file.
    QTest::newRow("only dots") << ".." << "";
    // One underscore replaces the colon and five replace the letters, six in a row. The
    // replacement works per character, not per UTF-8 byte, which would give ten for the letters.
    QTest::newRow("unicode") << "ym:Песня" << "ym______";
    // Blanks at the ends are cut off before characters are replaced, otherwise this would give
    // three underscores.
    QTest::newRow("blank") << "   " << "";
}

void TestOfflineManager::fileSafeIds()
{
    QFETCH(QString, id);
    QFETCH(QString, safe);
    QCOMPARE(OfflineManager::fileSafeId(id), safe);
    QVERIFY(!OfflineManager::fileSafeId(id).contains('/'));
}

void TestOfflineManager::downloadStoresFileArtworkAndManifest()
{
    const QByteArray audio(200 * 1024, 'x');
    // 204800 bytes in pieces of 16384 make twelve full chunks and one half chunk, 10 ms apart.
    // That gives the manager several occasions to report progress.
    FakeResponse slow = FakeResponse::text(audio, "audio/mpeg");
    slow.chunkSize = 16 * 1024;
    slow.chunkDelayMs = 10;
    m_server_->route("GET", "/stream/1", slow);
    // The track names the "-large" picture, but the route exists for "-t500x500". The artwork
    // arrives only if the manager asks for the bigger variant.
    m_server_->route("GET", "/art/1-t500x500.jpg", FakeResponse::text("JPEGDATA", "image/jpeg"));

    auto& offline = OfflineManager::instance();
    QCoro::waitFor(offline.init());
    Track t = track("sc:1");
    t.artworkUrl = m_server_->url("/art/1-large.jpg").toString();

    QList<double> progress;
    connect(&offline, &OfflineManager::changed, this, [&] {
        // Values are recorded only while the download is running, because the manager reports 0
        // for a track that is not being downloaded and the list would no longer be in ascending
        // order.
        if (offline.isDownloading("sc:1"))
            progress << offline.getDownloadProgress("sc:1");
    });
    QVERIFY(QCoro::waitFor(offline.downloadTrack(t, m_server_->url("/stream/1").toString())));
    QVERIFY(offline.isDownloaded("sc:1"));
    QVERIFY(!offline.isDownloading("sc:1"));
    QCOMPARE(offline.getDownloadProgress("sc:1"), 0.0);
    QCOMPARE(offline.activeDownloadsCount(), 0);
    QVERIFY(progress.size() >= 3);
    QCOMPARE(progress.first(), 0.0);
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
    // The transfer alone does not reach 1: it stops at 0.94, and the queue entry shows 1.0 once
    // the task has completed. The tiny addition allows for floating-point rounding.
    QVERIFY(progress.last() <= 0.94 + 1e-9);

    const QString path = offline.offlineFilePath("sc:1");
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("sc_1.mp3"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), audio);
    QCOMPARE(leftovers(offline.downloadsPath()), QStringList({"sc_1.jpg", "sc_1.mp3"}));
    // The total covers everything in the folder: 204800 bytes of audio, the 8 bytes of "JPEGDATA"
    // and the manifest, whose size is read from disk because its text is not fixed.
    QCOMPARE(offline.totalBytes(), audio.size() + 8 + QFileInfo(offline.downloadsPath() + "/manifest.json").size());
    QCOMPARE(offline.queue().size(), 1);
    QCOMPARE(offline.queue().first().status, DownloadTaskStatus::completed);
    QCOMPARE(offline.queue().first().progress, 1.0);
    QCOMPARE(offline.downloadedTracks().first().extra.value("localArtworkPath").toString(),
             offline.downloadsPath() + "/sc_1.jpg");

    // Already stored: nothing new.
    QVERIFY(!QCoro::waitFor(offline.downloadTrack(t, m_server_->url("/stream/1").toString())));
    // Still a single request, so the second call was turned down before anything was sent.
    QCOMPARE(m_server_->requestsTo("/stream/1").size(), 1);
}

void TestOfflineManager::downloadsSurviveRestart()
{
    // The four-byte bodies resemble no audio format, so the suffix has to come from the content
    // type: m4a for audio/mp4 and opus for audio/ogg.
    m_server_->route("GET", "/a", FakeResponse::text("AAAA", "audio/mp4"));
    m_server_->route("GET", "/b", FakeResponse::text("BBBB", "audio/ogg"));
    auto& offline = OfflineManager::instance();
    QCoro::waitFor(offline.init());
    QVERIFY(QCoro::waitFor(offline.downloadTrack(track("sc:1"), m_server_->url("/a").toString())));
    QVERIFY(QCoro::waitFor(offline.downloadTrack(track("ym:2"), m_server_->url("/b").toString())));

    restartOffline();
    auto& reloaded = OfflineManager::instance();
    QCoro::waitFor(reloaded.init());
    QCOMPARE(reloaded.downloadedCount(), 2);
    QCOMPARE(reloaded.downloadedTracks().first().id, QStringLiteral("sc:1"));  // oldest first
    QCOMPARE(reloaded.downloadedTracks().last().title, QStringLiteral("Title ym:2"));
    QVERIFY(reloaded.isDownloaded("ym:2"));
    // The lookup accepts both spellings, the id itself and the form used for file names, so
    // callers that hold just a file name can ask as well.
    QVERIFY(reloaded.isDownloaded("ym_2"));  // the file-safe form finds it too
    QCOMPARE(QFileInfo(reloaded.offlineFilePath("sc:1")).suffix(), QStringLiteral("m4a"));
    QCOMPARE(QFileInfo(reloaded.offlineFilePath("ym:2")).suffix(), QStringLiteral("opus"));
}

void TestOfflineManager::resolverProvidesTheStream()
{
    m_server_->route("GET", "/resolved", FakeResponse::text("DATA", "audio/mpeg"));
    auto& offline = OfflineManager::instance();
    QCoro::waitFor(offline.init());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[OfflineManager\\] Download failed for sc:5: no stream resolver"));
    // Called without an address, so the manager depends on a resolver, and none has been set yet.
    // The failed task stays in the queue.
    QVERIFY(!QCoro::waitFor(offline.downloadTrack(track("sc:5"))));
    QCOMPARE(offline.queue().first().status, DownloadTaskStatus::failed);

    auto resolver = std::make_shared<FixedResolver>(m_server_->url("/resolved").toString());
    offline.setStreamResolver(resolver);
    QVERIFY(QCoro::waitFor(offline.downloadTrack(track("sc:5"))));  // reuses the failed task
    QCOMPARE(resolver->calls, 1);
    QCOMPARE(offline.queue().size(), 1);
    QCOMPARE(offline.queue().first().status, DownloadTaskStatus::completed);
    // Headers supplied by the resolver have to be sent with the request for the stream itself.
    QCOMPARE(m_server_->requestsTo("/resolved").first().header("X-Service"), QByteArray("fake"));
}

void TestOfflineManager::failuresLeaveNoPartialFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("server error") << "500" << "HTTP status 500";
    QTest::newRow("connection cut midway") << "cut" << "";
    // The 300 ms in the message is the limit that the test sets with setStallTimeoutMs(). Change
    // both together.
    QTest::newRow("stalled transfer") << "stall" << "no data for 300 ms";
    QTest::newRow("not a web address") << "file" << "not a web address";
    QTest::newRow("empty answer") << "empty" << "empty answer";
    QTest::newRow("captcha page") << "html" << "the answer is a web page, not audio";
    QTest::newRow("page sent as audio") << "html-as-audio" << "the answer is a web page, not audio";
    QTest::newRow("JSON error answer") << "json" << "the answer is JSON, not audio";
    QTest::newRow("plain text") << "text" << "the answer is text/plain, not audio";
    QTest::newRow("encrypted HLS") << "hls-key" << "the HLS stream is encrypted";
    // The first segment is served properly and the second is not, so the failure comes when part
    // of the audio has already been fetched.
    QTest::newRow("HLS segment missing") << "hls-404" << "HLS segment 2 of 2: HTTP status 404";
    QTest::newRow("HLS without segments") << "hls-empty" << "the HLS playlist has no segments";
}

void TestOfflineManager::failuresLeaveNoPartialFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    // The starting value serves the "500" row. The "file" row keeps it too, but its address does
    // not lead to this route.
    FakeResponse response = FakeResponse::withStatus(500, "boom");
    if (kind == "cut") {
        response = FakeResponse::text(QByteArray(100000, 'c'), "audio/mpeg");
        // The connection closes after 30000 of 100000 bytes, so the transfer ends early and has to
        // be recognised as incomplete.
        response.closeAfterBytes = 30000;
    } else if (kind == "stall") {
        response = FakeResponse::text(QByteArray(100000, 's'), "audio/mpeg");
        // One piece of 10000 bytes arrives, then the server pauses for 5000 ms, far beyond the 300
        // ms limit. The transfer is given up although the connection is still open.
        response.chunkSize = 10000;
        response.chunkDelayMs = 5000;
    } else if (kind == "empty") {
        response = FakeResponse::text({}, "audio/mpeg");
    } else if (kind == "html") {
        response = FakeResponse::text("<!DOCTYPE html><html><body>captcha</body></html>", "text/html");
    } else if (kind == "html-as-audio") {
        // Content type and content disagree here. The page is recognised by its first bytes, even
        // after a line break and blanks.
        response = FakeResponse::text("\n  <html><head></head></html>", "audio/mpeg");
    } else if (kind == "json") {
        response = FakeResponse::json(R"({"error":"forbidden"})");
    } else if (kind == "text") {
        response = FakeResponse::text("forbidden");
    } else if (kind.startsWith("hls")) {
        // The key line comes before the segments because in HLS it applies to the segments that
        // follow it.
        const QByteArray head = kind == "hls-key" ? "#EXT-X-KEY:METHOD=AES-128,URI=\"k\"\n" : "";
        const QByteArray segments = kind == "hls-empty" ? "" : "#EXTINF:10,\n/seg/1.mp3\n#EXTINF:10,\n/seg/missing.mp3\n";
        response = FakeResponse::text("#EXTM3U\n#EXT-X-TARGETDURATION:10\n" + head + segments + "#EXT-X-ENDLIST\n",
                                      "application/vnd.apple.mpegurl");
        // Registered for the other HLS rows too, where it does no harm. The ID3 start makes the
        // segment look like MP3, so the content check has no reason to reject it.
        m_server_->route("GET", "/seg/1.mp3", FakeResponse::text("ID3" + QByteArray(3000, 'a'), "audio/mpeg"));
    }
    m_server_->route("GET", "/x", response);
    auto& offline = OfflineManager::instance();
    QCoro::waitFor(offline.init());
    // Has to be set before the download starts. It keeps the stalled row down to a fraction of a
    // second.
    offline.setStallTimeoutMs(300);
    const QString url = kind == "file" ? QStringLiteral("file:///etc/hostname") : m_server_->url("/x").toString();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[OfflineManager\\] Download failed for sc:9: "));
    QVERIFY(!QCoro::waitFor(offline.downloadTrack(track("sc:9"), url)));
    QVERIFY(!offline.isDownloaded("sc:9"));
    QVERIFY(!offline.isDownloading("sc:9"));
    QCOMPARE(offline.activeDownloadsCount(), 0);
    // The main point of the test: whatever went wrong, the folder holds no audio, no artwork and
    // no partial file.
    QCOMPARE(leftovers(offline.downloadsPath()), QStringList());
    const DownloadTask task = offline.queue().first();
    QCOMPARE(task.status, DownloadTaskStatus::failed);
    // Both branches need a message in the task, as this is what can be shown for a failed
    // download.
    if (!error.isEmpty())
        QCOMPARE(task.error, error);
    else
        QVERIFY(!task.error.isEmpty());
}

// SoundCloud's usual transcoding is an HLS playlist: its segments are stored in order as one file,
// and the service's headers go only to the host that served the playlist.
void TestOfflineManager::hlsIsFetchedIntoOneFile_data()
{
    // With a master playlist the manager has to take one more step: read the variant's address and
    // fetch that playlist before it gets to the segments.
    QTest::addColumn<bool>("master");
    QTest::newRow("media playlist") << false;
    QTest::newRow("master playlist with a variant") << true;
}

void TestOfflineManager::hlsIsFetchedIntoOneFile()
{
    QFETCH(bool, master);
    // A second server listens on its own port, which makes it a different origin although both run
    // on this machine.
    test::LoopbackHttpServer cdn;  // another origin
    QVERIFY(cdn.listen());
    // The three bodies differ in length and in their filler, so a missing, repeated or misplaced
    // segment changes the comparison below. Joined they are 5004 + 6000 + 7000 = 18004 bytes.
    const QByteArray one = "ID3\x04" + QByteArray(5000, '1');
    const QByteArray two(6000, '2');
    const QByteArray three(7000, '3');
    m_server_->route("GET", "/seg/1.mp3", FakeResponse::text(one, "audio/mpeg"));
    m_server_->route("GET", "/seg/2.mp3", FakeResponse::text(two, "audio/mpeg"));
    cdn.route("GET", "/seg/3.mp3", FakeResponse::text(three, "audio/mpeg"));
    // Segment addresses come in three forms: a path from the root, a path relative to the playlist
    // and a complete address on the other server. "seg/2.mp3" beside /media.m3u8 becomes
    // /seg/2.mp3.
    const QByteArray media = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\n/seg/1.mp3\n"
                             "#EXTINF:10.0,\nseg/2.mp3\n#EXTINF:3.5,\n" + cdn.url("/seg/3.mp3").toEncoded()
                             + "\n#EXT-X-ENDLIST\n";
    m_server_->route("GET", "/media.m3u8", FakeResponse::text(media, "application/vnd.apple.mpegurl"));
    m_server_->route("GET", "/master.m3u8",
                     FakeResponse::text("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=128000,CODECS=\"mp4a.40.34\"\nmedia.m3u8\n",
                                        "audio/mpegurl"));

    auto& offline = OfflineManager::instance();
    QCoro::waitFor(offline.init());
    // A resolver is used instead of a plain address because it brings the X-Service header whose
    // spread is checked at the end.
    offline.setStreamResolver(std::make_shared<FixedResolver>(m_server_->url(master ? "/master.m3u8" : "/media.m3u8").toString()));
    QVERIFY(QCoro::waitFor(offline.downloadTrack(track("sc:7"))));
    const QString path = offline.offlineFilePath("sc:7");
    // The suffix follows the audio in the segments, not the type of the playlist.
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("sc_7.mp3"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), one + two + three);
    QCOMPARE(leftovers(offline.downloadsPath()), QStringList({"sc_7.mp3"}));
    QCOMPARE(m_server_->requestsTo("/seg/2.mp3").value(0).header("X-Service"), QByteArray("fake"));
    // value(0) would yield an empty entry if no request had been made, and the check would pass.
    // The comparison of the whole file above has already shown that the third segment was fetched
    // from here.
    QVERIFY(cdn.requestsTo("/seg/3.mp3").value(0).header("X-Service").isEmpty());
}

// A stream address that redirects to another host gets there without the service's cookie, token or
// proxy credentials.
void TestOfflineManager::redirectElsewhereDropsCredentials()
{
    test::LoopbackHttpServer elsewhere;
    QVERIFY(elsewhere.listen());
    elsewhere.route("GET", "/file.mp3", FakeResponse::text("ID3" + QByteArray(500, 'r'), "audio/mpeg"));
    // The first server answers with nothing but the address on the second one, so following the
    // redirect means changing origin.
    m_server_->route("GET", "/get", FakeResponse::redirect(elsewhere.url("/file.mp3").toEncoded()));
    auto& offline = OfflineManager::instance();
    QCoro::waitFor(offline.init());
    // Three of the headers carry credentials and the fourth does not. The test needs both kinds to
    // show that the redirect removes some headers and not the whole set.
    const HttpHeaders headers{{"Cookie", "sid=secret"},
                              {"Authorization", "OAuth secret"},
                              {"Proxy-Authorization", "Basic c2VjcmV0"},
                              {"Referer", "https://site.example/"}};
    QVERIFY(QCoro::waitFor(offline.downloadTrack(track("sc:6"), m_server_->url("/get").toString(), headers)));
    // The first server is the one the headers were meant for, so it must receive them. Otherwise
    // their absence on the second server would prove nothing.
    QCOMPARE(m_server_->requestsTo("/get").value(0).header("Cookie"), QByteArray("sid=secret"));
    QCOMPARE(m_server_->requestsTo("/get").value(0).header("Proxy-Authorization"), QByteArray("Basic c2VjcmV0"));
    const auto arrived = elsewhere.requestsTo("/file.mp3").value(0);
    QVERIFY(arrived.header("Cookie").isEmpty());
    QVERIFY(arrived.header("Authorization").isEmpty());
    QVERIFY(arrived.header("Proxy-Authorization").isEmpty());
    // Services may refuse a download without a Referer, so this one has to survive the change of
    // host.
    QCOMPARE(arrived.header("Referer"), QByteArray("https://site.example/"));
}

void TestOfflineManager::fileIsNamedByItsContainer_data()
{
    // Each row pairs a body with the content type the server claims for it. In the first four, the
    // opening bytes decide the file name and the claim does not.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("Ogg sent as MPEG") << QByteArray("OggS\0\x02" + QByteArray(100, 'o')) << QByteArray("audio/mpeg") << "sc_5.opus";
    QTest::newRow("FLAC as octet stream") << QByteArray("fLaC" + QByteArray(100, 'f')) << QByteArray("application/octet-stream") << "sc_5.flac";
    // The length 12 is given because the literal begins with zero bytes, and without it the text
    // would end before its first character. The twelve bytes are a four-byte box size, "ftyp" and
    // the brand "M4A ".
    QTest::newRow("MP4 sent as MPEG") << QByteArray(QByteArray("\0\0\0 ftypM4A ", 12) + QByteArray(100, 'm')) << QByteArray("audio/mpeg") << "sc_5.m4a";
    // The first two bytes are the sync pattern of an MPEG audio frame, so the file is named .mp3
    // even though no ID3 tag comes first.
    QTest::newRow("MP3 frames as MP4") << QByteArray("\xFF\xFB\x90\x64" + QByteArray(100, 'x')) << QByteArray("audio/mp4") << "sc_5.mp3";
    // A run of the same letter matches no known beginning, and the content type is used as the
    // fallback.
    QTest::newRow("unknown bytes: the content type") << QByteArray(100, 'w') << QByteArray("audio/webm") << "sc_5.webm";
}

void TestOfflineManager::fileIsNamedByItsContainer()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, fileName);
    m_server_->route("GET", "/a", FakeResponse::text(body, contentType));
    auto& offline = OfflineManager::instance();
    QCoro::waitFor(offline.init());
    QVERIFY(QCoro::waitFor(offline.downloadTrack(track("sc:5"), m_server_->url("/a").toString())));
    QCOMPARE(QFileInfo(offline.offlineFilePath("sc:5")).fileName(), fileName);
}

void TestOfflineManager::cancelMidwayLeavesNoPartialFile()
{
    // 400000 bytes in pieces of 8000 make 50 chunks, 20 ms apart, so the transfer takes about a
    // second and the 0.3 mark falls well inside it.
    FakeResponse slow = FakeResponse::text(QByteArray(400000, 'z'), "audio/mpeg");
    slow.chunkSize = 8000;
    slow.chunkDelayMs = 20;
    m_server_->route("GET", "/slow", slow);
    auto& offline = OfflineManager::instance();
    QCoro::waitFor(offline.init());
    bool cancelled = false;
    connect(&offline, &OfflineManager::changed, this, [&] {
        if (!cancelled && offline.getDownloadProgress("sc:3") > 0.3) {
            // Set before cancelTask() is called, because cancelling may emit changed again and
            // bring control back into this lambda.
            cancelled = true;
            // Shows that a partial file really exists at this moment. Without this, the empty
            // folder at the end could also mean that nothing had been written yet.
            QVERIFY(QFileInfo::exists(offline.downloadsPath() + "/sc_3.part"));
            // The task is named by the file-name form of the id, "sc_3", while the track was
            // queued as "sc:3".
            offline.cancelTask("sc_3");
        }
    });
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Download failed for sc:3: cancelled"));
    QVERIFY(!QCoro::waitFor(offline.downloadTrack(track("sc:3"), m_server_->url("/slow").toString())));
    QVERIFY(cancelled);
    // A cancelled task has a status of its own and no error text, so it can be told apart from a
    // failure, although the log line is worded as one.
    QCOMPARE(offline.queue().first().status, DownloadTaskStatus::cancelled);
    QVERIFY(offline.queue().first().error.isEmpty());
    QVERIFY(!offline.isDownloading("sc:3"));
    QCOMPARE(leftovers(offline.downloadsPath()), QStringList());
    QCOMPARE(offline.downloadedCount(), 0);
}

void TestOfflineManager::secondStartAndUnsafeIdsAreRefused()
{
    FakeResponse slow = FakeResponse::text(QByteArray(50000, 'q'), "audio/mpeg");
    slow.chunkSize = 10000;
    slow.chunkDelayMs = 20;
    m_server_->route("GET", "/q", slow);
    auto& offline = OfflineManager::instance();
    QCoro::waitFor(offline.init());
    const QString url = m_server_->url("/q").toString();
    // Kept without being awaited, so that the second start below happens while this download is
    // running.
    auto first = offline.downloadTrack(track("sc:4"), url);
    // True before the event loop has had a turn: the download registers itself during the call,
    // before it first waits. That is what keeps two quick calls from both starting.
    QVERIFY(offline.isDownloading("sc:4"));
    QVERIFY(offline.isDownloading("sc_4"));
    QCOMPARE(offline.activeDownloadsCount(), 1);
    QVERIFY(!QCoro::waitFor(offline.downloadTrack(track("sc:4"), url)));
    // The refused second call must not disturb the first, which still finishes with success and a
    // single request.
    QVERIFY(QCoro::waitFor(std::move(first)));
    QCOMPARE(m_server_->requestsTo("/q").size(), 1);
    QCOMPARE(offline.queue().size(), 1);

    // "..." consists of leading dots alone and comes out empty, like the empty id after it. Both
    // are refused before a task is queued.
    QVERIFY(!QCoro::waitFor(offline.downloadTrack(track("..."), url)));  // nothing file-safe is left
    QVERIFY(!QCoro::waitFor(offline.downloadTrack(track(""), url)));
    QCOMPARE(offline.queue().size(), 1);
    // An id that looks like a path stays a plain name inside the folder.
    QVERIFY(QCoro::waitFor(offline.downloadTrack(track("../../escape"), url)));
    // "../../escape" loses its leading dots and its slashes turn into underscores, which gives
    // "_.._escape".
    QCOMPARE(leftovers(offline.downloadsPath()), QStringList({"_.._escape.mp3", "sc_4.mp3"}));
    // Looks in the parent of the download folder, one of the places where the id would have
    // pointed if it had been used as a path.
    QVERIFY(!QFileInfo::exists(QFileInfo(offline.downloadsPath()).dir().filePath("escape.mp3")));
}

void TestOfflineManager::cancelAllStopsPlaylistJob()
{
    FakeResponse slow = FakeResponse::text(QByteArray(200000, 'p'), "audio/mpeg");
    slow.chunkSize = 5000;
    slow.chunkDelayMs = 20;
    m_server_->route("GET", "/p", slow);
    auto& offline = OfflineManager::instance();
    QCoro::waitFor(offline.init());
    offline.setStreamResolver(std::make_shared<FixedResolver>(m_server_->url("/p").toString()));
    // Limits the cancelling to the first run. The same handler stays connected when the playlist
    // is downloaded again below, and must let that run finish.
    bool stopped = false;
    connect(&offline, &OfflineManager::changed, this, [&] {
        // 200000 bytes in pieces of 5000 make 40 chunks, so the first track is still under way at
        // a quarter of its progress.
        if (!stopped && offline.getDownloadProgress("sc:1") > 0.25) {
            stopped = true;
            offline.cancelAllDownloads();
        }
    });
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Download failed for sc:1: cancelled"));
    QCoro::waitFor(offline.downloadPlaylist({track("sc:1"), track("sc:2"), track("sc:3")}, "pl"));
    QVERIFY(!offline.isPlaylistDownloading("pl"));
    // One request in total: cancelling also ends the job that would have gone on to the second and
    // third track.
    QCOMPARE(m_server_->requestsTo("/p").size(), 1);
    // The two waiting tasks have to be marked as cancelled as well, not just the one that was
    // running.
    for (const DownloadTask& task : offline.queue())
        QCOMPARE(task.status, DownloadTaskStatus::cancelled);
    QCOMPARE(leftovers(offline.downloadsPath()), QStringList());

    // Cancelled tasks start again: the playlist downloads as a whole.
    QCoro::waitFor(offline.downloadPlaylist({track("sc:1"), track("sc:2"), track("sc:3")}, "pl"));
    QVERIFY(offline.isPlaylistFullyDownloaded({track("sc:1"), track("sc:2"), track("sc:3")}));
    // Three tasks after two runs: a cancelled task is started again in place and no second entry
    // is queued for the track.
    QCOMPARE(offline.queue().size(), 3);
    for (const DownloadTask& task : offline.queue())
        QCOMPARE(task.status, DownloadTaskStatus::completed);
}

void TestOfflineManager::playlistJobRunsOnceAndCounts()
{
    m_server_->route("GET", "/t", FakeResponse::text("TTTT", "audio/mpeg"));
    auto& offline = OfflineManager::instance();
    QCoro::waitFor(offline.init());
    offline.setStreamResolver(std::make_shared<FixedResolver>(m_server_->url("/t").toString()));
    // One track is stored beforehand, so the playlist job has something to skip.
    QVERIFY(QCoro::waitFor(offline.downloadTrack(track("sc:1"))));
    const QList<Track> tracks{track("sc:1"), track("sc:2"), track("sc:3")};
    QVERIFY(!offline.isPlaylistFullyDownloaded(tracks));
    // An empty list does not count as downloaded, although a plain "no track is missing" test
    // would say so.
    QVERIFY(!offline.isPlaylistFullyDownloaded({}));

    // -1 means that no signal has arrived yet, so the lambda keeps the queue size from the first
    // signal and ignores later ones.
    int queuedAtStart = -1;
    bool sawRunning = false;
    connect(&offline, &OfflineManager::changed, this, [&] {
        if (queuedAtStart < 0)
            queuedAtStart = static_cast<int>(offline.queue().size());
        sawRunning = sawRunning || offline.isPlaylistDownloading("page:42");
    });
    // Started after the connection above, so that its very first signal is caught, and not awaited
    // yet, so that its running state can be examined.
    auto job = offline.downloadPlaylist(tracks, "page:42");
    QVERIFY(offline.isPlaylistDownloading("page:42"));
    // The key is compared as a whole: the same number under another prefix is a different
    // playlist.
    QVERIFY(!offline.isPlaylistDownloading("card:42"));
    QCoro::waitFor(offline.downloadPlaylist(tracks, "other"));  // ignored while one runs
    QCoro::waitFor(std::move(job));
    QCOMPARE(queuedAtStart, 3);  // the two missing tracks were queued beside the finished one
    QVERIFY(sawRunning);
    // Counts the tracks this job fetched. The one stored earlier is not included, hence 2 and not
    // 3.
    QCOMPARE(offline.playlistDoneCount(), 2);
    QVERIFY(!offline.isPlaylistDownloading("page:42"));
    QVERIFY(offline.isPlaylistFullyDownloaded(tracks));
    // One request from the single download and two from the job. The ignored job added none.
    QCOMPARE(m_server_->requestsTo("/t").size(), 3);

    offline.clearFinishedTasks();
    QVERIFY(offline.queue().isEmpty());
}

void TestOfflineManager::deleteAndClearAll()
{
    m_server_->route("GET", "/d", FakeResponse::text("DDDD", "audio/mpeg"));
    auto& offline = OfflineManager::instance();
    QCoro::waitFor(offline.init());
    for (const QString& id : {"sc:1", "sc:2", "sc:3"})
        QVERIFY(QCoro::waitFor(offline.downloadTrack(track(id), m_server_->url("/d").toString())));
    QCoro::waitFor(offline.deleteTrack("sc:2"));
    QVERIFY(!offline.isDownloaded("sc:2"));
    // Deleting takes the file away together with the entry and leaves the neighbours alone.
    QCOMPARE(leftovers(offline.downloadsPath()), QStringList({"sc_1.mp3", "sc_3.mp3"}));
    QCoro::waitFor(offline.deleteTrack("sc:404"));  // unknown: nothing happens

    QCoro::waitFor(offline.clearAll());
    QCOMPARE(offline.downloadedCount(), 0);
    QCOMPARE(leftovers(offline.downloadsPath()), QStringList());
    // After the restart the manager reads its folder again. The count of 0 shows that clearAll()
    // also reached the stored manifest and not just the list in memory.
    restartOffline();
    QCoro::waitFor(OfflineManager::instance().init());
    QCOMPARE(OfflineManager::instance().downloadedCount(), 0);
}

void TestOfflineManager::corruptManifestIsMovedAside()
{
    auto& first = OfflineManager::instance();
    QCoro::waitFor(first.init());
    const QString folder = first.downloadsPath();
    // Breaks off inside the list, so it is not valid JSON. A second manager has to find it, hence
    // the restart.
    QVERIFY(test::writeBytes(folder + "/manifest.json", "{\"version\":1,\"tracks\":["));
    restartOffline();
    auto& offline = OfflineManager::instance();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[OfflineManager\\] Failed to init: the manifest could not be read"));
    QCoro::waitFor(offline.init());
    QCOMPARE(offline.downloadedCount(), 0);
    QCOMPARE(QDir(folder).entryList({"manifest.json.corrupt-*"}).size(), 1);

    // Something else in its place (another JSON value, a folder) is set aside as well, not overwritten.
    QVERIFY(test::writeBytes(folder + "/manifest.json", "[1,2,3]"));
    restartOffline();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[OfflineManager\\] Failed to init: the manifest could not be read, kept as "));
    QCoro::waitFor(OfflineManager::instance().init());
    // Puts a folder where the manifest belongs. mkpath() creates manifest.json as a directory with
    // a subfolder, so it is not empty.
    QVERIFY(QDir().mkpath(folder + "/manifest.json/inner"));
    restartOffline();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[OfflineManager\\] Failed to init: the manifest could not be read, kept as "));
    QCoro::waitFor(OfflineManager::instance().init());
    // Three different obstacles leave three entries: each gets a name of its own and none replaces
    // an earlier one.
    QCOMPARE(QDir(folder).entryList({"manifest.json.corrupt-*"}).size(), 3);
    m_server_->route("GET", "/m", FakeResponse::text("MMMM", "audio/mpeg"));
    QVERIFY(QCoro::waitFor(OfflineManager::instance().downloadTrack(track("sc:2"), m_server_->url("/m").toString())));
    // With the obstacle moved out of the way, the download can write its manifest as an ordinary
    // file again.
    QVERIFY(QFileInfo(folder + "/manifest.json").isFile());

    // A manifest naming files outside its folder is not trusted.
    const QJsonObject evil{{"version", 1},
                           {"tracks", QJsonArray{QJsonObject{{"id", "sc:1"}, {"file", "../../outside.mp3"},
                                                             {"track", track("sc:1").toJson()}}}}};
    QVERIFY(test::writeBytes(folder + "/manifest.json", QJsonDocument(evil).toJson()));
    restartOffline();
    QCoro::waitFor(OfflineManager::instance().init());
    // The entry is otherwise complete, with an id and a track, so it is the file path leading out
    // of the folder that keeps it from being loaded.
    QCOMPARE(OfflineManager::instance().downloadedCount(), 0);
}

void TestOfflineManager::customFolderAndFlags()
{
    m_server_->route("GET", "/c", FakeResponse::text("CCCC", "audio/mpeg"));
    auto& offline = OfflineManager::instance();
    QCoro::waitFor(offline.init());
    QVERIFY(QCoro::waitFor(offline.downloadTrack(track("sc:1"), m_server_->url("/c").toString())));
    // A path made of blanks is refused and the folder in use stays as it is.
    QVERIFY(!offline.setCustomDownloadsPath("   "));
    const QString custom = m_home->file("My Music/Offline");
    QSignalSpy changed(&offline, &OfflineManager::changed);
    // Blanks around the path are cut off, and the folder is created if it does not exist, which
    // the next checks confirm.
    QVERIFY(offline.setCustomDownloadsPath("  " + custom + "  "));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(offline.downloadsPath(), custom);
    QVERIFY(QFileInfo(custom).isDir());
    QVERIFY(!offline.isDownloaded("sc:1"));  // the manifest of the new folder is empty
    // The download above lies in the previous folder. The total covers the current one, which does
    // not even hold a manifest yet.
    QCOMPARE(offline.totalBytes(), 0);

    // Two of the switches are turned on and the others left alone, so the checks after the restart
    // would notice if settings were mixed up.
    offline.setAutoDownloadLikes(true);
    offline.setAutoDownloadOnPlay(true);
    restartOffline();
    auto& reloaded = OfflineManager::instance();
    QCoro::waitFor(reloaded.init());
    QCOMPARE(reloaded.downloadsPath(), custom);
    QVERIFY(reloaded.autoDownloadLikes());
    QVERIFY(reloaded.autoDownloadOnPlay());
    QVERIFY(!reloaded.autoDownloadPlaylists());
    QVERIFY(!reloaded.autoCacheEnabled());
    // Reads the stored value under its key directly. Renaming the key would make existing settings
    // unreadable, and this check would catch it.
    QCOMPARE(SettingsStore::instance().getBool("sorvane_auto_download_on_play"), std::optional<bool>(true));
}

void TestOfflineManager::legacyFileNamesCountAsDownloaded()
{
    auto& offline = OfflineManager::instance();
    QCoro::waitFor(offline.init());
    // Placed in the folder by hand, without a manifest entry, so the track can be found through
    // its file name alone.
    QVERIFY(test::writeBytes(offline.downloadsPath() + "/123.mp3", "old"));
    QVERIFY(offline.isDownloaded("sc:123"));  // an older release named files by the bare id
    QVERIFY(offline.isDownloaded("123"));
    // The bare id has to match in full: 124 is not satisfied by 123.mp3.
    QVERIFY(!offline.isDownloaded("sc:124"));
    // Deleting must remove a file found this way too, otherwise the track would go on counting as
    // downloaded.
    QCoro::waitFor(offline.deleteTrack("sc:123"));
    QVERIFY(!offline.isDownloaded("sc:123"));
}

// Creates an application object without a GUI. Its event loop serves both the manager's transfers
// and the loopback servers, which run in this same process.
QTEST_GUILESS_MAIN(TestOfflineManager)
#include "test_offline_manager.moc"
