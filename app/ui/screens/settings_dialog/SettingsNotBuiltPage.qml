import QtQuick
import Sorvane

// A page whose view is not built yet: the shell's "not built yet" answer, in the window's body.
Item {
    id: page
    objectName: "settingsNotBuilt"
    property var dialog
    property var host
    readonly property string text: dialog ? dialog.notBuiltText : ""
    width: parent ? parent.width : 400
    implicitHeight: 180

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 420)
        spacing: 10
        SettingsIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "hammer"
            size: 28
            color: Qt.rgba(1, 1, 1, 0.35)
        }
        Text {
            objectName: "settingsNotBuiltText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: page.text
            color: Qt.rgba(1, 1, 1, 0.7)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }
}
