import QtQuick
import Sorvane

// A label over a wrapping row of choice chips; exactly the chip holding `current` is selected.
Column {
    id: group
    property string label
    property var options: []
    property string current
    property color accent: ShellAppearance.accent
    signal chosen(string value)
    width: parent ? parent.width : 300
    spacing: 8

    Text {
        text: group.label
        color: Qt.rgba(1, 1, 1, 0.6)
        font.family: ShellAppearance.fontFamily
        font.pixelSize: 12
    }
    Flow {
        width: parent.width
        spacing: 6
        Repeater {
            model: group.options
            ThemeCreatorChip {
                objectName: "chip_" + modelData.value
                text: modelData.label
                value: modelData.value
                current: group.current
                accent: group.accent
                onChosen: (value) => group.chosen(value)
            }
        }
    }
}
