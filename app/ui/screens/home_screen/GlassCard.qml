import QtQuick
import Sorvane

// A 48 px glass or solid strip holding one row (the home search field).
GlassPanel {
    id: card
    property real cornerRadius: 24
    property color solidColor: "#121215"
    property color glassTint: Qt.rgba(0, 0, 0, 0.35)
    property color solidBorder: Qt.rgba(1, 1, 1, 0.09)
    property color glassBorder: Qt.rgba(1, 1, 1, 0.15)
    default property alias row: holder.data

    height: 48
    radius: cornerRadius
    color: solidColor
    glassColor: glassTint
    blur: 20

    Rectangle {
        anchors.fill: parent
        radius: card.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: card.blurred ? card.glassBorder : card.solidBorder
    }
    Item {
        id: holder
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
    }
}
