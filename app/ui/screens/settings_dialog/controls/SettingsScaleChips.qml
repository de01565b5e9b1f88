import QtQuick
import Sorvane

// A row of size chips (label over description); the selected one is tinted and bold.
Item {
    id: row
    property var chips: []
    property color tint: ShellAppearance.accent
    property string chipPrefix: ""
    signal chosen(real scale)

    width: parent ? parent.width : implicitWidth
    implicitHeight: 46

    Row {
        spacing: 8
        Repeater {
            model: row.chips
            ShellButtonBase {
                id: chip
                objectName: row.chipPrefix + modelData.label
                property bool selected: modelData.selected
                width: (row.width - 8 * (row.chips.length - 1)) / Math.max(1, row.chips.length)
                height: 46
                focusRingTarget: face
                focusRingRadius: face.radius
                onClicked: row.chosen(modelData.scale)
                Rectangle {
                    id: face
                    anchors.fill: parent
                    radius: 9
                    color: chip.selected ? Qt.rgba(row.tint.r, row.tint.g, row.tint.b, 0.22) : Qt.rgba(1, 1, 1, 0.04)
                    border.width: 1
                    border.color: chip.selected ? Qt.rgba(row.tint.r, row.tint.g, row.tint.b, 0.7) : Qt.rgba(1, 1, 1, 0.08)
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 1
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData.label
                        color: "white"
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 12
                        font.weight: chip.selected ? Font.Bold : Font.Medium
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData.description
                        color: Qt.rgba(1, 1, 1, 0.45)
                        font.family: ShellAppearance.fontFamily
                        font.pixelSize: 9
                    }
                }
            }
        }
    }
}
