import QtQuick
import Sorvane

// A 44 × 44 button of the navigation rail: a tab item, or the settings button.
ShellIconButton {
    id: button

    signal tapped()

    size: 44
    width: 44
    height: 44
    radius: 10
    iconSize: 24
    iconColor: "#6e6e73"
    hoverIconColor: "#ffffff"
    hoverFill: Qt.rgba(1, 1, 1, 0.06)
    pressedFill: Qt.rgba(1, 1, 1, 0.10)
    fillAnimation: 140
    tooltipDelay: 400
    onClicked: button.tapped()
}
