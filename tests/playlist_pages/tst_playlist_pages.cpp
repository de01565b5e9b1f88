// The playlist pages: the total-length text and the cover key as tables; the SoundCloud page against
// a loopback SoundCloud answering the recorded playlist; a failing loader and its retry; the publish
// guard, the delete confirmation and failure against a scripted cloud; the page itself in a scene.
#include "quick_items.h"
#include "core/web_clients/client_id_provider.h"
#include "core/web_clients/soundcloud_api.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/platform/settings_store.h"
#include "core/playlist_pages/playlist_page_logic.h"
#include "core/storage/offline_manager.h"
#include "loopback_http_server.h"
#include "navigation_service.h"
#include "real_fixtures.h"
#include "shell_language.h"
#include "temp_home.h"
#include "ui/screens/playlist_screen/playlist_page_cloud.h"
#include "ui/screens/playlist_screen/playlist_page_controller.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <QCoroSignal>
#include <QCoroTask>

#include <memory>
#include <stdexcept>

using namespace sorvane;
using namespace sorvane::test;

namespace {

// The id carries its service prefix, as in "sc:1" or "local:1", and sourceId is cut from it. The
// source is not read from that prefix, so a local track has to pass TrackSource::local as well.
Track track(const QString& id, qint64 durationMs, TrackSource source = TrackSource::soundCloud) {
    Track t;
    t.id = id;
    t.sourceId = Track::withoutPrefix(id);
    t.source = source;
    t.title = QStringLiteral("Track ") + id;
    t.artist = QStringLiteral("Band");
    t.duration = durationMs;
    return t;
}

// Ids count up from 1, so durations({1000, 2000}) gives two distinct tracks, "sc:1" and "sc:2",
// and a list never repeats an id.
TrackList durations(std::initializer_list<qint64> ms) {
    TrackList out;
    int i = 0;
    for (qint64 d : ms) out.append(track(QStringLiteral("sc:%1").arg(++i), d));
    return out;
}

// The user's cloud as the pages see it: scripted answers, and a publish or deletion that waits until
// the test releases it.
class ScriptedCloud : public PlaylistPageCloud {
    Q_OBJECT
public:
    bool signedIn = true;
    QHash<QString, QString> own;  // title → id
    // Read after any wait, so a test can still change the outcome of a publish or deletion that is
    // being held.
    bool answer = true;
    QString error;
    // Checked once, as the call starts: set it before calling. Clearing it later does not wake a
    // call that already waits; only released() does.
    bool hold = false;
    int publishes = 0;
    int deletes = 0;
    QStringList covers;
    QString lastDescription;
    QString lastCover;

