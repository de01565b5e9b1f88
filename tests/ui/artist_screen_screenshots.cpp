// Renders the artist page over the main screen to PNG for review: a Yandex Music artist (wide and
// narrow, both languages), a SoundCloud artist followed with the "More options" menu open, the
// empty and the error states. The clients ask a loopback server that serves recorded answers;
// artwork from any outside host is a generated picture.
//   artist_screen_screenshots [output-folder]
// Run under a display (xvfb-run -a) so shadows and blurs are drawn.
#include "quick_items.h"
#include "artist_rig.h"
#include "core/localization/locale_service.h"
#include "screenshot_util.h"
#include "core/platform/http_client.h"
#include "core/platform/window_manager.h"
#include "core/storage/favorite_artists_manager.h"
#include "screens/artist_screen/artist_screen_controller.h"
#include "shell/navigation_service.h"
#include "theme/shell_language.h"

#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>

#include <clocale>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// Takes a table of shots and, for each one, loads the main screen in a new window, opens an artist
// through the navigation service, waits for the page's controller to finish loading and saves the
// window as an image. API answers come from the server inside that pass's service bundle, while
// one picture server outlives the loop and answers all other hosts. A URL hook set before the
// window loads separates the two. The language, favourites manager, window manager and hook are
// process-wide, so each pass sets them again. Failed shots are counted and become the exit code.
QByteArray pictureFor(const QString& path) {
    // The length is in bytes, hence the factor for two-byte characters. The fixed seed keeps the
    // colours from depending on Qt's random per-process hash seed.
    const uint h = qHashBits(path.constData(), path.size() * sizeof(QChar), 11);
    QImage image(300, 300, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 300, 300);
    // Both hues come from one hash: for h = 1000 the first is 1000 % 360 = 280 and the second is
    // 1000 / 360 = 2.
    g.setColorAt(0, QColor::fromHsv(int(h % 360), 140, 210));
    g.setColorAt(1, QColor::fromHsv(int((h / 360) % 360), 190, 80));
    p.fillRect(image.rect(), g);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The format must be named, since a buffer has no file suffix to choose it from.
    image.save(&buffer, "PNG");
    return png;
}


// Selects both the prepared answers and the artist to open. Yandex and Empty open the same artist
// and differ only in what the search route returns.
enum class Kind { Yandex, SoundCloudMenu, Empty, Error };

struct Shot {
    const char* name;
    QSize size;
    const char* language;
    Kind kind;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Must follow the application object, because on Unix Qt's constructor takes the locale from
    // the environment and would overwrite this.
    std::setlocale(LC_NUMERIC, "C");
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QTextStream log(stdout);
    if (realFixture(QStringLiteral("yandex/search_track_dolphin_sumerki.json")).isEmpty()) {
        log << "recorded answers missing\n";
        return 1;
    }

    LoopbackHttpServer pictures;
    pictures.listen();
    // No route is registered on this server, so every request reaches the fallback and the path
    // alone decides the colours.
    pictures.setFallback([](const RecordedRequest& r) { return FakeResponse::text(pictureFor(r.path), "image/png"); });
    const quint16 picturePort = pictures.port();

    const Shot shots[] = {
        {"artist_wide_ru", {1180, 860}, "ru", Kind::Yandex},
        {"artist_wide_en", {1180, 860}, "en", Kind::Yandex},
        {"artist_narrow_ru", {720, 900}, "ru", Kind::Yandex},
        {"artist_narrow_en", {720, 900}, "en", Kind::Yandex},
        {"artist_wide_en_followed_menu", {1180, 860}, "en", Kind::SoundCloudMenu},
        {"artist_narrow_ru_followed_menu", {420, 860}, "ru", Kind::SoundCloudMenu},
        {"artist_wide_ru_empty", {1180, 860}, "ru", Kind::Empty},
        {"artist_narrow_en_error", {720, 900}, "en", Kind::Error},
    };

