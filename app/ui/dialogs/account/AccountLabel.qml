import QtQuick
import Sorvane

// A field's label in the account dialogs.
Text {
    color: Qt.rgba(1, 1, 1, 0.72)
    font.family: ShellAppearance.fontFamily
    font.pixelSize: 12
    font.weight: Font.DemiBold
    bottomPadding: -6
}
