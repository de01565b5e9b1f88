import QtQuick
import Sorvane

// One choice tile: the choice's glyph over its label; the selected tile is lit.
Rectangle {
    id: tile
    property var choice: ({ id: "", label: "", icon: "" })
    property bool compact: false
    property bool selected: false
    signal tapped()

    height: compact ? 58 : 62
    radius: 7
    color: selected ? Qt.rgba(1, 1, 1, 0.12) : (area.containsMouse ? Qt.rgba(1, 1, 1, 0.04) : "transparent")
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, selected ? 0.16 : 0.07)
    Behavior on color { ColorAnimation { duration: 200 } }

    Column {
        anchors.centerIn: parent
        width: parent.width - 8
        spacing: 5
        SettingsIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: tile.choice.icon
            size: tile.compact ? 17 : 18
            color: tile.selected ? "white" : Qt.rgba(1, 1, 1, 0.54)
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: tile.choice.label
            elide: Text.ElideRight
            color: tile.selected ? "white" : Qt.rgba(1, 1, 1, 0.6)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 11
            font.weight: tile.selected ? Font.DemiBold : Font.Medium
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }
}
