// The whole application as a new user meets it: the real entry in a fresh home under Xvfb, every
// outside host answered by one loopback fake (recorded answers), clicks and typing through the
// window. The steps run in order and share one application.
//
// Adding a step: write a private slot after the last one (steps run in declaration order), reach
// the screen the way a user does (m_app->click("objectName"), m_app->type(...)), and wait for what
// the user would see (m_app->waitFor("objectName"), QTRY_*). A screen that replaces a "not built
// yet" answer moves its row out of shellControlsAnswer_data() into a step of its own. Give new
// controls an objectName; add what the screen needs from outside to OutsideWorld::answer().
#include "journey_harness.h"

#include "core/account/sorvane_account_service.h"
#include "core/player/audio_player_service.h"
#include "core/storage/favorite_artists_manager.h"
#include "ui/screens/main_screen/main_screen_controller.h"
#include "ui/screens/search_screen/search_screen_controller.h"
#include "ui/shell/navigation_service.h"
#include "ui/shell/quick_file_picker.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/player_bar/player_bar_services.h"
#include "ui/widgets/shell_services.h"

#include <QtTest>

using namespace sorvane;
using namespace sorvane::test;

class TestJourney : public QObject {
    Q_OBJECT

    std::unique_ptr<JourneyApp> m_app;

    QQuickItem* mainScreen() const { return m_app->find(QStringLiteral("mainScreen")); }
    MainScreenController* mainController() const {
        QQuickItem* screen = mainScreen();
        return screen ? screen->property("controller").value<MainScreenController*>() : nullptr;
    }
    QString snackText() const {
        QQuickItem* snack = m_app->find(QStringLiteral("shellSnackBar"));
        return snack ? snack->property("text").toString() : QString();
    }
    // Clicks a control of the profile editor after scrolling it into view, as a user would.
    bool clickInProfile(const QString& name) {
        QQuickItem* item = m_app->find(name);
        QQuickItem* scroller = m_app->find(QStringLiteral("profileScroller"));
        if (!item || !scroller) return false;
        const double y = item->mapToItem(scroller->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y();
        const double top = std::max(0.0, std::min(y - 40, scroller->property("contentHeight").toDouble() - scroller->height()));
        scroller->setProperty("contentY", top);
        QTest::qWait(50);
        m_app->clickItem(item);
        return true;
    }
    void typeInto(const QString& field, const QString& text) {
        QQuickItem* input = m_app->find(field) ? m_app->find(field)->property("input").value<QQuickItem*>() : nullptr;
        QVERIFY2(input, qPrintable(field));
        m_app->clickItem(input);
        QTRY_VERIFY(input->hasActiveFocus());
        QTest::keyClick(&m_app->view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&m_app->view, Qt::Key_Backspace);
        m_app->type(text);
        QTRY_COMPARE(input->property("text").toString(), text);
    }
    void search(const QString& query) {
        QQuickItem* field = m_app->find(QStringLiteral("searchField"));
        QVERIFY(field);
        field->setProperty("text", QString());
        m_app->clickItem(field);
        QTRY_VERIFY(field->hasActiveFocus());
        m_app->type(query);
        QTRY_COMPARE(field->property("text").toString(), query);
    }

private Q_SLOTS:
    void initTestCase() {
        if (readRealFixture(QStringLiteral("soundcloud/search_tracks.json")).isEmpty())
            QSKIP("the recorded SoundCloud answers are absent");
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        m_app = std::make_unique<JourneyApp>();
        QVERIFY(m_app->world.server.port() != 0);
        m_app->makeMusicFolder(3);
        QVERIFY(m_app->start());
    }
    void cleanupTestCase() { m_app.reset(); }

    // The first-run setup to the main screen: a sign-in card answers, the music folder comes in
    // through the application's own folder dialog (no desktop portal here).
    void firstRunSetupToMainScreen() {
        QVERIFY(m_app->waitFor(QStringLiteral("onboardingScreen"), 15000));
        QQuickItem* setup = m_app->find(QStringLiteral("onboardingScreen"));
        auto step = [setup] { return setup->property("currentStep").toInt(); };
        // "Continue" once the step has slid in, as a user waits for it.
        auto next = [&](int to) {
            QTest::qWait(600);
            QVERIFY(m_app->click(QStringLiteral("continueButton")));
            QTRY_COMPARE(step(), to);
        };
        next(1);
        QVERIFY(m_app->waitFor(QStringLiteral("fontChip_inter")));
        next(2);

        // YouTube Music's sign-in is not built: its card says so.
        QVERIFY(m_app->waitFor(QStringLiteral("serviceButton0")));
        QTest::qWait(400);  // the step slides in
        QVERIFY(m_app->click(QStringLiteral("serviceButton0")));
        QTRY_VERIFY(m_app->find(QStringLiteral("snackText")) &&
                    m_app->find(QStringLiteral("snackText"))->property("text").toString().startsWith(QStringLiteral("Ещё не готово")));

        // Spotify signs in through the browser: it approves and comes back to the app's receiver.
        QVERIFY(m_app->click(QStringLiteral("serviceButton1")));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->browser->done, 15000);
        QCOMPARE(m_app->browser->finalPage.status, 200);
        auto spotifyCard = [this] { return m_app->find(QStringLiteral("serviceCard1"))->property("modelData").toMap(); };
        QTRY_VERIFY_WITH_TIMEOUT(spotifyCard().value(QStringLiteral("signedIn")).toBool(), 15000);
        QCOMPARE(spotifyCard().value(QStringLiteral("accountLine")).toString(), QStringLiteral("JM Wizzler"));

        next(3);
        QVERIFY(m_app->waitFor(QStringLiteral("addFolderButton")));
        QTest::qWait(400);
        QVERIFY(m_app->click(QStringLiteral("addFolderButton")));
        QTRY_VERIFY_WITH_TIMEOUT(QuickDialogFilePicker::openDialog() != nullptr, 8000);
        QObject* dialog = QuickDialogFilePicker::openDialog();
        QCOMPARE(dialog->objectName(), QStringLiteral("fallbackFolderDialog"));
        // The user walks to the folder and chooses it.
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(m_app->musicFolder));
        QTest::qWait(200);
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_VERIFY_WITH_TIMEOUT(m_app->find(QStringLiteral("libraryCountLine")) &&
                                     m_app->find(QStringLiteral("libraryCountLine"))->property("text").toString().contains(QLatin1Char('3')),
                                 15000);

