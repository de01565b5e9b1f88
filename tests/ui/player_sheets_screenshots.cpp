// Renders the player sheets over the main screen to PNG for review: the queue, the speed and
// sleep-timer popover (both tabs), the equalizer, the comments and the download queue, wide and
// narrow, in both languages, over a real playing queue (libmpv, null output), plus a download flight
// in mid-air.
//   player_sheets_screenshots [output-folder]
// Run under a display (xvfb-run -a) so glows and blurs are drawn.
#include "loopback_http_server.h"
#include "player_test_util.h"
#include "core/localization/locale_service.h"
#include "screenshot_util.h"
#include "temp_home.h"

#include "core/platform/window_manager.h"
#include "core/player/equalizer_service.h"
#include "core/storage/offline_manager.h"
#include "ui/shell/navigation_service.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/player_bar/player_bar_services.h"
#include "ui/widgets/sheets/download_flight.h"
#include "ui/widgets/sheets/player_sheet_controllers.h"

#include <QCoroTimer>
#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>

using namespace sorvane;
using sorvane::test::saveShot;
using sorvane::test::settle;

namespace {

// Plays a five-track queue, fills the equalizer, comments and downloads with sample data, then
// opens six sheets in turn over the main screen and saves each. Two sizes, two languages and six
// sheets give 24 pictures, and the wide Russian pass adds one of a download flight. The sample
// data is set up once, so the four passes share one player, sleep timer and download store, which
// keep running between pictures. The player and the comment loader are reached through globals, so
// they are set before the first view loads and cleared before main returns.
QString writeCover(const QString& dir, const QString& name, QColor a, QColor b) {
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, 300, 300);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    // A new QImage holds undefined pixels; this fill covers all of them.
    p.fillRect(image.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(QPointF(200, 110), 70, 70);
    // Painting must end before the image is saved.
    p.end();
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    image.save(path);
    return path;
}

// Builds one sample comment. A null user leaves the author unset, while an empty but non-null
// string would still create one; an empty `at` means the comment is not tied to a moment of the
// track.
SoundCloudComment comment(qint64 id, const QString& user, const QString& body, std::optional<qint64> at, int minutesAgo) {
    SoundCloudComment c;
    c.id = id;
    c.body = body;
    c.timestamp = at;
    // Counted back from now, so the ages shown stay the same whenever the program runs: 60 * 24 *
    // 9 minutes is 777600 seconds, or nine days.
    c.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60LL * minutesAgo);
    if (!user.isNull()) {
        SoundCloudUser u;
        u.id = id;
        u.username = user;
        c.user = u;
    }
    return c;
}

Track remote(const QString& id, const QString& title, const QString& artist) {
    // section(':', 1) keeps everything after the first colon, so "sc:11" gives "11". The length is
    // a fixed three minutes in milliseconds.
    return Track(id, id.section(':', 1), TrackSource::soundCloud, title, artist, 180000);
}

