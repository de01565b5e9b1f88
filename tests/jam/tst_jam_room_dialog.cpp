// The listening-rooms views in QML over a real room service and the loopback room server: the lobby's
// create and join by code (password refused, then right), a protected public room's prompt, the host's
// kick behind its confirmation, leaving; and the player bar's status (pill and waiting banner) as a table.
#include "quick_items.h"
#include "core/jam/jam_service.h"
#include "core/service_tree/service_tree.h"
#include "jam_room_server.h"
#include "ui/dialogs/jam/jam_room_dialog.h"
#include "ui/theme/shell_language.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <memory>

using namespace sorvane;
using namespace sorvane::test;

namespace {


// The token has to match one that init() registers with the server. The one name fills both the
// display name and the username, so a test that sees "@bob" does not tell which of the two was
// shown.
JamAccount account(const QString& token, const QString& id, const QString& name) {
    JamAccount a;
    a.token = token;
    a.hasUser = true;
    a.userId = id;
    a.displayName = name;
    a.username = name;
    return a;
}

// Builds a room for the status table without a server. The code is fixed, which lets the rows
// spell out "K3M9QZ", and a missing stalledBy means that no single member is named as holding the
// room up.
JamRoomState room(const QString& playbackState, std::optional<QString> stalledBy, QStringList buffering,
                  bool guestControl, int members) {
    JamRoomState state;
    state.code = QStringLiteral("K3M9QZ");
    state.playbackState = playbackState;
    state.stalledBy = std::move(stalledBy);
    state.bufferingUsernames = std::move(buffering);
    state.allowGuestControl = guestControl;
    // The rows depend on the number of members alone, so each gets just a distinct id: members = 3
    // gives "0", "1" and "2", shown as "3 listeners".
    for (int i = 0; i < members; ++i) {
        JamParticipant member;
        member.userId = QString::number(i);
        state.members.append(member);
    }
    return state;
}

}  // namespace

// The room tests run two services against one server: m_jam sits behind the dialog and is driven
// by clicks, while m_other is called directly to play the other person in the room. Checks are
// made at both ends, on what the views show and on the frames the server counted. The status and
// room name tests at the end call static functions and open no window.
class TestJamRoomDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<JamRoomServer> m_server;
    std::unique_ptr<ServiceTree> m_tree;
    std::unique_ptr<JamService> m_jam;    // the dialog's
    std::unique_ptr<JamService> m_other;  // a second member
    std::unique_ptr<QQuickView> m_view;

    // The address is read here, once, and captured by value, so the server must already be
    // listening when a service is made. The account is copied into its callback too, which lets
    // callers pass a temporary.
    std::unique_ptr<JamService> makeService(const JamAccount& who) {
        JamServiceOptions options = JamServiceOptions::standard();
        const QUrl url = m_server->url();
        options.serverUrl = [url] { return url; };
        options.account = [who] { return who; };
        return std::make_unique<JamService>(options);
    }
    // A null result is what the tests use to assert that something is not on screen, so look an
    // item up again after each change instead of keeping the pointer.
    QQuickItem* find(const QString& name) const { return sorvane::test::findVisibleItem(m_view->contentItem(), name); }
    // Found by object name beneath the root and not through find(), because tests still read the
    // dialog's "visible" property after it has closed.
    QObject* dialog() const { return m_view->rootObject()->findChild<QObject*>(QStringLiteral("jamRoomDialog")); }
    // Tests write text such as the room name or code straight to this object's properties and keep
    // real mouse clicks for the buttons. The property names are strings, so renaming one breaks
    // the tests at run time, not at compile time.
    QObject* controller() const { return dialog()->property("controller").value<QObject*>(); }
    // Sends a real mouse press and release to the window at the item's centre, so whatever lies
    // there in the scene gets it. True means that the item was found and the click was sent;
    // callers wait for the visible result themselves.
    bool click(const QString& name) {
        QTest::qWait(150);  // the layout settles before the pointer aims
        QQuickItem* item = find(name);
        if (!item) return false;
        // Width and height are in the item's own coordinates, so the point is mapped to the scene
        // first: an item of 80 by 40 placed at (100, 200) is clicked at (140, 220).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre.toPoint());
        return true;
    }
    // Builds a new view and returns once the lobby is showing and the server has had the request
    // for public rooms. A room that should be in that first list must therefore exist before this
    // call.
    void openDialog() {
        m_view = std::make_unique<QQuickView>();
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        // Lets the engine resolve "import Sorvane" from the QML modules compiled into the
        // resources.
        m_view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_view->resize(900, 760);
        QQmlComponent component(m_view->engine());
        // The plain Item is the root that the view stretches to its own size, and dialog() then
        // finds the dialog among its children. The URL only names the inline source, as the base
        // for relative paths and in error messages.
        component.setData("import QtQuick\nimport Sorvane\nItem { JamRoomDialog {} }", QUrl(QStringLiteral("qrc:/tests/Jam.qml")));
        QObject* root = component.create();
        QVERIFY2(root, qPrintable(component.errorString()));
        m_view->setContent(QUrl(), &component, root);
        m_view->show();
        // Clicks are sent to the window, so it has to be exposed before a test aims at anything in
        // it.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QMetaObject::invokeMethod(dialog(), "show");
        QTRY_VERIFY(find(QStringLiteral("jamLobby")));
        // Opening asks for the public rooms, which connects.
        QTRY_VERIFY(m_server->countOf(QStringLiteral("GET_PUBLIC_ROOMS")) >= 1);
    }
    // Tab 1 holds the create form and tab 2 the join form; the public rooms show without choosing
    // a tab. Callers then wait for a button of the new tab before they use it.
    void selectTab(int tab) { QVERIFY(click(QStringLiteral("jamTab%1").arg(tab))); }

