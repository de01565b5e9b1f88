// The typed navigation: every destination has its method and signal, the views' calls from QML
// arrive with their arguments, and the real main screen answers every signal — with its page or
// with the "not built yet" snack bar in the current language.
#include "core/appearance/shell_appearance.h"
#include "scripted_browser.h"
#include "temp_home.h"
#include "ui/screens/main_screen/main_screen_controller.h"
#include "ui/shell/navigation_service.h"
#include "ui/theme/shell_language.h"

#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace sorvane;

// Tests navigation in three layers: the Destination enum, its signals and its titles must agree;
// calls from QML and C++ must come out of the NavigationService singleton with their arguments;
// and a MainScreen built from QML must answer them. One table of rows feeds both data-driven
// tests, giving each statement its signal and the kind of answer expected. The singleton lives as
// long as the process, so the receivers a screen connects can outlast a test and the order of the
// functions matters. The metatype declaration lets the spies' QVariants be read back as
// Destination.
Q_DECLARE_METATYPE(NavigationService::Destination)

namespace {

// Runs one statement in a QML context that imports the application's module.
bool runQml(QQmlEngine& engine, const QByteArray& statement) {
    // The statement sits in Component.onCompleted, so it runs inside create() and directly
    // connected spies have counted its signals by the time this returns. True means that the
    // component compiled and an object was made; whether the call had its effect is for the
    // caller's spies to tell. The object is destroyed on return.
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Sorvane\nQtObject { Component.onCompleted: { " + statement + " } }",
                      QUrl(QStringLiteral("qrc:/tests/Call.qml")));
    if (component.isError()) {
        qWarning().noquote() << component.errorString();
        return false;
    }
    std::unique_ptr<QObject> object(component.create());
    return object != nullptr;
}

// Searches depth first, starting with the item itself, and returns the first match in child order
// or null. It walks visual children, hidden ones included, so callers must check visibility
// themselves. The starting item must not be null.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* hit = findItem(child, name)) return hit;
    return nullptr;
}

}  // namespace

