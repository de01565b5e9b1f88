import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sorvane

// Friends to call into the room through the chat; slides up from the window's foot over the dialog.
Popup {
    id: sheet
    objectName: "jamInviteSheet"
    required property JamRoomDialogController ctl
    parent: Overlay.overlay
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    width: parent ? Math.min(520, parent.width) : 520
    height: parent ? Math.min(440, parent.height * 0.7) : 440
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: if (ctl.inviteOpen) ctl.closeInvite()
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }
    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; to: sheet.parent ? sheet.parent.height - sheet.height : 0; duration: 220; easing.type: Easing.OutCubic } }
    background: Rectangle {
        radius: 20
        color: "#1a1a21"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08)
    }
    contentItem: ColumnLayout {
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 10
            SvgIcon {
                width: 20
                height: 20
                source: "qrc:/sorvane/icons/community/send.svg"
                color: "#a5b4fc"
            }
            JamLabel {
                Layout.fillWidth: true
                text: "Пригласить в Jam-комнату"
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            ShellIconButton {
                objectName: "jamInviteClose"
                icon: "community/close"
                size: 30
                onClicked: sheet.close()
            }
        }
        ListView {
            id: list
            objectName: "jamFriendList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: sheet.ctl.friends.length > 0
            clip: true
            model: sheet.ctl.friends
            delegate: Item {
                required property var modelData
                required property int index
                objectName: "jamFriend_" + modelData.id
                width: list.width
                height: 58
                Rectangle {
                    visible: index > 0
                    x: 16
                    width: parent.width - 32
                    height: 1
                    color: Qt.rgba(1, 1, 1, 0.06)
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 10
                    JamAvatar { size: 36; source: modelData.avatarUrl; letter: modelData.letter }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        JamLabel { Layout.fillWidth: true; text: modelData.name; font.weight: Font.DemiBold }
                        JamLabel {
                            Layout.fillWidth: true
                            visible: modelData.username !== ""
                            text: "@" + modelData.username
                            font.pixelSize: 12
                            color: Qt.rgba(1, 1, 1, 0.5)
                        }
                    }
                    ShellTextButton {
                        objectName: "jamInvite_" + modelData.id
                        fill: modelData.invited ? "#16a34a" : "#6366f1"
                        text: modelData.invited ? "Отправлено" : "Позвать"
                        enabled: !modelData.invited
                        onClicked: sheet.ctl.invite(modelData.record)
                    }
                }
            }
        }
        JamLabel {
            objectName: "jamNoFriends"
            visible: sheet.ctl.friends.length === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            color: Qt.rgba(1, 1, 1, 0.55)
            text: "У вас пока нет друзей в Sorvane Social.\nДобавьте друзей во вкладке Профиль!"
        }
    }
}
