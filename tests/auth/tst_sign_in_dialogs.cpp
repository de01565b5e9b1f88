/*
 * Drives the Yandex and SoundCloud sign-in dialogs end to end against one loopback server that
 * plays the hosts of both services. A single QML window, one set of services and one temporary
 * home are built before the first test and shared by all of them, so a test that signs in also
 * signs out or clears the web session before the next one starts. Controllers are reached through
 * properties of the dialog host, while the Yandex buttons are pressed with real mouse events. The
 * flows themselves are coroutines that finish while the event loop spins, which is why most
 * results are awaited with the retrying test macros. Tests that need the embedded browser skip
 * themselves when its module is absent.
 */
#include "core/auth/auth_service.h"
#include "core/web_clients/client_id_provider.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/auth/browser_launcher.h"
#include "core/auth/yandex_auth_service.h"
#include "core/onboarding/service_sign_in.h"
#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"
#include "core/service_tree/service_tree.h"
#include "core/web_sign_in/web_sign_in_profile.h"
#include "loopback_http_server.h"
#include "temp_home.h"
#include "ui/dialogs/sign_in/sign_in_dialogs.h"

#include <QClipboard>
#include <QCoroTask>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace sorvane;
using sorvane::test::FakeResponse;
using sorvane::test::LoopbackHttpServer;
using sorvane::test::RecordedRequest;

namespace {

// The one Yandex token the fake account endpoint accepts. The fake authorization page hands out
// the same value, so the manual and the embedded flow can be checked against it alike.
const QByteArray kYandexToken = "y0_AgAAAAembedded";
const QByteArray kSoundCloudToken = "2-290001-123456-abcdefghijklmno";

// The services' hosts on one loopback server: the Yandex account status and OAuth, SoundCloud's
// "/me", and the two sign-in pages, which set their cookies the way the real pages do.
struct FakeServices {
    // The route handlers below capture nothing and read only the file's constants, so the server
    // keeps no sign-in state from one request to the next.
    LoopbackHttpServer server;

    FakeServices() {
        // A wrong or missing header gets 401, which is how the fake tells a bad token from a good
        // one. The display name in the answer is the one the greeting toast is later compared
        // with.
        server.route("GET", "/account/status", [](const RecordedRequest& request) {
            if (request.header("Authorization") != "OAuth " + kYandexToken) return FakeResponse::withStatus(401);
            return FakeResponse::json(R"({"result":{"account":{"uid":5,"login":"ya","displayName":"Ольга"}}})");
        });
        // The username and the follower count come back in the welcome text, the account line and
        // the "12 подписчиков" line checked further down.
        server.route("GET", "/me", [](const RecordedRequest& request) {
            if (request.header("Authorization") != "OAuth " + kSoundCloudToken) return FakeResponse::withStatus(401);
            return FakeResponse::json(R"({"id":77,"username":"night_owl","avatar_url":"","followers_count":12})");
        });
        // Yandex implicit grant: the page sends the browser back with the token and the state in the
        // fragment.
        server.route("GET", "/authorize", [](const RecordedRequest& request) {
            // The return address is decoded because it becomes the start of the new address, while
            // the state stays encoded because it is pasted into a fragment as it is. Decoding the
            // state here could turn an escaped "&" into a separator and cut the value short.
            const QString back = request.query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
            const QString state = request.query.queryItemValue(QStringLiteral("state"), QUrl::FullyEncoded);
            return FakeResponse::redirect((back + QStringLiteral("#access_token=") + QString::fromLatin1(kYandexToken) +
                                           QStringLiteral("&token_type=bearer&state=") + state +
                                           QStringLiteral("&expires_in=31536000"))
                                              .toUtf8());
        });
        // A fixed page with no cookies or script, below the address that initTestCase stores as
        // the Yandex web host.
        server.route("GET", "/music/", FakeResponse::text("<html><body>music</body></html>", "text/html"));
        // SoundCloud: the bot filter's cookie at once, the session cookie a moment after "sign-in".
        server.route("GET", "/signin", [](const RecordedRequest&) {
            // The session cookie appears 1200 ms after the script runs, so one look at the cookies
            // when the page has loaded would miss it. The delay is what makes the polling in the
            // dialog necessary for the test to pass.
            FakeResponse page = FakeResponse::text(
                "<html><body style='background:#222;color:#eee'>SoundCloud sign-in"
                "<script>setTimeout(function(){document.cookie='oauth_token=" + kSoundCloudToken +
                    "; path=/';}, 1200);</script></body></html>",
                "text/html");
            // This cookie arrives with the response itself, so for about a second the browser
            // holds it without the session cookie. A poll that stopped at the first cookie would
            // end too early.
            page.headers << qMakePair(QByteArray("Set-Cookie"), QByteArray("datadome=dd-cookie; Path=/"));
            return page;
        });
    }
};

}  // namespace

