/*
 * Exercises the Spotify sign-in service, its stored tokens and the clients built on it against a
 * loopback server that plays the accounts host, the Web API and the Sorvane configuration
 * endpoint. Each test gets a new temporary home, fake server, scripted browser and service, and
 * the service runs on a clock the tests move by hand. A sign-in travels from the service to the
 * scripted browser, through the fake's redirect to the service's own local receiver, and back to
 * the fake as a token request that must carry the matching PKCE proof. Tests usually write
 * settings and tokens first and then call init, because a newly constructed service holds no
 * sign-in until init has read the stores.
 */
#include "core/service_http/service_http.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/auth/browser_launcher.h"
#include "core/auth/pkce.h"
#include "core/auth/spotify_auth_service.h"
#include "core/service_tree/service_tree.h"
#include "core/onboarding/service_sign_in.h"
#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"
#include "loopback_http_server.h"
#include "real_fixtures.h"
#include "product_ports.h"
#include "scripted_browser.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace sorvane;
using sorvane::test::FakeResponse;
using sorvane::test::LoopbackHttpServer;
using sorvane::test::RecordedRequest;
using sorvane::test::ScriptedBrowser;

namespace {

// Key of the access token in the secret store. tokensSurviveARestart uses the same name in the
// plain settings, where init also looks for it.
const QString kAccess = QStringLiteral("sp_access_token");
const QString kRefresh = QStringLiteral("sp_refresh_token");

// Every debug line of the process while a test runs, to show that no secret reaches the log.
QStringList& logLines() {
    // One list for the whole process, created at first use. init empties it, so each test sees
    // only its own lines.
    static QStringList lines;
    return lines;
}
// Keeps the text and drops the type and context. While this handler is installed nothing is
// printed, so a failing check has to show the lines itself, as signInFailures does.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) { logLines() << message; }

QByteArray fixture(const QString& relative) { return test::readRealFixture(relative); }

// Gives an empty string for a body that is not a JSON object, for a missing key and for a value
// that is not a string, so the result alone cannot tell these cases apart.
QString jsonString(const QByteArray& body, const char* key) {
    QString ignored;
    return parseJsonObject(body, &ignored).value_or(QJsonObject()).value(QLatin1String(key)).toString();
}

// Spotify's accounts host and Web API on one loopback server. The authorization page approves at
// once (or refuses, as a user who declines), the token endpoint checks the PKCE proof.
struct FakeSpotify {
    LoopbackHttpServer server;
    // Makes the authorization page send back an error in place of a code; the state is returned in
    // both cases.
    bool userDenies = false;
    bool refuseCodes = false;  // the token endpoint refuses the code the page handed out
    QString issuedCode = QStringLiteral("AQD-code-1");
    // The query of the latest authorization request. The token endpoint compares the exchange with
    // it, so a code request without an earlier visit to the page is refused.
    QUrlQuery authorizeQuery;
    // Answers refresh requests. When it is not set, a refresh gets 400 with invalid_grant, which
    // the service treats as a revoked sign-in.
    std::function<FakeResponse(const QUrlQuery&)> refreshAnswer;
    // Starts empty, and then nothing is accepted. A successful code exchange sets it, and the
    // refresh handlers of the tests set it again when they hand out a new token.
    QString acceptedBearer;  // the token the Web API takes; others get 401

