import QtQuick
import Sorvane

// A round avatar: the image, else the letter.
Rectangle {
    id: avatar
    property string source
    property string letter: "?"
    property real size: 32
    width: size
    height: size
    radius: size / 2
    color: "#312e81"
    clip: true
    Text {
        anchors.centerIn: parent
        visible: image.status !== Image.Ready
        text: avatar.letter
        color: "#e0e7ff"
        font.family: ShellAppearance.fontFamily
        font.pixelSize: avatar.size * 0.42
        font.weight: Font.Bold
    }
    Image {
        id: image
        anchors.fill: parent
        source: avatar.source
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        visible: status === Image.Ready
    }
}
