import QtQuick
import Sorvane

// The filled or flat button of the account dialogs; while `busy` it shows a spinner in place of its text.
ShellTextButton {
    id: button

    property bool filled: true
    property color accent: ShellAppearance.accent
    property color flatTextColor: "#f2f2f5"

    kind: filled ? "filled" : "outlined"
    fill: accent
    textColor: flatTextColor
    idleFill: Qt.rgba(1, 1, 1, 0.04)
    hoverFill: Qt.rgba(1, 1, 1, 0.08)
    outline: Qt.rgba(1, 1, 1, 0.10)
    fontSize: 14
    horizontalPadding: 20
    radius: 12
    minHeight: 46

    busyIndicator: AccountSpinner {
        running: button.busy
        size: 20
        color: button.contentColor
    }
}