    // The handlers capture this, so the object must stay where it is while its server runs; the
    // test holds it through a unique_ptr.
    FakeSpotify() {
        server.route("GET", "/authorize", [this](const RecordedRequest& request) {
            authorizeQuery = request.query;
            // Decoded, because the value is itself an address that has to be parsed before the
            // answer can be added to it.
            QUrl back(request.query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
            QUrlQuery query;
            if (userDenies)
                query.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
            else
                query.addQueryItem(QStringLiteral("code"), issuedCode);
            query.addQueryItem(QStringLiteral("state"), request.query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
            // The whole query is replaced, so the return address carries just the code or error
            // and the state.
            back.setQuery(query);
            return FakeResponse::redirect(back.toString(QUrl::FullyEncoded).toUtf8());
        });
        server.route("POST", "/api/token", [this](const RecordedRequest& request) {
            const QUrlQuery form(QString::fromUtf8(request.body));
            const auto field = [&form](const char* name) {
                return form.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
            };
            // Refreshes are handled before the PKCE check, as they carry neither a code nor a
            // verifier.
            if (field("grant_type") == QLatin1String("refresh_token")) {
                if (refreshAnswer) return refreshAnswer(form);
                return FakeResponse::json(R"({"error":"invalid_grant"})", 400);
            }
            // The S256 method: the verifier is hashed with SHA-256 and written as base64url
            // without padding, so 32 bytes give 43 characters. With padding kept or the ordinary
            // alphabet used, the comparison with the challenge would fail.
            const QString challenge = QString::fromLatin1(
                QCryptographicHash::hash(field("code_verifier").toLatin1(), QCryptographicHash::Sha256)
                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
            // The exchange must repeat the client id and return address of the authorization
            // request and prove knowledge of the verifier. A mismatch in one field gives the same
            // 400, so a failing sign-in test may have its cause in a field other than the code.
            const bool valid = !refuseCodes && field("grant_type") == QLatin1String("authorization_code") && field("code") == issuedCode &&
                               field("client_id") == authorizeQuery.queryItemValue(QStringLiteral("client_id")) &&
                               field("redirect_uri") ==
                                   authorizeQuery.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded) &&
                               challenge == authorizeQuery.queryItemValue(QStringLiteral("code_challenge"));
            if (!valid) return FakeResponse::json(R"({"error":"invalid_grant","error_description":"Invalid authorization code"})", 400);
            const QByteArray body = fixture(QStringLiteral("spotify/token_authorization_code.json"));
            // The token handed out becomes the one the Web API accepts, so the profile request
            // that follows the exchange succeeds without further set-up.
            acceptedBearer = jsonString(body, "access_token");
            return FakeResponse::json(body);
        });
        server.route("GET", "/v1/*", [this](const RecordedRequest& request) {
            // The check for an empty token matters: with none issued, a request whose header is
            // just "Bearer " would otherwise compare equal and be let in.
            if (request.header("authorization") != "Bearer " + acceptedBearer.toUtf8() || acceptedBearer.isEmpty())
                return FakeResponse::json(R"({"error":{"status":401,"message":"The access token expired"}})", 401);
            // Paths are compared whole, so "/v1/me" does not also catch "/v1/me/tracks", and the
            // order of these checks is free.
            if (request.path == QLatin1String("/v1/me")) return FakeResponse::json(fixture(QStringLiteral("spotify/me.json")));
            if (request.path == QLatin1String("/v1/search"))
                return FakeResponse::json(fixture(QStringLiteral("spotify/search_tracks.json")));
            if (request.path == QLatin1String("/v1/me/tracks"))
                return FakeResponse::json(fixture(QStringLiteral("spotify/me_tracks.json")));
            if (request.path == QLatin1String("/v1/me/playlists"))
                return FakeResponse::json(fixture(QStringLiteral("spotify/me_playlists.json")));
            return FakeResponse::withStatus(404);
        });
    }

    // Picks the requests by grant type, since code exchanges and refreshes go to the same path.
    // The order of arrival is kept.
    QList<RecordedRequest> tokenRequests(const QString& grant) const {
        QList<RecordedRequest> out;
        for (const RecordedRequest& request : server.requestsTo(QStringLiteral("/api/token")))
            if (QUrlQuery(QString::fromUtf8(request.body)).queryItemValue(QStringLiteral("grant_type")) == grant) out << request;
        return out;
    }
};

// Form fields of a token request, in the order sent.
QStringList formNames(const RecordedRequest& request) {
    // Repeated fields are listed as often as they were sent, so comparing the lists also catches a
    // duplicate or an extra field.
    QStringList names;
    for (const auto& item : QUrlQuery(QString::fromUtf8(request.body)).queryItems()) names << item.first;
    return names;
}

}  // namespace

// The service is created and destroyed around each test and each data row, so rows share nothing
// but the clock value and the log list.
class SpotifyAuthServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<FakeSpotify> fake;
    // Shared with BrowserLauncher, which receives the same pointer in init; the test keeps its own
    // to read what was opened and what page came back.
    std::shared_ptr<ScriptedBrowser> browser;
    std::unique_ptr<SpotifyAuthService> auth;
    // Milliseconds since the epoch, read by the service through the clock set in init. Tests add
    // to it and nothing sets it back, so expected times have to be written relative to now and not
    // to the starting value.
    qint64 now = 1'800'000'000'000;
    QtMessageHandler previousHandler = nullptr;

    // Sends the accounts host, the Web API and the Sorvane API to the one fake server. The last
    // takes two settings, the custom routing mode and the host it applies to.
    void pointAtFake() {
        SettingsStore& settings = SettingsStore::instance();
        settings.setString(QLatin1String(SpotifyAuthService::kAccountsHostKey), fake->server.url("/").toString());
        settings.setString(QLatin1String(SpotifyApi::kApiHostKey), fake->server.url("/").toString());
        settings.setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
        settings.setString(QStringLiteral("sorvane_custom_host"), fake->server.host());
    }

    // As a restarted program: the stores read their files again, a new service reads them.
    void restart() {
        // The old service goes first, so it cannot touch the stores and the configuration while
        // they are replaced. The new one is created after both are ready and has not been
        // initialised: callers run init themselves, which lets them change the stored values
        // before it reads them.
        auth.reset();
        SorvaneApiConfig::resetInstance();
        test::TempHome::restart();
        QCoro::waitFor(SorvaneApiConfig::instance().init());
        auth = std::make_unique<SpotifyAuthService>();
    }

    // Writes a complete sign-in as an earlier run would have left it: two secrets, and the expiry
    // and active client id in the settings. It has an effect only when called before init, which
    // is what loads these values.
    void storeSignIn(const QString& access, const QString& refresh, qint64 expiresAt, const QString& activeId) {
        QVERIFY(QCoro::waitFor(SecretStore::instance().write(kAccess, access)));
        QVERIFY(QCoro::waitFor(SecretStore::instance().write(kRefresh, refresh)));
        SettingsStore::instance().setInt(QStringLiteral("sp_expires_at"), expiresAt);
        SettingsStore::instance().setString(QStringLiteral("sp_active_client_id"), activeId);
    }

    // Reads the store and not the service, so tests can tell what is kept from what is merely held
    // in memory. An absent key gives an empty optional.
    std::optional<QString> secret(const QString& key) { return QCoro::waitFor(SecretStore::instance().read(key)); }

    void signInThroughTheFake() {
        // A failed check here ends only the helper, so a test that needs the token still reaches
        // its next line.
        QVERIFY(QCoro::waitFor(auth->loginWithBrowser()));
    }

private Q_SLOTS:
    void initTestCase() {
        SORVANE_REQUIRE_REAL_FIXTURE(QStringLiteral("spotify/token_authorization_code.json"));
        // The receiver listens on fixed ports, 8989 or 8898 depending on the client id. If another
        // program held one, sign-ins would fail for a reason that has nothing to do with the code,
        // so the run stops here with a message naming the problem.
        if (const QString taken = test::productPortsTaken({8989, 8898}); !taken.isEmpty()) QFAIL(qPrintable(taken));
    }
    void init() {
        home = std::make_unique<test::TempHome>();
        fake = std::make_unique<FakeSpotify>();
        QVERIFY(fake->server.listen());
        pointAtFake();
        // The lambda reads the member at each call, so adding to now takes effect at once, without
        // setting the clock again.
        servicehttp::setClockForTesting([this] { return now; });
        browser = std::make_shared<ScriptedBrowser>();
        BrowserLauncher::setInstance(browser);
        // Comes after the clock, the browser and the addresses are in place, so the service is
        // constructed with all of them already pointing at the fakes.
        restart();
        // Start-up lines are discarded and the handler is installed last, so the list holds only
        // what the test itself causes.
        logLines().clear();
        previousHandler = qInstallMessageHandler(captureLog);
    }
    // Runs after failed tests as well. The message handler is restored first so later output is
    // printed again, then the service is destroyed while the browser, clock and server it uses
    // still exist. The clock is cleared because its lambda captures this object.
    void cleanup() {
        qInstallMessageHandler(previousHandler);
        auth.reset();
        BrowserLauncher::setInstance(nullptr);
        browser.reset();
        servicehttp::setClockForTesting({});
        SorvaneApiConfig::resetInstance();
        fake.reset();
        home.reset();
    }