    bool isSignedIn() const override { return signedIn; }
    // The title must match exactly. An absent title gives nullopt rather than an empty id, so the
    // page can tell "not the user's playlist" apart from a found one.
    std::optional<QString> ownPlaylistId(const QString& title) const override {
        if (own.contains(title)) return own.value(title);
        return std::nullopt;
    }
    // The call is counted and its arguments recorded before the wait, which lets publishGuard()
    // see how many publishes got through while the first is still held. The arguments are taken by
    // value so they stay valid in the coroutine across the suspension.
    QCoro::Task<bool> publish(QString, QString description, QString coverUrl, TrackList) override {
        ++publishes;
        lastDescription = description;
        lastCover = coverUrl;
        if (hold) co_await qCoro(this, &ScriptedCloud::released);
        co_return answer;
    }
    QString errorText() const override { return error; }
    // Each call is kept as "id=path", for example "pl-1=" followed by the picked file, so one
    // string comparison checks both the target playlist and the image.
    QCoro::Task<bool> setCover(QString id, QString path) override {
        covers << id + QLatin1Char('=') + path;
        co_return true;
    }
    // Counts attempts, not successes: a refused deletion followed by an accepted one leaves
    // deletes at 2. A refusal leaves the entry in own, so the playlist still exists for the page.
    QCoro::Task<bool> deletePlaylist(QString id) override {
        ++deletes;
        if (hold) co_await qCoro(this, &ScriptedCloud::released);
        // The map goes from title to id, so the title has to be looked up backwards before the
        // entry can be removed.
        if (answer) own.remove(own.key(id));
        co_return answer;
    }
Q_SIGNALS:
    // Wakes the calls suspended at that moment. It is not remembered, so emitting it before a held
    // call has started would leave that call waiting.
    void released();
};

QCoro::Task<TrackList> deliver(TrackList tracks) { co_return tracks; }

// A null result is what the scene test reads as "not shown".
QQuickItem* findShown(QQuickItem* root, const char* name) {
    return sorvane::test::findVisibleItem(root, QString::fromLatin1(name));
}

}  // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each test and each
// data row. The cloud factory, the SoundCloud reader, the settings and the language are
// process-wide, so those two are what keep one test's setup out of the next.
class PlaylistPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    // Not owned. It points at the cloud made last, so a second page redirects it, and it must not
    // be used once the page owning that cloud is gone.
    ScriptedCloud* m_cloud = nullptr;

    // A controller over the scripted cloud (the controller owns it).
    std::unique_ptr<PlaylistPageController> makePage() {
        // The factory must be in place before the controller exists. Tests touch m_cloud only
        // after opening a playlist on the page.
        PlaylistPageCloud::setFactory([this] {
            m_cloud = new ScriptedCloud;
            return m_cloud;
        });
        return std::make_unique<PlaylistPageController>();
    }
    static ServicePlaylistRequest request(const QString& title, TrackList tracks, TrackSource source = TrackSource::yandex) {
        ServicePlaylistRequest r;
        r.title = title;
        r.subtitle = QStringLiteral("Owner");
        r.sourceName = QStringLiteral("Yandex Music");
        r.source = source;
        r.coverUrl = QStringLiteral("https://covers.example/c.jpg");
        // Always 25, whatever the list holds. A line that says 25 therefore shows the caller's
        // figure, while 2 or 10 can only come from loaded tracks.
        r.trackCount = 25;
        // The lambda holds its own copy of the list and hands out a fresh one per call, so the
        // loader can run again on a retry after the test's list is gone.
        r.loadTracks = [tracks] { return deliver(tracks); };
        return r;
    }

