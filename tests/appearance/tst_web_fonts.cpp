// Families of the web-font catalogue: fetched from a loopback catalogue that speaks its protocol (a
// stylesheet naming the font files), cached on disk, drawn, and read from the cache once offline.
#include "core/appearance/font_service.h"
#include "core/appearance/web_font_loader.h"
#include "core/platform/settings_store.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QTest>

using namespace sorvane;
using namespace sorvane::test;

namespace {
// A real font file of the system stands in for the catalogue's.
const QString kFontFile = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

// Gives an empty array when the file can't be opened, so the caller has to check that it exists
// first, as the fetch test does.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class TestWebFonts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both singletons outlive a test. Without the reset a family loaded by an earlier test could
    // already be ready, and no request would go out.
    void init() {
        WebFontLoader::instance().reset();
        FontService::resetInstance();
    }

    void stylesheetSources() {
        // The list keeps the order of first appearance and names a.ttf once although two rules use
        // it; quotes round an address are dropped. The last rule adds nothing, because a file
        // address, a data address and a relative one are not taken.
        const QByteArray css =
            "@font-face { font-family: 'Poppins'; font-weight: 400; src: url(https://fonts.gstatic.com/s/poppins/v20/a.ttf) format('truetype'); }\n"
            "@font-face { font-family: 'Poppins'; font-weight: 700; src: url(\"https://fonts.gstatic.com/s/poppins/v20/b.ttf\") format('truetype'); }\n"
            "@font-face { src: url(https://fonts.gstatic.com/s/poppins/v20/a.ttf); }\n"
            "@font-face { src: url(file:///etc/passwd), url(data:font/ttf;base64,AAAA), url(/relative.ttf); }";
        QCOMPARE(WebFontLoader::fontUrls(css), (QStringList{QStringLiteral("https://fonts.gstatic.com/s/poppins/v20/a.ttf"),
                                                             QStringLiteral("https://fonts.gstatic.com/s/poppins/v20/b.ttf")}));
    }

    void fetchedCachedAndOfflineAfterwards() {
        if (!QFile::exists(kFontFile)) QSKIP("DejaVu Sans is not installed");
        TempHome home;
        LoopbackHttpServer catalogue;
        QVERIFY(catalogue.listen());
        const QByteArray fontBytes = readAll(kFontFile);
        bool offline = false;
        // Both routes read the offline flag by reference at request time, so setting it later
        // makes the stylesheet and the font file fail without new routes.
        catalogue.route("GET", QStringLiteral("/css2"), [&](const RecordedRequest&) {
            if (offline) return FakeResponse::withStatus(503);
            return FakeResponse::text("@font-face { font-family: 'Poppins'; src: url(" + catalogue.url(QStringLiteral("/s/poppins.ttf")).toEncoded() +
                                          ") format('truetype'); }",
                                      "text/css; charset=utf-8");
        });
        catalogue.route("GET", QStringLiteral("/s/poppins.ttf"), [&](const RecordedRequest&) {
            return offline ? FakeResponse::withStatus(503) : FakeResponse::text(fontBytes, "font/ttf");
        });
        // This has to be stored before the font is chosen, as choosing it starts the fetch.
        SettingsStore::instance().setString(QString::fromLatin1(WebFontLoader::kCatalogueKey), catalogue.url(QStringLiteral("/css2")).toString());

        FontService& fonts = FontService::instance();
        QCOMPARE(fonts.fontState(QStringLiteral("poppins")), QStringLiteral("web"));
        QCoro::waitFor(fonts.setFontId(QStringLiteral("poppins")));
        // Until it is there the shipped default draws.
        QCOMPARE(fonts.currentFontFamily(), QStringLiteral("Adwaita Sans"));
        QTRY_COMPARE(fonts.fontState(QStringLiteral("poppins")), QStringLiteral("ready"));
        QCOMPARE(fonts.currentFontFamily(), QStringLiteral("Poppins"));
        // QFontInfo reports the face really used. The downloaded file calls itself DejaVu Sans, so
        // this shows that the catalogue's name Poppins was mapped to the fetched file.
        QCOMPARE(QFontInfo(QFont(QStringLiteral("Poppins"))).family(), QStringLiteral("DejaVu Sans"));
        const QList<RecordedRequest> asked = catalogue.requestsTo(QStringLiteral("/css2"));
        QCOMPARE(asked.size(), 1);
        // Fully decoded, because the colon, at sign and semicolons may travel percent-encoded. One
        // request asks for all five weights.
        QCOMPARE(asked.first().query.queryItemValue(QStringLiteral("family"), QUrl::FullyDecoded),
                 QStringLiteral("Poppins:wght@400;500;600;700;800"));
        QCOMPARE(QDir(WebFontLoader::cacheFolder(QStringLiteral("Poppins"))).entryList({QStringLiteral("*.font")}).size(), 1);

        // A later start without the catalogue draws it from the cache.
        offline = true;
        catalogue.clearRequests();
        // The loaded families and the font choice are dropped from memory before init(), so ready
        // can only come from the choice in the settings and the file in the cache. The request
        // count of 0 shows that the catalogue is not even asked.
        WebFontLoader::instance().reset();
        FontService::resetInstance();
        TempHome::restart();
        QCoro::waitFor(fonts.init());
        QTRY_COMPARE(fonts.fontState(QStringLiteral("poppins")), QStringLiteral("ready"));
        QCOMPARE(fonts.currentFontFamily(), QStringLiteral("Poppins"));
        QCOMPARE(catalogue.requestCount(), 0);

        // A family never fetched is unavailable offline: the default draws and the choice stays.
        QCoro::waitFor(fonts.setFontId(QStringLiteral("nunito")));
        QTRY_COMPARE(fonts.fontState(QStringLiteral("nunito")), QStringLiteral("unavailable"));
        QCOMPARE(fonts.currentFontFamily(), QStringLiteral("Adwaita Sans"));
        QCOMPARE(fonts.fontId(), QStringLiteral("nunito"));
    }

