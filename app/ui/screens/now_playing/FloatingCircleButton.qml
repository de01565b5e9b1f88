import QtQuick
import Sorvane

// A dark translucent circle with a thin white ring, both stronger while hovered.
ShellIconButton {
    size: 38
    iconSize: 17
    iconColor: "white"
    fillColor: "#66121216"
    hoverFill: "#991E1E24"
    pressedFill: "#CC1E1E24"
    borderWidth: 1.2
    borderColor: Qt.rgba(1, 1, 1, 0.15)
    hoverBorderColor: Qt.rgba(1, 1, 1, 0.3)
    fillAnimation: 140
}
