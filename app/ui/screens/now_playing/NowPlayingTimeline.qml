import QtQuick
import Sorvane

// The seek slider over the position and total, the only part of the view that follows the
// position. A seek goes to fraction × total rounded to whole milliseconds; in a preview (a preview
// position is given) it shows that position against the preview track and does not seek.
Item {
    id: root
    objectName: "nowPlayingTimeline"

    property real timeSize: 12
    property real sliderHeight: 20
    property bool stretch: false
    property var previewTrack: null
    property var previewPosition: null
    readonly property bool preview: previewPosition !== null && previewPosition !== undefined

    implicitHeight: column.implicitHeight
    implicitWidth: 320

    PlaybackProgressBuilder {
        id: builder
        anchors.fill: parent

        readonly property real totalMs: root.preview
            ? ((root.previewTrack && root.previewTrack.duration >= 1) ? root.previewTrack.duration : progress.durationMs)
            : progress.durationMs
        readonly property real positionMs: root.preview ? Number(root.previewPosition.value || 0) : progress.positionMs
        readonly property real fraction: totalMs <= 0 ? 0 : Math.max(0, Math.min(1, Math.floor(positionMs) / Math.floor(totalMs)))

        Column {
            id: column
            width: root.width
            spacing: root.stretch ? 4 : 2

            StudioSlider {
                id: slider
                objectName: "nowPlayingSlider"
                width: parent.width
                sliderHeight: root.sliderHeight
                value: builder.fraction
                isPlaying: root.preview ? root.previewTrack !== null : builder.progress.isPlaying
                activeColor: "white"
                thumbColor: "white"
                inactiveColor: Qt.rgba(1, 1, 1, 0.18)
                onSeek: (fraction) => { if (!root.preview) builder.progress.seekFractionRounded(fraction); }
            }
            Item {
                width: parent.width
                height: posText.implicitHeight
                Text {
                    id: posText
                    objectName: "positionText"
                    anchors.left: parent.left
                    text: PlayerBarServices.formatDuration(builder.positionMs)
                    color: Qt.rgba(1, 1, 1, 0.5)
                    font.family: ShellAppearance.monoFontFamily
                    font.weight: Font.Medium
                    font.pointSize: root.timeSize * 0.75
                }
                Text {
                    objectName: "durationText"
                    anchors.right: parent.right
                    text: PlayerBarServices.formatDuration(builder.totalMs)
                    color: Qt.rgba(1, 1, 1, 0.5)
                    font.family: ShellAppearance.monoFontFamily
                    font.weight: Font.Medium
                    font.pointSize: root.timeSize * 0.75
                }
            }
        }
    }
}
