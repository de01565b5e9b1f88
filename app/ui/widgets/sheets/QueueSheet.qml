import QtQuick
import QtQuick.Controls
import Sorvane

// The play queue from the bottom of the window: jump to an entry, pause the current one, drag rows
// by their handle, like, dislike or remove an entry, shuffle, clear or save the queue. Everything is
// read from and done through the player.
Popup {
    id: sheet
    objectName: "queueSheet"

    readonly property alias controller: ctl
    readonly property string family: ShellAppearance.fontFamily
    readonly property color primary: ShellAppearance.accent
    readonly property real rowHeight: 58
    // Narrow windows keep the header's actions to their icons.
    readonly property bool compact: width < 560
    // The queue's tracks to save as a playlist (the main screen answers it).
    signal toPlaylistRequested(var tracks)

    function show() { open(); }
    // A short note over the sheet (the answer of a destination it opens).
    function note(text, durationMs) { snack.show(text, durationMs); }

    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height - height : 0
    width: parent ? Math.min(parent.width, 760) : 600
    height: parent ? Math.round(parent.height * 0.76) : 500
    modal: true
    focus: true
    dim: true
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
    }
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 }
        NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; to: sheet.parent ? sheet.parent.height - sheet.height : 0; duration: 250; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 }
        NumberAnimation { property: "y"; to: sheet.parent ? sheet.parent.height : 0; duration: 200; easing.type: Easing.InCubic }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -16
            radius: 16
            color: "black"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.08)
        }
    }

    QueueSheetController {
        id: ctl
        player: PlayerBarServices.player
    }

    contentItem: Item {
        clip: true
        // grab bar: only a mark
        Rectangle {
            id: grab
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 10
            width: 36
            height: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.22)
        }

        Item {
            id: header
            anchors.top: grab.bottom
            anchors.topMargin: 10
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 20
            anchors.rightMargin: 12
            height: 48
            Column {
                anchors.left: parent.left
                anchors.right: actions.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    objectName: "queueTitle"
                    width: parent.width
                    text: ShellLanguage.pick("Очередь воспроизведения", "Playback Queue")
                    color: "white"
                    elide: Text.ElideRight
                    font.family: sheet.family
                    font.pixelSize: 18
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "queueCount"
                    text: ctl.countText
                    color: Qt.rgba(1, 1, 1, 0.45)
                    font.family: sheet.family
                    font.pixelSize: 12
                }
            }
            Row {
                id: actions
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                ShellTextButton {
                    objectName: "queueShuffle"
                    visible: ctl.count > 1
                    kind: "text"
                    text: sheet.compact ? "" : ShellLanguage.pick("Перемешать", "Shuffle")
                    leadingIcon: "qrc:/sorvane/icons/player/shuffle.svg"
                    textColor: "#2ED970"
                    fontSize: 12
                    minHeight: 32
                    horizontalPadding: 8
                    iconSize: 14
                    spacing: 5
                    onClicked: snack.show(ctl.shuffle(), 1000)
                }
                ShellTextButton {
                    objectName: "queueToPlaylist"
                    visible: ctl.count > 1
                    kind: "text"
                    text: sheet.compact ? "" : ShellLanguage.pick("В плейлист", "To playlist")
                    leadingIcon: "qrc:/sorvane/icons/sheets/folder_plus.svg"
                    textColor: sheet.primary
                    fontSize: 12
                    minHeight: 32
                    horizontalPadding: 8
                    iconSize: 14
                    spacing: 5
                    onClicked: sheet.toPlaylistRequested(ctl.tracks())
                }
                ShellTextButton {
                    objectName: "queueClear"
                    visible: ctl.count > 1
                    kind: "text"
                    text: sheet.compact ? "" : ShellLanguage.pick("Очистить", "Clear")
                    leadingIcon: "qrc:/sorvane/icons/trash.svg"
                    textColor: "#FF5449"
                    fontSize: 12
                    minHeight: 32
                    horizontalPadding: 8
                    iconSize: 14
                    spacing: 5
                    onClicked: ctl.clear()
                }
                ShellIconButton {
                    objectName: "queueClose"
                    icon: "close"
                    size: 34
                    iconSize: 16
                    iconColor: Qt.rgba(1, 1, 1, 0.7)
                    onClicked: sheet.close()
                }
            }
        }

        // empty queue
        Column {
            anchors.centerIn: list
            visible: ctl.count === 0
            spacing: 10
            SvgIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 40
                height: 40
                source: "qrc:/sorvane/icons/sheets/music_list.svg"
                color: Qt.rgba(1, 1, 1, 0.24)
            }
            Text {
                objectName: "queueEmpty"
                anchors.horizontalCenter: parent.horizontalCenter
                text: ShellLanguage.pick("Очередь пуста", "Queue is empty")
                color: Qt.rgba(1, 1, 1, 0.5)
                font.family: sheet.family
                font.pixelSize: 14
            }
        }

        ListView {
            id: list
            objectName: "queueList"
            anchors.top: header.bottom
            anchors.topMargin: 6
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.bottomMargin: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: ctl.rows
            interactive: dragFrom < 0
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AlwaysOn
                visible: list.contentHeight > list.height
                contentItem: Rectangle { implicitWidth: 6; radius: 4; color: Qt.rgba(1, 1, 1, 0.22) }
            }

            // The row being dragged and where it would land.
            property int dragFrom: -1
            property int dragTo: -1
            function dropIndexAt(yInList) {
                return Math.max(0, Math.min(ctl.count - 1, Math.floor((yInList + contentY) / sheet.rowHeight)));
            }

            delegate: Item {
                id: row
                objectName: "queueRow" + index
                required property int index
                required property var modelData
                readonly property bool current: modelData.current
                readonly property bool dragged: list.dragFrom === index
                width: list.width - 12
                height: sheet.rowHeight

                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    height: 2
                    radius: 1
                    color: sheet.primary
                    visible: list.dragFrom >= 0 && list.dragTo === row.index && list.dragTo !== list.dragFrom
                    y: list.dragTo > list.dragFrom ? parent.height - 1 : -1
                }

                Item {
                    id: body
                    width: parent.width
                    height: parent.height - 4
                    y: 2 + (row.dragged ? dragArea.offset : 0)
                    z: row.dragged ? 5 : 0

                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        visible: !row.dragged
                        color: row.current ? Qt.rgba(1, 1, 1, 0.08) : tapArea.containsMouse ? Qt.rgba(1, 1, 1, 0.04) : "transparent"
                    }
                    MouseArea {
                        id: tapArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: ctl.tap(row.index)
                    }

                    Item {
                        id: art
                        anchors.left: parent.left
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: 38
                        height: 38
                        Rectangle {
                            id: placeholder
                            anchors.fill: parent
                            radius: 5
                            color: "#141416"
                            SvgIcon {
                                anchors.centerIn: parent
                                width: 16
                                height: 16
                                source: "qrc:/sorvane/icons/music_note.svg"
                                color: Qt.rgba(1, 1, 1, 0.24)
                            }
                        }
                        // A local cover file wins; a missing file shows the placeholder, never the address.
                        NetworkImageView {
                            id: cover
                            anchors.fill: parent
                            radius: 5
                            visible: source !== "" && status !== NetworkImageLoader.Error
                            source: row.modelData.hasLocalArtwork ? row.modelData.localArtworkPath : row.modelData.artworkUrl
                            headers: row.modelData.headers
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 5
                            visible: row.current
                            color: Qt.rgba(0, 0, 0, 0.55)
                            SvgIcon {
                                objectName: "queueNowIcon"
                                anchors.centerIn: parent
                                width: 16
                                height: 16
                                source: ctl.isPlaying ? "qrc:/sorvane/icons/player/volume.svg" : "qrc:/sorvane/icons/player/pause.svg"
                                color: sheet.primary
                            }
                        }
                    }

                    Column {
                        anchors.left: art.right
                        anchors.leftMargin: 12
                        anchors.right: buttons.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            width: parent.width
                            text: row.modelData.title
                            elide: Text.ElideRight
                            color: row.current ? sheet.primary : "white"
                            font.family: sheet.family
                            font.pixelSize: 13
                            font.weight: row.current ? Font.Bold : Font.Medium
                        }
                        ClickableArtistsText {
                            width: parent.width
                            track: row.modelData.track
                            pixelSize: 11
                            color: Qt.rgba(1, 1, 1, 0.38)
                        }
                    }

                    Row {
                        id: buttons
                        anchors.right: parent.right
                        anchors.rightMargin: 2
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 0
                        ShellIconButton {
                            objectName: "queueLike"
                            size: 30
                            iconSize: 15
                            icon: row.modelData.liked ? "qrc:/sorvane/icons/player/heart_fill.svg" : "qrc:/sorvane/icons/player/heart.svg"
                            iconColor: row.modelData.liked ? "#FF4F8B" : Qt.rgba(1, 1, 1, 0.3)
                            tooltip: row.modelData.liked ? ShellLanguage.pick("Удалить из избранного", "Remove from favorites")
                                                         : ShellLanguage.pick("Нравится трек", "Like track")
                            onClicked: ctl.toggleLike(row.index)
                        }
                        ShellIconButton {
                            objectName: "queueDislike"
                            size: 30
                            iconSize: 15
                            icon: row.modelData.disliked ? "qrc:/sorvane/icons/player/thumb_down_fill.svg" : "qrc:/sorvane/icons/player/thumb_down.svg"
                            iconColor: row.modelData.disliked ? "#FF5449" : Qt.rgba(1, 1, 1, 0.3)
                            tooltip: ShellLanguage.pick("Не нравится (скрыть и удалить из очереди)", "Dislike & remove from queue")
                            onClicked: snack.show(ctl.dislike(row.index), 2000)
                        }
                        ShellIconButton {
                            objectName: "queueRemove"
                            size: 30
                            iconSize: 13
                            icon: "close"
                            iconColor: Qt.rgba(1, 1, 1, 0.45)
                            tooltip: ShellLanguage.pick("Удалить из очереди", "Remove from queue")
                            onClicked: ctl.remove(row.index)
                        }
                        Item {
                            width: 30
                            height: 30
                            SvgIcon {
                                anchors.centerIn: parent
                                width: 16
                                height: 16
                                source: "qrc:/sorvane/icons/sheets/drag_handle.svg"
                                color: Qt.rgba(1, 1, 1, dragArea.containsMouse || row.dragged ? 0.8 : 0.4)
                            }
                            // The drag starts at the press; the rest of the row starts none.
                            MouseArea {
                                id: dragArea
                                objectName: "queueDragHandle"
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: row.dragged ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                                preventStealing: true
                                property real startY: 0
                                property real offset: 0
                                onPressed: (mouse) => {
                                    startY = mapToItem(list, mouse.x, mouse.y).y;
                                    offset = 0;
                                    list.dragFrom = row.index;
                                    list.dragTo = row.index;
                                }
                                onPositionChanged: (mouse) => {
                                    if (list.dragFrom !== row.index) return;
                                    const y = mapToItem(list, mouse.x, mouse.y).y;
                                    offset = y - startY;
                                    list.dragTo = list.dropIndexAt(y);
                                }
                                onReleased: {
                                    const from = list.dragFrom, to = list.dragTo;
                                    list.dragFrom = -1;
                                    list.dragTo = -1;
                                    offset = 0;
                                    if (from >= 0) ctl.move(from, to);
                                }
                                onCanceled: {
                                    list.dragFrom = -1;
                                    list.dragTo = -1;
                                    offset = 0;
                                }
                            }
                        }
                    }
                }
            }
        }

        ShellSnackBar {
            id: snack
            anchors.fill: parent
        }
    }
}
