import QtQuick
import Sorvane

// A glyph or a short bold text of `size` px with a round hover fill. Opaque white is drawn as the accent colour
// (dark over a bright backdrop), any other colour as given.
ShellIconButton {
    id: root

    property color color: "white"
    property color accent: ShellAppearance.isBackdropBright ? "#17171A" : "#A3A3A8"
    readonly property color shown: (color.r === 1 && color.g === 1 && color.b === 1 && color.a === 1) ? accent : color

    size: 18
    iconSize: size
    implicitWidth: size + 12
    implicitHeight: size + 12
    iconColor: root.shown
}
