import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// The backdrop's artwork layer: the playing track's picture, cross-faded on a change, dimmed and
// blurred. Nothing here moves between changes of the picture, so every other frame only shows what
// was drawn last:
// - with shader effects, the picture and its dim are drawn into a quarter-size still texture only
//   while the picture changes (a load, the cross-fade) or once on a new size, dim or radius, and the
//   blur keeps its output in a texture of its own;
// - the software scene graph draws no shader effect, and a layer there draws a hidden source as
//   nothing: the picture is decoded small and scaled up smoothly, which softens it much as the blur
//   does, and it is drawn where the window changes only.
Item {
    id: artwork
    objectName: "auraArtwork"
    // The backdrop, through the loader that holds this layer.
    readonly property Item aura: parent ? parent.aura : null
    opacity: (aura ? aura.o : 0)

    readonly property string current: aura ? aura.artSource : ""
    readonly property var headers: aura ? aura.artHeaders : ({})
    readonly property real dim: VisualizerSettings.backdropDim
    readonly property real radius: Math.min(64, VisualizerSettings.backdropBlur * 1.5)
    readonly property bool effects: !SceneEffects.software
    // How much smaller than shown the picture is decoded: with effects a quarter feeds the blur;
    // without, the decoding is the softening.
    readonly property real decodeScale: effects ? 4 : Math.max(1, Math.min(32, radius / 2))
    readonly property bool changing: fadeIn.running || fadeOut.running || slotA.loading || slotB.loading

    function redraw() { if (effects) still.scheduleUpdate() }
    onChangingChanged: redraw()
    onWidthChanged: redraw()
    onHeightChanged: redraw()
    onDimChanged: redraw()

    // The picture shown goes to the back slot and fades out while the new one fades in.
    property string shown: ""
    function show(source) {
        if (source === shown) return;
        slotB.source = shown;
        slotB.headers = slotA.headers;
        slotB.opacity = 1;
        slotA.source = source;
        slotA.headers = headers;
        slotA.opacity = 0;
        shown = source;
        fadeIn.restart();
        fadeOut.restart();
    }
    onCurrentChanged: show(current)
    Component.onCompleted: {
        slotA.headers = headers;
        slotA.source = current;
        slotA.opacity = 1;
        shown = current;
    }

    component Slot: Item {
        id: slot
        property alias source: loader.source
        property alias headers: loader.headers
        readonly property bool loading: loader.status === NetworkImageLoader.Loading
                                        || (loader.status === NetworkImageLoader.Ready && image.status === Image.Loading)
        anchors.fill: parent
        NetworkImageLoader { id: loader }
        Image {
            id: image
            anchors.fill: parent
            visible: loader.status === NetworkImageLoader.Ready && status === Image.Ready
            source: loader.localUrl
            asynchronous: true
            fillMode: Image.PreserveAspectCrop
            smooth: true
            sourceSize.width: Math.max(1, Math.ceil(slot.width * Screen.devicePixelRatio / artwork.decodeScale))
            sourceSize.height: Math.max(1, Math.ceil(slot.height * Screen.devicePixelRatio / artwork.decodeScale))
        }
    }

    Item {
        id: pictures
        anchors.fill: parent
        Slot { id: slotB; objectName: "auraArtworkBack" }
        Slot { id: slotA; objectName: "auraArtworkFront" }
        Rectangle {
            anchors.fill: parent
            visible: artwork.dim > 0.01
            color: "black"
            opacity: artwork.dim
        }
    }
    NumberAnimation { id: fadeIn; target: slotA; property: "opacity"; to: 1; duration: 350; easing.type: Easing.OutCubic }
    NumberAnimation { id: fadeOut; target: slotB; property: "opacity"; to: 0; duration: 350; easing.type: Easing.InCubic }

    ShaderEffectSource {
        id: still
        anchors.fill: parent
        visible: false
        sourceItem: artwork.effects ? pictures : null
        hideSource: artwork.effects
        live: artwork.effects && artwork.changing
        textureSize: Qt.size(Math.max(1, Math.ceil(artwork.width / 4)), Math.max(1, Math.ceil(artwork.height / 4)))
        smooth: true
    }
    Item {
        visible: artwork.effects
        width: Math.max(1, Math.ceil(artwork.width / 4))
        height: Math.max(1, Math.ceil(artwork.height / 4))
        transformOrigin: Item.TopLeft
        scale: 4
        FastBlur {
            anchors.fill: parent
            source: artwork.effects ? still : null
            radius: artwork.radius / 4
            cached: true
        }
    }
}
