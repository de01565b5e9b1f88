/*
 * Runs the onboarding actions, file and folder import and the service cards, against a fake picker
 * and fake sign-ins, while the imports go through the real library in a temporary home. The fakes
 * wait at a Gate, which lets a test stop an action halfway, try a second tap or delete the actions
 * object, and then let it go on. Each test starts with a new picker and a reset locale, so
 * messages are Russian until a test switches to English. The message and label functions are also
 * checked directly.
 */
#include "core/file_picker/file_picker.h"
#include "core/localization/locale_service.h"
#include "core/onboarding/onboarding_actions.h"
#include "core/onboarding/onboarding_texts.h"
#include "core/onboarding/service_sign_in.h"
#include "core/storage/local_library_manager.h"
#include "audio_fixtures.h"
#include "temp_home.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace sorvane;

namespace {

// Holds a waiting operation until open() is called.
class Gate : public QObject {
    Q_OBJECT
public:
    // Open by default, so a fake answers at once unless a test closes its gate before starting the
    // action.
    bool closed = false;
    // The flag is read once, on entry. An open gate lets the caller through without suspending; a
    // closed one holds it until the next opened() signal.
    QCoro::Task<> pass() {
        if (closed) co_await qCoro(this, &Gate::opened);
    }
    // The flag falls before the signal is sent, so code resumed by the signal that comes to the
    // gate again passes straight through.
    void open() {
        closed = false;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// Returns a prepared answer in place of a dialog. Calls are counted before the gate, so a test can
// see that the picker was reached while it is still held there. The answer is read after the gate,
// so it may still be changed during the wait.
class FakePicker : public FilePicker {
public:
    // An empty list stands for a picker the user cancelled.
    QStringList answer;
    Gate gate;
    int calls = 0;
    QCoro::Task<QStringList> pickFiles(QString, QList<Filter>, bool) override {
        ++calls;
        co_await gate.pass();
        QStringList copy = answer;  // never hand out the member itself: the task's return may move it
        co_return copy;
    }
    QCoro::Task<QStringList> pickFolder(QString) override {
        ++calls;
        co_await gate.pass();
        QStringList copy = answer;  // never hand out the member itself: the task's return may move it
        co_return copy;
    }
};

// A service account kept in memory. Signing in can be held at the gate, and signedIn turns true
// only after it, so a waiting sign-in does not count yet. Signing out does not use the gate and
// completes at once. Both change the flag before sending changed(), so listeners read the new
// state.
class FakeSignIn : public ServiceSignIn {
    Q_OBJECT
public:
    bool signedIn = false;
    int signIns = 0;
    int signOuts = 0;
    Gate gate;
    bool isSignedIn() const override { return signedIn; }
    QString accountLine() const override { return QStringLiteral("mira"); }
    QCoro::Task<> signIn() override {
        ++signIns;
        co_await gate.pass();
        signedIn = true;
        Q_EMIT changed();
    }
    QCoro::Task<> signOut() override {
        ++signOuts;
        signedIn = false;
        Q_EMIT changed();
        co_return;
    }
};

}  // namespace

class TestOnboardingActions : public QObject {
    Q_OBJECT

    std::shared_ptr<FakePicker> m_picker;

private Q_SLOTS:
    // A new picker for each test means that calls starts at 0 and the gate is open. The pointer is
    // shared with FilePicker, so a test can go on changing the answer and the gate after the
    // picker is installed.
    void init() {
        m_picker = std::make_shared<FakePicker>();
        FilePicker::setInstance(m_picker);
        LocaleService::resetInstance();
    }
    // Drops the installed picker so that it does not stay in place after the test.
    void cleanup() { FilePicker::setInstance(nullptr); }

