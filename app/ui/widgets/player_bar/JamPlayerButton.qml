import QtQuick
import Sorvane

// The player bar's pill to the listening rooms: the room icon alone outside a room, the code and the
// listener count inside one.
Rectangle {
    id: pill
    objectName: "jamPlayerButton"
    readonly property bool inRoom: status.inRoom
    JamRoomStatus { id: status }

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 32
    width: implicitWidth
    radius: 16
    color: inRoom ? Qt.rgba(0.39, 0.4, 0.95, 0.22) : Qt.rgba(1, 1, 1, mouse.containsMouse ? 0.09 : 0.05)
    border.width: 1
    border.color: inRoom ? Qt.rgba(0.39, 0.4, 0.95, 0.7) : Qt.rgba(1, 1, 1, 0.1)
    Behavior on color { ColorAnimation { duration: 250 } }
    Behavior on border.color { ColorAnimation { duration: 250 } }
    Behavior on width { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
    clip: true

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: 10
        spacing: 6
        SvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: "qrc:/sorvane/icons/community/jam.svg"
            color: pill.inRoom ? "#a5b4fc" : Qt.rgba(1, 1, 1, 0.6)
        }
        Text {
            objectName: "jamPlayerButtonText"
            visible: pill.inRoom
            anchors.verticalCenter: parent.verticalCenter
            text: "JAM " + status.code
            color: "#e0e7ff"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 12
            font.weight: Font.Bold
        }
        Rectangle {
            objectName: "jamPlayerButtonBadge"
            visible: pill.inRoom
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(18, badge.implicitWidth + 8)
            height: 18
            radius: 9
            color: "#6366f1"
            Text {
                id: badge
                anchors.centerIn: parent
                text: status.memberCount
                color: "white"
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 10
                font.weight: Font.Bold
            }
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: NavigationService.showListeningRooms()
    }
    ShellToolTip {
        visible: mouse.containsMouse
        text: status.tooltip
    }
}
