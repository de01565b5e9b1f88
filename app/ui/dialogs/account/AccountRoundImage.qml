import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// A local picture cut to a circle (the avatar just picked, before the server has it). The software
// scene graph draws no mask: there the picture is cut once, as it loads, and shown as it is.
Item {
    id: round

    property url source
    readonly property alias status: image.status

    Image {
        id: image
        anchors.fill: parent
        visible: SceneEffects.software
        source: SceneEffects.software ? SceneEffects.roundedSource(round.source, sourceSize.width / 2, Image.PreserveAspectCrop)
                                      : round.source
        fillMode: SceneEffects.software ? Image.Stretch : Image.PreserveAspectCrop
        asynchronous: false
        cache: false
        smooth: true
        mipmap: true
        sourceSize.width: width * 2
        sourceSize.height: height * 2
    }
    Loader {
        anchors.fill: parent
        active: !SceneEffects.software
        sourceComponent: OpacityMask {
            source: image
            maskSource: Rectangle {
                width: round.width
                height: round.height
                radius: round.width / 2
            }
        }
    }
}
