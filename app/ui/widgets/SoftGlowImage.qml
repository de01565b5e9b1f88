import QtQuick
import Sorvane

// A rectangular glow where no shader effect draws (the software scene graph): the same falloff, drawn
// once as a nine-patch and kept in the image cache, so a resize stretches it instead of drawing it again.
Item {
    id: soft
    property real glowRadius: 0
    property real spread: 0
    property real cornerRadius: 0
    property color color: "white"
    readonly property var look: SceneEffects.glow(glowRadius, spread, cornerRadius, color, width, height)

    BorderImage {
        x: -soft.look.outset
        y: -soft.look.outset
        width: soft.width + 2 * soft.look.outset
        height: soft.height + 2 * soft.look.outset
        // Not before the glow has its size: a picture for a zero size would be asked for in vain.
        source: soft.width > 0 && soft.height > 0 ? soft.look.source : ""
        border.left: soft.look.borderX
        border.right: soft.look.borderX
        border.top: soft.look.borderY
        border.bottom: soft.look.borderY
        cache: true
        smooth: true
    }
}
