import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// What a ShellShadow loads where shaders draw: the effect over its source.
DropShadow {
    readonly property Item shadow: parent ? parent.shadow : null
    source: shadow ? shadow.shadowSource : null
    radius: shadow ? shadow.radius : 0
    samples: shadow ? shadow.samples : 9
    color: shadow ? shadow.color : "black"
    horizontalOffset: shadow ? shadow.horizontalOffset : 0
    verticalOffset: shadow ? shadow.verticalOffset : 0
}
