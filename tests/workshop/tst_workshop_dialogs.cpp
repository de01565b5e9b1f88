// The catalogue's and the publish dialog's logic: a listing with a mistyped theme JSON or a hostile id
// becomes one unusable card without breaking the others, "My Themes" offers local deletion for the
// user's own themes, apply runs one at a time, and the publish dialog's pages, tags, seconds, status
// texts and the preview size limit.
#include "loopback_http_server.h"
#include "temp_home.h"

#include "core/custom_themes/custom_theme_manager.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/server_api/sorvane_http_overrides.h"
#include "core/workshop/workshop_service.h"
#include "ui/workshop/theme_publish_controller.h"
#include "ui/workshop/theme_workshop_controller.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>

using namespace sorvane;
using sorvane::test::FakeResponse;

void qml_register_types_Sorvane();

namespace {

// Four listings, of which two can be used: the second has a text where particleDensity needs a
// number, and the third has an id that means the parent folder when used in a path.
const QByteArray kCatalogue = R"({"themes":[{"id":"1","name":"Fine","primaryColor":4294198070},)"
                              R"({"id":"2","name":"Mistyped","themeJson":{"name":"X","primaryColor":1,"secondaryColor":1,"backgroundColor":1,"particleDensity":"many"}},)"
                              R"({"id":"..","name":"Climber"},{"id":"3","name":"Also fine"}]})";

// Finds the first card with this name. A missing card gives an empty map, whose flags all read as
// false and whose index reads as 0, so a check for false does not by itself prove that the card is
// there.
QVariantMap cardNamed(const ThemeWorkshopController& ctl, const QString& name) {
    for (const QVariant& card : ctl.cards())
        if (card.toMap().value("name").toString() == name) return card.toMap();
    return {};
}

}  // namespace

// The services are singletons that outlive a single test, so init() and cleanup() give each test,
// and each data row, its own home, server and service instances.
class WorkshopDialogsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<test::LoopbackHttpServer> server;

