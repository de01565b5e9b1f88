import QtQuick
import Sorvane

// "Queue (n tracks)" or "Queue is empty"; a tap opens the queue sheet.
Rectangle {
    id: link
    objectName: "queueLink"
    required property Item card
    implicitHeight: 28
    implicitWidth: row.implicitWidth + 12
    radius: 6
    color: mouse.pressed ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: 4
        spacing: 8
        SvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            source: "qrc:/sorvane/icons/player/queue.svg"
            color: link.card.accent
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, link.width - 32)
            text: link.card.controller.queueLinkText(link.card.chrome.queueLength)
            color: Qt.rgba(1, 1, 1, 0.6)
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
            font.weight: Font.Medium
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: NavigationService.showQueue()
    }
}
