// The account service against a loopback stand-in of the product's web service: sign-in, refresh,
// sign-out, profile, avatar and the preferences backup, with what is stored where.
#include "core/account/sorvane_account_service.h"
#include "core/platform/http_client.h"
#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"
#include "core/server_api/device_id_service.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/server_api/sorvane_http_overrides.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace sorvane;
using sorvane::test::FakeResponse;
using sorvane::test::LoopbackHttpServer;
using sorvane::test::RecordedRequest;
using sorvane::test::TempHome;

namespace {

const QByteArray kUser =
    "{\"id\":\"u1\",\"username\":\"alice\",\"email\":\"alice@example.org\",\"displayName\":\"Alice\",\"avatarUrl\":\"/uploads/a1.png\",\"bio\":\"hi\",\"createdAt\":\"2026-01-02T03:04:05Z\"}";
const QByteArray kUserRenamed =
    "{\"id\":\"u1\",\"username\":\"alice2\",\"email\":\"alice@example.org\",\"displayName\":\"Alice B\",\"avatarUrl\":\"/uploads/a2.png\",\"bio\":\"new\",\"createdAt\":\"2026-01-02T03:04:05Z\"}";

QByteArray signedInReply(const QByteArray& user = kUser) {
    return "{\"success\":true,\"token\":\"tok-123\",\"user\":" + user + "}";
}

SorvaneAccountService& account() { return SorvaneAccountService::instance(); }

std::optional<QString> secret(const char* key) {
    return QCoro::waitFor(SecretStore::instance().read(QString::fromLatin1(key)));
}

// The order of the members of a JSON object text, as sent.
QStringList memberOrder(const QByteArray& body) {
    QStringList order;
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    QList<QPair<qsizetype, QString>> at;
    for (const QString& key : object.keys()) at.append({body.indexOf("\"" + key.toUtf8() + "\":"), key});
    std::sort(at.begin(), at.end());
    for (const auto& [pos, key] : at) order << key;
    return order;
}

}  // namespace

class AccountServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    std::unique_ptr<LoopbackHttpServer> server;
    QString hwid;

    // The process starts again with the same home: settings, secrets, host choice and account read anew.
    void restart() {
        SorvaneAccountService::resetInstance();
        SorvaneApiConfig::resetInstance();
        TempHome::restart();
        QCoro::waitFor(SorvaneApiConfig::instance().init());
    }

    void signIn() {
        server->route("POST", "/api/v1/auth/login", FakeResponse::json(signedInReply()));
        QVERIFY(QCoro::waitFor(account().login(QStringLiteral("alice"), QStringLiteral("secret"))));
        QVERIFY(account().isAuthenticated());
        server->clearRequests();
    }

