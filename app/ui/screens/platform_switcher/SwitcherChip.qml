import QtQuick
import Sorvane

// A chip of the platform switcher: a service (or none) with its badge; green while selected.
ShellButtonBase {
    id: chip
    property string label
    // A TrackSource value, or -1 for none (no icon).
    property int source: -1
    property real iconSize: 14
    property bool selected: false
    property bool bold: false
    property string badge: ""
    signal tapped()

    readonly property color green: "#10B981"
    implicitWidth: row.implicitWidth + 16
    implicitHeight: 30
    // The face's look, as callers knew it when the chip was the face itself.
    property alias color: face.color
    property alias radius: face.radius
    property alias border: face.border
    focusRingTarget: face
    focusRingRadius: face.radius
    onClicked: chip.tapped()

    Rectangle {
        id: face
        anchors.fill: parent
        radius: height / 2
        color: chip.selected ? Qt.rgba(0.063, 0.725, 0.506, 0.16) : Qt.rgba(1, 1, 1, 0.04)
        border.width: 1
        border.color: chip.selected ? chip.green : Qt.rgba(1, 1, 1, 0.08)
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        SourceServiceIcon {
            visible: chip.source >= 0
            anchors.verticalCenter: parent.verticalCenter
            source: Math.max(0, chip.source)
            size: chip.iconSize
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            color: chip.selected ? "white" : Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: 13
            font.weight: chip.selected && chip.bold ? Font.Bold : (chip.selected ? Font.DemiBold : Font.Normal)
            font.family: ShellAppearance.fontFamily
        }
        Rectangle {
            visible: chip.badge.length > 0
            anchors.verticalCenter: parent.verticalCenter
            width: badgeText.implicitWidth + 10
            height: 16
            radius: 8
            color: Qt.rgba(1, 1, 1, 0.1)
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: chip.badge
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 10
                font.family: ShellAppearance.fontFamily
            }
        }
    }
}
