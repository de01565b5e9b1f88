import QtQuick
import Sorvane

// The wave seek bar: the played part waves while music plays and flattens into a line when paused.
Item {
    id: slider

    property real value: 0
    property bool isPlaying: false
    property color activeColor: "white"
    property color inactiveColor: Qt.rgba(1, 1, 1, 0.16)
    property color thumbColor: "white"
    property real sliderHeight: 20
    property real amplitude: 2.2
    property real wavelength: 18
    signal seek(real fraction)

    readonly property alias gesture: gesture
    readonly property alias wave: wave
    // 0..1, one turn per 2.2 s while playing.
    property real phaseValue: 0
    property real amplitudeValue: 0

    implicitHeight: sliderHeight
    implicitWidth: 200

    SeekGesture {
        id: gesture
        kind: SeekGesture.Wave
        onSeekRequested: (fraction) => slider.seek(fraction)
    }

    NumberAnimation {
        id: phaseAnim
        target: slider
        property: "phaseValue"
        from: 0
        to: 1
        duration: 2200
        loops: Animation.Infinite
    }
    NumberAnimation {
        id: amplitudeAnim
        target: slider
        property: "amplitudeValue"
        duration: 450
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.2, 0.0, 0.0, 1.0, 1.0, 1.0]
        onFinished: if (!slider.isPlaying) phaseAnim.stop()
    }
    onIsPlayingChanged: {
        amplitudeAnim.stop();
        amplitudeAnim.to = isPlaying ? 1 : 0;
        if (isPlaying && !phaseAnim.running) phaseAnim.start();
        amplitudeAnim.start();
    }
    Component.onCompleted: {
        amplitudeValue = isPlaying ? 1 : 0;
        if (isPlaying) phaseAnim.start();
    }

    SquigglyWave {
        id: wave
        anchors.fill: parent
        progress: gesture.shown(slider.value)
        phase: slider.phaseValue * 2 * Math.PI
        amplitude: slider.amplitude * slider.amplitudeValue
        activeColor: slider.activeColor
        inactiveColor: slider.inactiveColor
        thumbColor: slider.thumbColor
    }

    SeekPointerArea {
        anchors.fill: parent
        onTapDown: (x) => gesture.tapDown(x, slider.width)
        onDragStart: (x) => gesture.dragStart(x, slider.width)
        onDragUpdate: (x) => gesture.dragUpdate(x, slider.width)
        onDragEnd: gesture.dragEnd()
        onDragCancel: gesture.dragCancel()
    }
}
