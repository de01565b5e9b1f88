// The account dialogs in a Qt Quick scene against a loopback stand-in of the product's web service:
// the sign-in dialog's checks, tabs, ban notice and single submission; the profile editor's saving and
// avatar upload; the framing dialog's maths on a real picture and its export.
#include "loopback_http_server.h"
#include "temp_home.h"

#include "core/account/sorvane_account_service.h"
#include "core/file_picker/file_picker.h"
#include "core/platform/settings_store.h"
#include "core/player/listening_stats_service.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/server_api/sorvane_http_overrides.h"
#include "core/storage/favorites_manager.h"
#include "ui/dialogs/account/account_dialogs.h"
#include "ui/shell/navigation_service.h"
#include "ui/widgets/shell_services.h"

#include <QCoroTask>
#include <QFile>
#include <QImage>
#include <QImageReader>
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
using sorvane::test::TempHome;

namespace {

// The account object that the stubbed replies carry as "user". Later checks rely on its values:
// "Alice" must show up in the profile editor, "alice" in the controller's user name, and
// "/uploads/a1.png" must still be the account's picture after a refused upload.
const QByteArray kUser =
    "{\"id\":\"u1\",\"username\":\"alice\",\"displayName\":\"Alice\",\"avatarUrl\":\"/uploads/a1.png\",\"bio\":\"\","
    "\"createdAt\":\"2026-01-02T03:04:05Z\"}";

// Answers the picker with a fixed list of paths.
class FixedPicker : public FilePicker {
public:
    // Set by a test before it triggers a pick; an empty list stands for a picker that was
    // cancelled.
    QStringList answer;
    int calls = 0;
    // Ignores the title, the filters and the multi-select flag, and finishes without suspending,
    // so a test depends on no real file dialog.
    QCoro::Task<QStringList> pickFiles(QString, QList<Filter>, bool) override {
        ++calls;
        co_return answer;
    }
    QCoro::Task<QStringList> pickFolder(QString) override { co_return {}; }
};

// Writes a plain image of the given size and returns its path, so the call can initialise a
// variable. `format` decides the encoding, not the ending of `path`: "Dance.GIF" below is written
// as PNG data, since Qt can read GIF but not write it. The folder must exist already, as saving an
// image does not create it.
QString writeImage(const QString& path, QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(path, format);
    return path;
}

}  // namespace

// Runs the real account code over real HTTP, with the server, the file picker and the home folder
// replaced. init() and cleanup() run around each test function, so a test starts signed out, with
// no routes and no recorded requests. Tests that look at QML items call load() first; the others
// drive the controllers directly and have no view at all.
class AccountDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    // Answers by method and path and records what it received. Setting a route again replaces the
    // earlier answer, which lets a test go from a refusal to a success on the same path.
    std::unique_ptr<LoopbackHttpServer> server;
    // Null until load() has run, so find(), setText() and text() may be used only after it.
    std::unique_ptr<QQuickView> view;
    std::shared_ptr<FixedPicker> picker;

    // Looks an item up by its objectName, at any depth below the root object; the root itself is
    // not searched. The warning names the missing item, because setText() and text() use the
    // result directly and expect the name to exist.
    QObject* find(const char* name) {
        QObject* object = view->rootObject()->findChild<QObject*>(QString::fromLatin1(name));
        if (!object) qWarning() << "not found:" << name;
        return object;
    }
    // Writes the property directly instead of sending key events, so no focus or input method is
    // involved.
    void setText(const char* field, const QString& text) { find(field)->setProperty("text", text); }
    QString text(const char* item) { return find(item)->property("text").toString(); }

    // Builds a scene from QML source held in the test and shows it in a window. Returns false when
    // the source does not compile or gives no root item, so callers wrap it in QVERIFY.
    bool load(const QByteArray& qml) {
        view = std::make_unique<QQuickView>();
        // The Sorvane module is imported from the application's resources, so the path has to be
        // added before the component is compiled.
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->resize(1000, 800);
        QQmlComponent component(view->engine());
        component.setData(qml, QUrl(QStringLiteral("qrc:/account_dialogs_test.qml")));
        // Checked straight after setData(), without waiting for a status change: everything the
        // source imports is expected to be local. errorString() gives the QML line that failed,
        // which a bare false would hide.
        if (!component.isReady()) {
            qWarning().noquote() << component.errorString();
            return false;
        }
        view->setContent(QUrl(), &component, component.create());
        view->show();
        // Still null when creation failed although the source compiled, or when the root is not a
        // visual item.
        return view->rootObject() != nullptr;
    }

    // Signs in through the service, without the dialog, for tests that start from a signed-in
    // account. The recorded login is cleared so that a later requestCount() of 0 means the test
    // itself sent nothing. A failing QVERIFY here leaves this helper only, not the calling test
    // function.
    void signIn() {
        server->route("POST", "/api/v1/auth/login",
                      FakeResponse::json("{\"success\":true,\"token\":\"tok-1\",\"user\":" + kUser + "}"));
        QVERIFY(QCoro::waitFor(SorvaneAccountService::instance().login(QStringLiteral("alice"), QStringLiteral("pw"))));
        server->clearRequests();
    }

