import QtQuick
import Sorvane

// A rectangular glow built when it is first to show, its effect type loaded then too: named in a
// file, the effect's type would load with every screen that uses the file, before its first frame,
// while most glows (a signed-in avatar, a selected chip, a hovered card) are hidden there.
Loader {
    id: glow
    property bool shown: true
    // Let go of the glow when it hides (a card's hover), or keep it to show again (a chip's fade).
    property bool keepBuilt: true
    property real glowRadius: 0
    property real spread: 0
    property real cornerRadius: 0
    property color color: "white"

    visible: shown
    active: shown || (keepBuilt && item !== null)
    // The software scene graph draws no shader effect: there a cached picture of the same glow.
    source: active ? ShellMetrics.viewUrl(SceneEffects.software ? "SoftGlowView" : "LazyGlowView") : ""
}