    // Each row breaks the fetch at a later step: the stylesheet request, the addresses in it, the
    // file request, and last the loading of the bytes. FILE marks where the address of the
    // loopback server goes.
    void catalogueFailures_data() {
        QTest::addColumn<int>("cssStatus");
        QTest::addColumn<QByteArray>("css");
        QTest::addColumn<int>("fileStatus");
        QTest::newRow("catalogue down") << 503 << QByteArray() << 200;
        QTest::newRow("no files listed") << 200 << QByteArray("body { color: red; }") << 200;
        QTest::newRow("file missing") << 200 << QByteArray("src: url(FILE)") << 404;
        QTest::newRow("not a font") << 200 << QByteArray("src: url(FILE)") << 200;
    }
    void catalogueFailures() {
        QFETCH(int, cssStatus);
        QFETCH(QByteArray, css);
        QFETCH(int, fileStatus);
        TempHome home;
        LoopbackHttpServer catalogue;
        QVERIFY(catalogue.listen());
        // Done before the response is built from css; the address is known only once the server
        // listens.
        css.replace("FILE", catalogue.url(QStringLiteral("/f.ttf")).toEncoded());
        FakeResponse stylesheet = FakeResponse::text(css, "text/css");
        stylesheet.status = cssStatus;
        catalogue.route("GET", QStringLiteral("/css2"), stylesheet);
        // The body is the same bad text for every row, so the last row, where both answers are
        // 200, depends on the content alone.
        catalogue.route("GET", QStringLiteral("/f.ttf"), [&](const RecordedRequest&) {
            FakeResponse r = FakeResponse::text("not a font at all", "font/ttf");
            r.status = fileStatus;
            return r;
        });
        SettingsStore::instance().setString(QString::fromLatin1(WebFontLoader::kCatalogueKey), catalogue.url(QStringLiteral("/css2")).toString());
        FontService& fonts = FontService::instance();
        QCoro::waitFor(fonts.setFontId(QStringLiteral("outfit")));
        QTRY_COMPARE(fonts.fontState(QStringLiteral("outfit")), QStringLiteral("unavailable"));
        QCOMPARE(fonts.currentFontFamily(), QStringLiteral("Adwaita Sans"));
        // A rejected download must leave no file behind, or a later start would find it in the
        // cache.
        QVERIFY(QDir(WebFontLoader::cacheFolder(QStringLiteral("Outfit"))).entryList({QStringLiteral("*.font")}).isEmpty());
    }
};

// Loading and drawing fonts needs a GUI application object, which QTEST_MAIN creates here.
QTEST_MAIN(TestWebFonts)
#include "tst_web_fonts.moc"
