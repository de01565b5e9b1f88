import QtQuick
import Sorvane

// A rectangular glow where no shader effect draws (the software scene graph): the same falloff, made
// once as a nine-patch picture shared by every glow like it, so a resize stretches it instead of making
// it again.
Item {
    id: soft
    property real glowRadius: 0
    property real spread: 0
    property real cornerRadius: 0
    property color color: "white"
    readonly property var look: SceneEffects.glow(glowRadius, spread, cornerRadius, color, width, height)

    SoftNinePatch {
        x: -soft.look.outset
        y: -soft.look.outset
        width: soft.width + 2 * soft.look.outset
        height: soft.height + 2 * soft.look.outset
        // Not before the glow has its size: a picture for a zero size would be asked for in vain.
        picture: soft.width > 0 && soft.height > 0 ? soft.look.picture : ""
        borderX: soft.look.borderX
        borderY: soft.look.borderY
    }
}
