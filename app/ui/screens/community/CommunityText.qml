import QtQuick
import Sorvane

// The community window's text: the interface font, white on the dark page.
Text {
    property real size: 14
    property real alpha: 1
    color: Qt.rgba(1, 1, 1, alpha)
    font.pixelSize: size
    font.family: ShellAppearance.fontFamily
    elide: Text.ElideRight
}
