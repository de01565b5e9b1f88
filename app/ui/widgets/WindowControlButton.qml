import QtQuick
import Sorvane

// One of the title bar's window buttons: a 28 × 24 box that lights up under the pointer.
Rectangle {
    id: button

    property string icon
    property real iconSize: 13
    property string tooltip
    property bool isClose: false
    readonly property bool hovered: mouse.containsMouse
    signal tapped()

    width: 28
    height: 24
    radius: 4
    color: !hovered ? "transparent" : isClose ? Qt.rgba(1, 0x52 / 255, 0x52 / 255, 0.8) : Qt.rgba(1, 1, 1, 0.10)
    Behavior on color { ColorAnimation { duration: 150 } }

    SvgIcon {
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
        source: button.icon
        color: button.hovered && button.isClose ? "#ffffff" : "#a3a3a8"
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.tapped()
    }

    ShellToolTip {
        visible: button.hovered && button.tooltip !== ""
        delay: 500
        text: button.tooltip
    }
}
