import QtQuick
import Sorvane

// What the pointer carries while a library entry is dragged: a 100 by 100 tile with the file's preview
// in an accent border, held where the entry was grabbed. The slots read `assetPath` from it.
Rectangle {
    id: dragTile
    property ThemeCreatorState creator
    property string assetPath
    // From the first follow() to finish() or cancel().
    property bool dragging: false

    // The grabbed point of the entry, as far as it lies inside the tile, stays under the pointer.
    function start(path, from, grabX, grabY) {
        assetPath = path;
        Drag.hotSpot.x = Math.min(grabX, width - 4);
        Drag.hotSpot.y = Math.min(grabY, height - 4);
        place(from, grabX, grabY);
    }
    function follow(from, pointerX, pointerY) {
        place(from, pointerX, pointerY);
        dragging = true;
    }
    function place(from, pointerX, pointerY) {
        const at = from.mapToItem(parent, pointerX, pointerY);
        x = at.x - Drag.hotSpot.x;
        y = at.y - Drag.hotSpot.y;
    }
    function finish() {
        if (Drag.active) Drag.drop();
        dragging = false;
    }
    function cancel() {
        if (Drag.active) Drag.cancel();
        dragging = false;
    }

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
