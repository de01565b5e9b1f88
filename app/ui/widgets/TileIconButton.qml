import QtQuick
import Sorvane

// A compact icon button of a track row: the shell's icon button at 30 px.
ShellIconButton {
    id: button

    signal triggered()

    size: 30
    width: 30
    height: 30
    iconSize: 16
    iconColor: "white"
    hoverFill: Qt.rgba(1, 1, 1, 0.06)
    tooltipDelay: 500
    onClicked: button.triggered()
}
