import QtQuick
import QtQuick.Shapes as S
import Qt5Compat.GraphicalEffects as GE
import Sorvane

// The backdrop's soft diagonal gradient in the theme colours (a shape's gradient fill under the
// software scene graph, which draws no shader effect).
Item {
    id: gradientLayer
    // The backdrop, through the loader that holds this layer.
    readonly property Item aura: parent ? parent.aura : null
    readonly property color first: Qt.rgba(ShellAppearance.accent.r, ShellAppearance.accent.g, ShellAppearance.accent.b, 0.22)
    readonly property color middle: aura ? aura.base : "#080809"
    readonly property color last: Qt.rgba(0x1D / 255, 0xB9 / 255, 0x54 / 255, 0.16)
    opacity: (aura ? aura.o : 0)

    Loader {
        anchors.fill: parent
        sourceComponent: SceneEffects.software ? flat : shaded
    }
    Component {
        id: shaded
        GE.LinearGradient {
            start: Qt.point(0, 0)
            end: Qt.point(width, height)
            gradient: Gradient {
                GradientStop { position: 0.0; color: gradientLayer.first }
                GradientStop { position: 0.5; color: gradientLayer.middle }
                GradientStop { position: 1.0; color: gradientLayer.last }
            }
        }
    }
    Component {
        id: flat
        S.Shape {
            id: shape
            S.ShapePath {
                strokeWidth: -1
                strokeColor: "transparent"
                fillGradient: S.LinearGradient {
                    x1: 0; y1: 0; x2: shape.width; y2: shape.height
                    GradientStop { position: 0.0; color: gradientLayer.first }
                    GradientStop { position: 0.5; color: gradientLayer.middle }
                    GradientStop { position: 1.0; color: gradientLayer.last }
                }
                startX: 0; startY: 0
                PathLine { x: shape.width; y: 0 }
                PathLine { x: shape.width; y: shape.height }
                PathLine { x: 0; y: shape.height }
                PathLine { x: 0; y: 0 }
            }
        }
    }
}
