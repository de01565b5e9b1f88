import QtQuick
import QtQuick.Controls
import Sorvane

// A dark text field of the rooms dialog; `secret` hides the text, `trailing` holds buttons at its end.
TextField {
    id: field
    property bool secret: false
    property alias trailing: trailingRow.data
    echoMode: secret ? TextInput.Password : TextInput.Normal
    color: "#f2f2f5"
    placeholderTextColor: Qt.rgba(1, 1, 1, 0.35)
    selectByMouse: true
    font.family: ShellAppearance.fontFamily
    font.pixelSize: 14
    leftPadding: 12
    rightPadding: 12 + trailingRow.width
    topPadding: 10
    bottomPadding: 10
    background: Rectangle {
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.05)
        border.width: 1
        border.color: field.activeFocus ? "#6366f1" : Qt.rgba(1, 1, 1, 0.1)
    }
    Row {
        id: trailingRow
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
    }
}
