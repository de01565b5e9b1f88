import QtQuick
import Sorvane

// The user's own track cover in an artwork view: a GIF (any letter case) plays frame by frame at the
// cover speed, under the freeze rule; any other file is shown as a picture. Both fill the box, cropped;
// `fallback` stands in for a picture that cannot be read.
Item {
    id: root
    objectName: "customCover"

    property string path
    property real radius: 0
    property Component fallback: null
    readonly property bool isGif: path.toLowerCase().endsWith(".gif")
    // The GIF's player while one plays.
    readonly property Item player: gif.item

    Loader {
        id: gif
        anchors.fill: parent
        // What the rounding mask, beside the player, takes its corners from.
        readonly property real radius: root.radius
        active: root.isGif
        sourceComponent: GifFramePlayer {
            objectName: "customCoverGif"
            path: root.path
            fit: "cover"
            playbackSpeed: BackgroundService.customCoverSpeed
            // Rounded as the pictures are; the software scene graph draws no mask (square corners there).
            layer.enabled: root.radius > 0 && GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: layer.enabled ? roundMask.load() : null
        }
    }
    LazyComponent {
        id: roundMask
        viewName: "RoundedImageMask"
    }
    NetworkImageView {
        anchors.fill: parent
        visible: !root.isGif
        source: root.isGif ? "" : root.path
        radius: root.radius
        errorFallback: root.fallback
    }
}