private Q_SLOTS:
    void initTestCase() {
        SorvaneHttpOverrides::install();
        hwid = QCoro::waitFor(DeviceIdService::getHWID());
        QVERIFY(hwid.startsWith(QLatin1String("hwid_")));
    }
    void init() {
        home = std::make_unique<TempHome>();
        server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(server->listen());
        SettingsStore::instance().setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
        SettingsStore::instance().setString(QStringLiteral("sorvane_custom_host"), server->host());
        restart();
        QCOMPARE(SorvaneApiConfig::baseUrl(), QStringLiteral("http://%1/api/v1").arg(server->host()));
    }
    void cleanup() {
        SorvaneAccountService::resetInstance();
        SorvaneApiConfig::resetInstance();
        server.reset();
        home.reset();
    }

    // One row per answer of the server to a registration or a login.
    void signInAnswers_data() {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");

        const QString ban = QStringLiteral("Ваше устройство заблокировано за нарушение правил");
        QTest::newRow("register 201") << true << 201 << signedInReply() << true << "";
        QTest::newRow("register 200 is a refusal") << true << 200 << signedInReply() << false << "Ошибка при регистрации";
        QTest::newRow("register 409 with text") << true << 409 << QByteArray("{\"error\":\"Имя занято\"}") << false
                                                << "Имя занято";
        QTest::newRow("login 200") << false << 200 << signedInReply() << true << "";
        QTest::newRow("login 200 without success") << false << 200 << QByteArray("{\"success\":false}") << false
                                                   << "Неверный логин или пароль";
        QTest::newRow("login 401") << false << 401 << QByteArray("{\"error\":\"Неверный пароль\"}") << false
                                   << "Неверный пароль";
        QTest::newRow("login 403 device ban") << false << 403 << ("{\"error\":\"" + ban.toUtf8() + "\"}") << false << ban;
        QTest::newRow("register 403 device ban") << true << 403 << ("{\"error\":\"" + ban.toUtf8() + "\"}") << false << ban;
        QTest::newRow("login HTML error page") << false << 502 << QByteArray("<html><body>Bad gateway</body></html>")
                                               << false << "Не удалось подключиться к серверу Sorvane (";
    }
    void signInAnswers() {
        QFETCH(bool, registration);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        const QString path = registration ? QStringLiteral("/api/v1/auth/register") : QStringLiteral("/api/v1/auth/login");
        FakeResponse answer = FakeResponse::json(body, status);
        if (body.startsWith('<')) answer.contentType = "text/html";
        server->route("POST", path, answer);

        QSignalSpy changes(&account(), &SorvaneAccountService::changed);
        const bool result = registration
                                ? QCoro::waitFor(account().registerAccount(QStringLiteral("alice"), QStringLiteral("secret1"),
                                                                           std::nullopt, std::nullopt))
                                : QCoro::waitFor(account().login(QStringLiteral("  alice  "), QStringLiteral(" pass ")));
        QCOMPARE(result, ok);
        QVERIFY(!account().isLoading());
        QVERIFY(changes.count() >= 2);  // loading on, then the outcome
        QCOMPARE(account().isAuthenticated(), ok);
        if (error.endsWith(QLatin1Char('('))) {
            QVERIFY2(account().errorText().startsWith(error) && account().errorText().endsWith(QLatin1Char(')')),
                     qPrintable(account().errorText()));
        } else {
            QCOMPARE(account().errorText(), error);
        }

        // What the server saw: the device header equal to the body's hwid, the login trimmed, the
        // password as typed.
        QCOMPARE(server->requestsTo(path).size(), 1);
        const RecordedRequest sent = server->requestsTo(path).first();
        QCOMPARE(sent.header("X-Device-HWID"), hwid.toUtf8());
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent.header("Accept"), QByteArray("application/json"));
        const QJsonObject json = QJsonDocument::fromJson(sent.body).object();
        QCOMPARE(json.value("hwid").toString(), hwid);
        if (registration) {
            QCOMPARE(memberOrder(sent.body), (QStringList{"username", "password", "hwid"}));
        } else {
            QCOMPARE(memberOrder(sent.body), (QStringList{"login", "password", "hwid"}));
            QCOMPARE(json.value("login").toString(), QStringLiteral("alice"));
            QCOMPARE(json.value("password").toString(), QStringLiteral(" pass "));
        }

        // A sign-in is kept (token in the secret store, never in the settings file); a refusal stores nothing.
        QCOMPARE(secret(SorvaneAccountService::kTokenKey), ok ? std::optional(QStringLiteral("tok-123")) : std::nullopt);
        QVERIFY(!SettingsStore::instance().contains(SorvaneAccountService::kTokenKey));
        QCOMPARE(SettingsStore::instance().contains(SorvaneAccountService::kUserKey), ok);
        QFile settingsFile(SettingsStore::instance().filePath());
        SettingsStore::instance().flush();
        if (settingsFile.open(QIODevice::ReadOnly)) QVERIFY(!settingsFile.readAll().contains("tok-123"));
    }

    void registrationSendsOptionalMembersOnlyWhenGiven() {
        server->route("POST", "/api/v1/auth/register", FakeResponse::json(signedInReply(), 201));
        QVERIFY(QCoro::waitFor(account().registerAccount(QStringLiteral("alice"), QStringLiteral("secret1"),
                                                         QStringLiteral("a@b.c"), QStringLiteral("Алиса"))));
        const QByteArray body = server->requestsTo("/api/v1/auth/register").first().body;
        QCOMPARE(memberOrder(body), (QStringList{"username", "email", "password", "displayName", "hwid"}));
        QCOMPARE(account().currentUser()->displayName, QStringLiteral("Alice"));
    }

    void connectionFailureIsReported() {
        server.reset();  // nothing listens on the port any more
        QVERIFY(!QCoro::waitFor(account().login(QStringLiteral("alice"), QStringLiteral("secret"))));
        QVERIFY2(account().errorText().startsWith(QStringLiteral("Не удалось подключиться к серверу Sorvane (")),
                 qPrintable(account().errorText()));
        QVERIFY(!account().isLoading());
    }

    // A restored sign-in, then the refresh's answer.
    void refreshAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("username");

        QTest::newRow("200 with user replaces it") << 200 << ("{\"success\":true,\"user\":" + kUserRenamed + "}") << false << true << "alice2";
        QTest::newRow("200 without user changes nothing") << 200 << QByteArray("{\"success\":true,\"user\":null}") << false << true << "alice";
        QTest::newRow("401 signs out") << 401 << QByteArray("{\"error\":\"expired\"}") << false << false << "";
        QTest::newRow("403 banned signs out") << 403 << QByteArray("{\"banned\":true,\"error\":\"Бан\"}") << false << false << "";
        QTest::newRow("500 keeps the sign-in") << 500 << QByteArray("{\"error\":\"oops\"}") << false << true << "alice";
        QTest::newRow("offline keeps the sign-in") << 0 << QByteArray() << true << true << "alice";
    }
    void refreshAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        QFETCH(bool, signedIn);
        QFETCH(QString, username);
        signIn();
        restart();
        FakeResponse answer = FakeResponse::json(body, status);
        answer.closeConnection = drop;
        server->route("GET", "/api/v1/auth/me", answer);
        server->route("POST", "/api/v1/auth/logout", FakeResponse::json("{}"));

        QSignalSpy changes(&account(), &SorvaneAccountService::changed);
        QCoro::waitFor(account().init());
        QVERIFY(account().isAuthenticated());  // the stored user shows at once
        QCOMPARE(account().currentUser()->username, QStringLiteral("alice"));
        // (Qt sends a GET again once when the connection drops without an answer.)
        QTRY_VERIFY(server->requestsTo("/api/v1/auth/me").size() >= 1);
        if (!signedIn || username != QLatin1String("alice")) QTRY_VERIFY(changes.count() >= 2);
        QTest::qWait(200);

        const RecordedRequest me = server->requestsTo("/api/v1/auth/me").first();
        QCOMPARE(me.header("Authorization"), QByteArray("Bearer tok-123"));
        QCOMPARE(me.header("X-Device-HWID"), hwid.toUtf8());
        QCOMPARE(account().isAuthenticated(), signedIn);
        if (signedIn) {
            QCOMPARE(account().currentUser()->username, username);
            QCOMPARE(QJsonDocument::fromJson(SettingsStore::instance().getString(SorvaneAccountService::kUserKey)->toUtf8())
                         .object()
                         .value("username")
                         .toString(),
                     username);
        } else {
            QCOMPARE(server->requestsTo("/api/v1/auth/logout").size(), 1);
            QVERIFY(!secret(SorvaneAccountService::kTokenKey).has_value());
            QVERIFY(!SettingsStore::instance().contains(SorvaneAccountService::kUserKey));
        }
    }

    // What a start finds in storage decides whether it shows a user and whether it asks the server.
    void restoredState() {
        server->route("GET", "/api/v1/auth/me", FakeResponse::json("{\"success\":true,\"user\":" + kUser + "}"));

        // A token without a user: no refresh, signed out.
        QVERIFY(QCoro::waitFor(SecretStore::instance().write(SorvaneAccountService::kTokenKey, QStringLiteral("tok-9"))));
        QCoro::waitFor(account().init());
        QCOMPARE(account().tokenText(), QStringLiteral("tok-9"));
        QVERIFY(!account().isAuthenticated());
        QTest::qWait(100);
        QCOMPARE(server->requestsTo("/api/v1/auth/me").size(), 0);

        // A user text that no longer decodes: signed out in the views, but the refresh signs in again.
        SettingsStore::instance().setString(SorvaneAccountService::kUserKey, QStringLiteral("{not json"));
        restart();
        QCoro::waitFor(account().init());
        QTRY_VERIFY(account().isAuthenticated());
        QCOMPARE(account().currentUser()->username, QStringLiteral("alice"));
        QCOMPARE(server->requestsTo("/api/v1/auth/me").size(), 1);

        // A token an older release kept in the clear is read, and moved to the secret store.
        QCoro::waitFor(SecretStore::instance().remove(SorvaneAccountService::kTokenKey));
        SettingsStore::instance().setString(SorvaneAccountService::kTokenKey, QStringLiteral("tok-plain"));
        restart();
        QCoro::waitFor(account().init());
        QCOMPARE(account().tokenText(), QStringLiteral("tok-plain"));
        QTRY_COMPARE(server->requestsTo("/api/v1/auth/me").size(), 2);
        QTRY_COMPARE(server->requestsTo("/api/v1/auth/me").last().header("Authorization"), QByteArray("Bearer tok-plain"));
        QTest::qWait(100);
        QCOMPARE(secret(SorvaneAccountService::kTokenKey), std::optional(QStringLiteral("tok-plain")));
        QVERIFY(!SettingsStore::instance().contains(SorvaneAccountService::kTokenKey));
    }

    void logoutWithoutServerEndsSignedOutInTime() {
        signIn();
        FakeResponse stall;
        stall.stall = true;
        server->route("POST", "/api/v1/auth/logout", stall);
        QElapsedTimer timer;
        timer.start();
        QCoro::waitFor(account().logout());
        QVERIFY2(timer.elapsed() < 6500, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!account().isAuthenticated());
        QVERIFY(account().tokenText().isEmpty());
        QCOMPARE(server->requestsTo("/api/v1/auth/logout").first().header("Authorization"), QByteArray("Bearer tok-123"));
        QVERIFY(!secret(SorvaneAccountService::kTokenKey).has_value());
        QVERIFY(!SettingsStore::instance().contains(SorvaneAccountService::kUserKey));
    }

    void profileUpdate_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::newRow("saved") << 200 << ("{\"success\":true,\"user\":" + kUserRenamed + "}") << false << true << "";
        QTest::newRow("refused with text") << 409 << QByteArray("{\"error\":\"Юзернейм занят\"}") << false << false << "Юзернейм занят";
        QTest::newRow("refused without text") << 400 << QByteArray("{}") << false << false << "Ошибка при обновлении профиля";
        QTest::newRow("unreachable") << 0 << QByteArray() << true << false << "Сетевая ошибка: ";
    }
    void profileUpdate() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QVERIFY(!QCoro::waitFor(account().updateProfile("A", "alice", "")));  // no token: nothing sent
        QCOMPARE(server->requestCount(), 0);
        signIn();
        FakeResponse answer = FakeResponse::json(body, status);
        answer.closeConnection = drop;
        server->route("PUT", "/api/v1/auth/profile", answer);
        QCOMPARE(QCoro::waitFor(account().updateProfile(QStringLiteral("Alice B"), QStringLiteral("alice2"), QString())), ok);
        const RecordedRequest sent = server->requestsTo("/api/v1/auth/profile").first();
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok-123"));
        QCOMPARE(memberOrder(sent.body), (QStringList{"displayName", "username", "bio"}));
        QCOMPARE(QJsonDocument::fromJson(sent.body).object().value("bio"), QJsonValue(QString("")));
        if (error.endsWith(QLatin1Char(' '))) QVERIFY(account().errorText().startsWith(error));
        else QCOMPARE(account().errorText(), error);
        QCOMPARE(account().currentUser()->username, ok ? QStringLiteral("alice2") : QStringLiteral("alice"));
    }

    // The file goes up as the one part "avatar"; a failed upload keeps the avatar the server has.
    void avatarUpload_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::newRow("stored") << 200 << ("{\"success\":true,\"user\":" + kUserRenamed + "}") << false << true << "";
        QTest::newRow("refused with text") << 413 << QByteArray("{\"error\":\"Файл слишком большой\"}") << false << false
                                           << "Файл слишком большой";
        QTest::newRow("refused without text") << 500 << QByteArray("{}") << false << false << "Ошибка при загрузке аватара";
        QTest::newRow("connection dropped") << 0 << QByteArray() << true << false << "Ошибка загрузки аватара: ";
        // An answer past the limit of any answer is not kept, however well formed.
        QTest::newRow("answer too large") << 200
                                          << ("{\"success\":true,\"user\":" + kUserRenamed + "}" +
                                              QByteArray(int(httplimits::kApiAnswer), ' '))
                                          << false << false << "Ошибка загрузки аватара: ";
    }
    void avatarUpload() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        signIn();
        const QString file = home->file(QStringLiteral("my pic.png"));
        QByteArray bytes("\x89PNG\r\n\x1a\n");
        bytes += QByteArray(70000, 'x');
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        FakeResponse answer = FakeResponse::json(body, status);
        answer.closeConnection = drop;
        server->route("POST", "/api/v1/auth/avatar", answer);

        QCOMPARE(QCoro::waitFor(account().uploadAvatar(file)), ok);
        QVERIFY(!account().isLoading());
        const RecordedRequest sent = server->requestsTo("/api/v1/auth/avatar").first();
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok-123"));
        QVERIFY(sent.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QVERIFY(sent.body.contains("form-data; name=\"avatar\"; filename=\"my pic.png\""));
        QVERIFY(sent.body.contains("application/octet-stream"));
        QVERIFY(sent.body.contains(bytes));

        if (error.endsWith(QLatin1Char(' '))) QVERIFY2(account().errorText().startsWith(error), qPrintable(account().errorText()));
        else QCOMPARE(account().errorText(), error);
        const QString expected = ok ? QStringLiteral("/uploads/a2.png") : QStringLiteral("/uploads/a1.png");
        QCOMPARE(account().currentUser()->rawAvatarUrl, expected);
        const QJsonObject stored =
            QJsonDocument::fromJson(SettingsStore::instance().getString(SorvaneAccountService::kUserKey)->toUtf8()).object();
        QCOMPARE(stored.value("avatarUrl").toString(), expected);
    }

    void avatarUploadOfMissingFileFails() {
        signIn();
        QVERIFY(!QCoro::waitFor(account().uploadAvatar(home->file(QStringLiteral("gone.png")))));
        QVERIFY(account().errorText().startsWith(QStringLiteral("Ошибка загрузки аватара: ")));
        QCOMPARE(server->requestsTo("/api/v1/auth/avatar").size(), 0);
        QCOMPARE(account().currentUser()->rawAvatarUrl, QStringLiteral("/uploads/a1.png"));
    }

    // The server gets the snapshot without the service tokens; this computer keeps it whole.
    void backup_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("ok");
        QTest::newRow("201") << 201 << QByteArray("{}") << false << true;
        QTest::newRow("200") << 200 << QByteArray("{}") << false << true;
        QTest::newRow("200 empty") << 200 << QByteArray() << false << true;
        QTest::newRow("200 success") << 200 << QByteArray("{\"success\":true}") << false << true;
        // The status says stored, the body says not: not stored.
        QTest::newRow("200 not stored") << 200 << QByteArray("{\"success\":false}") << false << false;
        QTest::newRow("201 not stored") << 201 << QByteArray("{\"success\":false,\"error\":\"quota\"}") << false << false;
        QTest::newRow("500") << 500 << QByteArray("{}") << false << false;
        QTest::newRow("no network") << 0 << QByteArray() << true << false;
    }
    void backup() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, offline);
        QFETCH(bool, ok);
        const QJsonArray artists{QJsonObject{{"id", 7}, {"username", "Artist"}}};
        const QJsonArray tracks{QJsonObject{{"id", "sc:1"}, {"title", "Song"}}};
        auto run = [&] {
            return QCoro::waitFor(account().backupToCloud(QStringLiteral("theme-1"), artists, tracks, QStringLiteral("sc-tok"),
                                                          QStringLiteral("sp-refresh"), QStringLiteral("ym-tok")));
        };
        QVERIFY(!run());  // signed out: nothing sent, nothing kept
        QCOMPARE(server->requestCount(), 0);
        QVERIFY(!secret(SorvaneAccountService::kBackupKey).has_value());

        signIn();
        server->route("POST", "/api/v1/users/preferences", FakeResponse::json(body, status));
        if (offline) server.reset();
        QCOMPARE(run(), ok);

        const std::optional<QString> local = secret(SorvaneAccountService::kBackupKey);
        QVERIFY(local.has_value());
        QVERIFY(!SettingsStore::instance().contains(SorvaneAccountService::kBackupKey));
        const QByteArray localText = local->toUtf8();
        const QStringList order{"soundcloud_token", "yandex_token", "spotify_refresh_token", "active_theme_id",
                                "favorites", "favorite_artists", "updated_at"};
        QCOMPARE(memberOrder(localText), order);
        const QJsonObject snapshot = QJsonDocument::fromJson(localText).object();
        QCOMPARE(snapshot.value("yandex_token").toString(), QStringLiteral("ym-tok"));
        QCOMPARE(snapshot.value("favorites").toArray(), tracks);
        QVERIFY(QDateTime::fromString(snapshot.value("updated_at").toString(), Qt::ISODateWithMs).isValid());
        QVERIFY(!snapshot.value("updated_at").toString().endsWith(QLatin1Char('Z')));

        if (!offline) {
            const RecordedRequest sent = server->requestsTo("/api/v1/users/preferences").first();
            QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok-123"));
            QCOMPARE(memberOrder(sent.body), order);
            for (const char* token : {"sc-tok", "sp-refresh", "ym-tok"}) QVERIFY(!sent.body.contains(token));
            const QJsonObject remote = QJsonDocument::fromJson(sent.body).object();
            QVERIFY(remote.value("soundcloud_token").isNull());
            QCOMPARE(remote.value("active_theme_id").toString(), QStringLiteral("theme-1"));
            QCOMPARE(remote.value("favorite_artists").toArray(), artists);
        }
    }

    void restore() {
        QVERIFY(!QCoro::waitFor(account().restoreFromCloud()).has_value());  // signed out
        signIn();
        server->route("GET", "/api/v1/users/preferences",
                      FakeResponse::json("{\"success\":true,\"preferences\":{\"active_theme_id\":\"t9\"}}"));
        QCOMPARE(QCoro::waitFor(account().restoreFromCloud())->value("active_theme_id").toString(), QStringLiteral("t9"));
        server->route("GET", "/api/v1/users/preferences", FakeResponse::json("{\"active_theme_id\":\"t8\"}"));
        QCOMPARE(QCoro::waitFor(account().restoreFromCloud())->value("active_theme_id").toString(), QStringLiteral("t8"));

        // Nothing kept here yet and the server failing: none. After a backup: the local copy.
        server->route("GET", "/api/v1/users/preferences", FakeResponse::json("{}", 503));
        QVERIFY(!QCoro::waitFor(account().restoreFromCloud()).has_value());
        server->route("POST", "/api/v1/users/preferences", FakeResponse::json("{}", 201));
        QVERIFY(QCoro::waitFor(account().backupToCloud(QStringLiteral("t7"), {}, {}, std::nullopt, std::nullopt, std::nullopt)));
        server.reset();
        QCOMPARE(QCoro::waitFor(account().restoreFromCloud())->value("active_theme_id").toString(), QStringLiteral("t7"));

        // Signed out, the local copy is not handed out.
        QCoro::waitFor(account().logout());
        QVERIFY(!QCoro::waitFor(account().restoreFromCloud()).has_value());
    }

    // Credentials never travel over plain http to another machine.
    void credentialTransport_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://api.sorvane.app/api/v1/auth/login" << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/api/v1" << true;
        QTest::newRow("http localhost") << "http://localhost:8080/api/v1" << true;
        QTest::newRow("http LAN") << "http://192.168.1.20:8080/api/v1" << false;
        QTest::newRow("http foreign host with port") << "http://music.example.org:8080/api/v1" << false;
        QTest::newRow("ws") << "ws://127.0.0.1/x" << false;
    }
    void credentialTransport() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(SorvaneAccountService::mayCarryCredentials(QUrl(url)), allowed);
    }

    void noPasswordToALanHostOverHttp() {
        SettingsStore::instance().setString(QStringLiteral("sorvane_custom_host"), QStringLiteral("192.168.77.1:9"));
        restart();
        QVERIFY(SorvaneApiConfig::baseUrl().startsWith(QLatin1String("http://192.168.77.1:9")));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!QCoro::waitFor(account().login(QStringLiteral("alice"), QStringLiteral("secret"))));
        QVERIFY(timer.elapsed() < 2000);  // refused before any connection
        QVERIFY2(account().errorText().contains(QStringLiteral("plain http")), qPrintable(account().errorText()));
    }
};

QTEST_GUILESS_MAIN(AccountServiceTest)
#include "tst_account_service.moc"
