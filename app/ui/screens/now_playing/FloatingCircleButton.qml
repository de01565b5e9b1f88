import QtQuick
import QtQuick.Controls
import Sorvane

// A dark translucent circle with a thin white ring, both stronger while hovered.
Item {
    id: root

    property string icon
    property real iconSize: 17
    property color iconColor: "white"
    property string tooltip
    property real size: 38
    signal clicked()

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: mouse.containsMouse ? "#991E1E24" : "#66121216"
        border.width: 1.2
        border.color: Qt.rgba(1, 1, 1, mouse.containsMouse ? 0.3 : 0.15)
        Behavior on color { ColorAnimation { duration: 140 } }
    }
    SvgIcon {
        anchors.centerIn: parent
        width: root.iconSize
        height: root.iconSize
        source: root.icon
        color: root.iconColor
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
    ToolTip.visible: root.tooltip !== "" && mouse.containsMouse
    ToolTip.delay: 300
    ToolTip.text: root.tooltip
}
