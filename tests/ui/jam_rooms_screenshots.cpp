// Renders the listening-room views to PNG for review, in both languages: the lobby's public rooms,
// create and by-code tabs (with a refusal in the banner), a protected room's password prompt, the active
// room as its host sees it, the confirmation before removing a member, the invitation sheet, and the
// player bar's pill with the waiting banner. The room service talks to the loopback room server; the
// rooms and room states shown are fed to it as the server's own frames.
//   jam_rooms_screenshots [output-folder]
// Run under a display (xvfb-run -a).
#include "quick_items.h"
#include "core/localization/locale_service.h"
#include "screenshot_util.h"
#include "jam_room_server.h"

#include "core/jam/jam_service.h"
#include "core/service_tree/service_tree.h"
#include "ui/theme/shell_language.h"

#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTextStream>

using namespace sorvane;
using sorvane::test::saveShot;
using sorvane::test::settle;

namespace {

// Wraps a payload in the type and payload envelope and returns it as compact JSON text, the form
// in which receiveFrame takes a message.
QString frame(const QString& type, const QJsonObject& payload) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"type", type}, {"payload", payload}}).toJson(QJsonDocument::Compact));
}

// The id is made from the title, so the same title gives the same track wherever it appears:
// "Lo-fi" would become "sc-Lo-fi".
QJsonObject track(const QString& title, const QString& artist) {
    return {{"id", "sc-" + title}, {"title", title}, {"artist", artist}, {"source", "soundcloud"}, {"duration", 213000}};
}

QJsonArray publicRooms() {
    // Three rooms that differ in what a row has to show: one without a name and with a limit of 0,
    // one with a password and 2 of 10 places taken, and one that is full at 5 of 5 and has no
    // current track. The code of the second is used again in roomState and in the clicks below, so
    // they have to change together.
    return {
        QJsonObject{{"code", "QX7P2A"}, {"name", ""}, {"hostUserId", "u1"}, {"hostUsername", "nova"}, {"isPublic", true},
                    {"hasPassword", false}, {"memberCount", 3}, {"maxMembers", 0}, {"playbackState", "playing"},
                    {"currentTrack", track("Midnight City", "M83")}},
        QJsonObject{{"code", "K3M9QZ"}, {"name", "Вечеринка у Миши"}, {"hostUserId", "u2"}, {"hostUsername", "misha"},
                    {"isPublic", true}, {"hasPassword", true}, {"memberCount", 2}, {"maxMembers", 10},
                    {"playbackState", "buffering"}, {"currentTrack", track("Кукла колдуна", "Король и Шут")}},
        QJsonObject{{"code", "ZZ55AA"}, {"name", "Lo-fi study"}, {"hostUserId", "u3"}, {"hostUsername", "kate"},
                    {"isPublic", true}, {"hasPassword", false}, {"memberCount", 5}, {"maxMembers", 5},
                    {"playbackState", "idle"}},
    };
}