// Depth-first search that returns the first visible match, or null. A hidden item ends the search
// of its whole subtree, which findChild() would not do.
QQuickItem* findNamed(QQuickItem* item, const QString& name) {
    if (!item || !item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* hit = findNamed(child, name)) return hit;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Declared before the player and so destroyed after it, since the player reads its tracks from
    // this folder.
    test::TempHome home;
    test::disableFades();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QTextStream log(stdout);

    AudioPlayerService player(test::nullOutput());
    PlayerBarServices::instance().setPlayer(&player);
    EqualizerService::instance().init(&player);
    EqualizerService::instance().setEnabled(true);
    // Needs at least four presets in the list.
    EqualizerService::instance().applyPreset(EqualizerPreset::presets().at(3));
    EqualizerService::instance().setReverb(0.25);

    // A queue of five quiet tracks with covers; the second plays.
    const struct { const char* title; const char* artist; QColor a, b; } entries[] = {
        {"Harbour Lights", "Lumen Fields", QColor("#1b103a"), QColor("#f26b3a")},
        {"Neon Harbour (Night Drive Mix)", "Lumen Fields, Aria Vale", QColor("#0d3b66"), QColor("#7ae7c7")},
        {"Glass Coast", "Aria Vale", QColor("#3a0d2e"), QColor("#f2b13a")},
        {"Долгая дорога домой", "Северный ветер", QColor("#102a1b"), QColor("#a3f26b")},
        {"Midnight Static", "Kilo Echo", QColor("#202020"), QColor("#6b7bf2")},
    };
    TrackList queue;
    int n = 0;
    for (const auto& e : entries) {
        // The counter keeps the file names apart (t0.wav and c0.png up to t4.wav and c4.png), so
        // no track overwrites another's sound or cover.
        Track t = test::quietTrack(QDir(home.path()).filePath(QStringLiteral("t%1.wav").arg(n)), QString::fromUtf8(e.title), 200);
        t.artist = QString::fromUtf8(e.artist);
        t.extra.insert(QStringLiteral("localArtworkPath"), writeCover(home.path(), QStringLiteral("c%1").arg(n), e.a, e.b));
        queue << t;
        ++n;
    }
    PlayOptions options;
    options.queue = queue;
    // Zero-based, and must agree with the queue[1] passed below; one track lies before it and
    // three after.
    options.index = 1;
    player.playTrack(queue[1], options);
    // Polls for at most 200 * 25 ms, five seconds, then carries on either way.
    for (int i = 0; i < 200 && !player.isPlaying(); ++i) settle(25);
    // Seeks after the wait, once a file is loaded. At 64 s of 200 s the track has 136 s left, well
    // beyond the roughly 33 s of pauses in the four passes.
    player.seek(64000);
    player.startSleepTimer(25 * 60 * 1000);

    // Comments as the SoundCloud client hands them over.
    CommentsSheetController::setLoaderOverride([](qint64) -> QCoro::Task<QList<SoundCloudComment>> {
        // Gives the same four comments for any track id. They cover a time under an hour (65000
        // ms, 1:05) and over one (4500000 ms, 1:15:00), a missing author with no time, and ages
        // from minutes to days. The lambda captures nothing, so the coroutine depends on no
        // closure that might be gone.
        co_return QList<SoundCloudComment>{
            comment(1, QStringLiteral("marina.waves"), QStringLiteral("that drop at the chorus!"), 65000, 5),
            comment(2, QStringLiteral("dj_kolya"), QStringLiteral("Лучший трек этого лета, слушаю на повторе"), 130000, 180),
            comment(3, QString(), QStringLiteral("Where can I find the stems?"), std::nullopt, 60 * 30),
            comment(4, QStringLiteral("nightowl"), QStringLiteral("the synth line here is unreal, reminds me of old coastline tapes"), 4500000, 60 * 24 * 9),
        };
    });

    // Downloads in every state, through a loopback server.
    test::LoopbackHttpServer server;
    server.listen();
    server.route("GET", "/done", test::FakeResponse::text("ID3" + QByteArray(900000, 'd'), "audio/mpeg"));
    server.route("GET", "/broken", test::FakeResponse::withStatus(500));
    test::FakeResponse slow = test::FakeResponse::text("ID3" + QByteArray(2000000, 's'), "audio/mpeg");
    // About 1001 chunks, 200 ms apart, make this download last some 200 seconds, so it is still in
    // progress in every picture.
    slow.chunkSize = 2000;
    slow.chunkDelayMs = 200;
    server.route("GET", "/slow", slow);
    OfflineManager& store = OfflineManager::instance();
    QCoro::waitFor(store.init());
    // Waited for, as is the broken one below, so both have reached their end state before the slow
    // ones start.
    QCoro::waitFor(store.downloadTrack(remote("sc:11", "Sunset Boulevard", "Coastline"), server.url("/done").toString()));
    QCoro::waitFor(store.downloadTrack(remote("sc:12", "Broken Signal", "Kilo Echo"), server.url("/broken").toString()));
    // Not waited for: a QCoro task starts running at once, and waiting would hold the program
    // until the slow file had arrived.
    store.downloadTrack(remote("sc:13", "Ночной город", "Северный ветер"), server.url("/slow").toString());
    store.downloadTrack(remote("sc:14", "Cancelled Dreams", "Aria Vale"), server.url("/slow").toString());
    settle(300);
    // The store's task id has an underscore where the track id has a colon. The pause above lets
    // the download get under way before it is cancelled.
    store.cancelTask(QStringLiteral("sc_14"));
    store.downloadTrack(remote("sc:15", "Lighthouse", "Lumen Fields"), server.url("/slow").toString());
    settle(1500);

    const Track commentTrack = remote(QStringLiteral("sc:1670147625"), QStringLiteral("Neon Harbour (Night Drive Mix)"),
                                      QStringLiteral("Lumen Fields"));
    struct Sheet {
        const char* name;
        std::function<void(QQuickItem* screen)> open;
    };
    const Sheet sheets[] = {
        {"queue", [](QQuickItem*) { NavigationService::instance().showQueue(); }},
        {"speed", [](QQuickItem*) { NavigationService::instance().showSpeedAndSleepTimer(); }},
        {"sleep_timer",
         [](QQuickItem* screen) {
             NavigationService::instance().showSpeedAndSleepTimer();
             // Gives the sheet time to appear before its controller is looked up. Speed and sleep
             // timer are two tabs of this one sheet, and tab 1 is the second.
             settle(300);
             if (QObject* sheet = screen->findChild<QObject*>(QStringLiteral("speedSheet")))
                 if (auto* ctl = sheet->property("controller").value<QObject*>()) ctl->setProperty("tab", 1);
         }},
        {"equalizer", [](QQuickItem*) { NavigationService::instance().showEqualizer(); }},
        {"comments", [&](QQuickItem*) { NavigationService::instance().showComments(commentTrack); }},
        {"download_queue", [](QQuickItem*) { NavigationService::instance().showDownloadQueue(); }},
    };
    const struct { const char* tag; int w; int h; } sizes[] = {{"wide", 1280, 800}, {"narrow", 420, 820}};

    int failures = 0;
    for (const auto& size : sizes) {
        for (const char* language : {"ru", "en"}) {
            ShellLanguage::instance().setOverride(QString::fromLatin1(language));
            // The shared texts follow the language service itself, as in the application.
            QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(
                QByteArray(language) == "en" ? sorvane::AppLanguage::en : sorvane::AppLanguage::ru));
            // One view serves all six sheets of a pass, and a new one is made for each size and
            // language.
            QQuickView view;
            view.setColor(QColor::fromRgba(0xFF080809));
            view.setResizeMode(QQuickView::SizeRootObjectToView);
            view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
            view.resize(size.w, size.h);
            WindowManager::instance().attach(&view);
            view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Sorvane/ui/screens/main_screen/MainScreen.qml")));
            if (view.status() != QQuickView::Ready) {
                for (const auto& e : view.errors()) log << e.toString() << "\n";
                ++failures;
                continue;
            }
            view.show();
            settle(1200);
            for (const Sheet& sheet : sheets) {
                sheet.open(view.rootObject());
                settle(700);
                // Gives names such as queue_wide_ru, which keep the 24 files distinct.
                const QByteArray name = QByteArray(sheet.name) + '_' + size.tag + '_' + language;
                if (!saveShot(view, out, name.constData(), log)) ++failures;
                // Five names cover the six entries, since speed and sleep timer share speedSheet.
                // Closing by this list saves tying each entry to its sheet.
                for (const char* popover : {"queueSheet", "speedSheet", "equalizerSheet", "commentsSheet", "downloadQueueSheet"})
                    if (QObject* open = view.rootObject()->findChild<QObject*>(QString::fromLatin1(popover)))
                        QMetaObject::invokeMethod(open, "close");
                // Lets the closing sheet leave the screen before the next one is opened and drawn.
                settle(400);
            }
            if (QByteArray(size.tag) == "wide" && QByteArray(language) == "ru") {
                // A download's flight from the bar's download button, caught mid-air.
                if (QQuickItem* button = findNamed(view.contentItem(), QStringLiteral("miniDownloadButton"))) {
                    QMetaObject::invokeMethod(&DownloadFlight::instance(), "fly", Q_ARG(QQuickItem*, button),
                                              Q_ARG(QVariant, QVariant::fromValue(queue[1])));
                    settle(520);
                    if (!saveShot(view, out, "download_flight_wide_ru", log)) ++failures;
                    // Lets the flight end while the button it started from still exists; the view
                    // goes away right after.
                    settle(1200);
                }
            }
            WindowManager::instance().attach(nullptr);
        }
    }
    CommentsSheetController::setLoaderOverride({});
    // The player is a local of main, so the global pointer to it is dropped before it is
    // destroyed.
    PlayerBarServices::instance().setPlayer(nullptr);
    log.flush();
    return failures == 0 ? 0 : 1;
}
