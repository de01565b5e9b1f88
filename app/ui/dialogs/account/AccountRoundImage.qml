import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// A local picture cut to a circle (the avatar just picked, before the server has it).
Item {
    id: round

    property alias source: image.source
    readonly property alias status: image.status

    Image {
        id: image
        anchors.fill: parent
        visible: false
        fillMode: Image.PreserveAspectCrop
        asynchronous: false
        cache: false
        smooth: true
        mipmap: true
        sourceSize.width: width * 2
        sourceSize.height: height * 2
    }
    Rectangle {
        id: mask
        anchors.fill: parent
        radius: width / 2
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: image
        maskSource: mask
    }
}
