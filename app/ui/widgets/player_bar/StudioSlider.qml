import QtQuick
import Sorvane

// The thin seek bar: a track with the played part and a round thumb that grow while hovered or
// dragged, a glow while playing. Reports one fraction per tap or drag through `seek`.
Item {
    id: slider

    property real value: 0
    property bool isPlaying: false
    property color activeColor: "white"
    property color inactiveColor: Qt.rgba(1, 1, 1, 0.16)
    property color thumbColor: "white"
    // The touch height.
    property real sliderHeight: 16
    readonly property alias gesture: gesture
    // Whole device pixels: a position update that moves nothing on screen redraws nothing.
    readonly property real shown: PlayerBarServices.snapToPixels(gesture.shown(value), width * Screen.devicePixelRatio)
    readonly property bool active: pointer.containsMouse || gesture.dragging
    signal seek(real fraction)

    implicitHeight: sliderHeight
    implicitWidth: 200

    SeekGesture {
        id: gesture
        kind: SeekGesture.Studio
        onSeekRequested: (fraction) => slider.seek(fraction)
    }

    Rectangle {
        id: track
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: slider.active ? 5.5 : 3.5
        Behavior on height { NumberAnimation { duration: 150 } }
        radius: 3
        color: slider.inactiveColor
    }

    EdgeGlow {
        anchors.fill: played
        visible: (slider.active || slider.isPlaying) && played.width > 0
        glowRadius: 6
        spread: 0
        cornerRadius: played.radius + glowRadius
        color: Qt.rgba(slider.activeColor.r, slider.activeColor.g, slider.activeColor.b, 0.35)
    }

    Rectangle {
        id: played
        anchors.left: track.left
        anchors.verticalCenter: track.verticalCenter
        width: slider.shown * slider.width
        height: track.height
        radius: 3
        color: slider.activeColor
    }

    Item {
        id: thumbBox
        property real d: slider.active ? 12 : 8
        Behavior on d { NumberAnimation { duration: 150 } }
        width: d
        height: d
        x: PlayerBarServices.studioThumbLeft(slider.shown, slider.width, d)
        anchors.verticalCenter: track.verticalCenter

        EdgeGlow {
            anchors.fill: thumb
            visible: slider.active
            glowRadius: 8
            cornerRadius: thumb.radius + glowRadius
            color: Qt.rgba(slider.thumbColor.r, slider.thumbColor.g, slider.thumbColor.b, 0.6)
        }
        ThumbShadow {
            x: -margin
            y: -margin + 1
            width: thumbBox.d + 2 * margin
            height: width
            diameter: thumbBox.d
            radius: 4
            color: Qt.rgba(0, 0, 0, 0.4)
        }
        // The drop shadow drew the thumb once more over its shadow, which its antialiased edge shows.
        Rectangle {
            anchors.fill: thumb
            radius: thumb.radius
            color: thumb.color
            border.color: thumb.border.color
            border.width: thumb.border.width
        }
        Rectangle {
            id: thumb
            anchors.fill: parent
            radius: width / 2
            color: "white"
            border.color: slider.thumbColor
            border.width: slider.active ? 2.5 : 1.5
        }
    }

    SeekPointerArea {
        id: pointer
        anchors.fill: parent
        onTapDown: (x) => gesture.tapDown(x, slider.width)
        onDragStart: (x) => gesture.dragStart(x, slider.width)
        onDragUpdate: (x) => gesture.dragUpdate(x, slider.width)
        onDragEnd: gesture.dragEnd()
        onDragCancel: gesture.dragCancel()
    }
}