        next(4);
        next(5);
        QVERIFY(m_app->waitFor(QStringLiteral("launchButton")));
        QTest::qWait(400);
        QVERIFY(m_app->click(QStringLiteral("launchButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("mainScreen"), 15000));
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
        QVERIFY(m_app->world.requestsStartingWith(QStringLiteral("/search/tracks")) >= 1);

        QQuickItem* pills = m_app->find(QStringLiteral("sourcePillBar"));
        QVERIFY(pills);
        QVERIFY2(pills->width() > 200, qPrintable(QString::number(pills->width())));
        QVariant soundCloud;
        QMetaObject::invokeMethod(pills, "tabAt", Q_RETURN_ARG(QVariant, soundCloud), Q_ARG(QVariant, 2));
        QVERIFY(soundCloud.value<QQuickItem*>());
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
        auto* search = screen->property("controller").value<SearchScreenController*>();
        QVariant all;
        QMetaObject::invokeMethod(m_app->find(QStringLiteral("sourcePillBar")), "tabAt", Q_RETURN_ARG(QVariant, all),
                                  Q_ARG(QVariant, 0));
        m_app->clickItem(all.value<QQuickItem*>());
        QTRY_COMPARE(search->selectedIndex(), 0);
        this->search(QStringLiteral("offline"));
        QTRY_COMPARE_WITH_TIMEOUT(search->resultState(), QStringLiteral("empty"), 20000);
        QVERIFY(m_app->waitFor(QStringLiteral("errorList")));
        QVERIFY(!search->sourceErrors().isEmpty());
        // SoundCloud's reason (Spotify, signed in at the setup, fails here too, with its own).
        QString soundCloud;
        for (const QVariant& row : search->sourceErrors())
            if (row.toMap().value(QStringLiteral("label")).toString().contains(QLatin1String("SoundCloud")))
                soundCloud = row.toMap().value(QStringLiteral("message")).toString();
        QCOMPARE(soundCloud, QStringLiteral("Ошибка на стороне сервиса (сбой сервера)"));
        QVERIFY(m_app->find(QStringLiteral("adviceIcon")));
        search->retry();  // leaves the card for the next steps' search
        this->search(QStringLiteral("lofi"));
        QVERIFY(m_app->waitFor(QStringLiteral("tracksSection"), 15000));
    }

    // A hit plays; the bar appears and its expand button opens the now-playing page.
    void playAHitAndExpand() {
        QVERIFY(m_app->waitFor(QStringLiteral("trackCardArea")));
        QVERIFY(m_app->click(QStringLiteral("trackCardArea")));
        AudioPlayerService* player = PlayerBarServices::instance().player();
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTrack().has_value(), 10000);
        QVERIFY(m_app->waitFor(QStringLiteral("expandButton"), 10000));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->world.requestsStartingWith(QStringLiteral("/audio.wav")) >= 1, 15000);
        QVERIFY(m_app->click(QStringLiteral("expandButton")));
        QTRY_COMPARE(mainController()->selected(), 3);
        // Back to the search page; a tap on the bar opens the player too.
        QVERIFY(m_app->click(QStringLiteral("railItem1")));
        QTRY_COMPARE(mainController()->selected(), 1);
        QVERIFY(m_app->waitFor(QStringLiteral("titleBlock")));
        QVERIFY(m_app->click(QStringLiteral("titleBlock")));
        QTRY_COMPARE(mainController()->selected(), 3);
        QVERIFY(m_app->click(QStringLiteral("railItem1")));
        QTRY_COMPARE(mainController()->selected(), 1);
    }

