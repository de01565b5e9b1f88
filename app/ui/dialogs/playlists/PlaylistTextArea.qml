import QtQuick
import Sorvane

// The two-line text input of the playlist dialogs, with its hint.
Rectangle {
    id: area

    property alias text: edit.text
    property alias input: edit
    property string hint
    readonly property color accent: ShellAppearance.accent

    implicitHeight: 70
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.05)
    border.width: edit.activeFocus ? 1.5 : 1
    border.color: edit.activeFocus ? accent : Qt.rgba(1, 1, 1, 0.10)

    TextEdit {
        id: edit
        anchors.fill: parent
        anchors.margins: 12
        color: "#f2f2f5"
        selectionColor: Qt.rgba(area.accent.r, area.accent.g, area.accent.b, 0.45)
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 14
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        clip: true
        Text {
            anchors.fill: parent
            visible: edit.text.length === 0
            text: area.hint
            color: Qt.rgba(1, 1, 1, 0.38)
            font: edit.font
            wrapMode: Text.WordWrap
        }
    }
}
