import QtQuick
import Sorvane

// An animated picture (a GIF the user chose) played frame by frame at a speed factor: the frames while
// they play, a spinner on a dark box while the file decodes (or when it holds no frame), a broken-picture
// glyph when it cannot be read.
Item {
    id: root
    property string path
    property string filePath
    // "cover" fills the box; "contain" fits inside it.
    property string fit: "cover"
    property real playbackSpeed: 1
    readonly property alias status: surface.status
    readonly property alias frameIndex: surface.frameIndex
    readonly property alias frameCount: surface.frameCount
    readonly property alias surface: surface

    GifFrameSurface {
        id: surface
        anchors.fill: parent
        path: root.path !== "" ? root.path : root.filePath
        fit: root.fit
        playbackSpeed: root.playbackSpeed
        visible: status === "playing" || status === "still"
    }
    Rectangle {
        anchors.fill: parent
        visible: surface.status === "loading"
        color: "#0D0D10"
        BusySpinner {
            anchors.centerIn: parent
            width: 20
            height: 20
            running: parent.visible
            color: Qt.rgba(1, 1, 1, 0.3)
        }
    }
    SvgIcon {
        anchors.centerIn: parent
        visible: surface.status === "failed"
        width: 36
        height: 36
        source: "qrc:/sorvane/icons/settings/image.svg"
        color: Qt.rgba(1, 1, 1, 0.24)
    }
}
