import QtQuick
import Sorvane

// The frame of every view that follows the playback position: its content reads `progress`, which
// notifies only when position, duration or the playing flag change, and draws in a layer of its own.
Item {
    id: builder

    default property alias content: holder.data
    readonly property alias progress: watch

    layer.enabled: true

    PlaybackProgress {
        id: watch
        player: PlayerBarServices.player
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
