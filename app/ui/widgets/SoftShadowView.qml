import QtQuick
import Sorvane

// What a ShellShadow loads under the software scene graph: the blurred rounded rectangle, cached.
Item {
    id: soft
    readonly property Item shadow: parent ? parent.shadow : null
    readonly property var look: shadow ? SceneEffects.shadow(shadow.radius, shadow.cornerRadius, shadow.color, width, height)
                                       : ({ source: "", outset: 0, borderX: 0, borderY: 0 })
    BorderImage {
        x: -soft.look.outset + (soft.shadow ? soft.shadow.horizontalOffset : 0)
        y: -soft.look.outset + (soft.shadow ? soft.shadow.verticalOffset : 0)
        width: soft.width + 2 * soft.look.outset
        height: soft.height + 2 * soft.look.outset
        source: soft.width > 0 && soft.height > 0 ? soft.look.source : ""
        border.left: soft.look.borderX
        border.right: soft.look.borderX
        border.top: soft.look.borderY
        border.bottom: soft.look.borderY
        cache: true
        smooth: true
    }
}
