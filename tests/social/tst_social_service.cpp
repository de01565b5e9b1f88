// The social service against a loopback stand-in of the product's social API: the request frame,
// initialisation with the chat key, the lists and their refresh, friends, conversations, messages and
// the banner, with what is stored where.
#include "core/account/sorvane_account_service.h"
#include "core/platform/secret_store.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/server_api/sorvane_http_overrides.h"
#include "core/social/chat_envelope.h"
#include "core/social/sorvane_social_service.h"
#include "loopback_http_server.h"
#include "temp_home.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace sorvane;
using sorvane::test::FakeResponse;
using sorvane::test::LoopbackHttpServer;
using sorvane::test::RecordedRequest;
using sorvane::test::TempHome;

namespace {

// The id u1 ties the fixtures together: it stands in the profile path /profile/u1 and at the end
// of the key name sorvane_social_x25519_u1. Changing it here means changing the routes and key
// names below as well.
const QByteArray kUser = R"({"id":"u1","username":"alice","displayName":"Alice","createdAt":"2026-01-02T03:04:05Z"})";
// The list mixes a text id, a number id and an entry that is no object, so a reader has to skip
// "junk" and cope with both kinds of id. The tests expect two friends and one request from it.
const QByteArray kFriends =
    R"({"success":true,"friends":[{"id":"u2","username":"bob"},{"id":3,"username":"carol"},"junk"],
        "requests":[{"requestId":"r1","direction":"incoming","id":"u4"}]})";
// Each conversation names one of the friends above, c2 for "u2" and c3 for the number 3, so that
// removing a friend can be seen to remove the matching conversation.
const QByteArray kConversations =
    R"({"success":true,"conversations":[{"id":"c2","user":{"id":"u2"}},{"id":"c3","user":{"id":3}}]})";

// Asks for the instance on every call instead of keeping a reference, because restart() and
// cleanup() drop the object in between.
SorvaneSocialService& service() { return SorvaneSocialService::instance(); }

// A body that is not a JSON object gives an empty QJsonObject here, so a wrong request shows up as
// a failed comparison.
QJsonObject body(const RecordedRequest& r) { return QJsonDocument::fromJson(r.body).object(); }

}  // namespace

// Each test gets its own home folder and its own loopback server. The usual order is signIn(),
// then the routes, then a call on the service. A route set later for the same method and path
// takes the place of the earlier one, which is how single tests replace one answer of
// routeSocial().
class SocialServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    std::unique_ptr<LoopbackHttpServer> server;

    // Acts as a new start of the program inside one process: the three singletons are dropped and
    // the configuration and the account are loaded again. The server keeps running with its routes
    // and its recorded requests. The social service gets no init here; a test calls initialize()
    // itself.
    void restart() {
        SorvaneSocialService::resetInstance();
        SorvaneAccountService::resetInstance();
        SorvaneApiConfig::resetInstance();
        TempHome::restart();
        QCoro::waitFor(SorvaneApiConfig::instance().init());
        QCoro::waitFor(SorvaneAccountService::instance().init());
    }

    // Logs in through the account service, whose token tok-9 is the one the later requests must
    // carry as "Bearer tok-9". The user object is spliced into both answers, so login and /auth/me
    // describe the same account.
    void signIn() {
        server->route("POST", "/api/v1/auth/login",
                      FakeResponse::json(R"({"success":true,"token":"tok-9","user":)" + kUser + "}"));
        server->route("GET", "/api/v1/auth/me", FakeResponse::json(R"({"success":true,"user":)" + kUser + "}"));
        QVERIFY(QCoro::waitFor(SorvaneAccountService::instance().login(QStringLiteral("alice"), QStringLiteral("pw"))));
    }

    // Gives a good answer to each request that initialize() makes: key registration, own profile,
    // friends and conversations.
    void routeSocial() {
        server->route("PUT", "/api/v1/social/chat-key", FakeResponse::json(R"({"success":true})"));
        server->route("GET", "/api/v1/social/profile/u1",
                      FakeResponse::json(R"({"success":true,"profile":{"id":"u1","bannerUrl":"/b.png"}})"));
        server->route("GET", "/api/v1/social/friends", FakeResponse::json(kFriends));
        server->route("GET", "/api/v1/social/conversations", FakeResponse::json(kConversations));
    }

