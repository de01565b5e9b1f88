import QtQuick
import Sorvane

// A small labelled action button as wide as its content.
ShellTextButton {
    id: pill
    objectName: "libraryPill"

    property string label
    property string icon
    // A service's badge instead of an icon (a TrackSource value; -1 for none).
    property int serviceIcon: -1
    signal tapped()

    kind: "outlined"
    text: label
    leadingIcon: icon
    iconSize: 16
    spacing: 8
    minHeight: 34
    horizontalPadding: 12
    radius: 10
    fontSize: 13
    fontWeight: Font.Medium
    textColor: "white"
    idleFill: Qt.rgba(1, 1, 1, 0.05)
    hoverFill: Qt.rgba(1, 1, 1, 0.09)
    pressedFill: Qt.rgba(1, 1, 1, 0.13)
    outline: Qt.rgba(1, 1, 1, 0.08)
    showLeadingItem: serviceIcon >= 0
    leadingItem: [
        SourceServiceIcon {
            source: Math.max(pill.serviceIcon, 0)
            size: 16
        }
    ]
    onClicked: pill.tapped()
}
