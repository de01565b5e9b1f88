import QtQuick
import Sorvane

// The surface of the title bar, the navigation rail, the player bar and dialogs: frosted glass over
// an image or animated backdrop, a solid surface otherwise.
Item {
    id: panel

    property color color: "#080809"
    property color glassColor: "transparent"
    property real blur: 30
    property real radius: 0
    // What lies behind the panel; blurred under it when glass is on.
    property Item backdrop: null
    default property alias content: contentHolder.data

    readonly property var look: {
        ShellAppearance.solidBackdrop; ShellAppearance.glassEnabled;
        ShellAppearance.glassOpacity; ShellAppearance.backgroundOpacity;
        return ShellAppearance.glassFill(panel.color, panel.glassColor);
    }
    readonly property color fillColor: look.fill
    readonly property bool blurred: look.blur

    // Built only while glass is on over a backdrop (a solid panel needs no blur at all), its type
    // loaded then too (the blur's type would otherwise load with every panel, before the first frame).
    // Not under the software scene graph, which draws no blur: a layer of the backdrop there is not
    // drawn again when the backdrop's picture arrives, so it would show a stale one; the panel's own
    // translucent fill stands alone.
    Loader {
        anchors.fill: parent
        readonly property Item glassPanel: panel
        active: panel.blurred && panel.backdrop !== null && !SceneEffects.software
        source: active ? ShellMetrics.viewUrl("GlassBlurLayer") : ""
    }

    Rectangle {
        id: surface
        anchors.fill: parent
        radius: panel.radius
        color: panel.fillColor
    }

    Item {
        id: contentHolder
        anchors.fill: parent
        clip: panel.radius === 0 ? false : true
    }
}
