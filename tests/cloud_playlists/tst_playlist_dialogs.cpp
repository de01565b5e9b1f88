// The create/import/edit and add-to-playlist dialogs against a loopback product API: the kinds and the
// sign-in they need, the checks before anything is sent, editing, the import's refusal of an empty
// playlist, the rows' states for one track and many, adding, removing and the progress shown.
#include "loopback_http_server.h"
#include "temp_home.h"

#include "core/account/sorvane_account_service.h"
#include "core/cloud_playlists/sorvane_playlist_service.h"
#include "core/file_picker/file_picker.h"
#include "core/library_services/universal_playlist_import_service.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/server_api/sorvane_http_overrides.h"
#include "ui/dialogs/playlists/cloud_playlists_view.h"
#include "ui/dialogs/playlists/playlist_dialogs.h"
#include "ui/shell/navigation_service.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace sorvane;
using sorvane::test::FakeResponse;
using sorvane::test::LoopbackHttpServer;
using sorvane::test::RecordedRequest;
using sorvane::test::TempHome;

namespace {

// Spliced as raw text into the login reply in signIn(), so it must stay a complete JSON object on
// its own.
const QByteArray kUser = "{\"id\":\"u1\",\"username\":\"alice\",\"displayName\":\"Alice\"}";

// Takes the place of the system's file dialog. The filters and the multiple-choice flag are
// ignored; whatever `answer` holds when pickFiles() runs is the result.
class FixedPicker : public FilePicker {
public:
    // Set by a test before it triggers a pick. It stays set afterwards, which pickedCover() relies
    // on when it picks twice from one assignment.
    QStringList answer;
    QCoro::Task<QStringList> pickFiles(QString, QList<Filter>, bool) override {
        QStringList copy = answer;  // co_return of a member moves it out under GCC 12
        co_return copy;
    }
    // The co_return is what makes this a coroutine; it completes at once with an empty list.
    QCoro::Task<QStringList> pickFolder(QString) override { co_return {}; }
};

// The same n gives the same id, title and artist each time, so a track built anew in a check
// matches the one stored earlier: streamTrack("2") is sc:2, "Song 2" by "Artist 2".
Track streamTrack(const QString& n) {
    return Track(QStringLiteral("sc:") + n, n, TrackSource::soundCloud, QStringLiteral("Song ") + n,
                 QStringLiteral("Artist ") + n, 180000);
}
// The controller's start() and the QML show() take a variant list, so each Track is wrapped by
// itself instead of passing the QList as one value.
QVariantList values(const QList<Track>& tracks) {
    QVariantList out;
    for (const Track& t : tracks) out << QVariant::fromValue(t);
    return out;
}
// The count is taken from the list, so the two cannot disagree. isPublic is false, which
// singleTrackRows() later sees as the private mark in a row's subtitle.
QJsonObject playlistJson(const QString& id, const QString& title, const QList<Track>& tracks) {
    QJsonArray array;
    for (const Track& t : tracks) array.append(t.toJson());
    return {{"id", id}, {"title", title}, {"isPublic", false}, {"isOwner", true}, {"trackCount", int(tracks.size())},
            {"tracks", array}};
}
// Asks for the instance on each call and keeps no reference, because cleanup() resets the
// singleton between tests.
SorvanePlaylistService& service() { return SorvanePlaylistService::instance(); }

}  // namespace

// Each test gets its own home, server and picker from init(), and cleanup() resets the service
// singletons, so playlists and the sign-in do not carry over from one test to the next.
class PlaylistDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    std::unique_ptr<LoopbackHttpServer> server;
    // Stays null except in dialogsInQml(). find() dereferences it, so only a test that has created
    // the view and set its content may call find().
    std::unique_ptr<QQuickView> view;
    // Shared with FilePicker's instance, so a test can change the answer after init() has
    // installed it.
    std::shared_ptr<FixedPicker> picker;

    // Goes through the real login so that the account service holds a token. The log of requests
    // is emptied last, so counts and first() in the tests start after the login.
    void signIn() {
        server->route("POST", "/api/v1/auth/login",
                      FakeResponse::json("{\"success\":true,\"token\":\"tok-1\",\"user\":" + kUser + "}"));
        QVERIFY(QCoro::waitFor(SorvaneAccountService::instance().login(QStringLiteral("alice"), QStringLiteral("pw"))));
        server->clearRequests();
    }
    // Popups draw in the window's overlay and list delegates have no object parent: walk the items.
    static QQuickItem* findItem(QQuickItem* item, const QString& name) {
        // Depth first, a parent before its children. Where several delegates carry one name, such
        // as rowTitle, the first in child order is returned.
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findItem(child, name)) return found;
        return nullptr;
    }
    // Tries the QObject tree below the root first, then the visual items. A miss warns and gives
    // null, which most callers dereference at once; for something that appears late, poll with
    // QTRY_VERIFY(find(...)) first, as is done for rowTitle.
    QObject* find(const char* name) {
        QObject* object = view->rootObject()->findChild<QObject*>(QString::fromLatin1(name));
        // Starts at the window's content item and not at the root object, because the popup
        // overlay is not below the root.
        if (!object) object = findItem(view->contentItem(), QString::fromLatin1(name));
        if (!object) qWarning() << "not found:" << name;
        return object;
    }

