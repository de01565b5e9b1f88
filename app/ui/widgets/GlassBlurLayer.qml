import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// A glass panel's frosted layer: what lies behind the panel, blurred.
Item {
    id: blurLayer
    // The GlassPanel, through the loader that holds this layer.
    readonly property Item panel: parent ? parent.glassPanel : null
    clip: true
    ShaderEffectSource {
        id: behind
        anchors.fill: parent
        // The software scene graph draws no blur: there this layer shows itself, taken at a twelfth of
        // the size and scaled up smoothly, which softens it much as the blur does (and costs a
        // hundred-and-fortieth of the pixels to redraw when the backdrop changes).
        visible: SceneEffects.software
        sourceItem: blurLayer.panel ? blurLayer.panel.backdrop : null
        sourceRect: blurLayer.panel && blurLayer.panel.backdrop
                    ? blurLayer.panel.mapToItem(blurLayer.panel.backdrop, 0, 0, blurLayer.panel.width, blurLayer.panel.height)
                    : Qt.rect(0, 0, 0, 0)
        textureSize: SceneEffects.software ? Qt.size(Math.max(1, Math.ceil(width / 12)), Math.max(1, Math.ceil(height / 12)))
                                           : Qt.size(0, 0)
        smooth: true
        live: true
    }
    Loader {
        anchors.fill: parent
        active: !SceneEffects.software
        sourceComponent: FastBlur {
            source: behind
            radius: blurLayer.panel ? blurLayer.panel.blur * 2 : 0
        }
    }
}
