import QtQuick
import Sorvane

// One search result: the page's glyph, the feature's title and description, and a badge naming
// its page; the result of the page now shown is tinted with the accent.
Rectangle {
    id: tile
    property var result: ({})
    signal tapped()

    objectName: "settingsResult_" + (result.index !== undefined ? result.index : "")
    width: parent ? parent.width : 200
    height: Math.max(52, texts.implicitHeight + 18)
    radius: 9
    color: result.current ? Qt.rgba(ShellAppearance.accent.r, ShellAppearance.accent.g, ShellAppearance.accent.b, 0.15)
                          : (area.containsMouse ? Qt.rgba(1, 1, 1, 0.07) : Qt.rgba(1, 1, 1, 0.035))

    SettingsIcon {
        id: glyph
        x: 10
        y: 11
        name: tile.result.glyph || ""
        size: 15
        color: ShellAppearance.accent
    }
    Column {
        id: texts
        anchors.left: glyph.right
        anchors.leftMargin: 9
        anchors.right: badge.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: tile.result.title || ""
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: "white"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            text: tile.result.description || ""
            elide: Text.ElideRight
            color: Qt.rgba(1, 1, 1, 0.45)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 10
        }
    }
    Rectangle {
        id: badge
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(badgeText.implicitWidth + 10, 86)
        height: badgeText.implicitHeight + 4
        radius: 5
        color: Qt.rgba(1, 1, 1, 0.07)
        Text {
            id: badgeText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, 76)
            elide: Text.ElideRight
            text: tile.result.pageLabel || ""
            color: Qt.rgba(1, 1, 1, 0.6)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 9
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
