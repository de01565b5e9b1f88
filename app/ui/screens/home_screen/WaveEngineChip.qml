import QtQuick
import Sorvane

// One engine of the banner's engine selector.
ShellButtonBase {
    id: chip
    property string label
    property string icon
    property bool selected: false
    signal tapped()

    readonly property color green: "#1DB954"
    implicitWidth: row.implicitWidth + 20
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
        radius: 9
        color: chip.selected ? Qt.rgba(0.114, 0.725, 0.329, 0.22) : "transparent"
        border.width: 1
        border.color: chip.selected ? Qt.rgba(0.114, 0.725, 0.329, 0.55) : "transparent"
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutQuad } }
        Behavior on border.color { ColorAnimation { duration: 180; easing.type: Easing.OutQuad } }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        SvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 15
            height: 15
            source: chip.icon
            color: chip.selected ? chip.green : Qt.rgba(1, 1, 1, 0.6)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            color: chip.selected ? "white" : Qt.rgba(1, 1, 1, 0.6)
            font.pixelSize: 13
            font.weight: chip.selected ? Font.Bold : Font.Medium
            font.family: ShellAppearance.fontFamily
        }
    }
}