// QtTest runs the private slots in the order they are declared, with init and cleanup around each
// function and each data row. The row builder is a plain static function outside the slots
// section, so it is not taken for a test.
class TestNavigationService : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> m_home;

    // A built sheet or dialog: opened over the current page, never the "not built yet" answer.
    static constexpr int kOwnView = -2;
    // A page pushed over the tabs: the artist page host holds one more page.
    static constexpr int kArtistPage = -3;
    // (QML statement, destination, its signal, the main screen's page for a built one, kOwnView, or -1)
    static void destinationRows() {
        // The types and order of these columns must match the values streamed in at the end, and
        // the names must match the QFETCH variables of both tests that use the table.
        QTest::addColumn<QByteArray>("statement");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<int>("page");
        // JavaScript source, spliced into several statements below. The id and title are compared
        // again in callsFromQmlArrive, so change them in both places.
        const QByteArray track = "{ id: 'sc:7', sourceId: '7', title: 'Seven', artist: 'Band' }";
        struct Row {
            const char* name;
            QByteArray statement;
            NavigationService::Destination destination;
            const char* signal;
            int page;
        };
        // Page numbers from 0 up are tab indexes and are compared with the controller's selected
        // tab. Two rows may share one: the library and the hidden playlists both expect 2.
        const Row rows[] = {
            {"home", "NavigationService.openHome()", NavigationService::Home, "homeRequested", 0},
            {"search", "NavigationService.openSearch('abc')", NavigationService::Search, "searchRequested", 1},
            {"library", "NavigationService.openLibrary()", NavigationService::Library, "libraryRequested", 2},
            {"now playing", "NavigationService.openNowPlaying()", NavigationService::NowPlaying, "nowPlayingRequested", 3},
            {"artist", "NavigationService.openArtist('Band', null, 0, 0)", NavigationService::Artist, "artistRequested",
             kArtistPage},
            {"settings", "NavigationService.openSettings()", NavigationService::Settings, "settingsRequested", kOwnView},
            {"queue", "NavigationService.showQueue()", NavigationService::Queue, "queueRequested", kOwnView},
            {"speed and sleep", "NavigationService.showSpeedAndSleepTimer()", NavigationService::SpeedAndSleepTimer,
             "speedAndSleepTimerRequested", kOwnView},
            {"equalizer", "NavigationService.showEqualizer()", NavigationService::Equalizer, "equalizerRequested", kOwnView},
            {"comments", "NavigationService.showCommentsFor(" + track + ")", NavigationService::Comments,
             "commentsRequested", kOwnView},
            {"download queue", "NavigationService.showDownloadQueue()", NavigationService::DownloadQueue,
             "downloadQueueRequested", kOwnView},
            {"lyrics settings", "NavigationService.showLyricsSettings()", NavigationService::LyricsSettings,
             "lyricsSettingsRequested", kOwnView},
            {"platform switcher", "NavigationService.showPlatformSwitcherFor(" + track + ")",
             NavigationService::PlatformSwitcher, "platformSwitcherRequested", kOwnView},
            {"add to playlist", "NavigationService.showAddToPlaylistFor(" + track + ")", NavigationService::AddToPlaylist,
             "addToPlaylistRequested", kOwnView},
            // YouTube's Google sign-in starts in the system browser (here one that cannot start).
            {"service sign-in", "NavigationService.showServiceSignIn(NavigationService.YouTubeSignIn)",
             NavigationService::ServiceSignIn, "serviceSignInRequested", kOwnView},
            // Signed out, the community answers with the account's sign-in.
            {"community", "NavigationService.showCommunity()", NavigationService::Community, "communityRequested", kOwnView},
            {"listening rooms", "NavigationService.showListeningRooms()", NavigationService::ListeningRooms,
             "listeningRoomsRequested", kOwnView},
            {"user profile", "NavigationService.showUserProfile('u1', { id: 'u1', username: 'neo' })",
             NavigationService::UserProfile, "userProfileRequested", kOwnView},
            {"hidden playlists", "NavigationService.showHiddenPlaylists()", NavigationService::HiddenPlaylists,
             "hiddenPlaylistsRequested", 2},
            {"create playlist", "NavigationService.showCreatePlaylist()", NavigationService::CreatePlaylist,
             "createPlaylistRequested", kOwnView},
            {"import playlist", "NavigationService.showImportPlaylist()", NavigationService::ImportPlaylist,
             "importPlaylistRequested", kOwnView},
            {"edit playlist", "NavigationService.showEditPlaylist('offline_1_2')", NavigationService::EditPlaylist,
             "editPlaylistRequested", kOwnView},
            {"theme creator", "NavigationService.showThemeCreator()", NavigationService::ThemeCreator,
             "themeCreatorRequested", kOwnView},
            {"theme workshop", "NavigationService.showThemeWorkshop()", NavigationService::ThemeWorkshop,
             "themeWorkshopRequested", kOwnView},
        };
        // The conversions keep to the column types. A bare const char* would be stored as a
        // QString and not fit the QByteArray column, and the enum value has to become an int.
        for (const Row& r : rows)
            QTest::newRow(r.name) << r.statement << int(r.destination) << QByteArray(r.signal) << r.page;
    }

