import QtQuick
import Sorvane

// One of the two kinds of a new playlist (offline or online), with its check mark when chosen.
Rectangle {
    id: option

    property bool selected: false
    property bool dimmed: false
    property string icon
    property string title
    property string line
    readonly property color accent: ShellAppearance.accent
    signal chosen()

    height: 70
    radius: 14
    opacity: dimmed ? 0.5 : 1
    color: selected ? Qt.rgba(accent.r, accent.g, accent.b, 0.14) : (mouse.containsMouse ? Qt.rgba(1, 1, 1, 0.07) : Qt.rgba(1, 1, 1, 0.04))
    border.width: selected ? 1.5 : 1
    border.color: selected ? Qt.rgba(accent.r, accent.g, accent.b, 0.7) : Qt.rgba(1, 1, 1, 0.10)
    Behavior on color { ColorAnimation { duration: 150 } }

    SvgIcon {
        id: glyph
        x: 12
        y: 12
        width: 22
        height: 22
        source: option.icon
        color: option.selected ? option.accent : Qt.rgba(1, 1, 1, 0.7)
    }
    SvgIcon {
        objectName: "kindCheck"
        visible: option.selected
        anchors.right: parent.right
        anchors.rightMargin: 10
        y: 10
        width: 18
        height: 18
        source: "qrc:/sorvane/icons/cloud_playlists/check_circle.svg"
        color: option.accent
    }
    Column {
        x: 12
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 9
        width: parent.width - 24
        spacing: 1
        Text {
            width: parent.width
            text: option.title
            elide: Text.ElideRight
            color: "#f2f2f5"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            text: option.line
            elide: Text.ElideRight
            color: Qt.rgba(1, 1, 1, 0.5)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 11
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: option.chosen()
    }
}