    void importMessages_data() {
        // Each row gives one import result, the language and the two expected messages. The folder
        // message names both the added and the present tracks, the files message only the added
        // ones: 12 added and 3 present read "Added 12 tracks (3 already in library)" and "Imported
        // 12 audio files".
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("present");
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("files");
        QTest::newRow("new tracks, Russian") << 12 << 3 << 0 << false << "Добавлено 12 треков (3 уже в библиотеке)"
                                             << "Импортировано 12 аудиофайлов";
        QTest::newRow("new tracks, English") << 12 << 3 << 0 << true << "Added 12 tracks (3 already in library)"
                                             << "Imported 12 audio files";
        QTest::newRow("all present") << 0 << 7 << 0 << true << "Added 0 tracks (7 already in library)"
                                     << "Imported 0 audio files";
        // Files that failed count as neither added nor present.
        QTest::newRow("failures are not counted") << 2 << 1 << 5 << false << "Добавлено 2 треков (1 уже в библиотеке)"
                                                  << "Импортировано 2 аудиофайлов";
        // An import that found nothing still gets complete sentences with zeros, not an empty
        // text.
        QTest::newRow("nothing") << 0 << 0 << 0 << true << "Added 0 tracks (0 already in library)" << "Imported 0 audio files";
    }
    void importMessages() {
        QFETCH(int, added);
        QFETCH(int, present);
        QFETCH(int, failed);
        QFETCH(bool, english);
        QFETCH(QString, folder);
        QFETCH(QString, files);
        // The language goes in as an argument, so this test does not depend on the locale service.
        LocalImportSummary summary;
        summary.added = added;
        summary.alreadyPresent = present;
        summary.failed = failed;
        QCOMPARE(onboarding::folderImportMessage(summary, english), folder);
        QCOMPARE(onboarding::filesImportMessage(summary, english), files);
    }

    void summaryTexts() {
        // The second argument selects English. Zero is written out like any other number.
        QCOMPARE(onboarding::libraryCountLine(0, false), QStringLiteral("Импортировано треков: 0"));
        QCOMPARE(onboarding::libraryCountLine(42, true), QStringLiteral("42 audio files imported"));
        QCOMPARE(onboarding::servicesSummary(4, true), QStringLiteral("4 of 4"));
        QCOMPARE(onboarding::servicesSummary(0, false), QStringLiteral("0 из 4"));
        // The name of a built-in theme can be the same in both languages, as "OLED Pure Black"
        // shows with the Russian setting, while the label of the custom theme is translated.
        QCOMPARE(onboarding::themeLabel(QStringLiteral("dopamine_ellekit"), true), QStringLiteral("ElleKit Purple"));
        QCOMPARE(onboarding::themeLabel(QStringLiteral("oled"), false), QStringLiteral("OLED Pure Black"));
        // Modes set in the settings window.
        QCOMPARE(onboarding::themeLabel(QStringLiteral("dopamine_blue"), true), QStringLiteral("Deep Blue Sky"));
        QCOMPARE(onboarding::themeLabel(QStringLiteral("custom"), false), QStringLiteral("Своя тема"));
    }

    // A real import through the library: the snack bar reports added and already-present counts.
    void folderImportThroughLibrary() {
        test::TempHome home;
        // Reset after the new home is in place, so that the library used next starts without
        // tracks from an earlier test.
        LocalLibraryManager::resetInstance();
        const QString music = home.file(QStringLiteral("Music"));
        QVERIFY(test::writeTaggedWav(music + QStringLiteral("/a.wav"), {44100, 1, 0.1, 440.0}, {QStringLiteral("A")}));
        // One track lies in a subfolder and a text file sits beside the other. A result of 2 thus
        // shows that the search goes into subfolders and leaves out what is not audio.
        QVERIFY(test::writeTaggedWav(music + QStringLiteral("/sub/b.wav"), {44100, 1, 0.1, 440.0}, {QStringLiteral("B")}));
        QVERIFY(test::writeBytes(music + QStringLiteral("/notes.txt"), "not audio"));
        m_picker->answer = {music};

        OnboardingActions actions;
        QSignalSpy snack(&actions, &OnboardingActions::snackBar);
        QVERIFY(QCoro::waitFor(actions.importFolder()));
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.last().at(0).toString(), QStringLiteral("Добавлено 2 треков (0 уже в библиотеке)"));
        QCOMPARE(snack.last().at(1).toInt(), 2000);
        QCOMPARE(actions.library()->count(), 2);

