import QtQuick
import Sorvane

// A glyph button of the player bar: the shell's icon button with a round splash of at most 18 px radius.
ShellIconButton {
    id: button

    property color color: "white"
    property bool busy: false

    size: 32
    iconSize: 17
    splashRadius: 18
    iconColor: button.color
}
