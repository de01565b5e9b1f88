import QtQuick
import Sorvane

// A round picture of a user, or the name's first character on a disc while there is none.
Item {
    id: avatar
    property string source: ""
    property string initial: "?"
    property color disc: Qt.rgba(1, 1, 1, 0.10)
    property color letterColor: "#ffffff"
    property real size: 40
    property color ring: "transparent"
    property real ringWidth: 0
    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: avatar.disc
        border.color: avatar.ring
        border.width: avatar.ringWidth
        Text {
            anchors.centerIn: parent
            visible: picture.status !== NetworkImageLoader.Ready
            text: avatar.initial
            color: avatar.letterColor
            font.pixelSize: avatar.size * 0.42
            font.weight: Font.Bold
            font.family: ShellAppearance.fontFamily
        }
    }
    NetworkImageView {
        id: picture
        anchors.fill: parent
        anchors.margins: avatar.ringWidth
        source: avatar.source
        radius: width / 2
        visible: avatar.source.length > 0 && status === NetworkImageLoader.Ready
    }
}
