// Renders the playlist pages to PNG for review, wide and narrow, in both languages: the SoundCloud
// page (the recorded playlist, with its artwork from a loopback server) while it loads and once
// loaded, the service page with a cover of the user's own as a list, a grid and with its menu open
// (an own cloud playlist: edit and delete), an empty playlist and a loader that failed.
//   playlist_pages_screenshots [output-folder]
// Run under a display (xvfb-run -a).
#include "loopback_http_server.h"
#include "real_fixtures.h"
#include "core/localization/locale_service.h"
#include "screenshot_util.h"
#include "temp_home.h"

#include "core/models/soundcloud_playlist.h"
#include "ui/screens/playlist_screen/playlist_page_cloud.h"
#include "ui/screens/playlist_screen/playlist_page_controller.h"
#include "ui/theme/shell_language.h"

#include <QBuffer>
#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>
#include <QTimer>

#include <QCoroTimer>

#include <stdexcept>

using namespace sorvane;
using sorvane::test::saveShot;
using sorvane::test::settle;

namespace {

// The program opens the playlist page on prepared data and photographs each state four times, in
// two languages at two widths. The page's two ways out are replaced before the first page exists:
// a reader that returns the recorded playlist, after a delay if one is set, and a cloud object
// with fixed answers. For each picture a new page gets its input, is started, is given time to
// settle, may be changed by a second step and is then saved. All pages share one window, and the
// read delay is a single variable that the states change between themselves.
QImage art(QColor a, QColor b, int size = 500) {
    QImage image(size, size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(image.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 70), size / 40));
    p.drawEllipse(QPointF(size * 0.6, size * 0.45), size * 0.28, size * 0.28);
    return image;
}
// Used for the bodies of the loopback pictures, so the track artwork needs no files.
QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The signed-in user owns a cloud playlist of the service page's title.
class ShotCloud : public PlaylistPageCloud {
public:
    bool isSignedIn() const override { return true; }
    // Only this title yields an id, which is what makes the page treat the playlist as the user's
    // own cloud playlist. The empty and the failing state use other titles and get no id.
    std::optional<QString> ownPlaylistId(const QString& title) const override {
        if (title == QStringLiteral("Ночные поездки")) return QStringLiteral("pl-1");
        return std::nullopt;
    }
    // The answers of this class are constants: publishing and setting a cover report success,
    // deleting reports failure, and nothing is sent anywhere.
    QCoro::Task<bool> publish(QString, QString, QString, TrackList) override { co_return true; }
    QString errorText() const override { return {}; }
    QCoro::Task<bool> setCover(QString, QString) override { co_return true; }
    QCoro::Task<bool> deletePlaylist(QString) override { co_return false; }
};

// The playlist pointer is taken by value, so the coroutine keeps it alive while it is suspended.
// With a delay of 0 it never suspends and the result is ready when the call returns.
QCoro::Task<std::optional<SoundCloudPlaylist>> readLater(std::shared_ptr<const SoundCloudPlaylist> playlist, int delayMs) {
    if (delayMs > 0) {
        QTimer timer;
        timer.start(delayMs);
        // Waits for the next timeout while the event loop keeps running, so the page can draw its
        // loading state meanwhile.
        co_await timer;
    }
    // The recorded playlist is shared by all reads and constant, so each read returns a copy of
    // its own.
    std::optional<SoundCloudPlaylist> copy(*playlist);
    co_return copy;
}