    // The whole sign-in: the receiver's port and path follow the client id; the browser comes back with
    // the code, which is exchanged with the PKCE verifier; tokens go to the secret store only.
    void signInThroughTheBrowser_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("customId");
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QString>("redirectUri");
        QTest::newRow("ncspot preset") << "ncspot" << "" << SpotifyAuthService::kNcspotClientId
                                       << "http://127.0.0.1:8989/ncspot_login";
        QTest::newRow("server preset") << "sorvaneServer" << "" << SpotifyAuthService::kServerClientId
                                       << "http://127.0.0.1:8898/login";
        // The spaces are there on purpose: the id must be trimmed before it is sent. The preset is
        // ncspot, yet the custom id takes precedence and moves the receiver from port 8989 to 8898
        // and to the other path.
        QTest::newRow("custom client id") << "ncspot" << " my-own-client " << "my-own-client"
                                          << "http://127.0.0.1:8898/login";
        // The receiver follows the id actually used, not the preset: the server preset alone would
        // give port 8898, but this custom id brings back 8989 and its path.
        QTest::newRow("custom id that is the ncspot id") << "sorvaneServer" << SpotifyAuthService::kNcspotClientId
                                                         << SpotifyAuthService::kNcspotClientId
                                                         << "http://127.0.0.1:8989/ncspot_login";
    }
    void signInThroughTheBrowser() {
        QFETCH(QString, preset);
        QFETCH(QString, customId);
        QFETCH(QString, clientId);
        QFETCH(QString, redirectUri);
        SettingsStore::instance().setString(QStringLiteral("sp_client_preset"), preset);
        // An empty column leaves the key unset, so these rows test a setting that is absent and
        // not one that is blank.
        if (!customId.isEmpty()) SettingsStore::instance().setString(QStringLiteral("sp_custom_client_id"), customId);
        // Passing false leaves out the start-up validation, so stored values are loaded without a
        // profile request or a refresh.
        QCoro::waitFor(auth->init(false));
        QSignalSpy changed(auth.get(), &SpotifyAuthService::changed);
        QList<bool> loadingSeen;
        // Records the loading flag at each change signal. The sequence is checked below: it must
        // start with true and end with false, so observers see the work both begin and end.
        connect(auth.get(), &SpotifyAuthService::changed, this, [&] { loadingSeen << auth->isLoading(); });

        QVERIFY(QCoro::waitFor(auth->loginWithBrowser()));

        QCOMPARE(browser->opened.size(), 1);
        const QUrl opened = browser->opened.first();
        QCOMPARE(opened.path(), QStringLiteral("/authorize"));
        const QUrlQuery query(opened);
        QStringList names;
        for (const auto& item : query.queryItems()) names << item.first;
        // The list is compared in order, so adding, dropping or moving a parameter of the
        // authorization address fails here.
        QCOMPARE(names, (QStringList{"client_id", "response_type", "redirect_uri", "code_challenge_method", "code_challenge",
                                     "scope", "state"}));
        QCOMPARE(query.queryItemValue("client_id"), clientId);
        QCOMPARE(query.queryItemValue("response_type"), QStringLiteral("code"));
        QCOMPARE(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), redirectUri);
        QCOMPARE(query.queryItemValue("code_challenge_method"), QStringLiteral("S256"));
        // Checked on the encoded text, because after decoding one could no longer see that the
        // spaces between scopes were sent as %20 and not as a plus sign.
        QVERIFY(opened.toString(QUrl::FullyEncoded).contains(QLatin1String("scope=user-read-private%20user-read-email%20")));
        QCOMPARE(query.queryItemValue("scope", QUrl::FullyDecoded),
                 QStringLiteral("user-read-private user-read-email user-library-read user-library-modify "
                                "playlist-read-private playlist-read-collaborative streaming user-read-playback-state "
                                "user-modify-playback-state"));
        QVERIFY(query.queryItemValue("state").size() >= 32);

        // The browser ended on the receiver's success page.
        QTRY_VERIFY(browser->done);
        QCOMPARE(browser->finalPage.status, 200);
        QVERIFY(QString::fromUtf8(browser->finalPage.body).contains(QString::fromUtf8("Авторизация прошла успешно!")));
        // The query is removed because it holds the code and the state, which differ from the
        // fixed return address.
        QCOMPARE(browser->finalPage.url.toString(QUrl::RemoveQuery), redirectUri);

        const auto exchanges = fake->tokenRequests(QStringLiteral("authorization_code"));
        QCOMPARE(exchanges.size(), 1);
        QCOMPARE(formNames(exchanges[0]), (QStringList{"client_id", "grant_type", "code", "redirect_uri", "code_verifier"}));
        QCOMPARE(exchanges[0].header("content-type"), QByteArray("application/x-www-form-urlencoded"));
        // PKCE allows 43 to 128 characters; this service uses 64, and codeVerifierAndChallenge
        // checks the characters too.
        QCOMPARE(QUrlQuery(QString::fromUtf8(exchanges[0].body)).queryItemValue("code_verifier").size(), 64);

