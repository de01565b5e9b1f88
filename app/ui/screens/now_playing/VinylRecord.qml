import QtQuick
import Qt5Compat.GraphicalEffects
import Sorvane

// The artwork as a record: clipped to a circle, with faint grooves, a label ring and the spindle
// hole, turning clockwise once per 7 s while playing and resuming from where it stopped.
Item {
    id: root

    property bool active: true
    property bool playing: false
    property Component artwork
    readonly property real hole: Math.max(0.032 * width, 5)

    Item {
        id: disc
        objectName: "vinylDisc"
        anchors.fill: parent
        // Turned as one picture. Not under the software scene graph: a layer there is not drawn again
        // when a picture inside it arrives, and the record stayed blank.
        layer.enabled: !SceneEffects.software

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "#090909"
        }
        Loader {
            id: art
            anchors.fill: parent
            active: root.active
            sourceComponent: root.artwork
            // The software scene graph draws no mask: there the artwork cuts its own circle.
            layer.enabled: !SceneEffects.software
            layer.effect: OpacityMask {
                maskSource: Rectangle { width: art.width; height: art.height; radius: art.width / 2 }
            }
        }
        Canvas {
            anchors.fill: parent
            onWidthChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d");
                ctx.reset();
                const cx = width / 2, cy = height / 2, R = Math.min(width, height) / 2;
                ctx.lineCap = "round";
                ctx.lineWidth = Math.max(2 * R * 0.0017, 0.3);
                for (let i = 0; i < 8; ++i) {
                    const base = 0.37 + 0.075 * i;
                    ctx.strokeStyle = Qt.rgba(1, 1, 1, i % 2 === 0 ? 0.028 : 0.016);
                    ctx.beginPath();
                    for (let j = 0; j <= 96; ++j) {
                        const t = 2 * Math.PI * j / 96;
                        const r = R * (base + 0.004 * Math.sin(t * (3 + (i % 3)) + 0.9 * i) + 0.0015 * Math.sin(11 * t - i));
                        const x = cx + r * Math.cos(t), y = cy + r * Math.sin(t);
                        if (j === 0) ctx.moveTo(x, y); else ctx.lineTo(x, y);
                    }
                    ctx.stroke();
                }
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: 0.28 * root.width
            height: width
            radius: width / 2
            color: Qt.rgba(0, 0, 0, 0.16)
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.16)
        }
        Rectangle {
            anchors.centerIn: parent
            width: root.hole
            height: width
            radius: width / 2
            color: "#050505"
            border.width: 0.7
            border.color: Qt.rgba(1, 1, 1, 0.24)
        }
        // Paused rather than stopped, so the record resumes from its angle, after playback stops or
        // while the background service freezes animations.
        NumberAnimation on rotation {
            running: root.active
            paused: running && !(root.playing && root.visible && !BackgroundService.animationsFrozen)
            from: 0
            to: 360
            duration: 7000
            loops: Animation.Infinite
        }
    }
}