// Finishes at once; the list is a by-value parameter and therefore lives inside the coroutine.
QCoro::Task<TrackList> deliver(TrackList tracks) { co_return tracks; }
// The unreachable co_return is what makes this function a coroutine. Because of it the exception
// is kept in the task and reaches whoever awaits it; without it the throw would leave the call
// itself.
QCoro::Task<TrackList> fail() {
    throw std::runtime_error("service down");
    co_return TrackList{};
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    test::TempHome home;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QTextStream log(stdout);
    const QByteArray recorded = test::readRealFixture(QStringLiteral("soundcloud/playlist_compact.json"));
    const QByteArray byIds = test::readRealFixture(QStringLiteral("soundcloud/tracks_by_ids.json"));
    // Every state is built from these two recordings, so the run ends before any picture if either
    // is empty.
    if (recorded.isEmpty() || byIds.isEmpty()) {
        log << "the recorded SoundCloud playlist is absent\n";
        return 1;
    }

    // Artwork from a loopback server, one picture per track.
    test::LoopbackHttpServer server;
    server.listen();
    const QList<std::pair<QColor, QColor>> colours{{"#ff6a3d", "#5b1a8c"}, {"#1fb6ff", "#0d2b52"}, {"#ffd166", "#b5179e"},
                                                   {"#06d6a0", "#073b4c"}, {"#ef476f", "#26547c"}};
    for (int i = 0; i < colours.size(); ++i)
        server.route("GET", QStringLiteral("/art%1.png").arg(i),
                     test::FakeResponse::text(png(art(colours[i].first, colours[i].second)), "image/png"));
    // The remainder wraps the index over the five routed pictures, so artAt(7) is /art2.png. The 5
    // must equal the length of `colours`.
    auto artAt = [&server](int i) { return server.url(QStringLiteral("/art%1.png").arg(i % 5)).toString(); };

    SoundCloudPlaylist full = *SoundCloudPlaylist::fromJson(QJsonDocument::fromJson(recorded).object());
    // The playlist's own tracks keep their places and these follow them. An entry that does not
    // parse as a track is left out.
    for (const QJsonValue& t : QJsonDocument::fromJson(byIds).array())
        if (auto track = SoundCloudTrack::fromJson(t.toObject())) full.tracks.append(*track);
    // All artwork addresses are replaced, so the pictures come from the loopback server and look
    // the same on every run. The playlist takes picture 0 and the tracks start at 1; the fifth
    // track, with i = 4, comes round to picture 0 again.
    full.artworkUrl = artAt(0);
    for (int i = 0; i < full.tracks.size(); ++i) full.tracks[i].artworkUrl = artAt(i + 1);
    // What the page is opened with: the playlist without its tracks and user name. The page can
    // get those only through the reader, which is what gives it a loading state.
    SoundCloudPlaylist card = full;
    card.tracks.clear();
    card.user.username.clear();
    int readDelayMs = 0;
    const auto recordedFull = std::make_shared<const SoundCloudPlaylist>(full);
    // The delay is captured by reference, so a new value counts for every read started afterwards,
    // while a read already running keeps the one it was given. The requested id is ignored.
    PlaylistPageController::setSoundCloudReader([recordedFull, &readDelayMs](qint64) { return readLater(recordedFull, readDelayMs); });
    PlaylistPageCloud::setFactory([] { return new ShotCloud; });

    TrackList serviceTracks;
    for (const SoundCloudTrack& t : full.tracks) serviceTracks.append(Track::fromSoundCloud(t));
    const QString coverPath = home.file(QStringLiteral("Pictures/cover.png"));
    // Saving an image does not create its folder.
    QDir().mkpath(QFileInfo(coverPath).path());
    art(QColor("#2ED970"), QColor("#0b3d2e"), 600).save(coverPath);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setColor(QColor(0x0b, 0x0b, 0x0d));
    view.setResizeMode(QQuickView::SizeRootObjectToView);

    bool ok = true;
    // A fresh page for each state; `inputs` set before start().
    auto shoot = [&](const char* name, const std::function<void(QQuickItem*)>& open, const std::function<void(QQuickItem*)>& then,
                     int waitMs) {
        // Two languages times two widths: each call of shoot writes four files.
        for (const char* lang : {"ru", "en"}) {
            ShellLanguage::instance().setOverride(QString::fromLatin1(lang));
            // The shared texts follow the language service itself, as in the application.
            QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(
                QByteArray(lang) == "en" ? sorvane::AppLanguage::en : sorvane::AppLanguage::ru));
            for (const auto& [width, layout] : {std::pair{1180, "wide"}, std::pair{620, "narrow"}}) {
                QQmlComponent component(view.engine());
                component.setData("import QtQuick\nimport Sorvane\nPlaylistScreen {}", QUrl("qrc:/shots/Playlist.qml"));
                auto* screen = qobject_cast<QQuickItem*>(component.create());
                // Also null when the component does not compile. The remaining pictures of this
                // state are then skipped, but the following states still run and the exit code
                // becomes 1.
                if (!screen) {
                    log << component.errorString() << "\n";
                    ok = false;
                    return;
                }
                view.setContent(QUrl(), &component, screen);
                // The root item follows the size of the view, so this width decides between the
                // wide and the narrow layout.
                view.resize(width, 780);
                view.show();
                open(screen);
                QMetaObject::invokeMethod(screen, "start");
                settle(waitMs);
                // An empty function means that the state is photographed as it loaded. Otherwise
                // the change gets another 350 ms to be drawn.
                if (then) {
                    then(screen);
                    settle(350);
                }
                // Gives names such as service_menu_ru_narrow; the extension is added when the file
                // is saved.
                const QByteArray file = QByteArray(name) + "_" + lang + "_" + layout;
                // saveShot stands first on purpose of evaluation: written the other way round, one
                // earlier failure would stop every later picture from being taken.
                ok = saveShot(view, out, file.constData(), log) && ok;
                // Lets a delayed read finish before its page is replaced: with 3000 ms set this
                // waits 3200 ms. With no delay it returns at once.
                settle(readDelayMs > 0 ? readDelayMs + 200 : 0);
            }
        }
    };
    auto service = [&](const QString& title, std::function<QCoro::Task<TrackList>()> loader, int count) {
        // Captures by value, because the title and the loader are parameters of the outer call and
        // are gone by the time a page is opened.
        return [=](QQuickItem* screen) {
            ServicePlaylistRequest r;
            r.title = title;
            r.subtitle = QStringLiteral("Mira Sol");
            r.sourceName = QStringLiteral("Sorvane");
            r.source = TrackSource::sorvane;
            // The announced number is independent of what the loader delivers: service_empty
            // announces 25 tracks and loads none.
            r.trackCount = count;
            r.loadTracks = loader;
            screen->setProperty("serviceRequest", QVariant::fromValue(r));
        };
    };
    auto controller = [](QQuickItem* screen) { return screen->property("controller").value<PlaylistPageController*>(); };

    // Must be well above the 400 ms wait of the next call, so that the picture is taken while the
    // read is still pending.
    readDelayMs = 3000;
    shoot("soundcloud_loading", [&](QQuickItem* s) { s->setProperty("soundCloudPlaylist", QVariant::fromValue(card)); }, {}, 400);
    // From here on reads complete immediately.
    readDelayMs = 0;
    shoot("soundcloud_list", [&](QQuickItem* s) { s->setProperty("soundCloudPlaylist", QVariant::fromValue(card)); }, {}, 1200);
    shoot("soundcloud_grid", [&](QQuickItem* s) { s->setProperty("soundCloudPlaylist", QVariant::fromValue(card)); },
          [&](QQuickItem* s) { controller(s)->setGrid(true); }, 1200);

    // Makes a new task on every call, since each of the four pages of a state loads the tracks for
    // itself.
    auto ownTracks = [serviceTracks] { return deliver(serviceTracks); };
    shoot("service_custom_cover", service(QStringLiteral("Ночные поездки"), ownTracks, 10),
          [&](QQuickItem* s) { QCoro::waitFor(controller(s)->setCustomCover(coverPath)); }, 1000);
    shoot("service_menu", service(QStringLiteral("Ночные поездки"), ownTracks, 10), [&](QQuickItem* s) {
        // Waits until the cover is stored, so the menu is opened over the finished page.
        QCoro::waitFor(controller(s)->setCustomCover(coverPath));
        // The page can hold more than one menu with this name, so only the one whose parent is
        // visible is opened.
        QList<QObject*> menus = s->findChildren<QObject*>(QStringLiteral("playlistPageMenu"));
        for (QObject* m : menus)
            if (m->parent() && m->parent()->property("visible").toBool()) QMetaObject::invokeMethod(m, "open");
    }, 1000);
    shoot("service_empty", service(QStringLiteral("Пустой плейлист"), [] { return deliver({}); }, 25), {}, 600);
    // The loader throws inside its task, which puts the page into its error state.
    shoot("service_error", service(QStringLiteral("Chill"), [] { return fail(); }, 12), {}, 600);
    return ok ? 0 : 1;
}