private Q_SLOTS:
    // Gives every data row the same start. The language matters most: the main screen test
    // switches from Russian to English and ends there, so without the override the next row would
    // begin in English.
    void init() {
        m_home = std::make_unique<test::TempHome>();
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        ShellAppearance::instance().resetForTests();
        // A sign-in that starts in the system browser never reaches the desktop's browser here.
        auto browser = std::make_shared<test::ScriptedBrowser>();
        // The mode is set before the browser is installed, so no sign-in can meet it in another
        // state.
        browser->mode = test::ScriptedBrowser::Mode::Unavailable;
        BrowserLauncher::setInstance(browser);
    }
    void cleanup() {
        // Runs after failed tests too, so the scripted browser does not stay installed beyond its
        // row. It is taken out before the temporary home goes.
        BrowserLauncher::setInstance(nullptr);
        m_home.reset();
    }

    // First of all: a QML receiver, once connected, stays counted for the process.
    void mainScreenReceivesEverySignal() {
        NavigationService& nav = NavigationService::instance();
        // The baseline: before any screen exists, every request signal must be without a receiver.
        // A screen built by an earlier test could already have connected some, and the two sizes
        // would differ.
        QCOMPARE(nav.unansweredDestinations().size(), NavigationService::requestSignals().size());
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport Sorvane\nMainScreen { width: 1100; height: 700 }",
                          QUrl(QStringLiteral("qrc:/tests/Main.qml")));
        // Creating the screen is enough to connect its handlers, so nothing is shown here. The
        // pointer is declared after the view and therefore destroyed before the view's engine.
        std::unique_ptr<QObject> screen(component.create());
        QVERIFY2(screen, qPrintable(component.errorString()));
        // Comparing with an empty list, and not just a size, checks that no destination at all is
        // left over.
        QCOMPARE(nav.unansweredDestinations(), QStringList());
    }

    // The two loops together prove a one-to-one match: the first refuses a second signal for the
    // same destination, the second refuses an enum key that has no signal.
    void everyDestinationHasOneSignal() {
        const QMetaEnum destinations = QMetaEnum::fromType<NavigationService::Destination>();
        QSet<int> seen;
        for (const auto& [signal, destination] : NavigationService::destinationSignals()) {
            QVERIFY2(!seen.contains(destination), signal.name().constData());
            seen.insert(destination);
        }
        // Walks the keys through the meta-object, so a destination added to the enum is checked
        // without touching this test.
        for (int i = 0; i < destinations.keyCount(); ++i) {
            const auto d = NavigationService::Destination(destinations.value(i));
            QVERIFY2(seen.contains(d), destinations.key(i));
            // The flag selects the language of the title, true for English, and both variants must
            // have text.
            QVERIFY(!NavigationService::destinationTitle(d, false).isEmpty());
            QVERIFY(!NavigationService::destinationTitle(d, true).isEmpty());
        }
    }

    void callsFromQmlArrive_data() { destinationRows(); }
    void callsFromQmlArrive() {
        QFETCH(QByteArray, statement);
        QFETCH(int, destination);
        QFETCH(QByteArray, signal);
        NavigationService& nav = NavigationService::instance();
        // Each call is watched twice: by the general signal that names the destination, and by the
        // destination's own signal, which carries the arguments. Each must fire exactly once.
        QSignalSpy requested(&nav, &NavigationService::requested);
        const QMetaObject* mo = nav.metaObject();
        QMetaMethod method;
        // The signal is known only as text from the row, so it is looked up in the meta-object.
        // Starting at methodOffset() leaves out inherited methods. A name with no match leaves the
        // default QMetaMethod, which is invalid and stops the row on the next check.
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
            if (mo->method(i).name() == signal) method = mo->method(i);
        QVERIFY(method.isValid());
        QSignalSpy typed(&nav, method);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QVERIFY(runQml(engine, statement));
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.first().first().value<NavigationService::Destination>(), destination);
        QCOMPARE(typed.count(), 1);
        // The arguments arrive typed.
        const QList<QVariant> args = typed.first();
        // The JavaScript literal must have become a Track by the time the signal is emitted; a
        // plain map would not give these fields back. Rows without a branch here are checked by
        // their counts and destination alone.
        if (signal == "commentsRequested" || signal == "platformSwitcherRequested" || signal == "addToPlaylistRequested") {
            const Track t = args.first().value<Track>();
            QCOMPARE(t.id, QStringLiteral("sc:7"));
            QCOMPARE(t.title, QStringLiteral("Seven"));
        } else if (signal == "searchRequested") {
            QCOMPARE(args.first().toString(), QStringLiteral("abc"));
        } else if (signal == "serviceSignInRequested") {
            QCOMPARE(args.first().value<NavigationService::SignInService>(), NavigationService::YouTubeSignIn);
        } else if (signal == "userProfileRequested") {
            QCOMPARE(args.at(0).toString(), QStringLiteral("u1"));
            // Unlike the tracks, the profile is read as a map, so its fields are looked up by key.
            QCOMPARE(args.at(1).toMap().value(QStringLiteral("username")).toString(), QStringLiteral("neo"));
        }
    }

    // Covers what the table's statements leave out: its artist row passes null as the record,
    // while here a SoundCloudUser travels inside a QVariant and must come out with the same id.
    void cppCallsCarryTheirRecords() {
        NavigationService& nav = NavigationService::instance();
        QSignalSpy artist(&nav, &NavigationService::artistRequested);
        SoundCloudUser user;
        user.id = 42;
        user.username = QStringLiteral("Band");
        nav.openArtist(QStringLiteral("Band"), QVariant::fromValue(user), TrackSource::yandex, 42);
        QCOMPARE(artist.count(), 1);
        QCOMPARE(artist.first().at(0).toString(), QStringLiteral("Band"));
        QCOMPARE(artist.first().at(1).value<SoundCloudUser>().id, 42);
        QCOMPARE(artist.first().at(2).value<TrackSource>(), TrackSource::yandex);

        QSignalSpy playlist(&nav, &NavigationService::servicePlaylistRequested);
        ServicePlaylistRequest request;
        request.title = QStringLiteral("Mix");
        request.trackCount = 12;
        // The field holds a function that starts a task, not a task. The inner lambda is a
        // temporary that dies as soon as it has been called, which is harmless only because it
        // captures nothing: a coroutine reaches captures through its lambda object.
        request.loadTracks = [] { return []() -> QCoro::Task<TrackList> { co_return TrackList{}; }(); };
        nav.openServicePlaylist(request);
        QCOMPARE(playlist.count(), 1);
        const auto got = playlist.first().first().value<ServicePlaylistRequest>();
        QCOMPARE(got.title, QStringLiteral("Mix"));
        QCOMPARE(got.trackCount, 12);
        // Checks that the function survived the trip through the signal's QVariant, without
        // calling it.
        QVERIFY(bool(got.loadTracks));
    }

    // Every request signal has a receiver once the real main screen stands, and each answer is the
    // destination's page or the "not built yet" snack bar.
    void mainScreenAnswersEveryDestination_data() { destinationRows(); }
    // Runs the row's statement twice on one screen, in Russian and then in English. Each lap has
    // to undo its navigation where the next lap would otherwise find the answer already showing.
    void mainScreenAnswersEveryDestination() {
        QFETCH(QByteArray, statement);
        QFETCH(int, destination);
        QFETCH(int, page);
        NavigationService& nav = NavigationService::instance();
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(1100, 700);
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport Sorvane\nMainScreen { width: 1100; height: 700 }",
                          QUrl(QStringLiteral("qrc:/tests/Main.qml")));
        std::unique_ptr<QQuickItem> screen(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(screen, qPrintable(component.errorString()));
        // Sets the visual parent only, which puts the screen into the window. The unique_ptr still
        // owns it and, being declared after the view, deletes it first.
        screen->setParentItem(view.contentItem());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        auto* ctl = screen->property("controller").value<MainScreenController*>();
        QSignalSpy notBuilt(&nav, &NavigationService::notBuiltAnswered);
        for (const QString language : {QStringLiteral("ru"), QStringLiteral("en")}) {
            ShellLanguage::instance().setOverride(language);
            // The spy outlives both laps, so it is emptied to make its count belong to the current
            // language.
            notBuilt.clear();
            QVERIFY(runQml(*view.engine(), statement));
            // For a sheet or dialog the only check is that the snack bar answer stayed away;
            // nothing is closed before the second lap.
            if (page == kOwnView) {
                QCOMPARE(notBuilt.count(), 0);
                continue;
            }
            if (page == kArtistPage) {
                QCOMPARE(notBuilt.count(), 0);
                QQuickItem* pages = findItem(screen.get(), QStringLiteral("artistPages"));
                QVERIFY(pages);
                QVERIFY(pages->isVisible());
                QVERIFY(findItem(pages, QStringLiteral("artistScreen")));
                // Empties the host so that the English lap has to open the page anew. The check
                // after it also shows that a host without pages hides itself.
                QMetaObject::invokeMethod(pages, "clear");
                QVERIFY(!pages->isVisible());
                continue;
            }
            if (page >= 0) {
                QCOMPARE(ctl->selected(), page);
                QCOMPARE(notBuilt.count(), 0);
                // Moves to another tab, so the next lap passes only if the call really navigates.
                // For example search (1) leaves for 0, while home (0) has to leave for 2. The
                // argument is wrapped as a QVariant because that is how QML functions expose
                // untyped parameters.
                QMetaObject::invokeMethod(screen.get(), "setIndex", Q_ARG(QVariant, page == 0 ? 2 : 0));
                continue;
            }
            QCOMPARE(notBuilt.count(), 1);
            QCOMPARE(notBuilt.first().first().value<NavigationService::Destination>(), destination);
            QQuickItem* snack = findItem(screen.get(), QStringLiteral("shellSnackBar"));
            QVERIFY(snack);
            QTRY_VERIFY(snack->isVisible());
            const QString text = snack->property("text").toString();
            const QString title =
                NavigationService::destinationTitle(NavigationService::Destination(destination), language == "en");
            QCOMPARE(text, (language == "en" ? QStringLiteral("Not built yet: ") : QStringLiteral("Ещё не готово: ")) + title);
        }
        // The query must have reached the search controller and not just switched the tab. By now
        // the loop has gone back to tab 0, so the text must also survive leaving the search.
        if (page == 1) QCOMPARE(screen->property("searchController").value<QObject*>()->property("text").toString(),
                                QStringLiteral("abc"));
    }

    // The playlist destinations carry records that QML cannot write: each opens its page over the
    // tabs (never the "not built yet" answer), and the page's back button closes it.
    void playlistDestinationsOpenTheirPages() {
        NavigationService& nav = NavigationService::instance();
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(1100, 700);
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport Sorvane\nMainScreen { width: 1100; height: 700 }",
                          QUrl(QStringLiteral("qrc:/tests/Main.qml")));
        std::unique_ptr<QQuickItem> screen(qobject_cast<QQuickItem*>(component.create()));
        QVERIFY2(screen, qPrintable(component.errorString()));
        screen->setParentItem(view.contentItem());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy notBuilt(&nav, &NavigationService::notBuiltAnswered);
        // The host is looked up before anything is opened, so it has to exist from the start; the
        // same pointer serves the whole test.
        QQuickItem* pages = findItem(screen.get(), QStringLiteral("playlistPages"));
        QVERIFY(pages);

        SoundCloudPlaylist playlist;
        playlist.id = 5;
        playlist.title = QStringLiteral("Night drive");
        nav.openSoundCloudPlaylist(playlist);
        // Asks for the top page on every call, because it changes as pages are pushed and popped.
        // With no page or no title it returns an empty string, so the comparison fails with a
        // readable message and no null pointer is followed.
        auto shownTitle = [pages] {
            auto* top = pages->property("topPage").value<QQuickItem*>();
            QQuickItem* title = top ? findItem(top, QStringLiteral("playlistPageTitle")) : nullptr;
            return title ? title->property("text").toString() : QString();
        };
        QTRY_VERIFY(pages->isVisible());
        QCOMPARE(shownTitle(), QStringLiteral("Night drive"));

        ServicePlaylistRequest request;
        request.title = QStringLiteral("Mix");
        request.trackCount = 3;
        nav.openServicePlaylist(request);
        // The second playlist must go on top of the first, taking the depth from 1 to 2, and not
        // replace it.
        QTRY_COMPARE(pages->property("depth").toInt(), 2);
        QCOMPARE(shownTitle(), QStringLiteral("Mix"));
        QCOMPARE(notBuilt.count(), 0);

        // Searched from the top page and not from the host: two pages are stacked, and a search
        // from the host could find a button of the lower one first.
        QQuickItem* back = findItem(pages->property("topPage").value<QQuickItem*>(), QStringLiteral("playlistBackButton"));
        QVERIFY(back);
        QTest::qWait(300);  // the page slides in
        // The centre of the button in scene coordinates; a button 40 wide and 40 high gives its
        // local point (20, 20). It has to be mapped after the wait, or the click would aim at a
        // place the page was still sliding through.
        const QPoint at = back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint();
        QQuickItem* hit = view.contentItem();
        // Goes down from the window's content to the innermost item under the point. childAt()
        // expects coordinates of the item it is called on, hence the mapping at each step. The
        // result only feeds the debug print below.
        for (QQuickItem* next = hit; next; next = hit->childAt(hit->mapFromScene(at).x(), hit->mapFromScene(at).y())) hit = next;
        for (QQuickItem* c : hit->childItems()) qDebug() << "overlay child" << c << c->isVisible() << c->objectName();
        QTest::mouseMove(&view, at);
        // A real click through the window, not a call to the button's handler, so the test also
        // fails when something covers the button.
        QTest::mouseClick(&view, Qt::LeftButton, {}, at);
        // One step back must remove only the top page: the depth returns to 1 and the first
        // playlist's title shows again.
        QTRY_COMPARE(pages->property("depth").toInt(), 1);
        QCOMPARE(shownTitle(), QStringLiteral("Night drive"));
        // A tab change closes them.
        QMetaObject::invokeMethod(screen.get(), "setIndex", Q_ARG(QVariant, 0));
        // One page was still open at this point, so the host can only have hidden because of the
        // tab change.
        QTRY_VERIFY(!pages->isVisible());
    }
};

// Supplies main() with the application object that the windows and QML engines need. The moc
// include that follows is required because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestNavigationService)
#include "tst_navigation_service.moc"
