// Renders the library page to PNG for review: every tab, wide and narrow, in both languages, first
// with empty stores and then with likes, local files, playlists and followed artists.
//   library_screenshots [output-folder]
// Run under a display (xvfb-run -a).
#include "audio_fixtures.h"
#include "fake_library_sources.h"
#include "loopback_http_server.h"
#include "core/localization/locale_service.h"
#include "screenshot_util.h"
#include "temp_home.h"

#include "core/storage/favorite_artists_manager.h"
#include "core/storage/favorites_manager.h"
#include "core/storage/local_library_manager.h"
#include "core/storage/offline_manager.h"
#include "ui/screens/library_screen/library_screen_controller.h"
#include "ui/theme/shell_language.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTextStream>

#include <QCoroTask>

using namespace sorvane;
using sorvane::test::saveShot;
using sorvane::test::settle;

namespace {

// Malformed JSON gives a null document, and its object() is empty, so a typo in one of the
// literals below shows up as a blank playlist row and not as an error.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

// Downloads as the store makes them: each track fetched from a loopback stream.
void downloadSome(const QStringList& titles) {
    // The server lives only in this function. That is enough because each download below is waited
    // for before the next one starts, so none is still running when the server goes.
    test::LoopbackHttpServer server;
    if (!server.listen()) return;
    // 3 << 20 is 3,145,728 bytes of one repeated byte. Only the content type makes it audio, so
    // these downloads are for listing, not for playing.
    server.route("GET", "/stream", test::FakeResponse::text(QByteArray(3 << 20, '\x5a'), "audio/mpeg"));
    OfflineManager& offline = OfflineManager::instance();
    QCoro::waitFor(offline.init());
    const QList<TrackSource> sources{TrackSource::soundCloud, TrackSource::yandex, TrackSource::spotify};
    for (int i = 0; i < 9; ++i) {
        Track t;
        t.id = QStringLiteral("dl:%1").arg(i);
        t.sourceId = QString::number(i);
        t.source = sources[i % 3];
        // 7 shares no factor with 10, so the nine tracks get nine different titles, in the order
        // 2, 9, 6, 3, 0, 7, 4, 1, 8. The list passed in must hold at least ten entries.
        t.title = titles[(i * 7 + 2) % 10];
        t.artist = i % 2 ? QStringLiteral("Nox") : QStringLiteral("Полярные огни");
        t.duration = 187000 + i * 4000;
        QCoro::waitFor(offline.downloadTrack(t, server.url(QStringLiteral("/stream")).toString()));
    }
}

// Fills the stores from one list of ten titles, blocking on each asynchronous step, so the data is
// in place when it returns. It is written to run once, on empty stores.
void fillStores() {
    const QStringList titles{"Северное сияние", "Glass Harbor", "Velvet Signal", "Ночной поезд", "Orbit", "Ember Lines",
                             "Река", "Lumen", "North Wind", "Полночь"};
    const QString folder = QDir::home().filePath(QStringLiteral("Music/Library"));
    for (int i = 0; i < 40; ++i) {
        test::AudioTags tags;
        // The first ten files carry the bare title and later ones a number, so 40 files have 40
        // different titles: i = 23 gives titles[3] with " (2)" after it.
        tags.title = titles[i % 10] + (i >= 10 ? QStringLiteral(" (%1)").arg(i / 10) : QString());
        tags.artist = i % 2 ? QStringLiteral("Kira Lane") : QStringLiteral("Полярные огни");
        // The number is padded to two digits, track00.wav to track39.wav, so that sorting by name
        // keeps the order of creation. The third audio value grows from 0.1 to 2.05, so no two
        // files are alike in it.
        test::writeTaggedWav(folder + QStringLiteral("/track%1.wav").arg(i, 2, 10, QLatin1Char('0')), {8000, 1, 0.1 + i * 0.05, 440.0}, tags);
    }
    // The folder is added only once the files are written, and the wait ends when the library is
    // done with it.
    QCoro::waitFor(LocalLibraryManager::instance().addFolder(folder));

    TrackList likes;
    const QList<TrackSource> sources{TrackSource::spotify, TrackSource::soundCloud, TrackSource::yandex, TrackSource::youtube};
    for (int i = 0; i < 24; ++i) {
        Track t;
        t.id = QStringLiteral("ym:%1").arg(i);
        t.sourceId = QString::number(i);
        t.source = sources[i % 4];
        // Steps through the titles by three, so neighbours differ and the order repeats after ten
        // likes: i = 4 gives 12 % 10 = 2, "Velvet Signal". The 24 likes split evenly, six to each
        // source.
        t.title = titles[(i * 3) % 10];
        t.artist = i % 3 ? QStringLiteral("Mira Sol") : QStringLiteral("Дельта");
        t.duration = 201000 + i * 1000;
        likes.append(t);
    }
    FavoritesManager::instance().syncWithUnifiedTracks(likes);
    downloadSome(titles);

    const QList<std::pair<QString, TrackSource>> artists{{"Mira Sol", TrackSource::spotify}, {"Дельта", TrackSource::yandex},
                                                         {"Kira Lane", TrackSource::soundCloud}, {"Nox", TrackSource::youtube},
                                                         {"Полярные огни", TrackSource::yandex}};
    for (int i = 0; i < artists.size(); ++i) {
        SoundCloudUser a(100 + i, artists[i].first, QString(), QString(), artists[i].second);
        // The second artist has no followers, to show how a card looks with a count of zero. The
        // others get 1200, 3600, 4800 and 6000.
        a.followersCount = i == 1 ? 0 : 1200 * (i + 1);
        a.verified = i % 2 == 0;
        // As a toggle, this counts on the artist not being a favourite yet; the ids 100 to 104
        // keep the five apart.
        FavoriteArtistsManager::instance().toggleFavorite(a);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // Stands ahead of the first use of a store singleton and lasts until main ends. Keep it above
    // everything that reads or writes user data.
    test::TempHome home;
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QTextStream log(stdout);

    // main keeps this pointer because the sign-ins are changed on the same object halfway through
    // the run.
    auto* fake = new test::FakeLibrarySources;
    fake->spotifyPlaylists = {json(R"({"id":"a","name":"Утренний бег","tracks":{"total":42}})"),
                              json(R"({"id":"b","name":"Deep Focus","tracks":{"total":120}})")};
    fake->yandexPlaylists = {json(R"({"kind":3,"owner":{"uid":42,"name":"me"},"title":"Мне нравится","trackCount":318})"),
                             json(R"({"kind":7,"owner":{"uid":42},"title":"Road trip","trackCount":27})")};
    SoundCloudPlaylist sc;
    sc.id = 77;
    sc.title = QStringLiteral("Night drive");
    sc.trackCount = 18;
    fake->soundCloudPlaylists = {sc};
    YouTubePlaylistItem liked;
    liked.id = QStringLiteral("LM");
    liked.title = QStringLiteral("Liked Music");
    // No itemCount is set for this one, unlike the mix below, so the page is also drawn with a
    // playlist that has an author but no count of its own.
    liked.author = QStringLiteral("Auto playlist");
    YouTubePlaylistItem mix;
    mix.id = QStringLiteral("PLmix");
    mix.title = QStringLiteral("Летний микс");
    mix.itemCount = 64;
    fake->youTubePlaylistItems = {liked, mix};
    // Set before the screen is created, so the factory is in place when a controller asks for its
    // sources. It returns the same object on each call, which is how setSignIns later reaches the
    // page.
    LibraryScreenController::setSourcesFactory([fake] { return fake; });

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setColor(QColor(0x0b, 0x0b, 0x0d));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport Sorvane\nLibraryScreen {}", QUrl("qrc:/shots/Library.qml"));
    auto* screen = qobject_cast<QQuickItem*>(component.create());
    // The cast gives null both when the QML fails to compile and when its root is not an Item, so
    // one test covers both.
    if (!screen) {
        log << component.errorString() << "\n";
        return 1;
    }
    view.setContent(QUrl(), &component, screen);
    auto* ctl = screen->property("controller").value<LibraryScreenController*>();
    view.resize(1180, 780);
    view.show();
    settle(300);

    // The position is the tab index passed to setSelectedTab, and the text goes into the file
    // name. A change in the page's tab order must be repeated here.
    const char* tabNames[] = {"likes", "playlists", "downloads", "local", "artists"};
    bool ok = true;
    // "empty" has to come first: the stores are filled on the way into the second round and are
    // not cleared again.
    for (const char* state : {"empty", "full"}) {
        // Wrapped in QByteArray to compare the text; comparing two const char pointers would
        // compare addresses.
        if (QByteArray(state) == "full") {
            fillStores();
            fake->setSignIns({true, true, true, true});
            settle(200);
        }
        for (const char* lang : {"ru", "en"}) {
            ShellLanguage::instance().setOverride(QString::fromLatin1(lang));
            // The shared texts follow the language service itself, as in the application.
            QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(
                QByteArray(lang) == "en" ? sorvane::AppLanguage::en : sorvane::AppLanguage::ru));
            for (const auto& [width, layout] : {std::pair{1180, "wide"}, std::pair{620, "narrow"}}) {
                view.resize(width, 780);
                for (int tab = 0; tab < 5; ++tab) {
                    ctl->setSelectedTab(tab);
                    settle(500);  // the tab's underline slides over
                    // Gives names such as full_en_narrow_likes. Two states, two languages, two
                    // widths and five tabs make 40 pictures.
                    const QByteArray name = QByteArray(state) + "_" + lang + "_" + layout + "_" + tabNames[tab];
                    // saveShot stands left of && so that it still runs after an earlier failure,
                    // while ok stays false once it has been false.
                    ok = saveShot(view, out, name.constData(), log) && ok;
                }
            }
        }
    }
    // The loops end on the full stores, English and a width of 620, which is what the file name
    // below claims. Only the tab has to change, from artists back to playlists.
    ctl->setSelectedTab(1);
    // The QML function is found by name at run time, so renaming it there breaks this call without
    // a compile error.
    QMetaObject::invokeMethod(screen, "openHiddenPlaylists");
    settle(300);
    ok = saveShot(view, out, "full_en_narrow_hidden_dialog", log) && ok;
    return ok ? 0 : 1;
}
