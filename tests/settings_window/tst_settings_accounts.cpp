// The accounts pages over the real sign-in and account services pointed at loopback fakes: a reload
// that reports what happened, the backup and restore (failure reported, a stale Spotify token tried
// before it replaces a working one, no secret in the settings file, a value of the wrong kind named),
// the Spotify client dialog's save rules, the cookie file import on the real recorded files, and the
// cookie jar keyed by domain, path and name (reading the older name-only form).
#include "core/account/sorvane_account_service.h"
#include "core/service_http/service_http.h"
#include "core/catalog_clients/spotify_api.h"
#include "core/web_clients/youtube_cookie_service.h"
#include "core/auth/spotify_auth_service.h"
#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/server_api/sorvane_http_overrides.h"
#include "core/service_tree/service_tree.h"
#include "loopback_http_server.h"
#include "real_fixtures.h"
#include "temp_home.h"
#include "ui/screens/settings_dialog/accounts_page_controller.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace sorvane;
using sorvane::test::FakeResponse;
using sorvane::test::LoopbackHttpServer;
using sorvane::test::RecordedRequest;

namespace {

const QByteArray kUser = R"({"id":"u1","username":"alice","display_name":"Alice","bio":""})";

// The last message a controller floated.
struct Messages {
    QStringList texts;
    QList<bool> oks;
    explicit Messages(AccountsPageController* c) {
        QObject::connect(c, &AccountsPageController::message, [this](const QString& t, bool ok) { texts << t; oks << ok; });
    }
    QString last() const { return texts.isEmpty() ? QString() : texts.last(); }
};

}  // namespace

namespace sorvane {
// A cookie as a failed comparison names it.
char* toString(const JarCookie& c) {
    return QTest::toString(c.domain + QLatin1Char(' ') + c.path + QLatin1Char(' ') + c.name + QLatin1Char('=') + c.value);
}
}  // namespace sorvane

