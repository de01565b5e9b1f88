import QtQuick
import Sorvane

// What a LazyGlow loads under the software scene graph: the glow as a cached nine-patch.
SoftGlowImage {
    readonly property Item glow: parent
    glowRadius: glow ? glow.glowRadius : 0
    spread: glow ? glow.spread : 0
    cornerRadius: glow ? glow.cornerRadius : 0
    color: glow ? glow.color : "white"
}
