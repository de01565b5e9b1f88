import QtQuick
import Sorvane

// A flat text button of the player bar's dialogs.
ShellTextButton {
    kind: "text"
    textColor: "white"
    fontSize: 13.5
    horizontalPadding: 14
    minHeight: 36
    radius: 10
}
