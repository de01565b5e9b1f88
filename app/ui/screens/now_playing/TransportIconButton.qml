import QtQuick
import QtQuick.Controls
import Sorvane

// A glyph or a short bold text with a round hover fill. Opaque white is drawn as the accent colour
// (dark over a bright backdrop), any other colour as given.
Item {
    id: root

    property string icon
    property string label
    property string tooltip
    property color color: "white"
    property real size: 18
    property color accent: ShellAppearance.isBackdropBright ? "#17171A" : "#A3A3A8"
    readonly property color shown: (color.r === 1 && color.g === 1 && color.b === 1 && color.a === 1) ? accent : color
    signal clicked()

    implicitWidth: size + 12
    implicitHeight: size + 12

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(1, 1, 1, mouse.containsMouse ? 0.08 : 0)
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    SvgIcon {
        anchors.centerIn: parent
        visible: root.label === "" && root.icon !== ""
        width: root.size
        height: root.size
        source: root.icon
        color: root.shown
    }
    Text {
        anchors.centerIn: parent
        visible: root.label !== ""
        text: root.label
        color: root.shown
        font.family: ShellAppearance.fontFamily
        font.weight: Font.Bold
        font.pointSize: root.size * 0.75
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
