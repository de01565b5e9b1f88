import QtQuick
import Sorvane

// An outlined pill with an icon, for the lyrics panel's empty state and its settings sheet.
ShellTextButton {
    id: pill
    property string icon
    property color accent: "white"

    kind: "outlined"
    leadingIcon: icon
    iconSize: 15
    width: implicitWidth
    minHeight: 36
    height: 36
    radius: 18
    horizontalPadding: 14
    textColor: accent
    hoverFill: Qt.rgba(1, 1, 1, 0.08)
    outline: Qt.rgba(1, 1, 1, hovered ? 0.4 : 0.28)
}
