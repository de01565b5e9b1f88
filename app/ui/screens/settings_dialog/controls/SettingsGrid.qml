import QtQuick
import Sorvane

// Views as equal-width tiles, row by row, 10 apart; the number of columns follows the width
// (SettingsRules.gridColumns). An empty grid takes no space.
Item {
    id: grid
    property int preferredColumns: 3
    default property alias tiles: flow.data
    readonly property int columns: SettingsRules.gridColumns(width, flow.visibleCount, preferredColumns)
    readonly property real tileWidth: SettingsRules.tileWidth(width, columns)

    width: parent ? parent.width : implicitWidth
    implicitHeight: flow.visibleCount === 0 ? 0 : flow.implicitHeight

    Flow {
        id: flow
        readonly property int visibleCount: {
            let n = 0;
            for (let i = 0; i < children.length; ++i) if (children[i].visible) ++n;
            return n;
        }
        width: parent.width
        spacing: 10
        onPositioningComplete: grid.sizeTiles()
    }
    function sizeTiles() {
        for (let i = 0; i < flow.children.length; ++i) flow.children[i].width = grid.tileWidth;
    }
    onTileWidthChanged: sizeTiles()
}
