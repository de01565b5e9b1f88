import QtQuick
import Sorvane

// A choice chip of the creator: filled with the accent while it holds the current value; a tap
// always passes its value on (a chip is never deselected).
ShellTextButton {
    id: chip
    property string value
    property string current
    property color accent: ShellAppearance.accent
    readonly property bool selected: current === value
    signal chosen(string value)

    kind: selected ? "filled" : "outlined"
    fill: accent
    fillText: "black"
    textColor: Qt.rgba(1, 1, 1, 0.75)
    outline: Qt.rgba(1, 1, 1, selected ? 0 : 0.16)
    minHeight: 30
    radius: 15
    fontSize: 12
    horizontalPadding: 12
    onClicked: chip.chosen(chip.value)
}
