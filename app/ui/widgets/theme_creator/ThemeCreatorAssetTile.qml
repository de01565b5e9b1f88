import QtQuick
import Sorvane

// One library entry: its preview, name and size, and a remove button. Dragged with the mouse, it stays
// in place faded while the dialog's drag tile follows the pointer.
Rectangle {
    id: tile
    property ThemeCreatorState creator
    property var asset: ({})
    property int entryIndex: 0
    // The dialog's drag tile (ThemeCreatorDragTile).
    property ThemeCreatorDragTile dragTile

    property bool dragging: false
    property point pressedAt

    width: parent ? parent.width : 280
    height: 56
    radius: 12
    color: grab.containsMouse ? Qt.rgba(1, 1, 1, 0.07) : Qt.rgba(1, 1, 1, 0.04)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.06)
    opacity: dragging ? 0.35 : 1

    Rectangle {
        id: thumb
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.35)
        clip: true
        ThemeCreatorFilePreview {
            anchors.fill: parent
            creator: tile.creator
            path: tile.asset.path || ""
        }
    }
    Column {
        anchors.left: thumb.right
        anchors.leftMargin: 10
        anchors.right: remove.left
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: tile.asset.name || ""
            color: "white"
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 13
            font.weight: Font.Bold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "assetSize"
            text: tile.asset.sizeText || ""
            color: Qt.rgba(1, 1, 1, 0.5)
            font.family: ShellAppearance.fontFamily
            font.pixelSize: 11
        }
    }

    // The drag tile follows the pointer once it has moved 6 pixels; the release drops it.
    MouseArea {
        id: grab
        objectName: "assetGrab"
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        cursorShape: tile.dragging ? Qt.ClosedHandCursor : Qt.OpenHandCursor
        onPressed: (mouse) => {
            tile.pressedAt = Qt.point(mouse.x, mouse.y);
            if (tile.dragTile) tile.dragTile.start(tile.asset.path, tile, mouse.x, mouse.y);
        }
        onPositionChanged: (mouse) => {
            if (!pressed || !tile.dragTile) return;
            if (!tile.dragging && Math.abs(mouse.x - tile.pressedAt.x) + Math.abs(mouse.y - tile.pressedAt.y) < 6) return;
            tile.dragging = true;
            tile.dragTile.follow(tile, mouse.x, mouse.y);
        }
        onReleased: {
            if (tile.dragging && tile.dragTile) tile.dragTile.finish();
            tile.dragging = false;
        }
        onCanceled: {
            if (tile.dragTile) tile.dragTile.cancel();
            tile.dragging = false;
        }
    }
    ShellIconButton {
        id: remove
        objectName: "removeAsset"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        iconFolder: "qrc:/sorvane/icons/settings/"
        icon: "close"
        size: 26
        iconSize: 13
        iconColor: Qt.rgba(1, 1, 1, 0.6)
        onClicked: tile.creator.removeAsset(tile.entryIndex)
    }
}
