import QtQuick
import Sorvane

// Any asset file as the creator shows it: a GIF plays, a font shows "Aa", a cursor sits at its own
// 32-pixel size, and anything else is drawn as a picture covering the box (a broken-image glyph when
// it cannot be decoded, videos included).
Item {
    id: preview
    property ThemeCreatorState creator
    property string path
    readonly property string kind: creator ? creator.previewKind(path) : "image"
    readonly property string fileName: path.substring(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1)
    clip: true

    Loader {
        anchors.fill: parent
        active: preview.kind === "gif"
        sourceComponent: GifFramePlayer {
            objectName: "creatorGifPreview"
            path: preview.path
            fit: "cover"
            playbackSpeed: 1
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: preview.kind === "font"
        color: "#1e1e26"
        Column {
            anchors.centerIn: parent
            width: parent.width - 8
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Aa"
                color: "white"
                font.bold: true
                font.pixelSize: Math.max(12, Math.min(preview.height * 0.42, 34))
            }
            Text {
                width: parent.width
                visible: preview.height >= 56
                horizontalAlignment: Text.AlignHCenter
                text: preview.fileName
                color: Qt.rgba(1, 1, 1, 0.5)
                font.family: ShellAppearance.fontFamily
                font.pixelSize: 10
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    Image {
        anchors.centerIn: parent
        visible: preview.kind === "cursor"
        width: 32
        height: 32
        sourceSize: Qt.size(32, 32)
        source: visible ? preview.creator.fileUrl(preview.path) : ""
        asynchronous: true
    }
    Image {
        id: picture
        anchors.fill: parent
        visible: preview.kind === "image" && status !== Image.Error
        source: preview.kind === "image" ? preview.creator.fileUrl(preview.path) : ""
        sourceSize: Qt.size(Math.max(64, preview.width * 2), Math.max(64, preview.height * 2))
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }
    SettingsIcon {
        objectName: "brokenImage"
        anchors.centerIn: parent
        visible: preview.kind === "image" && picture.status === Image.Error
        name: "broken_image"
        size: Math.min(28, preview.height * 0.5)
        color: Qt.rgba(1, 1, 1, 0.4)
    }
}