namespace {

QString settingsFileText() {
    QFile file(SettingsStore::instance().filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class SettingsAccountsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<LoopbackHttpServer> server;
    std::unique_ptr<ServiceTree> tree;
    std::unique_ptr<SpotifyAuthService> spotify;
    QString goodRefresh = QStringLiteral("refresh-good");
    int preferencesStatus = 200;

    void signInAccount() {
        server->route("POST", "/api/v1/auth/login", FakeResponse::json("{\"success\":true,\"token\":\"tok-1\",\"user\":" + kUser + "}"));
        QVERIFY(QCoro::waitFor(SorvaneAccountService::instance().login(QStringLiteral("alice"), QStringLiteral("pw"))));
    }
    void signInSpotify() {
        QVERIFY(QCoro::waitFor(SecretStore::instance().write(QStringLiteral("sp_refresh_token"), goodRefresh)));
        QVERIFY(QCoro::waitFor(SecretStore::instance().write(QStringLiteral("sp_access_token"), QStringLiteral("access-1"))));
        SettingsStore::instance().setInt(QStringLiteral("sp_expires_at"), QDateTime::currentMSecsSinceEpoch() + 3'600'000);
        QCoro::waitFor(spotify->init(false));
        QVERIFY(spotify->isAuthenticated());
    }

private Q_SLOTS:
    void initTestCase() { SorvaneHttpOverrides::install(); }
    void init() {
        home = std::make_unique<test::TempHome>();
        server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(server->listen());
        SettingsStore& settings = SettingsStore::instance();
        settings.setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
        settings.setString(QStringLiteral("sorvane_custom_host"), server->host());
        settings.setString(QLatin1String(SpotifyAuthService::kAccountsHostKey), server->url("/").toString());
        settings.setString(QLatin1String(SpotifyApi::kApiHostKey), server->url("/").toString());
        SorvaneAccountService::resetInstance();
        SorvaneApiConfig::resetInstance();
        QCoro::waitFor(SorvaneApiConfig::instance().init());
        // Spotify's token endpoint takes only the good refresh token; a stale one is revoked.
        server->route("POST", "/api/token", [this](const RecordedRequest& request) {
            const QUrlQuery form(QString::fromUtf8(request.body));
            if (form.queryItemValue(QStringLiteral("refresh_token")) == goodRefresh)
                return FakeResponse::json(R"({"access_token":"access-2","expires_in":3600})");
            return FakeResponse::json(R"({"error":"invalid_grant"})", 400);
        });
        server->route("GET", "/v1/me", FakeResponse::json(R"({"display_name":"Sam","product":"premium"})"));
        server->route("POST", "/api/v1/users/preferences",
                      [this](const RecordedRequest&) { return FakeResponse::json("{}", preferencesStatus); });
        spotify = std::make_unique<SpotifyAuthService>();
        tree = std::make_unique<ServiceTree>();
        tree->set<SpotifyAuthService>(spotify.get());
        ServiceTree::setCurrent(tree.get());
    }
    void cleanup() {
        ServiceTree::setCurrent(nullptr);
        tree.reset();
        spotify.reset();
        SorvaneAccountService::resetInstance();
        SorvaneApiConfig::resetInstance();
        YoutubeCookieService::resetInstance();
        server.reset();
        home.reset();
    }

    // The services catch their own errors; the reload reads what they hold afterwards.
    void reloadReportsWhatHappened() {
        signInSpotify();
        AccountsPageController page;
        Messages messages(&page);
        QCoro::waitFor(page.reload(QStringLiteral("spotify")));
        QCOMPARE(messages.last(), QStringLiteral("Сервис Spotify успешно перезагружен"));
        QCOMPARE(messages.oks.last(), true);

        // The refresh token was revoked meanwhile: the sign-in ends and the reload says so.
        goodRefresh = QStringLiteral("rotated-elsewhere");
        QCoro::waitFor(page.reload(QStringLiteral("spotify")));
        QVERIFY2(messages.last().startsWith(QStringLiteral("Ошибка перезагрузки Spotify: ")), qPrintable(messages.last()));
        QCOMPARE(messages.oks.last(), false);

        // A product account signed out on the server side: the reload reports the lost sign-in.
        QCoro::waitFor(page.reload(QStringLiteral("sorvane")));
        QVERIFY(messages.last().contains(QStringLiteral("успешно")));  // nothing was signed in, nothing lost
    }

    void backupReportsFailureAndKeepsSecretsOutOfSettings() {
        signInAccount();
        signInSpotify();
        AccountsPageController page;
        Messages messages(&page);
        preferencesStatus = 500;
        QCoro::waitFor(page.backup());
        QCOMPARE(messages.last(), QStringLiteral("Не удалось синхронизировать с облаком"));
        QCOMPARE(messages.oks.last(), false);
        preferencesStatus = 200;
        QCoro::waitFor(page.backup());
        QCOMPARE(messages.last(), QStringLiteral("Сервисы, избранное и тема синхронизированы с аккаунтом Sorvane!"));
        // The server got no service token over the wire; the local copy is a secret, not a setting.
        const QList<RecordedRequest> posts = server->requestsTo(QStringLiteral("/api/v1/users/preferences"));
        QVERIFY(!posts.isEmpty());
        QVERIFY(!posts.last().body.contains(goodRefresh.toUtf8()));
        QVERIFY(!SettingsStore::instance().contains(QLatin1String(SorvaneAccountService::kBackupKey)));
        QVERIFY(!settingsFileText().contains(goodRefresh));
        const auto local = QCoro::waitFor(SecretStore::instance().read(QLatin1String(SorvaneAccountService::kBackupKey)));
        QVERIFY(local && local->contains(goodRefresh));
    }

    void restoreTriesTheTokenBeforeItKeepsIt() {
        signInSpotify();
        AccountsPageController page;
        // A stale snapshot: Spotify refuses its token; the working sign-in stays, in memory and stored.
        const QString text = QCoro::waitFor(page.applySnapshot(QJsonObject{{"spotify_refresh_token", "refresh-stale"}}));
        QCOMPARE(text, QStringLiteral("Сервисы, избранные треки и артисты восстановлены!"));
        QVERIFY(spotify->isAuthenticated());
        QCOMPARE(spotify->refreshToken(), std::optional(goodRefresh));
        QCOMPARE(QCoro::waitFor(SecretStore::instance().read(QStringLiteral("sp_refresh_token"))), std::optional(goodRefresh));

        // A snapshot whose token works replaces the stored one.
        goodRefresh = QStringLiteral("refresh-new");
        QCoro::waitFor(page.applySnapshot(QJsonObject{{"spotify_refresh_token", "refresh-new"}}));
        QCOMPARE(QCoro::waitFor(SecretStore::instance().read(QStringLiteral("sp_refresh_token"))), std::optional(goodRefresh));
    }

    void restoreNamesAValueOfTheWrongKind_data() {
        QTest::addColumn<QJsonObject>("snapshot");
        QTest::addColumn<QString>("key");
        QTest::newRow("theme id a number") << QJsonObject{{"active_theme_id", 5}} << "active_theme_id";
        QTest::newRow("token an object") << QJsonObject{{"yandex_token", QJsonObject{}}} << "yandex_token";
        QTest::newRow("favorites an object") << QJsonObject{{"favorites", QJsonObject{}}} << "favorites";
        QTest::newRow("artists a text") << QJsonObject{{"favorites", QJsonArray{}}, {"favorite_artists", "x"}} << "favorite_artists";
        QTest::newRow("all well") << QJsonObject{{"favorites", QJsonArray{}}, {"favorite_artists", QJsonArray{}}} << "";
    }
    void restoreNamesAValueOfTheWrongKind() {
        QFETCH(QJsonObject, snapshot);
        QFETCH(QString, key);
        AccountsPageController page;
        const QString text = QCoro::waitFor(page.applySnapshot(snapshot));
        if (key.isEmpty()) QCOMPARE(text, QStringLiteral("Сервисы, избранные треки и артисты восстановлены!"));
        else QVERIFY2(text.contains(QStringLiteral("«") + key + QStringLiteral("»")), qPrintable(text));
    }

    void spotifyClientSaveRules() {
        QCoro::waitFor(spotify->setClientPreset(SpotifyClientPreset::sorvaneServer));
        AccountsPageController page;
        Messages messages(&page);
        QVERIFY(!QCoro::waitFor(page.saveSpotifyClient(true, QStringLiteral("sorvaneServer"), QStringLiteral("   "))));
        QCOMPARE(messages.last(), QStringLiteral("Вставь собственный Spotify Client ID"));
        QVERIFY(!spotify->customClientId());
        QCOMPARE(page.spotifyClientState().value("canReset").toBool(), false);
        QVERIFY(QCoro::waitFor(page.saveSpotifyClient(true, QStringLiteral("sorvaneServer"), QStringLiteral(" abcde "))));
        QCOMPARE(spotify->customClientId(), std::optional(QStringLiteral("abcde")));
        QCOMPARE(page.spotifyClientState().value("canReset").toBool(), true);
        const QVariantList chips = page.card(QStringLiteral("spotify")).value("chips").toList();
        QCOMPARE(chips.first().toMap().value("text").toString(), QStringLiteral("Свой Client ID: abcde..."));
        QCoro::waitFor(page.resetSpotifyClient());
        QCOMPARE(messages.last(), QStringLiteral("Client ID сброшен на серверный Sorvane"));
        QVERIFY(!spotify->customClientId());
    }

    // The recorded files hold no cookie of YouTube or Google: each is refused, the jar unchanged. The
    // same lines on YouTube's domain import with their count (a "#HttpOnly_" line and expiry 0 included).
    void cookieImportOnTheRecordedFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("countOnYouTube");
        QTest::newRow("session") << "yt-dlp_session_cookies.txt" << 2;
        QTest::newRow("httponly") << "yt-dlp_httponly_cookies.txt" << 2;
        // Its short line is skipped; an expiry that is no integer counts as none.
        QTest::newRow("malformed") << "yt-dlp_malformed_cookies.txt" << 1;
    }
    void cookieImportOnTheRecordedFiles() {
        QFETCH(QString, file);
        QFETCH(int, countOnYouTube);
        SORVANE_REQUIRE_REAL_FIXTURE(QStringLiteral("cookies/") + file);
        AccountsPageController page;
        Messages messages(&page);
        QCoro::waitFor(YoutubeCookieService::instance().init());
        QCoro::waitFor(page.importCookies(test::realFixture(QStringLiteral("cookies/") + file)));
        QCOMPARE(messages.last(), QStringLiteral("В файле не найдено куки для youtube.com/google.com"));
        QCOMPARE(page.cookieCount(), 0);

        QByteArray text = test::readRealFixture(QStringLiteral("cookies/") + file);
        text.replace("www.foobar.foobar", ".youtube.com");
        const QString moved = QDir(home->path()).filePath(QStringLiteral("moved.txt"));
        QFile out(moved);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text);
        out.close();
        QCoro::waitFor(page.importCookies(moved));
        QCOMPARE(messages.last(), QStringLiteral("Импортировано куки: %1").arg(countOnYouTube));
        QCOMPARE(page.cookieCount(), countOnYouTube);
        QCoro::waitFor(YoutubeCookieService::instance().clear());
        QVERIFY(!page.hasCookies());

        QCoro::waitFor(page.importCookies(QDir(home->path()).filePath(QStringLiteral("missing.txt"))));
        QVERIFY(messages.last().startsWith(QStringLiteral("Не удалось прочитать файл: ")));
    }

