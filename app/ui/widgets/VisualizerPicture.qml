import QtQuick
import Sorvane

// The visualiser's picture, placed inside an AudioVisualizer: a GIF, an SVG or a raster picture as high
// as the strip, centred, scaled about its centre with the bass when it pulses.
Item {
    id: pic
    property Item visualizer: parent
    anchors.fill: parent
    readonly property string path: visualizer ? visualizer.picturePath : ""
    readonly property string lower: path.toLowerCase()
    visible: path !== ""

    Item {
        objectName: "visualizerPicture"
        anchors.centerIn: parent
        width: parent.width
        height: parent.height
        // Read only while shown: the pulse changes every frame, and a hidden picture need not follow it.
        scale: pic.visible && pic.visualizer ? pic.visualizer.pulseScale : 1
        Loader {
            anchors.fill: parent
            active: pic.path !== ""
            sourceComponent: pic.lower.endsWith(".gif") ? gifPicture : stillPicture
        }
    }
    Component {
        id: gifPicture
        GifFramePlayer {
            path: pic.path
            fit: "contain"
            playbackSpeed: 1
        }
    }
    // A vector picture is rendered at the strip's height; a raster one decoded at it.
    Component {
        id: stillPicture
        Image {
            source: pic.visualizer ? pic.visualizer.pictureUrl : ""
            fillMode: Image.PreserveAspectFit
            sourceSize.height: Math.max(1, height) * Screen.devicePixelRatio
            asynchronous: true
            smooth: true
        }
    }
}