// The members are declared so that destruction in reverse order also runs from the window down to
// the temporary home, with each object going before the ones it points to.
class SignInDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<FakeServices> fake;
    // AuthService is given this as a raw pointer. It is not reset in cleanupTestCase and so lives
    // until the test object itself is destroyed, after soundCloud is gone.
    std::unique_ptr<ClientIdProvider> clientIds;
    std::unique_ptr<AuthService> soundCloud;
    std::unique_ptr<YandexAuthService> yandex;
    // Receives raw pointers to the two services and is therefore dropped before them.
    std::unique_ptr<ServiceTree> tree;
    std::unique_ptr<QQuickView> view;

    // Returns null after a warning when neither search finds the name. Callers that use the result
    // directly depend on the name being present in the loaded dialogs.
    QObject* find(const char* name) {
        // Dialog content lives in the window's overlay, outside the root item.
        QObject* object = view->rootObject()->findChild<QObject*>(QString::fromLatin1(name));
        // The content item is the top of the window's visual tree, so this second search also
        // reaches the popups in the overlay. It costs a walk over the items and runs only when the
        // object tree had no match.
        if (!object) object = findItem(view->contentItem(), QString::fromLatin1(name));
        if (!object) qWarning() << "not found:" << name;
        return object;
    }
    // Walks the visual tree (repeated delegates are not in the object tree).
    static QQuickItem* findItem(QQuickItem* item, const QString& name) {
        if (!item) return nullptr;
        // Depth-first, and the first match wins, so with a repeated object name the earlier item
        // in child order is returned.
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = findItem(child, name)) return found;
        return nullptr;
    }
    QObject* host() { return view->rootObject(); }
    // Null when the host has no such property or the property holds no object, so a misspelt name
    // shows up at the first use of the result.
    QObject* dialog(const char* property) { return host()->property(property).value<QObject*>(); }
    // Presses the middle of the item, mapped to scene coordinates, so the item has to be laid out
    // and uncovered at that moment. A failed check here returns from this helper only; the calling
    // test goes on to its next line.
    void click(const char* name) {
        QQuickItem* item = qobject_cast<QQuickItem*>(find(name));
        QVERIFY(item);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    // Builds the dialog host from a line of inline QML and returns false when the component does
    // not compile or yields no root object. The import path has to be added before setData, which
    // resolves the imports.
    bool loadHost() {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->resize(1100, 760);
        QQmlComponent component(view->engine());
        component.setData("import QtQuick\nimport Sorvane\nSignInDialogHost { width: 1100; height: 760 }",
                          QUrl(QStringLiteral("qrc:/sign_in_dialogs_test.qml")));
        if (!component.isReady()) {
            qWarning().noquote() << component.errorString();
            return false;
        }
        view->setContent(QUrl(), &component, component.create());
        // The window must be shown, since popups open and mouse events are delivered in a visible
        // window.
        view->show();
        return view->rootObject() != nullptr;
    }

private Q_SLOTS:
    // Runs once, and the order matters: the temporary home comes before the first use of the
    // settings store, the fake addresses are stored before the services are constructed, and the
    // services are registered before the QML that may look them up is loaded.
    void initTestCase() {
        home = std::make_unique<test::TempHome>();
        fake = std::make_unique<FakeServices>();
        QVERIFY(fake->server.listen());
        SettingsStore& settings = SettingsStore::instance();
        const QString base = fake->server.url("/").toString();
        settings.setString(QLatin1String(YandexAuthService::kOAuthHostKey), base);
        settings.setString(QLatin1String(YandexMusicApi::kApiHostKey), base);
        settings.setString(QLatin1String(YandexMusicApi::kWebHostKey), fake->server.url("/music").toString());
        settings.setString(QLatin1String(WebServiceHosts::kSoundCloudApiKey), base);
        settings.setString(QLatin1String(WebServiceHosts::kSoundCloudWebKey), base);
        // A stored client id, put in place before the provider is constructed. The fake has no
        // route from which one could be obtained.
        settings.setString(QLatin1String(ClientIdProvider::kSettingsKey), QStringLiteral("fixedclientid00000000000000000000"));
        clientIds = std::make_unique<ClientIdProvider>();
        soundCloud = std::make_unique<AuthService>(clientIds.get());
        yandex = std::make_unique<YandexAuthService>();
        tree = std::make_unique<ServiceTree>();
        tree->set<AuthService>(soundCloud.get());
        tree->set<YandexAuthService>(yandex.get());
        // From here on code that asks for the current tree gets the two services above, including
        // code run while the dialogs are being created.
        ServiceTree::setCurrent(tree.get());
        QVERIFY(loadHost());
    }
    // The reverse of the set-up. The window goes first because its dialogs may still refer to the
    // services, and the tree stops being current before it is destroyed, so nobody can look up a
    // dead tree.
    void cleanupTestCase() {
        view.reset();
        ServiceTree::setCurrent(nullptr);
        tree.reset();
        yandex.reset();
        soundCloud.reset();
        fake.reset();
        home.reset();
    }

    // A pasted cookie line is verified and both values are stored; an empty field does nothing; a
    // refused line shows the error and keeps the previous state.
    void soundCloudPastedToken() {
        QObject* account = dialog("soundCloudDialog");
        QMetaObject::invokeMethod(account, "show");
        // Opening may take a few turns of the event loop, so the property is polled instead of
        // read once.
        QTRY_VERIFY(account->property("opened").toBool());
        auto* ctl = account->property("controller").value<SoundCloudAuthController*>();
        QVERIFY(ctl);
        // Resets the count, so the zero expected below speaks only of the blank submission.
        fake->server.clearRequests();

        ctl->submitToken(QStringLiteral("   "));
        QCOMPARE(fake->server.requestCount(), 0);
        QCOMPARE(ctl->errorText(), QString());

        ctl->submitToken(QStringLiteral("oauth_token=wrong"));
        // This wait relies on submitToken raising the loading flag before it returns. Were the
        // flag raised later, the condition would hold at once and the error text would be compared
        // before the server had answered.
        QTRY_VERIFY(!ctl->loading());
        QCOMPARE(ctl->errorText(), QString::fromUtf8("Не удалось подтвердить токен. Проверьте правильность строки."));
        QVERIFY(!ctl->signedIn());

        // The spy has to exist before the submission, or a fast success would go unrecorded.
        QSignalSpy welcome(ctl, &SoundCloudAuthController::succeeded);
        // Four cookies are pasted, with the token second and without a space rule to lean on at
        // the ends. The two that matter are picked out by name, and the stored values below show
        // that neither "oauth_token=" nor the trailing ";" is kept.
        ctl->submitToken(QStringLiteral("sc_anonymous_id=1; oauth_token=%1; datadome=dd-pasted; other=2").arg(QString::fromLatin1(kSoundCloudToken)));
        QTRY_COMPARE(welcome.size(), 1);
        QCOMPARE(welcome.first().first().toString(), QString::fromUtf8("Добро пожаловать, night_owl!"));
        QVERIFY(ctl->signedIn());
        QCOMPARE(ctl->followersLine(), QString::fromUtf8("12 подписчиков"));
        QCOMPARE(ctl->statusLine(), QString::fromUtf8("Сессия SoundCloud подключена полностью."));
        // waitFor spins an event loop until the read completes, so a coroutine can be used inside
        // an ordinary comparison.
        QCOMPARE(QCoro::waitFor(SecretStore::instance().read(QStringLiteral("sc_oauth_token"))), QString::fromLatin1(kSoundCloudToken));
        QCOMPARE(QCoro::waitFor(SecretStore::instance().read(QStringLiteral("sc_datadome"))), QStringLiteral("dd-pasted"));
        QTRY_VERIFY(!account->property("opened").toBool());

        // Sign-out keeps the dialog usable in its signed-out view.
        ctl->logout();
        QTRY_VERIFY(!ctl->signedIn());
        QVERIFY(!QCoro::waitFor(SecretStore::instance().read(QStringLiteral("sc_oauth_token"))));
    }

    // The Yandex flow through its dialogs: the manual token (filled from the clipboard), the greeting.
    void yandexFlowWithManualToken() {
        // The clipboard is filled before the flow starts, because the manual dialog takes its
        // initial text from it.
        QGuiApplication::clipboard()->setText(QStringLiteral("https://music.yandex.ru/#access_token=") + QString::fromLatin1(kYandexToken) +
                                              QStringLiteral("&token_type=bearer"));
        bool done = false;
        bool signedIn = false;
        // The coroutine takes references as parameters and captures nothing: the temporary lambda
        // is gone after this statement, while parameters live in the coroutine's frame. Dropping
        // the returned task does not stop it, since a QCoro task keeps running. signedIn is
        // written before done, so whoever sees done may read signedIn.
        [](bool& done, bool& signedIn) -> QCoro::Task<> {
            signedIn = co_await SignInDialogs::instance().runYandexLogin();
            done = true;
        }(done, signedIn);
        QObject* chooser = dialog("methodDialog");
        QTRY_VERIFY(chooser->property("opened").toBool());
        click("method_token");
        QObject* manual = dialog("manualDialog");
        QTRY_VERIFY(manual->property("opened").toBool());
        QObject* field = manual->property("field").value<QObject*>();
        QVERIFY(field->property("text").toString().contains(QLatin1String("access_token=")));

        field->setProperty("text", QStringLiteral("   "));
        click("manualSave");
        // Compared without retrying, so the message for blank input has to be set during the click
        // itself.
        QCOMPARE(find("manualError")->property("text").toString(), QString::fromUtf8("Пожалуйста, вставьте ссылку или токен"));

        // The token is wrapped in double quotes, as when copied out of JSON. The service must end
        // up with the bare token, which the comparison with currentToken shows.
        field->setProperty("text", QStringLiteral("\"") + QString::fromLatin1(kYandexToken) + QStringLiteral("\""));
        click("manualSave");
        QTRY_VERIFY(done);
        QVERIFY(signedIn);
        QCOMPARE(yandex->currentToken(), QString::fromLatin1(kYandexToken));
        QTRY_COMPARE(find("accountToast")->property("text").toString(), QString::fromUtf8("Добро пожаловать в Яндекс Музыку, Ольга!"));
        // Signs out so that the second run starts from the same state as the first.
        QCoro::waitFor(yandex->logout());

        // Cancelling the chooser ends the flow with false.
        done = false;
        [](bool& done, bool& signedIn) -> QCoro::Task<> {
            signedIn = co_await SignInDialogs::instance().runYandexLogin();
            done = true;
        }(done, signedIn);
        QTRY_VERIFY(chooser->property("opened").toBool());
        click("methodCancel");
        QTRY_VERIFY(done);
        // signedIn was still true from the first run, so this passes only if the cancelled flow
        // really wrote false.
        QVERIFY(!signedIn);
    }

    // The embedded Yandex page: the token comes back in the address fragment, the dialog closes with
    // the bare token, once.
    void embeddedYandexPage() {
        if (!WebSignInController::runtimeAvailable()) QSKIP("the embedded browser's view module is not installed");
        QObject* web = dialog("yandexWebDialog");
        // The spy uses the string form of the signal because the dialog is known here only as a
        // QObject, with no C++ class whose member could be named.
        QSignalSpy finished(web, SIGNAL(finished(QVariant)));
        QVERIFY(QMetaObject::invokeMethod(web, "show"));
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() == 1, 30000);
        QCOMPARE(finished.first().first().toString(), QString::fromLatin1(kYandexToken));
        // Gives a second signal time to arrive. Without the pause, the count below would only
        // repeat what the wait above has proved.
        QTest::qWait(300);
        QCOMPARE(finished.size(), 1);
    }

    // Addresses the embedded Yandex page may be led to: a token on another host, without this
    // sign-in's state or twice over ends nothing; the redirect with the state ends it, once.
    void embeddedYandexTakesOnlyItsOwnReturn() {
        if (!WebSignInController::runtimeAvailable()) QSKIP("the embedded browser's view module is not installed");
        // The controller is used without a page: the test plays the browser and reports each
        // address through addressChanged.
        WebSignInController controller;
        controller.setService(WebSignInController::Yandex);
        QVERIFY(controller.begin());
        const QUrlQuery start(QUrl(controller.startUrl()));
        const QString state = start.queryItemValue(QStringLiteral("state"));
        const QString back = start.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
        QVERIFY(state.size() >= 32);
        QSignalSpy finished(&controller, &WebSignInController::finished);
        // Each address breaks one condition: the first has the right state on another host, the
        // second no state, the third a wrong state, and the fourth the right host and state but
        // two access_token fields. None may emit finished.
        for (const QString& forged : {QStringLiteral("https://evil.example/#access_token=evil&state=") + state,
                                      back + QStringLiteral("#access_token=evil"),
                                      back + QStringLiteral("#access_token=evil&state=guess"),
                                      back + QStringLiteral("#access_token=tok&state=") + state + QStringLiteral("&access_token=evil")})
            controller.addressChanged(forged);
        QCOMPARE(finished.size(), 0);
        controller.addressChanged(back + QStringLiteral("#access_token=tok&token_type=bearer&state=") + state);
        // Host and state are right here too, yet the sign-in has already ended, so "later" is
        // ignored and the single result stays "tok".
        controller.addressChanged(back + QStringLiteral("#access_token=later&state=") + state);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toString(), QStringLiteral("tok"));
        // The next sign-in has a state of its own.
        QVERIFY(controller.begin());
        QVERIFY(QUrlQuery(QUrl(controller.startUrl())).queryItemValue(QStringLiteral("state")) != state);
    }

    // The embedded SoundCloud page: polled until the session cookie is set, which the page's script
    // does a moment after loading; both cookies come back.
    void embeddedSoundCloudPage() {
        if (!WebSignInController::runtimeAvailable()) QSKIP("the embedded browser's view module is not installed");
        // Cookies left by an earlier sign-in would complete the flow before the page had done
        // anything.
        WebSignInController::clearSession();
        std::optional<QVariantMap> session;
        bool done = false;
        [](std::optional<QVariantMap>& session, bool& done) -> QCoro::Task<> {
            session = co_await SignInDialogs::instance().runSoundCloudWebLogin();
            done = true;
        }(session, done);
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        QVERIFY(session);
        QCOMPARE(session->value(QStringLiteral("oauth_token")).toString(), QString::fromLatin1(kSoundCloudToken));
        QCOMPARE(session->value(QStringLiteral("datadome")).toString(), QStringLiteral("dd-cookie"));

        // The cookies outlive the dialog until the session is cleared.
        QVERIFY(websignin::soundCloudSession(websignin::WebSignInProfile::instance().cookies()));
        WebSignInController::clearSession();
        // Retried because the cookies may disappear some time after clearSession has returned.
        QTRY_VERIFY(!websignin::soundCloudSession(websignin::WebSignInProfile::instance().cookies()));
    }

    // The SoundCloud card of the setup hands the embedded page's cookies to the sign-in state.
    void soundCloudCardUsesTheDialog() {
        if (!WebSignInController::runtimeAvailable()) QSKIP("the embedded browser's view module is not installed");
        WebSignInController::clearSession();
        // Index 3 selects the SoundCloud card, which the unique_ptr owns.
        std::unique_ptr<ServiceSignIn> card(service_sign_ins::make(3, nullptr));
        QCoro::waitFor(card->signIn());
        QVERIFY(card->isSignedIn());
        QCOMPARE(card->accountLine(), QStringLiteral("night_owl"));
        // Read from the AuthService registered in the tree, which shows that the card passed on
        // the second cookie and not only the token.
        QCOMPARE(soundCloud->datadome(), QStringLiteral("dd-cookie"));
        QCoro::waitFor(card->signOut());
    }
};

// Written out instead of using the Qt Test macro because prepareProcess has to run before the
// application object is constructed, and the macro leaves no place for such a call.
int main(int argc, char** argv) {
    websignin::prepareProcess();
    QGuiApplication app(argc, argv);
    SignInDialogsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sign_in_dialogs.moc"
