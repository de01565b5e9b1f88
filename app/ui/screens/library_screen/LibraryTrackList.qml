import QtQuick
import QtQuick.Controls
import Sorvane

// A library track list: rows are made as they scroll into view and reused, each reading its track
// from the model; a tap plays the shown list through the model.
ListView {
    id: list
    objectName: "libraryTrackList"

    clip: true
    reuseItems: true
    boundsBehavior: Flickable.StopAtBounds
    cacheBuffer: 400
    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
    // Rows removed at the end never leave the view past its end.
    onCountChanged: if (contentY > Math.max(0, contentHeight - height)) positionViewAtEnd()

    delegate: TrackTile {
        required property var model
        required property int index
        width: ListView.view.width
        track: model.track
        playlistModel: list.model
    }
}
