import QtQuick
import Sorvane

// A drop shadow under a rounded rectangle or disc (`shadowSource`): the graphical effect where shaders
// draw, a blurred nine-patch made once and cached under the software scene graph. Its type loads with
// the first shadow shown. Placed as the effect is, over the source's rectangle.
Item {
    id: root
    property Item shadowSource: null
    property real radius: 0
    property int samples: 9
    property color color: "black"
    property real horizontalOffset: 0
    property real verticalOffset: 0
    // The source's corner radius, for the software drawing (the effect reads it from the source).
    property real cornerRadius: 0

    Loader {
        anchors.fill: parent
        readonly property Item shadow: root
        source: ShellMetrics.viewUrl(SceneEffects.software ? "SoftShadowView" : "ShellShadowView")
    }
}
