// The settings window as a user meets it, in the real application (a home past its first-run
// setup, every outside host at the loopback fake): opened from the rail, a setting found by the
// search and its page opened, music added from the local files page, the player's layout switched
// to the vinyl and seen on the now-playing view, the language switched and both the window and the
// main screen following, and the window closed with Escape. The steps run in order and share one
// application.
#include "journey_harness.h"

#include "core/appearance/player_ui_service.h"
#include "core/localization/locale_service.h"
#include "core/player/audio_player_service.h"
#include "core/onboarding/onboarding_service.h"
#include "core/storage/local_library_manager.h"
#include "ui/screens/main_screen/main_screen_controller.h"
#include "ui/screens/settings_dialog/settings_dialog_controller.h"
#include "ui/theme/shell_language.h"
#include "ui/widgets/player_bar/player_bar_services.h"

#include <QtTest>

using namespace sorvane;
using namespace sorvane::test;

class TestJourneySettings : public QObject {
    Q_OBJECT

    std::unique_ptr<JourneyApp> m_app;

    SettingsDialogController* settings() const {
        QQuickItem* dialog = m_app->find(QStringLiteral("settingsDialog"));
        return dialog ? dialog->property("controller").value<SettingsDialogController*>() : nullptr;
    }
    QString shownPage() const {
        QQuickItem* loader = m_app->find(QStringLiteral("settingsPageLoader"));
        auto* page = loader ? loader->property("item").value<QQuickItem*>() : nullptr;
        return page ? page->objectName() : QString();
    }
    QString text(const QString& name) const {
        QQuickItem* item = m_app->find(name);
        return item ? item->property("text").toString() : QString();
    }
    void openFromTheRail() {
        QTest::qWait(200);
        QVERIFY(m_app->click(QStringLiteral("railSettings")));
        QVERIFY(m_app->waitFor(QStringLiteral("settingsDialog")));
        QTest::qWait(250);  // the window fades in
    }
    void searchFor(const QString& query) {
        QQuickItem* input = m_app->find(QStringLiteral("settingsSearchInput"));
        QVERIFY(input);
        m_app->clickItem(input);
        QTRY_VERIFY(input->hasActiveFocus());
        m_app->type(query);
        QTRY_COMPARE(settings()->searchQuery(), query);
    }
    void closeWithEscape() {
        QTest::keyClick(&m_app->view, Qt::Key_Escape);
        QTRY_VERIFY(!m_app->find(QStringLiteral("settingsDialog")));
    }

private Q_SLOTS:
    void initTestCase() {
        if (readRealFixture(QStringLiteral("soundcloud/search_tracks.json")).isEmpty())
            QSKIP("the recorded SoundCloud answers are absent");
        ShellLanguage::instance().setOverride(QString());  // the language service speaks
        m_app = std::make_unique<JourneyApp>();
        QVERIFY(m_app->world.server.port() != 0);
        m_app->makeMusicFolder(2);
        QVERIFY(m_app->startOnMainScreen());
    }
    void cleanupTestCase() { m_app.reset(); }

    // The rail's Settings opens the window over the blurred screen, on the player page at first.
    void openSettingsFromTheRail() {
        openFromTheRail();
        QVERIFY(m_app->find(QStringLiteral("settingsHeader")));
        QTRY_COMPARE(shownPage(), QStringLiteral("settingsPlayerPage"));
        QVERIFY(m_app->find(QStringLiteral("railSection_player"))->property("entry").toMap().value("selected").toBool());
    }

    // A setting found by the search opens its page; the rail's groups come back.
    void searchASettingAndOpenItsPage() {
        searchFor(QString::fromUtf8("кэш"));
        QVERIFY(m_app->waitFor(QStringLiteral("settingsResult_21")));
        QVERIFY(text(QStringLiteral("settingsResultsCaption")).startsWith(QString::fromUtf8("Найденные функции (")));
        QVERIFY(m_app->click(QStringLiteral("settingsResult_21")));
        QTRY_COMPARE(shownPage(), QStringLiteral("settingsStoragePage"));
        QVERIFY(m_app->waitFor(QStringLiteral("railSection_player")));
        QTRY_VERIFY(text(QStringLiteral("cacheCardLine")).startsWith(QString::fromUtf8("Кэшировано: ")));
    }

