import QtQuick
import Sorvane

// An on/off switch of the playlist dialogs.
Rectangle {
    id: toggle

    property bool checked: false
    readonly property color accent: ShellAppearance.accent
    signal toggled()

    width: 44
    height: 24
    radius: 12
    color: checked ? accent : Qt.rgba(1, 1, 1, 0.18)
    Behavior on color { ColorAnimation { duration: 150 } }
    Rectangle {
        x: toggle.checked ? toggle.width - width - 3 : 3
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        radius: 9
        color: "white"
        Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: toggle.toggled()
    }
}
