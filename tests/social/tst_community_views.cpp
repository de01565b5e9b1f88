// The community window in QML over the real social service and a loopback social API: the layout
// switch at 760, the request count on the rail and the bar, selection while a profile is shown, opening
// a chat for a user whose conversation the lists do not hold yet, and the chat's keys, sends and polls.
#include "quick_items.h"
#include "core/account/sorvane_account_service.h"
#include "core/localization/locale_service.h"
#include "core/platform/settings_store.h"
#include "core/server_api/sorvane_api_config.h"
#include "core/server_api/sorvane_http_overrides.h"
#include "core/social/chat_envelope.h"
#include "core/social/sorvane_social_service.h"
#include "loopback_http_server.h"
#include "temp_home.h"
#include "ui/theme/shell_language.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <functional>
#include <memory>

using namespace sorvane;
using sorvane::test::FakeResponse;
using sorvane::test::LoopbackHttpServer;
using sorvane::test::RecordedRequest;
using sorvane::test::TempHome;

namespace {


}  // namespace

// Each test gets its own home directory, loopback server and signed-in service from init, and then
// opens the page at the width it needs. Tests drive the page through its controller's invokable
// methods or real key and mouse events, and read the result from visible items and properties. The
// server's handlers work on the messages and failSends members, so a test can arrange a failure
// and inspect what was stored. Most checks wait with QTRY, because answers arrive through the
// event loop.
class CommunityViewsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    // Members are destroyed in reverse order, so the view goes before the server it talks to and
    // the server before the home directory. cleanup follows the same order.
    std::unique_ptr<LoopbackHttpServer> server;
    std::unique_ptr<QQuickView> view;
    // The server's side of conversation c9: a successful send appends here, and each poll returns
    // the whole array.
    QJsonArray messages;
    // How many of the next sends are answered with 503. The handler counts it down, so 1 fails a
    // single send and lets the next one through.
    int failSends = 0;

    // Valid only after openPage, which creates the view and its root object.
    QObject* page() const { return view->rootObject()->findChild<QObject*>(QStringLiteral("communityPage")); }
    QObject* controller() const { return page()->property("controller").value<QObject*>(); }
    // Null means that no such item is on screen, which the tests use to check absence. Views are
    // replaced on navigation, so items are looked up again rather than kept.
    QQuickItem* find(const QString& name) const { return sorvane::test::findVisibleItem(view->contentItem(), name); }
    // The view now filling the page. It has a controller of its own, distinct from the page's: for
    // an open chat, the one holding its messages and its error.
    QObject* content() const { return page()->property("content").value<QObject*>(); }

    void openPage(int width) {
        view = std::make_unique<QQuickView>();
        // The root item follows the window's size, so the width passed in is the one the 760
        // switch is measured against.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->resize(width, 700);
        QQmlComponent component(view->engine());
        // findChild searches below an object and does not return the object itself, so the page
        // sits inside a plain Item for page() to find it by name.
        component.setData("import QtQuick\nimport Sorvane\nItem { CommunityPage { objectName: 'communityPage' } }",
                          QUrl(QStringLiteral("qrc:/tests/Community.qml")));
        // Null when the QML does not compile or an import is missing; errorString then says why.
        QObject* root = component.create();
        QVERIFY2(root, qPrintable(component.errorString()));
        view->setContent(QUrl(), &component, root);
        view->show();
        // Key and mouse events need a window that is really exposed, so nothing goes on before
        // that.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QMetaObject::invokeMethod(page(), "show");
        QTRY_VERIFY(find(QStringLiteral("communityHeader")));
        // Waits for the two requests of the friends route. From here on a test starts from loaded
        // lists and not from the middle of the first refresh.
        QTRY_COMPARE(SorvaneSocialService::instance().requests().size(), 2);
    }
    void select(int section) { QMetaObject::invokeMethod(controller(), "select", Q_ARG(int, section)); }
    // invokeMethod returns false when no method has this name and signature, so a renamed
    // controller method fails here and not later as a missing view.
    void call(const char* method, const QVariantMap& record) {
        QVERIFY(QMetaObject::invokeMethod(controller(), method, Q_ARG(QVariantMap, record)));
    }
    // u5 appears in neither the friends, the requests nor the conversations that the server lists,
    // so opening a chat with this user has to ask for a conversation.
    static QVariantMap newUser() { return {{"id", "u5"}, {"displayName", QStringLiteral("Новый")}}; }