private Q_SLOTS:
    // Runs before each test, and before each row of a table test, so no room, frame count or
    // language choice carries over. The order matters: accounts, then listening, then the
    // services, which read the server's address as they are made.
    void init() {
        ShellLanguage::instance().setOverride(QStringLiteral("en"));
        m_server = std::make_unique<JamRoomServer>();
        m_server->addAccount(QStringLiteral("t-ann"), QStringLiteral("u-ann"), QStringLiteral("ann"));
        m_server->addAccount(QStringLiteral("t-bob"), QStringLiteral("u-bob"), QStringLiteral("bob"));
        QVERIFY(m_server->listen());
        m_tree = std::make_unique<ServiceTree>();
        ServiceTree::setCurrent(m_tree.get());
        m_jam = makeService(account(QStringLiteral("t-ann"), QStringLiteral("u-ann"), QStringLiteral("ann")));
        m_other = makeService(account(QStringLiteral("t-bob"), QStringLiteral("u-bob"), QStringLiteral("bob")));
        // The tree gets a plain pointer and m_jam keeps the ownership. m_other stays out of the
        // tree, so the dialog works with ann's service and not with bob's.
        m_tree->set<JamService>(m_jam.get());
    }
    // Takes things down from the user inwards: the view goes before the service its dialog uses,
    // the current tree is cleared before the tree is destroyed, and the server outlives both of
    // its clients.
    void cleanup() {
        m_view.reset();
        QTest::qWait(700);  // a public-room request's short wait ends before its service goes
        ServiceTree::setCurrent(nullptr);
        m_jam.reset();
        m_other.reset();
        m_tree.reset();
        m_server.reset();
    }

    void createsRoomAndLeaves() {
        openDialog();
        // This is what defaultRoomName() gives for an empty name. The account handed to the
        // service is called ann, yet "ann's Room" is not what the field starts with.
        QCOMPARE(controller()->property("roomName").toString(), QStringLiteral("Sorvane Jam"));
        selectTab(1);
        QTRY_VERIFY(find(QStringLiteral("jamCreateButton")));
        // The spaces around the name, and those around the password below, are there to show that
        // both are trimmed before sending: "  Friday  " reaches the server as "Friday".
        controller()->setProperty("roomName", QStringLiteral("  Friday  "));
        QVERIFY(click(QStringLiteral("jamVisibilityPrivate")));
        QVERIFY(click(QStringLiteral("jamPasswordSwitch")));
        // The password field appears once its switch is on, so waiting for it proves that the
        // click took effect.
        QTRY_VERIFY(find(QStringLiteral("jamRoomPasswordField")));
        controller()->setProperty("roomPassword", QStringLiteral(" pw1 "));
        QVERIFY(click(QStringLiteral("jamLimit5")));
        QVERIFY(click(QStringLiteral("jamCreateButton")));
        QTRY_VERIFY(find(QStringLiteral("jamActiveRoom")));

        // The active room view is already showing, so the server must have handled the request and
        // the list cannot be empty when last() is called.
        const QJsonObject sent = m_server->receivedFrom(QStringLiteral("u-ann"), QStringLiteral("CREATE_ROOM")).last();
        QCOMPARE(sent.value("name").toString(), QStringLiteral("Friday"));
        QCOMPARE(sent.value("password").toString(), QStringLiteral("pw1"));
        QCOMPARE(sent.value("maxMembers").toInt(), 5);
        QCOMPARE(sent.value("isPublic").toBool(), false);
        const QString code = m_server->lastRoomCode();
        QCOMPARE(find(QStringLiteral("jamCodeTag"))->property("text").toString(), code);
        QCOMPARE(find(QStringLiteral("jamMemberTag"))->property("text").toString(), QStringLiteral("1 / 5"));
        // The header is expected in Russian although init() sets the language to English; the
        // clipboard notice further down does follow that setting.
        QCOMPARE(find(QStringLiteral("jamMembersHeader"))->property("text").toString(), QStringLiteral("СЛУШАТЕЛИ (1 / 5)"));
        // The own row: "(Вы)", the host mark, no remove button.
        QVERIFY(find(QStringLiteral("jamMember_u-ann")));
        QVERIFY(!find(QStringLiteral("jamKick_u-ann")));

        QVERIFY(click(QStringLiteral("jamCodeTag")));
        QCOMPARE(QGuiApplication::clipboard()->text(), code);
        QTRY_COMPARE(find(QStringLiteral("jamNoticeText"))->property("text").toString(), QStringLiteral("Room code copied to clipboard"));

        QVERIFY(click(QStringLiteral("jamLeaveButton")));
        QTRY_VERIFY(!dialog()->property("visible").toBool());
        QVERIFY(!m_jam->isInRoom());
        // The service is out of the room at once, as the check above shows, but the frame still
        // has to reach the server, so this one is polled. The room then disappears there because
        // its one member has gone.
        QTRY_COMPARE(m_server->countOf(QStringLiteral("LEAVE_ROOM")), 1);
        QTRY_VERIFY(!m_server->hasRoom(code));
    }

    // One pass through the join form with three attempts: a blank code, the right code with a
    // wrong password, then both right.
    void joinsByCodeWithPassword() {
        JamCreateRoomOptions options;
        options.password = QStringLiteral("secret");
        QVERIFY(QCoro::waitFor(m_other->createRoom(options)));
        // room() is dereferenced on the next line, which needs the service to be in a room, so
        // that is awaited separately from the result of the call.
        QTRY_VERIFY(m_other->isInRoom());
        const QString code = m_other->room()->code;

        openDialog();
        selectTab(2);
        QTRY_VERIFY(find(QStringLiteral("jamJoinButton")));
        // Blank: nothing is sent.
        controller()->setProperty("code", QStringLiteral("   "));
        QVERIFY(click(QStringLiteral("jamJoinButton")));
        // A frame that should not come cannot be polled for, so the test gives a wrongly sent one
        // time to arrive before it counts. The other checks for a count of zero do the same.
        QTest::qWait(100);
        QCOMPARE(m_server->countOf(QStringLiteral("JOIN_ROOM")), 0);

        // The code is typed in lower case with spaces around it, yet the server must receive it in
        // its exact form: "  k3m9qz " would go out as "K3M9QZ".
        controller()->setProperty("code", QStringLiteral("  ") + code.toLower() + QStringLiteral(" "));
        controller()->setProperty("joinPassword", QStringLiteral("wrong"));
        QVERIFY(click(QStringLiteral("jamJoinButton")));
        QTRY_VERIFY(find(QStringLiteral("jamErrorBanner")));
        QCOMPARE(find(QStringLiteral("jamErrorText"))->property("text").toString(), JamService::kWrongPasswordError);
        QCOMPARE(m_server->receivedFrom(QStringLiteral("u-ann"), QStringLiteral("JOIN_ROOM")).last().value("code").toString(), code);

        // Only the password is replaced. The code from the failed attempt has to survive the error
        // for this click to succeed.
        controller()->setProperty("joinPassword", QStringLiteral(" secret "));
        QVERIFY(click(QStringLiteral("jamJoinButton")));
        QTRY_VERIFY(find(QStringLiteral("jamActiveRoom")));
        QCOMPARE(m_jam->roomPassword().value_or(QString()), QStringLiteral("secret"));
        // A guest has no host controls.
        QTRY_VERIFY(find(QStringLiteral("jamMember_u-bob")));
        QVERIFY(!find(QStringLiteral("jamKick_u-bob")));
        QVERIFY(!find(QStringLiteral("jamGuestControl")));
    }

    // The room is left at its default visibility, and the test relies on that being public, since
    // it looks for the room in the lobby's list. It is created before the dialog opens, because
    // opening is what requests the list.
    void protectedPublicRoomAsksForItsPassword() {
        JamCreateRoomOptions options;
        options.name = QStringLiteral("Locked");
        options.password = QStringLiteral("k");
        QVERIFY(QCoro::waitFor(m_other->createRoom(options)));
        QTRY_VERIFY(m_other->isInRoom());
        const QString code = m_other->room()->code;
        openDialog();
        QTRY_VERIFY(find(QStringLiteral("jamJoinRoom_") + code));
        QCOMPARE(find(QStringLiteral("jamJoinRoom_") + code)->property("text").toString(), QStringLiteral("Войти"));

        QVERIFY(click(QStringLiteral("jamJoinRoom_") + code));
        QTRY_VERIFY(find(QStringLiteral("jamPromptPassword")));
        QVERIFY(click(QStringLiteral("jamPromptCancel")));
        QTRY_VERIFY(!find(QStringLiteral("jamPromptPassword")));
        QTest::qWait(100);
        // Cancelling the prompt must leave the server untouched, so the join may be sent after the
        // password is confirmed but not when the room is clicked.
        QCOMPARE(m_server->countOf(QStringLiteral("JOIN_ROOM")), 0);

        QVERIFY(click(QStringLiteral("jamJoinRoom_") + code));
        QTRY_VERIFY(find(QStringLiteral("jamPromptPassword")));
        // Here the text goes into the field itself and not to a controller property, so the prompt
        // has to pass on its own input when it is confirmed.
        find(QStringLiteral("jamPromptPassword"))->setProperty("text", QStringLiteral("k"));
        QVERIFY(click(QStringLiteral("jamPromptConnect")));
        QTRY_VERIFY(find(QStringLiteral("jamActiveRoom")));
        QCOMPARE(find(QStringLiteral("jamActiveTitle"))->property("text").toString(), QStringLiteral("Locked"));
    }

    // The question is answered twice, first with cancel, which must send nothing, then with
    // confirm. The second member is a live service, so the removal is checked at its end as well
    // as in the host's list.
    void hostKicksOnlyAfterConfirming() {
        openDialog();
        selectTab(1);
        QTRY_VERIFY(find(QStringLiteral("jamCreateButton")));
        QVERIFY(click(QStringLiteral("jamCreateButton")));
        QTRY_VERIFY(find(QStringLiteral("jamActiveRoom")));
        const QString code = m_jam->room()->code;
        QVERIFY(QCoro::waitFor(m_other->joinRoom(code)));
        QTRY_VERIFY(find(QStringLiteral("jamKick_u-bob")));
        // The counterpart of the guest's view in joinsByCodeWithPassword(), where this control and
        // the remove button must both be missing.
        QVERIFY(find(QStringLiteral("jamGuestControl")));

        QVERIFY(click(QStringLiteral("jamKick_u-bob")));
        QTRY_VERIFY(find(QStringLiteral("jamKickQuestion")));
        QVERIFY(find(QStringLiteral("jamKickQuestion"))->property("text").toString().contains(QStringLiteral("@bob")));
        QVERIFY(click(QStringLiteral("jamKickCancel")));
        QTRY_VERIFY(!find(QStringLiteral("jamKickQuestion")));
        QTest::qWait(100);
        QCOMPARE(m_server->countOf(QStringLiteral("KICK_MEMBER")), 0);

        QVERIFY(click(QStringLiteral("jamKick_u-bob")));
        QTRY_VERIFY(find(QStringLiteral("jamKickConfirmButton")));
        QVERIFY(click(QStringLiteral("jamKickConfirmButton")));
        QTRY_VERIFY(!find(QStringLiteral("jamMember_u-bob")));
        QTRY_VERIFY(!m_other->isInRoom());
        QVERIFY(m_jam->isInRoom());
    }

    // Closing the view differs from the leave button in createsRoomAndLeaves(): the dialog hides
    // in both cases, but here the service stays in the room and no LEAVE_ROOM goes out.
    void closingKeepsTheRoom() {
        openDialog();
        selectTab(1);
        QTRY_VERIFY(find(QStringLiteral("jamCreateButton")));
        QVERIFY(click(QStringLiteral("jamCreateButton")));
        QTRY_VERIFY(find(QStringLiteral("jamActiveClose")));
        QVERIFY(click(QStringLiteral("jamActiveClose")));
        QTRY_VERIFY(!dialog()->property("visible").toBool());
        QTest::qWait(100);
        QVERIFY(m_jam->isInRoom());
        QCOMPARE(m_server->countOf(QStringLiteral("LEAVE_ROOM")), 0);
    }

    // A banner needs two things: a room that is buffering and at least one name to show. Resuming
    // is offered together with a banner, and then just to the host or to guests who were given
    // control.
    void barStatus_data() {
        QTest::addColumn<JamRoomState>("state");
        QTest::addColumn<bool>("inRoom");
        QTest::addColumn<bool>("isHost");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("banner");  // empty: none
        QTest::addColumn<bool>("canResume");
        // The banner text is Russian in both languages, so the English rows use it too. One "@"
        // stands before the whole list, giving "@ann, bob..." and not a mark for each name.
        const QString wait = QStringLiteral("Синхронная пауза: ожидаем загрузку трека у @");
        QTest::newRow("outside a room") << JamRoomState{} << false << false << true
                                        << "Listen Together (Sorvane Jam)" << "" << false;
        QTest::newRow("outside, Russian") << JamRoomState{} << false << false << false
                                          << "Совместное прослушивание (Sorvane Jam)" << "" << false;
        // Ann is still in the buffering list, but the room is playing, so the list is ignored.
        QTest::newRow("playing with a buffering list") << room("playing", {}, {"ann"}, true, 4) << true << false << true
                                                       << "Sorvane Jam: room K3M9QZ (4 listeners)" << "" << false;
        // Even the host gets no resume here, because without a name there is no banner for it to
        // belong to.
        QTest::newRow("buffering, nobody named") << room("buffering", {}, {}, true, 4) << true << true << false
                                                 << "Sorvane Jam: комната K3M9QZ (4 слушат.)" << "" << false;
        // stalledBy takes precedence over the list: "nova" is shown while "ann" and "bob" are left
        // out.
        QTest::newRow("stalled by names only them") << room("buffering", QString("nova"), {"ann", "bob"}, false, 3) << true
                                                    << true << true << "Sorvane Jam: room K3M9QZ (3 listeners)"
                                                    << wait + "nova..." << true;
        QTest::newRow("buffering list, guest without control")
            << room("buffering", {}, {"ann", "bob"}, false, 2) << true << false << true
            << "Sorvane Jam: room K3M9QZ (2 listeners)" << wait + "ann, bob..." << false;
        QTest::newRow("buffering list, guest with control")
            << room("buffering", {}, {"ann"}, true, 2) << true << false << true << "Sorvane Jam: room K3M9QZ (2 listeners)"
            << wait + "ann..." << true;
    }
    void barStatus() {
        QFETCH(JamRoomState, state);
        QFETCH(bool, inRoom);
        QFETCH(bool, isHost);
        QFETCH(bool, english);
        QFETCH(QString, tooltip);
        QFETCH(QString, banner);
        QFETCH(bool, canResume);
        // Being outside a room is expressed as no state at all, so the state column of those rows
        // is not used.
        const auto status = JamBarStatus::of(inRoom ? std::optional<JamRoomState>(state) : std::nullopt, isHost, english);
        QCOMPARE(status.inRoom, inRoom);
        QCOMPARE(status.tooltip, tooltip);
        QCOMPARE(status.bannerVisible, !banner.isEmpty());
        QCOMPARE(status.bannerText, banner);
        QCOMPARE(status.canResume, canResume);
        if (inRoom) QCOMPARE(status.code, QStringLiteral("K3M9QZ"));
    }

    // An empty name falls back to the product title, while a given name is worked into a phrase
    // whose word order depends on the language: "Nova's Room" or "Комната Nova".
    void defaultRoomName() {
        QCOMPARE(JamRoomDialogController::defaultRoomName({}, true), QStringLiteral("Sorvane Jam"));
        QCOMPARE(JamRoomDialogController::defaultRoomName(QStringLiteral("Nova"), true), QStringLiteral("Nova's Room"));
        QCOMPARE(JamRoomDialogController::defaultRoomName(QStringLiteral("Nova"), false), QStringLiteral("Комната Nova"));
    }
};

// The tests open windows and read the clipboard, so they need the GUI application that this macro
// sets up.
QTEST_MAIN(TestJamRoomDialog)
#include "tst_jam_room_dialog.moc"
