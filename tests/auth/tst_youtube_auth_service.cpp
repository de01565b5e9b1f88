#include "core/service_http/service_http.h"
#include "core/web_clients/web_service_hosts.h"
#include "core/web_clients/youtube_cookie_service.h"
#include "core/auth/browser_launcher.h"
#include "core/auth/youtube_auth_service.h"
#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"
#include "loopback_http_server.h"
#include "real_fixtures.h"
#include "scripted_browser.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <csignal>
#include <memory>

using namespace sorvane;
using sorvane::test::FakeResponse;
using sorvane::test::LoopbackHttpServer;
using sorvane::test::RecordedRequest;
using sorvane::test::ScriptedBrowser;

namespace {

QStringList& logLines() {
    static QStringList lines;
    return lines;
}
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message) { logLines() << message; }

template <typename T>
T run(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}
void run(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

QJsonObject object(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

QStringList formNames(const RecordedRequest& request) {
    QStringList names;
    for (const auto& item : QUrlQuery(QString::fromUtf8(request.body)).queryItems()) names << item.first;
    return names;
}
QString formValue(const RecordedRequest& request, const char* name) {
    return QUrlQuery(QString::fromUtf8(request.body)).queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
}

// An InnerTube two-row playlist entry.
QJsonObject twoRow(const QString& title, const QJsonObject& endpoint, const QStringList& subtitle, const QString& thumb = {}) {
    QJsonArray runs;
    for (const QString& text : subtitle) runs.append(QJsonObject{{"text", text}});
    QJsonObject item{{"title", QJsonObject{{"runs", QJsonArray{QJsonObject{{"text", title}}}}}},
                     {"navigationEndpoint", endpoint},
                     {"subtitle", QJsonObject{{"runs", runs}}}};
    if (!thumb.isEmpty())
        item.insert("thumbnailRenderer",
                    QJsonObject{{"musicThumbnailRenderer",
                                 QJsonObject{{"thumbnail", QJsonObject{{"thumbnails", QJsonArray{QJsonObject{{"url", "small"}},
                                                                                                QJsonObject{{"url", thumb}}}}}}}}});
    return QJsonObject{{"musicTwoRowItemRenderer", item}};
}

QJsonObject browseEndpoint(const QString& id) { return QJsonObject{{"browseEndpoint", QJsonObject{{"browseId", id}}}}; }

// A liked-playlists answer holding the entries in a grid, as the music site nests them.
QByteArray likedPlaylistsAnswer(const QJsonArray& entries) {
    const QJsonObject grid{{"gridRenderer", QJsonObject{{"items", entries}}}};
    return QJsonDocument(QJsonObject{{"contents", QJsonObject{{"singleColumnBrowseResultsRenderer",
                                                               QJsonObject{{"tabs", QJsonArray{QJsonObject{{"content", grid}}}}}}}}})
        .toJson(QJsonDocument::Compact);
}

QJsonObject flexColumn(const QStringList& texts) {
    QJsonArray runs;
    for (const QString& text : texts) runs.append(QJsonObject{{"text", text}});
    return QJsonObject{{"musicResponsiveListItemFlexColumnRenderer", QJsonObject{{"text", QJsonObject{{"runs", runs}}}}}};
}

QJsonObject listItem(const QString& videoId, const QString& title, const QStringList& second, const QString& fixed = {}) {
    QJsonObject item{{"playlistItemData", QJsonObject{{"videoId", videoId}}},
                     {"flexColumns", QJsonArray{flexColumn({title}), flexColumn(second)}}};
    if (!fixed.isEmpty())
        item.insert("fixedColumns",
                    QJsonArray{QJsonObject{{"musicResponsiveListItemFixedColumnRenderer",
                                            QJsonObject{{"text", QJsonObject{{"runs", QJsonArray{QJsonObject{{"text", fixed}}}}}}}}}});
    return QJsonObject{{"musicResponsiveListItemRenderer", item}};
}

QByteArray tracksAnswer(int count) {
    QJsonArray items;
    for (int i = 0; i < count; ++i)
        items.append(listItem(QStringLiteral("vid%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("Track %1").arg(i), {"Artist"}));
    return QJsonDocument(QJsonObject{{"contents", QJsonObject{{"musicShelfRenderer", QJsonObject{{"contents", items}}}}}})
        .toJson(QJsonDocument::Compact);
}

// Google's OAuth hosts, the Data API and the music site's internal API on one loopback server.
struct FakeGoogle {
    LoopbackHttpServer server;
    QUrlQuery authorizeQuery;
    QString issuedCode = QStringLiteral("4/0-code");
    QByteArray tokenAnswer = R"({"access_token":"ya29.access-1","refresh_token":"1//refresh-1","expires_in":3599,"token_type":"Bearer"})";
    QByteArray refreshAnswer = R"({"access_token":"ya29.access-2","expires_in":3599})";
    int refreshStatus = 200;
    QByteArray likedPlaylists;
    QByteArray likedTracks;

    FakeGoogle() {
        server.route("GET", "/o/oauth2/v2/auth", [this](const RecordedRequest& request) {
            authorizeQuery = request.query;
            QUrl back(request.query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
            QUrlQuery query;
            query.addQueryItem(QStringLiteral("code"), issuedCode);
            query.addQueryItem(QStringLiteral("state"), request.query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
            back.setQuery(query);
            return FakeResponse::redirect(back.toString(QUrl::FullyEncoded).toUtf8());
        });
        server.route("POST", "/token", [this](const RecordedRequest& request) {
            if (formValue(request, "grant_type") == QLatin1String("refresh_token"))
                return FakeResponse::json(refreshAnswer, refreshStatus);
            const QString challenge = QString::fromLatin1(
                QCryptographicHash::hash(formValue(request, "code_verifier").toLatin1(), QCryptographicHash::Sha256)
                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
            const bool valid = formValue(request, "code") == issuedCode &&
                               challenge == authorizeQuery.queryItemValue(QStringLiteral("code_challenge")) &&
                               formValue(request, "redirect_uri") ==
                                   authorizeQuery.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
            if (!valid) return FakeResponse::json(R"({"error":"invalid_grant"})", 400);
            return FakeResponse::json(tokenAnswer);
        });
        server.route("GET", "/youtube/v3/channels", FakeResponse::json(R"({"items":[{"id":"UC123","snippet":{"title":"Test Channel","thumbnails":{"default":{"url":"https://yt3.example/d.jpg"},"high":{"url":"https://yt3.example/h.jpg"}}}}]})"));
        server.route("GET", "/youtube/v3/playlists", FakeResponse::json(R"({"items":[{"id":"PLdata1","snippet":{"title":"Road trip","channelTitle":"Test Channel","thumbnails":{"medium":{"url":"https://i.example/m.jpg"}}},"contentDetails":{"itemCount":7}},{"id":"PLdata2","snippet":{}}]})"));
        server.route("GET", "/youtube/v3/playlistItems", FakeResponse::json(R"({"items":[{"contentDetails":{"videoId":"abcdefghijk"},"snippet":{"title":"First","channelTitle":"Uploader","thumbnails":{"high":{"url":"https://i.example/h1.jpg"},"maxres":{"url":"https://i.example/max1.jpg"}}}},{"snippet":{"resourceId":{"videoId":"bcdefghijkl"},"videoOwnerChannelTitle":"Owner"}},{"snippet":{"title":"No id"}}]})"));
        server.route("POST", "/youtubei/v1/browse", [this](const RecordedRequest& request) {
            const QString id = object(request.body).value("browseId").toString();
            if (id == QLatin1String("FEmusic_liked_playlists") && !likedPlaylists.isEmpty()) return FakeResponse::json(likedPlaylists);
            if (id == QLatin1String("VLLM") && !likedTracks.isEmpty()) return FakeResponse::json(likedTracks);
            return FakeResponse::json("{}");
        });
        server.route("POST", "/youtubei/v1/account/account_menu", FakeResponse::json(R"({"actions":[{"openPopupAction":{"popup":{"multiPageMenuRenderer":{"header":{"activeAccountHeaderRenderer":{"accountName":{"runs":[{"text":"Cookie Channel"}]},"accountPhoto":{"thumbnails":[{"url":"https://yt3.example/s.jpg"},{"url":"https://yt3.example/l.jpg"}]}}}}}}}]})"));
    }

    QList<RecordedRequest> tokenRequests(const char* grant) const {
        QList<RecordedRequest> out;
        for (const RecordedRequest& request : server.requestsTo(QStringLiteral("/token")))
            if (formValue(request, "grant_type") == QLatin1String(grant)) out << request;
        return out;
    }
    QList<RecordedRequest> browses(const QString& id) const {
        QList<RecordedRequest> out;
        for (const RecordedRequest& request : server.requestsTo(QStringLiteral("/youtubei/v1/browse")))
            if (object(request.body).value("browseId").toString() == id) out << request;
        return out;
    }
};

QJsonArray cookieList(const QList<std::tuple<QString, QString, QString>>& cookies) {
    QJsonArray list;
    for (const auto& [domain, name, value] : cookies) list.append(QJsonObject{{"domain", domain}, {"name", name}, {"value", value}});
    return list;
}

bool processAlive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

}  // namespace

class YouTubeAuthServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<FakeGoogle> fake;
    std::shared_ptr<ScriptedBrowser> browser;
    qint64 now = 1'800'000'000'000;
    QtMessageHandler previousHandler = nullptr;

    YouTubeAuthService& auth() { return YouTubeAuthService::instance(); }
    SettingsStore& settings() { return SettingsStore::instance(); }

    void pointAtFake() {
        const QString base = fake->server.url("/").toString();
        for (const char* key : {YouTubeAuthService::kAuthHostKey, YouTubeAuthService::kTokenHostKey, YouTubeAuthService::kApiHostKey,
                                WebServiceHosts::kYouTubeMusicKey, WebServiceHosts::kYouTubeKey, WebServiceHosts::kYouTubePlayerKey})
            settings().setString(QLatin1String(key), base);
    }
    // The service and the cookie jar as a restarted program finds them.
    void restart() {
        YouTubeAuthService::resetInstance();
        YoutubeCookieService::resetInstance();
        test::TempHome::restart();
        run(YoutubeCookieService::instance().init());
    }
    void signInWithCookies() {
        run(YoutubeCookieService::instance().importCookieMap({{"SAPISID", "sapisid-1"}, {"HSID", "hsid-1"}}));
        settings().setBool(QLatin1String(YouTubeAuthService::kInnerTubeLoggedInKey), true);
    }
    void storeOAuth(qint64 expiresInS) {
        run(SecretStore::instance().write(QLatin1String(YouTubeAuthService::kRefreshTokenKey), QStringLiteral("1//stored-refresh")));
        run(SecretStore::instance().write(QLatin1String(YouTubeAuthService::kAccessTokenKey), QStringLiteral("ya29.stored")));
        settings().setInt(QLatin1String(YouTubeAuthService::kExpiresAtKey), now + expiresInS * 1000);
    }
    bool waitFor(const std::function<bool()>& condition, int ms = 8000) { return QTest::qWaitFor(condition, ms); }

private Q_SLOTS:
    void initTestCase() { previousHandler = qInstallMessageHandler(captureLog); }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void init() {
        logLines().clear();
        home = std::make_unique<test::TempHome>();
        fake = std::make_unique<FakeGoogle>();
        QVERIFY(fake->server.listen());
        servicehttp::setClockForTesting([this] { return now; });
        browser = std::make_shared<ScriptedBrowser>();
        BrowserLauncher::setInstance(browser);
        restart();
        pointAtFake();
    }
    void cleanup() {
        // A DevTools poll or exit check still on its way ends within its own limits (4 s and 10 s).
        if (auth().browserRunning() || auth().cdpPort()) run(auth().closeDedicatedBrowser());
        waitFor([] { return YouTubeAuthService::devToolsCallsInFlight() == 0 && !YouTubeAuthService::instance().isLoading(); }, 12000);
        // Requests the service started without waiting (profile, playlists) end before it goes.
        QTest::qWait(300);
        waitFor([this] { return fake->server.openConnections() == 0; }, 3000);
        YouTubeAuthService::resetInstance();
        YoutubeCookieService::resetInstance();
        BrowserLauncher::setInstance(nullptr);
        servicehttp::setClockForTesting({});
        fake.reset();
        home.reset();
    }

    // ---- Google sign-in

    void oauthSignInStoresTokensAndLoadsTheLibrary() {
        QVERIFY(run(auth().loginWithBrowser()));
        QVERIFY(auth().isOAuthAuthenticated());
        const QString gotAccess = auth().accessToken().value_or(QStringLiteral("none"));
        QCOMPARE(gotAccess, QStringLiteral("ya29.access-1"));
        QCOMPARE(auth().expiresAt()->toMSecsSinceEpoch(), now + 3599 * 1000);
        QCOMPARE(auth().channelTitle(), QStringLiteral("Test Channel"));
        QCOMPARE(auth().channelId(), QStringLiteral("UC123"));
        QCOMPARE(auth().channelAvatar(), QStringLiteral("https://yt3.example/h.jpg"));

        // The authorization request: the parameters in their order, PKCE and a per-attempt state.
        QStringList names;
        for (const auto& item : fake->authorizeQuery.queryItems()) names << item.first;
        QCOMPARE(names, QStringList({"client_id", "redirect_uri", "response_type", "scope", "code_challenge", "code_challenge_method",
                                     "access_type", "prompt", "state"}));
        QCOMPARE(fake->authorizeQuery.queryItemValue("client_id"), QLatin1String(YouTubeAuthService::kDefaultClientId));
        QCOMPARE(fake->authorizeQuery.queryItemValue("scope", QUrl::FullyDecoded),
                 fake->server.url("/").toString().chopped(1) + "/auth/youtube.readonly");
        QVERIFY(fake->authorizeQuery.queryItemValue("redirect_uri", QUrl::FullyDecoded).endsWith("/callback"));

        const auto exchange = fake->tokenRequests("authorization_code");
        QCOMPARE(exchange.size(), 1);
        QCOMPARE(formNames(exchange[0]),
                 QStringList({"client_id", "client_secret", "code", "code_verifier", "grant_type", "redirect_uri"}));
        QCOMPARE(formValue(exchange[0], "client_secret"), QLatin1String(YouTubeAuthService::kDefaultClientSecret));

        // The library came with the sign-in; a playlist without a title or details gets the defaults.
        const auto playlists = auth().userPlaylists();
        QCOMPARE(playlists.size(), 2);
        QCOMPARE(playlists[0].title, QStringLiteral("Road trip"));
        QCOMPARE(playlists[0].itemCount, 7);
        QCOMPARE(playlists[0].thumbnailUrl, QStringLiteral("https://i.example/m.jpg"));
        QCOMPARE(playlists[1].title, QStringLiteral("Плейлист YouTube"));
        QCOMPARE(playlists[1].itemCount, 0);
        QCOMPARE(fake->server.requestsTo("/youtube/v3/playlists").first().header("authorization"), QByteArray("Bearer ya29.access-1"));

        // Tokens live in the secret store only, and no token or secret reaches the log.
        QVERIFY(!settings().contains(QLatin1String(YouTubeAuthService::kRefreshTokenKey)));
        QCOMPARE(run(SecretStore::instance().read(QLatin1String(YouTubeAuthService::kRefreshTokenKey))), QStringLiteral("1//refresh-1"));
        for (const QString& line : logLines()) {
            QVERIFY2(!line.contains("ya29.access") && !line.contains("1//refresh") && !line.contains(YouTubeAuthService::kDefaultClientSecret),
                     qPrintable(line));
        }

        // After a restart the sign-in and the cached playlists are back.
        restart();
        pointAtFake();
        run(auth().init());
        QVERIFY(auth().isOAuthAuthenticated());
        QCOMPARE(auth().userPlaylists().size(), 2);
    }

    void busyPortGivesAnotherRedirectPort() {
        QTcpServer blocker;
        if (!blocker.listen(QHostAddress::LocalHost, YouTubeAuthService::kOAuthPort)) QSKIP("port 8998 is taken by someone else");
        QVERIFY(run(auth().loginWithBrowser()));
        const QUrl redirect(fake->authorizeQuery.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        QVERIFY(redirect.port() > 0 && redirect.port() != YouTubeAuthService::kOAuthPort);
    }

    void tokenAnswerDefaults() {
        run(auth().init());
        fake->tokenAnswer = R"({"access_token":"ya29.only-access"})";
        QVERIFY(run(auth().loginWithBrowser()));
        QCOMPARE(auth().expiresAt()->toMSecsSinceEpoch(), now + 3600 * 1000);
        QVERIFY(!auth().isOAuthAuthenticated());  // no refresh token ever came

        storeOAuth(10);
        restart();
        pointAtFake();
        run(auth().init());
        fake->tokenAnswer = R"({"access_token":"ya29.again","expires_in":60})";
        QVERIFY(run(auth().loginWithBrowser()));
        QCOMPARE(auth().refreshToken(), QStringLiteral("1//stored-refresh"));
    }

    void failedTokenExchangeFailsTheSignIn() {
        fake->issuedCode = QStringLiteral("other");  // the page hands out a code the endpoint refuses
        fake->server.route("GET", "/o/oauth2/v2/auth", [this](const RecordedRequest& request) {
            fake->authorizeQuery = request.query;
            QUrl back(request.query.queryItemValue("redirect_uri", QUrl::FullyDecoded));
            back.setQuery("code=wrong&state=" + request.query.queryItemValue("state", QUrl::FullyDecoded));
            return FakeResponse::redirect(back.toString(QUrl::FullyEncoded).toUtf8());
        });
        QVERIFY(!run(auth().loginWithBrowser()));
        QVERIFY(!auth().isOAuthAuthenticated());
        QVERIFY(!auth().isLoading());
        QVERIFY(logLines().join('\n').contains("[YouTubeAuthService] Token exchange failed: "));
    }

    // Start-up refreshes a token about to run out before it reads the playlists.
    void startupRefresh_data() {
        QTest::addColumn<int>("expiresInS");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("200 s left") << 200 << true;
        QTest::newRow("400 s left") << 400 << false;
    }
    void startupRefresh() {
        QFETCH(int, expiresInS);
        QFETCH(bool, refreshes);
        storeOAuth(expiresInS);
        restart();
        pointAtFake();
        run(auth().init());
        QVERIFY(waitFor([&] { return !fake->server.requestsTo("/youtube/v3/playlists").isEmpty(); }));
        QCOMPARE(fake->tokenRequests("refresh_token").size(), refreshes ? 1 : 0);
        const QByteArray bearer = fake->server.requestsTo("/youtube/v3/playlists").first().header("authorization");
        QCOMPARE(bearer, QByteArray(refreshes ? "Bearer ya29.access-2" : "Bearer ya29.stored"));
        if (refreshes) {
            // The refresh request came first, with the built-in secret for a custom id without one.
            const auto requests = fake->server.requests();
            QCOMPARE(requests.first().path, QStringLiteral("/token"));
        }
    }

    void refreshFailureKeepsTokensAndCustomIdUsesBuiltInSecret() {
        storeOAuth(10);
        restart();
        pointAtFake();
        run(auth().init());
        run(auth().setCustomCredentials(QStringLiteral("  my-id.apps  "), std::nullopt));
        QCOMPARE(auth().customClientId(), QStringLiteral("my-id.apps"));
        fake->refreshStatus = 400;
        fake->refreshAnswer = R"({"error":"invalid_grant"})";
        QVERIFY(!run(auth().refreshAccessToken()));
        QCOMPARE(auth().refreshToken(), QStringLiteral("1//stored-refresh"));
        QVERIFY(auth().isOAuthAuthenticated());
        const RecordedRequest last = fake->tokenRequests("refresh_token").last();
        QCOMPARE(formValue(last, "client_id"), QStringLiteral("my-id.apps"));
        QCOMPARE(formValue(last, "client_secret"), QLatin1String(YouTubeAuthService::kDefaultClientSecret));
        QVERIFY(logLines().join('\n').contains("[YouTubeAuthService] Refresh failed (400): "));

        // The built-in secret is a setting of its own: a replaced one is sent instead.
        run(SecretStore::instance().write(QLatin1String(YouTubeAuthService::kClientSecretKey), QStringLiteral("rotated-secret")));
        run(auth().refreshAccessToken());
        QCOMPARE(formValue(fake->tokenRequests("refresh_token").last(), "client_secret"), QStringLiteral("rotated-secret"));
    }

    void signInPredicates() {
        run(SecretStore::instance().write(QLatin1String(YouTubeAuthService::kRefreshTokenKey), QStringLiteral("   ")));
        settings().setBool(QLatin1String(YouTubeAuthService::kInnerTubeLoggedInKey), true);
        restart();
        pointAtFake();
        run(auth().init());
        QVERIFY(!auth().isOAuthAuthenticated());
        QVERIFY(!auth().isInnerTubeAuthenticated());  // the flag without a sign-in cookie
        QVERIFY(!auth().isAuthenticated());

        // A sign-in cookie without the flag: start-up sets it in memory only.
        settings().remove(QLatin1String(YouTubeAuthService::kInnerTubeLoggedInKey));
        run(YoutubeCookieService::instance().importCookieMap({{"SID", "x"}}));
        restart();
        pointAtFake();
        run(auth().init());
        QVERIFY(auth().isInnerTubeAuthenticated());
        QVERIFY(!settings().contains(QLatin1String(YouTubeAuthService::kInnerTubeLoggedInKey)));
    }

    void logoutKeepsCustomCredentialsAndImports() {
        settings().setString(QLatin1String(YouTubeAuthService::kImportedPlaylistsKey),
                             R"([{"id":"PLimp","title":"Imported","description":"","thumbnailUrl":null,"itemCount":3,"author":null,"isImported":true}])");
        signInWithCookies();
        fake->likedPlaylists = likedPlaylistsAnswer({twoRow("Mine", browseEndpoint("VLPLmine"), {"Playlist", "•", "Me"})});
        restart();
        pointAtFake();
        run(auth().init());
        run(auth().setCustomCredentials(QStringLiteral("id"), QStringLiteral("secret")));
        QVERIFY(waitFor([&] { return auth().userPlaylists().size() == 1; }));
        QCOMPARE(auth().allPlaylists().first().id, QStringLiteral("PLimp"));
        run(auth().logout());
        QVERIFY(!auth().isAuthenticated());
        QVERIFY(!YoutubeCookieService::instance().hasCookies());
        QVERIFY(auth().userPlaylists().isEmpty());
        QCOMPARE(auth().allPlaylists().size(), 1);
        QVERIFY(!settings().contains(QLatin1String(YouTubeAuthService::kUserPlaylistsKey)));
        QCOMPARE(auth().customClientId(), QStringLiteral("id"));
        QCOMPARE(auth().customClientSecret(), QStringLiteral("secret"));
        QVERIFY(!settings().contains(QLatin1String(YouTubeAuthService::kCustomClientSecretKey)));  // a secret, never a setting
    }

    void storedPlaylistWithoutIdDropsTheList() {
        settings().setString(QLatin1String(YouTubeAuthService::kUserPlaylistsKey), R"([{"id":"ok"},{"title":"no id"}])");
        settings().setString(QStringLiteral("tavrine_imported_yt_playlists"), R"([{"id":"PLold","itemCount":4.9}])");
        restart();
        pointAtFake();
        run(auth().init());
        QVERIFY(auth().userPlaylists().isEmpty());
        QVERIFY(logLines().join('\n').contains("[YouTubeAuthService] Error parsing cached user playlists: "));
        QCOMPARE(auth().importedPlaylists().size(), 1);  // the former key still read
        QCOMPARE(auth().importedPlaylists().first().itemCount, 4);
        QCOMPARE(auth().importedPlaylists().first().title, QStringLiteral("Плейлист YouTube"));
    }

    // ---- the account library through InnerTube

    void innerTubePlaylistsAndProfile() {
        signInWithCookies();
        fake->likedPlaylists = likedPlaylistsAnswer({
            twoRow("Liked Music", QJsonObject{{"watchEndpoint", QJsonObject{{"playlistId", "LM"}}}}, {"Auto playlist"}),
            twoRow("Mix", browseEndpoint("VLPL123"), {"Playlist", "•", "Artist X", "•", "12 треков"}, "https://lh3.example/big"),
            twoRow("", browseEndpoint("VLPLskip"), {"no title"}),
            twoRow("No id", QJsonObject{}, {"x"}),
        });
        restart();
        pointAtFake();
        run(auth().init());
        QVERIFY(waitFor([&] { return auth().channelTitle() && auth().userPlaylists().size() == 2; }));
        QCOMPARE(auth().channelTitle(), QStringLiteral("Cookie Channel"));
        QCOMPARE(auth().channelAvatar(), QStringLiteral("https://yt3.example/l.jpg"));
        const auto items = auth().userPlaylists();
        QCOMPARE(items[0].id, QStringLiteral("LM"));
        QCOMPARE(items[0].author, QStringLiteral("Auto playlist"));
        QCOMPARE(items[1].id, QStringLiteral("PL123"));
        QCOMPARE(items[1].author.value_or("none"), QStringLiteral("Artist X"));
        QCOMPARE(items[1].itemCount, 12);
        QCOMPARE(items[1].thumbnailUrl, QStringLiteral("https://lh3.example/big"));

        // The InnerTube frame: cookies, the SAPISIDHASH, the site's origin and the WEB_REMIX context.
        const RecordedRequest request = fake->browses("FEmusic_liked_playlists").first();
        QVERIFY(request.header("cookie").split(';').size() == 2 && request.header("cookie").contains("SAPISID=sapisid-1"));
        QVERIFY(request.header("authorization").startsWith("SAPISIDHASH "));
        QCOMPARE(request.header("origin"), fake->server.url("/").toString().chopped(1).toUtf8());
        QCOMPARE(object(request.body).value("context").toObject().value("client").toObject().value("clientName").toString(),
                 QStringLiteral("WEB_REMIX"));

        // An answer without entries keeps what is there.
        fake->likedPlaylists = "{}";
        run(auth().fetchUserPlaylists());
        QCOMPARE(auth().userPlaylists().size(), 2);
    }

    void accountHeaderWalk() {
        QVERIFY(!YouTubeAuthService::findActiveAccountHeader(object(R"({"actions":[{"popup":{"header":{"otherRenderer":{}}}}]})")));
        const auto header = YouTubeAuthService::findActiveAccountHeader(
            object(R"({"a":[{"x":1},{"b":{"activeAccountHeaderRenderer":{"channelHandle":"@first"}}}],"c":{"activeAccountHeaderRenderer":{}}})"));
        QVERIFY(header);
        QCOMPARE(header->value("channelHandle").toString(), QStringLiteral("@first"));
    }

    void innerTubeTrackWalks_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<QString>("artwork");
        const auto wrap = [](const QJsonObject& item) {
            return QJsonDocument(QJsonObject{{"contents", QJsonArray{item}}}).toJson(QJsonDocument::Compact);
        };
        QTest::newRow("artists and a fixed duration")
            << wrap(listItem("abcdefghijk", "Song A", {"Song", "Artist A", "•", "Artist B"}, "3:45")) << "Artist A, Artist B"
            << qint64(225'000) << "IMG/vi/abcdefghijk/hqdefault.jpg";
        QTest::newRow("hours") << wrap(listItem("abcdefghijk", "Long", {"Artist"}, "1:02:03")) << "Artist" << qint64(3'723'000)
                               << "IMG/vi/abcdefghijk/hqdefault.jpg";
        QTest::newRow("no artist") << wrap(listItem("abcdefghijk", "Alone", {"•", "песня"})) << "YouTube" << qint64(0)
                                   << "IMG/vi/abcdefghijk/hqdefault.jpg";
    }
    void innerTubeTrackWalks() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, artist);
        QFETCH(qint64, durationMs);
        QFETCH(QString, artwork);
        const TrackList tracks = YouTubeAuthService::parseInnerTubeTracks(object(answer), 100, "IMG");
        QCOMPARE(tracks.size(), 1);
        QCOMPARE(tracks[0].id, QStringLiteral("youtube:abcdefghijk"));
        QCOMPARE(tracks[0].source, TrackSource::youtube);
        QCOMPARE(tracks[0].artist, artist);
        QCOMPARE(tracks[0].duration, durationMs);
        QCOMPARE(tracks[0].artworkUrl, artwork);
    }

    void recordedMusicAnswerWalk() {
        SORVANE_REQUIRE_REAL_FIXTURE("youtube/ytmusic_search_songs.json");
        const TrackList tracks =
            YouTubeAuthService::parseInnerTubeTracks(object(test::readRealFixture("youtube/ytmusic_search_songs.json")), 100, "IMG");
        QCOMPARE(tracks.size(), 4);
        QCOMPARE(tracks[0].id, QStringLiteral("youtube:HhQGHxWZCd0"));
        QCOMPARE(tracks[0].title, QStringLiteral("Boom Boom Boom"));
        QVERIFY(tracks[0].artist.startsWith("MocroManiac"));
        QCOMPARE(tracks[0].duration, qint64(171'000));
        QVERIFY(tracks[0].artworkUrl.startsWith("https://lh3.googleusercontent.com/"));
        // Entries without a video id (albums, artists) give no track.
        SORVANE_REQUIRE_REAL_FIXTURE("youtube/ytmusic_search_albums.json");
        QVERIFY(YouTubeAuthService::parseInnerTubeTracks(object(test::readRealFixture("youtube/ytmusic_search_albums.json")), 100, "IMG")
                    .isEmpty());
    }

    void trackLimitsAndBrowseIds() {
        signInWithCookies();
        restart();
        pointAtFake();
        fake->likedTracks = tracksAnswer(120);
        fake->server.route("POST", "/youtubei/v1/browse", [this](const RecordedRequest& request) {
            const QString id = object(request.body).value("browseId").toString();
            if (id == QLatin1String("VLLM") || id == QLatin1String("VLPL123")) return FakeResponse::json(tracksAnswer(120));
            return FakeResponse::json("{}");
        });
        QCOMPARE(run(auth().fetchLikedTracksViaInnerTube()).size(), 50);
        QCOMPARE(run(auth().fetchTracksViaInnerTube("PL123")).size(), 100);
        QCOMPARE(fake->browses("VLPL123").size(), 1);
        QCOMPARE(fake->browses("VLLM").size(), 1);
        run(auth().fetchTracksViaInnerTube("FEmusic_history"));
        QCOMPARE(fake->browses("FEmusic_history").size(), 1);
    }

    void dataApiTracksAndEncodedPlaylistId() {
        storeOAuth(3600);
        restart();
        pointAtFake();
        run(auth().init());
        // Not a playlist id the reader takes, and not signed in by cookies: straight to the Data API.
        const TrackList tracks = run(auth().fetchPlaylistTracks("PL1&maxResults=1"));
        QCOMPARE(tracks.size(), 2);
        QCOMPARE(tracks[0].title, QStringLiteral("First"));
        QCOMPARE(tracks[0].artist, QStringLiteral("Uploader"));
        QCOMPARE(tracks[0].artworkUrl, QStringLiteral("https://i.example/max1.jpg"));
        QCOMPARE(tracks[1].title, QStringLiteral("Трек"));
        QCOMPARE(tracks[1].artist, QStringLiteral("Owner"));
        const RecordedRequest request = fake->server.requestsTo("/youtube/v3/playlistItems").first();
        QCOMPARE(request.query.queryItemValue("playlistId", QUrl::FullyDecoded), QStringLiteral("PL1&maxResults=1"));
        QCOMPARE(request.query.allQueryItemValues("maxResults"), QStringList({"50"}));

        // Liked tracks over OAuth read the "LL" list.
        run(auth().fetchLikedTracks());
        QCOMPARE(fake->server.requestsTo("/youtube/v3/playlistItems").last().query.queryItemValue("playlistId"), QStringLiteral("LL"));
    }

    void signedOutReadsNothing() {
        settings().setString(QLatin1String(YouTubeAuthService::kUserPlaylistsKey), R"([{"id":"PLcached","title":"Cached"}])");
        restart();
        pointAtFake();
        run(auth().init());
        fake->server.clearRequests();
        QCOMPARE(run(auth().fetchUserPlaylists()).size(), 1);
        QVERIFY(run(auth().fetchLikedTracks()).isEmpty());
        QCOMPARE(fake->server.requestCount(), 0);
    }

    // ---- the dedicated browser (a child process speaking DevTools on loopback)

    void dedicatedBrowserCapturesOnlyGoogleCookiesAndCloses() {
        fake->likedPlaylists = likedPlaylistsAnswer({twoRow("Captured", browseEndpoint("VLPLcap"), {"Me", "3 tracks"})});
        settings().setString(QLatin1String(YouTubeAuthService::kBrowserPathKey), QStringLiteral(FAKE_BROWSER_PATH));
        const QString profile = YoutubeCookieService::getDedicatedProfileDir();
        QDir().mkpath(profile);
        QFile cookies(profile + "/fake_cookies.json");
        QVERIFY(cookies.open(QIODevice::WriteOnly));
        cookies.write(QJsonDocument(cookieList({{".youtube.com", "PREF", "f6=1"}})).toJson());
        cookies.close();

        QVERIFY(run(auth().launchDedicatedBrowser()));
        QVERIFY(auth().browserRunning());
        const quint16 port = *auth().cdpPort();
        QFile args(profile + "/fake_args.txt");
        QVERIFY(waitFor([&] { return args.exists(); }));
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QStringList arguments = QString::fromUtf8(args.readAll()).split('\n');
        QCOMPARE(arguments.value(0), "--app=" + fake->server.url("/").toString().chopped(1));
        QVERIFY(arguments.contains(QStringLiteral("--remote-debugging-port=%1").arg(port)));
        QVERIFY(arguments.contains(QStringLiteral("--remote-debugging-address=127.0.0.1")));
        QVERIFY(arguments.contains(QStringLiteral("--remote-allow-origins=http://127.0.0.1:%1").arg(port)));

        // Not signed in yet: the poll finds no sign-in cookie and the window stays.
        QTest::qWait(2000);
        QVERIFY(auth().browserRunning());
        QVERIFY(!auth().isInnerTubeAuthenticated());

        // The user signs in; the profile also holds other sites' cookies, one named like Google's.
        QVERIFY(cookies.open(QIODevice::WriteOnly));
        cookies.write(QJsonDocument(cookieList({{".google.com", "SID", "google-sid"},
                                                 {".youtube.com", "SID", "youtube-sid"},
                                                 {"accounts.google.com", "LSID", "lsid"},
                                                 {".youtube.com", "SAPISID", "sapisid"},
                                                 {".evil.example", "SID", "evil-sid"},
                                                 {".notyoutube.com", "LOGIN_INFO", "evil-login"}}))
                          .toJson());
        cookies.close();
        QVERIFY(waitFor([&] { return auth().isInnerTubeAuthenticated() && !auth().browserRunning() && !auth().cdpPort(); }, 10000));
        const CookieList jar = YoutubeCookieService::instance().cookies();
        QCOMPARE(jar, CookieList({{"SID", "google-sid", "google.com"},
                                  {"LSID", "lsid", "accounts.google.com"},
                                  {"SID", "youtube-sid", "youtube.com"},
                                  {"SAPISID", "sapisid", "youtube.com"}}));
        QCOMPARE(YoutubeCookieService::instance().cookieHeader(), std::optional<QString>("SID=youtube-sid; LSID=lsid; SAPISID=sapisid"));
        QVERIFY(!YoutubeCookieService::instance().cookieHeader()->contains("evil"));
        QVERIFY(waitFor([&] { return auth().userPlaylists().size() == 1; }));
        QCOMPARE(auth().userPlaylists().first().id, QStringLiteral("PLcap"));
        QCOMPARE(settings().getBool(QLatin1String(YouTubeAuthService::kInnerTubeLoggedInKey)), true);
        // The DevTools port is closed with the browser.
        QTcpServer probe;
        QVERIFY(waitFor([&] { return probe.listen(QHostAddress::LocalHost, port); }, 4000));
    }

    void hangingBrowserIsKilledWithItsGroup() {
        settings().setString(QLatin1String(YouTubeAuthService::kBrowserPathKey), QStringLiteral(FAKE_BROWSER_PATH));
        settings().setString(QLatin1String(YoutubeCookieService::kYtDlpPathKey), home->file("no-yt-dlp"));
        qputenv("FAKE_BROWSER_IGNORE_CLOSE", "1");
        qputenv("FAKE_BROWSER_HELPER", "1");
        const bool launched = run(auth().launchDedicatedBrowser());
        qunsetenv("FAKE_BROWSER_IGNORE_CLOSE");
        qunsetenv("FAKE_BROWSER_HELPER");
        QVERIFY(launched);
        QFile pidFile(YoutubeCookieService::getDedicatedProfileDir() + "/helper.pid");
        QVERIFY(waitFor([&] { return pidFile.exists() && pidFile.size() > 0; }));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const qint64 helper = pidFile.readAll().toLongLong();
        QVERIFY(processAlive(helper));

        // Cancelled: Browser.close is ignored, so the group is ended after the grace period.
        run(auth().closeDedicatedBrowser());
        QVERIFY(!auth().browserRunning());
        QVERIFY(waitFor([&] { return !processAlive(helper); }, YouTubeAuthService::kBrowserExitGraceMs + 4000));
        // The exit handler then looks on disk once; without yt-dlp nothing signs in.
        QVERIFY(waitFor([&] { return logLines().join('\n').contains("Fallback extraction error with chrome:"); }, 6000));
        QVERIFY(!auth().isInnerTubeAuthenticated());
        QVERIFY(waitFor([&] { return !auth().isLoading(); }));
    }

    void noBrowserFound() {
        settings().setString(QLatin1String(YouTubeAuthService::kBrowserPathKey), home->file("missing-browser"));
        QVERIFY(!run(auth().launchDedicatedBrowser()));
        QVERIFY(logLines().join('\n').contains("[YouTubeAuthService] No compatible Chromium-based browser found"));
    }

    void cookieFilterKeysByDomainAndName() {
        const CookieList jar = YouTubeAuthService::siteCookies({{"SID", "a", ".youtube.com"},
                                                                {"SID", "b", "music.youtube.com"},
                                                                {"SID", "c", ".google.com"},
                                                                {"SID", "d", ".youtube.com"},
                                                                {"NID", "e", "www.google.com"},
                                                                {"SID", "f", "youtube.com.evil.example"},
                                                                {"", "g", ".youtube.com"}});
        // Each site's cookie of a shared name is kept; a later one of the same domain and name wins.
        QCOMPARE(jar, CookieList({{"SID", "c", "google.com"}, {"NID", "e", "www.google.com"}, {"SID", "d", "youtube.com"},
                                  {"SID", "b", "music.youtube.com"}}));
        QVERIFY(YouTubeAuthService::hasAuthTokens(jar));
        QVERIFY(!YouTubeAuthService::hasAuthTokens({{"PREF", "x"}}));
    }

    // ---- a real headless Chromium, on a local page that sets cookies of several sites

    void realChromiumCapture() {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty()) QSKIP("Debian's chromium is not installed");
        LoopbackHttpServer sites;
        QVERIFY(sites.listen());
        // Every host resolves to the local server; each hop sets its own site's cookies. The video site and
        // Google stand under names of their own here: the real ones are served over https only.
        sites.route("GET", "/", [](const RecordedRequest&) {
            FakeResponse r = FakeResponse::redirect("http://accounts.googfake.test/step");
            r.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("PREF=f6; Domain=.ytfake.test; Path=/")));
            return r;
        });
        sites.route("GET", "/step", [](const RecordedRequest& request) {
            if (request.header("host").startsWith("accounts.googfake.test")) {
                FakeResponse r = FakeResponse::redirect("http://tracker.example.org/step");
                r.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("NID=google-nid; Domain=.googfake.test; Path=/")));
                r.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("HSID=google-hsid; Domain=.googfake.test; Path=/")));
                return r;
            }
            FakeResponse r = FakeResponse::redirect("http://music.ytfake.test/done");
            r.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("SID=evil-sid; Domain=.example.org; Path=/")));
            r.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("LOGIN_INFO=evil; Domain=.example.org; Path=/")));
            return r;
        });
        sites.route("GET", "/done", [](const RecordedRequest&) {
            FakeResponse r = FakeResponse::text("<html><body>signed in</body></html>", "text/html");
            r.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("SID=youtube-sid; Domain=.ytfake.test; Path=/")));
            return r;
        });
        sites.setFallback([](const RecordedRequest&) { return FakeResponse::withStatus(204); });
        const QString wrapper = home->file("chromium-headless.sh");
        QFile script(wrapper);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in --app=*) url=\"${a#--app=}\";; esac; done\n"
                                    "exec '%1' --headless=new --no-sandbox --disable-gpu --no-proxy-server "
                                    "--host-resolver-rules='MAP * 127.0.0.1:%2' \"$@\" \"$url\"\n")
                         .arg(chromium)
                         .arg(sites.port())
                         .toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        settings().setString(QLatin1String(YouTubeAuthService::kBrowserPathKey), wrapper);
        settings().setString(QLatin1String(WebServiceHosts::kYouTubeMusicKey), QStringLiteral("http://music.ytfake.test"));
        settings().setString(QLatin1String(WebServiceHosts::kYouTubeKey), QStringLiteral("http://www.ytfake.test"));
        settings().setString(QLatin1String(YouTubeAuthService::kAuthHostKey), QStringLiteral("http://accounts.googfake.test"));

        QVERIFY(run(auth().launchDedicatedBrowser()));
        QVERIFY2(waitFor([&] { return auth().isInnerTubeAuthenticated() && !auth().browserRunning(); }, 60000),
                 qPrintable(logLines().join('\n') + QStringLiteral("\nrequests: %1").arg(sites.requestCount())));
        CookieList jar = YoutubeCookieService::instance().cookies();
        std::sort(jar.begin(), jar.end());
        QCOMPARE(jar, CookieList({{"HSID", "google-hsid", "googfake.test"}, {"NID", "google-nid", "googfake.test"},
                                  {"PREF", "f6", "ytfake.test"}, {"SID", "youtube-sid", "ytfake.test"}}));
        QVERIFY(!sites.requestsTo("/done").isEmpty());
    }
};

QTEST_GUILESS_MAIN(YouTubeAuthServiceTest)
#include "tst_youtube_auth_service.moc"
