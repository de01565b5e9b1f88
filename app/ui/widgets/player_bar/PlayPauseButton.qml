import QtQuick
import Sorvane

// The round play/pause button in the theme's button colour; a spinner while the player buffers
// (when `showSpinner`).
ShellButtonBase {
    id: root

    property real size: 32
    property real iconSize: 15
    property bool isPlaying: false
    property bool isBuffering: false
    property bool showSpinner: true
    readonly property color fill: ShellAppearance.theme.effectiveButtonColor
    readonly property color glyphColor: ShellAppearance.luminance(fill) > 0.5 ? "black" : "white"
    property bool _ready: false
    Component.onCompleted: _ready = true

    implicitWidth: size
    implicitHeight: size
    focusRingTarget: circle
    focusRingRadius: circle.radius

    Rectangle {
        id: circle
        anchors.centerIn: parent
        width: root.size
        height: root.size
        radius: width / 2
        color: root.fill
        Behavior on width { NumberAnimation { duration: 160 } }
        Behavior on height { NumberAnimation { duration: 160 } }
        scale: root.pressed ? 0.94 : (root.hovered ? 1.05 : 1)
        Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }

        ProgressRing {
            id: spinner
            anchors.centerIn: parent
            width: 14
            height: 14
            visible: root.showSpinner && root.isBuffering
            indeterminate: true
            strokeWidth: 2
            color: root.glyphColor
            RotationAnimator on rotation {
                running: spinner.visible
                from: 0
                to: 360
                duration: 900
                loops: Animation.Infinite
            }
        }

        SvgIcon {
            id: glyph
            anchors.centerIn: parent
            // The play glyph sits a hair right of centre, as optical balance needs.
            anchors.horizontalCenterOffset: root.isPlaying ? 0 : root.iconSize * 0.06
            width: root.iconSize
            height: root.iconSize
            visible: !spinner.visible
            color: root.glyphColor
            source: root.isPlaying ? "qrc:/sorvane/icons/player/pause.svg" : "qrc:/sorvane/icons/player/play.svg"
            onSourceChanged: if (root._ready) swap.restart()
            NumberAnimation {
                id: swap
                target: glyph
                property: "scale"
                from: 0.4
                to: 1
                duration: 180
                easing.type: Easing.OutBack
            }
        }
    }
}
