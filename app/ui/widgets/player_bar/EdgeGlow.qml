import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// A rectangular glow that follows a moving edge (the played part of the seek bar): the graphical
// effects module's rectangular glow drawn by its own shader, without that type's cache layer. The
// cache, even switched off, takes the glow as its source, so every change of size re-rendered it
// and cost the window a second frame. The software scene graph draws no shader: there the same glow
// is a cached nine-patch, stretched as the edge moves.
Item {
    id: root

    property real glowRadius: 0
    property real spread: 0
    property color color: "white"
    property real cornerRadius: glowRadius

    Loader {
        active: SceneEffects.software
        anchors.fill: parent
        sourceComponent: SoftGlowImage {
            glowRadius: root.glowRadius
            spread: root.spread
            cornerRadius: root.cornerRadius
            color: root.color
        }
    }

    Loader {
        active: !SceneEffects.software
        sourceComponent: ShaderEffect {
            x: (root.width - width) / 2.0
            y: (root.height - height) / 2.0
            width: root.width + root.glowRadius * 2 + cornerRadius * 2
            height: root.height + root.glowRadius * 2 + cornerRadius * 2

            function clampedCornerRadius() {
                const maxCornerRadius = Math.min(root.width, root.height) / 2 + root.glowRadius;
                return Math.max(0, Math.min(root.cornerRadius, maxCornerRadius));
            }

            property color color: root.color
            property real inverseSpread: 1.0 - root.spread
            property real relativeSizeX: ((inverseSpread * inverseSpread) * root.glowRadius + cornerRadius * 2.0) / width
            property real relativeSizeY: relativeSizeX * (width / height)
            property real spread: root.spread / 2.0
            property real cornerRadius: clampedCornerRadius()

            fragmentShader: "qrc:/qt-project.org/imports/Qt5Compat/GraphicalEffects/shaders_ng/rectangularglow.frag.qsb"
        }
    }
}
