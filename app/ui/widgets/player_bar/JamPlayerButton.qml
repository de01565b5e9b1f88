import QtQuick
import Sorvane

// The player bar's pill to the listening rooms: the room icon alone outside a room, the code and the
// listener count inside one.
ShellButtonBase {
    id: pill
    objectName: "jamPlayerButton"
    readonly property bool inRoom: status.inRoom
    // The face's look, as callers knew it when the button was the face itself.
    property alias color: face.color
    property alias radius: face.radius
    property alias border: face.border
    JamRoomStatus { id: status }

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 32
    width: implicitWidth
    Behavior on width { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
    tooltip: status.tooltip
    tooltipDelay: 0
    focusRingTarget: face
    focusRingRadius: face.radius
    onClicked: NavigationService.showListeningRooms()

    Rectangle {
        id: face
        anchors.fill: parent
        radius: 16
        color: pill.inRoom ? Qt.rgba(0.39, 0.4, 0.95, 0.22) : Qt.rgba(1, 1, 1, pill.hovered ? 0.09 : 0.05)
        border.width: 1
        border.color: pill.inRoom ? Qt.rgba(0.39, 0.4, 0.95, 0.7) : Qt.rgba(1, 1, 1, 0.1)
        Behavior on color { ColorAnimation { duration: 250 } }
        Behavior on border.color { ColorAnimation { duration: 250 } }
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
    }
}