private Q_SLOTS:
    // Done once for the whole run and not undone by cleanup(), unlike the per-test set-up in
    // init().
    void initTestCase() { SorvaneHttpOverrides::install(); }
    // The order matters: the home folder comes first, then the server has to listen before its
    // host is known, then the settings point at that host, and only then is the API configuration
    // built and initialised from them.
    void init() {
        home = std::make_unique<TempHome>();
        server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(server->listen());
        SettingsStore::instance().setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
        SettingsStore::instance().setString(QStringLiteral("sorvane_custom_host"), server->host());
        // Drops an instance that may have been created under other settings, so that the init()
        // that follows works with the custom host.
        SorvaneApiConfig::resetInstance();
        QCoro::waitFor(SorvaneApiConfig::instance().init());
        picker = std::make_shared<FixedPicker>();
        FilePicker::setInstance(picker);
        SorvaneAvatarCropperController::setExportFolderForTesting(home->file(QStringLiteral("tmp")));
        // avatarPickAndUpload() saves an image straight into this folder, which would fail if it
        // did not exist.
        QDir().mkpath(home->file(QStringLiteral("tmp")));
    }
    // Takes things down in the reverse direction of their use: the scene first, since its items
    // refer to the services, then the services, and last the server and the home folder they work
    // with. It runs after a failed test too, so one failure does not leak state into the next
    // test.
    void cleanup() {
        view.reset();
        // Lets the event loop run, so deferred deletions and queued calls from the closed scene
        // are handled while the services still exist.
        QTest::qWait(50);
        SorvaneAccountService::resetInstance();
        SorvaneApiConfig::resetInstance();
        FavoritesManager::resetInstance();
        FilePicker::setInstance(nullptr);
        server.reset();
        home.reset();
    }

    // Takes one dialog through empty fields, registration errors, a ban and a success. The stages
    // build on each other: the text typed in one is still there in the next, and the open tab
    // carries over.
    void signInDialog() {
        QVERIFY(load("import QtQuick\nimport Sorvane\nItem { SorvaneAuthDialog { id: d; objectName: 'auth' } }"));
        QObject* dialog = find("auth");
        // The signal is declared in QML and has no C++ member pointer, hence the string form; its
        // argument arrives as a QVariant. The spy covers the whole test, so the count of 1 at the
        // end also shows that none of the refused attempts finished the dialog.
        QSignalSpy finished(dialog, SIGNAL(finished(QVariant)));
        QMetaObject::invokeMethod(dialog, "show");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(text("authTitle"), QStringLiteral("Вход в Sorvane"));

        // Empty fields: caught before any request.
        QMetaObject::invokeMethod(dialog, "submit");
        QCOMPARE(text("authError"), QStringLiteral("Пожалуйста, заполните все поля"));
        // The message alone would not prove that the check is local; a count of 0 does.
        QCOMPARE(server->requestCount(), 0);

        // Registration checks; switching tabs clears the error and keeps what was typed.
        QObject* controller = dialog->property("controller").value<QObject*>();
        // `true` selects the registration tab, `false` the sign-in tab.
        QMetaObject::invokeMethod(controller, "selectTab", Q_ARG(bool, true));
        QCOMPARE(text("authTitle"), QStringLiteral("Создание аккаунта"));
        QCOMPARE(text("authError"), QString());
        // Two characters, one below the minimum of three, with a valid password beside it, so the
        // name is the sole reason for the refusal. The next step turns this round: a valid name
        // with five characters where six are needed.
        setText("regUsername", QStringLiteral("al"));
        setText("regPassword", QStringLiteral("secret1"));
        QMetaObject::invokeMethod(dialog, "submit");
        QCOMPARE(text("authError"), QStringLiteral("Логин должен быть от 3 до 30 латинских букв, цифр или _"));
        setText("regUsername", QStringLiteral("alice"));
        setText("regPassword", QStringLiteral("12345"));
        QMetaObject::invokeMethod(dialog, "submit");
        QCOMPARE(text("authError"), QStringLiteral("Пароль должен быть не менее 6 символов"));
        QMetaObject::invokeMethod(controller, "selectTab", Q_ARG(bool, false));
        QCOMPARE(text("authError"), QString());
        QMetaObject::invokeMethod(controller, "selectTab", Q_ARG(bool, true));
        QCOMPARE(text("regUsername"), QStringLiteral("alice"));
        QCOMPARE(server->requestCount(), 0);
        // Back to the sign-in tab, because the next submissions must go to the login route with
        // the loginName and loginPassword fields.
        QMetaObject::invokeMethod(controller, "selectTab", Q_ARG(bool, false));

        // A blocked device: the error box and the ban notice with the reason and the typed login.
        const QString ban = QStringLiteral("Ваше устройство заблокировано: мультиаккаунт");
        // The text is pasted into the JSON as it is, which works because it holds no quotation
        // mark or backslash.
        FakeResponse refusal = FakeResponse::json("{\"error\":\"" + ban.toUtf8() + "\"}", 403);
        // Keeps the first request running long enough to see the button busy and to press it a
        // second time. Without the delay the reply could arrive before either check.
        refusal.delayMs = 400;
        server->route("POST", "/api/v1/auth/login", refusal);
        // The spaces around the name are deliberate: the notice below must show it trimmed, as
        // "@alice".
        setText("loginName", QStringLiteral("  alice "));
        setText("loginPassword", QStringLiteral("   "));  // spaces are a password
        QMetaObject::invokeMethod(dialog, "submit");
        QTRY_VERIFY(find("authSubmit")->property("busy").toBool());
        QMetaObject::invokeMethod(dialog, "submit");  // a second press while the first runs does nothing
        QTRY_COMPARE(text("authError"), ban);
        // Counted after the reply has been shown, when a second request would have had time to
        // reach the server.
        QCOMPARE(server->requestsTo("/api/v1/auth/login").size(), 1);
        QObject* notice = find("hwidBannedDialog");
        QTRY_VERIFY(notice->property("opened").toBool());
        QCOMPARE(text("banReason"), ban);
        QVERIFY2(text("banHelp").endsWith(QStringLiteral("учетной записи (@alice).")), qPrintable(text("banHelp")));
        QVERIFY(dialog->property("visible").toBool());  // the sign-in stays open underneath
        QMetaObject::invokeMethod(notice, "close");

        // Success closes the dialog with true.
        server->route("POST", "/api/v1/auth/login",
                      FakeResponse::json("{\"success\":true,\"token\":\"tok-1\",\"user\":" + kUser + "}"));
        // Nothing is typed again: the fields still hold the values from the blocked attempt, so
        // this also shows that a refusal leaves them usable.
        QMetaObject::invokeMethod(dialog, "submit");
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(SorvaneAccountService::instance().isAuthenticated());
    }

    // The main screen answers the account destinations with these dialogs: the sign-in while signed
    // out (also for the profile), the profile editor once signed in. Nothing answers "not built yet".
    // Each dialog is built when it is first opened.
    void mainScreenOpensTheDialogs() {
        QVERIFY(load("import QtQuick\nimport Sorvane\nMainScreen { width: 1100; height: 720 }"));
        QQuickItem* screen = view->rootObject();
        // Used instead of find() because a missing dialog is an expected result here and should
        // not log a warning.
        const auto dialog = [screen](const char* name) { return screen->findChild<QObject*>(QString::fromLatin1(name)); };
        QVERIFY(!dialog("sorvaneAuthDialog") && !dialog("sorvaneEditProfileDialog"));
        QSignalSpy notBuilt(&NavigationService::instance(), &NavigationService::notBuiltAnswered);

        NavigationService::instance().showAccountProfile();
        QObject* signInDialog = dialog("sorvaneAuthDialog");
        // Checked without waiting, so the dialog has to exist by the time the navigation call
        // returns; only its becoming visible may take time.
        QVERIFY(signInDialog);
        QTRY_VERIFY(signInDialog->property("visible").toBool());
        QVERIFY(!dialog("sorvaneEditProfileDialog"));
        QMetaObject::invokeMethod(signInDialog, "close");

        signIn();
        // signIn() changes the account service alone. The main screen learns of the account
        // through ShellServices, so the test passes it on by hand, with `true` for signed in.
        ShellServices::instance().setAccount(SorvaneAccountService::instance().userMap(), true);
        NavigationService::instance().showAccountProfile();
        QObject* profileDialog = dialog("sorvaneEditProfileDialog");
        QVERIFY(profileDialog);
        QTRY_VERIFY(profileDialog->property("visible").toBool());
        QCOMPARE(screen->findChild<QObject*>(QStringLiteral("displayNameField"))->property("text").toString(),
                 QStringLiteral("Alice"));
        QMetaObject::invokeMethod(profileDialog, "close");
        QCOMPARE(notBuilt.count(), 0);
        // cleanup() does not reset ShellServices, so the account is taken out here; otherwise
        // later tests would start with a signed-in shell.
        ShellServices::instance().setAccount({}, false);
    }

    // Covers the fallbacks: with no reason the notice shows a general one, and with no login the
    // help text ends without the "(@name)" part that signInDialog() sees.
    void banNoticeTexts() {
        QCOMPARE(SorvaneAuthController::banReason(QString()),
                 QStringLiteral("Нарушение правил сообщества и условий обслуживания"));
        QVERIFY(SorvaneAuthController::banHelp(QString()).endsWith(QStringLiteral("учетной записи.")));
        QCOMPARE(SorvaneAuthController::supportUrl().scheme(), QStringLiteral("https"));
        // A stored address with another scheme is not handed out: the result is still an https
        // address.
        SettingsStore::instance().setString(QStringLiteral("sorvane_support_bot_url"), QStringLiteral("javascript:alert(1)"));
        QCOMPARE(SorvaneAuthController::supportUrl().scheme(), QStringLiteral("https"));
    }

    // Saving: the user name is checked first; the favourites are kept even when the server is away.
    void profileSave() {
        signIn();
        // save() stores the favourite artist and track through this service, so it is made ready
        // first.
        QCoro::waitFor(ListeningStatsService::instance().init());
        SorvaneEditProfileController controller;
        QCOMPARE(controller.username(), QStringLiteral("alice"));
        QSignalSpy saved(&controller, &SorvaneEditProfileController::saved);

        // "al" is too short, so the error is there as soon as save() returns, with nothing to wait
        // for.
        controller.save(QStringLiteral("A"), QStringLiteral("al"), {}, {}, {});
        QCOMPARE(controller.dialogError(), QStringLiteral("Юзернейм должен содержать 3-30 латинских букв, цифр или _"));
        QCOMPARE(server->requestCount(), 0);

        FakeResponse drop;
        // The connection closes without an HTTP reply, which gives a network error rather than a
        // refusal by the server.
        drop.closeConnection = true;
        server->route("PUT", "/api/v1/auth/profile", drop);
        controller.save(QStringLiteral(" Alice B "), QStringLiteral(" alice2 "), QStringLiteral(" bio "),
                        QStringLiteral("Земфира"), QStringLiteral("Кино - Группа крови"));
        // Must be true as soon as save() returns; otherwise the wait on the next line could pass
        // before the request had even begun.
        QVERIFY(controller.saving());
        QTRY_VERIFY(!controller.saving());
        // Only the beginning is compared, since the rest is the network layer's own wording.
        QVERIFY2(controller.dialogError().startsWith(QStringLiteral("Сетевая ошибка: ")), qPrintable(controller.dialogError()));
        QCOMPARE(ListeningStatsService::instance().favoriteArtist(), QStringLiteral("Земфира"));
        QCOMPARE(ListeningStatsService::instance().favoriteTrack(), QStringLiteral("Кино - Группа крови"));
        QCOMPARE(saved.count(), 0);
        // The server records a request even when it drops the connection, so the body of the
        // failed save can be read. It shows the trimming: " alice2 " was typed and "alice2" was
        // sent.
        const QJsonObject body = QJsonDocument::fromJson(server->requestsTo("/api/v1/auth/profile").first().body).object();
        QCOMPARE(body.value("username").toString(), QStringLiteral("alice2"));
        QCOMPARE(body.value("bio").toString(), QStringLiteral("bio"));

        server->route("PUT", "/api/v1/auth/profile", FakeResponse::json("{\"success\":true,\"user\":" + kUser + "}"));
        controller.save(QStringLiteral("Alice"), QStringLiteral("alice"), {}, {}, {});
        QTRY_COMPARE(saved.count(), 1);
        // The network error of the previous attempt must be gone after a success.
        QCOMPARE(controller.dialogError(), QString());
    }

    // A GIF (any case) goes up as it is and stays; a framed export is deleted once sent, even when refused.
    void avatarPickAndUpload() {
        signIn();
        SorvaneEditProfileController controller;
        QSignalSpy framing(&controller, &SorvaneEditProfileController::framingRequested);
        QSignalSpy uploaded(&controller, &SorvaneEditProfileController::avatarUploaded);
        server->route("POST", "/api/v1/auth/avatar", FakeResponse::json("{\"success\":true,\"user\":" + kUser + "}"));

        // The content is PNG data, so skipping the framing step shows that the name's ending
        // decides, in upper case as well.
        const QString gif = writeImage(home->file(QStringLiteral("Dance.GIF")), {40, 40}, "PNG");
        picker->answer = {gif};
        controller.pickAvatar();
        QTRY_COMPARE(uploaded.count(), 1);
        QCOMPARE(framing.count(), 0);
        QVERIFY(QFile::exists(gif));
        QFile original(gif);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The multipart body has to contain the file's exact bytes, which a re-encoded picture
        // would not.
        QVERIFY(server->requestsTo("/api/v1/auth/avatar").first().body.contains(original.readAll()));
        QVERIFY(server->requestsTo("/api/v1/auth/avatar").first().body.contains("filename=\"Dance.GIF\""));

        const QString png = writeImage(home->file(QStringLiteral("photo.png")), {1000, 500}, "PNG");
        picker->answer = {png};
        controller.pickAvatar();
        QTRY_COMPARE(framing.count(), 1);
        // The signal hands over the picked path, which the framing step then loads.
        QCOMPARE(framing.first().first().toString(), png);
        QCOMPARE(server->requestsTo("/api/v1/auth/avatar").size(), 1);  // nothing sent before framing

        picker->answer = {};
        controller.pickAvatar();  // cancelled
        // A cancelled pick gives no signal to wait for, so a short fixed wait gives an unwanted
        // request time to show up.
        QTest::qWait(50);
        QCOMPARE(server->requestsTo("/api/v1/auth/avatar").size(), 1);

        // Stands in for the cropper's output: same folder, same name pattern and 580x580 pixels,
        // twice the 290 frame.
        const QString framed = writeImage(home->file(QStringLiteral("tmp/avatar_framed_1.png")), {580, 580}, "PNG");
        server->route("POST", "/api/v1/auth/avatar", FakeResponse::json("{\"error\":\"Слишком большой файл\"}", 413));
        // `true` marks the file as a framed export, which is what allows it to be deleted; the GIF
        // above was the user's own file and had to stay.
        controller.uploadPicked(framed, true);
        QVERIFY(controller.uploading());
        QTRY_VERIFY(!controller.uploading());
        QCOMPARE(controller.dialogError(), QStringLiteral("Слишком большой файл"));
        QCOMPARE(controller.pickedAvatar(), QUrl::fromLocalFile(framed));  // the circle keeps the pick
        QVERIFY(!QFile::exists(framed));
        // A refused upload leaves the account's picture as it was, although the dialog goes on
        // showing the pick.
        QCOMPARE(SorvaneAccountService::instance().currentUser()->rawAvatarUrl, QStringLiteral("/uploads/a1.png"));
    }

    // Twenty liked tracks give fifteen entries, newest like first: the loop ends with i = 19, so
    // "Song 19" leads the list. The artist list stays empty, so liking a track does not add its
    // artist there.
    void likedTrackPickerListsFifteen() {
        QCoro::waitFor(FavoritesManager::instance().init());
        // Different ids keep the twenty likes apart, and waiting for each call fixes their order.
        for (int i = 0; i < 20; ++i)
            QCoro::waitFor(FavoritesManager::instance().toggleLike(
                Track(QStringLiteral("sc:%1").arg(i), QString::number(i), TrackSource::soundCloud,
                      QStringLiteral("Song %1").arg(i), QStringLiteral("Artist"), 1000)));
        SorvaneEditProfileController controller;
        const QVariantList entries = controller.trackEntries();
        QCOMPARE(entries.size(), 15);
        QCOMPARE(entries.first().toMap().value("text").toString(), QStringLiteral("Artist - Song 19"));
        QVERIFY(controller.artistEntries().isEmpty());
    }

    // A landscape picture is drawn covering the frame and centred; the slider keeps the pan; "Done" writes
    // a PNG of twice the frame into the temporary folder.
    void framing() {
        const QString png = writeImage(home->file(QStringLiteral("wide.png")), {1000, 500}, "PNG");
        SorvaneAvatarCropperController cropper;
        cropper.load(png);
        // load() has finished by the time it returns, so the sizes below can be read without
        // waiting.
        QVERIFY(!cropper.loading());
        QVERIFY(cropper.hasImage());
        // The frame is 290 on each side. Covering it takes the larger of 290/1000 and 290/500,
        // which is 0.58, so 1000x500 becomes 580x290. Centring then gives dx = (290 - 580) / 2 =
        // -145.
        QCOMPARE(cropper.drawnWidth(), 580.0);
        QCOMPARE(cropper.drawnHeight(), 290.0);
        QCOMPARE(cropper.dx(), -145.0);
        QCOMPARE(cropper.dy(), 0.0);
        cropper.panBy(20, 0);
        cropper.setSliderZoom(2.0);
        // -145 + 20 = -125: the slider changed the scale to 2 and left the offset alone.
        QCOMPARE(cropper.dx(), -125.0);
        QCOMPARE(cropper.scale(), 2.0);
        // The factor multiplies the current scale, 2.0 * 1.5 = 3.0, and the point 145, 145 is the
        // middle of the frame.
        cropper.pinchBy(1.5, 145, 145);
        QCOMPARE(cropper.zoom(), 3.0);  // the slider follows the pinch
        cropper.reset();
        QCOMPARE(cropper.framing(), (avatar::Framing{-145, 0, 1}));
        QCOMPARE(cropper.zoom(), 1.0);

        QSignalSpy exported(&cropper, &SorvaneAvatarCropperController::exported);
        cropper.exportFrame();
        // Set before exportFrame() returns, which is what makes the second call a no-op.
        QVERIFY(cropper.exporting());
        cropper.exportFrame();  // ignored while exporting
        QTRY_COMPARE(exported.count(), 1);
        // The first export has already arrived; the extra wait gives a wrongly started second one
        // time to appear.
        QTest::qWait(100);
        QCOMPARE(exported.count(), 1);
        const QString path = exported.first().first().toString();
        // The rest of the name differs from run to run, so only the folder and the prefix are
        // compared.
        QVERIFY(path.startsWith(home->file(QStringLiteral("tmp/avatar_framed_"))));
        QCOMPARE(QImageReader(path).size(), QSize(580, 580));

        // An unreadable file: the frame stays empty, and "Done" still gives an (empty) framed file.
        QFile broken(home->file(QStringLiteral("broken.jpg")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        SorvaneAvatarCropperController empty;
        empty.load(broken.fileName());
        // A failed load must end the loading state too, or the dialog would seem to wait for ever.
        QVERIFY(!empty.loading());
        QVERIFY(!empty.hasImage());
        QSignalSpy emptyExport(&empty, &SorvaneAvatarCropperController::exported);
        empty.exportFrame();
        QTRY_COMPARE(emptyExport.count(), 1);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included after it, as the
// next line does.
QTEST_MAIN(AccountDialogsTest)
#include "tst_account_dialogs.moc"
