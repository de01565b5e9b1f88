import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// The backdrop's custom media layer: the user's picture, animated GIF or looping muted video, scaled to
// cover, with the dim over it when it is above 0.01 and the blur over both when its sigma is above 0.5.
// A still picture is blurred into a still texture once (and again only when it changes); a GIF or video
// is blurred at a quarter of the size, where a blurred picture loses nothing.
Item {
    id: mediaLayer
    objectName: "auraCustomMedia"
    // The backdrop, through the loader that holds this layer.
    readonly property Item aura: parent ? parent.aura : null
    opacity: (aura ? aura.o : 0)

    readonly property string path: BackgroundService.customImagePath
    readonly property bool isVideo: BackgroundService.isCustomMediaVideo
    readonly property bool isGif: BackgroundService.isCustomMediaGif
    readonly property real dim: BackgroundService.dimOpacity
    readonly property real sigma: BackgroundService.blurSigma
    readonly property bool dimmed: dim > 0.01
    // The software scene graph draws no shader effects: there the media shows sharp (with its dim).
    readonly property bool blurred: sigma > 0.5 && Window.window !== null && VideoBackdropSupport.drawsEffectsIn(mediaLayer)
    readonly property bool frozen: BackgroundService.animationsFrozen
    readonly property bool animated: isVideo || isGif
    // Under the software scene graph the video is drawn by libmpv's software renderer, the dim in its pixels.
    readonly property string kind: path === "" ? "none" : (isVideo ? (Window.window === null ? "none" : (VideoBackdropSupport.canPlayIn(mediaLayer) ? "video" : "softwareVideo")) : (isGif ? "gif" : "image"))
    readonly property Item mediaItem: media.item

    function redraw() { still.scheduleUpdate() }
    onWidthChanged: redraw()
    onHeightChanged: redraw()
    onDimChanged: redraw()
    onSigmaChanged: redraw()

    Item {
        id: pictures
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            visible: mediaLayer.isVideo
            color: "black"
        }
        Loader {
            id: media
            anchors.fill: parent
            sourceComponent: mediaLayer.kind === "video" ? videoView : mediaLayer.kind === "softwareVideo" ? softwareVideoView
                             : mediaLayer.kind === "gif" ? gifView : mediaLayer.kind === "image" ? imageView : null
            onLoaded: mediaLayer.redraw()
        }
        Rectangle {
            anchors.fill: parent
            visible: mediaLayer.dimmed && mediaLayer.kind !== "softwareVideo"
            color: "black"
            opacity: mediaLayer.dim
        }
    }

    Component {
        id: videoView
        VideoBackdrop {
            objectName: "auraVideo"
            source: mediaLayer.path
            speed: BackgroundService.backgroundSpeed
            paused: mediaLayer.frozen
            renderScale: mediaLayer.blurred ? 0.25 : 1
        }
    }
    Component {
        id: softwareVideoView
        SoftwareVideoBackdrop {
            objectName: "auraVideo"
            source: mediaLayer.path
            speed: BackgroundService.backgroundSpeed
            paused: mediaLayer.frozen
            dim: mediaLayer.dimmed ? mediaLayer.dim : 0
        }
    }
    Component {
        id: gifView
        GifFramePlayer {
            objectName: "auraGif"
            path: mediaLayer.path
            fit: "cover"
            playbackSpeed: BackgroundService.backgroundSpeed
        }
    }
    Component {
        id: imageView
        NetworkImageView {
            objectName: "auraImage"
            source: mediaLayer.path
            fillMode: Image.PreserveAspectCrop
            onLoadingChanged: mediaLayer.redraw()
        }
    }

    // The blur, at a quarter of the size.
    ShaderEffectSource {
        id: still
        anchors.fill: parent
        visible: false
        sourceItem: mediaLayer.blurred ? pictures : null
        hideSource: true
        live: mediaLayer.blurred && (mediaLayer.animated || (media.item !== null && media.item.loading === true))
        textureSize: Qt.size(Math.max(1, Math.ceil(mediaLayer.width / 4)), Math.max(1, Math.ceil(mediaLayer.height / 4)))
        smooth: true
    }
    Item {
        visible: mediaLayer.blurred
        width: Math.max(1, Math.ceil(mediaLayer.width / 4))
        height: Math.max(1, Math.ceil(mediaLayer.height / 4))
        transformOrigin: Item.TopLeft
        scale: 4
        FastBlur {
            anchors.fill: parent
            source: still
            radius: Math.min(64, mediaLayer.sigma * 1.5) / 4
        }
    }
}
