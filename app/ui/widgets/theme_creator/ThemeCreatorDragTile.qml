import QtQuick
import Sorvane

// What the pointer carries while a library entry is dragged: a 100 by 100 tile with the file's preview
// in an accent border, held where the entry was grabbed. The slots read `assetPath` from it.
Rectangle {
    id: dragTile
    property ThemeCreatorState creator
    property string assetPath
    // Set by the grabbed entry while its mouse area drags this tile.
    property bool dragging: false

    function start(path, from, grabX, grabY) {
        assetPath = path;
        const hx = Math.min(grabX, width - 4);
        const hy = Math.min(grabY, height - 4);
        Drag.hotSpot.x = hx;
        Drag.hotSpot.y = hy;
        const at = from.mapToItem(parent, grabX, grabY);
        x = at.x - hx;
        y = at.y - hy;
    }
    function finish() { if (Drag.active) Drag.drop(); }
    function cancel() { if (Drag.active) Drag.cancel(); }

    width: 100
    height: 100
    radius: 14
    color: "#15151b"
    border.width: 2
    border.color: creator ? creator.accent : ShellAppearance.accent
    visible: Drag.active
    z: 100
    Drag.active: dragging
    Drag.dragType: Drag.Internal
    Drag.supportedActions: Qt.CopyAction

    ThemeCreatorFilePreview {
        anchors.fill: parent
        anchors.margins: 2
        creator: dragTile.creator
        path: dragTile.Drag.active ? dragTile.assetPath : ""
    }
}
