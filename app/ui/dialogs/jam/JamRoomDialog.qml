import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// The listening-rooms dialog: the lobby outside a room, the active room inside one, with the room
// password prompt, the confirmation before removing a member and the friend invitation sheet.
// A click outside closes it; closing never leaves the room.
Popup {
    id: dialog
    objectName: "jamRoomDialog"
    readonly property alias controller: roomCtl

    function show() {
        open();
        // After the first frame, as the lobby's list request and name fill expect.
        Qt.callLater(roomCtl.open);
    }

    JamRoomDialogController {
        id: roomCtl
        onNotice: (text, ms) => notice.show(text, ms)
        onCloseRequested: dialog.close()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(500, parent.width - 32) : 500
    height: parent ? Math.min(660, parent.height - 32) : 660
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: {
        prompt.close();
        kickConfirm.close();
        inviteSheet.close();
        roomCtl.close();
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }
    background: Rectangle {
        radius: 20
        color: "#15151b"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }

    contentItem: Item {
        JamLobbyView {
            objectName: "jamLobby"
            anchors.fill: parent
            visible: !roomCtl.inRoom
            ctl: roomCtl
            onCloseClicked: dialog.close()
            onPasswordWanted: (room) => prompt.ask(room)
        }
        Loader {
            anchors.fill: parent
            active: roomCtl.inRoom
            sourceComponent: JamActiveRoomView {
                objectName: "jamActiveRoom"
                ctl: roomCtl
                onCloseClicked: dialog.close()
                onKickWanted: (member) => kickConfirm.ask(member)
            }
        }
    }

    // The password of a protected public room.
    Popup {
        id: prompt
        objectName: "jamPasswordPrompt"
        property var room: ({})
        function ask(r) {
            room = r;
            passwordField.text = "";
            passwordField.obscure = true;
            open();
            passwordField.forceActiveFocus();
        }
        function connect() {
            const code = room.code;
            const password = passwordField.text;
            close();
            roomCtl.joinWithPassword(code, password);
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: parent ? Math.min(360, parent.width - 48) : 360
        modal: true
        padding: 20
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
        background: Rectangle { radius: 16; color: "#1c1c24"; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.1) }
        contentItem: ColumnLayout {
            spacing: 12
            RowLayout {
                spacing: 10
                SvgIcon {
                    width: 22
                    height: 22
                    source: "qrc:/sorvane/icons/cloud_playlists/lock.svg"
                    color: "#fbbf24"
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    JamLabel {
                        text: ShellLanguage.pick("Требуется пароль", "Password Required")
                        font.pixelSize: 15
                        font.weight: Font.Bold
                    }
                    JamLabel {
                        Layout.fillWidth: true
                        text: prompt.room.displayName || ""
                        color: Qt.rgba(1, 1, 1, 0.55)
                        font.pixelSize: 12
                    }
                }
            }
            JamField {
                id: passwordField
                objectName: "jamPromptPassword"
                property bool obscure: true
                Layout.fillWidth: true
                secret: obscure
                placeholderText: ShellLanguage.pick("Пароль комнаты", "Room password")
                onAccepted: prompt.connect()
                trailing: ShellIconButton {
                    icon: "cloud_playlists/lock"
                    size: 28
                    iconSize: 14
                    iconColor: passwordField.obscure ? Qt.rgba(1, 1, 1, 0.45) : "#fbbf24"
                    onClicked: passwordField.obscure = !passwordField.obscure
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                ShellTextButton {
                    objectName: "jamPromptCancel"
                    kind: "outlined"
                    text: ShellLanguage.pick("Отмена", "Cancel")
                    onClicked: prompt.close()
                }
                ShellTextButton {
                    objectName: "jamPromptConnect"
                    fill: "#6366f1"
                    text: ShellLanguage.pick("Подключиться", "Connect")
                    onClicked: prompt.connect()
                }
            }
        }
    }

    // Removing a member asks first: a slip of the pointer would throw someone out of the room.
    Popup {
        id: kickConfirm
        objectName: "jamKickConfirm"
        property var member: ({})
        function ask(m) {
            member = m;
            open();
        }
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: parent ? Math.min(360, parent.width - 48) : 360
        modal: true
        padding: 20
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.4) }
        background: Rectangle { radius: 16; color: "#1c1c24"; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.1) }
        contentItem: ColumnLayout {
            spacing: 14
            JamLabel {
                objectName: "jamKickQuestion"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: ShellLanguage.pick("Исключить @%1 из комнаты?", "Remove @%1 from the room?").arg(kickConfirm.member.username || "")
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                ShellTextButton {
                    objectName: "jamKickCancel"
                    kind: "outlined"
                    text: ShellLanguage.pick("Отмена", "Cancel")
                    onClicked: kickConfirm.close()
                }
                ShellTextButton {
                    objectName: "jamKickConfirmButton"
                    fill: "#dc2626"
                    text: "Исключить"
                    onClicked: {
                        const id = kickConfirm.member.userId;
                        kickConfirm.close();
                        roomCtl.kick(id);
                    }
                }
            }
        }
    }

    JamInviteSheet {
        id: inviteSheet
        ctl: roomCtl
    }
    Connections {
        target: roomCtl
        function onInviteChanged() {
            if (roomCtl.inviteOpen && !inviteSheet.opened) inviteSheet.open();
            else if (!roomCtl.inviteOpen && inviteSheet.opened) inviteSheet.close();
        }
    }

    // The dialog's transient messages.
    Popup {
        id: notice
        objectName: "jamNotice"
        property string message
        function show(text, ms) {
            message = text;
            open();
            noticeTimer.interval = ms;
            noticeTimer.restart();
        }
        Timer { id: noticeTimer; onTriggered: notice.close() }
        parent: Overlay.overlay
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height - 40 : 0
        modal: false
        focus: false
        closePolicy: Popup.NoAutoClose
        padding: 12
        background: Rectangle { radius: 12; color: "#23232c"; border.width: 1; border.color: Qt.rgba(1, 1, 1, 0.12) }
        contentItem: JamLabel {
            objectName: "jamNoticeText"
            text: notice.message
            font.weight: Font.DemiBold
        }
    }
}
