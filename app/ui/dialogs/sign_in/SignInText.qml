import QtQuick
import Sorvane

// Body text of the sign-in dialogs in the interface font.
Text {
    property bool muted: false
    color: muted ? Qt.rgba(1, 1, 1, 0.58) : "#f2f2f5"
    wrapMode: Text.WordWrap
    font.family: ShellAppearance.fontFamily
    font.pixelSize: 14
    lineHeight: 1.15
}
