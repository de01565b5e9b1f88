// The search screen end to end: typing in the real view searches SoundCloud and YouTube Music through
// their clients, which a loopback server answers with recorded service answers; a click on a hit
// plays it through the real player, its stream served by the same server.
#include "quick_items.h"
#include "audio_fixtures.h"
#include "fake_search_backend.h"
#include "core/web_clients/client_id_provider.h"
#include "core/web_clients/soundcloud_api.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/web_clients/youtube_music_api.h"
#include "core/service_tree/service_tree.h"
#include "core/localization/locale_service.h"
#include "core/network_image/network_image_cache.h"
#include "core/search/search_backend.h"
#include "core/search/unified_search_playlist.h"
#include "core/platform/settings_store.h"
#include "core/player/audio_player_service.h"
#include "core/player/stream_resolver.h"
#include "loopback_http_server.h"
#include "real_fixtures.h"
#include "temp_home.h"
#include "ui/screens/search_screen/search_screen_controller.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/network_image_loader.h"
#include "ui/widgets/track_views.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QtTest>

#include <clocale>
#include <functional>
#include <memory>

using namespace sorvane;
using namespace sorvane::test;

namespace {

const QString kClientId = QStringLiteral("CkCiIyf14rHi27fhk7HxhPOzc85okfSJ");

QByteArray fixture(const QString& name) { return readRealFixture(name); }


QList<QQuickItem*> findAll(QQuickItem* root, const char* name) {
    return sorvane::test::visibleItems(root, QString::fromLatin1(name));
}

QString clientNameOf(const RecordedRequest& request) {
    return QJsonDocument::fromJson(request.body).object().value("context").toObject().value("client").toObject()
        .value("clientName").toString();
}

// The search screen alone in a window of the given size, shown.
struct ShownSearchScreen {
    QQuickView view;
    std::unique_ptr<QQuickItem> screen;
    QString error;

    bool show(int width, int height) {
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(width, height);
        QQmlComponent component(view.engine());
        component.setData(QStringLiteral("import QtQuick\nimport Sorvane\nSearchScreen { width: %1; height: %2 }")
                              .arg(width).arg(height).toUtf8(),
                          QUrl(QStringLiteral("qrc:/tests/SearchScreen.qml")));
        screen.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!screen) {
            error = component.errorString();
            return false;
        }
        screen->setParentItem(view.contentItem());
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }
    SearchScreenController* controller() const { return screen->property("controller").value<SearchScreenController*>(); }
};

}  // namespace

class SearchScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        SORVANE_REQUIRE_REAL_FIXTURE("soundcloud/search_tracks.json");
        SORVANE_REQUIRE_REAL_FIXTURE("youtube/ytmusic_search_songs.json");
    }

    // The rows and cards of the results, from a scripted backend.
    void resultRowsAndCards() {
        TempHome home;
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        LocaleService::instance().select(QStringLiteral("en"));
        auto backend = std::make_shared<FakeSearchBackend>();
        SearchScreenController::setBackendFactory([backend] { return backend; });
        const auto restore = qScopeGuard([] { SearchScreenController::setBackendFactory({}); });
        backend->scripts["soundCloudTracks"] = {0, 5, {}};
        for (const char* none : {"yandexTracks", "spotifyTracks", "youTubeTracks", "soundCloudUsers", "sorvanePlaylists",
                                 "spotifyPlaylists"})
            backend->scripts[none] = {0, 0, {}};
        backend->objectAnswers["communityUsers"] = {QJsonObject{{"friendStatus", "none"}},
                                                    QJsonObject{{"username", "kit"}, {"friendStatus", "friend"}}};
        backend->scripts["yandexPlaylists"] = {0, 0, {}};

        ShownSearchScreen shown;
        QVERIFY2(shown.show(1180, 1400), qPrintable(shown.error));
        std::unique_ptr<QQuickItem>& screen = shown.screen;
        auto* ctl = shown.controller();
        ctl->textChanged("five");
        QTRY_COMPARE(ctl->tracks().size(), 5);
        QTRY_VERIFY(!ctl->isSearching());

        // Five tracks: three columns read top before bottom, the last with an empty space below.
        QTRY_COMPARE(findAll(screen.get(), "trackCard").size(), 5);
        QTRY_COMPARE(findAll(screen.get(), "userName").size(), 2);
        QCOMPARE(ctl->trackColumns()->count(), 3);
        QList<int> order;
        for (QQuickItem* card : findAll(screen.get(), "trackCard")) order << card->property("index").toInt();
        QCOMPARE(order, (QList<int>{0, 1, 2, 3, 4}));
        QQuickItem* tracksSection = findAll(screen.get(), "tracksSection").value(0);
        QCOMPARE(tracksSection->property("rowHeight").toReal(), 436.0);

        // Users: no names gives "User" and "U", no second line; a friend with a user name shows "@kit".
        const auto userNames = findAll(screen.get(), "userName");
        QCOMPARE(userNames.size(), 2);
        QCOMPARE(userNames[0]->property("text").toString(), QStringLiteral("User"));
        QCOMPARE(findAll(screen.get(), "userInitial").value(0)->property("text").toString(), QStringLiteral("U"));
        const auto secondLines = findAll(screen.get(), "userSecondLine");
        QCOMPARE(secondLines.size(), 1);
        QCOMPARE(secondLines[0]->property("text").toString(), QStringLiteral("@kit"));

        // Yandex artists are verified: the seal shows.
        QVERIFY(!findAll(screen.get(), "verifiedSeal").isEmpty());
        // A playlist of 12 tracks without a subtitle (its uploader has no name).
        const auto metas = findAll(screen.get(), "playlistMeta");
        QCOMPARE(metas.value(0)->property("text").toString(), QStringLiteral("12 tracks"));

        // One track: one row of the lower height.
        backend->scripts["soundCloudTracks"] = {0, 1, {}};
        ctl->textChanged("one");
        QTRY_COMPARE(ctl->tracks().size(), 1);
        QTRY_COMPARE(tracksSection->property("rowHeight").toReal(), 220.0);

        // Nothing found with errors: the card lists the failed sources in their order.
        for (const char* request : {"soundCloudTracks", "yandexArtists", "soundCloudPlaylists", "communityUsers"})
            backend->scripts[request] = {0, 0, {}};
        backend->objectAnswers.clear();
        backend->scripts["spotifyTracks"] = {0, 0, "HTTP 401"};
        backend->scripts["youTubeTracks"] = {20, 0, "Connection timeout"};
        ctl->textChanged("none");
        QTRY_COMPARE(ctl->resultState(), QStringLiteral("empty"));
        QTRY_COMPARE(ctl->sourceErrors().size(), 2);
        QCOMPARE(ctl->sourceErrors()[0].toMap().value("label").toString(), QStringLiteral("Spotify"));
        QTRY_VERIFY(!findAll(screen.get(), "emptyTitle").isEmpty());  // after the cross-fade starts
        QCOMPARE(findAll(screen.get(), "emptyTitle").value(0)->property("text").toString(),
                 QStringLiteral("Nothing found for \"none\""));
        QVERIFY(!findAll(screen.get(), "retryButton").isEmpty());

        // Blanks only: the prompt, even with the errors still recorded.
        ctl->textChanged("   ");
        QCOMPARE(ctl->resultState(), QStringLiteral("prompt"));
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A second search rebinds the cards the first let go: each column of the row shows its own new
    // tracks (the lower card of an odd last column stays empty), and the columns just outside the
    // row's view are made once the answer is on screen. Neither the rounded artwork nor a search
    // cleared just after its answer showed (while those columns are made) gives a warning.
    void aNewSearchRebindsTheCards() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop|DelegateModel")));
        TempHome home;
        auto backend = std::make_shared<FakeSearchBackend>();
        QImage cover(64, 64, QImage::Format_RGB32);
        cover.fill(QColor(0x33, 0x44, 0x66));
        backend->trackArtwork = home.file(QStringLiteral("cover.png"));
        QVERIFY(cover.save(backend->trackArtwork, "PNG"));
        SearchScreenController::setBackendFactory([backend] { return backend; });
        const auto restore = qScopeGuard([] { SearchScreenController::setBackendFactory({}); });
        for (const char* none : {"soundCloudTracks", "yandexTracks", "spotifyTracks", "soundCloudUsers", "yandexArtists",
                                 "sorvanePlaylists", "soundCloudPlaylists", "yandexPlaylists", "spotifyPlaylists",
                                 "communityUsers"})
            backend->scripts[none] = {0, 0, {}};
        backend->scripts["youTubeTracks"] = {0, 14, {}};

        // 644 px of row: four columns in view, the fifth and sixth within the look-ahead.
        ShownSearchScreen shown;
        QVERIFY2(shown.show(700, 900), qPrintable(shown.error));
        std::unique_ptr<QQuickItem>& screen = shown.screen;
        auto* ctl = shown.controller();
        auto* section = screen->findChild<QQuickItem*>(QStringLiteral("tracksSection"));
        QVERIFY(section);
        auto* row = section->property("list").value<QQuickItem*>();
        QVERIFY(row);

        // The titles a column shows, top then bottom ("" for a hidden card); empty if not made.
        const auto column = [row](int index) {
            QQuickItem* pair = nullptr;
            QMetaObject::invokeMethod(row, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, pair), Q_ARG(int, index));
            QStringList titles;
            if (!pair) return titles;
            for (QQuickItem* card : sorvane::test::visibleItems(pair, QStringLiteral("trackCard"))) {
                QQuickItem* title = sorvane::test::findVisibleItem(card, QStringLiteral("cardTitle"));
                titles << (title ? title->property("text").toString() : QStringLiteral("(no title)"));
            }
            return titles;
        };
        // The field cleared just after the first answer showed, while the columns past the row's
        // view are being made (watched without the polling of QTRY, which would miss that moment).
        QQmlIncubationController* incubation = shown.view.engine()->incubationController();
        QVERIFY(incubation);
        const auto spinUntil = [](const std::function<bool()>& done) {
            QElapsedTimer waited;
            waited.start();
            while (!done() && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            return done();
        };
        backend->scripts["youTubeTracks"] = {50, 14, {}};
        ctl->textChanged("cleared");
        QVERIFY(spinUntil([&] {
            const QVariantList tracks = ctl->tracks();
            const auto first = tracks.isEmpty() ? std::nullopt : TrackViews::toTrack(tracks.first());
            return first && first->title == QLatin1String("youtube cleared 0")
                && (incubation->incubatingObjectCount() > 0 || !column(5).isEmpty());
        }));
        ctl->textChanged(QString());
        QCOMPARE(ctl->trackColumns()->count(), 0);
        QTest::qWait(100);

        ctl->textChanged("first");
        QTRY_COMPARE(ctl->tracks().size(), 14);
        QTRY_COMPARE(column(5), (QStringList{"youtube first 10", "youtube first 11"}));
        QCOMPARE(column(0), (QStringList{"youtube first 0", "youtube first 1"}));
        // The covers show rounded.
        QQuickItem* artwork = sorvane::test::findVisibleItem(screen.get(), QStringLiteral("cardArtwork"));
        QVERIFY(artwork);
        QTRY_VERIFY(!artwork->property("loading").toBool());
        QCOMPARE(artwork->property("status").toInt(), int(NetworkImageLoader::Status::Ready));

        backend->scripts["youTubeTracks"] = {0, 9, {}};
        ctl->textChanged("second");
        QTRY_COMPARE(ctl->tracks().size(), 9);
        QTRY_COMPARE(column(4), QStringList{"youtube second 8"});
        for (int i = 0; i < 4; ++i)
            QCOMPARE(column(i), (QStringList{QStringLiteral("youtube second %1").arg(2 * i),
                                             QStringLiteral("youtube second %1").arg(2 * i + 1)}));
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void typingShowsBothServicesAndAClickPlaysTheHit() {
        TempHome home;
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        const QString base = server.url(QString()).toString();
        auto& settings = SettingsStore::instance();
        for (const char* key : {WebServiceHosts::kSoundCloudApiKey, WebServiceHosts::kSoundCloudWebKey, WebServiceHosts::kYouTubeKey,
                                WebServiceHosts::kYouTubeMusicKey, WebServiceHosts::kYouTubePlayerKey})
            settings.setString(QString::fromLatin1(key), base);
        settings.setString(QString::fromLatin1(ClientIdProvider::kSettingsKey), kClientId);

        server.route("GET", "/search/tracks", FakeResponse::json(fixture("soundcloud/search_tracks.json")));
        server.route("GET", "/search/users", FakeResponse::json(fixture("soundcloud/search_users.json")));
        server.route("GET", "/search/playlists", FakeResponse::json(fixture("soundcloud/search_playlists.json")));
        server.route("POST", "/youtubei/v1/search", [](const RecordedRequest& request) {
            if (clientNameOf(request) == QLatin1String("WEB_REMIX"))
                return FakeResponse::json(readRealFixture("youtube/ytmusic_search_songs.json"));
            return FakeResponse::json(readRealFixture("youtube/youtube_search_videos.json"));
        });
        // The stream lookup answers with an address on the loopback server.
        const QString streamUrl = server.url("/audio/hit.wav").toString();
        server.route("GET", "/media/*", FakeResponse::json(QJsonDocument(QJsonObject{{"url", streamUrl}}).toJson()));
        server.route("GET", "/audio/hit.wav", FakeResponse::text(makeWav(ToneSpec{44100, 2, 3.0, 440.0}), "audio/wav"));

        // The service tree with the clients this build has.
        ServiceTree tree;
        ServiceTree::setCurrent(&tree);
        ClientIdProvider clientIds;
        YouTubeMusicApi youTube;
        tree.setPlainRule<SoundCloudApi>([&clientIds](ServiceTree&) {
            return std::make_shared<SoundCloudApi>(&clientIds, nullptr);
        });
        tree.set<YouTubeMusicApi>(&youTube);

        std::setlocale(LC_NUMERIC, "C");
        AudioPlayerService::Options options;
        options.engine.audioOutput = QStringLiteral("null");
        auto resolver = std::make_shared<DefaultStreamResolver>();
        resolver->setOwnStreamProvider(TrackSource::soundCloud, [&tree](Track track) -> QCoro::Task<std::optional<StreamChoice>> {
            SoundCloudApi* api = tree.get<SoundCloudApi>();
            const std::optional<QString> url = co_await api->getStreamUrl(std::move(track));
            if (!url) co_return std::nullopt;
            co_return StreamChoice{QUrl(*url), {}, StreamOrigin::own};
        });
        AudioPlayerService player(options, resolver);
        server.clearRequests();
        TrackViews::instance().refreshPlayer();

        auto viewHolder = std::make_unique<QQuickView>();
        QQuickView& view = *viewHolder;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(1180, 900);
        view.setColor(Qt::black);
        auto component = std::make_unique<QQmlComponent>(view.engine());
        component->setData("import QtQuick\nimport Sorvane\nSearchScreen { width: 1180; height: 900; active: true\n"
                          "  searchController: QtObject { property string text: \"\" } }",
                          QUrl(QStringLiteral("qrc:/tests/Search.qml")));
        QVERIFY2(!component->isError(), qPrintable(component->errorString()));
        std::unique_ptr<QQuickItem> screen(qobject_cast<QQuickItem*>(component->create()));
        QVERIFY(screen);
        screen->setParentItem(view.contentItem());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* ctl = screen->property("controller").value<SearchScreenController*>();
        QVERIFY(ctl);
        QCOMPARE(ctl->resultState(), QStringLiteral("prompt"));

        // Type the query into the field.
        QQuickItem* field = findAll(screen.get(), "searchField").value(0);
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QStringList states;
        connect(ctl, &SearchScreenController::changed, this, [&] {
            if (states.value(states.size() - 1) != ctl->resultState()) states << ctl->resultState();
        });
        for (const char c : QByteArray("daft punk")) QTest::keyClick(&view, c);
        QCOMPARE(field->property("text").toString(), QStringLiteral("daft punk"));

        // Both services' hits arrive and are drawn as cards.
        auto cardsOf = [&](int source) {
            QList<QQuickItem*> out;
            for (QQuickItem* card : findAll(screen.get(), "trackCard")) {
                const auto track = TrackViews::toTrack(card->property("track"));
                if (track && static_cast<int>(track->source) == source) out.append(card);
            }
            return out;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!cardsOf(int(TrackSource::soundCloud)).isEmpty(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!cardsOf(int(TrackSource::youtube)).isEmpty(), 15000);
        QTRY_VERIFY(!ctl->isSearching());
        // One search, after the typing stopped: waiting, then (an empty first answer may show the
        // nothing-found card for a moment) the results.
        QCOMPARE(states.value(0), QStringLiteral("waiting"));
        QCOMPARE(states.last(), QStringLiteral("results"));
        QCOMPARE(server.requestsTo("/search/tracks").size(), 1);
        QCOMPARE(server.requestsTo("/search/tracks").value(0).query.queryItemValue("q"), QStringLiteral("daft punk"));
        QCOMPARE(server.requestsTo("/search/tracks").value(0).query.queryItemValue("limit"), QStringLiteral("15"));
        QVERIFY(!findAll(screen.get(), "artistCard").isEmpty());
        QVERIFY(!findAll(screen.get(), "playlistCard").isEmpty());

        // A click on the first SoundCloud card plays that track with the result list as the queue.
        QQuickItem* card = cardsOf(int(TrackSource::soundCloud)).first();
        const Track hit = *TrackViews::toTrack(card->property("track"));
        const int index = card->property("index").toInt();
        const QPointF centre = card->mapToScene(QPointF(card->width() / 2, card->width() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(player.currentTrack() && player.currentTrack()->id == hit.id, 5000);
        QCOMPARE(player.currentIndex(), index);
        QCOMPARE(player.queue().size(), ctl->tracks().size());
        QTRY_VERIFY_WITH_TIMEOUT(player.isPlaying(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(player.positionMs() > 0, 10000);
        QVERIFY(!server.requestsTo("/audio/hit.wav").isEmpty());
        // The playing card shows it.
        QTRY_VERIFY(card->property("isPlayingThis").toBool());

        player.stop();
        screen.reset();
        component.reset();
        viewHolder.reset();
        // The scene graph hands its textures to deleteLater; let them go before the program ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ServiceTree::setCurrent(nullptr);
    }
};

QTEST_MAIN(SearchScreenTest)
#include "tst_search_screen.moc"
