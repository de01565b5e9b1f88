import QtQuick
import Sorvane

// A titled group over the full width: a thin line at its top, the title, the description, then
// the content given as children.
Item {
    id: group
    property string title
    property string description
    default property alias content: body.data

    width: parent ? parent.width : implicitWidth
    implicitHeight: 18 + line.height + 12 + head.implicitHeight + 14 + body.implicitHeight + 20

    Rectangle {
        id: line
        y: 18
        width: parent.width
        height: 1
        color: Qt.rgba(1, 1, 1, 0.065)
    }
    Column {
        id: head
        y: line.y + line.height + 12
        width: parent.width
        spacing: 2
        Text {
            width: parent.width
            text: group.title
            color: Qt.rgba(1, 1, 1, 0.82)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.letterSpacing: 0.18
            wrapMode: Text.WordWrap
        }
        Text {
            width: parent.width
            visible: text !== ""
            text: group.description
            color: Qt.rgba(1, 1, 1, 0.38)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 11
            wrapMode: Text.WordWrap
        }
    }
    Column {
        id: body
        y: head.y + head.implicitHeight + 14
        width: parent.width
        spacing: 0
    }
}
