import QtQuick
import QtQuick.Controls
import Sorvane

// A labelled one-line field of the credential dialogs.
Column {
    id: field
    property string label
    property string hint
    property bool masked: false
    property alias text: input.text
    property alias input: input
    property color accent: ShellAppearance.accent
    width: parent ? parent.width : 300
    spacing: 6
    Text { text: field.label; color: Qt.rgba(1, 1, 1, 0.7); font.family: ShellAppearance.fontFamily; font.pixelSize: 12 }
    Rectangle {
        width: parent.width
        height: 42
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.05)
        border.width: input.activeFocus ? 1.5 : 1
        border.color: input.activeFocus ? field.accent : Qt.rgba(1, 1, 1, 0.1)
        TextField {
            id: input
            objectName: field.objectName !== "" ? field.objectName + "Input" : ""
            anchors.fill: parent
            anchors.leftMargin: 4
            color: "#f2f2f5"
            placeholderText: field.hint
            placeholderTextColor: Qt.rgba(1, 1, 1, 0.38)
            echoMode: field.masked ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
            background: null
            selectByMouse: true
        }
    }
}
