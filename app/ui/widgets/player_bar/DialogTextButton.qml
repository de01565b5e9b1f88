import QtQuick
import Sorvane

// A flat text button of the player bar's dialogs.
Rectangle {
    id: button

    property string text
    property color textColor: "white"
    signal clicked()

    implicitWidth: label.implicitWidth + 28
    implicitHeight: 36
    radius: 10
    color: mouse.pressed ? Qt.rgba(1, 1, 1, 0.12) : (mouse.containsMouse ? Qt.rgba(1, 1, 1, 0.07) : "transparent")

    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        color: button.textColor
        font.family: ShellAppearance.fontFamily
        font.pointSize: 13.5 * 0.75
        font.weight: Font.DemiBold
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