        // The language changes on a living actions object, so the next message must follow the
        // current language and not the one at construction.
        QCoro::waitFor(LocaleService::instance().setLanguage(AppLanguage::en));
        QVERIFY(QCoro::waitFor(actions.importFolder()));
        QCOMPARE(snack.count(), 2);
        // The same folder again: both tracks are known by now, so 0 are added and 2 counted as
        // present.
        QCOMPARE(snack.last().at(0).toString(), QStringLiteral("Added 0 tracks (2 already in library)"));

        // A folder that is gone still ends with its snack bar.
        m_picker->answer = {home.file(QStringLiteral("gone"))};
        // The result is true although nothing was found. It tells that the action ran and was not
        // turned away, not that tracks were added.
        QVERIFY(QCoro::waitFor(actions.importFolder()));
        QCOMPARE(snack.last().at(0).toString(), QStringLiteral("Added 0 tracks (0 already in library)"));
        QCOMPARE(snack.count(), 3);
    }

    void fileImportAndCancelledPickers() {
        test::TempHome home;
        LocalLibraryManager::resetInstance();
        const QString song = home.file(QStringLiteral("song.wav"));
        const QString text = home.file(QStringLiteral("readme.txt"));
        QVERIFY(test::writeTaggedWav(song, {44100, 1, 0.1, 440.0}, {QStringLiteral("Song")}));
        QVERIFY(test::writeBytes(text, "x"));
        OnboardingActions actions;
        QSignalSpy snack(&actions, &OnboardingActions::snackBar);

        m_picker->answer = {};
        // A cancelled picker also gives true, since the action was allowed to run; only the
        // missing snack bar shows that nothing was imported.
        QVERIFY(QCoro::waitFor(actions.importFiles()));
        QVERIFY(QCoro::waitFor(actions.importFolder()));
        QCOMPARE(snack.count(), 0);  // a cancelled picker does nothing

        // One audio file, one empty path and one text file: only the first may count, so the
        // message says 1.
        m_picker->answer = {song, QString(), text};
        QVERIFY(QCoro::waitFor(actions.importFiles()));
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.last().at(0).toString(), QStringLiteral("Импортировано 1 аудиофайлов"));
    }

    // While an import runs, a second tap (either import button) is ignored.
    void secondImportTapIsIgnored() {
        test::TempHome home;
        LocalLibraryManager::resetInstance();
        OnboardingActions actions;
        m_picker->answer = {};
        m_picker->gate.closed = true;
        // The coroutine starts running at the call and stops at the closed gate, so the import is
        // already under way when control comes back here.
        auto first = actions.importFolder();
        QVERIFY(actions.guard().isRunning(QString::fromLatin1(OnboardingActions::kImportGuard)));
        // Both buttons share one guard. A refused tap returns false at once, so waiting for it
        // does not hang although the gate is still closed.
        QVERIFY(!QCoro::waitFor(actions.importFolder()));
        QVERIFY(!QCoro::waitFor(actions.importFiles()));
        // Still one call: the refused taps never got as far as the picker.
        QCOMPARE(m_picker->calls, 1);
        m_picker->gate.open();
        QVERIFY(QCoro::waitFor(std::move(first)));
        QVERIFY(!actions.guard().isRunning(QString::fromLatin1(OnboardingActions::kImportGuard)));
        // The guard is free again after the first import ended, although that one was cancelled by
        // its empty answer, and the picker is reached a second time.
        QVERIFY(QCoro::waitFor(actions.importFiles()));
        QCOMPARE(m_picker->calls, 2);
    }

