import QtQuick
import Sorvane

// Dialog text: light, in the app's font, not selectable.
Text {
    color: "#f2f2f5"
    font.family: ShellAppearance.fontFamily
    font.pixelSize: 13
    elide: Text.ElideRight
}