    // The local files page adds a folder through the folder dialog into the real library.
    void addMusicFromTheLocalFilesPage() {
        QVERIFY(m_app->click(QStringLiteral("railSection_localFiles")));
        QVERIFY(m_app->waitFor(QStringLiteral("settingsAddFolder")));
        QTest::qWait(250);
        QVERIFY(m_app->click(QStringLiteral("settingsAddFolder")));
        QVERIFY(m_app->chooseInFolderDialog(m_app->musicFolder));
        QTRY_VERIFY_WITH_TIMEOUT(LocalLibraryManager::instance().count() == 2, 15000);
        QTRY_COMPARE(text(QStringLiteral("localTrackCount")), QString::fromUtf8("2 треков"));
        QTRY_COMPARE(text(QStringLiteral("settingsSnack")), QString::fromUtf8("Добавлено 2 треков из папки"));
    }

    // The vinyl layout chosen on the player page shows on the now-playing view.
    void switchThePlayerLayoutToVinyl() {
        QVERIFY(m_app->click(QStringLiteral("railSection_player")));
        QVERIFY(m_app->waitFor(QStringLiteral("playerLayout_vinyl")));
        QTest::qWait(250);
        QVERIFY(m_app->click(QStringLiteral("playerLayout_vinyl")));
        QTRY_COMPARE(PlayerUiService::instance().layout(), QStringLiteral("vinyl"));
        QTRY_VERIFY(m_app->find(QStringLiteral("playerLayout_vinyl"))->property("selected").toBool());
        closeWithEscape();

        AudioPlayerService* player = PlayerBarServices::instance().player();
        QVERIFY(player);
        const Track song = LocalLibraryManager::instance().tracks().first();
        player->playTrack(song);
        QTRY_VERIFY_WITH_TIMEOUT(player->currentTrack() && player->currentTrack()->id == song.id, 15000);
        QVERIFY(m_app->waitFor(QStringLiteral("expandButton"), 10000));
        QVERIFY(m_app->click(QStringLiteral("expandButton")));
        QQuickItem* screen = m_app->find(QStringLiteral("mainScreen"));
        QTRY_COMPARE(screen->property("controller").value<MainScreenController*>()->selected(), 3);
        QVERIFY(m_app->waitFor(QStringLiteral("vinylRecord"), 10000));
        QVERIFY(m_app->click(QStringLiteral("railItem0")));
        QTRY_COMPARE(screen->property("controller").value<MainScreenController*>()->selected(), 0);
    }

    // The language page switches the window and the main screen at once; Escape closes the window.
    void switchTheLanguageAndCloseWithEscape() {
        openFromTheRail();
        QTRY_COMPARE(shownPage(), QStringLiteral("settingsPlayerPage"));  // the page last chosen in the rail
        QCOMPARE(text(QStringLiteral("titleBarTitle")), QString::fromUtf8("Главная"));
        searchFor(QString::fromUtf8("язык"));
        QVERIFY(m_app->waitFor(QStringLiteral("settingsResult_48")));
        QVERIFY(m_app->click(QStringLiteral("settingsResult_48")));
        QTRY_COMPARE(shownPage(), QStringLiteral("settingsLanguagePage"));
        QVERIFY(m_app->waitFor(QStringLiteral("languageOption_en")));
        QTest::qWait(250);
        QVERIFY(m_app->click(QStringLiteral("languageOption_en")));
        QTRY_VERIFY(LocaleService::instance().isEn());
        QTRY_COMPARE(text(QStringLiteral("settingsPageTitle")), QStringLiteral("Language"));
        QCOMPARE(m_app->find(QStringLiteral("railSection_player"))->property("entry").toMap().value("label").toString(),
                 QStringLiteral("Player"));
        QTRY_COMPARE(text(QStringLiteral("titleBarTitle")), QStringLiteral("Home"));

        closeWithEscape();
        // The next window opens on the page last chosen in the rail, not the search's.
        openFromTheRail();
        QTRY_COMPARE(shownPage(), QStringLiteral("settingsPlayerPage"));
        closeWithEscape();
    }
};

QTEST_MAIN(TestJourneySettings)
#include "tst_journey_settings.moc"
