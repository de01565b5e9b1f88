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
        visible: false
        sourceItem: blurLayer.panel ? blurLayer.panel.backdrop : null
        sourceRect: blurLayer.panel && blurLayer.panel.backdrop
                    ? blurLayer.panel.mapToItem(blurLayer.panel.backdrop, 0, 0, blurLayer.panel.width, blurLayer.panel.height)
                    : Qt.rect(0, 0, 0, 0)
        live: true
    }
    FastBlur {
        anchors.fill: parent
        source: behind
        radius: blurLayer.panel ? blurLayer.panel.blur * 2 : 0
    }
}
