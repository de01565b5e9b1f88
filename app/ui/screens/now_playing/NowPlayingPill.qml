import QtQuick
import QtQuick.Controls
import Sorvane

// A chip of the view: a glyph and a text in a pill, green while on.
Item {
    id: root

    property bool on: false
    property string icon
    property real iconSize: 13
    property string text
    property real textSize: 11
    property int weight: Font.DemiBold
    property real padH: 10
    property real padV: 5
    property string tooltip
    readonly property color green: "#2ED970"
    signal clicked()

    implicitWidth: row.implicitWidth + 2 * padH
    implicitHeight: row.implicitHeight + 2 * padV

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: root.on ? Qt.rgba(0.18, 0.85, 0.44, 0.2) : Qt.rgba(1, 1, 1, 0.08)
        border.width: 1
        border.color: root.on ? root.green : Qt.rgba(1, 1, 1, 0.12)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        SvgIcon {
            visible: root.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: root.iconSize
            height: root.iconSize
            source: root.icon
            color: root.on ? root.green : Qt.rgba(1, 1, 1, 0.8)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: root.on ? root.green : Qt.rgba(1, 1, 1, 0.85)
            font.family: ShellAppearance.fontFamily
            font.pointSize: root.textSize * 0.75
            font.weight: root.weight
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
    ShellToolTip {
        visible: root.tooltip !== "" && mouse.containsMouse
        delay: 300
        text: root.tooltip
    }
}