private Q_SLOTS:
    void init() {
        m_home = std::make_unique<TempHome>();
        // The expected messages below are compared word for word in Russian, so the language is
        // fixed here rather than taken from the machine running the tests.
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        OfflineManager::resetInstance();
    }
    void cleanup() {
        // The factory lambda captures this test object and the reader a test's API object; empty
        // functions drop both before the next test installs its own.
        PlaylistPageCloud::setFactory({});
        PlaylistPageController::setSoundCloudReader({});
        m_home.reset();
    }

    // ---- texts

    void totalDuration_data() {
        QTest::addColumn<TrackList>("tracks");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("ru");
        QTest::newRow("no durations") << durations({0, -5000}) << QString() << QString();
        // 999 ms holds no whole second, and the result is an empty text rather than "0 sec", which
        // lets the meta line leave the part out.
        QTest::newRow("under a second") << durations({999}) << QString() << QString();
        QTest::newRow("59 s") << durations({59000}) << "59 sec" << "59 сек";
        QTest::newRow("60 s") << durations({60000}) << "1 min 0 sec" << "1 мин 0 сек";
        QTest::newRow("an hour") << durations({1800000, 1800000}) << "1 hr 0 min" << "1 ч 0 мин";
        // 3600000 + 61000 ms is 3661 s: one hour, one minute and one second. From an hour up the
        // seconds are dropped, so the last one does not appear.
        QTest::newRow("3661 s") << durations({3600000, 61000}) << "1 hr 1 min" << "1 ч 1 мин";
        // Durations are milliseconds however small: 10 000 ms is ten seconds, not ten thousand.
        QTest::newRow("10000 ms") << durations({10000}) << "10 sec" << "10 сек";
        QTest::newRow("215000 ms") << durations({215000}) << "3 min 35 sec" << "3 мин 35 сек";
        // The milliseconds are added before being cut to seconds: 400 + 700 = 1100 ms gives 1 sec.
        // Cutting each track first would give 0 and an empty text.
        QTest::newRow("short ones add up") << durations({400, 700, 0}) << "1 sec" << "1 сек";
    }
    void totalDuration() {
        QFETCH(TrackList, tracks);
        QFETCH(QString, en);
        QFETCH(QString, ru);
        QCOMPARE(playlist_page::formatTotalDuration(tracks, true), en);
        QCOMPARE(playlist_page::formatTotalDuration(tracks, false), ru);
    }

    void metaLine() {
        // The three forms of the line: count and length joined by a dot, either one alone without
        // the dot, and nothing at all. A count of 0 drops the count part, and the word for tracks
        // stays the same for 1.
        QCOMPARE(playlist_page::metaLine(1, QStringLiteral("59 sec"), true), QStringLiteral("1 tracks • 59 sec"));
        QCOMPARE(playlist_page::metaLine(1, QString(), false), QStringLiteral("1 треков"));
        QCOMPARE(playlist_page::metaLine(0, QStringLiteral("3 мин 0 сек"), false), QStringLiteral("3 мин 0 сек"));
        QCOMPARE(playlist_page::metaLine(0, QString(), false), QString());
    }

    // ---- the custom cover's key

    void coverKeyForHostileTitles() {
        // The titles are chosen to collide or escape if encoded carelessly. "a/b" and "a%2Fb" stay
        // apart only if the percent sign is itself encoded; "a b" differs from its neighbour by a
        // non-breaking space; one title equals the name of another setting, which the prefix keeps
        // separate.
        const QStringList titles = {QStringLiteral("Mix"), QStringLiteral("a/b"), QStringLiteral("a%2Fb"),
                                    QStringLiteral("../settings"), QStringLiteral("sorvane_app_language_v1"),
                                    QStringLiteral("Мой плейлист"), QStringLiteral("a b"), QStringLiteral("a\u00A0b"),
                                    QString(), QStringLiteral("x\\..\\y"), QStringLiteral("a.b"), QStringLiteral("a:b")};
        QSet<QString> keys;
        // The trailing part may be empty, because the empty title also needs a valid key.
        const QRegularExpression safe(QStringLiteral("^playlist_custom_cover_[A-Za-z0-9_%-]*$"));
        for (const QString& title : titles) {
            const QString key = playlist_page::coverKey(title);
            QVERIFY2(safe.match(key).hasMatch(), qPrintable(key));
            QVERIFY2(!keys.contains(key), qPrintable(title));
            keys.insert(key);
        }
        // A plain title keeps the plain key.
        QCOMPARE(playlist_page::coverKey(QStringLiteral("Road_Trip-2")), QStringLiteral("playlist_custom_cover_Road_Trip-2"));
    }

    // A cover picked on one page is what every page of that title shows; other settings stay untouched.
    void customCoverIsSharedByTitle() {
        const QString hostile = QStringLiteral("../sorvane_app_language_v1");
        SettingsStore::instance().setString(QStringLiteral("sorvane_app_language_v1"), QStringLiteral("ru"));
        const QString file = m_home->file(QStringLiteral("cover.png"));
        QImage(8, 8, QImage::Format_RGB32).save(file);
        {
            // The inner scope destroys this page before the next one is made, so the second page
            // can only learn the cover from what was stored.
            auto page = makePage();
            page->openService(request(hostile, {}));
            // With the title present among the user's own playlists, picking a cover also sends it
            // to the cloud under that id.
            m_cloud->own.insert(hostile, QStringLiteral("pl-1"));
            QCoro::waitFor(page->setCustomCover(file));
            QCOMPARE(page->coverAddress(), file);
            QVERIFY(page->coverIsLocalFile());
            QCOMPARE(m_cloud->covers, QStringList{QStringLiteral("pl-1=") + file});
        }
        QCOMPARE(SettingsStore::instance().getString(QStringLiteral("sorvane_app_language_v1")), QStringLiteral("ru"));
        auto other = makePage();
        // Same title, different service: the cover follows the title alone.
        ServicePlaylistRequest spotify = request(hostile, {}, TrackSource::spotify);
        spotify.sourceName = QStringLiteral("Spotify");
        other->openService(spotify);
        QTRY_COMPARE(other->coverAddress(), file);
        // A removed file falls back to the placeholder (not a local file any more).
        QFile::remove(file);
        QVERIFY(!other->coverIsLocalFile());
    }

    // ---- loading

    void soundCloudPageReadsTheFullPlaylist() {
        SORVANE_REQUIRE_REAL_FIXTURE(QStringLiteral("soundcloud/playlist_compact.json"));
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        // The API host is read from the settings, so storing the loopback address there sends the
        // requests to the server above.
        SettingsStore::instance().setString(QString::fromLatin1(WebServiceHosts::kSoundCloudApiKey), server.url(QString()).toString());
        // The server has no route that hands out a client id, so one is stored up front.
        SettingsStore::instance().setString(QString::fromLatin1(ClientIdProvider::kSettingsKey), QStringLiteral("testclientid0000000000000000000000"));
        bool down = true;
        // The handler holds down by reference, so flipping the variable takes the service down or
        // up between requests without installing a new handler. It is tested first, so while it is
        // set every path answers 503.
        server.setFallback([&down](const RecordedRequest& r) {
            if (down) return FakeResponse::withStatus(503);
            if (r.path.startsWith(QLatin1String("/playlists/")))
                return FakeResponse::json(readRealFixture(QStringLiteral("soundcloud/playlist_compact.json")));
            if (r.path == QLatin1String("/tracks"))
                return FakeResponse::json(readRealFixture(QStringLiteral("soundcloud/tracks_by_ids.json")));
            return FakeResponse::withStatus(404);
        });
        ClientIdProvider clientIds;
        auto api = std::make_shared<SoundCloudApi>(&clientIds, nullptr);
        PlaylistPageController::setSoundCloudReader([api](qint64 id) { return api->getPlaylist(id); });

        // The card's record: no tracks yet.
        SoundCloudPlaylist card;
        card.id = 246349810;
        card.title = QStringLiteral("THE PERFECT LUV TAPE");
        auto page = makePage();
        // Has to be registered before the load that logs it. Qt Test also fails the test if the
        // message never comes, so this checks that the failure was really reported.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Get playlist error")));
        page->openSoundCloud(card);
        QVERIFY(page->loading());
        QCOMPARE(page->ownerText(), QStringLiteral("SoundCloud"));  // an empty user name
        QTRY_VERIFY(!page->loading());
        // Nothing to show and the load failed: the error and its retry.
        QCOMPARE(page->loadError(), QStringLiteral("Не удалось загрузить треки плейлиста"));
        down = false;
        page->retry();
        QVERIFY(page->loading());
        // The recorded playlist alone yields 5 tracks, as the card further down shows; the other 5
        // come from the /tracks answer, so 10 proves both requests were made and merged.
        QTRY_COMPARE(page->trackCount(), 10);
        QVERIFY(page->loadError().isEmpty());
        QCOMPARE(page->ownerText(), QStringLiteral("Lil Uzi Vert"));
        QVERIFY(page->description().contains(QStringLiteral("July 31, 1994!")));
        QCOMPARE(page->tracks().first().id, QStringLiteral("sc:276206960"));
        QCOMPARE(page->tracks().last().id, QStringLiteral("sc:276234770"));  // the playlist's order, not the answer's
        QVERIFY(page->metaLine().startsWith(QStringLiteral("10 треков • ")));
        // The job id uses the fetched title, with its ® sign, and not the plainer title the card
        // came with.
        QCOMPARE(page->downloadJobId(), QStringLiteral("SoundCloud:THE PERFECT LUV TAPE®️"));

        // A failed fetch with tracks on the card keeps them, without a message.
        down = true;
        card.tracks = SoundCloudPlaylist::fromJson(
                          QJsonDocument::fromJson(readRealFixture(QStringLiteral("soundcloud/playlist_compact.json"))).object())
                          ->tracks;
        QCOMPARE(card.tracks.size(), 5);
        auto kept = makePage();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Get playlist error")));
        kept->openSoundCloud(card);
        QTRY_VERIFY(!kept->loading());
        QCOMPARE(kept->trackCount(), 5);
        QVERIFY(kept->loadError().isEmpty());
    }

    void failingLoaderShowsErrorAndRetries() {
        int calls = 0;
        ServicePlaylistRequest r = request(QStringLiteral("Mix"), {});
        r.loadTracks = [&calls]() -> QCoro::Task<TrackList> {
            // The throw happens inside the coroutine, so it reaches the page when it awaits the
            // task, not at the call itself. Only the first call fails; the retry gets two tracks.
            if (++calls == 1) throw std::runtime_error("service down");
            co_return durations({215000, 60000});
        };
        auto page = makePage();
        QTest::ignoreMessage(QtDebugMsg, "[ServicePlaylistScreen] load error: service down");
        page->openService(r);
        QTRY_VERIFY(!page->loading());
        QCOMPARE(page->loadError(), QStringLiteral("Не удалось загрузить треки плейлиста"));
        QCOMPARE(page->metaLine(), QStringLiteral("25 треков"));  // the caller's count meanwhile
        page->retry();
        QTRY_COMPARE(page->trackCount(), 2);
        QCOMPARE(calls, 2);
        QVERIFY(page->loadError().isEmpty());
        // 215000 + 60000 ms is 275 s, or 4 min 35 sec, and the count is now that of the loaded
        // tracks instead of the caller's 25.
        QCOMPARE(page->metaLine(), QStringLiteral("2 треков • 4 мин 35 сек"));
        // Nothing is reloaded here: the line is put together in the current language when it is
        // read.
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        QCOMPARE(page->metaLine(), QStringLiteral("2 tracks • 4 min 35 sec"));
    }

    // ---- publishing

    void publishGuard() {
        auto page = makePage();
        page->openService(request(QStringLiteral("Mix"), durations({1000, 2000})));
        QTRY_COMPARE(page->trackCount(), 2);
        QSignalSpy snack(page.get(), &PlaylistPageController::snackBar);
        m_cloud->hold = true;
        m_cloud->answer = false;
        m_cloud->error = QStringLiteral("Сервер недоступен");
        // Returns while the publish is still held, which is what makes the repeated taps below
        // possible. publish() is the form that can be awaited.
        page->startPublish();
        QVERIFY(page->publishing());
        page->startPublish();  // a second tap while the first runs
        page->startPublish();
        QCOMPARE(m_cloud->publishes, 1);
        // The ignored taps are silent too: only the progress message of the first one was shown.
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack[0][0].toString(), QStringLiteral("Публикация в Sorvane..."));
        QCOMPARE(snack[0][2].value<PlaylistPageController::Tone>(), PlaylistPageController::Tone::Progress);
        QCOMPARE(m_cloud->lastDescription, QStringLiteral("by Owner"));
        QCOMPARE(m_cloud->lastCover, QStringLiteral("https://covers.example/c.jpg"));
        Q_EMIT m_cloud->released();
        QTRY_VERIFY(!page->publishing());
        QCOMPARE(snack.count(), 2);
        QCOMPARE(snack[1][0].toString(), QStringLiteral("Сервер недоступен"));
        QCOMPARE(snack[1][2].value<PlaylistPageController::Tone>(), PlaylistPageController::Tone::Error);

        // Once it has ended, a new publish runs.
        m_cloud->hold = false;
        m_cloud->answer = true;
        // hold has to be off here, since waitFor() blocks until the task ends and nobody would be
        // left to emit released().
        QCoro::waitFor(page->publish());
        QCOMPARE(m_cloud->publishes, 2);
        QCOMPARE(snack.last()[0].toString(), QStringLiteral("Плейлист успешно выложен в Sorvane!"));
    }

    void publishNeedsAccountAndStreamingTracks() {
        auto page = makePage();
        page->openService(request(QStringLiteral("Local"), {track(QStringLiteral("local:1"), 1000, TrackSource::local)}));
        QTRY_COMPARE(page->trackCount(), 1);
        QSignalSpy snack(page.get(), &PlaylistPageController::snackBar);
        QSignalSpy signIn(&NavigationService::instance(), &NavigationService::accountSignInRequested);
        m_cloud->signedIn = false;
        // The playlist could not be published anyway, but the account is checked first: the user
        // is sent to sign in and sees no message about the tracks.
        QCoro::waitFor(page->publish());
        QCOMPARE(signIn.count(), 1);
        QCOMPARE(snack.count(), 0);
        m_cloud->signedIn = true;
        QCoro::waitFor(page->publish());
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack[0][0].toString(), QStringLiteral("В плейлисте нет треков со стриминговых площадок"));
        QCOMPARE(m_cloud->publishes, 0);
    }

    // "Save to Sorvane" of an empty playlist says there is nothing to save instead of offering the
    // playlist itself as the target; with tracks it opens the picker with them.
    void saveToSorvaneNeedsTracks() {
        auto page = makePage();
        page->openService(request(QStringLiteral("Empty"), {}));
        QSignalSpy snack(page.get(), &PlaylistPageController::snackBar);
        QSignalSpy picker(&NavigationService::instance(), &NavigationService::addTracksToPlaylistRequested);
        page->saveToSorvane();
        QCOMPARE(picker.count(), 0);
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack[0][0].toString(), QStringLiteral("В плейлисте нет треков для сохранения"));

        auto full = makePage();
        full->openService(request(QStringLiteral("Full"), {track(QStringLiteral("local:1"), 1000, TrackSource::local)}));
        QTRY_COMPARE(full->trackCount(), 1);
        full->saveToSorvane();
        QCOMPARE(picker.count(), 1);
        QCOMPARE(picker[0][0].toList().size(), 1);
    }

    // ---- delete

    void deleteAsksFirstAndClosesOnlyOnSuccess() {
        auto page = makePage();
        page->openService(request(QStringLiteral("Mine"), durations({1000}), TrackSource::sorvane));
        QVERIFY(!page->canDelete());
        m_cloud->own.insert(QStringLiteral("Mine"), QStringLiteral("pl-7"));
        // own is a plain field, so changing it tells nobody; the test emits the inherited
        // changed() signal itself.
        Q_EMIT m_cloud->changed();
        QVERIFY(page->canDelete());
        QSignalSpy ask(page.get(), &PlaylistPageController::confirmDeleteRequested);
        QSignalSpy closed(page.get(), &PlaylistPageController::closeRequested);
        QSignalSpy snack(page.get(), &PlaylistPageController::snackBar);
        // Only asks. The deletion is a separate call, deleteOwnPlaylist(), which the test makes
        // directly in place of the dialog.
        page->requestDelete();
        QCOMPARE(ask.count(), 1);
        QCOMPARE(ask[0][0].toString(), QStringLiteral("Mine"));
        QCOMPARE(m_cloud->deletes, 0);  // nothing before the answer

        m_cloud->answer = false;
        QVERIFY(!QCoro::waitFor(page->deleteOwnPlaylist()));
        QCOMPARE(closed.count(), 0);
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack[0][0].toString(), QStringLiteral("Не удалось удалить плейлист"));
        QVERIFY(page->canDelete());

        m_cloud->answer = true;
        QVERIFY(QCoro::waitFor(page->deleteOwnPlaylist()));
        QCOMPARE(closed.count(), 1);
        QCOMPARE(m_cloud->deletes, 2);
    }

    // The same title on another service's page edits the own playlist but never deletes it.
    void deleteOnlyOnOwnPlaylists() {
        auto page = makePage();
        page->openService(request(QStringLiteral("Chill"), durations({1000}), TrackSource::spotify));
        m_cloud->own.insert(QStringLiteral("Chill"), QStringLiteral("pl-9"));
        // Owning a playlist of this title is enough to edit it, but deleting also needs the page's
        // source to be sorvane.
        QVERIFY(page->hasOwnPlaylist());
        QVERIFY(!page->canDelete());
        QSignalSpy ask(page.get(), &PlaylistPageController::confirmDeleteRequested);
        page->requestDelete();
        // Called without the question first, to show that the deletion itself refuses and does not
        // merely rely on a hidden button.
        QVERIFY(!QCoro::waitFor(page->deleteOwnPlaylist()));
        QCOMPARE(ask.count(), 0);
        QCOMPARE(m_cloud->deletes, 0);
        QSignalSpy edit(&NavigationService::instance(), &NavigationService::editPlaylistRequested);
        page->editPlaylist();
        QCOMPARE(edit.count(), 1);
        QCOMPARE(edit[0][0].toString(), QStringLiteral("pl-9"));
    }

    // ---- the page in a scene

    void pageShowsStatesAndConfirmsDelete() {
        // The screen creates its own controller, so the cloud must come ready-made from the
        // factory, with the playlist owned and deletion set to fail, instead of being adjusted
        // after makePage().
        PlaylistPageCloud::setFactory([this] {
            m_cloud = new ScriptedCloud;
            m_cloud->own.insert(QStringLiteral("Mine"), QStringLiteral("pl-7"));
            m_cloud->answer = false;
            return m_cloud;
        });
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(1100, 760);
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport Sorvane\nPlaylistScreen { width: 1100; height: 760 }",
                          QUrl(QStringLiteral("qrc:/tests/Playlist.qml")));
        // The caller owns what create() returns, and setParentItem() below sets only the visual
        // parent. Declared after the view and the component, the screen is destroyed before them
        // and their engine.
        std::unique_ptr<QQuickItem> screen(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(screen, qPrintable(component.errorString()));
        screen->setParentItem(view.contentItem());
        // The request must be set before start() is invoked, as that call begins the load.
        screen->setProperty("serviceRequest", QVariant::fromValue(request(QStringLiteral("Mine"), {}, TrackSource::sorvane)));
        QMetaObject::invokeMethod(screen.get(), "start");
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* ctl = screen->property("controller").value<PlaylistPageController*>();
        QVERIFY(ctl);

        // An empty delivery: the empty text, no count or view switch, the caller's count in the line.
        QTRY_VERIFY(findShown(screen.get(), "playlistEmpty"));
        QVERIFY(!findShown(screen.get(), "playlistViewSwitch"));
        QCOMPARE(findShown(screen.get(), "playlistPageMeta")->property("text").toString(), QStringLiteral("25 треков"));
        QCOMPARE(findShown(screen.get(), "playlistOwner")->property("text").toString(), QStringLiteral("Owner"));

        // Delete asks; the failure shows and the page stays.
        QSignalSpy closed(screen.get(), SIGNAL(closeRequested()));
        ctl->requestDelete();
        QObject* dialog = screen->findChild<QObject*>(QStringLiteral("playlistDeleteDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(m_cloud->deletes, 0);
        // As its confirming button does: closes, then answers.
        QMetaObject::invokeMethod(dialog, "close");
        QMetaObject::invokeMethod(dialog, "confirmed");
        QTRY_COMPARE(m_cloud->deletes, 1);
        QQuickItem* snack = findShown(screen.get(), "playlistSnackBar");
        // The search is repeated on each poll, because the bar may not be visible yet at the first
        // look.
        QTRY_VERIFY(snack = findShown(screen.get(), "playlistSnackBar"));
        QCOMPARE(snack->property("text").toString(), QStringLiteral("Не удалось удалить плейлист"));
        QCOMPARE(closed.count(), 0);

        // The back button closes the page.
        QQuickItem* back = findShown(screen.get(), "playlistBackButton");
        QVERIFY(back);
        // A dialog still closing could take the click meant for the back button.
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // The click needs window coordinates, so the button's centre is mapped out of its own
        // coordinate system.
        const QPoint at = back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint();
        QTest::mouseClick(&view, Qt::LeftButton, {}, at);
        QTRY_COMPARE(closed.count(), 1);

        // Narrow: the pane above the tracks in one scrolling column.
        screen->setWidth(600);
        QTRY_VERIFY(findShown(screen.get(), "playlistNarrowScroller"));
        QVERIFY(findShown(screen.get(), "playlistEmpty"));
    }
};

QTEST_MAIN(PlaylistPagesTest)
#include "tst_playlist_pages.moc"
