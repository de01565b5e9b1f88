import QtQuick
import Sorvane

// A round button on a track cover: the shell's icon button on a dark disc with a soft shadow.
ShellIconButton {
    id: button

    signal triggered()

    size: 28
    width: 28
    height: 28
    iconSize: 14
    iconColor: "white"
    fillColor: Qt.rgba(0, 0, 0, 0.72)
    hoverFill: Qt.rgba(0.1, 0.1, 0.1, 0.85)
    pressedFill: Qt.rgba(0.16, 0.16, 0.16, 0.9)
    borderWidth: 0.8
    borderColor: Qt.rgba(1, 1, 1, 0.15)
    tooltipDelay: 500
    onClicked: button.triggered()

    LazyGlow {
        z: -1
        shown: button.visible
        anchors.fill: parent
        anchors.topMargin: 1.5
        anchors.bottomMargin: -1.5
        glowRadius: 2
        cornerRadius: 16
        color: Qt.rgba(0, 0, 0, 0.40)
    }
}
