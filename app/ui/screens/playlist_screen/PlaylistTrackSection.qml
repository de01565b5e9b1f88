import QtQuick
import QtQuick.Controls
import Sorvane

// The tracks of a playlist page: a header with the count and the list/grid switch, then the list or
// the grid. With `shrinkWrap` (the narrow page) everything is laid out at full height and the page
// scrolls it; else the list or grid fills the section and scrolls by itself, building rows as they
// come into view.
Item {
    id: section

    property PlaylistPageController controller
    property bool shrinkWrap: false
    property bool active: true

    readonly property bool english: ShellLanguage.isEn
    readonly property string font: ShellAppearance.fontFamily
    readonly property var tracks: controller ? controller.tracks : []
    readonly property int count: controller ? controller.trackCount : 0
    readonly property bool loading: controller !== null && controller.loading
    readonly property bool grid: controller !== null && controller.grid
    readonly property string p: active ? "" : "hidden_"
    // "loading", "error", "empty", "grid" or "list".
    readonly property string body: loading && count === 0 ? "loading"
                                   : controller && controller.loadError.length > 0 && count === 0 ? "error"
                                   : count === 0 ? "empty" : grid ? "grid" : "list"
    // Cards at most 200 px wide, 12 px apart.
    readonly property int columns: Math.max(1, Math.ceil((width + 12) / (200 + 12)))
    readonly property real cellWidth: Math.floor((width - (columns - 1) * 12) / columns)

    implicitHeight: header.height + 12 + (shrinkWrap ? bodyHeight() : 0)
    function bodyHeight() {
        if (body === "list") return wrappedList.implicitHeight;
        if (body === "grid") return wrappedGrid.implicitHeight;
        return 160;
    }

    Row {
        id: header
        width: parent.width
        height: 32
        spacing: 8
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: section.english ? "TRACKS" : "ТРЕКИ"
            color: Qt.rgba(1, 1, 1, 0.85)
            font.family: section.font
            font.pixelSize: 13
            font.weight: Font.Bold
            font.letterSpacing: 1.2
        }
        Text {
            objectName: section.p + "playlistTrackCount"
            anchors.verticalCenter: parent.verticalCenter
            visible: section.count > 0
            text: "(" + section.count + ")"
            color: Qt.rgba(1, 1, 1, 0.45)
            font.family: section.font
            font.pixelSize: 13
        }
    }
    Row {
        anchors.right: parent.right
        anchors.verticalCenter: header.verticalCenter
        spacing: 10
        AccountSpinner {
            anchors.verticalCenter: parent.verticalCenter
            visible: section.loading
            size: 16
            color: ShellAppearance.accent
        }
        Rectangle {
            objectName: section.p + "playlistViewSwitch"
            anchors.verticalCenter: parent.verticalCenter
            visible: section.count > 0
            width: switchRow.implicitWidth + 6
            height: 30
            radius: 8
            color: Qt.rgba(1, 1, 1, 0.04)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.1)
            Row {
                id: switchRow
                anchors.centerIn: parent
                ShellIconButton {
                    objectName: section.p + "playlistListView"
                    size: 26
                    iconSize: 15
                    icon: "qrc:/sorvane/icons/playlist/list.svg"
                    iconColor: section.grid ? Qt.rgba(1, 1, 1, 0.38) : "white"
                    tooltip: section.english ? "List view" : "Список"
                    onClicked: section.controller.grid = false
                }
                Rectangle { width: 1; height: 16; anchors.verticalCenter: parent.verticalCenter; color: Qt.rgba(1, 1, 1, 0.12) }
                ShellIconButton {
                    objectName: section.p + "playlistGridView"
                    size: 26
                    iconSize: 15
                    icon: "qrc:/sorvane/icons/playlist/grid.svg"
                    iconColor: section.grid ? "white" : Qt.rgba(1, 1, 1, 0.38)
                    tooltip: section.english ? "Grid view" : "Сетка"
                    onClicked: section.controller.grid = true
                }
            }
        }
    }

    Item {
        id: bodyArea
        anchors.top: header.bottom
        anchors.topMargin: 12
        width: parent.width
        height: section.shrinkWrap ? section.bodyHeight() : section.height - header.height - 12

        AccountSpinner {
            objectName: section.p + "playlistLoading"
            anchors.centerIn: parent
            visible: section.body === "loading"
            size: 30
            color: ShellAppearance.accent
        }
        Text {
            objectName: section.p + "playlistEmpty"
            anchors.centerIn: parent
            visible: section.body === "empty"
            text: section.english ? "No tracks available in this playlist" : "В этом плейлисте пока нет доступных треков"
            color: Qt.rgba(1, 1, 1, 0.38)
            font.family: section.font
            font.pixelSize: 14
        }
        Column {
            anchors.centerIn: parent
            visible: section.body === "error"
            spacing: 12
            Text {
                objectName: section.p + "playlistLoadError"
                anchors.horizontalCenter: parent.horizontalCenter
                text: section.controller ? section.controller.loadError : ""
                color: "#FF5449"
                font.family: section.font
                font.pixelSize: 14
            }
            ShellTextButton {
                objectName: section.p + "playlistRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                kind: "outlined"
                text: section.english ? "Retry" : "Повторить"
                onClicked: section.controller.retry()
            }
        }

        // Scrolling by themselves (wide page).
        ListView {
            id: list
            objectName: section.p + "playlistTrackList"
            anchors.fill: parent
            visible: !section.shrinkWrap && section.body === "list"
            model: visible ? section.tracks : []
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: TrackTile {
                required property var modelData
                required index
                objectName: (section.controller && section.controller.isService ? "sp_track_" : "pl_track_") + modelData.id
                width: ListView.view.width
                track: modelData
                queue: section.tracks
                showIndex: true
            }
        }
        GridView {
            id: gridView
            objectName: section.p + "playlistTrackGrid"
            anchors.fill: parent
            // Each cell carries its gap on the right; the last one's lies outside the section.
            anchors.rightMargin: -12
            visible: !section.shrinkWrap && section.body === "grid"
            model: visible ? section.tracks : []
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            cellWidth: (section.width + 12) / section.columns
            cellHeight: section.cellWidth / 0.72 + 12
            delegate: TrackCard {
                required property var modelData
                required index
                cardWidth: section.cellWidth
                track: modelData
                queue: section.tracks
            }
        }

        // Laid out whole (narrow page).
        Column {
            id: wrappedList
            width: parent.width
            visible: section.shrinkWrap && section.body === "list"
            Repeater {
                model: wrappedList.visible ? section.tracks : []
                delegate: TrackTile {
                    required property var modelData
                    required index
                    width: wrappedList.width
                    track: modelData
                    queue: section.tracks
                    showIndex: true
                }
            }
        }
        Flow {
            id: wrappedGrid
            width: parent.width
            spacing: 12
            visible: section.shrinkWrap && section.body === "grid"
            Repeater {
                model: wrappedGrid.visible ? section.tracks : []
                delegate: Item {
                    required property var modelData
                    required property int index
                    width: section.cellWidth
                    height: section.cellWidth / 0.72
                    TrackCard {
                        cardWidth: section.cellWidth
                        track: parent.modelData
                        queue: section.tracks
                        index: parent.index
                    }
                }
            }
        }
    }
}
