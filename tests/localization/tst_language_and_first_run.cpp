/*
 * Checks what a user meets first: the stored interface language, the shared texts in both
 * languages, the first-run flag and the allowed track sources. Many tests write raw JSON into a
 * temporary home, restart the store and let a service read it, so stored values of a wrong type
 * can be tried as well. Restarting store and services stands in for a new process. The language
 * lives in LocaleService, and AppStrings follows it.
 */
#include "core/experimental_features/experimental_features.h"
#include "core/onboarding/onboarding_service.h"
#include "core/localization/app_strings.h"
#include "core/localization/locale_service.h"
#include "core/platform/app_paths.h"
#include "core/platform/settings_store.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>

using namespace sorvane;

namespace {

// A home whose settings file holds `json`, with the services as a new process sees them.
void writeSettings(const QByteArray& json) {
    const QString path = AppPaths::roamingAppData() + "/settings.json";
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(json);
    file.close();
    test::TempHome::restart();
}

// Resets the store together with both services. Tests fetch instance() again afterwards instead of
// keeping older references.
void restartServices() {
    test::TempHome::restart();
    LocaleService::resetInstance();
    OnboardingService::resetInstance();
}

}  // namespace

class LanguageAndFirstRunTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row too, so no language or flag carries over from the row before.
    void init() { restartServices(); }

    void storedLanguage_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("logs");
        // Russian is the default: a missing key, an unknown code such as "de" and a value of the
        // wrong type all end up there. Only "en" selects English.
        QTest::newRow("no settings") << QByteArray("{}") << false << false;
        QTest::newRow("en") << QByteArray(R"({"sorvane_app_language_v1":"en"})") << true << false;
        QTest::newRow("ru") << QByteArray(R"({"sorvane_app_language_v1":"ru"})") << false << false;
        QTest::newRow("unknown de") << QByteArray(R"({"sorvane_app_language_v1":"de"})") << false << false;
        QTest::newRow("legacy key ignored") << QByteArray(R"({"tavrine_app_language_v1":"en"})") << false << false;
        // A number instead of a string is logged as an error, unlike the unknown code "de", which
        // falls back silently.
        QTest::newRow("wrong type") << QByteArray(R"({"sorvane_app_language_v1":1})") << false << true;
    }
    void storedLanguage() {
        QFETCH(QByteArray, json);
        QFETCH(bool, english);
        QFETCH(bool, logs);
        test::TempHome home;
        writeSettings(json);
        // Registered before init(); a row that expects the message fails if it is not logged.
        if (logs) QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[LocaleService\\] Init error: "));
        LocaleService& locale = LocaleService::instance();
        QSignalSpy changed(&locale, &LocaleService::changed);
        QCoro::waitFor(locale.init());
        QCOMPARE(locale.isEn(), english);
        QCOMPARE(locale.localeName(), english ? QStringLiteral("en-US") : QStringLiteral("ru-RU"));
        // The list holds only en-US, also while the current locale is ru-RU.
        QCOMPARE(LocaleService::supportedLocaleNames(), QStringList{"en-US"});
        // Holds for the wrong-type row too: a bad value still counts as initialized, with the
        // default language.
        QVERIFY(locale.isInitialized());
        QCOMPARE(changed.count(), 1);  // also when nothing changed
        // Reading never rewrites the stored value.
        QFile file(SettingsStore::instance().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compares the bytes, so even a reformatted file would fail.
        QCOMPARE(file.readAll(), json);
    }

    void initReadsOnce() {
        test::TempHome home;
        writeSettings(R"({"sorvane_app_language_v1":"ru"})");
        LocaleService& locale = LocaleService::instance();
        QCoro::waitFor(locale.init());
        // Changes the store behind the service's back. If the second init() read again, the
        // language would turn English and changed would fire.
        SettingsStore::instance().setString("sorvane_app_language_v1", "en");
        QSignalSpy changed(&locale, &LocaleService::changed);
        QCoro::waitFor(locale.init());
        QVERIFY(!locale.isEn());
        QCOMPARE(changed.count(), 0);
    }

    void switchPersistsAcrossRestart() {
        test::TempHome home;
        // The home has no settings, so the service starts in Russian.
        LocaleService& locale = LocaleService::instance();
        QCoro::waitFor(locale.init());
        QSignalSpy changed(&locale, &LocaleService::changed);
        // Watches the store as well, to tell a skipped write from a skipped notification.
        QSignalSpy writes(&SettingsStore::instance(), &SettingsStore::changed);

        QCoro::waitFor(locale.setLanguage(AppLanguage::ru));  // the current one: nothing at all
        QCOMPARE(changed.count(), 0);
        QCOMPARE(writes.count(), 0);

        QCoro::waitFor(locale.toggleLanguage());
        QVERIFY(locale.isEn());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(SettingsStore::instance().getString("sorvane_app_language_v1"), std::optional<QString>("en"));
        // The shared texts follow the switch at once, without a restart.
        QCOMPARE(AppStrings::tabLikes(), QStringLiteral("Favorites"));

        restartServices();
        QCoro::waitFor(LocaleService::instance().init());
        QVERIFY(LocaleService::instance().isEn());
        // select() takes the language code and needs no awaiting: language and stored value have
        // both changed when it returns.
        LocaleService::instance().select("ru");
        QVERIFY(!LocaleService::instance().isEn());
        QCOMPARE(SettingsStore::instance().getString("sorvane_app_language_v1"), std::optional<QString>("ru"));
    }

    void sharedTexts_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("tabLikes");
        QTest::addColumn<QString>("searchHint");
        QTest::addColumn<QString>("tracks1");
        QTest::addColumn<QString>("all12");
        QTest::addColumn<QString>("hidden3");
        // The count is put in front of a fixed word with no plural forms, so 1 gives "1 треков"
        // and "1 tracks".
        QTest::newRow("ru") << false << "Лайки" << "Найти трек, плейлист, альбом или артиста" << "1 треков"
                            << "Все (12)" << "Скрытые (3)";
        QTest::newRow("en") << true << "Favorites" << "Search track, playlist, album or artist" << "1 tracks"
                            << "All (12)" << "Hidden (3)";
    }
    void sharedTexts() {
        QFETCH(bool, english);
        test::TempHome home;
        // Sets the language without init(). In the Russian row this is already the current
        // language, so the call changes nothing.
        QCoro::waitFor(LocaleService::instance().setLanguage(english ? AppLanguage::en : AppLanguage::ru));
        QCOMPARE(AppStrings::isEn(), english);
        // QTEST compares with the data column of that name, so these columns need no QFETCH.
        QTEST(AppStrings::tabLikes(), "tabLikes");
        QTEST(AppStrings::searchHint(), "searchHint");
        QTEST(AppStrings::tracksCount(1), "tracks1");
        QTEST(AppStrings::allFilter(12), "all12");
        QTEST(AppStrings::hiddenCount(3), "hidden3");
        QCOMPARE(AppStrings::downloadAll(), english ? QStringLiteral("Download All") : QStringLiteral("Скачать всё"));
        QCOMPARE(AppStrings::vocalPartsOff(),
                 english ? QStringLiteral("Vocal Parts: Off") : QStringLiteral("Партии вокала: Выкл"));
        // The view properties carry the same texts and notify on a switch.
        QSignalSpy changed(&AppStrings::instance(), &AppStrings::changed);
        // The spy was attached after setLanguage(), so only this switch is counted.
        QCoro::waitFor(LocaleService::instance().toggleLanguage());
        QCOMPARE(changed.count(), 1);
        // The language was just toggled, so the expected texts are swapped: the English row now
        // reads the Russian one.
        QCOMPARE(AppStrings::instance().property("tabLikes").toString(),
                 english ? QStringLiteral("Лайки") : QStringLiteral("Favorites"));
    }

    void firstRunFlag_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("logs");
        QTest::newRow("fresh home") << QByteArray("{}") << false << false;
        QTest::newRow("new key true") << QByteArray(R"({"sorvane_onboarding_completed":true})") << true << false;
        // The legacy key counts only while the new key is missing. In the next row the new key is
        // present with false, so the legacy true is ignored.
        QTest::newRow("legacy key only") << QByteArray(R"({"tavrine_onboarding_completed":true})") << true << false;
        QTest::newRow("new false wins over legacy true")
            << QByteArray(R"({"sorvane_onboarding_completed":false,"tavrine_onboarding_completed":true})") << false
            << false;
        // A string instead of a bool is logged and read as not completed, so the setup would be
        // shown again.
        QTest::newRow("wrong type") << QByteArray(R"({"sorvane_onboarding_completed":"yes"})") << false << true;
    }
    void firstRunFlag() {
        QFETCH(QByteArray, json);
        QFETCH(bool, completed);
        QFETCH(bool, logs);
        test::TempHome home;
        writeSettings(json);
        if (logs) QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[OnboardingService\\] init error: "));
        OnboardingService& onboarding = OnboardingService::instance();
        // Attached before init(), because the first read notifies even when the flag stays false.
        QSignalSpy changed(&onboarding, &OnboardingService::changed);
        QCoro::waitFor(onboarding.init());
        QCOMPARE(onboarding.isCompleted(), completed);
        QCOMPARE(changed.count(), 1);
        // Unlike LocaleService::init(), this one does not stop after the first run.
        QCoro::waitFor(onboarding.init());  // reads again and notifies again
        QCOMPARE(changed.count(), 2);
        // Reading never writes: a legacy flag is not copied to the new key.
        QCOMPARE(SettingsStore::instance().contains("sorvane_onboarding_completed"),
                 json.contains("sorvane_onboarding_completed"));
    }

    void completingTheSetupIsRemembered() {
        test::TempHome home;
        OnboardingService& onboarding = OnboardingService::instance();
        QCoro::waitFor(onboarding.init());
        QVERIFY(!onboarding.isCompleted());
        // Filled in by the slot, to show that the flag is already set when changed is emitted. A
        // listener may therefore read isCompleted() directly.
        bool completedWhenNotified = false;
        connect(&onboarding, &OnboardingService::changed, this,
                [&] { completedWhenNotified = onboarding.isCompleted(); });
        onboarding.complete();
        // Checked without returning to the event loop, so complete() must notify before it
        // returns.
        QVERIFY(completedWhenNotified);
        // After the restart the flag can only come from what complete() stored.
        restartServices();
        QCoro::waitFor(OnboardingService::instance().init());
        QVERIFY(OnboardingService::instance().isCompleted());
    }

    void everySourceIsAllowed() {
        // Walks the enum through its meta-object, so a newly added source is covered without
        // touching this test. A failure prints the name of the source.
        const QMetaEnum sources = QMetaEnum::fromType<TrackSource>();
        for (int i = 0; i < sources.keyCount(); ++i)
            QVERIFY2(ExperimentalFeatures::allowsSource(static_cast<TrackSource>(sources.value(i))), sources.key(i));
    }
};

// QCoro::waitFor spins an event loop, which needs the QCoreApplication created here.
QTEST_GUILESS_MAIN(LanguageAndFirstRunTest)
#include "tst_language_and_first_run.moc"
