#include "core/service_http/service_http.h"
#include "core/catalog_clients/yandex_music_api.h"
#include "core/auth/browser_launcher.h"
#include "core/auth/web_sign_in_rules.h"
#include "core/auth/yandex_auth_service.h"
#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"
#include "loopback_http_server.h"
#include "scripted_browser.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace sorvane;
using sorvane::test::FakeResponse;
using sorvane::test::LoopbackHttpServer;
using sorvane::test::RecordedRequest;
using sorvane::test::ScriptedBrowser;

namespace {

const QString kGood = QStringLiteral("y0_AgAAAAgood");

QStringList& logLines() {
    static QStringList lines;
    return lines;
}
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) { logLines() << message; }

QString field(const RecordedRequest& request, const char* name) {
    return QUrlQuery(QString::fromUtf8(request.body)).queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
}

// The OAuth host and the music API on one loopback server. The account status accepts `kGood` (or
// answers `statusAnswer` when set); the token endpoint plays `tokenAnswers` in turn.
struct FakeYandex {
    LoopbackHttpServer server;
    std::optional<FakeResponse> statusAnswer;
    QList<FakeResponse> tokenAnswers;
    QByteArray deviceAnswer = R"({"device_code":"dev-1","user_code":"ABCD1234","verification_url":"https://ya.ru/device","expires_in":300,"interval":5})";

    FakeYandex() {
        server.route("GET", "/account/status", [this](const RecordedRequest& request) {
            if (statusAnswer) return *statusAnswer;
            if (request.header("Authorization") != "OAuth " + kGood.toUtf8()) return FakeResponse::withStatus(401);
            return FakeResponse::json(R"({"result":{"account":{"uid":"1130000042","login":"listener","displayName":"Night Listener"},)"
                                      R"("default_avatar_id":"123/abc","plus":{"hasPlus":true}}})");
        });
        server.route("POST", "/device/code", [this](const RecordedRequest&) { return FakeResponse::json(deviceAnswer); });
        server.route("POST", "/token", [this](const RecordedRequest& request) {
            if (field(request, "grant_type") == QLatin1String("authorization_code")) {
                if (field(request, "code") != QLatin1String("code-7")) return FakeResponse::json(R"({"error":"invalid_grant"})", 400);
                return FakeResponse::json(R"({"access_token":")" + kGood.toUtf8() + R"("})");
            }
            if (tokenAnswers.isEmpty()) return FakeResponse::json(R"({"error":"authorization_pending"})", 400);
            return tokenAnswers.takeFirst();
        });
        // The authorization page approves at once and sends the browser back with a code.
        server.route("GET", "/authorize", [](const RecordedRequest& request) {
            QUrl back(request.query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
            back.setQuery(QStringLiteral("code=code-7&state=") +
                          request.query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
            return FakeResponse::redirect(back.toString(QUrl::FullyEncoded).toUtf8());
        });
    }
    int polls() const { return server.requestsTo(QStringLiteral("/token")).size(); }
    int profileChecks() const { return server.requestsTo(QStringLiteral("/account/status")).size(); }
};

}  // namespace

Q_DECLARE_METATYPE(QList<sorvane::test::FakeResponse>)

class YandexAuthServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<FakeYandex> fake;
    std::unique_ptr<YandexAuthService> auth;
    qint64 now = 1'800'000'000'000;
    QList<qint64> pauses;
    int cacheClears = 0;
    QtMessageHandler previousHandler = nullptr;

