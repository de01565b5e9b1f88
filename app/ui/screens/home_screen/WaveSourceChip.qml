import QtQuick
import Sorvane

// One source the own wave engine may draw from.
ShellButtonBase {
    id: chip
    property int source: 0
    property string label
    property bool selected: false
    signal tapped()

    readonly property color primary: ShellAppearance.theme.accent
    implicitWidth: row.implicitWidth + 20
    implicitHeight: 28
    // The face's look, as callers knew it when the chip was the face itself.
    property alias color: face.color
    property alias radius: face.radius
    property alias border: face.border
    focusRingTarget: face
    focusRingRadius: face.radius
    onClicked: chip.tapped()

    LazyGlow {
        z: -1
        anchors.fill: parent
        // Not while the chips are hidden (the Yandex engine shows none).
        shown: opacity > 0 && chip.visible
        glowRadius: 6
        cornerRadius: chip.radius + 6
        color: Qt.rgba(chip.primary.r, chip.primary.g, chip.primary.b, 0.14)
        opacity: chip.selected ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
    }
    Rectangle {
        id: face
        anchors.fill: parent
        radius: 14
        color: chip.selected ? Qt.rgba(chip.primary.r, chip.primary.g, chip.primary.b, 0.16) : Qt.rgba(1, 1, 1, 0.03)
        border.width: 1
        border.color: chip.selected ? Qt.rgba(chip.primary.r, chip.primary.g, chip.primary.b, 0.55) : Qt.rgba(1, 1, 1, 0.07)
        Behavior on color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        SourceServiceIcon {
            anchors.verticalCenter: parent.verticalCenter
            source: chip.source
            size: 13
            opacity: chip.selected ? 1 : 0.4
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            color: chip.selected ? "white" : Qt.rgba(1, 1, 1, 0.45)
            font.pixelSize: 12
            font.weight: chip.selected ? Font.DemiBold : Font.Normal
            font.family: ShellAppearance.fontFamily
        }
    }
}
