import QtQuick
import Sorvane

// One user in the friends section: avatar, name with the developer badge, handle, and the actions
// its mode gives (result, request or friend).
Rectangle {
    id: row
    property var record: ({})
    property string mode: "friend"
    property bool inRoom: false
    readonly property bool en: ShellLanguage.isEn
    readonly property string name: record.displayName !== undefined && record.displayName !== null ? String(record.displayName)
                                   : record.username !== undefined && record.username !== null ? String(record.username)
                                   : ShellLanguage.pick("Пользователь", "User")
    readonly property string handle: record.username !== undefined && record.username !== null ? String(record.username) : ""
    signal tapped()
    signal accept()
    signal decline()
    signal message()
    signal add()
    signal invite()

    width: parent ? parent.width : 400
    height: 60
    radius: 12
    color: rowMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(1, 1, 1, 0.03)

    MouseArea { id: rowMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor; onClicked: row.tapped() }

    CommunityAvatar {
        id: face
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        size: 38
        source: row.record.avatarUrl ? ShellServices.resolveMediaUrl(String(row.record.avatarUrl)) : ""
        initial: row.name.length > 0 ? row.name.charAt(0).toUpperCase() : "?"
    }
    Column {
        anchors.left: face.right
        anchors.leftMargin: 12
        anchors.right: actions.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Row {
            spacing: 6
            width: parent.width
            CommunityText { text: row.name; size: 14; font.weight: Font.DemiBold; width: Math.min(implicitWidth, parent.width - 40) }
            SorvaneDevBadge { username: row.handle; size: 14; anchors.verticalCenter: parent.verticalCenter }
        }
        CommunityText { text: "@" + row.handle; size: 12; alpha: 0.5; width: parent.width }
    }
    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        readonly property string incoming: row.record.direction === "incoming" ? "incoming" : "outgoing"
        readonly property string status: row.record.friendStatus !== undefined ? String(row.record.friendStatus) : ""

        ShellIconButton {
            objectName: "acceptRequest"
            visible: row.mode === "request" && actions.incoming === "incoming"
            icon: "community/check"
            iconColor: "#2dd4bf"
            tooltip: ShellLanguage.pick("Принять", "Accept")
            onClicked: row.accept()
        }
        ShellIconButton {
            objectName: "declineRequest"
            visible: row.mode === "request" && actions.incoming === "incoming"
            icon: "community/close"
            tooltip: ShellLanguage.pick("Отклонить", "Decline")
            onClicked: row.decline()
        }
        CommunityText {
            visible: (row.mode === "request" && actions.incoming !== "incoming")
                     || (row.mode === "result" && (actions.status === "sent" || actions.status === "incoming"))
            anchors.verticalCenter: parent.verticalCenter
            text: row.mode === "request" ? ShellLanguage.pick("Отправлен", "Sent") : ShellLanguage.pick("Ожидает", "Pending")
            size: 12
            alpha: 0.55
        }
        ShellIconButton {
            objectName: "addFriend"
            visible: row.mode === "result" && actions.status !== "friend" && actions.status !== "sent" && actions.status !== "incoming"
            icon: "community/person_add"
            iconColor: "#2dd4bf"
            tooltip: ShellLanguage.pick("Добавить в друзья", "Add friend")
            onClicked: row.add()
        }
        ShellIconButton {
            objectName: "inviteToJam"
            visible: row.mode === "friend" && row.inRoom
            icon: "community/jam"
            tooltip: ShellLanguage.pick("Позвать в Jam", "Invite to Jam")
            onClicked: row.invite()
        }
        ShellIconButton {
            objectName: "messageFriend"
            visible: row.mode === "friend" || (row.mode === "result" && actions.status === "friend")
            icon: "community/chat"
            tooltip: ShellLanguage.pick("Написать", "Message")
            onClicked: row.message()
        }
    }
}