    int failures = 0;
    for (const Shot& shot : shots) {
        ShellLanguage::instance().setOverride(QString::fromLatin1(shot.language));
        // The shared texts follow the language service itself, as in the application.
        QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(
            QByteArray(shot.language) == "en" ? sorvane::AppLanguage::en : sorvane::AppLanguage::ru));
        // Declared before the view and so destroyed after it: the API server is still there while
        // the page is being torn down.
        ArtistServices s(true, shot.kind != Kind::Error);
        // The menu shots toggle the follow state, and both use the same artist, so the outcome
        // depends on the state each pass starts from.
        FavoriteArtistsManager::resetInstance();
        QCoro::waitFor(FavoriteArtistsManager::instance().init());
        const QString dolphin = realFixture(QStringLiteral("yandex/search_track_dolphin_sumerki.json"));
        // An empty shot gets the not-found answer for every search type. Otherwise type=artist
        // gets the artist answer and other types get the recorded track search. The captured
        // reference stays valid because the table outlives the server.
        s.server.route("GET", "/search", [dolphin, &shot](const RecordedRequest& r) {
            if (shot.kind == Kind::Empty) return FakeResponse::fromFile(realFixture("yandex/search_not_found.json"));
            return r.query.queryItemValue("type") == QLatin1String("artist")
                       ? FakeResponse::json(yandexArtistAnswer("yandex/search_track_dolphin_sumerki.json"))
                       : FakeResponse::fromFile(dolphin);
        });
        s.server.route("GET", "/users/542134", FakeResponse::fromFile(realFixture("soundcloud/user.json")));
        s.server.route("GET", "/users/542134/tracks", FakeResponse::fromFile(realFixture("soundcloud/search_tracks.json")));
        const quint16 apiPort = s.server.port();
        // Requests already addressed to this pass's API port go through unchanged. Anything else,
        // even another loopback port, is sent to the picture server with its path and query kept,
        // so different covers keep different colours.
        HttpClientFactory::setHostRewriteHook([=](const QUrl& url) {
            if (url.host() == QLatin1String("127.0.0.1") && url.port() == apiPort) return url;
            QUrl local(url);
            local.setScheme(QStringLiteral("http"));
            local.setHost(QStringLiteral("127.0.0.1"));
            local.setPort(picturePort);
            return local;
        });

        QQuickView view;
        view.setColor(QColor::fromRgba(0xFF080809));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(shot.size);
        WindowManager::instance().attach(&view);
        // Initial properties apply only while the root object is being created, so they must be
        // set before the source.
        view.setInitialProperties({{QStringLiteral("initialIndex"), 1}});
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvane/ui/screens/main_screen/MainScreen.qml")));
        if (view.status() != QQuickView::Ready) {
            for (const auto& e : view.errors()) log << e.toString() << "\n";
            ++failures;
            continue;
        }
        view.show();
        settle(500);

        NavigationService& nav = NavigationService::instance();
        switch (shot.kind) {
        case Kind::Yandex:
        case Kind::Empty: {
            SoundCloudUser opened(0, QStringLiteral("Дельфин"), {}, {}, TrackSource::yandex);
            nav.openArtist(opened.username, QVariant::fromValue(opened), TrackSource::yandex, 0);
            break;
        }
        case Kind::SoundCloudMenu:
            // The id must match the two user routes registered above, or the page gets no recorded
            // profile or tracks.
            nav.openArtist(QStringLiteral("dubmatix"), QVariant(), TrackSource::soundCloud, 542134);
            break;
        case Kind::Error:
            nav.openArtist(QStringLiteral("Muse"), QVariant(), TrackSource::spotify, 0);
            break;
        }
        QQuickItem* root = view.rootObject();
        QQuickItem* page = nullptr;
        // Polls for up to 100 x 50 ms, about 5 seconds, and stops as soon as the page is visible.
        for (int i = 0; i < 100 && !page; ++i) {
            settle(50);
            page = sorvane::test::findVisibleItem(root, QStringLiteral("artistScreen"));
        }
        // Null covers both a page that never appeared and a controller property of another type.
        auto* ctl = page ? page->property("controller").value<ArtistScreenController*>() : nullptr;
        if (!ctl) {
            log << "failed: no artist page for " << shot.name << "\n";
            ++failures;
            continue;
        }
        // Waits at most 200 x 50 ms, about 10 seconds. Running out is not counted as a failure:
        // the shot then shows whatever state the page has reached.
        for (int i = 0; i < 200 && ctl->isLoading(); ++i) settle(50);
        settle(1200);
        if (shot.kind == Kind::SoundCloudMenu) {
            ctl->toggleFavorite();
            settle(200);
            if (QQuickItem* more = sorvane::test::findVisibleItem(page, QStringLiteral("artistMore"))) {
                // The menu opens below the button; keep the button in view on a small window.
                QMetaObject::invokeMethod(more, "clicked");
            }
            settle(600);
        }
        if (!saveShot(view, out, shot.name, log)) ++failures;
        WindowManager::instance().attach(nullptr);
        // The hook holds this pass's API port, which means nothing once the server is gone.
        HttpClientFactory::setHostRewriteHook({});
        FavoriteArtistsManager::resetInstance();
    }
    log.flush();
    return failures == 0 ? 0 : 1;
}
