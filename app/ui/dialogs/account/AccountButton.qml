import QtQuick
import Sorvane

// The filled or flat button of the account dialogs; while `busy` it shows a spinner in place of its text.
Rectangle {
    id: button

    property string text
    property bool filled: true
    property bool busy: false
    property color accent: ShellAppearance.accent
    property color flatTextColor: "#f2f2f5"
    readonly property bool usable: enabled && !busy
    signal clicked()

    implicitHeight: 46
    implicitWidth: label.implicitWidth + 40
    radius: 12
    opacity: enabled || busy ? 1 : 0.5
    color: filled ? (mouse.pressed ? Qt.darker(accent, 1.15) : (mouse.containsMouse ? Qt.lighter(accent, 1.08) : accent))
                  : (mouse.containsMouse ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(1, 1, 1, 0.04))
    border.width: filled ? 0 : 1
    border.color: Qt.rgba(1, 1, 1, 0.10)

    Text {
        id: label
        anchors.centerIn: parent
        visible: !button.busy
        text: button.text
        color: button.filled ? (ShellAppearance.luminance(button.accent) > 0.55 ? "#101014" : "#ffffff") : button.flatTextColor
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    AccountSpinner {
        anchors.centerIn: parent
        visible: button.busy
        running: button.busy
        size: 20
        color: label.color
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: button.usable
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