    void restart() {
        auth.reset();
        test::TempHome::restart();
        SettingsStore& settings = SettingsStore::instance();
        settings.setString(QLatin1String(YandexAuthService::kOAuthHostKey), fake->server.url("/").toString());
        settings.setString(QLatin1String(YandexMusicApi::kApiHostKey), fake->server.url("/").toString());
        auth = std::make_unique<YandexAuthService>();
        auth->setCacheClearer([this] { ++cacheClears; });
        // Each pause moves the clock instead of waiting.
        auth->setSleeperForTesting([this](std::chrono::milliseconds pause) -> QCoro::Task<> {
            pauses << pause.count();
            now += pause.count();
            co_return;
        });
    }
    std::optional<QString> stored() { return QCoro::waitFor(SecretStore::instance().read(QLatin1String(YandexAuthService::kTokenKey))); }

private Q_SLOTS:
    void init() {
        home = std::make_unique<test::TempHome>();
        fake = std::make_unique<FakeYandex>();
        QVERIFY(fake->server.listen());
        servicehttp::setClockForTesting([this] { return now; });
        pauses.clear();
        cacheClears = 0;
        restart();
        logLines().clear();
        previousHandler = qInstallMessageHandler(captureLog);
    }
    void cleanup() {
        qInstallMessageHandler(previousHandler);
        // Neither the token nor the client secret reaches the log.
        for (const QString& line : logLines()) {
            QVERIFY2(!line.contains(kGood), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String(YandexAuthService::kDefaultClientSecret)), qPrintable(line));
        }
        auth.reset();
        BrowserLauncher::setInstance(nullptr);
        servicehttp::setClockForTesting({});
        fake.reset();
        home.reset();
    }

    // What setToken keeps of a pasted text; a text that is empty after clean-up asks nothing.
    void setTokenCleansTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("bare") << kGood << kGood;
        QTest::newRow("blanks around") << "  " + kGood + "\n" << kGood;
        QTest::newRow("quoted") << "\"" + kGood + "\"" << kGood;
        QTest::newRow("bearer") << "Bearer " + kGood << kGood;
        QTest::newRow("redirect fragment") << "https://music.yandex.ru/#access_token=" + kGood + "&token_type=bearer&expires_in=31535645" << kGood;
        QTest::newRow("last access_token wins") << "access_token=old&x=1#access_token=" + kGood + "&y=2" << kGood;
        QTest::newRow("hash inside") << "#" + kGood << kGood;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("only marks") << " \"Bearer \" # " << QString();
        QTest::newRow("empty token in address") << "https://x/#access_token=&token_type=bearer" << QString();
    }
    void setTokenCleansTheText() {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QCOMPARE(YandexAuthService::normalizeToken(text), kept);
        const bool accepted = QCoro::waitFor(auth->setToken(text));
        QCOMPARE(accepted, !kept.isEmpty());
        if (kept.isEmpty()) {
            QCOMPARE(fake->profileChecks(), 0);
            QVERIFY(!auth->isAuthenticated());
            return;
        }
        QCOMPARE(auth->currentToken(), kept);
        QCOMPARE(stored(), kept);
        QCOMPARE(auth->user()->name(), QStringLiteral("Night Listener"));
        QCOMPARE(auth->userId(), 1130000042);
        QVERIFY(auth->hasPlus());
        QCOMPARE(cacheClears, 1);
    }

    // A refused or unverifiable token leaves the signed-in account as it was.
    void aRefusedTokenKeepsTheSession() {
        QVERIFY(QCoro::waitFor(auth->setToken(kGood)));
        QVERIFY(!QCoro::waitFor(auth->setToken(QStringLiteral("y0_wrong"))));
        fake->statusAnswer = FakeResponse::withStatus(500);
        QVERIFY(!QCoro::waitFor(auth->setToken(QStringLiteral("y0_other"))));
        QCOMPARE(auth->currentToken(), kGood);
        QCOMPARE(stored(), kGood);
        QVERIFY(!auth->isLoading());
    }

    // A validating start-up signs out only when the service refuses the token; any other failure keeps
    // it, signed in without a profile.
    void initValidation_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("dropConnection");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("401") << 401 << false << false;
        QTest::newRow("403") << 403 << false << false;
        QTest::newRow("500") << 500 << false << true;
        QTest::newRow("429") << 429 << false << true;
        QTest::newRow("connection dropped") << 0 << true << true;
    }
    void initValidation() {
        QFETCH(int, status);
        QFETCH(bool, dropConnection);
        QFETCH(bool, signedIn);
        QVERIFY(QCoro::waitFor(SecretStore::instance().write(QLatin1String(YandexAuthService::kTokenKey), kGood)));
        SettingsStore::instance().setBool(QLatin1String(YandexAuthService::kObsoleteServerPlusKey), true);
        FakeResponse answer = FakeResponse::withStatus(status);
        answer.closeConnection = dropConnection;
        fake->statusAnswer = answer;
        QCoro::waitFor(auth->init(true));
        QCOMPARE(auth->isAuthenticated(), signedIn);
        QCOMPARE(stored().has_value(), signedIn);
        QVERIFY(!auth->user());
        QVERIFY(!auth->isLoading());
        QVERIFY(!SettingsStore::instance().contains(QLatin1String(YandexAuthService::kObsoleteServerPlusKey)));

        // refreshProfile never signs out, even on a refusal.
        if (signedIn) {
            fake->statusAnswer = FakeResponse::withStatus(401);
            QVERIFY(!QCoro::waitFor(auth->refreshProfile()));
            QVERIFY(auth->isAuthenticated());
        }
    }

    void initWithoutValidationAsksNothing() {
        QVERIFY(QCoro::waitFor(SecretStore::instance().write(QLatin1String(YandexAuthService::kTokenKey), " " + kGood + " ")));
        QCoro::waitFor(auth->init(false));
        QCOMPARE(auth->currentToken(), kGood);
        QCOMPARE(fake->profileChecks(), 0);
    }

    // The device-code flow against the fake: the poll's outcome for each run of answers, the number of
    // requests, and that slowing down keeps the same pace.
    void devicePolling_data() {
        QTest::addColumn<QList<FakeResponse>>("answers");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("polls");
        const FakeResponse pending = FakeResponse::json(R"({"error":"authorization_pending"})", 400);
        const FakeResponse slowDown = FakeResponse::json(R"({"error":"slow_down"})", 429);
        const FakeResponse granted = FakeResponse::json(R"({"access_token":")" + kGood.toUtf8() + R"(","expires_in":31536000})");
        QTest::newRow("pending then granted") << QList<FakeResponse>{pending, pending, granted} << true << 3;
        QTest::newRow("slow down then granted") << QList<FakeResponse>{slowDown, pending, granted} << true << 3;
        QTest::newRow("no token in a 200 keeps polling") << QList<FakeResponse>{FakeResponse::json("{}"), granted} << true << 2;
        QTest::newRow("expired") << QList<FakeResponse>{pending, FakeResponse::json(R"({"error":"expired_token"})", 400)} << false << 2;
        QTest::newRow("rejected") << QList<FakeResponse>{FakeResponse::json(R"({"error":"bad_verification_code"})", 400)} << false << 1;
        QTest::newRow("undecodable answer keeps polling") << QList<FakeResponse>{FakeResponse::json("<html>"), granted} << true << 2;
    }
    void devicePolling() {
        QFETCH(QList<FakeResponse>, answers);
        QFETCH(bool, signedIn);
        QFETCH(int, polls);
        const std::optional<YandexDeviceCode> code = QCoro::waitFor(auth->requestDeviceCode());
        QVERIFY(code);
        QCOMPARE(code->userCode, QStringLiteral("ABCD1234"));
        QCOMPARE(code->directConfirmUrl(), QStringLiteral("https://ya.ru/device?user_code=ABCD1234"));
        const RecordedRequest request = fake->server.requestsTo(QStringLiteral("/device/code")).first();
        QCOMPARE(field(request, "device_name"), QStringLiteral("Sorvane"));
        QCOMPARE(field(request, "device_id"), QStringLiteral("sorvane_%1").arg(now));
        QCOMPARE(field(request, "client_id"), QLatin1String(YandexAuthService::kDefaultClientId));

        fake->tokenAnswers = answers;
        QCOMPARE(QCoro::waitFor(auth->pollDeviceToken(*code, [] { return false; })), signedIn);
        QCOMPARE(fake->polls(), polls);
        QCOMPARE(pauses, QList<qint64>(polls, 5000));
        QCOMPARE(field(fake->server.requestsTo(QStringLiteral("/token")).first(), "code"), QStringLiteral("dev-1"));
        QCOMPARE(auth->isAuthenticated(), signedIn);
        if (signedIn) QCOMPARE(stored(), kGood);
    }

    // Without "expires_in" and "interval": every 5 s for 300 s; an interval of 0 polls every 2 s; the
    // stop callback ends the loop before the next request.
    void devicePollingPaceAndEnd() {
        fake->deviceAnswer = R"({"device_code":"dev-2","user_code":"XY"})";
        std::optional<YandexDeviceCode> code = QCoro::waitFor(auth->requestDeviceCode());
        QVERIFY(code);
        QCOMPARE(code->expiresIn, 300);
        QCOMPARE(code->verificationUrl, QLatin1String(YandexAuthService::kDefaultVerificationUrl));
        QVERIFY(!QCoro::waitFor(auth->pollDeviceToken(*code, [] { return false; })));
        QCOMPARE(fake->polls(), 60);
        QCOMPARE(pauses, QList<qint64>(60, 5000));

        pauses.clear();
        code->interval = 0;
        code->expiresIn = 10;
        QVERIFY(!QCoro::waitFor(auth->pollDeviceToken(*code, [] { return false; })));
        QCOMPARE(pauses, QList<qint64>(5, 2000));

        fake->server.clearRequests();
        int asked = 0;
        QVERIFY(!QCoro::waitFor(auth->pollDeviceToken(*code, [&asked] { return ++asked > 3; })));
        QCOMPARE(fake->polls(), 1);

        fake->deviceAnswer = R"({"device_code":"d","user_code":"u","interval":"5"})";
        QVERIFY(!QCoro::waitFor(auth->requestDeviceCode()));
        fake->deviceAnswer = "not json";
        QVERIFY(!QCoro::waitFor(auth->requestDeviceCode()));
    }

    // The browser sign-in: strict on 8996, else 8998; the code comes back to the receiver and is traded.
    void browserSignIn() {
        QTcpServer taken;
        const bool blocked = taken.listen(QHostAddress::LocalHost, 8996);
        auto browser = std::make_shared<ScriptedBrowser>();
        BrowserLauncher::setInstance(browser);
        QVERIFY(QCoro::waitFor(auth->loginWithBrowser()));
        QCOMPARE(auth->currentToken(), kGood);
        const QUrlQuery opened(browser->opened.value(0));
        const QString redirect = opened.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
        QCOMPARE(redirect, QStringLiteral("http://127.0.0.1:%1/callback").arg(blocked ? 8998 : 8996));
        QCOMPARE(opened.queryItemValue(QStringLiteral("response_type")), QStringLiteral("code"));
        const RecordedRequest exchange = fake->server.requestsTo(QStringLiteral("/token")).first();
        QCOMPARE(field(exchange, "redirect_uri"), redirect);
        QCOMPARE(field(exchange, "client_secret"), QLatin1String(YandexAuthService::kDefaultClientSecret));
        QVERIFY(!auth->isLoading());

        browser->mode = ScriptedBrowser::Mode::Unavailable;
        QVERIFY(!QCoro::waitFor(auth->loginWithBrowser()));
    }

    // The registration comes from the settings and the secret store when set there.
    void clientRegistrationFromSettings() {
        SettingsStore::instance().setString(QLatin1String(YandexAuthService::kClientIdKey), QStringLiteral("0123456789abcdef0123456789abcdef"));
        QVERIFY(QCoro::waitFor(SecretStore::instance().write(QLatin1String(YandexAuthService::kClientSecretKey), QStringLiteral("fedcba9876543210fedcba9876543210"))));
        QVERIFY(QCoro::waitFor(auth->requestDeviceCode()));
        const RecordedRequest request = fake->server.requestsTo(QStringLiteral("/device/code")).first();
        QCOMPARE(field(request, "client_id"), QStringLiteral("0123456789abcdef0123456789abcdef"));
        QCOMPARE(field(request, "client_secret"), QStringLiteral("fedcba9876543210fedcba9876543210"));
    }

    void profileDefaults() {
        const YandexUser user = YandexUser::fromJson(QJsonObject());
        QCOMPARE(user.uid, 0);
        QCOMPARE(user.name(), QStringLiteral("Yandex User"));
        QVERIFY(!user.displayName && !user.avatarUrl && !user.hasPlus);
        const YandexUser numeric = YandexUser::fromJson(QJsonObject{{"default_user_id", 77}, {"account", QJsonObject{{"fullName", "Full"}}}});
        QCOMPARE(numeric.uid, 77);
        QCOMPARE(numeric.name(), QStringLiteral("Full"));
        QCOMPARE(YandexAuthService::shortDeviceAddress(), QStringLiteral("ya.ru/device"));
        QVERIFY(YandexAuthService::looksLikeToken(QStringLiteral("https://oauth.yandex.ru/#access_token=x")));
        QVERIFY(YandexAuthService::looksLikeToken(QStringLiteral("AQAAAAsomething")));
        QVERIFY(!YandexAuthService::looksLikeToken(QStringLiteral("hello")));
    }

    // Which cookies the embedded pages take: only the service's own domains.
    void cookieDomains_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("taken");
        QTest::newRow("site") << "soundcloud.com" << true;
        QTest::newRow("leading dot") << ".soundcloud.com" << true;
        QTest::newRow("subdomain") << "secure.soundcloud.com" << true;
        QTest::newRow("upper case") << "SoundCloud.COM" << true;
        QTest::newRow("name glued on") << "evilsoundcloud.com" << false;
        QTest::newRow("suffix elsewhere") << "soundcloud.com.example" << false;
        QTest::newRow("empty") << "" << false;
    }
    void cookieDomains() {
        QFETCH(QString, domain);
        QFETCH(bool, taken);
        const QStringList sites = websignin::siteDomains({QStringLiteral("soundcloud.com")});
        QCOMPARE(websignin::onSite(domain, sites), taken);
        const auto session = websignin::soundCloudSession({{QStringLiteral("oauth_token"), QStringLiteral("t"), domain}});
        QCOMPARE(session.has_value(), taken);
    }

    void pageResults() {
        using websignin::Cookie;
        // The Yandex token from another domain is not taken, the service's own is.
        const QList<Cookie> cookies{{QStringLiteral("access_token"), QStringLiteral("evil"), QStringLiteral(".example.org")},
                                    {QStringLiteral("access_token"), QStringLiteral(""), QStringLiteral(".yandex.ru")},
                                    {QStringLiteral("access_token"), QStringLiteral("own"), QStringLiteral("passport.yandex.ru")}};
        SettingsStore::instance().remove(QLatin1String(YandexAuthService::kOAuthHostKey));
        QCOMPARE(websignin::yandexToken(cookies), QStringLiteral("own"));
        QVERIFY(!websignin::yandexToken(cookies.mid(0, 2)));

        const auto session = websignin::soundCloudSession({{QStringLiteral("oauth_token"), QStringLiteral("a"), QStringLiteral(".soundcloud.com")},
                                                           {QStringLiteral("oauth_token"), QStringLiteral("b"), QStringLiteral(".soundcloud.com")}});
        QCOMPARE(*session, (QVariantMap{{QStringLiteral("oauth_token"), QStringLiteral("b")}}));
    }

    // The embedded page's addresses: only the redirect address the sign-in started with, carrying its
    // state and one token, gives the token; forged ones give nothing.
    void embeddedPageAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("error");
        const QString home = QStringLiteral("https://music.yandex.ru/");
        QTest::newRow("the redirect") << home + "#access_token=tok&token_type=bearer&state=S1" << "tok" << "";
        QTest::newRow("state first") << home + "#state=S1&access_token=tok" << "tok" << "";
        QTest::newRow("error in the query") << home + "?error=access_denied&error_description=User%20denied&state=S1" << ""
                                            << "access_denied";
        QTest::newRow("no state") << home + "#access_token=tok" << "" << "";
        QTest::newRow("wrong state") << home + "#access_token=tok&state=S2" << "" << "";
        QTest::newRow("two states") << home + "#access_token=tok&state=S1&state=S2" << "" << "";
        QTest::newRow("two tokens") << home + "#access_token=tok&state=S1&access_token=evil" << "" << "";
        QTest::newRow("another host") << "https://evil.example/#access_token=evil&state=S1" << "" << "";
        QTest::newRow("host glued on") << "https://music.yandex.ru.evil.example/#access_token=evil&state=S1" << "" << "";
        QTest::newRow("user info") << "https://music.yandex.ru@evil.example/#access_token=evil&state=S1" << "" << "";
        QTest::newRow("plain http") << "http://music.yandex.ru/#access_token=evil&state=S1" << "" << "";
        QTest::newRow("another port") << "https://music.yandex.ru:8443/#access_token=evil&state=S1" << "" << "";
        QTest::newRow("another path") << home + "search?text=access_token%3D#access_token=evil&state=S1" << "" << "";
        QTest::newRow("token in a search") << "https://oauth.yandex.ru/authorize?x=access_token=evil&state=S1" << "" << "";
        QTest::newRow("error elsewhere") << "https://evil.example/?error=forged&state=S1" << "" << "";
    }
    void embeddedPageAddresses() {
        QFETCH(QString, address);
        QFETCH(QString, token);
        QFETCH(QString, error);
        const websignin::YandexReturn back{QUrl(QStringLiteral("https://music.yandex.ru/")), QStringLiteral("S1")};
        const websignin::AddressOutcome outcome = websignin::checkYandexAddress(address, back);
        QCOMPARE(outcome.token.value_or(QString()), token);
        QCOMPARE(outcome.error.value_or(QString()), error);
        // Without a state of its own a sign-in takes nothing at all.
        QVERIFY(!websignin::checkYandexAddress(address, {back.redirect, QString()}).token);
    }

    void authorizeAddressCarriesTheReturn() {
        const QUrl start(websignin::yandexAuthorizeAddress({QUrl(QStringLiteral("https://music.yandex.ru/")), QStringLiteral("S1")}));
        const QUrlQuery query(start);
        QCOMPARE(start.path(), QStringLiteral("/authorize"));
        QCOMPARE(query.queryItemValue(QStringLiteral("response_type")), QStringLiteral("token"));
        QCOMPARE(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded), QStringLiteral("https://music.yandex.ru/"));
        QCOMPARE(query.queryItemValue(QStringLiteral("state")), QStringLiteral("S1"));
    }
};


QTEST_GUILESS_MAIN(YandexAuthServiceTest)
#include "tst_yandex_auth_service.moc"
