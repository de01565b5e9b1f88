// The shared picture cache against a loopback server, and the image loader's choice of source.
#include "core/network_image/network_image_cache.h"
#include "loopback_http_server.h"
#include "temp_home.h"
#include "ui/widgets/network_image_loader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <qcorotask.h>

#include <vector>

using namespace sorvane;
using sorvane::test::FakeResponse;

namespace {
// Encodes the same 8 by 8 one-colour picture on each call, so the body the server sends and the
// file found in the cache can be compared byte for byte.
QByteArray pngBytes() {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(QColor(0x2e, 0xd9, 0x70));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
}  // namespace

// Each test gets its own home, cache directory and server, while the cache itself is one instance
// for the whole process and only has its directory switched.
class TestNetworkImage : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;
    std::unique_ptr<QTemporaryDir> m_cacheDir;
    std::unique_ptr<test::LoopbackHttpServer> m_server;

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so request counts
    // start from zero and the cache directory starts empty.
    void init() {
        m_home = std::make_unique<test::TempHome>();
        m_cacheDir = std::make_unique<QTemporaryDir>();
        // Must come before a test fetches: the shared instance otherwise still points at the
        // previous test's directory, which cleanup() has removed.
        NetworkImageCache::instance().setDirectory(m_cacheDir->path());
        m_server = std::make_unique<test::LoopbackHttpServer>();
        QVERIFY(m_server->listen());
        FakeResponse png;
        png.contentType = "image/png";
        png.body = pngBytes();
        m_server->route("GET", QStringLiteral("/cover.png"), png);
        FakeResponse slow = png;
        // Long enough for a second request, or a newer source, to arrive while this reply is still
        // pending.
        slow.delayMs = 150;
        m_server->route("GET", QStringLiteral("/slow.png"), slow);
        // The address ends in .png but the body is HTML, so the name alone can't pass it off as a
        // picture.
        m_server->route("GET", QStringLiteral("/page.png"), FakeResponse::text("<html>login</html>", "text/html"));
        m_server->route("GET", QStringLiteral("/missing.png"), FakeResponse::withStatus(404));
    }
    // Tears down in the reverse order of init(), so the server is gone before the directory its
    // downloads went to.
    void cleanup() {
        m_server.reset();
        m_cacheDir.reset();
        m_home.reset();
    }

    void downloadsOnceAndSendsTheHeaders() {
        auto& cache = NetworkImageCache::instance();
        const QUrl url = m_server->url(QStringLiteral("/cover.png"));
        QVERIFY(cache.cachedPath(url).isEmpty());
        // waitFor runs an event loop until the coroutine ends, which lets a plain test slot use
        // its result.
        const QString path = QCoro::waitFor(cache.fetch(url, {{"Referer", "https://hitmo.example/"}}));
        QVERIFY(!path.isEmpty());
        QVERIFY(path.startsWith(m_cacheDir->path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), pngBytes());
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_server->requests().first().header("Referer"), QByteArray("https://hitmo.example/"));

