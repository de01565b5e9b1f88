import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// The backdrop's artwork layer: the playing track's picture, cross-faded on a change, dimmed and
// blurred. The blur is drawn into a still texture only while the picture changes (a load, the cross-fade,
// a new size, dim or radius); every other frame shows that texture, so a view animating over the backdrop
// does not blur the window again each frame.
Item {
    id: artwork
    // The backdrop, through the loader that holds this layer.
    readonly property Item aura: parent ? parent.aura : null
    opacity: (aura ? aura.o : 0)
    readonly property bool changing: fadeIn.running || fadeOut.running || shownA.loading || shownB.loading
    function redraw() { still.scheduleUpdate() }
    onChangingChanged: redraw()
    onWidthChanged: redraw()
    onHeightChanged: redraw()
    property string current: (aura ? aura.artSource : "")
    property string previous: ""
    onCurrentChanged: {
        previous = shownA.source;
        shownB.source = previous;
        shownB.opacity = 1;
        shownA.source = current;
        shownA.opacity = 0;
        fadeIn.restart();
        fadeOut.restart();
    }
    Item {
        id: pictures
        anchors.fill: parent
        visible: false
        NetworkImageView {
            id: shownB
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
        }
        NetworkImageView {
            id: shownA
            anchors.fill: parent
            source: artwork.current
            fillMode: Image.PreserveAspectCrop
        }
        Rectangle {
            anchors.fill: parent
            color: "black"
            opacity: VisualizerSettings.backdropDim
        }
    }
    NumberAnimation { id: fadeIn; target: shownA; property: "opacity"; to: 1; duration: 350; easing.type: Easing.OutCubic }
    NumberAnimation { id: fadeOut; target: shownB; property: "opacity"; to: 0; duration: 350; easing.type: Easing.InCubic }
    // The software scene graph draws no shader effect: there the picture is drawn into a tiny still
    // texture and scaled up smoothly, which softens it much as the blur does.
    readonly property bool softwareScene: GraphicsInfo.api === GraphicsInfo.Software
    FastBlur {
        id: blurred
        anchors.fill: parent
        visible: !artwork.softwareScene
        source: pictures
        radius: Math.min(64, VisualizerSettings.backdropBlur * 1.5)
        onRadiusChanged: artwork.redraw()
    }
    Connections {
        target: VisualizerSettings
        function onChanged() { artwork.redraw() }
    }
    ShaderEffectSource {
        id: still
        anchors.fill: parent
        sourceItem: artwork.softwareScene ? pictures : blurred
        hideSource: true
        live: artwork.changing
        // Blurred, it loses nothing at a quarter of the size.
        readonly property real scaleDown: artwork.softwareScene ? 24 : 4
        textureSize: Qt.size(Math.max(1, Math.ceil(artwork.width / scaleDown)), Math.max(1, Math.ceil(artwork.height / scaleDown)))
        smooth: true
    }
}