private Q_SLOTS:
    void initTestCase() {
        qml_register_types_Sorvane();
        SorvaneHttpOverrides::install();
    }
    void init() {
        home = std::make_unique<test::TempHome>();
        server = std::make_unique<test::LoopbackHttpServer>();
        QVERIFY(server->listen());
        // Custom routing with the loopback host keeps the tests' requests on this machine. The
        // server has to be listening first, since its host is what gets stored.
        SettingsStore::instance().setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
        SettingsStore::instance().setString(QStringLiteral("sorvane_custom_host"), server->host());
        // The old instance is dropped so that the new one reads the two settings just written.
        SorvaneApiConfig::resetInstance();
        QCoro::waitFor(SorvaneApiConfig::instance().init());
        server->route("GET", "/api/v1/workshop/themes", FakeResponse::json(kCatalogue));
    }
    void cleanup() {
        // The services go first, while the server and the home folder they were using still exist.
        WorkshopService::resetInstance();
        CustomThemeManager::resetInstance();
        SorvaneApiConfig::resetInstance();
        server.reset();
        home.reset();
    }

    void aBrokenListingIsOneUnusableCard() {
        ThemeWorkshopController ctl;
        // The controller exists before the load, so its cards must follow what the service fetches
        // later.
        QCoro::waitFor(WorkshopService::instance().fetchThemes());
        QVERIFY(WorkshopService::instance().error().value_or(QString()).isEmpty());
        // The bad listings stay visible as cards instead of being dropped, and they do not fail
        // the load as a whole.
        QCOMPARE(ctl.cards().size(), 4);
        QCOMPARE(cardNamed(ctl, "Fine").value("usable").toBool(), true);
        QCOMPARE(cardNamed(ctl, "Also fine").value("canApply").toBool(), true);
        const QVariantMap broken = cardNamed(ctl, "Mistyped");
        QCOMPARE(broken.value("usable").toBool(), false);
        QCOMPARE(broken.value("canApply").toBool(), false);
        QCOMPARE(cardNamed(ctl, "Climber").value("usable").toBool(), false);
        // Its apply does nothing at all.
        ctl.apply(broken.value("index").toInt(), false);
        // apply() does not hand back anything to wait for, so the event loop gets time to run
        // whatever the call might have started.
        QTest::qWait(100);
        QVERIFY(!CustomThemeManager::instance().activeTheme());
    }

    void applyRunsOneAtATimeAndSaysSo() {
        ThemeWorkshopController ctl;
        QCoro::waitFor(WorkshopService::instance().fetchThemes());
        QSignalSpy messages(&ctl, &ThemeWorkshopController::message);
        // While it runs every apply button is off, and the running card shows it.
        bool seenRunning = false;
        // The running state exists only between the start and the end of applyCard(), so it is
        // caught from the change signal: while "Fine" is being applied, the other card must not
        // offer apply.
        connect(&ctl, &ThemeWorkshopController::changed, this, [&] {
            if (cardNamed(ctl, "Fine").value("isApplying").toBool())
                seenRunning = !cardNamed(ctl, "Also fine").value("canApply").toBool();
        });
        QCoro::waitFor(ctl.applyCard(cardNamed(ctl, "Fine").value("index").toInt()));
        QVERIFY(seenRunning);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0][0].toString(), QStringLiteral("Применена тема «Fine»"));
        // An installed listing gets the prefix workshop_ before its id, here 1, which keeps it
        // apart from the user's own ids such as custom_7.
        QCOMPARE(CustomThemeManager::instance().activeTheme()->id, QStringLiteral("workshop_1"));
        const QVariantMap applied = cardNamed(ctl, "Fine");
        QCOMPARE(applied.value("isActive").toBool(), true);
        QCOMPARE(applied.value("isInstalled").toBool(), true);
        // The active theme cannot be applied again, while the other card is free once more, so the
        // lock was released at the end.
        QCOMPARE(applied.value("canApply").toBool(), false);
        QCOMPARE(cardNamed(ctl, "Also fine").value("canApply").toBool(), true);
    }

    void myThemesOffersLocalDeletion() {
        CustomThemeModel own;
        own.id = QStringLiteral("custom_7");
        own.name = QStringLiteral("Мой закат");
        own.primaryColor = own.secondaryColor = own.backgroundColor = 0xFF202020;
        QVERIFY(QCoro::waitFor(CustomThemeManager::instance().saveTheme(own)));
        ThemeWorkshopController ctl;
        ctl.switchLibrary(true);
        ctl.setQuery(QStringLiteral("закат"));
        QCOMPARE(ctl.cards().size(), 1);
        QCOMPARE(ctl.cards()[0].toMap().value("canDelete").toBool(), true);
        // The filter is cleared so that the built-in presets are listed again; they are shown but
        // cannot be deleted.
        ctl.setQuery(QString());
        QCOMPARE(cardNamed(ctl, CustomThemeManager::instance().builtInPresets()[0].name).value("canDelete").toBool(), false);
        QSignalSpy asked(&ctl, &ThemeWorkshopController::confirmRequested);
        const int index = cardNamed(ctl, "Мой закат").value("index").toInt();
        // Deletion takes two steps: requestDelete() asks through the signal, whose second argument
        // is the theme's name, and confirmDelete() does the work.
        ctl.requestDelete(index);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0][1].toString(), QStringLiteral("Мой закат"));
        ctl.confirmDelete(index);
        // confirmDelete() returns nothing to wait for, so the theme list is polled until the
        // deletion is through.
        QTRY_VERIFY(CustomThemeManager::instance().userThemes().isEmpty());
        // No request goes to the workshop for a local theme.
        QVERIFY(server->requestsTo(QStringLiteral("/api/v1/workshop/themes/custom_7")).isEmpty());
    }

    void tags_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tags");
        // Blanks around a tag are cut, empty parts and the second "rain" are dropped, and "Rain"
        // stays because case counts. The first appearance sets the order.
        QTest::newRow("mixed") << " rain, oled ,rain,, ,Rain,lofi" << QStringList{"rain", "oled", "Rain", "lofi"};
        QTest::newRow("at most 8") << "a,b,c,d,e,f,g,h,i" << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void tags() {
        QFETCH(QString, text);
        QFETCH(QStringList, tags);
        QCOMPARE(ThemePublishController::parseTags(text), tags);
    }

    void statusTexts_data() {
        QTest::addColumn<double>("progress");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("gif");
        QTest::addColumn<QString>("text");
        // Pages share the first 0.72 of the progress, as the renderer's test shows with 0.36 and
        // 0.72 for two pages. With three, each takes 0.24, so 0.3 falls within the second.
        QTest::newRow("second of three") << 0.3 << 3 << false << QStringLiteral("Снимаю экран 2 из 3…");
        QTest::newRow("start of two") << 0.0 << 2 << true << QStringLiteral("Снимаю экран 1 из 2…");
        // With a single page there is nothing to count, so the text depends on the GIF flag
        // instead; with several pages that flag matters from 0.8 on, when they are put together.
        QTest::newRow("one page gif") << 0.5 << 1 << true << QStringLiteral("Записываю GIF…");
        QTest::newRow("one page still") << 0.5 << 1 << false << QStringLiteral("Снимаю экран…");
        QTest::newRow("sheet") << 0.8 << 3 << false << QStringLiteral("Собираю сетку превью…");
        QTest::newRow("slideshow") << 0.9 << 2 << true << QStringLiteral("Собираю GIF-превью…");
    }
    void statusTexts() {
        QFETCH(double, progress);
        QFETCH(int, pages);
        QFETCH(bool, gif);
        QFETCH(QString, text);
        QCOMPARE(ThemePublishController::statusTextFor(progress, pages, gif), text);
    }

    void pagesSecondsAndTracks() {
        ThemePublishController ctl;
        CustomThemeModel theme;
        theme.id = QStringLiteral("custom_1");
        theme.name = QStringLiteral("Один");
        const Track longTrack(QStringLiteral("a"), QStringLiteral("a"), TrackSource::local, QStringLiteral("Long"),
                              QStringLiteral("X"), 600000);
        const Track shortTrack(QStringLiteral("b"), QStringLiteral("b"), TrackSource::local, QStringLiteral("Short"),
                               QStringLiteral("X"), 180000);
        // The long track is passed twice but offered once, so two names are expected.
        ctl.setChoices(theme, {theme}, {longTrack, shortTrack, longTrack});
        QCOMPARE(ctl.themeNames(), QStringList{"Один"});
        QCOMPARE(ctl.trackNames().size(), 2);
        // The player page alone cannot be deselected; a fifth page cannot be added.
        ctl.togglePage(3);
        QCOMPARE(ctl.pages(), (QVariantList{3}));
        // Pages are kept in the order they were picked, which is why the player, 3, stays in
        // front.
        for (int p : {0, 1, 2}) ctl.togglePage(p);
        QCOMPARE(ctl.pages(), (QVariantList{3, 0, 1, 2}));
        // With other pages chosen the player page can now be dropped.
        ctl.togglePage(3);
        QCOMPARE(ctl.pages(), (QVariantList{0, 1, 2}));
        QCOMPARE(ctl.pagesSummary(), QStringLiteral("Главная · Поиск · Медиатека"));
        ctl.setPreviewSecond(500);
        QCOMPARE(ctl.previewSecond(), 500);
        // The second track lasts 180 s, so the chosen second 500 is pulled back to its end.
        ctl.selectTrack(1);
        QCOMPARE(ctl.previewSecond(), 180);
        // An unknown length, 0, counts as 180 s. 19800000 ms is 19800 s and passes unchanged, but
        // 30000000 ms would be 30000 s and is held to 21600, six hours.
        QCOMPARE(ThemePublishController::maxSecondFor(0), 180);
        QCOMPARE(ThemePublishController::maxSecondFor(19800000), 19800);
        QCOMPARE(ThemePublishController::maxSecondFor(30000000), 21600);
        // Without a player the only sample is the demo track.
        ctl.setChoices(theme, {}, {});
        QCOMPARE(ctl.trackNames(), QStringList{"Твоя следующая песня — Исполнитель"});
        QCOMPARE(ctl.maxSecond(), 180);
    }

    void aPreviewOverTheLimitIsRefused() {
        ThemePreviewJob job;
        // 1000 bytes is far below what a rendered page needs, so the first run must be refused
        // after drawing.
        job.setSizeLimit(1000, ThemePublishController::sizeLimitText());
        ThemePreviewRenderer::Request request;
        request.theme.id = QStringLiteral("t");
        request.theme.name = QStringLiteral("t");
        request.theme.primaryColor = request.theme.secondaryColor = request.theme.backgroundColor = 0xFF336699;
        request.settleMs = 100;
        QVERIFY(!QCoro::waitFor(job.run(request)));
        QCOMPARE(job.error(), ThemePublishController::sizeLimitText());
        QVERIFY(job.bytes().isEmpty());
        // The same job runs again with the real limit, so a refusal must not leave it unusable.
        job.setSizeLimit(ThemePublishController::kMaxPreviewBytes, ThemePublishController::sizeLimitText());
        QVERIFY(QCoro::waitFor(job.run(request)));
        QVERIFY(job.imageUrl().isLocalFile());
        QVERIFY(QFile::exists(job.imageUrl().toLocalFile()));
    }
};

QTEST_MAIN(WorkshopDialogsTest)
#include "tst_workshop_dialogs.moc"
