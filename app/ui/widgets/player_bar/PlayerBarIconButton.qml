import QtQuick
import QtQuick.Controls
import Sorvane

// A glyph button of the player bar: a circular hover fill, the click cursor and a tooltip after
// 300 ms.
Item {
    id: button

    property string icon
    property real iconSize: 17
    property real size: 32
    property color color: "white"
    property string tooltip
    property real splashRadius: 18
    property bool busy: false
    readonly property bool hovered: mouse.containsMouse
    signal clicked()

    implicitWidth: size
    implicitHeight: size
    opacity: enabled ? 1 : 0.45

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(button.splashRadius * 2, Math.max(button.width, button.height))
        height: width
        radius: width / 2
        color: "white"
        opacity: mouse.pressed ? 0.14 : (mouse.containsMouse ? 0.08 : 0)
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }

    SvgIcon {
        anchors.centerIn: parent
        width: button.iconSize
        height: button.iconSize
        source: button.icon
        color: button.color
        scale: mouse.pressed ? 0.92 : 1
        Behavior on scale { NumberAnimation { duration: 90 } }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }

    ShellToolTip {
        visible: tooltip !== "" && mouse.containsMouse
        delay: 300
        text: tooltip
    }
}