        const QByteArray tokens = fixture(QStringLiteral("spotify/token_authorization_code.json"));
        const QString access = jsonString(tokens, "access_token");
        const QString refresh = jsonString(tokens, "refresh_token");
        QVERIFY(auth->isAuthenticated());
        QCOMPARE(auth->accessToken(), std::optional<QString>(access));
        QCOMPARE(auth->refreshToken(), std::optional<QString>(refresh));
        // The stored expiry lies 60 seconds before the token's own end, so a token is renewed
        // before a request could outlive it. With now at 1,800,000,000,000 an hour's token is
        // stored as 1,800,003,540,000.
        QCOMPARE(auth->expiresAtMs(), std::optional<qint64>(now + 3600'000 - 60'000));
        QCOMPARE(auth->user()->displayName, QStringLiteral("JM Wizzler"));
        QVERIFY(auth->isPremium());
        QVERIFY(!auth->isLoading());
        QVERIFY(!loadingSeen.isEmpty() && loadingSeen.first() && !loadingSeen.last());
        QVERIFY(changed.size() >= 2);

        QCOMPARE(secret(kAccess), std::optional<QString>(access));
        QCOMPARE(secret(kRefresh), std::optional<QString>(refresh));
        SettingsStore& settings = SettingsStore::instance();
        QCOMPARE(settings.getString("sp_active_client_id"), std::optional<QString>(clientId));
        // Settings may still be waiting in memory. Without the flush the file could lack the
        // latest values, and finding no token in it would prove nothing.
        QVERIFY(settings.flush());
        QFile file(settings.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray plain = file.readAll();
        QVERIFY2(!plain.contains(access.toUtf8()) && !plain.contains(refresh.toUtf8()), "tokens stay out of the settings file");

        // Neither the tokens, the code, the verifier nor the state reach the log.
        const QString verifier = QUrlQuery(QString::fromUtf8(exchanges[0].body)).queryItemValue("code_verifier");
        const QString state = query.queryItemValue("state");
        // The values are taken from what was really sent and stored in this run, so the search
        // covers the actual secrets and not samples of them.
        for (const QString& line : logLines())
            for (const QString& secretText : {access, refresh, fake->issuedCode, verifier, state})
                QVERIFY2(!line.contains(secretText), qPrintable(line));
        // Also shows that the capture works: with an empty list, the loop above would pass without
        // checking anything.
        QVERIFY(logLines().contains(QStringLiteral("[SpotifyAuthService] Launching browser for Spotify PKCE OAuth...")));

        // The receiver is gone: its port is free again.
        QTcpServer port;
        // Binding succeeds only when the receiver has stopped listening, which a second sign-in
        // also depends on.
        QVERIFY(port.listen(QHostAddress::LocalHost, QUrl(redirectUri).port()));
    }

