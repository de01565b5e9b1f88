import QtQuick
import Sorvane

// One statistics tile: the value large above, the label small below.
Rectangle {
    property string label
    property string value
    property bool dim: false
    property alias valueItem: valueText
    implicitHeight: 74
    radius: 14
    color: Qt.rgba(1, 1, 1, 0.045)
    border.color: Qt.rgba(1, 1, 1, 0.07)
    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 14
        spacing: 3
        CommunityText { id: valueText; width: parent.width; text: value; size: 17; font.weight: Font.Bold; alpha: dim ? 0.45 : 1; maximumLineCount: 1 }
        CommunityText { width: parent.width; text: label; size: 11; alpha: 0.5 }
    }
}