private Q_SLOTS:
    void initTestCase() { SorvaneHttpOverrides::install(); }
    void init() {
        // The home folder comes first because the settings are written after it exists, and the
        // server has to listen before host() can be stored as the custom host. restart() comes
        // last, since it runs the configuration's init() with these two settings in place.
        home = std::make_unique<TempHome>();
        server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(server->listen());
        SettingsStore::instance().setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
        SettingsStore::instance().setString(QStringLiteral("sorvane_custom_host"), server->host());
        restart();
    }
    void cleanup() {
        // Services go before the server and the folder they work with, the reverse of init().
        SorvaneSocialService::resetInstance();
        SorvaneAccountService::resetInstance();
        SorvaneApiConfig::resetInstance();
        server.reset();
        home.reset();
    }

    // Being signed out is not an error: both calls finish quietly, no request leaves, and the
    // periodic refresh stays off.
    void withoutTokenNothingIsSent() {
        QCoro::waitFor(service().initialize());
        QCoro::waitFor(service().refresh());
        QCOMPARE(server->requestCount(), 0);
        QVERIFY(!service().error());
        QVERIFY(!service().refreshRunning());
    }

    void initializeRegistersKeyAndLoads() {
        signIn();
        routeSocial();
        // Drops the login requests, so that what is recorded from here on comes from the two
        // initialize() calls.
        server->clearRequests();
        QSignalSpy changed(&service(), &SorvaneSocialService::changed);
        // Two callers at once share one run.
        auto first = service().initialize();
        // QCoro tasks start running when they are called, so the first run is already under way
        // when this one begins. A second independent run would register the key twice and break
        // the count of 1 below.
        auto second = service().initialize();
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QCOMPARE(server->requestsTo("/api/v1/social/chat-key").size(), 1);
        const RecordedRequest put = server->requestsTo("/api/v1/social/chat-key").first();
        QCOMPARE(put.method, QByteArray("PUT"));
        QCOMPARE(put.header("Authorization"), QByteArray("Bearer tok-9"));
        QCOMPARE(put.header("Accept"), QByteArray("application/json"));
        QCOMPARE(put.header("Content-Type"), QByteArray("application/json"));
        const QString publicKey = body(put).value("publicKey").toString();
        // An X25519 public key has 32 bytes, or 256 bits. Base64url carries 6 bits per character,
        // and 256 / 6 rounded up is 43 when no padding is added.
        QCOMPARE(publicKey.size(), 43);

        QCOMPARE(service().friends().size(), 2);  // the non-object entry is skipped
        QCOMPARE(service().requests().size(), 1);
        QCOMPARE(service().conversations().size(), 2);
        QCOMPARE(service().myProfile()->value("bannerUrl").toString(), QStringLiteral("/b.png"));
        // Neither the profile answer nor the settings name a theme in this test, so this is the
        // default.
        QCOMPARE(service().profileThemeId(), QStringLiteral("preset_midnight_rain"));
        QVERIFY(service().refreshRunning());
        QVERIFY(!service().error());
        // A lower bound: at least two notifications must come, while the exact number is left
        // open.
        QVERIFY(changed.size() >= 2);

        // The pair is kept in the secret store, not the settings, and the same key is registered again.
        const auto stored = QCoro::waitFor(SecretStore::instance().read(QStringLiteral("sorvane_social_x25519_u1")));
        QVERIFY(stored);
        // The same name is looked up in both stores, to show that the private half does not also
        // end up in the plain settings.
        QVERIFY(!SettingsStore::instance().contains(QStringLiteral("sorvane_social_x25519_u1")));
        const auto pair = social::readIdentityKeyPair(*stored);
        QVERIFY(pair);
        QCOMPARE(social::base64Url(pair->publicKey), publicKey);
        // A fresh service instance has to find the stored pair again. A newly generated one would
        // send a different public key, and the comparison after the second initialize() would
        // fail.
        restart();
        QCoro::waitFor(service().initialize());
        QCOMPARE(body(server->requestsTo("/api/v1/social/chat-key").last()).value("publicKey").toString(), publicKey);
    }

    // A pair that lies as plain JSON in the settings has to be taken over and its public half
    // registered, instead of a new pair being made.
    void storedKeyInTheClearIsRead() {
        signIn();
        routeSocial();
        const auto pair = social::generateIdentityKeyPair();
        // Stored before initialize(), because that is the call that looks for a pair under this
        // name.
        SettingsStore::instance().setString(QStringLiteral("sorvane_social_x25519_u1"), social::identityKeyPairJson(*pair));
        QCoro::waitFor(service().initialize());
        QCOMPARE(body(server->requestsTo("/api/v1/social/chat-key").last()).value("publicKey").toString(),
                 social::base64Url(pair->publicKey));
    }

    // Network failures are tried four times along the user's own route; a refusal ends at once.
    void chatKeyRetries_data() {
        QTest::addColumn<bool>("networkDown");
        QTest::addColumn<int>("tries");
        QTest::addColumn<QString>("error");
        // The error column is empty because the wording of a timeout is not fixed here; for this
        // row the test checks just the common prefix.
        QTest::newRow("no answer in time") << true << 4 << "";
        QTest::newRow("server refuses") << false << 1 << "Ключ отклонён";
    }
    void chatKeyRetries() {
        QFETCH(bool, networkDown);
        QFETCH(int, tries);
        QFETCH(QString, error);
        signIn();
        routeSocial();
        FakeResponse answer = FakeResponse::json(R"({"error":"Ключ отклонён"})", 403);
        if (networkDown) {
            // No answer in time: exactly one request per try (a dropped connection is re-sent by the
            // transport itself).
            answer = FakeResponse();
            answer.stall = true;
            // Shortens the wait for an answer, so that four stalled tries cost about 4 x 150 = 600
            // ms.
            service().setRequestTimeoutForTesting(150);
        }
        // Replaces the good answer set by routeSocial(), so it has to come after that call.
        server->route("PUT", "/api/v1/social/chat-key", answer);
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(service().initialize());
        QCOMPARE(server->requestsTo("/api/v1/social/chat-key").size(), tries);
        // The two pauses named in the message add up to 1500 ms. The bound of 1400 leaves some
        // slack for timers, and the stalled tries themselves add to the measured time.
        if (networkDown) QVERIFY2(clock.elapsed() >= 1400, "0.5 s and 1 s between the tries");
        const QString prefix = QStringLiteral("Не удалось подключить зашифрованные сообщения: ");
        QVERIFY2(service().errorText().startsWith(prefix), qPrintable(service().errorText()));
        if (!error.isEmpty()) QCOMPARE(service().errorText(), prefix + error);
        // The rest of the start went on.
        QCOMPARE(service().friends().size(), 2);
        QVERIFY(service().refreshRunning());
    }

    // A profile that cannot be loaded ends the start, unlike a failed key registration, which is
    // reported while the start goes on. The lists are requested after the profile, so no request
    // for friends may have been made, and the periodic refresh is not started.
    void failedProfileStopsBeforeRefresh() {
        signIn();
        routeSocial();
        server->route("GET", "/api/v1/social/profile/u1", FakeResponse::json(R"({"success":false,"error":"Профиль скрыт"})"));
        QCoro::waitFor(service().initialize());
        QCOMPARE(service().errorText(), QStringLiteral("Профиль скрыт"));
        QVERIFY(server->requestsTo("/api/v1/social/friends").isEmpty());
        QVERIFY(!service().refreshRunning());
    }

    // One row per way a request can fail; the text is what the views show.
    void failureTexts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("200 without success") << 200 << QByteArray(R"({"success":false,"error":"Нельзя"})") << "Нельзя";
        QTest::newRow("500 without text") << 500 << QByteArray(R"({"success":false})") << "Ошибка Sorvane Social (500)";
        QTest::newRow("404 with text") << 404 << QByteArray(R"({"error":"Нет такого"})") << "Нет такого";
        // The body claims success, but the status decides: 400 without an error text gives the
        // general message with (400).
        QTest::newRow("success but 400") << 400 << QByteArray(R"({"success":true})") << "Ошибка Sorvane Social (400)";
    }
    void failureTexts() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        signIn();
        // The user search stands for the other requests here. Failures come back inside the
        // result, so the test reads ok() and error and needs no exception handling.
        server->route("GET", "/api/v1/social/users", FakeResponse::json(reply, status));
        const auto result = QCoro::waitFor(service().searchUsers(QStringLiteral("bo")));
        QVERIFY(!result.ok());
        QCOMPARE(result.error, error);
    }

    // Covers two failures without a usable JSON answer: a page of HTML with a good status, and a
    // connection closed without a reply. For the second one the result must still carry some text
    // that a view can show.
    void notJsonAndDroppedConnectionFail() {
        signIn();
        server->route("GET", "/api/v1/social/users", FakeResponse::text("<html>"));
        QVERIFY(!QCoro::waitFor(service().searchUsers(QStringLiteral("bo"))).ok());
        FakeResponse dropped;
        dropped.closeConnection = true;
        server->route("GET", "/api/v1/social/users", dropped);
        const auto result = QCoro::waitFor(service().searchUsers(QStringLiteral("bo")));
        QVERIFY(!result.ok());
        QVERIFY(!result.error.isEmpty());
    }

    // A missing or wrongly typed "users" field is a successful search with no hits, not an error.
    // In the mixed row 5 and null are dropped from four entries, which leaves two.
    void searchReadsOnlyObjects_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("count");
        QTest::newRow("missing") << QByteArray(R"({"success":true})") << 0;
        QTest::newRow("not a list") << QByteArray(R"({"success":true,"users":{"id":"u2"}})") << 0;
        QTest::newRow("mixed") << QByteArray(R"({"success":true,"users":[{"id":"u2"},5,null,{"id":"u3"}]})") << 2;
    }
    void searchReadsOnlyObjects() {
        QFETCH(QByteArray, reply);
        QFETCH(int, count);
        signIn();
        server->route("GET", "/api/v1/social/users", FakeResponse::json(reply));
        // The search text holds characters that have a meaning in a URL. Sent as they are, "&c=d"
        // would become a parameter of its own and "#e" a fragment, so the server has to decode q
        // back to the whole text.
        const auto result = QCoro::waitFor(service().searchUsers(QStringLiteral("a b&c=d#e")));
        QVERIFY(result.ok());
        QCOMPARE(result.value->size(), count);
        QCOMPARE(server->requestsTo("/api/v1/social/users").last().query.queryItemValue("q", QUrl::FullyDecoded),
                 QStringLiteral("a b&c=d#e"));
    }

    // Ids from outside stay one path segment.
    void idsAreEncodedInPaths() {
        signIn();
        // Answers any path without a route of its own. The three calls below thus succeed whatever
        // target they produce, and the test can judge the targets themselves.
        server->setFallback([](const RecordedRequest&) { return FakeResponse::json(R"({"success":true,"messages":[]})"); });
        QCoro::waitFor(service().profile(QStringLiteral("../auth/me?x=1")));
        QCoro::waitFor(service().fetchMessages(QStringLiteral("c/1#2")));
        QCoro::waitFor(service().removeFriend(QStringLiteral("a b")));
        QStringList targets;
        // The target is compared in its encoded form, because decoding would hide the difference
        // between a slash inside an id and one that separates segments.
        for (const RecordedRequest& r : server->requests()) targets << QString::fromLatin1(r.target);
        QVERIFY2(targets.contains(QStringLiteral("/api/v1/social/profile/..%2Fauth%2Fme%3Fx%3D1")), qPrintable(targets.join(' ')));
        // In "c/1#2" the slash becomes %2F and the hash %23, so the digit 2 directly follows as
        // %232.
        QVERIFY2(targets.contains(QStringLiteral("/api/v1/social/conversations/c%2F1%232/messages")), qPrintable(targets.join(' ')));
        QVERIFY2(targets.contains(QStringLiteral("/api/v1/social/friends/a%20b")), qPrintable(targets.join(' ')));
    }

    // The flag decides whether a failure is shown. With true, a failed refresh sends no signal,
    // sets no error and leaves the lists alone. With false, the error text is set, but the lists
    // loaded earlier still stay.
    void silentRefreshFailureChangesNothing() {
        signIn();
        routeSocial();
        QCoro::waitFor(service().initialize());
        // Friends still load well and just the conversations fail, so this is a refresh that
        // breaks halfway.
        server->route("GET", "/api/v1/social/conversations", FakeResponse::json(R"({"error":"Сбой"})", 502));
        QSignalSpy changed(&service(), &SorvaneSocialService::changed);
        QCoro::waitFor(service().refresh(true));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(service().friends().size(), 2);
        QVERIFY(!service().error());
        QCoro::waitFor(service().refresh(false));
        QCOMPARE(service().errorText(), QStringLiteral("Сбой"));
        QCOMPARE(service().conversations().size(), 2);
    }

    void friendActionsRefresh() {
        signIn();
        routeSocial();
        server->route("POST", "/api/v1/social/friends/requests", FakeResponse::json(R"({"success":true})"));
        server->route("POST", "/api/v1/social/friends/requests/r1", FakeResponse::json(R"({"success":true})"));
        server->route("POST", "/api/v1/social/conversations",
                      FakeResponse::json(R"({"success":true,"conversationId":"c9"})"));
        // addFriend() sends the typed text as "query" and leaves it to the server to find the
        // user.
        QVERIFY(QCoro::waitFor(service().addFriend(QStringLiteral("bob"))).ok());
        QCOMPARE(body(server->requestsTo("/api/v1/social/friends/requests").last()), (QJsonObject{{"query", "bob"}}));
        QVERIFY(QCoro::waitFor(service().respondToRequest(QStringLiteral("r1"), false)).ok());
        QCOMPARE(body(server->requestsTo("/api/v1/social/friends/requests/r1").last()), (QJsonObject{{"accept", false}}));
        const auto opened = QCoro::waitFor(service().openConversation(QStringLiteral("u2")));
        QCOMPARE(opened.value, QStringLiteral("c9"));
        // Opening a conversation and refreshing the list use the same path, so the POST has to be
        // picked out from the GET requests.
        QList<RecordedRequest> posts;
        for (const RecordedRequest& r : server->requestsTo("/api/v1/social/conversations"))
            if (r.method == "POST") posts << r;
        QCOMPARE(posts.size(), 1);
        QCOMPARE(body(posts.first()), (QJsonObject{{"userId", "u2"}}));
        // initialize() is not called in this test, so the three list requests come from the three
        // actions alone.
        QCOMPARE(server->requestsTo("/api/v1/social/friends").size(), 3);  // one refresh after each
    }

    // A number id of the server and the text id the views hand in name the same friend.
    void removeFriendDropsFriendAndConversation() {
        signIn();
        routeSocial();
        QCoro::waitFor(service().refresh());
        // The star lets one route answer a DELETE for any friend id.
        server->route("DELETE", "/api/v1/social/friends/*", FakeResponse::json(R"({"success":true})"));
        server->clearRequests();
        // The text "3" has to match carol's number id 3 and the user id in conversation c3. Bob
        // and c2 remain.
        QVERIFY(QCoro::waitFor(service().removeFriend(QStringLiteral("3"))).ok());
        QCOMPARE(service().friends().size(), 1);
        QCOMPARE(service().friends().first().value("id").toString(), QStringLiteral("u2"));
        QCOMPARE(service().conversations().size(), 1);
        // The lists are changed in place after the server agrees; there is no new request for
        // them. The DELETE does not count here because its path ends in the friend's id.
        QCOMPARE(server->requestsTo("/api/v1/social/friends").size(), 0);
    }

    // The next account signed in on this computer never sees the previous one's friends and chats.
    void signingOutDropsTheLists() {
        signIn();
        routeSocial();
        QCoro::waitFor(service().initialize());
        QCOMPARE(service().friends().size(), 2);
        server->route("POST", "/api/v1/auth/logout", FakeResponse::json(R"({"success":true})"));
        // The logout goes through the account service and nothing is called on the social service.
        // It has to notice the change itself and have its data cleared by the time this wait ends.
        QCoro::waitFor(SorvaneAccountService::instance().logout());
        QVERIFY(service().friends().isEmpty());
        QVERIFY(service().requests().isEmpty());
        QVERIFY(service().conversations().isEmpty());
        QVERIFY(!service().myProfile());
    }

    void fetchMessagesSendsUtc() {
        signIn();
        server->route("GET", "/api/v1/social/conversations/c1/messages",
                      FakeResponse::json(R"({"success":true,"messages":[{"id":"m1"},7]})"));
        // Noon at an offset of 2 x 3600 seconds is 10:00 in UTC. The milliseconds must survive
        // too, so 12:00:05.250 is sent as 10:00:05.250Z.
        const QDateTime local(QDate(2026, 3, 1), QTime(12, 0, 5, 250), QTimeZone(2 * 3600));
        const auto result = QCoro::waitFor(service().fetchMessages(QStringLiteral("c1"), local));
        QCOMPARE(result.value->size(), 1);
        QCOMPARE(server->requests().last().query.queryItemValue("after", QUrl::FullyDecoded),
                 QStringLiteral("2026-03-01T10:00:05.250Z"));
        // Without a time the parameter is left out altogether instead of being sent empty.
        QCoro::waitFor(service().fetchMessages(QStringLiteral("c1")));
        QVERIFY(!server->requests().last().query.hasQueryItem("after"));
    }

    // What goes to the server is the envelope alone; a peer derives the key from the id and reads it.
    void sentMessagesAreEnvelopes() {
        signIn();
        // The server puts the received body back as the payload of the new message. The returned
        // message can therefore be decrypted and compared with what was sent.
        server->route("POST", "/api/v1/social/conversations/c1/messages", [](const RecordedRequest& r) {
            return FakeResponse::json(R"({"success":true,"message":{"id":"m5","payload":)" + r.body + "}}");
        });
        const auto sent = QCoro::waitFor(service().sendText(QStringLiteral("c1"), QStringLiteral("hello")));
        QVERIFY(sent.ok());
        const QJsonObject envelope = body(server->requests().last());
        // QJsonObject returns its keys sorted, so this compares the complete set of fields: a
        // "text" or "type" left next to the ciphertext would fail here.
        QCOMPARE(envelope.keys(), (QStringList{"ciphertext", "mac", "nonce", "v"}));
        const QJsonObject peer =
            social::readPayload(envelope, [] { return social::deriveConversationKey(QStringLiteral("c1")); });
        QCOMPARE(peer, (QJsonObject{{"type", "text"}, {"text", "hello"}}));
        QCOMPARE(service().decryptMessage(QStringLiteral("c1"), sent.value->value("payload").toObject()), peer);
        // The key depends on the conversation id, so the envelope of c1 cannot be opened as c2.
        // The reader then gets a general placeholder text instead of an error.
        QCOMPARE(service().decryptMessage(QStringLiteral("c2"), envelope).value("text").toString(), QStringLiteral("Сообщение"));

        // The argument passed as nullopt leaves no trace in the payload: the decrypted invite has
        // exactly the type, the room code and the room name.
        QVERIFY(QCoro::waitFor(service().sendJamInvite(QStringLiteral("c1"), std::nullopt, QStringLiteral("ROOM"),
                                                      QStringLiteral("Комната ROOM")))
                    .ok());
        const QJsonObject invite = service().decryptMessage(QStringLiteral("c1"), body(server->requests().last()));
        QCOMPARE(invite, (QJsonObject{{"type", "jamInvite"}, {"roomCode", "ROOM"}, {"roomName", "Комната ROOM"}}));
        // Both the code and the room name contain ROOM, so one search covers the two of them.
        QVERIFY(!server->requests().last().body.contains("ROOM"));
    }

    void profileThemeSurvivesRestart() {
        service().setProfileTheme(QStringLiteral("preset_cyber_matrix"));
        // Writes the settings to disk before restart(), and the theme is chosen before anybody has
        // signed in. The value differs from the default preset, so the check at the end cannot
        // pass by falling back.
        QVERIFY(SettingsStore::instance().flush());
        signIn();
        restart();
        routeSocial();
        QCoro::waitFor(service().initialize());
        QCOMPARE(service().profileThemeId(), QStringLiteral("preset_cyber_matrix"));
    }

    // The result column has two meanings: the new banner address when ok is true, the error text
    // otherwise.
    void bannerUpload_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("ok");
        QTest::newRow("stored") << 200 << QByteArray(R"({"success":true,"bannerUrl":"/banners/b1.png"})") << "/banners/b1.png" << true;
        // Although the body says success:true, a 201 is turned down here. It brings no error text,
        // so the fixed upload message is used.
        QTest::newRow("201 is no success") << 201 << QByteArray(R"({"success":true})") << "Не удалось загрузить баннер" << false;
        QTest::newRow("refused with text") << 413 << QByteArray(R"({"error":"Слишком большой файл"})") << "Слишком большой файл" << false;
    }
    void bannerUpload() {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, result);
        QFETCH(bool, ok);
        signIn();
        routeSocial();
        server->route("POST", "/api/v1/auth/banner", FakeResponse::json(reply, status));
        const QString path = home->file(QStringLiteral("banner.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PNGDATA");
        // Closing writes out the buffered bytes, so the service finds the whole file when it opens
        // the path.
        file.close();
        const auto answer = QCoro::waitFor(service().uploadBanner(path));
        QCOMPARE(answer.ok(), ok);
        QCOMPARE(ok ? *answer.value : answer.error, result);
        const RecordedRequest upload = server->requestsTo("/api/v1/auth/banner").last();
        QCOMPARE(upload.header("Authorization"), QByteArray("Bearer tok-9"));
        // The upload is a multipart form, so the field name and the raw file bytes can both be
        // looked for in the body.
        QVERIFY(upload.body.contains("name=\"banner\""));
        QVERIFY(upload.body.contains("PNGDATA"));
        // A stored banner makes the service load the own profile once more. After a refusal
        // nothing has changed, so there is no such request.
        QCOMPARE(server->requestsTo("/api/v1/social/profile/u1").size(), ok ? 1 : 0);
    }
};

// Runs the tests with a QCoreApplication, which gives timers and network an event loop without
// needing a display. The moc include below is required because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(SocialServiceTest)
#include "tst_social_service.moc"