    // Every way a sign-in can fail leaves the user signed out, stops the receiver and says why in the log.
    void signInFailures_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("logged");
        // The second column is the start of a log line. Two rows end in a colon and a space
        // because the rest of their line holds details that vary.
        QTest::newRow("the user declines") << "deny" << "[SpotifyAuthService] OAuth failed: access_denied";
        QTest::newRow("no browser") << "no browser" << "[SpotifyAuthService] Failed to launch system browser";
        QTest::newRow("redirect port taken") << "port taken" << "[SpotifyAuthService] Login error: ";
        QTest::newRow("code refused") << "bad code" << "[SpotifyAuthService] Exchange code error (400): ";
    }
    void signInFailures() {
        QFETCH(QString, failure);
        QFETCH(QString, logged);
        QCoro::waitFor(auth->init(false));
        // Declared outside the condition so that, once listening, it holds the port until the test
        // function returns.
        QTcpServer squatter;
        if (failure == "deny") fake->userDenies = true;
        if (failure == "no browser") browser->mode = ScriptedBrowser::Mode::Unavailable;
        // No preset is stored, so the service uses ncspot and wants port 8989, the one occupied
        // here.
        if (failure == "port taken") QVERIFY(squatter.listen(QHostAddress::LocalHost, 8989));
        if (failure == "bad code") fake->refuseCodes = true;

        QVERIFY(!QCoro::waitFor(auth->loginWithBrowser()));

        QVERIFY(!auth->isAuthenticated());
        QVERIFY(!auth->user());
        QVERIFY(!auth->isLoading());
        QVERIFY(!secret(kAccess));
        bool found = false;
        for (const QString& line : logLines()) found = found || line.startsWith(logged);
        QVERIFY2(found, qPrintable(logLines().join('\n')));
        // In this row the browser does come back to the receiver, with an error in place of a
        // code, so there is a page to check: it has to name the reason.
        if (failure == "deny") {
            QTRY_VERIFY(browser->done);
            QVERIFY(QString::fromUtf8(browser->finalPage.body).contains(QString::fromUtf8("Ошибка авторизации: access_denied")));
        }
        // In the excluded row the port still belongs to the squatter, so binding it would fail
        // whatever the service did.
        if (failure != "port taken") {
            QTcpServer port;
            QVERIFY(port.listen(QHostAddress::LocalHost, 8989));
        }
    }

    // A page elsewhere that hits the receiver with its own code before the user's redirect: refused,
    // and the user's own code is the one exchanged.
    void forgedCallbackIsRefused() {
        QCoro::waitFor(auth->init(false));
        // In this mode the scripted browser sends a callback of its own before following the real
        // redirect, and keeps the answer to it in forgedAnswer.
        browser->mode = ScriptedBrowser::Mode::Forge;
        QVERIFY(QCoro::waitFor(auth->loginWithBrowser()));
        QCOMPARE(browser->forgedAnswer.status, 400);
        const auto exchanges = fake->tokenRequests(QStringLiteral("authorization_code"));
        // One exchange in total: the refused callback must neither reach the token endpoint nor
        // end the wait for the real one.
        QCOMPARE(exchanges.size(), 1);
        QCOMPARE(QUrlQuery(QString::fromUtf8(exchanges[0].body)).queryItemValue("code"), fake->issuedCode);
    }

    // The answers of the token endpoint to a refresh.
    void refreshAnswers_data() {
        QTest::addColumn<QString>("answerFixture");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("refreshed");
        QTest::addColumn<bool>("refreshTokenReplaced");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("no new refresh token keeps the old") << "spotify/token_refresh.json" << 200 << true << false << false;
        QTest::newRow("a new refresh token replaces the old") << "spotify/token_pkce_refresh.json" << 200 << true << true
                                                               << false;
        // The status is 400 here as in the last row, but the error is a different one. Only
        // invalid_grant ends the sign-in; an answer that blames the client leaves the tokens for a
        // later attempt.
        QTest::newRow("refused client keeps both tokens") << "spotify/error_auth_invalid_client.json" << 400 << false << false
                                                          << false;
        // An empty fixture name gives an empty body, so the service has to cope with a failure
        // that carries no JSON.
        QTest::newRow("server failure keeps both tokens") << "" << 503 << false << false << false;
        QTest::newRow("revoked refresh token signs out") << "invalid_grant" << 400 << false << false << true;
    }
    void refreshAnswers() {
        QFETCH(QString, answerFixture);
        QFETCH(int, status);
        QFETCH(bool, refreshed);
        QFETCH(bool, refreshTokenReplaced);
        QFETCH(bool, signedOut);
        // The token is valid for one more second at this point. The clock is moved on by 5000 ms
        // below, so it has been expired for four seconds when the refresh starts.
        storeSignIn("old-access", "old-refresh", now + 1000, SpotifyAuthService::kNcspotClientId);
        QCoro::waitFor(auth->init(false));
        QByteArray body = answerFixture == "invalid_grant"
                              ? QByteArray(R"({"error":"invalid_grant","error_description":"Refresh token revoked"})")
                              : (answerFixture.isEmpty() ? QByteArray() : fixture(answerFixture));
        fake->refreshAnswer = [&](const QUrlQuery&) {
            // Accepting the new token lets the profile request after a refresh succeed; the user
            // name checked below comes from it.
            if (status == 200) fake->acceptedBearer = jsonString(body, "access_token");
            return FakeResponse::json(body, status);
        };
        now += 5000;

        QCOMPARE(QCoro::waitFor(auth->refreshAccessToken()), refreshed);

        const auto requests = fake->tokenRequests(QStringLiteral("refresh_token"));
        QCOMPARE(requests.size(), 1);
        // There is no client secret among the fields: a PKCE client identifies itself by its id
        // alone.
        QCOMPARE(formNames(requests[0]), (QStringList{"client_id", "grant_type", "refresh_token"}));
        const QUrlQuery form(QString::fromUtf8(requests[0].body));
        QCOMPARE(form.queryItemValue("client_id"), QString::fromLatin1(SpotifyAuthService::kNcspotClientId));
        QCOMPARE(form.queryItemValue("refresh_token"), QStringLiteral("old-refresh"));
        // Memory, the secret store and the settings are checked separately, because a sign-out
        // that missed one of them would bring the old sign-in back at the next start or leave an
        // id without tokens.
        if (signedOut) {
            QVERIFY(!auth->isAuthenticated() && !auth->refreshToken());
            QVERIFY(!secret(kAccess) && !secret(kRefresh));
            QVERIFY(!SettingsStore::instance().contains("sp_active_client_id"));
            return;
        }
        // Each token is expected on its own terms: the access token changes with every successful
        // refresh, the refresh token only if the answer contains a new one.
        const QString newAccess = refreshed ? jsonString(body, "access_token") : QStringLiteral("old-access");
        const QString newRefresh = refreshTokenReplaced ? jsonString(body, "refresh_token") : QStringLiteral("old-refresh");
        QCOMPARE(auth->accessToken(), std::optional<QString>(newAccess));
        QCOMPARE(auth->refreshToken(), std::optional<QString>(newRefresh));
        QCOMPARE(secret(kAccess), std::optional<QString>(newAccess));
        QCOMPARE(secret(kRefresh), std::optional<QString>(newRefresh));
        // After a success the expiry counts from the moved clock: 3,600,000 less the 60,000
        // margin. After a failure it must be the value stored at the start, and subtracting the
        // 5000 added since gets back to it.
        QCOMPARE(auth->expiresAtMs(), std::optional<qint64>(refreshed ? now + 3540'000 : now - 5000 + 1000));
        if (refreshed) QCOMPARE(auth->user()->displayName, QStringLiteral("JM Wizzler"));
        // A refused refresh that keeps the sign-in leaves no line of the service in the log. The
        // revoked case has returned above, and the 503 row is left out by its status.
        if (!refreshed && status == 400) {
            for (const QString& line : logLines()) QVERIFY2(!line.startsWith("[SpotifyAuthService]"), qPrintable(line));
        }
        // The active client id is the sign-in's, not the refresh's to write.
        QCOMPARE(SettingsStore::instance().getString("sp_active_client_id"),
                 std::optional<QString>(QString::fromLatin1(SpotifyAuthService::kNcspotClientId)));
    }

    // Several requests that find no token at once share one token request and its result.
    void concurrentRefreshesShareOneRequest() {
        storeSignIn("old-access", "old-refresh", now + 1000, SpotifyAuthService::kNcspotClientId);
        QCoro::waitFor(auth->init(false));
        const QByteArray body = fixture(QStringLiteral("spotify/token_pkce_refresh.json"));
        fake->refreshAnswer = [&](const QUrlQuery&) {
            FakeResponse response = FakeResponse::json(body);
            // Holds the first answer back for 150 ms so that the other two calls arrive while it
            // is pending. An immediate answer could let them run one after another, each with a
            // request of its own.
            response.delayMs = 150;
            return response;
        };
        SpotifyTokenSource& source = auth->tokenSource();
        // A QCoro task starts running when it is called, so all three are under way before the
        // first co_await. Awaiting each call directly would make them sequential. The lambda has a
        // name because its captures must live until the coroutine has finished.
        auto both = [&]() -> QCoro::Task<QList<bool>> {
            QCoro::Task<bool> first = auth->refreshAccessToken();
            // This call goes through the token source interface, which the API client uses, and
            // must join the same request as the direct calls.
            QCoro::Task<bool> second = source.refreshAccessToken();
            QCoro::Task<bool> third = auth->refreshAccessToken();
            QList<bool> results;
            results << co_await std::move(first);
            results << co_await std::move(second);
            results << co_await std::move(third);
            co_return results;
        };
        QCOMPARE(QCoro::waitFor(both()), (QList<bool>{true, true, true}));
        QCOMPARE(fake->tokenRequests(QStringLiteral("refresh_token")).size(), 1);
        QCOMPARE(auth->accessToken(), std::optional<QString>(jsonString(body, "access_token")));
        // The next one asks again.
        QVERIFY(QCoro::waitFor(auth->refreshAccessToken()));
        // The shared result is given up once the request has ended; if it were kept, later
        // refreshes would return the old outcome without asking the server.
        QCOMPARE(fake->tokenRequests(QStringLiteral("refresh_token")).size(), 2);
    }

    // The Spotify client with the sign-in as its token source: a signed-in user's search, saved tracks
    // and playlists; a token about to expire is refreshed before it is sent; a refused sign-in ends.
    void spotifyClientUsesTheSignIn() {
        SORVANE_REQUIRE_REAL_FIXTURE(QStringLiteral("spotify/search_tracks.json"));
        QCoro::waitFor(auth->init(false));
        // The client holds no token of its own. It asks this source, so it follows sign-in,
        // refresh and sign-out without being rebuilt.
        SpotifyApi api(&auth->tokenSource());
        QVERIFY(QCoro::waitFor(api.searchTracks(QStringLiteral("muse"), 5)).isEmpty());  // signed out
        // An empty result alone could also come from a refused request, so this shows that nothing
        // was sent while signed out.
        QVERIFY(fake->server.requestsTo(QStringLiteral("/v1/search")).isEmpty());

        signInThroughTheFake();
        // Copied now, because the refresh further down replaces the token in the service.
        const QString first = *auth->accessToken();
        QCOMPARE(QCoro::waitFor(api.searchTracks(QStringLiteral("muse"), 10)).size(), 10);
        QVERIFY(!QCoro::waitFor(api.getUserSavedTracks()).isEmpty());
        QVERIFY(!QCoro::waitFor(api.getUserPlaylists()).isEmpty());
        QCOMPARE(fake->server.requestsTo(QStringLiteral("/v1/search")).last().header("authorization"), "Bearer " + first.toUtf8());

        // Past the stored expiry (60 s before the token's own end): refreshed first, then sent.
        const QByteArray refreshed = fixture(QStringLiteral("spotify/token_pkce_refresh.json"));
        fake->refreshAnswer = [&](const QUrlQuery&) {
            fake->acceptedBearer = jsonString(refreshed, "access_token");
            return FakeResponse::json(refreshed);
        };
        // The stored expiry is 3540 seconds after sign-in, so 3541 is one second past it, while
        // the token itself would last another 59. The refresh is therefore triggered by the clock
        // and not by a 401.
        now += 3541'000;
        QCOMPARE(QCoro::waitFor(api.searchTracks(QStringLiteral("radiohead"), 10)).size(), 10);
        QCOMPARE(fake->tokenRequests(QStringLiteral("refresh_token")).size(), 1);
        const auto searches = fake->server.requestsTo(QStringLiteral("/v1/search"));
        // One request per signed-in search: the token was renewed beforehand, so the second search
        // was not sent twice.
        QCOMPARE(searches.size(), 2);
        QCOMPARE(searches.last().header("authorization"), "Bearer " + jsonString(refreshed, "access_token").toUtf8());

        // The user revoked the app at Spotify: the Web API refuses the token, the refresh token is dead.
        fake->acceptedBearer = QStringLiteral("nothing-we-hold");
        fake->refreshAnswer = [](const QUrlQuery&) {
            return FakeResponse::json(R"({"error":"invalid_grant","error_description":"Refresh token revoked"})", 400);
        };
        QSignalSpy changed(auth.get(), &SpotifyAuthService::changed);
        QVERIFY(QCoro::waitFor(api.searchTracks(QStringLiteral("blur"), 5)).isEmpty());
        // The caller only sees an empty list; the sign-out happens inside the search and is made
        // known to the rest of the program through the changed signal.
        QVERIFY(!auth->isAuthenticated());
        QVERIFY(!changed.isEmpty());
        QVERIFY(!secret(kAccess) && !secret(kRefresh));
    }

    // The tokens live in the secret store across a restart; the settings file never holds them.
    void tokensSurviveARestart() {
        QCoro::waitFor(auth->init(false));
        signInThroughTheFake();
        const QString access = *auth->accessToken();

        restart();
        // Constructing the service does not load anything; the tokens come back with init.
        QVERIFY(!auth->isAuthenticated());
        QCoro::waitFor(auth->init(false));
        QCOMPARE(auth->accessToken(), std::optional<QString>(access));
        // Without validation no profile is requested, so a restored sign-in starts with a
        // placeholder name and the free product, even though the account was premium before the
        // restart.
        QCOMPARE(auth->user()->displayName, QStringLiteral("Spotify User"));
        QCOMPARE(auth->user()->product, QStringLiteral("free"));
        QVERIFY(!auth->isPremium());
        QFile file(SettingsStore::instance().filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(access.toUtf8()));

        // An older release's tokens in the plain settings are still read, and moved.
        restart();
        // Both secrets are removed first, so the values found by init can only be those in the
        // plain settings.
        QCoro::waitFor(SecretStore::instance().remove(kAccess));
        QCoro::waitFor(SecretStore::instance().remove(kRefresh));
        SettingsStore::instance().setString(kAccess, QStringLiteral("plain-access"));
        SettingsStore::instance().setString(kRefresh, QStringLiteral("plain-refresh"));
        // One call both uses the old values and moves them: afterwards they are in the secret
        // store and the plain keys are gone.
        QCoro::waitFor(auth->init(false));
        QCOMPARE(auth->accessToken(), std::optional<QString>(QStringLiteral("plain-access")));
        QCOMPARE(secret(kRefresh), std::optional<QString>(QStringLiteral("plain-refresh")));
        QVERIFY(!SettingsStore::instance().contains(kAccess) && !SettingsStore::instance().contains(kRefresh));
    }

    // Start-up with validation: the server's client id, then a refresh or a profile request.
    void startUpValidation_data() {
        QTest::addColumn<QByteArray>("serverConfig");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<QString>("serverClientId");
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("nothing stored") << QByteArray("{}") << false << qint64(0) << SpotifyAuthService::kServerClientId << 0
                                        << "";
        // The id announced by the server has spaces around it and must be trimmed. The token has
        // ten minutes left, so the profile is requested and no refresh takes place.
        QTest::newRow("valid token: the profile") << QByteArray(R"({"spotifyClientId":" server-announced "})") << true
                                                  << qint64(600'000) << "server-announced" << 0 << "JM Wizzler";
        // An announced id made only of spaces counts as none, and the built-in id stays. The token
        // expired one second ago, so one refresh is made, after which the profile can be read.
        QTest::newRow("expired token: a refresh") << QByteArray(R"({"spotifyClientId":"  "})") << true << qint64(-1000)
                                                  << SpotifyAuthService::kServerClientId << 1 << "JM Wizzler";
        // A configuration that is not JSON also leaves the built-in id in place. The Web API
        // refuses the stored token, yet no refresh follows and the user stays signed in under the
        // placeholder name.
        QTest::newRow("profile refused: the placeholder") << QByteArray("not json") << true << qint64(600'000)
                                                          << SpotifyAuthService::kServerClientId << 0 << "Spotify User";
    }
    void startUpValidation() {
        QFETCH(QByteArray, serverConfig);
        QFETCH(bool, stored);
        QFETCH(qint64, expiresIn);
        QFETCH(QString, displayName);
        // The configuration endpoint differs per row, so its route is added here and not in the
        // fake's constructor.
        fake->server.route("GET", "/api/v1/integrations/config", FakeResponse::json(serverConfig));
        if (stored) storeSignIn("stored-access", "stored-refresh", now + expiresIn, SpotifyAuthService::kNcspotClientId);
        // In the row that expects the placeholder the accepted token stays empty, and so the
        // profile request gets 401.
        if (stored && displayName != "Spotify User") fake->acceptedBearer = QStringLiteral("stored-access");
        const QByteArray refreshed = fixture(QStringLiteral("spotify/token_pkce_refresh.json"));
        fake->refreshAnswer = [&](const QUrlQuery&) {
            fake->acceptedBearer = jsonString(refreshed, "access_token");
            return FakeResponse::json(refreshed);
        };

        // Called without an argument, and so with validation, unlike in the other tests.
        QCoro::waitFor(auth->init());

        // The configuration may arrive after init has returned, so this and the next two checks
        // are retried.
        QTRY_COMPARE(fake->server.requestsTo(QStringLiteral("/api/v1/integrations/config")).size(), 1);
        QTRY_VERIFY(!auth->isFetchingServerConfig());
        QFETCH(QString, serverClientId);
        QTRY_COMPARE(auth->serverClientId(), serverClientId);
        QTEST(int(fake->tokenRequests(QStringLiteral("refresh_token")).size()), "refreshes");
        QVERIFY(!auth->isLoading());
        // No preset was stored, so this is the default, and the announced id has not changed it.
        QCOMPARE(auth->preset(), SpotifyClientPreset::ncspot);
        if (!stored) {
            QVERIFY(!auth->isAuthenticated() && !auth->user());
            // With no tokens the server's configuration is still fetched, but Spotify is not asked
            // for a profile.
            QVERIFY(fake->server.requestsTo(QStringLiteral("/v1/me")).isEmpty());
            return;
        }
        QCOMPARE(auth->user()->displayName, displayName);
    }

    // Start-up and preset changes that end the sign-in, and those that keep it.
    void signInKeptOrDropped_data() {
        QTest::addColumn<QString>("storedPreset");
        QTest::addColumn<QString>("activeId");
        QTest::addColumn<QString>("switchTo");  // "" no switch
        QTest::addColumn<bool>("kept");
        // The retired preset is read as ncspot. Its tokens belong to the old client id, so they
        // are wiped during init, without a switch.
        QTest::newRow("retired preset's tokens wiped at start")
            << "librespot" << SpotifyAuthService::kLegacyClientId << "" << false;
        // The active client id decides, not the name of the stored preset: these tokens came from
        // another client and are kept.
        QTest::newRow("retired preset, other client's tokens kept") << "librespot" << "some-other-id" << "" << true;
        QTest::newRow("ncspot again keeps the ncspot sign-in") << "ncspot" << SpotifyAuthService::kNcspotClientId << "ncspot"
                                                               << true;
        QTest::newRow("server preset drops the ncspot sign-in")
            << "ncspot" << SpotifyAuthService::kNcspotClientId << "sorvaneServer" << false;
        // The preset stays the same, and the sign-in is still dropped, because the tokens belong
        // to an id that is not the one the preset uses here. The ncspot row above, where the ids
        // agree, keeps them.
        QTest::newRow("server preset drops a server-announced id's sign-in")
            << "sorvaneServer" << "server-announced" << "sorvaneServer" << false;
    }
    void signInKeptOrDropped() {
        QFETCH(QString, storedPreset);
        QFETCH(QString, activeId);
        QFETCH(QString, switchTo);
        QFETCH(bool, kept);
        SettingsStore::instance().setString(QStringLiteral("sp_client_preset"), storedPreset);
        // Ten minutes of validity rule out expiry as a reason for dropping the sign-in.
        storeSignIn("stored-access", "stored-refresh", now + 600'000, activeId);
        QCoro::waitFor(auth->init(false));
        QCOMPARE(auth->preset(), storedPreset == "sorvaneServer" ? SpotifyClientPreset::sorvaneServer : SpotifyClientPreset::ncspot);
        if (!switchTo.isEmpty()) {
            // The name is turned into a preset and dereferenced at once, so the column may hold
            // only names that fromName knows.
            QCoro::waitFor(auth->setClientPreset(*spotify_presets::fromName(switchTo)));
            QCOMPARE(SettingsStore::instance().getString("sp_client_preset"), std::optional<QString>(switchTo));
        }
        QCOMPARE(auth->isAuthenticated(), kept);
        // The tokens and the expiry must go or stay together; a token without its expiry, or the
        // reverse, would be a half-finished sign-out.
        QCOMPARE(secret(kAccess).has_value(), kept);
        QCOMPARE(secret(kRefresh).has_value(), kept);
        QCOMPARE(SettingsStore::instance().contains("sp_expires_at"), kept);
    }

    void presetTitles() {
        // The second argument chooses the language: true gives the English title, false the
        // Russian one. The ncspot title is checked in English only.
        QCOMPARE(spotify_presets::title(SpotifyClientPreset::ncspot, true), QStringLiteral("ncspot (Web API)"));
        QCOMPARE(spotify_presets::title(SpotifyClientPreset::sorvaneServer, true), QStringLiteral("Sorvane Server (b1f0c9e2...)"));
        QCOMPARE(spotify_presets::title(SpotifyClientPreset::sorvaneServer, false),
                 QString::fromUtf8("Сервер Sorvane (b1f0c9e2...)"));
    }

    void profileFields_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("premium");
        // The product is compared without regard to case, so "PREMIUM" counts as premium.
        QTest::newRow("premium in capitals") << QByteArray(R"({"display_name":"A","images":[{"url":"u"}],"product":"PREMIUM"})")
                                             << "A" << "u" << true;
        // A name that is null is treated like a missing one and gives the placeholder, and an
        // empty image list gives no picture.
        QTest::newRow("nothing given") << QByteArray(R"({"display_name":null,"images":[]})") << "Spotify User" << "" << false;
        // A first image entry without an address must not be taken for a picture, and a product
        // other than premium does not count as one.
        QTest::newRow("image entry without url") << QByteArray(R"({"images":[{"h":1}],"product":"open"})") << "Spotify User"
                                                 << "" << false;
    }
    void profileFields() {
        QFETCH(QByteArray, json);
        QString error;
        // The parsed object is dereferenced without a check, so each row has to hold a valid JSON
        // object.
        const SpotifyUser user = SpotifyUser::fromJson(*parseJsonObject(json, &error));
        QTEST(user.displayName, "name");
        QFETCH(QString, image);
        // The image is optional; value_or makes an absent one and an empty one look alike to this
        // comparison.
        QCOMPARE(user.imageUrl.value_or(QString()), image);
        QTEST(user.isPremium(), "premium");
    }

    void codeVerifierAndChallenge() {
        const QString verifier = pkce::generateCodeVerifier();
        QCOMPARE(verifier.size(), 64);
        // The unreserved characters that PKCE allows in a verifier. They need no escaping in a
        // form, so the text that is hashed and the text that is sent stay the same.
        static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._~-]{64}$"));
        QVERIFY(allowed.match(verifier).hasMatch());
        // Two calls must differ: the verifier protects one sign-in and may not be a constant.
        QVERIFY(pkce::generateCodeVerifier() != verifier);
        // The example of the PKCE standard (RFC 7636, appendix B).
        QCOMPARE(pkce::generateCodeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
                 QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    // The first-run setup's Spotify card follows the service and starts its sign-in.
    void setupCardSignsIn() {
        QCoro::waitFor(auth->init(false));
        ServiceTree tree;
        // The tree is current only while the card is made. The card has to find the service at
        // that moment and keep it, since everything after the reset below works without a current
        // tree.
        ServiceTree::setCurrent(&tree);
        tree.set<SpotifyAuthService>(auth.get());
        // Index 1 selects the Spotify card. It is declared after the tree and is therefore
        // destroyed before it.
        std::unique_ptr<ServiceSignIn> card(service_sign_ins::make(1, nullptr));
        ServiceTree::setCurrent(nullptr);
        QVERIFY(qobject_cast<SpotifySignIn*>(card.get()));
        QSignalSpy changed(card.get(), &ServiceSignIn::changed);
        QVERIFY(!card->isSignedIn());

        // Goes through the same browser, receiver and token exchange as a direct login, started by
        // the card.
        QCoro::waitFor(card->signIn());
        QVERIFY(card->isSignedIn());
        QCOMPARE(card->accountLine(), QStringLiteral("JM Wizzler"));
        QVERIFY(!changed.isEmpty());

        QCoro::waitFor(card->signOut());
        QVERIFY(!card->isSignedIn());
        // Signing out through the card must clear the stored token as well, not only the state the
        // card shows.
        QVERIFY(!secret(kAccess));
        // Takes the service out of the tree before the tree is destroyed; the service itself lives
        // on until cleanup.
        tree.set<SpotifyAuthService>(nullptr);
    }
};

QTEST_GUILESS_MAIN(SpotifyAuthServiceTest)
#include "tst_spotify_auth_service.moc"
