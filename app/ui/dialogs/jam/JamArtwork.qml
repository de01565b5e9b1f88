import QtQuick
import Sorvane

// A track's artwork square, a note in its place when there is none or it fails.
Rectangle {
    id: art
    property string source
    property real size: 42
    width: size
    height: size
    radius: 6
    color: Qt.rgba(1, 1, 1, 0.08)
    clip: true
    Image {
        id: image
        anchors.fill: parent
        source: art.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        visible: status === Image.Ready
    }
    SvgIcon {
        visible: image.status !== Image.Ready
        anchors.centerIn: parent
        width: art.size * 0.45
        height: width
        source: "qrc:/sorvane/icons/community/note.svg"
        color: Qt.rgba(1, 1, 1, 0.45)
    }
}
