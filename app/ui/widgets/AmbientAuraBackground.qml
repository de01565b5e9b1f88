import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// The backdrop behind a screen: near black, the playing track's artwork blurred and dimmed, or a
// soft diagonal gradient in the theme colours, all at the backdrop opacity; the content sits on top.
// (The user's own picture, GIF or video backdrop comes with the background settings service.)
Item {
    id: root
    objectName: "ambientAura"

    default property alias content: holder.data
    property real radius: 0
    readonly property string mode: VisualizerSettings.backdropMode
    readonly property real o: ShellAppearance.backgroundOpacity
    readonly property color base: "#080809"

    PlayerChrome { id: chrome; player: PlayerBarServices.player }
    readonly property var choice: chrome.hasTrack ? PlayerBarServices.artwork(chrome.track) : ({ kind: "placeholder" })
    readonly property string artSource: (choice.kind === "local" || choice.kind === "url") ? choice.source : ""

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
        sourceComponent: Item {
            id: artwork
            opacity: root.o
            layer.enabled: true
            property string current: root.artSource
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
            FastBlur {
                anchors.fill: parent
                source: pictures
                radius: Math.min(64, VisualizerSettings.backdropBlur * 1.5)
            }
        }
    }

    // Gradient layer.
    Loader {
        anchors.fill: parent
        active: root.mode === "gradient"
        sourceComponent: LinearGradient {
            opacity: root.o
            start: Qt.point(0, 0)
            end: Qt.point(width, height)
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.rgba(ShellAppearance.accent.r, ShellAppearance.accent.g, ShellAppearance.accent.b, 0.22) }
                GradientStop { position: 0.5; color: root.base }
                GradientStop { position: 1.0; color: Qt.rgba(0x1D / 255, 0xB9 / 255, 0x54 / 255, 0.16) }
            }
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
