// Renders the home screen to PNG for review: wide and narrow, Russian and English, with the
// recommendation sections and with the empty state; the banner with the own engine chosen; the
// platform switcher over the page; the main screen's first frame, as it was swapped.
//   home_screen_screenshots [output-folder]
// Run under a display (xvfb-run -a) so glows and blurs are drawn.
#include "core/localization/locale_service.h"
#include "screenshot_util.h"
#include "home_rig.h"
#include "core/platform/http_client.h"
#include "core/platform/window_manager.h"
#include "core/player/audio_player_service.h"
#include "core/wave/wave_controller.h"
#include "player_test_util.h"
#include "screens/platform_switcher/platform_switcher_controller.h"
#include "shell/navigation_service.h"
#include "theme/shell_language.h"

#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QBuffer>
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

// A cover for any address: a gradient whose colours follow the address.
QByteArray coverFor(const QString& path) {
    // The fixed seed keeps the hash of a path the same from run to run, so covers do not change
    // colour between sets of pictures.
    const uint h = qHashBits(path.constData(), path.size() * sizeof(QChar), 7);
    QImage image(160, 160, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 160, 160);
    g.setColorAt(0, QColor::fromHsv(int(h % 360), 150, 200));
    // The second hue comes from the part of the hash the first one left over: h = 1000 gives 1000
    // % 360 = 280 and (1000 / 360) % 360 = 2. The remainder is taken before the cast to int, so a
    // hue stays within 0 to 359.
    g.setColorAt(1, QColor::fromHsv(int((h / 360) % 360), 190, 90));
    p.fillRect(image.rect(), g);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Reads context.client.clientName from the JSON body. A missing key, or a body that is not JSON,
// gives empty objects along the way and an empty string at the end, so no check is needed.
QString clientNameOf(const RecordedRequest& request) {
    return QJsonDocument::fromJson(request.body).object().value("context").toObject().value("client").toObject()
        .value("clientName").toString();
}

// One picture to take. The flags are told apart only by position in the table, so a new one
// belongs at the end, with a default that leaves the other rows as they are.
struct Shot {
    const char* name;
    QSize size;
    const char* language;
    bool empty = false;
    bool ownEngine = false;
    bool switcher = false;
    bool firstFrame = false;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // libmpv needs the C numeric locale, and on Unix the application object sets the locale from
    // the environment, so this has to come after it.
    std::setlocale(LC_NUMERIC, "C");
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);

    // Covers from every outside host come from here.
    LoopbackHttpServer covers;
    covers.listen();
    // Answers any path with a picture made from that path, so different tracks get different
    // covers without a list of addresses.
    covers.setFallback([](const RecordedRequest& r) { return FakeResponse::text(coverFor(r.path), "image/png"); });
    const quint16 coverPort = covers.port();

    const Shot shots[] = {
        {"home_wide_ru", {1180, 860}, "ru"},
        {"home_wide_en", {1180, 860}, "en"},
        {"home_narrow_ru", {720, 900}, "ru"},
        {"home_narrow_en", {720, 900}, "en"},
        {"home_wide_ru_empty", {1180, 860}, "ru", true},
        {"home_wide_en_empty", {1180, 860}, "en", true},
        {"home_narrow_ru_empty", {720, 900}, "ru", true},
        {"home_narrow_en_empty", {720, 900}, "en", true},
        {"home_wide_en_own_engine", {1180, 860}, "en", false, true},
        {"home_narrow_ru_own_engine", {720, 900}, "ru", false, true},
        {"platform_switcher_en", {1180, 860}, "en", false, false, true},
        {"platform_switcher_ru", {720, 900}, "ru", false, false, true},
        {"home_wide_ru_first_frame", {1180, 860}, "ru", false, false, false, true},
        {"home_narrow_en_first_frame", {720, 900}, "en", false, false, false, true},
    };

    QTextStream log(stdout);
    int failures = 0;
    for (const Shot& shot : shots) {
        ShellLanguage::instance().setOverride(QString::fromLatin1(shot.language));
        // The shared texts follow the language service itself, as in the application.
        QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(
            QByteArray(shot.language) == "en" ? sorvane::AppLanguage::en : sorvane::AppLanguage::ru));
        // A new rig for every shot, so the history and answers of one do not show in the next.
        // Whatever refers to it has to be dropped before the turn ends.
        HomeScreenRig rig;
        rig.empty = shot.empty;
        if (!shot.empty) rig.withHistory();
        // YouTube Music's search for the switcher, from the recorded answer.
        rig.soundCloud.route("POST", "/youtubei/v1/search", [](const RecordedRequest& request) {
            // Both services post to the same path, so the client name in the body decides:
            // WEB_REMIX is YouTube Music and gets the songs, any other client gets the videos.
            return FakeResponse::json(readRealFixture(clientNameOf(request) == QLatin1String("WEB_REMIX")
                                                          ? "youtube/ytmusic_search_songs.json"
                                                          : "youtube/youtube_search_videos.json"));
        });
        // Both YouTube hosts are pointed at the rig's server, where the route above is installed.
        for (const char* key : {WebServiceHosts::kYouTubeKey, WebServiceHosts::kYouTubeMusicKey})
            SettingsStore::instance().setString(QString::fromLatin1(key), rig.soundCloud.url(QString()).toString());
        // Copied out so that the hook can capture plain numbers by value and holds no reference to
        // the rig.
        const quint16 apiPort = rig.soundCloud.port();
        const quint16 yandexPort = rig.yandexServer.port();
        HttpClientFactory::setHostRewriteHook([=](const QUrl& url) {
            if (url.host() == QLatin1String("127.0.0.1") && (url.port() == apiPort || url.port() == yandexPort)) return url;
            if (url.host() == QLatin1String("127.0.0.1")) return url;
            QUrl local(url);
            local.setScheme(QStringLiteral("http"));
            local.setHost(QStringLiteral("127.0.0.1"));
            local.setPort(coverPort);
            return local;
        });
        // The source is ignored, so every platform in the switcher gets its results from the rig's
        // YouTube service. The rig is captured by reference, which ties this function to the
        // current turn. The query is taken by value, so the coroutine keeps its own copy while it
        // is suspended.
        PlatformSwitcherController::setSearchFunction([&rig](TrackSource, QString query, int limit) -> QCoro::Task<TrackList> {
            co_return co_await rig.youTube.searchTracks(query, limit);
        });

        // The player and its wave, with the engine this shot shows.
        SettingsStore::instance().setString(QString::fromLatin1(WaveController::kEngineKey),
                                            shot.ownEngine ? QStringLiteral("sorvane") : QStringLiteral("yandex"));
        // Created after the engine choice is stored, so that the wave finds the right value when
        // it is built.
        AudioPlayerService player(nullOutput(), std::make_shared<LocalFileResolver>(rig.home->path()));
        WaveController wave(std::make_shared<ServiceWaveCatalog>(), nullptr);
        // The wave is given a pointer to the player; declared after it, it is also destroyed
        // before it.
        wave.attach(&player);

        QQuickView view;
        view.setColor(QColor::fromRgba(0xFF080809));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(shot.size);
        WindowManager::instance().attach(&view);
        // Grabbed in the turn of the first swap, ahead of anything the page waits for that frame to start.
        QImage firstFrame;
        if (shot.firstFrame) {
            // Set before the page loads, so the delay already holds for the first requests.
            rig.delayMs = 3000;
            // The swap may be signalled from the render thread, while grabWindow belongs to the
            // GUI thread. The queued connection moves the grab there, and the null check keeps
            // later swaps from replacing the first picture.
            QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
                if (firstFrame.isNull()) firstFrame = view.grabWindow();
            }, Qt::QueuedConnection);
        }
        // Initial properties are applied while the root is being created, so they must be set
        // before the source.
        view.setInitialProperties({{QStringLiteral("initialIndex"), 0}});
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvane/ui/screens/main_screen/MainScreen.qml")));
        if (view.status() != QQuickView::Ready) {
            for (const auto& e : view.errors()) log << e.toString() << "\n";
            ++failures;
            continue;
        }
        view.show();
        // The first-frame shot has its own way through: it does not wait for the page to fill,
        // which is the state it has to show.
        if (shot.firstFrame) {
            QElapsedTimer waited;
            waited.start();
            while (firstFrame.isNull() && waited.elapsed() < 15000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const QString path = QDir(out).filePath(QString::fromLatin1(shot.name) + QStringLiteral(".png"));
            // Still null when 15 seconds went by without a swap; that counts as a failure just
            // like a file that cannot be written.
            if (firstFrame.isNull() || !firstFrame.save(path)) {
                log << "failed: " << path << "\n";
                ++failures;
            } else {
                log << path << "\n";
            }
            // Its requests answered, so none lands in the next shot.
            settle(200);
            while (waited.elapsed() < 20000 && rig.service->isLoading()) settle(100);
            // The continue below skips the end of the loop, so the same three things are undone
            // here while the rig and the view still exist.
            WindowManager::instance().attach(nullptr);
            HttpClientFactory::setHostRewriteHook({});
            PlatformSwitcherController::setSearchFunction({});
            continue;
        }
        QElapsedTimer waited;
        waited.start();
        // Gives the page time to start loading; asked too early, isLoading could be false simply
        // because nothing has begun.
        settle(600);
        // A page with history is done only when loading has stopped and there are sections, so a
        // pause between requests does not end the wait. The limit is 15 seconds from showing the
        // window.
        while (waited.elapsed() < 15000 && (rig.service->isLoading() || rig.service->sections().isEmpty()) && !shot.empty)
            settle(100);
        // The empty state has no sections to wait for, and asking for them would use up the whole
        // limit, so only loading counts.
        if (shot.empty)
            while (waited.elapsed() < 15000 && rig.service->isLoading()) settle(100);
        // Time for the covers to arrive and the opening animations to finish.
        settle(1500);
        if (shot.switcher) {
            // The title carries additions typical of a video upload, so the switcher is shown with
            // a long, untidy name rather than a plain one.
            Track playing(QStringLiteral("sc:135535700"), QStringLiteral("135535700"), TrackSource::soundCloud,
                          QStringLiteral("Midnight City (Official Music Video) [HD]"), QStringLiteral("M83"), 243000);
            NavigationService::instance().showPlatformSwitcher(playing);
            // The switcher searches after it opens, so it gets longer to show its results.
            settle(2500);
        }
        if (!saveShot(view, out, shot.name, log)) ++failures;
        // Undone at the end of each turn because the search function refers to this turn's rig and
        // the manager to this turn's view.
        WindowManager::instance().attach(nullptr);
        HttpClientFactory::setHostRewriteHook({});
        PlatformSwitcherController::setSearchFunction({});
    }
    log.flush();
    return failures == 0 ? 0 : 1;
}
