// The whole application as a new user meets it: the real entry in a fresh home under Xvfb, every
// outside host answered by one loopback fake (recorded answers), clicks and typing through the
// window. The steps run in order and share one application.
//
// Adding a step: write a private slot after the last one (steps run in declaration order), reach
// the screen the way a user does (m_app->click("objectName"), m_app->type(...)), and wait for what
// the user would see (m_app->waitFor("objectName"), QTRY_*). Give new controls an objectName; add
// what the screen needs from outside to OutsideWorld::answer().
#include "journey_harness.h"
#include "jam_room_server.h"
#include "../jam/jam_test_player.h"

#include "core/account/sorvane_account_service.h"
#include "core/jam/jam_service.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/player/audio_player_service.h"
#include "core/storage/favorite_artists_manager.h"
#include "core/player/equalizer_service.h"
#include "core/storage/offline_manager.h"
#include "core/appearance/shell_appearance.h"
#include "core/platform/settings_store.h"
#include "core/playlist_pages/playlist_page_logic.h"
#include "ui/screens/main_screen/main_screen_controller.h"
#include "ui/screens/playlist_screen/playlist_page_controller.h"
#include "ui/screens/search_screen/search_screen_controller.h"
#include "ui/shell/navigation_service.h"
#include "ui/shell/quick_file_picker.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/player_bar/player_bar_services.h"
#include "ui/widgets/shell_services.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using namespace sorvane;
using namespace sorvane::test;

// Qt Test runs the private slots below in declaration order, with initTestCase first and
// cleanupTestCase last; the plain methods above them are helpers and never run as steps. One
// application lives in m_app for the whole run, so each step inherits what the earlier ones left:
// the sign-ins made at the setup, the chosen search pill, the queue, the shown page and the routes
// added to the fake server. A step that depends on such state either sets it again itself, as
// playOwnQueue() and showSoundCloudResults() do, or relies on the step just before it.
class TestJourney : public QObject {
    Q_OBJECT

    std::unique_ptr<JourneyApp> m_app;

