import QtQuick
import QtQuick.Shapes as S
import Qt5Compat.GraphicalEffects as GE
import Sorvane

// The main screen's quiet gradient backdrop while the ambient backdrop is missing.
Rectangle {
    id: backdrop
    readonly property color glowColor: Qt.rgba(ShellAppearance.theme.accent.r, ShellAppearance.theme.accent.g,
                                               ShellAppearance.theme.accent.b, 0.07)
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#0e100f" }
        GradientStop { position: 0.55; color: "#09090a" }
        GradientStop { position: 1.0; color: "#060607" }
    }
    Loader {
        anchors.fill: parent
        sourceComponent: SceneEffects.software ? flat : shaded
    }
    Component {
        id: shaded
        GE.RadialGradient {
            horizontalOffset: width * 0.32
            verticalOffset: -height * 0.42
            horizontalRadius: width * 0.7
            verticalRadius: height * 0.6
            gradient: Gradient {
                // The theme's accent, not a fixed green.
                GradientStop { position: 0.0; color: backdrop.glowColor }
                GradientStop { position: 1.0; color: "transparent" }
            }
        }
    }
    // Under the software scene graph: a shape's circular gradient, squeezed to the same ellipse.
    Component {
        id: flat
        Item {
            clip: true
            S.Shape {
                id: shape
                readonly property real squeeze: parent.width > 0 ? (parent.height * 0.6) / (parent.width * 0.7) : 1
                width: parent.width
                height: squeeze > 0 ? parent.height / squeeze : parent.height
                transform: Scale { yScale: shape.squeeze }
                S.ShapePath {
                    strokeWidth: -1
                    strokeColor: "transparent"
                    fillGradient: S.RadialGradient {
                        centerX: shape.width * 0.82
                        centerY: shape.height * 0.08
                        centerRadius: shape.width * 0.7
                        focalX: centerX
                        focalY: centerY
                        GradientStop { position: 0.0; color: backdrop.glowColor }
                        GradientStop { position: 1.0; color: "transparent" }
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
}
