import QtQuick
import Sorvane

// A title over a subtitle; in upper case, smaller and spaced wider, when `uppercase` is set.
Column {
    id: head
    property string title
    property string subtitle
    property bool uppercase: false

    width: parent ? parent.width : implicitWidth
    spacing: 4
    Text {
        width: parent.width
        text: head.uppercase ? head.title.toUpperCase() : head.title
        color: Qt.rgba(1, 1, 1, 0.82)
        font.family: ShellAppearance.fontFamily
        font.pixelSize: head.uppercase ? 11 : 13
        font.letterSpacing: head.uppercase ? 0.35 : 0
        font.weight: Font.DemiBold
        wrapMode: Text.WordWrap
    }
    Text {
        width: parent.width
        visible: text !== ""
        text: head.subtitle
        color: Qt.rgba(1, 1, 1, 0.36)
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 11
        wrapMode: Text.WordWrap
    }
}
