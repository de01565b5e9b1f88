import QtQuick
import Sorvane

// A theme or backdrop tile: two overlapping preview dots or a glyph, the title over a one-line
// subtitle, and a check mark when selected. The whole tile is one tap target.
Rectangle {
    id: tile
    property string title
    property string subtitle
    property var dots: []
    property string icon
    property bool selected: false
    signal tapped()

    height: 58
    radius: 10
    color: selected ? Qt.rgba(1, 1, 1, 0.11) : (area.containsMouse ? Qt.rgba(1, 1, 1, 0.05) : Qt.rgba(1, 1, 1, 0.025))
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, selected ? 0.2 : 0.07)
    Behavior on color { ColorAnimation { duration: 150 } }

    Item {
        id: lead
        x: 12
        width: 30
        height: 22
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: tile.dots.length >= 2 ? 2 : 0
            Rectangle {
                x: index * 11
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                radius: 9
                color: tile.dots[index]
                border.width: 1.5
                border.color: "#111114"
            }
        }
        SettingsIcon {
            visible: tile.dots.length < 2 && tile.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: tile.icon
            size: 18
            color: tile.selected ? "white" : Qt.rgba(1, 1, 1, 0.5)
        }
    }
    Column {
        anchors.left: lead.right
        anchors.leftMargin: 8
        anchors.right: check.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: tile.title
            elide: Text.ElideRight
            color: "white"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 12
            font.weight: tile.selected ? Font.Bold : Font.Medium
        }
        Text {
            width: parent.width
            text: tile.subtitle
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Qt.rgba(1, 1, 1, 0.45)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 10
        }
    }
    SettingsIcon {
        id: check
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        visible: tile.selected
        width: tile.selected ? 16 : 0
        name: "check_circle"
        size: 16
        color: ShellAppearance.accent
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.tapped()
    }
}