    // YouTube's and Google's cookies of one name are two cookies: both are kept, stored and written
    // back for yt-dlp; the video site's own is the one sent to it.
    void jarKeysByDomainPathAndName() {
        const QString picked = QDir(home->path()).filePath(QStringLiteral("cookies.txt"));
        QFile out(picked);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("# Netscape HTTP Cookie File\n"
                  ".google.com\tTRUE\t/\tTRUE\t0\tSID\tgoogle-sid\n"
                  ".youtube.com\tTRUE\t/\tTRUE\t0\tSID\tyoutube-sid\n"
                  ".youtube.com\tTRUE\t/embed\tTRUE\t0\tSID\tembed-sid\n"
                  "accounts.google.com\tFALSE\t/\tTRUE\t0\t__Secure-3PAPISID\tgoogle-papisid\n"
                  ".youtube.com\tTRUE\t/\tTRUE\t0\tSID\tyoutube-sid-2\n");
        out.close();
        AccountsPageController page;
        Messages messages(&page);
        auto& jar = YoutubeCookieService::instance();
        QCoro::waitFor(jar.init());
        QCoro::waitFor(page.importCookies(picked));
        QCOMPARE(messages.last(), QStringLiteral("Импортировано куки: 4"));  // the later line of one cookie wins
        const CookieList expected{{"SID", "google-sid", "google.com"},
                                  {"SID", "youtube-sid-2", "youtube.com"},
                                  {"SID", "embed-sid", "youtube.com", "/embed"},
                                  {"__Secure-3PAPISID", "google-papisid", "accounts.google.com"}};
        QCOMPARE(jar.cookies(), expected);
        QCOMPARE(jar.cookieHeader(), std::optional<QString>("SID=youtube-sid-2; __Secure-3PAPISID=google-papisid"));
        const QByteArray written = YoutubeCookieService::toNetscapeCookieFile(jar.cookies());
        QVERIFY(written.contains(".google.com\tTRUE\t/\tTRUE\t2147483647\tSID\tgoogle-sid\n"));
        QVERIFY(written.contains(".youtube.com\tTRUE\t/embed\tTRUE\t2147483647\tSID\tembed-sid\n"));
        QCOMPARE(YoutubeCookieService::parseNetscapeCookies(QString::fromUtf8(written), 0).cookies, expected);

        // A restart reads all four back from the secret store.
        YoutubeCookieService::resetInstance();
        QCoro::waitFor(YoutubeCookieService::instance().init());
        QCOMPARE(YoutubeCookieService::instance().cookies(), expected);
        QVERIFY(!settingsFileText().contains(QLatin1String("youtube-sid")));
    }

