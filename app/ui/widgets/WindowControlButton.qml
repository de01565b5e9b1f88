import QtQuick
import Sorvane

// One of the title bar's window buttons: a 28 × 24 box that lights up under the pointer.
ShellIconButton {
    id: button

    property bool isClose: false
    signal tapped()

    width: 28
    height: 24
    radius: 4
    iconSize: 13
    iconColor: "#a3a3a8"
    hoverIconColor: isClose ? "#ffffff" : iconColor
    hoverFill: isClose ? Qt.rgba(1, 0x52 / 255, 0x52 / 255, 0.8) : Qt.rgba(1, 1, 1, 0.10)
    pressedFill: isClose ? Qt.rgba(1, 0x52 / 255, 0x52 / 255, 0.95) : Qt.rgba(1, 1, 1, 0.16)
    pressedScale: 1
    fillAnimation: 150
    tooltipDelay: 500
    onClicked: button.tapped()
}