    // Looked up afresh on each call, and hidden items do not count, so this is null for as long as
    // the first-run setup is on show.
    QQuickItem* mainScreen() const { return m_app->find(QStringLiteral("mainScreen")); }
    // The steps read selected() from it as the shown page: 0 is home, 1 search, 2 library, 3 now
    // playing. It is null until the main screen shows, and the steps dereference the result
    // unchecked, so they may run only after firstRunSetupToMainScreen() has got there.
    MainScreenController* mainController() const {
        QQuickItem* screen = mainScreen();
        return screen ? screen->property("controller").value<MainScreenController*>() : nullptr;
    }
    // An absent snack bar and one without text both read as an empty string, so a polling check
    // can keep calling this before the message has appeared.
    QString snackText() const {
        QQuickItem* snack = m_app->find(QStringLiteral("shellSnackBar"));
        return snack ? snack->property("text").toString() : QString();
    }
    // Clicks a control of the profile editor after scrolling it into view, as a user would.
    bool clickInProfile(const QString& name) {
        // find() passes over hidden items but not over those scrolled out of view, so a control
        // below the fold of the editor is still found here and can then be brought up.
        QQuickItem* item = m_app->find(name);
        QQuickItem* scroller = m_app->find(QStringLiteral("profileScroller"));
        if (!item || !scroller) return false;
        // The position is taken against the scroller's content item, not the window, so it does
        // not depend on how far the page is scrolled already.
        const double y = item->mapToItem(scroller->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y();
        // Aims to leave 40 pixels above the control, held within the scrollable range. With
        // content 1000 high in a view of 600, a control at 900 asks for 860 and gets 400, the
        // furthest scroll, where it stands 500 down the view. One at 20 asks for -20 and gets 0,
        // as does any control when the content is shorter than the view.
        const double top = std::max(0.0, std::min(y - 40, scroller->property("contentHeight").toDouble() - scroller->height()));
        scroller->setProperty("contentY", top);
        // Gives the scene a moment to take the new scroll position; clickItem() works out the
        // click point from where the control stands then.
        QTest::qWait(50);
        m_app->clickItem(item);
        return true;
    }
    // For the form fields that wrap their text item and expose it as the property "input"; a bare
    // text item goes through search() or a local lambda instead. By default a check that fails in
    // here returns from this helper alone: the step is marked as failed, but its caller carries on
    // with the next line.
    void typeInto(const QString& field, const QString& text) {
        // A field that is hidden or not there gives a null input, which the check below reports
        // under the field's name.
        QQuickItem* input = m_app->find(field) ? m_app->find(field)->property("input").value<QQuickItem*>() : nullptr;
        QVERIFY2(input, qPrintable(field));
        m_app->clickItem(input);
        QTRY_VERIFY(input->hasActiveFocus());
        // Selecting all and deleting makes the typed text replace whatever the field held, such as
        // a present display name. Without it the exact comparison at the end would see old and new
        // text run together.
        QTest::keyClick(&m_app->view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&m_app->view, Qt::Key_Backspace);
        m_app->type(text);
        // Key events reach the item through the window, so the text is polled until it matches in
        // full; a key that got lost shows up here and not as an odd request later.
        QTRY_COMPARE(input->property("text").toString(), text);
    }
    // Signed in, the rail's avatar opens the community window; the editor opens from its profile.
    void openProfileEditor() {
        // Needs a signed-in user: signed out, the same avatar brings up the sign-in dialog and the
        // edit button never shows.
        QVERIFY(m_app->click(QStringLiteral("railAvatar")));
        QVERIFY(m_app->waitFor(QStringLiteral("myProfileEdit")));
        QTest::qWait(350);  // the page fades in
        QVERIFY(m_app->click(QStringLiteral("myProfileEdit")));
    }
    void closeCommunity() {
        // Time for a page that is still moving in or out to settle before the back button is
        // looked for.
        QTest::qWait(200);
        // The window may have closed already, in which case there is nothing to click and the wait
        // below passes at once. That lets a step call this without knowing which way the previous
        // action left things.
        if (m_app->find(QStringLiteral("communityBack"))) QVERIFY(m_app->click(QStringLiteral("communityBack")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("communityBack")));
        QTest::qWait(100);
    }
    // The recorded SoundCloud search's tracks, which the fake streams (a song's length of tone).
    static TrackList recordedSoundCloudTracks() {
        TrackList tracks;
        // Parsed from the same recording that the fake serves for /search/tracks, so these ids and
        // addresses are ones its media answers can play.
        const QJsonArray found = QJsonDocument::fromJson(readRealFixture(QStringLiteral("soundcloud/search_tracks.json")))
                                     .object()
                                     .value(QStringLiteral("collection"))
                                     .toArray();
        // Entries that do not parse as a track are passed over and the rest keep their order, so
        // an index into the result counts usable tracks and not rows of the recording.
        for (const QJsonValue& item : found)
            if (const auto track = SoundCloudTrack::fromJson(item.toObject())) tracks.append(Track::fromSoundCloud(*track));
        return tracks;
    }
    // A queue of the step's own, its track at `index` sounding: a step that needs a playing track
    // does not take what the earlier steps left (a track the fake cannot stream, a paused one).
    // An empty track when it does not start.
    Track playOwnQueue(int index) {
        AudioPlayerService* player = PlayerBarServices::instance().player();
        const TrackList tracks = recordedSoundCloudTracks();
        // An index past the end gives the same empty track as a playback that never starts, so a
        // caller has one thing to check: whether the id is empty.
        if (!player || index >= tracks.size()) return {};
        PlayOptions options;
        // The whole list becomes the queue, not just the one track, which is what gives a step
        // like the queue sheet's some rows to drag and remove.
        options.queue = tracks;
        options.index = index;
        // The call returns before the track sounds; nothing waits on its result here, and the poll
        // below decides whether it started.
        player->playTrack(tracks[index], options);
        // Playing alone would not do, since the track an earlier step left may still sound while
        // the new one loads. Only the wanted id together with the playing state counts.
        const bool sounding = QTest::qWaitFor(
            [&] { return player->isPlaying() && player->currentTrack() && player->currentTrack()->id == tracks[index].id; }, 15000);
        return sounding ? tracks[index] : Track{};
    }
    void search(const QString& query) {
        QQuickItem* field = m_app->find(QStringLiteral("searchField"));
        QVERIFY(field);
        // Emptied directly and not by keys, so the text typed next is the whole query whatever an
        // earlier step left in the field.
        field->setProperty("text", QString());
        m_app->clickItem(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // No Enter follows: the search page starts its search from the typing itself, and callers
        // wait for the results or for the request to arrive.
        m_app->type(query);
        QTRY_COMPARE(field->property("text").toString(), query);
    }

    // The search tab with SoundCloud's own results for `query`, settled (an earlier step may have
    // left another pill chosen, or results still arriving).
    void showSoundCloudResults(const QString& query) {
        QVERIFY(m_app->click(QStringLiteral("railItem1")));
        QTRY_COMPARE(mainController()->selected(), 1);
        QQuickItem* screen = m_app->find(QStringLiteral("searchScreen"));
        QVERIFY(screen);
        auto* controller = screen->property("controller").value<SearchScreenController*>();
        // The pills are picked by position throughout these steps: 0 is every source at once, 2
        // SoundCloud, 3 Yandex, 4 Spotify. A pill that is already chosen is left alone.
        if (controller->selectedIndex() != 2) {
            QVariant soundCloud;
            // tabAt is a function of the QML item, called by name; such functions take and return
            // QVariant, so both the index and the resulting item travel in one.
            QMetaObject::invokeMethod(m_app->find(QStringLiteral("sourcePillBar")), "tabAt", Q_RETURN_ARG(QVariant, soundCloud),
                                      Q_ARG(QVariant, 2));
            QVERIFY(soundCloud.value<QQuickItem*>());
            m_app->clickItem(soundCloud.value<QQuickItem*>());
            QTRY_COMPARE(controller->selectedIndex(), 2);
        }
        // Earlier steps have sent this same request, so the number seen so far is noted and the
        // wait below asks for one more. With 5 on record, the sixth is the one that belongs to
        // this query.
        const int before = m_app->world.requestsStartingWith(QStringLiteral("/search/tracks"));
        search(query);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->world.requestsStartingWith(QStringLiteral("/search/tracks")) > before, 15000);
        // Checked only after the new request has gone out. The old results would satisfy this
        // condition at once, before the page had begun the new search, and the caller would then
        // act on cards about to be replaced.
        QTRY_VERIFY_WITH_TIMEOUT(!controller->isSearching() && controller->resultState() == QLatin1String("results"), 15000);
        QVERIFY(m_app->waitFor(QStringLiteral("tracksSection"), 15000));
    }

private Q_SLOTS:
    void initTestCase() {
        // A skip in initTestCase skips every step of the run, so a checkout without the recordings
        // reports a skip and not a row of failures. m_app is still empty then, which
        // cleanupTestCase copes with.
        if (readRealFixture(QStringLiteral("soundcloud/search_tracks.json")).isEmpty())
            QSKIP("the recorded SoundCloud answers are absent");
        // The steps compare the Russian texts of the screens, so the language is fixed before the
        // application is built and does not follow the machine's locale. start() writes the same
        // choice into the settings file.
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        m_app = std::make_unique<JourneyApp>();
        // OutsideWorld's constructor returns quietly when its server cannot listen, so this is
        // where that comes to light. start() hands the same address to the services and the same
        // port to the rewriting of outside hosts.
        QVERIFY(m_app->world.server.port() != 0);
        // Written before the application starts, so the folder is there to be chosen at the setup;
        // its three songs are the 3 that the count line is checked for later.
        m_app->makeMusicFolder(3);
        QVERIFY(m_app->start());
    }
    // Ends the run while the application object is still alive. JourneyApp's destructor drops the
    // host rewriting and the scripted browser; its members then go in reverse order, the window
    // ahead of the server and the temporary home it used.
    void cleanupTestCase() { m_app.reset(); }

    // The first-run setup to the main screen: a sign-in card answers, the music folder comes in
    // through the application's own folder dialog (no desktop portal here).
    void firstRunSetupToMainScreen() {
        QVERIFY(m_app->waitFor(QStringLiteral("onboardingScreen"), 15000));
        // Kept for the whole setup, as one screen carries all of its steps; it is not touched
        // again after the launch button.
        QQuickItem* setup = m_app->find(QStringLiteral("onboardingScreen"));
        // Read anew at each poll, since the number changes as the setup moves on.
        auto step = [setup] { return setup->property("currentStep").toInt(); };
        // "Continue" once the step has slid in, as a user waits for it.
        auto next = [&](int to) {
            // The button belongs to a screen that is still sliding, so the press waits; then the
            // step number is polled, because the change follows the click and does not come with
            // it. A check that fails inside this lambda returns from the lambda alone.
            QTest::qWait(600);
            QVERIFY(m_app->click(QStringLiteral("continueButton")));
            QTRY_COMPARE(step(), to);
        };
        // The setup is walked by the number each press should lead to, 1 to 5; the launch button
        // on step 5 then ends it.
        next(1);
        QVERIFY(m_app->waitFor(QStringLiteral("fontChip_inter")));
        next(2);

        // YouTube Music signs in with Google through the browser, which approves at once; the card
        // names the channel.
        QVERIFY(m_app->waitFor(QStringLiteral("serviceButton0")));
        QTest::qWait(400);  // the step slides in
        QVERIFY(m_app->click(QStringLiteral("serviceButton0")));
        // modelData comes back as a copy of the card's map, so every look has to fetch it again to
        // see the sign-in move on. The card must be on show, as the lookup is not checked.
        auto youTubeCard = [this] { return m_app->find(QStringLiteral("serviceCard0"))->property("modelData").toMap(); };
        QTRY_VERIFY_WITH_TIMEOUT(youTubeCard().value(QStringLiteral("signedIn")).toBool(), 15000);
        // Signed in and still busy is a possible state, and the account line is compared just once
        // below, so the card has to be done with its work first.
        QTRY_VERIFY_WITH_TIMEOUT(!youTubeCard().value(QStringLiteral("busy")).toBool(), 15000);
        // The name comes from the fake's channel list, which answers to the access token alone, so
        // this text also shows that the code was exchanged and the token sent.
        QCOMPARE(youTubeCard().value(QStringLiteral("accountLine")).toString(), QStringLiteral("Journey Channel"));
        // Both sign-ins use this one browser. Left standing from Google's, the flag would let the
        // wait for Spotify's below pass before its page had even been opened.
        m_app->browser->done = false;
        QTest::qWait(400);  // the cards settle in their signed-in look

        // Spotify signs in through the browser: it approves and comes back to the app's receiver.
        QVERIFY(m_app->click(QStringLiteral("serviceButton1")));
        // Set once the browser has reached the end of its redirects: the fake's /authorize sends
        // it to the redirect address the app gave, with a code and the state it was passed.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->browser->done, 15000);
        // The last page is the app's own receiver answering the redirect, so 200 means the app
        // took the code in.
        QCOMPARE(m_app->browser->finalPage.status, 200);
        auto spotifyCard = [this] { return m_app->find(QStringLiteral("serviceCard1"))->property("modelData").toMap(); };
        // Turns true later than the browser finishes: the app still has to trade the code for a
        // token and fetch the profile from the fake.
        QTRY_VERIFY_WITH_TIMEOUT(spotifyCard().value(QStringLiteral("signedIn")).toBool(), 15000);
        QCOMPARE(spotifyCard().value(QStringLiteral("accountLine")).toString(), QStringLiteral("JM Wizzler"));

        // Only now, with both accounts signed in, does the setup move on; later steps count on
        // these sign-ins for Spotify's search and playlists and for the YouTube playlists.
        next(3);
        QVERIFY(m_app->waitFor(QStringLiteral("addFolderButton")));
        QTest::qWait(400);
        QVERIFY(m_app->click(QStringLiteral("addFolderButton")));
        // False if no dialog came or if it was some other kind, so this also checks that the
        // button asks for a folder and not for a file.
        QVERIFY(m_app->chooseInFolderDialog(m_app->musicFolder));
        // The import runs on after the dialog closes and the line may not be there yet, so each
        // poll looks it up and then reads it. The 3 is the number of songs initTestCase() wrote.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->find(QStringLiteral("libraryCountLine")) &&
                                     m_app->find(QStringLiteral("libraryCountLine"))->property("text").toString().contains(QLatin1Char('3')),
                                 15000);

        // These two steps are passed with what they offer by default.
        next(4);
        next(5);
        QVERIFY(m_app->waitFor(QStringLiteral("launchButton")));
        QTest::qWait(400);
        QVERIFY(m_app->click(QStringLiteral("launchButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("mainScreen"), 15000));
        // The screen being visible is one thing; this is the shell's own record that it has left
        // the setup for good and shows the main view.
        QCOMPARE(m_app->root()->property("homeView").toString(), QStringLiteral("main"));
        // Every request a view can make has its answer in the main screen.
        QCOMPARE(NavigationService::instance().unansweredDestinations(), QStringList());
    }

    // Search, then a single source through its pill.
    void searchAndPickASourcePill() {
        QVERIFY(m_app->click(QStringLiteral("railItem1")));
        QTRY_COMPARE(mainController()->selected(), 1);
        QVERIFY(m_app->waitFor(QStringLiteral("searchField")));
        search(QStringLiteral("lofi"));
        QVERIFY(m_app->waitFor(QStringLiteral("tracksSection"), 15000));
        // Results on show could come from elsewhere, so the fake's log is asked whether
        // SoundCloud's search was really called.
        QVERIFY(m_app->world.requestsStartingWith(QStringLiteral("/search/tracks")) >= 1);

        QQuickItem* pills = m_app->find(QStringLiteral("sourcePillBar"));
        QVERIFY(pills);
        // A bar squeezed to almost nothing would still be found by name, and its pills with it;
        // the width shows that the layout gave it room. The measured width goes into the failure
        // text.
        QVERIFY2(pills->width() > 200, qPrintable(QString::number(pills->width())));
        QVariant soundCloud;
        QMetaObject::invokeMethod(pills, "tabAt", Q_RETURN_ARG(QVariant, soundCloud), Q_ARG(QVariant, 2));
        QVERIFY(soundCloud.value<QQuickItem*>());
        // Picking a pill has to search again for that source and not just filter what is on show,
        // which one more request than before proves.
        const int before = m_app->world.requestsStartingWith(QStringLiteral("/search/tracks"));
        m_app->clickItem(soundCloud.value<QQuickItem*>());
        QQuickItem* screen = m_app->find(QStringLiteral("searchScreen"));
        auto* search = screen->property("controller").value<SearchScreenController*>();
        QTRY_COMPARE(search->selectedIndex(), 2);
        QTRY_VERIFY(m_app->world.requestsStartingWith(QStringLiteral("/search/tracks")) > before);
        QVERIFY(m_app->waitFor(QStringLiteral("tracksSection"), 15000));
    }

    // Every source down: the card names each one's reason instead of suggesting a typo.
    void everySourceFailedShowsTheDiagnostics() {
        QQuickItem* screen = m_app->find(QStringLiteral("searchScreen"));
        QVERIFY(screen);
        // This local name hides the helper of the same name, which is why the calls below are
        // written as this->search().
        auto* search = screen->property("controller").value<SearchScreenController*>();
        QVariant all;
        QMetaObject::invokeMethod(m_app->find(QStringLiteral("sourcePillBar")), "tabAt", Q_RETURN_ARG(QVariant, all),
                                  Q_ARG(QVariant, 0));
        m_app->clickItem(all.value<QQuickItem*>());
        QTRY_COMPARE(search->selectedIndex(), 0);
        // The fake answers 503 to anything with this word in its q parameter, whatever the path.
        // Services that send their query in another way find no answer for it there and get 404,
        // so no source has a hit.
        this->search(QStringLiteral("offline"));
        // Failure has no state of its own here: the page counts as empty, and the list of reasons
        // is what sets it apart from a search that found nothing.
        QTRY_COMPARE_WITH_TIMEOUT(search->resultState(), QStringLiteral("empty"), 20000);
        QVERIFY(m_app->waitFor(QStringLiteral("errorList")));
        QVERIFY(!search->sourceErrors().isEmpty());
        // SoundCloud's reason (Spotify, signed in at the setup, fails here too, with its own). Another
        // source's empty answer may show the card before SoundCloud's failure is in.
        const auto soundCloudReason = [search] {
            // Each row is a map with the source's label and its message. While SoundCloud has no
            // row yet the result is an empty string, so the poll below simply goes on.
            for (const QVariant& row : search->sourceErrors())
                if (row.toMap().value(QStringLiteral("label")).toString().contains(QLatin1String("SoundCloud")))
                    return row.toMap().value(QStringLiteral("message")).toString();
            return QString();
        };
        // The wording for a 5xx answer, which the fake's 503 is. Another status, such as a 404,
        // should not read like this, so the text pins the way a status becomes a reason.
        QTRY_COMPARE_WITH_TIMEOUT(soundCloudReason(), QStringLiteral("Ошибка на стороне сервиса (сбой сервера)"), 15000);
        QVERIFY(m_app->find(QStringLiteral("adviceIcon")));
        search->retry();  // leaves the card for the next steps' search
        // The next step clicks a track card without searching first, so this one has to end with
        // hits on show under the pill for every source.
        this->search(QStringLiteral("lofi"));
        QVERIFY(m_app->waitFor(QStringLiteral("tracksSection"), 15000));
    }

    // A hit plays; the bar appears and its expand button opens the now-playing page.
    void playAHitAndExpand() {
        QVERIFY(m_app->waitFor(QStringLiteral("trackCardArea")));
        QVERIFY(m_app->click(QStringLiteral("trackCardArea")));
        AudioPlayerService* player = PlayerBarServices::instance().player();
        QVERIFY(player);
        // The player names its track before any sound has arrived, so this says that the click was
        // taken, not yet that the track streams.
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTrack().has_value(), 10000);
        QVERIFY(m_app->waitFor(QStringLiteral("expandButton"), 10000));
        // The sound is reached in two hops: a media request is answered with the address of
        // /audio.wav, and then that is fetched. Seeing the second means the first was asked,
        // answered and understood.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->world.requestsStartingWith(QStringLiteral("/audio.wav")) >= 1, 15000);
        QVERIFY(m_app->click(QStringLiteral("expandButton")));
        QTRY_COMPARE(mainController()->selected(), 3);
        // Back to the search page; a tap on the bar opens the player too.
        QVERIFY(m_app->click(QStringLiteral("railItem1")));
        QTRY_COMPARE(mainController()->selected(), 1);
        QVERIFY(m_app->waitFor(QStringLiteral("titleBlock")));
        QVERIFY(m_app->click(QStringLiteral("titleBlock")));
        QTRY_COMPARE(mainController()->selected(), 3);
        // Leaves the search page on top, where the following steps expect to find the rail with
        // nothing over it.
        QVERIFY(m_app->click(QStringLiteral("railItem1")));
        QTRY_COMPARE(mainController()->selected(), 1);
    }

    // The product's account from the rail's avatar: a new account, signing out and in again, the
    // profile saved on the web service, then signing out.
    void accountFromTheRail() {
        // Routes set on the server answer for their own method and path; what has no route goes to
        // OutsideWorld::answer(). That is how this step adds the product's web service to a world
        // that knew only the other services.
        LoopbackHttpServer& server = m_app->world.server;
        // The routes outlive this step: they share the user record they answer with.
        auto user = std::make_shared<QJsonObject>(QJsonObject{{"id", "u-journey"}, {"username", "journey_user"},
                                                              {"displayName", "journey_user"}, {"avatarUrl", QJsonValue()},
                                                              {"bio", ""}, {"createdAt", "2026-12-27T10:00:00Z"}});
        // The record is read when a request is answered, not when the route is set up, so an
        // answer given after the profile or the avatar has changed carries the new values.
        auto signedIn = [user](int status) {
            return FakeResponse::json(
                QJsonDocument(QJsonObject{{"success", true}, {"token", "journey-token"}, {"user", *user}}).toJson(), status);
        };
        server.route("POST", "/api/v1/auth/register", [signedIn](const RecordedRequest&) { return signedIn(201); });
        server.route("POST", "/api/v1/auth/login", [signedIn](const RecordedRequest&) { return signedIn(200); });
        server.route("POST", "/api/v1/auth/logout", FakeResponse::json("{\"success\":true}"));
        server.route("PUT", "/api/v1/auth/profile", [user](const RecordedRequest& request) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            // Each of the three fields is taken from the request as it stands. Inserting an
            // undefined value into a QJsonObject removes the key, so a field that the editor left
            // out would vanish from the record and from the answer.
            for (const char* key : {"displayName", "username", "bio"}) user->insert(key, body.value(key));
            return FakeResponse::json(QJsonDocument(QJsonObject{{"success", true}, {"user", *user}}).toJson());
        });
        SorvaneAccountService& account = SorvaneAccountService::instance();
        // What the rail shows and not what the account service holds; the two are compared
        // separately, since the rail follows the service a little later. Signed out, it is an
        // empty string.
        auto railUser = [] { return ShellServices::instance().currentUser().value(QStringLiteral("username")).toString(); };

        // Register.
        QVERIFY(m_app->click(QStringLiteral("railAvatar")));
        // With nobody signed in, the avatar opens the sign-in dialog; the register fields come up
        // once its tab has been chosen.
        QVERIFY(m_app->waitFor(QStringLiteral("authSubmit")));
        QTest::qWait(300);  // the dialog grows in
        QVERIFY(m_app->click(QStringLiteral("tabRegister")));
        QVERIFY(m_app->waitFor(QStringLiteral("regUsername")));
        typeInto(QStringLiteral("regUsername"), QStringLiteral("journey_user"));
        typeInto(QStringLiteral("regPassword"), QStringLiteral("secret42"));
        QVERIFY(m_app->click(QStringLiteral("authSubmit")));
        // In the order in which it spreads: the service takes the token, the dialog closes itself,
        // and the rail picks up the name.
        QTRY_VERIFY_WITH_TIMEOUT(account.isAuthenticated(), 10000);
        QTRY_VERIFY(!m_app->find(QStringLiteral("authSubmit")));
        QTRY_COMPARE(railUser(), QStringLiteral("journey_user"));
        const RecordedRequest registration = server.requestsTo(QStringLiteral("/api/v1/auth/register")).first();
        // Only the prefix is compared; the rest of the value is not this step's concern.
        QVERIFY(registration.header("X-Device-HWID").startsWith("hwid_"));
        QCOMPARE(QJsonDocument::fromJson(registration.body).object().value("password").toString(), QStringLiteral("secret42"));

        // Sign out from the profile, then log in again.
        openProfileEditor();
        QVERIFY(m_app->waitFor(QStringLiteral("signOut")));
        QTest::qWait(300);
        QVERIFY(clickInProfile(QStringLiteral("signOut")));
        QTRY_VERIFY(!account.isAuthenticated());
        // The rail must forget the name as well, or the next click on the avatar would seem to
        // lead to a profile.
        QTRY_COMPARE(railUser(), QString());
        QTRY_VERIFY(!m_app->find(QStringLiteral("signOut")));
        closeCommunity();
        // Signed out again, so the avatar brings the dialog back, this time used on the login
        // fields it opens with.
        QVERIFY(m_app->click(QStringLiteral("railAvatar")));
        QVERIFY(m_app->waitFor(QStringLiteral("loginName")));
        QTest::qWait(300);
        typeInto(QStringLiteral("loginName"), QStringLiteral("journey_user"));
        typeInto(QStringLiteral("loginPassword"), QStringLiteral("secret42"));
        QTest::keyClick(&m_app->view, Qt::Key_Return);  // Enter submits
        QTRY_VERIFY_WITH_TIMEOUT(account.isAuthenticated(), 10000);
        // Exactly one: Enter must not submit the form from both the field and the dialog.
        QCOMPARE(server.requestsTo(QStringLiteral("/api/v1/auth/login")).size(), 1);

        // Edit the profile.
        QTRY_VERIFY(!m_app->find(QStringLiteral("authSubmit")));
        QTest::qWait(200);
        openProfileEditor();
        QVERIFY(m_app->waitFor(QStringLiteral("displayNameField")));
        QTest::qWait(300);
        // Cyrillic on purpose: it goes through the branch of type() that sends each letter as a
        // key with its text, and then through the request body and the fake's record.
        typeInto(QStringLiteral("displayNameField"), QStringLiteral("Путник Журни"));
        QVERIFY(clickInProfile(QStringLiteral("profileSave")));
        // The service takes the name from the server's reply to the save, so this waits for the
        // round trip and not for the field.
        QTRY_COMPARE_WITH_TIMEOUT(account.currentUser()->displayName, QStringLiteral("Путник Журни"), 10000);
        QTRY_VERIFY(!m_app->find(QStringLiteral("profileSave")));
        closeCommunity();
        QTRY_COMPARE(ShellServices::instance().currentUser().value(QStringLiteral("displayName")).toString(),
                     QStringLiteral("Путник Журни"));

        // Upload an avatar: a picture chosen through the application's own file dialog (no portal
        // here), framed, sent to the server, and shown on the rail.
        QImage picture(400, 300, QImage::Format_RGB32);
        // One flat colour, wider than it is high, so the framing dialog has something to cut and
        // the result looks the same wherever the frame is put.
        picture.fill(QColor(0xE0, 0x40, 0x70));
        const QString picturePath = m_app->home.file(QStringLiteral("Pictures/me.png"));
        QDir().mkpath(QFileInfo(picturePath).path());
        QVERIFY(picture.save(picturePath, "PNG"));
        // The picture the server will hand back under the new address. It is made here and not
        // taken from the upload, so what the rail loads does not hang on how the app encoded its
        // own copy.
        QByteArray shown;
        {
            QImage framed(580, 580, QImage::Format_ARGB32);
            framed.fill(QColor(0xE0, 0x40, 0x70));
            // The buffer writes into the byte array declared outside; the braces end its life, and
            // with it the writing, before the bytes are given to a route.
            QBuffer buffer(&shown);
            buffer.open(QIODevice::WriteOnly);
            framed.save(&buffer, "PNG");
        }
        // The record gets a path without a host, as the service would send it. The account keeps
        // it in that form, which is compared below, and the rail must complete it with the
        // service's host to load the picture.
        server.route("POST", "/api/v1/auth/avatar", [user](const RecordedRequest&) {
            user->insert("avatarUrl", "/uploads/journey-avatar.png");
            return FakeResponse::json(QJsonDocument(QJsonObject{{"success", true}, {"user", *user}}).toJson());
        });
        FakeResponse avatarFile = FakeResponse::text(shown, "image/png");
        server.route("GET", "/uploads/journey-avatar.png", avatarFile);
        openProfileEditor();
        QVERIFY(m_app->waitFor(QStringLiteral("avatarCircle")));
        QTest::qWait(300);
        QVERIFY(clickInProfile(QStringLiteral("avatarCircle")));
        QTRY_VERIFY_WITH_TIMEOUT(QuickDialogFilePicker::openDialog() != nullptr, 8000);
        QObject* fileDialog = QuickDialogFilePicker::openDialog();
        QCOMPARE(fileDialog->objectName(), QStringLiteral("fallbackFileDialog"));
        // The folder goes in ahead of the file that lies in it, the way a user gets there, and the
        // pause below lets the dialog take both in before it is accepted.
        fileDialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(picturePath).path()));
        fileDialog->setProperty("selectedFile", QUrl::fromLocalFile(picturePath));
        QTest::qWait(200);
        // The dialog is held as a plain QObject, so accept is called by name.
        QMetaObject::invokeMethod(fileDialog, "accept");
        QVERIFY(m_app->waitFor(QStringLiteral("cropDone"), 8000));
        QTest::qWait(400);  // the framing dialog grows in
        QVERIFY(m_app->click(QStringLiteral("cropDone")));
        // Waits for the first upload and fails if a second has gone out with it: one click on the
        // button must send the picture once.
        QTRY_COMPARE_WITH_TIMEOUT(server.requestsTo(QStringLiteral("/api/v1/auth/avatar")).size(), 1, 10000);
        const RecordedRequest upload = server.requestsTo(QStringLiteral("/api/v1/auth/avatar")).first();
        QCOMPARE(upload.header("Authorization"), QByteArray("Bearer journey-token"));
        QVERIFY(upload.body.contains("name=\"avatar\""));
        // The signature at the head of any PNG, so the framed picture and not some other form was
        // sent. The escape in the literal ends at the P, which is no hex digit.
        QVERIFY(upload.body.contains("\x89PNG"));
        QTRY_COMPARE_WITH_TIMEOUT(account.currentUser()->rawAvatarUrl, QStringLiteral("/uploads/journey-avatar.png"), 10000);
        // Saving the text fields closed the editor by itself; an upload leaves it open, so here it
        // is closed with its own button.
        QVERIFY(m_app->waitFor(QStringLiteral("profileClose")));
        QVERIFY(m_app->click(QStringLiteral("profileClose")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("profileClose")));
        closeCommunity();
        // The rail's circle shows the picture once it has loaded (until then, the initial).
        const auto railPicture = [this]() -> QQuickItem* {
            // Found by class, as the image inside the avatar is not looked up by an objectName.
            // QML adds a suffix of its own to the class names of its types, hence contains and not
            // equality. findChildren also returns hidden items, which find() would skip, so the
            // image is found while the initial still covers for it.
            QQuickItem* avatar = m_app->find(QStringLiteral("railAvatar"));
            const QList<QQuickItem*> items = avatar ? avatar->findChildren<QQuickItem*>() : QList<QQuickItem*>{};
            for (QQuickItem* item : items)
                if (QByteArray(item->metaObject()->className()).contains("NetworkImageView")) return item;
            return nullptr;
        };
        QVERIFY(railPicture());
        // The image is there from the start; becoming visible is the sign that the picture has
        // been loaded.
        QTRY_VERIFY_WITH_TIMEOUT(railPicture()->isVisible(), 10000);
        QVERIFY(!server.requestsTo(QStringLiteral("/uploads/journey-avatar.png")).isEmpty());
        // The framed export was this computer's own copy: it is gone once sent.
        QTRY_COMPARE(QDir(QDir::tempPath()).entryList({QStringLiteral("avatar_framed_*")}, QDir::Files), QStringList());

