import QtQuick
import Sorvane

// The backdrop behind a screen: near black, the playing track's artwork blurred and dimmed, the user's
// own picture, GIF or looping muted video, or a soft diagonal gradient in the theme colours, all at the
// backdrop opacity; the content sits on top. It also reports how bright it looks, for the views on it.
Item {
    id: root
    objectName: "ambientAura"

    default property alias content: holder.data
    property real radius: 0
    readonly property string mode: VisualizerSettings.backdropMode
    readonly property real o: ShellAppearance.backgroundOpacity
    readonly property color base: "#080809"

    PlayerChrome { id: chrome; player: PlayerBarServices.player }
    // The track's own artwork: the custom cover replaces it in the artwork views, not behind them.
    readonly property var choice: chrome.hasTrack ? PlayerBarServices.artworkWith(chrome.track, "", false) : ({ kind: "placeholder" })
    readonly property string artSource: (choice.kind === "local" || choice.kind === "url") ? choice.source : ""
    // A remote cover may need the request headers its service asks for.
    readonly property var artHeaders: choice.headers !== undefined ? choice.headers : ({})

    // Set where the backdrop lies under everything over the whole window (the main screen): the base
    // is not drawn; the window's host paints `windowTint` as the window's own clear colour instead.
    // Under a software renderer (llvmpipe) a rectangle over the whole window costs every frame a
    // full-window fill.
    property bool fillsWindow: false
    readonly property color windowTint: fillsWindow ? Qt.rgba(base.r, base.g, base.b, o) : "transparent"

    Rectangle {
        anchors.fill: parent
        visible: !root.fillsWindow
        radius: root.radius
        color: root.base
        opacity: root.o
    }

    // Artwork layer: the picture cross-fades on a change of source, then dim and blur over both.
    // Each layer is built only in its own mode.
    Loader {
        anchors.fill: parent
        active: root.mode === "blurredArtwork"
        readonly property Item aura: root
        source: active ? ShellMetrics.viewUrl("AuraArtworkLayer") : ""
    }

    // Custom media layer: picture, GIF or video.
    Loader {
        anchors.fill: parent
        active: root.mode === "customImage"
        readonly property Item aura: root
        source: active ? ShellMetrics.viewUrl("AuraCustomMediaLayer") : ""
    }

    // Gradient layer.
    Loader {
        anchors.fill: parent
        active: root.mode === "gradient"
        readonly property Item aura: root
        source: active ? ShellMetrics.viewUrl("AuraGradientLayer") : ""
    }

    BackdropBrightness {
        objectName: "auraBrightness"
        mode: root.mode
        localArtworkPath: root.choice.kind === "local" ? root.choice.source : ""
        artworkUrl: root.choice.kind === "url" ? root.choice.source : ""
        artworkHeaders: root.artHeaders
        customPath: BackgroundService.customImagePath
        dim: VisualizerSettings.backdropDim
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
