import QtQuick
import Sorvane

// A label with the settings window's switch at its right.
Item {
    id: row
    property string label
    property bool checked
    property color tint: ShellAppearance.accent
    signal toggled(bool value)
    width: parent ? parent.width : 300
    height: 30
    Text {
        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        color: Qt.rgba(1, 1, 1, 0.85)
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 13
        elide: Text.ElideRight
    }
    SettingsSwitch {
        id: toggle
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: row.checked
        tint: row.tint
        onToggled: (value) => row.toggled(value)
    }
}
