import QtQuick
import QtQuick.Controls
import Sorvane

// The notice that the server has blocked this computer: the reason, and a way to the support channel.
// A tap outside does not close it.
Popup {
    id: notice
    objectName: "hwidBannedDialog"

    property string error
    property string login

    SorvaneAuthController { id: texts }

    function show(errorText, loginName) {
        error = errorText || "";
        login = loginName || "";
        open();
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 440
    padding: 0
    modal: true
    closePolicy: Popup.NoAutoClose
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.55) }
    enter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 0.95; to: 1; duration: 200; easing.type: Easing.OutCubic }
        }
    }

    background: Rectangle {
        radius: 24
        color: "#1a0b0d"
        border.width: 1
        border.color: Qt.rgba(0.93, 0.26, 0.26, 0.45)
    }

    contentItem: Column {
        id: body
        padding: 28
        spacing: 16
        readonly property real innerWidth: notice.width - 2 * padding

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: 32
            color: Qt.rgba(0.93, 0.26, 0.26, 0.16)
            border.width: 1
            border.color: Qt.rgba(0.93, 0.26, 0.26, 0.5)
            SvgIcon {
                anchors.centerIn: parent
                width: 30
                height: 30
                source: "qrc:/sorvane/icons/account/warning.svg"
                color: "#ff5c5c"
            }
        }
        Text {
            width: body.innerWidth
            horizontalAlignment: Text.AlignHCenter
            text: "Устройство заблокировано"
            color: "#ffeaea"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        Rectangle {
            width: body.innerWidth
            height: reasonColumn.implicitHeight + 24
            radius: 14
            color: Qt.rgba(0.93, 0.26, 0.26, 0.10)
            border.width: 1
            border.color: Qt.rgba(0.93, 0.26, 0.26, 0.30)
            Column {
                id: reasonColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    text: "Причина блокировки:"
                    color: "#ff8a8a"
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "banReason"
                    width: parent.width
                    text: texts.banReason(notice.error)
                    wrapMode: Text.Wrap
                    color: "#ffeaea"
                    font.family: ShellAppearance.fontFamily
                    font.pixelSize: 14
                }
            }
        }
        Text {
            objectName: "banHelp"
            width: body.innerWidth
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: texts.banHelp(notice.login)
            color: Qt.rgba(1, 0.9, 0.9, 0.7)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
            lineHeight: 1.15
        }
        Row {
            width: body.innerWidth
            spacing: 12
            AccountButton {
                width: (parent.width - parent.spacing) / 2
                filled: false
                flatTextColor: "#ffeaea"
                text: "Закрыть"
                onClicked: notice.close()
            }
            AccountButton {
                width: (parent.width - parent.spacing) / 2
                accent: "#e04848"
                text: "Поддержка"
                onClicked: texts.openSupport()
            }
        }
    }
}
