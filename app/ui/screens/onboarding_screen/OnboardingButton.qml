import QtQuick
import Sorvane

// The setup's buttons: filled with the effective button colour, outlined, or a bare text button.
ShellTextButton {
    iconFolder: "qrc:/sorvane/icons/onboarding/"
    fill: "white"
    fillText: "black"
    textColor: kind === "outlined" ? "white" : Qt.rgba(1, 1, 1, 0.72)
    hoverFill: Qt.rgba(1, 1, 1, 0.06)
    pressedFill: Qt.rgba(1, 1, 1, 0.10)
    fontWeight: Font.Bold
    horizontalPadding: 18
    radius: 12
    minHeight: kind === "text" ? 32 : 42
}