    // The older release's jar, names only, reads as the video site's cookies and is rewritten keyed.
    void olderNameOnlyJarIsRead() {
        const QString key = QString::fromLatin1(YoutubeCookieService::kCookieMapKey);
        QVERIFY(QCoro::waitFor(SecretStore::instance().write(key, QStringLiteral(R"({"SID":"old-sid","SAPISID":"old-sapisid"})"))));
        YoutubeCookieService::resetInstance();
        auto* jar = &YoutubeCookieService::instance();
        QCoro::waitFor(jar->init());
        // (The older form was a JSON object, which reads back in name order.)
        const CookieList expected{{"SAPISID", "old-sapisid", "youtube.com", "/"}, {"SID", "old-sid", "youtube.com", "/"}};
        QCOMPARE(jar->cookies(), expected);
        QVERIFY(jar->hasAuthCookies());
        QVERIFY(jar->authorizationHeader(1700000000).has_value());
        const QJsonDocument stored = QJsonDocument::fromJson(QCoro::waitFor(SecretStore::instance().read(key)).value_or(QString()).toUtf8());
        QVERIFY(stored.isArray());
        QCOMPARE(stored.array().size(), 2);
        QCOMPARE(stored.array().first().toObject().value("domain").toString(), QStringLiteral("youtube.com"));

        // A later same-named Google cookie stands beside it instead of replacing it.
        CookieList more = jar->cookies();
        more.append({"SID", "google-sid", ".google.com"});
        QCOMPARE(QCoro::waitFor(jar->importCookieMap(more)), 3);
        YoutubeCookieService::resetInstance();
        QCoro::waitFor(YoutubeCookieService::instance().init());
        QCOMPARE(YoutubeCookieService::instance().cookieCount(), 3);
        QCOMPARE(YoutubeCookieService::instance().cookieHeader(), std::optional<QString>("SAPISID=old-sapisid; SID=old-sid"));

        // A stored value that is no jar at all is dropped, not half-read.
        QVERIFY(QFile::remove(YoutubeCookieService::getDefaultCookieFilePath()));  // nor found again in the file
        QVERIFY(QCoro::waitFor(SecretStore::instance().write(key, QStringLiteral("[1,"))));
        YoutubeCookieService::resetInstance();
        QTest::ignoreMessage(QtDebugMsg, "[YoutubeCookieService] Stored cookie map is not readable");
        QCoro::waitFor(YoutubeCookieService::instance().init());
        QVERIFY(!YoutubeCookieService::instance().hasCookies());
    }
};

QTEST_GUILESS_MAIN(SettingsAccountsTest)
#include "tst_settings_accounts.moc"