        // A second view of the same address reads the disk.
        QCOMPARE(QCoro::waitFor(cache.fetch(url)), path);
        QCOMPARE(cache.cachedPath(url), path);
        QCOMPARE(m_server->requestCount(), 1);
    }

    void concurrentRequestsShareOneDownload() {
        auto& cache = NetworkImageCache::instance();
        const QUrl url = m_server->url(QStringLiteral("/slow.png"));
        // Both tasks start before either is awaited. Awaiting the first one here would let the
        // second read the finished file, and the test would no longer cover sharing.
        auto first = cache.fetch(url);
        auto second = cache.fetch(url);
        const QString a = QCoro::waitFor(std::move(first));
        const QString b = QCoro::waitFor(std::move(second));
        QVERIFY(!a.isEmpty());
        QCOMPARE(a, b);
        QCOMPARE(m_server->requestCount(), 1);
    }

    // Covers shared by many rows: two addresses in flight at once, each with several waiting views.
    void severalSharedDownloadsAtOnce() {
        FakeResponse other;
        other.contentType = "image/png";
        other.body = pngBytes();
        // Shorter than the 150 ms of /slow.png, so the two downloads end at different times while
        // views wait on both.
        other.delayMs = 60;
        m_server->route("GET", QStringLiteral("/other.png"), other);
        auto& cache = NetworkImageCache::instance();
        const QUrl slow = m_server->url(QStringLiteral("/slow.png"));
        const QUrl fast = m_server->url(QStringLiteral("/other.png"));
        std::vector<QCoro::Task<QString>> tasks;
        for (int i = 0; i < 3; ++i) {
            tasks.push_back(cache.fetch(slow));
            tasks.push_back(cache.fetch(fast));
        }
        QStringList paths;
        for (auto& task : tasks) paths << QCoro::waitFor(std::move(task));
        for (int i = 0; i < paths.size(); ++i) {
            QVERIFY(!paths[i].isEmpty());
            // Tasks were pushed in turn, slow at even places and fast at odd ones: paths[4] must
            // equal paths[0], and paths[5] must equal paths[1].
            QCOMPARE(paths[i], paths[i % 2]);
        }
        QVERIFY(paths[0] != paths[1]);
        QCOMPARE(m_server->requestCount(), 2);
    }

    void failuresGiveNoFile_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("not a picture") << QStringLiteral("/page.png");
        QTest::newRow("not found") << QStringLiteral("/missing.png");
        QTest::newRow("not http") << QStringLiteral("ftp://127.0.0.1/cover.png");
        QTest::newRow("local path") << QStringLiteral("/etc/hostname");
    }
    void failuresGiveNoFile() {
        QFETCH(QString, address);
        // /page.png and /missing.png become server addresses. /etc/hostname is kept as a URL
        // without a scheme, and the ftp address is used as written.
        const QUrl url = address.startsWith('/') && !address.startsWith(QLatin1String("/etc"))
                             ? m_server->url(address)
                             : QUrl(address);
        QCOMPARE(QCoro::waitFor(NetworkImageCache::instance().fetch(url)), QString());
        QCOMPARE(NetworkImageCache::instance().cachedPath(url), QString());
        // The directory is new for this row, so a file here could only come from the failed fetch.
        QVERIFY(QDir(m_cacheDir->path()).isEmpty());
    }

    void loaderChoosesTheSource() {
        NetworkImageLoader loader;
        QCOMPARE(loader.status(), NetworkImageLoader::Status::Null);

        loader.setHeaders({{QStringLiteral("User-Agent"), QStringLiteral("Sorvane-Test")}});
        loader.setSource(m_server->url(QStringLiteral("/cover.png")).toString());
        // Read before the event loop runs again, so the change to Loading has to happen inside
        // setSource().
        QCOMPARE(loader.status(), NetworkImageLoader::Status::Loading);
        QTRY_COMPARE(loader.status(), NetworkImageLoader::Status::Ready);
        QVERIFY(loader.localUrl().isLocalFile());
        QCOMPARE(m_server->requests().last().header("User-Agent"), QByteArray("Sorvane-Test"));

        // An existing local file is shown as it is; a missing one fails.
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("avatar.png"));
        QFile out(local);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(pngBytes());
        out.close();
        loader.setSource(local);
        QTRY_COMPARE(loader.status(), NetworkImageLoader::Status::Ready);
        QCOMPARE(loader.localUrl(), QUrl::fromLocalFile(local));
        loader.setSource(dir.filePath(QStringLiteral("gone.png")));
        QTRY_COMPARE(loader.status(), NetworkImageLoader::Status::Error);

        // A newer source overtakes a slow one.
        loader.setSource(m_server->url(QStringLiteral("/slow.png")).toString());
        loader.setSource(local);
        QTRY_COMPARE(loader.status(), NetworkImageLoader::Status::Ready);
        // Twice the delay of /slow.png, so its late reply has time to arrive; the check after it
        // shows that the reply did not replace the newer picture.
        QTest::qWait(300);
        QCOMPARE(loader.localUrl(), QUrl::fromLocalFile(local));
    }
};

QTEST_MAIN(TestNetworkImage)
#include "tst_network_image.moc"
