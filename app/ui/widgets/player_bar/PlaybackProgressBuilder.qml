import QtQuick
import Sorvane

// The frame of every view that follows the playback position: its content reads `progress`, which
// notifies only when position, duration or the playing flag change. No layer of its own: the scene
// graph redraws the window as a whole anyway, and a layer inside the bar's layer made every change
// take a second frame (the outer texture catching up with the inner one).
Item {
    id: builder

    default property alias content: holder.data
    readonly property alias progress: watch

    // Only while shown: a hidden view (the narrow line in the wide layout, the capsule under another
    // style) would still have the whole window redrawn for every position it takes. It reads the
    // player afresh when shown again.
    PlaybackProgress {
        id: watch
        player: builder.visible ? PlayerBarServices.player : null
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