    // A second tap on a card while its sign-in runs starts no second sign-in; other cards stay usable.
    void secondSignInTapIsIgnored() {
        auto* youtube = new FakeSignIn;
        auto* soundCloud = new FakeSignIn;
        OnboardingActions actions;
        // The actions object becomes the parent and deletes the fakes, so the test must not.
        youtube->setParent(&actions);
        soundCloud->setParent(&actions);
        // The position in the list decides which card a service belongs to: YouTube Music is first
        // and SoundCloud last. A null entry is a card without a service.
        actions.setSignIns({youtube, nullptr, nullptr, soundCloud});
        QSignalSpy changed(&actions, &OnboardingActions::signInsChanged);

        youtube->gate.closed = true;
        auto first = actions.runServiceAction(OnboardingActions::YouTubeMusic);
        // Refused because the sign-in of this same card is waiting at its gate. The SoundCloud
        // card below works meanwhile, so the guard holds for one card and not for all.
        QVERIFY(!QCoro::waitFor(actions.runServiceAction(OnboardingActions::YouTubeMusic)));
        QCOMPARE(youtube->signIns, 1);
        QVERIFY(QCoro::waitFor(actions.runServiceAction(OnboardingActions::SoundCloud)));
        QCOMPARE(soundCloud->signIns, 1);
        // Only SoundCloud counts; the YouTube Music sign-in has started but not finished.
        QCOMPARE(actions.signedInCount(), 1);

        youtube->gate.open();
        QVERIFY(QCoro::waitFor(std::move(first)));
        QCOMPARE(actions.signedInCount(), 2);
        // At least one signal for each of the two completed sign-ins; more are allowed.
        QVERIFY(changed.count() >= 2);

        // Signed in: the same card signs out, lowering the count at once.
        QVERIFY(QCoro::waitFor(actions.runServiceAction(OnboardingActions::YouTubeMusic)));
        QCOMPARE(youtube->signOuts, 1);
        QCOMPARE(actions.signedInCount(), 1);
        // A card without a service does nothing.
        QVERIFY(!QCoro::waitFor(actions.runServiceAction(OnboardingActions::Spotify)));
    }

    // A view removed while its picker is open starts no import and shows no snack bar.
    void viewGoneDuringImport() {
        test::TempHome home;
        LocalLibraryManager::resetInstance();
        const QString music = home.file(QStringLiteral("Music"));
        QVERIFY(test::writeTaggedWav(music + QStringLiteral("/a.wav"), {44100, 1, 0.1, 440.0}, {QStringLiteral("A")}));
        m_picker->answer = {music};
        m_picker->gate.closed = true;
        // Created with new because it has to be deleted while its import is still waiting at the
        // gate.
        auto* actions = new OnboardingActions;
        QSignalSpy snack(actions, &OnboardingActions::snackBar);
        auto task = actions->importFolder();
        // The task and the picker outlive the object. When the gate opens, the coroutine resumes
        // without its owner and has to end without using it.
        delete actions;
        m_picker->gate.open();
        // The result does not matter here, but the task must finish; otherwise this line would
        // wait forever.
        QCoro::waitFor(std::move(task));
        QCOMPARE(snack.count(), 0);
    }

    // Without its sign-in dialog the SoundCloud card stays signed out.
    void unavailableSignIns() {
        QScopedPointer<ServiceSignIn> spotify(service_sign_ins::make(OnboardingActions::Spotify, nullptr));
        QVERIFY(!spotify->isSignedIn());
        // Must stand before the call that logs. It also acts as a check, because Qt Test fails the
        // test if the announced message does not appear.
        QTest::ignoreMessage(QtDebugMsg, "[Onboarding] Spotify sign-in is not part of this build");
        QCoro::waitFor(spotify->signIn());
        QVERIFY(!spotify->isSignedIn());
        QScopedPointer<ServiceSignIn> soundCloud(service_sign_ins::make(OnboardingActions::SoundCloud, nullptr));
        QVERIFY(!soundCloud->isSignedIn());
        QTest::ignoreMessage(QtDebugMsg, "[Onboarding] SoundCloud sign-in dialog is not part of this build");
        QCoro::waitFor(soundCloud->signIn());
    }
};

// No window is opened here, so a core application is enough; it supplies the event loop that
// waiting for the coroutines needs.
QTEST_GUILESS_MAIN(TestOnboardingActions)
#include "tst_onboarding_actions.moc"
