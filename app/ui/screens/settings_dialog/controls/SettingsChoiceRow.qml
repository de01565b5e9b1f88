import QtQuick
import Sorvane

// One line of equal tiles, one per choice; the tile whose id is the current value is marked. It
// keeps no selection of its own: a tap reports the choice's id.
Item {
    id: row
    property var choices: []
    property string current
    property bool compact: false
    // Tiles are named "<prefix><id>" for the user's hands in tests.
    property string tilePrefix: ""
    signal chosen(string id)

    width: parent ? parent.width : implicitWidth
    implicitHeight: compact ? 58 : 62

    Row {
        spacing: 10
        Repeater {
            model: row.choices
            SettingsChoiceTile {
                objectName: row.tilePrefix !== "" ? row.tilePrefix + modelData.id : ""
                width: SettingsRules.tileWidth(row.width, row.choices.length)
                choice: modelData
                compact: row.compact
                selected: modelData.id === row.current
                onTapped: row.chosen(modelData.id)
            }
        }
    }
}
