import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// A NetworkImageView's rounding: its picture's layer masked by a rounded rectangle. As a layer's
// effect it lies beside the picture, in the view, whose corner radius it takes.
OpacityMask {
    id: mask
    readonly property real cornerRadius: parent && parent.radius !== undefined ? parent.radius : 0
    maskSource: Rectangle {
        width: mask.width
        height: mask.height
        radius: mask.cornerRadius
    }
}