private Q_SLOTS:
    void initTestCase() { SorvaneHttpOverrides::install(); }
    // The order matters: the server listens before its host goes into the settings, the settings
    // are written before the API configuration is initialised from a fresh instance, and the
    // routes stand before the login that uses them.
    void init() {
        home = std::make_unique<TempHome>();
        server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(server->listen());
        // QtTest runs all slots on one object, so what a test left in the members has to be
        // cleared.
        messages = {};
        failSends = 0;
        SettingsStore::instance().setString(QStringLiteral("sorvane_routing_mode"), QStringLiteral("custom"));
        SettingsStore::instance().setString(QStringLiteral("sorvane_custom_host"), server->host());
        SorvaneSocialService::resetInstance();
        SorvaneAccountService::resetInstance();
        SorvaneApiConfig::resetInstance();
        TempHome::restart();
        // The tests compare Russian labels, so the language must not follow the machine's locale.
        ShellLanguage::instance().setOverride(QStringLiteral("ru"));
        QCoro::waitFor(SorvaneApiConfig::instance().init());
        // One body for both login and auth/me, so the two answers describe the same account. Its
        // id u1 is also the sender of the messages stored below.
        const QByteArray user = R"({"id":"u1","username":"alice","displayName":"Alice","createdAt":"2025-01-01T08:00:00Z"})";
        server->route("POST", "/api/v1/auth/login", FakeResponse::json(R"({"success":true,"token":"t","user":)" + user + "}"));
        server->route("GET", "/api/v1/auth/me", FakeResponse::json(R"({"success":true,"user":)" + user + "}"));
        server->route("PUT", "/api/v1/social/chat-key", FakeResponse::json(R"({"success":true})"));
        server->route("GET", "/api/v1/social/profile/*", FakeResponse::json(R"({"success":true,"profile":{"id":"u1"}})"));
        server->route("GET", "/api/v1/social/friends", FakeResponse::json(
            R"({"success":true,"friends":[{"id":"u2","username":"bob"}],
                "requests":[{"requestId":"r1","direction":"incoming","id":"u3","username":"ira"},
                            {"requestId":"r2","direction":"outgoing","id":"u4","username":"max"}]})"));
        // Only the conversation with u2 is listed. c9, which the next route hands out, stays
        // absent from the list after any refresh.
        server->route("GET", "/api/v1/social/conversations",
                      FakeResponse::json(R"({"success":true,"conversations":[{"id":"c2","user":{"id":"u2","displayName":"Bob"}}]})"));
        server->route("POST", "/api/v1/social/conversations", FakeResponse::json(R"({"success":true,"conversationId":"c9"})"));
        // The handler reads the array when the request arrives, so later sends are included. It
        // ignores any time limit in the request and returns everything, which leaves it to the
        // chat to drop repeats.
        server->route("GET", "/api/v1/social/conversations/c9/messages", [this](const RecordedRequest&) {
            return FakeResponse::json(QJsonDocument(QJsonObject{{"success", true}, {"messages", messages}}).toJson());
        });
        server->route("POST", "/api/v1/social/conversations/c9/messages", [this](const RecordedRequest& r) {
            // A failed send stores nothing, so the polls that follow cannot bring its text back as
            // a message.
            if (failSends > 0) {
                --failSends;
                return FakeResponse::json(R"({"error":"Сервер занят"})", 503);
            }
            // Ids count up from m1. The request body is stored as the payload unchanged, so a poll
            // returns exactly the envelope that was sent, under the signed-in user's id.
            const QJsonObject message{{"id", "m" + QString::number(messages.size() + 1)}, {"senderId", "u1"},
                                      {"createdAt", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                                      {"payload", QJsonDocument::fromJson(r.body).object()}};
            // The message is stored as well as returned, so the chat meets it twice: in the answer
            // to the send and in the next poll.
            messages.append(message);
            return FakeResponse::json(QJsonDocument(QJsonObject{{"success", true}, {"message", message}}).toJson());
        });
        QVERIFY(QCoro::waitFor(SorvaneAccountService::instance().login(QStringLiteral("alice"), QStringLiteral("pw"))));
    }
    void cleanup() {
        view.reset();
        QTest::qWait(300);  // requests of views already gone finish before their service does
        SorvaneSocialService::resetInstance();
        SorvaneAccountService::resetInstance();
        server.reset();
        home.reset();
    }

    // One row on each side of the limit: 760 itself still counts as wide.
    void layoutSwitchesAt760_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rail");
        QTest::newRow("760 is wide") << 760 << true;
        QTest::newRow("759 is narrow") << 759 << false;
    }
    void layoutSwitchesAt760() {
        QFETCH(int, width);
        QFETCH(bool, rail);
        openPage(width);
        // Exactly one of the two navigations is visible at either width.
        QCOMPARE(find(QStringLiteral("communityRail")) != nullptr, rail);
        QCOMPARE(find(QStringLiteral("communityBottomBar")) != nullptr, !rail);
        // Incoming and outgoing requests count together.
        if (rail) {
            // Requests r1 and r2 make the 2. The rail writes the count into the entry's label,
            // while the bar shows it as a separate badge holding just the number.
            QTRY_COMPARE(find(QStringLiteral("communityRailEntry1"))->property("label").toString(), QStringLiteral("Друзья · 2"));
        } else {
            QTRY_VERIFY(find(QStringLiteral("communityBarBadge")));
            QCOMPARE(find(QStringLiteral("communityBarBadge"))->property("text").toString(), QStringLiteral("2"));
        }
    }

    // A refresh that changes the request count only relabels the rail's entry: the entries under
    // the pointer stay (a rebuilt rail loses hover and a click in between lands on a moving entry).
    void railKeepsItsEntriesWhileTheCountChanges() {
        openPage(1000);
        QTRY_COMPARE(find(QStringLiteral("communityRailEntry1"))->property("label").toString(), QStringLiteral("Друзья · 2"));
        // A QPointer turns null when its item is destroyed. Were the entry rebuilt, the label
        // check below would compare an empty string and fail, instead of reading a dead item.
        const QPointer<QQuickItem> entry = find(QStringLiteral("communityRailEntry1"));
        const double y = entry->mapToScene(QPointF(0, 0)).y();
        // Registering the route again replaces the answer: r2 is gone, so the next refresh brings
        // the count from 2 to 1.
        server->route("GET", "/api/v1/social/friends", FakeResponse::json(
            R"({"success":true,"friends":[],"requests":[{"requestId":"r1","direction":"incoming","id":"u3","username":"ira"}]})"));
        QMetaObject::invokeMethod(controller(), "refresh");
        QTRY_COMPARE(entry ? entry->property("label").toString() : QString(), QStringLiteral("Друзья · 1"));
        // The same item at the same height: neither rebuilt nor moved by the new label.
        QCOMPARE(find(QStringLiteral("communityRailEntry1")), entry.data());
        QCOMPARE(entry->mapToScene(QPointF(0, 0)).y(), y);
    }

    void profileLeavesNoEntrySelected() {
        openPage(1000);
        select(3);
        QTRY_VERIFY(find(QStringLiteral("peopleSearchView")));
        call("showUserProfile", QVariantMap{{"id", "u2"}, {"username", "bob"}});
        QTRY_VERIFY(find(QStringLiteral("fullUserProfileView")));
        for (int i = 0; i < 4; ++i) {
            // Starts as true so that a call that does not go through fails the test instead of
            // passing for "not selected".
            bool selected = true;
            QMetaObject::invokeMethod(controller(), "isSelected", Q_RETURN_ARG(bool, selected), Q_ARG(int, i));
            QVERIFY(!selected);
        }
        // Back to the search: a fresh view with an empty field.
        select(3);
        QTRY_VERIFY(find(QStringLiteral("peopleSearchField")));
        QCOMPARE(find(QStringLiteral("peopleSearchField"))->property("text").toString(), QString());
        QVERIFY(!find(QStringLiteral("peopleSearchCard")));
    }

    // The user's conversation is not in the refreshed list: the chat opens on the id and the user.
    void chatWithANewConversationAndTheBarComesBack() {
        openPage(700);
        QVERIFY(find(QStringLiteral("communityBottomBar")));
        call("openChat", newUser());
        QTRY_VERIFY(find(QStringLiteral("chatView")));
        // c9 comes from the POST answer, and the title from the record handed to openChat, as the
        // lists know neither.
        QCOMPARE(controller()->property("openConversationId").toString(), QStringLiteral("c9"));
        QCOMPARE(find(QStringLiteral("chatTitle"))->property("text").toString(), QStringLiteral("Новый"));
        // In the narrow layout an open chat takes the bar's place; it must return with the list.
        QVERIFY(!find(QStringLiteral("communityBottomBar")));
        QTRY_VERIFY(find(QStringLiteral("chatEmpty")));
        // mouseClick expects window coordinates, so a point inside the button is mapped to the
        // scene first.
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          find(QStringLiteral("chatBack"))->mapToScene(QPointF(16, 16)).toPoint());
        QTRY_VERIFY(find(QStringLiteral("conversationsView")));
        QVERIFY(find(QStringLiteral("communityBottomBar")));
    }

    // Enter sends, Shift+Enter and a blank text do not; a failed send gives the text back, and the next
    // poll clears the error line; polls never show a message twice.
    void chatKeysSendsAndPolls() {
        openPage(1000);
        call("openChat", newUser());
        QTRY_VERIFY(find(QStringLiteral("chatInput")));
        QQuickItem* input = find(QStringLiteral("chatInput"));
        // Keys go to the window, which passes them to the item with active focus. Without this
        // wait the first key could be lost.
        input->forceActiveFocus();
        QTRY_VERIFY(input->hasActiveFocus());

        input->setProperty("text", QStringLiteral("   "));
        QTest::keyClick(view.get(), Qt::Key_Return);
        // That nothing is sent cannot be waited for as an event, so the test allows a fixed time
        // and then looks at the server's store.
        QTest::qWait(200);
        QCOMPARE(messages.size(), 0);
        QCOMPARE(input->property("text").toString(), QStringLiteral("   "));

        input->setProperty("text", QStringLiteral("первая"));
        QTest::keyClick(view.get(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::qWait(200);
        QCOMPARE(messages.size(), 0);
        QVERIFY(input->property("text").toString().contains(QLatin1Char('\n')));  // left to the field

        // Surrounding blanks are dropped on sending: the eight non-blank and blank characters
        // around "привет" reduce to the word itself.
        input->setProperty("text", QStringLiteral("  привет  "));
        QTest::keyClick(view.get(), Qt::Key_Return);
        // Three stages in turn: the server has the message, the field is emptied, and the chat
        // lists the message with its text decrypted.
        QTRY_COMPARE(messages.size(), 1);
        QTRY_COMPARE(input->property("text").toString(), QString());
        QObject* chat = content()->property("controller").value<QObject*>();
        QTRY_COMPARE(chat->property("messages").toList().size(), 1);
        QCOMPARE(chat->property("messages").toList().first().toMap().value("text").toString(), QStringLiteral("привет"));
        QVERIFY(chat->property("messages").toList().first().toMap().value("own").toBool());
        // What went out is the envelope alone.
        QVERIFY(!QJsonDocument(messages.first().toObject().value("payload").toObject()).toJson().contains("привет"));

        // Only the next send fails. The error text of the 503 body is what the chat shows.
        failSends = 1;
        input->setProperty("text", QStringLiteral("вторая"));
        QTest::keyClick(view.get(), Qt::Key_Return);
        QTRY_VERIFY(find(QStringLiteral("chatError")));
        QCOMPARE(chat->property("error").toString(), QStringLiteral("Сервер занят"));
        QTRY_COMPARE(input->property("text").toString(), QStringLiteral("вторая"));
        // The poll within 3 s succeeds and clears the line; the sent message is not repeated.
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("chatError")), 5000);
        // Still one message: the failed send was not stored, and the poll that cleared the error
        // line brought m1 again.
        QCOMPARE(chat->property("messages").toList().size(), 1);
        // Longer than the 3 s between polls, so at least one more answer containing m1 arrives
        // before the count is checked again.
        QTest::qWait(3300);
        QCOMPARE(chat->property("messages").toList().size(), 1);
        // Sends and polls share this path. The two sends account for two requests, so four or more
        // show that polling really went on.
        QVERIFY(server->requestsTo(QStringLiteral("/api/v1/social/conversations/c9/messages")).size() >= 4);
    }
};

// A full GUI application, since the tests show a window and send it input.
QTEST_MAIN(CommunityViewsTest)
#include "tst_community_views.moc"
