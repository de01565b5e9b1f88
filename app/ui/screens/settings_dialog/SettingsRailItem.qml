import QtQuick
import Sorvane

// One rail entry: a one-line entry in the wide layout (the selected one lit), a card with the
// page's description and a chevron in the narrow one.
Rectangle {
    id: item
    property var entry: ({})
    property bool narrow: false
    signal tapped()

    objectName: "railSection_" + (entry.key || "")
    width: parent ? parent.width : 200
    height: narrow ? 62 : 30
    radius: narrow ? 12 : 7
    color: narrow ? (area.containsMouse ? Qt.rgba(1, 1, 1, 0.07) : Qt.rgba(1, 1, 1, 0.04))
                  : (entry.selected ? Qt.rgba(1, 1, 1, 0.09) : (area.containsMouse ? Qt.rgba(1, 1, 1, 0.04) : "transparent"))

    Rectangle {
        id: iconBox
        visible: item.narrow
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 34
        radius: 9
        color: Qt.rgba(1, 1, 1, 0.06)
    }
    SettingsPageGlyph {
        id: glyph
        x: item.narrow ? iconBox.x + (iconBox.width - width) / 2 : 10
        anchors.verticalCenter: parent.verticalCenter
        glyph: item.entry.glyph || ""
        badge: item.entry.badge || ""
        size: item.narrow ? 18 : 13
        active: item.narrow || item.entry.selected === true
    }
    Column {
        anchors.left: item.narrow ? iconBox.right : glyph.right
        anchors.leftMargin: item.narrow ? 12 : 10
        anchors.right: chevron.visible ? chevron.left : parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: item.entry.label || ""
            elide: Text.ElideRight
            color: item.narrow || item.entry.selected ? "white" : Qt.rgba(1, 1, 1, 0.62)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: item.narrow ? 15 : 13
            font.weight: item.narrow || item.entry.selected ? Font.DemiBold : Font.Normal
        }
        Text {
            visible: item.narrow
            width: parent.width
            text: item.entry.description || ""
            elide: Text.ElideRight
            color: Qt.rgba(1, 1, 1, 0.42)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 11
        }
    }
    SettingsIcon {
        id: chevron
        visible: item.narrow
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron_right"
        size: 16
        color: Qt.rgba(1, 1, 1, 0.4)
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: item.tapped()
    }
}