        // Sign out again from the profile.
        openProfileEditor();
        QVERIFY(m_app->waitFor(QStringLiteral("signOut")));
        QTest::qWait(300);
        QVERIFY(clickInProfile(QStringLiteral("signOut")));
        QTRY_VERIFY(!account.isAuthenticated());
        // One from each of the two sign-outs in this step.
        QCOMPARE(server.requestsTo(QStringLiteral("/api/v1/auth/logout")).size(), 2);
        // The request has to leave with the token, so the service must send it before it forgets
        // whom it was signed in as.
        QCOMPARE(server.requestsTo(QStringLiteral("/api/v1/auth/logout")).last().header("Authorization"),
                 QByteArray("Bearer journey-token"));
        QTRY_COMPARE(railUser(), QString());
        QTRY_VERIFY(!m_app->find(QStringLiteral("signOut")));
        closeCommunity();
    }

    // Signed in at the setup, a search on the Spotify pill shows Spotify's hits, sent with the token.
    void spotifySearchShowsResults() {
        QVERIFY(m_app->click(QStringLiteral("railItem1")));
        QTRY_COMPARE(mainController()->selected(), 1);
        QQuickItem* screen = m_app->find(QStringLiteral("searchScreen"));
        QVERIFY(screen);
        auto* search = screen->property("controller").value<SearchScreenController*>();
        QVariant spotify;
        QMetaObject::invokeMethod(m_app->find(QStringLiteral("sourcePillBar")), "tabAt", Q_RETURN_ARG(QVariant, spotify),
                                  Q_ARG(QVariant, 4));
        QVERIFY(spotify.value<QQuickItem*>());
        m_app->clickItem(spotify.value<QQuickItem*>());
        QTRY_COMPARE(search->selectedIndex(), 4);
        // The single query for which the fake's Spotify has hits; any other gets an empty list,
        // which keeps the searches of the other steps free of Spotify's tracks.
        this->search(QStringLiteral("muse"));
        // First the request, then the state: the state could still be the one the previous search
        // ended in.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->world.requestsStartingWith(QStringLiteral("/v1/search")) >= 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(search->resultState(), QStringLiteral("results"), 15000);
        QVERIFY(m_app->waitFor(QStringLiteral("tracksSection"), 15000));
        // Taken from the same recording the fake used to answer the sign-in, so the expected token
        // stays right if the recording is replaced.
        const QByteArray token = QJsonDocument::fromJson(readRealFixture(QStringLiteral("spotify/token_authorization_code.json")))
                                     .object()
                                     .value(QStringLiteral("access_token"))
                                     .toString()
                                     .toUtf8();
        // One request with the token is enough; the log holds every search since the start of the
        // run.
        bool bearer = false;
        for (const RecordedRequest& request : m_app->world.server.requests())
            if (request.path == QLatin1String("/v1/search"))
                bearer = bearer || request.header("authorization") == "Bearer " + token;
        QVERIFY2(bearer, "the search carries the signed-in user's token");
    }

    // The home page shows the sections built from the recorded chart (a new user's starter), and
    // My Wave starts and stops from its banner.
    void homeSectionsAndMyWave() {
        QVERIFY(m_app->click(QStringLiteral("railItem0")));
        QTRY_COMPARE(mainController()->selected(), 0);
        QVERIFY(m_app->waitFor(QStringLiteral("homeScreen")));
        // The sections are put together from the chart after the page opens, hence the generous
        // time.
        QVERIFY(m_app->waitFor(QStringLiteral("homeSection"), 20000));
        QVERIFY(m_app->world.requestsStartingWith(QStringLiteral("/charts")) >= 1);
        QVERIFY(m_app->find(QStringLiteral("sectionTitle"))->property("text").toString().size() > 0);
        QVERIFY(m_app->find(QStringLiteral("trackCard")));

        AudioPlayerService* player = PlayerBarServices::instance().player();
        QVERIFY(player && !player->isWaveMode());
        // The banner's text changes with the wave, so it is read again for every comparison. The
        // home page must be on top, as the lookup is not checked.
        auto title = [this] { return m_app->find(QStringLiteral("waveTitle"))->property("text").toString(); };
        QCOMPARE(title(), QStringLiteral("Моя волна (Яндекс Музыка)"));
        QVERIFY(m_app->click(QStringLiteral("waveBannerArea")));
        // The mode and the title are what this step looks at, not the sound: nobody is signed in
        // to Yandex yet, and the fake's station answers to a token alone.
        // yandexSearchAndWaveUseTheAccount() covers the signed-in case.
        QTRY_VERIFY_WITH_TIMEOUT(player->isWaveMode(), 10000);
        QTRY_COMPARE(title(), QStringLiteral("Моя волна (Яндекс) играет"));
        // The same area starts and stops the wave, so a step has to know which of the two its
        // click will do.
        QVERIFY(m_app->click(QStringLiteral("waveBannerArea")));
        QTRY_VERIFY(!player->isWaveMode());
        QTRY_COMPARE(title(), QStringLiteral("Моя волна (Яндекс Музыка)"));
    }

    // The playing track is found on YouTube Music from the bar's switch button and played from there.
    void switchAPlayingTracksPlatform() {
        // Until now the fake had no answer for this search, so the earlier steps got their hits
        // from elsewhere. The flag is never set back: YouTube Music also has hits in every step
        // after this one.
        m_app->world.youTubeMusicSearch = true;
        AudioPlayerService* player = PlayerBarServices::instance().player();
        QVERIFY(!playOwnQueue(0).id.isEmpty());
        QVERIFY(m_app->click(QStringLiteral("switchPlatformButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("platformSwitcherContent")));
        // The dialog shows at once, but its switch button comes only with a match, after the
        // search on the other service has been answered.
        QVERIFY(m_app->waitFor(QStringLiteral("switchButton"), 15000));
        QVERIFY(m_app->world.requestsStartingWith(QStringLiteral("/youtubei/v1/search")) >= 1);
        QTest::qWait(300);  // the dialog grows in
        QVERIFY(m_app->click(QStringLiteral("switchButton")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("platformSwitcherContent")));
        // The source of the playing track is compared, not whether it sounds: the switch is done
        // once the player holds the YouTube track.
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTrack() && player->currentTrack()->source == TrackSource::youtube, 10000);
        QTRY_COMPARE(snackText(), QStringLiteral("Воспроизведение переключено на YouTube Music"));
    }

    // Yandex Music from the library's sign-in pill: the method chooser, the device code, which the
    // user confirms elsewhere (the fake confirms it at its second poll), and the greeting.
    void yandexSignInByDeviceCode() {
        QVERIFY(m_app->click(QStringLiteral("railItem2")));
        QTRY_COMPARE(mainController()->selected(), 2);
        QQuickItem* library = m_app->find(QStringLiteral("libraryScreen"));
        QVERIFY(library);
        // Tab 1 holds the playlists. It is set on the controller here, and by a click on the tab
        // in the library steps; the controller is reached as a plain QObject through its
        // properties.
        library->property("controller").value<QObject*>()->setProperty("selectedTab", 1);
        QVERIFY(m_app->waitFor(QStringLiteral("yandexSignInPill")));
        QTest::qWait(300);
        QVERIFY(m_app->click(QStringLiteral("yandexSignInPill")));
        QVERIFY(m_app->waitFor(QStringLiteral("method_device")));
        QTest::qWait(300);  // the chooser grows in
        QVERIFY(m_app->click(QStringLiteral("method_device")));
        // The code comes with the answer to the device request, so the label may be absent or
        // still without it; both are covered by looking it up and reading it in one polled
        // condition.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->find(QStringLiteral("deviceUserCode")) &&
                                     m_app->find(QStringLiteral("deviceUserCode"))->property("text").toString() == QLatin1String("JRNY2468"),
                                 10000);
        // The fake turns the first poll away as pending and hands out the token at the second,
        // with a second asked for between them. The account request follows, and the toast greets
        // by the name in its answer, so this one text closes the whole chain.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->find(QStringLiteral("accountToast")) &&
                                     m_app->find(QStringLiteral("accountToast"))->property("text").toString() ==
                                         QStringLiteral("Добро пожаловать в Яндекс Музыку, Путник!"),
                                 20000);
        // Fewer would mean that the app took a pending answer for a confirmation.
        QVERIFY(m_app->world.yandexPolls >= 2);
        QTRY_VERIFY(!m_app->find(QStringLiteral("yandexSignInPill")) || !m_app->find(QStringLiteral("yandexSignInPill"))->isVisible());
    }

    // Signed in, the Yandex pill's search and My Wave on the Yandex engine go out with the account's token.
    void yandexSearchAndWaveUseTheAccount() {
        const QByteArray bearer = "OAuth " + OutsideWorld::yandexToken();
        auto sentWithToken = [this, &bearer](const QString& prefix) {
            // Any request under the prefix with the account's token counts, and requests without
            // it do not stand in the way, such as those sent before the sign-in.
            for (const RecordedRequest& request : m_app->world.server.requests())
                if (request.path.startsWith(prefix) && request.header("authorization") == bearer) return true;
            return false;
        };
        QVERIFY(m_app->click(QStringLiteral("railItem1")));
        QTRY_COMPARE(mainController()->selected(), 1);
        auto* search = m_app->find(QStringLiteral("searchScreen"))->property("controller").value<SearchScreenController*>();
        QVariant yandex;
        QMetaObject::invokeMethod(m_app->find(QStringLiteral("sourcePillBar")), "tabAt", Q_RETURN_ARG(QVariant, yandex), Q_ARG(QVariant, 3));
        QVERIFY(yandex.value<QQuickItem*>());
        m_app->clickItem(yandex.value<QQuickItem*>());
        QTRY_COMPARE(search->selectedIndex(), 3);
        // The one query that the fake's Yandex catalogue answers, with the recorded result;
        // everything else finds nothing there.
        this->search(QStringLiteral("angel"));
        QTRY_COMPARE_WITH_TIMEOUT(search->resultState(), QStringLiteral("results"), 15000);
        QVERIFY2(sentWithToken(QStringLiteral("/search")), "the Yandex search carries the account's token");

        QVERIFY(m_app->click(QStringLiteral("railItem0")));
        QTRY_COMPARE(mainController()->selected(), 0);
        AudioPlayerService* player = PlayerBarServices::instance().player();
        // The banner toggles, so a wave that is still on has to be stopped first; otherwise the
        // click below would end it in place of starting it, and no station would be asked.
        if (player->isWaveMode()) QVERIFY(m_app->click(QStringLiteral("waveBannerArea")));
        QTRY_VERIFY(!player->isWaveMode());
        QVERIFY(m_app->click(QStringLiteral("waveBannerArea")));
        QTRY_VERIFY_WITH_TIMEOUT(player->isWaveMode(), 10000);
        // The station's answer is built from the recorded search: each track found there becomes
        // one entry of the sequence. The path also shows which station was asked for.
        QTRY_VERIFY_WITH_TIMEOUT(sentWithToken(QStringLiteral("/rotor/station/user:onyourwave/tracks")), 10000);
        // Stopped again, so that the following steps meet a player that is not in wave mode.
        QVERIFY(m_app->click(QStringLiteral("waveBannerArea")));
        QTRY_VERIFY(!player->isWaveMode());
    }

    // The library: a folder imported on the local files tab, one of its tracks found by typing,
    // played and liked, then seen on the likes tab; a Spotify playlist hidden from its card and
    // brought back in the visibility dialog.
    void libraryImportFindPlayLikeAndHide() {
        // A folder beside the setup's and not inside it, so its two songs come on top of the three
        // already in the library.
        const QString folder = m_app->home.file(QStringLiteral("Music/Library"));
        for (int i = 0; i < 2; ++i) {
            AudioTags tags;
            tags.title = QStringLiteral("Library Song %1").arg(i + 1);
            tags.artist = QStringLiteral("Loopback Band");
            QVERIFY(writeTaggedWav(folder + QStringLiteral("/lib%1.wav").arg(i + 1), songTone(), tags));
        }
        QVERIFY(m_app->click(QStringLiteral("railItem2")));
        QTRY_COMPARE(mainController()->selected(), 2);
        QQuickItem* library = m_app->find(QStringLiteral("libraryScreen"));
        QVERIFY(library);
        auto tab = [&](int index) {
            // Searched within the tab bar only, as a name like tab1 is too general to look for in
            // the whole window.
            QQuickItem* item = JourneyApp::findIn(m_app->find(QStringLiteral("libraryTabs")), QStringLiteral("tab%1").arg(index));
            QVERIFY(item);
            m_app->clickItem(item);
            // The lambda returns once the controller has followed the click, so whatever comes
            // next already looks at the right tab.
            QTRY_COMPARE(library->property("controller").value<QObject*>()->property("selectedTab").toInt(), index);
        };
        tab(3);
        QVERIFY(m_app->waitFor(QStringLiteral("libraryAddFolderButton")));
        QVERIFY(m_app->click(QStringLiteral("libraryAddFolderButton")));
        QVERIFY(m_app->chooseInFolderDialog(folder));
        // The setup's three songs and these two.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->find(QStringLiteral("libraryCountText")) &&
                                     m_app->find(QStringLiteral("libraryCountText"))->property("text").toString() == QStringLiteral("5 треков"),
                                 15000);

        QQuickItem* field = m_app->find(QStringLiteral("librarySearch"));
        QVERIFY(field);
        m_app->clickItem(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // In lower case although the title is "Library Song 2", so the filter is shown to ignore
        // case. Of the five tracks one matches; "Library Song 1" and the three journey songs drop
        // out.
        m_app->type(QStringLiteral("library song 2"));
        QTRY_COMPARE(m_app->find(QStringLiteral("libraryCountText"))->property("text").toString(), QStringLiteral("1 треков"));
        // The list's first row as shown now (rows the list keeps aside after a change are not shown).
        auto firstRow = [this]() -> QQuickItem* {
            QQuickItem* list = m_app->find(QStringLiteral("libraryTrackList"));
            QQuickItem* row = nullptr;
            // The list gives null for a row it has not built, and findIn() takes a null item for
            // one without children, so the callers need no check of their own before reading a
            // title.
            if (list) QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, 0));
            return row;
        };
        auto firstTitle = [&] {
            QQuickItem* title = JourneyApp::findIn(firstRow(), QStringLiteral("tileTitle"));
            return title ? title->property("text").toString() : QString();
        };
        QTRY_COMPARE(firstTitle(), QStringLiteral("Library Song 2"));
        m_app->clickItem(JourneyApp::findIn(firstRow(), QStringLiteral("trackTileArea")));
        AudioPlayerService* player = PlayerBarServices::instance().player();
        // Compared by title, since the id that the library gives an imported file is not known to
        // the step.
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTrack() && player->currentTrack()->title == QLatin1String("Library Song 2"), 10000);
        // The filter is still on, so the first row is the track that was just played.
        m_app->clickItem(JourneyApp::findIn(firstRow(), QStringLiteral("tileLike")));

        // The likes tab keeps the query: the liked file is there.
        tab(0);
        QTRY_COMPARE(firstTitle(), QStringLiteral("Library Song 2"));
        // The field is shared by the tabs, and the query would go on filtering the playlists on
        // the next one.
        QVERIFY(m_app->click(QStringLiteral("clearSearchButton")));
        QTRY_COMPARE(field->property("text").toString(), QString());

        // Spotify, signed in at the setup, lists its playlists; hiding one drops its card.
        tab(1);
        auto cardTitles = [this] {
            QStringList titles;
            // A std::function because the lambda calls itself. find() stops at the first match,
            // while here the titles of all visible cards are wanted.
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (!item || !item->isVisible()) return;
                if (item->objectName() == QLatin1String("playlistTitle")) titles << item->property("text").toString();
                for (QQuickItem* child : item->childItems()) walk(child);
            };
            walk(m_app->find(QStringLiteral("libraryScreen")));
            return titles;
        };
        // The list comes from the recorded Spotify answer, which is fetched after the tab opens.
        // One known title is enough to say it has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(cardTitles().contains(QStringLiteral("Wizzlers Big Playlist")), 15000);
        // Whichever card comes first, which need not be the one just waited for; its title is read
        // off it below, so the step does not care which it hides.
        QQuickItem* card = m_app->find(QStringLiteral("libraryPlaylistCard"));
        QVERIFY(card);
        // Noted before the card goes, as it may not be there to ask afterwards.
        const QString hidden = card->property("entry").toMap().value(QStringLiteral("title")).toString();
        // The options button shows while the pointer is over the card, so the pointer moves there
        // before the button is looked for.
        QTest::mouseMove(&m_app->view, m_app->centreOf(card));
        QVERIFY(m_app->waitFor(QStringLiteral("playlistOptions")));
        QTest::qWait(250);  // the button fades in under the pointer
        QVERIFY(m_app->click(QStringLiteral("playlistOptions")));
        QVERIFY(m_app->waitFor(QStringLiteral("playlistMenu_hide")));
        QTest::qWait(200);
        QVERIFY(m_app->click(QStringLiteral("playlistMenu_hide")));
        QTRY_VERIFY(!cardTitles().contains(hidden));
        QTRY_VERIFY(m_app->find(QStringLiteral("visibilityPill")) &&
                    m_app->find(QStringLiteral("visibilityPill"))->property("label").toString() == QStringLiteral("Скрытые (1)"));

        // The visibility dialog: its switch brings the playlist back.
        QVERIFY(m_app->click(QStringLiteral("visibilityPill")));
        QVERIFY(m_app->waitFor(QStringLiteral("hiddenDialogTitle")));
        QTest::qWait(300);
        QQuickItem* off = nullptr;
        // The lambda is called on the spot and again at each poll, so the search starts over until
        // a switch turns up. Switches that are on belong to playlists in view; the one that is off
        // is the playlist just hidden. Once found, the walk goes no deeper.
        QTRY_VERIFY([&] {
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (!item || !item->isVisible() || off) return;
                if (item->objectName() == QLatin1String("hiddenSwitch") && !item->property("checked").toBool()) off = item;
                for (QQuickItem* child : item->childItems()) walk(child);
            };
            // The dialog lives in the window's overlay, outside the library screen, so the walk
            // starts from the window.
            walk(m_app->view.contentItem());
            return off != nullptr;
        }());
        m_app->clickItem(off);
        // The card has to return while the dialog is still open, so the switch takes effect at
        // once and not with the button that closes it.
        QTRY_VERIFY(cardTitles().contains(hidden));
        QVERIFY(m_app->click(QStringLiteral("hiddenDone")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("hiddenDialogTitle")));
    }

    // The now-playing view: expanded from the bar, a seek on its timeline, its track menu, and, in the
    // narrow window, a downward drag that closes it.
    void nowPlayingSeekMenuAndDragToClose() {
        AudioPlayerService* player = PlayerBarServices::instance().player();
        QVERIFY(!playOwnQueue(0).id.isEmpty());
        // The check on the seek compares against a share of the length. With the length still 0,
        // any position above 0 would pass for a seek.
        QTRY_VERIFY_WITH_TIMEOUT(player->durationMs() > 0, 10000);
        QVERIFY(m_app->click(QStringLiteral("expandButton")));
        QTRY_COMPARE(mainController()->selected(), 3);
        QVERIFY(m_app->waitFor(QStringLiteral("nowPlayingSlider")));
        QTest::qWait(500);  // the page slides in
        QQuickItem* slider = m_app->find(QStringLiteral("nowPlayingSlider"));
        // Three quarters along the slider, which in the 120-second tone is second 90. The check
        // asks for more than 60 percent, second 72, leaving room for the slider's margins; plain
        // playback could not get there within the time of the poll.
        const QPoint at = slider->mapToScene(QPointF(slider->width() * 0.75, slider->height() / 2)).toPoint();
        QTest::mouseClick(&m_app->view, Qt::LeftButton, {}, at);
        QTRY_VERIFY(player->positionMs() > player->durationMs() * 0.6);

        QVERIFY(m_app->click(QStringLiteral("trackMenuButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("menuItem_copy_info")));
        QTest::qWait(400);  // the menu grows in: a click before it settles lands on a neighbouring entry
        QVERIFY(m_app->click(QStringLiteral("menuItem_copy_info")));
        const auto noteText = [this] {
            // Looked up through the object tree, which also finds a hidden note, so the text can
            // be read whether or not the message has begun to fade.
            QObject* note = m_app->root()->findChild<QObject*>(QStringLiteral("nowPlayingSnack"));
            return note ? note->property("text").toString() : QString();
        };
        QTRY_COMPARE(noteText(), QStringLiteral("Название трека скопировано"));

        // Kept so the window can go back to it: the other steps use the rail and the bar of the
        // wide layout.
        const QSize wide = m_app->view.size();
        m_app->view.resize(420, 820);
        QVERIFY(m_app->waitFor(QStringLiteral("mobilePortrait")));
        QTest::qWait(400);
        // The middle of the 420-pixel width and well below the top edge, with enough window left
        // underneath for the whole drag.
        const QPoint from(210, 330);
        QTest::mousePress(&m_app->view, Qt::LeftButton, {}, from);
        // Ten moves of 26 pixels, 30 ms apart, take the pointer from 330 down to 590. The release
        // comes at the same 260 pixels, so the drag does not end with a jump.
        for (int i = 1; i <= 10; ++i) QTest::mouseMove(&m_app->view, from + QPoint(0, 26 * i), 30);
        QTest::mouseRelease(&m_app->view, Qt::LeftButton, {}, from + QPoint(0, 260), 30);
        // Any page but now playing will do, since the drag returns to whichever tab lay beneath
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(mainController()->selected() != 3, 3000);
        m_app->view.resize(wide);
        QTest::qWait(300);
    }

    // The playing track's lyrics: found on the lyric service (LRCLIB's fake answers the recorded LRC)
    // and shown, line by line, in the now-playing view's lyrics panel.
    void playingTrackShowsItsLyrics() {
        // Skips this step alone; the rest of the run goes on.
        if (readRealFixture(QStringLiteral("lyrics/amll_1778661245_en.lrc")).isEmpty()) QSKIP("recorded LRC missing");
        // Another track than the step before, so the lyrics are looked up for it afresh. The fake
        // gives the one recorded text to any title, so which track it is does not matter.
        QVERIFY(!playOwnQueue(1).id.isEmpty());
        // The step before closed the view by its drag, but this one does not count on that: the
        // expand button is pressed only if the view is not open.
        if (mainController()->selected() != 3) {
            QVERIFY(m_app->click(QStringLiteral("expandButton")));
            QTRY_COMPARE(mainController()->selected(), 3);
        }
        QVERIFY(m_app->waitFor(QStringLiteral("lyricsToggle")));
        QTest::qWait(500);  // the page slides in
        QVERIFY(m_app->click(QStringLiteral("lyricsToggle")));
        QVERIFY(m_app->waitFor(QStringLiteral("lyricsView")));
        QObject* panel = m_app->find(QStringLiteral("lyricsView"))->property("controller").value<QObject*>();
        QVERIFY(panel);
        // The search and the parsing run after the panel opens, so both values are polled
        // together; ten lines are well past anything a message in place of the lyrics would fill.
        QTRY_VERIFY_WITH_TIMEOUT(panel->property("lineCount").toInt() >= 10 && panel->property("state").toInt() == 2, 15000);
        QVERIFY(m_app->world.requestsStartingWith(QStringLiteral("/api/search")) >= 1);
        QVERIFY(m_app->waitFor(QStringLiteral("lyricsList")));
        // The recording carries a time with each line, and this says that the times survived,
        // which the line-by-line view below rests on.
        QVERIFY(panel->property("synced").toBool());
        QVERIFY(m_app->waitFor(QStringLiteral("karaokeLine")));
    }

    // A SoundCloud playlist found by the search opens as a page: its recorded tracks, play all, add
    // to queue, and a cover of the user's own picked through the file dialog.
    void searchPlaylistPagePlayQueueAndCover() {
        showSoundCloudResults(QStringLiteral("lofi"));
        QVERIFY(m_app->waitFor(QStringLiteral("playlistsSection"), 15000));
        QVERIFY(m_app->waitFor(QStringLiteral("playlistCard"), 15000));  // the section's row fills in after it shows
        QQuickItem* card = m_app->find(QStringLiteral("playlistCard"));
        QVERIFY(card);
        // Scrolled into view, as a user would: the results' scroller is the nearest flickable that
        // scrolls vertically (the playlists' own row scrolls sideways).
        // The other sections are still arriving and push the card down: wait until the page has
        // grown taller than the window (or give up and click where it stands).
        const auto findScroller = [card] {
            // Climbs from the card through its parents. A sideways row has content no higher than
            // itself: 200 in 200 is passed by, while a page with 1900 of content in 700 is taken.
            // The one pixel to spare keeps a rounding difference from counting as something to
            // scroll.
            QQuickItem* at = card->parentItem();
            while (at && !(at->inherits("QQuickFlickable") &&
                           at->property("contentHeight").toDouble() > at->height() + 1))
                at = at->parentItem();
            return at;
        };
        QQuickItem* results = nullptr;
        // Up to thirty looks, 100 ms apart. A null at the end is a valid outcome: nothing scrolls,
        // and the card is clicked where it stands.
        for (int waited = 0; !results && waited < 3000; waited += 100) {
            QTest::qWait(100);
            results = findScroller();
        }
        QTest::qWait(300);
        // Results that fit the window do not scroll, and the card is already in view.
        if (QQuickItem* content = results ? results->property("contentItem").value<QQuickItem*>() : nullptr) {
            const double y = card->mapToItem(content, QPointF(0, 0)).y();
            // The same reckoning as in clickInProfile(): 40 pixels above the card if the page
            // allows, and never past either end of the content.
            const double top = std::max(0.0, std::min(y - 40, results->property("contentHeight").toDouble() - results->height()));
            results->setProperty("contentY", top);
            QTest::qWait(150);
        }
        m_app->clickItem(card);
        QVERIFY(m_app->waitFor(QStringLiteral("playlistScreen")));
        auto* page = m_app->find(QStringLiteral("playlistScreen"))->property("controller").value<PlaylistPageController*>();
        QVERIFY(page);
        QCOMPARE(page->source(), int(TrackSource::soundCloud));
        // The playlist's answer carries its first tracks in full and the rest as bare ids, which
        // are asked for separately, so the count is polled until all ten are in.
        QTRY_COMPARE_WITH_TIMEOUT(page->trackCount(), 10, 15000);
        QVERIFY(m_app->world.requestsStartingWith(QStringLiteral("/playlists/")) >= 1);
        // Rows are named after their track's id, so this finds the recorded playlist's first track
        // and not just some row.
        QVERIFY(m_app->waitFor(QStringLiteral("sp_track_sc:276206960")));
        QCOMPARE(m_app->find(QStringLiteral("playlistTrackCount"))->property("text").toString(), QStringLiteral("(10)"));
        // Only the start of the line is compared; what follows the dot is left open.
        QVERIFY(m_app->find(QStringLiteral("playlistPageMeta"))->property("text").toString().startsWith(QStringLiteral("10 треков • ")));

        AudioPlayerService* player = PlayerBarServices::instance().player();
        QVERIFY(m_app->click(QStringLiteral("playlistPlayAll")));
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTrack() && player->currentTrack()->id == QLatin1String("sc:276206960"), 10000);
        // Play all puts the whole playlist in the queue, not just the track that starts.
        QCOMPARE(player->queue().size(), 10);
        QVERIFY(m_app->click(QStringLiteral("playlistAddToQueue")));
        // The same ten tracks go in a second time and all stay, 10 becoming 20: the queue does not
        // drop duplicates.
        QTRY_COMPARE(player->queue().size(), 20);
        QTRY_COMPARE(m_app->find(QStringLiteral("playlistSnackBar"))
                         ? m_app->find(QStringLiteral("playlistSnackBar"))->property("text").toString()
                         : QString(),
                     QStringLiteral("Добавлено 10 треков в очередь"));

        // A cover of the user's own, through the application's file dialog (no portal here).
        QImage picture(300, 300, QImage::Format_RGB32);
        // A different picture from the avatar's, under a name of its own in the same folder.
        picture.fill(QColor(0x30, 0x90, 0xE0));
        const QString picturePath = m_app->home.file(QStringLiteral("Pictures/cover.png"));
        QDir().mkpath(QFileInfo(picturePath).path());
        QVERIFY(picture.save(picturePath, "PNG"));
        QVERIFY(m_app->click(QStringLiteral("playlistCoverArea")));
        QTRY_VERIFY_WITH_TIMEOUT(QuickDialogFilePicker::openDialog() != nullptr, 8000);
        QObject* dialog = QuickDialogFilePicker::openDialog();
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(QFileInfo(picturePath).path()));
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(picturePath));
        QTest::qWait(200);
        QMetaObject::invokeMethod(dialog, "accept");
        // The cover is the chosen file's own path, not a copy made somewhere else, so the picture
        // must stay where it is for the cover to last.
        QTRY_COMPARE_WITH_TIMEOUT(page->customCover(), picturePath, 8000);
        QVERIFY(page->coverIsLocalFile());
        QTRY_VERIFY(m_app->find(QStringLiteral("playlistCoverImage")));
        // Stored under a key made from the playlist's title, which is how the page finds the cover
        // again when it is next opened.
        QCOMPARE(SettingsStore::instance().getString(playlist_page::coverKey(page->title())), picturePath);

        // Back to the search page.
        QVERIFY(m_app->click(QStringLiteral("playlistBackButton")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("playlistScreen")));
        QVERIFY(m_app->find(QStringLiteral("searchScreen")));
    }

    // The player sheets, opened where a user finds them: the bar's queue (a row dragged by its
    // handle and another removed, the playing track kept), the bar's equalizer (a preset heard in the
    // player's filter), the now-playing view's speed popover (a sleep timer set and cancelled) and
    // comments, and a download from the bar followed from its flight into the title bar's queue.
    void playerSheetsFromTheBarAndTitleBar() {
        AudioPlayerService* player = PlayerBarServices::instance().player();
        QVERIFY(m_app->click(QStringLiteral("railItem1")));
        QTRY_COMPARE(mainController()->selected(), 1);
        // A queue of the step's own, paused from the bar before the user rearranges it.
        QVERIFY(!playOwnQueue(2).id.isEmpty());
        QVERIFY(m_app->waitFor(QStringLiteral("playPauseButton")));
        QVERIFY(m_app->click(QStringLiteral("playPauseButton")));
        // Two layers are waited for, the service's state here and the media engine's own pause
        // below, as the engine may follow a moment later.
        QTRY_VERIFY(!player->isPlaying());
        QTRY_VERIFY(player->player()->isPaused());
        // Enough rows for what follows: the playing one, a neighbour to trade places with, and one
        // to remove.
        QVERIFY(player->queue().size() >= 3);

        // Queue: drag the playing row one place, remove another row.
        QVERIFY(m_app->waitFor(QStringLiteral("queueButton")));
        QVERIFY(m_app->click(QStringLiteral("queueButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("queueList")));
        QTest::qWait(400);  // the sheet slides up
        QQuickItem* list = m_app->find(QStringLiteral("queueList"));
        // The id is kept because the index is about to change: after the drag and the removal the
        // same track must still be the current one. The download at the end of the step uses it
        // too.
        const QString currentId = player->currentTrack()->id;
        const int from = player->currentIndex();
        const int size = int(player->queue().size());
        // One place down, or up when the playing row is the last. Index 2 of ten goes to 3, index
        // 2 of three goes to 1.
        const int to = from + 1 < size ? from + 1 : from - 1;
        // A ListView builds rows only around its visible part, so the row has to be brought into
        // view before it can be found by name.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, from), Q_ARG(int, 4));
        QTest::qWait(100);
        QQuickItem* row = m_app->find(QStringLiteral("queueRow%1").arg(from));
        QVERIFY(row);
        QQuickItem* handle = JourneyApp::findIn(row, QStringLiteral("queueDragHandle"));
        QVERIFY(handle);
        const QPoint start = m_app->centreOf(handle);
        // One row's worth of travel, signed by direction, so the row lands in the neighbouring
        // place and no further.
        const int dy = (to > from ? 1 : -1) * 58;
        QTest::mouseMove(&m_app->view, start);
        QTest::mousePress(&m_app->view, Qt::LeftButton, {}, start);
        // Small moves with pauses, as a hand makes them. Multiplying before dividing keeps the
        // integer steps true to the end: 9, 19, 29, 38, 48 and 58, not six times 9.
        for (int i = 1; i <= 6; ++i) QTest::mouseMove(&m_app->view, start + QPoint(0, dy * i / 6), 20);
        QTest::mouseRelease(&m_app->view, Qt::LeftButton, {}, start + QPoint(0, dy), 20);
        // The playing index has moved with its row while the track stays the same, so the
        // reordering neither restarted nor switched the playback.
        QTRY_COMPARE(player->currentIndex(), to);
        QCOMPARE(player->currentTrack()->id, currentId);
        // A row next to the playing one and never the playing one itself: the one above, or row 1
        // when the playing track is at the top.
        const int other = to == 0 ? 1 : to - 1;
        const QString otherId = player->queue().at(other).id;
        // A queue may hold a track twice: only the removed row's copy goes.
        const auto copiesOf = [player](const QString& id) {
            // Taken into a local first, so that begin and end belong to the same list.
            const auto queue = player->queue();
            return std::count_if(queue.begin(), queue.end(), [&](const Track& t) { return t.id == id; });
        };
        const auto copiesBefore = copiesOf(otherId);
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, other), Q_ARG(int, 4));
        QTest::qWait(100);
        // The name carries the row's present position, so it is looked up after the drag has
        // settled.
        QQuickItem* otherRow = m_app->find(QStringLiteral("queueRow%1").arg(other));
        QVERIFY(otherRow);
        m_app->clickItem(JourneyApp::findIn(otherRow, QStringLiteral("queueRemove")));
        // One row fewer. When the removed row lay above the playing one the index shifts too, so
        // it is again the id that is compared.
        QTRY_COMPARE(int(player->queue().size()), size - 1);
        QCOMPARE(player->currentTrack()->id, currentId);
        QCOMPARE(copiesOf(otherId), copiesBefore - 1);
        QCOMPARE(m_app->find(QStringLiteral("queueCount"))->property("text").toString(),
                 QString::number(size - 1) + QStringLiteral(" треков"));
        QVERIFY(m_app->click(QStringLiteral("queueClose")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("queueList")));

        // Equalizer: switched on, the rock preset picked and handed to the media engine.
        QVERIFY(m_app->click(QStringLiteral("equalizerButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("equalizerTitle")));
        QTest::qWait(300);
        EqualizerService& eq = EqualizerService::instance();
        // The switch toggles, so it is pressed only when the equalizer is off.
        if (!eq.enabled()) QVERIFY(m_app->click(QStringLiteral("equalizerSwitch")));
        QTRY_VERIFY(eq.enabled());
        QVERIFY(m_app->click(QStringLiteral("presetChip3")));
        QTRY_COMPARE(eq.currentPreset(), QStringLiteral("Рок"));
        // The preset is followed down through three layers: the service builds a filter chain, the
        // player service holds the same one, and the media engine has a filter set. For the engine
        // it is enough that there is one, as it may word it in its own way.
        QVERIFY(!eq.filterChain().isEmpty());
        QCOMPARE(player->audioFilter(), eq.filterChain());
        QVERIFY(!player->player()->audioFilter().isEmpty());
        // The first band's gain as the rock preset sets it, so the sliders show the preset and not
        // just its name.
        QCOMPARE(m_app->find(QStringLiteral("bandGain0"))->property("text").toString(), QStringLiteral("+5"));
        QVERIFY(m_app->click(QStringLiteral("equalizerClose")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("equalizerTitle")));

        // Speed popover from the now-playing view: a 30-minute sleep timer, then cancelled.
        QVERIFY(m_app->click(QStringLiteral("expandButton")));
        QTRY_COMPARE(mainController()->selected(), 3);
        QTest::qWait(500);  // the page slides in
        // The lyrics step left the panel open in the control column's place: its close button hides it.
        if (m_app->find(QStringLiteral("lyricsView"))) {
            QVERIFY(m_app->click(QStringLiteral("lyricsCloseButton")));
            QTRY_VERIFY(!m_app->find(QStringLiteral("lyricsView")));
        }
        QVERIFY(m_app->waitFor(QStringLiteral("npSpeedButton")));
        QVERIFY(m_app->click(QStringLiteral("npSpeedButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("speedTabTimer")));
        QTest::qWait(300);
        // Normal speed to begin with: no earlier step has touched it, and this one uses the
        // popover for its timer alone.
        QCOMPARE(m_app->find(QStringLiteral("speedRate"))->property("text").toString(), QStringLiteral("1.00x"));
        QVERIFY(m_app->click(QStringLiteral("speedTabTimer")));
        QVERIFY(m_app->waitFor(QStringLiteral("sleepChip30")));
        QVERIFY(m_app->click(QStringLiteral("sleepChip30")));
        QTRY_VERIFY(player->hasSleepTimer());
        // Thirty minutes are 1,800,000 ms and the check asks for more than 1,740,000, which leaves
        // a slow machine a full minute between the click and this line.
        QVERIFY(player->sleepTimerRemainingMs().value_or(0) > 29 * 60000);
        QTRY_VERIFY(!m_app->find(QStringLiteral("sleepChip30")));  // the popover closed
        QTest::qWait(300);
        // Opened again to see the running timer, because picking a time closed the popover.
        QVERIFY(m_app->click(QStringLiteral("npSpeedButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("speedTabTimerLabel")));
        QCOMPARE(m_app->find(QStringLiteral("speedTabTimerLabel"))->property("text").toString(), QStringLiteral("Таймер: активен"));
        QTest::qWait(300);
        QVERIFY(m_app->click(QStringLiteral("speedTabTimer")));
        QVERIFY(m_app->waitFor(QStringLiteral("sleepRemaining")));
        const QString remaining = m_app->find(QStringLiteral("sleepRemaining"))->property("text").toString();
        // Reads 30:00 at the very start and 29:something from then on, so either minute is
        // accepted with any two digits of seconds. The text that did not fit goes into the failure
        // message.
        QVERIFY2(QRegularExpression(QStringLiteral("^Осталось: (29|30):\\d\\d$")).match(remaining).hasMatch(), qPrintable(remaining));
        QVERIFY(m_app->click(QStringLiteral("cancelSleepTimer")));
        QTRY_VERIFY(!player->hasSleepTimer());
        // The tab's label returns to its plain wording once the timer is gone, so the popover
        // follows the cancellation while it is open.
        QTRY_COMPARE(m_app->find(QStringLiteral("speedTabTimerLabel"))->property("text").toString(), QStringLiteral("Таймер сна"));
        // Near the left edge of the window, away from the popover, so the press falls on what lies
        // around it and closes it.
        QTest::mouseClick(&m_app->view, Qt::LeftButton, {}, QPoint(30, 420));  // a tap on the barrier
        QTRY_VERIFY(!m_app->find(QStringLiteral("speedTabTimer")));

        // The playing SoundCloud track's comments (the recorded answer).
        QCOMPARE(player->currentTrack()->source, TrackSource::soundCloud);
        QVERIFY(m_app->waitFor(QStringLiteral("npCommentsButton")));
        QTest::qWait(300);
        QVERIFY(m_app->click(QStringLiteral("npCommentsButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("commentsTitle")));
        QVERIFY(m_app->waitFor(QStringLiteral("commentTile0"), 10000));
        // The comments live under /tracks/ with the track's id; the search and the lookup by ids
        // use paths that do not begin this way.
        QVERIFY(m_app->world.requestsStartingWith(QStringLiteral("/tracks/")) >= 1);
        // The button exists as soon as the sheet does, even while it is still beyond the edge,
        // where a click would not reach it.
        QVERIFY(m_app->waitInWindow(QStringLiteral("commentsClose")));
        // The sheet slides in; as a user does, the tap comes once it stands (a tap on the moving button
        // is released beside it). One tap then closes it, its exit slide holding nothing.
        QPointF last(-1, -1);
        // Each poll compares the button's place with the one from the poll before, so it takes two
        // equal readings in a row to pass. The first reading has nothing real to match, as the
        // starting value lies outside the window.
        QTRY_VERIFY([&] {
            QQuickItem* close = m_app->find(QStringLiteral("commentsClose"));
            const QPointF now = close ? close->mapToScene(QPointF(0, 0)) : QPointF(-2, -2);
            const bool still = now == last;
            last = now;
            return still;
        }());
        QVERIFY(m_app->click(QStringLiteral("commentsClose")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->find(QStringLiteral("commentsTitle")), 10000);

        // A download from the bar: its bubble flies to the title bar's queue, where it is listed.
        QVERIFY(m_app->click(QStringLiteral("railItem1")));
        QTRY_COMPARE(mainController()->selected(), 1);
        QVERIFY(m_app->waitFor(QStringLiteral("miniDownloadButton")));
        QTest::qWait(300);
        // Made before the click, as a spy records only what is emitted while it exists, and the
        // landing is announced once.
        QSignalSpy landed(&DownloadQueueNotifier::instance(), &DownloadQueueNotifier::impact);
        QVERIFY(m_app->click(QStringLiteral("miniDownloadButton")));
        // The bubble lives only as long as its flight, so this wait must follow the click
        // directly.
        QVERIFY(m_app->waitFor(QStringLiteral("flightBubble"), 2000));
        QTRY_COMPARE_WITH_TIMEOUT(landed.count(), 1, 4000);
        QTRY_VERIFY(!m_app->find(QStringLiteral("flightBubble")));
        QVERIFY(m_app->click(QStringLiteral("downloadQueueTarget")));
        QVERIFY(m_app->waitFor(QStringLiteral("downloadQueueTitle")));
        QVERIFY(m_app->waitFor(QStringLiteral("downloadRow0")));
        // The track that has been current since the queue part of the step. The file is fetched
        // after the bubble has landed, so the download gets its own, longer wait.
        QTRY_VERIFY_WITH_TIMEOUT(OfflineManager::instance().isDownloaded(currentId), 15000);
        // The row catches up with the store on its own, hence another poll before the summary line
        // is compared.
        QTRY_COMPARE(m_app->find(QStringLiteral("downloadRow0"))->property("status").toString(), QStringLiteral("completed"));
        QCOMPARE(m_app->find(QStringLiteral("downloadSubtitle"))->property("text").toString(),
                 QStringLiteral("Все треки сохранены для оффлайна"));
        QTest::mouseClick(&m_app->view, Qt::LeftButton, {}, QPoint(30, 420));  // a tap on the barrier
        QTRY_VERIFY(!m_app->find(QStringLiteral("downloadQueueTitle")));
    }

    // Signed in to YouTube at the setup, the library's playlists tab lists the account's playlists with
    // their track counts, and no longer offers the YouTube sign-in.
    void youTubeAccountPlaylistsInTheLibrary() {
        QVERIFY(m_app->click(QStringLiteral("railItem2")));
        QTRY_COMPARE(mainController()->selected(), 2);
        QQuickItem* library = m_app->find(QStringLiteral("libraryScreen"));
        QVERIFY(library);
        // Clicked here, unlike in the Yandex step, which sets the tab on the controller.
        QQuickItem* playlistsTab = JourneyApp::findIn(m_app->find(QStringLiteral("libraryTabs")), QStringLiteral("tab1"));
        QVERIFY(playlistsTab);
        m_app->clickItem(playlistsTab);
        QTRY_COMPARE(library->property("controller").value<QObject*>()->property("selectedTab").toInt(), 1);
        // A search left in the field from before would hide the cards: clear it, as a user would.
        if (QQuickItem* field = m_app->find(QStringLiteral("librarySearch")); field && !field->property("text").toString().isEmpty()) {
            QVERIFY(m_app->click(QStringLiteral("clearSearchButton")));
            QTRY_COMPARE(field->property("text").toString(), QString());
        }

        auto cards = [this] {
            QMap<QString, QString> shown;  // title → subtitle
            // Walks everything visible below the library screen and keeps the title and subtitle
            // of each card, so a count can be looked up by the playlist it belongs to.
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (!item || !item->isVisible()) return;
                if (item->objectName() == QLatin1String("libraryPlaylistCard")) {
                    const QVariantMap entry = item->property("entry").toMap();
                    shown.insert(entry.value(QStringLiteral("title")).toString(), entry.value(QStringLiteral("subtitle")).toString());
                }
                for (QQuickItem* child : item->childItems()) walk(child);
            };
            walk(m_app->find(QStringLiteral("libraryScreen")));
            return shown;
        };
        const QStringList titles = OutsideWorld::youTubePlaylistTitles();
        // The account's playlists arrive after those of other services may already be on show, so
        // both titles are waited for before a count is read.
        QTRY_VERIFY_WITH_TIMEOUT(cards().contains(titles.first()) && cards().contains(titles.last()), 15000);
        // The fake numbers its playlists from 8 and adds one for each, so the first holds 8 tracks
        // and the second 9. Two different counts show that each card got its own.
        QCOMPARE(cards().value(titles.first()), QStringLiteral("8 треков"));
        QCOMPARE(cards().value(titles.last()), QStringLiteral("9 треков"));
        QVERIFY(!m_app->find(QStringLiteral("youTubeSignInPill")));
        // The setup sent the browser to Google's page with the PKCE challenge; the list came with the token.
        const auto opened = m_app->browser->opened;
        // opened is a copy of the browser's list, taken once, so begin and end come from the same
        // container. The list also holds Spotify's page, hence the search by path.
        const auto google = std::find_if(opened.begin(), opened.end(),
                                         [](const QUrl& url) { return url.path() == QLatin1String("/o/oauth2/v2/auth"); });
        QVERIFY(google != opened.end());
        // Google got the hashed form of the challenge and not the plain one.
        QCOMPARE(QUrlQuery(*google).queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("S256"));
        const auto lists = m_app->world.server.requestsTo(QStringLiteral("/youtube/v3/playlists"));
        QVERIFY(!lists.isEmpty());
        // The token that the fake's token host gave out for the code, so the chain from the
        // sign-in page to the playlists is closed.
        QCOMPARE(lists.last().header("authorization"), QByteArray("Bearer ya29.journey-access"));
    }

    // Two accounts meet in the community window: the first finds the second in the people search and
    // sends a request; signed in as the second, the request is accepted and a message sent; back as
    // the first, the message is read from its envelope and answered. The web service's social part is
    // a small stateful fake that tells the accounts apart by their tokens.
    void communityFindBefriendAndChat() {
        LoopbackHttpServer& server = m_app->world.server;
        SorvaneAccountService& account = SorvaneAccountService::instance();
        // Starts from nobody signed in, as signInAs() needs the avatar to bring up the login
        // dialog. The wait keeps the event loop running until the sign-out is through.
        if (account.isAuthenticated()) QCoro::waitFor(account.logout());

        // All that the fake service remembers, shared by the routes below through one pointer.
        // Whoever asks is told by the token in the request, so the same routes serve both accounts
        // with nothing to switch between them.
        struct SocialWorld {
            QHash<QByteArray, QJsonObject> users;  // token -> user
            QList<QJsonObject> requests;           // requestId, from, to
            QSet<QString> friendships;             // "a|b", ids sorted
            QList<QJsonObject> messages;           // the one conversation's
            QJsonObject byId(const QString& id) const {
                // An unknown id gives an empty object, which the routes pass on as it is.
                for (const QJsonObject& u : users) if (u.value("id").toString() == id) return u;
                return {};
            }
            QJsonObject me(const RecordedRequest& r) const {
                // Cuts the seven characters of "Bearer " off the header: "Bearer bob-token" leaves
                // "bob-token". A request without a known token belongs to an empty user.
                return users.value(r.header("Authorization").mid(7));
            }
            // Sorted, so a friendship has one spelling whoever asked first: the pair u-journey and
            // u-bob gives "u-bob|u-journey" either way round.
            static QString pair(QString a, QString b) { return a < b ? a + "|" + b : b + "|" + a; }
        };
        auto world = std::make_shared<SocialWorld>();
        // The same id and token as the account made in accountFromTheRail(), so the application
        // sees a user it has known before; the second account is new to it.
        const QJsonObject alice{{"id", "u-journey"}, {"username", "journey_user"}, {"displayName", "Путник Журни"},
                                {"createdAt", "2026-12-27T10:00:00Z"}};
        const QJsonObject bob{{"id", "u-bob"}, {"username", "bob_wave"}, {"displayName", "Боб Волнов"},
                              {"createdAt", "2026-12-01T10:00:00Z"}};
        world->users.insert("journey-token", alice);
        world->users.insert("bob-token", bob);
        // Takes the body by value, as it adds the success mark to it before sending.
        const auto ok = [](QJsonObject body) {
            body.insert("success", true);
            return FakeResponse::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
        };
        server.route("POST", "/api/v1/auth/login", [world, ok](const RecordedRequest& r) {
            // The name alone decides who signs in: bob_wave gets the second token and anything
            // else the first. The password is not looked at.
            const bool second = QJsonDocument::fromJson(r.body).object().value("login").toString() == "bob_wave";
            const QByteArray token = second ? "bob-token" : "journey-token";
            return ok({{"token", QString::fromLatin1(token)}, {"user", world->users.value(token)}});
        });
        server.route("GET", "/api/v1/auth/me", [world, ok](const RecordedRequest& r) { return ok({{"user", world->me(r)}}); });
        // Accepts the key and keeps nothing; the step checks further down that it was sent.
        server.route("PUT", "/api/v1/social/chat-key", [ok](const RecordedRequest&) { return ok({}); });
        server.route("GET", "/api/v1/social/profile/*", [world, ok](const RecordedRequest& r) {
            // The route's star stands for the user's id, which is the last part of the path.
            return ok({{"profile", world->byId(r.path.section('/', -1))}});
        });
        server.route("GET", "/api/v1/social/users", [world, ok](const RecordedRequest& r) {
            // A match anywhere in the username, so "bob" finds bob_wave; the account that asks is
            // left out of its own results.
            const QString q = r.query.queryItemValue("q", QUrl::FullyDecoded);
            QJsonArray found;
            for (const QJsonObject& u : world->users)
                if (u.value("username").toString().contains(q) && u != world->me(r)) found.append(u);
            return ok({{"users", found}});
        });
        server.route("POST", "/api/v1/social/friends/requests", [world, ok](const RecordedRequest& r) {
            // The field called query carries the id of the person found, not the text that was
            // typed; the step compares it with u-bob below.
            const QString to = QJsonDocument::fromJson(r.body).object().value("query").toString();
            // Numbered from the length of the list, so the first request is r1, and the accept
            // route finds it by that name.
            world->requests.append({{"requestId", "r" + QString::number(world->requests.size() + 1)},
                                    {"from", world->me(r).value("id")}, {"to", to}});
            return ok({});
        });
        server.route("POST", "/api/v1/social/friends/requests/*", [world, ok](const RecordedRequest& r) {
            const QString id = r.path.section('/', -1);
            const bool accept = QJsonDocument::fromJson(r.body).object().value("accept").toBool();
            // Accepted or declined, the request leaves the list; only an accepted one leaves a
            // friendship behind. The entry is copied before it is removed, and the loop ends
            // there, since the indices after it have shifted.
            for (qsizetype i = 0; i < world->requests.size(); ++i) {
                const QJsonObject request = world->requests[i];
                if (request.value("requestId").toString() != id) continue;
                if (accept) world->friendships.insert(SocialWorld::pair(request.value("from").toString(), request.value("to").toString()));
                world->requests.removeAt(i);
                break;
            }
            return ok({});
        });
        server.route("GET", "/api/v1/social/friends", [world, ok](const RecordedRequest& r) {
            const QString me = world->me(r).value("id").toString();
            QJsonArray friends, requests;
            // Goes through all users, the asking one included; a pair of the same id twice is
            // never stored, so nobody turns up as their own friend.
            for (const QJsonObject& u : world->users)
                if (world->friendships.contains(SocialWorld::pair(me, u.value("id").toString()))) friends.append(u);
            for (const QJsonObject& request : world->requests) {
                // One stored request is seen from two sides: the receiver gets the sender's
                // profile marked incoming, the sender gets the receiver's marked outgoing, and
                // anybody else gets no row.
                const bool incoming = request.value("to").toString() == me;
                if (!incoming && request.value("from").toString() != me) continue;
                QJsonObject row = world->byId(request.value(incoming ? "from" : "to").toString());
                row.insert("requestId", request.value("requestId"));
                row.insert("direction", incoming ? "incoming" : "outgoing");
                requests.append(row);
            }
            return ok({{"friends", friends}, {"requests", requests}});
        });
        server.route("GET", "/api/v1/social/conversations", [world, ok](const RecordedRequest& r) {
            const QString me = world->me(r).value("id").toString();
            QJsonArray conversations;
            // The conversation comes into being with the friendship, before any message, and shows
            // each side the other's profile.
            if (world->friendships.contains(SocialWorld::pair("u-journey", "u-bob")))
                conversations.append(QJsonObject{{"id", "conv-1"}, {"user", world->byId(me == "u-bob" ? "u-journey" : "u-bob")}});
            return ok({{"conversations", conversations}});
        });
        // There is one conversation, so opening it always gives the same id, the one the message
        // routes below are set up for.
        server.route("POST", "/api/v1/social/conversations", [ok](const RecordedRequest&) { return ok({{"conversationId", "conv-1"}}); });
        server.route("GET", "/api/v1/social/conversations/conv-1/messages", [world, ok](const RecordedRequest&) {
            // The full history goes out at every request, with no mark of what the client has
            // seen. Telling old messages from new is left to the application, which the check
            // after the polls relies on.
            QJsonArray all;
            for (const QJsonObject& m : world->messages) all.append(m);
            return ok({{"messages", all}});
        });
        server.route("POST", "/api/v1/social/conversations/conv-1/messages", [world, ok](const RecordedRequest& r) {
            // The body is kept just as it came, under payload, and the sender is taken from the
            // token and not from what the client claims. Ids run m1, m2 and so on.
            const QJsonObject message{{"id", "m" + QString::number(world->messages.size() + 1)},
                                      {"senderId", world->me(r).value("id")},
                                      {"createdAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                                      {"payload", QJsonDocument::fromJson(r.body).object()}};
            world->messages.append(message);
            return ok({{"message", message}});
        });

        // Needs to begin signed out. The wait compares the username as well, so it cannot pass on
        // the account that was signed in before.
        const auto signInAs = [&](const QString& login) {
            QVERIFY(m_app->click(QStringLiteral("railAvatar")));
            QVERIFY(m_app->waitFor(QStringLiteral("loginName")));
            QTest::qWait(300);
            typeInto(QStringLiteral("loginName"), login);
            typeInto(QStringLiteral("loginPassword"), QStringLiteral("secret42"));
            QTest::keyClick(&m_app->view, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(account.isAuthenticated() && account.currentUser()->username == login, 10000);
            QTRY_VERIFY(!m_app->find(QStringLiteral("authSubmit")));
            QTest::qWait(200);
        };
        // Takes the same way as the step for the account: the editor, its sign-out button scrolled
        // into view, then the community window closed so the rail is free again.
        const auto signOut = [&] {
            openProfileEditor();
            QVERIFY(m_app->waitFor(QStringLiteral("signOut")));
            QTest::qWait(300);
            QVERIFY(clickInProfile(QStringLiteral("signOut")));
            QTRY_VERIFY(!account.isAuthenticated());
            QTRY_VERIFY(!m_app->find(QStringLiteral("signOut")));
            closeCommunity();
        };
        // For text items found directly by name, where typeInto() is for those wrapped in a field.
        // It does not clear anything, so the field must be empty or the comparison at the end
        // fails.
        const auto typeInField = [&](const QString& name, const QString& text) {
            QQuickItem* field = m_app->find(name);
            QVERIFY2(field, qPrintable(name));
            m_app->clickItem(field);
            QTRY_VERIFY(field->hasActiveFocus());
            m_app->type(text);
            QTRY_COMPARE(field->property("text").toString(), text);
        };
        // The texts of the visible bubbles in the order of the item tree, or an empty list while
        // no chat is open. Being a whole list, it catches a message shown twice as well as one
        // that is absent.
        const auto bubbles = [&] {
            QStringList texts;
            QQuickItem* list = m_app->find(QStringLiteral("chatMessages"));
            if (!list) return texts;
            QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (item->objectName() == QLatin1String("chatBubble") && item->isVisible())
                    texts << item->property("text").toString();
                for (QQuickItem* c : item->childItems()) walk(c);
            };
            if (content) walk(content);
            return texts;
        };

        // The first account opens the community from the rail and finds the second.
        signInAs(QStringLiteral("journey_user"));
        QVERIFY(m_app->click(QStringLiteral("railAvatar")));
        QVERIFY(m_app->waitFor(QStringLiteral("myProfileName")));
        QTRY_COMPARE(m_app->find(QStringLiteral("myProfileName"))->property("text").toString(), QStringLiteral("Путник Журни"));
        // Opening the community publishes the account's chat key. It is waited for before going
        // on, so the key is with the service before anybody writes.
        QTRY_VERIFY(!server.requestsTo(QStringLiteral("/api/v1/social/chat-key")).isEmpty());
        QTest::qWait(300);
        QVERIFY(m_app->click(QStringLiteral("communitySearchButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("peopleSearchField")));
        typeInField(QStringLiteral("peopleSearchField"), QStringLiteral("bob"));
        QVERIFY(m_app->waitFor(QStringLiteral("peopleSearchAdd"), 8000));
        QTRY_VERIFY(m_app->find(QStringLiteral("peopleSearchAdd"))->isVisible());
        QVERIFY(m_app->click(QStringLiteral("peopleSearchAdd")));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->find(QStringLiteral("peopleSearchSent")) &&
                                     m_app->find(QStringLiteral("peopleSearchSent"))->isVisible(), 8000);
        // The fake's memory is read directly: the button's new look says what the user sees, this
        // says what the service was told.
        QCOMPARE(world->requests.size(), 1);
        QCOMPARE(world->requests.first().value("to").toString(), QStringLiteral("u-bob"));
        // The order matters: signOut() begins at the rail's avatar, so the community window has to
        // be out of the way first.
        closeCommunity();
        signOut();

        // The second account accepts and writes.
        signInAs(QStringLiteral("bob_wave"));
        QVERIFY(m_app->click(QStringLiteral("railAvatar")));
        QVERIFY(m_app->waitFor(QStringLiteral("communityRailEntry1")));
        QTest::qWait(300);
        // The number beside the friends entry is the one waiting request; there are no friends
        // yet.
        QTRY_COMPARE_WITH_TIMEOUT(m_app->find(QStringLiteral("communityRailEntry1"))->property("label").toString(),
                                  QStringLiteral("Друзья · 1"), 8000);
        QVERIFY(m_app->click(QStringLiteral("communityRailEntry1")));
        QVERIFY(m_app->waitFor(QStringLiteral("acceptRequest")));
        QTRY_VERIFY(m_app->find(QStringLiteral("acceptRequest"))->isVisible());
        QVERIFY(m_app->click(QStringLiteral("acceptRequest")));
        // Both halves of the accept at the service, the request gone and the friendship made,
        // before the screen is asked for its new row.
        QTRY_VERIFY_WITH_TIMEOUT(world->requests.isEmpty() && world->friendships.size() == 1, 8000);
        QVERIFY(m_app->waitFor(QStringLiteral("messageFriend"), 8000));
        QTRY_VERIFY(!m_app->find(QStringLiteral("friendRequestRow")));
        QTest::qWait(500);  // the lists settle after the accept's refresh
        QVERIFY(m_app->click(QStringLiteral("messageFriend")));
        // Taken for the failure text below only: which section was open, what the snack bar said
        // and how many conversation requests went out tell at which point the chat failed to open.
        QObject* community = m_app->find(QStringLiteral("communityHeader"))
                                 ? m_app->find(QStringLiteral("communityContent")) : nullptr;
        QVERIFY2(m_app->waitFor(QStringLiteral("chatView"), 8000),
                 qPrintable(QStringLiteral("section %1, snack '%2', conversations %3")
                                .arg(community ? community->property("key").toString() : QStringLiteral("-"))
                                .arg(m_app->find(QStringLiteral("shellSnackBar")) ? m_app->find(QStringLiteral("shellSnackBar"))->property("text").toString() : QString())
                                .arg(server.requestsTo(QStringLiteral("/api/v1/social/conversations")).size())));
        QVERIFY(m_app->waitFor(QStringLiteral("chatInput"), 8000));
        // The title names the other side, so the second account sees the first one's name.
        QTRY_COMPARE(m_app->find(QStringLiteral("chatTitle"))->property("text").toString(), QStringLiteral("Путник Журни"));
        typeInField(QStringLiteral("chatInput"), QStringLiteral("Привет от Боба"));
        QTest::keyClick(&m_app->view, Qt::Key_Return);  // Enter sends
        // Exactly one bubble. The message is shown when sent and comes back again with the
        // history, and the two must end up as one.
        QTRY_COMPARE_WITH_TIMEOUT(bubbles(), QStringList{QStringLiteral("Привет от Боба")}, 8000);
        // Emptied after sending, which the next use of the field also depends on.
        QTRY_COMPARE(m_app->find(QStringLiteral("chatInput"))->property("text").toString(), QString());
        // The server keeps only the sealed envelope.
        QCOMPARE(world->messages.size(), 1);
        // QJsonDocument writes letters outside ASCII as plain UTF-8, so a message stored in the
        // open would be found by the search below and could not hide behind escapes.
        const QByteArray stored = QJsonDocument(world->messages.first().value("payload").toObject()).toJson();
        QVERIFY(stored.contains("ciphertext"));
        QVERIFY(!stored.contains(QStringLiteral("Привет").toUtf8()));
        closeCommunity();
        signOut();

        // The first account reads it in its chats and answers.
        signInAs(QStringLiteral("journey_user"));
        QVERIFY(m_app->click(QStringLiteral("railAvatar")));
        QVERIFY(m_app->waitFor(QStringLiteral("communityRailEntry2")));
        QTest::qWait(300);
        QVERIFY(m_app->click(QStringLiteral("communityRailEntry2")));
        QVERIFY(m_app->waitFor(QStringLiteral("conversationRow"), 8000));
        QTRY_COMPARE(m_app->find(QStringLiteral("conversationRow"))->property("titleText").toString(), QStringLiteral("Боб Волнов"));
        QVERIFY(m_app->click(QStringLiteral("conversationRow")));
        // The other account opens the envelope and reads the same text, so what was sealed on one
        // side can be undone on the other.
        QTRY_COMPARE_WITH_TIMEOUT(bubbles(), QStringList{QStringLiteral("Привет от Боба")}, 8000);
        typeInField(QStringLiteral("chatInput"), QStringLiteral("Здравствуй, Боб"));
        QTest::keyClick(&m_app->view, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(bubbles(), (QStringList{QStringLiteral("Привет от Боба"), QStringLiteral("Здравствуй, Боб")}), 8000);
        // The next polls add nothing twice.
        QTest::qWait(3500);
        // The history has been sent in full several times by now; two bubbles mean that messages
        // already known were recognised, and two stored messages that nothing was sent again.
        QCOMPARE(bubbles().size(), 2);
        QCOMPARE(world->messages.size(), 2);
        QVERIFY(m_app->click(QStringLiteral("chatBack")));
        QVERIFY(m_app->waitFor(QStringLiteral("conversationRow")));
        closeCommunity();
    }

    // Cloud playlists, signed in: a new online playlist from the library's create pill, the bar's
    // add-to-playlist button, a track added from a search result, a local file uploaded into it through the audio storage, and the
    // playlist on the library's playlists tab with both tracks.
    void cloudPlaylistCreateAddUploadAndSee() {
        LoopbackHttpServer& server = m_app->world.server;
        SorvaneAccountService& account = SorvaneAccountService::instance();
        // The step before ends signed in, so this is for a run in which that did not come about;
        // the token is the same, as the requests below are checked against it.
        if (!account.isAuthenticated()) {
            server.route("POST", "/api/v1/auth/login", FakeResponse::json(
                "{\"success\":true,\"token\":\"journey-token\",\"user\":{\"id\":\"u-journey\",\"username\":\"journey_user\","
                "\"displayName\":\"Путник Журни\"}}"));
            QVERIFY(m_app->click(QStringLiteral("railAvatar")));
            QVERIFY(m_app->waitFor(QStringLiteral("loginName")));
            QTest::qWait(300);
            typeInto(QStringLiteral("loginName"), QStringLiteral("journey_user"));
            typeInto(QStringLiteral("loginPassword"), QStringLiteral("secret42"));
            QTest::keyClick(&m_app->view, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(account.isAuthenticated(), 10000);
            QTRY_VERIFY(!m_app->find(QStringLiteral("loginName")));
        }
        // The product's playlists and audio storage, kept as the service keeps them.
        struct Cloud {
            // A single playlist, empty until it is created; a second creation would take its
            // place.
            QJsonObject playlist;
            QSet<QString> stored;
        };
        auto cloud = std::make_shared<Cloud>();
        // The payload's name differs from route to route, so it is passed along with the value.
        const auto reply = [](const char* key, const QJsonValue& value, int status = 200) {
            return FakeResponse::json(QJsonDocument(QJsonObject{{"success", true}, {key, value}}).toJson(), status);
        };
        server.route("POST", "/api/v1/playlists", [cloud, reply](const RecordedRequest& r) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            cloud->playlist = QJsonObject{{"id", "cloud-1"}, {"title", body.value("title")}, {"isPublic", body.value("isPublic")},
                                          {"isOwner", true}, {"trackCount", 0}, {"tracks", QJsonArray()},
                                          {"author", QJsonObject{{"id", "u-journey"}, {"displayName", "Путник Журни"}}}};
            return reply("playlist", cloud->playlist, 201);
        });
        server.route("GET", "/api/v1/playlists/*", [cloud, reply](const RecordedRequest& r) {
            // The star also matches other ids, and those get 404. The list at /my has a route of
            // its own, which must win over this one: it does not end in the playlist's id and
            // would be turned away here.
            if (cloud->playlist.isEmpty() || !r.path.endsWith(QLatin1String("/cloud-1"))) return FakeResponse::withStatus(404);
            return reply("playlist", cloud->playlist);
        });
        server.route("GET", "/api/v1/playlists/my", [cloud, reply](const RecordedRequest&) {
            return reply("playlists", cloud->playlist.isEmpty() ? QJsonArray() : QJsonArray{cloud->playlist});
        });
        server.route("POST", "/api/v1/playlists/cloud-1/tracks", [cloud](const RecordedRequest& r) {
            QJsonArray tracks = cloud->playlist.value("tracks").toArray();
            for (const QJsonValue& t : QJsonDocument::fromJson(r.body).object().value("tracks").toArray()) tracks.append(t);
            cloud->playlist.insert("tracks", tracks);
            // The count is stored beside the tracks, so it is brought up to date with each
            // addition; the library's card shows a count and this is where it comes from.
            cloud->playlist.insert("trackCount", tracks.size());
            return FakeResponse::json("{\"success\":true}", 201);
        });
        server.route("POST", "/api/v1/tracks/storage/check", [cloud](const RecordedRequest& r) {
            QJsonArray existing, missing;
            // Every hash goes into one of the two lists, according to what has been uploaded so
            // far. The storage starts empty, so the first file counts as missing and has to be
            // sent.
            for (const QJsonValue& h : QJsonDocument::fromJson(r.body).object().value("hashes").toArray())
                (cloud->stored.contains(h.toString()) ? existing : missing).append(h);
            return FakeResponse::json(QJsonDocument(QJsonObject{{"existing", existing}, {"missing", missing}}).toJson());
        });
        server.route("POST", "/api/v1/tracks/storage/upload", [cloud](const RecordedRequest& r) {
            // The body is a multipart form. The value of a field follows its header and one empty
            // line, so looking for this exact ending finds the hash wherever the field stands
            // among the parts.
            const QByteArray marker = "name=\"hash\"\r\n\r\n";
            const qsizetype at = r.body.indexOf(marker);
            // The 64 characters after the marker, or an empty value when the form has no such
            // field. The hash is all that is kept; the audio itself is looked at in the request
            // log.
            const QByteArray hash = at < 0 ? QByteArray() : r.body.mid(at + marker.size(), 64);
            cloud->stored.insert(QString::fromLatin1(hash));
            return FakeResponse::json("{\"hash\":\"" + hash + "\"}", 201);
        });

        // Create it from the library.
        QVERIFY(m_app->click(QStringLiteral("railItem2")));
        QTRY_COMPARE(mainController()->selected(), 2);
        QQuickItem* library = m_app->find(QStringLiteral("libraryScreen"));
        QObject* libraryController = library->property("controller").value<QObject*>();
        auto tab = [&](int index) {
            QQuickItem* item = JourneyApp::findIn(m_app->find(QStringLiteral("libraryTabs")), QStringLiteral("tab%1").arg(index));
            QVERIFY(item);
            m_app->clickItem(item);
            QTRY_COMPARE(libraryController->property("selectedTab").toInt(), index);
        };
        tab(1);
        QVERIFY(m_app->waitFor(QStringLiteral("createPlaylistPill")));
        QVERIFY(m_app->click(QStringLiteral("createPlaylistPill")));
        QVERIFY(m_app->waitFor(QStringLiteral("playlistTitleField")));
        QTest::qWait(300);  // the dialog grows in
        // This wording is for a signed-in user, so it shows that the dialog is about to make the
        // playlist online and not on this computer.
        QCOMPARE(m_app->find(QStringLiteral("createPlaylistSubtitle"))->property("text").toString(),
                 QStringLiteral("Синхронизируется с аккаунтом Sorvane"));
        typeInto(QStringLiteral("playlistTitleField"), QStringLiteral("Дорожный микс"));
        QVERIFY(m_app->click(QStringLiteral("createPlaylistSubmit")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->find(QStringLiteral("playlistTitleField")), 8000);
        // The log lists requests by path whatever their method, so the one that created the
        // playlist is picked out by its POST.
        RecordedRequest created;
        for (const RecordedRequest& r : server.requestsTo(QStringLiteral("/api/v1/playlists")))
            if (r.method == "POST") created = r;
        QCOMPARE(created.header("Authorization"), QByteArray("Bearer journey-token"));
        QCOMPARE(QJsonDocument::fromJson(created.body).object().value("title").toString(), QStringLiteral("Дорожный микс"));

        // The player bar's button opens the dialog for the playing track.
        QVERIFY(m_app->click(QStringLiteral("playlistButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("addToPlaylistTitle")));
        QTest::qWait(300);
        QVERIFY(m_app->click(QStringLiteral("addToPlaylistClose")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("addToPlaylistTitle")));

        // A track from the search's results.
        QVERIFY(m_app->click(QStringLiteral("railItem1")));
        QTRY_COMPARE(mainController()->selected(), 1);
        // Every source at once (an earlier step may have left one pill chosen).
        QQuickItem* searchScreen = m_app->find(QStringLiteral("searchScreen"));
        QVERIFY(searchScreen);
        auto* searchController = searchScreen->property("controller").value<SearchScreenController*>();
        // Left on one source's pill, the search below would ask that service alone.
        if (searchController->selectedIndex() != 0) {
            QVariant all;
            QMetaObject::invokeMethod(m_app->find(QStringLiteral("sourcePillBar")), "tabAt", Q_RETURN_ARG(QVariant, all),
                                      Q_ARG(QVariant, 0));
            QVERIFY(all.value<QQuickItem*>());
            m_app->clickItem(all.value<QQuickItem*>());
            QTRY_COMPARE(searchController->selectedIndex(), 0);
        }
        search(QStringLiteral("road trip"));
        QVERIFY(m_app->waitFor(QStringLiteral("trackCard"), 10000));
        QTest::qWait(400);  // the cards settle
        QQuickItem* card = m_app->find(QStringLiteral("trackCard"));
        // Read before the dialog opens and checked to be filled, because the notice quotes it: an
        // empty title would make that comparison say little.
        const QString searchedTitle = card->property("track").value<Track>().title;
        QVERIFY(!searchedTitle.isEmpty());
        QTest::mouseMove(&m_app->view, m_app->centreOf(card));  // its actions show under the pointer
        QVERIFY(m_app->waitFor(QStringLiteral("cardAddToPlaylist")));
        QTest::qWait(250);
        QVERIFY(m_app->click(QStringLiteral("cardAddToPlaylist")));
        // The rows come from the service after the dialog has opened; the playlist made above is
        // the only one, so it is row 0.
        QVERIFY(m_app->waitFor(QStringLiteral("playlistRow_0"), 8000));
        QTest::qWait(300);
        QCOMPARE(m_app->find(QStringLiteral("addToPlaylistTitle"))->property("text").toString(),
                 QStringLiteral("Добавить в плейлист Sorvane"));
        QVERIFY(m_app->click(QStringLiteral("playlistRow_0")));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->find(QStringLiteral("playlistNoticeText")), 10000);
        QCOMPARE(m_app->find(QStringLiteral("playlistNoticeText"))->property("text").toString(),
                 QStringLiteral("Трек \"") + searchedTitle + QStringLiteral("\" сохранен в \"Дорожный микс\""));
        // The notice is what the user is told, and this is what the service really holds.
        QCOMPARE(cloud->playlist.value("trackCount").toInt(), 1);
        QTRY_VERIFY(!m_app->find(QStringLiteral("addToPlaylistTitle")));

        // A local file of the library: uploaded to the storage, then taken in as a cloud track.
        QVERIFY(m_app->click(QStringLiteral("railItem2")));
        QTRY_COMPARE(mainController()->selected(), 2);
        tab(3);
        QVERIFY(m_app->waitFor(QStringLiteral("tileAddToPlaylist")));
        QTest::qWait(300);
        // The first tile's title; the button clicked next is the first as well, so both belong to
        // the same track.
        const QString localTitle = m_app->find(QStringLiteral("tileTitle"))->property("text").toString();
        QVERIFY(m_app->click(QStringLiteral("tileAddToPlaylist")));
        QVERIFY(m_app->waitFor(QStringLiteral("playlistRow_0"), 8000));
        QTest::qWait(300);
        QVERIFY(m_app->click(QStringLiteral("playlistRow_0")));
        // The previous notice may still be on show with the other track's name, so its presence
        // proves nothing; this track's title in it does.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->find(QStringLiteral("playlistNoticeText")) &&
                                     m_app->find(QStringLiteral("playlistNoticeText"))->property("text").toString().contains(localTitle),
                                 15000);
        // One question to the storage for one file, and since the answer was that it is missing,
        // the upload below follows.
        QCOMPARE(server.requestsTo(QStringLiteral("/api/v1/tracks/storage/check")).size(), 1);
        const RecordedRequest upload = server.requestsTo(QStringLiteral("/api/v1/tracks/storage/upload")).first();
        QCOMPARE(upload.header("Authorization"), QByteArray("Bearer journey-token"));
        QVERIFY(upload.body.contains("filename=\""));
        // The mark at the head of a WAV file, so the audio went along and not just its name and
        // hash.
        QVERIFY(upload.body.contains("RIFF"));
        const QJsonArray tracks = cloud->playlist.value("tracks").toArray();
        QCOMPARE(tracks.size(), 2);
        // No longer a local track: it entered the playlist as one of the product's own, with the
        // storage's address to play it from, which another device could use as well.
        QCOMPARE(tracks.at(1).toObject().value("source").toString(), QStringLiteral("sorvane"));
        // The address ends in the hash the storage has just taken in. That set holds a single
        // entry, so its first is the right one.
        QVERIFY(tracks.at(1).toObject().value("extra").toObject().value("cloudAudioUrl").toString().contains(
            QStringLiteral("/api/v1/tracks/audio/") + *cloud->stored.cbegin()));

        // The playlists tab shows it with its two tracks.
        tab(1);
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            // The walk gives up a branch at the first hidden item and ends at the first card that
            // fits both the title and the count. The list is fetched anew after the upload, hence
            // the repeated tries.
            std::function<bool(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (!item || !item->isVisible()) return false;
                if (item->objectName() == QLatin1String("libraryPlaylistCard")) {
                    const QVariantMap entry = item->property("entry").toMap();
                    if (entry.value("title").toString() == QStringLiteral("Дорожный микс") &&
                        entry.value("subtitle").toString().startsWith(QStringLiteral("2 треков")))
                        return true;
                }
                for (QQuickItem* child : item->childItems())
                    if (walk(child)) return true;
                return false;
            };
            return walk(library);
        }(), 10000);
    }

    // The artist page from the player bar: a click on the playing track's artist name opens it over
    // the tab, the artist is followed (and shows so), Play all plays its first track, Back closes it.
    void artistPageFromThePlayerBar() {
        // A SoundCloud hit plays, so the bar names an artist the service knows.
        showSoundCloudResults(QStringLiteral("lil uzi"));
        QVERIFY(m_app->waitFor(QStringLiteral("trackCardArea")));
        QTest::qWait(400);  // the cards settle
        QQuickItem* card = m_app->find(QStringLiteral("trackCard"));
        QVERIFY(card);
        // Copied off the card before the click, so it still names the hit if the results are
        // redrawn.
        const Track hit = card->property("track").value<Track>();
        QCOMPARE(hit.source, TrackSource::soundCloud);
        QVERIFY(m_app->click(QStringLiteral("trackCardArea")));
        AudioPlayerService* player = PlayerBarServices::instance().player();
        QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying() && player->currentTrack() && player->currentTrack()->id == hit.id, 10000);
        QVERIFY(m_app->waitFor(QStringLiteral("titleBlock")));
        QTest::qWait(600);  // the new title block has risen in
        QQuickItem* name = nullptr;
        // The line is made of pieces, and only those marked as links lead to an artist; the first
        // that is visible and has a width is taken. The pointer is reset on each try, because the
        // pieces are made anew when the track changes.
        QTRY_VERIFY([&] {
            QQuickItem* bar = m_app->find(QStringLiteral("titleBlock"));
            auto* line = bar ? bar->findChild<QQuickItem*>(QStringLiteral("artistLine")) : nullptr;
            name = nullptr;
            if (line)
                for (QQuickItem* piece : line->childItems())
                    if (piece->isVisible() && piece->width() > 0 && piece->property("link").toBool()) {
                        name = piece;
                        break;
                    }
            return name != nullptr;
        }());
        // Read before the click, to be compared with the page that opens.
        const QString artist = name->property("text").toString();
        m_app->clickItem(name);
        QVERIFY(m_app->waitFor(QStringLiteral("artistScreen")));
        QQuickItem* page = m_app->find(QStringLiteral("artistScreen"));
        auto* artistPage = page->property("controller").value<QObject*>();
        QVERIFY(artistPage);
        // The page shows at once and fills later. Its error, count and name are compared just once
        // each, so loading has to be over first.
        QTRY_VERIFY_WITH_TIMEOUT(!artistPage->property("isLoading").toBool(), 15000);
        QVERIFY(artistPage->property("error").toString().isEmpty());
        QVERIFY(artistPage->property("trackCount").toInt() > 0);
        QCOMPARE(artistPage->property("name").toString(), artist);
        QQuickItem* heading = m_app->find(QStringLiteral("artistName"));
        QVERIFY(heading && !heading->property("text").toString().isEmpty());
        QVERIFY(m_app->waitFor(QStringLiteral("artistTracks")));

        QVERIFY(m_app->click(QStringLiteral("artistFavorite")));
        // On failure the message gives the artist's id and how many are in the store, which tells
        // an artist that was never saved from a page that did not notice.
        QTRY_VERIFY2(artistPage->property("isFavorite").toBool(),
                     qPrintable(QStringLiteral("artist %1 followed: %2 in the store")
                                    .arg(artistPage->property("favoriteId").toLongLong())
                                    .arg(FavoriteArtistsManager::instance().count())));
        QCOMPARE(m_app->find(QStringLiteral("artistFavorite"))->property("text").toString(), QStringLiteral("В избранном"));
        // The store is asked by the same id, so the button's look and the saved state are known to
        // agree.
        QVERIFY(FavoriteArtistsManager::instance().isFavorite(artistPage->property("favoriteId").toLongLong()));

        // Taken before Play all, so the expected first track is the one the page showed at the
        // click.
        const QVariantList tracks = artistPage->property("tracks").toList();
        QVERIFY(m_app->click(QStringLiteral("artistPlayAll")));
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTrack() && player->currentTrack()->id == tracks.first().value<Track>().id, 10000);

        QVERIFY(m_app->click(QStringLiteral("artistBackButton")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("artistScreen")));
        // The page lay over the search tab and did not replace it, so closing it leaves the same
        // tab selected.
        QCOMPARE(mainController()->selected(), 1);
        QVERIFY(m_app->waitFor(QStringLiteral("searchField")));
    }

    // The room server lives at the product's host, which the user points here in the routing settings.
    void listeningRoomCreateJoinAndPlayTogether() {
        AudioPlayerService* player = PlayerBarServices::instance().player();
        // The track the host starts is the step's own; the room begins quiet.
        const Track track = recordedSoundCloudTracks().value(3);
        // Asking the list for a position it does not have gives an empty track, so a recording
        // with fewer than four usable tracks stops here and not in the middle of the room.
        QVERIFY(!track.id.isEmpty());
        player->pause();
        // A server of its own for the rooms, apart from the fake that answers for the other hosts.
        JamRoomServer rooms;
        QVERIFY(rooms.listen());
        // Holds the changed routing for as long as the step runs. A failed check leaves the step
        // early, and the destructor puts things back then too. It is declared after the room
        // server and so is undone before it: the room is left while its server still answers.
        struct Routing {
            explicit Routing(const QString& host) {
                // The settings are written first and init() reads them after, with the wait making
                // sure that the new host is in force before the first room is asked for.
                SettingsStore::instance().setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
                SettingsStore::instance().setString(QStringLiteral("sorvane_custom_host"), host);
                QCoro::waitFor(SorvaneApiConfig::instance().init());
            }
            ~Routing() {
                // Leaves first, while the routing still points at the room server; then the mode
                // goes back to the one start() wrote, and init() is run again to take it up.
                JamService::instance().leaveRoom();
                SettingsStore::instance().setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("direct"));
                QCoro::waitFor(SorvaneApiConfig::instance().init());
            }
        } routing(rooms.url().authority());

        // Back on the tabs with nothing open over them, where the bar is.
        for (int i = 0; i < 3; ++i) QTest::keyClick(&m_app->view, Qt::Key_Escape);
        // Escape may not have closed the player view, so it is closed through its controller if it
        // is still the page on top.
        if (mainController()->selected() == 3) mainController()->closePlayer();
        QTRY_VERIFY(mainController()->selected() != 3);
        QTest::qWait(400);

        // The bar's pill opens the rooms dialog; a room made on its create tab shows its code.
        QVERIFY(m_app->waitFor(QStringLiteral("jamPlayerButton")));
        // Outside a room the pill has no text, which is what its return at the end of the step is
        // compared with.
        QVERIFY(!m_app->find(QStringLiteral("jamPlayerButtonText")));
        QVERIFY(m_app->click(QStringLiteral("jamPlayerButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("jamLobby")));
        // The dialog asks for the public rooms when it opens, so this also shows that the routing
        // took effect and the requests reach this step's server.
        QTRY_VERIFY(rooms.countOf(QStringLiteral("GET_PUBLIC_ROOMS")) >= 1);
        QVERIFY(m_app->click(QStringLiteral("jamTab1")));
        QVERIFY(m_app->waitFor(QStringLiteral("jamCreateButton")));
        QTest::qWait(150);
        QVERIFY(m_app->click(QStringLiteral("jamCreateButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("jamActiveRoom")));
        // From the server's side, so the code on the screen is checked against its origin and not
        // against itself.
        const QString code = rooms.lastRoomCode();
        QVERIFY(!code.isEmpty());
        QTRY_COMPARE(m_app->find(QStringLiteral("jamCodeTag"))->property("text").toString(), code);

        // A friend joins by the code.
        JamServiceOptions options = JamServiceOptions::standard();
        // The address is copied, so the lambda does not hold on to the server object.
        const QUrl url = rooms.url();
        options.serverUrl = [url] { return url; };
        // The friend is somebody else than the signed-in user; under the same account the room
        // could not tell the two listeners apart.
        options.account = [] {
            JamAccount guest;
            guest.hasUser = true;
            guest.displayName = QStringLiteral("Боб");
            return guest;
        };
        // A second service beside the application's own instance, in the same process. The two
        // meet only through the room server, as two computers would.
        JamService friendJam(options);
        // Plays no sound; it keeps what it was told in fields that the step can read.
        ScriptedJamPlayer friendPlayer;
        friendJam.setPlayer(&friendPlayer);
        // The wait gives back whether the join succeeded, so a wrong code would fail here.
        QVERIFY(QCoro::waitFor(friendJam.joinRoom(code)));
        // The host's screen learns of the friend from the server, so the number is polled.
        QTRY_COMPARE(m_app->find(QStringLiteral("jamMembersHeader"))->property("text").toString(),
                     QStringLiteral("СЛУШАТЕЛИ (2)"));
        QVERIFY(m_app->click(QStringLiteral("jamActiveClose")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("jamActiveRoom")));
        QTRY_COMPARE(m_app->find(QStringLiteral("jamPlayerButtonText"))->property("text").toString(), "JAM " + code);

        // The host starts a track: both players load it and start together.
        QCoro::waitFor(player->playTrack(track));
        // The friend was never told of the track directly: it had to travel from the host through
        // the server, and be started there as well as loaded.
        QTRY_VERIFY_WITH_TIMEOUT(friendPlayer.playing && friendPlayer.track && friendPlayer.track->id == track.id, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(player->isPlaying() && player->currentTrack() && player->currentTrack()->id == track.id, 20000);
        // The room's own state, as the host sees it, besides what the two players do.
        QCOMPARE(JamService::instance().room()->playbackState, QStringLiteral("playing"));

        // Leaving from the dialog closes it and the pill shows the icon alone again.
        QVERIFY(m_app->click(QStringLiteral("jamPlayerButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("jamLeaveButton")));
        QTest::qWait(150);
        QVERIFY(m_app->click(QStringLiteral("jamLeaveButton")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("jamActiveRoom")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("jamPlayerButtonText")));
        // Ends quiet, so no tone runs on while the run is torn down.
        player->pause();
    }
};

// Makes the application object, builds the test class and runs its slots in order. The class is
// declared in this source file and not in a header, so its generated meta-object code has to be
// included below.
QTEST_MAIN(TestJourney)
#include "tst_journey.moc"
