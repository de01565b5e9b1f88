import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// The backdrop's soft diagonal gradient in the theme colours.
LinearGradient {
    // The backdrop, through the loader that holds this layer.
    readonly property Item aura: parent ? parent.aura : null
    opacity: (aura ? aura.o : 0)
    start: Qt.point(0, 0)
    end: Qt.point(width, height)
    gradient: Gradient {
        GradientStop { position: 0.0; color: Qt.rgba(ShellAppearance.accent.r, ShellAppearance.accent.g, ShellAppearance.accent.b, 0.22) }
        GradientStop { position: 0.5; color: (aura ? aura.base : "#080809") }
        GradientStop { position: 1.0; color: Qt.rgba(0x1D / 255, 0xB9 / 255, 0x54 / 255, 0.16) }
    }
}
