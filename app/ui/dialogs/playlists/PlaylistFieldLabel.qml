import QtQuick
import Sorvane

// A field's caption in the playlist dialogs.
Text {
    color: Qt.rgba(1, 1, 1, 0.72)
    font.family: ShellAppearance.fontFamily
    font.pixelSize: 13
    font.weight: Font.DemiBold
}
