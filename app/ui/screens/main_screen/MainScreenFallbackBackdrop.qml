import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// The main screen's quiet gradient backdrop while the ambient backdrop is missing.
Rectangle {
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#0e100f" }
        GradientStop { position: 0.55; color: "#09090a" }
        GradientStop { position: 1.0; color: "#060607" }
    }
    RadialGradient {
        anchors.fill: parent
        horizontalOffset: parent.width * 0.32
        verticalOffset: -parent.height * 0.42
        horizontalRadius: parent.width * 0.7
        verticalRadius: parent.height * 0.6
        gradient: Gradient {
            // The theme's accent, not a fixed green.
            GradientStop {
                position: 0.0
                color: Qt.rgba(ShellAppearance.theme.accent.r, ShellAppearance.theme.accent.g,
                               ShellAppearance.theme.accent.b, 0.07)
            }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }
}
