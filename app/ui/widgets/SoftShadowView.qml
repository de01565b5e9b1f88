import QtQuick
import Sorvane

// What a ShellShadow loads under the software scene graph: the blurred rounded rectangle, cached.
Item {
    id: soft
    readonly property Item shadow: parent ? parent.shadow : null
    readonly property var look: shadow ? SceneEffects.shadow(shadow.radius, shadow.cornerRadius, shadow.color, width, height)
                                       : ({ picture: "", outset: 0, borderX: 0, borderY: 0 })
    SoftNinePatch {
        x: -soft.look.outset + (soft.shadow ? soft.shadow.horizontalOffset : 0)
        y: -soft.look.outset + (soft.shadow ? soft.shadow.verticalOffset : 0)
        width: soft.width + 2 * soft.look.outset
        height: soft.height + 2 * soft.look.outset
        picture: soft.width > 0 && soft.height > 0 ? soft.look.picture : ""
        borderX: soft.look.borderX
        borderY: soft.look.borderY
    }
}
