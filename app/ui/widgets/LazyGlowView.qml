import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// What a LazyGlow loads: the effect, drawn as the LazyGlow holding it asks.
RectangularGlow {
    readonly property Item glow: parent
    glowRadius: glow ? glow.glowRadius : 0
    spread: glow ? glow.spread : 0
    cornerRadius: glow ? glow.cornerRadius : 0
    color: glow ? glow.color : "white"
}