// The state of the protected room, hosted by the account main signs in with, which is what gives
// the host's view. An empty stalledBy becomes JSON null with an empty buffering list; a name puts
// that member and one more in the list.
QJsonObject roomState(const QString& playbackState, const QString& stalledBy) {
    return {{"code", "K3M9QZ"}, {"name", "Вечеринка у Миши"}, {"hostUserId", "u-ann"}, {"hostUsername", "ann"},
            {"playbackState", playbackState}, {"currentTrack", track("Кукла колдуна", "Король и Шут")},
            {"allowGuestControl", false}, {"isPublic", true}, {"hasPassword", true}, {"maxMembers", 10},
            {"stalledBy", stalledBy.isEmpty() ? QJsonValue() : QJsonValue(stalledBy)},
            {"bufferingUsernames", stalledBy.isEmpty() ? QJsonArray{} : QJsonArray{stalledBy, "kate"}},
            {"members", QJsonArray{QJsonObject{{"userId", "u-ann"}, {"username", "ann"}, {"state", "playing"}},
                                   QJsonObject{{"userId", "u-nova"}, {"username", "nova"}, {"state", "buffering"}},
                                   QJsonObject{{"userId", "u-kate"}, {"username", "kate"}, {"state", "ready"}}}}};
}


}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SORVANE_SCREENSHOT_DIR);
    QDir().mkpath(out);
    QTextStream log(stdout);

    test::JamRoomServer server;
    // Token, id and name must match the account given to the service below, or the server would
    // not know the user.
    server.addAccount("t-ann", "u-ann", "ann");
    if (!server.listen()) return 1;
    JamServiceOptions options = JamServiceOptions::standard();
    // Read after listen, when the server has its port. The lambda keeps its own copy of the
    // address.
    const QUrl url = server.url();
    options.serverUrl = [url] { return url; };
    options.account = [] {
        JamAccount a;
        a.token = QStringLiteral("t-ann");
        a.hasUser = true;
        a.userId = QStringLiteral("u-ann");
        a.displayName = QStringLiteral("ann");
        a.username = QStringLiteral("ann");
        return a;
    };
    // Declared after the server, so the service is destroyed while the server still exists.
    JamService jam(options);
    ServiceTree tree;
    // The tree and the service in it are in place before the first QML component is created, so
    // the views can find the service from the start.
    ServiceTree::setCurrent(&tree);
    tree.set<JamService>(&jam);

    bool ok = true;
    // Both languages run against the same service, so each pass has to begin and end outside a
    // room.
    for (const char* language : {"ru", "en"}) {
        ShellLanguage::instance().setOverride(QString::fromLatin1(language));
        // The shared texts follow the language service itself, as in the application.
        QCoro::waitFor(sorvane::LocaleService::instance().setLanguage(
            QByteArray(language) == "en" ? sorvane::AppLanguage::en : sorvane::AppLanguage::ru));
        const QString lang = QString::fromLatin1(language);
        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.resize(1100, 780);
        QQmlComponent component(view.engine());
        // The column is anchored to the bottom, so the waiting banner grows upwards from the strip
        // and the strip stays where it is. The dialog comes last and is therefore drawn over both.
        component.setData(R"(
import QtQuick
import Sorvane
Rectangle {
    color: "#0d0d11"
    // The player bar's strip: the waiting banner over it, the room pill in it.
    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        JamStatusOverlay { width: parent.width }
        Rectangle {
            width: parent.width
            height: 76
            color: "#16161c"
            Text { x: 24; anchors.verticalCenter: parent.verticalCenter; text: "Кукла колдуна — Король и Шут"; color: "#ddd"; font.pixelSize: 14 }
            JamPlayerButton { objectName: "pill"; anchors.right: parent.right; anchors.rightMargin: 220; anchors.verticalCenter: parent.verticalCenter }
        }
    }
    JamRoomDialog { objectName: "dialog" }
}
)", QUrl(QStringLiteral("qrc:/screenshots/Jam.qml")));
        QObject* root = component.create();
        if (!root) {
            log << component.errorString() << "\n";
            return 1;
        }
        view.setContent(QUrl(), &component, root);
        view.show();
        settle(300);
        // Found by its objectName, which has to stay the same as in the QML above.
        QObject* dialog = root->findChild<QObject*>(QStringLiteral("dialog"));
        // The tabs and fields are set through the dialog's controller, which brings up each state
        // without typing into the form.
        QObject* ctl = dialog->property("controller").value<QObject*>();
        // Waits for the last change to be drawn, then saves under the name and language, such as
        // lobby_rooms_ru. saveShot stands before && ok so that it still runs after an earlier
        // failure; the other way round, the first failure would stop all later pictures.
        auto shot = [&](const QString& name) {
            settle(500);
            ok = saveShot(view, out, qPrintable(name + "_" + lang), log) && ok;
        };
        auto clickItem = [&](const QString& name) {
            // Clicks the centre of the item, mapped to scene coordinates because the click is sent
            // to the window. An item that is not visible is logged by name and the run goes on.
            if (QQuickItem* item = sorvane::test::findVisibleItem(view.contentItem(), name)) {
                const QPointF c = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
                QTest::mouseClick(&view, Qt::LeftButton, {}, c.toPoint());
            } else {
                log << "missing: " << name << "\n";
            }
        };

        // The lobby is shown only outside a room, so any room is left before the dialog opens.
        jam.leaveRoom();
        QMetaObject::invokeMethod(dialog, "show");
        settle(600);
        // Fed in after the dialog has had time to open, so the list shown is this one.
        jam.receiveFrame(frame("PUBLIC_ROOMS", {{"rooms", publicRooms()}}));
        shot("lobby_rooms");
        // The button's name ends in the room code. This is the room with a password, so the click
        // opens the prompt instead of joining.
        clickItem("jamJoinRoom_K3M9QZ");
        shot("lobby_password_prompt");
        // Closes the prompt so that it does not cover the next pictures.
        clickItem("jamPromptCancel");
        // Tab 1 is the form for a new room and tab 2 is joining by code.
        ctl->setProperty("selectedTab", 1);
        ctl->setProperty("passwordProtected", true);
        ctl->setProperty("memberLimit", 10);
        shot("lobby_create");
        ctl->setProperty("selectedTab", 2);
        ctl->setProperty("code", "K3M9QZ");
        // Uses the service's own constant, so the picture follows the error the service knows and
        // not a copy of its text.
        jam.receiveFrame(frame("ERROR", {{"message", JamService::kWrongPasswordError}}));
        shot("lobby_by_code_error");

        // A room state from the server is enough to enter the active view; no join request is
        // made.
        jam.receiveFrame(frame("ROOM_STATE", roomState("playing", {})));
        shot("active_room_host");
        // Opens the confirmation for a member who is not the host. It is cancelled after the
        // picture, so the member is still there for the later ones.
        clickItem("jamKick_u-nova");
        shot("active_room_kick_confirm");
        clickItem("jamKickCancel");
        QMetaObject::invokeMethod(ctl, "openInvite");
        shot("active_room_invite_empty");
        // The dialog lies over the player bar, so it is closed before the strip is pictured.
        QMetaObject::invokeMethod(dialog, "close");

        // The same room, now held up by one member, which gives the banner a name to show.
        jam.receiveFrame(frame("ROOM_STATE", roomState("buffering", "nova")));
        shot("bar_waiting_banner");
        // The last picture shows the strip without a room, and leaving here also clears the state
        // for the next language.
        jam.leaveRoom();
        shot("bar_outside_room");
    }
    // The tree is a local of main, so the global pointer to it is cleared before it is destroyed.
    ServiceTree::setCurrent(nullptr);
    return ok ? 0 : 1;
}
