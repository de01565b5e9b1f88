import QtQuick
import Sorvane

// The capsule seek bar: a rounded capsule filled in the accent colour up to the progress, with the
// time codes inside (they change colour over the fill), a hover mark and a time bubble. A press
// seeks at once; a drag seeks once at its end.
Item {
    id: slider

    property real value: 0
    property real positionMs: 0
    property real durationMs: 0
    property bool isPlaying: false
    property string trackId
    property real capsuleHeight: 34
    signal seek(real fraction)

    readonly property alias gesture: gesture
    property bool isHovering: false
    property var hoverValue: null
    property real hover: 0
    property real playPause: 0
    Component.onCompleted: playPause = isPlaying ? 1 : 0
    property real sweep: 1
    property string _lastTrackId: trackId

    readonly property color accent: ShellAppearance.accent
    readonly property color onAccent: PlayerBarServices.onAccent(accent)
    readonly property real h: capsuleHeight + 2.5 * hover
    readonly property real shownFraction: PlayerBarServices.capsuleShownFraction(gesture.shown(value), sweep)
    // Whole device pixels: a position update that moves nothing on screen redraws nothing.
    readonly property real fillWidth: Math.max(0, Math.min(width, PlayerBarServices.snapToPixels(shownFraction, width * Screen.devicePixelRatio) * width))
    readonly property color fillColor: Qt.rgba(accent.r, accent.g, accent.b, 0.88 + 0.12 * playPause)

    implicitHeight: capsuleHeight + 2.5
    implicitWidth: 300

    SeekGesture {
        id: gesture
        kind: SeekGesture.Capsule
        onSeekRequested: (fraction) => slider.seek(fraction)
    }

    NumberAnimation { id: hoverIn; target: slider; property: "hover"; to: 1; duration: 180; easing.type: Easing.OutCubic }
    NumberAnimation { id: hoverOut; target: slider; property: "hover"; to: 0; duration: 180; easing.type: Easing.OutCubic }
    NumberAnimation { id: playPauseAnim; target: slider; property: "playPause"; duration: 240; easing.type: Easing.InOutCubic }
    NumberAnimation { id: sweepAnim; target: slider; property: "sweep"; from: 0; to: 1; duration: 320; easing.type: Easing.OutCubic }

    onIsPlayingChanged: {
        playPauseAnim.stop();
        playPauseAnim.to = isPlaying ? 1 : 0;
        playPauseAnim.start();
    }
    onTrackIdChanged: {
        if (_lastTrackId !== "" && trackId !== "" && _lastTrackId !== trackId) sweepAnim.restart();
        _lastTrackId = trackId;
    }

    // The capsule's shadow, 2 px down (the glow's shader without its cache layer: a hover that grows
    // the capsule redraws it in the same frame).
    EdgeGlow {
        x: body.x
        y: body.y + 2
        width: body.width
        height: body.height
        visible: slider.width > 0
        glowRadius: (6 + 4 * slider.hover) / 2
        spread: 0.1
        cornerRadius: body.radius + glowRadius
        color: Qt.rgba(0, 0, 0, 0.2 + 0.1 * slider.hover)
    }

    // No layer masks the capsule: the played part is the capsule's own rounded shape cut at the fill
    // edge by a rectangular clip (a scissor), and the marks keep inside the rounded ends by their
    // own geometry. A layer re-rendered on every change of the fill or the time codes and cost the
    // window a second frame each time.
    Rectangle {
        id: body
        visible: slider.width > 0
        anchors.verticalCenter: parent.verticalCenter
        width: slider.width
        height: slider.h
        radius: height / 2
        color: Qt.rgba(ShellAppearance.theme.surfaceContainerHigh.r, ShellAppearance.theme.surfaceContainerHigh.g,
                       ShellAppearance.theme.surfaceContainerHigh.b, 0.35)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.08 + 0.12 * slider.hover)

        Item {
            id: fill
            width: slider.fillWidth
            height: parent.height
            clip: true
            Rectangle {
                width: body.width
                height: body.height
                radius: body.radius
                // The gradient runs over the played part only, as if drawn on it alone.
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(slider.fillColor.r, slider.fillColor.g, slider.fillColor.b, slider.fillColor.a * 0.85) }
                    GradientStop { position: body.width > 0 ? slider.fillWidth / body.width : 1; color: slider.fillColor }
                }
            }
        }

        Rectangle {
            readonly property real inset: Math.max(4, PlayerBarServices.capsuleEndInset(x, x + width, body.width, body.height))
            visible: PlayerBarServices.capsuleEdgeMarkVisible(slider.fillWidth, slider.width)
            x: slider.fillWidth - 3
            y: inset
            width: 3
            height: parent.height - 2 * inset
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.35 + 0.35 * slider.hover)
        }

        Rectangle {
            readonly property real inset: Math.max(2, PlayerBarServices.capsuleEndInset(x, x + width, body.width, body.height))
            visible: slider.isHovering && slider.hoverValue !== null && !gesture.dragging
            x: Math.max(0, Math.min(slider.width, (slider.hoverValue || 0) * slider.width)) - 1.5
            y: inset
            width: 3
            height: parent.height - 2 * inset
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.7)
        }

        Item {
            id: codes
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            Text {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: PlayerBarServices.formatDuration(slider.positionMs)
                color: Qt.rgba(1, 1, 1, 0.65)
                font.family: ShellAppearance.monoFontFamily
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
            Text {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: PlayerBarServices.formatDuration(slider.durationMs)
                color: Qt.rgba(1, 1, 1, 0.65)
                font.family: ShellAppearance.monoFontFamily
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
        }
        // The same time codes in the on-accent colour, only over the fill.
        Item {
            width: slider.fillWidth
            height: parent.height
            clip: true
            Item {
                width: body.width
                height: body.height
                Text {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: PlayerBarServices.formatDuration(slider.positionMs)
                    color: slider.onAccent
                    font.family: ShellAppearance.monoFontFamily
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
                Text {
                    anchors.right: parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: PlayerBarServices.formatDuration(slider.durationMs)
                    color: slider.onAccent
                    font.family: ShellAppearance.monoFontFamily
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
            }
        }
    }

    // The time under the pointer, above the capsule.
    Rectangle {
        visible: slider.isHovering && slider.hoverValue !== null && slider.durationMs >= 0.001
        x: PlayerBarServices.capsuleHoverBubbleLeft(slider.hoverValue || 0, slider.width)
        y: body.y - 26
        width: 48
        height: 20
        radius: 6
        color: "#E6141418"
        border.color: Qt.rgba(1, 1, 1, 0.1)
        Text {
            anchors.centerIn: parent
            text: PlayerBarServices.formatDuration(Math.round((slider.hoverValue || 0) * slider.durationMs))
            color: "white"
            font.family: ShellAppearance.monoFontFamily
            font.pointSize: 10.5 * 0.75
            font.weight: Font.DemiBold
        }
    }

    SeekPointerArea {
        anchors.fill: parent
        onEntered: {
            slider.isHovering = true;
            hoverOut.stop();
            hoverIn.start();
        }
        onExited: {
            slider.isHovering = false;
            slider.hoverValue = null;
            hoverIn.stop();
            hoverOut.start();
        }
        onHoverMoved: (x) => { if (slider.width > 0) slider.hoverValue = Math.max(0, Math.min(1, x / slider.width)); }
        onTapDown: (x) => gesture.tapDown(x, slider.width)
        onDragStart: (x) => gesture.dragStart(x, slider.width)
        onDragUpdate: (x) => gesture.dragUpdate(x, slider.width)
        onDragEnd: gesture.dragEnd()
        onDragCancel: gesture.dragCancel()
    }
}
