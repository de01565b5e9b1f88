import QtQuick
import Sorvane

// A switch row: the title over the subtitle, filling the row, and the switch at the right.
Item {
    id: row
    property string title
    property string subtitle
    property bool value: false
    property color tint: Qt.rgba(1, 1, 1, 0.38)
    property alias switchItem: toggle
    signal changed(bool value)

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(texts.implicitHeight, toggle.implicitHeight) + 16

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            width: parent.width
            text: row.title
            color: "white"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
        }
        Text {
            width: parent.width
            visible: text !== ""
            text: row.subtitle
            color: Qt.rgba(1, 1, 1, 0.36)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 10
            wrapMode: Text.WordWrap
        }
    }
    SettingsSwitch {
        id: toggle
        objectName: row.objectName !== "" ? row.objectName + "Switch" : ""
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: row.value
        tint: row.tint
        onToggled: (value) => row.changed(value)
    }
}
