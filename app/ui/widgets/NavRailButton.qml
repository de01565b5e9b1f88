import QtQuick
import Sorvane

// A 44 × 44 button of the navigation rail: a tab item, or the settings button.
Rectangle {
    id: button

    property string icon
    property string activeIcon: icon
    property real iconSize: 24
    property bool selected: false
    property string tooltip
    readonly property bool hovered: mouse.containsMouse
    readonly property string shownIcon: selected ? activeIcon : icon
    signal tapped()

    width: 44
    height: 44
    radius: 10
    color: hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
    Behavior on color { ColorAnimation { duration: 140 } }

    SvgIcon {
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
        source: button.shownIcon
        color: button.selected || button.hovered ? "#ffffff" : "#6e6e73"
        Behavior on color { ColorAnimation { duration: 140 } }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.tapped()
    }

    ShellToolTip {
        visible: button.hovered && button.tooltip !== ""
        delay: 400
        text: button.tooltip
    }
}