private Q_SLOTS:
    void initTestCase() { SorvaneHttpOverrides::install(); }
    // The order matters: the home exists before any setting is written, the server listens before
    // its host is read, and the settings are stored before the configuration is built from them.
    void init() {
        home = std::make_unique<TempHome>();
        server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(server->listen());
        SettingsStore::instance().setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
        SettingsStore::instance().setString(QStringLiteral("sorvane_custom_host"), server->host());
        // The address goes in without its last character. It sends the import's API calls to the
        // loopback server, where importChecks() answers /playlist/42.
        SettingsStore::instance().setString(UniversalPlaylistImportService::kDeezerApiHostKey, server->url().toString().chopped(1));
        // Dropped first so that init() on a new instance picks up the custom host stored above.
        SorvaneApiConfig::resetInstance();
        QCoro::waitFor(SorvaneApiConfig::instance().init());
        picker = std::make_shared<FixedPicker>();
        FilePicker::setInstance(picker);
    }
    // Takes things down from the top: the view that uses the services, then the services, then the
    // server they talk to, and the home last.
    void cleanup() {
        view.reset();
        // Runs the event loop for a moment, so work still queued by the view or a controller ends
        // while the services exist.
        QTest::qWait(30);
        SorvanePlaylistService::resetInstance();
        SorvaneAccountService::resetInstance();
        SorvaneApiConfig::resetInstance();
        UniversalPlaylistImportService::resetInstance();
        // Removes the shared picker, so its answer cannot reach the next test.
        FilePicker::setInstance(nullptr);
        server.reset();
        home.reset();
    }

    // ---- create, import, edit

    void signedOutStartsOffline() {
        CreatePlaylistController c;
        c.setShown(true);
        // Online is asked for here, but without an account the dialog still begins with the
        // offline kind. The last argument becomes the suggested title.
        c.configure(false, QString(), CreatePlaylistController::Scratch, QStringLiteral("Queue"));
        QVERIFY(c.isOffline());
        QCOMPARE(c.startTitle(), QStringLiteral("Queue"));
        QSignalSpy signIn(&c, &CreatePlaylistController::signInRequested);
        // Without an account this only raises the request to sign in; the kind stays offline until
        // chooseOnline() is called with an account, as in the next test.
        c.chooseOnline();
        QCOMPARE(signIn.count(), 1);
        QVERIFY(c.isOffline());

        QSignalSpy finished(&c, &CreatePlaylistController::finished);
        // Three spaces trim to nothing. The error is compared directly, without polling, so it has
        // to be set before submit() returns.
        c.submit(QStringLiteral("   "), QString(), QString());
        QCOMPARE(c.errorText(), QStringLiteral("Введите название плейлиста"));
        QVERIFY(service().myPlaylists().isEmpty());
        // Title and description are both trimmed: "  Road  " is stored as "Road" and " calm " as
        // "calm". Creation completes later, hence the polling on the signal.
        c.submit(QStringLiteral("  Road  "), QStringLiteral(" calm "), QString());
        QTRY_COMPARE(finished.count(), 1);
        const SorvanePlaylist made = finished.first().first().value<SorvanePlaylist>();
        QCOMPARE(made.title, QStringLiteral("Road"));
        QCOMPARE(made.description, QStringLiteral("calm"));
        QVERIFY(made.isOfflineOnly);
        QCOMPARE(service().myPlaylists().size(), 1);
        // Covers the whole test, the refused title and the creation alike: an offline playlist
        // needs no request.
        QCOMPARE(server->requestCount(), 0);
    }

    void onlineNeedsTheAccountAtSubmit() {
        // One controller goes through three submits: signed out, refused by the server, accepted.
        // The online kind and the private choice have to survive the failures, since they are not
        // set again.
        signIn();
        CreatePlaylistController c;
        c.setShown(true);
        c.configure(true, QString(), CreatePlaylistController::Scratch, QString());
        QVERIFY(c.isOffline());  // the default asked for, signed in or not
        c.chooseOnline();
        QVERIFY(!c.isOffline());
        // Public is the starting value for an online playlist. Turning it off here is what gives
        // the check of the sent body its meaning.
        QVERIFY(c.isPublic());
        c.setPublic(false);

        // Signed out meanwhile: the hint, nothing sent.
        SorvaneAccountService::resetInstance();
        c.submit(QStringLiteral("Night"), QString(), QString());
        QTRY_COMPARE(c.errorText(), QStringLiteral("Войдите в аккаунт или переключитесь на Оффлайн-плейлист"));
        // A refused submit must release the saving state, or the dialog could not be submitted
        // again.
        QVERIFY(!c.isSaving());
        QCOMPARE(server->requestsTo("/api/v1/playlists").size(), 0);

        // Logs in on a new service instance and empties the log, so first() below is the create
        // request.
        signIn();
        server->route("POST", "/api/v1/playlists",
                      FakeResponse::json("{\"error\":\"Лимит плейлистов\"}", 400));
        c.submit(QStringLiteral("Night"), QString(), QStringLiteral(" https://img.example/c.png "));
        QTRY_COMPARE(c.errorText(), QStringLiteral("Лимит плейлистов"));
        const QJsonObject sent = QJsonDocument::fromJson(server->requestsTo("/api/v1/playlists").first().body).object();
        // The default is true, so a body that leaves the key out fails here as well as one that
        // sends true.
        QCOMPARE(sent.value("isPublic").toBool(true), false);
        QCOMPARE(sent.value("coverUrl").toString(), QStringLiteral("https://img.example/c.png"));
        // The default "x" would show for a missing or null value. An empty description therefore
        // travels as an empty string.
        QCOMPARE(sent.value("description").toString("x"), QString());

        const QByteArray made = QJsonDocument(QJsonObject{{"success", true}, {"playlist", playlistJson("n1", "Night", {})}}).toJson();
        // Replaces the refusal registered for the same method and path above; the controller is
        // simply submitted again.
        server->route("POST", "/api/v1/playlists", FakeResponse::json(made, 201));
        QSignalSpy finished(&c, &CreatePlaylistController::finished);
        c.submit(QStringLiteral("Night"), QString(), QString());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().value<SorvanePlaylist>().id, QStringLiteral("n1"));
    }

    // Edit mode: no tabs or kinds; an offline playlist changes here; an emptied cover keeps the cover.
    void editOffline() {
        const SorvanePlaylist made = QCoro::waitFor(service().createOfflinePlaylist(
            QStringLiteral("Old"), QStringLiteral("d"), QStringLiteral("https://img.example/a.png")));
        CreatePlaylistController c;
        c.setShown(true);
        // Asks for the import tab and for online, and gets neither: with a playlist id the dialog
        // edits, and the kind follows the playlist itself.
        c.configure(false, made.id, CreatePlaylistController::Import, QString());
        QVERIFY(c.editMode());
        QCOMPARE(c.selectedTab(), int(CreatePlaylistController::Scratch));
        QVERIFY(c.isOffline());
        QCOMPARE(c.startTitle(), QStringLiteral("Old"));
        QCOMPARE(c.startCover(), QStringLiteral("https://img.example/a.png"));
        // The navigation service is not reset by cleanup(), so the spy is created just before the
        // submit and counts only this edit.
        QSignalSpy edited(&NavigationService::instance(), &NavigationService::playlistEdited);
        QSignalSpy finished(&c, &CreatePlaylistController::finished);
        // The two empty fields mean different things: the empty description clears "d", while the
        // empty cover leaves the stored address in place.
        c.submit(QStringLiteral("New"), QString(), QString());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(edited.count(), 1);
        // Read anew from the service after the edit; `made` is a copy from before and still has
        // the old title.
        const SorvanePlaylist now = *service().playlist(made.id);
        QCOMPARE(now.title, QStringLiteral("New"));
        QCOMPARE(now.description, QString());
        QCOMPARE(now.coverUrl(), QStringLiteral("https://img.example/a.png"));
        QVERIFY(!now.isPublic);
        QCOMPARE(server->requestCount(), 0);
    }

    void pickedCover() {
        const QString file = home->file(QStringLiteral("cover.png"));
        // Creates an empty file. The checks below use only its path and name, not its content.
        QFile(file).open(QIODevice::WriteOnly);
        picker->answer = {file};
        CreatePlaylistController c;
        c.setShown(true);
        c.configure(false, QString(), CreatePlaylistController::Scratch, QString());
        QSignalSpy picked(&c, &CreatePlaylistController::coverPicked);
        c.pickCover();
        QTRY_COMPARE(picked.count(), 1);
        QCOMPARE(picked.first().first().toString(), file);
        QCOMPARE(c.pickedCoverName(), QStringLiteral("cover.png"));
        c.coverEdited(QStringLiteral("https://img.example/typed.png"));  // a typed address replaces the file
        QVERIFY(c.pickedCover().isEmpty());
        c.pickCover();
        QTRY_COMPARE(picked.count(), 2);
        c.clearPickedCover();
        // The clearing is reported through the same signal, with an empty text, and before
        // clearPickedCover() returns, as last() is read without waiting.
        QCOMPARE(picked.last().first().toString(), QString());  // the field is emptied
    }

    void importChecks() {
        CreatePlaylistController c;
        c.setShown(true);
        c.configure(false, QString(), CreatePlaylistController::Import, QString());
        c.submitImport(QStringLiteral("  "));
        QCOMPARE(c.errorText(), QStringLiteral("Вставьте ссылку на плейлист"));
        // No route is registered yet: the platform is recognised from the link alone.
        c.detectLink(QStringLiteral("https://www.deezer.com/playlist/42"));
        QVERIFY(!c.detectedPlatform().isEmpty());

        // A playlist that loads with no tracks creates nothing.
        server->route("GET", "/playlist/42",
                      FakeResponse::json("{\"id\":42,\"title\":\"Empty\",\"tracks\":{\"data\":[]}}"));
        // The link names the public site, but the request goes to the loopback server because of
        // the API host stored in init().
        c.submitImport(QStringLiteral("https://www.deezer.com/playlist/42"));
        QTRY_COMPARE(c.errorText(), QStringLiteral("Не удалось загрузить плейлист. Убедитесь, что ссылка публичная и поддерживается."));
        QVERIFY(service().myPlaylists().isEmpty());
    }

    // ---- add to playlist

    void percentIsTruncated_data() {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");
        // 0.999 is 99.9 percent; rounding would already show 100% while work is left.
        QTest::newRow("0.999") << 0.999 << "99%";
        QTest::newRow("0.05") << 0.05 << "5%";
        QTest::newRow("1") << 1.0 << "100%";
        QTest::newRow("0") << 0.0 << "0%";
    }
    void percentIsTruncated() {
        QFETCH(double, fraction);
        QFETCH(QString, text);
        QCOMPARE(AddToPlaylistController::percentOf(fraction), text);
    }

    void signedOutOfflineCard() {
        AddToPlaylistController c;
        c.setShown(true);
        // The second argument names the source of the tracks. It comes back as defaultTitle() and
        // so ends up as the title of the playlist created below.
        c.start(values({streamTrack("1"), streamTrack("2")}), QStringLiteral("My queue"));
        QVERIFY(c.showOfflineCard());
        QCOMPARE(c.title(), QStringLiteral("Сохранить в плейлист Sorvane"));
        QCOMPARE(c.subtitle(), QStringLiteral("2 треков для сохранения"));
        QCOMPARE(server->requestCount(), 0);  // no token: nothing to refresh

        // The create dialog's playlist receives the tracks.
        const SorvanePlaylist made = QCoro::waitFor(service().createOfflinePlaylist(c.defaultTitle(), std::nullopt, std::nullopt));
        // The card goes away as soon as one playlist exists, without another start().
        QVERIFY(!c.showOfflineCard());
        QSignalSpy done(&c, &AddToPlaylistController::done);
        c.addToCreated(QVariant::fromValue(made));
        QTRY_COMPARE(done.count(), 1);
        // done carries the message first and the success flag second.
        QVERIFY(done.first().at(1).toBool());
        QCOMPARE(done.first().first().toString(), QStringLiteral("В \"My queue\" сохранено 2 треков"));
        QCOMPARE(service().playlist(made.id)->trackCount, 2);
        // The bar's and the player's mark.
        QVERIFY(CloudPlaylistsView::instance().isInAnyPlaylist(QVariant::fromValue(streamTrack("2"))));
        // The counter-check: a track that was never added must not be marked.
        QVERIFY(!CloudPlaylistsView::instance().isInAnyPlaylist(QVariant::fromValue(streamTrack("9"))));

        // Several tracks: no row is "added", even when all are there; adding again skips duplicates.
        c.start(values({streamTrack("1"), streamTrack("2")}), QString());
        QVERIFY(!c.rows().first().toMap().value("added").toBool());
        c.tapRow(made.id);
        // The spy has been counting since the first add, so the second one makes two. The playlist
        // still holds 2 tracks, not 4, though the add is reported as done.
        QTRY_COMPARE(done.count(), 2);
        QCOMPARE(service().playlist(made.id)->trackCount, 2);
    }

    // One track a cloud playlist holds: its row says so, a tap removes it; the other row adds it.
    void singleTrackRows() {
        signIn();
        // The state behind the routes. The DELETE handler replaces the first entry and the GET
        // handlers read it by reference, so a reload after the removal sees the track gone.
        QList<QJsonObject> lists{playlistJson("p1", "Holds it", {streamTrack("1")}), playlistJson("p2", "Empty", {})};
        server->route("GET", "/api/v1/playlists/my", [&](const RecordedRequest&) {
            QJsonArray a;
            for (const QJsonObject& o : lists) a.append(o);
            return FakeResponse::json(QJsonDocument(QJsonObject{{"success", true}, {"playlists", a}}).toJson());
        });
        server->route("DELETE", "/api/v1/playlists/p1/tracks/*", [&](const RecordedRequest&) {
            lists[0] = playlistJson("p1", "Holds it", {});
            return FakeResponse::withStatus(200);
        });
        server->route("GET", "/api/v1/playlists/p1", [&](const RecordedRequest&) {
            return FakeResponse::json(QJsonDocument(QJsonObject{{"success", true}, {"playlist", lists[0]}}).toJson());
        });
        AddToPlaylistController c;
        c.setShown(true);
        c.start(values({streamTrack("1")}), QString());
        // The rows need the reply to the refresh that start() sets off, so they are polled for.
        QTRY_COMPARE(c.rows().size(), 2);
        QCOMPARE(c.title(), QStringLiteral("Добавить в плейлист Sorvane"));
        QCOMPARE(c.subtitle(), QStringLiteral("Song 1"));
        const QVariantMap held = c.rows().at(0).toMap();
        QVERIFY(held.value("added").toBool());
        // For a held track the "in the playlist" mark takes the place of the private mark,
        // although both playlists are private.
        QCOMPARE(held.value("subtitle").toString(), QStringLiteral("1 треков • В плейлисте"));
        QCOMPARE(c.rows().at(1).toMap().value("subtitle").toString(), QStringLiteral("0 треков • Приватный"));

        QSignalSpy done(&c, &AddToPlaylistController::done);
        c.tapRow(QStringLiteral("p1"));
        // Busy and the status text are set before tapRow() returns, which is what lets the next
        // tap be ignored.
        QVERIFY(c.busy());
        QCOMPARE(c.status(), QStringLiteral("Удаление из плейлиста..."));
        c.tapRow(QStringLiteral("p2"));  // one at a time
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.first().first().toString(), QStringLiteral("Трек \"Song 1\" удален из \"Holds it\""));
        QCOMPARE(server->requestsTo("/api/v1/playlists/p2/tracks").size(), 0);
        // Not polled: the row has to be up to date by the time done is seen.
        QVERIFY(!c.rows().at(0).toMap().value("added").toBool());
    }

    // A local file into a cloud playlist goes through the storage first; the progress is shown.
    void localFileIntoCloudPlaylist() {
        signIn();
        const QString file = home->file(QStringLiteral("mine.mp3"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(40000, 'm'));
        }
        const Track local(Track::localId(file), file, TrackSource::local, QStringLiteral("Mine"), QStringLiteral("Me"), 1000);
        server->route("GET", "/api/v1/playlists/my", FakeResponse::json(QJsonDocument(QJsonObject{
            {"success", true}, {"playlists", QJsonArray{playlistJson("p1", "Cloud", {})}}}).toJson()));
        server->route("GET", "/api/v1/playlists/p1",
                      FakeResponse::json(QJsonDocument(QJsonObject{{"success", true}, {"playlist", playlistJson("p1", "Cloud", {})}}).toJson()));
        // Names the file's digest in neither list. The upload status expected below shows that
        // such a file is uploaded.
        server->route("POST", "/api/v1/tracks/storage/check", FakeResponse::json("{\"existing\":[],\"missing\":[]}"));
        FakeResponse uploaded = FakeResponse::json("{}", 201);
        // Holds back the upload's reply so that the upload status lasts long enough to be
        // recorded.
        uploaded.delayMs = 300;
        server->route("POST", "/api/v1/tracks/storage/upload", uploaded);
        server->route("POST", "/api/v1/playlists/p1/tracks", FakeResponse::json("{\"success\":true}", 201));
        AddToPlaylistController c;
        c.setShown(true);
        c.start(values({local}), QString());
        QTRY_COMPARE(c.rows().size(), 1);
        QStringList statuses;
        // changed is emitted for other reasons too, so only texts not seen before are kept.
        connect(&c, &AddToPlaylistController::changed, this, [&] { if (!statuses.contains(c.status())) statuses << c.status(); });
        QSignalSpy done(&c, &AddToPlaylistController::done);
        c.tapRow(QStringLiteral("p1"));
        QTRY_COMPARE(done.count(), 1);
        QVERIFY2(done.first().at(1).toBool(), qPrintable(done.first().first().toString()));
        QVERIFY(statuses.contains(QStringLiteral("Загрузка 1/1: Mine")));
        const QJsonArray sent =
            QJsonDocument::fromJson(server->requestsTo("/api/v1/playlists/p1/tracks").first().body).object().value("tracks").toArray();
        // The playlist receives the storage copy of the track, not the local file's entry.
        QCOMPARE(sent.first().toObject().value("source").toString(), QStringLiteral("sorvane"));
    }

    // The dialogs as QML: they load, open with their texts and the add-to dialog closes after adding.
    void dialogsInQml() {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->resize(1000, 800);
        // Built with the view's own engine, since setContent() below places the created item in
        // that view.
        QQmlComponent component(view->engine());
        // The object names are what find() looks for. Both dialogs sit in one plain Item that
        // serves as the view's root.
        component.setData("import QtQuick\nimport Sorvane\nItem {\n"
                          "  CreateSorvanePlaylistDialog { objectName: 'create' }\n"
                          "  AddToSorvanePlaylistDialog { objectName: 'addTo' }\n}",
                          QUrl(QStringLiteral("qrc:/playlist_dialogs_test.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        view->setContent(QUrl(), &component, component.create());
        view->show();

        QObject* create = find("create");
        const QVariantMap options{{QStringLiteral("initialTab"), QStringLiteral("import")}};
        // A QML function without typed parameters takes QVariant arguments, so the map has to be
        // passed as one for the call to match.
        QMetaObject::invokeMethod(create, "show", Q_ARG(QVariant, options));
        // opened turns true only once the popup has finished appearing, hence the polling.
        QTRY_VERIFY(create->property("opened").toBool());
        QCOMPARE(find("createPlaylistTitle")->property("text").toString(), QStringLiteral("Импорт плейлиста"));
        QVERIFY(find("importLinkField")->property("visible").toBool());
        QMetaObject::invokeMethod(create, "close");

        const SorvanePlaylist made = QCoro::waitFor(service().createOfflinePlaylist(QStringLiteral("Here"), std::nullopt, std::nullopt));
        QObject* addTo = find("addTo");
        // The signal belongs to the QML object and has no C++ member pointer here, so the spy is
        // given its signature as text.
        QSignalSpy notice(addTo, SIGNAL(notice(QString,bool)));
        QMetaObject::invokeMethod(addTo, "show", Q_ARG(QVariant, values({streamTrack("7")})), Q_ARG(QVariant, QString()));
        QTRY_VERIFY(addTo->property("opened").toBool());
        // The delegate exists only after the list has laid itself out, so it is awaited before its
        // text is read.
        QTRY_VERIFY(find("rowTitle"));
        QCOMPARE(find("rowTitle")->property("text").toString(), QStringLiteral("Here"));
        // Taps through the controller instead of sending mouse events; the dialog has to react to
        // the result in the same way.
        QObject* controller = addTo->property("controller").value<QObject*>();
        QMetaObject::invokeMethod(controller, "tapRow", Q_ARG(QString, made.id));
        QTRY_COMPARE(notice.count(), 1);
        QCOMPARE(notice.first().first().toString(), QStringLiteral("Трек \"Song 7\" сохранен в \"Here\""));
        QVERIFY(!addTo->property("visible").toBool());
    }
};

// A GUI application is needed here for the QQuickView; the generated moc code is included below
// because the test class is declared in a .cpp.
QTEST_MAIN(PlaylistDialogsTest)
#include "tst_playlist_dialogs.moc"