    // Each control of the shell and the bar reaches its destination's answer.
    void shellControlsAnswer_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("destination");
        QTest::newRow("settings") << "railSettings" << int(NavigationService::Settings);
        QTest::newRow("downloads") << "downloadQueueTarget" << int(NavigationService::DownloadQueue);
        QTest::newRow("equalizer") << "equalizerButton" << int(NavigationService::Equalizer);
        QTest::newRow("queue") << "queueButton" << int(NavigationService::Queue);
        QTest::newRow("add to playlist") << "playlistButton" << int(NavigationService::AddToPlaylist);
    }
    void shellControlsAnswer() {
        QFETCH(QString, control);
        QFETCH(int, destination);
        QSignalSpy answered(&NavigationService::instance(), &NavigationService::notBuiltAnswered);
        QTest::qWait(300);  // the previous answer and page change settle
        QVERIFY2(m_app->click(control), qPrintable(control));
        QTRY_COMPARE(answered.count(), 1);
        QCOMPARE(answered.first().first().value<NavigationService::Destination>(), destination);
        QTRY_COMPARE(snackText(), NavigationService::instance().notBuiltText(NavigationService::Destination(destination)));
    }

    // The product's account from the rail's avatar: a new account, signing out and in again, the
    // profile saved on the web service, then signing out.
    void accountFromTheRail() {
        LoopbackHttpServer& server = m_app->world.server;
        // The routes outlive this step: they share the user record they answer with.
        auto user = std::make_shared<QJsonObject>(QJsonObject{{"id", "u-journey"}, {"username", "journey_user"},
                                                              {"displayName", "journey_user"}, {"avatarUrl", QJsonValue()},
                                                              {"bio", ""}, {"createdAt", "2026-12-27T10:00:00Z"}});
        auto signedIn = [user](int status) {
            return FakeResponse::json(
                QJsonDocument(QJsonObject{{"success", true}, {"token", "journey-token"}, {"user", *user}}).toJson(), status);
        };
        server.route("POST", "/api/v1/auth/register", [signedIn](const RecordedRequest&) { return signedIn(201); });
        server.route("POST", "/api/v1/auth/login", [signedIn](const RecordedRequest&) { return signedIn(200); });
        server.route("POST", "/api/v1/auth/logout", FakeResponse::json("{\"success\":true}"));
        server.route("PUT", "/api/v1/auth/profile", [user](const RecordedRequest& request) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            for (const char* key : {"displayName", "username", "bio"}) user->insert(key, body.value(key));
            return FakeResponse::json(QJsonDocument(QJsonObject{{"success", true}, {"user", *user}}).toJson());
        });
        SorvaneAccountService& account = SorvaneAccountService::instance();
        auto railUser = [] { return ShellServices::instance().currentUser().value(QStringLiteral("username")).toString(); };

        // Register.
        QVERIFY(m_app->click(QStringLiteral("railAvatar")));
        QVERIFY(m_app->waitFor(QStringLiteral("authSubmit")));
        QTest::qWait(300);  // the dialog grows in
        QVERIFY(m_app->click(QStringLiteral("tabRegister")));
        QVERIFY(m_app->waitFor(QStringLiteral("regUsername")));
        typeInto(QStringLiteral("regUsername"), QStringLiteral("journey_user"));
        typeInto(QStringLiteral("regPassword"), QStringLiteral("secret42"));
        QVERIFY(m_app->click(QStringLiteral("authSubmit")));
        QTRY_VERIFY_WITH_TIMEOUT(account.isAuthenticated(), 10000);
        QTRY_VERIFY(!m_app->find(QStringLiteral("authSubmit")));
        QTRY_COMPARE(railUser(), QStringLiteral("journey_user"));
        const RecordedRequest registration = server.requestsTo(QStringLiteral("/api/v1/auth/register")).first();
        QVERIFY(registration.header("X-Device-HWID").startsWith("hwid_"));
        QCOMPARE(QJsonDocument::fromJson(registration.body).object().value("password").toString(), QStringLiteral("secret42"));

        // Sign out from the profile, then log in again.
        QVERIFY(m_app->click(QStringLiteral("railAvatar")));
        QVERIFY(m_app->waitFor(QStringLiteral("signOut")));
        QTest::qWait(300);
        QVERIFY(clickInProfile(QStringLiteral("signOut")));
        QTRY_VERIFY(!account.isAuthenticated());
        QTRY_COMPARE(railUser(), QString());
        QTRY_VERIFY(!m_app->find(QStringLiteral("signOut")));
        QTest::qWait(200);
        QVERIFY(m_app->click(QStringLiteral("railAvatar")));
        QVERIFY(m_app->waitFor(QStringLiteral("loginName")));
        QTest::qWait(300);
        typeInto(QStringLiteral("loginName"), QStringLiteral("journey_user"));
        typeInto(QStringLiteral("loginPassword"), QStringLiteral("secret42"));
        QTest::keyClick(&m_app->view, Qt::Key_Return);  // Enter submits
        QTRY_VERIFY_WITH_TIMEOUT(account.isAuthenticated(), 10000);
        QCOMPARE(server.requestsTo(QStringLiteral("/api/v1/auth/login")).size(), 1);

        // Edit the profile.
        QTRY_VERIFY(!m_app->find(QStringLiteral("authSubmit")));
        QTest::qWait(200);
        QVERIFY(m_app->click(QStringLiteral("railAvatar")));
        QVERIFY(m_app->waitFor(QStringLiteral("displayNameField")));
        QTest::qWait(300);
        typeInto(QStringLiteral("displayNameField"), QStringLiteral("Journey Person"));
        QVERIFY(clickInProfile(QStringLiteral("profileSave")));
        QTRY_COMPARE_WITH_TIMEOUT(account.currentUser()->displayName, QStringLiteral("Journey Person"), 10000);
        QTRY_VERIFY(!m_app->find(QStringLiteral("profileSave")));
        QTest::qWait(200);
        QTRY_COMPARE(ShellServices::instance().currentUser().value(QStringLiteral("displayName")).toString(),
                     QStringLiteral("Journey Person"));

        // Sign out again from the profile.
        QVERIFY(m_app->click(QStringLiteral("railAvatar")));
        QVERIFY(m_app->waitFor(QStringLiteral("signOut")));
        QTest::qWait(300);
        QVERIFY(clickInProfile(QStringLiteral("signOut")));
        QTRY_VERIFY(!account.isAuthenticated());
        QCOMPARE(server.requestsTo(QStringLiteral("/api/v1/auth/logout")).size(), 2);
        QCOMPARE(server.requestsTo(QStringLiteral("/api/v1/auth/logout")).last().header("Authorization"),
                 QByteArray("Bearer journey-token"));
        QTRY_COMPARE(railUser(), QString());
        QTRY_VERIFY(!m_app->find(QStringLiteral("signOut")));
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
        this->search(QStringLiteral("muse"));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->world.requestsStartingWith(QStringLiteral("/v1/search")) >= 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(search->resultState(), QStringLiteral("results"), 15000);
        QVERIFY(m_app->waitFor(QStringLiteral("tracksSection"), 15000));
        const QByteArray token = QJsonDocument::fromJson(readRealFixture(QStringLiteral("spotify/token_authorization_code.json")))
                                     .object()
                                     .value(QStringLiteral("access_token"))
                                     .toString()
                                     .toUtf8();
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
        QVERIFY(m_app->waitFor(QStringLiteral("homeSection"), 20000));
        QVERIFY(m_app->world.requestsStartingWith(QStringLiteral("/charts")) >= 1);
        QVERIFY(m_app->find(QStringLiteral("sectionTitle"))->property("text").toString().size() > 0);
        QVERIFY(m_app->find(QStringLiteral("trackCard")));

        AudioPlayerService* player = PlayerBarServices::instance().player();
        QVERIFY(player && !player->isWaveMode());
        auto title = [this] { return m_app->find(QStringLiteral("waveTitle"))->property("text").toString(); };
        QCOMPARE(title(), QStringLiteral("Моя волна (Яндекс Музыка)"));
        QVERIFY(m_app->click(QStringLiteral("waveBannerArea")));
        QTRY_VERIFY_WITH_TIMEOUT(player->isWaveMode(), 10000);
        QTRY_COMPARE(title(), QStringLiteral("Моя волна (Яндекс) играет"));
        QVERIFY(m_app->click(QStringLiteral("waveBannerArea")));
        QTRY_VERIFY(!player->isWaveMode());
        QTRY_COMPARE(title(), QStringLiteral("Моя волна (Яндекс Музыка)"));
    }

    // The playing track is found on YouTube Music from the bar's switch button and played from there.
    void switchAPlayingTracksPlatform() {
        m_app->world.youTubeMusicSearch = true;
        AudioPlayerService* player = PlayerBarServices::instance().player();
        QTRY_VERIFY(player->currentTrack());
        QVERIFY(player->currentTrack()->source != TrackSource::youtube);
        QVERIFY(m_app->click(QStringLiteral("switchPlatformButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("platformSwitcherContent")));
        QVERIFY(m_app->waitFor(QStringLiteral("switchButton"), 15000));
        QVERIFY(m_app->world.requestsStartingWith(QStringLiteral("/youtubei/v1/search")) >= 1);
        QTest::qWait(300);  // the dialog grows in
        QVERIFY(m_app->click(QStringLiteral("switchButton")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("platformSwitcherContent")));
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
        library->property("controller").value<QObject*>()->setProperty("selectedTab", 1);
        QVERIFY(m_app->waitFor(QStringLiteral("yandexSignInPill")));
        QTest::qWait(300);
        QVERIFY(m_app->click(QStringLiteral("yandexSignInPill")));
        QVERIFY(m_app->waitFor(QStringLiteral("method_device")));
        QTest::qWait(300);  // the chooser grows in
        QVERIFY(m_app->click(QStringLiteral("method_device")));
        QTRY_VERIFY_WITH_TIMEOUT(m_app->find(QStringLiteral("deviceUserCode")) &&
                                     m_app->find(QStringLiteral("deviceUserCode"))->property("text").toString() == QLatin1String("JRNY2468"),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_app->find(QStringLiteral("accountToast")) &&
                                     m_app->find(QStringLiteral("accountToast"))->property("text").toString() ==
                                         QStringLiteral("Добро пожаловать в Яндекс Музыку, Путник!"),
                                 20000);
        QVERIFY(m_app->world.yandexPolls >= 2);
        QTRY_VERIFY(!m_app->find(QStringLiteral("yandexSignInPill")) || !m_app->find(QStringLiteral("yandexSignInPill"))->isVisible());
    }

    // Signed in, the Yandex pill's search and My Wave on the Yandex engine go out with the account's token.
    void yandexSearchAndWaveUseTheAccount() {
        const QByteArray bearer = "OAuth " + OutsideWorld::yandexToken();
        auto sentWithToken = [this, &bearer](const QString& prefix) {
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
        this->search(QStringLiteral("angel"));
        QTRY_COMPARE_WITH_TIMEOUT(search->resultState(), QStringLiteral("results"), 15000);
        QVERIFY2(sentWithToken(QStringLiteral("/search")), "the Yandex search carries the account's token");

        QVERIFY(m_app->click(QStringLiteral("railItem0")));
        QTRY_COMPARE(mainController()->selected(), 0);
        AudioPlayerService* player = PlayerBarServices::instance().player();
        if (player->isWaveMode()) QVERIFY(m_app->click(QStringLiteral("waveBannerArea")));
        QTRY_VERIFY(!player->isWaveMode());
        QVERIFY(m_app->click(QStringLiteral("waveBannerArea")));
        QTRY_VERIFY_WITH_TIMEOUT(player->isWaveMode(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(sentWithToken(QStringLiteral("/rotor/station/user:onyourwave/tracks")), 10000);
        QVERIFY(m_app->click(QStringLiteral("waveBannerArea")));
        QTRY_VERIFY(!player->isWaveMode());
    }

    // The library: a folder imported on the local files tab, one of its tracks found by typing,
    // played and liked, then seen on the likes tab; a Spotify playlist hidden from its card and
    // brought back in the visibility dialog.
    void libraryImportFindPlayLikeAndHide() {
        const QString folder = m_app->home.file(QStringLiteral("Music/Library"));
        for (int i = 0; i < 2; ++i) {
            AudioTags tags;
            tags.title = QStringLiteral("Library Song %1").arg(i + 1);
            tags.artist = QStringLiteral("Loopback Band");
            QVERIFY(writeTaggedWav(folder + QStringLiteral("/lib%1.wav").arg(i + 1), ToneSpec{}, tags));
        }
        QVERIFY(m_app->click(QStringLiteral("railItem2")));
        QTRY_COMPARE(mainController()->selected(), 2);
        QQuickItem* library = m_app->find(QStringLiteral("libraryScreen"));
        QVERIFY(library);
        auto tab = [&](int index) {
            QQuickItem* item = JourneyApp::findIn(m_app->find(QStringLiteral("libraryTabs")), QStringLiteral("tab%1").arg(index));
            QVERIFY(item);
            m_app->clickItem(item);
            QTRY_COMPARE(library->property("controller").value<QObject*>()->property("selectedTab").toInt(), index);
        };
        tab(3);
        QVERIFY(m_app->waitFor(QStringLiteral("libraryAddFolderButton")));
        QVERIFY(m_app->click(QStringLiteral("libraryAddFolderButton")));
        QTRY_VERIFY_WITH_TIMEOUT(QuickDialogFilePicker::openDialog() != nullptr, 8000);
        QObject* dialog = QuickDialogFilePicker::openDialog();
        dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
        QTest::qWait(200);
        QMetaObject::invokeMethod(dialog, "accept");
        // The setup's three songs and these two.
        QTRY_VERIFY_WITH_TIMEOUT(m_app->find(QStringLiteral("libraryCountText")) &&
                                     m_app->find(QStringLiteral("libraryCountText"))->property("text").toString() == QStringLiteral("5 треков"),
                                 15000);

        QQuickItem* field = m_app->find(QStringLiteral("librarySearch"));
        QVERIFY(field);
        m_app->clickItem(field);
        QTRY_VERIFY(field->hasActiveFocus());
        m_app->type(QStringLiteral("library song 2"));
        QTRY_COMPARE(m_app->find(QStringLiteral("libraryCountText"))->property("text").toString(), QStringLiteral("1 треков"));
        QTRY_COMPARE(m_app->find(QStringLiteral("tileTitle"))->property("text").toString(), QStringLiteral("Library Song 2"));
        QVERIFY(m_app->click(QStringLiteral("trackTileArea")));
        AudioPlayerService* player = PlayerBarServices::instance().player();
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTrack() && player->currentTrack()->title == QLatin1String("Library Song 2"), 10000);
        QVERIFY(m_app->click(QStringLiteral("tileLike")));

        // The likes tab keeps the query: the liked file is there.
        tab(0);
        QTRY_COMPARE(m_app->find(QStringLiteral("tileTitle"))->property("text").toString(), QStringLiteral("Library Song 2"));
        QVERIFY(m_app->click(QStringLiteral("clearSearchButton")));
        QTRY_COMPARE(field->property("text").toString(), QString());

        // Spotify, signed in at the setup, lists its playlists; hiding one drops its card.
        tab(1);
        auto cardTitles = [this] {
            QStringList titles;
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (!item || !item->isVisible()) return;
                if (item->objectName() == QLatin1String("playlistTitle")) titles << item->property("text").toString();
                for (QQuickItem* child : item->childItems()) walk(child);
            };
            walk(m_app->find(QStringLiteral("libraryScreen")));
            return titles;
        };
        QTRY_VERIFY_WITH_TIMEOUT(cardTitles().contains(QStringLiteral("Wizzlers Big Playlist")), 15000);
        QQuickItem* card = m_app->find(QStringLiteral("libraryPlaylistCard"));
        QVERIFY(card);
        const QString hidden = card->property("entry").toMap().value(QStringLiteral("title")).toString();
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
        QTRY_VERIFY([&] {
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (!item || !item->isVisible() || off) return;
                if (item->objectName() == QLatin1String("hiddenSwitch") && !item->property("checked").toBool()) off = item;
                for (QQuickItem* child : item->childItems()) walk(child);
            };
            walk(m_app->view.contentItem());
            return off != nullptr;
        }());
        m_app->clickItem(off);
        QTRY_VERIFY(cardTitles().contains(hidden));
        QVERIFY(m_app->click(QStringLiteral("hiddenDone")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("hiddenDialogTitle")));
    }

    // The now-playing view: expanded from the bar, a seek on its timeline, its track menu, and, in the
    // narrow window, a downward drag that closes it.
    void nowPlayingSeekMenuAndDragToClose() {
        AudioPlayerService* player = PlayerBarServices::instance().player();
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTrack() && player->durationMs() > 0, 10000);
        QVERIFY(m_app->click(QStringLiteral("expandButton")));
        QTRY_COMPARE(mainController()->selected(), 3);
        QVERIFY(m_app->waitFor(QStringLiteral("nowPlayingSlider")));
        QTest::qWait(500);  // the page slides in
        QQuickItem* slider = m_app->find(QStringLiteral("nowPlayingSlider"));
        const QPoint at = slider->mapToScene(QPointF(slider->width() * 0.75, slider->height() / 2)).toPoint();
        QTest::mouseClick(&m_app->view, Qt::LeftButton, {}, at);
        QTRY_VERIFY(player->positionMs() > player->durationMs() * 0.6);

        QVERIFY(m_app->click(QStringLiteral("trackMenuButton")));
        QVERIFY(m_app->waitFor(QStringLiteral("menuItem_copy_info")));
        QVERIFY(m_app->click(QStringLiteral("menuItem_copy_info")));
        const auto noteText = [this] {
            QObject* note = m_app->root()->findChild<QObject*>(QStringLiteral("nowPlayingSnack"));
            return note ? note->property("text").toString() : QString();
        };
        QTRY_COMPARE(noteText(), QStringLiteral("Название трека скопировано"));

        const QSize wide = m_app->view.size();
        m_app->view.resize(420, 820);
        QVERIFY(m_app->waitFor(QStringLiteral("mobilePortrait")));
        QTest::qWait(400);
        const QPoint from(210, 330);
        QTest::mousePress(&m_app->view, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 10; ++i) QTest::mouseMove(&m_app->view, from + QPoint(0, 26 * i), 30);
        QTest::mouseRelease(&m_app->view, Qt::LeftButton, {}, from + QPoint(0, 260), 30);
        QTRY_VERIFY_WITH_TIMEOUT(mainController()->selected() != 3, 3000);
        m_app->view.resize(wide);
        QTest::qWait(300);
    }

    // The playing track's lyrics: found on the lyric service (LRCLIB's fake answers the recorded LRC)
    // and shown, line by line, in the now-playing view's lyrics panel.
    void playingTrackShowsItsLyrics() {
        if (readRealFixture(QStringLiteral("lyrics/amll_1778661245_en.lrc")).isEmpty()) QSKIP("recorded LRC missing");
        AudioPlayerService* player = PlayerBarServices::instance().player();
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTrack().has_value(), 10000);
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
        // The fake's tone is short and the queue moves on: the track is held once its lyrics are in.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            if (panel->property("lineCount").toInt() < 10 || panel->property("state").toInt() != 2) return false;
            player->pause();
            return true;
        }(), 15000);
        QVERIFY(m_app->world.requestsStartingWith(QStringLiteral("/api/search")) >= 1);
        QVERIFY(m_app->waitFor(QStringLiteral("lyricsList")));
        QVERIFY(panel->property("synced").toBool());
        QVERIFY(m_app->waitFor(QStringLiteral("karaokeLine")));
    }

    // The artist page from the player bar: a click on the playing track's artist name opens it over
    // the tab, the artist is followed (and shows so), Play all plays its first track, Back closes it.
    void artistPageFromThePlayerBar() {
        QVERIFY(m_app->click(QStringLiteral("railItem1")));
        QTRY_COMPARE(mainController()->selected(), 1);
        QTest::qWait(300);
        // A SoundCloud hit plays, so the bar names an artist the service knows.
        QVERIFY(m_app->waitFor(QStringLiteral("trackCardArea")));
        QVERIFY(m_app->click(QStringLiteral("trackCardArea")));
        AudioPlayerService* player = PlayerBarServices::instance().player();
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTrack() && player->currentTrack()->source == TrackSource::soundCloud, 10000);
        QVERIFY(m_app->waitFor(QStringLiteral("titleBlock")));
        QTest::qWait(600);  // the new title block has risen in
        QQuickItem* name = nullptr;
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
        const QString artist = name->property("text").toString();
        m_app->clickItem(name);
        QVERIFY(m_app->waitFor(QStringLiteral("artistScreen")));
        QQuickItem* page = m_app->find(QStringLiteral("artistScreen"));
        auto* artistPage = page->property("controller").value<QObject*>();
        QVERIFY(artistPage);
        QTRY_VERIFY_WITH_TIMEOUT(!artistPage->property("isLoading").toBool(), 15000);
        QVERIFY(artistPage->property("error").toString().isEmpty());
        QVERIFY(artistPage->property("trackCount").toInt() > 0);
        QCOMPARE(artistPage->property("name").toString(), artist);
        QQuickItem* heading = m_app->find(QStringLiteral("artistName"));
        QVERIFY(heading && !heading->property("text").toString().isEmpty());
        QVERIFY(m_app->waitFor(QStringLiteral("artistTracks")));

        QVERIFY(m_app->click(QStringLiteral("artistFavorite")));
        QTRY_VERIFY(artistPage->property("isFavorite").toBool());
        QCOMPARE(m_app->find(QStringLiteral("artistFavorite"))->property("text").toString(), QStringLiteral("В избранном"));
        QVERIFY(FavoriteArtistsManager::instance().isFavorite(artistPage->property("favoriteId").toLongLong()));

        const QVariantList tracks = artistPage->property("tracks").toList();
        QVERIFY(m_app->click(QStringLiteral("artistPlayAll")));
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTrack() && player->currentTrack()->id == tracks.first().value<Track>().id, 10000);

        QVERIFY(m_app->click(QStringLiteral("artistBackButton")));
        QTRY_VERIFY(!m_app->find(QStringLiteral("artistScreen")));
        QCOMPARE(mainController()->selected(), 1);
        QVERIFY(m_app->waitFor(QStringLiteral("searchField")));
    }
};

QTEST_MAIN(TestJourney)
#include "tst_journey.moc"
